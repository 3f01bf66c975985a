/*
 * Turns a source's tile results into signals, making only the first failure the one-time
 * TilesFailing notice.
 */
#include "geo/TileSource.h"

void TTileSource::ReportReady(TTileId id, const QImage& image)
{
    emit TileReady(id, image);
}

void TTileSource::ReportFailed(TTileId id, const QString& reason)
{
    emit TileFailed(id, reason);
    if (!FFailingSaid) {
        FFailingSaid = true;
        emit TilesFailing(reason);
    }
}
