#include "DbConnection.h"
#include "FieldReaders.h"
#include "FormInventory.h"
#include "FrameTestShapes.h"
#include "FramePage.h"
#include "FramePageOps.h"
#include "Forms.h"
#include "GuiTestSupport.h"
#include "Helpers.h"
#include "MainWindowFixture.h"
#include "TEingabemaske.h"
#include "TestSupport.h"

#include <QApplication>
#include <QSqlQuery>
#include <QTest>

#include <vector>

using namespace Qt::StringLiterals;

namespace {

using FramePageOfStoredOrder = FormsFixture;

// A stored order opened from the main window shows its frame on the frame
// page, drawn by the frame page's recalculation (never by the stand-in), and
// the frame values and ordered diameters are those stored.
TEST_F(FramePageOfStoredOrder, TheStoredFrameIsDrawnAndItsValuesKept)
{
    DbConnection &orders = Hauptform->ASQLite3DB1();
    QSqlQuery query = orders.exec(
        u"SELECT AUFTNR, RDURCHM, LDURCHM FROM AUFTRAEGE WHERE COALESCE(ORDERTYP, '') <> 'GOODS' "
        "AND COALESCE(SF6ID, '') = '' AND STATUS = 'O' ORDER BY AUFTNR"_s);
    ASSERT_TRUE(query.next());
    const int auftnr = query.value(0).toInt();
    const QString rightDiameter = FieldAsText(query, u"RDURCHM"_s).trimmed();
    const QString leftDiameter = FieldAsText(query, u"LDURCHM"_s).trimmed();
    query.finish();
    orders.exec(u"UPDATE AUFTRAEGE SET TRACERBIN = ?, TRACER128 = '', BOX_A = ?, BOX_B = ?, BOX_STEG = ?, "
                "PD_R = ?, PD_L = ?, H_R = ?, H_L = ? WHERE AUFTNR = ?"_s,
                {CircleRecordStorage(21), 50.0, 40.0, 18.0, 32.5, 31.5, 22.0, 21.0, auftnr});

    OrderEntryState &s = Eingabemaske->entry().state();
    s.QAuftrag.auftnr = auftnr;
    s.QAuftrag.open(orders);
    ControlStore &c = Eingabemaske->entry().controls();
    QImage drawn;
    QStringList frameCalls;
    QMap<QString, QString> fields;
    whenModal(Eingabemaske, [&] {
        c.setActivePage(FormInventory::Pager, FormInventory::PGTracing);
        QWidget *paintBox = Eingabemaske->control(u"PaintBox1"_s);
        FramePage &page = Eingabemaske->entry().framePage();
        EXPECT_TRUE(QTest::qWaitFor([&] { return paintBox->isVisible() && page.drawingSize() == paintBox->size(); },
                                    waitCeilingMs()));
        EXPECT_TRUE(waitShownOnScreen(Eingabemaske));
        QApplication::processEvents();
        drawn = paintBox->grab().toImage().convertToFormat(QImage::Format_RGB32);
        EXPECT_TRUE(saveScreenshot(Eingabemaske, artifactPath(u"orderentry-stored-frame%1.png"_s.arg(
                                                     qEnvironmentVariable("ZK_SCREENSHOT_SUFFIX")))));
        if (FramePageStandIn *standIn = Eingabemaske->entry().frameStandIn())
            frameCalls = standIn->calls();
        for (const QString &name : {u"Edit1"_s, u"Edit2"_s, u"Edit3"_s, u"FRPD_R"_s, u"FRPD_L"_s, u"FRH_R"_s,
                                    u"FRH_L"_s, u"RDurchm"_s, u"LDurchm"_s, u"DM_R"_s})
            fields.insert(name, c.text(name));
        Eingabemaske->done(QDialog::Rejected);
    });
    Hauptform->StartEdit();

    EXPECT_GT(PixelsOfColour(drawn, qRgb(0, 255, 0)), 200) << "both outlines of the record";
    EXPECT_FALSE(frameCalls.contains(u"Rechnen"_s));
    EXPECT_EQ(StrToFloatSafe(fields[u"Edit1"_s]), 50.0);
    EXPECT_EQ(StrToFloatSafe(fields[u"Edit2"_s]), 40.0);
    EXPECT_EQ(StrToFloatSafe(fields[u"Edit3"_s]), 18.0);
    EXPECT_EQ(fields[u"FRPD_R"_s], u" 32.50"_s);
    EXPECT_EQ(fields[u"FRPD_L"_s], u" 31.50"_s);
    EXPECT_EQ(fields[u"FRH_R"_s], u" 22.00"_s);
    EXPECT_EQ(fields[u"FRH_L"_s], u" 21.00"_s);
    EXPECT_EQ(fields[u"RDurchm"_s], rightDiameter) << "the stored diameter stays";
    EXPECT_EQ(fields[u"LDurchm"_s], leftDiameter);
    EXPECT_NE(StrToFloatSafe(fields[u"DM_R"_s]), 0.0);
    EXPECT_TRUE(box.shown().isEmpty());
}

} // namespace
