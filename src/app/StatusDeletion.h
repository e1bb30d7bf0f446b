#pragma once

#include <QString>

class DbConnection;

// Marking many orders deleted at once, by their status. The rows stay in
// the table with ISDELETED 1; nothing else changes.
namespace StatusDeletion {

// The sets the delete dialog offers; Unknown is a typed text that names
// none of them and deletes nothing.
enum class Choice { Open, Sent, Printed, All, Unknown };

// Sets ISDELETED 1 on the table's (AUFTRAEGE or ARCHIV) rows of the set, in
// one statement. Returns the number of rows the statement touched (rows
// already deleted count too). Throws DbError.
int DeleteOrders(DbConnection &orders, const QString &table, Choice choice);

} // namespace StatusDeletion
