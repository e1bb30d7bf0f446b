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
    QList<DecentrationsRecord> table;
    while (query.next()) {
        const auto mm = [&](const QString &column) { return FieldAsInt(query, column) / 100.0; };
        DecentrationsRecord entry;
        entry.Glascode = FieldAsText(query, u"codegrundglas"_s).left(6);
        if (FieldAsInt(query, u"breite_nah"_s) != 0) {
            entry.dx = -mm(u"abst_hori_kante"_s);
            entry.dy = mm(u"abst_vert_kante"_s);
            entry.PDtype = u"N"_s;
        } else {
            entry.dx = -mm(u"abst_hori_fern"_s);
            entry.PDtype = u"F"_s;
            if (fittingCross) {
                entry.dy = -mm(u"abst_vert_z_fern"_s);
                entry.DiffCross = mm(u"abst_vert_fern"_s) - mm(u"abst_vert_z_fern"_s);
            } else {
                entry.dy = -mm(u"abst_vert_fern"_s);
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
    for (const DecentrationsRecord &entry : std::as_const(Init::DecentrationTable)) {
        if (entry.Glascode == Glascode && (entry.DM.isEmpty() || entry.DM == Diameter)) {
            dx = entry.dx;
            dy = entry.dy;
        }
    }
}
