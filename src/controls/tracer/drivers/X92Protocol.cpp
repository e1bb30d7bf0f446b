/*
 * Builds the two outgoing messages, wraps them for the link, and takes an answer apart again.
 * Outbound, a message gets its CRC and is then byte-stuffed. Inbound, the answer has to go through
 * UnstuffX92 first, because FindX92Field works on plain text and returns an offset into that text,
 * which X92FieldNumber then reads. Nothing is kept between calls, and lookup failures are thrown
 * as bare ints.
 */
#include "X92Protocol.h"

#include "TRACER.h"

#include <algorithm>

namespace X92 {

QByteArray JobRequest()
{
    QByteArray message(16, '0');
    message.append(' ');
    message.append('\0');
    message.append("USER_DEMANDE_LAST_JOB|0102|99FIN");
    return message;
}

QByteArray ClosingMessage()
{
    QByteArray message(16, '0');
    message.append(2, '\0');
    return message;
}

} // namespace X92

namespace {

bool isStuffed(unsigned char b)
{
    switch (b) {
    case 0x06:
    case 0x11:
    case 0x13:
    case 0x15:
    case 0x16:
    case 0x17:
    case 0x18:
    case 0x19:
    case 0x1b:
    case 0x1c:
        return true;
    default:
        return false;
    }
}

// -1 when the range holds no text.
int findBytes(const QByteArray &data, int from, int to, const char *text)
{
    if (from < 0 || to > data.size() || from >= to)
        return -1;
    const int found = int(QByteArrayView(data).sliced(from, to - from).indexOf(QByteArrayView(text)));
    return found < 0 ? -1 : from + found;
}

} // namespace

QByteArray FrameX92Message(const QByteArray &message)
{
    QByteArray raw = message;
    const std::uint16_t crc
        = TRACER::Crc16(int(message.size()), 0, reinterpret_cast<const unsigned char *>(message.constData()));
    // The CRC covers the unstuffed message and joins it before the loop, so a CRC byte that equals
    // a control byte is escaped too.
    raw.append(char(crc & 0xff));
    raw.append(char(crc >> 8));
    QByteArray framed;
    framed.reserve(raw.size() * 2);
    for (char c : raw) {
        const auto b = static_cast<unsigned char>(c);
        if (isStuffed(b)) {
            framed.append(X92::Escape);
            framed.append(char(b | 0x80));
        } else {
            framed.append(c);
        }
    }
    return framed;
}

QByteArray UnstuffX92(const unsigned char *bytes, int count)
{
    QByteArray plain;
    plain.reserve(std::max(count, 0));
    for (int i = 0; i < count; ++i) {
        if (bytes[i] == 0x1b) {
            if (++i >= count)
                break;
            // The subtraction wraps within a byte: the pair 0x1B 0x99 becomes 0x19.
            plain.append(char(static_cast<unsigned char>(bytes[i] - 0x80)));
        } else {
            plain.append(char(bytes[i]));
        }
    }
    return plain;
}

QByteArray CompactDecimal(const QByteArray &field)
{
    QByteArray compact;
    for (int i = 0; i < 5 && i < field.size(); ++i)
        if (field[i] != '.')
            compact.append(field[i]);
    return compact.leftJustified(5, ' ');
}

double X92FieldNumber(const QByteArray &answer, int pos, int divisor)
{
    if (pos < 0 || pos > answer.size())
        return 0;
    // Only four characters survive, so "12.50" is compacted to "1250 " and gives 12.5 with divisor
    // 100, while "12345" is read as 1234.
    const QByteArray digits = CompactDecimal(answer.mid(pos, 5)).left(4).trimmed();
    int i = 0;
    if (!digits.isEmpty() && (digits[0] == '-' || digits[0] == '+'))
        ++i;
    if (i >= digits.size())
        return 0;
    int value = 0;
    for (int k = i; k < digits.size(); ++k) {
        if (digits[k] < '0' || digits[k] > '9')
            return 0;
        value = value * 10 + (digits[k] - '0');
    }
    if (digits[0] == '-')
        value = -value;
    return double(value) / divisor;
}

int FindX92Field(const QByteArray &answer, const char *group, const char *key)
{
    const int firstZero = int(answer.indexOf('\0'));
    int p = findBytes(answer, 0, firstZero < 0 ? int(answer.size()) : firstZero, "00|");
    if (p < 0)
        throw 176;
    const int end = findBytes(answer, 0, int(answer.size()), "FIN");
    if (end < 0)
        throw 276;
    // Walks line by line from "00|" until a line starts with the two group characters; lines end
    // in LF CR, in that order.
    while (!(p + 2 <= answer.size() && answer[p] == group[0] && answer[p + 1] == group[1])) {
        const int lineEnd = findBytes(answer, p, end, "\n\r");
        if (lineEnd < 0)
            throw 3;
        p = lineEnd + 2;
    }
    const int eol = findBytes(answer, p, end, "\n\r");
    const QByteArray field = QByteArray("|") + key;
    const int k = findBytes(answer, p, end, field.constData());
    // Without this check a key belonging to a later group would be taken for this one. On the last
    // line before "FIN" there is no line end, and "FIN" alone bounds the search.
    if (eol >= 0 && k > eol)
        throw -4321;
    if (k < 0)
        throw 5;
    // Skips the bar and a two-character key, so keys must be exactly two characters long.
    return k + 3;
}
