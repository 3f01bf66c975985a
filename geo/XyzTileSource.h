#pragma once

#include "geo/TileSource.h"

#include <QHash>
#include <QNetworkAccessManager>
#include <QUrl>

class QNetworkDiskCache;
class QNetworkReply;

// Tiles from an XYZ address: a tile server (http, https) or a tile folder (file). Requests carry
// the program's own User-Agent and no cache-defeating headers; at most two are under way at
// once, only for tiles the view asked for. Server tiles are kept in a disk cache in the folder
// the owner names, per their expiry headers and for at least a week: a tile fetched less than
// seven days ago is taken from the disk without asking the server.
class TXyzTileSource : public TTileSource {
    Q_OBJECT
public:
    struct TOptions {
        QString UrlTemplate;  // {z}, {x}, {y}; {s} becomes a, b or c
        QString Attribution;
        QString CacheFolder;  // empty: no disk cache
        int MinZoom = 0;
        int MaxZoom = 19;
        int TransferTimeoutMs = 15000; // a server that stops answering fails its tile after this
    };
    explicit TXyzTileSource(const TOptions& options, QObject* parent = nullptr);
    ~TXyzTileSource() override;

    // OpenStreetMap's standard tile server with its attribution.
    static TOptions OsmOptions(const QString& cacheFolder);
    // The address of one tile. {s} is chosen from the tile's numbers, so a tile always has the
    // same address (and one cache entry).
    static QUrl TileUrl(const QString& urlTemplate, TTileId id);
    // "TovrikAssistant/<version> (...)", as tile servers' usage policies ask.
    static QByteArray UserAgent();

    static constexpr int MaxInFlight = 2;
    static constexpr int MinCacheDays = 7;

    int MinZoom() const override { return FOptions.MinZoom; }
    int MaxZoom() const override { return FOptions.MaxZoom; }
    QString Attribution() const override { return FOptions.Attribution; }
    void Want(const QList<TTileId>& tiles) override;

    // Requests handed to the network layer so far (those served from the disk cache included).
    int RequestsStarted() const { return FStarted; }

private:
    void StartNext();
    void OnFinished(QNetworkReply* reply);
    // Keeps a freshly fetched tile for at least MinCacheDays, whatever its expiry said.
    void KeepAWeek(const QUrl& url);
    bool IsFreshInCache(const QUrl& url) const;

    TOptions FOptions;
    QNetworkAccessManager FNetwork;
    QNetworkDiskCache* FCache = nullptr;
    QList<TTileId> FQueue;
    QHash<QNetworkReply*, TTileId> FInFlight;
    int FStarted = 0;
};
