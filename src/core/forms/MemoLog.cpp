/*
 * Small helpers for a dialog's progress memo and for filling a paint area.
 */
#include "MemoLog.h"

#include "Log.h"

#include <QPaintDevice>
#include <QPainter>
#include <QPlainTextEdit>

void AddTimestampedMemoLine(const QString &text, QPlainTextEdit *memo)
{
    if (memo)
        memo->appendPlainText(TimestampedMemoText(text));
}

void FillCanvas(QPainter &painter, const QColor &colour)
{
    // The clip bounds are fractional, and toAlignedRect rounds them outwards so that no edge pixel
    // is left out: 0.4 to 10.2 becomes 0 to 11.
    const QRect area = painter.hasClipping() ? painter.clipBoundingRect().toAlignedRect()
                                             : QRect(QPoint(0, 0), QSize(painter.device()->width(), painter.device()->height()));
    painter.fillRect(area, QBrush(colour, Qt::SolidPattern));
}
