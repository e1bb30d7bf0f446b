// A new order in the program as an installation runs it: the program folder
// prepared by scripts/prepare-demo (both control libraries copied there and
// registered in its own registry, the service hosts at the supplier
// stand-in), the workstation's tracer at the tracer simulator, every form
// made as CreateForms makes them. The order is traced on the frame page and
// calculated on the calculation page by the real controls.

#include "AppOrderEntryDialogs.h"
#include "CalcAndTraceSites.h"
#include "CalcResultFixture.h"
#include "CalculationPage.h"
#include "DataHelpers.h"
#include "FormInventory.h"
#include "FramePageRouting.h"
#include "Forms.h"
#include "FrameTestShapes.h"
#include "GuiTestSupport.h"
#include "Helpers.h"
#include "MainWindowFixture.h"
#include "SiteCalcControls.h"
#include "SiteTracerControl.h"
#include "SupplierSim.h"
#include "TEingabemaske.h"
#include "TestSupport.h"
#include "TracerAtSimulator.h"
#include "TracerSim.h"

#include <QApplication>
#include <QDomDocument>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QTest>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace {

class NewOrderInTheProgram : public FormsFixture
{
protected:
    void prepareFolder() override
    {
        ASSERT_TRUE(m_supplier.isRunning());
        // the folder's own registry, as prepare-demo writes it
        m_previous = qgetenv("ZK4_COM_REGISTRY");
        qunsetenv("ZK4_COM_REGISTRY");
        // the demo's own ZK4.INI, then the test's settings on top of it
        QFile::remove(path(u"ZK4.INI"_s));
        QProcess prepare;
        prepare.setProcessChannelMode(QProcess::MergedChannels);
        prepare.start(u"bash"_s, {QString::fromLocal8Bit(ZK_PREPARE_DEMO), qEnvironmentVariable("ZK_TEST_BINARY_DIR"),
                                  dir.path(), QString::number(m_supplier.port())});
        ASSERT_TRUE(prepare.waitForFinished(waitCeilingMs(120000)));
        ASSERT_EQ(prepare.exitCode(), 0) << prepare.readAll().toStdString();
        // both libraries registered from the folder, the USB library beside the tracer control
        const QByteArray registry = readFileBytes(path(u"com-registry.ini"_s));
        for (const QString &library : {u"libTQVCalcAndTrace.so"_s, u"libTqvQintra.so"_s}) {
            ASSERT_TRUE(QFile::exists(path(library))) << library.toStdString();
            ASSERT_TRUE(registry.contains(path(library).toUtf8())) << registry.toStdString();
        }
        ASSERT_TRUE(QFile::exists(path(u"libGT3_USB.so"_s)));
        setIni(u"Debug"_s, u"JA"_s);
        setIni(u"SEEKTIMER"_s, u"1"_s);
        storeDemoOrders = false; // prepare-demo has stored them

        PointTracerAtSimulator(m_tracer, dir.path());
        m_supplier.setAnswer(u"GetCalculation2"_s, CalcResultXml(2.1, 1.9));
    }
    void TearDown() override
    {
        FormsFixture::TearDown();
        if (m_previous.isNull())
            qunsetenv("ZK4_COM_REGISTRY");
        else
            qputenv("ZK4_COM_REGISTRY", m_previous);
    }
    static QString shot(const QString &name)
    {
        return artifactPath(name + qEnvironmentVariable("ZK_SCREENSHOT_SUFFIX") + u".png"_s);
    }

    SupplierSim m_supplier;
    TracerSim m_tracer;
    QByteArray m_previous;
};

QString element(const QDomElement &lens, const QString &path)
{
    QDomElement e = lens;
    for (const QString &step : path.split(u'/'))
        e = e.firstChildElement(step);
    return e.text();
}

// What the operator enters: both lens codes, each left as the operator
// leaves the field, the diameter to be chosen by the calculation ("opt")
// and the prescription.
void enterLensesAndPrescription(ControlStore &c)
{
    for (const QString &side : {u"R"_s, u"L"_s}) {
        c.setText(side + u"GlasC"_s, u"EV1500"_s);
        c.operatorEvent(ControlStore::Event::Exit, side + u"GlasC"_s);
        c.setText(side + u"Durchm"_s, u"opt"_s);
    }
    for (const auto &[name, text] : {std::pair{u"RSphaere"_s, u"-2.25"_s}, {u"LSphaere"_s, u"-1.50"_s},
                                     {u"RZylinder"_s, u"-0.75"_s}, {u"RAchse"_s, u"90"_s}}) {
        c.setText(name, text);
        c.operatorEvent(ControlStore::Event::Exit, name);
    }
}

// The frame values the trace does not bring: pupil distances and heights,
// near the box centres so that the demo lens's 65 mm covers the frame.
void enterCentration(ControlStore &c)
{
    for (const auto &[name, text] : {std::pair{u"FRPD_R"_s, u"33.5"_s}, {u"FRPD_L"_s, u"33"_s},
                                     {u"FRH_R"_s, u"20.5"_s}, {u"FRH_L"_s, u"20"_s}}) {
        c.setText(name, text);
        c.operatorEvent(ControlStore::Event::Exit, name);
    }
}

// The alternative product as the operator picks it: the list filled when it
// gets the focus, the product of the other code chosen, then its diameters.
bool chooseAlternative(ControlStore &c, const QString &code)
{
    c.operatorEvent(ControlStore::Event::Enter, u"CB_R_PROD"_s);
    const QStringList items = c.items(u"CB_R_PROD"_s);
    const qsizetype index = items.indexOf(QRegularExpression(u".*\\t"_s + QRegularExpression::escape(code)));
    if (index < 0)
        return false;
    c.setText(u"CB_R_PROD"_s, items[index].section(u'\t', 0, 0));
    c.setIndex(u"CB_R_PROD"_s, int(index));
    c.operatorEvent(ControlStore::Event::Change, u"CB_R_PROD"_s);
    for (const QString &list : {u"CB_R_DM"_s, u"CB_L_DM"_s}) {
        if (c.items(list).isEmpty())
            return false;
        c.setIndex(list, 0);
        c.setText(list, c.items(list).first());
    }
    return true;
}

// The program's order entry holds the real pages and controls only; a new
// order traced from the simulator and calculated by the supplier stand-in,
// each step with its screenshot.
TEST_F(NewOrderInTheProgram, TracedAndCalculatedByTheRealControls)
{
    OrderEntry &entry = Eingabemaske->entry();
    // no stand-in anywhere in the program's order entry
    EXPECT_EQ(entry.calcStandIn(), nullptr);
    EXPECT_EQ(entry.tracerStandIn(), nullptr);
    EXPECT_EQ(entry.dialogsStandIn(), nullptr);
    EXPECT_NE(dynamic_cast<SiteCalcControls *>(&entry.calc()), nullptr);
    EXPECT_NE(dynamic_cast<SiteTracerControl *>(&entry.tracer()), nullptr);
    EXPECT_NE(dynamic_cast<AppOrderEntryDialogs *>(&entry.dialogs()), nullptr);
    ASSERT_NE(entry.frameRouting(), nullptr);
    EXPECT_EQ(&entry.frame(), entry.frameRouting());
    // both libraries found through the folder's registry
    EXPECT_TRUE(entry.calc().unavailableReason().isEmpty()) << entry.calc().unavailableReason().toStdString();
    EXPECT_TRUE(entry.tracer().installed()) << entry.tracer().unavailableReason().toStdString();

    ControlStore &c = entry.controls();
    QImage drawn;
    QString mark, alternativeCode;
    bool alternative = false;
    QMap<QString, QString> labels;
    QList<bool> controlsDrawn;
    whenModal(Eingabemaske, [&] {
        EXPECT_TRUE(waitShownOnScreen(Eingabemaske));
        enterLensesAndPrescription(c);
        alternative = chooseAlternative(c, u"EV1600"_s);

        c.setActivePage(FormInventory::Pager, FormInventory::PGTracing);
        auto *trace = qobject_cast<QPushButton *>(Eingabemaske->control(u"Trace"_s));
        if (!trace) {
            ADD_FAILURE() << "no Trace button";
            Eingabemaske->done(QDialog::Rejected);
            return;
        }
        EXPECT_TRUE(QTest::qWaitFor([&] { return trace->isVisible(); }, waitCeilingMs()));
        trace->click();
        // the tracer speaks once the control has opened its line and waits for it
        EXPECT_TRUE(QTest::qWaitFor([&] { return c.text(u"Memo1"_s).contains(u"( 8 )"_s); }, waitCeilingMs()))
            << c.text(u"Memo1"_s).toStdString();
        TracerSim::makeGoFile(m_tracer.goFile());
        EXPECT_TRUE(QTest::qWaitFor([&] { return entry.state().Fassungsname == u"FromTracer"; }, waitCeilingMs()))
            << c.text(u"Memo1"_s).toStdString() << " / " << box.shown().value(0).text.toStdString();
        mark = entry.state().Fassungsname;
        enterCentration(c);
        QApplication::processEvents();
        if (QGuiApplication::platformName() == u"xcb"_s) {
            // under X the screenshot is what the server shows: the window is wholly on the screen
            EXPECT_TRUE(Eingabemaske->screen()->geometry().contains(Eingabemaske->frameGeometry()));
        }
        drawn = Eingabemaske->control(u"PaintBox1"_s)->grab().toImage().convertToFormat(QImage::Format_RGB32);
        EXPECT_TRUE(saveScreenshot(Eingabemaske, shot(u"program-new-order-traced"_s)));

        c.setActivePage(FormInventory::Pager, FormInventory::PGCalculation);
        QApplication::processEvents();
        auto *calculate = qobject_cast<QPushButton *>(Eingabemaske->control(u"CalculateIt"_s));
        if (!calculate) {
            ADD_FAILURE() << "no Berechnen button";
            Eingabemaske->done(QDialog::Rejected);
            return;
        }
        EXPECT_TRUE(QTest::qWaitFor([&] { return calculate->isVisible(); }, waitCeilingMs()));
        calculate->click();
        EXPECT_TRUE(QTest::qWaitFor([&] { return !entry.calculation().calculating(); }, waitCeilingMs()));
        for (const QString &digit : {u"0"_s, u"1"_s, u"2"_s}) {
            for (const QString &stem : {u"LB_R_MD"_s, u"LB_L_MD"_s, u"LB_R_RDMIN"_s, u"LB_L_RDMAX"_s,
                                        u"LB_R_MESSAGE"_s}) {
                auto *label = qobject_cast<QLabel *>(Eingabemaske->control(stem + digit));
                labels.insert(stem + digit, label ? label->text() : u"<no label>"_s);
            }
        }
        for (const QString &name : {u"TQVCalc1"_s, u"TQVCalc2"_s, u"TQVCalc3"_s}) {
            auto *site = Eingabemaske->control(name)->findChild<calcandtrace::TQVCalcSite *>();
            controlsDrawn.append(site && site->hasControl() && !site->CalcXML().isEmpty());
        }
        EXPECT_TRUE(waitShownOnScreen(Eingabemaske));
        EXPECT_TRUE(saveScreenshot(Eingabemaske, shot(u"program-new-order-calculated"_s)));
        // the whole page, the three variants' results under the drawing included
        EXPECT_TRUE(Eingabemaske->control(FormInventory::PGCalculation)
                        ->grab()
                        .toImage()
                        .save(shot(u"program-new-order-calculated-page"_s)));
        entry.state().Modus = 2; // closes without a question
        Eingabemaske->done(QDialog::Rejected);
    });
    Hauptform->button(u"AdvGlowButton011"_s)->click();

    EXPECT_TRUE(m_tracer.finish()) << m_tracer.errors().toStdString();
    EXPECT_EQ(mark, u"FromTracer"_s);
    EXPECT_GT(PixelsOfColour(drawn, qRgb(0, 255, 0)), 200) << "both outlines of the traced record";
    EXPECT_TRUE(alternative) << c.items(u"CB_R_PROD"_s).join(u" | "_s).toStdString();
    EXPECT_TRUE(box.shown().isEmpty()) << box.shown().value(0).text.toStdString();

    // the uncut lens, the optimised one (the order has a shape) and the
    // alternative product, which differs in its code and diameter only
    const QList<SimRequest> calls = m_supplier.soapRequests(u"GetCalculation2"_s);
    ASSERT_EQ(calls.size(), 3);
    QStringList optimised, codes, leftCodes, diameters, spheres, pds;
    for (const SimRequest &call : calls) {
        EXPECT_EQ(call.param(u"manufacturer"_s), u"VEJK"_s);
        EXPECT_EQ(call.param(u"customerid"_s), u"90004"_s);
        QDomDocument request;
        ASSERT_TRUE(request.setContent(HexToText(call.param(u"XMLRequest"_s))));
        const QDomElement right = request.documentElement().firstChildElement(u"lens"_s);
        const QDomElement left = right.nextSiblingElement(u"lens"_s);
        optimised.append(element(right, u"optimized"_s));
        codes.append(element(right, u"commercialCode"_s));
        leftCodes.append(element(left, u"commercialCode"_s));
        diameters.append(element(right, u"geometry/diameter/physical"_s));
        spheres.append(element(right, u"rxData/sphere"_s));
        pds.append(element(right, u"pd"_s));
    }
    EXPECT_EQ(optimised, (QStringList{u"false"_s, u"true"_s, u"false"_s}));
    EXPECT_EQ(codes, (QStringList{u"EV1500"_s, u"EV1500"_s, u"EV1600"_s}));
    EXPECT_EQ(leftCodes, (QStringList{u"EV1500"_s, u"EV1500"_s, u"EV1600"_s}));
    EXPECT_EQ(diameters, (QStringList{u"65"_s, u"65"_s, u"65"_s}));
    EXPECT_EQ(spheres, (QStringList(3, u"-2.25"_s)));
    EXPECT_EQ(pds, (QStringList(3, u"33.50"_s)));

    // every variant's labels filled from its own control's result
    for (const QString &digit : {u"0"_s, u"1"_s, u"2"_s}) {
        EXPECT_EQ(labels[u"LB_R_MD"_s + digit], u"2.10 mm"_s) << digit.toStdString();
        EXPECT_EQ(labels[u"LB_L_MD"_s + digit], u"1.90 mm"_s) << digit.toStdString();
        EXPECT_EQ(labels[u"LB_R_RDMIN"_s + digit], u"1.10 mm / 180 °"_s) << digit.toStdString();
        EXPECT_EQ(labels[u"LB_L_RDMAX"_s + digit], u"4.20 mm /   5 °"_s) << digit.toStdString();
        EXPECT_EQ(labels[u"LB_R_MESSAGE"_s + digit], u"Hinweis RIGHT"_s) << digit.toStdString();
    }
    EXPECT_EQ(controlsDrawn, (QList<bool>{true, true, true}));
}

} // namespace
