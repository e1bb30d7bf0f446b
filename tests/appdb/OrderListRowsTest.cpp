/*
 * Checks the rows an OrderList gives against four measures: a recorded file of painted lines, a
 * second list opened afresh, the same list read in steps, and the values that were stored. Orders
 * go into a database made for the test, a list reads them, and rendering() turns its rows into
 * text lines that can be compared as a whole. Where the painted form would hide a difference, the
 * tests compare the raw column values, order numbers or full records instead. The texts from
 * storedTexts() serve both the storing and the filter test, and their order matters to both.
 */
#include "DbConnection.h"
#include "DemoOrders.h"
#include "EnginesParam.h"
#include "Init.h"
#include "OrderAgeing.h"
#include "OrderList.h"
#include "OrderRowDisplay.h"
#include "OrdersFixture.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QSqlRecord>

#include <functional>

using namespace Qt::StringLiterals;

namespace {

// A fixed day instead of the clock, as the demo orders are made from it and the recorded lines
// must match on whatever day the tests run. Another date here calls for newly written files.
const QDate kToday(2024, 3, 15);

// One line per shown row: every display's text and every picture, as the
// row panel shows them.
// With `shown`, the rows a view shows while the list is read in steps.
QStringList rendering(const OrderList &list, bool shown = false)
{
    OrderRowContext context;
    // A translated text appears as its key in angle brackets, so the lines depend on which key was
    // asked for and not on a language file.
    context.translate = [](const QString &key) { return u"<"_s + key + u">"_s; };
    QStringList lines;
    // count() first reads the rest of a list still being read in steps. Only shownCount() and
    // shownRow() leave the reading where it is, so a caller looking at a first screen must pass
    // true.
    const int count = shown ? list.shownCount() : list.count();
    for (int i = 0; i < count; ++i) {
        const OrderRowDisplay d = PaintOrderRow(shown ? list.shownRow(i) : list.row(i), context);
        // A row without a status colour gets a dash, which keeps it apart from a colour whose
        // number is 0.
        const QString colour = d.statusColour ? QString::number(int(*d.statusColour)) : u"-"_s;
        // The order of these fields is the format of the recorded files. Adding, removing or
        // moving one changes every line there.
        QStringList texts = {d.DBAuftragNr, d.DBKommNr, d.DBKommText, d.DBEndKundenname, d.DBDatum, d.DBBemerkung,
                             d.DBStatus, colour, d.DBTANCode, d.DBLieferdatum, d.DBLiefStatus, d.DBLieferkunde,
                             d.DBRGlasbez, d.DBRDurchm, d.DBRSphaere, d.DBRZylinder, d.DBRAchse, d.DBRAddition,
                             d.DBRZusaetze, d.DBRFarbCap, d.DBRSpez, d.DBLGlasbez, d.DBLDurchm, d.DBLSphaere,
                             d.DBLZylinder, d.DBLAchse, d.DBLAddition, d.DBLZusaetze, d.DBLFarbCap, d.DBLSpez};
        QString pictures;
        // Seven digits in this fixed order, 1 for a picture that shows: 0100000 means ImgShapeWRE
        // alone.
        for (const bool shown : {d.ImgCF, d.ImgShapeWRE, d.ImgShapeWORE, d.ImageStock, d.ImgDigitizedShape, d.ImgCalc,
                                 d.Image1})
            pictures += shown ? u'1' : u'0';
        texts.append(pictures);
        // long texts by their length and ends, so that the file stays readable
        for (QString &text : texts) {
            // A display text of 70,000 times x becomes twenty x, an ellipsis, twenty x and
            // (70000). A difference in the middle of such a text does not show here;
            // KeepEveryTextAsStored compares the full length.
            if (text.size() > 120)
                text = u"%1…%2 (%3)"_s.arg(text.left(20), text.right(20)).arg(text.size());
        }
        lines.append(texts.join(u'|'));
    }
    return lines;
}

// Each engine has its own file, because storeFixtureOrders() adds rows on SQLite that MySQL does
// not get.
QString goldenPath(DbEngine engine)
{
    return testDataPath(u"app/orderlist-rows-"_s + (engine == DbEngine::MySQL ? u"MySQL"_s : u"SQLite"_s)
                        + u".txt"_s);
}

} // namespace

// Gives each test its own orders database on the engine of the parameter. The tables start without
// orders, so a test stores what it needs before it opens a list, and order numbers count up from 1
// in the order of the inserts.
class OrderListRows : public ::testing::TestWithParam<DbEngine>
{
protected:
    OrdersDatabase db{GetParam()};

    void SetUp() override
    {
        // The program folder is state shared by the whole process. TearDown() clears it so that no
        // later test works with this database's folder.
        Init::ProgramDir = db.folder();
        // Fixes the number and date forms of default-made QLocale objects, whatever the machine is
        // set to. Without it the recorded lines could differ from one machine to the next.
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    }
    void TearDown() override { Init::ProgramDir.clear(); }

    bool sqlite() const { return GetParam() == DbEngine::SQLite; }

    // The demo orders, and rows as older files and other programs left them.
    void storeFixtureOrders()
    {
        // The demo orders go in first and so take the low numbers, which the tests below use when
        // they change orders 1 to 6.
        for (const QVariantMap &order : DemoOrders(kToday))
            db.insert(order);
        // Each row strains another part of the painting: dates in other forms, a right glass code
        // of blanks beside a filled left one, text in the diameter fields, letters beyond ASCII,
        // and a remark with a line break. 0.1 + 0.2 is not exactly 0.3 as a double, so it reveals
        // a change in how many digits are used: six give 0.3, seventeen give 0.30000000000000004.
        const QList<QVariantMap> odd = {
            {{u"KOMMNR"_s, u"ALT-1"_s}, {u"DATUM"_s, u"2024-03-01"_s}, {u"STATUS"_s, u"X"_s}},
            {{u"KOMMNR"_s, u"ALT-2"_s}, {u"DATUM"_s, u"1.3.24"_s}, {u"STATUS"_s, u"Z"_s}},
            {{u"KOMMNR"_s, u"NULLS"_s}, {u"RGLASCODE"_s, u"  "_s}, {u"LGLASCODE"_s, u"GL1600"_s}},
            {{u"KOMMNR"_s, u"ZAHLEN"_s}, {u"RGLASCODE"_s, u"EV1500"_s}, {u"RSPHAERE"_s, -0.125},
             {u"RZYLINDER"_s, 0.1 + 0.2}, {u"RP2_WERT"_s, 2.5}, {u"RP2_ACHSE"_s, 270}, {u"RRANDDICKE"_s, 1.2},
             {u"RMITTENDIC"_s, 3.45}, {u"RDURCHM"_s, u"opt"_s}, {u"RDURCHM2"_s, u"70"_s}},
            {{u"KOMMNR"_s, u"Umlaute ÄÖÜß"_s}, {u"KOMMTEXT"_s, u"Zoë 😀 Çelik"_s}, {u"BEMERKUNG"_s, u"a;b\r\nc"_s}},
        };
        for (const QVariantMap &order : odd)
            db.insert(order);
        if (sqlite()) {
            // numeric columns holding text, as older files have them (SQLite
            // keeps what it cannot read as a number)
            db.insert({{u"KOMMNR"_s, u"TEXT-IN-ZAHL"_s}, {u"RGLASCODE"_s, u"EV1500"_s}, {u"RSPHAERE"_s, u"abc"_s},
                       {u"RZYLINDER"_s, u"-0,75"_s}, {u"RACHSE"_s, u"x"_s}, {u"RRANDDICKE"_s, u"99,99"_s},
                       {u"RMITTENDIC"_s, u"4"_s}});
            // a row with a text of more than 65,535 characters
            db.insert({{u"KOMMNR"_s, u"LANG"_s}, {u"BEMERKUNG"_s, QString(70000, u'x')},
                       {u"RGLASCODE"_s, u"EV1500"_s}, {u"RSPHAERE"_s, 1.5}});
        }
    }
};

// The rows, lines and pictures of a fixture list as the list showed them
// when it kept every column as text.
TEST_P(OrderListRows, ShowTheSameRowsLinesAndPicturesAsBefore)
{
    storeFixtureOrders();
    OrderList list(db.orders());
    list.open();
    const QStringList shown = rendering(list);

    QFile golden(goldenPath(GetParam()));
    // With this variable set to something, the test writes the file anew and returns without
    // comparing, so such a run passes whatever the list shows. Unset or empty, it compares.
    if (!qEnvironmentVariableIsEmpty("ZK_WRITE_GOLDEN")) {
        ASSERT_TRUE(golden.open(QIODevice::WriteOnly));
        golden.write((shown.join(u'\n') + u'\n').toUtf8());
        return;
    }
    ASSERT_TRUE(golden.open(QIODevice::ReadOnly)) << golden.fileName().toStdString();
    // The file ends with a line feed, and skipping empty parts drops the empty piece after it.
    // Rows are never lost that way, since each line holds at least its separators. The split gives
    // back one line per row only while no display text contains a line feed.
    const QStringList expected = QString::fromUtf8(golden.readAll()).split(u'\n', Qt::SkipEmptyParts);
    // Must stop the test on a mismatch, because the loop below uses one index for both lists.
    ASSERT_EQ(shown.size(), expected.size());
    for (qsizetype i = 0; i < shown.size(); ++i)
        EXPECT_EQ(shown[i].toStdString(), expected[i].toStdString()) << "row " << i;

    // The open list is turned round without being opened again, and must then be the exact mirror
    // of the ascending one.
    list.setSort(OrderList::Sort::Descending);
    QStringList reversed = rendering(list);
    std::reverse(reversed.begin(), reversed.end());
    EXPECT_EQ(reversed.join(u'\n').toStdString(), shown.join(u'\n').toStdString());
}

// Read in steps, the list shows the same lines as read whole, whichever
// end its first screen comes from; the first screen shows that end's lines.
TEST_P(OrderListRows, ReadInStepsShowsTheSameLines)
{
    storeFixtureOrders();
    OrderList whole(db.orders());
    whole.open();
    // A list sorts ascending unless told otherwise; the expected lines of all four cases are
    // derived from this one reading.
    const QStringList all = rendering(whole);
    // Smaller than the number of fixture orders, so that rows are left to read after the first
    // screen and isReading() holds below.
    constexpr int kScreen = 3;
    const std::pair<OrderList::Sort, OrderList::Start> cases[] = {
        {OrderList::Sort::Ascending, OrderList::Start::Newest},
        {OrderList::Sort::Ascending, OrderList::Start::FirstRow},
        {OrderList::Sort::Descending, OrderList::Start::Newest},
        {OrderList::Sort::Descending, OrderList::Start::FirstRow},
    };
    for (const auto &[sort, start] : cases) {
        SCOPED_TRACE(sort == OrderList::Sort::Ascending ? "ascending" : "descending");
        SCOPED_TRACE(start == OrderList::Start::Newest ? "newest" : "first row");
        QStringList sorted = all;
        if (sort == OrderList::Sort::Descending)
            std::reverse(sorted.begin(), sorted.end());
        // Only the newest end of an ascending list lies at the bottom. Descending, the newest
        // order is the first row, so both starts give the same first screen there, and the current
        // row is 0.
        const bool atTheEnd = start == OrderList::Start::Newest && sort == OrderList::Sort::Ascending;
        OrderList stepped(db.orders());
        stepped.setSort(sort);
        stepped.openInSteps(kScreen, start);
        ASSERT_TRUE(stepped.isReading());
        // Has to come before anything that calls count(), which would finish the reading and leave
        // no first screen to look at.
        EXPECT_EQ(rendering(stepped, true).join(u'\n').toStdString(),
                  (atTheEnd ? sorted.mid(sorted.size() - kScreen) : sorted.mid(0, kScreen)).join(u'\n').toStdString());
        // A step with no time still reads some rows, so this loop comes to an end.
        while (stepped.readMore(std::chrono::milliseconds(0))) {
        }
        EXPECT_EQ(rendering(stepped).join(u'\n').toStdString(), sorted.join(u'\n').toStdString());
        EXPECT_EQ(stepped.current(), atTheEnd ? stepped.count() - 1 : 0);
    }
}

// Whatever changed the table, reading it again shows what a list opened
// afresh shows.
TEST_P(OrderListRows, ReadingAgainShowsWhatAFreshListShows)
{
    storeFixtureOrders();
    OrderList list(db.orders());
    list.open();
    DbConnection &orders = db.orders();
    // A second connection to the same database, for a change that the list's own connection did
    // not make.
    DbConnection other(orders.settings());
    other.open();
    // The changes build on each other and run in this order on one table: the order brought back
    // is the one marked deleted just before, and the last insert meets the table that was just
    // emptied. The list stays open throughout and only reopen() brings it up to date.
    const std::pair<const char *, std::function<void()>> changes[] = {
        {"nothing", [] {}},
        {"one order saved", [&] { orders.exec(u"UPDATE AUFTRAEGE SET BEMERKUNG = 'neu' WHERE AUFTNR = 2"_s); }},
        {"a new order", [&] { db.insert({{u"KOMMNR"_s, u"NEU"_s}, {u"STATUS"_s, u"O"_s}}); }},
        {"an order deleted", [&] { orders.exec(u"DELETE FROM AUFTRAEGE WHERE AUFTNR = 3"_s); }},
        {"an order marked deleted", [&] { orders.exec(u"UPDATE AUFTRAEGE SET ISDELETED = 1 WHERE AUFTNR = 4"_s); }},
        {"a deleted order back", [&] { orders.exec(u"UPDATE AUFTRAEGE SET ISDELETED = 0 WHERE AUFTNR = 4"_s); }},
        {"a number changed", [&] { orders.exec(u"UPDATE AUFTRAEGE SET AUFTNR = 900 WHERE AUFTNR = 1"_s); }},
        {"saved and rolled back",
         [&] {
             // The statements run but the table ends as it was, so the list must show orders 2 and
             // 5 unchanged and no order WEG.
             orders.beginTransaction();
             orders.exec(u"UPDATE AUFTRAEGE SET KOMMTEXT = 'weg' WHERE AUFTNR = 2"_s);
             orders.exec(u"DELETE FROM AUFTRAEGE WHERE AUFTNR = 5"_s);
             db.insert({{u"KOMMNR"_s, u"WEG"_s}});
             orders.rollback();
         }},
        {"another connection's change",
         [&] { other.exec(u"UPDATE AUFTRAEGE SET KOMMTEXT = 'anders' WHERE AUFTNR = 6"_s); }},
        {"many orders",
         [&] {
             // One transaction for all 1200 inserts; on SQLite each would otherwise be committed
             // by itself, which is slow. The numbers run from 2000 to 3199, clear of the 900 given
             // above.
             orders.beginTransaction();
             for (int i = 0; i < 1200; ++i)
                 orders.exec(u"INSERT INTO AUFTRAEGE (AUFTNR, KOMMNR, ISDELETED) VALUES (?, ?, 0)"_s,
                             {2000 + i, u"M-%1"_s.arg(i)});
             orders.commit();
         }},
        {"every order removed at once", [&] { orders.exec(u"DELETE FROM AUFTRAEGE"_s); }},
        {"orders again", [&] { db.insert({{u"KOMMNR"_s, u"WIEDER"_s}}); }},
    };
    for (const auto &[what, change] : changes) {
        SCOPED_TRACE(what);
        change();
        list.reopen();
        OrderList fresh(db.orders());
        fresh.open();
        EXPECT_EQ(rendering(list).join(u'\n').toStdString(), rendering(fresh).join(u'\n').toStdString());
        EXPECT_EQ(list.loadedCount(), fresh.loadedCount());
        // Once every order is removed both lists stand at -1, and at 0 again when one is back, so
        // reopen() has to find its way out of the empty state.
        EXPECT_EQ(list.current(), fresh.current());
    }
}

// Typing one character after the other filters as a fresh list does.
TEST_P(OrderListRows, TypingFiltersAsAFreshListDoes)
{
    storeFixtureOrders();
    // This list goes straight from one pattern to the next and is never reset, while the other
    // drops its filter before each step and so starts from all rows. Whatever the first carries
    // over from the pattern before must not show in the result.
    OrderList typing(db.orders());
    typing.open();
    OrderList fresh(db.orders());
    fresh.open();
    const QStringList typed = {u"K-1*4"_s, u"umlaute äöü"_s, u"*a*n"_s, u"Zoë 😀"_s, u"m*ü*"_s, u"ALT"_s, u"alt-"_s};
    // From the end of one text to the first character of the next, as from K-1*4 to u, the pattern
    // is no longer an extension of the last one, and rows filtered out before have to come back.
    for (const QString &text : typed) {
        for (qsizetype length = 1; length <= text.size(); ++length) {
            // left() counts UTF-16 units. The text with the emoji has six of them, so its fifth
            // step ends in half a surrogate pair, and filtering must cope with that too.
            const QString step = text.left(length);
            typing.setFilter(step);
            fresh.removeFilter();
            fresh.setFilter(step);
            QList<int> shown;
            QList<int> expected;
            for (int i = 0; i < typing.count(); ++i)
                shown.append(typing.orderNumber(i));
            for (int i = 0; i < fresh.count(); ++i)
                expected.append(fresh.orderNumber(i));
            EXPECT_EQ(shown, expected) << step.toStdString();
            EXPECT_EQ(typing.current(), fresh.current());
        }
    }
}

TEST_P(OrderListRows, AnEmptyTableShowsNoRows)
{
    OrderList list(db.orders());
    list.open();
    EXPECT_EQ(list.count(), 0);
    EXPECT_EQ(list.current(), -1);
    EXPECT_EQ(list.currentRow(), nullptr);
    // Filter, sort order and rereading each have to work with no rows at all. The filter stays set
    // across the reopen() calls, so the order stored below is listed because K-1 fits K*.
    list.setFilter(u"K*"_s);
    list.setSort(OrderList::Sort::Descending);
    list.reopen();
    EXPECT_EQ(list.count(), 0);
    db.insert({{u"KOMMNR"_s, u"K-1"_s}});
    list.reopen();
    EXPECT_EQ(list.count(), 1);
    // The first order stored in a new table gets number 1.
    EXPECT_EQ(list.currentRow()->orderNumber, 1);
}

// What the list does not keep is read by the order's number.
TEST_P(OrderListRows, AFullRowIsReadByItsNumber)
{
    for (const QVariantMap &order : DemoOrders(kToday))
        db.insert(order);
    OrderList list(db.orders());
    list.open();
    // The demo orders are numbered as they were stored, so order 7 is the one with K-1007.
    const QSqlRecord goods = list.readFullRow(7);
    ASSERT_FALSE(goods.isEmpty());
    EXPECT_EQ(goods.value(u"KOMMNR"_s).toString(), u"K-1007"_s);
    EXPECT_TRUE(goods.value(u"GOODSPARTS"_s).toString().contains(u"RT-100"_s));
    // A number that is not in the table gives an empty record, not an error.
    EXPECT_TRUE(list.readFullRow(99).isEmpty());

    db.orders().exec(u"INSERT INTO ARCHIV (AUFTNR, KOMMNR, ISDELETED) VALUES (77, 'ALT-77', 0)"_s);
    // The table is switched while the list is closed; the open() after it reads the other table.
    list.close();
    list.setTable(u"ARCHIV"_s);
    list.open();
    EXPECT_EQ(list.readFullRow(77).value(u"KOMMNR"_s).toString(), u"ALT-77"_s);
    // Order 7 is stored in AUFTRAEGE only, so finding it here would mean that the full row came
    // from the wrong table.
    EXPECT_TRUE(list.readFullRow(7).isEmpty()) << "the archive view reads the archive";
}

// Dates the start-up cannot read keep their orders where they are, on
// either engine, while the readable ones of the status age and move.
TEST_P(OrderListRows, DatesThatAreNotDayMonthYearStayInPlace)
{
    // Only the last date has two-digit day and month and a four-digit year. 1.1.2020 is the same
    // day but counts as unreadable, as do the null date and plain text.
    const QStringList dates = {u"2024-01-01"_s, u"1.1.2020"_s, u"kein Datum"_s, QString(), u"01.01.2020"_s};
    for (const QString &date : dates)
        db.insert({{u"STATUS"_s, u"X"_s}, {u"DATUM"_s, date}});
    db.insert({{u"STATUS"_s, u"S"_s}, {u"DATUM"_s, u"01.01.2020"_s}});
    // Seen from kToday, 01.01.2020 is more than four years back, so age alone does not hold any of
    // these orders in place; only the form of the date does.
    RunAgeingAndArchiving(db.orders(), {14, u"X"_s, 45, u"S"_s}, kToday);
    // Each line is the order number and its deleted mark. Orders 1 to 4 stay untouched and order
    // 5, with status X and a readable date, is marked. Order 6, with status S, goes to ARCHIV and
    // on SQLite leaves no row behind.
    QStringList expected = {u"1|0"_s, u"2|0"_s, u"3|0"_s, u"4|0"_s, u"5|1"_s};
    if (GetParam() == DbEngine::MySQL)
        expected.append(u"6|1"_s); // archived rows stay marked deleted there
    EXPECT_EQ(db.rows(u"select AUFTNR, ISDELETED from AUFTRAEGE order by AUFTNR"_s), expected);
    EXPECT_EQ(db.rows(u"select AUFTNR from ARCHIV"_s), QStringList({u"6"_s}));
}

namespace {

// An order as stored, and what the list is to show of it.
struct StoredTexts
{
    const char *what;
    // By column name. A column not named here is expected to come out as an empty text.
    QVariantMap values;
    QString sqliteBytes; // SQLite: KOMMTEXT set afterwards to these bytes (hex) as text
};

// Texts at the edges of how the list keeps them: Latin-1 and beyond in one
// row, in either order and beside numbers, empty and NULL, lengths around
// the one-unit length marks, and (on SQLite, whose columns take any length)
// texts longer than the list's blocks and text that is not UTF-8.
QList<StoredTexts> storedTexts(bool sqlite)
{
    // The positions matter: KeepEveryTextAsStored takes the first case as a row of Latin-1 only
    // and the second as one beyond it. The filter test expects its rows in the order of this list,
    // so a new case can change the expected results there.
    QList<StoredTexts> cases = {
        {"Latin-1 letters",
         {{u"KOMMNR"_s, u"Ä-1"_s}, {u"KOMMTEXT"_s, u"Müller ÿ µ"_s}, {u"BEMERKUNG"_s, u"µm ¡¿ «» \u00A0°"_s}},
         {}},
        {"beyond Latin-1 after Latin-1 and numbers",
         {{u"KOMMNR"_s, u"ß-2"_s}, {u"RSPHAERE"_s, 2.5}, {u"RACHSE"_s, 90}, {u"LGLASBEZ"_s, u"Gläser"_s},
          {u"LZU6BEZ"_s, u"Ā €"_s}},
         {}},
        {"beyond Latin-1 first", {{u"KOMMNR"_s, u"€-3"_s}, {u"LGLASBEZ"_s, u"Ärger"_s}, {u"LSPHAERE"_s, -0.25}}, {}},
        {"outside the BMP", {{u"KOMMNR"_s, u"E-4"_s}, {u"KOMMTEXT"_s, u"Zoë 😀"_s}}, {}},
        {"empty and NULL",
         {{u"KOMMNR"_s, QString()},
          {u"KOMMTEXT"_s, QVariant()},
          {u"KOMMTEXT2"_s, u""_s},
          {u"BEMERKUNG"_s, u"x"_s},
          {u"LMITTENDIC"_s, QVariant()}},
         {}},
    };
    // the columns of 255 characters on either engine
    for (const int length : {253, 254, 255}) {
        // The é fits one Latin-1 unit but takes two bytes in UTF-8, so 255 of them are 510 bytes
        // there: characters and bytes cannot be mixed up unnoticed. The short text in another
        // column can reveal a length kept wrongly.
        cases.append({"lengths around the one-byte mark",
                      {{u"KOMMNR"_s, u"L-%1"_s.arg(length)},
                       {u"KOMMTEXT2"_s, QString(length, u'a')},
                       {u"SENDEDATEI"_s, QString(length, u'é')},
                       {u"LZU6BEZ"_s, u"z"_s}},
                      {}});
    }
    if (!sqlite)
        return cases;
    for (const int length : {65533, 65534, 65535, 65536}) {
        // The euro sign takes the last place of the length, so 65535 means 65534 times a and one
        // sign. It pushes the whole row beyond Latin-1 while the length stays exactly at the edge.
        cases.append({"lengths around the two-byte mark",
                      {{u"KOMMNR"_s, u"W-%1"_s.arg(length)},
                       {u"KOMMTEXT2"_s, QString(length - 1, u'a') + u'€'},
                       {u"BEMERKUNG"_s, QString(length, u'b')},
                       {u"LZU6BEZ"_s, u"z"_s}},
                      {}});
    }
    cases.append({"longer than a block",
                  {{u"KOMMNR"_s, u"B-1"_s}, {u"BEMERKUNG"_s, QString(1500000, u'c')}, {u"LZU6BEZ"_s, u"z"_s}},
                  {}});
    // Fewer characters than in the case before but of similar size in memory: 700,000 signs are
    // 1,400,000 bytes in UTF-16 and 2,100,000 in UTF-8.
    cases.append({"longer than a block beyond Latin-1",
                  {{u"KOMMNR"_s, u"B-2"_s}, {u"BEMERKUNG"_s, QString(700000, u'€')}, {u"LZU6BEZ"_s, u"z"_s}},
                  {}});
    // A short row behind the very long ones, to see that keeping those does not disturb what
    // follows.
    cases.append({"after the longest", {{u"KOMMNR"_s, u"B-3"_s}, {u"LZU6BEZ"_s, u"z"_s}}, {}});
    cases.append({"not UTF-8", {{u"KOMMNR"_s, u"U-1"_s}, {u"LZU6BEZ"_s, u"z"_s}}, u"41C328C0AF42"_s});
    cases.append({"cut in a character", {{u"KOMMNR"_s, u"U-2"_s}}, u"5AC2"_s});
    cases.append({"Latin-1 as UTF-8 with a zero", {{u"KOMMNR"_s, u"U-3"_s}}, u"C3A400C3BF"_s});
    return cases;
}

} // namespace

// Every column of a row shows what was stored, whichever form the list
// keeps it in; read whole, in steps and again after changes.
TEST_P(OrderListRows, KeepEveryTextAsStored)
{
    const QList<StoredTexts> cases = storedTexts(sqlite());
    QMap<int, QVariantMap> expected; // by order number
    for (const StoredTexts &stored : cases) {
        const int number = db.insert(stored.values);
        QVariantMap values = stored.values;
        if (!stored.sqliteBytes.isEmpty()) {
            // The cast stores the bytes as text without checking them, which a bound string could
            // not do, since it would arrive as valid UTF-8. The hex digits have to stand in the
            // statement itself; only the number is bound.
            db.orders().exec(u"UPDATE AUFTRAEGE SET KOMMTEXT = CAST(X'%1' AS TEXT) WHERE AUFTNR = ?"_s
                                 .arg(stored.sqliteBytes),
                             {number});
            // What is expected is Qt's own reading of the bytes, in which fromUtf8() puts
            // replacement characters for what is not valid.
            values[u"KOMMTEXT"_s] = QString::fromUtf8(QByteArray::fromHex(stored.sqliteBytes.toLatin1()));
        }
        expected[number] = values;
    }
    const QStringList &names = OrderListColumnNames();
    // Looks at expected by reference, so the last call sees the values changed below. An ASSERT in
    // here leaves only this function, not the test.
    const auto check = [&](const OrderList &list, const char *how) {
        SCOPED_TRACE(how);
        ASSERT_EQ(list.count(), expected.size());
        for (int i = 0; i < list.count(); ++i) {
            const OrderListRow row = list.row(i);
            const QVariantMap &values = expected.value(row.orderNumber);
            SCOPED_TRACE(row[OrderListColumn::KOMMNR].left(12).toStdString());
            EXPECT_EQ(row[OrderListColumn::AUFTNR], QString::number(row.orderNumber));
            // Starts at 1 because column 0 is the order number, checked just above; it is given by
            // the table and is not among the stored values.
            for (int c = 1; c < names.size(); ++c) {
                const QVariant value = values.value(names[c]);
                // NULL, an empty text and a column never set all come to an empty text here.
                // Doubles are expected with a decimal point, 2.5 as 2.5, although the default
                // locale is German.
                const QString text = value.typeId() == QMetaType::Double ? QString::number(value.toDouble())
                                                                          : value.toString();
                const QString shown = row.values[size_t(c)];
                // Compared as a bool on purpose: EXPECT_EQ would print both texts in full, up to
                // 1,500,000 characters, where the message shows forty and the length.
                EXPECT_TRUE(shown == text) << names[c].toStdString() << ": " << shown.left(40).toStdString()
                                           << " (" << shown.size() << ") instead of " << text.left(40).toStdString()
                                           << " (" << text.size() << ")";
            }
        }
    };

    OrderList whole(db.orders());
    whole.open();
    check(whole, "read whole");

    OrderList stepped(db.orders());
    stepped.openInSteps(2);
    while (stepped.readMore(std::chrono::milliseconds(0))) {
    }
    check(stepped, "read in steps");

    // rows that change their form: beyond Latin-1 now, and Latin-1 now
    const int latin1 = expected.firstKey();
    // The map is sorted by number, so its second key is the second case stored.
    const int wide = expected.keys().at(1);
    // One letter is enough to change the form of a row. Ω puts the first row beyond Latin-1. In
    // the second, ö replaces the only text that was beyond it, and the ß and ä left in the row are
    // Latin-1.
    db.orders().exec(u"UPDATE AUFTRAEGE SET LZU6BEZ = ? WHERE AUFTNR = ?"_s, {u"Ω"_s, latin1});
    db.orders().exec(u"UPDATE AUFTRAEGE SET LZU6BEZ = ? WHERE AUFTNR = ?"_s, {u"ö"_s, wide});
    expected[latin1][u"LZU6BEZ"_s] = u"Ω"_s;
    expected[wide][u"LZU6BEZ"_s] = u"ö"_s;
    whole.reopen();
    check(whole, "read again");
}

// The filter finds Latin-1 texts and others alike, letter case ignored as
// for any text.
TEST_P(OrderListRows, FilterLatin1AndOtherTextsAlike)
{
    for (const StoredTexts &stored : storedTexts(sqlite())) {
        const int number = db.insert(stored.values);
        if (!stored.sqliteBytes.isEmpty())
            db.orders().exec(u"UPDATE AUFTRAEGE SET KOMMTEXT = CAST(X'%1' AS TEXT) WHERE AUFTNR = ?"_s
                                 .arg(stored.sqliteBytes),
                             {number});
    }
    OrderList list(db.orders());
    list.open();
    const QStringList sqliteOnly = sqlite() ? QStringList({u"W-65533"_s, u"W-65534"_s, u"W-65535"_s, u"W-65536"_s})
                                            : QStringList();
    // Adds the rows that only SQLite has. They go at the end because those cases are stored last
    // and the list is sorted by number.
    const auto andOnSqlite = [this](QStringList shown, const QStringList &more) {
        return sqlite() ? shown + more : shown;
    };
    // A pattern is matched from the start of a text and may end anywhere in it, while a star skips
    // what lies before: € does not find the W rows, whose sign is at the end, but *a€ does.
    // Capital Ÿ lies beyond Latin-1 although its small letter is the last one within, so a pattern
    // outside Latin-1 must still find a row kept as Latin-1.
    const std::pair<QString, QStringList> cases[] = {
        // "ä\0ÿ" read from UTF-8 with a zero in it
        {u"ä"_s, andOnSqlite({u"Ä-1"_s}, {u"U-3"_s})},
        {u"MÜLLER Ÿ"_s, {u"Ä-1"_s}},
        {u"*Ÿ*µ"_s, {u"Ä-1"_s}},
        {u"*¡¿"_s, {u"Ä-1"_s}},
        // µ folds to Greek μ, as Μ does
        {u"Μm"_s, {u"Ä-1"_s}},
        {u"*Μ"_s, {u"Ä-1"_s}},
        {u"ß"_s, {u"ß-2"_s}},
        {u"€"_s, andOnSqlite({u"€-3"_s}, {u"B-2"_s})},
        {u"*-3"_s, andOnSqlite({u"€-3"_s}, {u"B-3"_s, u"U-3"_s})},
        {u"zOË 😀"_s, {u"E-4"_s}},
        {u"*😀"_s, {u"E-4"_s}},
        // KOMMTEXT2 is searched on SQLite only
        {u"aaa"_s, sqlite() ? QStringList({u"L-253"_s, u"L-254"_s, u"L-255"_s}) + sqliteOnly : QStringList()},
        {u"*a€"_s, sqliteOnly},
        {u"x"_s, {QString()}},
        {u"bbbb"_s, sqliteOnly},
        {u"l-25"_s, {u"L-253"_s, u"L-254"_s, u"L-255"_s}},
        {u"ccc"_s, andOnSqlite({}, {u"B-1"_s})},
        {u"€€"_s, andOnSqlite({}, {u"B-2"_s})},
        {u"Ω"_s, {}},
    };
    for (const auto &[pattern, shown] : cases) {
        SCOPED_TRACE(pattern.toStdString());
        list.setFilter(pattern);
        QStringList found;
        for (int i = 0; i < list.count(); ++i)
            found.append(list.row(i)[OrderListColumn::KOMMNR]);
        // Compares the order as well as the rows, so the list has to keep its sorting under each
        // filter.
        EXPECT_EQ(found, shown);
    }
}

// Parameterised tests run only once they are given parameters; this supplies the engines.
ZK_ON_BOTH_ENGINES(OrderListRows);
