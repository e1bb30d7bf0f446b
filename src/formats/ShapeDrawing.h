#pragma once

#include "ShapeTypes.h"

#include <QByteArray>
#include <QImage>

// Draws both shapes of a tracer record true to scale (s pixels per mm) side
// by side about their box centres: the right lens in the right half, the left
// in the left half, the bridge between the two boxes. On white: a dotted
// cross through the middle, the letters R and L, the traced outlines in lime,
// a missing shown side as the mirror image of the other in blue, the box
// centres, the first five drill holes of each shown side in red and, with
// showBoxes, the dotted boxes. An empty record gives a white picture. The
// record may hold ASCII (TRCFMT 1) or binary sides; lines end with CR.
void DrawTracerShapes(QImage &image, const QByteArray &record, const DrillHoleTable &rightHoles,
    const DrillHoleTable &leftHoles, bool showRight, bool showLeft, double A, double B, double DBL, double s,
    bool showBoxes);
