#pragma once

#include "TraceShape.h"

#include <QByteArray>

#include <cstdint>
#include <vector>

// Number rules the output formatters share. Every value that enters an
// output goes through these: no NaN, infinity or out-of-range conversion
// reaches a field.
namespace FormatterNumbers {

// Cut toward zero; NaN and infinity give 0, finite values beyond 32 bits are
// held at the ends.
std::int32_t cutToInt(double value);
// value × 10^decimals cut toward zero on the decimal number the float stands
// for (the shortest decimal that reads back as it): 4.7f is 4.69999981 in
// binary, and 4.7 with one decimal gives 47, not 46. Held like cutToInt.
std::int32_t cutDecimal(float value, int decimals);
// Rounded to the nearest integer, halves away from zero; held like cutToInt.
std::int32_t roundToInt(double value);

// "%0<width>d", then only its first width characters when it is longer.
QByteArray digits(std::int64_t value, int width);
// "%d".
QByteArray number(std::int64_t value);
// "%.2f" with a point whatever the locale; a value that is not finite is
// written as 0.00.
QByteArray twoDecimals(double value);

// A radius or Z count as far as the record can hold it (0 to 2048).
int usableCount(std::int32_t count);

// One side resampled linearly to m points: point k at index n·k/m (integer)
// and the fraction n·k/m - index (double), the neighbour after the last
// radius being the first. Cut toward zero; halfUp adds 0.5 first. Zeros when
// n is 0.
std::vector<std::int32_t> resample(const std::int32_t *radii, int n, int m, bool halfUp);
// The series seen from the other side: point k takes point (3m/2 - k) mod m,
// the angle 180° minus the angle of k.
std::vector<std::int32_t> mirror(const std::vector<std::int32_t> &series);

inline bool rightPresent(const TraceShape &s)
{
    return (s.sidesPresent & 1) != 0;
}
inline bool leftPresent(const TraceShape &s)
{
    return (s.sidesPresent & 2) != 0;
}
// "F" for a frame (trace type 0), "P" for anything else.
inline char traceKind(const TraceShape &s)
{
    return s.traceType == 0 ? 'F' : 'P';
}

} // namespace FormatterNumbers
