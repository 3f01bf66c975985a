// Fences as GeoJSON: our own export (a numbered, exact rectangle per fence) and the files map and
// GIS programs write (QGIS, geojson.io, ogr2ogr: named areas of any shape, no number).
#include "fleet/FenceFeatures.h"

#include "core/Numbers.h"
#include "geo/GeoFenceList.h"
#include "i18n/ProgramTexts.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>

namespace {

QString JsonText(const QJsonValue& v)
{
    if (v.isString())
        return v.toString();
    if (v.isDouble())
        return QString::fromLatin1(ShortestDecimal(v.toDouble()));
    return QString::fromUtf8(QJsonDocument(QJsonArray{v}).toJson(QJsonDocument::Compact)).mid(1).chopped(1);
}

// The number: a whole JSON number or a text holding one; null or "" gives none.
void ReadNumber(const QJsonObject& properties, TFenceFeature& f)
{
    const QJsonValue number = properties.value(QLatin1String("number"));
    f.Numbered = !(number.isUndefined() || number.isNull() || (number.isString() && number.toString().trimmed().isEmpty()));
    f.NumberText = JsonText(number);
    if (number.isDouble()) {
        const double d = number.toDouble();
        f.NumberIsWhole = d == std::floor(d) && std::abs(d) < 1e9;
        f.Number = f.NumberIsWhole ? int32_t(d) : 0;
    } else if (number.isString()) {
        f.NumberIsWhole = TryStrToInt(number.toString().trimmed(), f.Number);
    }
}

// The name from "name", or as other programs call it, "Name" or "title".
void ReadName(const QJsonObject& properties, TFenceFeature& f)
{
    QJsonValue name;
    for (const char* key : {"name", "Name", "title"}) {
        name = properties.value(QLatin1String(key));
        if (!name.isUndefined() && !name.isNull())
            break;
    }
    f.NameIsText = name.isString() || name.isNull() || name.isUndefined();
    f.Name = name.toString();
    f.NameText = JsonText(name);
}

TRing ReadRing(const QJsonValue& value, TFenceFeature& f)
{
    TRing ring;
    for (const QJsonValue& pv : value.toArray()) {
        const QJsonArray pa = pv.toArray();
        const bool lonOk = pa.size() >= 2 && pa.at(0).isDouble();
        const bool latOk = pa.size() >= 2 && pa.at(1).isDouble();
        const TPosition p{pa.at(0).toDouble(), pa.at(1).toDouble()};
        CheckCorner(f, p.Lon, lonOk, true, JsonText(pa.at(0)));
        CheckCorner(f, p.Lat, latOk, false, JsonText(pa.at(1)));
        ring << p;
    }
    return ring;
}

// A Polygon's coordinates: the outer ring, then its holes.
TPolygon ReadPolygon(const QJsonArray& rings, TFenceFeature& f)
{
    TPolygon polygon;
    polygon.Outer = ReadRing(rings.at(0), f);
    for (qsizetype i = 1; i < rings.size(); ++i)
        polygon.Holes << ReadRing(rings.at(i), f);
    return polygon;
}

TFenceFeature ReadFeature(const QJsonValue& value)
{
    TFenceFeature f;
    const QJsonObject feature = value.toObject();
    const QJsonObject properties = feature.value(QLatin1String("properties")).toObject();
    ReadNumber(properties, f);
    ReadName(properties, f);
    const QJsonObject geometry = feature.value(QLatin1String("geometry")).toObject();
    if (feature.value(QLatin1String("type")).toString() != QLatin1String("Feature"))
        return f; // not a feature: it holds no shape
    f.Shape = geometry.value(QLatin1String("type")).toString();
    const QJsonArray coordinates = geometry.value(QLatin1String("coordinates")).toArray();
    if (f.Shape == QLatin1String("Polygon") && !coordinates.isEmpty()) {
        f.Polygons << ReadPolygon(coordinates, f);
    } else if (f.Shape == QLatin1String("MultiPolygon")) {
        for (const QJsonValue& polygon : coordinates)
            if (!polygon.toArray().isEmpty())
                f.Polygons << ReadPolygon(polygon.toArray(), f);
    }
    return f;
}

// The ring of a fence: left-top, (right, top), right-bottom, (left, bottom), left-top again.
QJsonArray FenceRing(const TGeoFence& f)
{
    const auto position = [](double lon, double lat) { return QJsonArray{lon, lat}; };
    return QJsonArray{position(f.LTLongitude, f.LTLatitude), position(f.RBLongitude, f.LTLatitude),
                      position(f.RBLongitude, f.RBLatitude), position(f.LTLongitude, f.RBLatitude),
                      position(f.LTLongitude, f.LTLatitude)};
}

} // namespace

TFenceFileContents ParseFenceGeoJson(const QByteArray& bytes)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError)
        return WholeFileProblem(TranslateText("fence_not_json")
                                    .arg(error.errorString(), QString::number(LineOfOffset(bytes, error.offset))));
    const QJsonObject root = document.object();
    if (root.value(QLatin1String("type")).toString() != QLatin1String("FeatureCollection") ||
        !root.value(QLatin1String("features")).isArray())
        return WholeFileProblem(TranslateText("fence_not_collection"));
    QList<TFenceFeature> features;
    for (const QJsonValue& feature : root.value(QLatin1String("features")).toArray())
        features << ReadFeature(feature);
    return AssembleFences(features, "fence_file_feature");
}

QByteArray FencesToGeoJson(const TGeoFenceList& fences)
{
    QJsonArray features;
    for (const TGeoFence& f : fences) {
        if (!HoldsSomething(f))
            continue;
        // Appended, not braced: QJsonArray{ring} is a copy of the ring for some compilers (clang),
        // which would write the positions one level too shallow.
        QJsonArray coordinates;
        coordinates.append(FenceRing(f));
        features.append(QJsonObject{
            {QStringLiteral("type"), QStringLiteral("Feature")},
            {QStringLiteral("properties"),
             QJsonObject{{QStringLiteral("number"), f.FenceNo}, {QStringLiteral("name"), QString::fromLocal8Bit(f.FenceName)}}},
            {QStringLiteral("geometry"),
             QJsonObject{{QStringLiteral("type"), QStringLiteral("Polygon")},
                         {QStringLiteral("coordinates"), coordinates}}},
        });
    }
    const QJsonObject root{{QStringLiteral("type"), QStringLiteral("FeatureCollection")},
                           {QStringLiteral("features"), features}};
    return QJsonDocument(root).toJson(QJsonDocument::Indented);
}
