// The tile map drawn offscreen with tiles from a loopback tile server: which tiles it asks for
// and how, the fences on the tiles, rectangle drawing, panning and zooming, the disk cache and
// tiles that must be refused.
#include "geo/TileDecode.h"
#include "geo/TileMap.h"
#include "geo/WebMercator.h"
#include "geo/XyzTileSource.h"
#include "support_tile_server.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QNetworkCacheMetaData>
#include <QNetworkDiskCache>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QWheelEvent>

#include <cmath>
#include <memory>

namespace {

const QColor Green(0, 200, 0);
// Berlin at zoom 10 on a 512x384 map: world pixel (140812.8, 85976.3), so the view's left-top
// corner is world (140556, 85784) and the view spans columns 549..551 and rows 335..336.
constexpr double Lat = 52.516;
constexpr double Lng = 13.377;
constexpr int Zoom = 10;
const QPointF Origin(140556, 85784);
const QSet<QByteArray> BerlinTiles = {"/10/549/335.png", "/10/550/335.png", "/10/551/335.png",
                                      "/10/549/336.png", "/10/550/336.png", "/10/551/336.png"};

std::unique_ptr<TTileMap> MakeMap(const QString& urlTemplate, const QString& cacheFolder, int timeoutMs = 15000)
{
    TXyzTileSource::TOptions options;
    options.UrlTemplate = urlTemplate;
    options.Attribution = QStringLiteral("Test tiles");
    options.CacheFolder = cacheFolder;
    options.TransferTimeoutMs = timeoutMs;
    auto map = std::make_unique<TTileMap>();
    map->resize(512, 384);
    map->SetSource(std::make_unique<TXyzTileSource>(options));
    map->SetView(Lat, Lng, Zoom);
    map->show();
    return map;
}

bool SameColour(QRgb a, QColor b) { return qRed(a) == b.red() && qGreen(a) == b.green() && qBlue(a) == b.blue(); }

// The degrees of a view pixel, from the Web Mercator formulas and the view's known origin.
TLonLat AtPixel(QPoint p) { return WebMercator::WorldToLonLat(Origin + QPointF(p), Zoom); }

// A real 256x256 PNG whose header chunk claims another size (with a correct checksum), as a
// hostile server could send to make a decoder allocate gigabytes.
QByteArray PngClaimingSize(quint32 width, quint32 height)
{
    auto crc32 = [](const QByteArray& data) {
        quint32 crc = 0xFFFFFFFFu;
        for (char c : data) {
            crc ^= quint8(c);
            for (int k = 0; k < 8; ++k)
                crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
        }
        return ~crc;
    };
    auto be32 = [](quint32 v) {
        const char bytes[4] = {char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
        return QByteArray(bytes, 4);
    };
    QByteArray png = TTileServer::Png(Green);
    // Signature (8), chunk length (4), "IHDR" at 12, width at 16, height at 20, checksum at 29.
    png.replace(16, 4, be32(width));
    png.replace(20, 4, be32(height));
    png.replace(29, 4, be32(crc32(png.mid(12, 17))));
    return png;
}

} // namespace

class TestTileMap : public QObject {
    Q_OBJECT
private slots:
    void RequestsForTheView();
    void HangingServer();
    void FencesOnTheTiles();
    void RectangleDrawingAndNavigation();
    void SecondMapFromDiskCache();
    void RefusedTiles();
};

void TestTileMap::RequestsForTheView()
{
    TTileServer server;
    QTemporaryDir cache;
    auto map = MakeMap(server.UrlTemplate(), cache.path());
    QSignalSpy first(map.get(), &TTileMap::FirstTileShown);
    QTRY_COMPARE(map->TilesInMemory(), 6);
    QCOMPARE(first.count(), 1);
    const QList<QByteArray> paths = server.Paths();
    QCOMPARE(QSet<QByteArray>(paths.begin(), paths.end()), BerlinTiles);
    QCOMPARE(paths.size(), 6); // each once
    // The tile under the centre is asked for first.
    QCOMPARE(paths.first(), QByteArray("/10/550/335.png"));
    for (const TTileRequest& r : server.Requests) {
        QVERIFY2(r.UserAgent.startsWith("TovrikAssistant/1.0.0"), r.UserAgent.constData());
        QVERIFY2(!r.CacheControl.contains("no-cache") && !r.CacheControl.contains("max-age=0"), r.CacheControl.constData());
        QVERIFY2(!r.Pragma.contains("no-cache"), r.Pragma.constData());
    }
    // Moving by less than a tile asks for the new column only.
    server.Requests.clear();
    QTest::keyClick(map.get(), Qt::Key_Left); // 64 pixels west: column 548 comes into view
    QTRY_COMPARE(server.Requests.size(), 2);
    const QList<QByteArray> added = server.Paths();
    QCOMPARE(QSet<QByteArray>(added.begin(), added.end()), (QSet<QByteArray>{"/10/548/335.png", "/10/548/336.png"}));

    // Subdomains and numbers in the address.
    QCOMPARE(TXyzTileSource::TileUrl(QStringLiteral("https://{s}.tiles.example/{z}/{x}/{y}.png"), {3, 4, 2}),
             QUrl(QStringLiteral("https://a.tiles.example/3/4/2.png")));
    QCOMPARE(TXyzTileSource::TileUrl(QStringLiteral("https://{s}.tiles.example/{z}/{x}/{y}.png"), {3, 5, 2}),
             QUrl(QStringLiteral("https://b.tiles.example/3/5/2.png")));

    // A file:// tile folder.
    QTemporaryDir folder;
    for (const QByteArray& path : BerlinTiles) {
        QDir(folder.path()).mkpath(QFileInfo(folder.path() + QString::fromLatin1(path)).path());
        QFile file(folder.path() + QString::fromLatin1(path));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(TTileServer::Png(QColor(0, 0, 255)));
    }
    auto local = MakeMap(QUrl::fromLocalFile(folder.path()).toString() + QStringLiteral("/{z}/{x}/{y}.png"), QString());
    QTRY_COMPARE(local->TilesInMemory(), 6);
    QVERIFY(SameColour(local->grab().toImage().pixel(256, 192), QColor(0, 0, 255)));
}

void TestTileMap::HangingServer()
{
    // The server takes the requests and never answers: at most two are under way, each gives up
    // after its time limit, the map stays usable meanwhile, and one notice says so.
    TTileServer server;
    server.Silent = BerlinTiles;
    QTemporaryDir cache;
    auto map = MakeMap(server.UrlTemplate(), cache.path(), 300);
    QSignalSpy notice(map.get(), &TTileMap::TilesFailing);
    QSignalSpy failed(map->Source(), &TTileSource::TileFailed);
    QTRY_COMPARE(server.Requests.size(), 2);
    QTest::keyClick(map.get(), Qt::Key_Plus); // the window answers while tiles hang
    QCOMPARE(map->View().Zoom(), Zoom + 1);
    QTest::keyClick(map.get(), Qt::Key_Minus);
    QTRY_COMPARE_WITH_TIMEOUT(notice.count(), 1, 5000);
    QTRY_COMPARE_WITH_TIMEOUT(server.Requests.size(), 6, 10000);
    QTRY_COMPARE_WITH_TIMEOUT(failed.count(), 6, 5000);
    QCOMPARE(static_cast<TXyzTileSource*>(map->Source())->RequestsStarted(), 6);
    QCOMPARE(notice.count(), 1);
    QCOMPARE(map->TilesInMemory(), 0);
    QVERIFY(!map->grab().isNull());
}

void TestTileMap::FencesOnTheTiles()
{
    TTileServer server;
    QTemporaryDir cache;
    auto map = MakeMap(server.UrlTemplate(), cache.path());
    QTRY_COMPARE(map->TilesInMemory(), 6);
    const QImage bare = map->grab().toImage();
    QVERIFY(SameColour(bare.pixel(256, 192), Green));
    // The attribution is in the right-bottom corner.
    QVERIFY(!SameColour(bare.pixel(505, 380), Green));

    TMapFence fence7;
    fence7.Number = 7;
    fence7.Name = QStringLiteral("Depot");
    const TLonLat lt = AtPixel({150, 100});
    const TLonLat rb = AtPixel({300, 220});
    fence7.Corners = {lt.Lon, lt.Lat, rb.Lon, rb.Lat};
    map->ShowFence(fence7);
    // Fences elsewhere in the world do not reach this view.
    for (int n = 1; n <= 64; ++n)
        if (n != 7) {
            TMapFence other;
            other.Number = n;
            other.Name = QStringLiteral("Far %1").arg(n);
            other.Corners = {-70.0 + n * 0.01, -33.0, -69.99 + n * 0.01, -33.01};
            map->ShowFence(other);
        }
    QCOMPARE(map->Fences().size(), 64);
    const QImage drawn = map->grab().toImage();
    for (QPoint inside : {QPoint(225, 160), QPoint(160, 210), QPoint(290, 110), QPoint(290, 215)})
        QVERIFY2(!SameColour(drawn.pixel(inside), Green), qPrintable(QStringLiteral("%1,%2").arg(inside.x()).arg(inside.y())));
    for (QPoint outside : {QPoint(140, 90), QPoint(310, 230), QPoint(50, 300), QPoint(400, 60), QPoint(225, 240)})
        QVERIFY2(SameColour(drawn.pixel(outside), Green), qPrintable(QStringLiteral("%1,%2").arg(outside.x()).arg(outside.y())));
    // The label "7 Depot" sits in the fence's left-top corner: dark text pixels there.
    int dark = 0;
    for (int x = 152; x < 220; ++x)
        for (int y = 102; y < 118; ++y)
            dark += qGray(drawn.pixel(x, y)) < 60 ? 1 : 0;
    QVERIFY2(dark > 10, qPrintable(QString::number(dark)));

    // Selected, the fence stands out from its unselected self.
    map->SetSelectedFence(7);
    const QImage selected = map->grab().toImage();
    QVERIFY(selected.pixel(225, 160) != drawn.pixel(225, 160));
    QVERIFY(SameColour(selected.pixel(140, 90), Green));

    // The page's own call: an unnumbered drawing, the map centred on its left-top corner.
    map->HideFencesOnMap();
    QVERIFY(SameColour(map->grab().toImage().pixel(225, 160), Green));
    const TLonLat far = AtPixel({400, 300});
    map->ShowFenceOnMap({far.Lon, far.Lat, far.Lon + 0.05, far.Lat - 0.03}, 3, 0x0000FF, 0x0000FF);
    const QPointF centre = map->View().LonLatToView(far);
    QVERIFY(std::abs(centre.x() - 256) <= 1 && std::abs(centre.y() - 192) <= 1);
}

void TestTileMap::RectangleDrawingAndNavigation()
{
    TTileServer server;
    QTemporaryDir cache;
    auto map = MakeMap(server.UrlTemplate(), cache.path());
    QTRY_COMPARE(map->TilesInMemory(), 6);
    QSignalSpy points(map.get(), &TTileMap::DoOnLngLat);
    QSignalSpy bounds(map.get(), &TTileMap::DoOnBounds);

    QVERIFY(map->CheckMapLoaded());
    map->EnterFenceSetting();
    QVERIFY(map->FenceSettingActive());
    const QPoint a(120, 90), b(330, 250);
    QTest::mouseClick(map.get(), Qt::LeftButton, {}, a);
    QCOMPARE(bounds.count(), 0);
    QTest::mouseClick(map.get(), Qt::LeftButton, {}, b);
    QCOMPARE(points.count(), 2);
    QCOMPARE(bounds.count(), 1);
    const QList<QVariant> got = bounds.takeFirst();
    // Each corner, back in world pixels, is the clicked pixel to within one pixel.
    const QPointF first = WebMercator::LonLatToWorld({got[0].toDouble(), got[1].toDouble()}, Zoom) - Origin;
    const QPointF second = WebMercator::LonLatToWorld({got[2].toDouble(), got[3].toDouble()}, Zoom) - Origin;
    QVERIFY2(std::abs(first.x() - a.x()) <= 1 && std::abs(first.y() - a.y()) <= 1,
             qPrintable(QStringLiteral("%1,%2").arg(first.x()).arg(first.y())));
    QVERIFY2(std::abs(second.x() - b.x()) <= 1 && std::abs(second.y() - b.y()) <= 1,
             qPrintable(QStringLiteral("%1,%2").arg(second.x()).arg(second.y())));
    const TLonLat expectA = AtPixel(a);
    QVERIFY(std::abs(points.at(0).at(0).toDouble() - expectA.Lon) < 360.0 / WebMercator::WorldSize(Zoom));
    // The drawn rectangle shows until the drawing ends; a third click draws nothing more.
    QVERIFY(!SameColour(map->grab().toImage().pixel(225, 170), Green));
    QTest::mouseClick(map.get(), Qt::LeftButton, {}, QPoint(400, 300));
    QCOMPARE(bounds.count(), 0);
    map->LeaveFenceSetting();
    QVERIFY(!map->FenceSettingActive());
    QVERIFY(SameColour(map->grab().toImage().pixel(225, 170), Green));
    QTest::mouseClick(map.get(), Qt::LeftButton, {}, a);
    QTest::mouseClick(map.get(), Qt::LeftButton, {}, b);
    QCOMPARE(bounds.count(), 0);

    // A drag pans and is no click.
    points.clear();
    const TLonLat before = map->View().Centre();
    QTest::mousePress(map.get(), Qt::LeftButton, {}, QPoint(200, 200));
    for (int step = 1; step <= 4; ++step)
        QTest::mouseMove(map.get(), QPoint(200 + step * 20, 200));
    QTest::mouseRelease(map.get(), Qt::LeftButton, {}, QPoint(280, 200));
    QCOMPARE(points.count(), 0);
    QVERIFY(map->View().Centre().Lon < before.Lon); // content moved east: the view shows the west
    const QPointF kept = map->View().LonLatToView(AtPixel({200, 200}));
    QVERIFY2(std::abs(kept.x() - 280) <= 1 && std::abs(kept.y() - 200) <= 1, qPrintable(QString::number(kept.x())));

    // Zoom: keys, wheel and double-click, never beyond the source's limits (0..19).
    QTest::keyClick(map.get(), Qt::Key_Plus);
    QCOMPARE(map->View().Zoom(), Zoom + 1);
    QTest::keyClick(map.get(), Qt::Key_Minus);
    QTest::keyClick(map.get(), Qt::Key_Minus);
    QCOMPARE(map->View().Zoom(), Zoom - 1);
    QWheelEvent wheel(QPointF(100, 100), map->mapToGlobal(QPointF(100, 100)), {}, QPoint(0, 240), Qt::NoButton, {},
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(map.get(), &wheel);
    QCOMPARE(map->View().Zoom(), Zoom + 1);
    QTest::mouseDClick(map.get(), Qt::LeftButton, {}, QPoint(256, 192));
    QCOMPARE(map->View().Zoom(), Zoom + 2);
    map->SetView(Lat, Lng, 30);
    QCOMPARE(map->View().Zoom(), 19);
    QTest::keyClick(map.get(), Qt::Key_Plus);
    QCOMPARE(map->View().Zoom(), 19);
    map->SetView(Lat, Lng, 0);
    QTest::keyClick(map.get(), Qt::Key_Minus);
    QCOMPARE(map->View().Zoom(), 0);

    // Without a source the map is not loaded and says so.
    TTileMap empty;
    QSignalSpy notLoaded(&empty, &TTileMap::MapNotLoaded);
    QVERIFY(!empty.CheckMapLoaded());
    QCOMPARE(notLoaded.count(), 1);
}

void TestTileMap::SecondMapFromDiskCache()
{
    TTileServer server;
    // The server says the tiles are stale at once; the map keeps them a week all the same.
    server.ExtraHeaders = "Cache-Control: max-age=0\r\nETag: \"t1\"\r\n";
    QTemporaryDir cache;
    {
        auto map = MakeMap(server.UrlTemplate(), cache.path());
        QTRY_COMPARE(map->TilesInMemory(), 6);
        QCOMPARE(server.Requests.size(), 6);
    }
    server.Requests.clear();
    auto again = MakeMap(server.UrlTemplate(), cache.path());
    QTRY_COMPARE(again->TilesInMemory(), 6);
    QCOMPARE(server.Requests.size(), 0);
    QVERIFY(SameColour(again->grab().toImage().pixel(256, 192), Green));
    again.reset();
    // A week on, a tile whose expiry has passed is asked for again, and only that one.
    {
        QNetworkDiskCache disk;
        disk.setCacheDirectory(cache.path());
        const QUrl url = TXyzTileSource::TileUrl(server.UrlTemplate(), {10, 550, 335});
        QNetworkCacheMetaData meta = disk.metaData(url);
        QVERIFY(meta.isValid());
        const QDateTime now = QDateTime::currentDateTimeUtc();
        QVERIFY(meta.expirationDate() > now.addDays(6));
        meta.setExpirationDate(now.addSecs(-1));
        disk.updateMetaData(meta);
    }
    auto weekLater = MakeMap(server.UrlTemplate(), cache.path());
    QTRY_COMPARE(weekLater->TilesInMemory(), 6);
    QCOMPARE(server.Paths(), QList<QByteArray>{"/10/550/335.png"});
    QVERIFY(!server.Requests.first().CacheControl.contains("no-cache"));
    server.Requests.clear();
    // Without the cache folder, the same view is asked for again.
    auto uncached = MakeMap(server.UrlTemplate(), QString());
    QTRY_COMPARE(uncached->TilesInMemory(), 6);
    QCOMPARE(server.Requests.size(), 6);
}

void TestTileMap::RefusedTiles()
{
    TTileServer server;
    QByteArray oversized = TTileServer::Png(Green);
    oversized.append(QByteArray(TileDecode::MaxTileBytes, '\0'));
    server.Bodies.insert("/10/549/335.png", oversized);
    server.Bodies.insert("/10/551/335.png", TTileServer::Png(Green, 300));
    server.Bodies.insert("/10/549/336.png", "<html>Not a tile</html>");
    server.Bodies.insert("/10/551/336.png", PngClaimingSize(40000, 40000));
    QByteArray jpeg;
    {
        QImage image(512, 512, QImage::Format_RGB32);
        image.fill(QColor(200, 0, 0));
        QBuffer buffer(&jpeg);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "JPEG", 95);
    }
    server.Bodies.insert("/10/550/336.png", jpeg); // a high-density JPEG tile is taken
    QTemporaryDir cache;
    auto map = MakeMap(server.UrlTemplate(), cache.path());
    QSignalSpy notice(map.get(), &TTileMap::TilesFailing);
    QSignalSpy failed(map->Source(), &TTileSource::TileFailed);
    QTRY_COMPARE(failed.count(), 4);
    QTRY_COMPARE(map->TilesInMemory(), 2);
    QCOMPARE(server.Requests.size(), 6);
    QCOMPARE(notice.count(), 1);
    QCOMPARE(map->TilesInMemory(), 2);
    const QImage shown = map->grab().toImage();
    QVERIFY(SameColour(shown.pixel(300, 100), Green));          // 550/335
    const QRgb jpegPixel = shown.pixel(300, 300);                 // 550/336
    QVERIFY(qRed(jpegPixel) > 180 && qGreen(jpegPixel) < 30);
    QVERIFY(!SameColour(shown.pixel(20, 20), Green));            // 549/335 refused: left empty
    // Panning away and back over the refused tiles does not ask for them again: only the new
    // column 548 is asked for.
    server.Requests.clear();
    QTest::keyClick(map.get(), Qt::Key_Right);
    QTest::keyClick(map.get(), Qt::Key_Left);
    QTest::keyClick(map.get(), Qt::Key_Left);
    QTRY_COMPARE(map->TilesInMemory(), 4);
    const QList<QByteArray> again = server.Paths();
    QCOMPARE(QSet<QByteArray>(again.begin(), again.end()), (QSet<QByteArray>{"/10/548/335.png", "/10/548/336.png"}));
    QCOMPARE(notice.count(), 1);

    // The decoder on its own: the header's size is checked before anything is decoded.
    QImage image;
    QString reason;
    QVERIFY(!TileDecode::Decode(PngClaimingSize(40000, 40000), image, reason));
    QVERIFY2(reason.contains(QLatin1String("40000x40000")), qPrintable(reason));
    QVERIFY(!TileDecode::Decode(oversized, image, reason));
    QVERIFY(!TileDecode::Decode(QByteArray(), image, reason));
    QVERIFY(!TileDecode::Decode(TTileServer::Png(Green).left(200), image, reason));
    QVERIFY(TileDecode::Decode(TTileServer::Png(Green, 512), image, reason));
    QCOMPARE(image.size(), QSize(256, 256));
}

QTEST_MAIN(TestTileMap)
#include "test_tile_map.moc"
