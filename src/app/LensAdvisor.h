#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class DbConnection;

// The lens advisor's rules, without its window: which catalogue ranges
// cover a prescription, which products they belong to after the filters,
// the range lines and properties of a product and the prices of a diameter.
// Only the catalogue's standard ranges (LENSRANGE) count.
namespace LensAdvisor {

// One eye of the search: ticked or not, the three prescription texts.
struct Eye
{
    bool on = false;
    QString sphere, cylinder, addition;
};

// One range row of the last search (dioptres).
struct Range
{
    QString key; // lens code (six characters) + diameter (four)
    double sphFrom = 0, sphTo = 0, cylFrom = 0, cylTo = 0, addFrom = 0, addTo = 0;
    QString code() const { return key.left(6).trimmed(); }
    QString diameter() const { return key.mid(6, 4).trimmed(); }
};

// A power as the advisor's fields show it after leaving them: width 5,
// two decimals, "." (" 1.50", "-2.00").
QString FormatPower(const QString &text);

// The values an eye is searched with, in hundredths of a dioptre: the
// prescription in plus-cylinder form; the sphere searched is the sphere when
// it is below 0, else sphere plus cylinder.
struct SearchValues
{
    double sphere = 0, cylinder = 0, addition = 0;
};
SearchValues SearchValuesOf(const Eye &eye, int axis);

// The range rows covering every ticked eye (and at least the minimum
// diameter, compared as text), by code and diameter. The list has no limit.
QList<Range> FindRanges(DbConnection &catalogue, const Eye &right, const Eye &left, const QString &minimumDiameter);

// The filters: material 0 none, 1 mineral, 2 plastic; kind -1 none, 0 to
// 3; index "" none, else as offered ("1.6000").
struct Filters
{
    int material = 0;
    int kind = -1;
    QString index;
};
// "name (code)" of each lens type with a range of the search that passes
// the filters, by name, each once.
QStringList ProductLines(DbConnection &catalogue, const QList<Range> &ranges, const Filters &filters);
// The lens code of such a line: the six characters before its ")".
QString CodeOfLine(const QString &line);

using Translate = std::function<QString(const QString &)>;
// The diameters of a product with their ranges, one line each.
QStringList RangeLines(const QList<Range> &ranges, const QString &code, const Translate &tr);

// The refractive indices of the material's lens types ("1.6000").
QStringList Indices(DbConnection &catalogue, int material);

// What the advisor shows of a product. A value outside the known codes
// gives the empty text, never the previous product's.
struct Properties
{
    QString glastyp, material, brechungsindex, spezGewicht, oberflaeche, farbe;
};
Properties PropertiesOf(DbConnection &catalogue, const QString &code, const Translate &tr);

// Purchase and retail price of the eye's price group for the product and
// diameter ("    0.00" without a price row).
struct Prices
{
    QString ek, vk;
};
Prices PricesOf(DbConnection &catalogue, const QString &code, const QString &diameter, const Eye &eye);

} // namespace LensAdvisor
