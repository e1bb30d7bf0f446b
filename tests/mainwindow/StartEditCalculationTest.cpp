/*
 * Opens a stored order through the main window's edit action and checks its calculation page with
 * the real controls. SetUp registers the control library in a registry of the test's own before
 * the forms exist. openWithResults then stores two results in an order and opens it in the row
 * source. StartEdit blocks while the form is modal, so the whenModal step is armed first; it runs
 * inside that loop, reads the controls and closes the form.
 */
#include "CalcAndTraceSites.h"
#include "CalcControls.h"
#include "CalcResultFixture.h"
#include "ComLoader.h"
#include "DbConnection.h"
#include "FormInventory.h"
#include "Forms.h"
#include "GuiTestSupport.h"
#include "MainWindowFixture.h"
#include "TEingabemaske.h"
#include "TMoreCalcData.h"
#include "TestSupport.h"

#include <QApplication>
#include <QFontInfo>
#include <QPlainTextEdit>
#include <QAbstractButton>
#include <QSqlQuery>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;

namespace {

// The program's forms with the built control library registered, as an
// installation has it.
class StartEditCalculation : public FormsFixture
{
protected:
    // The order matters: the registry variable has to be set before registerServer writes, and the
    // registration has to be done before the base class makes the forms that look for the
    // controls.
    void SetUp() override
    {
        // A null value means the variable was not set, which differs from an empty one. TearDown
        // uses this to decide between removing the variable and putting the old value back.
        m_previous = qgetenv("ZK4_COM_REGISTRY");
        qputenv("ZK4_COM_REGISTRY", m_registry.filePath(u"com-registry.ini"_s).toLocal8Bit());
        com::ComLoader::Library lib;
        ASSERT_EQ(com::ComLoader::loadLibrary(QString::fromLocal8Bit(ZK_CALCANDTRACE_LIBRARY), &lib), com::S_OK);
        ASSERT_EQ(lib.registerServer(), com::S_OK);
        FormsFixture::SetUp();
    }
    void TearDown() override
    {
        // The forms go first, while the registry they were made with is still the current one.
        FormsFixture::TearDown();
        if (m_previous.isNull())
            qunsetenv("ZK4_COM_REGISTRY");
        else
            qputenv("ZK4_COM_REGISTRY", m_previous);
    }

    // The first plain lens order with the two stored results, ready for the
    // edit action.
    static void openWithResults(const QString &uncut, const QString &optimised)
    {
        // COALESCE turns NULL into a comparable value; without it, an order with a NULL type would
        // drop out of the result. Sorting by number makes the choice the same in every run.
        QSqlQuery query = Hauptform->ASQLite3DB1().exec(
            u"SELECT AUFTNR FROM AUFTRAEGE WHERE COALESCE(ORDERTYP, '') <> 'GOODS' "
            "AND COALESCE(SF6ID, '') = '' AND COALESCE(RRANDDICKE, 0) < 99 ORDER BY AUFTNR"_s);
        // A failed assertion leaves this helper but not the test that called it, which is why the
        // callers wrap it in ASSERT_NO_FATAL_FAILURE.
        ASSERT_TRUE(query.next());
        const int auftnr = query.value(0).toInt();
        Hauptform->ASQLite3DB1().exec(u"UPDATE AUFTRAEGE SET CALCRESULTXML0 = ?, CALCRESULTXML1 = ? WHERE AUFTNR = ?"_s,
                                      {uncut, optimised, auftnr});
        OrderEntryState &s = Eingabemaske->entry().state();
        // The number is set before open, and open comes after the UPDATE, so the row that is read
        // already carries both results.
        s.QAuftrag.auftnr = auftnr;
        s.QAuftrag.open(Hauptform->ASQLite3DB1());
    }

private:
    QTemporaryDir m_registry;
    QByteArray m_previous;
};

// A stored order with both result columns, opened by the main window's
// edit action: the real controls hold and draw both results, the labels
// show them, and the recording stand-in is not in the program at all.
TEST_F(StartEditCalculation, BothStoredResultsAreDrawnByTheRealControls)
{
    // The two results differ in the thickness values, 2.1 and 1.9 against 1.7 and 1.5. A label fed
    // from the wrong column therefore shows a wrong number.
    ASSERT_NO_FATAL_FAILURE(
        openWithResults(CalcResultXml(2.1, 1.9, 0.9, 175, 3.8, 10), CalcResultXml(1.7, 1.5, 0.9, 175, 3.8, 10)));
    ASSERT_EQ(Eingabemaske->entry().calcStandIn(), nullptr);
    // Set inside the step and checked after StartEdit. If the form never opened, the checks in the
    // step would not run at all and the test would pass without this flag.
    bool shown = false;
    whenModal(Eingabemaske, [&] {
        shown = true;
        ControlStore &c = Eingabemaske->entry().controls();
        c.setActivePage(FormInventory::Pager, FormInventory::PGCalculation);
        QApplication::processEvents();
        // Labels ending in 0 show the first result, those ending in 1 the second. The numbers are
        // given two decimals, so 2.1 becomes 2.10.
        EXPECT_EQ(c.text(u"LB_R_MD0"_s), u"2.10 mm"_s);
        EXPECT_EQ(c.text(u"LB_L_MD0"_s), u"1.90 mm"_s);
        EXPECT_EQ(c.text(u"LB_R_MD1"_s), u"1.70 mm"_s);
        EXPECT_EQ(c.text(u"LB_L_RDMAX1"_s), u"3.80 mm /  10 °"_s);
        EXPECT_EQ(c.text(u"LB_R_MESSAGE1"_s), u"Hinweis RIGHT"_s);
        for (const char *name : {"TQVCalc1", "TQVCalc2"}) {
            auto *site = Eingabemaske->control(QString::fromLatin1(name))->findChild<calcandtrace::TQVCalcSite *>();
            ASSERT_NE(site, nullptr) << name;
            EXPECT_TRUE(site->hasControl()) << name;
            EXPECT_FALSE(site->CalcXML().isEmpty()) << name;
        }
        const QString path
            = artifactPath(u"mainwindow-startedit-calculation%1.png"_s.arg(qEnvironmentVariable("ZK_SCREENSHOT_SUFFIX")));
        EXPECT_TRUE(Eingabemaske->grab().toImage().save(path)) << path.toStdString();
        // Ends the modal loop, which lets StartEdit return.
        Eingabemaske->done(QDialog::Rejected);
    });
    Hauptform->StartEdit();
    EXPECT_TRUE(shown);
    EXPECT_TRUE(box.shown().isEmpty()) << box.shown().value(0).text.toStdString();
}

// The detail buttons of the calculation page open the program's detail
// window: one line without a result, the result's lines in a fixed-pitch
// memo with one.
TEST_F(StartEditCalculation, TheDetailButtonsShowTheDetailWindow)
{
    // The second result is left empty on purpose: BTCalc1Details then has nothing to show but its
    // single line, while BTCalc0Details has a full result.
    ASSERT_NO_FATAL_FAILURE(openWithResults(CalcResultXml(2.1, 1.9, 0.9, 175, 3.8, 10), u""_s));
    QStringList without, with;
    bool fixedPitch = false;
    const auto clickButton = [](const QString &name) {
        auto *button = qobject_cast<QAbstractButton *>(Eingabemaske->control(name));
        ASSERT_NE(button, nullptr) << name.toStdString();
        button->click();
    };
    whenModal(Eingabemaske, [&] {
        ControlStore &c = Eingabemaske->entry().controls();
        c.setActivePage(FormInventory::Pager, FormInventory::PGCalculation);
        QApplication::processEvents();
        // The click on a detail button returns after the detail window has closed, so the step
        // that reads and closes the window has to be armed before the click.
        whenModal(MoreCalcData, [&] {
            without = MoreCalcData->Memo1->toPlainText().split(u'\n');
            MoreCalcData->done(QDialog::Accepted);
        });
        clickButton(u"BTCalc1Details"_s);
        whenModal(MoreCalcData, [&] {
            EXPECT_TRUE(waitShownOnScreen(MoreCalcData));
            with = MoreCalcData->Memo1->toPlainText().split(u'\n');
            fixedPitch = QFontInfo(MoreCalcData->Memo1->font()).fixedPitch();
            EXPECT_TRUE(saveScreenshot(MoreCalcData, artifactPath(u"mainwindow-calculation-details%1.png"_s.arg(
                                                         qEnvironmentVariable("ZK_SCREENSHOT_SUFFIX")))));
            MoreCalcData->done(QDialog::Accepted);
        });
        clickButton(u"BTCalc0Details"_s);
        Eingabemaske->done(QDialog::Rejected);
    });
    Hauptform->StartEdit();
    EXPECT_EQ(without, QStringList{Eingabemaske->entry().tr(u"CALCDET_LBL024"_s)});
    ASSERT_EQ(with.size(), 32);
    EXPECT_TRUE(with[0].endsWith(u"( Session Id : 815)"_s)) << with[0].toStdString();
    EXPECT_TRUE(with[7].endsWith(u":  2.10 mm"_s)) << with[7].toStdString();
    EXPECT_TRUE(with[22].endsWith(u":  1.90 mm"_s)) << with[22].toStdString();
    EXPECT_TRUE(fixedPitch);
    EXPECT_TRUE(box.shown().isEmpty()) << box.shown().value(0).text.toStdString();
}

} // namespace
