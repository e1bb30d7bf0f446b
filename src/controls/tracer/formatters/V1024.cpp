/*
 * Builds one line of semicolon-separated fields: both shapes first, then the trace kind and the
 * measurements. Each side falls back on the other one mirrored, and on zeros when neither is
 * present, so the number of fields stays the same.
 */
#include "V1024.h"

#include "FormatterNumbers.h"

using namespace FormatterNumbers;

V1024::V1024(TracerControlEvents *control)
    : VirtualTracer(control, "Create virtual 1024 tracer ...")
{
}

namespace {

std::vector<std::int32_t> series(
    const TraceShape &s, bool present, const std::int32_t *own, bool otherPresent, const std::int32_t *other)
{
    const int n = usableCount(s.radiusCount);
    if (present)
        return resample(own, n, V1024::Points, true);
    // Mirroring needs the full 1024 points, so it follows the resampling: point 0 takes point 1536
    // mod 1024 = 512.
    if (otherPresent)
        return mirror(resample(other, n, V1024::Points, true));
    return std::vector<std::int32_t>(V1024::Points, 0);
}

void field(QByteArray &out, double value, double scale, int width)
{
    // The 0.49 makes the cut round: 12.36 × 10 + 0.49 = 124.09 gives 0124, and 12.34 gives 0123.
    out += digits(cutToInt(value * scale + 0.49), width);
    out += ';';
}

} // namespace

int V1024::Build()
{
    Message(51, "Building 1024 data...");
    const TraceShape &s = *shape;
    QByteArray out;
    out.reserve(Length);
    for (const auto &side : { series(s, rightPresent(s), s.rightRadii, leftPresent(s), s.leftRadii),
             series(s, leftPresent(s), s.leftRadii, rightPresent(s), s.rightRadii) }) {
        for (const std::int32_t value : side) {
            out += digits(value, 4);
            out += ';';
        }
    }
    out += traceKind(s);
    out += ';';
    for (const float value :
        { s.ztiltRight, s.ztiltLeft, s.fcrvRight, s.fcrvLeft, s.hboxRight, s.hboxLeft, s.vboxRight, s.vboxLeft, s.dbl })
        field(out, value, 10.0, 4);
    field(out, s.circRight, 100.0, 5);
    field(out, s.circLeft, 100.0, 5);
    setOutput(out);
    return 0;
}
