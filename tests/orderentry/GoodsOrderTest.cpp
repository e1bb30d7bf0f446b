/*
 * Tests the ordering of goods from the catalogue tree and its disk cache, through the two grids,
 * to the rows stored in the database. A fake service supplies the catalogue text and the stock, a
 * fixed clock decides the age of the cache, and recorded hooks and message boxes show what the
 * user would see. GoodsWorld ties these to a temporary program folder. The saving tests add a
 * database on top and follow an order through storing, reopening, editing, copying and archiving.
 */
#include "DbTestSupport.h"
#include "EnginesParam.h"
#include "FakeMessageBox.h"
#include "FixedClock.h"
#include "GoodsOrder.h"
#include "GoodsTestSupport.h"
#include "Init.h"
#include "OrderEntryCatalogue.h"
#include "TIniFile.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <stdexcept>

using namespace Qt::StringLiterals;

namespace {

// The fixture catalogue: two categories, a group with an article also in
// the other category, a category's own articles and a downloadable document.
QString catalogueText(const QString &timeStamp = u"20261220093000"_s)
{
    // The tree built from this text numbers its nodes in reading order, which the tests rely on: 0
    // root, 1 Pflege, 2 Tücher, 3 Etuis, 4 Hart. T200 has an empty download element and must stay
    // orderable, and the unknown element under Etuis must not add a node.
    return uR"(<?xml version="1.0" encoding="utf-8"?>
<GetGoodsStructure TimeStamp="%1">
  <category name="Pflege">
    <group name="Tücher">
      <items>
        <item><commercialcode>T100</commercialcode><description>Putztuch &lt;b&gt;blau&lt;/b&gt;</description></item>
        <item><commercialcode>T200</commercialcode><description>Putztuch rot</description><b2bdownloadurl></b2bdownloadurl></item>
      </items>
    </group>
    <items>
      <item><commercialcode>S300</commercialcode><description>Spray</description></item>
      <item><commercialcode>DOC1</commercialcode><description>Datenblatt</description><b2bdownloadurl>https://example.test/d.pdf</b2bdownloadurl></item>
    </items>
  </category>
  <category name="Etuis">
    <group name="Hart">
      <items><item><commercialcode>T100</commercialcode><description>Putztuch blau</description></item></items>
    </group>
    <other/>
  </category>
</GetGoodsStructure>)"_s.arg(timeStamp);
}

// Stands in for the service. The public fields are set by a test before the call, and the counters
// tell how often the code under test really asked.
class FakeGoodsService final : public GoodsService
{
public:
    QString answer = catalogueText();
    bool fails = false;
    int catalogueCalls = 0;
    QStringList stockCalls;
    QString stock = u"10"_s;
    bool stockFails = false;

    QString catalogue() override
    {
        // Counted before the failure is thrown, so a failed attempt shows up in the count too. The
        // stock query below works the same way.
        ++catalogueCalls;
        if (fails)
            throw std::runtime_error("no service address answers");
        return answer;
    }
    QString stockValue(const QString &code) override
    {
        stockCalls.append(code);
        if (stockFails)
            throw std::runtime_error("stock query failed");
        return stock;
    }
};

// Reduces the boxes to their texts, so that a single comparison covers both the wording and the
// number of boxes shown.
QStringList texts(const FakeMessageBox &box)
{
    QStringList list;
    for (const auto &shown : box.shown())
        list.append(shown.text);
    return list;
}

// A program folder with its INI, the fake service, a clock and the boxes.
struct GoodsWorld : RecordingHooks
{
    // Must come before ini, whose path is built from it when the members are initialised.
    QTemporaryDir dir;
    FixedClock clock{QDateTime(QDate(2026, 12, 27), QTime(10, 0))};
    FakeMessageBox boxes;
    FakeGoodsService service;
    TIniFile ini{dir.path() + u"/ZK4.INI"_s};
    // Taken by the member initialiser, so before the constructor body points the program to the
    // temporary folder. The destructor puts it back for the tests that follow.
    QString savedProgramDir = Init::ProgramDir;

    GoodsWorld() { Init::ProgramDir = dir.path(); }
    ~GoodsWorld() { Init::ProgramDir = savedProgramDir; }

    QString cachePath() const { return dir.path() + u"/HWCache/HWTree.XML"_s; }
    void writeCache(const QByteArray &bytes)
    {
        // The cache folder does not exist in a new temporary folder and has to be made before the
        // file can be written.
        QDir().mkpath(dir.path() + u"/HWCache"_s);
        writeFileBytes(cachePath(), bytes);
    }
    QString log() const { return QString::fromLatin1(readFileBytes(dir.path() + Init::LogFileName)); }
    GoodsTree load(bool reload = false)
    {
        // A new cache object for each call, as if the form were opened again: what one load passes
        // on to the next is the file on disk.
        GoodsCatalogueCache cache(dir.path(), service, hooks());
        return cache.load(reload);
    }
    GoodsOrder::Context context(DbConnection *orders)
    {
        GoodsOrder::Context c;
        // The context holds pointers to members of this object and to the given connection, so
        // both must outlive a GoodsOrder made from it. The orders pointer may be null for tests
        // that do not save.
        c.orders = orders;
        c.ini = &ini;
        c.programDir = dir.path();
        c.service = &service;
        c.hooks = hooks();
        return c;
    }
};

} // namespace

TEST(GoodsCatalogue, TheTreeHoldsCategoriesGroupsAndTheQuickSelectCodes)
{
    bool readable = false;
    const GoodsTree tree = BuildGoodsTree(catalogueText().toUtf8(), keyText, &readable);
    EXPECT_TRUE(readable);
    // Each leading dash stands for one level of the tree. The root carries the key of its caption,
    // as keyText does not translate.
    EXPECT_EQ(treeLabels(tree), (QStringList{u"<INPUTHW_TREEROOTNAME>"_s, u"-Pflege"_s, u"--Tücher"_s, u"-Etuis"_s,
                                         u"--Hart"_s}));
    // every code once, sorted; the category's own articles too
    EXPECT_EQ(tree.quickCodes, (QStringList{u"DOC1"_s, u"S300"_s, u"T100"_s, u"T200"_s}));
    // the category shows its own last items element; the markup is text
    ASSERT_EQ(tree.nodes[1].gridItems.size(), 2);
    // The second item is the document, after Spray. Its address is kept with the item, and the
    // expected list above shows that its code is offered for quick selection too.
    EXPECT_EQ(tree.nodes[1].gridItems[1].url, u"https://example.test/d.pdf"_s);
    EXPECT_EQ(tree.nodes[2].gridItems[0].description, u"Putztuch <b>blau</b>"_s);
}

TEST(GoodsCatalogue, ErrorAnswersAndTextsThatAreNoCatalogue)
{
    // The answer also contains a category, to show that an error code keeps the catalogue part out
    // of the tree.
    const QString errorAnswer = u"<GetGoodsStructure TimeStamp=\"20261220\"><errorcode>%1</errorcode>"
                                u"<category name=\"x\"/></GetGoodsStructure>"_s;
    const struct
    {
        const char *name;
        QByteArray text;
        QStringList tree;
    } cases[] = {
        {"code 3", errorAnswer.arg(u"3"_s).toUtf8(), {u"<INPUTHW_TREEROOTNAME>"_s, u"-<INPUT_KBMSG07>"_s}},
        {"code 4", errorAnswer.arg(u"4"_s).toUtf8(), {u"<INPUTHW_TREEROOTNAME>"_s, u"-<INPUT_KBMSG08>"_s}},
        {"other code", errorAnswer.arg(u"7"_s).toUtf8(), {u"<INPUTHW_TREEROOTNAME>"_s}},
        {"no XML", "Internal Server Error", {}},
        {"other root", "<html><body>Wartung</body></html>", {}},
        {"document type", "<!DOCTYPE x [<!ENTITY e \"big\">]><GetGoodsStructure TimeStamp=\"20261220\"/>", {}},
        {"entity", "<GetGoodsStructure TimeStamp=\"20261220\">&e;</GetGoodsStructure>", {}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(treeLabels(BuildGoodsTree(c.text, keyText)), c.tree) << c.name;
}

TEST(GoodsCatalogue, TheCacheIsKeptSevenDaysBeyondItsDate)
{
    // The cached stamp is 20.12. at 12:00, yet the limit falls on 27.12. at 0:00. The age is
    // therefore counted from the start of the day; with the time included the file would last
    // until noon.
    const struct
    {
        QDateTime now;
        bool fetched;
    } cases[] = {
        {QDateTime(QDate(2026, 12, 27), QTime(0, 0)), false},    // exactly 7 days after 20.12.
        {QDateTime(QDate(2026, 12, 27), QTime(0, 0, 1)), true},  // a second more
        {QDateTime(QDate(2026, 12, 21), QTime(23, 0)), false},
    };
    for (const auto &c : cases) {
        GoodsWorld w;
        w.clock.set(c.now);
        w.writeCache(catalogueText(u"20261220120000"_s).toUtf8());
        // The answer carries another date than the cached file, so the last check can tell from
        // the file's content whether it was replaced.
        w.service.answer = catalogueText(u"20261226"_s);
        const GoodsTree tree = w.load();
        EXPECT_EQ(w.service.catalogueCalls, c.fetched ? 1 : 0) << c.now.toString().toStdString();
        EXPECT_EQ(tree.nodes.size(), 5);
        EXPECT_EQ(readFileBytes(w.cachePath()).contains("20261226"), c.fetched);
    }
}

TEST(GoodsCatalogue, AFetchIsCachedAsItCameAndTheReloadAlwaysFetches)
{
    GoodsWorld w;
    w.service.answer = catalogueText(u"20261227"_s);
    EXPECT_EQ(w.load().nodes.size(), 5);
    // The file holds the answer unchanged apart from the line end added behind it.
    EXPECT_EQ(QString::fromUtf8(readFileBytes(w.cachePath())), w.service.answer + u"\r\n"_s);
    // The order matters to the user: wait cursor and message come before the fetch result, and
    // both are taken back afterwards.
    EXPECT_EQ(w.events, (QStringList{u"cursor %1"_s.arg(int(Qt::WaitCursor)),
                                     u"wait <INPUT_KBMSG01> (GoodsList) / <INPUT_KBMSG02>"_s,
                                     u"cursor %1"_s.arg(int(Qt::IBeamCursor)), u"hide"_s}));
    // The stored stamp has the clock's own date, so this load is served from the file. Only the
    // forced reload below asks the service again.
    w.load();
    EXPECT_EQ(w.service.catalogueCalls, 1);
    w.load(true);
    EXPECT_EQ(w.service.catalogueCalls, 2);
    EXPECT_TRUE(w.boxes.shown().isEmpty());
}

TEST(GoodsCatalogue, AStaleCacheWhoseFetchFailsLeavesNoTree)
{
    GoodsWorld w;
    // Dated 1.11., far more than seven days before the clock's 27.12., so a fetch is due and then
    // fails.
    w.writeCache(catalogueText(u"20261101"_s).toUtf8());
    w.service.fails = true;
    EXPECT_TRUE(w.load().nodes.isEmpty());
    // The outdated file is gone even though nothing replaced it, so old goods are not shown in its
    // place.
    EXPECT_FALSE(QFile::exists(w.cachePath()));
    EXPECT_EQ(texts(w.boxes), QStringList{u"<INPUT_KBMSG09>"_s});
    // The cursor and the wait message must be taken back on the failure path as well, or the form
    // would look busy after the error box.
    EXPECT_EQ(w.cursor, Qt::IBeamCursor);
    EXPECT_EQ(w.events.last(), u"hide"_s);
}

TEST(GoodsCatalogue, AnUnusableCacheIsDeletedWithALogLineAndFetchedAgain)
{
    // Four ways to be unusable: no XML, no time stamp, a stamp that is no date, and a wrong root
    // element despite a good stamp.
    const QByteArray cases[] = {"not xml at all", "<GetGoodsStructure/>",
                                "<GetGoodsStructure TimeStamp=\"2026xx01\"/>", "<Other TimeStamp=\"20261226\"/>"};
    for (const QByteArray &bytes : cases) {
        GoodsWorld w;
        w.writeCache(bytes);
        // The fake's default answer is dated 20.12. and so already past the limit at 27.12. 10:00.
        // It is used all the same and fetched just once: an answer that has just arrived is not
        // turned away for its age.
        EXPECT_EQ(w.load().nodes.size(), 5) << bytes.constData();
        EXPECT_EQ(w.service.catalogueCalls, 1);
        EXPECT_TRUE(w.log().contains(u"is deleted and fetched again"_s)) << bytes.constData();
    }
    // an answer that is no catalogue is cached, shows nothing and is asked
    // for again at the next showing
    GoodsWorld w;
    w.service.answer = u"<html>Wartung</html>"_s;
    EXPECT_TRUE(w.load().nodes.isEmpty());
    EXPECT_FALSE(QFile::exists(w.cachePath()));
    w.load();
    EXPECT_EQ(w.service.catalogueCalls, 2);
}

TEST(GoodsCatalogue, AnAnswerOfTenMegabytesIsHandled)
{
    GoodsWorld w;
    w.service.answer = u"<GetGoodsStructure TimeStamp=\"20261227\"><category name=\"big\"><items><item>"
                       u"<commercialcode>B1</commercialcode><description>"_s
                     + QString(10 * 1024 * 1024, u'x') + u"</description></item></items></category></GetGoodsStructure>"_s;
    // One description makes up nearly the whole text, so this tests a single very long value
    // rather than many items. The tree still has its root and one category.
    const GoodsTree tree = w.load();
    ASSERT_EQ(tree.nodes.size(), 2);
    EXPECT_EQ(tree.quickCodes, QStringList{u"B1"_s});
}

TEST(GoodsLinks, OnlyHttpLinksAreLinksAndTheirTextsAreEscaped)
{
    const struct
    {
        QString url;
        QString html;
    } cases[] = {
        {u"https://example.test/a?b=1&c=2"_s, uR"(<a href="https://example.test/a?b=1&amp;c=2">A &lt;i&gt;</a>)"_s},
        {u"http://example.test/\"><script>"_s, u"A &lt;i&gt;"_s},
        {u"javascript:alert(1)"_s, u"A &lt;i&gt;"_s},
        {u"file:///etc/passwd"_s, u"A &lt;i&gt;"_s},
        {u"https:///nohost"_s, u"A &lt;i&gt;"_s},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(GoodsLinkHtml({u"C"_s, u"A <i>"_s, c.url}), c.html) << c.url.toStdString();
        // Both functions must agree: a text is shown as a link exactly when the same address may
        // also be opened.
        EXPECT_EQ(IsOpenableLink(c.url), c.html.startsWith(u"<a"_s));
    }
}

TEST(GoodsGrids, CheckingAndUncheckingInBothGrids)
{
    GoodsWorld w;
    // No database is needed here, as nothing is saved, so the orders connection is null.
    GoodsOrder order(w.context(nullptr));
    order.show();
    EXPECT_FALSE(order.orderVisible());
    EXPECT_FALSE(order.copyVisible());
    order.selectNode(1); // Pflege: Spray and the document
    ASSERT_EQ(order.catalogueRows().size(), 2);
    EXPECT_TRUE(order.catalogueRows()[0].hasCheckBox);
    // The document row has neither a check box nor a code. The missing code is why the attempt to
    // check it a few lines below adds nothing.
    EXPECT_FALSE(order.catalogueRows()[1].hasCheckBox);
    EXPECT_TRUE(order.catalogueRows()[1].item.code.isEmpty());
    order.setCatalogueChecked(1, true); // a document cannot be ordered
    EXPECT_FALSE(order.orderVisible());

    order.selectNode(2); // Tücher
    order.setCatalogueChecked(0, true);
    ASSERT_EQ(order.orderRows().size(), 1); // the empty row is reused
    // A newly checked article starts with 0 pieces, a count that save() refuses, so the user has
    // to enter one.
    EXPECT_EQ(order.orderRows()[0].pieces, u"0"_s);
    EXPECT_EQ(order.orderRows()[0].code, u"T100"_s);
    EXPECT_TRUE(order.orderVisible());
    // an emptied piece count makes the next article replace that row
    order.orderRows()[0].pieces.clear();
    order.setCatalogueChecked(1, true);
    ASSERT_EQ(order.orderRows().size(), 1);
    EXPECT_EQ(order.orderRows()[0].code, u"T200"_s);
    order.orderRows()[0].pieces = u"2"_s;

    // the replaced article keeps its check mark but has no row to remove
    order.setCatalogueChecked(0, false);
    ASSERT_EQ(order.orderRows().size(), 1);

    // T100 twice, as a stored order may hold it: unchecking in the catalogue
    // removes only the last row
    order.fillOrderGrid(GoodsPartsXml({{u"T100"_s, u"a"_s, u"1"_s}, {u"T200"_s, u"b"_s, u"2"_s},
                                       {u"T100"_s, u"a"_s, u"3"_s}}));
    order.selectNode(4); // Hart: T100 shows as ordered
    EXPECT_TRUE(order.catalogueRows()[0].checked);
    order.selectNode(2);
    // Of the two T100 rows the one with 3 pieces goes, so the one with 1 piece is still in front.
    order.setCatalogueChecked(0, false);
    ASSERT_EQ(order.orderRows().size(), 2);
    EXPECT_EQ(order.orderRows()[0].pieces, u"1"_s);
    EXPECT_EQ(order.orderRows()[1].code, u"T200"_s);

    // unchecking in the order grid clears every catalogue check of the code
    order.setCatalogueChecked(0, true);
    // T100 was unchecked while one of its rows remained, so checking it again appends another:
    // T100, T200, T100.
    ASSERT_EQ(order.orderRows().size(), 3);
    // Removes just the first row, but the catalogue check of T100 goes too, although another T100
    // row is still in the grid.
    order.setOrderChecked(0, false);
    EXPECT_FALSE(order.catalogueRows()[0].checked);
    EXPECT_EQ(order.orderRows().size(), 2);
    order.setOrderChecked(0, true); // setting does nothing
    EXPECT_EQ(order.orderRows().size(), 2);
    // Row 0 is removed twice because the rows move up: first T200, then the remaining T100. After
    // that the order is empty and hidden again.
    order.setOrderChecked(0, false);
    order.setOrderChecked(0, false);
    EXPECT_FALSE(order.orderVisible());
    EXPECT_FALSE(order.catalogueRows()[1].checked);
}

TEST(GoodsGrids, TheStockIsAskedOnCheckingOnlyWithALimit)
{
    const struct
    {
        int limit;
        QString stock;
        bool fails;
        int queries;
        bool warned;
    } cases[] = {
        {0, u"0"_s, false, 0, false}, {5, u"5"_s, false, 1, false}, {5, u"4"_s, false, 1, true},
        {5, u"viele"_s, false, 1, true}, {5, u"9"_s, true, 1, true},
    };
    for (const auto &c : cases) {
        GoodsWorld w;
        // Written before the form is created, so the limit is in the INI whenever the form reads
        // it.
        w.ini.WriteInteger(u"MAIN"_s, u"GOODSLOWLIMIT"_s, c.limit);
        w.service.stock = c.stock;
        w.service.stockFails = c.fails;
        GoodsOrder order(w.context(nullptr));
        order.show();
        order.selectNode(2);
        order.setCatalogueChecked(0, true);
        EXPECT_EQ(w.service.stockCalls.size(), c.queries) << c.limit << " " << c.stock.toStdString();
        EXPECT_EQ(texts(w.boxes), c.warned ? QStringList{u"<INPUTHW_MSG01>"_s} : QStringList{});
        EXPECT_EQ(order.orderRows().size(), 1); // ordered either way
    }
}

TEST(GoodsGrids, StockOnDoubleClickAndQuickSelection)
{
    GoodsWorld w;
    GoodsOrder order(w.context(nullptr));
    order.show();
    EXPECT_EQ(order.stockMessage(u"T100"_s), u"<INPUTHW_MSG03> : 10 <INPUTHW_MSG04>"_s);
    // Without a code there is nothing to ask for, and the function returns no message.
    EXPECT_FALSE(order.stockMessage(QString()));
    w.service.stockFails = true;
    // A failed query stays silent on the double click, unlike the check on ordering, which warns.
    order.showStock(u"T100"_s);
    EXPECT_TRUE(w.boxes.shown().isEmpty());

    // An unknown code changes nothing: no node is selected and the grid keeps its one empty row.
    order.quickSelect(u"NOPE"_s);
    EXPECT_EQ(order.selectedNode(), -1);
    EXPECT_EQ(order.orderRows()[0].code, QString());
    // T100 is in Tücher and in Hart: the last node stays selected, ordered once
    order.quickSelect(u"T100"_s);
    EXPECT_EQ(order.selectedNode(), 4);
    ASSERT_EQ(order.orderRows().size(), 1);
    // With a piece count the row is in use. It can no longer be taken over by the next article, so
    // S300 gets a row of its own further down.
    order.orderRows()[0].pieces = u"1"_s;
    order.quickSelect(u"T100"_s);
    EXPECT_EQ(order.orderRows().size(), 1);
    // a category's own article selects the category
    order.quickSelect(u"S300"_s);
    EXPECT_EQ(order.selectedNode(), 1);
    EXPECT_EQ(order.orderRows().last().code, u"S300"_s);
}

// ---- saving, on both engines ----

class GoodsSaving : public ::testing::TestWithParam<DbEngine>
{
protected:
    OrderEntryCatalogue db{GetParam(), OrderEntryCatalogue::Kind::ZK4};
    GoodsWorld w;
    int reCalcs = 0;

    std::unique_ptr<GoodsOrder> form()
    {
        // The connection stays owned by db; the form only borrows it. The recalculation hook
        // counts its calls, so a test can tell whether a save triggered it.
        auto context = w.context(db.orders.get());
        context.reCalc = [this](bool) { ++reCalcs; };
        auto order = std::make_unique<GoodsOrder>(context);
        return order;
    }
    // a new order with T100 and S300 at these counts
    std::unique_ptr<GoodsOrder> filled(const QString &first, const QString &second)
    {
        auto order = form();
        order->show();
        order->quickSelect(u"T100"_s);
        // The count goes into the row just added, so it has to be set before the next
        // quickSelect() appends another. An empty first count would let S300 take over the T100
        // row.
        order->orderRows().last().pieces = first;
        order->quickSelect(u"S300"_s);
        order->orderRows().last().pieces = second;
        return order;
    }
    QStringList rows(const QString &table = u"AUFTRAEGE"_s)
    {
        // Reads the stored columns directly and joins them with bars, sorted by order number, so
        // that last() is the order with the highest number. A column without a value appears as an
        // empty part.
        QStringList list;
        QSqlQuery q = db.orders->exec(db.orders->sqlName(
            u"SELECT [AUFTNR], [ORDERTYP], [STATUS], [DATUM], [KOMMNR], [BEMERKUNG] FROM [%1] ORDER BY [AUFTNR]"_s.arg(
                table)));
        while (q.next())
            list.append(u"%1|%2|%3|%4|%5|%6"_s.arg(q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
                                                   q.value(3).toString(), q.value(4).toString(),
                                                   q.value(5).toString()));
        return list;
    }
    QString goodsParts(int auftnr, const QString &table = u"AUFTRAEGE"_s)
    {
        return scalar(*db.orders, db.orders->sqlName(u"SELECT [GOODSPARTS] FROM [%1] WHERE [AUFTNR] = ?"_s.arg(table)),
                      {auftnr})
            .toString();
    }
    // what xmllint reads from a stored goods list
    static QString xpath(const QString &xml, const QString &expression)
    {
        // An outside program reads the stored text, so a mistake shared by the code that writes
        // and reads the list cannot hide. The first run checks that the text is well formed, the
        // second evaluates the expression. xmllint has to be installed for this.
        QTemporaryDir dir;
        const QString file = dir.path() + u"/g.xml"_s;
        writeFileBytes(file, xml.toUtf8());
        QProcess lint;
        lint.start(u"xmllint"_s, {u"--noout"_s, file});
        lint.waitForFinished(waitCeilingMs());
        if (lint.exitCode() != 0)
            return u"not accepted"_s;
        lint.start(u"xmllint"_s, {u"--xpath"_s, expression, file});
        lint.waitForFinished(waitCeilingMs());
        // xmllint ends its output with a line break, which trimmed() removes before the
        // comparison.
        return QString::fromUtf8(lint.readAllStandardOutput()).trimmed();
    }
};

TEST_P(GoodsSaving, PieceCountsThatAreNoWholeNumberAboveZeroSaveNothing)
{
    // T100 has a good count each time, so one bad row is enough to refuse the whole order. "00"
    // looks filled in but is still zero.
    for (const QString &bad : {u"0"_s, u""_s, u"abc"_s, u"-1"_s, u"1.5"_s, u"00"_s}) {
        auto order = filled(u"2"_s, bad);
        // Drops anything shown while the form was being filled, so that the one box left comes
        // from save().
        w.boxes.clear();
        EXPECT_EQ(order->save(), GoodsOrder::SaveResult::Refused) << bad.toStdString();
        EXPECT_EQ(texts(w.boxes), QStringList{u"<INPUTHW_MSG02>"_s});
    }
    EXPECT_TRUE(rows().isEmpty());
    // an order grid without codes: nothing at all
    auto empty = form();
    empty->show();
    w.boxes.clear();
    EXPECT_EQ(empty->save(), GoodsOrder::SaveResult::NothingToSave);
    EXPECT_TRUE(w.boxes.shown().isEmpty());
    EXPECT_TRUE(rows().isEmpty());
    // Neither a refused order nor an empty one may start the recalculation.
    EXPECT_EQ(reCalcs, 0);
}

TEST_P(GoodsSaving, NewEditedAndCopiedOrdersAreStored)
{
    db.addOrder({{u"AUFTNR"_s, 41}, {u"STATUS"_s, u"O"_s}});
    // The highest number lies in the archive. The new order must get 58 from it; counting in
    // AUFTRAEGE alone would give 42.
    db.addOrder({{u"AUFTNR"_s, 57}, {u"STATUS"_s, u"S"_s}}, u"ARCHIV"_s);
    auto order = filled(u"2"_s, u"12"_s);
    // Longer than what is stored: the row below is expected to hold the first 50 characters.
    order->Kommnr = QString(60, u'K');
    order->Bemerkung = u"Bitte <rasch> & gut"_s;
    ASSERT_EQ(order->save(), GoodsOrder::SaveResult::Saved);
    EXPECT_EQ(order->Auftnr, u"58"_s);
    const QString commission(50, u'K');
    EXPECT_EQ(rows(), (QStringList{u"41||O|||"_s, u"58|GOODS|O|27.12.2026|"_s + commission + u"|Bitte <rasch> & gut"_s}));
    // The INI keeps the number after the one just used, so 58 leaves 59 behind.
    EXPECT_EQ(w.ini.ReadInteger(u"MAIN"_s, u"AUFTRAGSNR"_s, 0), 59);
    EXPECT_TRUE(w.log().contains(u"New Order, number from database :58 for Order Commission "_s + commission
                                 + u" / Bitte <rasch> & gut"_s));
    EXPECT_EQ(reCalcs, 1);
    const QString parts = goodsParts(58);
    EXPECT_EQ(xpath(parts, u"string(/GoodsList/item[1]/commercialcode)"_s), u"T100"_s);
    // The markup in the description comes back as text, so it was escaped when written. The next
    // check but one counts three elements for each of the two items.
    EXPECT_EQ(xpath(parts, u"string(/GoodsList/item[1]/description)"_s), u"Putztuch <b>blau</b>"_s);
    EXPECT_EQ(xpath(parts, u"string(/GoodsList/item[2]/pieces)"_s), u"12"_s);
    EXPECT_EQ(xpath(parts, u"count(/GoodsList/item/*)"_s), u"6"_s);

    // the stored order opened again and edited: its own row
    db.orders->exec(u"UPDATE AUFTRAEGE SET STATUS = 'P' WHERE AUFTNR = 58"_s);
    auto edit = form();
    // The stored order is loaded before show(), which then displays its rows instead of starting
    // an empty grid.
    ASSERT_TRUE(edit->openStored(u"AUFTRAEGE"_s, 58));
    EXPECT_EQ(edit->Modus, 1);
    edit->show();
    EXPECT_TRUE(edit->orderVisible());
    ASSERT_EQ(edit->orderRows().size(), 2);
    edit->orderRows()[1].pieces = u"3"_s;
    w.clock.set(QDateTime(QDate(2027, 1, 2), QTime(8, 0)));
    ASSERT_EQ(edit->save(), GoodsOrder::SaveResult::Saved);
    // Same number and commission but the new clock's date: the row was updated in place, not
    // added.
    EXPECT_EQ(rows().last(), u"58|GOODS|O|02.01.2027|"_s + commission + u"|Bitte <rasch> & gut"_s);
    EXPECT_EQ(xpath(goodsParts(58), u"string(/GoodsList/item[2]/pieces)"_s), u"3"_s);

    // copied: a new row, the original unchanged
    const QString before = goodsParts(58);
    // Copying drops the number but keeps the rows, so the next save has to take a new number, 59,
    // and write a new row.
    edit->copyOrder();
    EXPECT_EQ(edit->Modus, 3);
    EXPECT_TRUE(edit->Auftnr.isEmpty());
    EXPECT_EQ(edit->orderRows().size(), 2);
    edit->orderRows()[0].pieces = u"7"_s;
    ASSERT_EQ(edit->save(), GoodsOrder::SaveResult::Saved);
    EXPECT_EQ(edit->Auftnr, u"59"_s);
    EXPECT_EQ(rows().size(), 3);
    // Compared with the text read before copying: the 7 pieces entered in the copy must not reach
    // the order it came from.
    EXPECT_EQ(goodsParts(58), before);
    EXPECT_EQ(xpath(goodsParts(59), u"string(/GoodsList/item[1]/pieces)"_s), u"7"_s);
    EXPECT_EQ(w.ini.ReadInteger(u"MAIN"_s, u"AUFTRAGSNR"_s, 0), 60);
}

TEST_P(GoodsSaving, ArchivedAndShownOnlyOrders)
{
    const QString parts = GoodsPartsXml({{u"T100"_s, u"Putztuch"_s, u"4"_s}});
    // Status O in the archive stays editable, while status S in the next row opens for display
    // only.
    db.addOrder({{u"AUFTNR"_s, 12}, {u"STATUS"_s, u"O"_s}, {u"ORDERTYP"_s, u"GOODS"_s}, {u"GOODSPARTS"_s, parts},
                 {u"KOMMNR"_s, u"A"_s}},
                u"ARCHIV"_s);
    db.addOrder({{u"AUFTNR"_s, 13}, {u"STATUS"_s, u"S"_s}, {u"ORDERTYP"_s, u"GOODS"_s}, {u"GOODSPARTS"_s, parts}});

    auto archived = form();
    ASSERT_TRUE(archived->openStored(u"ARCHIV"_s, 12));
    archived->show();
    archived->orderRows()[0].pieces = u"5"_s;
    ASSERT_EQ(archived->save(), GoodsOrder::SaveResult::Saved);
    EXPECT_EQ(xpath(goodsParts(12, u"ARCHIV"_s), u"string(//pieces)"_s), u"5"_s);
    // The one row is the 13 added above. Saving must go back to the table the order was opened
    // from.
    EXPECT_EQ(rows().size(), 1); // nothing new in AUFTRAEGE

    auto shown = form();
    ASSERT_TRUE(shown->openStored(u"AUFTRAEGE"_s, 13));
    EXPECT_EQ(shown->Modus, 2);
    shown->show();
    EXPECT_FALSE(shown->gridsEnabled());
    // The grid is closed in this mode, so the call must leave the row where it is even though it
    // comes from code and not from a click.
    shown->setOrderChecked(0, false);
    EXPECT_EQ(shown->orderRows().size(), 1);
    EXPECT_EQ(shown->save(), GoodsOrder::SaveResult::ShownOnly);
    // The status is still S and no date was written, so the refused save did not touch the row.
    EXPECT_EQ(rows(), QStringList{u"13|GOODS|S|||"_s});
    // An order number that does not exist makes openStored() return false.
    EXPECT_FALSE(form()->openStored(u"AUFTRAEGE"_s, 99));
}

// As with the frame page tests, the TEST_P bodies above depend on this instantiation to run at
// all.
ZK_ON_BOTH_ENGINES(GoodsSaving);
