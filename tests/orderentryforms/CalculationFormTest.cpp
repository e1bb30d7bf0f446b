/*
 * Drives the order entry's calculation through the built control library and a simulated supplier
 * service, from the order's fields over the request sent to the labels filled from the answer. The
 * library is found through a registry file named by an environment variable, so a test sets that
 * variable before it builds a form or a set of controls. With the library registered, the tests
 * follow a new order, a stored order and a control made late; with it unregistered or unloadable,
 * they check that the form still opens and gives the reason. The environment and the calculation
 * host settings are process-wide and are put back afterwards.
 */
#include "CalcAndTraceSites.h"
#include "CalcControls.h"
#include "CalcResultFixture.h"
#include "CalculationPage.h"
#include "ComLoader.h"
#include "DataHelpers.h"
#include "FormInventory.h"
#include "FormSetup.h"
#include "GuiTestSupport.h"
#include "Init.h"
#include "NewOrder.h"
#include "OrderEntryHarness.h"
#include "SiteCalcControls.h"
#include "StoredOrderRows.h"
#include "SupplierSim.h"
#include "TEingabemaske.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDomDocument>
#include <QLabel>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

using namespace Qt::StringLiterals;
using StoredOrderRows::PlainLensOrder;
using StoredOrderRows::With;

namespace {

// The built control library registered in a registry file of the test's own.
class CalculationWithControls : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_previous = qgetenv("ZK4_COM_REGISTRY");
        // This has to come before registerServer, which otherwise would write its entry into
        // whatever registry the surrounding environment names.
        qputenv("ZK4_COM_REGISTRY", registry().toLocal8Bit());
        com::ComLoader::Library lib;
        ASSERT_EQ(com::ComLoader::loadLibrary(QString::fromLocal8Bit(ZK_CALCANDTRACE_LIBRARY), &lib), com::S_OK);
        ASSERT_EQ(lib.registerServer(), com::S_OK);
        // The tests overwrite both host settings, and they are globals shared with the other tests
        // of the process, so TearDown needs these copies.
        m_urls = Init::CalcServiceUrls;
        m_index = Init::CalcServiceIndex;
    }
    void TearDown() override
    {
        // qgetenv gives a null array for a variable that was not set and an empty one for a
        // variable set to nothing. Writing the null value back would leave the variable set but
        // empty, so the unset case is handled apart.
        if (m_previous.isNull())
            qunsetenv("ZK4_COM_REGISTRY");
        else
            qputenv("ZK4_COM_REGISTRY", m_previous);
        Init::CalcServiceUrls = m_urls;
        Init::CalcServiceIndex = m_index;
    }
    QString registry() const { return m_dir.filePath(u"com-registry.ini"_s); }

    QTemporaryDir m_dir;

private:
    QByteArray m_previous;
    QStringList m_urls;
    int m_index = 1;
};

// Fills both eyes with values that differ from side to side, so swapped sides would show up in the
// request. The prism codes differ too: index 0 on the right sends 1.5 at 270 as a prism, while
// index 1 on the left sends 2.5 at 180 as a decentration. The texts go in as an operator would
// type them, with no trailing zeros.
void fillOrder(ControlStore &c)
{
    c.setIndex(u"RP1_Code"_s, 0);
    c.setIndex(u"LP1_Code"_s, 1);
    for (const auto &[name, text] :
         {std::pair{u"RGlasC"_s, u"100001"_s}, {u"LGlasC"_s, u"100002"_s}, {u"RDurchm"_s, u"65"_s},
          {u"LDurchm"_s, u"70"_s}, {u"RSphaere"_s, u"-2.25"_s}, {u"LSphaere"_s, u"-1.5"_s},
          {u"RZylinder"_s, u"-0.75"_s}, {u"RAchse"_s, u"90"_s}, {u"RP1_Wert"_s, u"1.5"_s},
          {u"RP1_Achse"_s, u"270"_s}, {u"LP1_Wert"_s, u"2.5"_s}, {u"LP1_Achse"_s, u"180"_s},
          {u"RKurve"_s, u"4.25"_s}, {u"FRPD_R"_s, u"32.5"_s}, {u"FRH_R"_s, u"22"_s}, {u"FRPD_L"_s, u"31"_s},
          {u"FRH_L"_s, u"21.5"_s}, {u"RZuC1"_s, u"HMC"_s}, {u"LZuC3"_s, u"UV"_s}, {u"DP1_R_X"_s, u"20"_s},
          {u"DP1_R_Y"_s, u"3"_s}, {u"DP1_R_DM"_s, u"1.4"_s}})
        c.setText(name, text);
}

// Follows the first child of each name down a path such as rxData/cylinder/power. A step that is
// not there gives a null element, whose children and text are empty again, so a missing path and
// an empty element both return an empty string.
QString element(const QDomElement &lens, const QString &path)
{
    QDomElement e = lens;
    for (const QString &step : path.split(u'/'))
        e = e.firstChildElement(step);
    return e.text();
}

} // namespace

// The writes the recording fake sees reach the real control, and the
// request the control sends carries them.
TEST_F(CalculationWithControls, TheLoadReachesTheRealControlAndItsRequest)
{
    SupplierSim sim;
    ASSERT_TRUE(sim.isRunning());
    OrderEntryHarness h;
    // The index selects one entry of this list, so with entry 1 filled and the others empty a call
    // that took the wrong entry would not reach the simulator.
    Init::CalcServiceUrls = QStringList(11, QString());
    Init::CalcServiceUrls[1] = sim.wsdlUrl();
    Init::CalcServiceIndex = 1;
    h.setIni(u"NORVA"_s, u"KundenNr"_s, u"4711"_s);
    h.setIni(u"NORVA"_s, u"KundenID"_s, u"abcd"_s);
    h.openNew();
    fillOrder(h.c());
    h.entry->calculation().SetCalcData();
    const CalcControlsStandIn &fake = *h.entry->calcStandIn();

    SiteCalcControls sites(registry());
    ASSERT_TRUE(sites.unavailableReason().isEmpty()) << sites.unavailableReason().toStdString();
    OrderEntryContext context = h.makeContext();
    // The second order entry gets the same fields but writes into the real controls. The context
    // has to carry them before the entry is built from it.
    context.calc = &sites;
    OrderEntry entry(context);
    entry.setup().FormShow();
    fillOrder(entry.controls());
    entry.calculation().SetCalcData();
    int compared = 0;
    for (const QString &call : fake.calls()) {
        if (!call.startsWith(u"put(0,"_s))
            continue;
        // A recorded call starts like put(0,283, so the field after the first comma is the
        // property number, here 283. Writes to the other two controls are passed over.
        const int dispid = call.section(u',', 1, 1).toInt();
        const QVariant value = fake.property(0, dispid);
        // The real control may hand a value back in another variant type. Numbers are compared as
        // doubles within rounding, the rest by their text.
        if (value.typeId() == QMetaType::Double)
            EXPECT_DOUBLE_EQ(sites.property(0, dispid).toDouble(), value.toDouble()) << dispid;
        else
            EXPECT_EQ(sites.property(0, dispid).toString(), value.toString()) << dispid;
        ++compared;
    }
    // Guards the loop itself: if the record's format changed and no call matched the prefix, the
    // comparisons above would pass without having compared anything.
    EXPECT_GT(compared, 60);

    sim.setAnswer(u"GetCalculation2"_s, CalcResultXml(2.1, 1.9));
    sites.Calculate(0);
    const QList<SimRequest> calls = sim.soapRequests(u"GetCalculation2"_s);
    ASSERT_EQ(calls.size(), 1);
    EXPECT_EQ(calls[0].param(u"manufacturer"_s), u"VEJK"_s);
    EXPECT_EQ(calls[0].param(u"customerid"_s), u"4711"_s);
    EXPECT_EQ(calls[0].param(u"password"_s), u"abcd"_s);
    QDomDocument request;
    // The request travels as hex text inside the SOAP parameter and has to be turned back before
    // it can be parsed.
    ASSERT_TRUE(request.setContent(HexToText(calls[0].param(u"XMLRequest"_s))));
    // The lenses are found by position, right before left, and the side attributes are asserted
    // before any value is read. A changed order then stops the test here instead of giving a row
    // of misleading differences.
    QDomElement right = request.documentElement().firstChildElement(u"lens"_s);
    QDomElement left = right.nextSiblingElement(u"lens"_s);
    ASSERT_EQ(right.attribute(u"side"_s), u"RIGHT"_s);
    ASSERT_EQ(left.attribute(u"side"_s), u"LEFT"_s);
    EXPECT_EQ(element(right, u"commercialCode"_s), u"100001"_s);
    EXPECT_EQ(element(right, u"rxData/sphere"_s), u"-2.25"_s);
    EXPECT_EQ(element(right, u"rxData/cylinder/power"_s), u"-0.75"_s);
    // Powers and distances are sent with two decimals, so the typed 1.5 becomes 1.50 and 32.5
    // becomes 32.50, while base and diameter stay whole numbers.
    EXPECT_EQ(element(right, u"rxData/prism/power"_s), u"1.50"_s);
    EXPECT_EQ(element(right, u"rxData/prism/base"_s), u"270"_s);
    EXPECT_EQ(element(right, u"geometry/diameter/physical"_s), u"65"_s);
    EXPECT_EQ(element(right, u"optionslist/opcode"_s), u"HMC"_s);
    EXPECT_EQ(element(right, u"pd"_s), u"32.50"_s);
    EXPECT_EQ(element(left, u"commercialCode"_s), u"100002"_s);
    EXPECT_EQ(element(left, u"geometry/decentration/length"_s), u"2.50"_s);
    EXPECT_EQ(element(left, u"geometry/decentration/direction"_s), u"180"_s);
    EXPECT_TRUE(element(left, u"rxData/prism"_s).isEmpty()) << "no prism from the decentration side";
    EXPECT_EQ(element(left, u"optionslist/opcode"_s), u"UV"_s);

    entry.calculation().DisplayCalcresults();
    EXPECT_EQ(entry.controls().text(u"LB_R_MD0"_s), u"2.10 mm"_s);
    // The angle is padded to three places, so 5 degrees stands behind two extra blanks where 180
    // would fill the space.
    EXPECT_EQ(entry.controls().text(u"LB_L_RDMAX0"_s), u"4.20 mm /   5 °"_s);
    EXPECT_EQ(entry.controls().text(u"LB_R_MESSAGE0"_s), u"Hinweis RIGHT"_s);
}

// A stored order with both result columns, opened by the list's edit
// action: both results drawn by the real controls, the labels filled; a
// picture of the page for a reader.
TEST_F(CalculationWithControls, AStoredOrderShowsBothResultsOnTheCalculationPage)
{
    OrderEntryHarness h;
    h.catalogue.addOrder(With(PlainLensOrder(),
                              {{u"CALCRESULTXML0"_s, CalcResultXml(2.1, 1.9)}, {u"CALCRESULTXML1"_s, CalcResultXml(1.8, 1.6)}}));
    TEingabemaske form(h.makeContext());
    ASSERT_EQ(form.entry().calcStandIn(), nullptr);
    OrderEntryState &s = form.entry().state();
    s.QAuftrag.auftnr = 501;
    s.QAuftrag.open(*h.catalogue.orders);
    bool shown = false;
    // StartEdit blocks in the modal dialog, so the checks are handed over beforehand and run once
    // the form is up. The flag proves that they ran, since a callback that was never called would
    // fail nothing.
    whenModal(&form, [&] {
        shown = true;
        ControlStore &c = form.entry().controls();
        c.setActivePage(FormInventory::Pager, FormInventory::PGCalculation);
        // Lets the page change take effect, so that the page is really on screen before its
        // controls and labels are looked at.
        QApplication::processEvents();
        EXPECT_EQ(c.text(u"LB_R_MD0"_s), u"2.10 mm"_s);
        EXPECT_EQ(c.text(u"LB_L_MD0"_s), u"1.90 mm"_s);
        EXPECT_EQ(c.text(u"LB_R_MD1"_s), u"1.80 mm"_s);
        EXPECT_EQ(c.text(u"LB_R_RDMIN1"_s), u"1.10 mm / 180 °"_s);
        // Reads the label widget itself, beside the control store used above, to show that the
        // text also arrived on the form.
        EXPECT_EQ(qobject_cast<QLabel *>(form.control(u"LB_L_MD1"_s))->text(), u"1.60 mm"_s);
        EXPECT_FALSE(form.entry().calc().CalcXML(0).isEmpty());
        EXPECT_FALSE(form.entry().calc().CalcXML(1).isEmpty());
        auto *first = form.control(u"TQVCalc1"_s)->findChild<calcandtrace::TQVCalcSite *>();
        ASSERT_NE(first, nullptr);
        EXPECT_TRUE(first->hasControl());
        EXPECT_TRUE(first->isVisible());
        const QString path
            = artifactPath(u"orderentry-calculation-page%1.png"_s.arg(qEnvironmentVariable("ZK_SCREENSHOT_SUFFIX")));
        EXPECT_TRUE(form.grab().toImage().save(path)) << path.toStdString();
        // the whole page, the options under the results included
        const QString page = artifactPath(
            u"orderentry-calculation-page-whole%1.png"_s.arg(qEnvironmentVariable("ZK_SCREENSHOT_SUFFIX")));
        EXPECT_TRUE(form.control(FormInventory::PGCalculation)->grab().toImage().save(page)) << page.toStdString();
        // Ends the modal loop; without it StartEdit would not return. The rejection is no failure
        // of StartEdit, which is still expected to give true.
        form.done(QDialog::Rejected);
    });
    EXPECT_TRUE(form.StartEdit());
    EXPECT_TRUE(shown);
    EXPECT_TRUE(h.box.shown().isEmpty()) << h.box.shown().value(0).text.toStdString();
}

// Without the library the page says so and the form loads on.
TEST(CalculationWithoutControls, ThePageSaysSoAndTheFormWorksOn)
{
    const QByteArray previous = qgetenv("ZK4_COM_REGISTRY");
    QTemporaryDir empty;
    // The folder is new and empty, so the named registry file does not exist and the control's
    // class is not registered at all.
    qputenv("ZK4_COM_REGISTRY", empty.filePath(u"none.ini"_s).toLocal8Bit());
    {
        // The inner block destroys the form and the harness while the variable still names the
        // missing registry, before the old value is put back.
        OrderEntryHarness h;
        h.catalogue.addOrder(With(PlainLensOrder(), {{u"CALCRESULTXML0"_s, CalcResultXml(2.1, 1.9)}}));
        TEingabemaske form(h.makeContext());
        EXPECT_FALSE(form.entry().calc().unavailableReason().isEmpty());
        QList<QLabel *> notes = form.control(u"TQVCalc1"_s)->findChildren<QLabel *>();
        ASSERT_EQ(notes.size(), 1);
        EXPECT_TRUE(notes[0]->text().startsWith(u"Die Berechnung ist nicht verfügbar"_s));
        form.entry().state().QAuftrag.auftnr = 501;
        form.entry().state().QAuftrag.open(*h.catalogue.orders);
        whenModal(&form, [&] { form.done(QDialog::Rejected); });
        EXPECT_TRUE(form.StartEdit());
        EXPECT_TRUE(h.box.shown().isEmpty());
    }
    qputenv("ZK4_COM_REGISTRY", previous);
}

// "Berechnen" in the form with the real controls: the uncut lens, the
// optimised one (it holds an earlier result) and the alternative product
// each asked of the service, their labels filled; while the run goes on the
// button is disabled and the form stays open.
TEST_F(CalculationWithControls, BerechnenAsksTheServiceForTheThreeVariants)
{
    SupplierSim sim;
    ASSERT_TRUE(sim.isRunning());
    Init::CalcServiceUrls = QStringList(11, QString());
    Init::CalcServiceUrls[1] = sim.wsdlUrl();
    Init::CalcServiceIndex = 1;
    OrderEntryHarness h;
    TEingabemaske form(h.makeContext());
    ASSERT_EQ(form.entry().calcStandIn(), nullptr);
    OrderEntry &entry = form.entry();
    ControlStore &c = entry.controls();
    // a new order, as the tool bar opens it
    entry.newOrder().prepare(false, false);
    form.show();
    ASSERT_TRUE(waitShownOnScreen(&form));
    fillOrder(c);
    // An earlier result in control 1 is what makes the second request go out as optimised; the
    // expected flags below are false, true, false.
    entry.calc().setCalcXML(1, CalcResultXml(1.0, 1.0));
    // The text before the tab is what the box shows, the part behind it is the lens code. The
    // third request has to carry this 100002 and the diameter 70 from the boxes below, in place of
    // the order's own 100001 and 65.
    c.setItems(u"CB_R_PROD"_s, {u"Einstärken 1.6 Mineral\t100002"_s});
    c.setText(u"CB_R_PROD"_s, u"Einstärken 1.6 Mineral"_s);
    c.setIndex(u"CB_R_PROD"_s, 0);
    c.setText(u"CB_R_DM"_s, u"70"_s);
    c.setText(u"CB_L_DM"_s, u"70"_s);
    sim.setAnswer(u"GetCalculation2"_s, CalcResultXml(2.1, 1.9));

    // The starting values are the ones that fail the checks, so a timer that never fired cannot
    // look like a pass.
    bool during = false, closed = true, enabled = true;
    // A timer of zero waits for the next turn of an event loop. It is set before the blocking
    // click, so it can fire inside the run only if the calculation keeps processing events.
    QTimer::singleShot(0, &form, [&] {
        during = entry.calculation().calculating();
        enabled = form.control(u"CalculateIt"_s)->isEnabled();
        closed = form.close();
    });
    // Returns when the whole run is over, which is why the button can be expected enabled again
    // straight after it.
    entry.calculation().CalculateItClick();
    EXPECT_TRUE(during);
    EXPECT_FALSE(enabled);
    EXPECT_FALSE(closed);
    EXPECT_TRUE(form.isVisible());
    EXPECT_TRUE(form.control(u"CalculateIt"_s)->isEnabled());

    const QList<SimRequest> calls = sim.soapRequests(u"GetCalculation2"_s);
    ASSERT_EQ(calls.size(), 3);
    QStringList optimised, codes, diameters;
    for (const SimRequest &call : calls) {
        QDomDocument request;
        ASSERT_TRUE(request.setContent(HexToText(call.param(u"XMLRequest"_s))));
        const QDomElement right = request.documentElement().firstChildElement(u"lens"_s);
        optimised.append(element(right, u"optimized"_s));
        codes.append(element(right, u"commercialCode"_s));
        diameters.append(element(right, u"geometry/diameter/physical"_s));
    }
    EXPECT_EQ(optimised, (QStringList{u"false"_s, u"true"_s, u"false"_s}));
    EXPECT_EQ(codes, (QStringList{u"100001"_s, u"100001"_s, u"100002"_s}));
    EXPECT_EQ(diameters.value(2), u"70"_s);
    for (const QString &digit : {u"0"_s, u"1"_s, u"2"_s}) {
        EXPECT_EQ(c.text(u"LB_R_MD"_s + digit), u"2.10 mm"_s) << digit.toStdString();
        EXPECT_EQ(c.text(u"LB_L_MD"_s + digit), u"1.90 mm"_s) << digit.toStdString();
    }
    EXPECT_EQ(c.index(u"AdvPB"_s), 100);
    EXPECT_TRUE(h.box.shown().isEmpty()) << h.box.shown().value(0).text.toStdString();
    c.setActivePage(FormInventory::Pager, FormInventory::PGCalculation);
    QApplication::processEvents();
    EXPECT_TRUE(saveScreenshot(&form, artifactPath(u"orderentry-calculation-three-variants%1.png"_s.arg(
                                          qEnvironmentVariable("ZK_SCREENSHOT_SUFFIX")))));

    // a service that faults: each variant is told and cleared, the labels
    // keep the reset texts
    sim.setBehaviour(u"ITQCalcService.GetCalculation2"_s, u"fault down"_s);
    entry.calculation().CalculateItClick();
    QStringList told;
    for (const FakeMessageBox::Shown &box : h.box.shown())
        told.append(box.text);
    // The list of boxes was still empty after the first run, so these three texts, one for each
    // variant in order, come from the failed run alone.
    EXPECT_EQ(told, (QStringList{h.tr(u"INPUT_ERR43"_s), h.tr(u"INPUT_ERR44"_s), h.tr(u"INPUT_ERR45"_s)}));
    for (int member = 0; member < 3; ++member)
        EXPECT_TRUE(entry.calc().CalcXML(member).isEmpty()) << member;
    EXPECT_EQ(c.text(u"LB_R_MD1"_s), h.tr(u"INPUT_LBL091"_s));
    EXPECT_EQ(c.text(u"LB_L_ERROR2"_s), h.tr(u"INPUT_LBL094"_s));
    form.close();
}

namespace {

// The writes the order entry makes into a calculation control before its
// page is shown, in an order whose effect shows: the clearing empties the
// shape written before it and leaves the boxing written after it.
void writeBeforeThePage(CalcControls &calc, int control)
{
    // Control properties are addressed by number. The shape is written before the clearing and has
    // to be gone at the end, which would not be so if the writes were replayed in another order.
    calc.setProperty(control, 257, u"<items><item r=\"25\" a=\"0\"/></items>"_s); // right DigiShape
    calc.setProperty(control, 283, 48.0);                                         // BoxingA
    calc.ClearCalculation(control);
    // The same property was set to 48 before the clearing. Reading 50.5 later shows that the last
    // write won.
    calc.setProperty(control, 283, 50.5);
    calc.setProperty(control, 228, u"http://127.0.0.1:1/wsdl"_s); // CalcURL
    calc.setLanguageId(control, u"EN"_s);
    calc.setElliptical(control, 1);
    calc.setProperty(control, 232, 2.5);   // Zoom
    calc.setProperty(control, 238, -2.25); // right sphere
    calc.SetDrillhole(control, u"R"_s, 1, 20.0, 3.0, 1.4, 0.0, 0.0);
    calc.setCalcXML(control, CalcResultXml(2.1, 1.9));
    // Comes after setCalcXML because the drawing needs the result in place.
    calc.DrawCalc(control);
}

} // namespace

// A control made when first needed ends as one made at once and written the
// same: every value read back, the result included.
TEST_F(CalculationWithControls, AControlMadeLateHoldsWhatWasWrittenBeforeInItsOrder)
{
    SiteCalcControls early(registry());
    // Asking for the reason is what makes this control at once, as the next check shows. The late
    // set is not asked, so it stays without a control until a value is read.
    ASSERT_TRUE(early.unavailableReason().isEmpty()) << early.unavailableReason().toStdString();
    ASSERT_TRUE(early.made(0));
    // Declared before the late set because locals are destroyed in reverse order, so the set goes
    // first and the frame after it.
    QWidget frame; // a page's frame; it outlives the sites as the form's widgets do
    SiteCalcControls late(registry());
    writeBeforeThePage(early, 0);
    writeBeforeThePage(late, 0);
    EXPECT_FALSE(late.made(0)) << "writes alone make no control";

    struct Read
    {
        const char *name;
        int dispid;
    };
    const Read reads[] = {{"right DigiShape", 257}, {"BoxingA", 283}, {"CalcURL", 228}, {"LanguageId", 379},
                          {"Zoom", 232},            {"right sphere", 238}, {"Elliptical", 280}, {"right MD", 287}};
    for (const Read &r : reads) {
        SCOPED_TRACE(r.name);
        // The first pass through this line makes the late control and replays the writes kept for
        // it. The right MD was never written as a property: it comes out of the result XML, so it
        // also shows that the result was taken in.
        EXPECT_EQ(late.property(0, r.dispid), early.property(0, r.dispid));
    }
    EXPECT_TRUE(late.made(0)) << "a read makes the control";
    EXPECT_TRUE(late.property(0, 257).toString().isEmpty()) << "the clearing came after the shape";
    EXPECT_DOUBLE_EQ(late.property(0, 283).toDouble(), 50.5);
    EXPECT_EQ(late.CalcXML(0), early.CalcXML(0));
    EXPECT_FALSE(late.CalcXML(0).isEmpty());
    EXPECT_EQ(late.Elliptical(0), 1);
    EXPECT_FALSE(late.made(1)) << "each control is made for itself";

    // the page's frame makes its control and holds it
    late.setLanguageId(1, u"EN"_s);
    // The language was written while control 1 did not exist yet. Placing it makes the control as
    // a child of the frame and hands the kept write on to it.
    late.placeInto(1, &frame);
    EXPECT_TRUE(late.made(1));
    EXPECT_EQ(frame.findChild<calcandtrace::TQVCalcSite *>(), late.site(1));
    EXPECT_EQ(late.site(1)->LanguageId(), u"EN"_s);

    // a form opened again and again without the page keeps no long list:
    // repeats change nothing, and many writes make the control
    SiteCalcControls opened(registry());
    for (int i = 0; i < 500; ++i) {
        opened.ClearCalculation(2);
        opened.ClearCalculation(2);
    }
    // A thousand equal clearings have been kept without making the control, so repeats do not add
    // up towards the limit.
    EXPECT_FALSE(opened.made(2));
    // Here each write carries a new value. Somewhere within these 100 the control has to be made;
    // the test does not fix the exact number, just that the last value, 100, is the one that
    // remains.
    for (int i = 1; i <= 100; ++i)
        opened.setProperty(2, 232, double(i));
    EXPECT_TRUE(opened.made(2));
    EXPECT_DOUBLE_EQ(opened.property(2, 232).toDouble(), 100.0);
}

// A library that cannot be loaded when the control is first needed: the
// form was made without it, its page says why, a calculation fails with the
// reason, and the form goes on.
TEST(CalculationWithoutControls, AMissingLibraryIsReportedWhereTheControlIsFirstNeeded)
{
    const QByteArray previous = qgetenv("ZK4_COM_REGISTRY");
    QTemporaryDir dir;
    const QString registry = dir.filePath(u"com-registry.ini"_s);
    // Unlike the test without a registry, the class is registered here, but its entry names a
    // library file that does not exist. The form can therefore be built, and the fault appears
    // when the library is loaded.
    writeFileBytes(registry, (u"[CLSID\\"_s + QString::fromLatin1(calcandtrace::TQVCalcClassId)
                              + u"\\InprocServer32]\n@="_s + dir.filePath(u"libGone.so"_s) + u"\n"_s)
                                 .toUtf8());
    qputenv("ZK4_COM_REGISTRY", registry.toLocal8Bit());
    {
        OrderEntryHarness h;
        h.catalogue.addOrder(With(PlainLensOrder(), {{u"CALCRESULTXML0"_s, CalcResultXml(2.1, 1.9)}}));
        TEingabemaske form(h.makeContext());
        auto &sites = dynamic_cast<SiteCalcControls &>(form.entry().calc());
        EXPECT_FALSE(sites.made(0));
        form.entry().state().QAuftrag.auftnr = 501;
        form.entry().state().QAuftrag.open(*h.catalogue.orders);
        bool shown = false;
        whenModal(&form, [&] {
            shown = true;
            form.entry().controls().setActivePage(FormInventory::Pager, FormInventory::PGCalculation);
            QApplication::processEvents();
            QList<QLabel *> notes = form.control(u"TQVCalc1"_s)->findChildren<QLabel *>();
            ASSERT_EQ(notes.size(), 1);
            EXPECT_TRUE(notes[0]->text().startsWith(u"Die Berechnung ist nicht verfügbar"_s));
            EXPECT_TRUE(notes[0]->text().contains(u"libGone.so"_s)) << notes[0]->text().toStdString();
            try {
                form.entry().calc().Calculate(0);
                // Reached if Calculate returns without throwing, which would hide the missing
                // library from the caller.
                ADD_FAILURE() << "a calculation without its control";
            } catch (const com::ComError &error) {
                EXPECT_TRUE(error.message().contains(u"libGone.so"_s)) << error.message().toStdString();
            }
            // Reading a result has to stay quiet where calculating throws, and gives an empty
            // text.
            EXPECT_TRUE(form.entry().calc().CalcXML(1).isEmpty());
            form.entry().controls().setActivePage(FormInventory::Pager, FormInventory::PGLens);
            QApplication::processEvents();
            EXPECT_TRUE(form.isVisible());
            form.done(QDialog::Rejected);
        });
        EXPECT_TRUE(form.StartEdit());
        EXPECT_TRUE(shown);
        EXPECT_TRUE(h.box.shown().isEmpty()) << h.box.shown().value(0).text.toStdString();
    }
    qputenv("ZK4_COM_REGISTRY", previous);
}
