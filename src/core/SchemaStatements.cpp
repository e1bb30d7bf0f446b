/*
 * Builds the SQL texts from schema records; creating a table and adding a column share
 * ColumnDefinition, so a column comes out alike either way.
 */
#include "SchemaStatements.h"

#include <QStringList>

using namespace Qt::StringLiterals;

QString ColumnDefinition(DbEngine engine, const TStrucDBRecord &column)
{
    QString type = column.Feldtyp;
    if (engine == DbEngine::MySQL && type == u"BLOB"_s)
        type = u"MEDIUMTEXT"_s;
    QString text = SqlName(engine, column.Feldname) + u' ' + type;
    // The default is compared as text. Any other value is quoted, even a number: ISDELETED ends in
    // DEFAULT '0'.
    if (column.Standardwert == u"NULL"_s)
        text += u" NULL"_s;
    else
        text += u" DEFAULT '"_s + column.Standardwert + u'\'';
    return text;
}

QString CreateTableStatement(DbEngine engine, const QString &table, const TableSchema &columns)
{
    QStringList lines;
    lines.append(u"CREATE TABLE "_s + SqlName(engine, u'[' + table + u']') + u" ("_s);
    for (qsizetype i = 0; i < columns.size(); ++i)
        lines.append((i == 0 ? QString() : u","_s) + ColumnDefinition(engine, columns.at(i)));
    lines.append(u")"_s);
    return lines.join(u'\n');
}

QString AddColumnStatement(DbEngine engine, const QString &table, const TStrucDBRecord &column)
{
    // The table name goes in as given, without SqlName, so the caller must pass it in a form the
    // engine accepts.
    return u"ALTER TABLE "_s + table + u" ADD "_s + ColumnDefinition(engine, column) + u';';
}

QString CreateIndexStatement(DbEngine engine, const TIndexDBRecord &index)
{
    return u"CREATE INDEX "_s + SqlName(engine, u'[' + index.IndexName + u']') + u" ON "_s
        + SqlName(engine, index.IndexKey);
}
