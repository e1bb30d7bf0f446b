/*
 * Drives the controls of the configuration dialog that ask a question or call something outside
 * it: the price view password, the dial-up helper and the delivery-customer check. A test prepares
 * INI values and files, opens the dialog, sets up the input box answers and clicks; the boxes are
 * answered while click() is still running. Results are then read from the recorded boxes, the
 * controls and the INI file. The table tests show one dialog object again for each case, so a case
 * ends with reject() and has to undo or overwrite what it changed.
 */
#include "KonfigurationFixture.h"

#include "DataHelpers.h"
#include "Init.h"
#include "ServiceAccess.h"
#include "SupplierSim.h"
#include "TIniFile.h"
#include "TestSupport.h"

#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>

using namespace Qt::StringLiterals;

namespace {

// Entered as the price view password. The first test also looks for its bytes in the raw INI file,
// so it must be a text that does not turn up there for another reason.
const QString Secret = u"Brille42"_s;

} // namespace

// No password is stored at the start, so a single box asks for the new one. The digest is read
// while the dialog is still open, which proves that it is stored without OK.
TEST_F(KonfigurationTest, SettingThePriceViewPasswordStoresOnlyItsDigestAtOnce)
{
    open();
    showPage(u"Preise"_s);
    // Has to exist before the click, because the box opens and closes inside click().
    InputBoxAnswers answers({Secret});
    control<QPushButton>(u"SetPassword"_s)->click();
    ASSERT_EQ(answers.shown().size(), 1);
    EXPECT_EQ(answers.shown()[0].echoMode, QLineEdit::Password);
    EXPECT_EQ(answers.shown()[0].title, GetTranslation(u"CONFIG_MSG01"_s));
    EXPECT_EQ(answers.shown()[0].label, GetTranslation(u"CONFIG_MSG03"_s));

    const QString digest = ini(u"MAIN"_s, u"Password"_s);
    EXPECT_TRUE(digest.startsWith(u"PB2:"_s)) << digest.toStdString();
    // Checked by matching and not by comparing with a second HashPassword() result, so the test
    // does not depend on two hashes of one text being equal.
    EXPECT_TRUE(PasswordMatchesDigest(Secret, digest));
    // Reads the bytes of the whole file, so the plain password would be found under any key.
    EXPECT_FALSE(readFileBytes(iniPath()).contains(Secret.toUtf8()));

    dialog->reject();
    EXPECT_EQ(ini(u"MAIN"_s, u"Password"_s), digest) << "kept on Cancel";
    // Preis is a key that OK writes. It was absent before, so finding it here would mean that the
    // click had saved the settings as well.
    EXPECT_EQ(ini(u"NORVA"_s, u"Preis"_s), u"<missing>"_s) << "nothing else was written";
}

// With a digest stored, the first box asks for the current password, and only the right one leads
// to a second box for the new password. Cancelling either box changes nothing and shows no
// message.
TEST_F(KonfigurationTest, ChangingOrRemovingThePasswordNeedsTheCurrentOne)
{
    struct Case
    {
        const char *what;
        QList<std::optional<QString>> answers;
        int boxesAsked;
        QString message; // key of the message shown, empty for none
        bool kept;       // the stored digest is still the old one
        // The key is still there but holds an empty text; a deleted key would read as "<missing>"
        // and fail. When kept and removed are both false, a new digest must be stored.
        bool removed;
    };
    const QList<Case> cases = {
        {"wrong current password", {u"falsch"_s}, 1, u"CONFIG_MSG02"_s, true, false},
        {"current password cancelled", {std::nullopt}, 1, {}, true, false},
        {"new password cancelled", {Secret, std::nullopt}, 2, {}, true, false},
        {"empty new password", {Secret, u""_s}, 2, u"CONFIG_MSG05"_s, false, true},
        {"new password", {Secret, u"Neu-2025"_s}, 2, {}, false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Stored anew for each case, because a case may empty the key or replace the digest.
        const QString stored = HashPassword(Secret);
        setIni(u"MAIN"_s, u"Password"_s, stored);
        boxes.clear();
        open();
        showPage(u"Preise"_s);
        InputBoxAnswers answers(c.answers);
        control<QPushButton>(u"SetPassword"_s)->click();
        ASSERT_EQ(answers.shown().size(), c.boxesAsked);
        // This label tells the question for the current password from the one for a new password,
        // which uses CONFIG_MSG03 in the test above.
        EXPECT_EQ(answers.shown()[0].label, GetTranslation(u"CONFIG_MSG04"_s));
        for (const auto &box : answers.shown())
            EXPECT_EQ(box.echoMode, QLineEdit::Password);
        if (c.message.isEmpty()) {
            EXPECT_TRUE(boxes.shown().isEmpty());
        } else {
            ASSERT_EQ(boxes.shown().size(), 1);
            EXPECT_EQ(boxes.shown()[0].text, GetTranslation(c.message));
        }
        if (c.message == u"CONFIG_MSG05"_s) {
            EXPECT_EQ(boxes.shown()[0].caption, GetTranslation(u"CONFIG_MSG06"_s));
        }
        const QString now = ini(u"MAIN"_s, u"Password"_s);
        EXPECT_EQ(now == stored, c.kept);
        EXPECT_EQ(now.isEmpty(), c.removed);
        if (!c.kept && !c.removed) {
            EXPECT_TRUE(PasswordMatchesDigest(u"Neu-2025"_s, now));
        }
        dialog->reject();
    }
}

// Choosing the purchase price asks for the password on each click. The choice stays in the dialog
// until OK: reject() leaves VKPREIS in the file, and the last part repeats the click and stores
// EKPREIS.
TEST_F(KonfigurationTest, WithAPasswordThePriceDisplaySwitchesOnlyWithIt)
{
    setIni(u"NORVA"_s, u"Preis"_s, u"VKPREIS"_s);
    setIni(u"MAIN"_s, u"Password"_s, HashPassword(Secret));
    open();
    showPage(u"Preise"_s);
    auto *purchase = control<QRadioButton>(u"OEK"_s);
    auto *selling = control<QRadioButton>(u"OVK"_s);
    ASSERT_TRUE(selling->isChecked());

    // A wrong text and a cancelled box are treated alike here: both give CONFIG_MSG02. When the
    // password is being changed, a cancelled box gives no message.
    for (const std::optional<QString> &wrong : {std::optional<QString>(u"falsch"_s), std::optional<QString>()}) {
        boxes.clear();
        InputBoxAnswers answers({wrong});
        // click() acts as the operator does and emits clicked(); setChecked() would only emit
        // toggled().
        purchase->click();
        ASSERT_EQ(answers.shown().size(), 1);
        EXPECT_EQ(answers.shown()[0].echoMode, QLineEdit::Password);
        // Both buttons are checked, since a refused click has to put the selection back and not
        // just leave the new button off.
        EXPECT_TRUE(selling->isChecked());
        EXPECT_FALSE(purchase->isChecked());
        ASSERT_EQ(boxes.shown().size(), 1);
        EXPECT_EQ(boxes.shown()[0].text, GetTranslation(u"CONFIG_MSG02"_s));
        EXPECT_EQ(boxes.shown()[0].caption, GetTranslation(u"CONFIG_MSG01"_s));
    }

    boxes.clear();
    {
        // The block ends this object before the next one is made, so two of them never wait for
        // the same box.
        InputBoxAnswers answers({Secret});
        purchase->click();
        EXPECT_EQ(answers.shown().size(), 1);
    }
    EXPECT_TRUE(purchase->isChecked());
    EXPECT_TRUE(boxes.shown().isEmpty());

    dialog->reject();
    EXPECT_EQ(ini(u"NORVA"_s, u"Preis"_s), u"VKPREIS"_s) << "only OK stores the choice";

    // No answers object is alive while the dialog loads, so opening must not bring up a password
    // question.
    open();
    EXPECT_TRUE(selling->isChecked()) << "loading the stored choice asks for nothing";
    showPage(u"Preise"_s);
    {
        InputBoxAnswers answers({Secret});
        purchase->click();
    }
    clickOk();
    EXPECT_EQ(ini(u"NORVA"_s, u"Preis"_s), u"EKPREIS"_s);
}

// A shell script stands in for the helper. It records its arguments and its working folder and
// leaves a choice file, from which the dialog fills the modem field.
TEST_F(KonfigurationTest, TheDialUpHelperChoosesTheEntryFromTheProgramFolder)
{
    const QString helper = path(u"rasdial"_s);
    // The output names are relative, so the files land in the program folder only if the helper is
    // started there. The choice file has two CRLF lines, and only the first, without its line end,
    // may reach the field.
    writeFileBytes(helper, "#!/bin/sh\n"
                           "printf '%s\\n' \"$@\" > helper-args.txt\n"
                           "pwd > helper-folder.txt\n"
                           "printf 'Firma DSL\\r\\nzweite Zeile\\r\\n' > RASDIAL.SEL\n");
    // Without the execute permission the script could not be started.
    QFile::setPermissions(helper, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    setIni(u"NORVA"_s, u"Modus"_s, u"1"_s);
    open();
    showPage(u"Übertragung"_s);
    control<QPushButton>(u"BTModem"_s)->click();
    EXPECT_EQ(control<QLineEdit>(u"OModem"_s)->text(), u"Firma DSL"_s);
    // printf writes one line per argument, so "s\n" means exactly one argument, the letter s.
    EXPECT_EQ(readFileBytes(path(u"helper-args.txt"_s)), QByteArray("s\n"));
    // Compared as canonical paths, because the temporary folder may be reached through a symbolic
    // link; trimmed() drops the line end that pwd adds.
    EXPECT_EQ(QDir(QString::fromUtf8(readFileBytes(path(u"helper-folder.txt"_s)).trimmed())).canonicalPath(),
              QDir(dir.path()).canonicalPath());
    EXPECT_TRUE(boxes.shown().isEmpty());
    clickOk();
    EXPECT_EQ(ini(u"NORVA"_s, u"Modem"_s), u"Firma DSL"_s);
}

// A missing helper is passed over silently, while one that runs without leaving a choice gives one
// message. The field keeps its stored value in both cases.
TEST_F(KonfigurationTest, ADialUpHelperThatFailsLeavesTheEntryAlone)
{
    struct Case
    {
        const char *what;
        QByteArray script; // empty: no helper at all
        bool message;
    };
    const QList<Case> cases = {
        {"no helper", {}, false},
        {"helper leaves no choice", "#!/bin/sh\nexit 0\n", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        boxes.clear();
        QFile::remove(path(u"rasdial"_s));
        if (!c.script.isEmpty()) {
            writeFileBytes(path(u"rasdial"_s), c.script);
            QFile::setPermissions(path(u"rasdial"_s), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        }
        // If this old file were still used after the helper ran, the field would show "Alte Wahl"
        // and not "Bisher".
        writeFileBytes(path(u"RASDIAL.SEL"_s), "Alte Wahl\r\n"); // left by an earlier choice
        setIni(u"NORVA"_s, u"Modus"_s, u"1"_s);
        setIni(u"NORVA"_s, u"Modem"_s, u"Bisher"_s);
        open();
        showPage(u"Übertragung"_s);
        control<QPushButton>(u"BTModem"_s)->click();
        EXPECT_EQ(control<QLineEdit>(u"OModem"_s)->text(), u"Bisher"_s);
        EXPECT_EQ(boxes.shown().size(), c.message ? 1 : 0);
        dialog->reject();
    }
}

// The delivery-customer check against the supplier stand-in.
class DeliveryCustomerTest : public KonfigurationTest
{
protected:
    SupplierSim sim;
    // What the boxes of the last add() showed, kept here because the answers object ends with that
    // call.
    QList<InputBoxAnswers::Shown> asked;

    void SetUp() override
    {
        // The base class comes first: it makes the folder and the settings that the following
        // lines write to.
        KonfigurationTest::SetUp();
        // A fatal failure in SetUp() keeps the test body from running without a simulator.
        ASSERT_TRUE(sim.isRunning());
        // install.ini gets the simulator's entries before FillCalcServiceUrls() runs, so that the
        // service URLs can be taken from them. Keep this order.
        writeFileBytes(path(u"install.ini"_s), "[Install]\r\n" + sim.installIniEntries());
        FillCalcServiceUrls();
        setIni(u"MAIN"_s, u"CONFIG"_s, u"NORVA"_s);
        // The shop's own number and password. They go out as customerid and password, while the
        // values typed into the boxes go out as RqCustomerid and RqPassword.
        setIni(u"NORVA"_s, u"KundenNr"_s, u"1234567"_s);
        setIni(u"NORVA"_s, u"KundenID"_s, u"s3cret"_s);
    }

    void add(const QList<std::optional<QString>> &answers)
    {
        showPage(u"Übertragung"_s);
        InputBoxAnswers boxesAnswered(answers);
        control<QPushButton>(u"AddCust"_s)->click();
        asked = boxesAnswered.shown();
    }

    QListWidget *list() const { return control<QListWidget>(u"LieferListe"_s); }
};

// Three boxes ask for number, password and name, then one request checks the customer. The list
// shows "2005 | Filiale Ost" at once, but the INI pair with the suffix 01 is written only by OK.
TEST_F(DeliveryCustomerTest, AConfirmedCustomerIsAddedAndStoredByOk)
{
    open();
    add({u"2005"_s, u"lk-pass"_s, u"Filiale Ost"_s});
    ASSERT_EQ(asked.size(), 3);
    EXPECT_EQ(asked[0].label, GetTranslation(u"CONFIG_MSG07"_s));
    EXPECT_EQ(asked[0].title, GetTranslation(u"CONFIG_MSG07"_s));
    EXPECT_EQ(asked[0].initialText, u"0"_s);
    EXPECT_EQ(asked[1].label, GetTranslation(u"CONFIG_MSG08"_s));
    EXPECT_EQ(asked[1].echoMode, QLineEdit::Password);
    EXPECT_EQ(asked[2].label, GetTranslation(u"CONFIG_MSG09"_s));
    EXPECT_EQ(asked[2].echoMode, QLineEdit::Normal);
    ASSERT_EQ(list()->count(), 1);
    EXPECT_EQ(list()->item(0)->text(), u"2005 | Filiale Ost"_s);
    EXPECT_TRUE(boxes.shown().isEmpty());

    const auto requests = sim.soapRequests(u"ValidateCustomerId"_s);
    ASSERT_EQ(requests.size(), 1);
    EXPECT_EQ(requests[0].error, QString());
    EXPECT_EQ(requests[0].param(u"manufacturer"_s), u"VEJK"_s);
    EXPECT_EQ(requests[0].param(u"customerid"_s), u"1234567"_s);
    EXPECT_EQ(requests[0].param(u"password"_s), u"s3cret"_s);
    EXPECT_EQ(requests[0].param(u"RqCustomerid"_s), u"2005"_s);
    EXPECT_EQ(requests[0].param(u"RqPassword"_s), u"lk-pass"_s);
    EXPECT_EQ(Init::ActiveSupplier, u"NORVA"_s);

    clickOk();
    EXPECT_EQ(ini(u"NORVA"_s, u"Lieferliste01"_s), u"2005"_s);
    EXPECT_EQ(ini(u"NORVA"_s, u"Lieferlistename01"_s), u"Filiale Ost"_s);
    EXPECT_FALSE(readFileBytes(iniPath()).contains("lk-pass")) << "the delivery customer's password is not kept";
}

TEST_F(DeliveryCustomerTest, ACustomerThatIsNotConfirmedIsNotAddedAndTheOperatorIsTold)
{
    struct Case
    {
        const char *what;
        std::function<void()> prepare;
        QString message;
        // Requests that reach the simulator: 0 when the service cannot be reached or the shop's
        // own number or password is unusable.
        int requests;
    };
    // The DTD case declares an entity z with the value 0. A parser that expanded it would read
    // error code 0, so the expected CONFIG_MSG16 shows that such an answer is handled like one
    // that cannot be read.
    const QList<Case> cases = {
        {"refused", [this] {
             sim.setAnswer(u"ValidateCustomerId"_s,
                             u"<ValidateCustomerId><errorcode>3</errorcode></ValidateCustomerId>"_s);
         }, u"CONFIG_MSG15"_s, 1},
        {"answer not XML", [this] {
             sim.setAnswer(u"ValidateCustomerId"_s, u"<ValidateCustomerId><errorcode>0"_s);
         }, u"CONFIG_MSG16"_s, 1},
        {"empty answer", [this] {
             sim.setAnswer(u"ValidateCustomerId"_s, {});
         }, u"CONFIG_MSG16"_s, 1},
        {"answer with a DTD", [this] {
             sim.setAnswer(u"ValidateCustomerId"_s,
                             u"<!DOCTYPE v [<!ENTITY z \"0\">]><ValidateCustomerId><errorcode>&z;</errorcode>"
                             "</ValidateCustomerId>"_s);
         }, u"CONFIG_MSG16"_s, 1},
        {"service fault", [this] {
             sim.setBehaviour(u"ITQCalcService.ValidateCustomerId"_s, u"fault customer check down"_s);
         }, u"CONFIG_MSG14"_s, 1},
        {"service unreachable", [] {
             Init::CalcServiceUrls = QStringList(11);
             Init::CalcServiceUrls[1] = SupplierSim::refusingUrl(u"/cgi-bin/TQCalcServicedll.dll/wsdl/ITQCalcService"_s);
         }, u"CONFIG_MSG14"_s, 0},
        {"shop's customer number 0", [this] {
             setIni(u"NORVA"_s, u"KundenNr"_s, u"0"_s);
         }, u"CONFIG_MSG13"_s, 0},
        {"shop's password missing", [this] {
             Init::IniFile->DeleteKey(u"NORVA"_s, u"KundenID"_s);
         }, u"CONFIG_MSG13"_s, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Debug mode is on and the old log is gone, so the checks below see just what this case
        // logged.
        Init::DebugMode = true;
        QFile::remove(Init::LogPath());
        // Runs before open(), so changed INI values are in place when the dialog loads them.
        c.prepare();
        boxes.clear();
        sim.clearRequests();
        open();
        add({u"2005"_s, u"lk-pass"_s, u"Filiale Ost"_s});
        EXPECT_EQ(asked.size(), 3) << "all three questions are asked";
        EXPECT_EQ(list()->count(), 0);
        EXPECT_EQ(sim.soapRequests(u"ValidateCustomerId"_s).size(), c.requests);
        ASSERT_EQ(boxes.shown().size(), 1);
        EXPECT_EQ(boxes.shown()[0].text, GetTranslation(c.message));
        const QByteArray log = QFile::exists(Init::LogPath()) ? readFileBytes(Init::LogPath()) : QByteArray();
        EXPECT_FALSE(log.contains("s3cret"));
        EXPECT_FALSE(log.contains("lk-pass"));
        dialog->reject();
        Init::DebugMode = false;
        // From here each change a case may have made is undone. The answer file is deleted because
        // setAnswer() with an empty text sets an empty answer, as one case does, and would not
        // restore the normal one.
        QFile::remove(sim.folder() + u"/answers/ITQCalcService.ValidateCustomerId.txt"_s);
        sim.setBehaviour(u"ITQCalcService.ValidateCustomerId"_s, {});
        // Needed after the unreachable case, which replaced the whole global URL list.
        FillCalcServiceUrls();
        setIni(u"NORVA"_s, u"KundenNr"_s, u"1234567"_s);
        setIni(u"NORVA"_s, u"KundenID"_s, u"s3cret"_s);
    }
}

// A cancelled box ends the questions without a message. A bad number is reported only after all
// three boxes: "abc" gives three boxes and one message, and no request is sent.
TEST_F(DeliveryCustomerTest, CancelOrABadNumberAsksNothingOfTheSupplier)
{
    struct Case
    {
        const char *what;
        QList<std::optional<QString>> answers;
        int asked;
        bool message;
    };
    const QList<Case> cases = {
        {"number cancelled", {std::nullopt}, 1, false},
        {"password cancelled", {u"2005"_s, std::nullopt}, 2, false},
        {"name cancelled", {u"2005"_s, u"lk-pass"_s, std::nullopt}, 3, false},
        {"number not a number", {u"abc"_s, u"lk-pass"_s, u"Ost"_s}, 3, true},
        {"number 0", {u"0"_s, u"lk-pass"_s, u"Ost"_s}, 3, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        boxes.clear();
        open();
        add(c.answers);
        EXPECT_EQ(asked.size(), c.asked);
        EXPECT_EQ(list()->count(), 0);
        // The requests are not cleared between cases, since none may arrive in the whole test.
        EXPECT_TRUE(sim.soapRequests(u"ValidateCustomerId"_s).isEmpty());
        EXPECT_EQ(boxes.shown().size(), c.message ? 1 : 0);
        dialog->reject();
    }
}
