/*
 * Tests the internet connection dialog by the INI keys it writes. open() takes a snapshot of the
 * INI and shows the dialog, the test edits fields and clicks, and changes() compares the file with
 * the snapshot. The expected lists are complete, so an extra key fails a test just as a missing
 * one does. Dial-up runs through a fake helper that records its calls.
 */
#include "TWebConfig.h"
#include "TestSupport.h"

#include "FakeMessageBox.h"
#include "FormTestSupport.h"
#include "Init.h"
#include "OnlineTestSupport.h"
#include "TIniFile.h"
#include "Translations.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace {

class TWebConfigTest : public ::testing::Test
{
protected:
    OnlineFixture fixture;
    FakeMessageBox boxes;
    TWebConfig window;
    QMap<QString, QString> before;

    QString ini() const { return fixture.programFile(u"ZK4.INI"_s); }

    // Shows the dialog on the INI's values; returns when it is shown.
    void open()
    {
        // Taken before the dialog is shown, so that a write during opening would count as a change
        // too. Each open() starts a new baseline.
        before = iniEntries(ini());
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window, waitCeilingMs()));
    }

    // QAbstractButton is the common base of push buttons, radio buttons and check boxes, so one
    // helper serves them all.
    void click(const char *name) { QTest::mouseClick(child<QAbstractButton>(window, name), Qt::LeftButton); }
    QLineEdit *edit(const char *name) { return child<QLineEdit>(window, name); }
    QStringList changes() const { return iniChanges(before, iniEntries(ini())); }
};

} // namespace

TEST_F(TWebConfigTest, DirectConnectionWritesItsKeysAndFtpMode)
{
    // no WebDial yet; "passive" in lower case is not passive
    fixture.setIni(u"MAIN"_s, u"FTPMode"_s, u"passive"_s);
    fixture.setIni(u"MAIN"_s, u"WebPXServer"_s, u"proxy.example"_s);
    fixture.setIni(u"MAIN"_s, u"WebFWPassword"_s, u"geheim!"_s);
    open();

    EXPECT_EQ(window.windowTitle(), GetTranslation(u"WEBCFG_CAPTION"_s));
    EXPECT_EQ(child<QRadioButton>(window, "RadioButton1")->text(), u"Ich bin direkt mit dem Internet verbunden"_s);
    EXPECT_TRUE(child<QRadioButton>(window, "RadioButton1")->isChecked());
    EXPECT_FALSE(edit("DIALIN")->isEnabled());
    EXPECT_FALSE(child<QPushButton>(window, "Button1")->isEnabled());
    EXPECT_FALSE(child<QCheckBox>(window, "CheckBox1")->isChecked());
    // the proxy and firewall fields are hidden, carried through, the password masked
    EXPECT_FALSE(edit("PXServer")->isVisible());
    EXPECT_TRUE(edit("PXServer")->isEnabled());
    EXPECT_EQ(edit("PXServer")->text(), u"proxy.example"_s);
    EXPECT_EQ(edit("FWPassword")->echoMode(), QLineEdit::Password);
    EXPECT_EQ(edit("FWPassword")->text(), u"geheim!"_s);
    window.grab().save(artifactPath(u"webconfig-direct.png"_s));

    click("OK");
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(window.result(), QDialog::Accepted);
    // A new key counts even with an empty value, which is why the user ID and port are listed. The
    // proxy server and firewall password are written back unchanged and so do not appear.
    EXPECT_EQ(changes(),
        (QStringList { u"MAIN/FTPMODE=Active"_s, u"MAIN/WEBDIAL=DIRECT"_s, u"MAIN/WEBFW=NEIN"_s, u"MAIN/WEBFWUSERID="_s,
            u"MAIN/WEBPXPORT="_s }));
    EXPECT_EQ(iniEntries(ini()).value(u"MAIN/WEBFWPASSWORD"_s), u"geheim!"_s);
    EXPECT_EQ(iniEntries(ini()).value(u"MAIN/WEBPXSERVER"_s), u"proxy.example"_s);
}

TEST_F(TWebConfigTest, DialUpEntryChosenThroughTheHelper)
{
    FakeDialHelper helper(fixture.base.programDir());
    fixture.setIni(u"MAIN"_s, u"WebDial"_s, u"DIAL"_s);
    fixture.setIni(u"MAIN"_s, u"WebDialin"_s, u"Alt"_s);
    fixture.setIni(u"MAIN"_s, u"WebPXServer"_s, u"proxy.example"_s);
    fixture.setIni(u"MAIN"_s, u"FTPMode"_s, u"Passive"_s);
    open();

    EXPECT_TRUE(child<QRadioButton>(window, "RadioButton2")->isChecked());
    EXPECT_EQ(edit("DIALIN")->text(), u"Alt"_s);
    EXPECT_TRUE(edit("DIALIN")->isEnabled());
    EXPECT_FALSE(edit("PXServer")->isEnabled());
    EXPECT_EQ(edit("PXServer")->text(), QString()); // not loaded for dial-up
    EXPECT_TRUE(child<QCheckBox>(window, "CheckBox1")->isChecked());

    click("Button1");
    EXPECT_EQ(edit("DIALIN")->text(), u"Mobil Funk"_s);
    EXPECT_EQ(helper.calls(), QStringList { u"s"_s });
    window.grab().save(artifactPath(u"webconfig-dialup.png"_s));

    click("OK");
    // Mode and FTP setting already stood in the INI with these values, so only the entry picked by
    // the helper differs. The proxy keys are not touched for dial-up.
    EXPECT_EQ(changes(), (QStringList { u"MAIN/WEBDIALIN=Mobil Funk"_s }));

    // back to the direct connection: the fields follow the choice
    open();
    click("RadioButton1");
    EXPECT_FALSE(edit("DIALIN")->isEnabled());
    EXPECT_TRUE(edit("PXServer")->isEnabled());
    click("OK");
    // OK on the direct connection stores the proxy and firewall fields as they stand. The dialog
    // was opened on dial-up and did not load them, so an empty text replaces proxy.example. The
    // dial-up entry stays in the INI and is not listed.
    EXPECT_EQ(changes(),
        (QStringList { u"MAIN/WEBDIAL=DIRECT"_s, u"MAIN/WEBFW=NEIN"_s, u"MAIN/WEBFWPASSWORD="_s, u"MAIN/WEBFWUSERID="_s,
            u"MAIN/WEBPXPORT="_s, u"MAIN/WEBPXSERVER="_s }));
}

TEST_F(TWebConfigTest, CancelWritesNothingButATestedSettingStays)
{
    open();
    // The raw bytes are compared here, not the parsed entries, so even a rewrite with the same
    // values but another layout would be noticed.
    const QByteArray file = readFileBytes(ini());
    click("RadioButton2");
    edit("DIALIN")->setText(u"Neu"_s);
    child<QCheckBox>(window, "CheckBox1")->setChecked(true);
    click("Abbruch");
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(readFileBytes(ini()), file);

    // Testen stores first, so Cancel afterwards keeps what was tested
    FakeDialHelper helper(fixture.base.programDir());
    fixture.useOwnFtpServer();
    // The connection test needs a server that answers, with the version file on it.
    fixture.putOnServer(u"UPDATE.TXT"_s, "15.03.2026N\r\n");
    open();
    click("RadioButton2");
    edit("DIALIN")->setText(u"Mobil Funk"_s);
    click("Testen");
    const QStringList memo = child<QPlainTextEdit>(window, "Memo1")->toPlainText().split(u'\n');
    EXPECT_EQ(memo.first(), GetTranslation(u"WEBCFG_MSG01"_s));
    EXPECT_TRUE(memo.contains(GetTranslation(u"WEBCFG_MSG10"_s))) << memo.join(u'\n').toStdString();
    EXPECT_EQ(memo.last(), GetTranslation(u"WEBCFG_MSG13"_s));
    window.grab().save(artifactPath(u"webconfig-test.png"_s));
    click("Abbruch");
    // Cancel writes nothing, as shown above, so these three changes come from Testen. They are the
    // dial-up keys and the FTP mode, without proxy or firewall keys.
    EXPECT_EQ(
        changes(), (QStringList { u"MAIN/FTPMODE=Active"_s, u"MAIN/WEBDIAL=DIAL"_s, u"MAIN/WEBDIALIN=Mobil Funk"_s }));
    // The entry was typed, not picked with Button1, so there is no s call. The d and the h call
    // both name the entry being tested.
    EXPECT_EQ(helper.calls(), (QStringList { u"d|Mobil Funk"_s, u"h|Mobil Funk"_s }));
    EXPECT_TRUE(boxes.shown().isEmpty());
}
