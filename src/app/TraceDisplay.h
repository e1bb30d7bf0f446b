#pragma once

#include <QString>
#include <QVariant>

// The shape display of the order quick view (the trace-display control).
// Properties by their names: TracerBinary, BoxingDBL, Zoom, GeoDec_X,
// GeoDec_Y, R_Show, L_Show, R_PD, L_PD, R_H, L_H, R_orderdia, L_orderdia,
// FlipSides.
class TraceDisplay
{
public:
    virtual ~TraceDisplay() = default;

    virtual void setProperty(const QString &name, const QVariant &value) = 0;
    virtual QVariant property(const QString &name) const = 0;
    virtual void DrawShape() = 0;
    // Holes 1 to 5 a side are kept for the next DrawShape; others ignored.
    virtual void SetDrillhole(const QString &side, int hole, double posX, double posY, double dia, double toPosX,
                              double toPosY) = 0;
};
