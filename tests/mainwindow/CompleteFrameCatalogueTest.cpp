/*
 * Checks the way of a supplier's frame catalogue from the service answer to the order entry's
 * frame page. The fixture packs a small XML catalogue into a zip, gives it to the simulated
 * supplier as a SOAP answer and points the program's install.ini at that simulator before the
 * program is set up. The test then clicks the tool bar button, collects the page, tree and quick
 * select while the modal dialog is open, and compares them after it has closed.
 */
#include "FormInventory.h"
#include "Forms.h"
#include "GuiTestSupport.h"
#include "Helpers.h"
#include "Init.h"
#include "MainWindowFixture.h"
#include "SupplierSim.h"
#include "TEingabemaske.h"
#include "TestSupport.h"
#include "THauptform.h"

#include <QComboBox>
#include <QProcess>
#include <QPushButton>
#include <QToolButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// The supplier stand-in's frame catalogue: two frames below a brand and a
// line, zipped by Python's zipfile and Base64-coded as the service sends it.
QString zippedCatalogue()
{
    // B2 stands before A1 on purpose: the tree is expected in document order (Bella, Anna), the
    // quick select sorted by code (A1, B2), so the two orders can be told apart.
    const QString structure = uR"(<GetCFStructure TimeStamp="20270101"><brand name="Alpha"><line name="Classic">
<frame><framecode>B2</framecode><framename>Bella</framename><color>rot</color></frame>
<frame><framecode>A1</framecode><framename>Anna</framename><color>blau</color></frame>
</line></brand></GetCFStructure>)"_s;
    QTemporaryDir dir;
    const QString zip = dir.filePath(u"s.zip"_s);
    QProcess python;
    // Path and XML travel as separate arguments, sys.argv[1] and sys.argv[2], with no shell
    // between, so the quotes in the XML need no escaping.
    python.start(u"python3"_s, {u"-c"_s,
                                u"import sys, zipfile\n"
                                "with zipfile.ZipFile(sys.argv[1], 'w', zipfile.ZIP_DEFLATED) as z:\n"
                                "    z.writestr('FRAMES.XML', sys.argv[2].encode('utf-8'))\n"_s,
                                zip, structure});
    // A missing python3, a timeout and a script error all give an empty string, which SetUp turns
    // into a failed assertion.
    if (!python.waitForFinished(waitCeilingMs()) || python.exitCode() != 0)
        return {};
    return u"<GetCFStructureZIPPED><B64Content>"_s + QString::fromLatin1(readFileBytes(zip).toBase64()) +
           u"</B64Content><Filename>FRAMES.XML</Filename></GetCFStructureZIPPED>"_s;
}

class CompleteFrameCatalogueInTheProgram : public FormsFixture
{
protected:
    SupplierSim sim;

    void SetUp() override
    {
        ASSERT_TRUE(sim.isRunning());
        const QString answer = zippedCatalogue();
        ASSERT_FALSE(answer.isEmpty()) << "python3 made no archive";
        sim.setAnswer(u"CheckStatus"_s, u"OK"_s);
        sim.setAnswer(u"GetCFStructureZIPPED"_s, answer);
        writeFileBytes(path(u"install.ini"_s), "[Install]\r\n" + sim.installIniEntries());
        setIni(u"Kundennr"_s, u"4711"_s, u"NORVA"_s);
        setIni(u"KundenID"_s, u"geheim"_s, u"NORVA"_s);
        // Comes last so that the simulator's answers, install.ini and the customer's settings are
        // in place when the base class sets up the program.
        FormsFixture::SetUp();
    }
};

} // namespace

// The tool bar's complete-spectacles button opens the frame page with the
// supplier's catalogue in the frame tree and its codes in the quick select.
TEST_F(CompleteFrameCatalogueInTheProgram, TheToolBarButtonShowsTheSuppliersFrames)
{
    const QString button = u"AdvGlowButton012"_s;
    // Qt's click() does nothing on a disabled button, so the button is enabled first.
    Hauptform->setRuleEnabled(button, true);
    Hauptform->button(button)->setVisible(true);
    QStringList texts, codes;
    QString page;
    whenModal(Eingabemaske, [&] {
        page = Eingabemaske->entry().controls().activePage(FormInventory::Pager);
        auto *tree = Eingabemaske->findChild<QTreeWidget *>(u"TreeView1"_s);
        ASSERT_TRUE(tree);
        // The iterator visits a parent before its children, which gives root, brand, line and then
        // the two frames: five texts.
        for (QTreeWidgetItemIterator it(tree); *it; ++it)
            texts.append((*it)->text(0));
        // If the box is missing, codes stays empty and the comparison after the dialog fails.
        if (auto *quick = Eingabemaske->findChild<QComboBox *>(u"CBQuickSelect"_s)) {
            for (int i = 0; i < quick->count(); ++i)
                codes.append(quick->itemText(i));
        }
        EXPECT_TRUE(waitShownOnScreen(Eingabemaske));
        EXPECT_TRUE(saveScreenshot(Eingabemaske, artifactPath(u"complete-frame-catalogue.png"_s)));
        Eingabemaske->entry().state().Modus = 2; // closes without a question
        Eingabemaske->findChild<QPushButton *>(u"Abbruch"_s)->click();
    });
    Hauptform->button(button)->click();
    EXPECT_EQ(page, u"PGKBFrame"_s);
    ASSERT_EQ(texts.size(), 5) << texts.join(u'|').toStdString();
    // The root's own text is left out of the comparison. A frame's text is its name and colour
    // joined by a blank.
    EXPECT_EQ(texts.mid(1), (QStringList{u"Alpha"_s, u"Classic"_s, u"Bella rot"_s, u"Anna blau"_s}));
    EXPECT_EQ(codes, (QStringList{u"A1"_s, u"B2"_s}));
    // Opening the page must ask the service exactly once. The size is asserted first because the
    // next line reads element 0.
    ASSERT_EQ(sim.soapRequests(u"GetCFStructureZIPPED"_s).size(), 1);
    EXPECT_EQ(sim.soapRequests(u"GetCFStructureZIPPED"_s)[0].param(u"customerid"_s), u"4711"_s);
    EXPECT_TRUE(QFile::exists(Init::ProgramDir + u"/CFCache/CFStructure.XML"_s));
}
