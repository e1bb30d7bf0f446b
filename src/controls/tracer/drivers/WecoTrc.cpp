/*
 * Receives one record from the tracer and converts its character fields into a TraceShape. Trace
 * waits for the start byte, collects 25 + 3 * 300 bytes in Buffer, acknowledges them and then
 * checks the error code inside. GetShape lets decodeSide rebuild the samples and extended values
 * of both sides, turns the samples into position order and resamples them to 1000 radii, by
 * InnerEnvelope when they carry an offset and by interpolate when not. A side that was not traced
 * is taken from the other; with neither traced there is no shape.
 */
#include "WecoTrc.h"

#include "NidekTrc.h"

#include <array>
#include <cmath>
#include <cstring>

namespace {

constexpr double TwoPi = 6.2831853076;
constexpr double OffsetMm = 55.0;

// Upper-case hexadecimal only; anything else counts as 0.
int hexDigit(unsigned char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return 0;
}

struct Record
{
    unsigned char bytes[WecoTrc::RecordSize];

    int hex2(int at) const { return hexDigit(bytes[at]) << 4 | hexDigit(bytes[at + 1]); }
    int hex4(int at) const { return hex2(at) << 8 | hex2(at + 2); }

    // Four characters: leading blanks, an optional sign, digits up to the
    // first other character; 0 when there are none.
    int decimal(int at) const
    {
        // "0181" gives 181, "  -5" gives -5, and "12.5" stops at the point and gives 12.
        int i = at;
        const int end = at + 4;
        while (i < end && bytes[i] == ' ')
            ++i;
        bool negative = false;
        if (i < end && (bytes[i] == '-' || bytes[i] == '+'))
            negative = bytes[i++] == '-';
        int value = 0;
        while (i < end && bytes[i] >= '0' && bytes[i] <= '9')
            value = value * 10 + (bytes[i++] - '0');
        return negative ? -value : value;
    }

    // Three hex digits, the first the most significant.
    struct Triple
    {
        int h, t, u;
        int value() const { return 256 * h + 16 * t + u; }
        // Three plain digits count as no extended value; a letter in one of the places marks one.
        bool plainDecimal() const { return h < 10 && t < 10 && u < 10; }
    };
    Triple triple(int high, int middle, int low) const
    {
        return { hexDigit(bytes[high]), hexDigit(bytes[middle]), hexDigit(bytes[low]) };
    }
};

struct Side
{
    int flagWord;
    int samplesAt;
    int extendedAt; // the low digit; the middle one 2 on, the high one 4 on
    int circAt, hboxAt, vboxAt;

    // The low 12 bits are the start value, 0 for a side not traced; bits 13 to 15 hold the offset
    // flag and the step.
    int v(const Record &r) const { return r.hex4(flagWord) & 0x0FFF; }
};

// Both sides share one layout, the left 379 characters after the right: 157 and 536, 163 and 542.
constexpr Side RightSide { 157, 163, 440, 498, 508, 518 };
constexpr Side LeftSide { 536, 542, 819, 877, 887, 897 };

double stepOf(int word)
{
    // The top two bits choose the millimetres per unit of difference: 0x8800 has 2 there and gives
    // 0.0244140625.
    switch ((word >> 14) & 3) {
    case 2:
        return 0.0244140625;
    case 3:
        return 0.048828125;
    default:
        return 0.01220703125;
    }
}

struct SideValues
{
    std::array<double, WecoTrc::Samples> samples {}; // in their own order
    double depth = 0;
    double tilt = 0;
};

SideValues decodeSide(const Record &r, const Side &side, double step, bool offset, int status)
{
    SideValues out;
    // A start value of 2048 gives 25 mm, or 80 with the offset added.
    double base = (4096 - side.v(r)) * 50.0 / 4096;
    if (offset)
        base += OffsetMm;
    long long sum = 0;
    for (int i = 0; i < WecoTrc::Samples; ++i) {
        // Stored before the next difference is added, so sample 0 is base itself. Differences are
        // subtracted: a first value of 4 at the finest step makes sample 1 base - 0.048828125.
        out.samples[size_t(i)] = base - double(sum) * step;
        // Two characters are skipped after 32 values: value 31 lies 62 characters in, value 32
        // lies 66 in.
        int value = r.hex2(side.samplesAt + 2 * (i + i / 32));
        // 0x81 becomes -127 but 0x80 stays +128, so a cast to signed char would not give the same
        // result.
        if (value > 128)
            value -= 256;
        sum += value;
    }
    const Record::Triple ext = r.triple(side.extendedAt + 4, side.extendedAt + 2, side.extendedAt);
    if (!ext.plainDecimal()) {
        // One number carries both values: 0xA00 decodes to 1560 = 48 * 32 + 24, so the depth is 48
        // * 0.048828125 = 2.34375 and the tilt 24. Depth needs status bits 0 and 1, tilt bits 0
        // and 2; a 95 or a 31 gives 0.
        const int bcd = WecoTrc::DecodeExtendedBcd(ext.value());
        if ((status & 3) == 3) {
            const int w = bcd / 32;
            out.depth = w == 95 ? 0.0 : w * 0.048828125;
        }
        if ((status & 5) == 5) {
            const int w = bcd & 31;
            out.tilt = w == 31 ? 0 : w;
        }
    }
    return out;
}

double frontCurve(const SideValues &side, bool offset)
{
    std::array<double, WecoTrc::Samples> a = side.samples;
    // Samples with an offset are first reduced to outline radii, into a second array, because the
    // envelope reads neighbouring samples after it has written earlier results.
    if (offset)
        WecoTrc::InnerEnvelope(side.samples.data(), OffsetMm, WecoTrc::Samples, a.data());
    double s = 0;
    for (int k = 0; k < WecoTrc::Samples; ++k) {
        const double d = a[size_t((k + 1) % WecoTrc::Samples)] - a[size_t(k)];
        s += a[size_t(k)] * d * d;
    }
    // Equal samples make s 0, which would divide by zero below; -1 means no curve.
    if (s == 0 || side.depth == 0)
        return -1;
    const double c = 3.4636059008145 / (128 * s);
    const double product = side.depth * c;
    // a shape whose samples run below the centre gives no curve
    if (!(product > 0) || !std::isfinite(product))
        return -1;
    return std::sqrt(product) * 1000;
}

// Where the samples carry no offset there are no circles to envelope: the
// radii between two sample directions lie on the straight line between them.
void interpolate(const double *positions, int n, double *out)
{
    for (int j = 0; j < n; ++j) {
        const double p = double(WecoTrc::Samples) * j / n;
        const int below = int(std::floor(p));
        const double f = p - below;
        out[j] = positions[below % WecoTrc::Samples] * (1 - f) + positions[(below + 1) % WecoTrc::Samples] * f;
    }
}

} // namespace

std::unique_ptr<TRACER> CreateWecoTracer(int tracerType)
{
    return tracerType == 50 ? std::make_unique<WecoTrc>() : nullptr;
}

int WecoTrc::DecodeExtendedBcd(int v)
{
    // Numbers the triples that contain a letter in rising order, leaving out the plain decimal
    // ones: 0x00A is 0, 0x00F is 5, 0x01A is 6, 0x0A0 is 60, 0xA00 is 1560 and 0xFFF is 3095.
    // Plain decimal triples give 0 to 999 and so overlap; callers test plainDecimal first.
    const int h = (v >> 8) & 15;
    const int t = (v >> 4) & 15;
    const int u = v & 15;
    if (h >= 10)
        return 256 * h + 16 * t + u - 1000;
    if (t >= 10)
        return 156 * h + 16 * t + u - 100;
    if (u >= 10)
        return 156 * h + 6 * t + u - 10;
    return 100 * h + 10 * t + u;
}

void WecoTrc::InnerEnvelope(const double *s, double x, int n, double *out)
{
    for (int j = 0; j < n; ++j) {
        const int b = Samples * j / n;
        // Remains the result when no circle is met, and is the upper limit otherwise.
        double best = 99;
        for (int e = b - 32; e < b + 32; ++e) {
            // The window of 64 samples around direction j may run below 0 or past the end; this
            // brings the index back into the ring.
            const int pos = (e % Samples + Samples) % Samples;
            const double d = (double(pos) / Samples - double(j) / n) * TwoPi;
            const double g = s[pos] * std::cos(d);
            // A sample is the distance to the centre of a circle of radius x, and the ray in
            // direction j first meets that circle at g - sqrt(h); a negative h means it misses.
            // Straight ahead with s = 80 and x = 55, g is 80, h is 3025 and the radius 80 - 55 =
            // 25.
            const double h = g * g + x * x - s[pos] * s[pos];
            if (h >= 0)
                best = std::min(best, g - std::sqrt(h));
        }
        out[j] = best;
    }
}

int WecoTrc::Trace()
{
    if (TestMode) {
        Message(-3, "Test modus not supported.");
        ShapeValid = false;
        return -3;
    }
    try {
        OpenPort();
        const std::shared_ptr<QVBsio> line = port();
        if (!line)
            throw -31;
        QVBsio &p = *line;
        unsigned char *buf = Buffer.get();
        p.SetTimeouts(0, 120);
        Message(8, "Please start tracing.");

        bool started = false;
        // Up to ten waits, each bounded by the read time-out, post events 30 to 39.
        for (int i = 0; i < 10 && !started; ++i) {
            Message(30 + i, EventText("Waiting for start of transmision (%2d/10).", i + 1));
            started = p.Read(buf, 1) == 1;
        }
        if (!started)
            throw -31;
        if (buf[0] != 0x0D)
            throw -32;
        Message(40, "Start of transmision.");
        p.SetTimeouts(0, 300);

        if (ReadWhole(p, buf + 1, 24) < 24)
            throw -33;
        if (buf[3] != '2')
            throw -34;
        for (int j = 0; j < 3; ++j) {
            // The blocks land at 25, 325 and 625; a short one throws -35, -36 or -37.
            if (ReadWhole(p, buf + 25 + 300 * j, 300) < 300)
                throw -(35 + j);
            Message(99, "Datablock received.");
        }
        BufferLength = RecordSize;
        const unsigned char ack = 0x06;
        p.Write(&ack, 1);

        Record record;
        std::memcpy(record.bytes, buf, RecordSize);
        const int code = record.decimal(907);
        // Codes 0 and 26 pass. A code such as 12 posts -1012 here and again from EndFailedSession,
        // which also returns it.
        if (code != 0 && code != 26) {
            Message(-(1000 + code), EventText("Tracer reports error : %04d", code));
            throw -(1000 + code);
        }

        ShapeValid = true;
        Message(9, "Data successfully received.");
        ClosePort();
        return 0;
    } catch (...) {
        return EndFailedSession();
    }
}

int WecoTrc::GetShape(TraceShape *shape)
{
    // an imported text shorter than the record holds no record
    if (!ShapeValid || BufferLength < RecordSize)
        return -99;
    Record r;
    std::memcpy(r.bytes, Buffer.get(), RecordSize);

    const int rightWord = r.hex4(RightSide.flagWord);
    const int leftWord = r.hex4(LeftSide.flagWord);
    const bool rightTraced = (rightWord & 0x0FFF) != 0;
    const bool leftTraced = (leftWord & 0x0FFF) != 0;
    // no side traced: nothing to deliver
    if (!rightTraced && !leftTraced)
        return -99;
    // One flag word decides offset and step for both sides, the right one whenever that side was
    // traced.
    const int deciding = rightTraced ? rightWord : leftWord;
    const bool offset = (deciding & (1 << 13)) == 0;
    const double step = stepOf(deciding);
    const int status = r.hex2(43);

    shape->clear();
    shape->tracerType = TracerTyp;

    const Record::Triple t1 = r.triple(434, 436, 438);
    const Record::Triple t2 = r.triple(435, 437, 432);
    const auto m
        = [](const Record::Triple &t) { return t.plainDecimal() ? 0 : DecodeExtendedBcd(t.value()) / 1000 + 1; };
    // A frame needs bits 0 and 3 of the sum: t1 = 0x00A gives m = 1 and t2 = 0xA00 gives m = 2, so
    // 1 + 4 * 2 = 9.
    shape->traceType = ((m(t1) + 4 * m(t2)) & 9) == 9 ? 0 : 1;
    shape->sidesPresent = rightTraced ? (leftTraced ? 3 : 1) : 2;
    shape->dbl = float(r.decimal(129) / 10.0);

    const Side &rightFrom = rightTraced ? RightSide : LeftSide;
    const Side &leftFrom = leftTraced ? LeftSide : RightSide;
    const SideValues right = decodeSide(r, rightFrom, step, offset, status);
    const SideValues left = decodeSide(r, leftFrom, step, offset, status);

    shape->circRight = float(r.decimal(rightFrom.circAt) / 10.0 + right.depth);
    shape->vboxRight = float(r.decimal(rightFrom.vboxAt) / 10.0);
    shape->hboxRight = float(r.decimal(rightFrom.hboxAt) / 10.0);
    shape->ztiltRight = float(right.tilt);
    shape->fcrvRight = float(frontCurve(right, offset));
    shape->circLeft = float(r.decimal(leftFrom.circAt) / 10.0 + left.depth);
    shape->vboxLeft = float(r.decimal(leftFrom.vboxAt) / 10.0);
    shape->hboxLeft = float(r.decimal(leftFrom.hboxAt) / 10.0);
    shape->ztiltLeft = float(left.tilt);
    shape->fcrvLeft = float(frontCurve(left, offset));

    constexpr int N = 1000;
    std::array<double, Samples> rightPos {}, leftPos {};
    for (int i = 0; i < Samples; ++i) {
        // The record's first sample belongs at position 96; the resampling below takes the index
        // as the angle, so this turn must come first.
        rightPos[size_t((i + 96) % Samples)] = right.samples[size_t(i)];
        leftPos[size_t((i + 96) % Samples)] = left.samples[size_t(i)];
    }
    std::array<double, N> rightOut {}, leftOut {};
    if (offset) {
        InnerEnvelope(rightPos.data(), OffsetMm, N, rightOut.data());
        InnerEnvelope(leftPos.data(), OffsetMm, N, leftOut.data());
    } else {
        interpolate(rightPos.data(), N, rightOut.data());
        interpolate(leftPos.data(), N, leftOut.data());
    }
    for (int i = 0; i < N; ++i) {
        // Millimetres become hundredths, cut towards zero: 24.957 gives 2495. The left side is
        // then stored mirrored, radius 0 at 500.
        shape->rightRadii[i] = int(rightOut[size_t(i)] * 100);
        shape->leftRadii[(1500 - i) % N] = int(leftOut[size_t(i)] * 100);
        // Later radii overwrite earlier ones, so a slot ends with the last radius before its own
        // angle and slot 0 with radius 999; DecodeNidekRadii keeps the first radius instead.
        shape->right128[(Samples * i / N + 1) % Samples] = shape->rightRadii[i];
    }
    shape->radiusCount = N;
    shape->zCount = 0;
    return 0;
}
