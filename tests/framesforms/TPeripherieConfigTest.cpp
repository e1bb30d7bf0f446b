/*
 * Checks the dialog that sets up a workstation's tracer: how its controls are loaded from INI
 * keys, which fields a port allows, and what OK writes back. Most tests build the dialog alone on
 * a scratch INI file, put keys there, show it, set the controls and click OK, then read the keys
 * again. One of them passes the written keys on to the reader used for tracing, so both sides must
 * agree on captions and port names. The last test opens the dialog from the main window instead.
 * Keys have to be written before the dialog is shown, because showing is what loads them.
 */
#include "BuiltTranslations.h"
#include "Forms.h"
#include "GuiTestSupport.h"
#include "Init.h"
#include "MainWindowFixture.h"
#include "PeripherieSettings.h"
#include "TIniFile.h"
#include "TPeripherieConfig.h"
#include "TestSupport.h"
#include "TracerModels.h"
#include "Translations.h"
#include "WorkstationTracer.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QDir>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// A section of its own for the scratch file; the test through the main window works on KASSE1.
const QString Section = u"KASSE7"_s;
// The order matters: one test expects OK to write the keys in just this sequence. The last test
// uses the same list to clear a workstation and to see that OK wrote every key.
const QStringList Keys{u"TracerModell"_s,    u"TracerPort"_s,     u"TracerDataRate"_s,
                       u"TracerCharlength"_s, u"TracerParity"_s,   u"TracerStopBits"_s,
                       u"TracerFlowControl"_s, u"TracerIPAddress"_s, u"TracerIPPort"_s};

// Empty when the variable is not set, so the picture names then carry no addition.
QString suffix()
{
    return qEnvironmentVariable("ZK_SCREENSHOT_SUFFIX");
}

// Plain copies of the controls' texts, so they can still be compared after the dialog has closed.
struct Fields
{
    QString modell, port, rate, bits, parity, stop, flow, address, ipPort;
};

// The dialog's controls, found by their names
struct View
{
    // The pointers belong to the dialog and are valid only as long as it lives. findChild gives
    // null for a name that does not exist.
    QComboBox *Modell, *Port, *DataRate, *CharLength, *Parity, *StopBits, *FlowControl;
    QLineEdit *IPAddress, *IPPort;
    QPushButton *OK, *Cancel, *BtDeviceMgr;
    QLabel *Label1;
};

// Takes any widget, so it serves both the fixture's own dialog and the one the main window opens.
View viewOf(QWidget *d)
{
    auto combo = [d](const char *name) { return d->findChild<QComboBox *>(QString::fromLatin1(name)); };
    auto edit = [d](const char *name) { return d->findChild<QLineEdit *>(QString::fromLatin1(name)); };
    auto button = [d](const char *name) { return d->findChild<QPushButton *>(QString::fromLatin1(name)); };
    // Filled by position: the order must follow the members of View, since two combo boxes swapped
    // here would still compile.
    View v{combo("Modell"),      combo("Port"),     combo("DataRate"),       combo("CharLength"),
           combo("Parity"),      combo("StopBits"), combo("FlowControl"),    edit("IPAddress"),
           edit("IPPort"),       button("OK"),      button("Cancel"),        button("BtDeviceMgr"),
           d->findChild<QLabel *>(u"Label1"_s)};
    return v;
}

// Also filled by position, in the order of the members of Fields.
Fields fieldsOf(const View &ui)
{
    return {ui.Modell->currentText(), ui.Port->currentText(),     ui.DataRate->currentText(),
            ui.CharLength->currentText(), ui.Parity->currentText(), ui.StopBits->currentText(),
            ui.FlowControl->currentText(), ui.IPAddress->text(),   ui.IPPort->text()};
}

// Gives the entries on offer, not the text shown. The two can differ, as with a stored model that
// is no longer offered.
QStringList itemsOf(const QComboBox *box)
{
    QStringList items;
    for (int i = 0; i < box->count(); ++i)
        items.append(box->itemText(i));
    return items;
}

// The dialog on a scratch INI file, with the build's translations
class TracerDialog : public ::testing::Test
{
protected:
    QTemporaryDir dir;
    std::unique_ptr<BuiltTranslations> texts;
    std::unique_ptr<TIniFile> ini;
    std::unique_ptr<TPeripherieConfig> dialog;

    // The dialog is built after the table, the texts and the INI file, but not shown yet. That
    // leaves each test room to write keys first.
    void SetUp() override
    {
        FillTracerTable();
        texts = std::make_unique<BuiltTranslations>(u"DE"_s);
        ini = std::make_unique<TIniFile>(dir.filePath(u"ZK4.INI"_s));
        dialog = std::make_unique<TPeripherieConfig>(*ini, Section, dir.path());
    }
    // The dialog goes before the translations, so it never outlives the texts it was built with.
    void TearDown() override
    {
        dialog.reset();
        texts.reset();
    }
    // Looks the controls up anew at each call, so nothing is kept beyond the dialog's life.
    View ui() { return viewOf(dialog.get()); }
    // The default tells a key that was not written from one written as empty or 0.
    QString key(const QString &name) const { return ini->ReadString(Section, name, u"<none>"_s); }
    void showAndOk()
    {
        dialog->show();
        QTest::mouseClick(ui().OK, Qt::LeftButton);
        EXPECT_EQ(dialog->result(), QDialog::Accepted);
    }
};

} // namespace

TEST_F(TracerDialog, PortRuleEnablesTheFieldsOfThePortKind)
{
    dialog->show();
    // One row per kind of port. A text that is not on any list, such as "typed port", counts as
    // serial; the USB devices need neither group of fields.
    const struct
    {
        const char *port;
        bool serial, network;
    } cases[] = {
        {"COM3", true, false},      {"TCPIP", false, true},      {"TCPIP Passive", false, true},
        {"USB GT3000", false, false}, {"USB GT5000", false, false}, {"typed port", true, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.port);
        ui().Port->setCurrentText(QString::fromLatin1(c.port));
        for (QWidget *w : std::initializer_list<QWidget *>{ui().DataRate, ui().CharLength, ui().Parity, ui().StopBits,
                                                           ui().FlowControl})
            EXPECT_EQ(w->isEnabled(), c.serial) << w->objectName().toStdString();
        EXPECT_EQ(ui().IPAddress->isEnabled(), c.network);
        EXPECT_EQ(ui().IPPort->isEnabled(), c.network);
    }
}

// A field greyed out by the port rule keeps its value, and OK must store it all the same.
TEST_F(TracerDialog, DisabledFieldsAreWrittenTooInTheirOrder)
{
    dialog->show();
    // The combo box shows the model's name, but the INI file gets its number TracerNr.
    ui().Modell->setCurrentText(Init::TracerTable[3].TracerNameQintra);
    ui().DataRate->setCurrentText(u"57600"_s);
    // The rate is set before and the address after this choice, which disables both groups;
    // setting the text of a disabled field from code still works.
    ui().Port->setCurrentText(u"USB GT5000"_s);
    ui().IPAddress->setText(u"10.0.0.9"_s);
    QTest::mouseClick(ui().OK, Qt::LeftButton);
    EXPECT_EQ(key(u"TracerModell"_s), QString::number(Init::TracerTable[3].TracerNr));
    EXPECT_EQ(key(u"TracerPort"_s), u"USB GT5000"_s);
    EXPECT_EQ(key(u"TracerDataRate"_s), u"57600"_s);
    EXPECT_EQ(key(u"TracerIPAddress"_s), u"10.0.0.9"_s);
    // the keys stand in the order OK writes them
    const QString text = QString::fromLatin1(readFileBytes(ini->fileName()));
    // Starting at -1 lets the first key stand at position 0. A missing key also gives -1, which is
    // not greater than the last position and so fails.
    qsizetype last = -1;
    for (const QString &k : Keys) {
        const qsizetype at = text.indexOf(k + u'=');
        EXPECT_GT(at, last) << k.toStdString();
        last = at;
    }
}

TEST_F(TracerDialog, AStoredModelThatIsNotOfferedIsStillShown)
{
    TracerRecord &entry = Init::TracerTable[5];
    // The entry is a reference into the shared table, so the dialog sees the change when it is
    // shown.
    entry.Supported = false;
    ini->WriteInteger(Section, u"TracerModell"_s, entry.TracerNr);
    dialog->show();
    EXPECT_EQ(ui().Modell->currentText(), entry.TracerNameQintra);
    // The name stands only in the edit text. Choosing it again from the list must not be possible.
    EXPECT_FALSE(itemsOf(ui().Modell).contains(entry.TracerNameQintra));
    QStringList sorted = itemsOf(ui().Modell);
    sorted.sort(Qt::CaseInsensitive);
    EXPECT_EQ(itemsOf(ui().Modell), sorted);
    QTest::mouseClick(ui().OK, Qt::LeftButton);
    // OK without any change keeps the stored number, although the model is not in the list.
    EXPECT_EQ(key(u"TracerModell"_s), QString::number(entry.TracerNr));
}

// An unknown name is stored as 0, while an empty model field gives -1, as the last test shows.
TEST_F(TracerDialog, UnknownModelTextWritesZeroAndCancelWritesNothing)
{
    dialog->show();
    ui().Modell->setCurrentText(u"No such tracer"_s);
    QTest::mouseClick(ui().Cancel, Qt::LeftButton);
    EXPECT_EQ(key(u"TracerModell"_s), u"<none>"_s);
    // Cancel must not even create the INI file.
    EXPECT_FALSE(QFile::exists(ini->fileName()));
    dialog->show();
    // Has to be entered again, since showing the dialog reloads the fields.
    ui().Modell->setCurrentText(u"No such tracer"_s);
    QTest::mouseClick(ui().OK, Qt::LeftButton);
    EXPECT_EQ(key(u"TracerModell"_s), u"0"_s);
}

TEST_F(TracerDialog, CaptionsOfAnotherLanguageAreShownAndWrittenBackUnchanged)
{
    ini->WriteString(Section, u"TracerParity"_s, u"Ungerade"_s);
    ini->WriteString(Section, u"TracerFlowControl"_s, u"Keine"_s);
    // The German texts are removed before the English ones are loaded. A plain assignment would
    // build the new object first and destroy the old one after it.
    texts.reset();
    texts = std::make_unique<BuiltTranslations>(u"EN"_s);
    dialog->show();
    // The extra parentheses are needed because the macro would otherwise split the list at its
    // commas.
    EXPECT_EQ(itemsOf(ui().Parity), (QStringList{u"None"_s, u"Odd"_s, u"Even"_s}));
    // The stored German caption is not in the English list, yet it is shown as it stands and must
    // not be replaced by None or an empty text.
    EXPECT_EQ(ui().Parity->currentText(), u"Ungerade"_s);
    EXPECT_EQ(ui().FlowControl->currentText(), u"Keine"_s);
    EXPECT_EQ(ui().Label1->text(), u"Model:"_s);
    QTest::mouseClick(ui().OK, Qt::LeftButton);
    EXPECT_EQ(key(u"TracerParity"_s), u"Ungerade"_s);
    EXPECT_EQ(key(u"TracerFlowControl"_s), u"Keine"_s);
}

// Only a new showing may load the INI values. A reload at each activation would throw away edits
// whenever the user switches windows and comes back.
TEST_F(TracerDialog, EditsSurviveAnotherActivationAndTheNextShowingReloads)
{
    ini->WriteString(Section, u"TracerPort"_s, u"COM4"_s);
    dialog->show();
    ui().Port->setCurrentText(u"COM7"_s);
    QEvent activate(QEvent::WindowActivate);
    QApplication::sendEvent(dialog.get(), &activate);
    EXPECT_EQ(ui().Port->currentText(), u"COM7"_s);
    dialog->hide();
    dialog->show();
    EXPECT_EQ(ui().Port->currentText(), u"COM4"_s);
}

TEST_F(TracerDialog, DeviceButtonListsThePortsByTheirComNumbers)
{
    // A pseudo terminal takes the place of a serial port, so the test needs no hardware. Its other
    // end can be opened only after grantpt and unlockpt.
    const int master = posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master, 0);
    ASSERT_EQ(grantpt(master), 0);
    ASSERT_EQ(unlockpt(master), 0);
    const QString pty = QString::fromLocal8Bit(ptsname(master));
    // The INI file gives the terminal's path the name COM5, and the list has to show it under that
    // name.
    writeFileBytes(dir.filePath(u"TqvQintra.ini"_s), "[TqvQintra]\r\nCOM5=" + pty.toLocal8Bit() + "\r\n");
    const QList<PeripherieDevice> ports = SerialPortDevices(dir.path());
    // Searched by name, so other ports in the list do not matter.
    const auto com5 = std::find_if(ports.begin(), ports.end(), [](const PeripherieDevice &d) { return d.name == u"COM5"_s; });
    ASSERT_NE(com5, ports.end());
    EXPECT_EQ(com5->detail, pty);

    // a small sysfs: a device with its texts and an interface folder
    QDir(dir.path()).mkpath(u"usb/1-1"_s);
    // The colon marks an interface of device 1-1, not a device of its own, so exactly one entry is
    // expected.
    QDir(dir.path()).mkpath(u"usb/1-1:1.0"_s);
    writeFileBytes(dir.filePath(u"usb/1-1/idVendor"_s), "0b57\n");
    writeFileBytes(dir.filePath(u"usb/1-1/idProduct"_s), "1234\n");
    writeFileBytes(dir.filePath(u"usb/1-1/product"_s), "Tracer\n");
    const QList<PeripherieDevice> usb = UsbDevices(dir.filePath(u"usb"_s));
    ASSERT_EQ(usb.size(), 1);
    EXPECT_EQ(usb[0].name, u"USB 0b57:1234"_s);
    // The files end in a line feed, which must not appear in the texts.
    EXPECT_EQ(usb[0].detail, u"Tracer"_s);

    dialog->show();
    QStringList listed;
    // Queued before the click, because the click returns only after the device list has closed.
    // The handler runs in the list's own event loop and waits until that list is the active modal
    // window.
    QTimer::singleShot(0, [&] {
        (void)QTest::qWaitFor([] { return QApplication::activeModalWidget() && QApplication::activeModalWidget()->objectName() == u"DeviceList"_s; },
                        waitCeilingMs());
        QWidget *list = QApplication::activeModalWidget();
        if (list && list->objectName() == u"DeviceList"_s) {
            auto *tree = list->findChild<QTreeWidget *>(u"Devices"_s);
            for (int i = 0; tree && i < tree->topLevelItemCount(); ++i)
                listed.append(tree->topLevelItem(i)->text(0));
            saveScreenshot(list, artifactPath(u"tracer-devices"_s + suffix() + u".png"_s));
            // Closing the list lets the click below return.
            list->close();
        }
    });
    QTest::mouseClick(ui().BtDeviceMgr, Qt::LeftButton);
    EXPECT_TRUE(listed.contains(u"COM5"_s)) << listed.join(u' ').toStdString();
    // The terminal exists only while its master is open, so it is closed after the list has been
    // read.
    close(master);
}

// Goes the whole way from the controls through the INI file to the settings used for tracing. The
// expected numbers are those of the reader, not of the dialog.
TEST_F(TracerDialog, WhatOkWritesGivesTheControlsSettingsWhenTheTracingPathReadsIt)
{
    const TracerRecord model = Init::TracerTable[3];
    const struct
    {
        const char *what;
        QString modell, port, rate, bits, parity, stop, flow, address, ipPort;
        // Ports turn into numbers: COM9 gives 9, USB GT3000 93, USB GT5000 95, TCPIP 99 and TCPIP
        // Passive 98. Parity counts Keine, Ungerade, Gerade as 0, 1, 2, and the stop bits 1, 1,5
        // and 2 likewise. Flow control is 0 for Keine, 1 for DTR/DSR, 2 for RTS/CTS and 4 for
        // XON/XOFF.
        WorkstationTracerSettings expected;
    } cases[] = {
        {"the defaults", {}, u"COM1"_s, u"9600"_s, u"8"_s, u"Keine"_s, u"1"_s, u"Keine"_s, u"192.168.0.1"_s,
         u"50000"_s, {0, -1, 1, false, 0, {}, 9600, 8, 0, 0, 0}},
        {"a model on COM9 with every serial choice", model.TracerNameQintra, u"COM9"_s, u"115200"_s, u"7"_s,
         u"Gerade"_s, u"1,5"_s, u"XON/XOFF"_s, u"10.0.0.1"_s, u"1"_s,
         {model.QintraModel, model.TracerNr, 9, false, 0, {}, 115200, 7, 2, 1, 4}},
        {"USB GT3000", {}, u"USB GT3000"_s, u"38400"_s, u"8"_s, u"Ungerade"_s, u"2"_s, u"RTS/CTS"_s, {}, {},
         {0, -1, 93, false, 0, {}, 38400, 8, 1, 2, 2}},
        {"USB GT5000", {}, u"USB GT5000"_s, u"9600"_s, u"8"_s, u"Keine"_s, u"1"_s, u"DTR/DSR"_s, {}, {},
         {0, -1, 95, false, 0, {}, 9600, 8, 0, 0, 1}},
        {"TCPIP", {}, u"TCPIP"_s, u"9600"_s, u"8"_s, u"Keine"_s, u"1"_s, u"Keine"_s, u"10.1.2.3"_s, u"4000"_s,
         {0, -1, 99, true, 4000, u"10.1.2.3"_s, 9600, 8, 0, 0, 0}},
        {"TCPIP Passive", {}, u"TCPIP Passive"_s, u"9600"_s, u"8"_s, u"Keine"_s, u"1"_s, u"Keine"_s,
         u"10.1.2.4"_s, u"4001"_s, {0, -1, 98, true, 4001, u"10.1.2.4"_s, 9600, 8, 0, 0, 0}},
    };
    // Offers the reader the caption of the current language only, German here, which is why the
    // cases use German words.
    const auto captionsOf = [](const QString &key) { return QStringList{GetTranslation(key)}; };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // All cases share one INI file, and showing loads what the case before wrote. Each case
        // therefore sets every field.
        dialog->show();
        const View v = ui();
        v.Modell->setCurrentText(c.modell);
        v.Port->setCurrentText(c.port);
        v.DataRate->setCurrentText(c.rate);
        v.CharLength->setCurrentText(c.bits);
        v.Parity->setCurrentText(c.parity);
        v.StopBits->setCurrentText(c.stop);
        v.FlowControl->setCurrentText(c.flow);
        v.IPAddress->setText(c.address);
        v.IPPort->setText(c.ipPort);
        QTest::mouseClick(v.OK, Qt::LeftButton);
        const WorkstationTracerSettings got = ReadWorkstationTracerSettings(*ini, Section, captionsOf);
        const WorkstationTracerSettings &e = c.expected;
        EXPECT_EQ(got.tracerTyp, e.tracerTyp);
        EXPECT_EQ(got.tracerModell, e.tracerModell);
        EXPECT_EQ(got.port, e.port);
        EXPECT_EQ(got.network, e.network);
        // Only the settings that apply to the kind of port are compared.
        if (e.network) {
            EXPECT_EQ(got.ipPort, e.ipPort);
            EXPECT_EQ(got.ipAddress, e.ipAddress);
        } else {
            EXPECT_EQ(got.rate, e.rate);
            EXPECT_EQ(got.charLength, e.charLength);
            EXPECT_EQ(got.parity, e.parity);
            EXPECT_EQ(got.stopLength, e.stopLength);
            EXPECT_EQ(got.flowCtrl, e.flowCtrl);
        }
    }
}

namespace {
// Runs inside the whole program, with its main window and its own INI file, instead of a dialog
// built by the test.
class TracerDialogInProgram : public FormsFixture
{
};
} // namespace

TEST_F(TracerDialogInProgram, TracerButtonOpensTheDialogWithTheDefaultsOfAWorkstationWithoutKeys)
{
    // Without these keys the dialog has to fall back on its defaults.
    for (const QString &k : Keys)
        Init::IniFile->DeleteKey(u"KASSE1"_s, k);
    QToolButton *button = Hauptform->button(u"AdvGlowButton091"_s);
    ASSERT_TRUE(button);
    EXPECT_TRUE(button->isEnabled());
    TPeripherieConfig *dialog = nullptr;
    Fields shown;
    // Both start with the opposite of what is expected, so the test cannot pass if the handler
    // below never fills them.
    bool serialEnabled = false, networkEnabled = true;
    // Queued before the click for the same reason as with the device list. The pointer stays null
    // if the dialog does not come up in time, and the assertion after the click reports it.
    QTimer::singleShot(0, [&] {
        (void)QTest::qWaitFor([] { return qobject_cast<TPeripherieConfig *>(QApplication::activeModalWidget()) != nullptr; },
                        waitCeilingMs());
        dialog = qobject_cast<TPeripherieConfig *>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        const View ui = viewOf(dialog);
        // The texts are copied before OK is clicked, so they are the defaults as first shown.
        shown = fieldsOf(ui);
        serialEnabled = ui.DataRate->isEnabled() && ui.FlowControl->isEnabled();
        networkEnabled = ui.IPAddress->isEnabled();
        waitShownOnScreen(dialog);
        EXPECT_TRUE(saveScreenshot(dialog, artifactPath(u"tracer-config"_s + suffix() + u".png"_s)));
        QTest::mouseClick(ui.OK, Qt::LeftButton);
    });
    button->click();
    ASSERT_TRUE(dialog);
    // The dialog object is still used after closing, so the program must keep it rather than
    // delete it on close.
    EXPECT_EQ(dialog->objectName(), u"PeripherieConfig"_s);
    EXPECT_EQ(dialog->windowTitle(), u"Tracer Konfiguration"_s);
    EXPECT_EQ(shown.modell, QString());
    EXPECT_EQ(shown.port, u"COM1"_s);
    EXPECT_EQ(shown.rate, u"9600"_s);
    EXPECT_EQ(shown.bits, u"8"_s);
    EXPECT_EQ(shown.parity, u"Keine"_s);
    EXPECT_EQ(shown.stop, u"1"_s);
    EXPECT_EQ(shown.flow, u"Keine"_s);
    EXPECT_EQ(shown.address, u"192.168.0.1"_s);
    EXPECT_EQ(shown.ipPort, u"50000"_s);
    EXPECT_TRUE(serialEnabled);
    EXPECT_FALSE(networkEnabled);
    // An empty model field is stored as -1, meaning that no model is chosen.
    EXPECT_EQ(ini(u"TracerModell"_s, u"KASSE1"_s), u"-1"_s);
    for (const QString &k : Keys)
        EXPECT_NE(ini(k, u"KASSE1"_s), u"<none>"_s) << k.toStdString();
}
