#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

#include <array>

// The picture of a frame of the frame database: both lens outlines side by
// side around the bridge, at the zoom of the dialog's slider, with the drill
// holes and slots of both sides. A pure function of its inputs; the dialog
// only shows the image.

inline constexpr int FrameImageWidth = 636;
inline constexpr int FrameImageHeight = 306;

// One row of the drill grid as its texts.
struct FrameDrillRow
{
    QString x, y, dm, x1, y1;
};

struct FrameDrawingInput
{
    QString boxingA;        // box width, mm
    QString boxingB;        // box height, mm (not needed for the picture)
    QString steg;           // bridge, mm
    QString shapeData;      // the 128-radius shape text
    QString shapeDataOma;   // the OMA record in the storage form
    int zoom = 5;           // slider position 0 to 10
    // holes 1 to 6 of the right side, then holes 1 to 6 of the left side
    std::array<FrameDrillRow, 12> drill;
};

// Pixels per millimetre at a slider position: 0 at 0, 2.5 at 5, 5 at 10.
double FrameDrawingScale(int zoom);

// The box centres of the two sides in the image.
struct FrameSideCentres
{
    int xR, yR, xL, yL;
};
FrameSideCentres FrameDrawingCentres(double boxWidth, double bridge, double scale);

QImage Rechnen(const FrameDrawingInput &input);
