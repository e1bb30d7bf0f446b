/*
 * Writes frame data straight into the row of a stored order, opens that order in the order entry
 * dialog and compares what the dialog shows with what was written. Both tests take the same path:
 * pick an order, UPDATE it, hand its number to the entry state's QAuftrag, register a callback
 * with whenModal, then call StartEdit. The callback works while the dialog is up, copies texts,
 * states and pixels into locals and closes the dialog. Most expectations therefore run on those
 * locals after StartEdit has returned.
 */
#include "DbConnection.h"
#include "FieldReaders.h"
#include "FormInventory.h"
#include "FrameTestShapes.h"
#include "FramePage.h"
#include "FramePageRouting.h"
#include "Forms.h"
#include "GuiTestSupport.h"
#include "Helpers.h"
#include "MainWindowFixture.h"
#include "TEingabemaske.h"
#include "TestSupport.h"
#include "Translations.h"

#include <QApplication>
#include <QSqlQuery>
#include <QTest>

#include <vector>

using namespace Qt::StringLiterals;

namespace {

using FramePageOfStoredOrder = FormsFixture;

// A stored order opened from the main window shows its frame on the frame
// page, drawn by the frame page's recalculation (the program's frame
// operations are the concerns' own), and
// the frame values and ordered diameters are those stored.
TEST_F(FramePageOfStoredOrder, TheStoredFrameIsDrawnAndItsValuesKept)
{
    DbConnection &orders = Hauptform->ASQLite3DB1();
    // COALESCE makes a NULL ORDERTYP or SF6ID count as empty; a bare comparison with NULL would
    // drop the row. ORDER BY makes the pick repeatable: the lowest matching number.
    QSqlQuery query = orders.exec(
        u"SELECT AUFTNR, RDURCHM, LDURCHM FROM AUFTRAEGE WHERE COALESCE(ORDERTYP, '') <> 'GOODS' "
        "AND COALESCE(SF6ID, '') = '' AND STATUS = 'O' ORDER BY AUFTNR"_s);
    ASSERT_TRUE(query.next());
    const int auftnr = query.value(0).toInt();
    // Both diameters are read before the UPDATE, which leaves their columns alone, so they serve
    // as the reference for the fields shown later.
    const QString rightDiameter = FieldAsText(query, u"RDURCHM"_s).trimmed();
    const QString leftDiameter = FieldAsText(query, u"LDURCHM"_s).trimmed();
    // Ends the SELECT, of which only the first row was fetched, before the same connection writes
    // to the table.
    query.finish();
    // The values bind in column order, with auftnr last for the WHERE. Right and left differ on
    // purpose (32.5 against 31.5, 22 against 21), so a swap of the sides would show.
    orders.exec(u"UPDATE AUFTRAEGE SET TRACERBIN = ?, TRACER128 = '', BOX_A = ?, BOX_B = ?, BOX_STEG = ?, "
                "PD_R = ?, PD_L = ?, H_R = ?, H_L = ? WHERE AUFTNR = ?"_s,
                {CircleRecordStorage(21), 50.0, 40.0, 18.0, 32.5, 31.5, 22.0, 21.0, auftnr});

    // The row already holds the new values here, and the number has to be set before open, which
    // is given only the connection.
    OrderEntryState &s = Eingabemaske->entry().state();
    s.QAuftrag.auftnr = auftnr;
    s.QAuftrag.open(orders);
    ControlStore &c = Eingabemaske->entry().controls();
    QImage drawn;
    int frameRuns = 0;
    // Compares addresses: true only when a routing object exists and the entry's frame operations
    // are that very object.
    const bool routed = Eingabemaske->entry().frameRouting() != nullptr
                        && &Eingabemaske->entry().frame() == Eingabemaske->entry().frameRouting();
    QMap<QString, QString> fields;
    // The lambda captures by reference, which holds because StartEdit below returns only after the
    // dialog is closed, while these locals still exist.
    whenModal(Eingabemaske, [&] {
        c.setActivePage(FormInventory::Pager, FormInventory::PGTracing);
        QWidget *paintBox = Eingabemaske->control(u"PaintBox1"_s);
        FramePage &page = Eingabemaske->entry().framePage();
        // A grab taken before the page has adopted the paint box's size could catch a drawing made
        // for another size.
        EXPECT_TRUE(QTest::qWaitFor([&] { return paintBox->isVisible() && page.drawingSize() == paintBox->size(); },
                                    waitCeilingMs()));
        EXPECT_TRUE(waitShownOnScreen(Eingabemaske));
        QApplication::processEvents();
        // In Format_RGB32 a pixel has the same layout as a qRgb value with full alpha, so colours
        // can be compared directly.
        drawn = paintBox->grab().toImage().convertToFormat(QImage::Format_RGB32);
        // With the variable unset the suffix is empty and the name becomes
        // orderentry-stored-frame.png.
        EXPECT_TRUE(saveScreenshot(Eingabemaske, artifactPath(u"orderentry-stored-frame%1.png"_s.arg(
                                                     qEnvironmentVariable("ZK_SCREENSHOT_SUFFIX")))));
        frameRuns = page.runs();
        for (const QString &name : {u"Edit1"_s, u"Edit2"_s, u"Edit3"_s, u"FRPD_R"_s, u"FRPD_L"_s, u"FRH_R"_s,
                                    u"FRH_L"_s, u"RDurchm"_s, u"LDurchm"_s, u"DM_R"_s})
            fields.insert(name, c.text(name));
        // Ends the modal run as a cancel, without pressing OK; StartEdit then returns.
        Eingabemaske->done(QDialog::Rejected);
    });
    Hauptform->StartEdit();

    EXPECT_GT(PixelsOfColour(drawn, qRgb(0, 255, 0)), 200) << "both outlines of the record";
    EXPECT_TRUE(routed);
    EXPECT_GT(frameRuns, 0);
    // These three are compared as numbers, so the way the field formats them does not matter.
    EXPECT_EQ(StrToFloatSafe(fields[u"Edit1"_s]), 50.0);
    EXPECT_EQ(StrToFloatSafe(fields[u"Edit2"_s]), 40.0);
    EXPECT_EQ(StrToFloatSafe(fields[u"Edit3"_s]), 18.0);
    // Here the exact text counts, with its leading space and two decimals: the stored 32.5 has to
    // appear as " 32.50".
    EXPECT_EQ(fields[u"FRPD_R"_s], u" 32.50"_s);
    EXPECT_EQ(fields[u"FRPD_L"_s], u" 31.50"_s);
    EXPECT_EQ(fields[u"FRH_R"_s], u" 22.00"_s);
    EXPECT_EQ(fields[u"FRH_L"_s], u" 21.00"_s);
    EXPECT_EQ(fields[u"RDurchm"_s], rightDiameter) << "the stored diameter stays";
    EXPECT_EQ(fields[u"LDurchm"_s], leftDiameter);
    // DM_R is not among the columns written above, so the test asks only that it is not zero.
    EXPECT_NE(StrToFloatSafe(fields[u"DM_R"_s]), 0.0);
    EXPECT_TRUE(box.shown().isEmpty());
}

} // namespace

namespace {

// A stored drilled order opened from the main window keeps what it stored:
// the material, the holes with their slot, the groove values and the size
// correction, though the loading runs the material's rules (which empty the
// drill inputs) before it writes the holes again.
TEST_F(FramePageOfStoredOrder, ADrilledOrderKeepsItsHolesSlotGrooveAndSizeCorrection)
{
    DbConnection &orders = Hauptform->ASQLite3DB1();
    // Each test has a fixture and temporary folder of its own, so the values the other test wrote
    // are not in this row.
    QSqlQuery query = orders.exec(
        u"SELECT AUFTNR FROM AUFTRAEGE WHERE COALESCE(ORDERTYP, '') <> 'GOODS' "
        "AND COALESCE(SF6ID, '') = '' AND STATUS = 'O' ORDER BY AUFTNR"_s);
    ASSERT_TRUE(query.next());
    const int auftnr = query.value(0).toInt();
    query.finish();
    // Material and groove are stored as translated texts, so they are looked up rather than
    // spelled out; the material shown is compared with the same text.
    const QString drilled = GetTranslation(u"INPUT_CB0101"_s), groove = GetTranslation(u"INPUT_CB0403"_s);
    // The first right hole has one point, X -20 and Y 5. The second runs from X 8, Y 0 to X1 12,
    // Y1 -2, and this second point makes it the slot. The left side gets only X 20 and DM 2.2.
    orders.exec(u"UPDATE AUFTRAEGE SET TRACERBIN = ?, TRACER128 = '', BOX_A = ?, BOX_B = ?, BOX_STEG = ?, "
                "PD_R = ?, PD_L = ?, H_R = ?, H_L = ?, FRAMEMATERIAL = ?, BEVELTYPE = ?, GROOVEWIDTH = ?, "
                "GROOVEDEPTH = ?, SIZECORR = ?, DP1_R_X = ?, DP1_R_Y = ?, DP1_R_DM = ?, DP2_R_X = ?, DP2_R_Y = ?, "
                "DP2_R_X1 = ?, DP2_R_Y1 = ?, DP2_R_DM = ?, DP1_L_X = ?, DP1_L_DM = ? WHERE AUFTNR = ?"_s,
                {CircleRecordStorage(21), 50.0, 40.0, 18.0, 32.5, 31.5, 22.0, 21.0, drilled, groove, 0.5, 0.3, 0.5,
                 -20.0, 5.0, 2.2, 8.0, 0.0, 12.0, -2.0, 2.0, 20.0, 2.2, auftnr});

    OrderEntryState &s = Eingabemaske->entry().state();
    s.QAuftrag.auftnr = auftnr;
    s.QAuftrag.open(orders);
    ControlStore &c = Eingabemaske->entry().controls();
    QMap<QString, QString> fields;
    // The starting values are the failing ones: were the callback never run, the expectations on
    // the slot, the inputs and the pixel counts would fail.
    bool slot = false, slotShown = false, drillEnabled = false;
    int blue = 0, red = 0;
    whenModal(Eingabemaske, [&] {
        c.setActivePage(FormInventory::Pager, FormInventory::PGTracing);
        QWidget *paintBox = Eingabemaske->control(u"PaintBox1"_s);
        FramePage &page = Eingabemaske->entry().framePage();
        EXPECT_TRUE(QTest::qWaitFor([&] { return paintBox->isVisible() && page.drawingSize() == paintBox->size(); },
                                    waitCeilingMs()));
        EXPECT_TRUE(waitShownOnScreen(Eingabemaske));
        QApplication::processEvents();
        const QImage drawn = paintBox->grab().toImage().convertToFormat(QImage::Format_RGB32);
        // One grab serves both counts: blue stands for the round holes, red for the slot.
        blue = PixelsOfColour(drawn, qRgb(0, 0, 255));
        red = PixelsOfColour(drawn, qRgb(255, 0, 0));
        EXPECT_TRUE(saveScreenshot(Eingabemaske, artifactPath(u"orderentry-stored-drilled%1.png"_s.arg(
                                                     qEnvironmentVariable("ZK_SCREENSHOT_SUFFIX")))));
        for (const QString &name : {u"FrameMaterial"_s, u"GrooveWidth"_s, u"GrooveDepth"_s, u"SizeCorr"_s,
                                    u"DP1_R_X"_s, u"DP1_R_Y"_s, u"DP1_R_DM"_s, u"DP2_R_X"_s, u"DP2_R_X1"_s,
                                    u"DP2_R_Y1"_s, u"DP1_L_X"_s})
            fields.insert(name, c.text(name));
        slot = c.checked(u"FR2"_s);
        // isVisible is true only while all parents are shown too, so this has to be read with the
        // tracing page active and before the dialog closes.
        slotShown = Eingabemaske->control(u"DP2_R_X1"_s)->isVisible();
        drillEnabled = Eingabemaske->control(u"DP1_R_X"_s)->isEnabled();
        Eingabemaske->done(QDialog::Rejected);
    });
    Hauptform->StartEdit();

    EXPECT_EQ(fields[u"FrameMaterial"_s], drilled);
    EXPECT_EQ(StrToFloatSafe(fields[u"GrooveWidth"_s]), 0.5) << "not the drilled groove's 0.80";
    EXPECT_EQ(StrToFloatSafe(fields[u"GrooveDepth"_s]), 0.3);
    EXPECT_EQ(StrToFloatSafe(fields[u"SizeCorr"_s]), 0.5);
    // The signs tell the sides apart: -20 on the right, 20 on the left. A value of 0 would mean
    // the input was left empty or not written again.
    EXPECT_EQ(StrToFloatSafe(fields[u"DP1_R_X"_s]), -20.0);
    EXPECT_EQ(StrToFloatSafe(fields[u"DP1_R_Y"_s]), 5.0);
    EXPECT_EQ(StrToFloatSafe(fields[u"DP1_R_DM"_s]), 2.2);
    EXPECT_EQ(StrToFloatSafe(fields[u"DP2_R_X"_s]), 8.0);
    EXPECT_EQ(StrToFloatSafe(fields[u"DP2_R_X1"_s]), 12.0);
    EXPECT_EQ(StrToFloatSafe(fields[u"DP2_R_Y1"_s]), -2.0);
    EXPECT_EQ(StrToFloatSafe(fields[u"DP1_L_X"_s]), 20.0);
    EXPECT_TRUE(slot);
    EXPECT_TRUE(slotShown);
    EXPECT_TRUE(drillEnabled) << "an open drilled order: the drill inputs are usable";
    EXPECT_GT(blue, 10) << "the round holes drawn";
    EXPECT_GT(red, 10) << "the slot drawn";
}

} // namespace
