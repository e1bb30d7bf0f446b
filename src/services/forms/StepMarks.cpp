/*
 * Paints a 22 by 22 pixel mark on a transparent ground: a filled disc without outline, then a
 * white tick or cross over it, so the disc has to be drawn before the pen is set for the strokes.
 */
#include "StepMarks.h"

#include <QPainter>
#include <QPolygonF>

QPixmap StepMarkPicture(bool ok)
{
    QPixmap picture(22, 22);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(ok ? QColor(0x2e, 0x9d, 0x3a) : QColor(0xd0, 0x2b, 0x2b));
    painter.drawEllipse(1, 1, 20, 20);
    painter.setPen(QPen(Qt::white, 2.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    if (ok) {
        painter.drawPolyline(QPolygonF({ QPointF(6, 11.5), QPointF(9.5, 15), QPointF(16, 7.5) }));
    } else {
        painter.drawLine(QPointF(7, 7), QPointF(15, 15));
        painter.drawLine(QPointF(15, 7), QPointF(7, 15));
    }
    return picture;
}
