/*
 * Runs the software update window against the fixture's own FTP server, which holds a version text
 * and an updater script. Each test adds only the signature file. Signed with the configured key,
 * the updater starts and the quit callback runs once; signed with another key, nothing starts and
 * the window says why.
 */
#include "TOUpdate.h"

#include "FakeMessageBox.h"
#include "FormTestSupport.h"
#include "Init.h"
#include "OnlineTestSupport.h"
#include "TIniFile.h"
#include "TestPeers.h"
#include "Translations.h"

#include <gtest/gtest.h>

#include <QPlainTextEdit>
#include <QProgressBar>
#include <QTest>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace {

class TOUpdateTest : public ::testing::Test
{
protected:
    OnlineFixture fixture;
    FakeMessageBox boxes;
    TOUpdate window;
    RecordingUpdater updater;
    SigningKey key { SigningKey::Ed25519 };
    int quits = 0;

    void SetUp() override
    {
        ASSERT_TRUE(key.isValid());
        window.update().privateFolderBase = fixture.privateBase.path();
        window.update().timeouts = { 3000, 3000, 5000, 0 };
        window.setQuit([this] { ++quits; });
        // Only the public half is handed over, so a signature made with this key matches and one
        // from a fresh key does not.
        fixture.setUpdaterKey(key.publicPem());
        fixture.useOwnFtpServer();
        ASSERT_TRUE(fixture.ftp->isRunning());
        fixture.putOnServer(u"UPDATE.TXT"_s, "15.03.2026N\r\n");
        fixture.putOnServer(u"UPDATE.EXE"_s, updater.script());
    }

    QStringList memo() const { return child<QPlainTextEdit>(window, "Memo1")->toPlainText().split(u'\n'); }
};

} // namespace

TEST_F(TOUpdateTest, SignedUpdaterStartsAndTheProgramEnds)
{
    fixture.putOnServer(u"UPDATE.EXE.sig"_s, key.sign(updater.script()));
    window.setModus(1);
    window.exec();
    EXPECT_TRUE(window.updaterStarted());
    EXPECT_EQ(quits, 1);
    EXPECT_FALSE(window.isVisible());
    const QStringList record = updater.waitForRecord();
    ASSERT_EQ(record.size(), 3);
    EXPECT_EQ(record[2], u"arg="_s + fixture.base.programDir());
    // The bar's maximum is the updater's size in bytes, the full length of the download.
    EXPECT_EQ(child<QProgressBar>(window, "ProgressBar1")->maximum(), updater.script().size());
    EXPECT_EQ(window.windowTitle(), GetTranslation(u"UPDATE_CAPTION"_s));
}

TEST_F(TOUpdateTest, ForeignSignatureStartsNothingAndSaysSo)
{
    SigningKey other(SigningKey::Ed25519);
    fixture.putOnServer(u"UPDATE.EXE.sig"_s, other.sign(updater.script()));
    // Starts as true, so the check below passes only if the timer ran and found a recorded false.
    bool orderImportWhileShown = true;
    QList<bool> orderImport;
    // The zero timer fires in the event loop that execFromToolBar runs, so it must be queued
    // before that call. With nothing recorded yet, value(0, true) yields true and the test fails.
    QTimer::singleShot(0, [&] { orderImportWhileShown = orderImport.value(0, true); });
    window.setModus(1);
    window.execFromToolBar([&](bool enabled) { orderImport.append(enabled); });

    // from the tool bar the operator is asked
    ASSERT_EQ(boxes.shown().size(), 1);
    EXPECT_EQ(boxes.shown()[0].caption, GetTranslation(u"UPDATE_MSG14"_s));
    EXPECT_EQ(window.modus(), 0);
    EXPECT_EQ(orderImport, (QList<bool> { false, true }));
    EXPECT_FALSE(orderImportWhileShown);
    EXPECT_FALSE(window.updaterStarted());
    EXPECT_EQ(quits, 0);
    EXPECT_FALSE(updater.started());
    const QStringList lines = memo();
    // Guards the index size() - 2 below.
    ASSERT_GE(lines.size(), 2);
    EXPECT_EQ(lines[lines.size() - 2], GetTranslation(u"UPDATE_MSG21"_s));
    EXPECT_EQ(lines.last(), GetTranslation(u"UPDATE_MSG20"_s));
    window.resize(520, 300);
    window.grab().save(artifactPath(u"software-update-refused.png"_s));
}
