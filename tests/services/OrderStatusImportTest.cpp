/*
 * Tests the import of order status batches from the supplier's service into the order table, along
 * with the search for the order an entry names and the text made from a status. A test adds
 * orders, gives the simulator an answer, starts a run and compares the table, the view, the log
 * and the confirmations sent. A batch is confirmed once its entries were worked through, even if
 * some were skipped; a run that fails or gets no usable answer confirms nothing and leaves the
 * orders unchanged. Tests of the answer and the login use SQLite alone.
 */
#include "DbError.h"
#include "EnginesParam.h"
#include "StatusImportSupport.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

using Result = OrderStatusImport::Result;

const QString kStatusCall = u"GetOrderStatusIncrementalWithConfirmation"_s;

class OrderStatusImportTest : public ::testing::TestWithParam<DbEngine>, public StatusImportFixture
{
protected:
    // gtest sets the parameter before it builds the fixture, so the constructor can already pass
    // GetParam() on to StatusImportFixture.
    OrderStatusImportTest()
        : StatusImportFixture(GetParam())
    {
    }
    void SetUp() override { ASSERT_TRUE(sim.isRunning()); }
};

// The same on one engine, for what never reaches the order table.
class OrderStatusAnswerTest : public ::testing::Test, public StatusImportFixture
{
protected:
    OrderStatusAnswerTest()
        : StatusImportFixture(DbEngine::SQLite)
    {
    }
    // Order 101 is a sent order that an answer could match, so a wrong update would show in the
    // check for unchanged data.
    void SetUp() override
    {
        ASSERT_TRUE(sim.isRunning());
        addOrder(101, u"S"_s, u"K-101"_s);
    }
    // delivery() joins date and status with a bar, so a bare bar means that both are still empty.
    void expectNothingChangedOrConfirmed()
    {
        EXPECT_EQ(delivery(101), u"|"_s);
        EXPECT_TRUE(confirmations().isEmpty());
        EXPECT_EQ(view.changed, 0);
    }
};

} // namespace

// Five entries meet five orders: 101, 104 and 105 are updated, while 102 is not sent and 103
// belongs to another supplier, so their entries are ignored. Ignored entries do not keep the batch
// from being confirmed, and the progress still counts all five.
TEST_P(OrderStatusImportTest, OnlySentOrdersOfTheBrandChangeAndTheBatchIsConfirmed)
{
    addOrder(101, u"S"_s, u"K-101"_s);
    addOrder(102, u"O"_s, u"K-102"_s);
    addOrder(103, u"S"_s, u"K-103"_s, {}, u"BRAVIK"_s);
    // This order has no commission number, so the reference Schmidt can match only its text, and
    // its supplier is stored in lower case.
    addOrder(104, u"S"_s, {}, u"Frau Schmidt, Gleitsicht"_s, u"norva"_s);
    addOrder(105, u"S"_s, u"K-105"_s);
    sim.setAnswer(kStatusCall,
        statusAnswer(u"BATCH-0815"_s,
            {
                {u"K-101"_s, u"DISPATCHED"_s, u"4711"_s, u"24.05.2024"_s, {}},
                {u"K-102"_s, u"PRODUCTION"_s, u"4712"_s, u"25.05.2024"_s, {}},
                {u"K-103"_s, u"COMPLETED"_s, {}, u"26.05.2024"_s, {}},
                {u"Schmidt"_s, u"OPEN"_s, {}, u"27.05.2024"_s, {}},
                {u"unused"_s, u"dispatched"_s, u"9"_s, u"28.05.2024"_s, u"  K-105 "_s},
            }));

    EXPECT_EQ(runImport(), Result::Confirmed);

    EXPECT_EQ(delivery(101), u"24.05.2024|Versendet (4711)"_s);
    EXPECT_EQ(delivery(102), u"|"_s) << "an open order stays as it is";
    EXPECT_EQ(delivery(103), u"|"_s) << "an order of another supplier stays as it is";
    EXPECT_EQ(delivery(104), u"27.05.2024|Offen"_s) << "the supplier name is compared upper-cased";
    EXPECT_EQ(delivery(105), u"28.05.2024|dispatched (9)"_s) << "referenceNo2 wins; lower case stays as sent";
    EXPECT_EQ(scalar(*orders, u"select count(*) from AUFTRAEGE where STATUS = 'S'"_s).toInt(), 4)
        << "the order status itself never changes";

    const QList<SimRequest> confirmed = confirmations();
    ASSERT_EQ(confirmed.size(), 1);
    EXPECT_EQ(confirmed[0].param(u"ConfirmId"_s), u"BATCH-0815"_s);
    EXPECT_EQ(confirmed[0].param(u"manufacturer"_s), u"VEJK"_s);
    EXPECT_EQ(confirmed[0].param(u"customerid"_s), u"1234567"_s);
    EXPECT_EQ(confirmed[0].param(u"password"_s), u"geheim"_s);
    // value(0) gives an empty request when none was recorded, so the checks fail instead of
    // reading past the end of the list.
    const SimRequest fetched = sim.soapRequests(kStatusCall).value(0);
    EXPECT_EQ(fetched.param(u"customerid"_s), u"1234567"_s);
    EXPECT_EQ(fetched.param(u"password"_s), u"geheim"_s);

    EXPECT_EQ(view.changed, 1) << "the order list is read again";
    EXPECT_EQ(view.maximum, 5);
    EXPECT_EQ(view.steps, 5);
    EXPECT_EQ(view.memo,
        QStringList({u"[t] Online-Statusabfrage gestartet..."_s, u"[t] Daten vom Webservice empfangen."_s,
            u"[t] Auftragsinfos werden verarbeitet..."_s, u"[t] Anzahl Statusmeldungen: 5"_s,
            u"[t] Auftrag gefunden: 101"_s, u"[t] Auftrag gefunden: 104"_s, u"[t] Auftrag gefunden: 105"_s,
            u"[t] Verarbeitung abgeschlossen."_s}));

    const QString log = logText();
    EXPECT_TRUE(log.contains(u"[InfoImport] Online Status update started..."_s));
    EXPECT_TRUE(log.contains(u"Processing one item : K-101 / DISPATCHED\r\n"_s));
    EXPECT_TRUE(log.contains(u"Processing one item : K-101 / Versendet (4711) : Record found, updating."_s));
    EXPECT_TRUE(log.contains(u"Processing one item : K-102 / In Produktion (4712) : Record NOT found, ignoring."_s));
    EXPECT_TRUE(log.contains(u"Get data from webservice : 5 status updates available..."_s));
    EXPECT_TRUE(log.contains(u"Confirm Status Update..."_s));
    EXPECT_FALSE(log.contains(u"geheim"_s)) << "the password stays out of the log";
}

// The search first looks for an order number or commission number equal to the reference, and only
// without such a hit for one that contains it. So 12 gives order 12 alone, though 112 and 1200
// contain it, while 20 equals none and finds 1200. Only sent orders of the given supplier count,
// and the characters %, _ and ! stand for themselves.
TEST_P(OrderStatusImportTest, EqualReferenceFirstThenContainedWithWildcardsTakenLiterally)
{
    addOrder(12, u"S"_s, u"A-77"_s);
    addOrder(112, u"S"_s);
    addOrder(1200, u"S"_s, u"K_1"_s, u"Frau Schmidt"_s);
    addOrder(1300, u"S"_s, u"KX1"_s);
    addOrder(5000, u"O"_s, u"OFFEN-1"_s);
    addOrder(5001, u"S"_s, u"FREMD-1"_s, {}, u"BRAVIK"_s);
    addOrder(5002, u"S"_s, {}, u"Rabatt 100%"_s);

    struct Case
    {
        QString reference;
        // The order numbers in the sequence in which the search returns them, highest first.
        QList<qint64> orders;
    };
    const Case cases[] = {
        {u"12"_s, {12}}, // equal AUFTNR, although 112 and 1200 contain it
        {u"112"_s, {112}},
        {u"20"_s, {1200}}, // contained, one order
        {u"A-77"_s, {12}}, // equal KOMMNR
        {u"Schmidt"_s, {1200}}, // contained in KOMMTEXT
        {u"1%0"_s, {}}, // no "1", any text, "0"
        {u"%"_s, {5002}}, // only the order whose text holds a percent sign
        {u"_1"_s, {1200}}, // no "any character, then 1"
        {u"0%"_s, {5002}},
        {u"!"_s, {}}, // the escape character itself
        {u"OFFEN-1"_s, {}}, // open, not sent
        {u"FREMD-1"_s, {}}, // another supplier
        {u"1"_s, {5002, 1300, 1200, 112, 12}}, // contained in several (the first few): the caller skips it
    };
    for (const Case &c : cases)
        EXPECT_EQ(FindStatusOrders(*orders, u"NORVA"_s, c.reference), c.orders) << c.reference.toStdString();

    // Entry 1 matches five orders and entry 2 matches 5002, 1200, 112 and 12, so neither may pick
    // one. The log line ends in dots after five numbers, but not after four.
    sim.setAnswer(kStatusCall,
        statusAnswer(u"B1"_s, {{u"1"_s, u"OPEN"_s, {}, u"01.06.2024"_s, {}}, {u"2"_s, u"OPEN"_s, {}, u"02.06.2024"_s, {}}}));
    EXPECT_EQ(runImport(), Result::Confirmed);
    EXPECT_EQ(scalar(*orders, u"select count(*) from AUFTRAEGE where LIEFERDATUM is not null"_s).toInt(), 0)
        << "an entry that matches several orders changes none";
    EXPECT_TRUE(logText().contains(
        u"Processing one item : 1 / Offen : more than one order matches (AUFTNR 5002, 1300, 1200, 112, 12, ...), ignoring."_s));
    EXPECT_TRUE(logText().contains(
        u"Processing one item : 2 / Offen : more than one order matches (AUFTNR 5002, 1200, 112, 12), ignoring."_s));
}

// Entries dated 2030 name no order and must leave no trace in the table. Those dated 2024 are odd
// but usable and must reach orders 101 to 104. The batch is confirmed although some of its entries
// were skipped.
TEST_P(OrderStatusImportTest, BadEntriesAreSkippedAndTouchNoOtherOrder)
{
    addOrder(101, u"S"_s, u"K-101"_s);
    addOrder(102, u"S"_s, u"K-102"_s);
    addOrder(103, u"S"_s, {}, u"Müller"_s);
    addOrder(104, u"S"_s, {}, u"Weiß"_s);
    // 100,005 characters that end like the commission number of order 101; the entry must not be
    // matched to that order, nor its text be written to the log.
    const QString huge = QString(100000, u'K') + u"-101"_s;
    sim.setAnswer(kStatusCall,
        statusAnswer(u"B2"_s,
            {
                {u"   "_s, u"OPEN"_s, u"1"_s, u"01.01.2030"_s, u" "_s}, // blank references
                {huge, u"OPEN"_s, {}, u"01.01.2030"_s, {}},
                {u"%"_s, u"OPEN"_s, {}, u"01.01.2030"_s, {}},
                {u"_"_s, u"OPEN"_s, {}, u"01.01.2030"_s, {}},
                {u"%%"_s, u"OPEN"_s, {}, u"01.01.2030"_s, u"\t"_s},
                {u"\"K-101\""_s, u"Verschollen"_s, {}, u"2024-07-01T00:00:00"_s, {}},
                {u"K-102"_s, QString(300, u'Z'), u"77"_s, u"15.07.2024"_s, {}},
                {u"MÃ¼ller"_s, u"OPEN"_s, {}, u"16.07.2024"_s, {}}, // UTF-8 read as 8-bit text
                {u"Weiß"_s, u"OPEN"_s, {}, u"17.07.2024"_s, {}},
            }));

    EXPECT_EQ(runImport(), Result::Confirmed);

    EXPECT_EQ(delivery(101), u"2024-07-01|Verschollen"_s)
        << "quotes removed; an unknown status is stored as sent; the date cut to its column";
    // The 300 letters and the order number 77 after them are cut to 50 characters, so the number
    // is lost with the rest.
    EXPECT_EQ(delivery(102), u"15.07.2024|"_s + QString(50, u'Z')) << "the status text is cut to its column";
    // MÃ¼ller is turned back into Müller before the search; as sent it would not match the text of
    // order 103.
    EXPECT_EQ(delivery(103), u"16.07.2024|Offen"_s);
    EXPECT_EQ(delivery(104), u"17.07.2024|Offen"_s) << "text that is no UTF-8 stays as it is";
    EXPECT_EQ(confirmations().size(), 1);

    const QString log = logText();
    EXPECT_TRUE(log.contains(u"Processing one item : no reference, ignoring."_s));
    EXPECT_TRUE(log.contains(u"characters names no order, ignoring."_s));
    EXPECT_FALSE(log.contains(u"Processing one item : "_s + huge)) << "a huge reference is not written out";
    // None of the four orders holds a % or _, so nothing is found; taken as a wildcard, either
    // would match all four.
    EXPECT_TRUE(log.contains(u"Processing one item : % / Offen : Record NOT found, ignoring."_s));
    EXPECT_TRUE(log.contains(u"Processing one item : _ / Offen : Record NOT found, ignoring."_s));
    EXPECT_TRUE(log.contains(u"Processing one item : K-101 / Verschollen\r\n"_s));
}

// A second connection locks the table, so the import can fetch the batch but not store it. It must
// roll back, leave no transaction open and send no confirmation, since an unconfirmed batch is
// delivered again.
TEST_P(OrderStatusImportTest, LockedTableRollsBackAndSendsNoConfirmation)
{
    addOrder(101, u"S"_s, u"K-101"_s);
    sim.setAnswer(kStatusCall, statusAnswer(u"B3"_s, {{u"K-101"_s, u"OPEN"_s, {}, u"01.08.2024"_s, {}}}));

    // another workstation holds the order table
    DbConnection other(orders->settings());
    other.open();
    if (GetParam() == DbEngine::MySQL)
        other.exec(u"LOCK TABLES AUFTRAEGE WRITE"_s);
    else
        other.exec(u"BEGIN EXCLUSIVE"_s);

    EXPECT_EQ(runImport(), Result::Failed);
    EXPECT_FALSE(orders->inTransaction());
    // The lock must go before the table is read below: under LOCK TABLES with WRITE no other
    // session may read it.
    other.exec(GetParam() == DbEngine::MySQL ? u"UNLOCK TABLES"_s : u"ROLLBACK"_s);

    EXPECT_EQ(delivery(101), u"|"_s);
    EXPECT_TRUE(confirmations().isEmpty());
    EXPECT_EQ(view.changed, 0);
    EXPECT_EQ(view.memo.last(),
        u"[t] Die Auftragsinfos konnten nicht gespeichert werden. Sie werden beim nächsten Abruf erneut geliefert."_s);
    EXPECT_TRUE(logText().contains(u"Status update rolled back, the batch is not confirmed: "_s));
    EXPECT_TRUE(logText().contains(GetParam() == DbEngine::MySQL ? u"Lock wait timeout"_s : u"database is locked"_s));

    // the same batch comes again and now goes through
    EXPECT_EQ(runImport(), Result::Confirmed);
    EXPECT_EQ(delivery(101), u"01.08.2024|Offen"_s);
    // One confirmation in total: the failed run sent none, the second run sent this one.
    EXPECT_EQ(confirmations().size(), 1);
}

// A trigger refuses the update of order 202, so the run fails after 201 was written and before 203
// is reached. The updates of a batch share one transaction, so 201 must be empty again afterwards.
TEST_P(OrderStatusImportTest, FailureInTheMiddleRollsBackTheUpdatesBeforeIt)
{
    addOrder(201, u"S"_s, u"K-201"_s);
    addOrder(202, u"S"_s, u"K-202"_s);
    addOrder(203, u"S"_s, u"K-203"_s);
    // the database refuses the second update
    if (GetParam() == DbEngine::MySQL)
        orders->exec(u"CREATE TRIGGER refuse_status BEFORE UPDATE ON AUFTRAEGE FOR EACH ROW BEGIN "
                     u"IF NEW.AUFTNR = 202 THEN SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'refused'; END IF; END"_s);
    else
        orders->exec(u"CREATE TRIGGER refuse_status BEFORE UPDATE ON AUFTRAEGE WHEN NEW.AUFTNR = 202 "
                     u"BEGIN SELECT RAISE(ABORT, 'refused'); END"_s);
    sim.setAnswer(kStatusCall,
        statusAnswer(u"B4"_s,
            {{u"K-201"_s, u"OPEN"_s, {}, u"01.09.2024"_s, {}}, {u"K-202"_s, u"OPEN"_s, {}, u"02.09.2024"_s, {}},
                {u"K-203"_s, u"OPEN"_s, {}, u"03.09.2024"_s, {}}}));

    EXPECT_EQ(runImport(), Result::Failed);

    EXPECT_EQ(delivery(201), u"|"_s) << "the update before the failure is rolled back";
    EXPECT_EQ(delivery(203), u"|"_s);
    // Entry 2 is counted although it failed; entry 3 is not.
    EXPECT_EQ(view.steps, 2) << "the run ends at the failing entry";
    EXPECT_TRUE(confirmations().isEmpty());
    EXPECT_EQ(view.changed, 0);
    EXPECT_TRUE(logText().contains(u"refused"_s));
}

ZK_ON_BOTH_ENGINES(OrderStatusImportTest);

// A status is looked up exactly as written: in German DISPATCHED becomes Versendet, while
// Dispatched stays as it is. The order number follows in brackets for unknown words too, so
// RETURNED with 5 gives RETURNED (5); without a number there are no brackets.
TEST(OrderStatusText, KnownWordsAreTranslatedAndTheOrderNumberFollows)
{
    struct Case
    {
        QString language;
        QString status;
        QString id;
        QString text;
    };
    const Case cases[] = {
        {u"DE"_s, u"OPEN"_s, {}, u"Offen"_s},
        {u"DE"_s, u"PRODUCTION"_s, {}, u"In Produktion"_s},
        {u"DE"_s, u"COMPLETED"_s, u"A-1"_s, u"Fertiggestellt (A-1)"_s},
        {u"DE"_s, u"DISPATCHED"_s, u"4711"_s, u"Versendet (4711)"_s},
        {u"EN"_s, u"DISPATCHED"_s, u"4711"_s, u"Dispatched (4711)"_s},
        {u"DE"_s, u"Dispatched"_s, {}, u"Dispatched"_s},
        {u"DE"_s, u"RETURNED"_s, u"5"_s, u"RETURNED (5)"_s},
        {u"DE"_s, {}, {}, {}},
    };
    for (const Case &c : cases) {
        BuiltTranslations texts(c.language);
        EXPECT_EQ(OrderStatusText(c.status, c.id), c.text) << c.status.toStdString();
    }
}

// Plain text, a cut-off document, one with a document type and one with crossed tags all end as
// NotXml. The run stops right after the data was received, which the last memo line shows, and
// nothing is confirmed.
TEST_F(OrderStatusAnswerTest, AnAnswerThatIsNotXmlChangesNothing)
{
    const QString answers[] = {
        u"Service temporarily unavailable"_s,
        u"<OrderStatus><items><item><referenceNo>K-101</referenceNo></item>"_s, // cut off
        u"<?xml version=\"1.0\"?><!DOCTYPE x [<!ENTITY e \"K-101\">]><x><items><item><referenceNo>&e;</referenceNo>"
        u"</item></items></x>"_s,
        u"<a><items></a>"_s,
    };
    for (const QString &answer : answers) {
        sim.setAnswer(kStatusCall, answer);
        view.memo.clear();
        EXPECT_EQ(runImport(), Result::NotXml) << answer.toStdString();
        EXPECT_EQ(view.memo.last(), u"[t] Daten vom Webservice empfangen."_s);
    }
    expectNothingChangedOrConfirmed();
    EXPECT_EQ(logText().count(u"The answer of the Webservice is not XML, ignoring it: "_s), 4);
}

// An answer without items is NoItems, while a blank answer, a service fault and an unreachable
// service are NoAnswer. The first answer carries the confirmation id B5 and must still not be
// confirmed.
TEST_F(OrderStatusAnswerTest, NoAnswerOrNoItemsIsNotConfirmed)
{
    sim.setAnswer(kStatusCall, u"<?xml version=\"1.0\"?><OrderStatus><ConfirmationId>B5</ConfirmationId></OrderStatus>"_s);
    EXPECT_EQ(runImport(), Result::NoItems);
    EXPECT_EQ(view.memo, QStringList{u"Keine neuen Auftragsinfos vorhanden."_s}) << "the memo holds only the note";

    sim.setAnswer(kStatusCall, u"  \r\n"_s);
    EXPECT_EQ(runImport(), Result::NoAnswer);

    sim.setBehaviour(u"ITQCalcService."_s + kStatusCall, u"fault Server busy"_s);
    EXPECT_EQ(runImport(), Result::NoAnswer);
    EXPECT_TRUE(logText().contains(u"ERROR getting data from Webservice !!!"_s));

    // Address 1 refuses the connection and address 2 is empty, which leaves no service to turn to.
    Init::CalcServiceUrls[1] = SupplierSim::refusingUrl(u"/wsdl"_s);
    Init::CalcServiceUrls[2].clear();
    EXPECT_EQ(runImport(), Result::NoAnswer) << "no service reachable";

    expectNothingChangedOrConfirmed();
}

// Here the batch is valid but has no entries: it counts as processed, is confirmed and has the
// order list read again.
TEST_F(OrderStatusAnswerTest, EmptyItemsAreConfirmed)
{
    sim.setAnswer(kStatusCall, statusAnswer(u"B6"_s, {}));
    EXPECT_EQ(runImport(), Result::Confirmed);
    ASSERT_EQ(confirmations().size(), 1);
    EXPECT_EQ(confirmations()[0].param(u"ConfirmId"_s), u"B6"_s);
    EXPECT_EQ(view.memo.at(3), u"[t] Anzahl Statusmeldungen: 0"_s);
    EXPECT_EQ(view.changed, 1);
}

// Customer number and password come from the supplier's section of the ini file, with a fallback
// for a missing key: 9999999 for the number and the installation's default password. Leading zeros
// are dropped, so 0042 is sent as 42. With no password at all, or one that is set but empty, the
// run ends before any request.
TEST_F(OrderStatusAnswerTest, TheCustomerLoginComesFromTheBrandSection)
{
    struct Case
    {
        QString kundennr; // null: key missing
        QString kundenId;
        QByteArray installPassword;
        QString sentCustomer;
        QString sentPassword; // null: nothing is asked
    };
    const Case cases[] = {
        {{}, {}, "DefaultCustomerPassword=7654321\r\n", u"9999999"_s, u"7654321"_s},
        {u"0042"_s, u"eigenes"_s, "DefaultCustomerPassword=7654321\r\n", u"42"_s, u"eigenes"_s},
        {u"1234567"_s, {}, {}, {}, {}}, // no password anywhere: not configured
        {u"1234567"_s, u""_s, "DefaultCustomerPassword=7654321\r\n", {}, {}}, // set, but empty
    };
    sim.setAnswer(kStatusCall, statusAnswer(u"B7"_s, {}));
    for (const Case &c : cases) {
        // Without this, value(0) below would return the fetch of an earlier case.
        sim.clearRequests();
        view.memo.clear();
        writeFileBytes(Init::ProgramDir + u"/install.ini"_s, "[Install]\r\n" + sim.installIniEntries() + c.installPassword);
        // Both keys are removed first because a null field stands for a missing key; a value
        // written for the case before would otherwise remain.
        Init::IniFile->DeleteKey(u"NORVA"_s, u"Kundennr"_s);
        Init::IniFile->DeleteKey(u"NORVA"_s, u"KundenID"_s);
        if (!c.kundennr.isNull())
            Init::IniFile->WriteString(u"NORVA"_s, u"Kundennr"_s, c.kundennr);
        if (!c.kundenId.isNull())
            Init::IniFile->WriteString(u"NORVA"_s, u"KundenID"_s, c.kundenId);

        const Result result = runImport();
        if (c.sentPassword.isNull()) {
            EXPECT_EQ(result, Result::NotConfigured);
            EXPECT_TRUE(sim.requests().isEmpty()) << "nothing is asked";
            EXPECT_EQ(view.memo.last(),
                u"[t] Die Installation ist nicht eingerichtet: es ist kein Kundenpasswort hinterlegt."_s);
            continue;
        }
        EXPECT_EQ(result, Result::Confirmed);
        const SimRequest fetched = sim.soapRequests(kStatusCall).value(0);
        EXPECT_EQ(fetched.param(u"customerid"_s), c.sentCustomer);
        EXPECT_EQ(fetched.param(u"password"_s), c.sentPassword);
    }
}
