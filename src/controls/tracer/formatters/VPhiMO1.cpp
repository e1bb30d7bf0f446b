/*
 * Builds a fixed-length record whose fields sit at set byte offsets. Build lays down a template of
 * default fields, then writes the polar entries and both shapes, reads the right shape back to
 * find its size, and puts the measured values over the defaults. The order matters: the template
 * would wipe size fields written before it, and the size exists only once the right block is
 * filled. A side that is not present is drawn from the other one, mirrored.
 */
#include "VPhiMO1.h"

#include "FormatterNumbers.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

using namespace FormatterNumbers;

VPhiMO1::VPhiMO1(TracerControlEvents *control)
    : VirtualTracer(control, "Create virtual MO1 tracer ...")
{
}

namespace {

constexpr double TwoPi = 6.283185307179586;

// Zero-filled bytes of the full record length. The methods do not widen or shift fields, so
// offsets and lengths must fit within the record.
class Record
{
public:
    Record()
        : m_bytes(VPhiMO1::Length, '\0')
    {
    }
    // The text's first characters, as many as the field is long.
    void text(int offset, int length, const QByteArray &value)
    {
        // A value shorter than the field leaves the remaining bytes as they were, template text
        // included.
        for (int i = 0; i < std::min<int>(length, int(value.size())); ++i)
            m_bytes[offset + i] = value[i];
    }
    void text(int offset, const QByteArray &value) { text(offset, int(value.size()), value); }
    void repeat(int offset, const QByteArray &value, int times)
    {
        for (int i = 0; i < times; ++i)
            text(offset + i * int(value.size()), value);
    }
    void put16(int offset, std::int64_t value)
    {
        m_bytes[offset] = char(value & 0xFF);
        m_bytes[offset + 1] = char((value >> 8) & 0xFF);
    }
    void put8(int offset, std::int64_t value) { m_bytes[offset] = char(value & 0xFF); }
    std::int16_t get16(int offset) const
    {
        // Each byte goes through uint8_t because char can be signed: a low byte of 0x80 or more
        // would otherwise spread its sign over the high byte.
        return std::int16_t(std::uint16_t(std::uint8_t(m_bytes[offset]) | (std::uint8_t(m_bytes[offset + 1]) << 8)));
    }
    std::int8_t get8(int offset) const { return std::int8_t(m_bytes[offset]); }
    const QByteArray &bytes() const { return m_bytes; }

private:
    QByteArray m_bytes;
};

// Covers the text fields from byte 252, right behind the 36 polar entries of 7 bytes. Build
// overwrites some of these later.
void writeTemplate(Record &r)
{
    r.repeat(252, "0", 28);
    r.text(280, "1");
    r.text(281, "0000");
    r.text(285, "0000");
    r.text(289, "0000");
    r.repeat(293, "0", 15);
    r.text(308, "MD");
    r.text(310, "0");
    r.repeat(311, "0", 5);
    r.text(316, "+0000");
    r.repeat(321, "0", 4);
    r.text(325, "2");
    r.text(326, "P");
    r.text(327, "3");
    r.text(328, "00000");
    r.text(333, "00000");
    r.text(338, "0000");
    r.text(342, "0000");
    r.text(346, "0000");
    r.text(350, "1");
    r.repeat(351, "+000", 4);
    r.repeat(367, "0", 30);
    r.text(398, "+0000");
    r.repeat(403, "0", 4);
    r.text(407, "2");
    r.text(408, "0000");
    r.text(412, "0000");
    r.text(416, "10");
    r.text(418, "010100");
    r.text(424, "1200");
    r.repeat(428, "0", 5);
    // A shape block takes 2 × (2 + 800) = 1604 bytes, so this value follows the right block at 433
    // + 1604 = 2037, and the next one the left block at 2239 + 1604 = 3843.
    r.put16(2037, 1200);
    r.put16(3843, 1200);
    r.text(4045, "0");
    r.text(4557, "0103");
    r.text(4561, QByteArray(14, ' ') + "000000");
    r.text(4581, "010100");
    r.text(4587, "1159");
    r.text(4591, "010100");
    r.text(4597, "1159");
    r.repeat(4601, "+000", 4);
    r.text(4617, "**");
    r.text(4619, "1");
    r.text(4620, "+000");
    r.text(4624, "FIN");
}

QByteArray formatted(const char *pattern, std::int64_t value)
{
    char text[48];
    // The cast makes the argument match the "lld" in the pattern on platforms where int64_t is a
    // plain long.
    const int length = std::snprintf(text, sizeof text, pattern, static_cast<long long>(value));
    return QByteArray(text, length);
}

// Entry slot (36 - 36·j/128) mod 36 is overwritten for j = 0 to 127, so each
// slot keeps its last j: the angle of j in tenths of a degree and the first
// three characters of the j-th resampled right radius.
void writePolarEntries(Record &r, const TraceShape &s)
{
    for (int j = 0; j < TraceShape::Slots128; ++j) {
        // j = 0 to 3 all fall in slot 0, which keeps j = 3 with angle 0084. j = 4 moves on to slot
        // 35, so the slots fill backwards.
        const int slot = (36 - 36 * j / 128) % 36;
        const int angle = int(std::floor(j * 3600 * (1.0 / 128)));
        r.text(7 * slot, 4, formatted("%04lld", angle));
        // Cutting to three characters keeps the next slot intact: 2534 is stored as "253".
        r.text(7 * slot + 4, 3, formatted("%03lld", s.right128[j]));
    }
}

struct Point
{
    std::int64_t x = 0, y = 0;
};

void writeShape(
    Record &r, int offset, const TraceShape &s, bool present, const std::int32_t *own, const std::int32_t *other)
{
    const int n = usableCount(s.radiusCount);
    // 801 points make 800 steps. Without radii they all stay at 0,0, and the division by n below
    // is never reached.
    std::vector<Point> points(VPhiMO1::Steps + 1);
    if (n > 0) {
        for (int k = 0; k <= VPhiMO1::Steps; ++k) {
            const int index = k * n / (VPhiMO1::Steps + 1);
            const std::int64_t traced = std::int64_t(index) * 3600 / n;
            std::int64_t angle;
            std::int32_t radius;
            int p;
            if (present) {
                angle = traced;
                radius = own[index];
                // Reverses the order and moves the start: k = 400 lands on point 0, k = 0 on point
                // 400 and k = 401 on point 800. The 801 values of k fill each point once.
                p = (1201 - k) % (VPhiMO1::Steps + 1);
            } else {
                // The mirrored angle falls as k rises, so this side needs no reversal. Both cases
                // thus start near 180° and run the same way round.
                angle = 1800 - traced;
                // Keeps the angle in 1 to 3600: traced 2700 gives -900, then 2700.
                if (angle <= 0)
                    angle += 3600;
                radius = other[index];
                p = k;
            }
            const double theta = double(angle) / 3600.0 * TwoPi;
            // The minus on the cosine puts angle 180° at positive x, where point 0 lies.
            points[size_t(p)] = { cutToInt(-std::cos(theta) * radius), cutToInt(std::sin(theta) * radius) };
        }
    }
    r.put16(offset, points[0].x);
    r.put16(offset + 802, points[0].y);
    for (int p = 1; p <= VPhiMO1::Steps; ++p) {
        // Steps are taken between the cut coordinates, so cutting errors do not add up along the
        // outline. p starts at 1, which puts the first step right behind the two-byte start value.
        r.put8(offset + 1 + p, points[size_t(p)].x - points[size_t(p) - 1].x);
        r.put8(offset + 803 + p, points[size_t(p)].y - points[size_t(p) - 1].y);
    }
}

// The size of the right block's shape as a reader of the record rebuilds it
// from the start point and the stored steps.
void measureRightBlock(const Record &r, std::int64_t &width, std::int64_t &height)
{
    // Starts from the stored values and not from the computed points, because a step keeps only 8
    // bits: 130 would read back as -126.
    std::int64_t x = r.get16(VPhiMO1::RightBlock), y = r.get16(VPhiMO1::RightBlock + 802);
    std::int64_t minX = 99999, maxX = -99999, minY = 99999, maxY = -99999;
    for (int p = 0; p <= VPhiMO1::Steps; ++p) {
        // Point 0 is the start itself and enters the limits before a step is added.
        if (p > 0) {
            x += r.get8(VPhiMO1::RightBlock + 1 + p);
            y += r.get8(VPhiMO1::RightBlock + 803 + p);
        }
        minX = std::min(minX, x);
        maxX = std::max(maxX, x);
        minY = std::min(minY, y);
        maxY = std::max(maxY, y);
    }
    width = maxX - minX;
    height = maxY - minY;
}

} // namespace

int VPhiMO1::Build()
{
    Message(51, "Building MO1 data...");
    const TraceShape &s = *shape;
    Record r;
    writeTemplate(r);
    writePolarEntries(r, s);
    writeShape(r, RightBlock, s, rightPresent(s), s.rightRadii, s.leftRadii);
    writeShape(r, LeftBlock, s, leftPresent(s), s.leftRadii, s.rightRadii);

    std::int64_t width = 0, height = 0;
    measureRightBlock(r, width, height);
    const QByteArray dbl = formatted("%04lld", cutToInt(s.dbl * 100.0));
    // Width, and height below, each go to three places in the header, which must stay the same.
    for (const int offset : { 285, 338, 408 })
        r.text(offset, 4, formatted("%04lld", width));
    for (const int offset : { 289, 342, 412 })
        r.text(offset, 4, formatted("%04lld", height));
    r.text(281, 4, dbl);
    r.text(346, 4, dbl);

    r.text(310, s.traceType == 0 ? "3" : "0");
    // A side that is not present takes the circumference of the other, as its shape does.
    const float circRight = rightPresent(s) ? s.circRight : s.circLeft;
    const float circLeft = leftPresent(s) ? s.circLeft : s.circRight;
    r.text(328, 5, formatted("%05lld", cutToInt(circRight * 100.0)));
    r.text(333, 5, formatted("%05lld", cutToInt(circLeft * 100.0)));
    // The 14 spaces and six digits fill the 20-byte field: TracerTyp 31 gives 000073.
    r.text(4561, 20, formatted("              %06lld", std::int64_t(TracerTyp) + 42));
    setOutput(r.bytes());
    return 0;
}
