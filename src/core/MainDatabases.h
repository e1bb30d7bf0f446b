#pragma once

#include "DbConnection.h"

#include <QString>

// The program's four database connections: orders, the older lens data,
// the lens catalogue and the complete-frame catalogue. With SQLite they are
// files in the program folder and in its brand sub-folder; with MySQL
// databases named MAIN/MY_PREFIX + name on the server of MAIN/MY_HOST.
enum class MainDatabase { Orders, LensData, LensData6, CompleteFrame };

// The SQLite file of a database: ZK4CONNECT.SQB in the program folder,
// LENSDATA.SQB, LENSDATA6.SQB and LENSDATAKB6.SQB in ProgramDir/ConfigName.
QString MainDatabaseFile(MainDatabase database);
// The MySQL name without prefix: ZK4CONNECT, LENSDATA6 (the older lens data
// shares the catalogue's database), LENSDATA6, LENSDATAKB6.
QString MainDatabaseMySqlName(MainDatabase database);

// The settings of a connection by the provider rule: the SQLite file, or on
// MySQL the database MAIN/MY_PREFIX + mysqlName on MAIN/MY_HOST (default
// "localhost") as MAIN/MY_USER (default "root") with MAIN/MY_PASS, text tag
// 1 when MAIN/MY_TRANS is "NO", else 0.
DbSettings ConfiguredDbSettings(const QString &sqliteFile, const QString &mysqlName);
DbSettings MainDatabaseSettings(MainDatabase database);

// Opens the SQLite connections of the orders, the older lens data and the
// complete frames whose files are there, while the start waits anyway (the
// catalogue's is kept by the start's lists): SQLite reads each file's
// schema then, and the next MainDatabases::openAndCheck takes them over. A
// file replaced since, another provider or a file that cannot be opened
// now: openAndCheck opens its own connection as before and reports what
// fails. Nothing on MySQL.
void PrepareMainDatabases();
// The connection prepared for that database, for a look at it; nullptr
// when none is prepared (or it was taken).
const DbConnection *PreparedMainDatabase(MainDatabase database);
void DropPreparedMainDatabases();

// The four connections of the main window, from start-up to exit.
class MainDatabases
{
public:
    MainDatabases();

    // Opens the four connections, runs the structure check and reconnects
    // when it changed the order tables. Throws DbError; the message never
    // holds the password.
    void openAndCheck();

    DbConnection orders;
    DbConnection lensData;
    DbConnection lensData6;
    DbConnection completeFrame;

private:
    void openAll();
};
