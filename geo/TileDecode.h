#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

// Decoding a map tile, which comes from a tile server or a tile pack and is not trusted: the
// bytes are bounded, the picture's size is read from its header before anything is decoded, and
// only PNG and JPEG are taken.
namespace TileDecode {

constexpr qsizetype MaxTileBytes = 1024 * 1024;

// The tile as a 256x256 picture (a 512x512 tile, as high-density servers send, is scaled down).
// False with a short English reason for the log when the bytes are refused.
bool Decode(const QByteArray& data, QImage& image, QString& reason);

} // namespace TileDecode
