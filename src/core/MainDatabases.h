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
