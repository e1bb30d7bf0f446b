#pragma once

#include "CalcShapes.h"

#include <QString>
#include <QStringList>

#include <array>

// The calculation request of the calculation control (root TQCalcRequest)
// from the control's inputs, with the boxing step that writes back into
// the inputs.
namespace calcandtrace {

struct CalcSideInputs
{
    QString commercialCode; // a side is calculated only when it is not empty
    QString diameter;
    double sphere = 0;
    double cylinder = 0;
    int axis = 0;
    double addition = 0;
    double prism1Power = 0;
    int prism1Axis = 0;
    double prism2Power = 0;
    int prism2Axis = 0;
    double basecurve = 0;
    double decentrationLength = 0;
    int decentrationDirection = 0;
    double edgeThickness = 0;
    double centerThickness = 0;
    double pd = 0;
    double h = 0;
    QString forceCalcSupplier;
    QString forceCalcCode;
    QString forceCalcDiameter;
    QString cribDiameter;
    std::array<QString, 6> options;
    int dia = 0; // ordered diameter in whole mm, from the diameter texts
    const CalcSideShape *shape = nullptr;
};

struct CalcRequestInputs
{
    CalcSideInputs right;
    CalcSideInputs left;
    int elliptical = 0;
    int optimized = 0;
    double geoDecX = 0;
    double geoDecY = 0;
    double boxingA = 0;
    double boxingB = 0;
    double boxingDBL = 0;
};

// The request as XML text (two blanks of indentation a level). Runs the
// boxing step of each calculated side, right first, and leaves its results
// in the inputs (boxing values, and the PD and height that were 0).
QString BuildCalcRequest(CalcRequestInputs &inputs);

// A real as the request writes it: two decimals, a point, no blanks.
QString RequestNumber(double value);

} // namespace calcandtrace
