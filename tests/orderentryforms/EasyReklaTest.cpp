/*
 * Drives the remark dialog of the order entry against a simulated service and checks which remarks
 * it lists and what the order takes over. The fixture points the global Init settings at a
 * temporary folder and at the simulator, and clears them again afterwards. Because exec() blocks,
 * the tests first queue a step with whenLoaded() and then open the dialog; the step reads or fills
 * it and closes it with a button. A step that left the dialog open would keep exec() from
 * returning.
 */
#include "AppOrderEntryDialogs.h"
#include "EasyReklaList.h"
#include "Init.h"
#include "OrderEntryHarness.h"
#include "SupplierSim.h"
#include "TEasyRekla.h"
#include "TEingabemaske.h"
#include "TIniFile.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <functional>

#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace {

TEST(EasyReklaList, ReadsTheRemarksOfAnAnswer)
{
    // An item without remarkText still yields an entry, an empty one, so three items give three
    // strings. Well-formed XML without items gives an empty list, whereas text that is not XML, or
    // that carries a DOCTYPE, gives no value.
    EXPECT_EQ(EasyReklaList::ParseRemarks(u"<a><items><i><remarkText>Bruch</remarkText></i><i/>"
                                          u"<i><remarkText>Umtausch</remarkText></i></items></a>"_s),
              (QStringList{u"Bruch"_s, {}, u"Umtausch"_s}));
    EXPECT_EQ(EasyReklaList::ParseRemarks(u"<a><nothing/></a>"_s), QStringList());
    EXPECT_FALSE(EasyReklaList::ParseRemarks(u"no xml"_s));
    EXPECT_FALSE(EasyReklaList::ParseRemarks(u"<!DOCTYPE a [<!ENTITY x \"y\">]><a><items/></a>"_s));
}

// The remark picker on the supplier stand-in: its list, the built-in texts
// while nothing answers, the reference field, and the order entry's remark.
class EasyReklaWindow : public ::testing::Test
{
protected:
    SupplierSim sim;
    QTemporaryDir folder;
    OrderEntryHarness h;

    void SetUp() override
    {
        ASSERT_TRUE(sim.isRunning());
        Init::ProgramDir = folder.path();
        writeFileBytes(folder.filePath(u"install.ini"_s), "[Install]\r\n" + sim.installIniEntries());
        Init::IniFile = std::make_unique<TIniFile>(folder.filePath(u"ZK4.INI"_s));
        Init::IniFile->WriteString(u"NORVA"_s, u"Kundennr"_s, u"232"_s);
        Init::IniFile->WriteString(u"NORVA"_s, u"KundenID"_s, u"pw"_s);
        // Eleven empty entries, so that index 1 exists before it is assigned.
        Init::CalcServiceUrls = QStringList(11);
        Init::CalcServiceUrls[1] = sim.wsdlUrl();
        Init::ServiceTimeout = 150;
    }
    void TearDown() override
    {
        // Init outlives the fixture, so the ini object is released here, before the temporary
        // folder member is destroyed.
        Init::IniFile.reset();
        Init::ProgramDir.clear();
        Init::CalcServiceUrls.clear();
        Init::ServiceTimeout = 0;
    }

    // Runs once the dialog has asked for its list.
    static void whenLoaded(TEasyRekla &dialog, std::function<void()> step)
    {
        // The count is taken before the dialog opens, so a dialog shown repeatedly waits for its
        // new load and not for an earlier one.
        const int before = dialog.requests();
        auto *poll = new QTimer(&dialog);
        poll->setInterval(10);
        QObject::connect(poll, &QTimer::timeout, &dialog, [&dialog, poll, before, step] {
            if (dialog.requests() == before || !dialog.isVisible())
                return;
            // Stopped before the step runs, so the step happens once even if it lets further
            // events through.
            poll->stop();
            poll->deleteLater();
            step();
        });
        poll->start();
    }

    QStringList shown(TEasyRekla &dialog)
    {
        QStringList lines;
        // The lambda holds lines by reference; that works because exec() returns after the step
        // has filled it and pressed cancel.
        whenLoaded(dialog, [&] {
            for (int i = 0; i < dialog.ListBox1->count(); ++i)
                lines.append(dialog.ListBox1->item(i)->text());
            dialog.BTCancel->click();
        });
        dialog.exec();
        return lines;
    }
};

TEST_F(EasyReklaWindow, ListsTheServicesRemarksAndKeepsThemWhenItFails)
{
    // One dialog serves the four showings, since the list it keeps from one to the next is what is
    // checked.
    TEasyRekla dialog;
    sim.setBehaviour(u"ITQCalcService.GetEasyReklaList"_s, u"refuse"_s);
    EXPECT_EQ(shown(dialog), EasyReklaList::BuiltInRemarks()) << "the first showing without a service";
    sim.setBehaviour(u"ITQCalcService.GetEasyReklaList"_s, {});
    sim.setAnswer(u"GetEasyReklaList"_s, u"<r><items><i><remarkText>Bruch</remarkText></i></items></r>"_s);
    EXPECT_EQ(shown(dialog), QStringList{u"Bruch"_s});
    const SimRequest request = sim.soapRequests(u"GetEasyReklaList"_s).value(0);
    EXPECT_EQ(request.param(u"manufacturer"_s), u"VEJK"_s);
    EXPECT_EQ(request.param(u"customerid"_s), u"232"_s);
    sim.setAnswer(u"GetEasyReklaList"_s, u"kaputt"_s);
    EXPECT_EQ(shown(dialog), QStringList{u"Bruch"_s}) << "a broken answer keeps the list";

    // no password: nobody is asked
    Init::IniFile->WriteString(u"NORVA"_s, u"KundenID"_s, {});
    // Drops the requests of the earlier showings, which would otherwise spoil the isEmpty() check
    // below. The step still runs, so requests() has to advance even when the service is not
    // contacted.
    sim.clearRequests();
    EXPECT_EQ(shown(dialog), QStringList{u"Bruch"_s});
    EXPECT_TRUE(sim.soapRequests(u"GetEasyReklaList"_s).isEmpty());
}

TEST_F(EasyReklaWindow, TheChosenRemarkAndReferenceReachTheOrder)
{
    const QString longRemark = u"Reklamation wegen Werkstattbruch am Rand"_s; // longer than typing allows
    sim.setAnswer(u"GetEasyReklaList"_s, u"<r><items><i><remarkText>"_s + longRemark + u"</remarkText></i></items></r>"_s);
    TEasyRekla dialog;
    AppOrderEntryDialogs dialogs;
    // Hands out the same dialog at both clicks, so a step can be queued on it before the form
    // opens it.
    dialogs.easyRekla = [&] { return &dialog; };
    OrderEntryContext context = h.makeContext();
    context.dialogs = &dialogs;
    TEingabemaske form(context);
    form.show();
    whenLoaded(dialog, [&] {
        EXPECT_TRUE(dialog.Edit1->isVisible()) << "customer 232 names a reference order";
        dialog.ListBox1->setCurrentRow(0);
        dialog.Edit1->setText(u"4711"_s);
        dialog.grab().toImage().save(artifactPath(u"orderentry-easyrekla.png"_s));
        dialog.BTOK->click();
    });
    auto *button = qobject_cast<QPushButton *>(form.control(u"BTEasyRekla"_s));
    // A click on a disabled button does nothing, and the queued step would not run.
    ASSERT_TRUE(button->isEnabled());
    button->click();
    EXPECT_EQ(form.entry().controls().text(u"Bemerkung"_s), longRemark);
    EXPECT_EQ(qobject_cast<QLineEdit *>(form.control(u"Bemerkung"_s))->text(), longRemark);
    EXPECT_EQ(form.entry().state().RefOrder, u"4711"_s);

    whenLoaded(dialog, [&] { dialog.BTCancel->click(); });
    button->click();
    EXPECT_EQ(form.entry().controls().text(u"Bemerkung"_s), longRemark) << "cancel changes nothing";
    form.hide();
}

} // namespace
