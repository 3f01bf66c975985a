/*
 * Paints the map widget and turns mouse, wheel and key input into view changes and page signals.
 * Every change of centre, zoom or size goes through ViewMoved. It repaints, arms a zero-delay
 * timer and reports the view; when control returns, RequestVisibleTiles asks the source for the
 * missing visible tiles. OnTileReady stores each answer and repaints. Fences and drawing corners
 * are kept in degrees and projected through the view on each paint, so they follow pans and zooms.
 */
#include "geo/TileMap.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

#include <exception>

namespace {

// 0x00BBGGRR, as the page gives colours.
QColor FromBgr(uint32_t value, int alpha = 255)
{
    // Byte 0 is red and byte 2 is blue: 0x0000FF gives QColor(255, 0, 0), pure red, the default
    // line and fill of a fence.
    return QColor(int(value & 0xFF), int((value >> 8) & 0xFF), int((value >> 16) & 0xFF), alpha);
}

constexpr int KeyPanPixels = 64;
constexpr int FillAlpha = 77;          // 0.3 of the fill colour over the tiles
constexpr int SelectedFillAlpha = 128; // the selected fence stands out
const QColor DrawingColor(0xFF, 0x00, 0x00);
const QColor MissingTileColor(0xE8, 0xE6, 0xE1);

// What the owner's handlers throw must not unwind through Qt's event delivery.
template <typename F>
void Guarded(const char* what, F&& f)
{
    try {
        // Slots connected in the same thread to signals emitted inside f run within this call, so
        // their exceptions end here as a log line.
        f();
    } catch (const std::exception& e) {
        qWarning("map %s: %s", what, e.what());
    } catch (...) {
        qWarning("map %s: unknown error", what);
    }
}

} // namespace

TTileMap::TTileMap(QWidget* parent)
    : QWidget(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    // Declared opaque because paintEvent fills the whole rectangle before anything else, so Qt
    // need not clear the background.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMinimumSize(64, 64);
    // Zero-interval single-shot: every ViewMoved in one pass of the event loop restarts it, so
    // together they cause one RequestVisibleTiles.
    FRequestTimer.setSingleShot(true);
    FRequestTimer.setInterval(0);
    connect(&FRequestTimer, &QTimer::timeout, this, &TTileMap::RequestVisibleTiles);
    FView.SetViewport(size());
}

TTileMap::~TTileMap() = default;

void TTileMap::SetSource(std::unique_ptr<TTileSource> source)
{
    if (FSource)
        FSource->disconnect(this);
    FSource = std::move(source);
    // Cached tiles and failure marks belong to the old source; clearing FFailed lets the new
    // source be asked for tiles the old one could not give.
    FTiles.clear();
    FFailed.clear();
    FFirstTileShown = false;
    if (FSource) {
        FView.SetZoomLimits(FSource->MinZoom(), FSource->MaxZoom());
        connect(FSource.get(), &TTileSource::TileReady, this, &TTileMap::OnTileReady);
        connect(FSource.get(), &TTileSource::TileFailed, this, [this](TTileId id, const QString&) { OnTileFailed(id); });
        connect(FSource.get(), &TTileSource::TilesFailing, this, &TTileMap::TilesFailing);
    }
    ViewMoved();
}

void TTileMap::SetView(double lat, double lng, int zoom)
{
    // Zoom is set before the centre because SetCentre converts degrees to world pixels at the
    // current zoom.
    FView.SetZoom(zoom);
    FView.SetCentre({lng, lat});
    ViewMoved();
}

void TTileMap::LocateTo(double lat, double lng)
{
    FView.SetCentre({lng, lat});
    ViewMoved();
}

void TTileMap::ShowFence(const TMapFence& fence)
{
    // Only numbered fences are matched; number 0 is always appended, so repeated unnumbered
    // drawings pile up until HideFencesOnMap.
    if (fence.Number > 0)
        for (TMapFence& shown : FFences)
            if (shown.Number == fence.Number) {
                shown = fence;
                update();
                return;
            }
    FFences.append(fence);
    update();
}

void TTileMap::SetSelectedFence(int number)
{
    FSelected = number;
    update();
}

bool TTileMap::CheckMapLoaded()
{
    if (FSource)
        return true;
    emit MapNotLoaded();
    return false;
}

void TTileMap::EnterFenceSetting()
{
    FFenceSetting = true;
    FCorners.clear();
    update();
}

void TTileMap::LeaveFenceSetting()
{
    FFenceSetting = false;
    FCorners.clear();
    update();
}

void TTileMap::HideFencesOnMap()
{
    FFences.clear();
    update();
}

void TTileMap::ShowFenceOnMap(const TFenceCorners& corners, int lineWidth, uint32_t lineColor, uint32_t fillColor)
{
    TMapFence fence;
    fence.Corners = corners;
    fence.LineWidth = lineWidth;
    fence.LineColor = lineColor;
    fence.FillColor = fillColor;
    FFences.append(fence);
    LocateTo(corners.LTLatitude, corners.LTLongitude);
}

// ---------------------------------------------------------------------------------------------
// Tiles

void TTileMap::ViewMoved()
{
    update();
    FRequestTimer.start();
    const TLonLat centre = FView.Centre();
    emit ViewChanged(centre.Lat, centre.Lon, FView.Zoom());
}

void TTileMap::RequestVisibleTiles()
{
    if (!FSource)
        return;
    QList<TTileId> wanted;
    // A low zoom on a wide view repeats a column, so the same id can come several times; the check
    // against wanted keeps the nearest-first order without duplicates.
    for (const TViewTile& tile : FView.VisibleTiles())
        if (!FTiles.contains(tile.Id) && !FFailed.contains(tile.Id) && !wanted.contains(tile.Id))
            wanted.append(tile.Id);
    // Pruning starts only above MaxTilesInMemory and removes only tiles out of view, so a view
    // covering more tiles than the limit keeps them all.
    if (FTiles.size() > MaxTilesInMemory)
        DropTilesOutOfView();
    // The whole list is sent each time, even when empty, so the source drops queued wishes that
    // are no longer visible.
    FSource->Want(wanted);
}

void TTileMap::DropTilesOutOfView()
{
    QSet<TTileId> visible;
    for (const TViewTile& tile : FView.VisibleTiles())
        visible.insert(tile.Id);
    for (auto it = FTiles.begin(); it != FTiles.end();)
        it = visible.contains(it.key()) ? std::next(it) : FTiles.erase(it);
}

void TTileMap::OnTileReady(TTileId id, const QImage& image)
{
    FTiles.insert(id, image);
    update();
    if (!FFirstTileShown) {
        FFirstTileShown = true;
        emit FirstTileShown();
    }
}

void TTileMap::OnTileFailed(TTileId id)
{
    // Not asked for again from this source: a failing server is not hammered by every repaint.
    FFailed.insert(id);
}

// ---------------------------------------------------------------------------------------------
// Painting

QRectF TTileMap::FenceRect(const TFenceCorners& c) const
{
    const QPointF a = FView.LonLatToView({c.LTLongitude, c.LTLatitude});
    const QPointF b = FView.LonLatToView({c.RBLongitude, c.RBLatitude});
    // normalized gives a positive size whichever corner the record lists first.
    return QRectF(a, b).normalized();
}

void TTileMap::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QList<TViewTile> tiles = FView.VisibleTiles();
    painter.fillRect(rect(), MissingTileColor);
    for (const TViewTile& tile : tiles) {
        const auto it = FTiles.constFind(tile.Id);
        if (it != FTiles.cend())
            painter.drawImage(tile.Rect.topLeft(), *it);
    }
    PaintFences(painter);
    PaintDrawing(painter);
    PaintAttribution(painter);
}

void TTileMap::PaintFences(QPainter& painter) const
{
    // Widened by 8 pixels, so a fence just outside the edge whose thick pen reaches in is still
    // painted.
    const QRectF visible = QRectF(rect()).adjusted(-8, -8, 8, 8);
    const TMapFence* selected = nullptr;
    auto paintOne = [&](const TMapFence& fence, bool highlighted) {
        const QRectF r = FenceRect(fence.Corners);
        // QRectF::intersects is false for an empty rectangle, so a fence whose corners share a
        // longitude or latitude is painted only when its corner lies in the widened view.
        if (!r.intersects(visible) && !(r.isEmpty() && visible.contains(r.topLeft())))
            return;
        // Highlighting widens the pen by 2: width 3 becomes 5; a width of 0 or less is still drawn
        // 1 pixel wide.
        QPen pen(FromBgr(fence.LineColor), std::max(1, fence.LineWidth) + (highlighted ? 2 : 0));
        pen.setJoinStyle(Qt::MiterJoin);
        painter.setPen(pen);
        painter.setBrush(FromBgr(fence.FillColor, highlighted ? SelectedFillAlpha : FillAlpha));
        painter.drawRect(r);
        if (fence.Number <= 0 && fence.Name.isEmpty())
            return;
        const QString label = fence.Name.isEmpty() ? QString::number(fence.Number)
                                                   : QStringLiteral("%1 %2").arg(fence.Number).arg(fence.Name);
        // The label stays inside its rectangle, so that nothing outside a fence is painted over.
        painter.save();
        painter.setClipRect(r.adjusted(1, 1, -1, -1));
        painter.setPen(Qt::black);
        painter.drawText(r.adjusted(4, 2, -2, -2), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, label);
        painter.restore();
    };
    QFont font = painter.font();
    font.setPixelSize(12);
    painter.setFont(font);
    for (const TMapFence& fence : FFences) {
        if (FSelected > 0 && fence.Number == FSelected)
            selected = &fence;
        else
            paintOne(fence, false);
    }
    // The selected fence last, above its neighbours.
    if (selected)
        paintOne(*selected, true);
}

void TTileMap::PaintDrawing(QPainter& painter) const
{
    if (!FFenceSetting || FCorners.isEmpty())
        return;
    if (FCorners.size() == 2) {
        painter.setPen(QPen(DrawingColor, 2));
        painter.setBrush(QColor(DrawingColor.red(), DrawingColor.green(), DrawingColor.blue(), 89));
        painter.drawRect(QRectF(FView.LonLatToView(FCorners[0]), FView.LonLatToView(FCorners[1])).normalized());
    }
    painter.setPen(QPen(Qt::black, 1));
    painter.setBrush(Qt::white);
    for (const TLonLat& corner : FCorners) {
        const QPointF p = FView.LonLatToView(corner);
        painter.drawRect(QRectF(p.x() - 5, p.y() - 5, 10, 10));
    }
}

void TTileMap::PaintAttribution(QPainter& painter) const
{
    if (!FSource || FSource->Attribution().isEmpty())
        return;
    QFont font = painter.font();
    font.setPixelSize(11);
    painter.setFont(font);
    const QString text = FSource->Attribution();
    const QFontMetrics metrics(font);
    // The box is the text's width plus 8 and its line height plus 4, flush with the right and
    // bottom edges.
    const QSize box(metrics.horizontalAdvance(text) + 8, metrics.height() + 4);
    const QRect r(width() - box.width(), height() - box.height(), box.width(), box.height());
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(255, 255, 255, 200));
    painter.drawRect(r);
    painter.setPen(QColor(0x33, 0x33, 0x33));
    painter.drawText(r, Qt::AlignCenter, text);
}

// ---------------------------------------------------------------------------------------------
// Input

void TTileMap::resizeEvent(QResizeEvent*)
{
    FView.SetViewport(size());
    ViewMoved();
}

void TTileMap::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    FPressed = true;
    FDragging = false;
    FPressPos = FLastPos = event->position();
}

void TTileMap::mouseMoveEvent(QMouseEvent* event)
{
    if (!FPressed || !(event->buttons() & Qt::LeftButton))
        return QWidget::mouseMoveEvent(event);
    const QPointF pos = event->position();
    // The threshold is the platform's start-drag distance, measured as Manhattan length from the
    // press point, so a small jitter still counts as a click.
    if (!FDragging && (pos - FPressPos).manhattanLength() >= QApplication::startDragDistance())
        FDragging = true;
    if (FDragging) {
        FView.PanBy(pos - FLastPos);
        FLastPos = pos;
        ViewMoved();
    }
}

void TTileMap::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !FPressed)
        return QWidget::mouseReleaseEvent(event);
    FPressed = false;
    if (!FDragging)
        Guarded("click", [&] { OnClick(event->position()); });
    FDragging = false;
}

void TTileMap::mouseDoubleClickEvent(QMouseEvent* event)
{
    // While drawing a rectangle, two quick clicks are two corners, not a zoom.
    if (FFenceSetting || event->button() != Qt::LeftButton)
        return mousePressEvent(event);
    ZoomBy(1, event->position());
}

void TTileMap::wheelEvent(QWheelEvent* event)
{
    // Partial deltas accumulate: two events of 60 give 120, one step, rest 0. Division truncates
    // toward zero and % keeps the sign, so -60 then -60 gives -1 step the same way.
    FWheelRest += event->angleDelta().y();
    const int steps = FWheelRest / 120;
    FWheelRest %= 120;
    if (steps != 0)
        ZoomBy(steps, event->position());
    event->accept();
}

void TTileMap::keyPressEvent(QKeyEvent* event)
{
    const QPointF middle(width() / 2.0, height() / 2.0);
    switch (event->key()) {
    case Qt::Key_Left:
        // Left arrow moves the content 64 pixels right, revealing what lies west, as a drag to the
        // right would.
        FView.PanBy({KeyPanPixels, 0});
        break;
    case Qt::Key_Right:
        FView.PanBy({-KeyPanPixels, 0});
        break;
    case Qt::Key_Up:
        FView.PanBy({0, KeyPanPixels});
        break;
    case Qt::Key_Down:
        FView.PanBy({0, -KeyPanPixels});
        break;
    case Qt::Key_Plus:
    case Qt::Key_Equal:
        // Zoom keys return at once because ZoomBy calls ViewMoved itself, and only when the zoom
        // changed.
        return ZoomBy(1, middle);
    case Qt::Key_Minus:
        return ZoomBy(-1, middle);
    default:
        return QWidget::keyPressEvent(event);
    }
    ViewMoved();
}

void TTileMap::ZoomBy(int steps, QPointF viewPoint)
{
    const int before = FView.Zoom();
    FView.ZoomAround(before + steps, viewPoint);
    // At a zoom limit the clamped zoom is unchanged, and no repaint, request or ViewChanged
    // follows.
    if (FView.Zoom() != before)
        ViewMoved();
}

void TTileMap::OnClick(QPointF viewPoint)
{
    const TLonLat point = FView.ViewToLonLat(viewPoint);
    emit DoOnLngLat(point.Lon, point.Lat);
    // Every click is reported, including corner clicks and clicks after the rectangle is complete;
    // a third click adds no corner.
    if (!FFenceSetting || FCorners.size() >= 2)
        return;
    FCorners.append(point);
    update();
    if (FCorners.size() == 2)
        emit DoOnBounds(FCorners[0].Lon, FCorners[0].Lat, FCorners[1].Lon, FCorners[1].Lat);
}
