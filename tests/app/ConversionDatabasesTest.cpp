/*
 * Checks the databases that a conversion run creates, the order in which it reports its work, and
 * how it treats databases that are already there. The expected tables and index columns are
 * written down once in expectedDatabases; the schema test turns them into SQL statements, and the
 * order test turns them into memo lines. The actual schema is read with sqliteOutput, separately
 * from the run itself. Lists are compared whole, so the order of tables, indexes, lines and steps
 * counts as well as their presence.
 */
#include "ConversionFixture.h"
#include "FakeMessageBox.h"
#include "TestSupport.h"

#include <QFile>
#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace {

// A table and its single-column indexes in the order of their creation; an empty list stands for a
// table without an index.
struct ExpectedTable
{
    QString name;
    QStringList indexColumns;
};

QList<ExpectedTable> catalogueTables(bool completeFrame)
{
    QList<ExpectedTable> tables = {
        { u"HEAD"_s, { u"FELDNAME"_s } },
        { u"LENSTYPE"_s, { u"CODEGRUNDGLAS"_s, u"BEZEICHNUNG"_s } },
        { u"LENSRANGE"_s, { u"CODEGRUNDGLAS"_s, u"DURCHMESSER"_s } },
        { u"LENSGEO"_s, { u"CODEGRUNDGLAS"_s, u"DURCHMESSER"_s } },
        { u"LENSPRICE"_s, { u"CODEGRUNDGLAS"_s, u"DURCHMESSER"_s, u"ELLIPTISCH"_s, u"SPH_GRUPPE"_s, u"ZYL_GRUPPE"_s } },
        { u"OPTIONS"_s,
            { u"CODESCHICHT"_s, u"BEZEICHNUNG"_s, u"SILIKAT"_s, u"KUNSTSTOFF"_s, u"POLYCARBONAT"_s, u"TRIVEX"_s } },
        { u"OPTIONSCOLOR"_s, { u"CODEFARBE"_s, u"CODESCHICHT"_s, u"BEZEICHNUNG"_s } },
        { u"OPTIONSPRICE"_s, { u"CODESCHICHT"_s, u"SILIKAT"_s, u"KUNSTSTOFF"_s, u"POLYCARBONAT"_s, u"TRIVEX"_s } },
        { u"COMBINATION"_s, { u"CODEGRUNDGLAS"_s, u"CODESCH1"_s, u"CODESCH2"_s, u"LIEFERBARKEIT"_s } },
        { u"INFORMATION"_s, { u"PRODUKTTYP"_s, u"CODEGRUNDGLAS"_s } },
        { u"OECODES"_s, { u"PRODUKTTYP"_s, u"CODEGRUNDGLAS"_s } },
        { u"ORDEROPTIONS"_s, { u"PRODUKTTYP"_s, u"CODEGRUNDGLAS"_s } },
        { u"PRODUCTGROUP"_s, { u"PRODUKTTYP"_s, u"CODEGRUNDGLAS"_s } },
        { u"CODESUBSTITUTION"_s, { u"PRODUKTTYP"_s, u"CODE1"_s } },
        { u"BASECURVE"_s, { u"CODEGRUNDGLAS"_s, u"DURCHMESSER"_s } },
    };
    // The complete-frame catalogue has the same 15 tables, with an index on SF6ID as the last one
    // of each table, HEAD included.
    if (completeFrame) {
        for (ExpectedTable &table : tables)
            table.indexColumns.append(u"SF6ID"_s);
    }
    return tables;
}

// The databases in the order in which the run works through them; the test of the memo lines
// relies on it. They hold 2 + 8 + 15 + 15 = 40 tables.
const QList<std::pair<QString, QList<ExpectedTable>>> &expectedDatabases()
{
    static const QList<std::pair<QString, QList<ExpectedTable>>> databases = {
        { u"ZK4CONNECT.SQB"_s,
            { { u"AUFTRAEGE"_s, { u"AUFTNR"_s, u"LIEFERANT"_s } }, { u"ARCHIV"_s, { u"AUFTNR"_s, u"LIEFERANT"_s } } } },
        { u"LENSDATA.SQB"_s,
            {
                { u"GLHEAD"_s, {} },
                { u"GLBESCH"_s, { u"CODE"_s, u"BEZEICHNUN"_s, u"FUERMAT"_s } },
                { u"GLFARB"_s, { u"CODEFARBE"_s, u"CODESCH"_s, u"BEZEICHNUN"_s } },
                { u"GLKOMBI"_s, { u"CODEGLAS1"_s, u"CODEGLAS2"_s, u"CODESCH1"_s, u"CODESCH2"_s, u"LIEFERBAR"_s } },
                { u"GLPREIS"_s, { u"CODE1"_s, u"CODE2"_s, u"DURCHM"_s, u"SPHGRUPPE"_s, u"ZYLGRUPPE"_s } },
                { u"GLTYP"_s, { u"CODE1"_s, u"CODE2"_s, u"BEZEICHNUN"_s } },
                { u"GLWIRK"_s,
                    { u"CODE1"_s, u"CODE2"_s, u"DURCHM"_s, u"VONZYL"_s, u"BISZYL"_s, u"VONHS"_s, u"BISHS"_s,
                        u"VONADD"_s, u"BISADD"_s } },
                { u"GLZUSCH"_s, { u"CODESCH"_s } },
            } },
        { u"LENSDATA6.SQB"_s, catalogueTables(false) },
        { u"LENSDATAKB6.SQB"_s, catalogueTables(true) },
    };
    return databases;
}

QString indexStatement(const QString &table, const QString &column)
{
    // The index on AUFTNR is named after AUFTRAGNR, while the indexed column keeps its real name:
    // AUFTRAEGE gives [IDX_AUFTRAEGE_AUFTRAGNR] ON [AUFTRAEGE]([AUFTNR]  DESC). The two blanks
    // before DESC belong to the compared text.
    const QString name = column == u"AUFTNR"_s ? u"AUFTRAGNR"_s : column;
    return u"CREATE INDEX [IDX_%1_%2] ON [%1]([%3]  DESC);"_s.arg(table, name, column);
}

// Compares from the first character of a line, without trimming, so an indented statement would
// not be found.
QStringList linesStartingWith(const QString &text, const QString &start)
{
    QStringList found;
    for (const QString &line : text.split(u'\n')) {
        if (line.startsWith(start))
            found.append(line);
    }
    return found;
}

} // namespace

TEST_F(ConversionTest, AnEmptyProgramFolderGetsTheFourDatabasesWithEveryTableAndIndex)
{
    const Run run = runConversion();
    ASSERT_TRUE(run.complete);

    for (const auto &[file, tables] : expectedDatabases()) {
        SCOPED_TRACE(file.toStdString());
        const QString path = databaseFile(file);
        ASSERT_TRUE(QFile::exists(path));
        const QString schema = sqliteOutput(path, u".schema"_s);

        QStringList createdTables;
        // MultilineOption lets ^ and $ match at each line of the schema; without it they would
        // match just at the ends of the whole text.
        static const QRegularExpression createTable(
            u"^CREATE TABLE \\[(\\w+)\\] \\($"_s, QRegularExpression::MultilineOption);
        for (auto it = createTable.globalMatch(schema); it.hasNext();)
            createdTables.append(it.next().captured(1));
        QStringList expectedTables;
        QStringList expectedIndexes;
        for (const ExpectedTable &table : tables) {
            expectedTables.append(table.name);
            for (const QString &column : table.indexColumns)
                expectedIndexes.append(indexStatement(table.name, column));
        }
        // Equal lists also mean that there is no table beyond the expected ones.
        EXPECT_EQ(createdTables, expectedTables);
        EXPECT_EQ(linesStartingWith(schema, u"CREATE INDEX"_s), expectedIndexes);
    }

    // The literal statements, and the statement form of the order tables.
    const QString orders = sqliteOutput(programFile(u"ZK4CONNECT.SQB"_s), u".schema"_s);
    // Written out in full, so that a mistake in indexStatement cannot hide the same mistake in the
    // schema.
    EXPECT_TRUE(orders.contains(u"CREATE INDEX [IDX_AUFTRAEGE_AUFTRAGNR] ON [AUFTRAEGE]([AUFTNR]  DESC)"_s));
    EXPECT_TRUE(orders.contains(u"CREATE INDEX [IDX_ARCHIV_AUFTRAGNR] ON [ARCHIV]([AUFTNR]  DESC)"_s));
    EXPECT_TRUE(
        orders.contains(u"CREATE TABLE [AUFTRAEGE] (\n[AUFTNR] INTEGER NULL\n,[LIEFERANT] VARCHAR(12) NULL\n"_s));
    EXPECT_TRUE(orders.contains(u"\n,[SF6ID] VARCHAR(255) NULL\n,[ISDELETED] INTEGER DEFAULT '0'\n"_s));
    EXPECT_TRUE(orders.contains(u"\n,[IMPORTEDFROM] VARCHAR(255) NULL\n);"_s));
    // The first column of a table has no leading comma, so 185 such lines mean 186 columns in each
    // of the two order tables.
    EXPECT_EQ(linesStartingWith(orders, u",["_s).size(), 2 * 185);
    const QString lensData = sqliteOutput(brandFile(u"LENSDATA.SQB"_s), u".schema"_s);
    EXPECT_TRUE(lensData.contains(u"CREATE INDEX [IDX_GLBESCH_CODE] ON [GLBESCH]([CODE]  DESC)"_s));
    const QString completeFrame = sqliteOutput(brandFile(u"LENSDATAKB6.SQB"_s), u".schema"_s);
    EXPECT_TRUE(completeFrame.contains(u"\n,[INKL_KONTRAST] INTEGER NULL\n,[SF6ID] VARCHAR(255) NULL\n,[WAVEOPT]"_s))
        << "SF6ID of OPTIONS stands as column 47";

    // Rows read back as their defaults: a new order row is not deleted.
    EXPECT_EQ(sqliteOutput(programFile(u"ZK4CONNECT.SQB"_s),
                  u"INSERT INTO AUFTRAEGE (AUFTNR) VALUES (1); SELECT ISDELETED FROM AUFTRAEGE;"_s),
        u"0\n"_s);
}

TEST_F(ConversionTest, TheRunWritesItsLinesAndStepsInTheirOrder)
{
    const Run run = runConversion();
    ASSERT_TRUE(run.complete);

    // The expected positions of the overall progress: 0 to 11 once, then a block for each of the
    // two catalogue databases, then 29 to 38, which makes 12 + 2 * 16 + 10 = 54 entries.
    QList<int> steps = { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11 };
    for (int database = 0; database < 2; ++database) {
        // Position 14 is never reported, and the second catalogue starts at 12 again, so the
        // progress falls back from 28 to 12.
        steps += { 12, 13 };
        for (int step = 15; step <= 28; ++step)
            steps.append(step);
    }
    for (int step = 29; step <= 38; ++step)
        steps.append(step);
    EXPECT_EQ(run.overall, steps);

    QStringList expected = { text(u"CONVERT_MSG01"_s) };
    for (const auto &[file, tables] : expectedDatabases()) {
        // The orders database comes first and has no such line of its own; the other three are
        // each introduced by one.
        if (file != u"ZK4CONNECT.SQB"_s)
            expected.append(text(u"CONVERT_MSG05"_s));
        // Index creation is reported for the first two databases only, and not for GLHEAD, which
        // has no index. That gives 2 + 7 = 9 such lines, although the catalogues get indexes as
        // well.
        const bool announced = file == u"ZK4CONNECT.SQB"_s || file == u"LENSDATA.SQB"_s;
        for (const ExpectedTable &table : tables) {
            expected.append(text(u"CONVERT_MSG02"_s) + u' ' + table.name + u"..."_s);
            expected.append(text(u"CONVERT_MSG03"_s) + u' ' + table.name + u"..."_s);
            if (announced && !table.indexColumns.isEmpty())
                expected.append(text(u"CONVERT_MSG04"_s) + u' ' + table.name + u"..."_s);
        }
    }
    expected += { text(u"CONVERT_MSG06"_s), text(u"CONVERT_MSG08"_s) };
    EXPECT_EQ(run.lines, expected);
    // Literal texts beside the ones fetched by key: if text() gave the same wrong answer on both
    // sides, the comparison above would not notice it.
    EXPECT_EQ(run.lines.first(), u"Die Datenkonvertierung beginnt."_s);
    EXPECT_EQ(run.lines.at(1), u"Suche Tabelle AUFTRAEGE..."_s);
    EXPECT_TRUE(run.rowCounts.isEmpty()) << "no older files, nothing copied";

    // A second run finds every table: nothing is created.
    const QString before = sqliteOutput(programFile(u"ZK4CONNECT.SQB"_s), u".schema"_s);
    // The same folder is used again, so the run meets the databases it has just made.
    const Run again = runConversion();
    ASSERT_TRUE(again.complete);
    EXPECT_TRUE(again.lines.filter(text(u"CONVERT_MSG03"_s)).isEmpty());
    // All 40 tables are still looked for, and the steps stay the same, even though there is
    // nothing to create.
    EXPECT_EQ(again.lines.filter(text(u"CONVERT_MSG02"_s)).size(), 40);
    EXPECT_EQ(again.overall, steps);
    EXPECT_EQ(sqliteOutput(programFile(u"ZK4CONNECT.SQB"_s), u".schema"_s), before);
}

TEST_F(ConversionTest, ATableThatExistsIsLeftAsItIs)
{
    // The table is made beforehand with just two columns and without brackets, so any change by
    // the run would show in its schema text.
    sqliteOutput(programFile(u"ZK4CONNECT.SQB"_s),
        u"CREATE TABLE AUFTRAEGE (AUFTNR INTEGER, LIEFERANT VARCHAR(12));"
        u"INSERT INTO AUFTRAEGE VALUES (7, 'NORVA');"_s);
    const Run run = runConversion();
    ASSERT_TRUE(run.complete);

    // With a table name, .schema prints the indexes of that table too, so a single statement rules
    // out added indexes.
    const QString schema = sqliteOutput(programFile(u"ZK4CONNECT.SQB"_s), u".schema AUFTRAEGE"_s);
    EXPECT_EQ(schema, u"CREATE TABLE AUFTRAEGE (AUFTNR INTEGER, LIEFERANT VARCHAR(12));\n"_s)
        << "no column and no index added";
    EXPECT_EQ(orderNumbers(u"AUFTRAEGE"_s), QList<qint64> { 7 });
    EXPECT_FALSE(run.lines.contains(text(u"CONVERT_MSG03"_s) + u" AUFTRAEGE..."_s));
    // The decision is made table by table: ARCHIV is still created in the same database beside the
    // existing AUFTRAEGE.
    EXPECT_TRUE(run.lines.contains(text(u"CONVERT_MSG03"_s) + u" ARCHIV..."_s));
}

TEST_F(ConversionTest, AnOrdersFileThatIsNoDatabaseStopsTheRunWithItsMessage)
{
    // The content matters, because SQLite takes an empty file for a new database. Here 200 times
    // 16 bytes give 3200 bytes without a valid header.
    writeFileBytes(programFile(u"ZK4CONNECT.SQB"_s), QByteArray("not a database\r\n").repeated(200));
    FakeMessageBox box;
    const Run run = runConversion();
    EXPECT_FALSE(run.complete);
    // Unlike an unreadable older file, an unusable orders database is told in a message box, and
    // the run does not count as complete.
    ASSERT_EQ(box.shown().size(), 1);
    EXPECT_EQ(box.shown().at(0).caption, u"Datenkonvertierung"_s);
    EXPECT_TRUE(box.shown().at(0).text.contains(programFile(u"ZK4CONNECT.SQB"_s)))
        << box.shown().at(0).text.toStdString();
    // The lens databases come after the orders database, so a missing LENSDATA.SQB shows that
    // nothing further was started.
    EXPECT_FALSE(QFile::exists(brandFile(u"LENSDATA.SQB"_s))) << "the run ended there";
    EXPECT_FALSE(run.lines.contains(text(u"CONVERT_MSG08"_s)));
}
