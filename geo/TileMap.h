#pragma once

#include "geo/FenceMap.h"
#include "geo/MapFence.h"
#include "geo/TileSource.h"
#include "geo/TileView.h"

#include <QHash>
#include <QImage>
#include <QList>
#include <QPointF>
#include <QSet>
#include <QTimer>
#include <QWidget>
#include <memory>

class QPainter;

// The program's own slippy map: raster tiles from a tile source in Web Mercator, the fences as
// labelled rectangles, rectangle drawing and the clicked point, all painted with QPainter (no
// browser). Drag or the arrow keys pan; the wheel, + and -, and a double-click zoom, always
// between the source's zoom limits. The source's attribution is shown in the right-bottom corner
// at all times.
//
// It is the geo-fence page's map (IFenceMap): the page's calls draw and clear fences and switch
// rectangle drawing; what the page hears back comes as signals, named after the page's
// callbacks.
class TTileMap : public QWidget, public IFenceMap {
    Q_OBJECT
public:
    explicit TTileMap(QWidget* parent = nullptr);
    ~TTileMap() override;

    // Takes the source; the tiles of the previous one are forgotten. Without a source the map is
    // not loaded (CheckMapLoaded says no).
    void SetSource(std::unique_ptr<TTileSource> source);
    TTileSource* Source() const { return FSource.get(); }

    // Centre and zoom (the zoom kept between the source's limits).
    void SetView(double lat, double lng, int zoom);
    const TTileView& View() const { return FView; }

    // Draws (or redraws) a numbered fence; a fence with the number of one shown replaces it.
    void ShowFence(const TMapFence& fence);
    // The fence drawn highlighted; 0: none.
    void SetSelectedFence(int number);
    int SelectedFence() const { return FSelected; }
    const QList<TMapFence>& Fences() const { return FFences; }
    // Centres the map on a point without changing the zoom.
    void LocateTo(double lat, double lng);

    // IFenceMap
    bool CheckMapLoaded() override;
    bool FenceSettingActive() const override { return FFenceSetting; }
    void EnterFenceSetting() override;
    void LeaveFenceSetting() override;
    void HideFencesOnMap() override;
    // An unnumbered fence drawing, then the map centred on its left-top corner.
    void ShowFenceOnMap(const TFenceCorners& corners, int lineWidth, uint32_t lineColor,
                        uint32_t fillColor) override;

    // Tiles held decoded in memory; those out of view go first beyond this.
    static constexpr int MaxTilesInMemory = 256;
    int TilesInMemory() const { return FTiles.size(); }

signals:
    // A click on the map (not the end of a drag): the page's DoOnLngLat and DoOnHotPoint.
    void DoOnLngLat(double lng, double lat);
    // In rectangle drawing, the second click: the first point and the second, as the page's
    // DoOnBounds gives them (nothing orders the corners).
    void DoOnBounds(double ltLng, double ltLat, double rbLng, double rbLat);
    // Centre or zoom changed by the user or a call (for the latitude, longitude and zoom fields).
    void ViewChanged(double lat, double lng, int zoom);
    // The first tile of this source arrived and is being drawn.
    void FirstTileShown();
    // The source's single notice that tiles cannot be had (see TTileSource::TilesFailing).
    void TilesFailing(const QString& reason);
    // CheckMapLoaded was asked while no source is set; the owner tells the user.
    void MapNotLoaded();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void OnTileReady(TTileId id, const QImage& image);
    void OnTileFailed(TTileId id);
    void OnClick(QPointF viewPoint);
    // After any change of view: one request for the visible tiles, when control returns.
    void ViewMoved();
    void RequestVisibleTiles();
    void DropTilesOutOfView();
    void ZoomBy(int steps, QPointF viewPoint);
    QRectF FenceRect(const TFenceCorners& corners) const;
    void PaintFences(QPainter& painter) const;
    void PaintDrawing(QPainter& painter) const;
    void PaintAttribution(QPainter& painter) const;

    std::unique_ptr<TTileSource> FSource;
    TTileView FView;
    QHash<TTileId, QImage> FTiles;
    QSet<TTileId> FFailed;
    QTimer FRequestTimer;
    bool FFirstTileShown = false;

    QList<TMapFence> FFences;
    int FSelected = 0;

    bool FFenceSetting = false;
    QList<TLonLat> FCorners; // the points clicked in rectangle drawing, at most two

    bool FPressed = false;
    bool FDragging = false;
    QPointF FPressPos;
    QPointF FLastPos;
    int FWheelRest = 0;
};
