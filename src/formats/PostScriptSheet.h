#pragma once

#include "ShapeTypes.h"

#include <QByteArray>
#include <QString>

// The one-page PostScript calculation sheet of a lens pair: header with the
// order and prescription values, the lenses drawn at 1:1 (boxing, ordered and
// minimum blank, centration marks, shapes), the thickness table and markers
// at the thinnest and thickest edge points. The text is Windows-1252; every
// line ends in LF CR (the receiving conversion expects that order).

struct CalcSheetSide
{
    int orderedDiameter = 0; // mm; 0 prints and draws 99
    double sphere = 0;       // dpt
    double cylinder = 0;     // dpt
    int axis = 0;            // degrees
    double addition = 0;     // dpt
    double PD = 0;           // mm from the bridge centre
    double H = 0;            // mm above the lower boxing line
    double centreThickness = 0; // ordered, mm
    double edgeThickness = 0;   // ordered, mm
    ShapeTable shape;       // points 0 to 360 are drawn; no shape: no point with a radius
};

struct CalcSheetInput
{
    QString title;
    QString commission;
    QString product;
    double A = 0;   // boxing width, mm
    double B = 0;   // boxing height, mm
    double DBL = 0; // bridge, mm
    CalcSheetSide right;
    CalcSheetSide left;
    bool elliptical = false;
    QString resultXml; // the calculation result (TQCalcResult)
    int mirror = 1;    // -1: the sides are drawn swapped
    bool optimised = false;
    // The sheet of the calculation control: the curve line shows back and
    // front curve, the PD and minimal-diameter labels are one blank longer
    // and the thickness texts go untrimmed.
    bool controlVariant = false;
};

// The sheet. Throws CalcResultError (CalcResult.h) when the result holds
// elements where a value is expected; any other unreadable result gives a
// sheet without the result's values.
QByteArray CalcResultToPostScript(const CalcSheetInput &input);

// A text for a string of the sheet's German fonts: backslash and both
// parentheses escaped, umlauts, ß, ø, æ, š and Š as octal codes.
QString PSEscapeText(const QString &text);
// The text, then LF and CR.
void AppendPSLine(QByteArray &ps, const QString &line);
// A grey filled circle of the given radius with a cross over it; the
// numbers are texts as they go into the sheet.
void DrawPointMarker(QByteArray &ps, const QString &x, const QString &y, const QString &size);
// The prolog (ellipse and re-encoding procedures, German fonts) and the
// page set-up with its frame, with the creator named in the header comment.
void AppendPSPrologAndPage(QByteArray &ps, const QString &creator);
