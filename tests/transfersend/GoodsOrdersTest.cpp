/*
 * Tests the goods order route from the goods list of a row to the marks in the order table.
 * BuildBIRVOrder is first checked alone against an expected file, the schema and unreadable lists.
 * The later tests run the real sequence: SaveGoodsOrderDocument writes birv.xml, SendGoodsOrder
 * sends it to the simulated supplier and marks the order, and CompletePendingMarks makes up for
 * marks that could not be written. The steps meet in the fixture's order connection, view, dial-up
 * session and clock, so a test clears the view and moves the clock where rounds must not mix.
 */
#include "TransferTestSupport.h"

#include <QProcess>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

const QString kSendGoods = u"SendBIRVXMLOrder"_s;

QString goodsList(const QStringList &entries)
{
    return u"<GoodsList>"_s + entries.join(QString()) + u"</GoodsList>"_s;
}

// A null string for the pieces leaves the element out altogether, as for ET-H1 below; an empty but
// non-null string would still write an empty pieces element.
QString goodsEntry(const QString &code, const QString &pieces)
{
    return u"<item><commercialcode>"_s + code + u"</commercialcode><description>Text</description>"_s
        + (pieces.isNull() ? QString() : u"<pieces>"_s + pieces + u"</pieces>"_s) + u"</item>"_s;
}

QString goodsAnswer(int code)
{
    return u"<?xml version=\"1.0\"?><SendBIRVXMLOrder><result>%1</result></SendBIRVXMLOrder>"_s.arg(code);
}

// Returns an empty string when the file fits the schema and the validator's own messages
// otherwise, so that a failed comparison with QString() prints the reason.
QString lint(const QString &file)
{
    QProcess xmllint;
    // xmllint reports on standard error, while readAll() reads standard output; without merging, a
    // failed check would come back as an empty text and pass for success.
    xmllint.setProcessChannelMode(QProcess::MergedChannels);
    xmllint.start(u"xmllint"_s, {u"--noout"_s, u"--schema"_s, testDataPath(u"transfersend/birv.xsd"_s), file});
    if (!xmllint.waitForFinished(waitCeilingMs()))
        return u"xmllint did not end"_s;
    return xmllint.exitCode() == 0 ? QString() : QString::fromUtf8(xmllint.readAll());
}

class GoodsOrdersTest : public ::testing::Test, public TransferFixture
{
protected:
    GoodsOrdersTest()
        : TransferFixture(DbEngine::SQLite)
    {
    }
    void SetUp() override { ASSERT_TRUE(sim.isRunning()); }

    // The last member counts the Finish calls in finished; the goods route is expected to leave
    // that count at 0.
    OrderTransferContext context() { return {*orders, view, dialUp, [this] { ++finished; }}; }
    QString goodsPath() const { return supplierFolder() + u"/birv.xml"_s; }
};

} // namespace

TEST_F(GoodsOrdersTest, AThreeLineDocumentAsTheSupplierReadsIt)
{
    // The remark holds an ampersand and angle brackets, which have to be escaped for the document
    // to stay well-formed, and the code, remark and customer number carry blanks at both ends.
    GoodsOrderRow row{205, u" K-205 "_s, u" Müller & Söhne, bitte <schnell> "_s,
        goodsList({goodsEntry(u"PT-100"_s, u"3"_s), goodsEntry(u"SP-30"_s, u"12"_s), goodsEntry(u"ET-H1"_s, {})})};
    QByteArray document;
    ASSERT_TRUE(BuildBIRVOrder(row, u" 4711 "_s, QDate(2026, 12, 18), document));

    const QString file = artifactPath(u"birv-three-lines.xml"_s);
    // Written before the comparison, so that the document can be looked at when it differs from
    // the expected one.
    writeFileBytes(file, document);
    EXPECT_EQ(document, readFileBytes(testDataPath(u"transfersend/birv-expected.xml"_s)));
    EXPECT_EQ(lint(file), QString());
}

TEST_F(GoodsOrdersTest, GoodsListsWithoutEntriesAndOnesThatCannotBeRead)
{
    struct Case
    {
        const char *name;
        QString goodsParts;
        // The expected result of both BuildBIRVOrder and SaveGoodsOrderDocument; items counts the
        // OrderItem elements and is looked at only when a document is built.
        bool built;
        int items;
    };
    // Only entries inside a GoodsList count: the item directly under Goods gives 0 order items,
    // while the list nested in Order gives 1. An empty column is a valid order without items, but
    // broken XML and a document type of either kind give an error and no document.
    const Case cases[] = {
        {"no GoodsList", u"<Goods><item><commercialcode>X</commercialcode></item></Goods>"_s, true, 0},
        {"empty column", QString(), true, 0},
        {"GoodsList further down", u"<Order><GoodsList>"_s + goodsEntry(u"A"_s, u"1"_s) + u"</GoodsList></Order>"_s,
            true, 1},
        {"not XML", u"<GoodsList><item>"_s, false, 0},
        {"document type", u"<!DOCTYPE GoodsList [<!ENTITY x \"boom\">]><GoodsList>&x;</GoodsList>"_s, false, 0},
        {"external entity",
            u"<!DOCTYPE GoodsList [<!ENTITY x SYSTEM \"file:///etc/passwd\">]><GoodsList>&x;</GoodsList>"_s, false,
            0},
    };
    int number = 300;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QByteArray document;
        QString error;
        EXPECT_EQ(BuildBIRVOrder({1, {}, {}, c.goodsParts}, u"4711"_s, QDate(2026, 12, 18), document, &error), c.built);
        if (c.built) {
            EXPECT_EQ(QString::fromUtf8(document).count(u"<OrderItem>"_s), c.items);
            const QString file = artifactPath(u"birv-case.xml"_s);
            writeFileBytes(file, document);
            EXPECT_EQ(lint(file), QString());
        } else {
            EXPECT_FALSE(error.isEmpty());
        }

        // Raised before its first use, so the cases get the rows 301, 302 and so on, and the memo
        // line can be checked for the number of its own order.
        ++number;
        addOrder(number, u"O"_s, QString(), u"GOODS"_s, c.goodsParts);
        // A birv.xml left by the case before would make the check for a missing file fail, as for
        // the broken XML that follows a good list.
        QFile::remove(goodsPath());
        view = {};
        EXPECT_EQ(SaveGoodsOrderDocument(*orders, number, view), c.built);
        EXPECT_EQ(QFile::exists(goodsPath()), c.built);
        if (!c.built) {
            EXPECT_EQ(view.memo, QStringList{T("EXPORT_GOODSLISTBAD") + u' ' + QString::number(number)});
        }
    }
    EXPECT_FALSE(SaveGoodsOrderDocument(*orders, 9999, view)) << "no such row";
}

// Goods orders of every supplier go out one by one; a refused one stays
// open, and the next one is still sent and marked at once.
TEST_F(GoodsOrdersTest, EachGoodsOrderIsSentAndMarkedWithItsOwnTransfer)
{
    // Order 203 belongs to BRAVIK, yet its document must carry 4711 and not this 555; the last
    // check of the test reads it from the third request.
    setIni(u"BRAVIK"_s, u"Kundennr"_s, u"555"_s);
    const QString parts = goodsList({goodsEntry(u"PT-100"_s, u"2"_s)});
    addOrder(201, u"O"_s, QString(), u"GOODS"_s, parts);
    addOrder(202, u"O"_s, QString(), u"GOODS"_s, parts);
    addOrder(203, u"O"_s, u"BRAVIK"_s, u"GOODS"_s, parts);
    struct Step
    {
        qint64 order;
        int answer;
        bool accepted;
        QStringList memo;
    };
    const Step steps[] = {
        {201, 200, true, {T("EXPORT_MSG08")}},
        {202, 404, false, {T("EXPORT_MSG07"), T("EXPORT_MSG09")}},
        {203, 200, true, {T("EXPORT_MSG08")}},
    };
    QString goodsSent;
    QStringList copies;
    for (const Step &s : steps) {
        SCOPED_TRACE(s.order);
        // The name of the copy goes down to the second, so each step needs a second of its own.
        clock.set(clock.currentDateTime().addSecs(1));
        view = {};
        sim.setAnswer(kSendGoods, goodsAnswer(s.answer));
        ASSERT_TRUE(SaveGoodsOrderDocument(*orders, s.order, view));
        // Read before sending, because an accepted transfer removes birv.xml; the bytes are then
        // compared with what the supplier received.
        const QByteArray document = readFileBytes(goodsPath());
        EXPECT_TRUE(document.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));
        EXPECT_TRUE(document.contains("OrderDate=\"18.12.2026\"")) << "the day of sending";
        OrderTransferContext c = context();
        EXPECT_EQ(SendGoodsOrder(s.order, c), s.accepted);
        EXPECT_EQ(view.memo, s.memo);
        const SimRequest request = sim.soapRequests(kSendGoods).last();
        EXPECT_EQ(request.param(u"xmlorder"_s).toUtf8(), document);
        EXPECT_EQ(request.param(u"manufacturer"_s), u"VEJK"_s);
        EXPECT_EQ(request.param(u"customerid"_s), u"4711"_s);
        EXPECT_EQ(request.param(u"password"_s), u"geheim"_s);
        // The file name pads the customer number to seven digits, 0004711, while the request
        // carries the plain 4711.
        const QString copy = supplierFolder() + u"/birv_0004711_"_s + clock.currentDateTime().toString(u"yyyyMMddHHmmss"_s)
            + u".xml"_s;
        EXPECT_EQ(QFile::exists(copy), s.accepted) << "a refused document's copy is deleted";
        EXPECT_EQ(QFile::exists(goodsPath()), !s.accepted);
        // The marks read as status, copy and date: a sent order has all three, and the refused 202
        // stays at O with the other two empty.
        EXPECT_EQ(marks(s.order), s.accepted ? u"S|"_s + copy + u"|18.12.2026"_s : u"O||"_s);
        if (s.accepted) {
            goodsSent += u',' + QString::number(s.order);
            copies << copy;
        }
    }
    EXPECT_EQ(finished, 0) << "Finish belongs to the lens transfer";
    EXPECT_NE(copies.value(0), copies.value(1));
    view = {};
    // The list is ",201,203" here, with a leading comma and without the refused 202. It refreshes
    // the view once, not once per order.
    MarkGoodsOrdersSent(goodsSent, view);
    EXPECT_EQ(view.refreshed, 1);
    MarkGoodsOrdersSent(u",,"_s, view);
    EXPECT_EQ(view.refreshed, 1) << "an empty list changes nothing";
    EXPECT_TRUE(sim.soapRequests(kSendGoods).at(2).param(u"xmlorder"_s).contains(u"Cnumber=\"4711\""_s))
        << "the customer number of the active supplier's section";
}

TEST_F(GoodsOrdersTest, AnAcceptedGoodsOrderThatCannotBeMarkedIsCompletedByTheNextRun)
{
    addOrder(201, u"O"_s, QString(), u"GOODS"_s, goodsList({goodsEntry(u"PT-100"_s, u"2"_s)}));
    ASSERT_TRUE(SaveGoodsOrderDocument(*orders, 201, view));
    const QString copy = supplierFolder() + u"/birv_0004711_20261218090507.xml"_s;
    {
        auto other = scratch.open(u"ZK4CONNECT"_s);
        // Takes SQLite's write lock at once: the order can still be read and sent, but its marks
        // cannot be stored until the rollback.
        other->exec(u"BEGIN IMMEDIATE"_s);
        OrderTransferContext c = context();
        EXPECT_TRUE(SendGoodsOrder(201, c)) << "the supplier has it";
        other->rollback();
    }
    EXPECT_EQ(marks(201), u"O||"_s);
    EXPECT_TRUE(view.memo.contains(T("EXPORT_NOTMARKED") + u" 201"_s));
    EXPECT_TRUE(QFile::exists(copy + u".accepted"_s));

    // Works from the .accepted file beside the copy, returns the number of records completed and
    // deletes the file; the single request counted below shows that nothing is sent twice.
    EXPECT_EQ(CompletePendingMarks(*orders, view), 1);
    EXPECT_EQ(marks(201), u"S|"_s + copy + u"|18.12.2026"_s);
    EXPECT_FALSE(QFile::exists(copy + u".accepted"_s));
    EXPECT_EQ(sim.soapRequests(kSendGoods).size(), 1);
}

TEST_F(GoodsOrdersTest, ADialUpThatFailsForOneGoodsOrderIsTriedAgainByTheNext)
{
    FakeDialHelper helper(folder.path());
    setIni(u"NORVA"_s, u"Modus"_s, u"1"_s);
    setIni(u"NORVA"_s, u"Modem"_s, u"Fails"_s);
    addOrder(201, u"O"_s, QString(), u"GOODS"_s, goodsList({}));
    addOrder(202, u"O"_s, QString(), u"GOODS"_s, goodsList({}));
    // One context serves both sends, so a failure kept in the dial-up session would show in the
    // second.
    OrderTransferContext c = context();
    ASSERT_TRUE(SaveGoodsOrderDocument(*orders, 201, view));
    EXPECT_FALSE(SendGoodsOrder(201, c));
    EXPECT_EQ(view.memo, QStringList{T("EXPORT_MSG03")});
    EXPECT_EQ(marks(201), u"O||"_s);
    EXPECT_TRUE(sim.soapRequests(kSendGoods).isEmpty());

    setIni(u"NORVA"_s, u"Modem"_s, u"Mobil Funk"_s);
    ASSERT_TRUE(SaveGoodsOrderDocument(*orders, 202, view));
    EXPECT_TRUE(SendGoodsOrder(202, c));
    // Two dial calls and no hang-up: the failed try is not remembered, and the line stays up after
    // the order until hangUp() is called.
    EXPECT_EQ(helper.calls(), QStringList({u"d|Fails"_s, u"d|Mobil Funk"_s}));
    dialUp.hangUp();
    EXPECT_EQ(helper.calls().last(), u"h|Mobil Funk"_s);
}
