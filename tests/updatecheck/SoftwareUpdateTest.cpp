#include "SoftwareUpdate.h"

#include "FakeMessageBox.h"
#include "Init.h"
#include "OnlineTestSupport.h"
#include "TIniFile.h"
#include "Translations.h"
#include "UpdateHelpers.h"
#include "UpdaterSignature.h"

#include <gtest/gtest.h>

#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <functional>

using namespace Qt::StringLiterals;

namespace {

struct RecordingUpdateView final : SoftwareUpdateView
{
    QStringList lines;
    QList<std::pair<qint64, qint64>> progress;

    void clearLines() override { lines.clear(); }
    void addLine(const QString &value) override { lines.append(value); }
    void setProgress(qint64 done, qint64 total) override { progress.append({ done, total }); }
};

constexpr QFileDevice::Permissions kOthers = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup
    | QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;

// A software update of the brand NORVA whose updater, signed with the
// supplier's key, waits on the update server (a server of the test's own)
// or at the supplier stand-in.
class SoftwareUpdateTest : public ::testing::Test
{
protected:
    OnlineFixture fixture;
    FakeMessageBox boxes;
    RecordingUpdateView view;
    SoftwareUpdate update { view };
    RecordingUpdater updater;
    SigningKey key { SigningKey::Ed25519 };
    int quits = 0;

    void SetUp() override
    {
        ASSERT_TRUE(fixture.sim.isRunning());
        ASSERT_TRUE(key.isValid());
        update.timeouts = { 3000, 3000, 5000, 0 };
        update.privateFolderBase = fixture.privateBase.path();
        update.quit = [this] { ++quits; };
        fixture.setUpdaterKey(key.publicPem());
    }

    // The update server with the information line, the updater of that
    // name and its signature.
    void offerOnServer(const QString &name, const QByteArray &information = "15.03.2026N")
    {
        fixture.useOwnFtpServer();
        ASSERT_TRUE(fixture.ftp->isRunning());
        fixture.putOnServer(u"UPDATE.TXT"_s, information + "\r\n");
        fixture.putOnServer(name, updater.script());
        fixture.putOnServer(name + u".sig"_s, key.sign(updater.script()));
    }

    // The service with the information line, the in-line updater and its
    // signature, as Base64.
    void offerByService(const QString &information = u"15.03.2026N"_s)
    {
        fixture.setIni(u"MAIN"_s, u"SWUPDATEMODE"_s, u"SOAP"_s);
        fixture.sim.setAnswerFor(u"GetConnectUpdates"_s, u"funckey"_s, u"INFO_SWZK4C"_s, information);
        fixture.sim.setAnswerFor(u"GetConnectUpdates"_s, u"funcparms"_s, u"InLineUpdate.exe"_s,
            QString::fromLatin1(updater.script().toBase64()));
        fixture.sim.setAnswerFor(u"GetConnectUpdates"_s, u"funcparms"_s, u"InLineUpdate.exe.sig"_s,
            QString::fromLatin1(key.sign(updater.script()).toBase64()));
    }

    QStringList privateFolders() const
    {
        return QDir(fixture.privateBase.path()).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    }

    QString question(const QString &offered) const
    {
        return TranslatedText("UPDATE_MSG11") + u' ' + offered + u'\n' + TranslatedText("UPDATE_MSG12")
            + u" 01.03.2026\n"_s + TranslatedText("UPDATE_MSG13");
    }

    // The updater of that name ran from its private folder with these
    // arguments, and the program was told to end.
    void expectStarted(SoftwareUpdate::Result result, const QString &name, const QStringList &arguments)
    {
        EXPECT_EQ(result, SoftwareUpdate::UpdaterStarted) << view.lines.join(u'\n').toStdString();
        const QStringList record = updater.waitForRecord();
        ASSERT_FALSE(record.isEmpty()) << "the updater did not run";
        ASSERT_EQ(privateFolders().size(), 1);
        const QString folder = QDir(fixture.privateBase.path()).filePath(privateFolders().first());
        EXPECT_TRUE(privateFolders().first().startsWith(u"zk4update-"_s));
        EXPECT_EQ(QFileInfo(folder).permissions() & kOthers, QFileDevice::Permissions());
        QStringList expected { u"cwd="_s + folder, u"self="_s + folder + u'/' + name };
        for (const QString &argument : arguments)
            expected.append(u"arg="_s + argument);
        EXPECT_EQ(record, expected);
        EXPECT_EQ(quits, 1);
    }

    // Nothing was started and the program keeps running.
    void expectNothingStarted(SoftwareUpdate::Result result)
    {
        EXPECT_EQ(result, SoftwareUpdate::Ended);
        EXPECT_EQ(quits, 0);
        EXPECT_EQ(update.startedUpdater(), QString());
        EXPECT_FALSE(updater.started());
        EXPECT_TRUE(privateFolders().isEmpty()) << privateFolders().join(u' ').toStdString();
    }
};

} // namespace

TEST_F(SoftwareUpdateTest, ClassicUpdaterFromTheServerStartsWithoutAQuestionFromTheUpdateCheck)
{
    offerOnServer(u"UPDATE.EXE"_s);
    writeFileBytes(fixture.programFile(u"UPDATE.EXE"_s), "an old one");
    update.Modus = 1;

    expectStarted(update.run(), u"UPDATE.EXE"_s, { fixture.base.programDir() });

    ASSERT_EQ(boxes.shown().size(), 1);
    EXPECT_EQ(boxes.shown()[0].caption, TranslatedText("UPDATE_MSG14"));
    EXPECT_EQ(boxes.shown()[0].text,
        TranslatedText("UPDATE_MSG17") + TranslatedText("UPDATE_MSG18") + fixture.base.programDir());
    EXPECT_FALSE(QFile::exists(fixture.programFile(u"UPDATE.EXE"_s)));
    EXPECT_EQ(readFileBytes(fixture.programFile(u"UPDATE.TXT"_s)), "15.03.2026N\r\n");
    EXPECT_EQ(view.lines,
        (QStringList { TranslatedText("UPDATE_MSG01"), TranslatedText("UPDATE_MSG04"), TranslatedText("UPDATE_MSG05"),
            TranslatedText("UPDATE_MSG06"), TranslatedText("UPDATE_MSG08"), TranslatedText("UPDATE_MSG15"),
            TranslatedText("UPDATE_MSG16") }));
    ASSERT_FALSE(view.progress.isEmpty());
    EXPECT_EQ(view.progress.last().second, updater.script().size());
}

TEST_F(SoftwareUpdateTest, InLineUpdaterSignedWithRsaAfterYesWithTheNoticeAndDialUp)
{
    SigningKey rsa(SigningKey::Rsa);
    ASSERT_TRUE(rsa.isValid());
    fixture.setUpdaterKey(rsa.publicPem());
    fixture.useOwnFtpServer();
    fixture.putOnServer(u"UPDATE.TXT"_s, "15.03.2026Y\r\n");
    fixture.putOnServer(u"InLineUpdate.exe"_s, updater.script());
    fixture.putOnServer(u"InLineUpdate.exe.sig"_s, rsa.sign(updater.script()));
    fixture.setIni(u"MAIN"_s, u"USEINLINEUPDATE"_s, u"JA"_s);
    FakeDialHelper helper(fixture.base.programDir());
    fixture.setIni(u"MAIN"_s, u"WebDial"_s, u"DIAL"_s);
    fixture.setIni(u"MAIN"_s, u"WebDialIn"_s, u"Büro DSL"_s);
    boxes.queueAnswer(MessageBox::Yes);

    expectStarted(update.run(), u"InLineUpdate.exe"_s, { fixture.base.programDir() });

    ASSERT_EQ(boxes.shown().size(), 2);
    EXPECT_EQ(boxes.shown()[0].text, question(u"15.03.2026"_s));
    EXPECT_EQ(boxes.shown()[0].buttons, MessageBox::Yes | MessageBox::No);
    EXPECT_EQ(boxes.shown()[1].caption, TranslatedText("UPDATE_MSG14"));
    EXPECT_EQ(boxes.shown()[1].text, TranslatedText("UPDATE_MSG19"));
    EXPECT_EQ(helper.calls(), (QStringList { u"d|Büro DSL"_s, u"h|Büro DSL"_s }));
}

TEST_F(SoftwareUpdateTest, InLineUpdaterFromTheServiceAlwaysAsks)
{
    offerByService();
    update.Modus = 1;

    expectStarted(update.run(), u"InLineUpdate.exe"_s, { fixture.base.programDir(), u"/SOAP"_s });

    ASSERT_EQ(boxes.shown().size(), 1);
    EXPECT_EQ(boxes.shown()[0].text, question(u"15.03.2026"_s));
    QStringList calls;
    for (const SimRequest &request : fixture.sim.soapRequests(u"GetConnectUpdates"_s))
        calls.append(request.param(u"funckey"_s) + u' ' + request.param(u"funcparms"_s));
    EXPECT_EQ(calls,
        (QStringList { u"INFO_SWZK4C "_s, u"INFO_SWZK4C "_s, u"DOWN_SWZK4C InLineUpdate.exe"_s,
            u"DOWN_SWZK4C InLineUpdate.exe.sig"_s }));
    EXPECT_EQ(fixture.sim.soapRequests(u"GetConnectUpdates"_s).first().param(u"customerid"_s), u"1234567"_s);
}

namespace {

struct RefusalCase
{
    const char *name;
    std::function<void(OnlineFixture &, const QByteArray &script)> change;
    const char *reason; // the memo line before UPDATE_MSG20, or none
};

void PrintTo(const RefusalCase &c, std::ostream *os)
{
    *os << c.name;
}

class RefusalTest : public SoftwareUpdateTest, public ::testing::WithParamInterface<RefusalCase>
{
};

const RefusalCase kRefusals[] = {
    { "OtherKey",
        [](OnlineFixture &f, const QByteArray &script) {
            SigningKey other(SigningKey::Ed25519);
            f.putOnServer(u"UPDATE.EXE.sig"_s, other.sign(script));
        },
        "UPDATE_MSG21" },
    { "Tampered",
        [](OnlineFixture &f, const QByteArray &script) { f.putOnServer(u"UPDATE.EXE"_s, script + "rm -rf \"$1\"\n"); },
        "UPDATE_MSG21" },
    { "NoSignature",
        [](OnlineFixture &f, const QByteArray &) { QFile::remove(QDir(f.ftp->root()).filePath(u"UPDATE.EXE.sig"_s)); },
        "UPDATE_MSG21" },
    { "EmptySignature", [](OnlineFixture &f, const QByteArray &) { f.putOnServer(u"UPDATE.EXE.sig"_s, ""); },
        "UPDATE_MSG21" },
    { "NoKeyConfigured",
        [](OnlineFixture &f, const QByteArray &) { QFile::remove(f.programFile(u"keys/updater.pem"_s)); },
        "UPDATE_MSG22" },
    { "KeyIsNoKey", [](OnlineFixture &f, const QByteArray &) { f.setUpdaterKey("not a key"); }, "UPDATE_MSG22" },
};

} // namespace

TEST_P(RefusalTest, NothingIsStartedAndTheProgramKeepsRunning)
{
    offerOnServer(u"UPDATE.EXE"_s);
    GetParam().change(fixture, updater.script());
    update.Modus = 1;

    expectNothingStarted(update.run());

    ASSERT_GE(view.lines.size(), 2);
    EXPECT_EQ(view.lines.last(), TranslatedText("UPDATE_MSG20"));
    if (GetParam().reason) {
        EXPECT_EQ(view.lines[view.lines.size() - 2], TranslatedText(GetParam().reason));
    }
    EXPECT_TRUE(boxes.shown().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Signatures, RefusalTest, ::testing::ValuesIn(kRefusals),
    [](const auto &info) { return std::string(info.param.name); });

// A correctly signed updater lying in the program folder is not what this
// run downloaded.
TEST_F(SoftwareUpdateTest, AnUpdaterThatThisRunDidNotDownloadIsNotStarted)
{
    offerOnServer(u"UPDATE.EXE"_s);
    fixture.setIni(u"MAIN"_s, u"USEINLINEUPDATE"_s, u"JA"_s);
    writeFileBytes(fixture.programFile(u"InLineUpdate.exe"_s), updater.script());
    writeFileBytes(fixture.programFile(u"InLineUpdate.exe.sig"_s), key.sign(updater.script()));
    QFile::setPermissions(fixture.programFile(u"InLineUpdate.exe"_s), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    update.Modus = 1;
    expectNothingStarted(update.run());
    EXPECT_EQ(view.lines.last(), TranslatedText("UPDATE_MSG20"));
}

TEST_F(SoftwareUpdateTest, ServiceAnswersThatAreNoUpdaterStartNothing)
{
    for (const QString &answer : { u"@@@@ kein Base64"_s, u"ERROR not for you"_s, QString() }) {
        offerByService();
        fixture.sim.setAnswerFor(u"GetConnectUpdates"_s, u"funcparms"_s, u"InLineUpdate.exe"_s, answer);
        boxes.clear();
        expectNothingStarted(update.run());
        EXPECT_EQ(view.lines.last(), TranslatedText("UPDATE_MSG20")) << answer.toStdString();
        EXPECT_EQ(boxes.shown().size(), 1); // the question
    }
}

TEST_F(SoftwareUpdateTest, NoMeansNothingIsDownloaded)
{
    offerOnServer(u"UPDATE.EXE"_s, "15.03.26");
    boxes.queueAnswer(MessageBox::No);
    expectNothingStarted(update.run());
    ASSERT_EQ(boxes.shown().size(), 1);
    EXPECT_EQ(boxes.shown()[0].text, question(u"15.03.26"_s));
    EXPECT_FALSE(view.lines.contains(TranslatedText("UPDATE_MSG15")));
    EXPECT_TRUE(view.progress.isEmpty());
}

TEST_F(SoftwareUpdateTest, LowerCaseInLineSettingTakesTheClassicUpdaterAndAShortLineNoNotice)
{
    offerOnServer(u"UPDATE.EXE"_s, "15.03.26Y");
    fixture.setIni(u"MAIN"_s, u"USEINLINEUPDATE"_s, u"ja"_s);
    update.Modus = 1;
    expectStarted(update.run(), u"UPDATE.EXE"_s, { fixture.base.programDir() });
    ASSERT_EQ(boxes.shown().size(), 1);
    EXPECT_EQ(boxes.shown()[0].text,
        TranslatedText("UPDATE_MSG17") + TranslatedText("UPDATE_MSG18") + fixture.base.programDir());
}

namespace {

struct FailureCase
{
    const char *name;
    std::function<void(OnlineFixture &)> setUp;
    const char *message;
};

void PrintTo(const FailureCase &c, std::ostream *os)
{
    *os << c.name;
}

class FailureTest : public SoftwareUpdateTest, public ::testing::WithParamInterface<FailureCase>
{
};

const FailureCase kFailures[] = {
    { "NoServer",
        [](OnlineFixture &f) { f.base.useFtpServer(SupplierSim::refusingUrl(QString()).mid(7), u"zk"_s, u"x"_s); },
        "UPDATE_MSG09" },
    { "NoInformationOnTheServer", [](OnlineFixture &f) { f.useOwnFtpServer(); }, "UPDATE_MSG07" },
    { "DialUpFails",
        [](OnlineFixture &f) {
            FakeDialHelper helper(f.base.programDir());
            f.setIni(u"MAIN"_s, u"WebDial"_s, u"DIAL"_s);
            f.setIni(u"MAIN"_s, u"WebDialin"_s, u"Fails"_s);
        },
        "UPDATE_MSG02" },
    { "ServiceRefusesTheInformation",
        [](OnlineFixture &f) {
            f.setIni(u"MAIN"_s, u"SWUPDATEMODE"_s, u"SOAP"_s);
            f.sim.setAnswerFor(u"GetConnectUpdates"_s, u"funckey"_s, u"INFO_SWZK4C"_s, u"ERROR_NO_UPDATE"_s);
        },
        "UPDATE_MSG10" },
    { "NoServiceAnswers",
        [](OnlineFixture &f) {
            f.setIni(u"MAIN"_s, u"SWUPDATEMODE"_s, u"SOAP"_s);
            f.useUnreachableService();
        },
        "UPDATE_MSG10" },
    { "NoCustomerPassword",
        [](OnlineFixture &f) {
            f.setIni(u"MAIN"_s, u"SWUPDATEMODE"_s, u"SOAP"_s);
            Init::IniFile->DeleteKey(u"NORVA"_s, u"KundenID"_s);
        },
        "UPDATE_NOTCONFIGURED" },
};

} // namespace

TEST_P(FailureTest, OneMessageAndTheRunEnds)
{
    GetParam().setUp(fixture);
    update.Modus = 1;
    expectNothingStarted(update.run());
    ASSERT_EQ(boxes.shown().size(), 1);
    EXPECT_EQ(boxes.shown()[0].caption, TranslatedText("UPDATE_MSG03"));
    EXPECT_EQ(boxes.shown()[0].text, TranslatedText(GetParam().message));
    if (GetParam().message == std::string("UPDATE_NOTCONFIGURED")) {
        EXPECT_TRUE(fixture.sim.soapRequests(u"GetConnectUpdates"_s).isEmpty());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Steps, FailureTest, ::testing::ValuesIn(kFailures), [](const auto &info) { return std::string(info.param.name); });

TEST(UpdaterSignatureTest, VerifiesEd25519AndRsaAndNothingElse)
{
    QTemporaryDir dir;
    const QByteArray data = "#!/bin/sh\necho update\n";
    for (const SigningKey::Kind kind : { SigningKey::Ed25519, SigningKey::Rsa }) {
        SigningKey key(kind);
        ASSERT_TRUE(key.isValid());
        const QString pem = dir.filePath(u"key.pem"_s);
        writeFileBytes(pem, key.publicPem());
        const QByteArray signature = key.sign(data);
        QString why;
        EXPECT_TRUE(UpdaterSignature::Verify(data, signature, pem, &why)) << why.toStdString();
        EXPECT_FALSE(UpdaterSignature::Verify(data + " ", signature, pem));
        QByteArray flipped = signature;
        flipped[flipped.size() / 2] = char(flipped[flipped.size() / 2] ^ 0x01);
        EXPECT_FALSE(UpdaterSignature::Verify(data, flipped, pem));
        EXPECT_FALSE(UpdaterSignature::Verify(data, signature.left(10), pem));
        EXPECT_FALSE(UpdaterSignature::Verify(data, QByteArray(), pem, &why));
        EXPECT_FALSE(why.isEmpty());
    }
    // a key of another kind, no key, a private key where the public one belongs
    QProcess openssl;
    openssl.start(u"openssl"_s,
        { u"genpkey"_s, u"-algorithm"_s, u"EC"_s, u"-pkeyopt"_s, u"ec_paramgen_curve:P-256"_s, u"-out"_s,
            dir.filePath(u"ec.pem"_s) });
    ASSERT_TRUE(openssl.waitForFinished(30000));
    openssl.start(u"openssl"_s,
        { u"pkey"_s, u"-in"_s, dir.filePath(u"ec.pem"_s), u"-pubout"_s, u"-out"_s, dir.filePath(u"ec-public.pem"_s) });
    ASSERT_TRUE(openssl.waitForFinished(30000));
    QString why;
    EXPECT_FALSE(UpdaterSignature::CanVerify(dir.filePath(u"ec-public.pem"_s), &why));
    EXPECT_TRUE(why.contains(u"neither"_s)) << why.toStdString();
    EXPECT_FALSE(UpdaterSignature::CanVerify(QString()));
    EXPECT_FALSE(UpdaterSignature::CanVerify(dir.filePath(u"missing.pem"_s)));
    EXPECT_EQ(UpdaterSignature::SignatureName(u"UPDATE.EXE"_s), u"UPDATE.EXE.sig"_s);
}
