#pragma once

#include <QGeoCoordinate>
#include <QtGlobal>

// Whether two coordinates are within `degrees` of each other in latitude and in longitude.
inline bool near(const QGeoCoordinate &a, const QGeoCoordinate &b, double degrees = 1e-9) {
    return qAbs(a.latitude() - b.latitude()) < degrees && qAbs(a.longitude() - b.longitude()) < degrees;
}
