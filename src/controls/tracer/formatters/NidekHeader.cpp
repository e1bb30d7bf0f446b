/*
 * Turns the paired right and left floats of a trace into three whole numbers in fixed decimals, so
 * that a side without a value does not pull a result down.
 */
#include "NidekHeader.h"

#include "FormatterNumbers.h"

using FormatterNumbers::cutDecimal;

namespace {

bool present(float value)
{
    return value > 0.1f;
}

// (right + left) / 2 of the sides present, cut toward zero; the one side
// present alone; 0 for none.
std::int64_t mean(float right, float left, int decimals)
{
    const std::int64_t r = cutDecimal(right, decimals), l = cutDecimal(left, decimals);
    if (present(right) && present(left))
        return (r + l) / 2;
    if (present(right))
        return r;
    if (present(left))
        return l;
    return 0;
}

} // namespace

NidekHeader::NidekHeader(const TraceShape &s)
{
    // Tilt is a sum, so a lone side counts twice: 5.0 on the right only gives 2 × 50 = 100, the
    // same as 5.0 on both sides.
    const std::int64_t r = cutDecimal(s.ztiltRight, 1), l = cutDecimal(s.ztiltLeft, 1);
    if (present(s.ztiltRight) && present(s.ztiltLeft))
        tiltSum = r + l;
    else if (present(s.ztiltRight))
        tiltSum = 2 * r;
    else if (present(s.ztiltLeft))
        tiltSum = 2 * l;
    frontCurve = mean(s.fcrvRight, s.fcrvLeft, 1);
    if (present(s.dbl))
        widthPlusBridge = mean(s.hboxRight, s.hboxLeft, 2) + cutDecimal(s.dbl, 2);
}
