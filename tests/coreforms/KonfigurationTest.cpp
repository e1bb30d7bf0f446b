/*
 * Checks how the configuration dialog loads ZK4.INI into its controls and what OK and Cancel do
 * with the file. Two maps, one with the defaults and one with a shop's own values, serve as both
 * input and expected content, and iniContents() reads the file back for a comparison as a whole.
 * Other tests go through single value rules, refused input, a file that cannot be written, the
 * delivery-customer list, the language change and the visibility of controls. The fixture's
 * counters show whether the main window was told.
 */
#include "KonfigurationFixture.h"

#include "Init.h"
#include "KonfigurationSettings.h"
#include "TIniFile.h"
#include "TestSupport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QTabWidget>

using namespace Qt::StringLiterals;

namespace {

using IniMap = QMap<QString, QMap<QString, QString>>;

// What OK writes into a missing ZK4.INI: every key of the dialog with the
// default the dialog shows.
IniMap defaultsWritten()
{
    // Sections and keys are in upper case because iniContents() returns them that way; the values
    // are compared exactly as stored.
    IniMap expected;
    expected[u"MAIN"_s] = {
        {u"HAUPTVERZEICHNIS"_s, u"<unknown>"_s}, {u"AUFTRAGSNR"_s, u"1"_s},
        {u"ALTER"_s, u"14"_s},                   {u"ALTERSTATUS"_s, u"X"_s},
        {u"ARCHIV"_s, u"45"_s},                  {u"ARCHIVSTATUS"_s, u"S"_s},
        {u"SCREEN"_s, u"19"_s},                  {u"PIXELX"_s, u"1280"_s},
        {u"PIXELY"_s, u"1024"_s},                {u"DEBUG"_s, u"NEIN"_s},
        {u"LANGUAGE"_s, u"AT"_s},                {u"NOUPDATECHECK"_s, u"0"_s},
        {u"NOSTATIMP"_s, u"0"_s},                {u"NOWARNSHAPE"_s, u"0"_s},
        {u"NOWARNEDI"_s, u"0"_s},                {u"SOAPTIMEOUT"_s, u"50"_s},
        {u"USEINLINEUPDATE"_s, u"NEIN"_s},       {u"NOPDAUTO"_s, u"NEIN"_s},
        {u"AUTOMDR"_s, u"NEIN"_s},               {u"NOPLANMSG"_s, u"0"_s},
        {u"AUTOMDRSHAPE"_s, u"NEIN"_s},          {u"AUTOXMLSEC"_s, u"0"_s},
        {u"AUTOXMLDIR"_s, u""_s},                {u"FLIPSIDES"_s, u"0"_s},
        {u"SHOWBOXING"_s, u"NEIN"_s},            {u"SHOWCENTERLINES"_s, u"JA"_s},
        {u"SHOWGEOCENTER"_s, u"NEIN"_s},         {u"SHOWMARKS"_s, u"NEIN"_s},
        {u"SHOWBOXING_CENTERLINES"_s, u"NEIN"_s}, {u"STATUSUPDATE"_s, u"NONE"_s},
        {u"ALLOWDIRTYSENDING"_s, u"NEIN"_s},
    };
    expected[u"NORVA"_s] = {
        {u"KUNDENNR"_s, u""_s},
        {u"KUNDENID"_s, u""_s},
        {u"MODEM"_s, u""_s},
        {u"SORTIERUNG"_s, u"Nach Produktname"_s},
        {u"KUNDENGRUPPENCODE"_s, u"00000000"_s},
        {u"LOESCHEWERTE"_s, u"JA"_s},
        {u"VALIDIERUNG"_s, u"JA"_s},
        {u"GROSSKLEIN"_s, u"ORI"_s},
        {u"PREIS"_s, u"EKPREIS"_s},
        {u"MODUS"_s, u"2"_s},
        {u"FTPMODE"_s, u"Active"_s},
        {u"DPTWARNUNG"_s, u"99"_s},
        {u"FRVOREINSTELLUNG"_s, u"1"_s},
        {u"DICKENWARNUNG"_s, u"1"_s},
        {u"OHNEDURCHMESSERKOPIEREN"_s, u"0"_s},
        {u"CURRUSAGE"_s, u"SF6"_s},
        {u"TRANSFERMODE"_s, u"SOAP"_s},
    };
    return expected;
}

// Every key with a value that is not its default, as a shop would have it.
IniMap customised()
{
    // PASSWORD is present but empty, which counts as no password, so a test can choose the
    // purchase price without being asked. The delivery pairs are numbered 01 and 02 without a gap,
    // as OK numbers them, so they can come back unchanged.
    IniMap values;
    values[u"MAIN"_s] = {
        {u"MAINDIR"_s, u"/opt/zk4"_s},       {u"HAUPTVERZEICHNIS"_s, u"/opt/zk4"_s},
        {u"AUFTRAGSNR"_s, u"4711"_s},        {u"ALTER"_s, u"30"_s},
        {u"ALTERSTATUS"_s, u"S"_s},          {u"ARCHIV"_s, u"90"_s},
        {u"ARCHIVSTATUS"_s, u"X"_s},         {u"SCREEN"_s, u"24"_s},
        {u"PIXELX"_s, u"1920"_s},            {u"PIXELY"_s, u"1080"_s},
        {u"DEBUG"_s, u"JA"_s},               {u"LANGUAGE"_s, u"EN"_s},
        {u"NOUPDATECHECK"_s, u"1"_s},        {u"NOSTATIMP"_s, u"1"_s},
        {u"NOWARNSHAPE"_s, u"1"_s},          {u"NOWARNEDI"_s, u"1"_s},
        {u"SOAPTIMEOUT"_s, u"120"_s},        {u"USEINLINEUPDATE"_s, u"JA"_s},
        {u"NOPDAUTO"_s, u"JA"_s},            {u"AUTOMDR"_s, u"JA"_s},
        {u"NOPLANMSG"_s, u"1"_s},            {u"AUTOMDRSHAPE"_s, u"JA"_s},
        {u"AUTOXMLSEC"_s, u"15"_s},          {u"AUTOXMLDIR"_s, u"/srv/import"_s},
        {u"FLIPSIDES"_s, u"1"_s},            {u"SHOWBOXING"_s, u"JA"_s},
        {u"SHOWCENTERLINES"_s, u"NEIN"_s},   {u"SHOWGEOCENTER"_s, u"JA"_s},
        {u"SHOWMARKS"_s, u"JA"_s},           {u"SHOWBOXING_CENTERLINES"_s, u"JA"_s},
        {u"STATUSUPDATE"_s, u"HOUR"_s},      {u"ALLOWDIRTYSENDING"_s, u"JA"_s},
        {u"PASSWORD"_s, u""_s},
    };
    values[u"NORVA"_s] = {
        {u"KUNDENNR"_s, u"1234567"_s},
        {u"KUNDENID"_s, u"s3cret"_s},
        {u"MODEM"_s, u"Firma DSL"_s},
        {u"SORTIERUNG"_s, u"Nach Produktcode"_s},
        {u"KUNDENGRUPPENCODE"_s, u"12345678"_s},
        {u"LOESCHEWERTE"_s, u"NEIN"_s},
        {u"VALIDIERUNG"_s, u"NEIN"_s},
        {u"GROSSKLEIN"_s, u"KTG"_s},
        {u"PREIS"_s, u"VKPREIS"_s},
        {u"MODUS"_s, u"1"_s},
        {u"FTPMODE"_s, u"Passive"_s},
        {u"DPTWARNUNG"_s, u"2.5"_s},
        {u"FRVOREINSTELLUNG"_s, u"0"_s},
        {u"DICKENWARNUNG"_s, u"0"_s},
        {u"OHNEDURCHMESSERKOPIEREN"_s, u"1"_s},
        {u"CURRUSAGE"_s, u"SYS"_s},
        {u"TRANSFERMODE"_s, u"FTP"_s},
        {u"LIEFERLISTE01"_s, u"2001"_s},
        {u"LIEFERLISTENAME01"_s, u"Filiale Nord"_s},
        {u"LIEFERLISTE02"_s, u"2002"_s},
        {u"LIEFERLISTENAME02"_s, u"Filiale Süd"_s},
    };
    return values;
}

// Writes the map key by key through the shared INI object. Keys that are not in the map keep what
// they had.
void writeIni(const IniMap &values)
{
    for (auto section = values.cbegin(); section != values.cend(); ++section) {
        for (auto key = section->cbegin(); key != section->cend(); ++key)
            Init::IniFile->WriteString(section.key(), key.key(), key.value());
    }
}

} // namespace

// Opening must not create the file; only OK does. Comparing the whole map finds a surplus key as
// well as a missing one or a wrong default.
TEST_F(KonfigurationTest, AMissingIniShowsTheDefaultsAndOkWritesEveryKey)
{
    open();
    EXPECT_EQ(control<QLineEdit>(u"Alter"_s)->text(), u"14"_s);
    EXPECT_EQ(control<QLineEdit>(u"Diagonale"_s)->text(), u"19"_s);
    EXPECT_TRUE(control<QRadioButton>(u"DELSTATUSX"_s)->isChecked());
    EXPECT_TRUE(control<QRadioButton>(u"ARCHIVS"_s)->isChecked());
    EXPECT_TRUE(control<QRadioButton>(u"OEK"_s)->isChecked());
    EXPECT_EQ(control<QComboBox>(u"CBLanguage"_s)->currentText(), u"Deutsch (Österreich)"_s);
    EXPECT_EQ(control<QComboBox>(u"OSort"_s)->currentText(), u"Nach Produktname"_s);
    EXPECT_EQ(control<QComboBox>(u"CBAutoStatus"_s)->currentIndex(), 0);
    EXPECT_TRUE(control<QCheckBox>(u"OShowCenterLines"_s)->isChecked());
    EXPECT_FALSE(control<QCheckBox>(u"DebugMode"_s)->isChecked());
    EXPECT_FALSE(QFile::exists(iniPath())) << "showing writes nothing";

    clickOk();
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    EXPECT_EQ(iniContents(iniPath()), defaultsWritten());
    EXPECT_EQ(mainWindowTranslations, 1);
    // One call with true: the list comparison checks the number of calls and the argument
    // together.
    EXPECT_EQ(reCalcCalls, QList<bool>{true});
}

// A round trip without edits: whatever the controls cannot hold exactly would come back changed
// and show up in the map comparison.
TEST_F(KonfigurationTest, StoredValuesComeBackUnchangedThroughOk)
{
    writeIni(customised());
    open();
    EXPECT_EQ(control<QLineEdit>(u"Hauptverzeichnis"_s)->text(), u"/opt/zk4"_s);
    EXPECT_EQ(control<QComboBox>(u"CBLanguage"_s)->currentText(), u"English"_s);
    EXPECT_EQ(control<QComboBox>(u"OGrossK"_s)->currentText(), u"Großbuchstaben"_s);
    EXPECT_EQ(control<QComboBox>(u"CBAutoStatus"_s)->currentIndex(), 2);
    EXPECT_TRUE(control<QRadioButton>(u"OVK"_s)->isChecked());
    EXPECT_EQ(control<QListWidget>(u"LieferListe"_s)->count(), 2);
    EXPECT_EQ(control<QListWidget>(u"LieferListe"_s)->item(1)->text(), u"2002 | Filiale Süd"_s);

    clickOk();
    EXPECT_EQ(iniContents(iniPath()), customised());
    // The test began with AT, so EN shows that OK also makes the stored language the active one.
    EXPECT_EQ(Init::LanguageId, u"EN"_s);
}

// Starts from the shop's values, flips the controls and builds the expected map by flipping the
// same keys, so a control tied to the wrong key gives a difference.
TEST_F(KonfigurationTest, EveryCheckBoxAndRadioButtonWritesItsOtherValue)
{
    writeIni(customised());
    open();
    for (const QString &name : KonfigurationCheckControls()) {
        // The name list also holds buttons that are not check boxes. The cast gives null for
        // those, and the radio buttons are set by hand below.
        if (auto *box = qobject_cast<QCheckBox *>(control<QAbstractButton>(name)))
            box->setChecked(!box->isChecked());
    }
    // Checking one radio button of a group clears its partner, so setting the other choice is
    // enough.
    control<QRadioButton>(u"DELSTATUSX"_s)->setChecked(true);
    control<QRadioButton>(u"ARCHIVS"_s)->setChecked(true);
    control<QRadioButton>(u"OEK"_s)->click(); // no password is set
    clickOk();

    IniMap expected = customised();
    for (auto section = expected.begin(); section != expected.end(); ++section) {
        for (auto key = section->begin(); key != section->end(); ++key) {
            static const QMap<QString, QString> other = {{u"JA"_s, u"NEIN"_s}, {u"NEIN"_s, u"JA"_s},
                                                         {u"Passive"_s, u"Active"_s}, {u"SYS"_s, u"SF6"_s}};
            // Only these keys may be flipped. Without the list MODUS, stored as 1, would be
            // expected as 0, and AUTOXMLSEC would turn from 15 into 1, though no check box changes
            // them.
            const QStringList flagKeys = {u"DEBUG"_s, u"USEINLINEUPDATE"_s, u"NOPDAUTO"_s, u"AUTOMDR"_s,
                u"AUTOMDRSHAPE"_s, u"SHOWBOXING"_s, u"SHOWCENTERLINES"_s, u"SHOWGEOCENTER"_s, u"SHOWMARKS"_s,
                u"SHOWBOXING_CENTERLINES"_s, u"ALLOWDIRTYSENDING"_s, u"NOUPDATECHECK"_s, u"NOSTATIMP"_s,
                u"NOWARNSHAPE"_s, u"NOWARNEDI"_s, u"NOPLANMSG"_s, u"FLIPSIDES"_s, u"LOESCHEWERTE"_s,
                u"VALIDIERUNG"_s, u"FTPMODE"_s, u"FRVOREINSTELLUNG"_s, u"DICKENWARNUNG"_s,
                u"OHNEDURCHMESSERKOPIEREN"_s, u"CURRUSAGE"_s};
            if (!flagKeys.contains(key.key()))
                continue;
            // Word values go through the map, such as DEBUG from JA to NEIN. The rest are digits:
            // NOUPDATECHECK goes from 1 to 0 and FRVOREINSTELLUNG from 0 to 1.
            if (other.contains(*key))
                *key = other[*key];
            else
                *key = *key == u"1"_s ? u"0"_s : u"1"_s;
        }
    }
    // The keys of the three radio choices are not in the flag list, so their new values are
    // entered here.
    expected[u"MAIN"_s][u"ALTERSTATUS"_s] = u"X"_s;
    expected[u"MAIN"_s][u"ARCHIVSTATUS"_s] = u"S"_s;
    expected[u"NORVA"_s][u"PREIS"_s] = u"EKPREIS"_s;
    EXPECT_EQ(iniContents(iniPath()), expected);
}

// Each case stores one value, or none, in an otherwise missing INI file, then checks what the
// control shows and what OK writes back without an edit.
TEST_F(KonfigurationTest, ValuesShownAndWrittenByTheirRules)
{
    struct Case
    {
        const char *what;
        QString section, key, stored; // stored: "<missing>" for none
        QString control;
        QString shown;   // text, index or checked state as the control shows it
        QString written; // "<missing>" when OK leaves the key alone
    };
    const QString missing = u"<missing>"_s;
    // Unknown values are treated in two ways. GrossKlein XYZ and Modus 7 match no entry, so the
    // box shows an empty text, yet OK writes the stored value back. STATUSUPDATE DAILY and the
    // language ZZ are replaced, by NONE and AT. Status letters depend on case: a lower-case x
    // selects S.
    const QList<Case> cases = {
        {"AlterStatus S", u"MAIN"_s, u"AlterStatus"_s, u"S"_s, u"DELSTATUSS"_s, u"checked"_s, u"S"_s},
        {"AlterStatus empty", u"MAIN"_s, u"AlterStatus"_s, u""_s, u"DELSTATUSS"_s, u"checked"_s, u"S"_s},
        {"AlterStatus lower x", u"MAIN"_s, u"AlterStatus"_s, u"x"_s, u"DELSTATUSS"_s, u"checked"_s, u"S"_s},
        {"ArchivStatus missing", u"MAIN"_s, u"ArchivStatus"_s, missing, u"ARCHIVS"_s, u"checked"_s, u"S"_s},
        {"Preis other", u"NORVA"_s, u"Preis"_s, u"LISTE"_s, u"OVK"_s, u"checked"_s, u"VKPREIS"_s},
        {"STATUSUPDATE missing", u"MAIN"_s, u"STATUSUPDATE"_s, missing, u"CBAutoStatus"_s, u"0"_s, u"NONE"_s},
        {"STATUSUPDATE APPSTART", u"MAIN"_s, u"STATUSUPDATE"_s, u"APPSTART"_s, u"CBAutoStatus"_s, u"1"_s,
         u"APPSTART"_s},
        {"STATUSUPDATE unknown", u"MAIN"_s, u"STATUSUPDATE"_s, u"DAILY"_s, u"CBAutoStatus"_s, u"0"_s, u"NONE"_s},
        {"GrossKlein unknown", u"NORVA"_s, u"GrossKlein"_s, u"XYZ"_s, u"OGrossK"_s, u""_s, u"XYZ"_s},
        {"GrossKlein GTK", u"NORVA"_s, u"GrossKlein"_s, u"GTK"_s, u"OGrossK"_s, u"Kleinbuchstaben"_s, u"GTK"_s},
        {"Modus unknown", u"NORVA"_s, u"Modus"_s, u"7"_s, u"CB_ConnectionVia"_s, u""_s, u"7"_s},
        {"dptWarnung comma", u"NORVA"_s, u"dptWarnung"_s, u"1,5"_s, u"OPDptWarnung"_s, u"1,5"_s, u"1.5"_s},
        {"dptWarnung two commas", u"NORVA"_s, u"dptWarnung"_s, u"1,5,3"_s, u"OPDptWarnung"_s, u"1,5,3"_s,
         u"1.5,3"_s},
        {"SCREEN not a number", u"MAIN"_s, u"SCREEN"_s, u"big"_s, u"Diagonale"_s, u"19"_s, u"19"_s},
        {"Debug lower case", u"MAIN"_s, u"Debug"_s, u"ja"_s, u"DebugMode"_s, u"unchecked"_s, u"NEIN"_s},
        {"FLIPSIDES text", u"MAIN"_s, u"FLIPSIDES"_s, u"JA"_s, u"OFlipSides"_s, u"unchecked"_s, u"0"_s},
        {"Sortierung foreign", u"NORVA"_s, u"Sortierung"_s, u"by name"_s, u"OSort"_s, u"by name"_s, u"by name"_s},
        {"Transfermode other", u"NORVA"_s, u"TransferMode"_s, u"HTTP"_s, u"CBTransfermode"_s, u"HTTP"_s,
         u"HTTP"_s},
        {"Language unknown id", u"MAIN"_s, u"Language"_s, u"ZZ"_s, u"CBLanguage"_s, u""_s, u"AT"_s},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // The previous case's OK wrote a full set of keys. Without the removal a case that needs a
        // missing key would find one.
        QFile::remove(iniPath());
        if (c.stored != missing)
            setIni(c.section, c.key, c.stored);
        dialog->show();
        QWidget *widget = control<QWidget>(c.control);
        QString shown;
        // Radio buttons and check boxes are both QAbstractButton, so one branch serves them.
        // CBAutoStatus is compared by index because its entries are translated texts; the other
        // combo boxes are compared by the text they show.
        if (auto *button = qobject_cast<QAbstractButton *>(widget))
            shown = button->isChecked() ? u"checked"_s : u"unchecked"_s;
        else if (auto *edit = qobject_cast<QLineEdit *>(widget))
            shown = edit->text();
        else if (auto *combo = qobject_cast<QComboBox *>(widget); combo && combo == control<QComboBox>(u"CBAutoStatus"_s))
            shown = QString::number(combo->currentIndex());
        else if (auto *box = qobject_cast<QComboBox *>(widget))
            shown = box->currentText();
        EXPECT_EQ(shown, c.shown);
        clickOk();
        // For dptWarnung only the first comma becomes a point: "1,5" is written as "1.5" and
        // "1,5,3" as "1.5,3", while the field shows the stored text.
        EXPECT_EQ(ini(c.section, c.key), c.written);
    }
}

// Edits one control of each of four kinds, cancels, and then shows the same dialog object again,
// which must load its values afresh from the file.
TEST_F(KonfigurationTest, CancelWritesNothingAndTheNextShowingForgetsTheEdits)
{
    writeIni(customised());
    // Raw bytes are compared, so even a rewrite with equal values but another layout would be
    // noticed.
    const QByteArray before = readFileBytes(iniPath());
    open();
    control<QLineEdit>(u"Alter"_s)->setText(u"3"_s);
    control<QCheckBox>(u"DebugMode"_s)->setChecked(false);
    control<QListWidget>(u"LieferListe"_s)->clear();
    control<QComboBox>(u"CBLanguage"_s)->setCurrentText(u"Deutsch"_s);
    QTest::mouseClick(control<QPushButton>(u"Cancel"_s), Qt::LeftButton);
    EXPECT_EQ(dialog->result(), QDialog::Rejected);
    EXPECT_EQ(readFileBytes(iniPath()), before);
    EXPECT_EQ(mainWindowTranslations, 0);
    EXPECT_TRUE(reCalcCalls.isEmpty());

    open();
    // 30 is the stored value; the 3 typed before Cancel must be gone.
    EXPECT_EQ(control<QLineEdit>(u"Alter"_s)->text(), u"30"_s);
    EXPECT_TRUE(control<QCheckBox>(u"DebugMode"_s)->isChecked());
    EXPECT_EQ(control<QListWidget>(u"LieferListe"_s)->count(), 2);
}

// The counterpart to the test with defaults: leaving by Cancel must not create the file either.
TEST_F(KonfigurationTest, CancelOnAMissingIniLeavesNoFile)
{
    open();
    QTest::mouseClick(control<QPushButton>(u"Cancel"_s), Qt::LeftButton);
    EXPECT_FALSE(QFile::exists(iniPath()));
}

// OK checks the number fields before it writes. On a bad one it shows a message with the typed
// text, brings the field's page forward and leaves the dialog open.
TEST_F(KonfigurationTest, ANumberFieldThatIsNotANumberStopsOkBeforeAnyWrite)
{
    writeIni(customised());
    const QByteArray before = readFileBytes(iniPath());
    // The second text ends in the letter O and not in a zero. The others are letters only, an
    // empty text, a decimal comma, a negative number and a number followed by a word.
    const QList<std::pair<QString, QString>> cases = {
        {u"Alter"_s, u"abc"_s}, {u"AlterArchiv"_s, u"1O"_s}, {u"PixelX"_s, u""_s},
        {u"OSOAPTimeout"_s, u"5,5"_s}, {u"OAutoXMLSec"_s, u"-1"_s}, {u"Diagonale"_s, u"24 Zoll"_s},
    };
    for (const auto &[name, text] : cases) {
        SCOPED_TRACE(name.toStdString());
        boxes.clear();
        open();
        // A valid edit next to the bad one. If OK wrote anything before it found the bad field,
        // Debug would change in the file and the byte comparison would fail.
        control<QCheckBox>(u"DebugMode"_s)->setChecked(false);
        control<QLineEdit>(name)->setText(text);
        clickOk();
        EXPECT_TRUE(dialog->isVisible()) << "the dialog stays open";
        ASSERT_EQ(boxes.shown().size(), 1);
        // The message repeats the text as typed, which for PixelX is empty.
        EXPECT_EQ(boxes.shown()[0].text, GetTranslation(u"CONFIG_MSG11"_s).arg(text));
        EXPECT_EQ(readFileBytes(iniPath()), before);
        auto *tabs = control<QTabWidget>(u"PageControl1"_s);
        // Asks for an ancestor and not for the direct parent, as the field may sit deeper inside
        // the page.
        EXPECT_TRUE(tabs->currentWidget()->isAncestorOf(control<QLineEdit>(name))) << "its page is shown";
        // The dialog is still open after the refused OK, so it is closed here before the next case
        // shows it again.
        dialog->reject();
    }
}

// OK runs into a file that refuses writes. It has to report this, stay open and neither change the
// file nor tell the main window.
TEST_F(KonfigurationTest, AReadOnlyIniGivesAMessageAndStaysAsItWas)
{
    writeIni(customised());
    const QByteArray before = readFileBytes(iniPath());
    open();
    control<QLineEdit>(u"Alter"_s)->setText(u"7"_s);
    // Clearing the list would remove the stored pairs, so the byte comparison also covers keys
    // that would be deleted.
    control<QListWidget>(u"LieferListe"_s)->clear();
    {
        // The block limits the write protection to the click and its checks. It is lifted before
        // the file is read again and the temporary folder is cleared away.
        ReadOnlyFile readOnly(iniPath());
        // GTEST_SKIP leaves the test at once, since the click would prove nothing on a file that
        // still accepts writes.
        if (!readOnly.ok())
            GTEST_SKIP() << "no way to make a file read-only here";
        clickOk();
        EXPECT_TRUE(dialog->isVisible());
        ASSERT_EQ(boxes.shown().size(), 1);
        EXPECT_EQ(boxes.shown()[0].icon, MessageBox::Icon::Critical);
        EXPECT_TRUE(boxes.shown()[0].text.startsWith(GetTranslation(u"CONFIG_MSG12"_s)));
        EXPECT_TRUE(boxes.shown()[0].text.contains(iniPath())) << "the message names the file";
    }
    EXPECT_EQ(readFileBytes(iniPath()), before);
    EXPECT_EQ(mainWindowTranslations, 0);
    // The INI holds EN, but the active language stays at the AT the test began with, because only
    // a successful OK takes it over.
    EXPECT_EQ(Init::LanguageId, u"AT"_s);
}

// OK numbers the pairs afresh from the list and does not keep their old numbers. When 2002 is
// removed, 2003 moves from 03 to 02 and the added entries follow as 03 and 04.
TEST_F(KonfigurationTest, DeliveryCustomerPairsAreRewrittenFromTheList)
{
    setIni(u"NORVA"_s, u"LieferListe01"_s, u"2001"_s);
    setIni(u"NORVA"_s, u"LieferListeName01"_s, u"Nord"_s);
    setIni(u"NORVA"_s, u"LieferListe02"_s, u"2002"_s);
    setIni(u"NORVA"_s, u"LieferListeName02"_s, u"Süd"_s);
    setIni(u"NORVA"_s, u"LieferListe03"_s, u"2003"_s);
    setIni(u"NORVA"_s, u"LieferListeName03"_s, u"West"_s);
    open();
    showPage(u"Übertragung"_s);
    auto *list = control<QListWidget>(u"LieferListe"_s);
    ASSERT_EQ(list->count(), 3);

    // removing the second by double click, after the question
    boxes.queueAnswer(MessageBox::No);
    // The answers are used in the order queued: No for the first double click, Yes for the second.
    boxes.queueAnswer(MessageBox::Yes);
    // One rectangle serves both double clicks, because after No the same entry is still in the
    // second row.
    const QRect second = list->visualItemRect(list->item(1));
    // An item view gets its mouse events through the viewport, so they are sent there. A plain
    // press and release come first, as in a real double click.
    const auto doubleClick = [&] {
        QTest::mousePress(list->viewport(), Qt::LeftButton, {}, second.center());
        QTest::mouseRelease(list->viewport(), Qt::LeftButton, {}, second.center());
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, second.center());
    };
    doubleClick();
    EXPECT_EQ(list->count(), 3) << "No keeps the entry";
    doubleClick();
    ASSERT_EQ(list->count(), 2);
    EXPECT_EQ(boxes.shown().size(), 2);
    EXPECT_EQ(boxes.shown()[0].text, GetTranslation(u"CONFIG_MSG10"_s));
    EXPECT_EQ(boxes.shown()[0].caption, QString());

    // An entry without the separator has no number, so its whole text is expected as the name
    // beside an empty number.
    list->addItem(u"ohne Trennstrich"_s);
    // The part after the separator is two spaces, 300 x and two spaces. Cut to 255 characters it
    // holds the two leading spaces and 253 x, and trimming leaves the 253 x. Trimming first would
    // give 255.
    list->addItem(u" 2009 |  "_s + QString(300, u'x') + u"  "_s);
    clickOk();
    const auto norva = iniContents(iniPath())[u"NORVA"_s];
    EXPECT_EQ(norva.value(u"LIEFERLISTE01"_s), u"2001"_s);
    EXPECT_EQ(norva.value(u"LIEFERLISTENAME01"_s), u"Nord"_s);
    EXPECT_EQ(norva.value(u"LIEFERLISTE02"_s), u"2003"_s);
    EXPECT_EQ(norva.value(u"LIEFERLISTENAME02"_s), u"West"_s);
    EXPECT_EQ(norva.value(u"LIEFERLISTE03"_s), u""_s);
    EXPECT_EQ(norva.value(u"LIEFERLISTENAME03"_s), u"ohne Trennstrich"_s);
    EXPECT_EQ(norva.value(u"LIEFERLISTE04"_s), u"2009"_s);
    EXPECT_EQ(norva.value(u"LIEFERLISTENAME04"_s), QString(253, u'x')) << "255 characters, then trimmed";
}

// With an empty list OK must delete the old pairs, not just stop writing them or leave them with
// empty values.
TEST_F(KonfigurationTest, DeletingEveryEntryRemovesEveryPair)
{
    // Twelve entries take the number past 9. The suffix is padded to two digits, so 1 gives 01 and
    // 12 stays 12.
    for (int n = 1; n <= 12; ++n) {
        setIni(u"NORVA"_s, u"Lieferliste%1"_s.arg(n, 2, 10, QChar(u'0')), QString::number(3000 + n));
        setIni(u"NORVA"_s, u"Lieferlistename%1"_s.arg(n, 2, 10, QChar(u'0')), u"Kunde %1"_s.arg(n));
    }
    open();
    EXPECT_EQ(control<QListWidget>(u"LieferListe"_s)->count(), 12);
    control<QListWidget>(u"LieferListe"_s)->clear();
    clickOk();
    // LIEFERLISTENAME begins with the same letters, so this one prefix finds the number keys and
    // the name keys.
    for (const QString &key : iniContents(iniPath())[u"NORVA"_s].keys())
        EXPECT_FALSE(key.startsWith(u"LIEFERLISTE"_s)) << key.toStdString();
}

TEST_F(KonfigurationTest, ANewLanguageShowsInTheMainWindowAtOnce)
{
    open();
    control<QComboBox>(u"CBLanguage"_s)->setCurrentText(u"English"_s);
    clickOk();
    EXPECT_EQ(ini(u"MAIN"_s, u"Language"_s), u"EN"_s);
    EXPECT_EQ(Init::LanguageId, u"EN"_s);
    EXPECT_EQ(mainWindowTranslations, 1);
    // The caption was translated during the callback, so the new language must already be active
    // when the main window is told. Calling it before the switch would record the old text.
    EXPECT_EQ(captionSeenByMainWindow, u"Configuration"_s);

    // The same dialog object is shown again, so its title and list entries have to be translated
    // anew on each showing.
    open();
    EXPECT_EQ(dialog->windowTitle(), u"Configuration"_s);
    EXPECT_EQ(control<QComboBox>(u"CBAutoStatus"_s)->itemText(2), u"Every hour"_s);
}

// Opens the dialog once per language and looks for the text that stands for a missing translation.
TEST_F(KonfigurationTest, EveryTextIsTranslatedInBothLanguages)
{
    for (const QString &language : {u"AT"_s, u"EN"_s}) {
        SCOPED_TRACE(language.toStdString());
        setIni(u"MAIN"_s, u"Language"_s, language);
        // The global is set along with the INI value, so that the stored and the active language
        // agree when the dialog opens.
        Init::LanguageId = language;
        // Modus 1 shows the modem fields, so their texts are checked in the state in which the
        // operator sees them.
        setIni(u"NORVA"_s, u"Modus"_s, u"1"_s);
        open();
        for (const QString &text : visibleTexts(dialog.get()))
            EXPECT_NE(text, NoTranslation);
        // visibleTexts() covers labels, buttons, group boxes and tabs but no combo box entries, so
        // these are gone through here.
        for (auto *combo : dialog->findChildren<QComboBox *>()) {
            for (int i = 0; i < combo->count(); ++i)
                EXPECT_NE(combo->itemText(i), NoTranslation) << combo->objectName().toStdString();
        }
        dialog->reject();
    }
}

// The modem fields follow the connection choice, on loading and on each change, while the cache
// button follows what the main window reports.
TEST_F(KonfigurationTest, DialUpChoiceShowsTheModemFieldsAndCacheClearingFollowsTheMainWindow)
{
    setIni(u"NORVA"_s, u"Modus"_s, u"1"_s);
    // The fixture's callback reads this variable when it is called, so setting it before open() is
    // enough.
    completeSpectaclesShown = false;
    open();
    // isHidden() is used because a field on a tab page that is not in front is not visible, though
    // nobody has hidden it.
    EXPECT_FALSE(control<QLineEdit>(u"OModem"_s)->isHidden());
    EXPECT_FALSE(control<QWidget>(u"BTModem"_s)->isHidden());
    EXPECT_EQ(control<QLabel>(u"Label015"_s)->text(), GetTranslation(u"CONFIG_LBL015"_s));
    EXPECT_TRUE(control<QWidget>(u"BTClearCFCache"_s)->isHidden());
    EXPECT_EQ(control<QTabWidget>(u"PageControl1"_s)->currentWidget()->objectName(), u"Meldungen"_s);

    // The fields go as soon as the entry changes, without OK. OK then stores this entry as Modus
    // 2.
    control<QComboBox>(u"CB_ConnectionVia"_s)->setCurrentIndex(0); // direct
    EXPECT_TRUE(control<QLineEdit>(u"OModem"_s)->isHidden());
    EXPECT_TRUE(control<QLabel>(u"Label015"_s)->isHidden());
    clickOk();
    EXPECT_EQ(ini(u"NORVA"_s, u"Modus"_s), u"2"_s);

    completeSpectaclesShown = true;
    open();
    // Hidden again on loading, now because of the stored Modus 2 and not through a change in the
    // box.
    EXPECT_TRUE(control<QLineEdit>(u"OModem"_s)->isHidden());
    EXPECT_FALSE(control<QWidget>(u"BTClearCFCache"_s)->isHidden());
}

// Checks properties that hold right after opening with a missing INI file. OModem is disabled, so
// its text cannot be typed; another test fills it through BTModem.
TEST_F(KonfigurationTest, SecretsAreMaskedAndHiddenOptionsStayHidden)
{
    open();
    EXPECT_EQ(control<QLineEdit>(u"OPasswort"_s)->echoMode(), QLineEdit::Password);
    EXPECT_TRUE(control<QWidget>(u"OFTPMode"_s)->isHidden());
    EXPECT_TRUE(control<QWidget>(u"OUseInline"_s)->isHidden());
    EXPECT_TRUE(control<QLineEdit>(u"Hauptverzeichnis"_s)->isReadOnly());
    EXPECT_FALSE(control<QLineEdit>(u"Auftragsnummer"_s)->isEnabled());
    EXPECT_FALSE(control<QLineEdit>(u"OModem"_s)->isEnabled());
}

// Compares nothing; it opens the dialog with the shop's values and saves one picture per tab page.
TEST_F(KonfigurationTest, Screenshots)
{
    writeIni(customised());
    // Overrides the EN of the shop's values, so the pictures show the AT texts.
    setIni(u"MAIN"_s, u"Language"_s, u"AT"_s);
    open();
    dialog->resize(dialog->sizeHint());
    auto *tabs = control<QTabWidget>(u"PageControl1"_s);
    for (int i = 0; i < tabs->count(); ++i) {
        // The page has to be in front before the picture is taken. Its object name becomes part of
        // the picture's name, so each page needs its own.
        tabs->setCurrentIndex(i);
        saveScreenshot(dialog.get(), u"Konfiguration-%1"_s.arg(tabs->widget(i)->objectName()));
    }
}
