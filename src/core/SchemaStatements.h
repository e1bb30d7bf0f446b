#pragma once

#include "DbProvider.h"
#include "Schema.h"

#include <QString>

// The statements that create and extend tables from the schema, in the
// form of either engine. Names come from the schema only: SQLite writes them
// in brackets as the schema holds them, MySQL without. MySQL gets MEDIUMTEXT
// in place of BLOB.

// "[NAME] TYPE NULL", or "[NAME] TYPE DEFAULT 'value'" for a column with a
// default.
QString ColumnDefinition(DbEngine engine, const TStrucDBRecord &column);

// "CREATE TABLE [T] (" with one line per column, the first without and
// every later one with a leading ",", and ")".
QString CreateTableStatement(DbEngine engine, const QString &table, const TableSchema &columns);

// "ALTER TABLE T ADD [NAME] TYPE NULL;" (or "... DEFAULT 'value';").
QString AddColumnStatement(DbEngine engine, const QString &table, const TStrucDBRecord &column);

// "CREATE INDEX [NAME] ON [T] ([C] DESC)".
QString CreateIndexStatement(DbEngine engine, const TIndexDBRecord &index);
