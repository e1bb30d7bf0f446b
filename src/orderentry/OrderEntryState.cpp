/*
 * Sets up the form's control store and reads one order row into a map keyed by upper-case column
 * name.
 */
#include "OrderEntryState.h"

#include "DbConnection.h"
#include "FormInventory.h"

#include <QSqlRecord>

using namespace Qt::StringLiterals;

OrderEntryState::OrderEntryState()
{
    FormInventory::AddTo(controls);
}

QString OrderRowSource::statement() const
{
    // the table is one of the two order tables, never outside input
    const QString name = table.compare(u"ARCHIV"_s, Qt::CaseInsensitive) == 0 ? u"ARCHIV"_s : u"AUFTRAEGE"_s;
    if (auftnr < 0)
        return u"select * from "_s + name + u" limit 1"_s;
    return u"select * from "_s + name + u" where AUFTNR = ?"_s;
}

void OrderRowSource::open(DbConnection &orders)
{
    // Cleared first, so neither a missing row nor a thrown DbError leaves the previous order's
    // values behind.
    row.clear();
    engine = orders.engine();
    textTag = orders.textTag();
    // Must branch as statement() does: its "limit 1" form has no placeholder to bind.
    QSqlQuery query = auftnr < 0 ? orders.exec(statement()) : orders.exec(statement(), {auftnr});
    if (!query.next())
        return;
    const QSqlRecord record = query.record();
    for (int i = 0; i < record.count(); ++i)
        row.insert(record.fieldName(i).toUpper(), record.value(i));
}
