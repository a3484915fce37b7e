#pragma once

#include <QGeoCoordinate>
#include <QPoint>
#include <QPointF>

// Spherical ("web") Mercator for square raster tiles of 256 px, as tile servers number them: column x
// from the antimeridian eastwards, row y from the north edge southwards, 2^z of each at zoom z.
//
// Positions are kept as world fractions: x and y in [0, 1] over the whole map, which do not depend on
// the zoom. Longitudes wrap around the antimeridian; latitudes are held within the projection's limit.
namespace WebMercator {

inline constexpr int kTileSize = 256;
inline constexpr double kMaxLatitude = 85.0511287798066;

// The longitude brought into [-180, 180).
double wrapLongitude(double longitude);
// The latitude held within ±kMaxLatitude.
double clampLatitude(double latitude);

// Where a point lies on the map, as fractions of its width and height (x in [0, 1), y in [0, 1]).
QPointF toWorld(const QGeoCoordinate &point);
// The point at a world position; x wraps, y is held within [0, 1].
QGeoCoordinate fromWorld(const QPointF &world);

// The map's width and height in pixels at a zoom level.
double worldSize(int zoom);
// The number of tile columns (and rows) at a zoom level.
int tileCount(int zoom);

// The column and row of the tile that holds the point at the zoom level.
QPoint tileAt(const QGeoCoordinate &point, int zoom);
// A column brought into [0, tileCount(zoom)), so the map repeats sideways.
int wrapColumn(int x, int zoom);

} // namespace WebMercator
