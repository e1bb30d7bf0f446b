#pragma once

#include "OrderList.h"

#include <QString>

#include <functional>
#include <optional>

// The colour of the status text of a row.
enum class StatusColour { Lime, Grey, Black, Red };

// What one row panel of the order list shows: the text of every display
// (named as the panel's controls) and which pictures are visible.
struct OrderRowDisplay
{
    QString DBAuftragNr, DBKommNr, DBKommText, DBEndKundenname, DBDatum, DBBemerkung, DBStatus, DBTANCode,
        DBLieferdatum, DBLiefStatus, DBLieferkunde;
    QString DBRGlasbez, DBRDurchm, DBRSphaere, DBRZylinder, DBRAchse, DBRAddition, DBRZusaetze, DBRFarbCap,
        DBRSpez;
    QString DBLGlasbez, DBLDurchm, DBLSphaere, DBLZylinder, DBLAchse, DBLAddition, DBLZusaetze, DBLFarbCap,
        DBLSpez;
    // No value: the status display keeps the colour of the row painted
    // before (a code the list does not know).
    std::optional<StatusColour> statusColour;
    bool ImgCF = false;
    bool ImgShapeWRE = false;
    bool ImgShapeWORE = false;
    bool ImageStock = false;
    bool ImgDigitizedShape = false;
    bool ImgCalc = false;
    bool Image1 = false;
};

// What the painting needs besides the row.
struct OrderRowContext
{
    // The translation lookup (GetTranslation in the program).
    std::function<QString(const QString &key)> translate;
    // The brand section's Kundengruppencode, in upper case, is "KOLBRANT".
    bool kolbrant = false;
};

// The display text of a status code: "O", "S", "X", "P" and "D" give the
// translations of MAIN_STATO ... MAIN_STATD, any other code the empty text.
QString ShowStat(const QString &statusCode, const std::function<QString(const QString &)> &translate);

// The panel of one order row.
OrderRowDisplay PaintOrderRow(const OrderListRow &row, const OrderRowContext &context);

// A number of the row as the list writes it: the locale's decimal
// separator, no more digits than the value has ("2,5", "3").
QString RowNumberText(const QString &value);
// Whether a lens line is a piece-count line: its edge thickness is 99.99.
bool IsPieceCountValue(const QString &edgeThickness);
