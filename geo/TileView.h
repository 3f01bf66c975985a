#pragma once

#include "geo/TileId.h"
#include "geo/WebMercator.h"

#include <QList>
#include <QPointF>
#include <QRect>
#include <QSize>

// A tile to draw: which tile to fetch and where it lands in the view. Columns repeat east and
// west of the world square, so one tile may be drawn twice on a wide view of a low zoom.
struct TViewTile {
    TTileId Id;
    QRect Rect;
};

// What a map widget shows: a centre, a whole zoom level and the widget's size. It maps between
// view pixels and degrees and says which tiles cover the view. The view's left-top corner is kept
// on a whole world pixel, so tiles land on whole pixels and a click maps back to the same degrees
// that a drawing at those degrees lands on.
class TTileView {
public:
    TTileView() = default;
    TTileView(TLonLat centre, int zoom, QSize viewport);

    // A zoom kept between a source's limits (and those of Web Mercator).
    static int ClampZoom(int zoom, int minZoom, int maxZoom);
    void SetZoomLimits(int minZoom, int maxZoom);
    int MinZoom() const { return FMinZoom; }
    int MaxZoom() const { return FMaxZoom; }

    void SetCentre(TLonLat centre);
    TLonLat Centre() const;
    void SetZoom(int zoom);
    int Zoom() const { return FZoom; }
    void SetViewport(QSize size) { FViewport = size; }
    QSize Viewport() const { return FViewport; }

    // World pixel of the view's left-top corner at the current zoom.
    QPointF Origin() const;
    QPointF LonLatToView(TLonLat point) const;
    TLonLat ViewToLonLat(QPointF viewPoint) const;

    // Moves the map content by `pixels` (a drag to the right shows what lies west). Longitude
    // wraps around; the centre never leaves the world square north or south.
    void PanBy(QPointF pixels);
    // A new zoom (clamped) that keeps the point under `viewPoint` where it is.
    void ZoomAround(int zoom, QPointF viewPoint);

    // The tiles that cover the view, nearest to the centre first (the order to fetch them in).
    QList<TViewTile> VisibleTiles() const;

private:
    void KeepCentreInWorld();

    QPointF FCentre{WebMercator::TileSize / 2.0, WebMercator::TileSize / 2.0}; // world pixels at FZoom
    int FZoom = 0;
    int FMinZoom = 0;
    int FMaxZoom = WebMercator::MaxZoom;
    QSize FViewport{256, 256};
};
