/*
 * Tests the stock lens order grid from the range arithmetic up to the rows it stores. The first
 * two tests call the range and header functions directly; the others drive the order form through
 * its control store, setting texts and firing the events an operator would cause, then read back
 * cells, lists, message boxes and database rows. Spheres and cylinders are whole hundredths
 * throughout, so +1.25 is 125, and one grid step is 25. On the form the order matters: the lens
 * code comes first, then the diameter, and after that cells can take quantities that a save turns
 * into orders.
 */
#include "EnginesParam.h"
#include "Init.h"
#include "OrderEntryHarness.h"
#include "StartupLists.h"
#include "StockGrid.h"
#include "TestSupport.h"

#include <QDate>
#include <QProcess>
#include <QSqlQuery>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

const QString kGrid = u"AdvStringGrid1"_s;

// the data row of a sphere and the data column of a cylinder amount, in hundredths
int rowOf(int sphere)
{
    // Row 1 is +14.00 and each row below is 0.25 less, so 400 gives 1000 / 25 + 1 = 41, 0 gives 57
    // and -1400 gives 113. Row 0 holds the cylinder headers. The division drops remainders, so
    // pass multiples of 25.
    return (1400 - sphere) / 25 + 1;
}
int columnOf(int cylinder)
{
    // Takes the amount without its sign, because both notations use the same column: 100 gives
    // column 5, headed +1.00 or -1.00. Column 0 holds the sphere headers.
    return cylinder / 25 + 1;
}

// One point checked against one range. Unlike the cell helpers further down, cylinder carries its
// sign here, and a negative value means minus notation.
struct RangeCase
{
    const char *what;
    StockRange range;
    int sphere, cylinder;
    bool inRange;
};

// ranges as {upper, upper factor, lower, lower factor, cylinder from, cylinder to}
const RangeCase kRangeCases[] = {
    {"rectangle: on the upper sphere limit", {400, 0, -600, 0, 0, 200}, 400, 0, true},
    {"rectangle: above it", {400, 0, -600, 0, 0, 200}, 425, 0, false},
    {"rectangle: the lower corner at the cylinder limit", {400, 0, -600, 0, 0, 200}, -600, 200, true},
    {"rectangle: past the cylinder limit", {400, 0, -600, 0, 0, 200}, -600, 225, false},
    {"rectangle: below the lower limit", {400, 0, -600, 0, 0, 200}, -625, 0, false},
    {"upper factor 100: the limit falls by the full cylinder", {400, 100, -600, 0, 0, 200}, 400, 25, false},
    {"upper factor 100: one step lower is in", {400, 100, -600, 0, 0, 200}, 375, 25, true},
    {"upper factor 100 at 2.00 cylinder", {400, 100, -600, 0, 0, 200}, 225, 200, false},
    {"lower factor 50 moves the lower limit down", {400, 0, -600, 50, 0, 200}, -700, 200, true},
    {"lower factor 50, one step further", {400, 0, -600, 50, 0, 200}, -725, 200, false},
    {"the factor counts from ZYL_VON", {400, 100, -600, 0, 100, 200}, 400, 100, true},
    {"below ZYL_VON", {400, 0, -600, 0, 50, 200}, 0, 25, false},
    {"minus cylinder is tested as sphere plus cylinder in plus notation", {0, 0, -600, 0, 0, 200}, 100, -100, true},
    {"minus cylinder whose plus sphere leaves the range", {0, 0, -600, 0, 0, 200}, 125, -100, false},
    {"+0.90 is a sphere, never the plano mark: +0.65 / +0.25", {100, 0, 50, 0, 0, 100}, 90, -25, true},
    {"+0.90 / -0.50 gives +0.40, below the range", {100, 0, 50, 0, 0, 100}, 90, -50, false},
};

TEST(StockRanges, CellStates)
{
    // A factor is the percentage of the cylinder, counted from the range's first cylinder, that
    // moves a sphere limit down. With upper 400 and factor 100, a cylinder of 200 leaves 400 - 200
    // = 200, so 225 is out. With lower -600 and factor 50 it reaches -600 - 100 = -700. A minus
    // cylinder is converted first: 90 / -25 becomes 65 / +25.
    for (const RangeCase &c : kRangeCases)
        EXPECT_EQ(InStockRange({c.range}, c.sphere, c.cylinder), c.inRange) << c.what;
    // A lens without ranges has no cell in stock, not even plano.
    EXPECT_FALSE(InStockRange({}, 0, 0));
}

TEST(StockRanges, HeaderTexts)
{
    using namespace StockGridShape;
    // The texts are the inverse of rowOf and columnOf: row 57 is 1400 - 56 * 25 = 0. Zero has a
    // blank where the sign would stand, in both notations, so comparisons must include that blank.
    EXPECT_EQ(sphereText(1), u"+14.00"_s);
    EXPECT_EQ(sphereText(57), u" 0.00"_s);
    EXPECT_EQ(sphereText(113), u"-14.00"_s);
    EXPECT_EQ(sphereText(2), u"+13.75"_s);
    EXPECT_EQ(sphereText(58), u"-0.25"_s);
    EXPECT_EQ(cylinderText(1, true), u" 0.00"_s);
    EXPECT_EQ(cylinderText(5, true), u"+1.00"_s);
    EXPECT_EQ(cylinderText(5, false), u"-1.00"_s);
    EXPECT_EQ(cylinderText(17, false), u"-4.00"_s);
}

// Opens an order form for the engine given as parameter and wraps the operator's actions.
// GoogleTest builds a new fixture object for each test, so the harness is not carried over from
// one test to the next.
class StockGridOnEngines : public ::testing::TestWithParam<DbEngine>
{
protected:
    OrderEntryHarness h {GetParam()};
    void SetUp() override { h.openNew(false, true); }

    ControlStore &c() { return h.c(); }
    StockGrid &grid() { return h.entry->stockGrid(); }
    // The cylinder is the unsigned amount in either notation; under minus notation cell(400, 100)
    // is the cell at +4.00 / -1.00.
    const GridCell &cell(int sphere, int cylinder) { return c().cell(kGrid, rowOf(sphere), columnOf(cylinder)); }
    void code(const QString &text)
    {
        c().setText(u"SGlasC"_s, text);
        // The lens lookup belongs to leaving the field, so the text is set first and the exit
        // event follows. The diameter below reacts to a change event instead.
        c().operatorEvent(ControlStore::Event::Exit, u"SGlasC"_s);
    }
    void diameter(const QString &text)
    {
        c().setText(u"SDurchm"_s, text);
        c().operatorEvent(ControlStore::Event::Change, u"SDurchm"_s);
    }
    void doubleClick(int row, int column)
    {
        // The event carries only the control's name, so the cell has to be made current before the
        // double click is sent.
        c().setCurrentCell(kGrid, row, column);
        c().operatorEvent(ControlStore::Event::DblClick, kGrid);
    }
};

TEST_P(StockGridOnEngines, LensByCodeFillsTheListsAndOnlyStockLensesStay)
{
    code(u"100001"_s);
    EXPECT_EQ(c().text(u"SGlascode"_s), u"Einstärken 1.5"_s);
    EXPECT_EQ(c().text(u"SGlasC"_s), u"100001"_s);
    EXPECT_EQ(c().items(u"SDurchm"_s), (QStringList {u"65"_s, u"70"_s}));
    EXPECT_EQ(c().items(u"SFarbcode"_s), (QStringList {u"Braun 25 [B25]"_s, u"Grau 15 [G15]"_s}));
    EXPECT_EQ(h.state().MaterialFeldNameR, u"KUNSTSTOFF"_s);
    EXPECT_FALSE(c().enabled(kGrid)); // no diameter yet

    // three digits completed with leading zeros: found, but no stock lens
    code(u"123"_s);
    // The previous lens filled these fields and lists, so empty values here show that a refused
    // lens also clears what the one before it left behind.
    for (const QString &field : {u"SGlascode"_s, u"SGlasC"_s, u"SDurchm"_s, u"SFarbcode"_s})
        EXPECT_EQ(c().text(field), QString()) << field.toStdString();
    EXPECT_TRUE(c().items(u"SDurchm"_s).isEmpty());

    // unknown code, and one with quotes
    for (const QString &unknown : {u"999999"_s, u"1'0\"01"_s}) {
        // The code with quotes is six characters long like a real one. It has to arrive in the
        // lookup as plain data and simply find nothing.
        code(unknown);
        EXPECT_EQ(c().text(u"SGlascode"_s), QString());
        EXPECT_FALSE(c().enabled(kGrid));
    }
    EXPECT_TRUE(h.box.shown().isEmpty());

    // a stock lens of a material outside the known four gets no colours
    Init::StockLensCodes << u"500001"_s;
    code(u"500001"_s);
    EXPECT_EQ(c().text(u"SGlascode"_s), u"Sondermaterial"_s);
    EXPECT_TRUE(c().items(u"SFarbcode"_s).isEmpty());
    c().operatorEvent(ControlStore::Event::Enter, u"SFarbcode"_s);
    EXPECT_TRUE(c().items(u"SFarbcode"_s).isEmpty());
}

TEST_P(StockGridOnEngines, ColourEntryLeavesOutCombinationsAndExitChecksTheName)
{
    code(u"100001"_s);
    // This first entry is the baseline: both colours are offered while no combination row exists.
    // The list is built again at each entry, which is why the row inserted next takes effect
    // without entering the lens code again.
    c().operatorEvent(ControlStore::Event::Enter, u"SFarbcode"_s);
    EXPECT_EQ(c().items(u"SFarbcode"_s), (QStringList {u"Braun 25 [B25]"_s, u"Grau 15 [G15]"_s}));
    OrderEntryCatalogue::insert(*h.catalogue.lens, u"COMBINATION"_s,
                                {{u"CODEGRUNDGLAS"_s, u"100001"_s}, {u"CODESCH1"_s, u"FA01"_s},
                                 {u"CODESCH2"_s, u"******"_s}, {u"LIEFERBARKEIT"_s, 0}});
    c().operatorEvent(ControlStore::Event::Enter, u"SFarbcode"_s);
    EXPECT_TRUE(c().items(u"SFarbcode"_s).isEmpty());

    c().setText(u"SFarbcode"_s, u"grau 15 [G15]"_s);
    // The name is accepted although its case differs and although the list was just emptied by the
    // combination, so the exit check does not depend on the offered items. The typed spelling
    // stays as it is.
    c().operatorEvent(ControlStore::Event::Exit, u"SFarbcode"_s);
    EXPECT_TRUE(h.box.shown().isEmpty());
    EXPECT_EQ(c().text(u"SFarbcode"_s), u"grau 15 [G15]"_s);
    // no brackets, or a colour of no material of the lens
    for (const QString &text : {u"Grau 15"_s, u"Blau [X1]"_s}) {
        // Cleared for each text so that the count of one below refers to this text alone.
        h.box.clear();
        c().setText(u"SFarbcode"_s, text);
        c().operatorEvent(ControlStore::Event::Exit, u"SFarbcode"_s);
        ASSERT_EQ(h.box.shown().size(), 1);
        EXPECT_EQ(h.box.shown()[0].text, h.tr(u"INPUT_ERR33"_s));
        EXPECT_EQ(h.box.shown()[0].caption, h.tr(u"INPUT_ERR20"_s));
        EXPECT_EQ(c().text(u"SFarbcode"_s), QString());
    }
}

TEST_P(StockGridOnEngines, GridCellsFollowTheRangesInBothNotations)
{
    code(u"100001"_s);
    diameter(u"65"_s); // spheres -6.00 to +4.00, cylinders 0 to 2.00
    EXPECT_TRUE(c().enabled(kGrid));
    EXPECT_EQ(c().cell(kGrid, 0, 5).text, u"+1.00"_s);
    EXPECT_EQ(c().cell(kGrid, rowOf(0), 0).text, u" 0.00"_s);
    // Colour and editability are tested together because they must agree: a lime cell that refuses
    // input, or a silver one that takes it, matches neither check.
    const auto lime = [](const GridCell &cell) { return cell.colour == u"lime"_s && cell.editable; };
    const auto silver = [](const GridCell &cell) { return cell.colour == u"silver"_s && !cell.editable; };
    EXPECT_TRUE(lime(cell(400, 0)));
    EXPECT_TRUE(silver(cell(425, 0)));
    EXPECT_TRUE(lime(cell(-600, 200)));
    EXPECT_TRUE(silver(cell(-600, 225)));
    // In plus notation this cell is inside the range. The same cell turns silver after the switch
    // below, since -5.50 / -1.00 is -6.50 / +1.00.
    EXPECT_TRUE(lime(cell(-550, 100)));

    // No event is sent here; setting the index alone has to rewrite the headers and recolour the
    // cells.
    c().setIndex(u"RadioGroup1"_s, 1); // minus notation: column 5 is -1.00, tested at sphere - 1.00
    EXPECT_EQ(c().cell(kGrid, 0, 5).text, u"-1.00"_s);
    EXPECT_TRUE(lime(cell(400, 100)));
    EXPECT_TRUE(silver(cell(-550, 100))); // -6.50 / +1.00
    // -5.00 / -1.00 converts to -6.00 / +1.00, exactly on the lower limit, which still counts as
    // inside.
    EXPECT_TRUE(lime(cell(-500, 100)));

    // the wider diameter
    diameter(u"70"_s);
    EXPECT_TRUE(lime(cell(-550, 100)));
    diameter(QString());
    EXPECT_FALSE(c().enabled(kGrid));
    // Without a diameter the cells themselves lose their range colour, in addition to the grid
    // being disabled.
    EXPECT_TRUE(silver(cell(400, 0)));
}

TEST_P(StockGridOnEngines, RangesGivenTheWrongWayRoundAndMoreThanAHundred)
{
    DbConnection &db = *h.catalogue.lens;
    // Each set of ranges gets its own diameter, so a read for one diameter does not pick up rows
    // inserted for another. Inside this lambda the name diameter is the parameter and hides the
    // fixture's method.
    const auto range = [&db](const QString &diameter, int from, int to, int fromFactor, int toFactor) {
        OrderEntryCatalogue::insert(db, u"LENSRANGE"_s,
                                    {{u"CODEGRUNDGLAS"_s, u"100003"_s}, {u"DURCHMESSER"_s, diameter},
                                     {u"STHS_VON"_s, from}, {u"STHS_BIS"_s, to}, {u"ZYL_VON"_s, 0},
                                     {u"ZYL_BIS"_s, 200}, {u"ZYLWIRK_VON"_s, fromFactor},
                                     {u"ZYLWIRK_BIS"_s, toFactor}, {u"LAGERGLAS"_s, 1}});
    };
    // Both rows describe the same range, once with the higher sphere first and once with the
    // lower. The factor belongs to the sphere limit beside it, so when the limits are put in order
    // the factors must move with them: 100 stays with 400 and 0 with -600.
    range(u"55"_s, 400, -600, 100, 0);
    range(u"56"_s, -600, 400, 0, 100);
    const QList<StockRange> swapped = ReadStockRanges(db, u"100003"_s, u"55"_s);
    const QList<StockRange> ordered = ReadStockRanges(db, u"100003"_s, u"56"_s);
    ASSERT_EQ(swapped.size(), 1);
    ASSERT_EQ(ordered.size(), 1);
    EXPECT_EQ(swapped[0].upper, 400);
    EXPECT_EQ(swapped[0].upperFactor, 100);
    EXPECT_EQ(swapped[0].lower, -600);
    EXPECT_EQ(swapped[0].lowerFactor, 0);
    EXPECT_EQ(ordered[0].upperFactor, 100);
    EXPECT_EQ(ordered[0].lowerFactor, 0);

    // 101 ranges: the first hundred count
    for (int i = 0; i < 100; ++i)
        range(u"57"_s, -1400, -1400, 0, 0);
    range(u"57"_s, -600, 400, 0, 0);
    EXPECT_EQ(ReadStockRanges(db, u"100003"_s, u"57"_s).size(), 100);
    code(u"100003"_s);
    diameter(u"57"_s);
    // Only the last inserted range covers sphere 0, so a silver cell here shows that it was cut
    // off, while the lime cell at -14.00 shows that the first hundred are in use.
    EXPECT_EQ(cell(0, 0).colour, u"silver"_s);
    EXPECT_EQ(cell(-1400, 0).colour, u"lime"_s);
}

TEST_P(StockGridOnEngines, DoubleClickAddsToEditableCellsAndTheTotalCountsThem)
{
    code(u"100001"_s);
    diameter(u"65"_s);
    doubleClick(rowOf(0), columnOf(0));
    // An empty cell counts as 0 and becomes 1; a typed number is raised by one, so 3 becomes 4
    // below.
    EXPECT_EQ(cell(0, 0).text, u"1"_s);
    c().setCellText(kGrid, rowOf(100), columnOf(25), u"3"_s);
    doubleClick(rowOf(100), columnOf(25));
    EXPECT_EQ(cell(100, 25).text, u"4"_s);
    // out of range, the headers
    doubleClick(rowOf(425), columnOf(0));
    doubleClick(0, 5);
    doubleClick(rowOf(0), 0);
    EXPECT_EQ(cell(425, 0).text, QString());
    EXPECT_EQ(c().cell(kGrid, 0, 5).text, u"+1.00"_s);
    EXPECT_EQ(c().cell(kGrid, rowOf(0), 0).text, u" 0.00"_s);
    c().setCellText(kGrid, rowOf(-100), columnOf(50), u"99"_s);
    c().setCellText(kGrid, rowOf(-125), columnOf(50), u"x"_s);
    // 1 + 4 + 99 = 104; the cell holding x adds nothing.
    EXPECT_EQ(grid().totalPieces(), 104);

    c().operatorEvent(ControlStore::Event::Click, u"BTShowStockPieces"_s);
    ASSERT_EQ(h.box.shown().size(), 1);
    EXPECT_EQ(h.box.shown()[0].text, h.tr(u"INPUT_MSG37"_s) + u" 104 "_s + h.tr(u"INPUT_MSG38"_s));

    // switching the notation empties every quantity
    c().setIndex(u"RadioGroup1"_s, 1);
    EXPECT_EQ(grid().totalPieces(), 0);
}

struct StoredRow
{
    int number;
    // The order table has the quantity in RMITTENDIC, which is read into pieces, and RRANDDICKE is
    // read into edge.
    double sphere, cylinder, pieces, edge;
    QString colour, customer, date;
};

QList<StoredRow> storedRows(DbConnection &orders)
{
    // Sorting by AUFTNR lets the tests compare row i with the quantity that was given the i-th
    // number.
    QSqlQuery query = orders.exec(u"SELECT AUFTNR, RSPHAERE, RZYLINDER, RMITTENDIC, RRANDDICKE, RFARBCODE, "
                                  u"LIEFERKUNDE, DATUM FROM AUFTRAEGE ORDER BY AUFTNR"_s);
    QList<StoredRow> rows;
    while (query.next())
        rows.append({query.value(0).toInt(), query.value(1).toDouble(), query.value(2).toDouble(),
                     query.value(3).toDouble(), query.value(4).toDouble(), query.value(5).toString(),
                     query.value(6).toString(), query.value(7).toString()});
    return rows;
}

// The rows of a statement as the engine's own command-line client prints
// them, each row's fields read as numbers.
QList<QList<double>> clientRows(DbConnection &orders, const QString &sql)
{
    QProcess tool;
    const DbSettings settings = orders.settings();
    // The client is a separate process with its own connection, so it sees committed rows only.
    // Both calls print bare rows without column names: sqlite3 separates fields with a bar by
    // default, and -B makes mariadb use tabs. --no-defaults has to be the first option to be
    // accepted.
    if (orders.engine() == DbEngine::SQLite)
        tool.start(u"sqlite3"_s, {u"-batch"_s, settings.fileName, sql});
    else
        tool.start(u"mariadb"_s, {u"--no-defaults"_s, u"--socket="_s + qEnvironmentVariable("MYSQL_UNIX_PORT"),
                                  u"-uroot"_s, u"-N"_s, u"-B"_s, u"-D"_s, settings.databaseName, u"-e"_s, sql});
    const bool finished = tool.waitForFinished(waitCeilingMs());
    // A failed run is reported but does not end the function; the output is still parsed, so
    // callers have to check the number of rows before indexing.
    EXPECT_TRUE(finished && tool.exitCode() == 0) << tool.readAllStandardError().toStdString();
    QList<QList<double>> rows;
    const QString separator = orders.engine() == DbEngine::SQLite ? u"|"_s : u"\t"_s;
    // Empty lines are dropped because the output ends in a newline, but empty fields are kept so
    // that positions match the SELECT. A field that is no number reads as 0, so select numeric
    // columns only.
    for (const QString &line : QString::fromUtf8(tool.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts)) {
        QList<double> fields;
        for (const QString &field : line.split(separator))
            fields << field.toDouble();
        rows << fields;
    }
    return rows;
}

// Adds a form that is ready to save: lens, diameter, colour, delivery customer and comment are
// filled in, and only quantities are missing.
class StockGridSave : public StockGridOnEngines
{
protected:
    void SetUp() override
    {
        StockGridOnEngines::SetUp();
        // The code goes first because leaving that field fills or clears the diameter and colour
        // fields; values set before it could be lost.
        code(u"100001"_s);
        diameter(u"65"_s);
        c().setText(u"SFarbcode"_s, u"Grau 15 [G15]"_s);
        c().setText(u"AbwLieferung"_s, u"4711 | Meier"_s);
        c().setText(u"kommtext"_s, u"K-17"_s);
    }
    // quantities 2, 1 and 5 at +1.00/0.00, +1.00/+0.50 and -2.00/+1.00, and text that is no number
    void enterThree()
    {
        c().setCellText(kGrid, rowOf(100), columnOf(0), u"2"_s);
        c().setCellText(kGrid, rowOf(100), columnOf(50), u"1"_s);
        c().setCellText(kGrid, rowOf(-200), columnOf(100), u"5"_s);
        c().setCellText(kGrid, rowOf(-300), columnOf(100), u"x"_s);
    }
    // The default none makes a number that was never written distinguishable from a stored one.
    QString iniNumber() const { return h.ini->ReadString(u"MAIN"_s, u"AUFTRAGSNR"_s, u"none"_s); }
};

TEST_P(StockGridSave, ThreeCellsBecomeThreeRowsWithConsecutiveNumbers)
{
    enterThree();
    ASSERT_EQ(grid().SaveStockGrid(), StockGrid::SaveResult::Saved);
    const QList<StoredRow> rows = storedRows(*h.catalogue.orders);
    ASSERT_EQ(rows.size(), 3);
    const double pieces[] = {2, 1, 5}, spheres[] = {1, 1, -2}, cylinders[] = {0, 0.5, 1};
    for (int i = 0; i < 3; ++i) {
        // Numbers are compared relative to the first row, so the test does not depend on where the
        // numbering starts.
        EXPECT_EQ(rows[i].number, rows[0].number + i);
        EXPECT_DOUBLE_EQ(rows[i].pieces, pieces[i]);
        EXPECT_DOUBLE_EQ(rows[i].sphere, spheres[i]);
        EXPECT_DOUBLE_EQ(rows[i].cylinder, cylinders[i]);
        // 99.99 has no exact binary form, so it needs a tolerance; the other values, such as 0.5
        // or 5, are exact.
        EXPECT_NEAR(rows[i].edge, 99.99, 1e-4);
        EXPECT_EQ(rows[i].colour, u"G15"_s);
        // Of the delivery text only the part before the bar is stored, just as the colour is
        // reduced to the code in its brackets.
        EXPECT_EQ(rows[i].customer, u"4711"_s);
        EXPECT_EQ(QDate::fromString(rows[i].date, u"dd.MM.yyyy"_s).isValid(), true) << rows[i].date.toStdString();
    }
    // The ini file holds the next free number, one past the last row stored.
    EXPECT_EQ(iniNumber(), QString::number(rows[2].number + 1));
    // the same rows as the engine's own client reads them
    const QList<QList<double>> client = clientRows(
        *h.catalogue.orders, u"SELECT AUFTNR, RMITTENDIC, RRANDDICKE, RSPHAERE, RZYLINDER, RACHSE FROM AUFTRAEGE ORDER BY AUFTNR"_s);
    ASSERT_EQ(client.size(), 3);
    for (int i = 0; i < 3; ++i) {
        const QList<double> expected {double(rows[0].number + i), pieces[i], 99.99, spheres[i], cylinders[i], 0};
        ASSERT_EQ(client[i].size(), expected.size());
        for (int f = 0; f < expected.size(); ++f)
            EXPECT_NEAR(client[i][f], expected[f], 1e-4) << "row " << i << " field " << f;
    }
    // Saved quantities are removed from the grid, so a second save cannot store them again; the
    // last check of this test relies on the same rule.
    EXPECT_EQ(grid().totalPieces(), 0);
    EXPECT_EQ(c().cell(kGrid, rowOf(-300), columnOf(100)).text, u"x"_s); // not saved, kept

    // the minus notation stores the cylinder as its column shows it; no colour stores none
    c().setIndex(u"RadioGroup1"_s, 1);
    c().setText(u"SFarbcode"_s, QString());
    c().setCellText(kGrid, rowOf(0), columnOf(75), u"3"_s);
    ASSERT_EQ(grid().SaveStockGrid(), StockGrid::SaveResult::Saved);
    const QList<StoredRow> after = storedRows(*h.catalogue.orders);
    ASSERT_EQ(after.size(), 4);
    EXPECT_DOUBLE_EQ(after[3].cylinder, -0.75);
    EXPECT_EQ(after[3].colour, QString());
    EXPECT_EQ(grid().SaveStockGrid(), StockGrid::SaveResult::NothingToSave);
}

TEST_P(StockGridSave, NegativeQuantityOrAFailingThirdRowStoresNothing)
{
    enterThree();
    c().setCellText(kGrid, rowOf(-400), columnOf(0), u"-1"_s);
    // One negative quantity stops the whole save before anything is stored, including the three
    // valid cells. The message names the sphere of the cell at fault.
    EXPECT_EQ(grid().SaveStockGrid(), StockGrid::SaveResult::Refused);
    ASSERT_EQ(h.box.shown().size(), 1);
    EXPECT_TRUE(h.box.shown()[0].text.contains(u"-4.00"_s)) << h.box.shown()[0].text.toStdString();
    EXPECT_TRUE(storedRows(*h.catalogue.orders).isEmpty());
    c().setCellText(kGrid, rowOf(-400), columnOf(0), QString());

    // the third row fails in the database
    DbConnection &orders = *h.catalogue.orders;
    // The trigger reacts to the quantity 5, the third row, so two inserts have already succeeded
    // when it fires. In both engines the error undoes just the failing statement; the first two
    // rows disappear only if the save rolls back its transaction. The engines need different
    // trigger syntax, hence the two branches.
    if (orders.engine() == DbEngine::MySQL)
        orders.exec(u"CREATE TRIGGER stockfail BEFORE INSERT ON AUFTRAEGE FOR EACH ROW BEGIN "
                    u"IF NEW.RMITTENDIC = 5 THEN SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'refused'; END IF; END"_s);
    else
        orders.exec(u"CREATE TRIGGER stockfail BEFORE INSERT ON AUFTRAEGE WHEN NEW.RMITTENDIC = 5 "
                    u"BEGIN SELECT RAISE(ABORT, 'refused'); END"_s);
    h.box.clear();
    EXPECT_EQ(grid().SaveStockGrid(), StockGrid::SaveResult::Failed);
    EXPECT_EQ(h.box.shown().size(), 1);
    EXPECT_TRUE(storedRows(orders).isEmpty());
    // The check above uses the connection that did the save; this one asks from outside, where
    // only committed rows are visible.
    EXPECT_EQ(clientRows(orders, u"SELECT COUNT(*) FROM AUFTRAEGE"_s), (QList<QList<double>> {{0}}));
    // A failed save must not use up order numbers, so the ini file still has no entry.
    EXPECT_EQ(iniNumber(), u"none"_s);
    // 2 + 1 + 5 = 8: the quantities stay in the grid after a failure, so the operator can save
    // again without retyping them.
    EXPECT_EQ(grid().totalPieces(), 8);
    orders.exec(u"DROP TRIGGER stockfail"_s);
}

ZK_ON_BOTH_ENGINES(StockGridOnEngines);
// Parameterised tests run only for suites that are instantiated, and the derived fixture is a
// suite of its own, so it needs its own line. The tests of the base fixture are not repeated under
// it.
ZK_ON_BOTH_ENGINES(StockGridSave);

} // namespace
