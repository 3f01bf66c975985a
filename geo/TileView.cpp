/*
 * Keeps the view's centre as world pixels at the current zoom and derives everything else from it:
 * the left-top origin, conversions both ways and the tile grid. Zoom changes rescale the centre
 * and pans subtract pixels. Every change ends in KeepCentreInWorld, so x stays inside the world
 * square and y between its north and south edges.
 */
#include "geo/TileView.h"

#include <algorithm>
#include <cmath>

using WebMercator::TileSize;

TTileView::TTileView(TLonLat centre, int zoom, QSize viewport)
    : FViewport(viewport)
{
    SetZoom(zoom);
    SetCentre(centre);
}

int TTileView::ClampZoom(int zoom, int minZoom, int maxZoom)
{
    minZoom = std::clamp(minZoom, 0, WebMercator::MaxZoom);
    // A maximum below the minimum is raised to it: limits 10 and 5 give 10..10.
    maxZoom = std::clamp(maxZoom, minZoom, WebMercator::MaxZoom);
    return std::clamp(zoom, minZoom, maxZoom);
}

void TTileView::SetZoomLimits(int minZoom, int maxZoom)
{
    FMinZoom = ClampZoom(minZoom, 0, WebMercator::MaxZoom);
    FMaxZoom = ClampZoom(maxZoom, FMinZoom, WebMercator::MaxZoom);
    SetZoom(FZoom);
}

void TTileView::SetCentre(TLonLat centre)
{
    FCentre = WebMercator::LonLatToWorld(centre, FZoom);
    KeepCentreInWorld();
}

TLonLat TTileView::Centre() const { return WebMercator::WorldToLonLat(FCentre, FZoom); }

void TTileView::SetZoom(int zoom)
{
    const int z = ClampZoom(zoom, FMinZoom, FMaxZoom);
    if (z == FZoom)
        return;
    // The centre scales by 2 per level: from zoom 3 to 5, a centre x of 300 becomes 1200.
    FCentre *= std::ldexp(1.0, z - FZoom);
    FZoom = z;
    KeepCentreInWorld();
}

QPointF TTileView::Origin() const
{
    return {std::floor(FCentre.x() - FViewport.width() / 2.0), std::floor(FCentre.y() - FViewport.height() / 2.0)};
}

QPointF TTileView::LonLatToView(TLonLat point) const
{
    QPointF world = WebMercator::LonLatToWorld(point, FZoom);
    // Of the copies of the point around the globe, the one nearest the centre.
    const double size = WebMercator::WorldSize(FZoom);
    // At zoom 0 (size 256) with centre x 250, a point at world x 10 gives round(-0.94) = -1 and
    // moves to 266, 16 pixels east of the centre, instead of 240 pixels west.
    world.rx() -= std::round((world.x() - FCentre.x()) / size) * size;
    return world - Origin();
}

TLonLat TTileView::ViewToLonLat(QPointF viewPoint) const
{
    TLonLat p = WebMercator::WorldToLonLat(Origin() + viewPoint, FZoom);
    // remainder folds longitude into -180..180: 190 becomes -170.
    p.Lon = std::remainder(p.Lon, 360.0);
    return p;
}

void TTileView::PanBy(QPointF pixels)
{
    FCentre -= pixels;
    KeepCentreInWorld();
}

void TTileView::ZoomAround(int zoom, QPointF viewPoint)
{
    const TLonLat fixed = ViewToLonLat(viewPoint);
    SetZoom(zoom);
    // Put the fixed point back under the view point.
    PanBy(viewPoint - LonLatToView(fixed));
}

void TTileView::KeepCentreInWorld()
{
    const double size = WebMercator::WorldSize(FZoom);
    // The inner fmod can be negative; adding size and folding again maps -10 to 246 at zoom 0.
    FCentre.setX(std::fmod(std::fmod(FCentre.x(), size) + size, size));
    FCentre.setY(std::clamp(FCentre.y(), 0.0, size));
}

QList<TViewTile> TTileView::VisibleTiles() const
{
    QList<TViewTile> tiles;
    if (FViewport.isEmpty())
        return tiles;
    const QPointF origin = Origin();
    const long long count = 1LL << FZoom;
    const long long x0 = static_cast<long long>(std::floor(origin.x() / TileSize));
    const long long y0 = std::max(0LL, static_cast<long long>(std::floor(origin.y() / TileSize)));
    const long long x1 = static_cast<long long>(std::floor((origin.x() + FViewport.width() - 1) / TileSize));
    const long long y1 = std::min(count - 1, static_cast<long long>(std::floor((origin.y() + FViewport.height() - 1) / TileSize)));
    for (long long y = y0; y <= y1; ++y)
        for (long long x = x0; x <= x1; ++x) {
            // Columns wrap modulo 2^zoom, rows do not. At zoom 0, a view 800 wide centred at x 128
            // has origin x -272, spans x -2..2, and draws column 0 five times.
            const int column = static_cast<int>(((x % count) + count) % count);
            const QRect rect(static_cast<int>(x * TileSize - origin.x()), static_cast<int>(y * TileSize - origin.y()),
                             TileSize, TileSize);
            tiles.append({{FZoom, column, static_cast<int>(y)}, rect});
        }
    const QPointF mid(FViewport.width() / 2.0, FViewport.height() / 2.0);
    std::stable_sort(tiles.begin(), tiles.end(), [&](const TViewTile& a, const TViewTile& b) {
        const QPointF da = QRectF(a.Rect).center() - mid;
        const QPointF db = QRectF(b.Rect).center() - mid;
        return QPointF::dotProduct(da, da) < QPointF::dotProduct(db, db);
    });
    return tiles;
}
