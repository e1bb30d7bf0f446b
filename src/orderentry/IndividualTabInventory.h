#pragma once

#include "ControlNames.h"

#include <QList>
#include <QString>

// The individual-parameter tabs of both eyes: page controls IndPC_R and
// IndPC_L, each with 26 sheets, the numbered sheets' fields and the seven
// rows of the free sheet 99. The form builds the sheets from this table and
// the state its entries; the lens choice, the checks, the loading and the
// saving look fields up here by parameter item.

// One field of a numbered sheet (right side; the left is the mirror).
struct IndividualField
{
    QString family;    // "HSA", "PD", "Inklination", "Wrap", "H", "Naehe", "Mitte", "Ferne", "GravAng"
    QString rangeText; // shown beside the field, "" for none
    QString item;      // the parameter item: HSA, INKL, WRAP, PD, PL, PPNAEHE, PPMITTE, PPFERNE, GRAVANG
    QString designText;
    QString checkBoxStem; // "CBObj" or "CBInset" on sheets 11, 19, 24, 29; else ""

    QString fieldName(Side side, int sheet) const;
    // The caption label beside the field ("" where a check box stands instead).
    QString labelName(Side side, int sheet) const;
    QString checkBoxName(Side side, int sheet) const;
};

struct IndividualSheet
{
    int number = 0;
    QList<IndividualField> fields;
    bool hasOrvexButton = true;
};

// One row of sheet 99.
struct Row99
{
    QString key;        // HSA, PD, VNW, PL, FSW, OBJ, INS
    int fieldType = 0;  // the catalogue's FELDTYP, the panel's tag
    QString dataDesign; // design text of the hidden option record
};

namespace IndividualTabs {

// Sheet numbers in the page controls' order: 1 to 8, 10 to 17, 19 to 21,
// 23 to 27, 29, 99.
const QList<int> &SheetNumbers();
// The numbered sheets (99 has rows instead of fields).
const QList<IndividualSheet> &Sheets();
const IndividualSheet *Sheet(int number);
const QList<Row99> &Rows99();

// The sheet an individual type shows: 1-8 the same, 9 and 10 sheet 10, 11
// and 28 sheet 11, 12-17, 19-21, 23-26, 29 the same, 99 sheet 99; 0 for
// none.
int SheetOfType(int indivTyp);

QString PageControlName(Side side);
QString OrvexButtonName(Side side, int sheet);

} // namespace IndividualTabs
