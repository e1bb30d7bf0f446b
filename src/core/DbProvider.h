#pragma once

#include <QString>

class QSqlDriver;

// The two database engines behind the one provider switch.
enum class DbEngine { SQLite, MySQL };

// The provider rule for every connection of the program: the setting
// MAIN/DBPROVIDER compared without regard to case, "MYSQL" selects MySQL,
// every other value (empty included) SQLite. A value that is neither
// "MYSQL" nor "SQLITE" is logged once per process.
DbEngine DbEngineFromProvider(const QString &provider);
// The rule applied to Init::DbProvider.
DbEngine ConfiguredDbEngine();

// The engine of an open connection, told by its driver.
DbEngine DbEngineOf(const QSqlDriver *driver);

// The text with every "[" and then every "]" removed: the MySQL form of the
// bracketed names of the schema.
QString StripBrackets(const QString &text);
// A bracketed schema name as the engine's statements write it: SQLite keeps
// the brackets, MySQL drops them.
QString SqlName(DbEngine engine, const QString &bracketedName);
