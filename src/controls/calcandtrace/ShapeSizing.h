#pragma once

#include "ShapeTypes.h"

#include <span>

// Changes of a frame shape held as the polar points of both sides (the
// left side the mirror image of the right): growing, stretching, scaling to
// a new box and turning. Directions: 1 lower, 2 upper, 3 nasal, 4 temporal;
// nasal is +x on the right side and -x on the left. Apart from GrowShapeAll,
// each routine ends by sorting every side by angle and resampling it to its
// own count of equal angle steps. No change divides by a box value of 0.
namespace calcandtrace {

struct ShapeExtremes
{
    TShapeRecord upper;
    TShapeRecord lower;
    TShapeRecord nasal;
    TShapeRecord temporal;
};

// x, y back to a polar point: angle in [0, 360); the centre itself gets
// angle 0.
TShapeRecord PolarPoint(double x, double y);

// True when t lies strictly inside the counter-clockwise arc from p to q.
bool AngleInArc(double t, double p, double q);

// The extreme points of each side (strict comparisons, the first point wins;
// points of radius 0 or less are skipped; an extreme no point passes keeps
// what the caller put there).
void FindShapeExtremes(std::span<const TShapeRecord> right, std::span<const TShapeRecord> left,
                       ShapeExtremes &rightExtremes, ShapeExtremes &leftExtremes);

void GrowShapeAll(std::span<TShapeRecord> right, std::span<TShapeRecord> left, double d);
void GrowShapeByMiddle(std::span<TShapeRecord> right, std::span<TShapeRecord> left, double boxingA, double boxingB,
                       int direction, double v);
// A point whose pivot lies on the box edge is not stretched.
void GrowShapeByMaxSize(std::span<TShapeRecord> right, std::span<TShapeRecord> left, double boxingA, double boxingB,
                        int direction, double v, const ShapeExtremes &rightExtremes, const ShapeExtremes &leftExtremes);
void ResizeShapeToBoxing(std::span<TShapeRecord> right, std::span<TShapeRecord> left, double boxingA, double boxingB,
                         double newWidth, double newHeight);
// The turned shape's box (measured on the left side, done last).
void RotateShape(std::span<TShapeRecord> right, std::span<TShapeRecord> left, double &newWidth, double &newHeight,
                 double g);

} // namespace calcandtrace
