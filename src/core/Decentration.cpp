/*
 * Keeps the lens geometries of the catalogue in one global list and answers lookups from it
 * without touching the database. LoadDecentrationTable() has to run first, as FindDecentration()
 * gives 0 and 0 on an empty list. The new list is built aside and assigned at the end, so an
 * exception while reading leaves the old entries in place.
 */
#include "Decentration.h"

#include "DbConnection.h"
#include "FieldReaders.h"
#include "Init.h"

#include <QSqlQuery>

using namespace Qt::StringLiterals;

namespace Init {

QList<DecentrationsRecord> DecentrationTable;

} // namespace Init

void LoadDecentrationTable(DbConnection &lensCatalogue)
{
    QSqlQuery query = lensCatalogue.exec(
        u"select distinct codegrundglas,abst_vert_fern, abst_vert_z_fern, abst_hori_fern, breite_nah, "
        u"abst_vert_kante, abst_hori_kante, zentriermodus  from LENSGEO"_s);
    const bool fittingCross = Init::ConfigName == u"BRAVIK"_s || Init::ConfigName == u"NORVA"_s;
    // the columns found by name once, not for each value of each row
    const int code = FieldIndex(query, u"codegrundglas"_s);
    const int nearWidth = FieldIndex(query, u"breite_nah"_s);
    const int horizontalEdge = FieldIndex(query, u"abst_hori_kante"_s);
    const int verticalEdge = FieldIndex(query, u"abst_vert_kante"_s);
    const int horizontalFar = FieldIndex(query, u"abst_hori_fern"_s);
    const int verticalFar = FieldIndex(query, u"abst_vert_fern"_s);
    const int verticalCrossFar = FieldIndex(query, u"abst_vert_z_fern"_s);
    QList<DecentrationsRecord> table;
    while (query.next()) {
        // LENSGEO holds hundredths of a millimetre: 250 becomes 2.5.
        const auto mm = [&](int column) { return FieldAsIntAt(query, column) / 100.0; };
        DecentrationsRecord entry;
        // FindDecentration() compares the whole code, so a caller's code longer than six
        // characters finds nothing.
        entry.Glascode = FieldAsTextAt(query, code).left(6);
        if (FieldAsIntAt(query, nearWidth) != 0) {
            entry.dx = -mm(horizontalEdge);
            entry.dy = mm(verticalEdge);
            entry.PDtype = u"N"_s;
        } else {
            entry.dx = -mm(horizontalFar);
            entry.PDtype = u"F"_s;
            if (fittingCross) {
                entry.dy = -mm(verticalCrossFar);
                // With 400 in abst_vert_fern and 150 in abst_vert_z_fern, dy is -1.5 and DiffCross
                // 2.5. Other entries keep DiffCross at 0.
                entry.DiffCross = mm(verticalFar) - mm(verticalCrossFar);
            } else {
                entry.dy = -mm(verticalFar);
            }
        }
        table.append(entry);
    }
    if (!table.isEmpty())
        Init::DecentrationTable = table;
}

void FindDecentration(const QString &Glascode, const QString &Diameter, double &dx, double &dy)
{
    dx = 0;
    dy = 0;
    // Runs to the end without a break, so a later matching entry overwrites an earlier one.
    for (const DecentrationsRecord &entry : std::as_const(Init::DecentrationTable)) {
        if (entry.Glascode == Glascode && (entry.DM.isEmpty() || entry.DM == Diameter)) {
            dx = entry.dx;
            dy = entry.dy;
        }
    }
}
