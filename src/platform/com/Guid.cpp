/*
 * Converts identifiers between text and fields, and hashes them. Parsing gathers the 32 hex digits
 * into 16 bytes in reading order, then assembles the fields from them by shifts, so the result
 * does not depend on the machine's byte order. A malformed text ends in the null identifier.
 */
#include "Guid.h"

#include <QHashFunctions>

namespace com {

namespace {

bool hexValue(QChar c, int &value)
{
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        value = u - u'0';
    else if (u >= u'a' && u <= u'f')
        value = u - u'a' + 10;
    else if (u >= u'A' && u <= u'F')
        value = u - u'A' + 10;
    else
        return false;
    return true;
}

} // namespace

Guid Guid::fromString(QStringView text, bool *ok)
{
    if (ok)
        *ok = false;
    QStringView t = text.trimmed();
    // Only a matching pair of braces is removed; a single one leaves 37 characters, which the
    // length check refuses.
    if (t.startsWith(u'{') && t.endsWith(u'}'))
        t = t.mid(1, t.size() - 2);
    if (t.size() != 36)
        return {};
    std::array<std::uint8_t, 16> bytes{};
    int n = 0;
    for (int i = 0; i < 36; ++i) {
        if (i == 8 || i == 13 || i == 18 || i == 23) {
            if (t[i] != u'-')
                return {};
            continue;
        }
        int v = 0;
        if (!hexValue(t[i], v))
            return {};
        // The first digit of a pair moves up when the second arrives: for 1F the byte is 0x01,
        // then 0x1F.
        bytes[n / 2] = static_cast<std::uint8_t>((bytes[n / 2] << 4) | v);
        ++n;
    }
    Guid g;
    g.data1 = (std::uint32_t(bytes[0]) << 24) | (std::uint32_t(bytes[1]) << 16) | (std::uint32_t(bytes[2]) << 8) | bytes[3];
    g.data2 = static_cast<std::uint16_t>((bytes[4] << 8) | bytes[5]);
    g.data3 = static_cast<std::uint16_t>((bytes[6] << 8) | bytes[7]);
    for (int i = 0; i < 8; ++i)
        g.data4[i] = bytes[8 + i];
    if (ok)
        *ok = true;
    return g;
}

Guid Guid::literal(const char *text)
{
    return fromString(QString::fromLatin1(text));
}

QString Guid::toString() const
{
    QString s = QStringLiteral("{%1-%2-%3-").arg(data1, 8, 16, QChar(u'0')).arg(data2, 4, 16, QChar(u'0')).arg(data3, 4, 16, QChar(u'0'));
    for (int i = 0; i < 8; ++i) {
        // The last dash falls after the second byte of data4.
        if (i == 2)
            s += u'-';
        s += QStringLiteral("%1").arg(data4[i], 2, 16, QChar(u'0'));
    }
    s += u'}';
    return s.toUpper();
}

size_t qHash(const Guid &guid, size_t seed)
{
    return ::qHashMulti(seed, guid.data1, guid.data2, guid.data3,
                        QByteArrayView(reinterpret_cast<const char *>(guid.data4.data()), 8));
}

} // namespace com
