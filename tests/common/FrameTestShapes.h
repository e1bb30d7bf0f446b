#pragma once

#include "OmaBuilders.h"
#include "RadiusBytes.h"
#include "ShapeStorage.h"

#include <QByteArray>
#include <QImage>
#include <QString>

#include <cmath>
#include <numbers>
#include <vector>

// A tracer record in storage form whose right and left sides are circles of
// the radius, n radii each, with further record lines behind them.
inline QString CircleRecordStorage(double radiusMm, int n = 400, const QByteArray &moreLines = {})
{
    const std::vector<double> radii(size_t(n), radiusMm);
    QByteArray record;
    for (char side : {'R', 'L'})
        record += QByteArray("TRCFMT=3;") + QByteArray::number(n) + ";E;" + side + ";F\rR="
                  + EncodeDifferentialData(radii) + "\r";
    return QString::fromLatin1(ScrambleToHex(record + moreLines));
}

// A tracer record in storage form whose sides are the same oval of 360
// radii between 21 and 27 mm (two bulges a turn), as the OMA builder writes
// it.
inline QString OvalRecordStorage()
{
    ShapeTable right = MakeShapeTable(360), left = MakeShapeTable(360);
    for (int i = 0; i < 360; ++i)
        right[i] = left[i] = {24.0 + 3.0 * std::cos(2 * i * std::numbers::pi / 180.0), double(i)};
    return QString::fromLatin1(ScrambleToHex(BuildOmaRecord(right, left).record));
}

// How many pixels of the image have the colour.
inline int PixelsOfColour(const QImage &image, QRgb colour)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            n += image.pixel(x, y) == colour;
    return n;
}

// An ellipse of box 2a by 2b: its radius in mm at the angle in degrees.
inline double EllipseRadius(double a, double b, double degrees)
{
    const double t = degrees * std::numbers::pi / 180.0;
    return a * b / std::hypot(b * std::cos(t), a * std::sin(t));
}

// The radius string of a shape-file job for that ellipse with n points:
// four hex digits of the first radius, then a signed byte per step, all in
// 1/100 mm.
inline QString EllipseRadiusString(int n, double a, double b)
{
    int previous = int(std::lround(EllipseRadius(a, b, 0) * 100));
    QString hex = QStringLiteral("%1").arg(previous, 4, 16, QChar(u'0')).toUpper();
    for (int i = 1; i < n; ++i) {
        const int r = int(std::lround(EllipseRadius(a, b, 360.0 * i / n) * 100));
        hex += QStringLiteral("%1").arg((r - previous) & 0xFF, 2, 16, QChar(u'0')).toUpper();
        previous = r;
    }
    return hex;
}
