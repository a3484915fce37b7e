#include "core/utils/web_mercator.h"

#include <QtMath>
#include <cmath>

namespace WebMercator {

double wrapLongitude(double longitude) {
    if (!std::isfinite(longitude))
        return 0;
    double wrapped = std::fmod(longitude + 180.0, 360.0);
    if (wrapped < 0)
        wrapped += 360.0;
    return wrapped - 180.0;
}

double clampLatitude(double latitude) {
    if (!std::isfinite(latitude))
        return 0;
    return qBound(-kMaxLatitude, latitude, kMaxLatitude);
}

QPointF toWorld(const QGeoCoordinate &point) {
    const double longitude = wrapLongitude(point.longitude());
    const double latitude = qDegreesToRadians(clampLatitude(point.latitude()));
    const double x = (longitude + 180.0) / 360.0;
    const double y = (1.0 - std::asinh(std::tan(latitude)) / M_PI) / 2.0;
    return {x, qBound(0.0, y, 1.0)};
}

QGeoCoordinate fromWorld(const QPointF &world) {
    double x = std::fmod(world.x(), 1.0);
    if (x < 0)
        x += 1.0;
    const double y = qBound(0.0, world.y(), 1.0);
    const double longitude = wrapLongitude(x * 360.0 - 180.0);
    const double latitude = qRadiansToDegrees(std::atan(std::sinh(M_PI * (1.0 - 2.0 * y))));
    return QGeoCoordinate(clampLatitude(latitude), longitude);
}

double worldSize(int zoom) {
    return std::ldexp(double(kTileSize), zoom);
}

int tileCount(int zoom) {
    return 1 << zoom;
}

QPoint tileAt(const QGeoCoordinate &point, int zoom) {
    const QPointF world = toWorld(point);
    const int count = tileCount(zoom);
    const int x = wrapColumn(int(std::floor(world.x() * count)), zoom);
    const int y = qBound(0, int(std::floor(world.y() * count)), count - 1);
    return {x, y};
}

int wrapColumn(int x, int zoom) {
    const int count = tileCount(zoom);
    const int wrapped = x % count;
    return wrapped < 0 ? wrapped + count : wrapped;
}

} // namespace WebMercator
