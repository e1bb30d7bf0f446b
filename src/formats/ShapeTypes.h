#pragma once

#include <array>
#include <cmath>
#include <limits>
#include <vector>

// One polar point of a shape about its box centre: radius in mm, angle in
// degrees counter-clockwise from the positive x axis. An unused entry holds -1
// in both fields.
struct TShapeRecord
{
    double Radius = -1.0;
    double Angle = -1.0;

    bool operator==(const TShapeRecord &) const = default;
};

using ShapeTable = std::vector<TShapeRecord>;

// A table of the given size with every entry unused.
inline ShapeTable MakeShapeTable(std::size_t size)
{
    return ShapeTable(size);
}

// One drill hole of a side: centre, diameter and, for a slot, the second
// centre (0, 0 for a round hole); all in mm. The last two values belong to
// the calculation drawing (thickness at the hole and a spare value).
struct DrillHoleRecord
{
    double X = 0.0;
    double Y = 0.0;
    double Diameter = 0.0;
    double X1 = 0.0;
    double Y1 = 0.0;
    double Thickness = 0.0;
    double Spare = 0.0;

    bool operator==(const DrillHoleRecord &) const = default;
};

// The holes of one side.
using DrillHoleTable = std::array<DrillHoleRecord, 6>;

// Round to the nearest integer, halves to the even neighbour. NaN gives 0 and
// values beyond the integer range are held at its ends.
inline int RoundHalfEven(double value)
{
    if (std::isnan(value))
        return 0;
    const double r = std::nearbyint(value);
    if (r >= double(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    if (r <= double(std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    return int(r);
}

// A length in mm as an integer in 1/100 mm.
inline int MmToHundredths(double mm)
{
    return RoundHalfEven(mm * 100.0);
}
