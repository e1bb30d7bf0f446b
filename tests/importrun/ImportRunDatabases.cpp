/*
 * Sets up the data an import test works on: it opens two scratch databases, creates their tables
 * from the schema's own table and column lists, and puts a handful of rows into the lens
 * catalogue. Rows go in through one generic insert, which tests can also call because it is
 * static. After an import, the read helpers fetch the stored orders through the same open
 * connection.
 */
#include "ImportRunDatabases.h"

#include "Schema.h"
#include "SchemaStatements.h"

#include <QSqlQuery>
#include <QSqlRecord>

using namespace Qt::StringLiterals;

namespace {

void createTables(DbConnection &db, SchemaDatabase database)
{
    for (const QString &table : Schema::Tables(database))
        db.exec(CreateTableStatement(db.engine(), table, Schema::Columns(database, table)));
}

} // namespace

// The class declares scratch before the two connections, so it is constructed first and destroyed
// last; the connections it opened are gone before it is.
ImportRunDatabases::ImportRunDatabases(DbEngine engine)
    : scratch(engine)
{
    orders = scratch.open(u"ZK4CONNECT"_s);
    createTables(*orders, SchemaDatabase::Orders);
    lens = scratch.open(u"LENSDATA6"_s);
    createTables(*lens, SchemaDatabase::LensCatalogue);
    insert(*lens, u"LENSTYPE"_s, {{u"CODEGRUNDGLAS"_s, u"123456"_s}, {u"BEZEICHNUNG"_s, u"Einstärken Test"_s},
                                  {u"MATERIAL"_s, 2}});
    insert(*lens, u"LENSTYPE"_s, {{u"CODEGRUNDGLAS"_s, u"654321"_s}, {u"BEZEICHNUNG"_s, u"Gleitsicht Mineral"_s},
                                  {u"MATERIAL"_s, 1}});
    // Two of these begin with 65, so an order for diameter 65 matches more than one row of lens
    // 123456.
    for (const QString &diameter : {u"650"_s, u"65/7"_s, u"70"_s})
        insert(*lens, u"LENSRANGE"_s, {{u"CODEGRUNDGLAS"_s, u"123456"_s}, {u"DURCHMESSER"_s, diameter}});
    insert(*lens, u"LENSRANGE"_s, {{u"CODEGRUNDGLAS"_s, u"654321"_s}, {u"DURCHMESSER"_s, u"65"_s}});
    insert(*lens, u"OPTIONS"_s, {{u"CODESCHICHT"_s, u"2ET001"_s}, {u"BEZEICHNUNG"_s, u"Super-ET"_s}});
    insert(*lens, u"OPTIONS"_s, {{u"CODESCHICHT"_s, u"1ET001"_s}, {u"BEZEICHNUNG"_s, u"Super-ET mineral"_s}});
}

void ImportRunDatabases::insert(DbConnection &db, const QString &table, const QVariantMap &values)
{
    QStringList names, marks;
    QVariantList bound;
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        names.append(it.key());
        marks.append(u"?"_s);
        bound.append(it.value());
    }
    // QVariantMap iterates in key order, so names, marks and bound values line up. A LENSRANGE row
    // gives "INSERT INTO LENSRANGE (CODEGRUNDGLAS, DURCHMESSER) VALUES (?, ?)". Table and column
    // names go in as plain text; just the values are bound.
    db.exec(u"INSERT INTO "_s + table + u" ("_s + names.join(u", "_s) + u") VALUES ("_s + marks.join(u", "_s) + u')',
            bound);
}

QList<QVariantMap> ImportRunDatabases::orderRows()
{
    QList<QVariantMap> rows;
    QSqlQuery query = orders->exec(u"SELECT * FROM AUFTRAEGE ORDER BY AUFTNR"_s);
    while (query.next()) {
        QVariantMap row;
        const QSqlRecord record = query.record();
        // Keys are upper-cased so that a look-up such as row["AUFTNR"] works whatever case the
        // engine reports.
        for (int i = 0; i < record.count(); ++i)
            row.insert(record.fieldName(i).toUpper(), record.value(i));
        rows.append(row);
    }
    return rows;
}

int ImportRunDatabases::orderCount()
{
    return scalar(*orders, u"SELECT COUNT(*) FROM AUFTRAEGE"_s).toInt();
}
