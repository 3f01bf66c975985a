// Web Mercator and the tile view: degrees to world pixels, the tiles that cover a view, zoom
// limits, panning and zooming around a point.
#include "geo/TileView.h"
#include "geo/WebMercator.h"

#include <QSet>
#include <QTest>

#include <cmath>

class TestTileView : public QObject {
    Q_OBJECT
private slots:
    void MercatorKnownPoints();
    void VisibleTilesCoverTheView();
    void ZoomLimits();
    void PanAndZoomAround();
};

void TestTileView::MercatorKnownPoints()
{
    // OpenStreetMap's own example (Brandenburg Gate, zoom 17): tile 70406/42987.
    const QPointF gate = WebMercator::LonLatToWorld({13.37771496361961, 52.51628011262304}, 17);
    QCOMPARE(int(std::floor(gate.x() / 256)), 70406);
    QCOMPARE(int(std::floor(gate.y() / 256)), 42987);
    // The world square's centre and corners.
    const QPointF zero = WebMercator::LonLatToWorld({0, 0}, 0);
    QCOMPARE(zero, QPointF(128, 128));
    const QPointF ne = WebMercator::LonLatToWorld({180, 90}, 1); // latitude beyond the square: its edge
    QVERIFY(std::abs(ne.x() - 512) < 1e-9 && std::abs(ne.y()) < 1e-6);
    const QPointF sw = WebMercator::LonLatToWorld({-180, -WebMercator::MaxLatitude}, 1);
    QVERIFY(std::abs(sw.x()) < 1e-9 && std::abs(sw.y() - 512) < 1e-6);
    // Back and forth, at several zooms, to far below a pixel.
    for (int z : {0, 5, 12, 19})
        for (TLonLat p : {TLonLat{24.9384, 60.1699}, TLonLat{-70.6693, -33.4489}, TLonLat{151.2093, -33.8688}}) {
            const TLonLat back = WebMercator::WorldToLonLat(WebMercator::LonLatToWorld(p, z), z);
            QVERIFY2(std::abs(back.Lon - p.Lon) < 1e-9 && std::abs(back.Lat - p.Lat) < 1e-9, qPrintable(QString::number(z)));
        }
}

void TestTileView::VisibleTilesCoverTheView()
{
    // Berlin at zoom 10 is tile 550/335 (world pixel 140812.8, 85976.3); a 600x400 view puts
    // its left-top corner at world (140512, 85776), i.e. columns 548..550, rows 335..336.
    TTileView view({13.377, 52.516}, 10, QSize(600, 400));
    QCOMPARE(view.Origin(), QPointF(140512, 85776));
    const QList<TViewTile> tiles = view.VisibleTiles();
    QSet<QString> names;
    for (const TViewTile& t : tiles) {
        names.insert(QStringLiteral("%1/%2/%3").arg(t.Id.Z).arg(t.Id.X).arg(t.Id.Y));
        QCOMPARE(t.Rect.size(), QSize(256, 256));
        QCOMPARE(t.Rect.left(), t.Id.X * 256 - 140512);
        QCOMPARE(t.Rect.top(), t.Id.Y * 256 - 85776);
    }
    const QSet<QString> expected = {"10/548/335", "10/549/335", "10/550/335", "10/551/335",
                                    "10/548/336", "10/549/336", "10/550/336", "10/551/336"};
    // 140512 is 224 pixels into column 548, so 600 pixels reach into column 551.
    QCOMPARE(names, expected);
    QCOMPARE(tiles.size(), 8);
    // The tile under the centre comes first.
    QCOMPARE(tiles.first().Id, (TTileId{10, 550, 335}));
    // Every view pixel lies on one of the tiles.
    for (int x : {0, 299, 599})
        for (int y : {0, 199, 399}) {
            int covering = 0;
            for (const TViewTile& t : tiles)
                covering += t.Rect.contains(x, y) ? 1 : 0;
            QCOMPARE(covering, 1);
        }

    // Zoom 0 on a wide view: the one tile repeats east and west, no row beyond the world.
    TTileView world({0, 0}, 0, QSize(1000, 600));
    const QList<TViewTile> all = world.VisibleTiles();
    QVERIFY(all.size() >= 4);
    for (const TViewTile& t : all)
        QCOMPARE(t.Id, (TTileId{0, 0, 0}));

    // Near the antimeridian the columns wrap to 0 and 2^z-1.
    TTileView dateLine({179.99, 0}, 3, QSize(256, 256));
    QSet<int> columns;
    for (const TViewTile& t : dateLine.VisibleTiles())
        columns.insert(t.Id.X);
    QCOMPARE(columns, (QSet<int>{0, 7}));
}

void TestTileView::ZoomLimits()
{
    QCOMPARE(TTileView::ClampZoom(25, 0, 19), 19);
    QCOMPARE(TTileView::ClampZoom(-3, 2, 19), 2);
    QCOMPARE(TTileView::ClampZoom(7, 2, 19), 7);
    // Limits given the wrong way round: the upper one is lifted to the lower.
    QCOMPARE(TTileView::ClampZoom(3, 10, 5), 10);
    TTileView view({10, 50}, 12, QSize(400, 300));
    view.SetZoomLimits(4, 8);
    QCOMPARE(view.Zoom(), 8);
    view.SetZoom(30);
    QCOMPARE(view.Zoom(), 8);
    view.SetZoom(1);
    QCOMPARE(view.Zoom(), 4);
    // The centre stays where it was through the clamps (to a pixel at zoom 4).
    QVERIFY(std::abs(view.Centre().Lon - 10) < 360.0 / (256 * 16));
}

void TestTileView::PanAndZoomAround()
{
    TTileView view({24.9384, 60.1699}, 12, QSize(640, 480));
    const TLonLat before = view.ViewToLonLat({100, 100});
    // Dragging the content 50 pixels right and 20 down shows the point that was at (100,100)
    // at (150,120).
    view.PanBy({50, 20});
    const QPointF moved = view.LonLatToView(before);
    QVERIFY2(std::abs(moved.x() - 150) <= 1 && std::abs(moved.y() - 120) <= 1,
             qPrintable(QStringLiteral("%1,%2").arg(moved.x()).arg(moved.y())));
    // Zooming in around a point keeps that point under it, to a pixel.
    const TLonLat fixed = view.ViewToLonLat({500, 80});
    view.ZoomAround(14, {500, 80});
    QCOMPARE(view.Zoom(), 14);
    const QPointF still = view.LonLatToView(fixed);
    QVERIFY2(std::abs(still.x() - 500) <= 1 && std::abs(still.y() - 80) <= 1,
             qPrintable(QStringLiteral("%1,%2").arg(still.x()).arg(still.y())));
    // Panning far north stops at the world's edge; far east wraps the longitude.
    view.PanBy({0, 1e9});
    QVERIFY(view.Centre().Lat > 85.0);
    view.PanBy({-WebMercator::WorldSize(14) * 3.5, 0});
    QVERIFY(view.Centre().Lon >= -180 && view.Centre().Lon <= 180);
}

QTEST_GUILESS_MAIN(TestTileView)
#include "test_tile_view.moc"
