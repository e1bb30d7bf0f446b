#pragma once

#include "FieldReaders.h"

#include <QString>

#include <array>

class QSqlQuery;

// One lens line of an order as the catalogue check (CheckOrder) reads it:
// one side of a pair. Texts as the operator typed or the row stores them;
// the check reads numbers itself.
//
// The three callers fill it so:
//
// | field                  | checks before saving    | price information       | sending run (stored row)        |
// |------------------------|-------------------------|-------------------------|---------------------------------|
// | lens line              | the side's form fields  | the side's form fields  | the side's columns, the colour  |
// |                        |                         |                         | as "[" + RFARBCODE + "]"        |
// | diameter               | the diameter field      | the diameter field      | RDURCHM, RDURCHM2 when RDURCHM  |
// |                        |                         |                         | is "opt"                        |
// | honourSupplierSwitch   | true                    | true                    | false                           |
// | checkIndividualValues  | true                    | false (the values 0)    | true (the stored columns)       |
// | tan                    | the TAN field           | empty                   | TANCODE                         |
// | baseCurve              | the base-curve list's   | the same                | RKURVE / LKURVE                 |
// |                        | text when it is shown,  |                         |                                 |
// |                        | else the curve field    |                         |                                 |
// | framePupilDistance,    | the frame fields of     | 32 and 18               | PD_R, H_R / PD_L, H_L           |
// | fittingHeight          | the side                |                         |                                 |
// | thicknessOptimisation  | RMDM / LMDM             | RMDM / LMDM             | the stored diameter is "opt"    |
// | quiet                  | false                   | false                   | true                            |
//
// ForPriceInformation and OrderLineFromStoredColumns fill the columns of
// the last two callers that differ from the form's fields.
struct OrderLineInput
{
    QString lensCode {}; // its first six characters are the catalogue code
    QString diameter {}; // DURCHMESSER to check, or "opt"
    QString sphere {};
    QString cylinder {}; // either sign
    QString addition {};
    std::array<QString, 6> options {}; // option codes (CODESCHICHT)
    QString colour {}; // "name [code]"
    QString colourText {}; // free tint wish
    // When set, the supplier's Validierung = "NEIN" switches the check off.
    bool honourSupplierSwitch = true;
    bool checkIndividualValues = false;
    // Individual fitting values; -99 (inset and object distance -1) when not given.
    double inset = -1;
    double objectDistance = -1;
    double vertexDistance = -99;
    double pantoscopicTilt = -99;
    double wrapAngle = -99;
    double pupilDistance = -99;
    double progressionLength = -99;
    QString tan {};
    QString baseCurve {};
    // Pupil distance and fitting height of the frame (complete frame, mounting).
    double framePupilDistance = 0;
    double fittingHeight = 0;
    bool thicknessOptimisation = false;
    QString sf6Id {}; // complete-frame data set; empty for the lens catalogue
    bool quiet = false; // no log line at all
};

enum class OrderSide { Right, Left };

// The line of the price information made from the form's line: no
// individual values, no TAN, pupil distance 32 and height 18.
OrderLineInput ForPriceInformation(OrderLineInput line);

// The line of one side of a stored order row (AUFTRAEGE or ARCHIV, the
// query on its row or the row's values as read) as the sending run checks
// it. Numbers of FLOAT columns become the shortest text that reads back as
// the stored value at the column's precision, so a MySQL FLOAT gives
// "13.9", not "13.8999996".
OrderLineInput OrderLineFromStoredColumns(const FieldRow &row, OrderSide side);
