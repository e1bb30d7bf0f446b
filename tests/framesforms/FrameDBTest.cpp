/*
 * Tests the frame database dialog on its own, with a customer file of three frames and a supplier
 * file of one in a temporary folder. The fixture writes the files, builds the dialog on them and
 * offers helpers that press its buttons and read its widgets by object name. The tests set Modus
 * through show(), search, select a line and then take over, copy, delete or save. What was really
 * stored is read back through a fresh FrameStore, and message boxes are answered and recorded by
 * FakeMessageBox.
 */
#include "BuiltTranslations.h"
#include "FakeMessageBox.h"
#include "FrameStore.h"
#include "TFrameDB.h"
#include "TIniFile.h"
#include "TestSupport.h"
#include "Translations.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

FrameItem frame(const QString &name, const QString &material, const QString &model = u"M1"_s,
                const QString &size = u"52"_s)
{
    FrameItem item;
    item.framename = name;
    item.framemodel = model;
    item.size = size;
    item.comment = u"c"_s;
    // Shape texts carry the frame's name, so a test can tell which record the dialog has loaded.
    item.binaries = u"B-"_s + name;
    item.shape128 = u"S-"_s + name;
    item.framematerial = material;
    item.boxingA = u" 52.00"_s;
    item.boxingB = u" 40.50"_s;
    item.steg = u" 18.00"_s;
    return item;
}

// The dialog on fixture files of a scratch program folder, German texts.
class FrameDBDialog : public ::testing::Test
{
protected:
    // Declared first and so destroyed last: the folder outlives the objects that work on its
    // files.
    QTemporaryDir dir;
    std::unique_ptr<BuiltTranslations> texts;
    std::unique_ptr<TIniFile> ini;
    std::unique_ptr<TFrameDB> dialog;
    FakeMessageBox boxes;

    QString kd() const { return dir.filePath(u"FrameDB_KD.xml"_s); }
    QString sup() const { return dir.filePath(u"NORVA/FrameDB_SUP.xml"_s); }

    void SetUp() override
    {
        texts = std::make_unique<BuiltTranslations>(u"DE"_s);
        ini = std::make_unique<TIniFile>(dir.filePath(u"zk.ini"_s));
        // Opening a file for writing does not create its folder.
        QDir(dir.path()).mkpath(u"NORVA"_s);
        QFile file(sup());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // Written by hand, because append() adds to the customer file. Comment and drill holes are
        // left out, which also covers items with absent fields.
        file.write("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<FrameDB>"
                   "<item><framename>Supplied</framename><framemodel>S</framemodel><size>50</size>"
                   "<binaries>SUPB</binaries><shape128>SUPS</shape128><framematerial>Metall</framematerial>"
                   "<drillgrooved>1</drillgrooved></item></FrameDB>\n");
        file.close();
        FrameStore store(kd(), sup());
        // The bar in the name is also the separator of the list lines, so the tests show that such
        // a name does not upset finding the record. The comma in the first X and the holes in rows
        // 1 and 5 are there for the grid checks.
        FrameItem drilled = frame(u"Drilled|Bar"_s, u"Bohrbrille"_s);
        drilled.right[0] = {u"-20,5"_s, u"5.0"_s, u"1.4"_s, u"0.0"_s, u"0.0"_s, false};
        drilled.right[4] = {u"18.0"_s, u"-3.0"_s, u"1.2"_s, u"19.0"_s, u"-4.0"_s, true};
        drilled.left[0] = {u"20.5"_s, u"5.0"_s, u"1.4"_s, u"0.0"_s, u"0.0"_s, false};
        for (const FrameItem &item : {frame(u"First"_s, u"Metall"_s), drilled, frame(u"Last"_s, u"Kunststoff"_s)})
            ASSERT_TRUE(store.append(item));
        dialog = std::make_unique<TFrameDB>(ini.get(), FrameStore(kd(), sup()));
    }
    void TearDown() override
    {
        // The dialog goes first, while the texts and the ini file it was built with still exist.
        dialog.reset();
        texts.reset();
    }

    // Finds a child by type and object name. A missing one is recorded as a failure with its name,
    // which tells more than the crash that may follow.
    template <class W> W *w(const QString &name) const
    {
        W *widget = dialog->findChild<W *>(name);
        EXPECT_NE(widget, nullptr) << name.toStdString();
        return widget;
    }
    QLineEdit *edit(const QString &name) const { return w<QLineEdit>(name); }
    QListWidget *list() const { return w<QListWidget>(u"ListBox1"_s); }
    QComboBox *material() const { return w<QComboBox>(u"FrameMaterial"_s); }

    // The mode has to be set before showing, as the dialog arranges its controls for it then.
    // Waiting for exposure matters because isVisible() on a child is false as long as its window
    // is hidden.
    void show(int modus)
    {
        dialog->Modus = modus;
        dialog->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get(), waitCeilingMs()));
    }
    void search() { w<QPushButton>(u"Suchen"_s)->click(); }
    QStringList lines() const
    {
        QStringList out;
        for (int i = 0; i < list()->count(); ++i)
            out.append(list()->item(i)->text());
        return out;
    }
    void select(const QString &startOfLine)
    {
        for (int i = 0; i < list()->count(); ++i) {
            if (list()->item(i)->text().startsWith(startOfLine)) {
                list()->setCurrentRow(i);
                return;
            }
        }
        ADD_FAILURE() << "no line " << startOfLine.toStdString();
    }
    // Reads the customer file anew, so the result shows what is on disk and not what the dialog
    // still holds in memory.
    QStringList storedNames() const
    {
        FrameStore store(kd(), sup());
        store.load();
        QStringList names;
        for (const FrameItem &item : store.customerItems())
            names.append(item.framename);
        return names;
    }
};

TEST_F(FrameDBDialog, EachModeShowsItsControls)
{
    struct Case
    {
        int modus;
        bool take, save, search, trace, listEnabled, notice, memo, databases;
    };
    const Case cases[] = {
        {0, false, false, true, true, true, false, true, true},
        {1, true, false, true, false, true, true, false, true},
        {2, false, true, false, false, false, false, false, false},
    };
    for (const Case &c : cases) {
        // Set again for each mode: showing clears the shape in modes 0 and 1, but in mode 2 it is
        // the shape to be saved.
        dialog->ShapeData = u"given"_s;
        show(c.modus);
        SCOPED_TRACE(c.modus);
        EXPECT_EQ(w<QPushButton>(u"Uebernehmen"_s)->isVisible(), c.take);
        EXPECT_EQ(w<QPushButton>(u"Speichern"_s)->isVisible(), c.save);
        EXPECT_EQ(w<QPushButton>(u"Suchen"_s)->isVisible(), c.search);
        EXPECT_EQ(w<QPushButton>(u"TraceIt"_s)->isVisible(), c.trace);
        EXPECT_EQ(list()->isEnabled(), c.listEnabled);
        EXPECT_EQ(w<QLabel>(u"Label7"_s)->isVisible(), c.notice);
        EXPECT_EQ(w<QPlainTextEdit>(u"Memo1"_s)->isVisible(), c.memo);
        EXPECT_EQ(w<QCheckBox>(u"CBKDFrameDB"_s)->isVisible(), c.databases);
        EXPECT_EQ(w<QCheckBox>(u"CBLFFrameDB"_s)->isVisible(), c.databases);
        EXPECT_FALSE(w<QPushButton>(u"Loeschen"_s)->isEnabled());
        EXPECT_EQ(dialog->ShapeData.isEmpty(), c.modus != 2) << "mode 2 keeps the caller's shape";
        // Three customer names and one supplier name make 4.
        EXPECT_EQ(w<QComboBox>(u"CBFassungsname"_s)->count(), 4) << "names of both files";
        EXPECT_FALSE(edit(u"DP6_R_X"_s)->isVisible()) << "no sixth row without DRILL6";
        EXPECT_EQ(dialog->windowTitle(), GetTranslation(u"FRAMEDB_CAPTION"_s));
        // Hidden so that the next show() is a real one and sets the controls up again.
        dialog->hide();
    }
    // The dialog exists already, so this also proves that the setting is read on showing and not
    // just on construction.
    ini->WriteString(u"MAIN"_s, u"DRILL6"_s, u"JA"_s);
    show(0);
    EXPECT_TRUE(edit(u"DP6_R_X"_s)->isVisible());
    EXPECT_TRUE(w<QCheckBox>(u"FL6"_s)->isVisible());
    EXPECT_TRUE(w<QLabel>(u"Label24"_s)->isVisible());
}

TEST_F(FrameDBDialog, KomplettbrillePresetsSurviveShowing)
{
    // as the order entry presets them, before the dialog was ever shown
    dialog->presetFields(u"Metall"_s, true, u"first|last"_s, true);
    // With this flag set, showing keeps the preset name and material; without it both are cleared,
    // as the second half of the test checks.
    dialog->ForKomplettbrille = true;
    show(1);
    EXPECT_EQ(w<QComboBox>(u"CBFassungsname"_s)->currentText(), u"first|last"_s);
    EXPECT_EQ(material()->currentText(), u"Metall"_s);
    search();
    // The bar separates alternatives and case is ignored, so "first|last" fits First and Last.
    // Last is "Kunststoff" and drops out by the material, which leaves one line.
    ASSERT_EQ(lines().size(), 1) << "either name, the preset material";
    EXPECT_TRUE(lines()[0].startsWith(u"First"_s));
    dialog->hide();
    dialog->ForKomplettbrille = false;
    show(0);
    EXPECT_EQ(w<QComboBox>(u"CBFassungsname"_s)->currentText(), QString());
    EXPECT_EQ(material()->currentText(), QString());
}

TEST_F(FrameDBDialog, SelectingALineFillsFieldsAndGrid)
{
    show(1);
    search();
    ASSERT_EQ(lines().size(), 4);
    // Name, model, size and comment, then the position within its own file and K for the customer
    // or L for the supplier file. Positions start at 0 in both files, so the letter is needed to
    // tell 00000 of one from 00000 of the other.
    EXPECT_EQ(lines()[1], u"Drilled|Bar - M1 - 52 - c | 00001 | K"_s);
    EXPECT_EQ(lines()[3], u"Supplied - S - 50 -  | 00000 | L"_s);

    select(u"Drilled|Bar"_s);
    EXPECT_EQ(dialog->Fassungsname, u"Drilled|Bar M1 52"_s);
    EXPECT_EQ(dialog->ShapeDataOMA, u"B-Drilled|Bar"_s);
    EXPECT_EQ(dialog->ShapeData, u"S-Drilled|Bar"_s);
    EXPECT_EQ(dialog->Boxing_A, u" 52.00"_s);
    EXPECT_EQ(dialog->Steg, u" 18.00"_s);
    // Frametype keeps the stored word, while the material box below shows its translation.
    EXPECT_EQ(dialog->Frametype, u"Bohrbrille"_s);
    EXPECT_FALSE(dialog->DrillGrooved);
    EXPECT_EQ(material()->currentText(), GetTranslation(u"INPUT_CB0101"_s));
    EXPECT_EQ(edit(u"DP1_R_X"_s)->text(), u"-20.5"_s) << "the comma becomes a point";
    // Row 5 of the grid is right[4]; the field with X1 in its name takes the hole's fourth value.
    EXPECT_EQ(edit(u"DP5_R_X1"_s)->text(), u"19.0"_s);
    EXPECT_TRUE(w<QCheckBox>(u"FR5"_s)->isChecked());
    EXPECT_FALSE(w<QCheckBox>(u"FR1"_s)->isChecked());
    // The stored zero "0.0" is shown as "0.00", whereas "19.0" above keeps its text.
    EXPECT_EQ(edit(u"DP1_R_X1"_s)->text(), u"0.00"_s);
    EXPECT_EQ(edit(u"DP1_L_X"_s)->text(), u"20.5"_s);
    EXPECT_TRUE(edit(u"DP3_L_DM"_s)->isEnabled()) << "a drilled frame opens the grid";
    EXPECT_TRUE(w<QPushButton>(u"Loeschen"_s)->isEnabled());

    // a supplier item without drill holes keeps the grid, the non-drilled material closes it
    select(u"Supplied"_s);
    EXPECT_EQ(dialog->ShapeDataOMA, u"SUPB"_s);
    EXPECT_TRUE(dialog->DrillGrooved);
    EXPECT_EQ(material()->currentText(), GetTranslation(u"INPUT_CB0102"_s));
    // Closing the grid sets the fields to "0.0" and disables them, on both sides and also in the
    // sixth row, which is hidden here.
    for (const char *name : {"DP1_R_X", "DP5_R_X1", "DP6_L_Y1", "DP5_L_DM"}) {
        EXPECT_EQ(edit(QString::fromLatin1(name))->text(), u"0.0"_s) << name;
        EXPECT_FALSE(edit(QString::fromLatin1(name))->isEnabled()) << name;
    }
    EXPECT_FALSE(w<QCheckBox>(u"FR5"_s)->isEnabled());
    // The tick still comes from Drilled|Bar: closing the grid disables the check boxes without
    // clearing them.
    EXPECT_TRUE(w<QCheckBox>(u"FR5"_s)->isChecked()) << "the boxes keep their state";

    // the take-over shows the notice and closes with OK
    w<QPushButton>(u"Uebernehmen"_s)->click();
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    ASSERT_EQ(boxes.shown().size(), 1);
    EXPECT_EQ(boxes.shown()[0].caption, GetTranslation(u"FRAMEDB_LBL006"_s));
    // OK keeps the name for the caller, unlike Cancel, which empties it.
    EXPECT_EQ(dialog->Fassungsname, u"Supplied S 50"_s);
}

TEST_F(FrameDBDialog, CancelForgetsTheName)
{
    show(1);
    search();
    select(u"First"_s);
    w<QPushButton>(u"Cancel"_s)->click();
    EXPECT_EQ(dialog->result(), QDialog::Rejected);
    EXPECT_TRUE(dialog->Fassungsname.isEmpty());
}

TEST_F(FrameDBDialog, CopyMirrorsXAndCopiesTheRest)
{
    show(0);
    material()->setEditText(GetTranslation(u"INPUT_CB0101"_s));
    // Called directly after the text is set, so the test does not depend on a signal from the box
    // to take up the drilled material.
    dialog->FrameMaterialChange();
    edit(u"DP1_R_X"_s)->setText(u"12.5"_s);
    edit(u"DP1_R_Y"_s)->setText(u"4,5"_s);
    edit(u"DP5_R_X1"_s)->setText(u"3"_s);
    w<QCheckBox>(u"FR5"_s)->setChecked(true);
    w<QPushButton>(u"CopyLeft"_s)->click();
    // X values are negated and written anew with two decimals: 12.5 becomes -12.50.
    EXPECT_EQ(edit(u"DP1_L_X"_s)->text(), u"-12.50"_s);
    // Y is copied as text, so even its comma stays.
    EXPECT_EQ(edit(u"DP1_L_Y"_s)->text(), u"4,5"_s);
    EXPECT_EQ(edit(u"DP5_L_X1"_s)->text(), u"-3.00"_s);
    // A field without a value counts as zero and gets no minus sign; the blank stands in the place
    // of the sign.
    EXPECT_EQ(edit(u"DP2_L_X"_s)->text(), u" 0.00"_s);
    EXPECT_TRUE(w<QCheckBox>(u"FL5"_s)->isChecked());
    edit(u"DP1_L_X"_s)->setText(u"-1.5"_s);
    w<QPushButton>(u"CopyRight"_s)->click();
    // The way back negates again: -1.5 on the left gives 1.50 on the right, replacing the 12.5
    // entered before.
    EXPECT_EQ(edit(u"DP1_R_X"_s)->text(), u" 1.50"_s);
}

TEST_F(FrameDBDialog, DeleteRemovesTheItemShownOnly)
{
    show(0);
    search();
    select(u"Supplied"_s);
    w<QPushButton>(u"Loeschen"_s)->click();
    EXPECT_TRUE(boxes.shown().isEmpty()) << "a supplier item is never deleted";

    select(u"Drilled|Bar"_s);
    // The answer is queued before the click, because the question is asked and answered within it.
    boxes.queueAnswer(MessageBox::No);
    w<QPushButton>(u"Loeschen"_s)->click();
    ASSERT_EQ(boxes.shown().size(), 1);
    EXPECT_EQ(boxes.shown()[0].text, u"Wollen Sie wirklich die Fassung \"Drilled|Bar\" löschen ?"_s);
    EXPECT_EQ(boxes.shown()[0].caption, u"Frage"_s);
    // After No the file still holds its three frames.
    EXPECT_EQ(storedNames().size(), 3);

    boxes.queueAnswer(MessageBox::Yes);
    w<QPushButton>(u"Loeschen"_s)->click();
    // Both neighbours must survive, which shows that the record was removed by the right position.
    EXPECT_EQ(storedNames(), (QStringList{u"First"_s, u"Last"_s}));
    EXPECT_TRUE(lines().isEmpty()) << "the list stays empty until the next search";
    EXPECT_FALSE(w<QPushButton>(u"Loeschen"_s)->isEnabled());

    // another workstation removes "First" meanwhile: "Last" moved, nothing is deleted
    search();
    // Last now stands at position 1, after First at 0.
    select(u"Last"_s);
    FrameStore other(kd(), sup());
    // Removing First moves Last to position 0, so the position the dialog has in its list no
    // longer fits the file.
    ASSERT_TRUE(other.remove(0));
    // Forgets the boxes of the earlier steps, so the count below covers this click alone.
    boxes.clear();
    boxes.queueAnswer(MessageBox::Yes);
    w<QPushButton>(u"Loeschen"_s)->click();
    // The question comes first, then the message that the frame was not found as listed; Last must
    // still be stored afterwards.
    ASSERT_EQ(boxes.shown().size(), 2);
    EXPECT_EQ(boxes.shown()[1].text, GetTranslation(u"FRAMEDB_MSG06"_s));
    EXPECT_EQ(storedNames(), QStringList{u"Last"_s});
}

TEST_F(FrameDBDialog, SaveModeStoresTheOrdersShape)
{
    // In save mode the caller fills these members; the dialog stores them with the name and model
    // entered by the operator.
    dialog->ShapeDataOMA = u"OMA"_s;
    dialog->ShapeData = u"S128"_s;
    dialog->Boxing_A = u"50.0"_s;
    dialog->Boxing_B = u"38.0"_s;
    dialog->Steg = u"17.5"_s;
    // as the order entry presets them, before the dialog was ever shown
    dialog->presetFields(GetTranslation(u"INPUT_CB0101"_s), true, QString(), true);
    // Row 2 of the grid becomes right[1] in the saved item, and FR2 its milled flag. The comma in
    // -19,5 is there to check that a point is stored.
    dialog->setDrillEdits({{u"DP2_R_X"_s, u"-19,5"_s}, {u"DP2_R_Y"_s, u"2.0"_s}, {u"DP2_R_X1"_s, u"-21.0"_s}});
    dialog->setSlotSwitches({{u"FR2"_s, true}});
    show(2);
    w<QPushButton>(u"Speichern"_s)->click();
    ASSERT_EQ(boxes.shown().size(), 1);
    // The name was preset empty, so the first attempt is refused.
    EXPECT_EQ(boxes.shown()[0].text, GetTranslation(u"FRAMEDB_MSG04"_s));
    EXPECT_EQ(storedNames().size(), 3) << "nothing stored without a name";

    w<QComboBox>(u"CBFassungsname"_s)->setEditText(u"Neu"_s);
    w<QComboBox>(u"CBFassungsmodell"_s)->setEditText(u"N1"_s);
    w<QPushButton>(u"Speichern"_s)->click();
    EXPECT_EQ(boxes.shown().last().text, GetTranslation(u"FRAMEDB_MSG02"_s));
    EXPECT_TRUE(dialog->isVisible()) << "the dialog stays open";
    FrameStore store(kd(), sup());
    store.load();
    ASSERT_EQ(store.customerCount(), 4);
    // The fixture's frames take positions 0 to 2, so the new one is appended at 3.
    const FrameItem saved = store.customerItem(3);
    EXPECT_EQ(saved.framename, u"Neu"_s);
    EXPECT_EQ(saved.framemodel, u"N1"_s);
    EXPECT_EQ(saved.binaries, u"OMA"_s);
    EXPECT_EQ(saved.shape128, u"S128"_s);
    EXPECT_EQ(saved.framematerial, GetTranslation(u"INPUT_CB0101"_s));
    EXPECT_EQ(saved.steg, u"17.5"_s);
    EXPECT_EQ(saved.right[1].x, u"-19.5"_s);
    EXPECT_TRUE(saved.right[1].milled);
    EXPECT_EQ(saved.right[1].x1, u"-21.0"_s);
    // The switch was set for the right side; the left hole of the same row must not take it over.
    EXPECT_FALSE(saved.left[1].milled);
}

TEST_F(FrameDBDialog, AnUnreadableCustomerFileIsNeitherListedNorOverwritten)
{
    QFile file(kd());
    // Truncate throws away the fixture's frames; what follows is XML that breaks off inside an
    // item.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write("<FrameDB><item>");
    file.close();
    dialog->ShapeDataOMA = u"OMA"_s;
    show(2);
    // With a name entered, a missing name cannot be the cause of the refusal.
    w<QComboBox>(u"CBFassungsname"_s)->setEditText(u"Neu"_s);
    w<QPushButton>(u"Speichern"_s)->click();
    ASSERT_EQ(boxes.shown().size(), 1);
    EXPECT_EQ(boxes.shown()[0].text, GetTranslation(u"FRAMEDB_MSG10"_s));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The broken content must remain byte for byte: writing a new file over it would lose whatever
    // could still be rescued from it.
    EXPECT_EQ(file.readAll(), "<FrameDB><item>");
}

} // namespace
