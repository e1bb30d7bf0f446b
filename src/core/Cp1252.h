#pragma once

#include <QByteArray>
#include <QString>

// Windows-1252, the 8-bit text of the files exchanged with Windows peers.
// Bytes 0x80-0x9F differ from Latin-1; the five bytes that Windows leaves
// undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D) decode to the C1 control with the
// same value and encode back to it, so every byte survives a round trip.
namespace Cp1252 {

QChar decodeByte(unsigned char byte);
QString decode(const QByteArray &bytes);

// Characters the code page cannot hold become '?', as Windows writes them.
QByteArray encode(const QString &text);
bool canEncode(QChar ch);

} // namespace Cp1252
