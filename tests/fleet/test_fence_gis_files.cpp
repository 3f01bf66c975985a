// Fence files as map and GIS programs write them. The files under gis/ were made once: the
// GeoJSON and KML with GDAL from depots.csv (WKT polygons: a rectangle, a rotated square, a
// triangle, a MultiPolygon and a point, a "name" column and no number):
//   ogr2ogr -f GeoJSON depots-ogr2ogr.geojson depots.csv -a_srs EPSG:4326 -oo GEOM_POSSIBLE_NAMES=WKT -oo KEEP_GEOM_COLUMNS=NO
//   ogr2ogr -f KML depots-ogr2ogr.kml depots.csv (same options)
// and mymaps.kml by hand in the form Google My Maps exports a layer.
#include "core/AppError.h"
#include "fleet/FenceFile.h"
#include "geo/GeoFenceList.h"

#include <QtTest>

namespace {

QByteArray Resource(const QString& name)
{
    QFile f(QStringLiteral(":/gis/") + name);
    if (!f.open(QIODevice::ReadOnly))
        qFatal("missing test file %s", qPrintable(name));
    return f.readAll();
}

QString Describe(const TGeoFence& f)
{
    return QStringLiteral("%1 '%2' %3 %4 %5 %6")
        .arg(f.FenceNo)
        .arg(QString::fromLatin1(f.FenceName))
        .arg(f.LTLongitude, 0, 'g', 10)
        .arg(f.LTLatitude, 0, 'g', 10)
        .arg(f.RBLongitude, 0, 'g', 10)
        .arg(f.RBLatitude, 0, 'g', 10);
}

QStringList Described(const TFenceFileContents& c)
{
    QStringList out;
    for (const TGeoFence& f : c.Fences)
        out << Describe(f);
    return out;
}

QStringList NoticeTexts(const TFenceFileContents& c)
{
    QStringList out;
    for (const TFenceFileProblem& n : c.Notices)
        out << n.Text;
    return out;
}

QByteArray Placemarks(int count)
{
    QByteArray kml = "<kml xmlns=\"http://www.opengis.net/kml/2.2\"><Document>";
    for (int i = 1; i <= count; ++i)
        kml += "<Placemark><name>Zone " + QByteArray::number(i) +
               "</name><Polygon><outerBoundaryIs><LinearRing><coordinates>1,2 3,2 3,1 1,1 1,2"
               "</coordinates></LinearRing></outerBoundaryIs></Polygon></Placemark>";
    return kml + "</Document></kml>";
}

} // namespace

class TestFenceGisFiles : public QObject {
    Q_OBJECT
private slots:
    void gdalFilesBecomeFencesWithEveryChangeSaid_data();
    void gdalFilesBecomeFencesWithEveryChangeSaid();
    void myMapsExport();
    void numberedAndUnnumberedFeaturesShareTheNumbers();
    void moreAreasThanFencesAreRefusedNamingTheFirstThatDoesNotFit();
    void kmlThatIsNotKml();
};

void TestFenceGisFiles::gdalFilesBecomeFencesWithEveryChangeSaid_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("where");
    QTest::newRow("GeoJSON") << QStringLiteral("depots-ogr2ogr.geojson") << QStringLiteral("Feature");
    QTest::newRow("KML") << QStringLiteral("depots-ogr2ogr.kml") << QStringLiteral("Placemark");
}

void TestFenceGisFiles::gdalFilesBecomeFencesWithEveryChangeSaid()
{
    QFETCH(QString, file);
    QFETCH(QString, where);
    const QByteArray bytes = Resource(file);
    const TFenceFileContents c = file.endsWith(".kml") ? ParseFenceKml(bytes) : ParseFenceGeoJson(bytes);
    QVERIFY2(c.IsValid(), qPrintable(c.ProblemsText()));
    // Numbers in file order; the rectangle stays as drawn, the others become the rectangles
    // around them (left-top north-west), the long name is cut, the point is left out.
    QCOMPARE(Described(c), QStringList({
                               "1 'Depot North' 13.4 52.52 13.42 52.51",
                               "2 'Warehouse Loading Ar' 13.45 52.51 13.47 52.49",
                               "3 'Gate Triangle' 13.3 52.43 13.34 52.4",
                               "4 'Two Lots' 13.5 52.56 13.53 52.54",
                           }));
    const QString notices = NoticeTexts(c).join('\n');
    const auto said = [&](int place, const QString& text) {
        return NoticeTexts(c).filter(QStringLiteral("%1 %2: ").arg(where).arg(place)).filter(text).size() == 1;
    };
    QVERIFY2(said(1, "\"Depot North\" becomes fence 1"), qPrintable(notices));
    QVERIFY2(!said(1, "rectangle around"), qPrintable(notices));
    QVERIFY2(said(2, "cut to \"Warehouse Loading Ar\""), qPrintable(notices));
    // A square standing on its corner fills half its bounding rectangle, a triangle half,
    // two small squares a third.
    QVERIFY2(said(2, "(100%)"), qPrintable(notices));
    QVERIFY2(said(3, "(100%)"), qPrintable(notices));
    QVERIFY2(said(4, "(200%)"), qPrintable(notices));
    QVERIFY2(said(4, "\"Two Lots\" becomes fence 4"), qPrintable(notices));
    QVERIFY2(said(5, "a Point is not an area: skipped"), qPrintable(notices));
    // One name cut, three rectangles around, four numbers, one point skipped.
    QCOMPARE(c.Notices.size(), 9);
    // The triangle's rectangle, 0.04 by 0.03 degrees at 52.4 N, adds about 4.5 km².
    QVERIFY2(said(3, "adds 4.5"), qPrintable(notices));
}

void TestFenceGisFiles::myMapsExport()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("Depots.KML");
    QFile out(path);
    QVERIFY(out.open(QIODevice::WriteOnly));
    out.write(Resource("mymaps.kml"));
    out.close();
    const TFenceFileContents c = ReadFenceFile(path);
    QVERIFY2(c.IsValid(), qPrintable(c.ProblemsText()));
    QCOMPARE(Described(c), QStringList({"1 'Harbour Yard' 9.9681 53.5413 9.9752 53.5381",
                                        "2 'Customs Lot' 9.9801 53.5431 9.9879 53.5371"}));
    QCOMPARE(NoticeTexts(c).filter("skipped"),
             QStringList({"Placemark 3: a Point is not an area: skipped",
                          "Placemark 4: a LineString is not an area: skipped"}));

    // Into the 64 records: the areas take their numbers, every other fence is empty.
    TGeoFenceList fences;
    fences.CreateRecords();
    fences[9].FenceName = "Old";
    ApplyFenceFile(fences, c);
    QCOMPARE(Describe(fences[1]), QStringLiteral("2 'Customs Lot' 9.9801 53.5431 9.9879 53.5371"));
    QVERIFY(fences[9].FenceName.isEmpty());

    // A zipped KML is named as such; Qt Core cannot unpack it.
    try {
        ReadFenceFile(dir.filePath("Depots.kmz"));
        QFAIL("a .kmz was read");
    } catch (const EAppError& e) {
        QVERIFY2(e.Message().contains("unzip it"), qPrintable(e.Message()));
    }
}

void TestFenceGisFiles::numberedAndUnnumberedFeaturesShareTheNumbers()
{
    // Fence 1 is given by the second feature: the first, unnumbered, takes 2; a LatLonBox is an
    // exact rectangle; a title names an area when there is no name.
    const TFenceFileContents json = ParseFenceGeoJson(R"({"type":"FeatureCollection","features":[
        {"type":"Feature","properties":{"title":"Yard","number":null},
         "geometry":{"type":"Polygon","coordinates":[[[1,2],[3,2],[3,1],[1,1],[1,2]]]}},
        {"type":"Feature","properties":{"number":1,"name":"Gate"},
         "geometry":{"type":"Polygon","coordinates":[[[5,6],[7,6],[7,5],[5,5],[5,6]]]}}]})");
    QVERIFY2(json.IsValid(), qPrintable(json.ProblemsText()));
    QCOMPARE(Described(json), QStringList({"2 'Yard' 1 2 3 1", "1 'Gate' 5 6 7 5"}));
    QCOMPARE(NoticeTexts(json), QStringList({"Feature 1: \"Yard\" becomes fence 2"}));

    const TFenceFileContents kml = ParseFenceKml(R"(<kml><Document>
        <GroundOverlay><name>Quarry</name><LatLonBox><north>48.2</north><south>48.1</south>
          <east>16.5</east><west>16.3</west></LatLonBox></GroundOverlay>
        <Placemark><ExtendedData><Data name="number"><value>64</value></Data></ExtendedData>
          <Polygon><outerBoundaryIs><LinearRing><coordinates>1,2 3,2 3,1 1,1 1,2</coordinates></LinearRing></outerBoundaryIs></Polygon>
        </Placemark></Document></kml>)");
    QVERIFY2(kml.IsValid(), qPrintable(kml.ProblemsText()));
    QCOMPARE(Described(kml), QStringList({"1 'Quarry' 16.3 48.2 16.5 48.1", "64 '' 1 2 3 1"}));

    // A numbered feature is checked as before: a triangle with a number is refused, and so is a
    // name the tracker does not take, even without a number.
    const TFenceFileContents strict = ParseFenceKml(R"(<kml><Placemark><name>ok</name>
        <ExtendedData><Data name="number"><value>3</value></Data></ExtendedData>
        <Polygon><outerBoundaryIs><LinearRing><coordinates>1,2 3,2 2,1 1,2</coordinates></LinearRing></outerBoundaryIs></Polygon>
        </Placemark><Placemark><name>Zone #7</name>
        <Polygon><outerBoundaryIs><LinearRing><coordinates>1,2 3,2 3,1 1,1 1,2</coordinates></LinearRing></outerBoundaryIs></Polygon>
        </Placemark><Placemark><name>Far</name>
        <Polygon><outerBoundaryIs><LinearRing><coordinates>1,2 300,2 3,1 1,2</coordinates></LinearRing></outerBoundaryIs></Polygon>
        </Placemark></kml>)");
    QVERIFY(strict.Fences.isEmpty() && strict.Notices.isEmpty());
    QCOMPARE(strict.Problems.size(), 3);
    QVERIFY2(strict.Problems[0].Text.startsWith("Placemark 1: ") && strict.Problems[0].Text.contains("not a rectangle"),
             qPrintable(strict.ProblemsText()));
    QVERIFY2(strict.Problems[1].Text.contains("\"Zone #7\""), qPrintable(strict.ProblemsText()));
    QVERIFY2(strict.Problems[2].Text.contains("\"300\""), qPrintable(strict.ProblemsText()));

    // A polygon whose coordinates hold no position is no area (its rectangle would be infinite).
    const TFenceFileContents empty = ParseFenceGeoJson(R"({"type":"FeatureCollection","features":[
        {"type":"Feature","properties":{},"geometry":{"type":"Polygon","coordinates":[13.41,52.515]}}]})");
    QCOMPARE(empty.ProblemsText(), QStringLiteral("Feature 1: the feature is not a Polygon"));
}

void TestFenceGisFiles::moreAreasThanFencesAreRefusedNamingTheFirstThatDoesNotFit()
{
    const TFenceFileContents all = ParseFenceKml(Placemarks(64));
    QVERIFY2(all.IsValid(), qPrintable(all.ProblemsText()));
    QCOMPARE(all.Fences.size(), 64);
    QCOMPARE(all.Fences.last().FenceName, QByteArray("Zone 64"));

    const TFenceFileContents seventy = ParseFenceKml(Placemarks(70));
    QVERIFY(seventy.Fences.isEmpty());
    QCOMPARE(seventy.Problems.size(), 1);
    QVERIFY2(seventy.Problems[0].Text.startsWith("Placemark 65: no fence number is left"),
             qPrintable(seventy.ProblemsText()));
}

void TestFenceGisFiles::kmlThatIsNotKml()
{
    QVERIFY(ParseFenceKml("<kml><Placemark><name>x</Placemark></kml>").Problems.value(0).Text.startsWith(
        "the file is not KML: "));
    QCOMPARE(ParseFenceKml("<gpx><trk/></gpx>").ProblemsText(), QStringLiteral("the file is not a KML document"));
    QCOMPARE(ParseFenceKml("").ProblemsText(), QStringLiteral("the file is not a KML document"));
    // An entity declared to grow without end is stopped by the reader, not followed.
    const QByteArray bomb = "<?xml version=\"1.0\"?><!DOCTYPE kml [<!ENTITY a \"aaaaaaaaaa\">"
                            "<!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\"><!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;\">"
                            "<!ENTITY d \"&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;\"><!ENTITY e \"&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;\">]>"
                            "<kml><Placemark><name>&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;</name><Polygon><outerBoundaryIs><LinearRing>"
                            "<coordinates>1,2 3,2 3,1 1,1 1,2</coordinates></LinearRing></outerBoundaryIs></Polygon>"
                            "</Placemark></kml>";
    const TFenceFileContents c = ParseFenceKml(bomb);
    QVERIFY(c.Fences.isEmpty());
    QVERIFY2(c.ProblemsText().startsWith("the file is not KML: "), qPrintable(c.ProblemsText()));
}

QTEST_GUILESS_MAIN(TestFenceGisFiles)
#include "test_fence_gis_files.moc"
