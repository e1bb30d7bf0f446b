/*
 * Zeroes the fixed-layout shape record, which reads as 0 in its integer and float fields alike,
 * and moves drill text in and out.
 */
#include "TraceShape.h"

#include <cstring>

void TraceShape::clear()
{
    std::memset(static_cast<void *>(this), 0, sizeof *this);
}

void TraceShape::setDrillText(const QByteArray &text)
{
    std::memset(drillText, 0, sizeof drillText);
    if (text.size() < DrillTextSize)
        std::memcpy(drillText, text.constData(), size_t(text.size()));
}

QByteArray TraceShape::drillTextBytes() const
{
    return QByteArray(drillText, qsizetype(strnlen(drillText, sizeof drillText)));
}
