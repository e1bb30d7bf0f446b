#pragma once

#include "Schema.h"

#include <QString>
#include <QStringView>

class DbConnection;
class DbError;

// The structure check that runs at every start with the four connections
// open: it adds the columns of the order schema that AUFTRAEGE or ARCHIV
// lack, creates the missing indexes of the orders database, and creates the
// missing catalogue tables and columns of the lens catalogue and of the
// complete-frame catalogue. A missing order table is created whole. The old
// lens-data connection is accepted and not used.
//
// Each added order column gets an always-written log line, before its
// statement runs. On SQLite the changes of every database run in one
// transaction per file, committed only when the whole check has succeeded;
// on MySQL every change takes effect at once (the server commits DDL by
// itself). A failure throws DbError.
//
// On MySQL the check runs under a server-wide lock named after the orders
// database, so that workstations starting at the same moment make each
// table once; an order table or lens-catalogue table it creates there gets
// a leading auto-increment column id. When a statement fails, the tables
// this check created are dropped again (a right refused half-way leaves no
// half-made set), and a refused right is told with the statement that
// grants it.
//
// Returns true when it changed AUFTRAEGE or ARCHIV (added a column or
// created the table), so that the caller reconnects.
bool CheckDBStruct(DbConnection &orders, DbConnection &oldLensData, DbConnection &lensCatalogue,
                   DbConnection &completeFrame);

// Whether the text SQLite keeps of a table (its CREATE TABLE statement,
// with the columns ALTER TABLE added since appended) is the structure
// check's own CREATE TABLE statement of the table with these columns, in
// their order, the later ones perhaps added by the check's ALTER TABLE, and
// perhaps columns after them: then the table has every one of them. Any
// other text gives false (the table is then asked column by column).
bool MadeWithSchemaColumns(QStringView text, const QString &table, const TableSchema &columns);

// Whether the connection's database has the table (SQLite: compared
// without regard to case). Throws DbError.
bool TableExists(DbConnection &connection, const QString &table);

// A MySQL error of a refused right (a CREATE, ALTER or INDEX denied, the
// database refused to the login) told in words an administrator acts on,
// naming the database and the statement that grants the rights; any other
// error as it is.
DbError ExplainRefusedRight(const DbError &error, const DbConnection &connection);
