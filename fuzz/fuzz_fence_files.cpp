// The fence file readers: the input is read as GeoJSON, KML and CSV. Whatever a reader accepts
// goes into the 64 records, is written back in the same format and read again; the second read
// must accept the file and give the same 64 records, with no notice (our own files carry
// numbers and exact rectangles); otherwise the target stops with a trap.

#include "fleet/FenceFile.h"
#include "geo/GeoFenceList.h"

#include <cstddef>
#include <cstdint>

namespace {

void Require(bool condition)
{
    if (!condition)
        __builtin_trap();
}

bool SameRecords(const TGeoFenceList& a, const TGeoFenceList& b)
{
    for (int i = 0; i < TGeoFenceList::FenceCount; ++i) {
        const TGeoFence &x = a[i], &y = b[i];
        if (x.FenceName != y.FenceName || x.LTLongitude != y.LTLongitude || x.LTLatitude != y.LTLatitude ||
            x.RBLongitude != y.RBLongitude || x.RBLatitude != y.RBLatitude)
            return false;
    }
    return true;
}

void RoundTrip(const TFenceFileContents& first, TFenceFileContents (*parse)(const QByteArray&),
               QByteArray (*write)(const TGeoFenceList&))
{
    Require(first.IsValid() || first.Fences.isEmpty());
    Require(first.Fences.size() <= TGeoFenceList::FenceCount);
    first.ProblemsText();
    first.NoticesText();
    if (!first.IsValid())
        return;
    TGeoFenceList fences;
    fences.CreateRecords();
    ApplyFenceFile(fences, first);
    const TFenceFileContents second = parse(write(fences));
    Require(second.IsValid());
    Require(second.Notices.isEmpty());
    TGeoFenceList again;
    again.CreateRecords();
    ApplyFenceFile(again, second);
    Require(SameRecords(fences, again));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    RoundTrip(ParseFenceGeoJson(bytes), ParseFenceGeoJson, FencesToGeoJson);
    RoundTrip(ParseFenceKml(bytes), ParseFenceKml, FencesToKml);
    RoundTrip(ParseFenceCsv(bytes), ParseFenceCsv, FencesToCsv);
    return 0;
}
