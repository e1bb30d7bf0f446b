#pragma once

#include "ShapeTypes.h"

#include <QHash>
#include <QString>

// What the frame page's shape dialogs are given and give back (see
// OrderEntryDialogs). Drill-hole edits and slot switches go by the order
// entry's control names ("DP1_R_X", "FR1").

// The frame database: Modus 1 chooses a frame for the order, 2 saves the
// order's shape as a new frame.
struct FrameDBRequest
{
    int Modus = 1;
    bool ForKomplettbrille = false;
    QString FrameMaterial;
    bool FrameMaterialEnabled = true;
    // set: the frame-name box gets CBFassungsname; unset: it keeps its text
    bool setFassungsname = false;
    QString CBFassungsname;
    bool CBFassungsnameEnabled = true;
    // Modus 2: the shape to save
    QString ShapeDataOMA, ShapeData, Boxing_A, Boxing_B, Steg;
    QHash<QString, QString> drillEdits;
    QHash<QString, bool> slotSwitches;
};

struct FrameDBResult
{
    bool accepted = false;
    QString ShapeDataOMA; // storage form
    QString ShapeData;    // 128-radius text
    QString Boxing_A, Boxing_B, Steg;
    QString FrameMaterial;
    QString Fassungsname;
    bool DrillGrooved = false;
    QHash<QString, QString> drillEdits;
    QHash<QString, bool> slotSwitches;
};

// A shape of the supplier's standard shapes or drawn on the digitizer: the
// points of both sides (radius mm, angle degrees) scaled to the box.
struct DrawnShapeResult
{
    bool accepted = false;
    bool hasShape = false;
    ShapeTable Shape_R = MakeShapeTable(1001), Shape_L = MakeShapeTable(1001);
    double Boxing_A = 0, Boxing_B = 0, Boxing_Steg = 0;
    double R_PD = 0, L_PD = 0, R_H = 0, L_H = 0;
    QString ShapeName; // the standard shape's frame name
};

// A shape file of another system: empty ShapeDataOMA when nothing was imported.
struct ImportShapeResult
{
    QString ShapeDataOMA; // storage form
    double BoxingA = 0, BoxingB = 0, Stegbreite = 0;
    bool HasHoles = false;
    DrillHoleTable R_Drillholes{}, L_Drillholes{};
    int OMA_FTyp = 0, OMA_ETyp = 0;
};

struct ShapeModiRequest
{
    QString ShapeDataOMA;
    double BoxingA = 0, BoxingB = 0;
};

// SizingMode 1 all directions, 2 by middle, 3 by maximal size, 4 and 5 the
// modes that move no drill hole.
struct ShapeModiResult
{
    bool accepted = false;
    QString ShapeDataOMA;
    double BoxingA = 0, BoxingB = 0;
    int SizingMode = 0;
    double NewSizeUpper = 0, NewSizeLower = 0, NewSizeNasahl = 0, NewSizeTemporal = 0;
};
