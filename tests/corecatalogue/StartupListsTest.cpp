/*
 * Checks what the start-up load puts into the global lists of Init from text files, INI keys and
 * the lens catalogue, and how later lookups answer from them. A test writes its input into a
 * temporary program folder or a scratch catalogue, runs the load and compares the Init lists. The
 * lists outlive a single test, so the base fixture empties them before and after. A derived
 * fixture adds a catalogue with empty tables on SQLite or MySQL. Further tests follow database
 * connections opened early and check when the main window takes them over and when it opens its
 * own.
 */
#include "CatalogueFixtures.h"
#include "DbError.h"
#include "DbStructure.h"
#include "Decentration.h"
#include "EnginesParam.h"
#include "Init.h"
#include "MainDatabases.h"
#include "StartupLists.h"
#include "TIniFile.h"
#include "Helpers.h"
#include "Schema.h"
#include "SchemaStatements.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdio>
#include <map>

using namespace Qt::StringLiterals;

namespace {

// With lastLineEnd false the last line stays unterminated. An empty list gives empty bytes either
// way, not a lone line end.
QByteArray crlf(const QList<QByteArray> &lines, bool lastLineEnd = true)
{
    QByteArray text = QByteArrayList(lines).join("\r\n");
    if (lastLineEnd && !lines.isEmpty())
        text += "\r\n";
    return text;
}

// The code in front is the line's own number padded to six digits, so numbered(3, "F") gives
// 000001F, 000002F and 000003F. A test can tell from the last code kept which part of a file was
// read.
QList<QByteArray> numbered(int count, const QByteArray &rest)
{
    QList<QByteArray> lines;
    for (int i = 1; i <= count; ++i)
        lines.append(QByteArray::number(i).rightJustified(6, '0') + rest);
    return lines;
}

// Many rows in few statements: one multi-row insert per 500 rows.
void addRows(DbConnection &db, const QString &table, const QStringList &columns, const QList<QVariantList> &rows)
{
    // One group of placeholders for a row, (?,?,?) for three columns. The values are bound as one
    // flat list, so a row must hold exactly as many values as there are columns.
    const QString row = u'(' + QStringList(columns.size(), u"?"_s).join(u',') + u')';
    // mid() shortens the last part by itself: 4001 rows make eight statements of 500 rows and one
    // with a single row.
    for (qsizetype start = 0; start < rows.size(); start += 500) {
        const QList<QVariantList> part = rows.mid(start, 500);
        QVariantList values;
        for (const QVariantList &r : part)
            values += r;
        db.exec(u"INSERT INTO %1 (%2) VALUES %3"_s.arg(table, columns.join(u','),
                                                      QStringList(part.size(), row).join(u',')),
                values);
    }
}

// A load that finds no catalogue or no rows leaves some lists as they are, so entries left by one
// test would show up in the next.
void clearLists()
{
    Init::DfrSperreList.clear();
    Init::FavList.clear();
    Init::StockLensCodes.clear();
    Init::EllipticalCodes.clear();
    Init::DeliveryCustomerList.clear();
    Init::DecentrationTable.clear();
}

// Puts the eight flags into one string in their order, so a single comparison covers them. The
// length is given because the array has no terminating null.
QString flags(const TDFRSperreRecord &entry)
{
    const QChar all[] = {entry.Flag1, entry.Flag2, entry.Flag3, entry.Flag4,
                         entry.Flag5, entry.Flag6, entry.Flag7, entry.Flag8};
    return QString(all, 8);
}

} // namespace

// A program folder with its INI file; the lens catalogue of the brand
// NORVA on the engine of the test.
class StartupListsTest : public ::testing::Test
{
protected:
    // GoogleTest builds a new fixture object per test, so the folder starts out empty each time.
    // It is removed with the object, after TearDown has run.
    QTemporaryDir program;

    void SetUp() override
    {
        Init::ProgramDir = program.path();
        Init::ConfigName = u"NORVA"_s;
        Init::ActiveSupplier = u"NORVA"_s;
        Init::DbProvider = u"SQLITE"_s;
        Init::DebugMode = false;
        Init::IniFile = std::make_unique<TIniFile>(program.filePath(u"ZK4.INI"_s));
        clearLists();
    }
    void TearDown() override
    {
        clearLists();
        // The INI object goes while its folder still exists; the member program is destroyed only
        // later.
        Init::IniFile.reset();
        Init::ProgramDir.clear();
        Init::ConfigName.clear();
        Init::ActiveSupplier.clear();
        Init::DbProvider.clear();
    }

    // The path may contain a subfolder such as NORVA/FAVLIST.TXT. mkpath makes it first and
    // accepts one that is already there.
    void write(const QString &relative, const QByteArray &bytes)
    {
        QDir().mkpath(QFileInfo(program.filePath(relative)).path());
        writeFileBytes(program.filePath(relative), bytes);
    }
};

TEST_F(StartupListsTest, EdgingLockFlagsByLineLength)
{
    write(u"DFRSPERRE.TXT"_s, crlf({"123456000", "12345600010100", "1234560001010", "", "ABCDEF1", "ABCDEF00001",
                                   "1234567890111111111"}));
    LoadStartupLists();
    // The first six characters are the code, the next eight the flags. Flags a short line lacks
    // come from the end of the default 00011110: ABCDEF1 gives 1 and then 0011110, ABCDEF00001
    // gives 00001 and then 110. Characters after the eighth flag are dropped, and an empty line
    // inside the file still makes an entry with the defaults alone.
    const std::pair<const char16_t *, const char16_t *> expected[] = {
        {u"123456", u"00011110"}, {u"123456", u"00010100"}, {u"123456", u"00010100"}, {u"", u"00011110"},
        {u"ABCDEF", u"10011110"}, {u"ABCDEF", u"00001110"}, {u"123456", u"78901111"},
    };
    // Has to stop the test on a mismatch, because the loop runs over the loaded list and would
    // index past the end of expected.
    ASSERT_EQ(Init::DfrSperreList.size(), std::size(expected));
    for (qsizetype i = 0; i < Init::DfrSperreList.size(); ++i) {
        EXPECT_EQ(Init::DfrSperreList[i].Glascode, QString::fromUtf16(expected[i].first)) << i;
        EXPECT_EQ(flags(Init::DfrSperreList[i]), QString::fromUtf16(expected[i].second)) << i;
    }
}

// Both files hold more lines than their lists take: 3999 of 5000 locks and 500 of 600 favourites
// stay. The code of the last entry shows that the first lines are kept and the surplus is cut at
// the end.
TEST_F(StartupListsTest, EdgingLocksAndFavouritesKeepTheirLimits)
{
    write(u"DFRSPERRE.TXT"_s, crlf(numbered(5000, "000")));
    write(u"FAVLIST.TXT"_s, crlf(numbered(600, "Favorit")));
    LoadStartupLists();
    EXPECT_EQ(Init::DfrSperreList.size(), 3999);
    EXPECT_EQ(Init::DfrSperreList.last().Glascode, u"003999"_s);
    EXPECT_EQ(Init::FavList.size(), 500);
    EXPECT_EQ(Init::FavList.last().Glascode, u"000500"_s);

    // a reload replaces; a missing file leaves the list empty
    QFile::remove(program.filePath(u"DFRSPERRE.TXT"_s));
    write(u"FAVLIST.TXT"_s, crlf(numbered(3, "Favorit")));
    LoadStartupLists();
    EXPECT_TRUE(Init::DfrSperreList.isEmpty());
    EXPECT_EQ(Init::FavList.size(), 3);
}

TEST_F(StartupListsTest, FavouritesAndTheirLastLine)
{
    const QByteArray longName = QByteArray(300, 'x');
    // The byte E4 has to arrive as the letter ä, so the file is read in a single-byte encoding and
    // not as UTF-8. The long name has 300 characters in the file, of which 255 remain.
    const struct
    {
        const char *what;
        QByteArray file;
        QStringList entries; // code and name of each
    } cases[] = {
        {"one line without line end", "123456Gl\xE4ser Komfort", {u"123456|Gläser Komfort"_s}},
        {"one line", "123456Gleitsicht\r\n", {u"123456|Gleitsicht"_s}},
        {"empty lines inside are kept", "111111A\r\n\r\n222222B\r\n", {u"111111|A"_s, u"|"_s, u"222222|B"_s}},
        {"an empty last line is not", "111111A\r\n222222B\r\n\r\n", {u"111111|A"_s, u"222222|B"_s}},
        {"LF line ends", "111111A\n222222B\n", {u"111111|A"_s, u"222222|B"_s}},
        {"the name holds 255 characters", "333333" + longName, {u"333333|"_s + QString(255, u'x')}},
        {"an empty file", "", {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        write(u"FAVLIST.TXT"_s, c.file);
        LoadStartupLists();
        QStringList entries;
        for (const TFavRecord &favourite : std::as_const(Init::FavList))
            entries.append(favourite.Glascode + u'|' + favourite.Bezeichnung);
        EXPECT_EQ(entries, c.entries);
    }
    // One below, at and one above the limit of 500. The files end without a line end, so 499 lines
    // give 499 entries only if the unterminated last line counts too.
    const std::pair<int, int> counts[] = {{499, 499}, {500, 500}, {501, 500}};
    for (const auto &[lines, favourites] : counts) {
        write(u"FAVLIST.TXT"_s, crlf(numbered(lines, "F"), false));
        LoadStartupLists();
        EXPECT_EQ(Init::FavList.size(), favourites) << lines;
    }
}

// The same file name lies in the program folder and in the supplier's folder below it with
// different codes, so the code that was loaded tells which of the two was read.
TEST_F(StartupListsTest, TheSuppliersFolderComesFirst)
{
    write(u"FAVLIST.TXT"_s, "111111Programm\r\n");
    write(u"NORVA/FAVLIST.TXT"_s, "222222Lieferant\r\n");
    LoadStartupLists();
    ASSERT_EQ(Init::FavList.size(), 1);
    EXPECT_EQ(Init::FavList[0].Glascode, u"222222"_s);
    EXPECT_EQ(Init::DataFilePath, program.filePath(u"NORVA/FAVLIST.TXT"_s));

    // This supplier has no folder here, so the load falls back to the file in the program folder.
    // For a file in neither place FindDataFile returns false and leaves the path in the program
    // folder in DataFilePath.
    Init::ActiveSupplier = u"BRAVIK"_s;
    LoadStartupLists();
    ASSERT_EQ(Init::FavList.size(), 1);
    EXPECT_EQ(Init::FavList[0].Glascode, u"111111"_s);
    EXPECT_FALSE(FindDataFile(u"drillholes.xml"_s));
    EXPECT_EQ(Init::DataFilePath, program.filePath(u"drillholes.xml"_s));
}

// Opening a missing SQLite file normally creates an empty one, so the test looks for the file
// afterwards. The code set beforehand must survive, and the log must name the catalogue.
TEST_F(StartupListsTest, AMissingCatalogueLeavesItsListsAndIsNotCreated)
{
    Init::StockLensCodes = QStringList{u"000001"_s};
    LoadStartupLists();
    EXPECT_EQ(Init::StockLensCodes, QStringList{u"000001"_s});
    EXPECT_FALSE(QFile::exists(program.filePath(u"NORVA/LENSDATA6.SQB"_s)));
    EXPECT_TRUE(readFileBytes(Init::LogPath()).contains("LENSDATA6.SQB"));
}

TEST_F(StartupListsTest, DeliveryCustomersUpToTheFirstEmptyKey)
{
    Init::IniFile->WriteString(u"NORVA"_s, u"LieferListe01"_s, u"4711"_s);
    Init::IniFile->WriteString(u"NORVA"_s, u"LieferListename01"_s, u"Filiale Nord"_s);
    // Number 02 is left out, so the reading ends after the first customer and 4713 is not reached.
    Init::IniFile->WriteString(u"NORVA"_s, u"LieferListe03"_s, u"4713"_s);
    LoadDeliveryCustomerList();
    ASSERT_EQ(Init::DeliveryCustomerList.size(), 1);
    EXPECT_EQ(DeliveryCustomerTexts(), QStringList{u"4711 | Filiale Nord"_s});

    // Fills the gap and goes beyond two digits; the width given to IntToStrZero is a minimum, so
    // the last key ends in 101. That customer is 5000 + 101 = 5101. The third has no name key and
    // gets an empty name.
    for (int n = 1; n <= 101; ++n)
        Init::IniFile->WriteString(u"NORVA"_s, u"LieferListe"_s + IntToStrZero(n, 2), QString::number(5000 + n));
    LoadDeliveryCustomerList();
    ASSERT_EQ(Init::DeliveryCustomerList.size(), 101);
    EXPECT_EQ(Init::DeliveryCustomerList.last().KundenNr, u"5101"_s);
    EXPECT_EQ(Init::DeliveryCustomerList[2].Name, QString());
}

TEST_F(StartupListsTest, LensLookups)
{
    Init::StockLensCodes = QStringList{u"000123"_s};
    Init::EllipticalCodes = QStringList{u"000456"_s};
    EXPECT_TRUE(IsStockLens(u"000123"_s));
    EXPECT_FALSE(IsStockLens(u"000456"_s));
    // The code must be in the elliptical list, and the expected results fit the rule that the
    // larger of sphere and sphere plus cylinder is not negative. -2.00 with 3.00 reaches 1.00 and
    // counts, -1.00 with -0.50 stays at -1.00 and does not, and 0 with 0 still counts.
    const struct
    {
        const char16_t *code;
        double sphere, cylinder;
        bool elliptical;
    } cases[] = {
        {u"000456", -2.00, 3.00, true},  {u"000456", 1.00, -2.00, true}, {u"000456", -1.00, -0.50, false},
        {u"000456", 90.00, -1.00, true}, {u"000456", 0, 0, true},        {u"000123", 1.00, 0, false},
        {u"", 1.00, 0, false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(IsEllipticalLens(QString::fromUtf16(c.code), c.sphere, c.cylinder), c.elliptical)
            << c.sphere << " " << c.cylinder;
    // A code from the stock list, an empty one and one made of letters all give 0.
    for (const QString &code : {u"000123"_s, u""_s, u"ABC"_s})
        EXPECT_EQ(GetIndividualFlag(code), 0);
}

// The catalogue lists on either engine.
class StartupCatalogueLists : public StartupListsTest, public ::testing::WithParamInterface<DbEngine>
{
protected:
    // Declared before catalogue, so it is destroyed after it: the connection is closed before the
    // scratch databases are dropped.
    ScratchDatabases scratch{GetParam()};
    std::unique_ptr<DbConnection> catalogue;

    void SetUp() override
    {
        // Must run first. It sets the provider to SQLITE and creates the INI object, which the
        // MySQL branch then changes; run later it would undo that.
        StartupListsTest::SetUp();
        if (GetParam() == DbEngine::MySQL) {
            Init::DbProvider = u"MYSQL"_s;
            // The scratch database's name begins with this prefix, so the load reaches the same
            // database as the connection opened here.
            Init::IniFile->WriteString(u"MAIN"_s, u"MY_PREFIX"_s, scratch.prefix());
            catalogue = scratch.open(u"LENSDATA6"_s);
        } else {
            // SQLite creates a missing file but not a missing folder.
            QDir().mkpath(program.filePath(u"NORVA"_s));
            DbSettings settings;
            settings.fileName = program.filePath(u"NORVA/LENSDATA6.SQB"_s);
            catalogue = std::make_unique<DbConnection>(settings);
            catalogue->open();
        }
        // The tables come from the program's own schema and start empty. Without LENSRANGE the
        // load would put the lists off instead of reading them.
        for (const QString &table : {u"LENSRANGE"_s, u"INFORMATION"_s, u"LENSTYPE"_s, u"LENSGEO"_s})
            catalogue->exec(CreateTableStatement(GetParam(), table, Schema::Columns(SchemaDatabase::LensCatalogue, table)));
    }
};

TEST_P(StartupCatalogueLists, StockAndEllipticalLenses)
{
    const QStringList range{u"CODEGRUNDGLAS"_s, u"DURCHMESSER"_s, u"LAGERGLAS"_s};
    const QStringList information{u"PRODUKTTYP"_s, u"CODEGRUNDGLAS"_s, u"INFOTYP"_s, u"INFORMATION"_s};
    const QStringList lensType{u"CODEGRUNDGLAS"_s, u"EINMEHRSTAERKEN"_s};
    // Marker entries: if OLD is still there after a load, the list was left alone and not replaced
    // by an empty one.
    Init::StockLensCodes = QStringList{u"OLD"_s};
    Init::EllipticalCodes = QStringList{u"OLD"_s};
    LoadStartupLists();
    EXPECT_EQ(Init::StockLensCodes, QStringList{u"OLD"_s}) << "no stock row keeps the list";
    EXPECT_EQ(Init::EllipticalCodes, QStringList{u"OLD"_s});

    // While INFORMATION marks no lens, the elliptical codes come from here: types 3 and 4 are
    // taken, type 1 is not.
    addRows(*catalogue, u"LENSTYPE"_s, lensType, {{u"000300"_s, 3}, {u"000400"_s, 4}, {u"000100"_s, 1}});
    // One stock lens in two diameters gives one code, and a row with LAGERGLAS 0 gives none.
    addRows(*catalogue, u"LENSRANGE"_s, range,
            {{u"000123"_s, u"60"_s, 1}, {u"000123"_s, u"65"_s, 1}, {u"000456"_s, u"60"_s, 0}});
    LoadStartupLists();
    EXPECT_EQ(Init::StockLensCodes, QStringList{u"000123"_s});
    // Sorted because the order in which the rows come back is not part of what is checked.
    Init::EllipticalCodes.sort();
    EXPECT_EQ(Init::EllipticalCodes, (QStringList{u"000300"_s, u"000400"_s})) << "from the lens types";

    // Only rows with PRODUKTTYP 0 and the mark O count, which rules out 000888 and 000999. As soon
    // as such rows exist the lens types are no longer used, so 000300 and 000400 disappear from
    // the list.
    addRows(*catalogue, u"INFORMATION"_s, information,
            {{0, u"000777"_s, 81, u"O"_s}, {0, u"000777"_s, 81, u"O"_s}, {1, u"000888"_s, 81, u"O"_s},
             {0, u"000999"_s, 81, u"R"_s}});
    LoadStartupLists();
    EXPECT_EQ(Init::EllipticalCodes, (QStringList{u"000777"_s, u"000777"_s})) << "duplicates stay";

    // the lists take every row
    QList<QVariantList> stock;
    for (int i = 1; i <= 4001; ++i)
        stock.append({QString::number(100000 + i), u"70"_s, 1});
    addRows(*catalogue, u"LENSRANGE"_s, range, stock);
    QList<QVariantList> marked;
    for (int i = 1; i <= 6001; ++i)
        marked.append({0, QString::number(200000 + i), 81, u"O"_s});
    addRows(*catalogue, u"INFORMATION"_s, information, marked);
    LoadStartupLists();
    // The 4001 new stock codes join 000123, and the 6001 new marks join the two rows of 000777.
    // The lookups below ask for the last code of each series, 100000 + 4001 and 200000 + 6001.
    EXPECT_EQ(Init::StockLensCodes.size(), 4002);
    EXPECT_EQ(Init::EllipticalCodes.size(), 6003);
    EXPECT_TRUE(IsStockLens(u"104001"_s));
    EXPECT_TRUE(IsEllipticalLens(u"206001"_s, 1.00, 0));
}

// A new shop's first start: the catalogue is there but its tables are not
// made yet. The lists wait for the structure check; a table that exists
// but cannot be read still ends the load.
TEST_P(StartupCatalogueLists, ACatalogueWithoutItsTablesWaitsForTheStructureCheck)
{
    // The other three catalogue tables stay, so this one missing table is enough to put the lists
    // off.
    catalogue->exec(u"DROP TABLE LENSRANGE"_s);
    Init::StockLensCodes = QStringList{u"OLD"_s};
    LoadStartupLists();
    EXPECT_TRUE(CatalogueListsPending());
    EXPECT_EQ(Init::StockLensCodes, QStringList{u"OLD"_s});
    EXPECT_TRUE(readFileBytes(Init::LogPath()).contains("no table LENSRANGE yet"));

    // what the structure check makes, and a row the catalogue update brings
    catalogue->exec(CreateTableStatement(GetParam(), u"LENSRANGE"_s,
                                         Schema::Columns(SchemaDatabase::LensCatalogue, u"LENSRANGE"_s)));
    addRows(*catalogue, u"LENSRANGE"_s, {u"CODEGRUNDGLAS"_s, u"LAGERGLAS"_s}, {{u"000123"_s, 1}});
    // Reads from the connection passed in and ends the waiting state, without a second run of the
    // whole load.
    LoadCatalogueLists(*catalogue);
    EXPECT_FALSE(CatalogueListsPending());
    EXPECT_EQ(Init::StockLensCodes, QStringList{u"000123"_s});

    catalogue->exec(u"DROP TABLE LENSRANGE"_s);
    // The table exists again but lacks LAGERGLAS, so the query itself fails and the error must
    // reach the caller.
    catalogue->exec(u"CREATE TABLE LENSRANGE (CODEGRUNDGLAS VARCHAR(6))"_s);
    EXPECT_THROW(LoadStartupLists(), DbError) << "a table without its column is no missing table";
}

// The program's start keeps the lists' catalogue connection for the main
// window, which opens the same catalogue next: it gets that connection only
// while it still goes where its own would go.
TEST_P(StartupCatalogueLists, TheMainWindowTakesTheStartsCatalogueOnlyWhereItStillIs)
{
    const bool sqlite = GetParam() == DbEngine::SQLite;
    // The code in the only row tells which catalogue a connection really reads; a table without
    // rows gives an empty string.
    const auto stockCode = [](DbConnection &db) {
        QSqlQuery query = db.exec(u"select CODEGRUNDGLAS from LENSRANGE"_s);
        return query.next() ? query.value(0).toString() : QString();
    };
    addRows(*catalogue, u"LENSRANGE"_s, {u"CODEGRUNDGLAS"_s, u"LAGERGLAS"_s}, {{u"000111"_s, 1}});
    // On MySQL the databases have to exist before the main window opens them. On SQLite
    // createDatabase does nothing.
    for (const QString &name : {u"ZK4CONNECT"_s, u"LENSDATAKB6"_s})
        scratch.createDatabase(name);

    // taken: the main window's catalogue is the very connection the lists read
    LoadStartupLists(StartupCatalogue::Keep);
    ASSERT_NE(KeptStartupCatalogue(), nullptr);
    // The name is copied because the kept connection is gone from its place once it is handed
    // over. Qt identifies a connection by its name, so equal names mean the same connection.
    const QString kept = KeptStartupCatalogue()->database().connectionName();
    {
        MainDatabases databases;
        databases.openAndCheck();
        EXPECT_EQ(KeptStartupCatalogue(), nullptr);
        EXPECT_EQ(databases.lensData6.database().connectionName(), kept);
        EXPECT_EQ(stockCode(databases.lensData6), u"000111"_s);
    }

    // not kept by a load other than the start's (the catalogue update's)
    LoadStartupLists(StartupCatalogue::Keep);
    // A load without Keep also gives up the connection that an earlier load had kept.
    LoadStartupLists();
    EXPECT_EQ(KeptStartupCatalogue(), nullptr);

    // another brand's catalogue
    LoadStartupLists(StartupCatalogue::Keep);
    // Changes only the part that says where the catalogue lies: the file name on SQLite, the
    // database name on MySQL.
    DbSettings other = MainDatabaseSettings(MainDatabase::LensData6);
    (sqlite ? other.fileName : other.databaseName) += u"X"_s;
    EXPECT_EQ(TakeStartupCatalogue(other), nullptr);
    EXPECT_EQ(KeptStartupCatalogue(), nullptr) << "given up all the same";

    if (!sqlite)
        return;
    // a file put in the catalogue's place after the lists were read (the
    // data conversion, a copy): the main window reads the new one
    LoadStartupLists(StartupCatalogue::Keep);
    const QString file = MainDatabaseFile(MainDatabase::LensData6);
    {
        // Built beside the catalogue in a block of its own, so the connection is closed and the
        // file complete before it is moved.
        DbSettings settings;
        settings.fileName = file + u".new"_s;
        DbConnection replacement(settings);
        replacement.open();
        replacement.exec(CreateTableStatement(GetParam(), u"LENSRANGE"_s,
                                              Schema::Columns(SchemaDatabase::LensCatalogue, u"LENSRANGE"_s)));
        addRows(replacement, u"LENSRANGE"_s, {u"CODEGRUNDGLAS"_s, u"LAGERGLAS"_s}, {{u"000222"_s, 1}});
    }
    // The POSIX rename replaces an existing target in one step, while QFile::rename refuses to.
    // The path stays the same and only the file behind it changes, so comparing paths alone would
    // not notice.
    ASSERT_EQ(::rename(QFile::encodeName(file + u".new"_s).constData(), QFile::encodeName(file).constData()), 0);
    MainDatabases databases;
    databases.openAndCheck();
    EXPECT_NE(databases.lensData6.database().connectionName(), kept);
    EXPECT_EQ(stockCode(databases.lensData6), u"000222"_s);
}

TEST_P(StartupCatalogueLists, DecentrationFromTheLensGeometries)
{
    const QStringList columns{u"CODEGRUNDGLAS"_s, u"DURCHMESSER"_s, u"BREITE_NAH"_s, u"ABST_HORI_KANTE"_s,
                              u"ABST_VERT_KANTE"_s, u"ABST_HORI_FERN"_s, u"ABST_VERT_FERN"_s, u"ABST_VERT_Z_FERN"_s};
    Init::DecentrationTable = {{u"OLD"_s, QString(), 1, 1, u"F"_s, 0}};
    LoadDecentrationTable(*catalogue);
    EXPECT_EQ(Init::DecentrationTable.size(), 1) << "an empty LENSGEO keeps the table";

    // Distances are stored in hundredths: 250 becomes a dx of -2.5 and 100 a dy of 1.0. The rows
    // with a BREITE_NAH of 1400 give an N entry, those with 0 give F entries. The two far rows
    // differ in ABST_HORI_FERN, so they stay apart and three entries result.
    addRows(*catalogue, u"LENSGEO"_s, columns,
            {{u"000123"_s, u"65"_s, 1400, 250, 100, 0, 0, 0},
             // the same geometry in another diameter is one entry
             {u"000123"_s, u"70"_s, 1400, 250, 100, 0, 0, 0},
             {u"000456"_s, u"65"_s, 0, 0, 0, 200, 400, 300},
             {u"000456"_s, u"70"_s, 0, 0, 0, 150, 400, 300}});
    // The far dy depends on the configuration. For two of them it comes from ABST_VERT_Z_FERN, 300
    // giving -3.0, and DiffCross holds the rest, (400 - 300) / 100 = 1.0. The third uses
    // ABST_VERT_FERN, 400 giving -4.0, and has no difference.
    const struct
    {
        const char16_t *config;
        double farDy, farDiffCross;
    } configs[] = {{u"NORVA", -3.0, 1.0}, {u"BRAVIK", -3.0, 1.0}, {u"TOLMIK", -4.0, 0.0}};
    for (const auto &c : configs) {
        SCOPED_TRACE(QString::fromUtf16(c.config).toStdString());
        Init::ConfigName = QString::fromUtf16(c.config);
        LoadDecentrationTable(*catalogue);
        ASSERT_EQ(Init::DecentrationTable.size(), 3);
        QList<DecentrationsRecord> sorted = Init::DecentrationTable;
        // By code, then by falling dx: the near entry comes first, then the far one with -1.5, and
        // the one with -2.0 is at index 2.
        std::sort(sorted.begin(), sorted.end(), [](const auto &a, const auto &b) {
            return std::pair(a.Glascode, -a.dx) < std::pair(b.Glascode, -b.dx);
        });
        const DecentrationsRecord &near = sorted[0];
        EXPECT_EQ(near.Glascode, u"000123"_s);
        EXPECT_TRUE(near.DM.isEmpty());
        EXPECT_EQ(std::tuple(near.dx, near.dy, near.PDtype, near.DiffCross), std::tuple(-2.5, 1.0, u"N"_s, 0.0));
        const DecentrationsRecord &far = sorted[2];
        EXPECT_EQ(std::tuple(far.dx, far.dy, far.PDtype, far.DiffCross), std::tuple(-2.0, c.farDy, u"F"_s, c.farDiffCross));
    }
    // Starts from 9 so that an unknown code is seen to set both values to 0 and not just leave
    // them.
    double dx = 9, dy = 9;
    FindDecentration(u"000999"_s, u"65"_s, dx, dy);
    EXPECT_EQ(std::pair(dx, dy), std::pair(0.0, 0.0));
}

// GoogleTest pairs parameterised tests with their parameters only when it starts, so the TEST_P of
// this suite further down runs with them as well.
ZK_ON_BOTH_ENGINES(StartupCatalogueLists);

TEST_F(StartupListsTest, DecentrationEntriesOfADiameterAndTheLastOne)
{
    // The entry without a diameter is the fallback: 65 and 70 find their own entries, while 60 has
    // none and gets -1 and 1.
    Init::DecentrationTable = {{u"000123"_s, QString(), -1, 1, u"F"_s, 0},
                               {u"000123"_s, u"65"_s, -2, 2, u"F"_s, 0},
                               {u"000123"_s, u"70"_s, -3, 3, u"F"_s, 0}};
    const std::tuple<const char16_t *, double, double> cases[] = {{u"65", -2, 2}, {u"70", -3, 3}, {u"60", -1, 1}};
    for (const auto &[diameter, x, y] : cases) {
        double dx = 0, dy = 0;
        FindDecentration(u"000123"_s, QString::fromUtf16(diameter), dx, dy);
        EXPECT_EQ(std::pair(dx, dy), std::pair(x, y)) << QString::fromUtf16(diameter).toStdString();
    }

    // the table takes every row of a large catalogue
    DbSettings settings;
    settings.fileName = program.filePath(u"LENSDATA6.SQB"_s);
    DbConnection catalogue(settings);
    catalogue.open();
    catalogue.exec(CreateTableStatement(DbEngine::SQLite, u"LENSGEO"_s, Schema::Columns(SchemaDatabase::LensCatalogue, u"LENSGEO"_s)));
    QList<QVariantList> rows;
    // Row i has the code 100000 + i and the far distance i, so the last one, 150001, must give
    // -50001 / 100 = -500.01.
    for (int i = 1; i <= 50001; ++i)
        rows.append({QString::number(100000 + i), 0, i});
    // Outside a transaction SQLite would commit each of the 101 insert statements separately,
    // which is far slower.
    catalogue.beginTransaction();
    addRows(catalogue, u"LENSGEO"_s, {u"CODEGRUNDGLAS"_s, u"BREITE_NAH"_s, u"ABST_HORI_FERN"_s}, rows);
    catalogue.commit();
    LoadDecentrationTable(catalogue);
    EXPECT_EQ(Init::DecentrationTable.size(), 50001);
    double dx = 0, dy = 0;
    FindDecentration(u"150001"_s, u"65"_s, dx, dy);
    EXPECT_DOUBLE_EQ(dx, -500.01);
}

// While the start waits for its splash it opens the other three databases'
// files; the main window takes those connections only while their files
// are still where they were, and a file missing then is neither prepared
// nor made. On MySQL nothing is prepared.
TEST_P(StartupCatalogueLists, TheMainWindowTakesTheDatabasesPreparedInTheSplashsWaitOnlyWhereTheyStillAre)
{
    // LENSDATA6 is not among them, as its connection is the one the list load can keep.
    const MainDatabase prepared[] = {MainDatabase::Orders, MainDatabase::LensData, MainDatabase::CompleteFrame};
    for (const QString &name : {u"ZK4CONNECT"_s, u"LENSDATAKB6"_s})
        scratch.createDatabase(name);
    // The temporary object is destroyed at the end of the statement and its connections with it,
    // so the preparation finds finished files that nobody holds open.
    MainDatabases().openAndCheck(); // the files and their tables
    PrepareMainDatabases();
    if (GetParam() == DbEngine::MySQL) {
        for (const MainDatabase database : prepared)
            EXPECT_EQ(PreparedMainDatabase(database), nullptr);
        return;
    }
    std::map<MainDatabase, QString> names;
    for (const MainDatabase database : prepared) {
        ASSERT_NE(PreparedMainDatabase(database), nullptr) << int(database);
        names[database] = PreparedMainDatabase(database)->database().connectionName();
    }

    // the complete-frame file replaced in the wait (a copy, an update)
    const QString file = MainDatabaseFile(MainDatabase::CompleteFrame);
    {
        DbSettings settings;
        settings.fileName = file + u".new"_s;
        DbConnection replacement(settings);
        replacement.open();
        // A table the program's schema would not bring, by which the replaced file is recognised
        // later.
        replacement.exec(u"CREATE TABLE MARKER (A INTEGER)"_s);
    }
    ASSERT_EQ(::rename(QFile::encodeName(file + u".new"_s).constData(), QFile::encodeName(file).constData()), 0);
    {
        MainDatabases databases;
        databases.openAndCheck();
        EXPECT_EQ(databases.orders.database().connectionName(), names[MainDatabase::Orders]);
        EXPECT_EQ(databases.lensData.database().connectionName(), names[MainDatabase::LensData]);
        EXPECT_NE(databases.completeFrame.database().connectionName(), names[MainDatabase::CompleteFrame]);
        EXPECT_TRUE(TableExists(databases.completeFrame, u"MARKER"_s)) << "the new file is read";
        for (const MainDatabase database : prepared)
            EXPECT_EQ(PreparedMainDatabase(database), nullptr) << "given up all the same";
    }

    // a file that is not there is the start-up's to report or make
    const QString lensData = MainDatabaseFile(MainDatabase::LensData);
    ASSERT_TRUE(QFile::remove(lensData));
    // With its file gone, LENSDATA must be passed over without an empty file being created, while
    // the orders database is still prepared.
    PrepareMainDatabases();
    EXPECT_EQ(PreparedMainDatabase(MainDatabase::LensData), nullptr);
    EXPECT_FALSE(QFileInfo::exists(lensData));
    EXPECT_NE(PreparedMainDatabase(MainDatabase::Orders), nullptr);
    DropPreparedMainDatabases();
    EXPECT_EQ(PreparedMainDatabase(MainDatabase::Orders), nullptr);
}
