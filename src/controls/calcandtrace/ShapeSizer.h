#pragma once

#include "ShapeSizing.h"

#include <QString>

// The shape sizer's recomputation: the given record and box, the amounts
// the operator chose on the active page, and what they give.
namespace calcandtrace {

enum class SizerPage { AllDirections = 0, ByMiddle = 1, ByMaxSize = 2, BoxValues = 3, Rotate = 4 };

struct SizerAmounts
{
    double all = 0;
    // by middle of the shape
    double upper = 0, lower = 0, nasal = 0, temporal = 0;
    // by maximal size
    double upper2 = 0, lower2 = 0, nasal2 = 0, temporal2 = 0;
    double rotate = 0; // degrees
};

struct SizerResult
{
    int mode = 0; // 0 none, 1 all directions, 2 by middle, 3 by maximal size, 4 by box, 5 turned
    double newUpper = 0, newLower = 0, newNasal = 0, newTemporal = 0;
    QString recordNew; // storage form; empty without a given record
    double boxingANew = 0;
    double boxingBNew = 0;
    ShapeExtremes right;
    ShapeExtremes left;
    bool radiusAtOrBelowZero = false; // some point of the changed shape has no length left
};

// boxANew, boxBNew: the new box of the box-values page (already clamped).
SizerResult SizeShape(const QString &record, double boxingA, double boxingB, const SizerAmounts &amounts,
                      SizerPage page, double boxANew, double boxBNew);

// The box-values page's limits: width 30 to 60, height 15 to 50 mm.
double ClampSizerWidth(double width);
double ClampSizerHeight(double height);

} // namespace calcandtrace
