#pragma once

#include "ShapeTypes.h"

#include <QByteArray>
#include <QImage>
#include <QString>
#include <QStringList>

class FrameStore;

// The supplier's standard shapes: the pure shapes ("CALC") of the supplier
// frame file, their list lines, the PD and height presets, the drawing and
// the take-over scaled to the entered box.

// One line per pure shape: framename | framemodel | comment | and the item's
// position among all items, five digits.
QStringList SupplierShapeLines(const FrameStore &store);
// The position at the end of a list line.
int SupplierShapePosition(const QString &line);

struct ShapePresets
{
    double R_PD = 0, L_PD = 0, R_H = 0, L_H = 0;
};
// The presets for a chosen shape: half the box width plus half the bridge,
// and half the box height; with noPdAuto the current presets stay.
ShapePresets SupplierShapePresets(double boxA, double boxB, double steg, bool noPdAuto, const ShapePresets &current);

// Pixels per mm at a zoom position: 2.5 at 5, 2 at 4, 0 at 0.
double SupplierShapeScale(int zoom);

// Draws both sides of the stored record (storage form) into the image,
// which is filled white first: each side about its own centre, the sides a
// box width and a bridge apart. Without a record only the white fill.
void DrawSupplierShape(QImage &image, const QString &storage, double boxA, double boxB, double bridge, int zoom);

struct SupplierShapeTakeOver
{
    QString error; // empty: taken over
    ShapeTable Shape_R = MakeShapeTable(1001), Shape_L = MakeShapeTable(1001);
};
// Both sides decoded from the record at 360 points and scaled from the
// stored box to the entered one. A box of 0 (stored or entered) cannot be
// scaled: an error, and the tables stay empty.
SupplierShapeTakeOver TakeOverSupplierShape(
    const QString &storage, double storedA, double storedB, double enteredA, double enteredB);
