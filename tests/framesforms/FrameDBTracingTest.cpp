#include "BuiltTranslations.h"
#include "FakeMessageBox.h"
#include "FrameStore.h"
#include "FrameTestShapes.h"
#include "GuiTestSupport.h"
#include "Init.h"
#include "TFrameDB.h"
#include "TFrameData.h"
#include "TIniFile.h"
#include "TestSupport.h"
#include "Translations.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Twelve leading characters and 128 groups of four make 524 characters; the whole text is expected
// back unchanged in the dialog's ShapeData.
QString shape128()
{
    QString text = u"440044001800"_s;
    for (int i = 0; i < 128; ++i)
        text += u"2200"_s;
    return text;
}

// Looks the widget up by object name at any depth below the parent. A miss is recorded as a
// failure and null is returned; ASSERT_TRUE cannot be used here because it needs a function
// returning void.
template <class W> W *child(QWidget *parent, const char *name)
{
    W *w = parent->findChild<W *>(QString::fromLatin1(name));
    EXPECT_TRUE(w) << name;
    return w;
}

// The dialog with a stand-in control; its frame data dialog answered as the
// operator would.
class FrameDBTracing : public ::testing::Test
{
protected:
    QTemporaryDir dir;
    std::unique_ptr<BuiltTranslations> texts;
    std::unique_ptr<TIniFile> ini;
    // Borrowed: the dialog owns the control, so this is valid only while the dialog lives.
    TracerControlStandIn *tracer = nullptr;
    std::unique_ptr<TFrameDB> dialog;
    FakeMessageBox boxes;
    QString savedComputer;

    void SetUp() override
    {
        texts = std::make_unique<BuiltTranslations>(u"DE"_s);
        savedComputer = Init::ComputerName;
        // The computer name is the ini section the dialog reads, so the tests write their tracer
        // keys under WS1.
        Init::ComputerName = u"WS1"_s;
        ini = std::make_unique<TIniFile>(dir.filePath(u"zk.ini"_s));
        auto standIn = std::make_unique<TracerControlStandIn>();
        tracer = standIn.get();
        dialog = std::make_unique<TFrameDB>(
            ini.get(), FrameStore(dir.filePath(u"FrameDB_KD.xml"_s), dir.filePath(u"SUP.xml"_s)), std::move(standIn));
    }
    void TearDown() override
    {
        // The dialog goes first, while the translations it was built with still exist.
        dialog.reset();
        texts.reset();
        Init::ComputerName = savedComputer;
    }
    void show()
    {
        dialog->Modus = 0;
        dialog->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get(), waitCeilingMs()));
    }
    QStringList memo() const
    {
        return child<QPlainTextEdit>(dialog.get(), "Memo1")->toPlainText().split(u'\n', Qt::SkipEmptyParts);
    }
};

TEST_F(FrameDBTracing, ShowingSetsUpTheControlAndTheButtonStartsASession)
{
    show();
    EXPECT_EQ(tracer->property(TracerProperty::TracerTyp), 0);
    EXPECT_EQ(tracer->property(TracerProperty::Rate), 9600);
    EXPECT_EQ(tracer->property(TracerProperty::CharLength), 8);
    EXPECT_FALSE(tracer->written(TracerProperty::Port)) << "no port key leaves the port as it was";
    EXPECT_FALSE(tracer->written(TracerProperty::IPAddress));
    dialog->hide();

    ini->WriteString(u"WS1"_s, u"TracerPort"_s, u"TCPIP"_s);
    ini->WriteString(u"WS1"_s, u"TracerIPPort"_s, u"50010"_s);
    // Forgets the writes of the first show, so that written() below speaks of the second alone.
    tracer->clearWrites();
    show();
    // TCPIP carries no COM number, and the control gets 99 as its port; COM2 gives 2 in the next
    // test.
    EXPECT_EQ(tracer->property(TracerProperty::Port), 99);
    EXPECT_EQ(tracer->property(TracerProperty::IPPort), 50010);
    // No address key was set, so this is the default, one byte per part: 0xC0 is 192, then 0, 0
    // and 1.
    EXPECT_EQ(tracer->property(TracerProperty::IPAddress), 0xC0000001) << "192.0.0.1";
    EXPECT_FALSE(tracer->written(TracerProperty::Rate));

    auto *trace = child<QPushButton>(dialog.get(), "TraceIt");
    EXPECT_TRUE(trace->isEnabled());
    trace->click();
    EXPECT_EQ(tracer->starts(), 1);
}

// Parity and flow control are stored as the caption of the language that
// was in use when the tracer dialog saved them; the dialog's set-up reads
// them in either language, whichever language it runs in itself.
TEST_F(FrameDBTracing, ParityAndFlowCaptionsOfAnyLanguageGiveTheControlsValues)
{
    // One pair of stored captions per row with the values the control must get. The two are looked
    // up independently: Even with RTS gives 2 and 0.
    const struct
    {
        const char *parity;
        const char *flow;
        qint64 parityValue;
        qint64 flowValue;
    } cases[] = {
        {"Keine", "Keine", 0, 0},
        {"None", "None", 0, 0},
        {"Ungerade", "DTR/DSR", 1, 1},
        {"Odd", "DTR/DSR", 1, 1},
        {"Gerade", "RTS/CTS", 2, 2},
        {"Even", "RTS/CTS", 2, 2},
        {"Ungerade", "XON/XOFF", 1, 4}, // the control's code for XON/XOFF is 4, not 3
        {"Odd", "XON/XOFF", 1, 4},
        // matched letter for letter; a text that is no caption falls back to 0
        {"gerade", "xon/xoff", 0, 0},
        {"XON/XOFF", "Gerade", 0, 0}, // a caption of the other list
        {"Even", "RTS", 2, 0},
        {"Mark", "Hardware", 0, 0},
        {"", "", 0, 0},
    };
    ini->WriteString(u"WS1"_s, u"TracerPort"_s, u"COM2"_s);
    for (const QString &language : {u"DE"_s, u"EN"_s}) {
        // The old set is destroyed before the new one is built. Assigning without the reset would
        // build the new one first and destroy the old one after it.
        texts.reset();
        texts = std::make_unique<BuiltTranslations>(language);
        for (const auto &c : cases) {
            SCOPED_TRACE(language.toStdString() + ": " + c.parity + " / " + c.flow);
            ini->WriteString(u"WS1"_s, u"TracerParity"_s, QString::fromUtf8(c.parity));
            ini->WriteString(u"WS1"_s, u"TracerFlowControl"_s, QString::fromUtf8(c.flow));
            // 7 is no expected result, so a value the show failed to write cannot pass for the
            // fallback to 0.
            tracer->setProperty(TracerProperty::Parity, 7);
            tracer->setProperty(TracerProperty::FlowCtrl, 7);
            show();
            EXPECT_EQ(tracer->property(TracerProperty::Port), 2);
            EXPECT_EQ(tracer->property(TracerProperty::Parity), c.parityValue);
            EXPECT_EQ(tracer->property(TracerProperty::FlowCtrl), c.flowValue);
            // Hidden so that the next round is a real show and runs the set-up again; 13 rows in
            // two languages make 26 shows.
            dialog->hide();
        }
    }
}

TEST_F(FrameDBTracing, AShapeEventAsksForTheNameAndStoresTheFrameWithTheGridsHoles)
{
    show();
    child<QComboBox>(dialog.get(), "FrameMaterial")->setEditText(GetTranslation(u"INPUT_CB0101"_s));
    dialog->FrameMaterialChange();
    child<QLineEdit>(dialog.get(), "DP1_R_X")->setText(u"-17.0"_s);
    TFrameData *data = dialog->frameData();
    data->Fassungsname = u"Alt"_s; // a previous frame's name
    // Two replies wait for the event: the one under 0 must come back as ShapeData, and the one
    // under 100 is a circle record.
    tracer->queueData(0, {true, shape128(), {}, {}});
    tracer->queueData(100, {true, CircleRecordStorage(22), {}, {}});
    bool startedEmpty = false, closeBoxKeptOpen = true;
    // Registered before TraceEvent, which stays inside the modal dialog until the second save
    // closes it. What the dialog showed is kept in locals and checked afterwards.
    whenModal(data, [&] {
        startedEmpty = data->Fassungsname.isEmpty() && child<QLineEdit>(data, "EDFassungsname")->text().isEmpty()
                       && child<QCheckBox>(data, "CheckBox1")->isChecked()
                       && !child<QCheckBox>(data, "CheckBox2")->isChecked();
        child<QLineEdit>(data, "EDFassungsname")->setText(u"Neu"_s);
        child<QPushButton>(data, "BTSave")->click();
        closeBoxKeptOpen = data->isVisible(); // no material yet
        child<QComboBox>(data, "LBFrameMaterial")->setCurrentIndex(1);
        EXPECT_TRUE(waitShownOnScreen(data));
        EXPECT_TRUE(saveScreenshot(data, artifactPath(u"frame-data"_s + qEnvironmentVariable("ZK_SCREENSHOT_SUFFIX")
                                                      + u".png"_s)));
        child<QPushButton>(data, "BTSave")->click();
    });
    tracer->TraceEvent(9, u"Shape received"_s);
    EXPECT_TRUE(startedEmpty);
    EXPECT_TRUE(closeBoxKeptOpen) << "saving needs a name and a material";
    EXPECT_EQ(memo().last(), u"Shape received ( 9 ) "_s);
    EXPECT_EQ(dialog->Boxing_A, u" 44.00"_s);
    EXPECT_EQ(dialog->ShapeData, shape128());
    FrameStore store = dialog->store();
    ASSERT_EQ(store.customerCount(), 1) << "the lists were read again";
    const FrameItem item = store.customerItem(0);
    EXPECT_EQ(item.framename, u"Neu"_s);
    // The material is the one picked in the frame data dialog at index 1, not the INPUT_CB0101 set
    // in the main dialog.
    EXPECT_EQ(item.framematerial, GetTranslation(u"INPUT_CB0102"_s));
    EXPECT_EQ(item.right[0].x, u"-17.0"_s);
    EXPECT_EQ(item.binaries, dialog->ShapeDataOMA);
    ASSERT_FALSE(boxes.shown().isEmpty());
    EXPECT_EQ(boxes.shown().last().text, GetTranslation(u"FRAMEDB_MSG02"_s));

    // the close box answers as cancel: nothing stored under the last name
    tracer->queueData(100, {true, CircleRecordStorage(21), {}, {}});
    // Name and material are both filled in, so nothing but the close box can keep this frame from
    // being stored.
    whenModal(data, [&] {
        child<QLineEdit>(data, "EDFassungsname")->setText(u"Zweit"_s);
        child<QComboBox>(data, "LBFrameMaterial")->setCurrentIndex(1);
        data->close();
    });
    tracer->TraceEvent(9, u"Shape received"_s);
    EXPECT_EQ(boxes.shown().last().text, GetTranslation(u"FRAMEDB_MSG04"_s));
    EXPECT_TRUE(data->Fassungsname.isEmpty());
    store.load();
    EXPECT_EQ(store.customerCount(), 1);
}

TEST_F(FrameDBTracing, TheOmaBoxAsksForTheFolderAndKeepsIt)
{
    TFrameData data(ini.get(), u"WS1"_s);
    ini->WriteString(u"WS1"_s, u"OMASavePath"_s, u"/old"_s);
    QStringList startedAt;
    QString answer = dir.filePath(u"oma"_s);
    // Replaces the folder picker. Both locals are captured by reference, so changing answer
    // changes what the next pick returns; an empty text stands for a cancelled pick.
    data.pickFolder = [&](QWidget *, const QString &start) {
        startedAt.append(start);
        return answer;
    };
    data.show();
    child<QCheckBox>(&data, "CheckBox2")->click();
    EXPECT_EQ(data.OMAPath, answer);
    EXPECT_EQ(ini->ReadString(u"WS1"_s, u"OMASavePath"_s, {}), answer);
    child<QCheckBox>(&data, "CheckBox2")->click(); // unchecking asks nothing
    answer.clear();                                // the picker cancelled
    child<QCheckBox>(&data, "CheckBox2")->click();
    // Three clicks, two picks: the first starts at the stored folder, the third click's at the
    // folder chosen before.
    EXPECT_EQ(startedAt, (QStringList{u"/old"_s, dir.filePath(u"oma"_s)}));
    EXPECT_EQ(data.OMAPath, dir.filePath(u"oma"_s)) << "the folder kept stays";
}

TEST(FrameDBWithoutControl, TracingIsDisabledAndTheMemoSaysWhy)
{
    QTemporaryDir dir;
    BuiltTranslations texts(u"DE"_s);
    // a registry file without the control
    TFrameDB dialog(nullptr, FrameStore(dir.filePath(u"KD.xml"_s), dir.filePath(u"SUP.xml"_s)));
    dialog.Modus = 0;
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog, waitCeilingMs()));
    EXPECT_FALSE(child<QPushButton>(&dialog, "TraceIt")->isEnabled());
    const QString memo = child<QPlainTextEdit>(&dialog, "Memo1")->toPlainText();
    EXPECT_TRUE(memo.startsWith(GetTranslation(u"FRAMEDB_MSG15"_s))) << memo.toStdString();
    EXPECT_TRUE(child<QPushButton>(&dialog, "Suchen")->isEnabled());
    dialog.hide();
    dialog.show();
    EXPECT_EQ(child<QPlainTextEdit>(&dialog, "Memo1")->toPlainText(), memo) << "said once";
}

} // namespace
