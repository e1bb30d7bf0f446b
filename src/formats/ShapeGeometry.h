#pragma once

#include "ShapeTypes.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <span>
#include <vector>

// Geometry of frame shapes: boxes, scaling, radius at an angle, the distance
// of a drill hole from the edge, blank sizes, resampled records, the readers
// of radius texts, and two numeric helpers of the prescription.

// Receives the progress lines of a long computation.
using MemoSink = std::function<void(const QString &)>;

struct BoxSize
{
    double width = 0.0;
    double height = 0.0;
};

// One side block of a record with its points about the box centre, read as
// the drawing and the box measure them: ASCII (TRCFMT 1) or binary radii,
// point k at 360*k/n degrees. A block whose count is below 1 has no points.
struct OutlineBlock
{
    char side = 0;
    bool binary = false;
    bool present = false; // a first radius (binary) or a first value of an R= line (ASCII) not 0
    ShapeTable points;
};
std::vector<OutlineBlock> ReadOutlineBlocks(const QByteArray &record);

// The box of a stored record (storage form): of its last side block. An
// empty record, or one without points, gives 0 by 0.
BoxSize GetTracerBoxing(const QByteArray &storage, const MemoSink &memo = {});

// Scales both shapes from the old box to the new one (x by the width ratio, y
// by the height ratio) and resamples each to n points at equal angle steps.
// Points with a radius of 0 or less are left out first. A box of 0 leaves the
// tables as they are.
void ScaleShapeToBoxing(
    ShapeTable &right, ShapeTable &left, int n, double oldWidth, double newWidth, double oldHeight, double newHeight);

// The radius at the angle, interpolated between the first 360 entries (sorted
// by angle); an angle above 359 gives entry 0, an angle beyond every entry -99.
double ShapeRadiusAtAngle(std::span<const TShapeRecord> table, double angle);

// The distance (in steps of 0.1 mm) from the hole's centre to the edge of the
// shape (given about its box centre, the hole's x measured the other way); 0
// for a centre on or outside the shape, -99 when the edge is more than 50 mm
// away. Throws std::out_of_range for an index outside the table.
double DrillHoleEdgeDistance(std::span<const TShapeRecord> shape, const DrillHoleTable &holes, std::size_t index);

// The record (binary R= data) with its right and its left side resampled to
// n points by linear interpolation: the first R= line of the first block of
// each side becomes the new outline, further R= lines of that block and a
// later block of the same side are left out, so the result grows by at most
// two outlines however the input is made. Blocks of other sides and formats
// keep their lines. Every line of the result is followed by LF and then CR.
QByteArray ResampleTracerRecord(const QByteArray &record, int n);

// An ASCII side record (the first line its TRCFMT line, then R= lines) into
// the table: entry i at 360*i/n degrees. Returns n; values beyond the table
// are left out.
int AsciiTraceToShapeRecords(const QByteArray &text, ShapeTable &table);

// A radius text of hex digits: four for the first radius, then two per step
// (a signed byte), all in 1/100 mm. Returns the number of points written.
int HexDeltaToShapeRecords(const QString &hex, ShapeTable &table);

// The semi-axis A (horizontal) of the smallest elliptical blank, with the
// vertical semi-axis A - 5 mm, whose rim passes through the point (X, Y) in mm
// from the blank centre; 0 when there is none.
double EllipticBlankRadius(double X, double Y);

struct AsciiSide
{
    int count = 0; // point count of the last TRCFMT line
    double boxWidth = 0.0;
    double boxHeight = 0.0;
    double dbl = 0.0;
};

// One side of an ASCII record given as hex digits (two per byte): the table
// is set to unused, then filled with the side's points (entry i at 360*i/n).
AsciiSide HexAsciiSideToShapeRecords(const QString &hex, ShapeTable &table, char side);

struct BlankDiameters
{
    double right = 0.0;
    double left = 0.0;
};

// The minimum blank diameters of the sides wanted, for a shape given as a
// hex-coded ASCII record.
BlankDiameters MinimumDiametersFromRecord(const QString &hex, bool elliptical, bool rightWanted, double A, double B,
    double DBL, double rightPD, double leftPD, double rightHeight, double leftHeight, double BCSGIN, double BCSGUP,
    bool leftWanted);

// A negative cylinder turned into plus-cylinder form (a sphere of 90, the
// plano mark, counts as 0); false when the cylinder is not negative.
bool TransposeToPlusCyl(double &sphere, double &cylinder, int &axis);

// The value rounded to the decimals (halves to even) and held within the
// limits, the minimum applied first.
double RoundClamp(int decimals, double value, double minimum, double maximum);
