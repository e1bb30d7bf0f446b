#pragma once

#include "ShapeTypes.h"

#include <QByteArray>
#include <QString>

// The one-page PostScript shape sheet of a tracer record: header with the
// printing date, commission, remark, frame type, boxing and the per-side
// values, a title, and both sides drawn at 1:1 (1/100 mm) with box, ordered
// and minimal blank, pupil cross, shape and drill holes. Prolog and page
// set-up are those of the calculation sheet. Windows-1252, every line ended
// by LF and then CR.

struct ShapeSheetSide
{
    QString text;            // printed after the side letter
    int orderedDiameter = 0; // whole mm; 0 prints and draws 99
    double minimalDiameter = 0;
    double PD = 0;
    double H = 0;
    ShapeTable shape; // points 0 to 360; radius 0 or less is no point
    DrillHoleTable holes{};
};

struct ShapeSheetInput
{
    QString title;
    QString commission;
    QString frameType;
    QString remark;
    double A = 0;
    double B = 0;
    double DBL = 0;
    ShapeSheetSide right;
    ShapeSheetSide left;
    bool elliptical = false;
    double geoDecX = 0;
    double geoDecY = 0;
    int mirror = 1; // -1: the sides are drawn swapped
};

// The sheet; only "showpage" when no point of either shape has a radius.
QByteArray ShapeSheetToPostScript(const ShapeSheetInput &input);
