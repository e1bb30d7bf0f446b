#pragma once

#include "ShapeTypes.h"

#include <span>

// Point tables of shapes: sorting, mirroring and resampling.

// Exchange sort by ascending angle: for each position, every later entry with
// a smaller angle is swapped with it. Entries of equal angle are not swapped.
void SortShapeByAngle(std::span<TShapeRecord> table);

// 1000 points at the angles 360*k/1000, interpolated linearly in the radius
// between the points that enclose each angle (across 0 degrees at the ends).
// The table must be sorted by angle. An empty table gives an empty result.
ShapeTable ResampleShape1000(std::span<const TShapeRecord> table);

// The mirror image (angle 180 - a, brought into 0 to 360) of every used entry
// up to the last used one, sorted by angle.
ShapeTable MirrorShapeInto(std::span<const TShapeRecord> source);

// Every angle a becomes 180 - a (plus 360 when negative), then the entries
// are sorted by angle.
void MirrorShapeAngles(std::span<TShapeRecord> table);

// Replaces the entries by as many points at equal angle steps from 0, each on
// the chord between the two entries that enclose its angle; radii rounded to
// 0.01 mm. The table must be sorted by angle.
void ResampleShapeChord(std::span<TShapeRecord> table);
// The same from a table of any size to m points.
ShapeTable ResampleShapeChord(std::span<const TShapeRecord> source, std::size_t m);

// The angle in degrees (0 to 360) of the point (x, y); 0 for the origin.
double PolarAngle(double x, double y);
