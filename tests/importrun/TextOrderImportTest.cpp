/*
 * Tests the import of fixed-column text orders from the cutting of a single line up to the stored
 * rows. Lines are composed from named fields, encoded as Windows-1252 and written to a temporary
 * file, which TextOrderImport then runs against the scratch databases. A run is judged by its
 * result, the memo lines, the file name afterwards, the rows of AUFTRAEGE and the order number
 * kept in the ini file. The fixture-based tests take the database engine as a parameter; the line
 * cut needs no database, and the last test is tied to SQLite because it reads the file with the
 * sqlite3 shell.
 */
#include "Cp1252.h"
#include "EnginesParam.h"
#include "ImportRunDatabases.h"
#include "TIniFile.h"
#include "TestSupport.h"
#include "TextOrderImport.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

// the lines below name their leading fields and leave the rest at the default
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace {

// A line of the text format with the fields at their positions.
struct Fields
{
    // The tests fill these by position, so a change of order shifts their values without a compile
    // error. Leaving out trailing fields keeps the defaults, where "000000" means no lens or no
    // option. An explicit {} gives an empty string instead, and for option that leaves the columns
    // blank rather than "000000".
    QString kommnr, right = u"000000"_s, left = u"000000"_s, rdia, ldia, rsph, lsph, rcyl, lcyl, rax, lax, radd,
                    ladd, option = u"000000"_s, text1, text2;
};

// Overwrites part of the line starting at column from, counted from 1, and returns the result. As
// many characters are replaced as are written, so later columns do not move; a value wider than
// its field runs into the next one.
QString place(QString line, int from, const QString &value)
{
    // Without the padding there might be no characters to replace at that position. A
    // six-character value at column 151 needs a length of 150 + 6 = 156.
    if (line.size() < from - 1 + value.size())
        line = line.leftJustified(from - 1 + value.size(), u' ');
    line.replace(from - 1, value.size(), value);
    return line;
}

// Builds a line of 156 columns, the end of the last field (151 to 156). Texts are padded on the
// right and numbers on the left, so an axis of "180" occupies its four columns as " 180". The lens
// and option codes are not padded and should have six characters. Justifying does not shorten: a
// longer value spills over and is partly overwritten by the field placed after it. Columns 55 to
// 58 and 65 to 130 stay blank.
QString lineOf(const Fields &f)
{
    QString line = QString(156, u' ');
    line = place(line, 1, f.kommnr.leftJustified(6, u' '));
    line = place(line, 7, f.right);
    line = place(line, 13, f.left);
    line = place(line, 19, f.rdia.leftJustified(2, u' '));
    line = place(line, 21, f.ldia.leftJustified(2, u' '));
    line = place(line, 23, f.rsph.rightJustified(5, u' '));
    line = place(line, 28, f.lsph.rightJustified(5, u' '));
    line = place(line, 33, f.rcyl.rightJustified(4, u' '));
    line = place(line, 37, f.lcyl.rightJustified(4, u' '));
    line = place(line, 41, f.rax.rightJustified(4, u' '));
    line = place(line, 45, f.lax.rightJustified(4, u' '));
    line = place(line, 49, f.radd.rightJustified(3, u' '));
    line = place(line, 52, f.ladd.rightJustified(3, u' '));
    line = place(line, 59, f.option);
    line = place(line, 131, f.text1.leftJustified(20, u' '));
    line = place(line, 151, f.text2.leftJustified(6, u' '));
    return line;
}

class TextOrderImportTest : public ::testing::TestWithParam<DbEngine>
{
protected:
    // GoogleTest builds a new fixture for each test and parameter, so every case starts with an
    // empty order table, an empty folder and no stored order number. The member order counts: ini
    // takes its path from dir, which must therefore be constructed first.
    ImportRunDatabases db{GetParam()};
    QTemporaryDir dir;
    TIniFile ini{dir.filePath(u"ZK4.INI"_s)};
    QStringList memo;

    QString writeFile(const QString &name, const QByteArray &bytes)
    {
        const QString path = dir.filePath(name);
        writeFileBytes(path, bytes);
        return path;
    }

    // Runs one import with a new TextOrderImport. The context receives plain pointers to members
    // of the fixture, which outlive the call. The date is fixed so that the stored DATUM can be
    // compared, and memo is not cleared between runs, so a test that imports twice finds the lines
    // of both.
    TextOrderImport::Result run(const QString &path)
    {
        TextOrderImport::Context context;
        context.orders = db.orders.get();
        context.lensCatalogue = db.lens.get();
        context.ini = &ini;
        context.supplier = u"NORVA"_s;
        context.today = QDate(2026, 12, 27);
        context.memoLine = [this](const QString &text) { memo.append(text); };
        return TextOrderImport(context).run(path);
    }
};

TEST(TextOrderLineCut, FieldsByPositionShortLinesAndTheNoneCodes)
{
    // The sixteen values follow the order of Fields. Padding after a text is gone when it is read
    // back, "K1" for example, but the blank in front of a number stays: the left axis goes in as
    // "180" and comes out as " 180".
    const TextOrderLine full = CutTextOrderLine(lineOf({u"K1"_s, u"123456"_s, u"654321"_s, u"65"_s, u"70"_s,
                                                        u"-0125"_s, u"+0200"_s, u"-050"_s, u"0"_s, u"0090"_s,
                                                        u"180"_s, u"200"_s, u"075"_s, u"0ET001"_s, u"Müller"_s,
                                                        u"Hans"_s}));
    EXPECT_EQ(full.kommnr, u"K1"_s);
    EXPECT_EQ(full.rightCode, u"123456"_s);
    EXPECT_EQ(full.leftCode, u"654321"_s);
    EXPECT_EQ(full.rightDiameter, u"65"_s);
    EXPECT_EQ(full.leftDiameter, u"70"_s);
    EXPECT_EQ(full.rightSphere, u"-0125"_s);
    EXPECT_EQ(full.leftSphere, u"+0200"_s);
    EXPECT_EQ(full.rightCylinder, u"-050"_s);
    EXPECT_EQ(full.rightAxis, u"0090"_s);
    EXPECT_EQ(full.leftAxis, u" 180"_s);
    EXPECT_EQ(full.rightAddition, u"200"_s);
    EXPECT_EQ(full.leftAddition, u"075"_s);
    EXPECT_EQ(full.option, u"0ET001"_s);
    EXPECT_EQ(full.text1, u"Müller"_s);
    EXPECT_EQ(full.text2, u"Hans"_s);

    // Only the commission number is given, so both lens codes and the option keep their "000000".
    // The lenses then count as absent, and the option is returned as empty text.
    const TextOrderLine none = CutTextOrderLine(lineOf({u"K2"_s}));
    EXPECT_FALSE(none.hasRight());
    EXPECT_FALSE(none.hasLeft());
    EXPECT_TRUE(none.option.isEmpty());

    // an empty line: empty code fields are not "000000", so both lenses count
    const TextOrderLine empty = CutTextOrderLine(QString());
    EXPECT_TRUE(empty.hasRight());
    EXPECT_TRUE(empty.hasLeft());
    EXPECT_TRUE(empty.kommnr.isEmpty());

    // Eleven characters end inside the right lens code: columns 1 to 6 hold the number, 7 to 11
    // the five digits that remain, and column 13 is never reached.
    const TextOrderLine cut = CutTextOrderLine(u"ABCDEF12345"_s);
    EXPECT_EQ(cut.kommnr, u"ABCDEF"_s);
    EXPECT_EQ(cut.rightCode, u"12345"_s);
    EXPECT_TRUE(cut.leftCode.isEmpty());
}

// The edge cases of the format, one file, each line read back from the row.
TEST_P(TextOrderImportTest, EdgeCasesOfTheFormatReadBackFromTheRows)
{
    // Of the eight lines, the empty one, A5 and A6 are rejected, which leaves A1, A2, A3, A4 and
    // A7 as rows 0 to 4 further down. Adding or moving a line changes the counts, the memo list
    // and these indexes together.
    const QStringList lines = {
        // right lens only: numbers in hundredths, the axis in degrees
        lineOf({u"A1"_s, u"123456"_s, u"000000"_s, u"65"_s, {}, u"-0125"_s, {}, u"-050"_s, {}, u"0090"_s, {},
                u"200"_s, {}, u"000000"_s, u"Meier"_s, u"Eva"_s}),
        // no lens at all: accepted with the commission data only
        lineOf({u"A2"_s, u"000000"_s, u"000000"_s, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, u"000000"_s, u"Leer"_s}),
        // an empty line: both lenses count, the look-ups fail
        QString(),
        // both lenses with an option code that begins with 0: each lens its own material
        lineOf({u"A3"_s, u"123456"_s, u"654321"_s, u"70"_s, u"65"_s, u"+0050"_s, u"+0075"_s, {}, {}, {}, {}, {}, {},
                u"0ET001"_s, u"Paar"_s}),
        // left lens only with the option: the left lens's own material
        lineOf({u"A4"_s, u"000000"_s, u"654321"_s, {}, u"65"_s, {}, u"-0300"_s, {}, {}, {}, {}, {}, {},
                u"0ET001"_s, u"Links"_s}),
        // an unknown lens code and an unknown diameter
        lineOf({u"A5"_s, u"999999"_s, u"000000"_s, u"65"_s, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, u"Falsch"_s}),
        lineOf({u"A6"_s, u"123456"_s, u"000000"_s, u"55"_s, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, u"Dm"_s}),
        // an option the catalogue does not hold: stored with an empty name
        lineOf({u"A7"_s, u"123456"_s, u"000000"_s, u"65"_s, {}, {}, {}, {}, {}, {}, {}, {}, {}, u"XX0001"_s,
                u"Opt"_s}),
    };
    QByteArray bytes;
    // The empty QString contributes a bare line end and still counts as a line. The line end after
    // the last order does not start a ninth one, as the eight memo entries show.
    for (const QString &line : lines)
        bytes += Cp1252::encode(line) + "\r\n";
    const QString path = writeFile(u"orders.txt"_s, bytes);

    const TextOrderImport::Result result = run(path);
    EXPECT_TRUE(result.error.isEmpty()) << result.error.toStdString();
    EXPECT_EQ(result.stored, 5);
    EXPECT_EQ(result.rejected, 3);
    EXPECT_TRUE(result.renamed);
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_TRUE(QFile::exists(path + u".done"_s));

    // Memo lines come in file order, one for each line read, good or bad. The empty line has
    // neither number nor name, so just the blanks between them remain.
    const QStringList expectedMemo = {
        u"Importing Order A1 Meier : OK"_s,  u"Importing Order A2 Leer : OK"_s,   u"Importing Order   : BAD"_s,
        u"Importing Order A3 Paar : OK"_s,   u"Importing Order A4 Links : OK"_s,  u"Importing Order A5 Falsch : BAD"_s,
        u"Importing Order A6 Dm : BAD"_s,    u"Importing Order A7 Opt : OK"_s,
    };
    EXPECT_EQ(memo, expectedMemo);

    const QList<QVariantMap> rows = db.orderRows();
    ASSERT_EQ(rows.size(), 5);
    const QVariantMap &a1 = rows[0];
    EXPECT_EQ(a1[u"AUFTNR"_s].toInt(), 1);
    EXPECT_EQ(a1[u"LIEFERANT"_s].toString(), u"NORVA"_s);
    EXPECT_EQ(a1[u"KOMMNR"_s].toString(), u"A1"_s);
    // The two name fields are joined by a colon, which stays when the second is empty: A2 gives
    // "Leer:". KOMMTEXT2 puts the commission number in front.
    EXPECT_EQ(a1[u"KOMMTEXT"_s].toString(), u"Meier:Eva"_s);
    EXPECT_EQ(a1[u"KOMMTEXT2"_s].toString(), u"A1 Meier:Eva"_s);
    EXPECT_EQ(a1[u"RGLASCODE"_s].toString(), u"123456"_s);
    EXPECT_EQ(a1[u"RGLASBEZ"_s].toString(), u"Einstärken Test"_s);
    // diameter 65 with catalogue rows 650 and 65/7: the first the catalogue delivers
    EXPECT_EQ(a1[u"RDURCHM"_s].toString(), u"650"_s);
    // "-0125" divided by 100 is -1.25, "-050" is -0.5 and the addition "200" is 2.0, while the
    // axis "0090" is taken as whole degrees.
    EXPECT_DOUBLE_EQ(a1[u"RSPHAERE"_s].toDouble(), -1.25);
    EXPECT_DOUBLE_EQ(a1[u"RZYLINDER"_s].toDouble(), -0.5);
    EXPECT_EQ(a1[u"RACHSE"_s].toInt(), 90);
    EXPECT_DOUBLE_EQ(a1[u"RADDITION"_s].toDouble(), 2.0);
    // An absent lens and the option "000000" are stored as NULL, not as zeros or as the code
    // itself.
    EXPECT_TRUE(a1[u"LGLASCODE"_s].isNull());
    EXPECT_TRUE(a1[u"RZU1"_s].isNull());
    EXPECT_EQ(a1[u"STATUS"_s].toString(), u"O"_s);
    EXPECT_EQ(a1[u"DATUM"_s].toString(), u"27.12.2026"_s);

    const QVariantMap &a2 = rows[1];
    EXPECT_TRUE(a2[u"RGLASCODE"_s].isNull());
    EXPECT_TRUE(a2[u"LGLASCODE"_s].isNull());
    EXPECT_EQ(a2[u"KOMMTEXT"_s].toString(), u"Leer:"_s);
    EXPECT_EQ(a2[u"STATUS"_s].toString(), u"O"_s);

    const QVariantMap &a3 = rows[2];
    // The leading 0 of "0ET001" gives way to the MATERIAL of the lens concerned. The right lens
    // 123456 has material 2 and gets "2ET001"; the left lens 654321 has material 1 and gets
    // "1ET001". The names then come from the OPTIONS rows of those two codes.
    EXPECT_EQ(a3[u"RZU1"_s].toString(), u"2ET001"_s);
    EXPECT_EQ(a3[u"RZU1BEZ"_s].toString(), u"Super-ET"_s);
    EXPECT_EQ(a3[u"LZU1"_s].toString(), u"1ET001"_s);
    EXPECT_EQ(a3[u"LZU1BEZ"_s].toString(), u"Super-ET mineral"_s);
    EXPECT_EQ(a3[u"RDURCHM"_s].toString(), u"70"_s);

    const QVariantMap &a4 = rows[3];
    EXPECT_TRUE(a4[u"RGLASCODE"_s].isNull());
    EXPECT_EQ(a4[u"LZU1"_s].toString(), u"1ET001"_s);
    EXPECT_DOUBLE_EQ(a4[u"LSPHAERE"_s].toDouble(), -3.0);

    const QVariantMap &a7 = rows[4];
    EXPECT_EQ(a7[u"RZU1"_s].toString(), u"XX0001"_s);
    EXPECT_TRUE(a7[u"RZU1BEZ"_s].toString().isEmpty());

    // The ini file holds the next free number. Numbering began at 1 and five orders were stored,
    // so 6 follows; the three rejected lines used up none.
    EXPECT_EQ(ini.ReadString(u"MAIN"_s, u"AUFTRAGSNR"_s, QString()), u"6"_s);
}

// Text files as other programs write them: LF only, no final line end,
// bytes 0x80-0x9F, short and long lines; 500 lines with two bad ones.
TEST_P(TextOrderImportTest, FiveHundredLinesWithTwoBadOnes)
{
    QByteArray bytes;
    for (int i = 1; i <= 500; ++i) {
        Fields f{u"N"_s + QString::number(i), u"123456"_s, u"654321"_s, u"65"_s, u"65"_s, u"-0100"_s, u"0100"_s};
        if (i == 17)
            f.right = u"999999"_s;
        if (i == 333)
            f.ldia = u"50"_s;
        f.text1 = u"Kunde \u20ac\u201e"_s + QString::number(i); // 0x80 and 0x84 in Windows-1252
        QString line = lineOf(f);
        if (i % 3 == 0)
            line += u"tail beyond column 156"_s;
        bytes += Cp1252::encode(line);
        if (i < 500)
            bytes += (i % 2) ? "\n" : "\r\n";
    }
    const QString path = writeFile(u"big.txt"_s, bytes);
    const TextOrderImport::Result result = run(path);
    EXPECT_TRUE(result.error.isEmpty()) << result.error.toStdString();
    EXPECT_EQ(result.stored, 498);
    EXPECT_EQ(result.rejected, 2);
    ASSERT_EQ(memo.size(), 500);
    // The memo index is the line number less one, since rejected lines are reported too.
    EXPECT_EQ(memo[16], u"Importing Order N17 Kunde \u20ac\u201e17 : BAD"_s);
    EXPECT_EQ(memo[332], u"Importing Order N333 Kunde \u20ac\u201e333 : BAD"_s);
    EXPECT_EQ(memo[499], u"Importing Order N500 Kunde \u20ac\u201e500 : OK"_s);
    const QList<QVariantMap> rows = db.orderRows();
    ASSERT_EQ(rows.size(), 498);
    EXPECT_EQ(rows.last()[u"KOMMTEXT"_s].toString(), u"Kunde \u20ac\u201e500:"_s);
    // Numbers stay without gaps: 500 lines less two rejected ones make 498 the last number and 499
    // the next.
    EXPECT_EQ(rows.last()[u"AUFTNR"_s].toInt(), 498);
    EXPECT_EQ(ini.ReadString(u"MAIN"_s, u"AUFTRAGSNR"_s, QString()), u"499"_s);
}

// A file whose ".done" name exists: the older file is replaced, so the
// file is not taken again.
TEST_P(TextOrderImportTest, AnOlderDoneFileIsReplaced)
{
    // The line has no lenses, which is enough for a stored order, so the test does not depend on
    // the lens catalogue.
    const QString path = writeFile(u"again.txt"_s, Cp1252::encode(lineOf({u"D1"_s})));
    writeFileBytes(path + u".done"_s, "older");
    const TextOrderImport::Result result = run(path);
    EXPECT_TRUE(result.renamed);
    EXPECT_FALSE(QFile::exists(path));
    // Comparing the content shows that the ".done" file is now the imported one and no longer the
    // text "older".
    EXPECT_EQ(readFileBytes(path + u".done"_s), Cp1252::encode(lineOf({u"D1"_s})));
    EXPECT_EQ(db.orderCount(), 1);
}

// A database failure part-way stores no line of the file and keeps its name.
TEST_P(TextOrderImportTest, ADatabaseFailureStoresNothingAndKeepsTheName)
{
    QByteArray bytes;
    for (int i = 0; i < 3; ++i)
        bytes += Cp1252::encode(lineOf({u"F"_s + QString::number(i), u"123456"_s, u"000000"_s, u"65"_s})) + "\r\n";
    const QString path = writeFile(u"fail.txt"_s, bytes);
    // the option name look-up of the second line fails
    bytes.clear();
    // Only an order with an option needs this table. G1 has "000000" and passes, so the failure
    // comes at G2, when one line of the file has already been processed.
    db.lens->exec(u"DROP TABLE OPTIONS"_s);
    const QString withOption =
        writeFile(u"fail2.txt"_s, Cp1252::encode(lineOf({u"G1"_s, u"123456"_s, u"000000"_s, u"65"_s})) + "\r\n"
                                      + Cp1252::encode(lineOf({u"G2"_s, u"123456"_s, u"000000"_s, u"65"_s, {}, {},
                                                               {}, {}, {}, {}, {}, {}, {}, u"2ET001"_s}))
                                      + "\r\n");
    const TextOrderImport::Result failed = run(withOption);
    EXPECT_FALSE(failed.error.isEmpty());
    EXPECT_EQ(failed.stored, 0);
    EXPECT_FALSE(failed.renamed);
    EXPECT_TRUE(QFile::exists(withOption));
    // G1 was good but must not remain: a file is stored as a whole or not at all. The order number
    // is not advanced either, so the next import starts at 1 again.
    EXPECT_EQ(db.orderCount(), 0);
    EXPECT_TRUE(ini.ReadString(u"MAIN"_s, u"AUFTRAGSNR"_s, QString()).isEmpty());
    EXPECT_TRUE(memo.last().contains(u"No order of this file was stored"_s));
    // the next file is stored as usual
    EXPECT_TRUE(run(path).error.isEmpty());
    // The three F lines carry no option, so they are imported even though OPTIONS is still gone.
    // This also shows that the failed run left the orders connection usable.
    EXPECT_EQ(db.orderCount(), 3);
}

TEST_P(TextOrderImportTest, AFileThatCannotBeReadStoresNothing)
{
    // The path lies in the temporary folder but was never written, so opening it fails before any
    // line is read.
    const TextOrderImport::Result result = run(dir.filePath(u"missing.txt"_s));
    EXPECT_FALSE(result.error.isEmpty());
    EXPECT_FALSE(result.renamed);
    EXPECT_EQ(db.orderCount(), 0);
}

// Tests written with TEST_P have no engine of their own and run just for the parameters their
// suite is instantiated with.
ZK_ON_BOTH_ENGINES(TextOrderImportTest);

// The stored values as the sqlite3 shell reads them: numbers stored as
// numbers, the texts in UTF-8.
TEST(TextOrderImportSqlite3, StoredValuesReadBackWithTheSqliteShell)
{
    const QString shell = QStandardPaths::findExecutable(u"sqlite3"_s);
    // GTEST_FAIL also returns from the test, so a machine without the shell reports a failure, not
    // a skipped test.
    if (shell.isEmpty())
        GTEST_FAIL() << "sqlite3 is missing (scripts/packages.txt)";
    ImportRunDatabases db(DbEngine::SQLite);
    QTemporaryDir dir;
    const QString path = dir.filePath(u"one.txt"_s);
    writeFileBytes(path, Cp1252::encode(lineOf({u"S1"_s, u"123456"_s, u"000000"_s, u"65"_s, {}, u"-0125"_s, {},
                                                u"-050"_s, {}, u"0090"_s, {}, u"200"_s, {}, u"000000"_s,
                                                u"Jürgen"_s, u"Öl"_s})));
    // The context is filled by hand because this test has no fixture. No ini file and no memo
    // callback are set; the import works without them and numbers the order 1.
    TextOrderImport::Context context;
    context.orders = db.orders.get();
    context.lensCatalogue = db.lens.get();
    context.supplier = u"NORVA"_s;
    context.today = QDate(2026, 1, 5);
    ASSERT_TRUE(TextOrderImport(context).run(path).error.isEmpty());
    // The connection is closed before another process opens the same file, so the shell reads a
    // database that this program no longer holds open.
    db.orders->close();
    QProcess sqlite;
    // The shell prints the columns with "|" between them. typeof shows how a value is stored,
    // which its printed form alone would not prove, and quote turns the missing left lens into the
    // word NULL, where a plain column would print as nothing.
    sqlite.start(shell, {db.scratch.folder() + u"/ZK4CONNECT.SQB"_s,
                         u"SELECT AUFTNR, KOMMTEXT, RSPHAERE, typeof(RSPHAERE), RZYLINDER, RACHSE, typeof(RACHSE), "
                         u"RADDITION, DATUM, quote(LGLASCODE) FROM AUFTRAEGE"_s});
    ASSERT_TRUE(sqlite.waitForFinished(waitCeilingMs()));
    EXPECT_EQ(QString::fromUtf8(sqlite.readAllStandardOutput()).trimmed(),
              u"1|Jürgen:Öl|-1.25|real|-0.5|90|integer|2.0|05.01.2026|NULL"_s);
}

} // namespace
