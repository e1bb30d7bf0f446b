#include "EnginesParam.h"
#include "ImportOrderStatus.h"
#include "StatusImportSupport.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

using Result = StatusAfterSendingResult;

// The bare operation name, as answers and request lookups expect it. Behaviours need the service
// name in front.
const QString kStatusCall = u"GetOrderStatusIncrementalWithConfirmation"_s;

// What the transmission form showed of the import.
struct FormView final : StatusAfterSendingView
{
    QStringList memo;
    QList<bool> okStates;
    // Starts at -1 to tell a maximum that was never set from the 0 of a batch without entries.
    int maximum = -1;
    int steps = 0;
    int refreshed = 0;

    // Both memo methods write to the same list, so it keeps the lines in the order of the calls.
    void addMemoText(const QString &text) override { memo.append(text); }
    void addMemoLine(const QString &text) override { memo.append(text); }
    void setProgressMaximum(int value) override { maximum = value; }
    void stepProgress() override { ++steps; }
    void refreshOrderList() override { ++refreshed; }
    void setOkEnabled(bool enabled) override { okStates.append(enabled); }
};

// Calls the import directly, without a sending run before it.
class StatusAfterSending : public ::testing::TestWithParam<DbEngine>, public StatusImportFixture
{
protected:
    StatusAfterSending()
        : StatusImportFixture(GetParam())
    {
    }
    void SetUp() override { ASSERT_TRUE(sim.isRunning()); }

    // The form is replaced and the requests are cleared before the import, so a test may call this
    // several times. Orders, server answers and the log file are kept between calls.
    Result run()
    {
        form = {};
        sim.clearRequests();
        return ImportOrderStatus(*orders, form);
    }
    // Counts the confirmations since the last run(). Anything but 0 means that the server may
    // regard the batch as delivered.
    int confirmed() const { return int(confirmations().size()); }

    FormView form;
};

// The same on one engine, for answers that never reach the order table.
class StatusAfterSendingAnswer : public StatusAfterSending
{
};

} // namespace

// Each message carries two references. An order whose reference equals the first one wins, then a
// single order that contains it, and only if several contain it does the second reference decide.
// Only orders with status S are candidates, and what stays ambiguous is skipped without spoiling
// the batch.
TEST_P(StatusAfterSending, FirstReferenceDecidesAndTheSecondOnlyWhenItIsAmbiguous)
{
    // 1234 is also part of 12345, so this pair shows that an equal match is taken before a
    // contained one.
    addOrder(1234, u"S"_s, u"K-1"_s);
    addOrder(12345, u"S"_s, u"K-2"_s);
    addOrder(500, u"S"_s, u"A-500"_s);
    addOrder(501, u"S"_s, u"A-501"_s);
    // Orders 600 and 601 share the customer name, which makes the reference Berg match both of
    // them.
    addOrder(600, u"S"_s, u"B-1"_s, u"Frau Berg"_s);
    addOrder(601, u"S"_s, u"B-2"_s, u"Frau Berg"_s);
    addOrder(700, u"O"_s, u"O-700"_s);
    addOrder(701, u"X"_s, u"X-701"_s);
    addOrder(800, u"S"_s, u"C-800"_s);
    addOrder(801, u"S"_s, u"C-801"_s);
    addOrder(900, u"S"_s, u"Z-900"_s);
    sim.setAnswer(kStatusCall,
        statusAnswer(u"CONF-1"_s,
            {
                // equal beats contained: 1234 and not 12345
                {u"1234"_s, u"OPEN"_s, {}, u"01.01.2030"_s, u"K-2"_s},
                // contained, exactly one: 12345 (the first reference wins over the second)
                {u"2345"_s, u"production"_s, u"77"_s, u"02.01.2030"_s, u"A-500"_s},
                // "A-50" is in both 500 and 501: the second reference picks 501
                {u"A-50"_s, u"COMPLETED"_s, u"X9"_s, u"03.01.2030"_s, u"A-501"_s},
                // ambiguous without a second reference: skipped
                {u"Berg"_s, u"DISPATCHED"_s, {}, u"04.01.2030"_s, {}},
                // ambiguous twice: skipped
                {u"C-80"_s, u"DISPATCHED"_s, {}, u"05.01.2030"_s, u"C-8"_s},
                // an open and a cancelled order are never written
                {u"O-700"_s, u"OPEN"_s, {}, u"06.01.2030"_s, {}},
                {u"X-701"_s, u"OPEN"_s, {}, u"07.01.2030"_s, {}},
                // no first reference: skipped even with a second one
                {u"  "_s, u"OPEN"_s, {}, u"08.01.2030"_s, u"Z-900"_s},
            }));

    EXPECT_EQ(run(), Result::Confirmed);

    // delivery() joins date and status text with a bar, so a bar alone means that nothing was
    // written.
    EXPECT_EQ(delivery(1234), u"01.01.2030|Offen"_s);
    EXPECT_EQ(delivery(12345), u"02.01.2030|production (77)"_s) << "a word in lower case is stored as sent";
    EXPECT_EQ(delivery(500), u"|"_s);
    // The known word COMPLETED is translated, and the third field of the message follows in
    // brackets. Without that field there are no brackets, as with order 1234.
    EXPECT_EQ(delivery(501), u"03.01.2030|Fertiggestellt (X9)"_s);
    EXPECT_EQ(delivery(600), u"|"_s);
    EXPECT_EQ(delivery(601), u"|"_s);
    EXPECT_EQ(delivery(700), u"|"_s);
    EXPECT_EQ(delivery(701), u"|"_s);
    EXPECT_EQ(delivery(800), u"|"_s);
    EXPECT_EQ(delivery(801), u"|"_s);
    EXPECT_EQ(delivery(900), u"|"_s);
    // Eleven orders were added, one of them open and one cancelled. The import must not change the
    // order status itself, so nine remain at S.
    EXPECT_EQ(scalar(*orders, u"select count(*) from AUFTRAEGE where STATUS = 'S'"_s).toInt(), 9);

    // Five of the eight messages were skipped, yet the batch is confirmed once as a whole.
    ASSERT_EQ(confirmed(), 1);
    EXPECT_EQ(confirmations()[0].param(u"ConfirmId"_s), u"CONF-1"_s);
    EXPECT_EQ(confirmations()[0].param(u"manufacturer"_s), u"VEJK"_s);
    EXPECT_EQ(form.okStates, QList<bool>({false, true}));
    EXPECT_EQ(form.maximum, 8);
    // Skipped messages advance the progress too, so the bar reaches its maximum of 8.
    EXPECT_EQ(form.steps, 8);
    EXPECT_EQ(form.refreshed, 1);
    // Only the three orders that were updated are named. The first entry is the blank line that
    // opens the report.
    EXPECT_EQ(form.memo,
        QStringList({QString(), u"Online-Statusabfrage gestartet..."_s, u"Daten vom Webservice empfangen."_s,
            u"Auftragsinfos werden verarbeitet..."_s, u"Anzahl Statusmeldungen: 8"_s, u"Auftrag gefunden: 1234"_s,
            u"Auftrag gefunden: 12345"_s, u"Auftrag gefunden: 501"_s, u"Verarbeitung abgeschlossen."_s}));

    // the skipped ambiguities are logged even without debug mode
    Init::DebugMode = false;
    // Removes what the first import logged, so the texts found below can only come from the second
    // one.
    QFile::remove(Init::LogPath());
    sim.setAnswer(kStatusCall, statusAnswer(u"CONF-2"_s,
                                   {{u"Berg"_s, u"OPEN"_s, {}, u"09.01.2030"_s, {}},
                                       {u"C-80"_s, u"OPEN"_s, {}, u"09.01.2030"_s, u"C-8"_s}}));
    EXPECT_EQ(run(), Result::Confirmed);
    const QString log = logText();
    // The log names the candidates, so that the user can see which orders share the reference.
    EXPECT_TRUE(log.contains(u"Processing one item : Berg / Offen : more than one order matches (AUFTNR 601, 600) "
                             u"and there is no second reference, ignoring."_s))
        << log.toStdString();
    EXPECT_TRUE(log.contains(u"Processing one item : C-8 / Offen : more than one order matches the second reference "
                             u"(AUFTNR 801, 800), ignoring."_s))
        << log.toStdString();
    // This text is used as the KundenID value in these tests, and the login must not appear in the
    // log.
    EXPECT_FALSE(log.contains(u"geheim"_s));
}

// An items element without entries is a valid batch and gets its confirmation. An answer without
// the element counts as no data, as the cases of BadAnswersAreNeitherStoredNorConfirmed show.
TEST_P(StatusAfterSending, ItemsWithoutEntriesAreConfirmed)
{
    sim.setAnswer(kStatusCall, u"<r><ConfirmationId>EMPTY-1</ConfirmationId><items/></r>"_s);
    EXPECT_EQ(run(), Result::Confirmed);
    EXPECT_EQ(form.maximum, 0);
    EXPECT_TRUE(form.memo.contains(u"Auftragsinfos werden verarbeitet..."_s));
    EXPECT_TRUE(form.memo.contains(u"Anzahl Statusmeldungen: 0"_s));
    ASSERT_EQ(confirmed(), 1);
    EXPECT_EQ(confirmations()[0].param(u"ConfirmId"_s), u"EMPTY-1"_s);
}

// Lets the second of two updates fail inside the database. The first one has gone through by then,
// so only a rollback can leave order 201 empty.
TEST_P(StatusAfterSending, DatabaseErrorRollsBackEverythingAndConfirmsNothing)
{
    addOrder(201, u"S"_s, u"K-201"_s);
    addOrder(202, u"S"_s, u"K-202"_s);
    // The engines have different trigger syntax for the same effect: any update of order 202
    // raises an error, while order 201 can be written.
    if (GetParam() == DbEngine::MySQL)
        orders->exec(u"CREATE TRIGGER refuse_status BEFORE UPDATE ON AUFTRAEGE FOR EACH ROW BEGIN "
                     u"IF NEW.AUFTNR = 202 THEN SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'refused'; END IF; END"_s);
    else
        orders->exec(u"CREATE TRIGGER refuse_status BEFORE UPDATE ON AUFTRAEGE WHEN NEW.AUFTNR = 202 "
                     u"BEGIN SELECT RAISE(ABORT, 'refused'); END"_s);
    sim.setAnswer(kStatusCall, statusAnswer(u"B4"_s,
                                   {{u"K-201"_s, u"OPEN"_s, {}, u"01.09.2024"_s, {}},
                                       {u"K-202"_s, u"OPEN"_s, {}, u"02.09.2024"_s, {}}}));

    EXPECT_EQ(run(), Result::Failed);
    // An open transaction left behind would also swallow the statements that follow on this
    // connection.
    EXPECT_FALSE(orders->inTransaction());
    EXPECT_EQ(delivery(201), u"|"_s) << "the update before the failure is rolled back";
    // An unconfirmed batch is delivered again, and that is what makes the rollback harmless: no
    // message is lost.
    EXPECT_EQ(confirmed(), 0);
    EXPECT_EQ(form.refreshed, 0);
    EXPECT_EQ(form.okStates, QList<bool>({false, true}));
    EXPECT_EQ(form.memo.last(),
        u"Die Auftragsinfos konnten nicht gespeichert werden. Sie werden beim nächsten Abruf erneut geliefert."_s);
    EXPECT_TRUE(logText().contains(u"Status update rolled back, the batch is not confirmed: "_s));

    // The server still has the same answer set, so the next run receives the identical batch and
    // stores both orders.
    orders->exec(u"DROP TRIGGER refuse_status"_s);
    EXPECT_EQ(run(), Result::Confirmed) << "the batch comes again and now goes through";
    EXPECT_EQ(delivery(201), u"01.09.2024|Offen"_s);
    EXPECT_EQ(delivery(202), u"02.09.2024|Offen"_s);
}

ZK_ON_BOTH_ENGINES(StatusAfterSending);

// Covers answers that must not lead to a change. Order 101 fits the reference in the document type
// case, so an import that accepted that answer would show up in delivery().
TEST_P(StatusAfterSendingAnswer, BadAnswersAreNeitherStoredNorConfirmed)
{
    addOrder(101, u"S"_s, u"K-101"_s);
    struct Case
    {
        const char *name;
        QString behaviour; // of the status call
        QString answer;
        Result result;
        QString lastMemo;
    };
    const QString noData = u"Keine neuen Auftragsinfos vorhanden."_s;
    // Text that arrives but is rejected as XML gives NotXml, and so does any document type
    // declaration, even a well-formed one. Failed calls and answers without items give NoData. The
    // user sees the same closing line in all cases.
    const Case cases[] = {
        {"empty answer", {}, {}, Result::NoData, noData},
        {"no items", {}, u"<r><ConfirmationId>X</ConfirmationId></r>"_s, Result::NoData, noData},
        {"no XML", {}, u"this is no XML <items>"_s, Result::NotXml, noData},
        {"a document type", {},
            u"<!DOCTYPE r [<!ENTITY e \"K-101\">]><r><items><i><referenceNo>&e;</referenceNo>"
            u"<orderStatus>OPEN</orderStatus></i></items></r>"_s,
            Result::NotXml, noData},
        {"SOAP fault", u"fault refused"_s, {}, Result::NoData, noData},
        {"garbage", u"garbage"_s, {}, Result::NoData, noData},
        {"server refuses", u"refuse"_s, {}, Result::NoData, noData},
        {"HTTP 404", u"status 404"_s, {}, Result::NoData, noData},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Both settings are written in every row, also when they are empty, because those of the
        // row before would otherwise remain in force.
        sim.setBehaviour(u"ITQCalcService."_s + kStatusCall, c.behaviour);
        sim.setAnswer(kStatusCall, c.answer);
        EXPECT_EQ(run(), c.result);
        EXPECT_EQ(delivery(101), u"|"_s);
        EXPECT_EQ(confirmed(), 0);
        EXPECT_EQ(form.refreshed, 0);
        EXPECT_EQ(form.okStates, QList<bool>({false, true}));
        ASSERT_FALSE(form.memo.isEmpty());
        EXPECT_EQ(form.memo.last(), c.lastMemo);
        // This line appears even when the call itself failed, so it does not prove that usable
        // data arrived.
        EXPECT_TRUE(form.memo.contains(u"Daten vom Webservice empfangen."_s));
    }
    sim.setBehaviour(u"ITQCalcService."_s + kStatusCall, {});
}

// Separates two reasons for not asking: a missing password is noticed before any request, while a
// missing service shows only when the server has been tried.
TEST_P(StatusAfterSendingAnswer, NoServiceAndNoPasswordAskNothing)
{
    // A single blank counts as no password.
    Init::IniFile->WriteString(u"NORVA"_s, u"KundenID"_s, u" "_s);
    EXPECT_EQ(run(), Result::NotConfigured);
    EXPECT_TRUE(sim.soapRequests(kStatusCall).isEmpty());
    EXPECT_EQ(form.okStates, QList<bool>({false, true}));

    // The password is set again first, otherwise the second half would end in NotConfigured as
    // well.
    Init::IniFile->WriteString(u"NORVA"_s, u"KundenID"_s, u"geheim"_s);
    sim.setBehaviour(u"ALL"_s, u"refuse"_s);
    EXPECT_EQ(run(), Result::NoService);
    sim.setBehaviour(u"ALL"_s, {});
    EXPECT_EQ(form.memo.last(), u"Keine neuen Auftragsinfos vorhanden."_s);
    EXPECT_EQ(form.okStates, QList<bool>({false, true}));
}

// These answers are turned down before any order is written, so a second engine would add no
// coverage.
INSTANTIATE_TEST_SUITE_P(Engine, StatusAfterSendingAnswer, ::testing::Values(DbEngine::SQLite));
