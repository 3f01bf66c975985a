/*
 * Converts between degrees and world pixels with the spherical Mercator formulas. Latitude 0 lands
 * at half the world height, and latitude is clamped so y stays inside the square.
 */
#include "geo/WebMercator.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace WebMercator {

double WorldSize(int zoom)
{
    // Zoom 2 gives 256 * 4 = 1024.
    return std::ldexp(double(TileSize), std::clamp(zoom, 0, MaxZoom));
}

QPointF LonLatToWorld(TLonLat point, int zoom)
{
    const double size = WorldSize(zoom);
    const double lat = std::clamp(point.Lat, -MaxLatitude, MaxLatitude) * std::numbers::pi / 180.0;
    const double x = (point.Lon + 180.0) / 360.0 * size;
    const double s = std::sin(lat);
    const double y = (0.5 - std::log((1 + s) / (1 - s)) / (4 * std::numbers::pi)) * size;
    return {x, y};
}

TLonLat WorldToLonLat(QPointF world, int zoom)
{
    const double size = WorldSize(zoom);
    const double lon = world.x() / size * 360.0 - 180.0;
    const double n = std::numbers::pi * (1 - 2 * world.y() / size);
    const double lat = std::atan(std::sinh(n)) * 180.0 / std::numbers::pi;
    return {lon, lat};
}

} // namespace WebMercator
