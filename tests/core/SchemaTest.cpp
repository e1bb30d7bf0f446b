/*
 * Fixes the table layouts of the databases, the lookup of names in them, the statements made from
 * them for each engine, and the choice of engine. A layout is an ordered list of column records
 * whose names carry brackets. The same records feed AddColumnStatement and CreateTableStatement,
 * so a changed name, type or default shows up in the statements too. The last test works through
 * static settings in Init and clears the provider and the folder at its end.
 */
#include "DbProvider.h"
#include "Init.h"
#include "Schema.h"
#include "SchemaStatements.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;

namespace {

// Reduces a layout to its names in order, so two layouts can be compared regardless of types and
// defaults.
QStringList names(const TableSchema &columns)
{
    QStringList result;
    for (const TStrucDBRecord &column : columns)
        result.append(column.Feldname);
    return result;
}

} // namespace

TEST(Schema, OrderTablesShareTheirColumnsInOrder)
{
    EXPECT_EQ(Schema::Tables(SchemaDatabase::Orders), (QStringList{u"AUFTRAEGE"_s, u"ARCHIV"_s}));
    const TableSchema &orders = Schema::Columns(SchemaDatabase::Orders, u"auftraege"_s);
    const TableSchema &archive = Schema::Columns(SchemaDatabase::Orders, u"ARCHIV"_s);
    // Stops the test on a wrong size, because the positions below index the list directly.
    ASSERT_EQ(orders.size(), 186);
    EXPECT_EQ(names(orders), names(archive));

    struct Case
    {
        // Counted from 1, so position 186 is index 185, the last column.
        int position;
        QString name;
        QString type;
    };
    const Case cases[] = {
        {1, u"[AUFTNR]"_s, u"INTEGER"_s},       {2, u"[LIEFERANT]"_s, u"VARCHAR(12)"_s},
        {5, u"[RGLASCODE]"_s, u"VARCHAR(6)"_s}, {35, u"[LGLASCODE]"_s, u"VARCHAR(6)"_s},
        {65, u"[DATUM]"_s, u"VARCHAR(12)"_s},   {66, u"[STATUS]"_s, u"VARCHAR(1)"_s},
        {93, u"[DP1_R_X]"_s, u"FLOAT"_s},       {142, u"[DP5_L_DM]"_s, u"FLOAT"_s},
        {145, u"[TRACERBIN]"_s, u"BLOB"_s},     {171, u"[ISDELETED]"_s, u"INTEGER"_s},
        {175, u"[GOODSPARTS]"_s, u"BLOB"_s},    {176, u"[DP6_R_X]"_s, u"FLOAT"_s},
        {186, u"[IMPORTEDFROM]"_s, u"VARCHAR(255)"_s},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(orders.at(c.position - 1).Feldname, c.name) << c.position;
        EXPECT_EQ(orders.at(c.position - 1).Feldtyp, c.type) << c.position;
    }
    // Standardwert is text for a statement: the word NULL stands for no value, and ISDELETED is
    // the one column that starts at 0.
    for (const TStrucDBRecord &column : orders)
        EXPECT_EQ(column.Standardwert, column.Feldname == u"[ISDELETED]"_s ? u"0"_s : u"NULL"_s)
            << column.Feldname.toStdString();
}

TEST(Schema, CatalogueTablesAndTheirCompleteFrameCopies)
{
    struct Case
    {
        QString table;
        int columns;
        // Counted from 1. For HEAD the copy has 3 columns and SF6ID is the last; for LENSTYPE it
        // is number 42 of 44 and HSINKLADD follows.
        int sf6IdPosition; // in the complete-frame copy
        QString afterSf6Id;
    };
    const Case cases[] = {
        {u"HEAD"_s, 2, 3, {}},
        {u"LENSTYPE"_s, 43, 42, u"[HSINKLADD]"_s},
        {u"LENSRANGE"_s, 32, 32, u"[VARDEZ]"_s},
        {u"LENSGEO"_s, 27, 25, u"[VARDEZ]"_s},
        {u"LENSPRICE"_s, 11, 12, {}},
        {u"OPTIONS"_s, 49, 47, u"[WAVEOPT]"_s},
        {u"OPTIONSCOLOR"_s, 19, 20, {}},
        {u"OPTIONSPRICE"_s, 13, 14, {}},
        {u"COMBINATION"_s, 6, 7, {}},
        {u"INFORMATION"_s, 5, 6, {}},
        {u"OECODES"_s, 4, 5, {}},
        {u"ORDEROPTIONS"_s, 4, 5, {}},
        {u"PRODUCTGROUP"_s, 3, 4, {}},
        {u"CODESUBSTITUTION"_s, 6, 7, {}},
        {u"BASECURVE"_s, 10, 11, {}},
        {u"ORDEROPTIONSRANGE"_s, 6, 7, {}},
        {u"ORDEROPTIONSNAMES"_s, 3, 4, {}},
    };
    QStringList order;
    for (const Case &c : cases)
        order.append(c.table);
    // The order of the tables counts as well, and both databases list them alike.
    EXPECT_EQ(Schema::Tables(SchemaDatabase::LensCatalogue), order);
    EXPECT_EQ(Schema::Tables(SchemaDatabase::CompleteFrame), order);

    for (const Case &c : cases) {
        SCOPED_TRACE(c.table.toStdString());
        const TableSchema &lens = Schema::Columns(SchemaDatabase::LensCatalogue, c.table);
        const TableSchema &frame = Schema::Columns(SchemaDatabase::CompleteFrame, c.table);
        ASSERT_EQ(lens.size(), c.columns);
        ASSERT_EQ(frame.size(), c.columns + 1);
        EXPECT_EQ(frame.at(c.sf6IdPosition - 1).Feldname, u"[SF6ID]"_s);
        EXPECT_EQ(frame.at(c.sf6IdPosition - 1).Feldtyp, u"VARCHAR(255)"_s);
        if (!c.afterSf6Id.isEmpty()) {
            // The position of SF6ID counted from 1 is also the index of the column after it: for
            // LENSTYPE, index 42 is the 43rd column.
            EXPECT_EQ(frame.at(c.sf6IdPosition).Feldname, c.afterSf6Id);
        }
        // With SF6ID taken out, the copy must match the plain catalogue name by name, so a column
        // added to only one of the two fails here.
        QStringList withoutSf6Id = names(frame);
        withoutSf6Id.removeAt(c.sf6IdPosition - 1);
        EXPECT_EQ(withoutSf6Id, names(lens));
        for (const TStrucDBRecord &column : frame)
            EXPECT_EQ(column.Standardwert, u"NULL"_s);
    }
    EXPECT_EQ(Schema::Columns(SchemaDatabase::LensCatalogue, u"ORDEROPTIONSRANGE"_s).at(3).Feldname, u"[MIN]"_s);
}

TEST(Schema, OldCatalogueTablesIndexesAndExtraFiles)
{
    const std::pair<QString, int> oldTables[] = {
        {u"GLHEAD"_s, 13}, {u"GLTYP"_s, 23},  {u"GLWIRK"_s, 12},  {u"GLZUSCH"_s, 3},
        {u"GLBESCH"_s, 9}, {u"GLFARB"_s, 4}, {u"GLKOMBI"_s, 5}, {u"GLPREIS"_s, 9},
    };
    QStringList order;
    // One array gives both the column counts and the expected order of the tables.
    for (const auto &[table, count] : oldTables) {
        order.append(table);
        EXPECT_EQ(Schema::Columns(SchemaDatabase::OldLensData, table).size(), count) << table.toStdString();
    }
    EXPECT_EQ(Schema::Tables(SchemaDatabase::OldLensData), order);
    EXPECT_EQ(Schema::Columns(SchemaDatabase::OldLensData, u"GLWIRK"_s).at(3).Feldtyp, u"VARCHAR(2)"_s);

    const QList<TIndexDBRecord> &indexes = Schema::OrderIndexes();
    ASSERT_EQ(indexes.size(), 6);
    EXPECT_EQ(indexes[0].IndexName, u"IDX_AUFTRAEGE_AUFTRAGNR"_s);
    EXPECT_EQ(indexes[0].Tablename, u"AUFTRAEGE"_s);
    // The key names the table as well as the columns, because it forms the whole text behind ON in
    // the CREATE INDEX statement.
    EXPECT_EQ(indexes[0].IndexKey, u"[AUFTRAEGE] ([AUFTNR] DESC)"_s);
    EXPECT_EQ(indexes[3].IndexName, u"IDX_ARCHIV_LIEFERANT"_s);
    EXPECT_EQ(indexes[3].IndexKey, u"[ARCHIV] ([LIEFERANT] DESC)"_s);
    EXPECT_EQ(indexes[4].IndexKey, u"[AUFTRAEGE] ([AUFTNR] ASC,[LIEFERANT] ASC,[KOMMNR] ASC,[STATUS] ASC)"_s);
    EXPECT_EQ(indexes[5].IndexName, u"IDX_AUFTRAEGE_STATUS"_s);
    EXPECT_EQ(indexes[5].IndexKey, u"[AUFTRAEGE] ([STATUS] ASC)"_s);

    EXPECT_EQ(Schema::CatalogueExtraFiles(),
              (QStringList{u"DFRSPERRE.TXT"_s, u"DRILLHOLES.ZI2"_s, u"FRAMEDB_SUP.ZI2"_s}));

    for (SchemaDatabase database : {SchemaDatabase::Orders, SchemaDatabase::OldLensData,
                                    SchemaDatabase::LensCatalogue, SchemaDatabase::CompleteFrame}) {
        for (const QString &table : Schema::Tables(database))
            EXPECT_LE(Schema::Columns(database, table).size(), MaxSchemaColumns);
    }
    // Tables are looked up per database: AUFTRAEGE belongs to Orders, not to this one. Columns
    // throws for an unknown name, where TableName gives an empty string and FindColumn null.
    EXPECT_THROW(Schema::Columns(SchemaDatabase::LensCatalogue, u"AUFTRAEGE"_s), std::out_of_range);
}

TEST(Schema, FindsColumnsAndTablesByTheirSchemaNames)
{
    const TableSchema &orders = Schema::OrderColumns();
    ASSERT_NE(Schema::FindColumn(orders, u"lieferant"_s), nullptr);
    EXPECT_EQ(Schema::FindColumn(orders, u"lieferant"_s)->Feldname, u"[LIEFERANT]"_s);
    ASSERT_NE(Schema::FindColumn(orders, u"[RSPHAERE]"_s), nullptr);
    EXPECT_EQ(Schema::FindColumn(orders, u"NOSUCHCOLUMN"_s), nullptr);
    // The name must match as a whole; text that merely starts with a column name finds nothing.
    EXPECT_EQ(Schema::FindColumn(orders, u"LIEFERANT]; DROP TABLE AUFTRAEGE; --"_s), nullptr);
    EXPECT_EQ(Schema::TableName(SchemaDatabase::Orders, u"archiv"_s), u"ARCHIV"_s);
    EXPECT_EQ(Schema::TableName(SchemaDatabase::Orders, u"HEAD"_s), QString());
}

// Every list answers as a scan of its columns: the schema's own tables, a
// copy, a copy changed after it was taken, a list of the caller's own, with
// names in any case, with and without brackets, and beyond ASCII.
TEST(Schema, FindColumnAnswersAsAScanOfTheListGiven)
{
    // The plain rule that FindColumn has to reproduce. Brackets are added only if the name does
    // not start with one, so [LIEFERANT stays without its closing bracket and matches nothing. The
    // first match wins.
    const auto scan = [](const TableSchema &columns, const QString &name) -> const TStrucDBRecord * {
        const QString bracketed = name.startsWith(u'[') ? name : u'[' + name + u']';
        for (const TStrucDBRecord &column : columns) {
            if (column.Feldname.compare(bracketed, Qt::CaseInsensitive) == 0)
                return &column;
        }
        return nullptr;
    };
    // With the first entry gone, a position that is right for the schema's own list is off by one
    // here, so an answer must come from the list passed in.
    TableSchema changed = Schema::OrderColumns();
    changed.removeAt(0); // [AUFTNR] gone, every position moved
    changed.append({u"[Straße]"_s, u"VARCHAR(10)"_s, u"NULL"_s});
    const TableSchema copy = Schema::Columns(SchemaDatabase::CompleteFrame, u"lenstype"_s);
    // [a] and [A] are equal when case is ignored, so both spellings must give the second entry,
    // not the FLOAT one.
    const TableSchema own = {{u"[B]"_s, u"INTEGER"_s, u"NULL"_s}, {u"[a]"_s, u"INTEGER"_s, u"NULL"_s},
                             {u"[A]"_s, u"FLOAT"_s, u"NULL"_s}};
    const TableSchema *lists[] = {&Schema::OrderColumns(), &Schema::Columns(SchemaDatabase::Orders, u"ARCHIV"_s),
                                  &copy, &changed, &own};
    const QString names[] = {u"AUFTNR"_s, u"auftnr"_s, u"[Lieferant]"_s, u"[LIEFERANT"_s, u"SF6ID"_s,
                             u"codegrundglas"_s, u"a"_s, u"[A]"_s, u"straße"_s, u"STRASSE"_s, u"[STRASSE]"_s,
                             u"STRAẞE"_s, u""_s, u"[]"_s};
    for (const TableSchema *list : lists) {
        for (const QString &name : names) {
            const TStrucDBRecord *expected = scan(*list, name);
            // Compares addresses, not contents: the answer must point into the list that was
            // passed, even when another list holds an equal record.
            EXPECT_EQ(Schema::FindColumn(*list, name), expected) << name.toStdString();
        }
    }
    ASSERT_NE(Schema::FindColumn(changed, u"AUFTNR"_s), Schema::FindColumn(Schema::OrderColumns(), u"AUFTNR"_s));
    EXPECT_EQ(Schema::FindColumn(changed, u"AUFTNR"_s), nullptr);
}

TEST(SchemaStatements, WriteEachEngineItsForm)
{
    const TableSchema &orders = Schema::OrderColumns();
    // Dereferences the result without a check, so it may be used only with names the order layout
    // contains.
    const auto column = [&](const QString &name) { return *Schema::FindColumn(orders, name); };
    struct Case
    {
        QString statement;
        QString expected;
    };
    // SQLite keeps the brackets and MySQL loses them, in names and index keys alike; BLOB turns
    // into MEDIUMTEXT for MySQL. A default of NULL is written as NULL, a default of 0 as DEFAULT
    // '0'. Only the ALTER statements end in a semicolon.
    const Case cases[] = {
        {AddColumnStatement(DbEngine::SQLite, u"AUFTRAEGE"_s, column(u"IMPORTEDFROM"_s)),
         u"ALTER TABLE AUFTRAEGE ADD [IMPORTEDFROM] VARCHAR(255) NULL;"_s},
        {AddColumnStatement(DbEngine::MySQL, u"AUFTRAEGE"_s, column(u"IMPORTEDFROM"_s)),
         u"ALTER TABLE AUFTRAEGE ADD IMPORTEDFROM VARCHAR(255) NULL;"_s},
        {AddColumnStatement(DbEngine::SQLite, u"ARCHIV"_s, column(u"ISDELETED"_s)),
         u"ALTER TABLE ARCHIV ADD [ISDELETED] INTEGER DEFAULT '0';"_s},
        {AddColumnStatement(DbEngine::MySQL, u"AUFTRAEGE"_s, column(u"TRACERBIN"_s)),
         u"ALTER TABLE AUFTRAEGE ADD TRACERBIN MEDIUMTEXT NULL;"_s},
        {AddColumnStatement(DbEngine::SQLite, u"AUFTRAEGE"_s, column(u"TRACERBIN"_s)),
         u"ALTER TABLE AUFTRAEGE ADD [TRACERBIN] BLOB NULL;"_s},
        {CreateIndexStatement(DbEngine::SQLite, Schema::OrderIndexes().at(0)),
         u"CREATE INDEX [IDX_AUFTRAEGE_AUFTRAGNR] ON [AUFTRAEGE] ([AUFTNR] DESC)"_s},
        {CreateIndexStatement(DbEngine::MySQL, Schema::OrderIndexes().at(4)),
         u"CREATE INDEX IDX_AUFTRAEGE_KOMBI1 ON AUFTRAEGE (AUFTNR ASC,LIEFERANT ASC,KOMMNR ASC,STATUS ASC)"_s},
        {CreateTableStatement(DbEngine::SQLite, u"HEAD"_s, Schema::Columns(SchemaDatabase::CompleteFrame, u"HEAD"_s)),
         u"CREATE TABLE [HEAD] (\n[FELDNAME] VARCHAR(30) NULL\n,[FELDWERT] VARCHAR(200) NULL\n,[SF6ID] VARCHAR(255) NULL\n)"_s},
        {CreateTableStatement(DbEngine::MySQL, u"HEAD"_s, Schema::Columns(SchemaDatabase::LensCatalogue, u"HEAD"_s)),
         u"CREATE TABLE HEAD (\nFELDNAME VARCHAR(30) NULL\n,FELDWERT VARCHAR(200) NULL\n)"_s},
    };
    for (const Case &c : cases)
        EXPECT_EQ(c.statement, c.expected);
}

TEST(DbProvider, OneRuleForEveryConnection)
{
    QTemporaryDir dir;
    Init::ProgramDir = dir.path();
    // The message about an unknown provider must appear even with debug mode off.
    Init::DebugMode = false;
    struct Case
    {
        QString value;
        DbEngine engine;
        bool logged;
    };
    // Case is ignored but blanks are not removed, so MYSQL with a leading blank counts as unknown.
    // Unknown and empty values fall back to SQLite and leave a line in the log.
    const Case cases[] = {
        {u"MYSQL"_s, DbEngine::MySQL, false}, {u"mysql"_s, DbEngine::MySQL, false},
        {u"MySql"_s, DbEngine::MySQL, false}, {u"SQLITE"_s, DbEngine::SQLite, false},
        {u"sqlite"_s, DbEngine::SQLite, false}, {u"ORACLE"_s, DbEngine::SQLite, true},
        {u" MYSQL"_s, DbEngine::SQLite, true}, {QString(), DbEngine::SQLite, true},
    };
    for (const Case &c : cases) {
        // A line left by an earlier case would otherwise count for this one.
        QFile::remove(Init::LogPath());
        Init::DbProvider = c.value;
        EXPECT_EQ(ConfiguredDbEngine(), c.engine) << c.value.toStdString();
        const bool logged = QFile::exists(Init::LogPath())
            && readFileBytes(Init::LogPath()).contains("[DbProvider] Unknown database provider");
        EXPECT_EQ(logged, c.logged) << c.value.toStdString();
    }
    // The settings are static and outlive the test, while the folder they point to is deleted with
    // dir.
    Init::DbProvider.clear();
    Init::ProgramDir.clear();
}
