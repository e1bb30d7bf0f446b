#pragma once

#include "ShapeGeometry.h"
#include "ShapeTypes.h"

#include <QByteArray>
#include <QString>

class QImage;

namespace calcandtrace {

// What the trace control draws from and what the drawing fills in.
struct TraceDrawState
{
    QByteArray record; // storage form (hex with position mask)
    int rightShow = 0; // a side is drawn only when this is exactly 1
    int leftShow = 0;
    int elliptical = 0;
    double geoDecX = 0;
    double geoDecY = 0;
    double A = 0;
    double B = 0;
    double DBL = 0;
    double rightPD = 0;
    double leftPD = 0;
    double rightH = 0;
    double leftH = 0;
    double zoom = 0; // pixels per mm
    double rightCurve = 0;
    double leftCurve = 0;
    QString rightOrdered;
    QString leftOrdered;
    double rightMinimal = 0;
    double leftMinimal = 0;
    double drillPivotDistance = 0;
    double engravingAngle = 0; // degrees; 0: no line
    int mirror = 1;
    DrillHoleTable rightHoles{};
    DrillHoleTable leftHoles{};
};

// The box of a record as the drawing measures it: every R= line read as
// binary radius data, whatever format its block names; the box of the last
// R= line. Logs what it reads.
BoxSize MeasureTraceBoxing(const QByteArray &storage, const MemoSink &memo);

// Draws the record (or, without one, the empty cross) onto the image and
// completes the state: box, PD and height defaults, front curves, minimal
// blank diameters and the drill-pivot distance.
void DrawTraceShape(QImage &image, TraceDrawState &state, const MemoSink &memo);

} // namespace calcandtrace
