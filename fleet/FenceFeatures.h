#pragma once

// What the GeoJSON and KML readers share: a feature as read from the file, and the rules that
// turn a file's features into fences. A feature that carries a fence number is checked as this
// program writes fences (an exact rectangle, a name the tracker takes); one without, as map and
// GIS programs write areas, takes the next free number, its bounding rectangle and a shortened
// name, each change said in a notice.

#include "fleet/FenceFile.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

// Collects the reasons found for one line or feature, then records them as one problem (or
// the fence, when there was none), and checks each fence number against the ones before it.
class TFenceChecker {
public:
    TFenceChecker(TFenceFileContents& contents, const char* whereKey) : FContents(contents), FWhereKey(whereKey) {}

    void Begin(int place);
    void Fail(const QString& reason) { FReasons << reason; }
    void Fail(const QStringList& reasons) { FReasons << reasons; }
    bool Failed() const { return !FReasons.isEmpty(); }
    // A change made to what the line or feature held, said before anything is written.
    void Notice(const QString& text);
    // A problem of the line or feature that is not one of its own values.
    void Problem(const QString& text);

    void CheckFenceNo(int32_t fenceNo, bool isNumber, const QString& text);
    void CheckName(const QString& name);
    // Longitudes lie within -180..180, latitudes within -90..90.
    void CheckCorner(double value, bool isNumber, bool longitude, const QString& text);
    // Keeps the fence when its line or feature had no problem.
    void End(const TGeoFence& fence);

private:
    QString Where(const QString& text) const;

    TFenceFileContents& FContents;
    const char* FWhereKey;
    int FPlace = 0;
    QStringList FReasons;
    QHash<int32_t, int> FFirstPlace; // fence number -> line or feature that gave it first
};

// A position [longitude, latitude].
struct TPosition {
    double Lon = 0;
    double Lat = 0;
    bool operator==(const TPosition&) const = default;
};

using TRing = QList<TPosition>;

// One polygon: its outer boundary and its holes.
struct TPolygon {
    TRing Outer;
    QList<TRing> Holes;
};

struct TFenceFeature {
    // The fence number, when the feature gives one (a null or empty value gives none).
    bool Numbered = false;
    bool NumberIsWhole = false;
    int32_t Number = 0;
    QString NumberText;
    // The name; NameIsText false when the file holds something else there (NameText shows it).
    QString Name;
    bool NameIsText = true;
    QString NameText;
    // The shape: "Polygon" or "MultiPolygon" (the areas a fence can come from), or the name of
    // what the feature holds instead ("Point", "LineString", ...); empty when it holds nothing.
    QString Shape;
    QList<TPolygon> Polygons;
    // Reasons found while reading (corners that are not numbers or lie outside the globe).
    QStringList Reasons;
};

// Adds a reason to the feature when a corner value is not a number within -180..180
// (longitude) or -90..90 (latitude).
void CheckCorner(TFenceFeature& feature, double value, bool isNumber, bool longitude, const QString& text);

// Turns the features into the file's contents; whereKey names a feature in a text ("Feature %1:
// %2", "Placemark %1: %2"). A file with any problem holds no fence.
TFenceFileContents AssembleFences(const QList<TFenceFeature>& features, const char* whereKey);

// A whole file that cannot hold fences: one problem, numbered 0.
TFenceFileContents WholeFileProblem(const QString& text);

// The line of a byte offset, counted from 1.
int LineOfOffset(const QByteArray& bytes, qint64 offset);

// The characters and length the tracker takes in a fence name.
bool IsTrackerName(const QString& name);

// Shortest text that reads back as the same 64-bit value, "." whatever the locale.
QByteArray ShortestDecimal(double value);

// The fences worth writing to a file: those with a corner or a name.
bool HoldsSomething(const TGeoFence& f);
