/*
 * Undoes one surplus decoding, handing back the original text at every step that rules it out.
 */
#include "ServiceText.h"

#include "Cp1252.h"

#include <QStringDecoder>

QString DecodeServiceText(const QString &text)
{
    for (const QChar c : text) {
        if (!Cp1252::canEncode(c))
            return text;
    }
    const QByteArray bytes = Cp1252::encode(text);
    bool multiByte = false;
    for (const char b : bytes)
        multiByte = multiByte || (static_cast<unsigned char>(b) & 0x80);
    if (!multiByte)
        return text;
    QStringDecoder decoder(QStringDecoder::Utf8, QStringConverter::Flag::Stateless);
    // "Ã¤" gives the bytes C3 A4, which decode to "ä".
    const QString decoded = decoder(bytes);
    return decoder.hasError() ? text : decoded;
}
