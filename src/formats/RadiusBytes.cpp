/*
 * Turns integers into escaped characters of one or two bytes and back, with one private encoder
 * behind both public encoders and one decoder behind the stream reader. The reader advances by the
 * width of the value plus the escapes the decoder reports, so values have to be read in the order
 * and with the widths they were written. The differential encoder keeps track of what such a
 * reader will hold after each step.
 */
#include "RadiusBytes.h"

#include "ShapeTypes.h"

#include <algorithm>
#include <array>

namespace {

QByteArray encode(int value, bool isSigned, int byteCount, bool crGuard)
{
    byteCount = byteCount == 1 ? 1 : 2;
    if (isSigned && byteCount == 1)
        value = std::clamp(value, -128, 127);
    // Two's complement in one byte: -3 becomes 253 and goes out raw as 0xFD, while +5 goes out as
    // ESC 0x85.
    if (isSigned && value < 0)
        value = std::max(value, -128) + 256;
    value = std::clamp(value, 0, byteCount == 1 ? 0xFF : 0xFFFF);

    std::array<unsigned char, 2> bytes { static_cast<unsigned char>(value & 0xFF),
        static_cast<unsigned char>((value >> 8) & 0xFF) };
    if (crGuard && byteCount == 2 && !isSigned && bytes[0] == 0x0D)
        bytes[0] = 0x0E;

    QByteArray out;
    for (int i = 0; i < byteCount; ++i) {
        const bool rawLowByte = byteCount == 2 && i == 0;
        if (!rawLowByte && bytes[i] <= 0x7F) {
            out.append(OmaEsc);
            out.append(char(bytes[i] + 0x80));
        } else {
            out.append(char(bytes[i]));
        }
    }
    return out;
}

} // namespace

QByteArray EncodeRadiusBytes(int value, bool isSigned, int byteCount)
{
    return encode(value, isSigned, byteCount, true);
}

QByteArray EncodeEscapedInt(int value, bool isSigned, int byteCount)
{
    return encode(value, isSigned, byteCount, false);
}

int DecodeRadiusBytes(QByteArrayView text, int byteCount, int &escapes, bool isSigned)
{
    escapes = 0;
    byteCount = byteCount == 1 ? 1 : 2;
    std::array<unsigned char, 4> buf {};
    qsizetype len = std::min<qsizetype>(text.size(), 2 * byteCount);
    for (qsizetype i = 0; i < len; ++i)
        buf[size_t(i)] = static_cast<unsigned char>(text[i]);
    for (int i = 0; i < byteCount; ++i) {
        // Once a pair is merged, the rest moves up one place, so index i + 1 is the next byte
        // again. In 1B 1B 85 the first ESC stays as the low byte 27 and the pair after it gives 5,
        // so the value is 5 * 256 + 27 = 1307.
        if (len >= i + 2 && buf[size_t(i)] == 0x1B && buf[size_t(i + 1)] != 0x1B) {
            buf[size_t(i)] = static_cast<unsigned char>(buf[size_t(i + 1)] - 0x80);
            for (qsizetype j = i + 1; j + 1 < len; ++j)
                buf[size_t(j)] = buf[size_t(j + 1)];
            --len;
            ++escapes;
        }
    }
    int value = 0;
    for (int i = 0; i < byteCount && i < len; ++i) {
        const int b = buf[size_t(i)];
        value += (isSigned && b > 0x7F ? b - 256 : b) * (1 << (8 * i));
    }
    return value;
}

int RadiusReader::read(int byteCount, bool isSigned)
{
    int escapes = 0;
    const int value = DecodeRadiusBytes(m_data.sliced(std::min(m_pos, m_data.size())), byteCount, escapes, isSigned);
    m_pos = std::min(m_data.size(), m_pos + (byteCount == 1 ? 1 : 2) + escapes);
    return value;
}

QByteArray EncodeDifferentialData(std::span<const double> radiiMm)
{
    if (radiiMm.empty())
        return {};
    const int first = std::clamp(MmToHundredths(radiiMm[0]), 0, 0xFFFF);
    QByteArray out = EncodeRadiusBytes(first, false, 2);
    // The CR guard sends 3341 (0x0D0D) as 3342, so an equal second radius needs the step -1.
    int written = (first & 0xFF) == 0x0D ? first + 1 : first;
    for (std::size_t i = 1; i < radiiMm.size(); ++i) {
        const int target = std::clamp(MmToHundredths(radiiMm[i]), 0, 0xFFFF);
        // A jump of 200 goes out as 127 now and 73 with the next point.
        const int step = std::clamp(target - written, -128, 127);
        out += EncodeRadiusBytes(step, true, 1);
        written += step;
    }
    return out;
}
