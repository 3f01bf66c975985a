/*
 * Runs a loopback HTTP tile server for tests. The constructor listens on a free port and hands
 * each readable socket to Serve. Serve splits the buffered bytes into requests and records each in
 * Requests. It answers with a Bodies entry, a solid PNG coloured by Colour for "/z/x/y.png", or a
 * 404.
 */
#include "support_tile_server.h"

#include <QBuffer>
#include <QImage>
#include <QRegularExpression>
#include <QTcpSocket>

TTileServer::TTileServer(QObject* parent)
    : QObject(parent)
{
    // Port 0 lets the system pick a free port, which UrlTemplate reads back through serverPort.
    FServer.listen(QHostAddress::LocalHost, 0);
    connect(&FServer, &QTcpServer::newConnection, this, [this] {
        // One newConnection signal may stand for several connections, so all pending ones are
        // drained.
        while (QTcpSocket* socket = FServer.nextPendingConnection()) {
            connect(socket, &QTcpSocket::readyRead, this, [this, socket] { Serve(socket); });
            connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        }
    });
}

QString TTileServer::UrlTemplate() const
{
    return QStringLiteral("http://127.0.0.1:%1/{z}/{x}/{y}.png").arg(FServer.serverPort());
}

QByteArray TTileServer::Png(QColor colour, int size)
{
    QImage image(size, size, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

QList<QByteArray> TTileServer::Paths() const
{
    QList<QByteArray> paths;
    for (const TTileRequest& r : Requests)
        paths.append(r.Path);
    return paths;
}

void TTileServer::Serve(QTcpSocket* socket)
{
    // Bytes of a request not yet ended by a blank line are kept on the socket's "pending" property
    // between readyRead calls and put back in front here.
    QByteArray buffer = socket->property("pending").toByteArray() + socket->readAll();
    // A keep-alive connection carries one request after another; GET requests have no body.
    for (qsizetype end; (end = buffer.indexOf("\r\n\r\n")) >= 0;) {
        const QList<QByteArray> lines = buffer.left(end).split('\n');
        // Drops the header and its 4-byte "\r\n\r\n" so the next loop turn finds the following
        // request.
        buffer.remove(0, end + 4);
        TTileRequest request;
        const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
        request.Path = first.value(1);
        for (const QByteArray& raw : lines.mid(1)) {
            const qsizetype colon = raw.indexOf(':');
            const QByteArray name = raw.left(colon).trimmed().toLower();
            const QByteArray value = raw.mid(colon + 1).trimmed();
            if (name == "user-agent")
                request.UserAgent = value;
            else if (name == "cache-control")
                request.CacheControl = value;
            else if (name == "pragma")
                request.Pragma = value;
            else if (name == "if-none-match")
                request.IfNoneMatch = value;
        }
        Requests.append(request);
        // Silent paths are recorded but never answered, so the client waits until its own time
        // limit.
        if (Silent.contains(request.Path))
            continue;
        QByteArray body;
        QByteArray status = "200 OK";
        if (Bodies.contains(request.Path)) {
            body = Bodies.value(request.Path);
        } else {
            // "/10/550/335.png" gives z 10, x 550, y 335 to Colour.
            static const QRegularExpression tile(QStringLiteral("^/(\\d+)/(\\d+)/(\\d+)\\.png$"));
            const auto m = tile.match(QString::fromLatin1(request.Path));
            if (m.hasMatch())
                body = Png(Colour(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt()));
            else
                status = "404 Not Found";
        }
        // Each line of ExtraHeaders must end in "\r\n", because the blank line ending the header
        // follows directly.
        socket->write("HTTP/1.1 " + status + "\r\nContent-Type: image/png\r\nContent-Length: " +
                      QByteArray::number(body.size()) + "\r\n" + ExtraHeaders + "\r\n" + body);
    }
    socket->setProperty("pending", buffer);
}
