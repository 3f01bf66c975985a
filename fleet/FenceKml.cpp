// Fences as KML, the form Google Earth and Google My Maps read and write: one Placemark per
// area, with a Polygon or a LatLonBox. Our own export adds the fence number in ExtendedData.
#include "fleet/FenceFeatures.h"

#include "geo/GeoFenceList.h"
#include "i18n/ProgramTexts.h"

#include <QRegularExpression>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace {

// Key of the ExtendedData Data element that FencesToKml writes and ReadPlacemark reads back, so a
// fence keeps its number through an export and import.
const QString NumberKey = QStringLiteral("number");

// QXmlStreamReader::name() is the local name, so a prefixed element such as one in another
// namespace matches on its local part alone.
bool IsElement(const QXmlStreamReader& xml, const char* name)
{
    return xml.isStartElement() && xml.name() == QLatin1String(name);
}

// "lon,lat[,alt] lon,lat[,alt] ...".
TRing ReadCoordinates(const QString& text, TFenceFeature& f)
{
    // Tuples are split on any whitespace run, then on commas; an altitude after the second value
    // is ignored. For example, "10.5,50.2,0 11,50.2" gives two positions, (10.5, 50.2) and (11,
    // 50.2).
    static const QRegularExpression space(QStringLiteral("\\s+"));
    TRing ring;
    for (const QString& tuple : text.split(space, Qt::SkipEmptyParts)) {
        const QStringList values = tuple.split(QLatin1Char(','));
        bool lonOk = false, latOk = false;
        const TPosition p{values.value(0).toDouble(&lonOk), values.value(1).toDouble(&latOk)};
        // The longitude counts as read only when the tuple has a latitude too, so a lone "10.5" is
        // reported on both values. The third argument marks a longitude, and the raw text goes
        // along for the report.
        CheckCorner(f, p.Lon, lonOk && values.size() >= 2, true, values.value(0));
        CheckCorner(f, p.Lat, latOk, false, values.value(1));
        // A bad tuple still adds a position, built from whatever the conversions returned.
        ring << p;
    }
    return ring;
}

// Reads up to the end of the element the reader stands on, calling each start element inside.
template <typename F>
void ReadInside(QXmlStreamReader& xml, F&& onElement)
{
    // The name is copied before reading on because the reader's current name changes with each
    // token. The loop also ends when readNext reports an error.
    const QString name = xml.name().toString();
    while (xml.readNext() != QXmlStreamReader::Invalid && !(xml.isEndElement() && xml.name() == name))
        if (xml.isStartElement())
            onElement();
}

TRing ReadBoundary(QXmlStreamReader& xml, TFenceFeature& f)
{
    TRing ring;
    // Only the last coordinates element found anywhere inside counts, including one nested in a
    // LinearRing. With none, the ring stays empty.
    ReadInside(xml, [&] {
        if (IsElement(xml, "coordinates"))
            ring = ReadCoordinates(xml.readElementText(), f);
    });
    return ring;
}

TPolygon ReadPolygon(QXmlStreamReader& xml, TFenceFeature& f)
{
    TPolygon polygon;
    ReadInside(xml, [&] {
        // A second outerBoundaryIs replaces the first; each innerBoundaryIs adds one hole.
        if (IsElement(xml, "outerBoundaryIs"))
            polygon.Outer = ReadBoundary(xml, f);
        else if (IsElement(xml, "innerBoundaryIs"))
            polygon.Holes << ReadBoundary(xml, f);
    });
    return polygon;
}

// A LatLonBox is an exact rectangle: left-top (west, north), right-bottom (east, south).
TPolygon ReadLatLonBox(QXmlStreamReader& xml, TFenceFeature& f)
{
    QHash<QString, QString> sides;
    // Every start element inside is stored by local name with its trimmed text, and a later
    // duplicate overwrites an earlier one.
    ReadInside(xml, [&] { sides.insert(xml.name().toString(), xml.readElementText().trimmed()); });
    double v[4] = {};
    const char* names[4] = {"west", "north", "east", "south"};
    for (int i = 0; i < 4; ++i) {
        bool ok = false;
        // A missing side reads as empty text, fails to convert and is reported; its value stays 0.
        const QString text = sides.value(QLatin1String(names[i]));
        v[i] = text.toDouble(&ok);
        CheckCorner(f, v[i], ok, i % 2 == 0, text);
    }
    TPolygon polygon;
    // The ring is closed by repeating its first corner. West 10, north 51, east 11 and south 50
    // give (10,51) (11,51) (11,50) (10,50) (10,51), the same order WriteRing uses.
    polygon.Outer = {{v[0], v[1]}, {v[2], v[1]}, {v[2], v[3]}, {v[0], v[3]}, {v[0], v[1]}};
    return polygon;
}

TFenceFeature ReadPlacemark(QXmlStreamReader& xml)
{
    TFenceFeature f;
    QString other; // the first shape that is not an area
    QHash<QString, QString> data;
    bool hasName = false;
    // Elements read to their end here have already consumed their own end element, so depth is
    // lowered right away. Containers such as ExtendedData or MultiGeometry stay open until their
    // end element arrives, and an end element at depth 0 can only be the placemark's own.
    int depth = 0; // of the element read, inside the placemark
    while (xml.readNext() != QXmlStreamReader::Invalid) {
        if (xml.isEndElement()) {
            if (depth == 0)
                break; // the placemark's own end
            --depth;
            continue;
        }
        if (!xml.isStartElement())
            continue;
        ++depth;
        bool readToItsEnd = true;
        // Only a name directly under the placemark counts; a deeper one falls through to the
        // container branch.
        if (IsElement(xml, "name") && depth == 1) {
            f.Name = xml.readElementText().trimmed();
            hasName = true;
        } else if (IsElement(xml, "Data")) {
            const QString key = xml.attributes().value(QLatin1String("name")).toString();
            ReadInside(xml, [&] {
                if (IsElement(xml, "value"))
                    data.insert(key, xml.readElementText().trimmed());
            });
        } else if (IsElement(xml, "SimpleData")) {
            const QString key = xml.attributes().value(QLatin1String("name")).toString();
            data.insert(key, xml.readElementText().trimmed());
        } else if (IsElement(xml, "Polygon")) {
            f.Polygons << ReadPolygon(xml, f);
        } else if (IsElement(xml, "LatLonBox")) {
            f.Polygons << ReadLatLonBox(xml, f);
        } else if (IsElement(xml, "Point") || IsElement(xml, "LineString") || IsElement(xml, "LinearRing") ||
                   IsElement(xml, "Model") || xml.name() == QLatin1String("Track")) {
            if (other.isEmpty())
                other = xml.name().toString();
            xml.skipCurrentElement();
        } else {
            readToItsEnd = false; // a container or a value: its children follow
        }
        if (readToItsEnd)
            --depth;
    }
    if (!hasName)
        for (const char* key : {"name", "Name", "title"})
            if (data.contains(QLatin1String(key))) {
                f.Name = data.value(QLatin1String(key));
                break;
            }
    const QString number = data.value(NumberKey);
    f.Numbered = !number.isEmpty();
    f.NumberText = number;
    // The text "7" gives Number 7 and a whole number. "7.5" still counts as Numbered, but it is
    // not whole, and toInt leaves Number at 0.
    f.Number = number.toInt(&f.NumberIsWhole);
    f.Shape = f.Polygons.size() > 1 ? QStringLiteral("MultiPolygon")
              : f.Polygons.size() == 1 ? QStringLiteral("Polygon")
                                       : other;
    return f;
}

void WriteRing(QXmlStreamWriter& xml, const TGeoFence& f)
{
    const auto position = [](double lon, double lat) { return ShortestDecimal(lon) + ',' + ShortestDecimal(lat); };
    // The rectangle runs from the left-top corner to the right-top, right-bottom and left-bottom
    // corners, then back to the left-top one, so the ring is closed.
    const QByteArray ring = position(f.LTLongitude, f.LTLatitude) + ' ' + position(f.RBLongitude, f.LTLatitude) + ' ' +
                            position(f.RBLongitude, f.RBLatitude) + ' ' + position(f.LTLongitude, f.RBLatitude) + ' ' +
                            position(f.LTLongitude, f.LTLatitude);
    xml.writeStartElement(QStringLiteral("Polygon"));
    xml.writeStartElement(QStringLiteral("outerBoundaryIs"));
    xml.writeStartElement(QStringLiteral("LinearRing"));
    xml.writeTextElement(QStringLiteral("coordinates"), QString::fromLatin1(ring));
    // The three end elements close LinearRing, outerBoundaryIs and Polygon, in that order.
    xml.writeEndElement();
    xml.writeEndElement();
    xml.writeEndElement();
}

} // namespace

TFenceFileContents ParseFenceKml(const QByteArray& bytes)
{
    QXmlStreamReader xml(bytes);
    QList<TFenceFeature> features;
    bool root = true;
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement())
            continue;
        // std::exchange yields true only for the first start element, so only the root is checked
        // against "kml".
        if (std::exchange(root, false) && xml.name() != QLatin1String("kml"))
            return WholeFileProblem(TranslateText("fence_not_kml_root"));
        // Placemarks are found at any depth, inside Document or Folder containers alike. A
        // GroundOverlay is read the same way, and its LatLonBox becomes the area.
        if (IsElement(xml, "Placemark") || IsElement(xml, "GroundOverlay"))
            features << ReadPlacemark(xml);
    }
    // Input with no start element at all, such as an empty file, ends here.
    if (root)
        return WholeFileProblem(TranslateText("fence_not_kml_root"));
    // A parse error anywhere rejects the whole file, even when placemarks were read before it.
    if (xml.hasError())
        return WholeFileProblem(TranslateText("fence_not_kml").arg(xml.errorString()).arg(xml.lineNumber()));
    return AssembleFences(features, "fence_file_placemark");
}

QByteArray FencesToKml(const TGeoFenceList& fences)
{
    QByteArray out;
    // QXmlStreamWriter writes UTF-8 into the byte array.
    QXmlStreamWriter xml(&out);
    xml.setAutoFormatting(true);
    xml.setAutoFormattingIndent(1);
    xml.writeStartDocument();
    xml.writeStartElement(QStringLiteral("kml"));
    xml.writeDefaultNamespace(QStringLiteral("http://www.opengis.net/kml/2.2"));
    xml.writeStartElement(QStringLiteral("Document"));
    xml.writeTextElement(QStringLiteral("name"), QStringLiteral("Geo-fences"));
    // Outlined in red and lightly filled, as the fences show on the program's map.
    xml.writeStartElement(QStringLiteral("Style"));
    xml.writeAttribute(QStringLiteral("id"), QStringLiteral("fence"));
    xml.writeStartElement(QStringLiteral("LineStyle"));
    // KML colours are aabbggrr, alpha first. Both colours are red: the line is opaque, and the
    // fill's 40 alpha leaves it mostly transparent.
    xml.writeTextElement(QStringLiteral("color"), QStringLiteral("ff0000ff"));
    xml.writeTextElement(QStringLiteral("width"), QStringLiteral("2"));
    xml.writeEndElement();
    xml.writeStartElement(QStringLiteral("PolyStyle"));
    xml.writeTextElement(QStringLiteral("color"), QStringLiteral("400000ff"));
    xml.writeEndElement();
    xml.writeEndElement();
    for (const TGeoFence& f : fences) {
        // Records for which HoldsSomething is false are not written.
        if (!HoldsSomething(f))
            continue;
        xml.writeStartElement(QStringLiteral("Placemark"));
        xml.writeTextElement(QStringLiteral("name"), QString::fromLocal8Bit(f.FenceName));
        xml.writeTextElement(QStringLiteral("styleUrl"), QStringLiteral("#fence"));
        xml.writeStartElement(QStringLiteral("ExtendedData"));
        xml.writeStartElement(QStringLiteral("Data"));
        xml.writeAttribute(QStringLiteral("name"), NumberKey);
        // The number is read back through NumberKey by ReadPlacemark.
        xml.writeTextElement(QStringLiteral("value"), QString::number(f.FenceNo));
        xml.writeEndElement();
        xml.writeEndElement();
        WriteRing(xml, f);
        xml.writeEndElement();
    }
    xml.writeEndDocument();
    return out;
}
