/*
 * Cuts the shape text into four-character groups and turns them into millimetres, groups 0 to 2
 * for the box and bridge and groups 3 to 130 for the radii.
 */
#include "Shape128Text.h"

#include <QByteArray>

#include <algorithm>

int Shape128Group(QByteArrayView text, int index)
{
    const qsizetype start = qsizetype(index) * 4;
    if (index < 0 || start >= text.size())
        return 0;
    // a group with any other character than digits and a sign is unreadable
    bool ok = false;
    // A last group that is cut short is still read from the characters it has.
    const int value = text.sliced(start, std::min<qsizetype>(4, text.size() - start)).toByteArray().trimmed().toInt(&ok);
    return ok ? value : 0;
}

Shape128 ReadShape128(QByteArrayView text)
{
    Shape128 shape;
    shape.boxWidth = Shape128Group(text, 0) / 100.0;
    shape.boxHeight = Shape128Group(text, 1) / 100.0;
    shape.bridge = Shape128Group(text, 2) / 100.0;
    for (int k = 0; k < Shape128Radii; ++k)
        shape.radii[k] = Shape128Group(text, 3 + k) / 100.0;
    return shape;
}
