/*
 * Queries LENSTYPE in the lens catalogue for the choices of a selector. Both public functions
 * build their statement through lensTypes, which adds the data-set filter, and they chain: an
 * index text from RefractiveIndices can go back in as the index of LensNames. A DbError is caught
 * and logged here, so it does not reach the caller.
 */
#include "LensSelection.h"

#include "DbConnection.h"
#include "DbError.h"
#include "FieldReaders.h"
#include "Helpers.h"
#include "Init.h"

#include <QSet>

using namespace Qt::StringLiterals;

namespace LensSelection {

namespace {

// columns and order go into the statement as text, so they must be fixed SQL pieces; the id is
// bound as a value.
QSqlQuery lensTypes(DbConnection &catalogue, const QString &columns, const QString &sf6Id, const QString &order)
{
    QVariantList values;
    QString where;
    if (!sf6Id.isEmpty()) {
        where = u" WHERE SF6ID = ?"_s;
        values.append(sf6Id);
    }
    return catalogue.exec(u"SELECT "_s + columns + u" FROM LENSTYPE"_s + where + order, values);
}

} // namespace

QStringList RefractiveIndices(DbConnection &catalogue, const QString &sf6Id)
{
    QStringList indices;
    try {
        QSqlQuery query = lensTypes(catalogue, u"DISTINCT BRECHUNGSINDEX"_s, sf6Id, {});
        while (query.next()) {
            const QString text = FloatToStrFixed(FieldAsInt(query, u"BRECHUNGSINDEX"_s) / 10000.0, 6, 4);
            indices.append(CommaToPoint(text));
        }
    } catch (const DbError &error) {
        WriteLog(u"LensSelector"_s, error.message());
    }
    return indices;
}

QStringList LensNames(DbConnection &catalogue, const QString &sf6Id, const QString &kind, const QString &material,
                      const QString &index)
{
    QStringList names;
    if (kind.isEmpty() || material.isEmpty())
        return names;
    // Turns the display form back into the stored one: "1.6000" becomes "16000", which is compared
    // as text with BRECHUNGSINDEX.
    const QString wantedIndex = QString(index).remove(u'.').trimmed();
    try {
        QSqlQuery query = lensTypes(catalogue, u"*"_s, sf6Id, u" ORDER BY SORTIERUNG"_s);
        while (query.next()) {
            if (FieldAsText(query, u"MATERIAL"_s).trimmed() != material
                || FieldAsText(query, u"EINMEHRSTAERKEN"_s).trimmed() != kind)
                continue;
            if (!index.trimmed().isEmpty() && FieldAsText(query, u"BRECHUNGSINDEX"_s).trimmed() != wantedIndex)
                continue;
            names.append(FieldAsText(query, u"BEZEICHNUNG"_s));
        }
    } catch (const DbError &error) {
        WriteLog(u"LensSelector"_s, error.message());
    }
    return names;
}

} // namespace LensSelection
