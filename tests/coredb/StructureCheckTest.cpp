/*
 * Runs the database structure check against scratch databases prepared in different states and
 * compares the tables, columns, indexes, rows and log it leaves behind. Several cases build a
 * partial state with the check's own statement builder, run the check and read the result back,
 * and some run it again to show that a second start changes nothing. The parameterised cases
 * adjust their expectations to MySQL's type names and its leading id column, while the SQLite ones
 * have a fixture of their own. The log is read from the program folder, so a fixture must set that
 * folder before the check runs.
 */
#include "DbError.h"
#include "DbStructure.h"
#include "DbTestSupport.h"
#include "StructureCheckFixture.h"
#include "EnginesParam.h"
#include "Init.h"
#include "CatalogueSql.h"
#include "Schema.h"
#include "SchemaStatements.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QRegularExpression>

#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// The type the engine reports for a schema type.
QString engineType(DbEngine engine, const QString &schemaType)
{
    // Lowering first means that INTEGER and integer both match the names compared below.
    const QString type = schemaType.toLower();
    if (engine == DbEngine::SQLite)
        return type;
    // On MySQL an INTEGER column is expected back with a display width, so INTEGER gives int(11)
    // there and integer on SQLite.
    if (type == u"integer"_s)
        return u"int(11)"_s;
    // A BLOB of the schema is expected as a text type on MySQL, so TRACERBIN reads mediumtext
    // there and blob on SQLite.
    if (type == u"blob"_s)
        return u"mediumtext"_s;
    return type;
}

// Keeps the schema's order, so a comparison with a table's columns also fails when a column stands
// in the wrong place. The brackets go because the names read back carry none: [ISDELETED] with
// INTEGER gives ISDELETED and int(11) on MySQL.
QList<std::pair<QString, QString>> expectedTypes(DbEngine engine, const TableSchema &columns)
{
    QList<std::pair<QString, QString>> types;
    for (const TStrucDBRecord &column : columns)
        types.append({StripBrackets(column.Feldname), engineType(engine, column.Feldtyp)});
    return types;
}

QStringList logLinesOf(const QString &path, const QString &module)
{
    // A missing log counts as no lines, so a case can expect an empty log whether or not the check
    // made the file.
    if (!QFile::exists(path))
        return {};
    QStringList lines;
    const QString marker = u"] "_s;
    for (const QString &line : QString::fromLatin1(readFileBytes(path)).split(u"\r\n"_s, Qt::SkipEmptyParts)) {
        // Keeps one module's lines and cuts each behind its first "] ", so a line ending in
        // "[CheckDBStruct] Creating table ARCHIV" yields "Creating table ARCHIV". The cut relies
        // on the module's tag being the first closing bracket followed by a blank.
        if (line.contains(u"["_s + module + u"] "_s))
            lines.append(line.mid(line.indexOf(marker) + marker.size()));
    }
    return lines;
}

} // namespace

// createTable() prepares a table before check() runs, and logLines() reads what the check wrote
// afterwards. The log grows over several check() calls in one case, so later expectations still
// include the earlier lines.
class StructureCheck : public StructureCheckDatabases
{
protected:
    QStringList logLines() { return logLinesOf(Init::LogPath(), u"CheckDBStruct"_s); }

    // On MySQL the table comes without the id column that the check gives to tables it makes
    // itself. A case that needs the id adds it or expects it from the check.
    void createTable(DbConnection &connection, const QString &table, const TableSchema &columns)
    {
        connection.exec(CreateTableStatement(engine(), table, columns));
    }
};

TEST_P(StructureCheck, EmptyDatabasesGetTheWholeSchema)
{
    // True is expected because the order tables are made here; new catalogue tables alone give
    // false, as OnlyOrderColumnsMakeTheResultTrue shows.
    EXPECT_TRUE(check());

    // on MySQL the order tables lead with the auto-increment id the order
    // list and the archive copy leave out
    QList<std::pair<QString, QString>> orderTypes = expectedTypes(engine(), Schema::OrderColumns());
    if (engine() == DbEngine::MySQL)
        orderTypes.prepend({u"id"_s, u"int(11)"_s});
    for (const QString &table : Schema::Tables(SchemaDatabase::Orders))
        EXPECT_EQ(columnTypes(*orders, table), orderTypes) << table.toStdString();
    for (const TIndexDBRecord &index : Schema::OrderIndexes())
        EXPECT_TRUE(hasIndex(*orders, index.Tablename, index.IndexName)) << index.IndexName.toStdString();

    // The loop relies on both catalogues having the same table names. Their columns differ, SF6ID
    // in the complete-frame LENSGEO for one, so each database is compared with its own schema.
    for (const QString &table : Schema::Tables(SchemaDatabase::LensCatalogue)) {
        QStringList expected = schemaNames(Schema::Columns(SchemaDatabase::LensCatalogue, table));
        if (engine() == DbEngine::MySQL)
            expected.prepend(u"id"_s);
        EXPECT_EQ(columnNames(*lens, table), expected) << table.toStdString();
        QStringList expectedFrame = schemaNames(Schema::Columns(SchemaDatabase::CompleteFrame, table));
        if (engine() == DbEngine::MySQL)
            expectedFrame.prepend(u"id"_s);
        EXPECT_EQ(columnNames(*frame, table), expectedFrame) << table.toStdString();
    }
    for (const TIndexDBRecord &index : Schema::CatalogueIndexes(SchemaDatabase::LensCatalogue))
        EXPECT_TRUE(hasIndex(*lens, index.Tablename, index.IndexName)) << index.IndexName.toStdString();
    for (const TIndexDBRecord &index : Schema::CatalogueIndexes(SchemaDatabase::CompleteFrame))
        EXPECT_TRUE(hasIndex(*frame, index.Tablename, index.IndexName)) << index.IndexName.toStdString();

    // Only AUFTNR is given, so the other values come from the column definitions: ISDELETED must
    // default to 0 while LIEFERANT stays null.
    orders->exec(u"insert into AUFTRAEGE (AUFTNR) values (?)"_s, {7});
    EXPECT_EQ(scalar(*orders, u"select ISDELETED from AUFTRAEGE where AUFTNR = 7"_s).toInt(), 0);
    EXPECT_TRUE(scalar(*orders, u"select LIEFERANT from AUFTRAEGE where AUFTNR = 7"_s).isNull());

    // The catalogue tables made in the same run leave no line; only the two order tables are
    // logged.
    EXPECT_EQ(logLines(), (QStringList{u"Creating table AUFTRAEGE"_s, u"Creating table ARCHIV"_s}));

    // a database that matches the schema: nothing changes, nothing is logged
    const QVariant version = engine() == DbEngine::SQLite ? scalar(*lens, u"pragma schema_version"_s) : QVariant();
    EXPECT_FALSE(check());
    EXPECT_EQ(logLines().size(), 2);
    // SQLite raises schema_version with every schema change, so an equal value shows that the
    // second run neither created nor altered anything in this file.
    if (engine() == DbEngine::SQLite) {
        EXPECT_EQ(scalar(*lens, u"pragma schema_version"_s), version);
    }
}

TEST_P(StructureCheck, AnOlderDatabaseGainsTheMissingColumnsAndKeepsItsRows)
{
    const TableSchema &schema = Schema::OrderColumns();
    // AUFTRAEGE of an older release: the columns up to GOODSPARTS
    createTable(*orders, u"AUFTRAEGE"_s, schema.mid(0, 175));
    orders->exec(u"insert into AUFTRAEGE (AUFTNR, LIEFERANT, ISDELETED) values (?, ?, ?)"_s, {1, u"NORVA"_s, 0});
    orders->exec(u"insert into AUFTRAEGE (AUFTNR, LIEFERANT, ISDELETED) values (?, ?, ?)"_s, {2, u"BRAVIK"_s, 1});
    // ARCHIV without TRACERBIN and ISDELETED, both in the middle
    TableSchema archive = schema;
    // The higher index goes first. Removing 144 first would move the later columns down by one,
    // and removeAt(170) would then take the schema's column 171.
    archive.removeAt(170);
    archive.removeAt(144);
    createTable(*orders, u"ARCHIV"_s, archive);
    orders->exec(u"insert into ARCHIV (AUFTNR, LIEFERANT) values (?, ?)"_s, {5, u"NORVA"_s});
    // a catalogue table without its last three columns, the others missing
    const TableSchema &lensType = Schema::Columns(SchemaDatabase::LensCatalogue, u"LENSTYPE"_s);
    createTable(*lens, u"LENSTYPE"_s, lensType.mid(0, 40));
    lens->exec(u"insert into LENSTYPE (CODEGRUNDGLAS) values (?)"_s, {u"A10"_s});
    // a complete-frame table without SF6ID
    createTable(*frame, u"LENSGEO"_s, Schema::Columns(SchemaDatabase::LensCatalogue, u"LENSGEO"_s));
    frame->exec(u"insert into LENSGEO (CODEGRUNDGLAS) values (?)"_s, {u"B20"_s});

    EXPECT_TRUE(check());

    QStringList expectedLog;
    // Index 175 is the first column that mid(0, 175) cut off, so one line is expected for each
    // column from there to the end, in schema order.
    for (qsizetype i = 175; i < schema.size(); ++i)
        expectedLog.append(u"Adding one field to table AUFTRAEGE :"_s + schema.at(i).Feldname);
    expectedLog.append(u"Adding one field to table ARCHIV :[TRACERBIN]"_s);
    expectedLog.append(u"Adding one field to table ARCHIV :[ISDELETED]"_s);
    EXPECT_EQ(logLines(), expectedLog) << "written with debug logging off";

    EXPECT_EQ(columnTypes(*orders, u"AUFTRAEGE"_s), expectedTypes(engine(), schema));
    // ALTER TABLE appends here, so ARCHIV ends with TRACERBIN and ISDELETED instead of having them
    // in the schema's places. The expected list therefore starts from the reduced schema, and
    // positions in AUFTRAEGE and ARCHIV no longer agree.
    auto archiveTypes = expectedTypes(engine(), archive);
    archiveTypes.append({u"TRACERBIN"_s, engineType(engine(), u"BLOB"_s)});
    archiveTypes.append({u"ISDELETED"_s, engineType(engine(), u"INTEGER"_s)});
    EXPECT_EQ(columnTypes(*orders, u"ARCHIV"_s), archiveTypes);

    EXPECT_EQ(scalar(*orders, u"select count(*) from AUFTRAEGE"_s).toInt(), 2);
    EXPECT_EQ(scalar(*orders, u"select LIEFERANT from AUFTRAEGE where AUFTNR = 2"_s).toString(), u"BRAVIK"_s);
    EXPECT_EQ(scalar(*orders, u"select ISDELETED from ARCHIV where AUFTNR = 5"_s).toInt(), 0)
        << "rows present when ISDELETED is added read 0";
    // A null also converts to 0 through toInt(), so the expectation before this one cannot tell a
    // stored 0 from a missing value.
    EXPECT_FALSE(scalar(*orders, u"select ISDELETED from ARCHIV where AUFTNR = 5"_s).isNull());

    EXPECT_EQ(columnNames(*lens, u"LENSTYPE"_s), schemaNames(lensType)) << "an existing table gets no id column";
    EXPECT_EQ(scalar(*lens, u"select CODEGRUNDGLAS from LENSTYPE"_s).toString(), u"A10"_s);
    // The table was made with the lens catalogue's columns, so the expected order is those columns
    // first and the added SF6ID last.
    QStringList frameGeo = schemaNames(Schema::Columns(SchemaDatabase::LensCatalogue, u"LENSGEO"_s));
    frameGeo.append(u"SF6ID"_s);
    if (engine() == DbEngine::MySQL)
        frameGeo.prepend(u"id"_s);
    EXPECT_EQ(columnNames(*frame, u"LENSGEO"_s), frameGeo)
        << "on MySQL an existing complete-frame table gains the id of its delivery order";
    EXPECT_EQ(scalar(*frame, u"select CODEGRUNDGLAS from LENSGEO"_s).toString(), u"B20"_s);
}

TEST_P(StructureCheck, OnlyOrderColumnsMakeTheResultTrue)
{
    createTable(*orders, u"AUFTRAEGE"_s, Schema::OrderColumns());
    createTable(*orders, u"ARCHIV"_s, Schema::OrderColumns());
    // HEAD starts with FELDNAME alone, so the check has FELDWERT to add; the tables not prepared
    // here have to be made whole.
    createTable(*lens, u"HEAD"_s, Schema::Columns(SchemaDatabase::LensCatalogue, u"HEAD"_s).mid(0, 1));
    // Two columns are taken off the copy, to show that the check goes on to the second after
    // adding the first.
    TableSchema options = Schema::Columns(SchemaDatabase::CompleteFrame, u"OPTIONS"_s);
    options.removeLast();
    options.removeLast();
    createTable(*frame, u"OPTIONS"_s, options);

    EXPECT_FALSE(check()) << "indexes, catalogue tables and catalogue columns do not count";
    EXPECT_TRUE(hasIndex(*orders, u"AUFTRAEGE"_s, u"IDX_AUFTRAEGE_KOMBI1"_s));
    EXPECT_TRUE(hasIndex(*orders, u"ARCHIV"_s, u"IDX_ARCHIV_LIEFERANT"_s));
    EXPECT_EQ(columnNames(*lens, u"HEAD"_s), (QStringList{u"FELDNAME"_s, u"FELDWERT"_s}));
    QStringList frameOptions = schemaNames(Schema::Columns(SchemaDatabase::CompleteFrame, u"OPTIONS"_s));
    if (engine() == DbEngine::MySQL)
        frameOptions.prepend(u"id"_s);
    EXPECT_EQ(columnNames(*frame, u"OPTIONS"_s), frameOptions)
        << "both missing columns are added after the table's check";
    // Both order tables were complete, and neither indexes nor catalogue changes are logged, so
    // this run leaves no line.
    EXPECT_TRUE(logLines().isEmpty());
}

// Neither engine tells column names apart by case: a table whose columns
// are written in small letters has them all, and none is added a second
// time (which the engine would refuse as a duplicate).
TEST_P(StructureCheck, ColumnsNamedInAnotherCaseAreThere)
{
    // The names are lowered in a copy, so the schema keeps its own spelling for the log lines
    // expected below.
    TableSchema lower = Schema::OrderColumns();
    for (TStrucDBRecord &column : lower)
        column.Feldname = column.Feldname.toLower();
    createTable(*orders, u"AUFTRAEGE"_s, lower);
    // ARCHIV gets columns 0 to 184 only. Something is left to add, so the check must tell a column
    // in another case from one that is really missing.
    createTable(*orders, u"ARCHIV"_s, lower.mid(0, 185));

    EXPECT_TRUE(check()) << "the archive gains its missing columns";
    EXPECT_EQ(columnNames(*orders, u"AUFTRAEGE"_s), schemaNames(lower));
    QStringList expectedLog;
    // Added columns are logged in the schema's spelling, although the existing ones stay in small
    // letters.
    for (qsizetype i = 185; i < lower.size(); ++i)
        expectedLog.append(u"Adding one field to table ARCHIV :"_s + Schema::OrderColumns().at(i).Feldname);
    EXPECT_EQ(logLines(), expectedLog);
    EXPECT_FALSE(check()) << "the next start finds everything there";
}

namespace {

// The rows of a table as text, in their delivery order, without the id
// column the check may add.
QStringList dump(DbConnection &connection, const QString &table, const QStringList &columns)
{
    // Without an order by, the engine may return the rows in any sequence and two dumps could
    // differ by chance. On MySQL the table must already have its id column, or the query fails.
    QSqlQuery query = connection.exec(u"select "_s + columns.join(u", "_s) + u" from "_s + table + u" order by "_s
                                      + (connection.engine() == DbEngine::SQLite ? u"rowid"_s : u"id"_s));
    QStringList rows;
    while (query.next()) {
        QStringList values;
        // Null is written as <null> so that it cannot be mistaken for an empty text.
        for (int i = 0; i < columns.size(); ++i)
            values.append(query.value(i).isNull() ? u"<null>"_s : query.value(i).toString());
        rows.append(values.join(u'|'));
    }
    return rows;
}

} // namespace

// A catalogue as earlier releases made it (tables, rows, no index): the
// check adds the look-up indexes and touches no row; the next start finds
// them all and makes nothing.
TEST_P(StructureCheck, ACatalogueWithoutIndexesGainsThemAndKeepsItsRows)
{
    const QStringList columns{u"CODEGRUNDGLAS"_s, u"DURCHMESSER"_s, u"STHS_VON"_s, u"STHS_BIS"_s};
    for (DbConnection *connection : {lens.get(), frame.get()}) {
        const SchemaDatabase database =
            connection == lens.get() ? SchemaDatabase::LensCatalogue : SchemaDatabase::CompleteFrame;
        for (const QString &table : Schema::Tables(database)) {
            createTable(*connection, table, Schema::Columns(database, table));
            // The id must be there before the rows go in, so that dump() can order the lens rows
            // both before and after the check. The complete-frame tables are left without it, and
            // the check adds it.
            if (engine() == DbEngine::MySQL && database == SchemaDatabase::LensCatalogue)
                connection->exec(u"alter table "_s + table + u" ADD COLUMN id INT AUTO_INCREMENT PRIMARY KEY FIRST"_s);
        }
        // The 20 statements of a connection commit together. Each inserts 100 rows with 400 bound
        // values, which makes 2000 rows per database.
        connection->beginTransaction();
        for (int batch = 0; batch < 20; ++batch) {
            QString sql = u"insert into LENSRANGE (CODEGRUNDGLAS, DURCHMESSER, STHS_VON, STHS_BIS) values "_s;
            QVariantList values;
            for (int i = 0; i < 100; ++i) {
                // n runs from 0 to 1999. n = 1 gives code A37, diameter 56 and the range -1 to 1;
                // n = 7 gives a48, since 7 * 37 = 259 and 259 % 211 = 48, with a small a because 7
                // divides n.
                const int n = batch * 100 + i;
                sql += (i ? u", (?, ?, ?, ?)"_s : u"(?, ?, ?, ?)"_s);
                // codes repeat out of order, some differing only in case
                values << (n % 7 == 0 ? u"a%1"_s : u"A%1"_s).arg((n * 37) % 211) << QString::number(55 + n % 30)
                       << -n << n;
            }
            connection->exec(sql, values);
        }
        connection->commit();
    }
    const QStringList lensBefore = dump(*lens, u"LENSRANGE"_s, columns);
    // Stops here if the rows did not arrive, since comparing two empty dumps would prove nothing.
    ASSERT_EQ(lensBefore.size(), 2000);
    QStringList frameColumns = columns;
    frameColumns.append(u"SF6ID"_s);
    // MySQL gives the complete-frame table its id in the order the rows went in
    const QStringList frameBefore = engine() == DbEngine::SQLite ? dump(*frame, u"LENSRANGE"_s, frameColumns)
                                                                 : lensBefore;

    // The order tables do not exist yet and are made in this run too, so its result says nothing
    // about the indexes and is not compared. The second call below has to give false.
    check();

    for (const TIndexDBRecord &index : Schema::CatalogueIndexes(SchemaDatabase::LensCatalogue))
        EXPECT_TRUE(hasIndex(*lens, index.Tablename, index.IndexName)) << index.IndexName.toStdString();
    for (const TIndexDBRecord &index : Schema::CatalogueIndexes(SchemaDatabase::CompleteFrame))
        EXPECT_TRUE(hasIndex(*frame, index.Tablename, index.IndexName)) << index.IndexName.toStdString();
    EXPECT_EQ(dump(*lens, u"LENSRANGE"_s, columns), lensBefore);
    QStringList frameAfter = dump(*frame, u"LENSRANGE"_s, frameColumns);
    if (engine() == DbEngine::MySQL) {
        // The inserts never set SF6ID, so each row ends in "|<null>". Cutting these 7 characters
        // makes the rows comparable with the lens dump, which was filled with the same values but
        // read without that column.
        for (QString &row : frameAfter)
            row.chop(QString(u"|<null>"_s).size());
    }
    EXPECT_EQ(frameAfter, frameBefore);

    // The names are taken after the first run and compared after the second, so an index made
    // again under another name would show up.
    const QStringList lensIndexes = catalogueIndexNames(*lens);
    const QStringList frameIndexes = catalogueIndexNames(*frame);
    EXPECT_FALSE(check());
    EXPECT_EQ(catalogueIndexNames(*lens), lensIndexes) << "nothing is made at the next start";
    EXPECT_EQ(catalogueIndexNames(*frame), frameIndexes);

    // a look-up by code finds its rows through the index
    if (engine() == DbEngine::SQLite) {
        // A plan can have several rows, so their details are joined before looking for the index
        // name.
        QSqlQuery plan = lens->exec(u"explain query plan select * from LENSRANGE where CODEGRUNDGLAS = ?"_s, {u"A1"_s});
        QString details;
        while (plan.next())
            details += plan.value(u"detail"_s).toString();
        EXPECT_TRUE(details.contains(u"IDX_LENSRANGE_CODEGRUNDGLAS"_s)) << details.toStdString();
    } else {
        // also the exact comparison of a code, letter case and blanks included
        QSqlQuery plan = lens->exec(u"explain select * from LENSRANGE where "_s + SameText(*lens, u"CODEGRUNDGLAS"_s),
                                    {u"A1"_s});
        // MySQL names the index it chose in the column "key", which is null when it uses none.
        ASSERT_TRUE(plan.next());
        EXPECT_EQ(plan.value(u"key"_s).toString(), u"IDX_LENSRANGE_CODEGRUNDGLAS"_s);
        // Each SameText() condition takes one bound value, in the order in which the conditions
        // are joined.
        plan = frame->exec(u"explain select * from OPTIONS where "_s + SameText(*frame, u"CODESCHICHT"_s) + u" and "_s
                               + SameText(*frame, u"SF6ID"_s),
                           {u"A1"_s, u"CF1"_s});
        ASSERT_TRUE(plan.next());
        EXPECT_EQ(plan.value(u"key"_s).toString(), u"IDX_OPTIONS_CODESCHICHT"_s);
    }
    // the exact comparison still tells case and trailing blanks apart
    const auto rowsOf = [](const QString &code) {
        // Builds the codes with the same formula as the inserts and compares them as QString,
        // exact in case and blanks. Number 1 comes up for n = 154, 365 and so on to 1842, nine
        // times; 154 and 1631 are multiples of 7, so a1 has 2 rows and A1 has 7. No code ends in a
        // blank, so "A1 " has none. A change to the formula above must be made here too.
        int rows = 0;
        for (int n = 0; n < 2000; ++n)
            rows += (n % 7 == 0 ? u"a%1"_s : u"A%1"_s).arg((n * 37) % 211) == code;
        return rows;
    };
    for (const QString &code : {u"a0"_s, u"A0"_s, u"A1"_s, u"a1"_s, u"A1 "_s}) {
        EXPECT_EQ(scalar(*lens, u"select count(*) from LENSRANGE where "_s + SameText(*lens, u"CODEGRUNDGLAS"_s), {code})
                      .toInt(),
                  rowsOf(code))
            << code.toStdString();
    }
}

// The TEST_P cases above run only through this instantiation, once for each engine.
ZK_ON_BOTH_ENGINES(StructureCheck);

// SQLite finds a table whatever the case of its name, and a file may hold
// objects of its own that the check has no business with.
class SqliteStructureCheck : public ::testing::Test
{
protected:
    ScratchDatabases scratch{DbEngine::SQLite};

    // With debug logging off, the lines a case finds are ones the check writes regardless of that
    // setting.
    void SetUp() override
    {
        Init::ProgramDir = scratch.folder();
        Init::DebugMode = false;
    }
    // ProgramDir is static and outlives the fixture, so it must not keep pointing at this case's
    // scratch folder.
    void TearDown() override { Init::ProgramDir.clear(); }
};

TEST_F(SqliteStructureCheck, TablesNamedInAnotherCaseAreCheckedNotMadeAgain)
{
    auto orders = scratch.open(u"ZK4CONNECT"_s);
    auto lensData = scratch.open(u"LENSDATA"_s);
    auto lens = scratch.open(u"LENSDATA6"_s);
    auto frame = scratch.open(u"LENSDATAKB6"_s);
    // Columns from index 185 on are missing in auftraege, while Archiv has them all. Only
    // auftraege may therefore add log lines, which is why the count at the end is the schema's
    // size less 185.
    const TableSchema older = Schema::OrderColumns().mid(0, 185);
    orders->exec(CreateTableStatement(DbEngine::SQLite, u"auftraege"_s, older));
    orders->exec(CreateTableStatement(DbEngine::SQLite, u"Archiv"_s, Schema::OrderColumns()));
    orders->exec(u"insert into auftraege (AUFTNR, LIEFERANT) values (7, 'NORVA')"_s);
    lens->exec(CreateTableStatement(DbEngine::SQLite, u"head"_s,
                                    Schema::Columns(SchemaDatabase::LensCatalogue, u"HEAD"_s).mid(0, 1)));

    EXPECT_TRUE(CheckDBStruct(*orders, *lensData, *lens, *frame));
    EXPECT_EQ(columnNames(*orders, u"AUFTRAEGE"_s), schemaNames(Schema::OrderColumns()));
    EXPECT_EQ(columnNames(*orders, u"ARCHIV"_s), schemaNames(Schema::OrderColumns()));
    EXPECT_EQ(columnNames(*lens, u"HEAD"_s), (QStringList{u"FELDNAME"_s, u"FELDWERT"_s}));
    EXPECT_EQ(scalar(*orders, u"select LIEFERANT from AUFTRAEGE where AUFTNR = 7"_s).toString(), u"NORVA"_s);
    const QStringList log = logLinesOf(Init::LogPath(), u"CheckDBStruct"_s);
    // If the names were compared by case, the check would take the tables for missing and try to
    // create them, which SQLite refuses for a name that differs only in case.
    EXPECT_FALSE(log.join(u'\n').contains(u"Creating table"_s)) << log.join(u'\n').toStdString();
    EXPECT_EQ(log.size(), Schema::OrderColumns().size() - 185) << "one line per added order column";
}

TEST_F(SqliteStructureCheck, ObjectsOfTheFilesOwnAreLeftAlone)
{
    auto orders = scratch.open(u"ZK4CONNECT"_s);
    auto lensData = scratch.open(u"LENSDATA"_s);
    auto lens = scratch.open(u"LENSDATA6"_s);
    auto frame = scratch.open(u"LENSDATAKB6"_s);
    // a view whose table is gone cannot be read, an index of the shop's own
    orders->exec(u"create table NOTES (TEXT varchar(20))"_s);
    orders->exec(u"create index IDX_NOTES on NOTES (TEXT)"_s);
    orders->exec(u"create table GONE (TEXT varchar(20))"_s);
    // SQLite keeps a view when its table is dropped, so OLDNOTES stays listed in sqlite_master
    // while any attempt to read it or its columns fails. The check has to get past such an entry
    // and still make its own tables.
    orders->exec(u"create view OLDNOTES as select TEXT from GONE"_s);
    orders->exec(u"drop table GONE"_s);
    lens->exec(u"create table SCRATCH (A integer)"_s);
    lens->exec(u"create view BROKEN as select A from SCRATCH"_s);
    lens->exec(u"drop table SCRATCH"_s);

    EXPECT_TRUE(CheckDBStruct(*orders, *lensData, *lens, *frame));
    EXPECT_EQ(columnNames(*orders, u"AUFTRAEGE"_s), schemaNames(Schema::OrderColumns()));
    for (const TIndexDBRecord &index : Schema::OrderIndexes())
        EXPECT_TRUE(hasIndex(*orders, index.Tablename, index.IndexName)) << index.IndexName.toStdString();
    EXPECT_EQ(columnNames(*lens, u"HEAD"_s), (QStringList{u"FELDNAME"_s, u"FELDWERT"_s}));
    EXPECT_TRUE(hasIndex(*orders, u"NOTES"_s, u"IDX_NOTES"_s));
    // The views are looked up in sqlite_master because selecting from them would fail.
    EXPECT_EQ(scalar(*orders, u"select count(*) from sqlite_master where name = 'OLDNOTES'"_s).toInt(), 1);
    EXPECT_EQ(scalar(*lens, u"select count(*) from sqlite_master where name = 'BROKEN'"_s).toInt(), 1);
}

// The check takes a table as complete when the text SQLite keeps of it is
// the check's own statement for the schema's columns. That must hold for
// every table the check makes and for columns its ALTER TABLE added, and
// must never hold for a table that lacks a column or that another program
// wrote otherwise (each of those is looked at column by column).
TEST_F(SqliteStructureCheck, OnlyTheChecksOwnTablesAreTakenAsCompleteFromTheirText)
{
    auto db = scratch.open(u"ZK4CONNECT"_s);
    // Returns the statement SQLite keeps for a table. The name is compared exactly here, unlike in
    // SQL statements, so the caller must pass the spelling the table was made with.
    const auto storedText = [&](const QString &table) {
        return scalar(*db, u"select sql from sqlite_master where type = 'table' and name = ?"_s, {table}).toString();
    };

    for (const SchemaDatabase database :
         {SchemaDatabase::Orders, SchemaDatabase::LensCatalogue, SchemaDatabase::CompleteFrame}) {
        for (const QString &table : Schema::Tables(database)) {
            const TableSchema &columns = Schema::Columns(database, table);
            // All three schemas are tried in one file and the two catalogues share table names, so
            // a table left from the schema before has to go first.
            db->exec(u"drop table if exists "_s + table);
            db->exec(CreateTableStatement(DbEngine::SQLite, table, columns));
            EXPECT_TRUE(MadeWithSchemaColumns(storedText(table), table, columns)) << table.toStdString();
        }
    }

    const TableSchema &schema = Schema::OrderColumns();
    const qsizetype n = schema.size();
    // Each of these copies has the full number of columns and differs in one respect only, so
    // counting columns would not be enough to reject it.
    TableSchema swapped = schema;
    swapped.swapItemsAt(n - 2, n - 1);
    TableSchema lowerCase = schema;
    lowerCase[3].Feldname = lowerCase[3].Feldname.toLower();
    TableSchema otherType = schema;
    otherType[5].Feldtyp = u"INTEGER"_s;
    const TStrucDBRecord own{u"[OWNNOTE]"_s, u"VARCHAR(20)"_s, u"NULL"_s};
    const struct
    {
        const char *what;
        QString table;
        TableSchema made;
        TableSchema added; // by the check's ALTER TABLE, one by one
        // The expected answer. False does not mean that the table lacks something: a column added
        // later out of its place gives false although all columns are there.
        bool complete;
    } cases[] = {
        {"made whole", u"AUFTRAEGE"_s, schema, {}, true},
        {"the last columns added later", u"AUFTRAEGE"_s, schema.mid(0, n - 3), schema.mid(n - 3), true},
        {"a column of the shop's own after them", u"AUFTRAEGE"_s, schema, {own}, true},
        {"the last column missing", u"AUFTRAEGE"_s, schema.mid(0, n - 1), {}, false},
        {"a column missing in between", u"AUFTRAEGE"_s, schema.mid(0, 10) + schema.mid(11), {}, false},
        {"the missing column added after the others", u"AUFTRAEGE"_s, schema.mid(0, 10) + schema.mid(11),
         schema.mid(10, 1), false},
        {"the last two in the other order", u"AUFTRAEGE"_s, swapped, {}, false},
        {"a name in small letters", u"AUFTRAEGE"_s, lowerCase, {}, false},
        {"another type", u"AUFTRAEGE"_s, otherType, {}, false},
        {"made under another name", u"auftraege"_s, schema, {}, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // Clears the table of the case before, and in the first round the AUFTRAEGE left over from
        // the loop over the schemas.
        db->exec(u"drop table if exists AUFTRAEGE"_s);
        db->exec(CreateTableStatement(DbEngine::SQLite, c.table, c.made));
        // SQLite writes an added column into the text it keeps of the table, so the text no longer
        // has the exact form of a single CREATE TABLE. The comparison must accept that form as
        // well.
        for (const TStrucDBRecord &column : c.added)
            db->exec(AddColumnStatement(DbEngine::SQLite, u"AUFTRAEGE"_s, column));
        // The text is fetched under the name the table was made with but judged against AUFTRAEGE,
        // so the last case tests the name in the statement and not a failed look-up.
        EXPECT_EQ(MadeWithSchemaColumns(storedText(c.table), u"AUFTRAEGE"_s, schema), c.complete);
    }

    // texts no check wrote: a constraint on a column, a table made in one
    // line, quotes instead of brackets
    const QString made = CreateTableStatement(DbEngine::SQLite, u"AUFTRAEGE"_s, schema);
    // Each text is derived from a statement that would be accepted, so one deviation at a time
    // decides. The last two are a statement without its final two characters and a null string.
    const QString texts[] = {
        QString(made).replace(u"[AUFTNR] INTEGER NULL"_s, u"[AUFTNR] INTEGER NULL UNIQUE"_s),
        QString(made).replace(u'\n', u' '),
        QString(made).replace(u'[', u'"').replace(u']', u'"'),
        made.left(made.size() - 2),
        QString(),
    };
    // replace() changes nothing when it finds no match, and the first text would then be the
    // accepted statement itself. This tells such a change in the statement's wording apart from a
    // wrong answer below.
    ASSERT_TRUE(made.contains(u"[AUFTNR] INTEGER NULL"_s));
    for (const QString &text : texts)
        EXPECT_FALSE(MadeWithSchemaColumns(text, u"AUFTRAEGE"_s, schema)) << text.left(200).toStdString();
}
