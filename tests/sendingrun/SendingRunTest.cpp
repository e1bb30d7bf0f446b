#include "EnginesParam.h"
#include "SendingRunSupport.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

using Ending = SendingRun::Ending;

class SendingRunTest : public ::testing::TestWithParam<DbEngine>, public SendingRunFixture
{
protected:
    // gtest sets the parameter before it builds the fixture, so GetParam() can already choose the
    // engine in the constructor.
    SendingRunTest()
        : SendingRunFixture(GetParam())
    {
    }
    // A fatal failure in SetUp keeps gtest from entering the test body, so no test goes on without
    // its server.
    void SetUp() override { ASSERT_TRUE(sim.isRunning()); }
};

// An order whose lenses are not in the catalogue: a run error.
QVariantMap unknownLens(qint64 number)
{
    // Both sides get the same code on purpose. The pair check then has nothing to report, and the
    // only findings are the one for the right lens and the one for the left.
    return SendingRunFixture::with(
        SendingRunFixture::cleanOrder(number), {{u"RGLASCODE"_s, u"999999"_s}, {u"LGLASCODE"_s, u"999999"_s}});
}

} // namespace

TEST_P(SendingRunTest, CleanOrdersGoOutInListOrder)
{
    // The sequence 12, 10, 11 is neither ascending nor descending, so a run that sorted by order
    // number would show up in sentList and in the document.
    add(cleanOrder(12));
    add(cleanOrder(10));
    add(cleanOrder(11));
    const SendingRun::Result result = run();
    EXPECT_EQ(result.ending, Ending::Completed) << view.memo.join(u'\n').toStdString();
    EXPECT_EQ(result.checked, 3);
    // Every number is written with a comma in front, so the text begins with a comma and a run
    // that sends no lens order leaves an empty string.
    EXPECT_EQ(result.sentList, u",12,10,11"_s) << "the items follow the list";
    EXPECT_TRUE(result.transferred);
    EXPECT_TRUE(boxes.shown().isEmpty());
    EXPECT_EQ(view.memo.value(0), u"Die Aufträge werden geprüft..."_s);
    EXPECT_EQ(view.orderMaximum, 3);
    EXPECT_EQ(view.orderSteps, 3);
    // statuses() comes back ordered by AUFTNR, whatever the list order, so it proves the marks but
    // not the sequence. The sequence is checked on sentList and on the document.
    EXPECT_EQ(statuses(), QStringList({u"10:S"_s, u"11:S"_s, u"12:S"_s})) << view.memo.join(u'\n').toStdString();
    const QList<SimRequest> sent = sim.soapRequests(u"SendXMLOrder"_s);
    // All three orders travel in one SendXMLOrder call. The assertion must be fatal because
    // sent[0] is read right after it.
    ASSERT_EQ(sent.size(), 1);
    const QString document = sent[0].param(u"b2bxmlorder"_s);
    EXPECT_LT(document.indexOf(u"K-12"_s), document.indexOf(u"K-10"_s));
    EXPECT_LT(document.indexOf(u"K-10"_s), document.indexOf(u"K-11"_s));
    // The OK button is locked at the start of the run and released at its end. Only the first and
    // last states are fixed here.
    EXPECT_EQ(view.okStates.first(), false);
    EXPECT_EQ(view.okStates.last(), true);
    EXPECT_EQ(view.progress.last(), 100);
    EXPECT_TRUE(host.timerEnabled) << "the refresh timer gets its state back";
    EXPECT_FALSE(host.gridDetached);
    EXPECT_GE(host.reCalcs, 1);
    EXPECT_TRUE(checkLogLines().isEmpty());
}

// Walks through the decision taken after the checks: send at once, ask first, or refuse. Each row
// runs on a freshly filled table and list, and a refused or cancelled run must leave both the rows
// and the server untouched.
TEST_P(SendingRunTest, TheSendDecisionRefusesAsksOrSends)
{
    struct Case
    {
        const char *name;
        QVariantMap order;
        QString allowDirty;
        QString group;
        // The queued answer is the one that would give a wrong ending if a question came up where
        // none is expected. The clean row queues No, which would cancel, and the refused rows
        // queue Yes, which would send.
        int answer; // to the question, when one is asked
        Ending ending;
        bool asked;
    };
    // a complete frame needs PD and fitting height
    const QVariantMap noPd = with(cleanOrder(1), {{u"SF6ID"_s, u"CF1"_s}, {u"PD_R"_s, 0.0}, {u"H_R"_s, 0.0}});
    // An unknown lens can be sent after a Yes when ALLOWDIRTYSENDING is JA, and is refused
    // outright when it is NEIN. Two rows refuse without asking even with JA: the one with the
    // customer group set and the one with the missing PD. The group row marks its order IMPORTED
    // because with that group other lens orders are not selected at all, as TheSelectionRule
    // shows.
    const Case cases[] = {
        {"clean", cleanOrder(1), u"NEIN"_s, {}, MessageBox::No, Ending::Completed, false},
        {"error, no dirty sending", unknownLens(1), u"NEIN"_s, {}, MessageBox::Yes, Ending::Refused, false},
        {"error, dirty sending, no", unknownLens(1), u"JA"_s, {}, MessageBox::No, Ending::Cancelled, true},
        {"error, dirty sending, yes", unknownLens(1), u"JA"_s, {}, MessageBox::Yes, Ending::Completed, true},
        {"error, dirty sending, group", with(unknownLens(1), {{u"SENDEDATEI"_s, u"IMPORTED"_s}}), u"JA"_s,
            u"kolbrant"_s, MessageBox::Yes, Ending::Refused, false},
        {"PD missing, dirty sending", noPd, u"JA"_s, {}, MessageBox::Yes, Ending::Refused, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The rows reuse the numbers 1 to 3, so both the table and the list must be emptied.
        // Clearing only one would leave numbers without rows, or the same number added twice.
        catalogue.orders->exec(u"DELETE FROM AUFTRAEGE"_s);
        host.sequence.clear();
        add(c.order);
        add(with(cleanOrder(2), {{u"SENDEDATEI"_s, u"IMPORTED"_s}}));
        // A goods order takes part in every case, to show that a refused or cancelled run holds
        // back the goods as well as the lenses.
        catalogue.addOrder({{u"AUFTNR"_s, 3}, {u"STATUS"_s, u"O"_s}, {u"ORDERTYP"_s, u"GOODS"_s}, {u"ISDELETED"_s, 0},
            {u"GOODSPARTS"_s, u"<GoodsList><item><commercialcode>A1</commercialcode><pieces>1</pieces></item></GoodsList>"_s}});
        // catalogue.addOrder() only fills the table, so the number has to be appended to the list
        // by hand.
        host.sequence.append(3);
        setIni(u"MAIN"_s, u"ALLOWDIRTYSENDING"_s, c.allowDirty);
        setIni(u"NORVA"_s, u"Kundengruppencode"_s, c.group);
        // This local object hides the fixture member of the same name, so the boxes counted below
        // belong to this case alone.
        FakeMessageBox boxes;
        boxes.queueAnswer(c.answer);
        // Taken after the inserts and before the run, as the reference for the check that no row
        // has changed.
        const QStringList before = statuses();

        const SendingRun::Result result = run();

        EXPECT_EQ(result.ending, c.ending) << view.memo.join(u'\n').toStdString();
        const bool sent = c.ending == Ending::Completed;
        EXPECT_EQ(result.transferred, sent);
        if (!sent) {
            EXPECT_EQ(statuses(), before) << "a refused or cancelled run changes no row";
            EXPECT_TRUE(sim.soapRequests(u"SendXMLOrder"_s).isEmpty());
            EXPECT_TRUE(sim.soapRequests(u"SendBIRVXMLOrder"_s).isEmpty());
            EXPECT_TRUE(result.goodsSentList.isEmpty());
        }
        // An empty text stands for a completed run, whose last memo line is not checked here.
        const QString expectedLast = c.ending == Ending::Refused ? u"FEHLER : Versendung wird abgebrochen."_s
            : c.ending == Ending::Cancelled                   ? u"Versendung wird abgebrochen."_s
                                                              : QString();
        if (!expectedLast.isEmpty()) {
            EXPECT_EQ(view.memo.last(), expectedLast);
        }
        // The button must come back after every ending, also after a refusal or a cancelled
        // question.
        EXPECT_EQ(view.okStates.last(), true);
        const auto &shown = boxes.shown();
        // The question is tested before the ending because it can lead to Completed as well as
        // Cancelled. A refusal shows one error box instead, and the clean run shows none.
        if (c.asked) {
            ASSERT_EQ(shown.size(), 1);
            EXPECT_EQ(shown[0].caption, u"Aufträge versenden"_s);
            EXPECT_EQ(shown[0].buttons, MessageBox::Yes | MessageBox::No);
        } else if (c.ending == Ending::Refused) {
            ASSERT_EQ(shown.size(), 1);
            EXPECT_EQ(shown[0].caption, u"Fehler"_s);
            EXPECT_TRUE(shown[0].text.startsWith(u"Es sind Fehler in mind. einem Auftrag aufgetreten"_s));
        } else {
            EXPECT_TRUE(shown.isEmpty());
        }
    }
}

// Each order differs from a clean one in a single respect. Order 2 has another supplier, 3 is
// already sent, 6 is not in the list and 7 is a goods order, which leaves 1, 4 and 5 as lens
// items. Order 4 also shows that the supplier is compared without regard to case.
TEST_P(SendingRunTest, TheSelectionRule)
{
    add(cleanOrder(1));
    add(with(cleanOrder(2), {{u"LIEFERANT"_s, u"BRAVIK"_s}}));
    add(with(cleanOrder(3), {{u"STATUS"_s, u"S"_s}}));
    add(with(cleanOrder(4), {{u"LIEFERANT"_s, u"norva"_s}}));
    add(with(cleanOrder(5), {{u"SENDEDATEI"_s, u"IMPORTED"_s}}));
    add(cleanOrder(6), false); // filtered out of the list
    add(with(cleanOrder(7), {{u"ORDERTYP"_s, u"GOODS"_s}, {u"LIEFERANT"_s, {}}}));
    // A number that stands twice in the list must be checked and sent once, hence three checked
    // orders and a single 1 in sentList.
    host.sequence.append(1); // twice in the list

    SendingRun::Result result = run();
    EXPECT_EQ(result.sentList, u",1,4,5"_s);
    EXPECT_EQ(result.checked, 3);
    // The second row of order 1 counts again for the progress range, so the maximum is one above
    // the number of checked orders.
    EXPECT_EQ(view.orderMaximum, 4) << "the count takes the list's rows";

    // the lens orders open again, as they were (the marks replace SENDEDATEI)
    const auto reopen = [this] {
        // Order 5 needs its IMPORTED mark back because the run with the customer group selects by
        // it. Orders 3 and 7 are left out and stay sent.
        catalogue.orders->exec(u"UPDATE AUFTRAEGE SET STATUS = 'O', SENDEDATEI = CASE WHEN AUFTNR = 5 THEN "
                               u"'IMPORTED' ELSE NULL END WHERE AUFTNR NOT IN (3, 7)"_s);
    };
    // the goods order goes out whatever its supplier
    EXPECT_EQ(statuses(), QStringList({u"1:S"_s, u"2:O"_s, u"3:S"_s, u"4:S"_s, u"5:S"_s, u"6:O"_s, u"7:S"_s}))
        << statuses().join(u' ').toStdString();
    reopen();
    // With this group set, only the order marked IMPORTED is taken. Orders 1 and 4 are open again
    // but stay behind.
    setIni(u"NORVA"_s, u"Kundengruppencode"_s, u"Kolbrant"_s);
    result = run();
    EXPECT_EQ(result.sentList, u",5"_s) << view.memo.join(u'\n').toStdString() << statuses().join(u' ').toStdString();
    setIni(u"NORVA"_s, u"Kundengruppencode"_s, {});

    reopen();
    // A number passed to run() narrows the run to that order, although 1 and 5 are open at this
    // point too.
    result = run(u"4"_s);
    EXPECT_EQ(result.sentList, u",4"_s);
    result = run(u"6"_s);
    EXPECT_EQ(result.sentList, QString()) << "an order the list does not show is not sent";

    // a chosen goods order: no lens item
    result = run(u"7"_s);
    EXPECT_EQ(result.sentList, QString());
    EXPECT_FALSE(result.transferred);
    EXPECT_TRUE(view.memo.contains(u"Es sind keine offenen Aufträge vorhanden."_s));
    EXPECT_TRUE(view.memo.contains(u"Es wurden keine Brillenglasaufträge versendet."_s));
}

// The list holds only numbers, and it may be older than the table. The status is read again during
// the run, so an order already sent from elsewhere is dropped and not sent a second time.
TEST_P(SendingRunTest, FreshRowsDecide)
{
    add(cleanOrder(1));
    add(cleanOrder(2));
    // another workstation sent order 2 after the list was read
    catalogue.orders->exec(u"UPDATE AUFTRAEGE SET STATUS = 'S' WHERE AUFTNR = 2"_s);
    EXPECT_EQ(run().sentList, u",1"_s);
}

// Follows the findings of three orders into the form's memo and into the check log file, which use
// different layouts. An error in order 21 does not stop the check: order 22 is still examined, and
// the refusal comes after that.
TEST_P(SendingRunTest, FindingsInMemoAndCheckLogLineByLine)
{
    // The findings of order 22 concern both lenses together, so the pair check is switched on for
    // them.
    setIni(u"MAIN"_s, u"EXPORTPAIRCHECK"_s, u"JA"_s);
    setIni(u"MAIN"_s, u"ALLOWDIRTYSENDING"_s, u"NEIN"_s);
    add(unknownLens(21));
    // different lenses in the pair (an error) and cylinders of both signs (a warning)
    add(with(cleanOrder(22), {{u"LGLASCODE"_s, u"100002"_s}, {u"LZYLINDER"_s, 0.5}}));
    add(cleanOrder(23));
    // Leaves a line from an earlier run in the file, to show below that the log is replaced and
    // not appended to.
    writeFileBytes(SendingRun::checkLogPath(), "an old line\r\n");

    const SendingRun::Result result = run();
    EXPECT_EQ(result.ending, Ending::Refused);

    const QStringList memo = view.memo;
    // Returns the first memo line with the given start, or an empty string if there is none, so
    // isEmpty() below means that there was no such finding.
    const auto memoLine = [&memo](const QString &start) {
        for (const QString &line : memo) {
            if (line.startsWith(start))
                return line;
        }
        return QString();
    };
    // Lens findings carry the side after the number, as in 21/R, while findings about the pair
    // carry the number alone.
    EXPECT_TRUE(memoLine(u" 21/R :"_s).contains(u"Glascode ist im Katalog nicht vorhanden."_s))
        << memo.join(u'\n').toStdString();
    EXPECT_FALSE(memoLine(u" 21/L :"_s).isEmpty());
    EXPECT_TRUE(memoLine(u" 21 : "_s).isEmpty()) << "the same lens on both sides: no pair finding";
    EXPECT_FALSE(memoLine(u" 22 : FEHLER : "_s).isEmpty()) << memo.join(u'\n').toStdString();
    EXPECT_FALSE(memoLine(u" 22 : WARNUNG : "_s).isEmpty()) << memo.join(u'\n').toStdString();
    EXPECT_TRUE(memoLine(u" 23"_s).isEmpty());

    const QStringList log = checkLogLines();
    ASSERT_FALSE(log.isEmpty());
    EXPECT_FALSE(log.contains(u"an old line"_s)) << "the check log starts anew with every run";
    EXPECT_EQ(log.value(0), u"Auftrag 21/Rechts:"_s) << log.join(u'\n').toStdString();
    EXPECT_TRUE(log.value(1).startsWith(u"Glascode ist im Katalog nicht vorhanden."_s));
    EXPECT_EQ(log.value(2), u"Auftrag 21/Links:"_s);
    EXPECT_TRUE(log.value(3).startsWith(u"Glascode ist im Katalog nicht vorhanden."_s));
    EXPECT_TRUE(log.value(4).startsWith(u"Auftrag 22 : FEHLER : "_s)) << "the pair findings before the lens messages";
    // Exactly one line each, so a pair finding is not written once per side.
    EXPECT_TRUE(log.filter(u"Auftrag 22 : FEHLER : "_s).size() == 1) << log.join(u'\n').toStdString();
    EXPECT_TRUE(log.filter(u"Auftrag 22 : WARNUNG : "_s).size() == 1) << log.join(u'\n').toStdString();
    EXPECT_TRUE(log.filter(u"Auftrag 23"_s).isEmpty());
}

// The customer number is tested first and the password second, both before any order is looked at.
// The order with the unknown lens would give an error if it were checked, but checked stays 0.
TEST_P(SendingRunTest, MissingCustomerDataChecksNothing)
{
    add(unknownLens(1));
    // A value of blanks counts as missing.
    setIni(u"NORVA"_s, u"Kundennr"_s, u"  "_s);
    SendingRun::Result result = run();
    EXPECT_EQ(result.ending, Ending::NoCustomerNumber);
    ASSERT_EQ(boxes.shown().size(), 1);
    EXPECT_EQ(boxes.shown()[0].icon, MessageBox::Icon::Critical);
    EXPECT_EQ(boxes.shown()[0].caption, u"Aufträge versenden"_s);
    EXPECT_TRUE(boxes.shown()[0].text.contains(u"Kundennummer"_s));
    EXPECT_EQ(result.checked, 0);
    // The run ends before it would lock the button, so the only recorded state is the release.
    EXPECT_EQ(view.okStates, QList<bool>({true}));

    setIni(u"NORVA"_s, u"Kundennr"_s, u"1234567"_s);
    setIni(u"NORVA"_s, u"KundenID"_s, {});
    // Without this the box of the first run would still be counted and the size would be 2.
    boxes.clear();
    result = run();
    EXPECT_EQ(result.ending, Ending::NoCustomerPassword);
    ASSERT_EQ(boxes.shown().size(), 1);
    EXPECT_TRUE(boxes.shown()[0].text.contains(u"Kundenpasswort"_s));
    EXPECT_TRUE(sim.requests().isEmpty());
}

// With nothing in the list the run still completes, and whether the status is imported depends
// only on the settings. Each request count below refers to the latest run: one after the first,
// none after the other two.
TEST_P(SendingRunTest, EmptyListStillSendsGoodsAndImportsTheStatus)
{
    setIni(u"MAIN"_s, u"NOSTATIMP"_s, u"0"_s);
    SendingRun::Result result = run();
    EXPECT_EQ(result.ending, Ending::Completed);
    EXPECT_EQ(view.orderMaximum, 0);
    EXPECT_TRUE(view.memo.contains(u"Es sind keine offenen Aufträge vorhanden."_s));
    EXPECT_TRUE(result.statusImported);
    EXPECT_EQ(sim.soapRequests(u"GetOrderStatusIncrementalWithConfirmation"_s).size(), 1);

    setIni(u"MAIN"_s, u"NOSTATIMP"_s, u"1"_s);
    result = run();
    EXPECT_FALSE(result.statusImported);
    EXPECT_TRUE(sim.soapRequests(u"GetOrderStatusIncrementalWithConfirmation"_s).isEmpty());

    setIni(u"MAIN"_s, u"NOSTATIMP"_s, u"0"_s);
    // A global that outlives the test, so it is emptied again straight after the run and before
    // the checks.
    Init::ExportMaster = u"VURMA"_s;
    result = run();
    Init::ExportMaster.clear();
    EXPECT_FALSE(result.statusImported) << "no status import in an export-master installation";
    EXPECT_TRUE(sim.soapRequests(u"GetOrderStatusIncrementalWithConfirmation"_s).isEmpty());
}

// The bodies of a TEST_P suite run only once the suite has been instantiated with parameter
// values.
ZK_ON_BOTH_ENGINES(SendingRunTest);

namespace {

// The stand-in failing at one of the four calls of a run.
class SendingRunFaults : public ::testing::TestWithParam<DbEngine>, public SendingRunFixture
{
protected:
    SendingRunFaults()
        : SendingRunFixture(GetParam())
    {
    }
    void SetUp() override
    {
        ASSERT_TRUE(sim.isRunning());
        // The import has to be on, otherwise the run would never reach the two status calls that
        // are broken below.
        setIni(u"MAIN"_s, u"NOSTATIMP"_s, u"0"_s);
    }
    // a stalled answer ends soon
    BaseReceiveTimeout timeout {1500};
};

} // namespace

// Breaks one call per row and checks that the others still do their work. Five modes apply to all
// four calls and the two answer modes only to the sending calls, which makes 4 * 5 + 2 * 2 = 24
// rows in one database.
TEST_P(SendingRunFaults, EachCallRefusingStallingFaultingOrAnsweringGarbage)
{
    const QString calls[] = {u"SendXMLOrder"_s, u"SendBIRVXMLOrder"_s, u"GetOrderStatusIncrementalWithConfirmation"_s,
        u"ConfirmOrderStatusIncremental"_s};
    const QString modes[] = {u"refuse"_s, u"stall"_s, u"fault Server busy"_s, u"garbage"_s, u"status 500"_s,
        u"answer 401"_s, u"answer 404"_s};
    // Each row draws three new numbers, 101 to 103 in the first and 104 to 106 in the next, so the
    // rows of earlier passes cannot collide with them.
    qint64 next = 100;
    for (const QString &call : calls) {
        for (const QString &mode : modes) {
            const bool answer = mode.startsWith(u"answer"_s);
            if (answer && !call.startsWith(u"Send"_s))
                continue;
            SCOPED_TRACE((call + u' ' + mode).toStdString());
            const qint64 lens = ++next;
            const qint64 goods = ++next;
            const qint64 sent = ++next;
            add(cleanOrder(lens));
            catalogue.addOrder({{u"AUFTNR"_s, goods}, {u"STATUS"_s, u"O"_s}, {u"ORDERTYP"_s, u"GOODS"_s},
                {u"ISDELETED"_s, 0}, {u"GOODSPARTS"_s,
                    u"<GoodsList><item><commercialcode>A1</commercialcode><pieces>1</pieces></item></GoodsList>"_s}});
            host.sequence.append(goods);
            // This order is already sent and is not put into the list. It exists for the status
            // import, which finds it by its KOMMNR, for example REF-103.
            catalogue.addOrder({{u"AUFTNR"_s, sent}, {u"STATUS"_s, u"S"_s}, {u"LIEFERANT"_s, u"NORVA"_s},
                {u"KOMMNR"_s, u"REF-"_s + QString::number(sent)}, {u"ISDELETED"_s, 0}});
            sim.setAnswer(u"GetOrderStatusIncrementalWithConfirmation"_s,
                u"<r><ConfirmationId>C-"_s + QString::number(sent) + u"</ConfirmationId><items><i><referenceNo>REF-"_s
                    + QString::number(sent)
                    + u"</referenceNo><orderStatus>OPEN</orderStatus><estimatedDeliveryDate>01.03.2027"
                      u"</estimatedDeliveryDate></i></items></r>"_s);
            if (answer) {
                // mid(7) cuts off "answer " with its blank, so "answer 401" gives the code 401.
                sim.setAnswer(call, u"<r><result>"_s + mode.mid(7) + u"</result></r>"_s);
            } else {
                sim.setBehaviour(u"ITQCalcService."_s + call, mode);
            }

            const SendingRun::Result result = run();

            // Restores the call before any check, so the next row starts with a single broken call
            // again.
            sim.setBehaviour(u"ITQCalcService."_s + call, {});
            if (answer)
                sim.setAnswer(call, u"<r><result>200</result></r>"_s);
            // A failed call is not a failed run: the ending stays Completed and only the marks in
            // the table tell the difference.
            EXPECT_EQ(result.ending, Ending::Completed);
            EXPECT_EQ(view.okStates.last(), true);
            // The last progress value is fixed at 100 only for the rows that break a sending call.
            EXPECT_EQ(view.progress.last() == 100 || call.contains(u"Status"_s), true);
            // Gives both columns as one text such as S|Offen, and left(1) below picks out the
            // order status.
            const auto statusOf = [this](qint64 number) {
                QSqlQuery q = catalogue.orders->exec(u"SELECT STATUS, LIEFSTATUS FROM AUFTRAEGE WHERE AUFTNR = ?"_s,
                    {number});
                return q.next() ? q.value(0).toString() + u'|' + q.value(1).toString() : QString();
            };
            // an order is marked exactly when the supplier accepted it
            EXPECT_EQ(statusOf(lens).left(1), call == u"SendXMLOrder"_s ? u"O"_s : u"S"_s);
            // Lens and goods orders are marked independently, so a refused lens call leaves the
            // goods order sent, and the other way round.
            EXPECT_EQ(statusOf(goods).left(1), call == u"SendBIRVXMLOrder"_s ? u"O"_s : u"S"_s);
            // the status batch is stored only when it was read, and confirmed only then
            const bool statusRead = call != u"GetOrderStatusIncrementalWithConfirmation"_s;
            EXPECT_EQ(statusOf(sent), statusRead ? u"S|Offen"_s : u"S|"_s);
            const int confirmations = int(sim.soapRequests(u"ConfirmOrderStatusIncremental"_s).size());
            EXPECT_EQ(confirmations, statusRead ? 1 : 0);
            EXPECT_GT(view.memo.size(), 2);
            // the orders of this row are done with
            catalogue.orders->exec(u"UPDATE AUFTRAEGE SET STATUS = 'X' WHERE AUFTNR IN (?, ?)"_s, {lens, goods});
        }
    }
}

ZK_ON_BOTH_ENGINES(SendingRunFaults);
