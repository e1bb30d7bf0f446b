/*
 * Turns measured values into the integers and text fields of output records, and resamples or
 * mirrors whole series of radii. The conversions to 32 bits all end in held, so out-of-range
 * values stop at the limits instead of wrapping. Every function works only on its arguments.
 */
#include "FormatterNumbers.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string_view>

namespace FormatterNumbers {

namespace {

// The limits are tested before the cast, which would be undefined outside them. Infinities give 0
// rather than a limit, because the finite test comes first.
std::int32_t held(double integral)
{
    if (!std::isfinite(integral))
        return 0;
    if (integral >= double(std::numeric_limits<std::int32_t>::max()))
        return std::numeric_limits<std::int32_t>::max();
    if (integral <= double(std::numeric_limits<std::int32_t>::min()))
        return std::numeric_limits<std::int32_t>::min();
    return std::int32_t(integral);
}

} // namespace

std::int32_t cutToInt(double value)
{
    return held(std::trunc(value));
}

// Works on the shortest decimal text of the float, not on its binary value: 0.29f is stored
// slightly below 0.29, so multiplying by 100 and cutting would give 28, while the text "0.29"
// gives 29.
std::int32_t cutDecimal(float value, int decimals)
{
    if (!std::isfinite(value))
        return 0;
    char text[64];
    const auto [end, error] = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed);
    if (error != std::errc())
        return cutToInt(double(value) * std::pow(10.0, decimals));
    const std::string_view written(text, size_t(end - text));
    const bool negative = !written.empty() && written.front() == '-';
    const std::string_view digits = negative ? written.substr(1) : written;
    const size_t point = digits.find('.');
    const std::string_view whole = digits.substr(0, point);
    const std::string_view fraction = point == std::string_view::npos ? std::string_view() : digits.substr(point + 1);
    // beyond 32 bits anyway: held at the end
    if (whole.size() > 12)
        return negative ? std::numeric_limits<std::int32_t>::min() : std::numeric_limits<std::int32_t>::max();
    double v = 0;
    for (const char c : whole)
        v = v * 10 + (c - '0');
    // Missing fraction digits count as 0 and surplus ones are dropped: with two decimals "7" gives
    // 700 and "1.239" gives 123.
    for (int k = 0; k < decimals; ++k)
        v = v * 10 + (size_t(k) < fraction.size() ? fraction[size_t(k)] - '0' : 0);
    return held(negative ? -v : v);
}

std::int32_t roundToInt(double value)
{
    return held(std::round(value));
}

QByteArray digits(std::int64_t value, int width)
{
    char text[32];
    const int length = std::snprintf(text, sizeof text, "%0*lld", width, static_cast<long long>(value));
    // Keeps the field at its width by dropping characters at the end: width 4 turns 7 into "0007"
    // and 12345 into "1234". The width has to stay below the size of text.
    return QByteArray(text, std::min(length, width));
}

QByteArray number(std::int64_t value)
{
    return QByteArray::number(static_cast<qlonglong>(value));
}

QByteArray twoDecimals(double value)
{
    if (!std::isfinite(value))
        value = 0.0;
    // Large enough for the longest double in fixed notation, 309 digits before the point plus
    // sign, point and decimals.
    char text[400];
    const auto result = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, 2);
    return QByteArray(text, result.ptr - text);
}

int usableCount(std::int32_t count)
{
    return std::clamp(count, 0, TraceShape::MaxPoints);
}

std::vector<std::int32_t> resample(const std::int32_t *radii, int n, int m, bool halfUp)
{
    std::vector<std::int32_t> out(size_t(m), 0);
    if (n <= 0)
        return out;
    for (int k = 0; k < m; ++k) {
        // Integer division picks the point before the target and fraction is the rest of the way:
        // n = 1000, m = 400, k = 1 lies at 2.5, halfway between radii 2 and 3. After the last
        // radius comes the first.
        const int index = n * k / m;
        const double fraction = double(n) * double(k) / double(m) - index;
        const int next = index + 1 == n ? 0 : index + 1;
        const double value = double(radii[index]) * (1.0 - fraction) + double(radii[next]) * fraction;
        out[size_t(k)] = cutToInt(halfUp ? value + 0.5 : value);
    }
    return out;
}

std::vector<std::int32_t> mirror(const std::vector<std::int32_t> &series)
{
    const int m = int(series.size());
    std::vector<std::int32_t> out(series.size());
    // Reflects the direction to half a turn minus the angle: with m = 8, entry 0 comes from 4, 4
    // from 0 and 5 from 7. An empty series never reaches the remainder by m.
    for (int k = 0; k < m; ++k)
        out[size_t(k)] = series[size_t((3 * m / 2 - k) % m)];
    return out;
}

} // namespace FormatterNumbers
