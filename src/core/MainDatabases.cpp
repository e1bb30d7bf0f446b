/*
 * Works out where the four databases lie, from the ini file and the chosen provider, and opens
 * their connections. On SQLite, PrepareMainDatabases may open three of them early into file-wide
 * holders; openAll later moves these into the members of MainDatabases, while the catalogue's
 * comes from the start's lists. openAndCheck then runs the structure check on all four and opens
 * them anew if it asks for that. The ini file and program folder have to be known before settings
 * are asked for.
 */
#include "MainDatabases.h"

#include "DbStructure.h"
#include "DbError.h"
#include "DbProvider.h"
#include "Init.h"
#include "KeptConnection.h"
#include "StartupLists.h"
#include "TIniFile.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// the connections PrepareMainDatabases opened, by database
KeptConnection preparedOrders;
KeptConnection preparedLensData;
KeptConnection preparedCompleteFrame;

void prepare(KeptConnection &kept, MainDatabase database)
{
    DbSettings settings = MainDatabaseSettings(database);
    // a file gone by now is the start-up's to report, not made here
    settings.createIfMissing = false;
    if (!QFileInfo(settings.fileName).isFile())
        return;
    // The holder is touched only after open() has succeeded; on a DbError the half-made connection
    // goes with this pointer.
    auto connection = std::make_unique<DbConnection>(settings);
    try {
        connection->open();
    } catch (const DbError &) {
        // the start-up opens it again and says what fails
        return;
    }
    kept.keep(std::move(connection));
}

// Opens the connection, or takes over the one prepared for it.
void openOrTakeOver(DbConnection &connection, KeptConnection &prepared)
{
    if (!connection.isOpen()) {
        if (const auto kept = prepared.take(connection.settings()))
            connection.takeOver(*kept);
    }
    // Reached with a fresh connection, one just taken over or one that was open before, so open()
    // has to accept a connection that is already open.
    connection.open();
}

// Without a loaded ini file the default is the answer, so settings can be built then too.
QString mainValue(const QString &key, const QString &defaultValue)
{
    return Init::IniFile ? Init::IniFile->ReadString(u"MAIN"_s, key, defaultValue) : defaultValue;
}

} // namespace

QString MainDatabaseFile(MainDatabase database)
{
    // With ProgramDir "/opt/app" and ConfigName "X" the catalogue is "/opt/app/X/LENSDATA6.SQB";
    // the orders lie one level higher, shared by the brands.
    const QString brandFolder = Init::ProgramDir + u'/' + Init::ConfigName;
    switch (database) {
    case MainDatabase::Orders:
        return Init::ProgramDir + u"/ZK4CONNECT.SQB"_s;
    case MainDatabase::LensData:
        return brandFolder + u"/LENSDATA.SQB"_s;
    case MainDatabase::LensData6:
        return brandFolder + u"/LENSDATA6.SQB"_s;
    case MainDatabase::CompleteFrame:
        return brandFolder + u"/LENSDATAKB6.SQB"_s;
    }
    // Reached just for a value outside the enum; the switch has no default, so a compiler can warn
    // when a new database is not handled.
    return {};
}

QString MainDatabaseMySqlName(MainDatabase database)
{
    switch (database) {
    case MainDatabase::Orders:
        return u"ZK4CONNECT"_s;
    case MainDatabase::LensData:
    case MainDatabase::LensData6:
        return u"LENSDATA6"_s;
    case MainDatabase::CompleteFrame:
        return u"LENSDATAKB6"_s;
    }
    return {};
}

// Fills either the server fields or the file name, never both. With MY_PREFIX "shop_" and the name
// LENSDATA6 the MySQL database is "shop_LENSDATA6".
DbSettings ConfiguredDbSettings(const QString &sqliteFile, const QString &mysqlName)
{
    DbSettings settings;
    settings.engine = ConfiguredDbEngine();
    if (settings.engine == DbEngine::MySQL) {
        settings.hostName = mainValue(u"MY_HOST"_s, u"localhost"_s);
        settings.userName = mainValue(u"MY_USER"_s, u"root"_s);
        settings.password = mainValue(u"MY_PASS"_s, QString());
        settings.databaseName = mainValue(u"MY_PREFIX"_s, QString()) + mysqlName;
        // The comparison is case-sensitive: "no" gives 0 like any other text.
        settings.textTag = mainValue(u"MY_TRANS"_s, u"YES"_s) == u"NO"_s ? 1 : 0;
    } else {
        settings.fileName = sqliteFile;
    }
    return settings;
}

DbSettings MainDatabaseSettings(MainDatabase database)
{
    return ConfiguredDbSettings(MainDatabaseFile(database), MainDatabaseMySqlName(database));
}

// The settings are worked out here, so Init must be filled before a MainDatabases is made; opening
// waits for openAll().
MainDatabases::MainDatabases()
    : orders(MainDatabaseSettings(MainDatabase::Orders)),
      lensData(MainDatabaseSettings(MainDatabase::LensData)),
      lensData6(MainDatabaseSettings(MainDatabase::LensData6)),
      completeFrame(MainDatabaseSettings(MainDatabase::CompleteFrame))
{
}

void PrepareMainDatabases()
{
    if (ConfiguredDbEngine() != DbEngine::SQLite)
        return;
    prepare(preparedOrders, MainDatabase::Orders);
    prepare(preparedLensData, MainDatabase::LensData);
    prepare(preparedCompleteFrame, MainDatabase::CompleteFrame);
    // connections not taken end with the application object, while the
    // database layer still exists
    static const bool dropAtExit = [] {
        // The static's initialiser runs once, so calling PrepareMainDatabases again does not
        // register the routine a second time.
        qAddPostRoutine(DropPreparedMainDatabases);
        return true;
    }();
    Q_UNUSED(dropAtExit);
}

const DbConnection *PreparedMainDatabase(MainDatabase database)
{
    switch (database) {
    case MainDatabase::Orders:
        return preparedOrders.get();
    case MainDatabase::LensData:
        return preparedLensData.get();
    case MainDatabase::LensData6:
        return nullptr;
    case MainDatabase::CompleteFrame:
        return preparedCompleteFrame.get();
    }
    return nullptr;
}

void DropPreparedMainDatabases()
{
    preparedOrders.drop();
    preparedLensData.drop();
    preparedCompleteFrame.drop();
}

void MainDatabases::openAll()
{
    openOrTakeOver(orders, preparedOrders);
    openOrTakeOver(lensData, preparedLensData);
    // the start's lists have opened the catalogue just before
    if (!lensData6.isOpen()) {
        if (const auto kept = TakeStartupCatalogue(lensData6.settings()))
            lensData6.takeOver(*kept);
    }
    lensData6.open();
    openOrTakeOver(completeFrame, preparedCompleteFrame);
}

void MainDatabases::openAndCheck()
{
    openAll();
    WriteLog(u"Hauptmaske"_s, u"Checking database structures..."_s);
    // True asks for a reconnect. All four are closed, not just the orders, and the second
    // openAll() finds the prepared connections already used up, so it opens its own.
    if (CheckDBStruct(orders, lensData, lensData6, completeFrame)) {
        orders.close();
        lensData.close();
        lensData6.close();
        completeFrame.close();
        openAll();
    }
    WriteLog(u"Hauptmaske"_s, u"Checking database structures : DONE"_s);
}
