#pragma once

#include <QByteArray>
#include <QList>

#include <cstdint>

// An OMA answer: FS, the lines (each ended by CR LF), RS, a CRC line, GS.
QByteArray omaAnswer(const QList<QByteArray> &lines);

// Bytes as an OMA raw field carries them: the control bytes that end a raw
// field (CR, LF, FS, GS, RS, ESC, ...) written as ESC, byte | 0x80.
QByteArray escapeRaw(const QByteArray &bytes);

// Packed-binary encoder, from the decoding rules: items appended as nibbles,
// high nibble of each byte first.
class PackedWriter
{
public:
    void item16(int value); // also the switch item -32768
    void item8(int value); // also -128 (to 4-bit) and -127 (to 16-bit)
    void item4(int value); // also -8 (to 8-bit)
    QByteArray bytes() const; // padded with a 0 nibble to whole bytes

private:
    QList<int> m_nibbles;
};

QByteArray le16(const QList<int> &values);
