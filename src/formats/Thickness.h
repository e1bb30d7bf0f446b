#pragma once

#include "ShapeTypes.h"
#include "ThickData.h"

#include <QChar>

// Lens thickness from the grid of a calculation result, the edge thickness
// at the extreme points of the shape and the smallest blank that holds the
// shape. Lengths in mm, angles in degrees; side letters 'R' and 'L'.

// Bilinear interpolation in the grid between the items around (diameter,
// angle); a missing item counts as depth 0. Returns |depth2 - depth1| and,
// when asked, the interpolated depths. An angle of 360 is read as 0.
double InterpolateThickGrid(const TThickGrid &grid, QChar side, int diameter, int angle,
                            double *depth1 = nullptr, double *depth2 = nullptr);

struct EdgeThickness
{
    TThickData nasal;
    TThickData temporal;
    TThickData top;
    TThickData bottom;
};

// The four extreme points of the first 360 shape points (largest and
// smallest x and y; the first point reaching an extreme keeps it), seen from
// the optical centre, with the signed thickness there. A shape whose first
// point has no radius is replaced by the ordered blank outline.
EdgeThickness EdgeThicknessExtremes(const TThickGrid &grid, const ShapeTable &shape, double orderedDiameter,
                                    bool elliptical, double DBL, QChar side, double PD, double H, double BCSGIN,
                                    double BCSGUP, double FCOCIN, double FCOCUP, bool optimised);

// One side of the minimum-diameter computation.
struct BlankSide
{
    ShapeTable shape;
    int orderedDiameter = 0; // mm; -1: the side is not checked
    double PD = 0;           // monocular distance from the bridge centre
    double H = 0;            // height above the lower boxing line
    double BCSGIN = 0, BCSGUP = 0, FCOCIN = 0, FCOCUP = 0;
};

struct MinimumDiameterResult
{
    bool rightFits = true; // the ordered diameter is larger than the minimum
    bool leftFits = true;
    double rightMinimum = 0; // mm
    double leftMinimum = 0;
};

// The smallest round (or elliptical) blank centred on the decentred optical
// centre that holds the first 361 points of each shape. A side without a
// point of radius above 0 fits, with its ordered diameter as the minimum.
MinimumDiameterResult MinimumDiameters(const BlankSide &right, const BlankSide &left, bool elliptical, double A,
                                       double B, double DBL, bool optimised);
// The same over the given number of points of each shape.
MinimumDiameterResult MinimumDiametersCounted(const BlankSide &right, int rightCount, const BlankSide &left,
                                              int leftCount, bool elliptical, double A, double B, double DBL,
                                              bool optimised);
