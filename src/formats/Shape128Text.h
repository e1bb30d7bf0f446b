#pragma once

#include <QByteArrayView>

#include <array>

// The 128-radius shape text of the tracer control's output format 0: box
// width, box height and bridge as four digits each, then 128 radii of four
// characters (right-aligned, blank-padded), all in 1/100 mm; radius k
// (from 0) belongs to the angle k x 2.8125 degrees, 524 characters in all.

inline constexpr int Shape128Radii = 128;
inline constexpr int Shape128Length = 12 + 4 * Shape128Radii;
inline constexpr double Shape128AngleStep = 360.0 / Shape128Radii;

struct Shape128
{
    double boxWidth = 0;  // mm
    double boxHeight = 0; // mm
    double bridge = 0;    // mm
    std::array<double, Shape128Radii> radii{}; // mm
};

// Each four-character group read as a trimmed whole number divided by 100;
// a group that is blank, not a number or missing from a short text is 0.
int Shape128Group(QByteArrayView text, int index);
Shape128 ReadShape128(QByteArrayView text);
