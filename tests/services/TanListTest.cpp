/*
 * Checks how LoadTanList turns the service's answer into the global tables Init::TanList and
 * Init::TanActions, and how IsTanValid then judges a TAN, article and diameter against them. The
 * fixture points the service address at a simulator and writes the supplier and login to the ini
 * file, from which LoadTanList takes them. The return value tells whether the call worked, not
 * whether anything was loaded: an unreadable answer gives true with empty tables.
 */
#include "ServiceTestSupport.h"
#include "TanList.h"
#include "TanTables.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// ABC appears twice, with actions 7 and 9, and action 7 has no articles. Action 9 stands before 8,
// which shows that the order of the answer is kept.
const QString kAnswer = uR"(<?xml version="1.0" encoding="UTF-8"?>
<GetTANlist>
  <tans>
    <tan><tancode>ABC</tancode><aktionsnr>7</aktionsnr></tan>
    <tan><tancode>XYZ</tancode><aktionsnr>8</aktionsnr></tan>
    <tan><tancode>ABC</tancode><aktionsnr>9</aktionsnr></tan>
  </tans>
  <tanaktionen>
    <aktion><aktionsnr>9</aktionsnr><produkte>
      <produkt><glascode>000123</glascode>
        <durchmesserliste><dm>65/70</dm><dm>65</dm><dm>070/75</dm></durchmesserliste></produkt>
    </produkte></aktion>
    <aktion><aktionsnr>8</aktionsnr><produkte>
      <produkt><glascode>000456</glascode><durchmesserliste><dm>60</dm></durchmesserliste></produkt>
    </produkte></aktion>
  </tanaktionen>
</GetTANlist>)"_s;

QStringList actions()
{
    QStringList texts;
    // The second arg call fills both remaining places in one pass, so a percent sign in the
    // article could not be taken for a place marker. A row reads like "9 000123 6570".
    for (const TTANAktionen &action : std::as_const(Init::TanActions))
        texts.append(u"%1 %2 %3"_s.arg(action.AktionsNr).arg(action.Artikel, action.Durchmesser));
    return texts;
}

} // namespace

class TanListTest : public ::testing::Test
{
protected:
    SupplierSim sim;
    ProgramFolder folder{sim};

    void SetUp() override
    {
        ASSERT_TRUE(sim.isRunning());
        // Only entry 1 has an address, so a request that reaches the simulator was sent through
        // that entry.
        Init::CalcServiceUrls = QStringList(11);
        Init::CalcServiceUrls[1] = sim.wsdlUrl();
        Init::IniFile->WriteString(u"MAIN"_s, u"CONFIG"_s, u"NORVA"_s);
        Init::IniFile->WriteString(u"NORVA"_s, u"Kundennr"_s, u"4711"_s);
        Init::IniFile->WriteString(u"NORVA"_s, u"KundenID"_s, u"kunden-kennung"_s);
    }
    void TearDown() override
    {
        // The tables are global and would otherwise be seen by the next test.
        ClearTanTables();
        Init::ActiveSupplier.clear();
    }
};

TEST_F(TanListTest, LoadsTheTansAndTheirArticles)
{
    // The setting counts in steps of 100 ms: 20 gives a ServiceTimeout of 2000. Without it the
    // value is 5000, as the next test expects.
    Init::IniFile->WriteString(u"MAIN"_s, u"SOAPTimeout"_s, u"20"_s);
    sim.setAnswer(u"GetTANlist"_s, kAnswer);
    ASSERT_TRUE(LoadTanList());
    EXPECT_EQ(Init::ServiceTimeout, 2000);
    EXPECT_EQ(Init::ActiveSupplier, u"NORVA"_s);
    const QList<SimRequest> calls = sim.soapRequests(u"GetTANlist"_s);
    // Fatal, because the lines below read calls[0].
    ASSERT_EQ(calls.size(), 1);
    // The supplier is configured as NORVA but goes out to the service as VEJK.
    EXPECT_EQ(calls[0].param(u"manufacturer"_s), u"VEJK"_s);
    EXPECT_EQ(calls[0].param(u"customerid"_s), u"4711"_s);
    EXPECT_EQ(calls[0].param(u"password"_s), u"kunden-kennung"_s);

    ASSERT_EQ(Init::TanList.size(), 3);
    EXPECT_EQ(Init::TanList[1].TANCode, u"XYZ"_s);
    EXPECT_EQ(Init::TanList[1].AktionsNr, 8);
    // Each diameter becomes a row of its own, with the action number and article repeated. "65/70"
    // is stored as "6570" while "070/75" keeps its slash, and article codes keep their leading
    // zeros.
    EXPECT_EQ(actions(), (QStringList{u"9 000123 6570"_s, u"9 000123 65"_s, u"9 000123 070/75"_s, u"8 000456 60"_s}));

    // An empty TAN is valid for any article, even an unknown one. ABC with 000123 is valid only
    // through its second entry, action 9, so the check must not stop at the first ABC. ABC with
    // 000456 fails because that article belongs to action 8, the one of XYZ. Diameters are
    // compared in their stored form, and upper and lower case differ.
    const struct
    {
        const char16_t *tan, *article, *diameter;
        bool valid;
    } cases[] = {
        {u"", u"000999", u"60", true},        {u"NOPE", u"000123", u"65", false},
        {u"ABC", u"000123", u"65", true},     {u"ABC", u"000123", u"6570", true},
        {u"ABC", u"000123", u"60", false},    {u"XYZ", u"000456", u"60", true},
        {u"ABC", u"000456", u"60", false},    {u"abc", u"000123", u"65", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(IsTanValid(QString::fromUtf16(c.tan), QString::fromUtf16(c.article), QString::fromUtf16(c.diameter)),
                  c.valid)
            << QString::fromUtf16(c.tan).toStdString() << " " << QString::fromUtf16(c.article).toStdString() << " "
            << QString::fromUtf16(c.diameter).toStdString();
}

TEST_F(TanListTest, WithoutCustomerNumberTheServiceIsNotAsked)
{
    // An old entry shows that the table is emptied even though no request is made.
    Init::TanList = {{u"OLD"_s, 1}};
    // "0" counts as no customer number. Having nothing to ask for is a success, so LoadTanList
    // returns true.
    Init::IniFile->WriteString(u"NORVA"_s, u"Kundennr"_s, u"0"_s);
    EXPECT_TRUE(LoadTanList());
    EXPECT_TRUE(Init::TanList.isEmpty());
    EXPECT_EQ(Init::ServiceTimeout, 5000);
    EXPECT_TRUE(sim.requests().isEmpty());
}

TEST_F(TanListTest, AFailedCallOrAnUnreadableAnswerLeavesTheTablesEmpty)
{
    // Only the rows in which the call itself fails expect false. The document type row would yield
    // the TAN "ABC" if its entity were expanded; the tables must stay empty instead.
    const struct
    {
        const char *what;
        QString answer;
        QString target;
        QString behaviour;
        bool result;
    } cases[] = {
        {"no service answers", kAnswer, u"ALL"_s, u"refuse"_s, false},
        {"the call fails", kAnswer, u"ITQCalcService.GetTANlist"_s, u"fault Kunde gesperrt"_s, false},
        {"a cut answer", kAnswer, u"ITQCalcService.GetTANlist"_s, u"cut"_s, false},
        {"no TAN list in the answer", u"<other><tans><tan><tancode>A</tancode></tan></tans></other>"_s, {}, {}, true},
        {"no XML", u"TAN-Liste nicht verfügbar"_s, {}, {}, true},
        {"a document type", u"<!DOCTYPE x [<!ENTITY e \"ABC\">]><GetTANlist><tans><tan><tancode>&e;</tancode>"
                            u"</tan></tans></GetTANlist>"_s, {}, {}, true},
        {"an empty answer", QString(), {}, {}, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // Filled again for every row, so that an empty table afterwards proves it was cleared in
        // this pass.
        Init::TanList = {{u"OLD"_s, 1}};
        sim.setAnswer(u"GetTANlist"_s, c.answer);
        if (!c.target.isEmpty())
            sim.setBehaviour(c.target, c.behaviour);
        EXPECT_EQ(LoadTanList(), c.result);
        // Set back at once, because the later rows need a service that answers normally.
        if (!c.target.isEmpty())
            sim.setBehaviour(c.target, QString());
        EXPECT_TRUE(Init::TanList.isEmpty());
        EXPECT_TRUE(Init::TanActions.isEmpty());
    }
}

// Guards against a fixed table size. One article with 6001 diameters gives 6001 action rows, and
// the final check uses the last TAN and the last diameter, which a cut at the end would lose.
TEST_F(TanListTest, TheTablesTakeEveryEntry)
{
    QString answer = u"<GetTANlist><tans>"_s;
    for (int i = 1; i <= 4001; ++i)
        answer += u"<tan><tancode>T%1</tancode><aktionsnr>1</aktionsnr></tan>"_s.arg(i);
    answer += u"</tans><tanaktionen><aktion><aktionsnr>1</aktionsnr><produkte><produkt><glascode>000123</glascode>"
              u"<durchmesserliste>"_s;
    for (int i = 1; i <= 6001; ++i)
        answer += u"<dm>%1</dm>"_s.arg(i);
    answer += u"</durchmesserliste></produkt></produkte></aktion></tanaktionen></GetTANlist>"_s;
    sim.setAnswer(u"GetTANlist"_s, answer);
    ASSERT_TRUE(LoadTanList());
    EXPECT_EQ(Init::TanList.size(), 4001);
    EXPECT_EQ(Init::TanActions.size(), 6001);
    EXPECT_TRUE(IsTanValid(u"T4001"_s, u"000123"_s, u"6001"_s));
}
