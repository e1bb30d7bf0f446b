#pragma once

#include "ShapeTypes.h"
#include "ThickData.h"

#include <QColor>
#include <QImage>
#include <QString>

// The drawing of a calculated lens pair: both lenses side by side at Zoom
// pixels per mm, blank, frame shape, edge thickness in one of three display
// modes, markers, drill holes and fitting crosses. The routines paint the
// image they are given from their arguments only.
//
// Arithmetic of the drawing: Trunc cuts toward zero, Round goes to the
// nearest integer with halves to the even neighbour, W div 2 is the integer
// half. s is -1 for a mirrored drawing, else +1. A point at angle a and
// radius r mm from a centre (cx, cy) lies at x = cx - Trunc(cos(a)·r·Z·s),
// y = cy - Trunc(sin(a)·r·Z): 0 degrees points to the left of the screen
// (to the right when mirrored), angles grow counter-clockwise.
namespace calcandtrace {

// Truncation toward zero, held inside the integer range; NaN gives 0.
int TruncToInt(double value);

// The colours of the drawing (given as 0x00BBGGRR values).
QColor ColorFromBgr(unsigned bgr);
namespace LensColors {
constexpr unsigned Black = 0x000000;
constexpr unsigned Red = 0x0000FF;
constexpr unsigned Yellow = 0x00FFFF;
constexpr unsigned Silver = 0xC0C0C0;
constexpr unsigned Gray = 0x808080;
constexpr unsigned LightGray = 0xEFEFEF;
constexpr unsigned SkyBlue = 0xF0CAA6;
constexpr unsigned MoneyGreen = 0xC0DCC0;
constexpr unsigned Purple = 0x800080;
constexpr unsigned White = 0xFFFFFF;
} // namespace LensColors

// The centre offsets of one lens in the result (mm).
struct CentreOffsets
{
    double BCOCIN = 0, BCOCUP = 0, BCSGIN = 0, BCSGUP = 0;
    double FCOCIN = 0, FCOCUP = 0, FCSGIN = 0, FCSGUP = 0;
};

struct LensPairInput
{
    int rightDia = 0; // ordered blank diameters, mm; 0 is drawn as 99
    int leftDia = 0;
    ShapeTable rightShape = MakeShapeTable(1001);
    ShapeTable leftShape = MakeShapeTable(1001);
    TThickGrid grid;
    TThickData rightCentre, rightMin, rightMax;
    TThickData leftCentre, leftMin, leftMax;
    double zoom = 1.0;
    int displayMode = 0; // 0 folded-out edge, 1 edge sticks, 2 cross-section
    int cutAxis = 0;     // degrees
    double rightPD = 0, leftPD = 0, rightH = 0, leftH = 0;
    double DBL = 0, A = 0, B = 0;
    bool hasRight = false, hasLeft = false;
    bool mirrored = false;
    bool elliptical = false;
    CentreOffsets right, left;
    bool showBoxing = false, showOrderDiameter = false, showMinDiameter = false, showThickGrid = false;
    bool optimized = false;
};

// The cut axis as drawn: Round(axis/10)·10, halves to even.
int RoundedCutAxis(int cutAxis);
// 1 below 90 degrees, 2 from 90 to 179, 3 from 180 to 269, 4 from 270.
int AngleQuadrant(int angle);

// Draws the pair on the image (its size is W × H) and writes each present
// drill hole's thickness into its record (both sides, ordered or not). A
// Zoom of 0 cannot scale the pixel distances back to mm: the drawing stops
// after the white canvas and the hole thicknesses, false with *error.
bool DrawLensPair(QImage &image, const LensPairInput &in, DrillHoleTable &rightHoles, DrillHoleTable &leftHoles,
                  QString *error);

// One thickness point: its value as text beside it and a purple dot.
void DrawThicknessMarker(QImage &image, const TThickData &point, QPoint centre, bool mirrored, double zoom);

// The frame shapes alone, around box centres one bridge apart. A and B
// become the box of the shapes (the left shape's when both are present), a
// bridge of 0 becomes 18. Nothing but white without a shape.
void DrawShapesOnly(QImage &image, const ShapeTable &right, const ShapeTable &left, double zoom, bool mirrored,
                    double &A, double &B, double &DBL);

// The codes of a failed calculation, written at the centre of the image.
void DrawCalcErrorText(QImage &image, int rightCode, int leftCode, bool german);

// A text of the calculation picture (the wait text of a calculation, the
// error text), black, its upper left corner at half the picture's width
// less 100 and half its height (integer halves).
void DrawCalcPictureText(QPainter &painter, QRect picture, const QString &text);

} // namespace calcandtrace
