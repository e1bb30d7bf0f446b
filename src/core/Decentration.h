#pragma once

#include <QList>
#include <QString>

class DbConnection;

// Decentration data of a lens code: how far the lens is moved against the
// frame's box centre, in mm.
struct DecentrationsRecord
{
    QString Glascode;
    QString DM;         // a diameter (at most 4 characters); empty matches every diameter
    double dx = 0;      // horizontal
    double dy = 0;      // vertical
    QString PDtype;     // "N" near, "F" far
    double DiffCross = 0;
};

namespace Init {

// From index 0; the size is the count of the entries in use.
extern QList<DecentrationsRecord> DecentrationTable;

} // namespace Init

// Refills the decentration table from the distinct lens geometries of the
// lens catalogue (LENSGEO), one entry per row in query order, DM empty.
// Lenses with a near part (BREITE_NAH not 0) are centred on the near part
// ("N"); the others on the far point ("F"), vertically on the fitting cross
// for the brand configurations BRAVIK and NORVA. When LENSGEO has no row the
// table keeps its entries. Throws DbError.
void LoadDecentrationTable(DbConnection &lensCatalogue);

// dx and dy of the last entry with the code whose DM equals the diameter or
// is empty; 0 and 0 when there is none.
void FindDecentration(const QString &Glascode, const QString &Diameter, double &dx, double &dy);
