#pragma once

#include <QList>
#include <QString>

class ControlStore;
class DbConnection;
class OrderEntry;
struct OrderEntryState;

// The grid of the stock page: 113 spheres (+14.00 down to -14.00) by 17
// cylinders (0 to 4.00), row 0 and column 0 hold the texts.
namespace StockGridShape {
constexpr int Rows = 114;
constexpr int Columns = 18;
constexpr int MaxRanges = 100;
// Sphere of a data row and cylinder of a data column in hundredths of a
// dioptre (the cylinder negative in the minus notation).
constexpr int sphereOf(int row) { return 1400 - (row - 1) * 25; }
constexpr int cylinderOf(int column, bool plus) { return (plus ? 1 : -1) * (column - 1) * 25; }
QString sphereText(int row);
QString cylinderText(int column, bool plus);
} // namespace StockGridShape

// One delivery range of a stock lens with its sphere limits in order
// (the lower limit with its factor below the upper one), in hundredths.
struct StockRange
{
    int upper = 0, upperFactor = 0;
    int lower = 0, lowerFactor = 0;
    int cylinderFrom = 0, cylinderTo = 0;
};

// The delivery ranges of a lens code and diameter, at most the first 100
// in delivery order, limited to the data set when one is given.
QList<StockRange> ReadStockRanges(DbConnection &catalogue, const QString &code, const QString &diameter,
                                  const QString &sf6Id = {});
// Whether a cell of the sphere and cylinder (hundredths, either cylinder
// sign: a minus cylinder is turned into plus notation first) lies in one of
// the ranges, limits included.
bool InStockRange(const QList<StockRange> &ranges, int sphere, int cylinder);

// The stock page: lens by name or code, diameter and colour lists, the
// grid drawn from the lens's delivery ranges, quantities by double click
// and their total.
class StockGrid
{
public:
    explicit StockGrid(OrderEntry &entry);

    void SGlascodeExit();
    void SGlasCExit();
    void SFarbcodeEnter();
    void SFarbcodeExit();
    void DrawStockGrid();
    void AdvStringGrid1DblClickCell();
    void BTShowStockPiecesClick();

    // The sum of every data cell read as a whole number.
    int totalPieces() const;

    // The order row of one cell: sphere and cylinder in dioptres as the
    // cell's row and column show them, and the number of pieces. A new
    // order or a copy gets a new row under the next order number (part of
    // the caller's transaction when one is open on the orders connection),
    // any other mode rewrites the open row. Returns the row's number, 0
    // when no lens code or diameter is set. Throws DbError.
    int SaveorderStock(double Sph, double Cyl, int pcs);

    enum class SaveResult { NothingToSave, Refused, Failed, Saved };
    // Every data cell with a quantity, row by row and left to right, as
    // one order row each, all in one transaction. Empty cells, 0 and text
    // that is no number are skipped; a negative quantity refuses the whole
    // save with a message naming its cell. Only after the commit are the
    // saved cells emptied, MAIN/AUFTRAGSNR set and the rows logged; a
    // failure stores nothing and keeps every quantity.
    SaveResult SaveStockGrid();

private:
    // The hourglass while a step reads or writes, the default cursor after.
    struct Hourglass
    {
        explicit Hourglass(const OrderEntry &entry);
        ~Hourglass();
        const OrderEntry &entry;
    };

    DbConnection &catalogue() const;
    QString dataSetFilter(const QString &table) const;
    void fillColours(bool withCombinations);

    OrderEntry &m_entry;
    OrderEntryState &m_state;
    ControlStore &m_c;
};
