#pragma once

#include "RadiusBytes.h"
#include "ShapeStorage.h"

#include <QByteArray>
#include <QImage>
#include <QString>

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

// How many pixels of the image have the colour.
inline int PixelsOfColour(const QImage &image, QRgb colour)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            n += image.pixel(x, y) == colour;
    return n;
}
