#pragma once

#include <QHash>
#include <QtGlobal>

// What tests may change in the reference area: a delay of the districts reply per region id.
struct StandinReferenceState {
    QHash<qint64, int> districtDelayMs; // region id -> ms
};
