/*
 * Fetches XYZ tiles over Qt networking with a bounded number of requests in flight. Want replaces
 * the queue, and StartNext issues requests until MaxInFlight are running. Each finished reply is
 * classified, decoded and reported, then frees a slot for StartNext. The optional disk cache
 * serves only tiles whose stored expiry lies in the future, and newly fetched tiles get their
 * expiry pushed at least MinCacheDays ahead.
 */
#include "geo/XyzTileSource.h"

#include "geo/TileDecode.h"

#include <QDateTime>
#include <algorithm>
#include <QNetworkCacheMetaData>
#include <QNetworkDiskCache>
#include <QNetworkReply>
#include <QNetworkRequest>

TXyzTileSource::TXyzTileSource(const TOptions& options, QObject* parent)
    : TTileSource(parent)
    , FOptions(options)
{
    if (!FOptions.CacheFolder.isEmpty()) {
        // Parented to the network manager, which owns it; capped at 200 MiB.
        FCache = new QNetworkDiskCache(&FNetwork);
        FCache->setCacheDirectory(FOptions.CacheFolder);
        FCache->setMaximumCacheSize(200LL * 1024 * 1024);
        FNetwork.setCache(FCache);
    }
}

TXyzTileSource::~TXyzTileSource()
{
    // The replies belong to the network manager; none may call back into a half-destroyed source.
    for (QNetworkReply* reply : FInFlight.keys()) {
        reply->disconnect(this);
        reply->abort();
    }
}

TXyzTileSource::TOptions TXyzTileSource::OsmOptions(const QString& cacheFolder)
{
    TOptions o;
    o.UrlTemplate = QStringLiteral("https://tile.openstreetmap.org/{z}/{x}/{y}.png");
    o.Attribution = QStringLiteral("\u00a9 OpenStreetMap contributors");
    o.CacheFolder = cacheFolder;
    o.MaxZoom = 19;
    return o;
}

QUrl TXyzTileSource::TileUrl(const QString& urlTemplate, TTileId id)
{
    static const char* const subdomains[] = {"a", "b", "c"};
    QString text = urlTemplate;
    text.replace(QLatin1String("{z}"), QString::number(id.Z));
    text.replace(QLatin1String("{x}"), QString::number(id.X));
    text.replace(QLatin1String("{y}"), QString::number(id.Y));
    // (x + y) mod 3 picks the subdomain: x 5 and y 7 give 0, "a"; the unsigned casts keep negative
    // inputs from yielding a negative index.
    text.replace(QLatin1String("{s}"), QLatin1String(subdomains[(unsigned(id.X) + unsigned(id.Y)) % 3]));
    return QUrl(text);
}

QByteArray TXyzTileSource::UserAgent()
{
#if defined(TOVRIK_VERSION)
    const QByteArray version = TOVRIK_VERSION;
#else
    const QByteArray version = "0";
#endif
    return "TovrikAssistant/" + version + " (GPS tracker configuration tool)";
}

void TXyzTileSource::Want(const QList<TTileId>& tiles)
{
    FQueue.clear();
    for (const TTileId& id : tiles)
        if (!FQueue.contains(id) && std::find(FInFlight.cbegin(), FInFlight.cend(), id) == FInFlight.cend())
            FQueue.append(id);
    StartNext();
}

bool TXyzTileSource::IsFreshInCache(const QUrl& url) const
{
    if (!FCache)
        return false;
    const QNetworkCacheMetaData meta = FCache->metaData(url);
    // A cached entry without an expiry date counts as stale.
    return meta.isValid() && meta.expirationDate().isValid() &&
           meta.expirationDate() > QDateTime::currentDateTimeUtc();
}

void TXyzTileSource::StartNext()
{
    while (FInFlight.size() < MaxInFlight && !FQueue.isEmpty()) {
        const TTileId id = FQueue.takeFirst();
        const QUrl url = TileUrl(FOptions.UrlTemplate, id);
        if (!url.isValid()) {
            ReportFailed(id, QStringLiteral("no usable tile address"));
            continue;
        }
        QNetworkRequest request(url);
        request.setHeader(QNetworkRequest::UserAgentHeader, UserAgent());
        request.setTransferTimeout(FOptions.TransferTimeoutMs);
        // A fresh tile on disk is used without asking the server. A stale one is dropped and
        // fetched like a new one: Qt's own cache would hand it out again unasked (seen with Qt
        // 6.4), and asking it to revalidate would send "no-cache", which tile servers' usage
        // policies forbid.
        const bool fresh = IsFreshInCache(url);
        if (!fresh && FCache)
            FCache->remove(url);
        request.setAttribute(QNetworkRequest::CacheLoadControlAttribute,
                             fresh ? QNetworkRequest::AlwaysCache : QNetworkRequest::PreferNetwork);
        QNetworkReply* reply = FNetwork.get(request);
        ++FStarted;
        FInFlight.insert(reply, id);
        connect(reply, &QNetworkReply::downloadProgress, this, [reply](qint64 received, qint64 total) {
            // Either the running count or the announced total over the limit aborts the download;
            // the property lets OnFinished tell this abort from a timeout.
            if (received > TileDecode::MaxTileBytes || total > TileDecode::MaxTileBytes) {
                reply->setProperty("tooLarge", true);
                reply->abort();
            }
        });
        connect(reply, &QNetworkReply::finished, this, [this, reply] { OnFinished(reply); });
    }
}

void TXyzTileSource::OnFinished(QNetworkReply* reply)
{
    // Deleted later, not now, because the reply is still emitting finished.
    reply->deleteLater();
    const TTileId id = FInFlight.take(reply);
    const bool fromCache = reply->attribute(QNetworkRequest::SourceIsFromCacheAttribute).toBool();
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const qint64 declared = reply->header(QNetworkRequest::ContentLengthHeader).toLongLong();
    QString reason;
    QImage image;
    // Both the size abort and a transfer timeout end as OperationCanceledError, so the size mark
    // is checked first, and any other cancel is reported as a timeout.
    if (reply->property("tooLarge").toBool() || declared > TileDecode::MaxTileBytes) {
        reason = QStringLiteral("tile over %1 bytes").arg(TileDecode::MaxTileBytes);
    } else if (reply->error() == QNetworkReply::OperationCanceledError) {
        reason = QStringLiteral("no answer within %1 ms").arg(FOptions.TransferTimeoutMs);
    } else if (reply->error() != QNetworkReply::NoError) {
        reason = reply->errorString();
    } else if (status != 0 && status != 200) {
        reason = QStringLiteral("HTTP status %1").arg(status);
    } else {
        // Reading one byte past the limit lets an oversized body reach Decode, which refuses it.
        TileDecode::Decode(reply->read(TileDecode::MaxTileBytes + 1), image, reason);
    }
    if (image.isNull()) {
        ReportFailed(id, reason);
    } else {
        // Only tiles newly fetched from a server get their expiry extended; cached and file tiles
        // are left as they are.
        if (!fromCache && reply->url().scheme() != QLatin1String("file"))
            KeepAWeek(reply->url());
        ReportReady(id, image);
    }
    StartNext();
}

void TXyzTileSource::KeepAWeek(const QUrl& url)
{
    if (!FCache)
        return;
    QNetworkCacheMetaData meta = FCache->metaData(url);
    if (!meta.isValid())
        return;
    const QDateTime week = QDateTime::currentDateTimeUtc().addDays(MinCacheDays);
    // An expiry already further out than MinCacheDays is kept; only a missing or earlier one is
    // raised.
    if (!meta.expirationDate().isValid() || meta.expirationDate() < week) {
        meta.setExpirationDate(week);
        FCache->updateMetaData(meta);
    }
}
