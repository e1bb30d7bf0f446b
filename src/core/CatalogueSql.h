#pragma once

#include <QString>

class DbConnection;

// Fragments of catalogue statements that must behave alike on both engines.

// "<column> = ?" (or "<>") comparing a text exactly, letter case and
// trailing blanks included. SQLite compares so by itself; MariaDB's default
// collation ignores both, so the value is compared as bytes there (the
// column's index still serves the comparison).
QString SameText(const DbConnection &connection, const QString &column);
QString OtherText(const DbConnection &connection, const QString &column);

// " ORDER BY ..." that reads a catalogue table in the order its rows were
// delivered (imported): SQLite by rowid, MySQL by the table's id column.
// A MySQL table without an id column gives the empty text: a table without
// a key is scanned in the order of its inserts. The column is looked up
// once per connection and table.
QString DeliveryOrder(DbConnection &connection, const QString &table);
