#pragma once

#include "ControlNames.h"
#include "ControlStore.h"

#include <QList>
#include <QString>

// Every named control of the order-entry form, in the order the form lays
// them out. The state gets one entry per row; the form one widget per row,
// named as the row. The area tells the form where an entry lies inside its
// parent ("header", "bottom", "lensR", "lensL", "between", ...); it is no
// control of its own.
struct ControlSpec
{
    QString name;
    ControlKind kind;
    QString parent;
    QString designText;
    QString area;
    QString rangeText = {}; // the range shown beside an individual-parameter field
    int maxLength = 0;      // what the operator may type, 0 for no limit
};

namespace FormInventory {

const QList<ControlSpec> &Controls();
// Adds every control to the store, hidden where the form starts hidden.
void AddTo(ControlStore &store);
// The labels and buttons that carry only a text so far (FormCaptionControls.cpp).
void AddCaptionControls(QList<ControlSpec> &controls);

// The page control of the form and its five pages.
inline const QString Pager = QStringLiteral("AdvOfficePager1");
inline const QString PGKBFrame = QStringLiteral("PGKBFrame");
inline const QString PGLens = QStringLiteral("PGLens");
inline const QString PGTracing = QStringLiteral("PGTracing");
inline const QString PGCalculation = QStringLiteral("PGCalculation");
inline const QString PGStock = QStringLiteral("PGStock");

// Per side, the lens-page stems in layout order ("Glascode" -> RGlascode).
const QStringList &LensStems();
// Drill-hole fields of one hole and side: DP1_R_X, DP1_R_Y, DP1_R_X1, DP1_R_Y1, DP1_R_DM.
QStringList DrillFields(int hole, Side side);

} // namespace FormInventory
