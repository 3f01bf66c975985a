#pragma once

// A tile server for the tile map's tests, on 127.0.0.1: "/<z>/<x>/<y>.png" is answered with a
// solid-colour PNG tile, and every request is recorded with its User-Agent and cache headers.
// Tests choose the colour per tile, the headers sent back, and single paths answered with other
// bodies (too big, the wrong size, not a picture) or not at all.

#include <QByteArray>
#include <QColor>
#include <QHash>
#include <QList>
#include <QSet>
#include <QTcpServer>
#include <functional>

class QTcpSocket;

struct TTileRequest {
    QByteArray Path;
    QByteArray UserAgent;
    QByteArray CacheControl;
    QByteArray Pragma;
    QByteArray IfNoneMatch;
};

class TTileServer : public QObject {
    Q_OBJECT
public:
    explicit TTileServer(QObject* parent = nullptr);
    // "http://127.0.0.1:<port>/{z}/{x}/{y}.png"
    QString UrlTemplate() const;

    QList<TTileRequest> Requests;
    // The colour of each tile; solid green unless set.
    std::function<QColor(int z, int x, int y)> Colour = [](int, int, int) { return QColor(0, 200, 0); };
    // Header lines sent with every tile (each ending in "\r\n").
    QByteArray ExtraHeaders = "Cache-Control: max-age=60\r\n";
    // Bodies sent instead of the tile for these paths, and paths never answered.
    QHash<QByteArray, QByteArray> Bodies;
    QSet<QByteArray> Silent;

    // A PNG of one colour.
    static QByteArray Png(QColor colour, int size = 256);
    QList<QByteArray> Paths() const;

private:
    void Serve(QTcpSocket* socket);
    QTcpServer FServer;
};
