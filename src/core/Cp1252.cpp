/*
 * Converts text to and from single-byte Windows-1252 with one table for 0x80 to 0x9F: decoding
 * indexes it and encoding searches it, so the two directions cannot drift apart.
 */
#include "Cp1252.h"

#include <array>

namespace {

constexpr std::array<char16_t, 32> kHighTable = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, //
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F, //
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, //
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// Gives the byte for a UTF-16 unit, or -1 when there is none. U+20AC is entry 0 and gives 0x80;
// U+0080 is not in the table and gives -1.
int encodeChar(char16_t u)
{
    if (u < 0x80 || (u >= 0xA0 && u <= 0xFF))
        return u;
    for (std::size_t i = 0; i < kHighTable.size(); ++i) {
        if (kHighTable[i] == u)
            return int(0x80 + i);
    }
    return -1;
}

} // namespace

namespace Cp1252 {

QChar decodeByte(unsigned char byte)
{
    if (byte >= 0x80 && byte <= 0x9F)
        return QChar(kHighTable[byte - 0x80]);
    return QChar(char16_t(byte));
}

QString decode(const QByteArray &bytes)
{
    QString text;
    text.resize(bytes.size());
    QChar *out = text.data();
    for (qsizetype i = 0; i < bytes.size(); ++i)
        out[i] = decodeByte(static_cast<unsigned char>(bytes[i]));
    return text;
}

QByteArray encode(const QString &text)
{
    QByteArray bytes;
    bytes.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar ch = text[i];
        // a character outside the BMP is one unknown character, not two
        if (ch.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            ++i;
        // For a surrogate pair ch is still the high half, which has no byte, so the pair yields a
        // single '?'.
        const int b = encodeChar(ch.unicode());
        bytes.append(b < 0 ? '?' : char(b));
    }
    return bytes;
}

bool canEncode(QChar ch)
{
    return encodeChar(ch.unicode()) >= 0;
}

} // namespace Cp1252
