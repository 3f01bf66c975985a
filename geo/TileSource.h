#pragma once

#include "geo/TileId.h"

#include <QImage>
#include <QList>
#include <QObject>
#include <QString>

// Where a map's tiles come from: a tile server, a tile folder or an offline pack. The map says
// which tiles its view needs; the source answers each with TileReady or TileFailed, in any order
// and later (never inside Want itself). A source fetches only what it was asked for.
class TTileSource : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    virtual int MinZoom() const = 0;
    virtual int MaxZoom() const = 0;
    // Plain text the map shows in its corner at all times (the tiles' licence asks for it).
    virtual QString Attribution() const = 0;
    // The tiles the view needs now, the most wanted first. Wishes of an earlier call that are
    // not repeated here and not yet started are dropped.
    virtual void Want(const QList<TTileId>& tiles) = 0;

signals:
    void TileReady(TTileId id, QImage image);
    void TileFailed(TTileId id, QString reason);
    // Tiles cannot be had: said once in a source's life, when the first tile fails, however many
    // fail after it (a new load makes a new source). `reason` is the first failure's, in
    // English, for the log.
    void TilesFailing(QString reason);

protected:
    // Emit these rather than the signals, so that the notice comes once.
    void ReportReady(TTileId id, const QImage& image);
    void ReportFailed(TTileId id, const QString& reason);

private:
    bool FFailingSaid = false;
};
