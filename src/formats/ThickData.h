#pragma once

#include <QChar>
#include <QList>

// A thickness at a point of a lens, seen from its optical centre.
struct TThickData
{
    double Value = 0;  // thickness, mm
    qint32 angle = 0;  // degrees
    double radius = 0; // mm from the optical centre
};

// One item of the thickness grid of a calculation result: the lens
// thickness at a point of the circle of the given diameter around the
// optical centre is Depth2 - Depth1.
struct TThickGridItem
{
    QChar Side = u' '; // 'R' or 'L'
    qint32 Angle = 0;    // degrees, multiples of 10
    qint32 Diameter = 0; // mm, multiples of 5
    double Depth1 = 0;
    double Depth2 = 0;
};

// The grid items of both lenses in document order, right lens first.
using TThickGrid = QList<TThickGridItem>;

