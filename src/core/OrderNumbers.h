#pragma once

#include <QString>
#include <QVariantMap>

class DbConnection;

// Order numbers: AUFTNR is an integer the program hands out itself, one
// more than the highest in AUFTRAEGE and ARCHIV.

// The next free order number (1 on empty tables). It is not reserved: use
// InsertOrderWithNextNumber to store a new order.
int GetNextOrderNumber(DbConnection &orders);

// The highest AUFTNR of AUFTRAEGE or ARCHIV (the name compared without
// regard to case), 0 when the table has no rows. Any other table name
// throws DbError.
int GetMaxOrderNumber(DbConnection &connection, const QString &table);

// Stores a new order row in AUFTRAEGE under the next order number and
// returns that number. The number is drawn and the row inserted under one
// lock, so two workstations never get the same number: SQLite holds the
// write lock of a BEGIN IMMEDIATE transaction, MySQL a named server lock
// inside the transaction. Inside a transaction the caller opened on the
// connection, the row becomes part of it and the lock is held until it
// ends; otherwise the function commits by itself.
//
// The values are keyed by column name (with or without brackets, compared
// without regard to case) and all bound as parameters; every name must be a
// column of the order schema other than AUFTNR. A failure throws DbError
// and stores nothing.
int InsertOrderWithNextNumber(DbConnection &orders, const QVariantMap &values);
