#pragma once

#include <QChar>
#include <QString>

// The two eyes. Twin handlers are written once with a side; the names of
// their controls come from ControlName.
enum class Side { R, L };

inline QChar sideLetter(Side side)
{
    return side == Side::R ? QLatin1Char('R') : QLatin1Char('L');
}

inline Side otherSide(Side side)
{
    return side == Side::R ? Side::L : Side::R;
}

// The name of a side's control by the form's naming patterns:
//   prefix:  "R" + stem (+ tab)          RHSA3, RGlascode, RZu1
//   sheet:   "IndPCR_TS" + tab           IndPCR_TS11
//   suffix:  stem + tab + "_R"           CBObj11_R, LBPD2_R
//   row99:   stem + "_R_" + row + "_99"  ED_R_HSA_99
// A tab of 0 writes no number (the first individual tab's fields: RFerne).
// The few controls the form spells otherwise (LGRavAng7, LBPD4_r,
// LBProglen24_L) come out as the form spells them.
QString ControlName(Side side, const QString &stem, int tab = 0);
QString SuffixName(Side side, const QString &stem, int tab = 0);
QString SheetName(Side side, int tab);
QString Row99Name(Side side, const QString &stem, const QString &row);
