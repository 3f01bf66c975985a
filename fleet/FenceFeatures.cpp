/*
 * Turns features read from GeoJSON or KML into fence records and problems, and holds the helpers
 * the fence file code shares. AssembleFences first gathers every whole number the file gives, then
 * passes over the features once: for each it calls Begin, runs the checks, and calls End. End
 * records either the fence or one problem that joins all the reasons. A feature with a number must
 * already be an exact rectangle. A feature without one takes the lowest number nobody gives, and
 * the rectangle that bounds it, each change reported as a notice. TFenceChecker keeps the reasons
 * for the current place and the first place of each number, so its calls for one place must run in
 * the order Begin, checks, End.
 */
#include "fleet/FenceFeatures.h"

#include "geo/GeoFenceList.h"
#include "i18n/ProgramTexts.h"

#include <QSet>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

namespace {

// The first and third corners of a ring whose four corners form a rectangle along meridians and
// parallels (closed or not). They become the left-top and right-bottom corners, as the first
// and second points of a rectangle drawn on the map do.
bool RectangleCorners(const TRing& ring, TPosition& first, TPosition& third)
{
    // Works on a copy, so dropping the closing point leaves the caller's ring alone.
    TRing p = ring;
    // A closed ring repeats its first point as a fifth one; that point is dropped so four corners
    // remain.
    if (p.size() == 5 && p.first() == p.last())
        p.removeLast();
    if (p.size() != 4)
        return false;
    // a shares the first corner's latitude and the third corner's longitude, and b the reverse.
    // Either winding is accepted. For example, p0=(10,50) and p2=(11,49) give a=(11,50) and
    // b=(10,49), so the ring (10,50),(11,50),(11,49),(10,49) matches with p1==a and p3==b.
    const TPosition a{p[2].Lon, p[0].Lat};
    const TPosition b{p[0].Lon, p[2].Lat};
    if (!((p[1] == a && p[3] == b) || (p[1] == b && p[3] == a)))
        return false;
    first = p[0];
    third = p[2];
    return true;
}

// Areas in square kilometres on a plane through the rectangle's middle latitude: exact enough
// to tell a technician how much larger the fence gets than the area drawn.
constexpr double KmPerDegreeLatitude = 110.574;
constexpr double KmPerDegreeLongitude = 111.320;

// Shoelace formula in kilometres. The modulo adds the closing edge, and on a ring that is already
// closed that edge adds zero. Taking abs makes the winding order irrelevant, and an empty ring
// gives 0.
double RingArea(const TRing& ring, double kmPerLon)
{
    double twice = 0;
    for (qsizetype i = 0; i < ring.size(); ++i) {
        const TPosition& a = ring[i];
        const TPosition& b = ring[(i + 1) % ring.size()];
        twice += a.Lon * kmPerLon * b.Lat * KmPerDegreeLatitude - b.Lon * kmPerLon * a.Lat * KmPerDegreeLatitude;
    }
    return std::abs(twice) / 2;
}

// The bounds start at opposite infinities, so the first point sets all four sides. With no outer
// points they stay infinite.
struct TBounds {
    double West = std::numeric_limits<double>::infinity();
    double East = -std::numeric_limits<double>::infinity();
    double South = std::numeric_limits<double>::infinity();
    double North = -std::numeric_limits<double>::infinity();
};

TBounds BoundsOf(const QList<TPolygon>& polygons)
{
    TBounds b;
    for (const TPolygon& polygon : polygons)
        for (const TPosition& p : polygon.Outer) {
            b.West = std::min(b.West, p.Lon);
            b.East = std::max(b.East, p.Lon);
            b.South = std::min(b.South, p.Lat);
            b.North = std::max(b.North, p.Lat);
        }
    return b;
}

// "0.42 km² (41%)": what the bounding rectangle adds to the area the polygons enclose.
QString AddedArea(const QList<TPolygon>& polygons, const TBounds& b)
{
    // A degree of longitude shrinks with the cosine of the middle latitude: at 60° it is 111.320 ×
    // 0.5 ≈ 55.66 km.
    const double kmPerLon = KmPerDegreeLongitude * std::cos((b.North + b.South) / 2 * M_PI / 180);
    double shape = 0;
    for (const TPolygon& polygon : polygons) {
        shape += RingArea(polygon.Outer, kmPerLon);
        for (const TRing& hole : polygon.Holes)
            shape -= RingArea(hole, kmPerLon);
    }
    const double rectangle = (b.East - b.West) * kmPerLon * (b.North - b.South) * KmPerDegreeLatitude;
    // The added area is clamped at zero, so the notice never shows a negative area.
    const double added = std::max(0.0, rectangle - shape);
    // A shape of zero area would make the percentage divide by zero, so it gets its own text.
    // Example: a rectangle of 1.42 km² around a shape of 1.00 km² gives added 0.42 and
    // lround(42.0) = 42%.
    if (shape <= 0)
        return TranslateText("fence_bounding_no_area");
    return TranslateText("fence_bounding").arg(QString::number(added, 'g', 3),
                                               QString::number(std::lround(added / shape * 100)));
}

// The fence of a feature without a number: its rectangle, or the rectangle around its polygons.
void ShapeOfForeignFeature(TFenceChecker& check, const TFenceFeature& f, TGeoFence& fence)
{
    // A lone rectangle without holes keeps its own corners and gets no notice. Anything else
    // becomes the bounds, with west/north as left-top and east/south as right-bottom, plus a
    // notice of the area added.
    TPosition lt, rb;
    if (f.Polygons.size() == 1 && f.Polygons[0].Holes.isEmpty() && RectangleCorners(f.Polygons[0].Outer, lt, rb)) {
        fence.LTLongitude = lt.Lon;
        fence.LTLatitude = lt.Lat;
        fence.RBLongitude = rb.Lon;
        fence.RBLatitude = rb.Lat;
        return;
    }
    const TBounds b = BoundsOf(f.Polygons);
    fence.LTLongitude = b.West;
    fence.LTLatitude = b.North;
    fence.RBLongitude = b.East;
    fence.RBLatitude = b.South;
    check.Notice(AddedArea(f.Polygons, b));
}

// A feature with a number: as this program writes it, an exact rectangle with a tracker name.
void CheckNumberedFeature(TFenceChecker& check, const TFenceFeature& f, TGeoFence& fence)
{
    // Fields are filled even when a check fails, because End drops the fence whenever any reason
    // was recorded.
    check.CheckFenceNo(f.Number, f.NumberIsWhole, f.NumberText);
    fence.FenceNo = f.Number;
    // Unlike a feature without a number, the name is not trimmed or cut here; it must already pass
    // IsTrackerName.
    if (f.NameIsText) {
        check.CheckName(f.Name);
        fence.FenceName = f.Name.toLocal8Bit();
    } else {
        check.Fail(TranslateText("fence_bad_name").arg(f.NameText, QString::number(MaxFenceNameLength)));
    }
    // Only a "Polygon" with exactly one polygon passes; a MultiPolygon fails even if it holds only
    // one.
    if (f.Shape != QLatin1String("Polygon") || f.Polygons.size() != 1) {
        check.Fail(TranslateText("fence_not_polygon"));
        return;
    }
    // Reasons found while reading, such as corners that are not numbers, join this place's
    // reasons.
    check.Fail(f.Reasons);
    TPosition lt, rb;
    if (!f.Reasons.isEmpty() || !f.Polygons[0].Holes.isEmpty() || !RectangleCorners(f.Polygons[0].Outer, lt, rb)) {
        check.Fail(TranslateText("fence_not_rectangle"));
        return;
    }
    fence.LTLongitude = lt.Lon;
    fence.LTLatitude = lt.Lat;
    fence.RBLongitude = rb.Lon;
    fence.RBLatitude = rb.Lat;
}

} // namespace

// Clears only the reasons of the previous place. FFirstPlace persists, so a repeated number is
// found across the whole file.
void TFenceChecker::Begin(int place)
{
    FPlace = place;
    FReasons.clear();
}

// FWhereKey takes %1 as the place and %2 as the text.
QString TFenceChecker::Where(const QString& text) const
{
    return TranslateText(FWhereKey).arg(QString::number(FPlace), text);
}

void TFenceChecker::Notice(const QString& text)
{
    FContents.Notices << TFenceFileProblem{FPlace, Where(text)};
}

void TFenceChecker::Problem(const QString& text)
{
    FContents.Problems << TFenceFileProblem{FPlace, Where(text)};
}

// The default 0 means "not seen yet"; places start at 1, so 0 is never a real place. Example:
// number 5 given by feature 2 and again by feature 7 fails feature 7, naming 2. An invalid number
// is not stored.
void TFenceChecker::CheckFenceNo(int32_t fenceNo, bool isNumber, const QString& text)
{
    if (!isNumber || !TGeoFenceList::IsFenceNo(fenceNo)) {
        Fail(TranslateText("fence_bad_number").arg(text));
        return;
    }
    if (const int first = FFirstPlace.value(fenceNo, 0))
        Fail(TranslateText("fence_given_twice").arg(QString::number(fenceNo), QString::number(first)));
    else
        FFirstPlace.insert(fenceNo, FPlace);
}

void TFenceChecker::CheckName(const QString& name)
{
    if (!IsTrackerName(name))
        Fail(TranslateText("fence_bad_name").arg(name, QString::number(MaxFenceNameLength)));
}

// NaN and infinities fail through isfinite. The limits themselves, such as exactly 180, pass.
void TFenceChecker::CheckCorner(double value, bool isNumber, bool longitude, const QString& text)
{
    const double limit = longitude ? 180 : 90;
    if (!isNumber || !std::isfinite(value) || value < -limit || value > limit)
        Fail(TranslateText(longitude ? "fence_bad_longitude" : "fence_bad_latitude").arg(text));
}

// All reasons of the place become a single problem joined by "; ".
void TFenceChecker::End(const TGeoFence& fence)
{
    if (FReasons.isEmpty())
        FContents.Fences << fence;
    else
        Problem(FReasons.join(QStringLiteral("; ")));
}

// Lets readers record corner reasons on the feature itself, before any checker exists.
void CheckCorner(TFenceFeature& feature, double value, bool isNumber, bool longitude, const QString& text)
{
    const double limit = longitude ? 180 : 90;
    if (!isNumber || !std::isfinite(value) || value < -limit || value > limit)
        feature.Reasons << TranslateText(longitude ? "fence_bad_longitude" : "fence_bad_latitude").arg(text);
}

TFenceFileContents AssembleFences(const QList<TFenceFeature>& features, const char* whereKey)
{
    TFenceFileContents contents;
    TFenceChecker check(contents, whereKey);
    // The numbers the file gives: a feature without one takes the lowest number left.
    QSet<int32_t> taken;
    for (const TFenceFeature& f : features)
        if (f.Numbered && f.NumberIsWhole)
            taken.insert(f.Number);
    // next only grows, so numbers are handed out in ascending file order.
    int32_t next = 1;
    bool full = false;
    for (qsizetype i = 0; i < features.size(); ++i) {
        const TFenceFeature& f = features[i];
        check.Begin(int(i + 1));
        TGeoFence fence;
        if (f.Numbered) {
            CheckNumberedFeature(check, f, fence);
            check.End(fence);
            continue;
        }
        // A feature that is not an area gets a notice and no End call. It adds neither a fence nor
        // a problem.
        if (f.Shape != QLatin1String("Polygon") && f.Shape != QLatin1String("MultiPolygon")) {
            check.Notice(f.Shape.isEmpty() ? TranslateText("fence_no_shape")
                                           : TranslateText("fence_not_area").arg(f.Shape));
            continue;
        }
        // A name that is not text becomes empty, and the reason is recorded.
        QString name = f.NameIsText ? f.Name.trimmed() : QString();
        if (!f.NameIsText)
            check.Fail(TranslateText("fence_bad_name").arg(f.NameText, QString::number(MaxFenceNameLength)));
        // The cut is trimmed again in case it ends in a space, so the name can end up shorter than
        // the maximum.
        if (name.size() > MaxFenceNameLength) {
            const QString cut = name.left(MaxFenceNameLength).trimmed();
            check.Notice(TranslateText("fence_name_cut").arg(name, cut, QString::number(MaxFenceNameLength)));
            name = cut;
        }
        check.CheckName(name);
        fence.FenceName = name.toLocal8Bit();
        check.Fail(f.Reasons);
        const bool hasPositions =
            std::any_of(f.Polygons.begin(), f.Polygons.end(), [](const TPolygon& p) { return !p.Outer.isEmpty(); });
        // End turns these reasons into a problem. No number is used up for this feature.
        if (!hasPositions || !f.Reasons.isEmpty()) {
            if (!hasPositions)
                check.Fail(TranslateText("fence_not_polygon"));
            check.End(fence);
            continue;
        }
        ShapeOfForeignFeature(check, f, fence);
        while (taken.contains(next))
            ++next;
        // Once the fences run out, only the first feature that does not fit gets a problem. The
        // later ones are skipped without End, and that one problem already makes the file invalid.
        if (next > TGeoFenceList::FenceCount) {
            // One problem names the first feature that does not fit; those after it do not either.
            if (!std::exchange(full, true))
                check.Problem(TranslateText("fence_no_room").arg(TGeoFenceList::FenceCount));
            continue;
        }
        fence.FenceNo = next;
        taken.insert(next);
        // The number is used up even when a reason was found. In that case no number notice is
        // given, and End records the problem.
        if (!check.Failed())
            check.Notice(name.isEmpty() ? TranslateText("fence_takes_number").arg(next)
                                        : TranslateText("fence_takes_number_named").arg(name, QString::number(next)));
        check.End(fence);
    }
    // When the file has any problem, only the problems are returned.
    if (!contents.IsValid()) {
        contents.Fences.clear();
        contents.Notices.clear();
    }
    return contents;
}

TFenceFileContents WholeFileProblem(const QString& text)
{
    TFenceFileContents contents;
    contents.Problems << TFenceFileProblem{0, text};
    return contents;
}

int LineOfOffset(const QByteArray& bytes, qint64 offset)
{
    return int(bytes.left(offset).count('\n')) + 1;
}

// Only these ASCII characters are allowed, and at most MaxFenceNameLength of them.
bool IsTrackerName(const QString& name)
{
    if (name.size() > MaxFenceNameLength)
        return false;
    for (const QChar c : name) {
        const char16_t u = c.unicode();
        const bool ok = (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') || u == ' ' ||
                        u == '-' || u == '_';
        if (!ok)
            return false;
    }
    return true;
}

// to_chars with no format gives the shortest text that reads back as the same value, without using
// the locale; 32 chars is more than any double needs.
QByteArray ShortestDecimal(double value)
{
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return QByteArray(buffer, result.ptr - buffer);
}

// Fences with empty corners and no name are left out when writing.
bool HoldsSomething(const TGeoFence& f) { return !f.IsEmpty() || !f.FenceName.isEmpty(); }
