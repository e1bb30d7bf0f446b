#pragma once

#include "ShapeTypes.h"

#include <QByteArray>
#include <QList>

#include <cmath>
#include <vector>

// Small helpers of the shape-record tests.

inline QByteArray Bytes(std::initializer_list<int> values)
{
    QByteArray out;
    for (int v : values)
        out.append(char(v));
    return out;
}

inline ShapeTable CircleTable(double radius, int points)
{
    ShapeTable table;
    for (int i = 0; i < points; ++i)
        table.push_back({ radius, 360.0 * i / points });
    return table;
}

// A non-symmetric outline: wider on the right than on the left.
inline double EggRadius(double angleDeg)
{
    const double t = angleDeg * M_PI / 180.0;
    return 24.0 + 3.0 * std::cos(t) + 1.5 * std::sin(2 * t);
}

inline ShapeTable EggTable(int points)
{
    ShapeTable table;
    for (int i = 0; i < points; ++i) {
        const double a = 360.0 * i / points;
        table.push_back({ std::round(EggRadius(a) * 100.0) / 100.0, a });
    }
    return table;
}

// Lines of a plain record split at CR.
inline QList<QByteArray> RecordLines(const QByteArray &record)
{
    return record.split('\r');
}

// The radii (1/100 mm) of the first binary-differential R= line after the
// TRCFMT line of the side.
std::vector<int> DecodedSideRadii(const QByteArray &plainRecord, char side);
