/*
 * Drives the import window the way an operator does, by showing it and clicking its buttons, and
 * checks what it leaves in its labels, memo, progress bar, message boxes and the SQLite lens
 * catalogue. The tests that import prepare an archive, start the run and let the event loop turn
 * until idle() reports the end; only then do they compare results. Widgets are looked up by object
 * name, so renaming one in the form breaks the lookups here.
 */
#include "TImport.h"
#include "TestSupport.h"
#include "FakeMessageBox.h"
#include "Init.h"
#include "TIniFile.h"
#include "TestPeers.h"
#include "Translations.h"
#include "UpdateTestSupport.h"

#include <gtest/gtest.h>

#include <QFileDialog>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace {

// The order of the members matters: window holds on to the databases of fixture, so fixture is
// built before it and destroyed after it.
class TImportTest : public ::testing::Test
{
protected:
    UpdateFixture fixture { DbEngine::SQLite, u"NORVA"_s };
    FakeMessageBox boxes;
    TImport window { *fixture.orders, *fixture.lens, *fixture.frame };

    void SetUp() override
    {
        window.setLoadDecDB([this] { ++fixture.decentrationReloads; });
        window.ensureWidgets(); // the tests look at them before the first showing
    }

    // ASSERT_NE cannot be used in a function that returns a value, so a missing widget is reported
    // by name with EXPECT_NE and null is returned.
    template <typename T> T *child(const char *name) const
    {
        T *found = window.findChild<T *>(QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    QString label(const char *name) const { return child<QLabel>(name)->text(); }
    // Splitting an empty text still gives one empty string, so last() has an element even before
    // the first message.
    QStringList memo() const { return child<QPlainTextEdit>("Memo1")->toPlainText().split(u'\n'); }
    // The close button is enabled before a run as well as after it, so the end is recognised only
    // together with a last memo line that is not empty.
    bool idle() const { return child<QPushButton>("BTClose")->isEnabled() && !memo().last().isEmpty(); }
};

} // namespace

TEST_F(TImportTest, UpdateCheckRunStartsByItselfAndShowsItsProgress)
{
    // the server sends two blocks of 64 KiB and then pauses for about two seconds
    OwnFtpServer server(64 * 1024);
    ASSERT_TRUE(server.isRunning());
    FtpBrandTree tree(server.root(), fixture.brand);
    fillUpdateServer(tree, newCatalogueArchive(180 * 1024));
    fixture.useFtpServer(server.hostPort(), TestPeers::ftpUser(), TestPeers::ftpPassword());
    fixture.addOrder(1, u"O"_s, 0); // the update check updates all the same

    bool shot = false;
    // Overwritten at the first sample in range; a run without such a sample fails through shot
    // instead.
    bool disabledWhileRunning = true;
    QTimer watch;
    watch.setInterval(20);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        // The lower limit of 90000 keeps out phases with a small scale, such as the final one of
        // 33. With a maximum of 184320 (180 KiB) the accepted range is 46080 to 138240, and the
        // two blocks sent before the pause, 131072 bytes, lie inside it.
        QProgressBar *bar = child<QProgressBar>("ProgressBar1");
        // the archive, a quarter to three quarters down
        if (shot || bar->maximum() < 90000 || bar->value() < bar->maximum() / 4
            || bar->value() > bar->maximum() / 4 * 3)
            return;
        disabledWhileRunning = !child<QPushButton>("BTClose")->isEnabled()
            && !child<QPushButton>("BTUpStandardOnline")->isEnabled()
            && !child<QPushButton>("BtUpfromFile")->isEnabled();
        // A picture that cannot be saved leaves shot false, so the next tick tries again.
        shot = window.grab().save(artifactPath(u"catalogue-update-download.png"_s));
    });
    watch.start();

    // The mode is set before show(), because showing the window is what starts the run; no button
    // is clicked here.
    window.setModus(1);
    window.resize(620, 520);
    window.show();
    // Waiting this way keeps events running, which both the import and the watch timer need.
    ASSERT_TRUE(QTest::qWaitFor([&] { return idle(); }, waitCeilingMs())) << memo().join(u'\n').toStdString();
    watch.stop();

    EXPECT_TRUE(shot) << "the download was not seen in progress";
    EXPECT_TRUE(disabledWhileRunning);
    EXPECT_EQ(window.windowTitle(), GetTranslation(u"IMPORT_CAPTION"_s));
    EXPECT_EQ(label("Version"), u"6.10.3"_s);
    EXPECT_EQ(label("Gueltigab"), u"01.03.2026"_s);
    EXPECT_EQ(label("Gueltigfuer"), u"DE"_s);
    EXPECT_EQ(label("Herstellerkurz"), u"VEJK"_s);
    EXPECT_EQ(label("Hersteller"), u"NORVA"_s);
    EXPECT_EQ(memo().last(), GetTranslation(u"IMPORT_ERR00"_s));
    EXPECT_TRUE(memo().contains(GetTranslation(u"IMPORT_MSG07"_s) + u' ' + kNewArchive));
    EXPECT_EQ(child<QProgressBar>("ProgressBar1")->value(), 33);
    EXPECT_EQ(child<QProgressBar>("ProgressBar1")->maximum(), 33);
    EXPECT_EQ(fixture.lensCodes(), (QStringList { u"000123"_s, u"000457"_s }));
    EXPECT_EQ(fixture.decentrationReloads, 1);
    ASSERT_FALSE(boxes.shown().isEmpty());
    EXPECT_EQ(boxes.shown().last().text, GetTranslation(u"IMPORT_ERR00"_s));
    window.grab().save(artifactPath(u"catalogue-update-done.png"_s));
}

TEST_F(TImportTest, OperatorPicksTheArchiveFile)
{
    QTemporaryDir outside;
    const QString archive = QDir(outside.path()).filePath(kNewArchive);
    writeFileBytes(archive, newCatalogueArchive());
    window.show();
    EXPECT_EQ(label("Version"), GetTranslation(u"IMPORT_LBL009"_s));

    // Queued before the click, because the click returns only after the dialog has closed; the
    // timer fires inside the dialog's own event loop.
    QTimer::singleShot(0, [&] {
        auto *dialog = window.findChild<QFileDialog *>(u"OpenDialog1"_s);
        ASSERT_NE(dialog, nullptr);
        ASSERT_TRUE(QTest::qWaitFor([&] { return dialog->isVisible(); }, waitCeilingMs()));
        dialog->selectFile(archive);
        // QFileDialog::accept() is protected, so it is called by name through the meta-object.
        QMetaObject::invokeMethod(dialog, "accept");
    });
    QTest::mouseClick(child<QPushButton>("BtUpfromFile"), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return idle(); }, waitCeilingMs())) << memo().join(u'\n').toStdString();
    EXPECT_EQ(memo().last(), GetTranslation(u"IMPORT_ERR00"_s));
    EXPECT_EQ(label("Gueltigab"), u"01.03.2026"_s);
    // the operator was asked before anything was replaced
    ASSERT_FALSE(boxes.shown().isEmpty());
    EXPECT_EQ(boxes.shown().first().buttons, MessageBox::Yes | MessageBox::No);
    EXPECT_EQ(fixture.lensCodes(), (QStringList { u"000123"_s, u"000457"_s }));
}

// The form is made at every start; its file dialog only when the operator
// first picks a file, with the caption the form's texts give it.
TEST_F(TImportTest, TheFileDialogIsMadeWhenAFileIsFirstPicked)
{
    // Taken before any click, to compare with the catalogue after both cancelled choices.
    const QStringList catalogue = fixture.lensCodes();
    EXPECT_EQ(window.findChild<QFileDialog *>(u"OpenDialog1"_s), nullptr);
    window.show();
    EXPECT_EQ(window.findChild<QFileDialog *>(u"OpenDialog1"_s), nullptr) << "showing the form makes no dialog";
    int shown = 0;
    QString caption;
    const auto pickNothing = [&] {
        QTimer::singleShot(0, [&] {
            auto *dialog = window.findChild<QFileDialog *>(u"OpenDialog1"_s);
            ASSERT_NE(dialog, nullptr);
            ASSERT_TRUE(QTest::qWaitFor([&] { return dialog->isVisible(); }, waitCeilingMs()));
            ++shown;
            caption = dialog->windowTitle();
            dialog->reject();
        });
        QTest::mouseClick(child<QPushButton>("BtUpfromFile"), Qt::LeftButton);
    };
    // The second round must find the dialog of the first again, which the count of one below
    // confirms.
    pickNothing();
    pickNothing();
    EXPECT_EQ(shown, 2);
    EXPECT_EQ(caption, GetTranslation(u"IMPORT_BT06"_s));
    EXPECT_EQ(window.findChildren<QFileDialog *>().size(), 1) << "made once";
    EXPECT_EQ(fixture.lensCodes(), catalogue) << "nothing picked: nothing imported";
}

TEST_F(TImportTest, CaptionsFollowTheSettings)
{
    window.show();
    EXPECT_EQ(child<QPushButton>("BTUpStandardOnline")->text(), GetTranslation(u"IMPORT_BT04"_s));
    EXPECT_EQ(child<QPushButton>("BtUpfromFile")->text(), GetTranslation(u"IMPORT_BT06"_s));
    EXPECT_EQ(child<QPushButton>("BTClose")->text(), GetTranslation(u"IMPORT_BT07"_s));
    EXPECT_EQ(label("Label010"), GetTranslation(u"IMPORT_LBL010"_s));
    // The captions are set on showing, so the window is hidden and shown again to pick up the
    // changed settings.
    window.hide();

    fixture.setIni(u"MAIN"_s, u"SWUPDATEMODE"_s, u"SOAP"_s);
    fixture.setIni(u"NORVA"_s, u"Kundengruppencode"_s, u"12345678"_s);
    window.show();
    EXPECT_EQ(window.windowTitle(), GetTranslation(u"IMPORT_CAPTION"_s) + u" (SOAP)"_s);
    EXPECT_EQ(child<QPushButton>("BTUpStandardOnline")->text(), GetTranslation(u"IMPORT_BT05"_s));

    QTest::mouseClick(child<QPushButton>("BTClose"), Qt::LeftButton);
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(window.result(), QDialog::Rejected);
}
