#pragma once

#include "core/utils/app_clock.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <optional>

// Times of chat messages. The service writes `created_at` as ISO 8601 with "Z" or an offset and up to
// six fractional digits; the console writes its own pending messages in local time without a zone.
class ChatTime {
public:
    // The moment `createdAt` names (a time without zone counts as local), or nothing when it is empty
    // or cannot be read.
    static std::optional<QDateTime> parse(const QString &createdAt);

    // "HH:mm" of the moment in local time; empty when the time cannot be read.
    static QString timeText(const QString &createdAt);

    // The local calendar day of the moment, or nothing when it cannot be read.
    static std::optional<QDate> localDay(const QString &createdAt);

    // The date chip's text for a local day: chat.today, chat.yesterday (the calendar day before today,
    // whatever the length of that day), else "d MMMM" with the Uzbek month name in every interface
    // language.
    static QString dateText(const QDate &day, const QDate &today = AppClock::today());

    // A pending message's time: local, ISO 8601 with six fractional digits, no zone designator
    // ("2026-12-14T11:30:05.123000").
    static QString localTimestamp(const QDateTime &moment);
};
