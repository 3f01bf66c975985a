#pragma once

#include <QPointF>

// A point on the earth in degrees, longitude first as in the fence records.
struct TLonLat {
    double Lon = 0;
    double Lat = 0;
};

// Web Mercator as tile servers use it (EPSG:3857 on 256-pixel tiles): at zoom z the world is a
// square of 256 * 2^z pixels, x growing east from longitude -180, y growing south from the
// latitude where the square ends (about 85.05 degrees north).
namespace WebMercator {

constexpr int TileSize = 256;
constexpr double MaxLatitude = 85.0511287798066;
// Beyond this the world square no longer fits a double's whole pixels comfortably; tile servers
// stop long before.
constexpr int MaxZoom = 24;

// Edge length of the world square at a zoom, in pixels.
double WorldSize(int zoom);
// Latitudes beyond MaxLatitude are taken as MaxLatitude; longitudes are not wrapped.
QPointF LonLatToWorld(TLonLat point, int zoom);
TLonLat WorldToLonLat(QPointF world, int zoom);

} // namespace WebMercator
