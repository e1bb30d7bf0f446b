/*
 * Drives the frame database dialog through the running program's own windows, in its three modes:
 * manage (0), take over (1) and save (2). The fixture stores one drilled circular frame; the test
 * finds it from the main window, loads it into an open order, then saves that order's shape as a
 * second frame. Since the dialogs are modal, the steps inside them are handed to whenModal()
 * before the click that opens them. Results are copied into locals while the windows are open and
 * compared after they have closed.
 */
#include "ControlStore.h"
#include "DbConnection.h"
#include "FrameStore.h"
#include "FrameTestShapes.h"
#include "Forms.h"
#include "GuiTestSupport.h"
#include "Init.h"
#include "MainWindowFixture.h"
#include "OrderEntry.h"
#include "TEingabemaske.h"
#include "TFrameDB.h"
#include "TestSupport.h"
#include "Translations.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QListWidget>
#include <QPushButton>
#include <QSqlQuery>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

QString suffix()
{
    // An unset variable gives an empty string, which leaves the screenshot names as they are.
    return qEnvironmentVariable("ZK_SCREENSHOT_SUFFIX");
}

// The 128-radius text of a circle: box, bridge, then the radii.
QString circleShape128(int radius, int bridge)
{
    // Values are hundredths in four characters: radius 2200 and bridge 1800 give 4400, 4400, 1800
    // and then 2200 repeated 128 times, 12 + 512 = 524 characters. The head is padded with zeros,
    // the radii with spaces.
    QString text = QString::number(2 * radius).rightJustified(4, u'0');
    text += QString::number(2 * radius).rightJustified(4, u'0') + QString::number(bridge).rightJustified(4, u'0');
    for (int i = 0; i < 128; ++i)
        text += QString::number(radius).rightJustified(4, u' ');
    return text;
}

QPushButton *button(QWidget *dialog, const char *name)
{
    auto *b = dialog->findChild<QPushButton *>(QString::fromLatin1(name));
    EXPECT_TRUE(b) << name;
    return b;
}

void selectLine(QListWidget *list, const QString &start)
{
    for (int i = 0; i < list->count(); ++i) {
        if (list->item(i)->text().startsWith(start)) {
            // Setting the current row stands for the operator's click; the first line with this
            // start wins.
            list->setCurrentRow(i);
            return;
        }
    }
    ADD_FAILURE() << "no line " << start.toStdString();
}

// The frame database dialog as the operator reaches it: the main window's
// button, the order entry's "Laden" and "Speichern".
class FrameDBInProgram : public FormsFixture
{
protected:
    QString stored = CircleRecordStorage(22);

    void SetUp() override
    {
        // The base fixture is set up first, before the program's frame store is touched.
        FormsFixture::SetUp();
        FrameItem frame;
        frame.framename = u"Kreis"_s;
        frame.framemodel = u"K1"_s;
        frame.size = u"44"_s;
        // Record, 128-radius text and box texts describe the same circle of radius 22, so they can
        // be compared with each other after the round trip.
        frame.binaries = stored;
        frame.shape128 = circleShape128(2200, 1800);
        frame.framematerial = u"Bohrbrille"_s;
        frame.boxingA = u" 44.00"_s;
        frame.boxingB = u" 44.00"_s;
        frame.steg = u" 18.00"_s;
        frame.right[0] = {u"-18.5"_s, u"2.0"_s, u"1.4"_s, u"-20.0"_s, u"2.0"_s, true};
        frame.left[0] = {u"18.5"_s, u"2.0"_s, u"1.4"_s, u"20.0"_s, u"2.0"_s, true};
        ASSERT_TRUE(FrameStore::forProgram().append(frame));
    }
};

TEST_F(FrameDBInProgram, ManageTakeOverAndSaveFromTheirButtons)
{
    ASSERT_TRUE(FrameDB);
    QToolButton *tool = Hauptform->button(u"AdvGlowButton042"_s);
    ASSERT_TRUE(tool);
    EXPECT_TRUE(tool->isEnabled());
    bool traceShown = false;
    // Registered before tool->click(), which does not return until the dialog is closed again.
    whenModal(FrameDB, [&] {
        traceShown = button(FrameDB, "TraceIt")->isVisible();
        button(FrameDB, "Suchen")->click();
        selectLine(FrameDB->findChild<QListWidget *>(u"ListBox1"_s), u"Kreis"_s);
        EXPECT_TRUE(waitShownOnScreen(FrameDB));
        EXPECT_TRUE(saveScreenshot(FrameDB, artifactPath(u"frame-database-manage"_s + suffix() + u".png"_s)));
        button(FrameDB, "Cancel")->click();
    });
    tool->click();
    EXPECT_TRUE(traceShown);
    EXPECT_EQ(FrameDB->Modus, 0);

    DbConnection &orders = Hauptform->ASQLite3DB1();
    // COALESCE turns NULL into an empty text; without it a NULL order type would make the
    // comparison NULL and the row would drop out.
    QSqlQuery query = orders.exec(u"SELECT AUFTNR FROM AUFTRAEGE WHERE COALESCE(ORDERTYP, '') <> 'GOODS' "
                                  "AND COALESCE(SF6ID, '') = '' AND STATUS = 'O' ORDER BY AUFTNR"_s);
    ASSERT_TRUE(query.next());
    OrderEntryState &s = Eingabemaske->entry().state();
    s.QAuftrag.auftnr = query.value(0).toInt();
    // Ends the running SELECT before the same connection is used to open the order.
    query.finish();
    s.QAuftrag.open(orders);
    ControlStore &c = Eingabemaske->entry().controls();
    QString shape, oma, boxA, steg, material, holeX, holeX1;
    bool slot = false;
    int takeOverMode = -1, saveMode = -1;
    QStringList saveVisible;
    whenModal(Eingabemaske, [&] {
        auto *laden = qobject_cast<QAbstractButton *>(Eingabemaske->control(u"LadenForm"_s));
        ASSERT_TRUE(laden);
        whenModal(FrameDB, [&] {
            takeOverMode = FrameDB->Modus;
            button(FrameDB, "Suchen")->click();
            selectLine(FrameDB->findChild<QListWidget *>(u"ListBox1"_s), u"Kreis"_s);
            EXPECT_TRUE(waitShownOnScreen(FrameDB));
            EXPECT_TRUE(saveScreenshot(FrameDB, artifactPath(u"frame-database-take-over"_s + suffix() + u".png"_s)));
            button(FrameDB, "Uebernehmen")->click();
        });
        // The button may be disabled for the order found; its handler is then run directly, so the
        // test does not depend on which order comes first.
        if (laden->isEnabled())
            laden->click();
        else
            c.run(u"LadenFormClick"_s);
        // Read at once, before the save step and the closing of the entry form can change the
        // fields.
        shape = s.CurrentShape128;
        oma = s.CurrentOmaRecord;
        boxA = c.text(u"Edit1"_s);
        steg = c.text(u"Edit3"_s);
        material = c.text(u"FrameMaterial"_s);
        holeX = c.text(u"DP1_R_X"_s);
        holeX1 = c.text(u"DP1_L_X1"_s);
        slot = c.checked(u"FR1"_s);

        auto *speichern = qobject_cast<QAbstractButton *>(Eingabemaske->control(u"SpeichernForm"_s));
        ASSERT_TRUE(speichern);
        whenModal(FrameDB, [&] {
            saveMode = FrameDB->Modus;
            for (const char *name : {"Uebernehmen", "Speichern", "Suchen", "TraceIt"}) {
                if (button(FrameDB, name)->isVisible())
                    saveVisible.append(QString::fromLatin1(name));
            }
            // A name has to be entered, as the dialog refuses to store a frame without one.
            FrameDB->findChild<QComboBox *>(u"CBFassungsname"_s)->setEditText(u"Aus Auftrag"_s);
            EXPECT_TRUE(waitShownOnScreen(FrameDB));
            EXPECT_TRUE(saveScreenshot(FrameDB, artifactPath(u"frame-database-save"_s + suffix() + u".png"_s)));
            button(FrameDB, "Speichern")->click();
            // Saving leaves the dialog open, so it has to be closed separately.
            button(FrameDB, "Cancel")->click();
        });
        if (speichern->isEnabled())
            speichern->click();
        else
            c.run(u"SpeichernFormClick"_s);
        // Closes the order entry, so that StartEdit() below returns and the checks can run.
        Eingabemaske->done(QDialog::Rejected);
    });
    Hauptform->StartEdit();

    EXPECT_EQ(takeOverMode, 1);
    EXPECT_EQ(shape, circleShape128(2200, 1800));
    EXPECT_EQ(oma, stored);
    EXPECT_EQ(boxA, u" 44.00"_s);
    EXPECT_EQ(steg, u" 18.00"_s);
    // The stored "Bohrbrille" reaches the order as the translated entry of the material box.
    EXPECT_EQ(material, GetTranslation(u"INPUT_CB0101"_s));
    // Compared as numbers, since the text may be formatted differently on the way. DP1_R_X is the
    // first value of right[0], DP1_L_X1 the fourth of left[0].
    EXPECT_DOUBLE_EQ(holeX.toDouble(), -18.5);
    EXPECT_DOUBLE_EQ(holeX1.toDouble(), 20.0);
    EXPECT_TRUE(slot);
    // Name, model and size joined by blanks.
    EXPECT_EQ(s.Fassungsname, u"Kreis K1 44"_s);

    EXPECT_EQ(saveMode, 2);
    EXPECT_EQ(saveVisible, QStringList{u"Speichern"_s});
    FrameStore store = FrameStore::forProgram();
    store.load();
    // Position 0 is the frame from SetUp(), position 1 the one just saved.
    ASSERT_EQ(store.customerCount(), 2);
    const FrameItem saved = store.customerItem(1);
    EXPECT_EQ(saved.framename, u"Aus Auftrag"_s);
    EXPECT_EQ(saved.binaries, stored);
    EXPECT_EQ(saved.shape128, circleShape128(2200, 1800));
    EXPECT_EQ(saved.framematerial, GetTranslation(u"INPUT_CB0101"_s));
    EXPECT_DOUBLE_EQ(saved.right[0].x.toDouble(), -18.5);
    EXPECT_TRUE(saved.right[0].milled);
}

} // namespace
