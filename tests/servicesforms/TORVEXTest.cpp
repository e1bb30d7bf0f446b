/*
 * Opens the measurement window against a simulated service that offers four sessions and a full
 * measurement for S-100. The fixture sets the global Init values, queues the answers and only then
 * builds the dialog; open() shows it for a given IndivTyp and waits for the rows, and clickRow()
 * loads a measurement as a user would. The tests then read the dialog's public widgets and values,
 * the wait splash and the requests the simulator recorded. IndivTyp has to be set before the
 * dialog is shown, as it decides which controls are visible and enabled.
 */
#include "BuiltTranslations.h"
#include "TestSupport.h"
#include "DataHelpers.h"
#include "ServiceTestSupport.h"
#include "TORVEX.h"
#include "TWaitSplash.h"
#include "Translations.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

using namespace Qt::StringLiterals;

namespace {

QByteArray fixture(const QString &name)
{
    return readFileBytes(testDataPath(u"orvex/"_s + name));
}

class TORVEXWindow : public ::testing::Test
{
protected:
    // The declaration order matters for destruction, which runs backwards: the dialog is given a
    // pointer to wait, so wait must be declared before it. The folder and the dialog are pointers
    // because SetUp can create them only after the simulator is known to run and, for the dialog,
    // after the Init values are in place.
    SupplierSim sim;
    std::unique_ptr<ProgramFolder> folder;
    BuiltTranslations translations;
    BaseReceiveTimeout timeout{2000};
    // Copied while the fixture is constructed, before SetUp overwrites both globals, so that
    // TearDown can put them back for later tests.
    QString previousSupplier = Init::ActiveSupplier;
    QString previousConfig = Init::ConfigName;
    TWaitSplash wait;
    std::unique_ptr<TORVEX> dialog;

    void SetUp() override
    {
        ASSERT_TRUE(sim.isRunning());
        folder = std::make_unique<ProgramFolder>(sim);
        Init::ConfigName = u"NORVA"_s;
        Init::ActiveSupplier = u"NORVA"_s;
        Init::IniFile->WriteString(u"NORVA"_s, u"KundenID"_s, u"secret"_s);
        // Makes eleven empty entries, so index 1 exists and can be assigned; the other ten
        // services stay without an address.
        Init::CalcServiceUrls = QStringList(11);
        Init::CalcServiceUrls[1] = sim.wsdlUrl();
        Init::ServiceTimeout = 150;
        sim.setAnswer(u"ORVEXGetSessions"_s, QString::fromUtf8(fixture(u"sessions.xml"_s)));
        sim.setAnswerFor(u"ORVEXGetMeasurement"_s, u"id"_s, u"S-100"_s,
                         QString::fromUtf8(fixture(u"measurement-standard-shape.xml"_s)));
        // The OMA file travels as hex text inside the XML answer, so its line ends and other
        // control characters cannot disturb the markup.
        const QString hex = TextToHex(QString::fromLatin1(readFileBytes(testDataPath(u"formats/ascii400_right.oma"_s))));
        sim.setAnswerFor(u"ORVEXGetMeasurementOMA"_s, u"id"_s, u"S-100"_s,
                         u"<a><OMAData>"_s + hex + u"</OMAData><AValue>50</AValue><BValue>45</BValue>"
                                                   u"<DBLValue>18</DBLValue></a>"_s);
        dialog = std::make_unique<TORVEX>(&wait);
    }
    void TearDown() override
    {
        // The dialog goes first, while the folder and the Init values it was built with still
        // exist.
        dialog.reset();
        folder.reset();
        Init::ActiveSupplier = previousSupplier;
        Init::ConfigName = previousConfig;
    }

    // Shows the window as its opener does and waits for the session list.
    void open(int indivTyp)
    {
        dialog->values.IndivTyp = indivTyp;
        // Forgets the requests of an earlier showing; otherwise the wait below could end on an old
        // ORVEXGetSessions call and on rows that are still in the list.
        sim.clearRequests();
        dialog->show();
        // A failed ASSERT leaves only this helper, not the test that called it, so the checks
        // after open() still run and fail as well.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !sim.soapRequests(u"ORVEXGetSessions"_s).isEmpty()
                                                 && dialog->ColumnListBox1->topLevelItemCount() > 0; }, waitCeilingMs()));
    }

    QStringList rowIds() const
    {
        QStringList ids;
        for (int i = 0; i < dialog->ColumnListBox1->topLevelItemCount(); ++i)
            ids.append(dialog->ColumnListBox1->topLevelItem(i)->text(0));
        return ids;
    }

    // Sends a real mouse click to the middle of the row whose first column equals the id. With an
    // unknown id no click is sent, and the checks after it show the fields unchanged.
    void clickRow(const QString &id)
    {
        for (int i = 0; i < dialog->ColumnListBox1->topLevelItemCount(); ++i) {
            QTreeWidgetItem *item = dialog->ColumnListBox1->topLevelItem(i);
            if (item->text(0) != id)
                continue;
            const QRect rect = dialog->ColumnListBox1->visualItemRect(item);
            // visualItemRect gives viewport coordinates, so the click has to go to the viewport
            // and not to the tree widget itself.
            QTest::mouseClick(dialog->ColumnListBox1->viewport(), Qt::LeftButton, {}, rect.center());
        }
    }

    // The name must belong to an edit of the window, since the pointer found for it is used at
    // once.
    bool enabled(const QString &name) const { return dialog->edits.value(name)->isEnabled(); }
};

TEST_F(TORVEXWindow, ShowsTheSessionsAndAMeasurementWithItsShape)
{
    open(11);
    EXPECT_EQ(dialog->windowTitle(), GetTranslation(u"ORVEX_CAPTION"_s));
    EXPECT_EQ(dialog->BT_TakeData->text(), GetTranslation(u"ORVEX_BT02"_s));
    EXPECT_EQ(dialog->CBUseRX->text(), GetTranslation(u"ORVEX_CB02"_s));
    EXPECT_EQ(rowIds(), (QStringList{u"S-050"_s, u"S-100"_s, u"S-200"_s, u"S-300"_s}));
    EXPECT_EQ(dialog->ColumnListBox1->topLevelItem(1)->text(3), u"01.12.2026 16:30:15"_s);
    EXPECT_TRUE(QFile::exists(QDir(folder->path()).filePath(u"ORVEX_1.XML"_s)));
    EXPECT_FALSE(wait.isVisible());
    // The splash is hidden again by now, but its panels keep their last texts, which shows that
    // the dialog did use it.
    EXPECT_EQ(wait.Panel1->text(), GetTranslation(u"INPUT_KBMSG05"_s));
    EXPECT_EQ(wait.Panel2->text(), GetTranslation(u"INPUT_KBMSG02"_s));

    // tab 11 uses every group
    for (const QString &name : {u"EDRVD"_s, u"EDPanto"_s, u"EDWrap"_s, u"EDReading"_s, u"EDCorrR"_s, u"EDCorrL"_s})
        EXPECT_TRUE(enabled(name)) << name.toStdString();
    for (QWidget *w : std::initializer_list<QWidget *>{dialog->BT_TakeData, dialog->CBUseName, dialog->CBUseRX,
                                                       dialog->CBUseCustomerId})
        EXPECT_TRUE(w->isVisible()) << w->objectName().toStdString();

    clickRow(u"S-100"_s);
    EXPECT_EQ(dialog->text(u"EDFirstname"_s), u"Anna"_s);
    EXPECT_EQ(dialog->text(u"EDFarPDR"_s), u"32.00"_s);
    // Numbers are padded to five characters: 2.5 becomes " 2.50", as wide as "32.00". The cleared
    // field further down reads "0.0" instead.
    EXPECT_EQ(dialog->text(u"EDInsetR"_s), u" 2.50"_s);
    EXPECT_EQ(dialog->text(u"EDCorrL"_s), u"12.00"_s);
    EXPECT_TRUE(dialog->edits.value(u"EDFarPDR"_s)->isReadOnly());
    EXPECT_TRUE(dialog->CBUseShape->isVisible());
    EXPECT_EQ(dialog->CBUseShape->text(), u"Fassungsform aus der Messung verwenden"_s);
    ASSERT_TRUE(dialog->Image1->isVisible());
    const QImage drawing = dialog->Image1->pixmap().toImage();
    EXPECT_GT(drawing.width(), 0);
    // One pure green pixel is enough, and both loops stop at the first one found.
    bool outline = false; // the traced outlines are drawn in lime
    for (int y = 0; y < drawing.height() && !outline; ++y) {
        for (int x = 0; x < drawing.width() && !outline; ++x)
            outline = drawing.pixelColor(x, y) == QColor(Qt::green);
    }
    EXPECT_TRUE(outline);
    EXPECT_EQ(dialog->values.ShapeName, u"OMA"_s);
    dialog->grab().save(artifactPath(u"orvex-measurement.png"_s));

    // Ticked on purpose, so that the next showing has something to clear.
    dialog->CBUseShape->setChecked(true);
    dialog->close();
    open(11);
    EXPECT_FALSE(dialog->CBUseShape->isVisible()) << "each showing starts again";
    EXPECT_FALSE(dialog->CBUseShape->isChecked());
    EXPECT_FALSE(dialog->Image1->isVisible());
    EXPECT_EQ(dialog->text(u"EDFarPDR"_s), u"0.0"_s);
    EXPECT_EQ(dialog->text(u"EDReading"_s), u"0"_s);
}

TEST_F(TORVEXWindow, OnlyForLookingWithoutTakeOverControls)
{
    open(-1);
    for (QWidget *w : std::initializer_list<QWidget *>{dialog->BT_TakeData, dialog->CBUseName, dialog->CBUseRX,
                                                       dialog->CBUseCustomerId})
        EXPECT_FALSE(w->isVisible()) << w->objectName().toStdString();
    // A child widget also reports itself invisible when its window is hidden. The visible Cancel
    // button proves that the window is open and that the controls above are hidden on their own
    // account.
    EXPECT_TRUE(dialog->BT_Cancel->isVisible());
    for (const QString &name : {u"EDRVD"_s, u"EDPanto"_s, u"EDWrap"_s, u"EDReading"_s, u"EDCorrR"_s})
        EXPECT_FALSE(enabled(name)) << name.toStdString();
    clickRow(u"S-100"_s);
    EXPECT_EQ(dialog->text(u"EDFarPDR"_s), u"32.00"_s);
    EXPECT_TRUE(dialog->Image1->isVisible());
    EXPECT_FALSE(dialog->CBUseShape->isVisible()) << "no shape to take over either";
}

TEST_F(TORVEXWindow, TheFreeTabEnablesItsFlaggedGroupsOnly)
{
    // The flag has to be set before open(), because the groups are enabled for the showing. With
    // PL_99 alone, the two EDCorr fields and LBProgLen are on and the other groups stay off.
    dialog->values.flags.PL_99 = true;
    open(99);
    EXPECT_TRUE(enabled(u"EDCorrR"_s));
    EXPECT_TRUE(enabled(u"EDCorrL"_s));
    EXPECT_TRUE(dialog->labels.value(u"LBProgLen"_s)->isEnabled());
    for (const QString &name : {u"EDRVD"_s, u"EDPanto"_s, u"EDWrap"_s, u"EDReading"_s})
        EXPECT_FALSE(enabled(name)) << name.toStdString();
    EXPECT_FALSE(dialog->labels.value(u"LBRVD"_s)->isEnabled());
}

TEST_F(TORVEXWindow, AClickOnNoRowDoesNothing)
{
    open(3);
    sim.clearRequests();
    // Row 3 is the last of the four, so a point 200 pixels below its centre lies under the list's
    // content and hits no row. loadSelected() is then called directly to cover the case of no
    // selection.
    const QRect last = dialog->ColumnListBox1->visualItemRect(dialog->ColumnListBox1->topLevelItem(3));
    QTest::mouseClick(dialog->ColumnListBox1->viewport(), Qt::LeftButton, {}, last.center() + QPoint(0, 200));
    dialog->loadSelected();
    EXPECT_TRUE(sim.soapRequests(u"ORVEXGetMeasurement"_s).isEmpty());
    EXPECT_EQ(dialog->text(u"EDFarPDR"_s), u"0.0"_s);
}

TEST_F(TORVEXWindow, TheButtonsCloseWithTheirResults)
{
    open(3);
    dialog->BT_TakeData->click();
    EXPECT_EQ(dialog->result(), TORVEX::TakeOver);
    // The same dialog is shown a second time, so the Cancelled result also has to replace the
    // TakeOver left by the first round.
    open(3);
    dialog->BT_Cancel->click();
    EXPECT_EQ(dialog->result(), TORVEX::Cancelled);
}

TEST_F(TORVEXWindow, AFailedListLeavesTheWindowUsable)
{
    // The service answers with a fault. open() is of no use here, because it waits for at least
    // one row and none will come.
    sim.setBehaviour(u"ITQCalcService.ORVEXGetSessions"_s, u"fault down"_s);
    dialog->values.IndivTyp = 3;
    dialog->show();
    // the list is asked for in one synchronous call, over when the wait sees the request
    ASSERT_TRUE(QTest::qWaitFor([&] { return !sim.soapRequests(u"ORVEXGetSessions"_s).isEmpty(); }, waitCeilingMs()));
    EXPECT_EQ(dialog->ColumnListBox1->topLevelItemCount(), 0);
    EXPECT_FALSE(wait.isVisible());
    EXPECT_FALSE(QGuiApplication::overrideCursor()) << "the cursor is restored";
    // An empty behaviour ends the fault, and the sessions queued in SetUp are served again. The
    // button fetches them within the click, so the four rows can be counted right after it.
    sim.setBehaviour(u"ITQCalcService.ORVEXGetSessions"_s, {});
    dialog->BT_GetMeasurements->click();
    EXPECT_EQ(rowIds().size(), 4);
}

} // namespace
