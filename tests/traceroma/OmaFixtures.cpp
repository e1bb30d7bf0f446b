/*
 * Builds the byte strings that the data set tests feed in: whole answers, escaped raw fields,
 * little-endian values and packed nibbles. Raw values go through le16 or PackedWriter first and
 * then escapeRaw, before omaAnswer frames the lines; omaAnswer escapes nothing itself.
 */
#include "OmaFixtures.h"

QByteArray omaAnswer(const QList<QByteArray> &lines)
{
    QByteArray text("\x1c");
    for (const QByteArray &line : lines)
        text += line + "\r\n";
    return text + "\x1e" "CRC=12345\r\n\x1d";
}

QByteArray escapeRaw(const QByteArray &bytes)
{
    static const QByteArray controls("\x1c\x1d\x11\x13\x06\x15\x1b\x1e\x1a\r\n");
    QByteArray out;
    for (const char c : bytes) {
        if (controls.contains(c)) {
            out += '\x1b';
            // A CR, 0x0D, becomes 1B 8D. ESC is in the list too, so a data byte 1B is not taken
            // for the start of an escape.
            out += char(static_cast<unsigned char>(c) | 0x80);
        } else {
            out += c;
        }
    }
    return out;
}

// The low byte goes first: 2500 is 0x09C4 and gives the nibbles C, 4, 0, 9.
void PackedWriter::item16(int value)
{
    const unsigned v = unsigned(value) & 0xFFFF;
    const unsigned low = v & 0xFF, high = v >> 8;
    m_nibbles << int(low >> 4) << int(low & 0xF) << int(high >> 4) << int(high & 0xF);
}

void PackedWriter::item8(int value)
{
    const unsigned v = unsigned(value) & 0xFF;
    m_nibbles << int(v >> 4) << int(v & 0xF);
}

void PackedWriter::item4(int value)
{
    m_nibbles << (value & 0xF);
}

QByteArray PackedWriter::bytes() const
{
    QByteArray out;
    for (qsizetype i = 0; i < m_nibbles.size(); i += 2) {
        const int high = m_nibbles[i];
        const int low = i + 1 < m_nibbles.size() ? m_nibbles[i + 1] : 0;
        out += char((high << 4) | low);
    }
    return out;
}

QByteArray le16(const QList<int> &values)
{
    QByteArray out;
    for (const int v : values) {
        out += char(v & 0xFF);
        out += char((v >> 8) & 0xFF);
    }
    return out;
}
