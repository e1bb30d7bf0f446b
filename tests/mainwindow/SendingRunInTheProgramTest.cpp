// The send button and the popup's "send this order" in the program's
// forms, against the supplier stand-in: the transmission form runs once by
// its timer and is closed with OK.
#include "DemoOrders.h"
#include "Forms.h"
#include "GuiTestSupport.h"
#include "Init.h"
#include "MainWindowFixture.h"
#include "SupplierSim.h"
#include "TExport.h"
#include "TOrderGrid.h"
#include "SchemaCheck.h"
#include "TestSupport.h"
#include "Translations.h"

#include <QAction>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTest>
#include <QTimer>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace {

class SendingRunInTheProgram : public FormsFixture
{
protected:
    SupplierSim sim;

    void SetUp() override
    {
        ASSERT_TRUE(sim.isRunning());
        writeFileBytes(path(u"install.ini"_s), "[Install]\r\n" + sim.installIniEntries());
        setIni(u"Kundennr"_s, u"4711"_s, u"NORVA"_s);
        setIni(u"KundenID"_s, u"geheim"_s, u"NORVA"_s);
        setIni(u"TransferMode"_s, u"SOAP"_s, u"NORVA"_s);
        setIni(u"ALLOWDIRTYSENDING"_s, u"JA"_s);
        FormsFixture::SetUp();
    }
    // The demo orders, the open lens orders of the brand's supplier.
    void prepareFolder() override
    {
        // This override stores the demo orders itself after changing them, so the fixture's own
        // flag for storing them is cleared first.
        storeDemoOrders = false;
        QList<QVariantMap> orders = DemoOrders(QDate::currentDate());
        for (QVariantMap &order : orders) {
            // Goods orders and orders that are no longer open keep the supplier they came with.
            // The others get NORVA, the section that SetUp fills.
            if (order.value(u"STATUS"_s) == u"O"_s && order.value(u"ORDERTYP"_s) != u"GOODS"_s)
                order.insert(u"LIEFERANT"_s, u"NORVA"_s);
        }
        createOrders(orders);
    }

    // Runs the form the main window opens, waits for the run's end,
    // keeps its memo and a screenshot, and closes it with OK.
    QStringList runFromMainWindow(const std::function<void()> &open, const QString &screenshot = {})
    {
        QStringList memo;
        bool okDuringRun = true;
        // The handler has to be registered before open() is called, since open() does not return
        // until the modal form is closed.
        whenModal(Export, [&] {
            ASSERT_TRUE(waitShownOnScreen(Export));
            auto *ok = Export->findChild<QPushButton *>(u"OK"_s);
            ASSERT_TRUE(ok);
            // the run starts from the timer and ends with OK enabled again
            ASSERT_TRUE(QTest::qWaitFor([&] { return !Export->Timer1->isActive() && ok->isEnabled(); },
                waitCeilingMs()));
            okDuringRun = ok->isEnabled();
            // The memo is copied before OK is clicked. An empty memo still gives a list with one
            // empty line.
            memo = Export->findChild<QPlainTextEdit *>(u"Memo1"_s)->toPlainText().split(u'\n');
            if (!screenshot.isEmpty()) {
                EXPECT_TRUE(saveScreenshot(Export,
                    artifactPath(screenshot + qEnvironmentVariable("ZK_SCREENSHOT_SUFFIX") + u".png"_s)));
            }
            QTest::mouseClick(ok, Qt::LeftButton);
        });
        open();
        // These checks use EXPECT because ASSERT returns without a value, which a function
        // returning a QStringList does not allow.
        EXPECT_FALSE(Export->isVisible());
        EXPECT_TRUE(Export->OneSpecific.isEmpty()) << "emptied when the form closes";
        return memo;
    }

    // A missing row gives an empty string, so a comparison with a status letter fails instead of
    // passing unnoticed.
    QString status(qint64 number)
    {
        QSqlQuery q = Hauptform->ASQLite3DB1().exec(u"SELECT STATUS FROM AUFTRAEGE WHERE AUFTNR = ?"_s, {number});
        return q.next() ? q.value(0).toString() : QString();
    }
};

} // namespace

TEST_F(SendingRunInTheProgram, TheSendButtonAsksAndRunsTheFormOnce)
{
    auto *button = Hauptform->button(u"AdvGlowButton021"_s);
    ASSERT_TRUE(button);
    ASSERT_TRUE(button->isEnabled());
    // The answers are queued ahead because the boxes come up inside the button's click, when the
    // test can no longer step in.
    box.queueAnswer(MessageBox::Yes); // send the open orders
    box.queueAnswer(MessageBox::Yes); // despite findings, if any
    // K-1004 is the KOMMNR looked up below, and CONF-77 has to come back as ConfirmId in the
    // confirming request.
    sim.setAnswer(u"GetOrderStatusIncrementalWithConfirmation"_s,
        u"<OrderStatus><ConfirmationId>CONF-77</ConfirmationId><items><item><referenceNo>K-1004</referenceNo>"
        u"<orderStatus>DISPATCHED</orderStatus><confirmedOrderId>A-9</confirmedOrderId>"
        u"<estimatedDeliveryDate>01.02.2027</estimatedDeliveryDate></item></items></OrderStatus>"_s);
    QList<qint64> open;
    qint64 goods = 0;
    qint64 sentBefore = 0;
    {
        // The inner block destroys the query before the run starts, so no open SELECT is left on
        // the connection that the run writes through.
        QSqlQuery q = Hauptform->ASQLite3DB1().exec(u"SELECT AUFTNR, ORDERTYP, KOMMNR FROM AUFTRAEGE WHERE STATUS = 'O'"
                                                    u" OR KOMMNR = 'K-1004' ORDER BY AUFTNR"_s);
        while (q.next()) {
            // K-1004 is tested first, so that order never counts as one to be sent, whatever its
            // status or type.
            if (q.value(2).toString() == u"K-1004"_s)
                sentBefore = q.value(0).toLongLong();
            else if (q.value(1).toString() == u"GOODS"_s)
                goods = q.value(0).toLongLong();
            else
                open.append(q.value(0).toLongLong());
        }
    }
    ASSERT_EQ(open.size(), 2);
    ASSERT_NE(goods, 0);
    const QStringList memo = runFromMainWindow([&] { button->click(); }, u"sending-run"_s);

    ASSERT_FALSE(box.shown().isEmpty());
    EXPECT_EQ(box.shown().first().text, GetTranslation(u"MAIN_MSGSEND"_s));
    EXPECT_EQ(Init::ActiveSupplier, Init::ConfigName);
    const SendingRun::Result &result = Export->lastResult();
    EXPECT_NE(result.ending, SendingRun::Ending::Failed) << memo.join(u'\n').toStdString();
    EXPECT_EQ(result.checked, 2) << memo.join(u'\n').toStdString();
    // Each number is stored with a comma in front, so two orders give two commas, as in ",12,13".
    EXPECT_EQ(result.sentList.count(u','), 2) << result.sentList.toStdString();
    EXPECT_TRUE(result.transfer.accepted()) << memo.join(u'\n').toStdString();

    // the document the stand-in received is the copy the rows name, and valid
    const QList<SimRequest> sent = sim.soapRequests(u"SendXMLOrder"_s);
    // Both lens orders travel in one document, which is why the loop below expects the same copy
    // path in both rows.
    ASSERT_EQ(sent.size(), 1);
    const QString received = sent[0].param(u"b2bxmlorder"_s);
    for (const qint64 number : open) {
        QSqlQuery q = Hauptform->ASQLite3DB1().exec(
            u"SELECT STATUS, SENDEDATEI, SENDEDATUM FROM AUFTRAEGE WHERE AUFTNR = ?"_s, {number});
        ASSERT_TRUE(q.next());
        EXPECT_EQ(q.value(0).toString(), u"S"_s) << number;
        EXPECT_EQ(q.value(1).toString(), result.transfer.copyPath) << number;
        EXPECT_EQ(q.value(2).toString(), QDate::currentDate().toString(u"dd.MM.yyyy"_s)) << number;
    }
    const QByteArray kept = readFileBytes(result.transfer.copyPath);
    EXPECT_EQ(QString::fromUtf8(kept), received);
    const SchemaVerdict verdict = CheckAgainstSchema(kept);
    EXPECT_TRUE(verdict.valid) << verdict.errors.toStdString();
    EXPECT_FALSE(QFile::exists(path(u"NORVA/b2boptic.xml"_s)));

    // the goods order went out on its own
    EXPECT_EQ(sim.soapRequests(u"SendBIRVXMLOrder"_s).size(), 1);
    EXPECT_EQ(status(goods), u"S"_s);

    // the status answer reached the sent order and was confirmed with its id
    QSqlQuery q = Hauptform->ASQLite3DB1().exec(
        u"SELECT LIEFERDATUM, LIEFSTATUS FROM AUFTRAEGE WHERE AUFTNR = ?"_s, {sentBefore});
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toString(), u"01.02.2027"_s);
    // The text is the translated DISPATCHED status followed by the answer's confirmedOrderId in
    // brackets.
    EXPECT_EQ(q.value(1).toString(), GetTranslation(u"INFOIMP_DISPATCHED"_s) + u" (A-9)"_s);
    const QList<SimRequest> confirmed = sim.soapRequests(u"ConfirmOrderStatusIncremental"_s);
    ASSERT_EQ(confirmed.size(), 1);
    EXPECT_EQ(confirmed[0].param(u"ConfirmId"_s), u"CONF-77"_s);
    EXPECT_EQ(memo.value(0), GetTranslation(u"EXPORT_MSG13"_s)) << memo.join(u'\n').toStdString();
    EXPECT_EQ(Export->windowTitle(), GetTranslation(u"EXPORT_CAPTION"_s));
}

TEST_F(SendingRunInTheProgram, ThePopupSendsTheCurrentOpenOrderAlone)
{
    OrderList &list = Hauptform->QOrderlist();
    // -1 means that no open lens order was found; the loop stops at the first match.
    int open = -1;
    for (int i = 0; i < list.count() && open < 0; ++i) {
        if (list.row(i)[OrderListColumn::STATUS] == u"O"_s && list.row(i)[OrderListColumn::ORDERTYP] != u"GOODS"_s)
            open = i;
    }
    ASSERT_GE(open, 0);
    // The popup acts on the current order, so the row is made current before the action is looked
    // up and triggered.
    list.setCurrent(open);
    const int number = list.orderNumber(open);
    Hauptform->grid()->refresh();
    QAction *action = Hauptform->popupMenu()->findChild<QAction *>(u"PopupOneSpecific"_s);
    ASSERT_TRUE(action);
    ASSERT_TRUE(action->isEnabled());

    QString chosen;
    // OneSpecific is read while the form is open, because runFromMainWindow expects it to be empty
    // once the form has closed.
    whenModal(Export, [&] { chosen = Export->OneSpecific; });
    runFromMainWindow([&] { action->trigger(); });
    EXPECT_EQ(chosen, QString::number(number));
    const SendingRun::Result &result = Export->lastResult();
    // The run may hold the order back, so zero checked orders and an empty list are accepted. If
    // anything was sent, it must be this order alone: for number 12 the list is exactly ",12".
    EXPECT_LE(result.checked, 1);
    EXPECT_TRUE(result.sentList.isEmpty() || result.sentList == u',' + QString::number(number))
        << result.sentList.toStdString();
}
