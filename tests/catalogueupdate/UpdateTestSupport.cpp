/*
 * Builds the world in which a catalogue update is tested: a program folder with settings,
 * databases that hold an old catalogue, and a server directory that offers a new one. The
 * UpdateFixture constructor fills the Init globals first, since the databases and lists are opened
 * through them, and the destructor puts them back for the next test in the process. Old and new
 * data differ in dates, names and versions, so a test can tell from a value which catalogue is in
 * use. The free functions assemble the new delivery in memory, and FtpBrandTree lays it out for
 * the FTP server.
 */
#include "UpdateTestSupport.h"

#include "Init.h"
#include "MainDatabases.h"
#include "Schema.h"
#include "SchemaStatements.h"
#include "StartupLists.h"
#include "TIniFile.h"
#include "TestPeers.h"
#include "Translations.h"

#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QSqlQuery>
#include <QThread>

#include <stdexcept>

using namespace Qt::StringLiterals;

namespace {

// The CREATE statements follow the engine of the connection, so one schema description serves both
// SQLite and MySQL.
void createTables(DbConnection &connection, SchemaDatabase database)
{
    for (const QString &table : Schema::Tables(database))
        connection.exec(CreateTableStatement(connection.engine(), table, Schema::Columns(database, table)));
}

// Only the database is passed in; where it lies and on which engine comes from the global
// settings, so those must be set before the call.
std::unique_ptr<DbConnection> openMain(MainDatabase database)
{
    auto connection = std::make_unique<DbConnection>(MainDatabaseSettings(database));
    connection->open();
    return connection;
}

} // namespace

// The order matters: folder, globals and INI file, then the MySQL databases, then the connections
// and tables, then the rows and files, and the startup lists last.
UpdateFixture::UpdateFixture(DbEngine engine, const QString &brandName)
    : scratch(engine)
    , brand(brandName)
{
    Init::ProgramDir = scratch.folder();
    // Must exist before the first setIni(), which writes through this pointer without a check.
    Init::IniFile = std::make_unique<TIniFile>(programFile(u"ZK4.INI"_s));
    Init::ConfigName = brand;
    Init::ActiveSupplier = brand;
    Init::DebugMode = true;
    QDir().mkpath(brandDir());
    if (engine == DbEngine::MySQL) {
        Init::DbProvider = u"MYSQL"_s;
        setIni(u"MAIN"_s, u"DBPROVIDER"_s, u"MYSQL"_s);
        setIni(u"MAIN"_s, u"MY_PREFIX"_s, scratch.prefix());
        // On MySQL the databases have to be there before openMain() connects to them; the SQLite
        // branch needs no such step.
        for (const QString &name : { u"ZK4CONNECT"_s, u"LENSDATA6"_s, u"LENSDATAKB6"_s })
            scratch.createDatabase(name);
    } else {
        Init::DbProvider = u"SQLITE"_s;
    }
    setIni(brand, u"Kundennr"_s, u"1234567"_s);
    setIni(brand, u"KundenID"_s, u"geheim"_s);
    setIni(brand, u"CF"_s, u"1"_s);

    // Of the orders database only the orders table is created, while the two catalogues get every
    // table of their schema.
    orders = openMain(MainDatabase::Orders);
    orders->exec(CreateTableStatement(engine, Schema::OrdersTable, Schema::OrderColumns()));
    lens = openMain(MainDatabase::LensData6);
    createTables(*lens, SchemaDatabase::LensCatalogue);
    frame = openMain(MainDatabase::CompleteFrame);
    createTables(*frame, SchemaDatabase::CompleteFrame);

    // the catalogue in use: valid from 1 January 2025, one lens type
    for (const auto &[field, value] :
        { std::pair { u"Valid-from"_s, u"20250101"_s }, std::pair { u"manufacturer-code"_s, u"VEJK"_s },
            std::pair { u"manufacturer-name"_s, u"Norva Optik 2025"_s } })
        lens->exec(lens->sqlName(u"INSERT INTO [HEAD] ([FELDNAME], [FELDWERT]) VALUES (?, ?)"_s), { field, value });
    lens->exec(lens->sqlName(u"INSERT INTO [LENSTYPE] ([CODEGRUNDGLAS], [BEZEICHNUNG]) VALUES (?, ?)"_s),
        { u"000001"_s, u"Alte Linse"_s });
    // With the row in ORDEROPTIONSNAMES below, this makes completeFrameRows() 2 for a fresh
    // fixture.
    frame->exec(frame->sqlName(u"INSERT INTO [LENSTYPE] ([CODEGRUNDGLAS], [BEZEICHNUNG], [SF6ID]) VALUES (?, ?, ?)"_s),
        { u"000001"_s, u"Alte Linse"_s, u"CF1"_s });
    frame->exec(
        frame->sqlName(u"INSERT INTO [ORDEROPTIONSNAMES] ([FELDTYP], [SF6ID]) VALUES (?, ?)"_s), { u"65"_s, u"CF1"_s });

    // the additional files in use, the complete-frame cache, the favourites
    writeFileBytes(brandFile(u"DFRSPERRE.TXT"_s), "000001111\r\n");
    // Version 2025 here against 2026 in kDrillHoles shows whether the file was replaced; the
    // edging locks differ in the same way.
    writeFileBytes(brandFile(u"drillholes.xml"_s), "<drillholes version=\"2025\"/>");
    writeFileBytes(programFile(u"CFCache/CFStructure.XML"_s), "<frames/>");
    writeFileBytes(programFile(u"CFCache/4711.PNG"_s), "png");
    writeFileBytes(programFile(u"CFCache/CF1.ZIP"_s), "zip");
    // Each line is a six-character code followed directly by the name. Code 000123 is also in the
    // range of the new catalogue, under another spelling.
    writeFileBytes(brandFile(u"FAVLIST.TXT"_s), "000123Alter Name\r\n000999Gibt es nicht mehr\r\n");
    // Comes after the files are written, so that the lists start from their contents.
    LoadStartupLists();
}

// The connections are closed here, before scratch is destroyed with the other members. The globals
// outlive the fixture, so any that a test or an update may have changed goes back to a neutral
// value; note that CalcServiceIndex returns to 1, not 0.
UpdateFixture::~UpdateFixture()
{
    orders.reset();
    lens.reset();
    frame.reset();
    Init::IniFile.reset();
    Init::ProgramDir.clear();
    Init::ConfigName.clear();
    Init::ActiveSupplier.clear();
    Init::ExportMaster.clear();
    Init::SubConfigName.clear();
    Init::DbProvider.clear();
    Init::DebugMode = false;
    Init::FtpHost.clear();
    Init::FtpUser.clear();
    Init::FtpPassword.clear();
    Init::CalcServiceUrls.clear();
    Init::CalcServiceIndex = 1;
    Init::ServiceTimeout = 0;
    Init::FavList.clear();
    Init::DfrSperreList.clear();
    Init::StockLensCodes.clear();
    Init::EllipticalCodes.clear();
}

void UpdateFixture::setIni(const QString &section, const QString &key, const QString &value)
{
    Init::IniFile->WriteString(section, key, value);
}

// Joins the three parts as host:port;user;password under one key, without escaping a semicolon
// inside a part.
void UpdateFixture::useFtpServer(const QString &hostPort, const QString &user, const QString &password)
{
    setIni(u"MAIN"_s, u"FORCEFTP"_s, hostPort + u';' + user + u';' + password);
}

void UpdateFixture::addOrder(int number, const QString &status, int deleted)
{
    orders->exec(orders->sqlName(u"INSERT INTO [AUFTRAEGE] ([AUFTNR], [STATUS], [ISDELETED]) VALUES (?, ?, ?)"_s),
        { number, status, deleted });
}

// ORDER BY 1 sorts by the first selected column, here the code, so tests can compare with a fixed
// list.
QStringList UpdateFixture::lensCodes()
{
    QStringList codes;
    QSqlQuery query = lens->exec(lens->sqlName(u"SELECT [CODEGRUNDGLAS] FROM [LENSTYPE] ORDER BY 1"_s));
    while (query.next())
        codes.append(query.value(0).toString());
    return codes;
}

// A missing field gives a null string, which compares equal to an empty one.
QString UpdateFixture::head(const QString &field)
{
    QSqlQuery query = lens->exec(lens->sqlName(u"SELECT [FELDWERT] FROM [HEAD] WHERE [FELDNAME] = ?"_s), { field });
    return query.next() ? query.value(0).toString() : QString();
}

// The brackets go through sqlName() as in the other statements. A result of -1 means that no count
// came back, as opposed to 0 for an empty table.
int UpdateFixture::rows(DbConnection &connection, const QString &table)
{
    QSqlQuery query = connection.exec(u"SELECT COUNT(*) FROM "_s + connection.sqlName(u'[' + table + u']'));
    return query.next() ? query.value(0).toInt() : -1;
}

int UpdateFixture::completeFrameRows()
{
    int total = 0;
    for (const QString &table : Schema::Tables(SchemaDatabase::CompleteFrame))
        total += rows(*frame, table);
    return total;
}

// Looks at files and folders directly in the brand folder, not below it. The patterns ignore case,
// and CF1.ZIP in CFCache is not counted because it lies elsewhere.
QStringList UpdateFixture::leftovers() const
{
    return QDir(brandDir())
        .entryList({ u"TEMP-*"_s, u"UPDATE-*"_s, u"UNPACK-*"_s, u"*.ZIP"_s }, QDir::AllEntries | QDir::NoDotAndDotDot);
}

// The reload callback captures this fixture, so the update must not outlive it. It only counts
// calls, and the short timeouts keep a failing connection or dial from holding up the test.
std::unique_ptr<CatalogueUpdate> UpdateFixture::makeUpdate(CatalogueUpdateView &view)
{
    auto update = std::make_unique<CatalogueUpdate>(*orders, *lens, *frame, view);
    update->loadDecDB = [this] { ++decentrationReloads; };
    update->timeouts.ftpConnectMs = 3000;
    update->timeouts.ftpReceiveMs = 3000;
    update->timeouts.dialMs = 5000;
    return update;
}

// Positions count from 1 and fields may touch: -0600 from 12 fills 12 to 16, and +0400 starts at
// 17. The first code is padded with blanks and the second with zeros, so both spellings pass
// through the import.
ZipEntries newCatalogueEntries(int paddingBytes)
{
    const QByteArray head = fixedLine({ { 1, "Valid-from" }, { 31, "20260301" } }) + "\r\n"
        + fixedLine({ { 1, "manufacturer-code" }, { 31, "VEJK" } }) + "\r\n"
        + fixedLine({ { 1, "manufacturer-name" }, { 31, "Norva Optik 2026" } }) + "\r\n";
    // a stock lens that can be ordered online, and one that cannot
    const QByteArray range
        = fixedLine({ { 1, "   123" }, { 7, "65" }, { 12, "-0600" }, { 17, "+0400" }, { 96, "1" }, { 103, "1" } })
        + "\r\n"
        + fixedLine({ { 1, "000456" }, { 7, "70" }, { 12, "-0800" }, { 17, "+0600" }, { 96, "0" }, { 103, "0" } })
        + "\r\n";
    ZipEntries entries = withFile(withFile(fixtureCatalogue(), "HEAD.DAT", head), "LENSRANGE.DAT", range);
    // Random bytes hardly compress, so the archive really grows by about this size. The fixed seed
    // gives the same bytes in each run.
    if (paddingBytes > 0) {
        QByteArray noise(paddingBytes, Qt::Uninitialized);
        QRandomGenerator generator(4711);
        for (char &byte : noise)
            byte = char(generator.bounded(256));
        entries.append({ "PADDING.BIN", noise });
    }
    return entries;
}

// Goes through a temporary file because writeZip() takes a path; the bytes are read before the
// folder is removed on return.
QByteArray zipBytes(const ZipEntries &entries)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"a.zip"_s);
    writeZip(path, entries);
    return readFileBytes(path);
}

QByteArray newCatalogueArchive(int paddingBytes)
{
    return zipBytes(newCatalogueEntries(paddingBytes));
}

// The brand must not be empty, since m_dir would then be the root itself and the destructor would
// delete all of it. A directory that already exists is taken over and also removed at the end.
FtpBrandTree::FtpBrandTree(const QString &root, const QString &brand)
    : m_dir(QDir(root).filePath(brand))
{
    QDir().mkpath(m_dir);
}

FtpBrandTree::~FtpBrandTree()
{
    QDir(m_dir).removeRecursively();
}

void FtpBrandTree::put(const QString &relative, const QByteArray &bytes)
{
    writeFileBytes(path(relative), bytes);
}

// The older archive is plain text, not a ZIP, so an update that picked it could not unpack it.
// DRILLHOLES.ZI2 is an ordinary ZIP with one entry, despite its extension.
void fillUpdateServer(FtpBrandTree &tree, const QByteArray &archive)
{
    tree.put(kOldArchive, "an older catalogue that is listed first");
    tree.put(kNewArchive, archive);
    tree.put(u"DFRSPERRE.TXT"_s, kNewEdgingLocks);
    tree.put(u"DRILLHOLES.ZI2"_s, zipBytes({ { "drillholes.xml", kDrillHoles } }));
}
