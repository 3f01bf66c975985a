/*
 * Reads and writes fence files in the format given by the file extension. ReadFenceFile limits the
 * size, reads the bytes and passes them to the CSV parser here or to the GeoJSON or KML parser.
 * The CSV parser runs each row through TFenceChecker, and Finished drops all fences when any row
 * failed. Writing builds the bytes for the format and saves them through QSaveFile. ApplyFenceFile
 * empties every fence and then copies in the read fences by number.
 */
#include "fleet/FenceFile.h"

#include "fleet/FenceFeatures.h"

#include "core/AppError.h"
#include "core/Numbers.h"
#include "geo/GeoFenceList.h"
#include "i18n/ProgramTexts.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace {

// When reading, a header is recognised only by its first field being "number", in any case.
const QByteArray CsvHeader = "number,name,lt_longitude,lt_latitude,rb_longitude,rb_latitude";

// 64 fences take some 30 kB as indented GeoJSON; anything much larger is not a fence file, and is
// not read into memory whole.
constexpr qint64 MaxFenceFileBytes = 1 << 20;
// A box lists this many wrong lines and counts the rest.
constexpr qsizetype MaxListedProblems = 20;

// Finishing a read: a file with any problem imports nothing.
TFenceFileContents Finished(TFenceFileContents contents)
{
    if (!contents.IsValid())
        contents.Fences.clear();
    return contents;
}

// One CSV line split at its commas; a field in double quotes may hold commas and "" for a quote.
QStringList SplitCsvLine(const QString& line)
{
    QStringList fields;
    QString field;
    bool quoted = false;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line[i];
        if (quoted) {
            if (c == QLatin1Char('"') && i + 1 < line.size() && line[i + 1] == QLatin1Char('"')) {
                field += c;
                ++i;
            } else if (c == QLatin1Char('"')) {
                quoted = false;
            } else {
                field += c;
            }
        } else if (c == QLatin1Char('"') && field.trimmed().isEmpty()) {
            field.clear();
            quoted = true;
        } else if (c == QLatin1Char(',')) {
            fields << field.trimmed();
            field.clear();
        } else {
            field += c;
        }
    }
    fields << field.trimmed();
    return fields;
}

// Quotes the field when it holds a comma or a quote, or has spaces at its ends that SplitCsvLine
// would trim. Example: Gate "A" becomes "Gate ""A""".
QByteArray CsvField(const QByteArray& text)
{
    if (!text.contains(',') && !text.contains('"') && text.trimmed() == text)
        return text;
    QByteArray quoted = text;
    quoted.replace("\"", "\"\"");
    return '"' + quoted + '"';
}

// A list of problems or notices: twenty lines, then one that counts the rest.
QString ListedText(const QList<TFenceFileProblem>& items, const char* moreKey)
{
    QStringList lines;
    for (const TFenceFileProblem& p : items.first(qMin(items.size(), MaxListedProblems)))
        lines << p.Text;
    if (items.size() > MaxListedProblems)
        lines << TranslateCount(moreKey, items.size() - MaxListedProblems).arg(items.size() - MaxListedProblems);
    return lines.join(QLatin1Char('\n'));
}

} // namespace

TFenceFileFormat FenceFileFormatOf(const QString& path)
{
    // Only the last extension counts, so "x.geojson.csv" is read as CSV.
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == QLatin1String("geojson") || suffix == QLatin1String("json"))
        return TFenceFileFormat::GeoJson;
    if (suffix == QLatin1String("csv"))
        return TFenceFileFormat::Csv;
    if (suffix == QLatin1String("kml"))
        return TFenceFileFormat::Kml;
    // A .kmz is a zip archive, which Qt Core has no reader for.
    if (suffix == QLatin1String("kmz"))
        throw EAppError(TranslateText("fence_kmz").arg(path));
    throw EAppError(TranslateText("fence_file_type").arg(path));
}

QString TFenceFileContents::ProblemsText() const { return ListedText(Problems, "fence_more_problems"); }

QString TFenceFileContents::NoticesText() const { return ListedText(Notices, "fence_more_notices"); }

TFenceFileContents ParseFenceCsv(const QByteArray& bytes)
{
    TFenceFileContents contents;
    TFenceChecker check(contents, "fence_file_line");
    // Strips a UTF-8 byte order mark so the header's first field compares equal to "number".
    QString text = QString::fromUtf8(bytes.startsWith("\xEF\xBB\xBF") ? bytes.mid(3) : bytes);
    // Lines end with CR LF, LF or a lone CR (files from old Mac tools): all end a line.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    const QStringList lines = text.split(QLatin1Char('\n'));
    bool first = true;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        // Blank lines are skipped but keep their index, so reported line numbers match the file's
        // lines.
        const QString line = lines[i].trimmed();
        if (line.isEmpty())
            continue;
        const QStringList fields = SplitCsvLine(line);
        // The column names, when the file begins with them.
        if (std::exchange(first, false) && fields[0].compare(QLatin1String("number"), Qt::CaseInsensitive) == 0)
            continue;
        check.Begin(int(i + 1));
        TGeoFence fence;
        // With the wrong column count no field is checked, and the whole line becomes one problem.
        if (fields.size() != 6) {
            check.Fail(TranslateText("fence_bad_columns").arg(fields.size()));
            check.End(fence);
            continue;
        }
        int32_t fenceNo = 0;
        check.CheckFenceNo(fenceNo, TryStrToInt(fields[0], fenceNo), fields[0]);
        fence.FenceNo = fenceNo;
        check.CheckName(fields[1]);
        fence.FenceName = fields[1].toLocal8Bit();
        double corners[4] = {};
        // Even columns are longitudes: lt_longitude, lt_latitude, rb_longitude, rb_latitude.
        for (int c = 0; c < 4; ++c) {
            const bool isNumber = TryStrToFloat(fields[2 + c], corners[c]);
            check.CheckCorner(corners[c], isNumber, c % 2 == 0, fields[2 + c]);
        }
        fence.LTLongitude = corners[0];
        fence.LTLatitude = corners[1];
        fence.RBLongitude = corners[2];
        fence.RBLatitude = corners[3];
        check.End(fence);
    }
    return Finished(contents);
}

TFenceFileContents ReadFenceFile(const QString& path)
{
    const TFenceFileFormat format = FenceFileFormatOf(path);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw EAppError(QStringLiteral("Cannot open file \"%1\". %2").arg(path, file.errorString()));
    // The size is checked before readAll, so an oversized file is never loaded.
    if (file.size() > MaxFenceFileBytes)
        throw EAppError(TranslateText("fence_file_too_large").arg(path).arg(file.size()));
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw EAppError(QStringLiteral("Cannot open file \"%1\". %2").arg(path, file.errorString()));
    switch (format) {
    case TFenceFileFormat::Csv: return ParseFenceCsv(bytes);
    case TFenceFileFormat::Kml: return ParseFenceKml(bytes);
    case TFenceFileFormat::GeoJson: break;
    }
    return ParseFenceGeoJson(bytes);
}

QByteArray FencesToCsv(const TGeoFenceList& fences)
{
    // Lines end in CR LF, which the reader accepts.
    QByteArray out = CsvHeader + "\r\n";
    for (const TGeoFence& f : fences) {
        if (!HoldsSomething(f))
            continue;
        // Names stored in the local 8-bit encoding are written as UTF-8, the encoding
        // ParseFenceCsv decodes.
        out += QByteArray::number(f.FenceNo) + ',' + CsvField(QString::fromLocal8Bit(f.FenceName).toUtf8()) + ',' +
               ShortestDecimal(f.LTLongitude) + ',' + ShortestDecimal(f.LTLatitude) + ',' +
               ShortestDecimal(f.RBLongitude) + ',' + ShortestDecimal(f.RBLatitude) + "\r\n";
    }
    return out;
}

void WriteFenceFile(const QString& path, const TGeoFenceList& fences)
{
    const TFenceFileFormat format = FenceFileFormatOf(path);
    // Any format other than CSV or KML is written as GeoJSON; an unknown extension has already
    // thrown in FenceFileFormatOf.
    const QByteArray bytes = format == TFenceFileFormat::Csv   ? FencesToCsv(fences)
                             : format == TFenceFileFormat::Kml ? FencesToKml(fences)
                                                               : FencesToGeoJson(fences);
    QSaveFile file(path);
    // The error text is read before cancelWriting, which discards the partial file and leaves the
    // old one in place.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        const QString reason = file.errorString();
        file.cancelWriting();
        throw EAppError(QStringLiteral("Cannot create file \"%1\". %2").arg(path, reason));
    }
}

void ApplyFenceFile(TGeoFenceList& fences, const TFenceFileContents& contents)
{
    // The check comes before any change, so on failure the list stays as it was.
    if (!contents.IsValid())
        throw EAppError(contents.ProblemsText());
    // Every fence is emptied first, so a fence the file does not list ends up empty. FenceNo and
    // the other fields stay.
    for (TGeoFence& f : fences) {
        f.FenceName.clear();
        f.LTLongitude = f.LTLatitude = f.RBLongitude = f.RBLatitude = 0;
    }
    for (const TGeoFence& read : contents.Fences) {
        // A number the list does not hold is skipped.
        TGeoFence* f = fences.FindFence(read.FenceNo);
        if (!f)
            continue;
        f->FenceName = read.FenceName;
        f->LTLongitude = read.LTLongitude;
        f->LTLatitude = read.LTLatitude;
        f->RBLongitude = read.RBLongitude;
        f->RBLatitude = read.RBLatitude;
    }
}
