#pragma once

#include "OrderEntryDialogs.h"

#include <QString>

#include <array>
#include <functional>

class ControlStore;
class DbConnection;
class OrderEntry;

// One lens line as the pricing reads it: the form's texts after the
// prescription exits have given sphere and cylinder their sign.
struct PriceSideInput
{
    QString lensCode {}; // its first six characters are the product code
    QString diameter {}; // the picked diameter where the field says "opt"
    QString sphere {};
    QString cylinder {};
    std::array<QString, 6> options {};
    QString colour {}; // "name [code]"
};

struct PriceInput
{
    PriceSideInput right, left;
    QString sf6Id {};             // complete-frame data set; empty for the lens catalogue
    bool purchasePrices = true;   // PREIS1, else PREIS2
    double bonusPercent = 0;      // MAIN/BONUS
    bool catalogueCurrency = true; // HEAD's currency text, else the locale's symbol
    bool completeFrameRow = false; // the complete-frame offer is priced with the lenses
    QString completeFramePrice = QStringLiteral("0");
};

// The price of an item in hundredths, divided by 100 (200 for a balancing
// lens), less the bonus, rounded to two decimals with halves to the even
// digit, computed in extended precision.
double RoundedItemPrice(double hundredths, int divisor, double bonusRate);
// An amount in the locale's general number format: the shortest text of up
// to 15 significant digits with its decimal separator, no grouping.
QString GeneralAmount(double value);

// The price dialog's texts for the two lens lines. The lens catalogue
// tables are read on `catalogue` (the complete-frame catalogue while the
// order uses a data set), the lens prices on `lensPrices`. Every value of
// the form is bound as a parameter. A failing statement throws DbError.
PriceDialogTexts PriceTexts(const PriceInput &input, DbConnection &catalogue, DbConnection &lensPrices,
                            const std::function<QString(const QString &key)> &translate);

// The price button of the order entry: the complete-frame offer, the
// prescription normalised, both lines checked against the catalogue, then
// the prices shown in the price dialog. Changes no stored data.
class PriceInformation
{
public:
    explicit PriceInformation(OrderEntry &entry);

    void PreisAuskunftClick();

private:
    PriceSideInput sideOf(bool right, const QString &pickedDiameter) const;

    OrderEntry &m_entry;
    ControlStore &m_c;
};
