/*
 * Tests how the frame page queries and shows the stock of a chosen frame, with a simulated SOAP
 * service on the other end. The fixture points the program-wide supplier settings at the simulator
 * and puts a frame node into the order state. Each test then arranges an answer or a misbehaviour,
 * triggers the page and compares the message boxes, the button colour and the recorded requests. A
 * misbehaviour stays set until it is replaced, so a test must clear it before expecting normal
 * answers again.
 */
#include "FrameChoice.h"
#include "Init.h"
#include "OrderEntryHarness.h"
#include "SupplierSim.h"

#include <gtest/gtest.h>

#include <QDomDocument>

using namespace Qt::StringLiterals;

namespace {

// The frame page with the supplier stand-in as the calculation service and
// a chosen frame "KB-314".
class FrameChoiceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(sim.isRunning());
        m_supplier = Init::ActiveSupplier;
        m_urls = Init::CalcServiceUrls;
        Init::ActiveSupplier = u"NORVA"_s;
        // Eleven empty entries, so that index 1 can be assigned; the other services have no
        // address during these tests.
        Init::CalcServiceUrls = QStringList(11);
        Init::CalcServiceUrls[1] = sim.wsdlUrl();
        Init::ServiceTimeout = 150;
        sim.setAnswer(u"CheckStatus"_s, u"OK"_s);
        h.setIni(u"NORVA"_s, u"Kundennr"_s, u"0004711"_s);
        h.setIni(u"NORVA"_s, u"KundenID"_s, u"geheim"_s);
        QDomDocument doc;
        doc.setContent(u"<frame><framecode>KB-314</framecode><framename>Alpha</framename></frame>"_s);
        h.state().CFFrameNode = doc.documentElement();
    }
    void TearDown() override
    {
        // The settings are program-wide and would otherwise leak into later tests. The timeout is
        // not saved but set to 0.
        Init::ActiveSupplier = m_supplier;
        Init::CalcServiceUrls = m_urls;
        Init::ServiceTimeout = 0;
    }
    // Collects the texts shown since the last clear of the box and checks on the way that no
    // message carries a caption.
    QStringList told() const
    {
        QStringList out;
        for (const FakeMessageBox::Shown &box : h.box.shown()) {
            EXPECT_TRUE(box.caption.isEmpty());
            out.append(box.text);
        }
        return out;
    }
    static QString stock(const QString &value) { return u"<Stock><value>"_s + value + u"</value></Stock>"_s; }

    // Declared before the harness, so it is built first and destroyed last, and outlives the order
    // entry that talks to it.
    SupplierSim sim;
    OrderEntryHarness h;

private:
    QString m_supplier;
    QStringList m_urls;
};

} // namespace

// The button's colour and the low-stock message over stock and limit; a
// failing service counts as no stock.
TEST_F(FrameChoiceTest, TheStockColoursTheButtonAndWarnsBelowTheLimit)
{
    const QString lime = u"#00ff00"_s, lightRed = u"#ff7f80"_s;
    const QString low = u"Bestand der gewählten Fassung kritisch."_s;
    // The warning needs stock strictly below the limit: 4 against 5 warns, 5 against 5 does not.
    // With limit 0 even -2 stays silent. Only a stock of 0 or a failed call gives the red; a
    // negative stock is lime.
    const struct
    {
        const char *answer;
        const char *behaviour;
        const char *limit;
        QString colour;
        bool warned;
    } cases[] = {
        {"0", "", "0", lightRed, false},   {"3", "", "0", lime, false},   {"-2", "", "0", lime, false},
        {"4", "", "5", lime, true},        {"5", "", "5", lime, false},   {"0", "", "5", lightRed, true},
        {"", "refuse", "5", lightRed, true}, {"", "garbage", "0", lightRed, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.answer << " " << c.behaviour << " limit " << c.limit);
        h.box.clear();
        h.setIni(u"MAIN"_s, u"CFLOWLIMIT"_s, QString::fromLatin1(c.limit));
        sim.setBehaviour(u"ITQCalcService.GetFrameStockValue"_s, QString::fromLatin1(c.behaviour));
        sim.setAnswer(u"GetFrameStockValue"_s, stock(QString::fromLatin1(c.answer)));
        h.entry->frameChoice().showStock(u"KB-314"_s);
        EXPECT_EQ(h.c().entry(u"BTFrameAvail"_s).colour, c.colour);
        EXPECT_EQ(told(), c.warned ? QStringList{low} : QStringList{});
    }
    sim.setBehaviour(u"ITQCalcService.GetFrameStockValue"_s, {});
    const QList<SimRequest> calls = sim.soapRequests(u"GetFrameStockValue"_s);
    ASSERT_FALSE(calls.isEmpty());
    // The first recorded request belongs to the first case. The customer number was set as 0004711
    // and goes out as 4711, without its leading zeros.
    EXPECT_EQ(calls[0].param(u"manufacturer"_s), u"VEJK"_s);
    EXPECT_EQ(calls[0].param(u"customerid"_s), u"4711"_s);
    EXPECT_EQ(calls[0].param(u"framecode"_s), u"KB-314"_s);
}

TEST_F(FrameChoiceTest, TheStockQueryTellsTheNumberOrThatItCannotBeAsked)
{
    sim.setAnswer(u"GetFrameStockValue"_s, stock(u"7"_s));
    h.c().operatorEvent(ControlStore::Event::Click, u"BTFrameAvail"_s);
    EXPECT_EQ(told(), QStringList{u"Verfügbar : 7 Stück"_s});

    // Unlike the colouring, which takes a failure as stock 0, the query must tell a failure apart
    // from a number.
    for (const char *behaviour : {"refuse", "garbage", "huge"}) {
        SCOPED_TRACE(behaviour);
        h.box.clear();
        sim.setBehaviour(u"ITQCalcService.GetFrameStockValue"_s, QString::fromLatin1(behaviour));
        h.entry->frameChoice().BTFrameAvailClick();
        EXPECT_EQ(told(), QStringList{u"Bestand der gewählten Fassung nicht abrufbar."_s});
    }
    sim.setBehaviour(u"ITQCalcService.GetFrameStockValue"_s, {});
    h.box.clear();
    // A well-formed answer without a value element also counts as not available, not as 0.
    sim.setAnswer(u"GetFrameStockValue"_s, u"<Stock/>"_s);
    h.entry->frameChoice().BTFrameAvailClick();
    EXPECT_EQ(told(), QStringList{u"Bestand der gewählten Fassung nicht abrufbar."_s});

    // without the customer password nothing is asked; the operator is told why
    sim.clearRequests();
    h.box.clear();
    h.setIni(u"NORVA"_s, u"KundenID"_s, QString());
    h.entry->frameChoice().BTFrameAvailClick();
    EXPECT_TRUE(sim.soapRequests(u"GetFrameStockValue"_s).isEmpty());
    // Stops here on a wrong count, since the next lines index both messages.
    ASSERT_EQ(told().size(), 2);
    EXPECT_EQ(told()[0], h.tr(u"INPUT_KBNOTCONFIGURED"_s));
    EXPECT_EQ(told()[1], u"Bestand der gewählten Fassung nicht abrufbar."_s);

    // a frame without code: nothing at all
    h.box.clear();
    h.state().CFFrameNode = QDomElement();
    h.entry->frameChoice().BTFrameAvailClick();
    EXPECT_TRUE(told().isEmpty());
}
