#pragma once

#include "TraceShape.h"

#include <cstdint>

// The header values of both Nidek shape records. A value counts as present
// when it is above 0.1; every product is cut toward zero.
struct NidekHeader
{
    std::int64_t tiltSum = 0; // tenths of a degree, both sides or twice the one present
    std::int64_t frontCurve = 0; // tenths of a dioptre, the mean of the sides present
    std::int64_t widthPlusBridge = 0; // hundredths: mean frame width plus DBL; 0 without DBL

    explicit NidekHeader(const TraceShape &shape);
};
