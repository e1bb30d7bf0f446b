/*
 * Drives the order entry's base curve lookup against a simulated supplier service, from the
 * entered lens data to the two choice lists. SetUp points the calculation service at the simulator
 * and fills in both eyes. A test then triggers the lookup, either by the Enter event of a list or
 * by calling CBBaseChange, and looks at the recorded request or at the lists. Both lists start
 * with the entry "old", which tells an untouched list from a filled or emptied one.
 */
#include "BaseCurves.h"
#include "DataHelpers.h"
#include "Init.h"
#include "OrderEntryHarness.h"
#include "SupplierSim.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QDomDocument>

#include <string_view>

using namespace Qt::StringLiterals;

namespace {

// The order entry asking the supplier stand-in for base curves.
class BaseCurvesTest : public ::testing::Test
{
protected:
    // Declared before the order entry, so the simulator is constructed first and destroyed last.
    SupplierSim sim;
    OrderEntryHarness h;

    void SetUp() override
    {
        // A fatal failure in SetUp skips the test body, so no test goes on to call a service that
        // did not start.
        ASSERT_TRUE(sim.isRunning());
        // Eleven empty addresses, of which only number 1 is filled. CalcServiceIndex has to name
        // the same place.
        Init::CalcServiceUrls = QStringList(11);
        Init::CalcServiceUrls[1] = sim.wsdlUrl();
        Init::CalcServiceIndex = 1;
        Init::ServiceTimeout = 150; // the call waits ten times this
        h.setIni(u"NORVA"_s, u"KundenNr"_s, u"4711"_s);
        h.setIni(u"NORVA"_s, u"KundenID"_s, u"geheim"_s);
        ControlStore &c = h.c();
        // The two eyes cover different branches. The right one has cylinder and addition of zero
        // and both thicknesses, the left one has cylinder, axis and addition but a centre
        // thickness of 0. Decimal comma and point are mixed on purpose, as the request must come
        // out in one form.
        c.setText(u"RGlasC"_s, u"100001"_s);
        c.setText(u"RDurchm"_s, u"65"_s);
        c.setText(u"RSphaere"_s, u"-1,25"_s);
        c.setText(u"RZylinder"_s, u"0,00"_s);
        c.setText(u"RAddition"_s, u"0"_s);
        c.setText(u"RMittendick"_s, u"2,2"_s);
        c.setText(u"RRanddicke"_s, u"4"_s);
        c.setText(u"LGlasC"_s, u"200001"_s);
        c.setText(u"LDurchm"_s, u"70"_s);
        c.setText(u"LSphaere"_s, u"+2.5"_s);
        c.setText(u"LZylinder"_s, u"-0,75"_s);
        c.setText(u"LAchse"_s, u"95"_s);
        c.setText(u"LAddition"_s, u"2,00"_s);
        c.setText(u"LMittendick"_s, u"0"_s);
        c.setText(u"LRanddicke"_s, u"3,5"_s);
        c.setItems(u"CBBaseR"_s, {u"old"_s});
        c.setItems(u"CBBaseL"_s, {u"old"_s});
    }
    void TearDown() override
    {
        // These values belong to the whole program and not to the fixture, so they would otherwise
        // reach the tests that run later.
        Init::CalcServiceUrls.clear();
        Init::ServiceTimeout = 0;
    }

    // Expects exactly one request since the simulator started or was last cleared. Without one it
    // returns an empty document, so the caller's comparisons fail instead of reading past the
    // list.
    QDomDocument received()
    {
        const QList<SimRequest> requests = sim.soapRequests(u"GetBaseCurveList"_s);
        EXPECT_EQ(requests.size(), 1);
        QDomDocument document;
        if (!requests.isEmpty())
            document.setContent(HexToText(requests[0].param(u"XMLRequest"_s)));
        return document;
    }
};

// Follows a path such as "rxData/cylinder/power" one child element at a time. A missing step gives
// a null element, whose text is empty, so an absent element and an empty one look the same here.
QString text(const QDomElement &lens, const QString &path)
{
    QDomElement e = lens;
    for (const QString &name : path.split(u'/'))
        e = e.firstChildElement(name);
    return e.text();
}

// Lists direct children only, in document order, so comparing the result also checks the order of
// the elements and that none is there without need.
QStringList childNames(const QDomElement &e)
{
    QStringList names;
    for (QDomElement c = e.firstChildElement(); !c.isNull(); c = c.nextSiblingElement())
        names.append(c.tagName());
    return names;
}

// A missing or empty KundenID asks with the default "0", never with no password.
TEST_F(BaseCurvesTest, AnEmptyCustomerPasswordAsksWithTheDefault)
{
    sim.setAnswer(u"GetBaseCurveList"_s, u"<x/>"_s);
    for (const char *stored : {"missing", "", " "}) {
        SCOPED_TRACE(stored);
        // Without this the requests of the earlier rounds would be counted too, and the size check
        // below would fail from the second round on.
        sim.clearRequests();
        // The string_view makes this a comparison of the characters; comparing the two pointers
        // would prove nothing. "missing" stands for a deleted key and is not itself stored.
        if (std::string_view(stored) == "missing")
            h.ini->DeleteKey(u"NORVA"_s, u"KundenID"_s);
        else
            h.setIni(u"NORVA"_s, u"KundenID"_s, QString::fromLatin1(stored));
        h.c().operatorEvent(ControlStore::Event::Enter, u"CBBaseL"_s);
        const QList<SimRequest> requests = sim.soapRequests(u"GetBaseCurveList"_s);
        ASSERT_EQ(requests.size(), 1);
        EXPECT_EQ(requests[0].param(u"password"_s), u"0"_s);
    }
}

TEST_F(BaseCurvesTest, TheRequestCarriesBothEyesInTheServicesForm)
{
    sim.setAnswer(u"GetBaseCurveList"_s, u"<x/>"_s);
    h.c().operatorEvent(ControlStore::Event::Enter, u"CBBaseL"_s);
    // value(0) gives an empty request when none was sent, so the checks below fail without a
    // crash.
    const SimRequest request = sim.soapRequests(u"GetBaseCurveList"_s).value(0);
    EXPECT_EQ(request.param(u"manufacturer"_s), u"VEJK"_s);
    EXPECT_EQ(request.param(u"customerid"_s), u"4711"_s);
    EXPECT_EQ(request.param(u"password"_s), u"geheim"_s);

    const QDomDocument document = received();
    const QDomElement root = document.documentElement();
    EXPECT_EQ(root.tagName(), u"TQBaseCurveListRequest"_s);
    const QDomElement right = root.firstChildElement(u"lens"_s);
    const QDomElement left = right.nextSiblingElement(u"lens"_s);
    EXPECT_EQ(right.attribute(u"side"_s), u"RIGHT"_s);
    EXPECT_EQ(left.attribute(u"side"_s), u"LEFT"_s);
    EXPECT_EQ(childNames(right), (QStringList{u"commercialCode"_s, u"rxData"_s, u"geometry"_s, u"thickness"_s}));
    EXPECT_EQ(childNames(right.firstChildElement(u"rxData"_s)), QStringList{u"sphere"_s}) << "no cylinder, no addition";
    EXPECT_EQ(text(right, u"commercialCode"_s), u"100001"_s);
    // Powers and thicknesses are sent with a decimal point and two places, padded to six
    // characters: "-1,25" becomes " -1.25" and "+2.5" becomes "  2.50". Diameter and axis go out
    // as they were entered.
    EXPECT_EQ(text(right, u"rxData/sphere"_s), u" -1.25"_s);
    EXPECT_EQ(text(right, u"geometry/diameter/physical"_s), u"65"_s);
    EXPECT_EQ(right.firstChildElement(u"thickness"_s).attribute(u"reference"_s), u"CENTER"_s) << "centre wins";
    EXPECT_EQ(text(right, u"thickness"_s), u"  2.20"_s);

    EXPECT_EQ(childNames(left.firstChildElement(u"rxData"_s)),
              (QStringList{u"sphere"_s, u"cylinder"_s, u"addition"_s}));
    EXPECT_EQ(text(left, u"rxData/sphere"_s), u"  2.50"_s);
    EXPECT_EQ(text(left, u"rxData/cylinder/power"_s), u" -0.75"_s);
    EXPECT_EQ(text(left, u"rxData/cylinder/base"_s), u"95"_s);
    EXPECT_EQ(text(left, u"rxData/addition"_s), u"  2.00"_s);
    // The left centre thickness is 0, which counts as not given, so the edge thickness of 3,5 is
    // sent instead.
    EXPECT_EQ(left.firstChildElement(u"thickness"_s).attribute(u"reference"_s), u"EDGE"_s);
    EXPECT_EQ(text(left, u"thickness"_s), u"  3.50"_s);
}

TEST_F(BaseCurvesTest, AnAnswerFillsBothLists)
{
    // The left lens comes first in the answer, so the lists can only be right if the lenses are
    // matched by their side attribute. Each list takes minimal, current and maximal in that order
    // and loses its old entry.
    sim.setAnswer(u"GetBaseCurveList"_s,
                  u"<answer><result><lens side=\"LEFT\"><base><minimal>2</minimal><current>4</current>"
                  u"<maximal>6</maximal></base></lens><lens side=\"RIGHT\"><base><minimal>1</minimal>"
                  u"<current>3</current><maximal>5</maximal></base></lens></result></answer>"_s);
    h.entry->baseCurves().CBBaseChange();
    EXPECT_EQ(h.c().items(u"CBBaseR"_s), (QStringList{u"1"_s, u"3"_s, u"5"_s}));
    EXPECT_EQ(h.c().items(u"CBBaseL"_s), (QStringList{u"2"_s, u"4"_s, u"6"_s}));
}

TEST_F(BaseCurvesTest, NoRequestWithoutCodeAndDiameter)
{
    // Both lens codes stay filled in, so the empty diameters alone must hold the request back.
    h.c().setText(u"RDurchm"_s, {});
    h.c().setText(u"LDurchm"_s, {});
    h.entry->baseCurves().CBBaseChange();
    EXPECT_TRUE(sim.soapRequests(u"GetBaseCurveList"_s).isEmpty());
    EXPECT_EQ(h.c().items(u"CBBaseR"_s), QStringList{u"old"_s});
}

// Whatever goes wrong, the lists stay as they were and nobody is asked. A
// stalled answer ends with the transport's receive time-out (its own base
// plus ten times the service time-out).
TEST_F(BaseCurvesTest, FailuresLeaveTheListsAsTheyWere)
{
    const std::pair<QString, QString> behaviours[] = {
        {u"refuse"_s, {}}, {u"stall"_s, {}}, {u"fault Server busy"_s, {}}, {u"garbage"_s, {}}};
    for (const auto &[behaviour, unused] : behaviours) {
        SCOPED_TRACE(behaviour.toStdString());
        sim.setBehaviour(u"ITQCalcService.GetBaseCurveList"_s, behaviour);
        h.entry->baseCurves().CBBaseChange();
        EXPECT_EQ(h.c().items(u"CBBaseR"_s), QStringList{u"old"_s});
        EXPECT_EQ(h.c().items(u"CBBaseL"_s), QStringList{u"old"_s});
    }
    // Takes the last failure off again; otherwise the answers set below would not be what the
    // order entry receives.
    sim.setBehaviour(u"ITQCalcService.GetBaseCurveList"_s, {});
    // In turn: no XML, a document type with an entity, an unknown side, a lens without base
    // curves, and a body of 10485760 characters, which with its tags is 7 more.
    const QString answers[] = {
        u"not xml at all"_s,
        u"<!DOCTYPE a [<!ENTITY x \"5\">]><a><lens side=\"RIGHT\"><base><minimal>&x;</minimal></base></lens></a>"_s,
        u"<a><lens side=\"up\"/></a>"_s,
        u"<a><lens side=\"RIGHT\"/></a>"_s,
        u"<a>"_s + QString(10 * 1024 * 1024, u'x') + u"</a>"_s,
    };
    for (const QString &answer : answers) {
        // Cut to 40 characters so that the huge answer does not fill the test output.
        SCOPED_TRACE(answer.left(40).toStdString());
        sim.setAnswer(u"GetBaseCurveList"_s, answer);
        h.entry->baseCurves().CBBaseChange();
        EXPECT_EQ(h.c().items(u"CBBaseR"_s), QStringList{u"old"_s});
    }
    // Checked once at the end, so it covers the failures of both loops.
    EXPECT_TRUE(h.box.shown().isEmpty());
}

} // namespace
