/*
 * Runs the validation window three times against a simulated supplier and compares what an
 * operator would see after a passed, a failed and an unreachable validation. The fixture writes
 * the simulator's entries into install.ini before the base set-up and then fills a small order.
 * Each run sets the simulator's behaviour first and then opens the window through the order entry.
 * Texts and marks are collected into a value while the window is open, and most checks work on
 * that value after it has closed.
 */
#include "Forms.h"
#include "GuiTestSupport.h"
#include "Init.h"
#include "MainWindowFixture.h"
#include "OnlineValidation.h"
#include "OrderEntryDialogs.h"
#include "SupplierSim.h"
#include "TEingabemaske.h"
#include "TOnlineVali.h"
#include "TestSupport.h"
#include "ValidationRequest.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// The program's validation window, opened through the order entry's
// dialogs on a filled order, against the supplier stand-in.
class OnlineValidationWindow : public FormsFixture
{
protected:
    SupplierSim sim;

    void SetUp() override
    {
        ASSERT_TRUE(sim.isRunning());
        // Written before the base set-up, so that the entries are already in the folder when the
        // base class begins its work.
        writeFileBytes(path(u"install.ini"_s), "[Install]\r\n" + sim.installIniEntries());
        setIni(u"Kundennr"_s, u"4711"_s, u"NORVA"_s);
        FormsFixture::SetUp();
        Init::ActiveSupplier = u"NORVA"_s;
        ControlStore &c = Eingabemaske->entry().controls();
        c.setText(u"RGlasC"_s, u"100001"_s);
        c.setText(u"RSphaere"_s, u"-2,25"_s);
        c.setText(u"RDurchm"_s, u"65"_s);
        c.setText(u"kommtext"_s, u"Frau Müller"_s);
    }

    struct Seen
    {
        bool ran = false;
        QString caption;
        QStringList steps;
        QString marks; // per step: + OK, x failed, - none
        QStringList memo;
    };

    // Looks the child up by type and object name; OnlineVali must exist by then, which the test
    // asserts first.
    template <typename T> static T *widget(const char16_t *name)
    {
        return OnlineVali->findChild<T *>(QString::fromUtf16(name));
    }

    // Opens the window as the order entry does and reads it once its run is over.
    Seen validate(const QString &shot)
    {
        Seen seen;
        // The callback is handed over first, because the call that opens the window stands at the
        // end and returns once the window is closed.
        whenModal(OnlineVali, [&] {
            QLabel *lastWait = widget<QLabel>(u"LBWait03");
            // The third wait label running empty marks the end of the run, whether it passed or
            // not; ran stays false if that does not happen within the ceiling.
            seen.ran = QTest::qWaitFor([&] { return lastWait->text().isEmpty(); }, waitCeilingMs());
            seen.caption = OnlineVali->windowTitle();
            for (int step = 1; step <= 3; ++step) {
                const QString n = QString::number(step);
                seen.steps.append(OnlineVali->findChild<QLabel *>(u"LBCheck0"_s + n)->text());
                const bool ok = OnlineVali->findChild<QLabel *>(u"ImgOK0"_s + n)->isVisible();
                const bool failed = OnlineVali->findChild<QLabel *>(u"ImgNOK0"_s + n)->isVisible();
                // Exactly one of the two pictures must be visible to count. Both or neither gives
                // a minus, so two passed steps and a failed third read ++x.
                seen.marks += ok && !failed ? u'+' : failed && !ok ? u'x' : u'-';
            }
            const QString memo = widget<QPlainTextEdit>(u"Memo1")->toPlainText();
            // Splitting an empty text would give a list with one empty entry, not an empty list.
            seen.memo = memo.isEmpty() ? QStringList() : memo.split(u'\n');
            EXPECT_TRUE(waitShownOnScreen(OnlineVali));
            EXPECT_TRUE(saveScreenshot(OnlineVali,
                artifactPath(u"onlinevali-%1%2.png"_s.arg(shot, qEnvironmentVariable("ZK_SCREENSHOT_SUFFIX")))));
            OnlineVali->reject();
        });
        OrderEntry &entry = Eingabemaske->entry();
        entry.dialogs().OnlineVali([&entry] { return ValidationRequest(entry).build(); });
        return seen;
    }
};

} // namespace

TEST_F(OnlineValidationWindow, ShowsThePassedAndTheFailedValidation)
{
    ASSERT_TRUE(OnlineVali);
    sim.setAnswer(u"ValidateB2B_3"_s, u"<ValidateB2B><errorlist/></ValidateB2B>"_s, SupplierSim::Public);
    const Seen passed = validate(u"passed"_s);
    EXPECT_TRUE(passed.ran);
    EXPECT_EQ(passed.caption, u"Online Validierung"_s);
    EXPECT_EQ(passed.steps, (QStringList { u"Datenaufbereitung"_s, u"Datenabfrage"_s, u"Validierung"_s }));
    EXPECT_EQ(passed.marks, u"+++"_s);
    EXPECT_TRUE(passed.memo.isEmpty());
    const QList<SimRequest> calls = sim.soapRequests(u"ValidateB2B_3"_s);
    ASSERT_EQ(calls.size(), 1);
    EXPECT_EQ(calls[0].param(u"Order"_s), QString::fromUtf8(readFileBytes(path(u"VALI.XML"_s))));
    // Typed as -2,25 with a decimal comma, the value has to reach the supplier with a point.
    EXPECT_TRUE(calls[0].param(u"Order"_s).contains(u"<sphere>-2.25</sphere>"_s));

    sim.setAnswer(u"ValidateB2B_3"_s,
        u"<ValidateB2B><errorlist><e>Durchmesser ungültig</e><e>Größe fehlt</e></errorlist></ValidateB2B>"_s,
        SupplierSim::Public);
    const Seen failed = validate(u"failed"_s);
    EXPECT_EQ(failed.marks, u"++x"_s);
    EXPECT_EQ(failed.memo, (QStringList { u"Durchmesser ungültig"_s, u"Größe fehlt"_s }));

    // With the call refused, the preparation still passes while query and validation both fail.
    // The memo stays empty, and none of the three runs may raise a message box.
    sim.setBehaviour(u"IZK4PublicSOAP.ValidateB2B_3"_s, u"refuse"_s);
    const Seen unreachable = validate(u"unreachable"_s);
    EXPECT_EQ(unreachable.marks, u"+xx"_s);
    EXPECT_TRUE(unreachable.memo.isEmpty());
    EXPECT_TRUE(box.shown().isEmpty());
}
