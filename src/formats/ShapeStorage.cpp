/*
 * Both directions XOR each byte with its position counted from 1, and since XOR undoes itself,
 * UnscrambleHex restores what ScrambleToHex wrote.
 */
#include "ShapeStorage.h"

namespace {

int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

} // namespace

QByteArray ScrambleToHex(const QByteArray &bytes)
{
    static const char digits[] = "0123456789ABCDEF";
    QByteArray out(bytes.size() * 2, Qt::Uninitialized);
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        // The first byte 0x41 becomes 0x41 XOR 1 = 0x40, written as "40". At every 256th byte the
        // mask is 0 and the byte stays as it is.
        const unsigned char masked = static_cast<unsigned char>(bytes[i]) ^ static_cast<unsigned char>((i + 1) & 0xFF);
        out[2 * i] = digits[masked >> 4];
        out[2 * i + 1] = digits[masked & 0x0F];
    }
    return out;
}

QByteArray UnscrambleHex(const QByteArray &text)
{
    QByteArray out;
    out.reserve(text.size() / 2);
    for (qsizetype pos = 0; pos < text.size(); pos += 2) {
        const char first = text[pos];
        if (first == '\r' || first == '\n')
            continue;
        int value;
        const int high = hexDigit(first);
        if (pos + 1 < text.size()) {
            const int low = hexDigit(text[pos + 1]);
            value = high < 0 || low < 0 ? 0 : high * 16 + low;
        } else {
            value = high < 0 ? 0 : high;
        }
        // The position comes from the bytes already put out, not from pos, so skipped line breaks
        // don't shift the mask.
        const int k = int((out.size() + 1) & 0xFF);
        out.append(char(value ^ k));
    }
    return out;
}
