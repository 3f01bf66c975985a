/*
 * Turns the raw bytes of one tile into a 256x256 premultiplied ARGB image. It checks the byte
 * count first, then the format and pixel dimensions from the header, and only then decodes the
 * pixels. Each refusal leaves the image null and fills the reason.
 */
#include "geo/TileDecode.h"

#include "geo/WebMercator.h"

#include <QBuffer>
#include <QImageReader>

namespace TileDecode {

bool Decode(const QByteArray& data, QImage& image, QString& reason)
{
    image = QImage();
    if (data.isEmpty()) {
        reason = QStringLiteral("empty tile");
        return false;
    }
    if (data.size() > MaxTileBytes) {
        reason = QStringLiteral("tile of %1 bytes, more than %2").arg(data.size()).arg(MaxTileBytes);
        return false;
    }
    QBuffer buffer;
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // Never decode more than a 512x512 picture would need, whatever the header claims.
    reader.setAllocationLimit(4);
    // format() and size() read only the header, so an unwanted or oversized picture is refused
    // before any pixels are decoded.
    const QByteArray format = reader.format();
    if (format != "png" && format != "jpeg") {
        reason = format.isEmpty() ? QStringLiteral("not a picture") : QStringLiteral("%1 picture, not PNG or JPEG").arg(QString::fromLatin1(format));
        return false;
    }
    const QSize size = reader.size();
    if (size != QSize(256, 256) && size != QSize(512, 512)) {
        reason = QStringLiteral("picture of %1x%2 pixels, not 256x256 or 512x512").arg(size.width()).arg(size.height());
        return false;
    }
    QImage decoded;
    // A read that yields other dimensions than the header announced counts as damaged.
    if (!reader.read(&decoded) || decoded.size() != size) {
        reason = QStringLiteral("damaged %1 picture: %2").arg(QString::fromLatin1(format), reader.errorString());
        return false;
    }
    // A 512x512 tile is smoothly halved; 256x256 tiles pass unscaled.
    const int edge = WebMercator::TileSize;
    if (decoded.width() != edge)
        decoded = decoded.scaled(edge, edge, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    image = decoded.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    return true;
}

} // namespace TileDecode
