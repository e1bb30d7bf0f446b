#pragma once

#include "LensPairDrawing.h"

#include <QChar>
#include <QString>

// The thickness shown under the pointer over a calculated lens pair: the
// grid point nearest to the pointer, or the drill hole under it.
namespace calcandtrace {

struct ThickHintInput
{
    int W = 0; // the image's size in pixels
    int H = 0;
    bool mirrored = false;
    double zoom = 1.0;
    bool optimized = false;
    double B = 0; // box height, mm
    double rightPD = 0, leftPD = 0, rightH = 0, leftH = 0;
    CentreOffsets right, left;
    TThickGrid grid;
    DrillHoleTable rightHoles{}, leftHoles{};
    bool german = true;
};

struct ThickHintAt
{
    QChar side;            // 'R' or 'L'
    double angle = 0;      // degrees from the lens centre, 0 ≤ a < 360
    double radius = 0;     // mm
    int diameter = 0;      // the grid point: diameter in mm
    int gridAngle = 0;     // and angle in degrees
    int hole = -1;         // the drill hole under the pointer, -1 for none
    QString caption;
};

// The hint for the pointer at (x, y) in image pixels. Needs a Zoom other
// than 0 (the caller shows nothing then).
ThickHintAt ThicknessHintAt(const ThickHintInput &in, int x, int y);

// The index 0 to 4 of the hole whose square (side = diameter) holds the
// point at angle a (degrees) and distance r (mm) from the lens centre; the
// square's lower edge is outside, its upper edge inside. -1 for none; the
// last hole that holds the point wins.
int DrillHoleAtPoint(const DrillHoleTable &holes, double a, double r);

} // namespace calcandtrace
