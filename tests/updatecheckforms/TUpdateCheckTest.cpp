/*
 * Drives the update-check window against a simulated supplier service. A test first sets the
 * answers with offer(), then showAndCheck() shows the window, which starts the check, and waits
 * until its report has arrived and Btn01 is enabled. The tests then read labels and icons, click
 * buttons, and look at what the callbacks recorded: opened links, lock requests and quits. The day
 * of the last check is read back from the INI.
 */
#include "TUpdateCheck.h"
#include "TestSupport.h"

#include "FakeMessageBox.h"
#include "FormTestSupport.h"
#include "Init.h"
#include "OnlineTestSupport.h"
#include "TIniFile.h"
#include "TOUpdate.h"
#include "Translations.h"
#include "UpdateHelpers.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace {

// The update-check window of the brand NORVA against the supplier stand-in
// (service route), on 20 March 2026 with the program of 01.03.2026.
class TUpdateCheckTest : public ::testing::Test
{
protected:
    OnlineFixture fixture;
    FakeMessageBox boxes;
    // Built from the fixture's lens object, so it has to stay declared after the fixture: members
    // are constructed in this order and destroyed in reverse.
    TUpdateCheck window { *fixture.base.lens };
    QList<QUrl> opened;
    int locks = 0;

    void SetUp() override
    {
        ASSERT_TRUE(fixture.sim.isRunning());
        window.check().timeouts = { 3000, 3000, 5000, 0, 0 };
        window.setLockOrderButtons([this] { ++locks; });
        // Links are collected in a list, so no click starts a real browser or viewer and the tests
        // can count them.
        window.setOpener([this](const QUrl &url) { opened.append(url); });
        fixture.setIni(u"MAIN"_s, u"SWUPDATEMODE"_s, u"SOAP"_s);
    }

    // Sets the software version and the catalogue file name that the service reports. Call it
    // before showAndCheck(), because showing the window already sends the requests.
    void offer(const QString &information, const QString &catalogue)
    {
        fixture.sim.setAnswerFor(u"GetConnectUpdates"_s, u"funckey"_s, u"INFO_SWZK4C"_s, information);
        fixture.sim.setAnswerFor(u"GetConnectUpdates"_s, u"funckey"_s, u"INFO_SF6"_s, catalogue);
    }

    // Counts the PUT_INFO requests the simulator has received; the comparison adds 1 for a match
    // and 0 otherwise. One arrives per finished check, so the count tells a second check from the
    // first.
    int reports() const
    {
        int count = 0;
        for (const SimRequest &request : fixture.sim.soapRequests(u"GetConnectUpdates"_s))
            count += request.param(u"funckey"_s) == u"PUT_INFO"_s;
        return count;
    }

    // Shows the window and waits for the check that its showing starts.
    void showAndCheck()
    {
        window.resize(820, 460);
        window.show();
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return reports() >= 1 && child<QPushButton>(window, "Btn01")->isEnabled(); }, waitCeilingMs()));
    }

    QString label(const char *name) const { return child<QLabel>(window, name)->text(); }
    bool visible(const char *name) const { return child<QWidget>(window, name)->isVisible(); }
    // The fallback -1 stands for a key that was never written, which no stored day can be confused
    // with.
    int lastUpdateCheck() const { return Init::IniFile->ReadInteger(u"MAIN"_s, u"LastUpdateCheck"_s, -1); }
};

} // namespace

TEST_F(TUpdateCheckTest, ShowsBothRowsAndTheBannersWithTheirLinks)
{
    offer(u"15.03.2026N"_s, u"VEJK-SF6-STD-DE-20250101.ZIP"_s);
    // Two banners in different colours, and only the first has a link. Its ampersand shows whether
    // the hint is escaped.
    fixture.sim.setAnswer(u"GetSupplierMarketing"_s,
        marketingAnswer({ { u"eins.jpg"_s, QString::fromLatin1(jpegPicture(240, 320, Qt::darkCyan).toBase64()),
                              u"https://lieferant.example/aktion?a=1&b=2"_s },
            { u"zwei.jpg"_s, QString::fromLatin1(jpegPicture(240, 320, Qt::darkYellow).toBase64()), QString() } }));
    // The file name carries the language set on the next line. BTInfoUpdate is expected to be
    // visible and to open exactly this file.
    writeFileBytes(fixture.programFile(u"UpdateInfoDE.PDF"_s), "%PDF-1.4");
    fixture.setIni(u"MAIN"_s, u"Language"_s, u"DE"_s);

    showAndCheck();

    EXPECT_EQ(window.windowTitle(), TranslatedText("UPDCHK_CAPTION") + u" (SOAP)"_s);
    EXPECT_EQ(label("LBYourVersion"), TranslatedText("UPDCHK_LB003"));
    // The installed program of 01.03.2026 is older than the offered 15.03.2026, so the NOK icon
    // and Btn02 appear. The catalogue date is taken from the file name, 20250101 becoming
    // 01.01.2025; it equals the installed one, so that row is OK and has no Btn03.
    EXPECT_EQ(label("LBDateYourSoftware"), u"01.03.2026"_s);
    EXPECT_EQ(label("LBDateOnlineSoftware"), u"15.03.2026"_s);
    EXPECT_TRUE(visible("ImgSoftwareNOK"));
    EXPECT_FALSE(visible("ImgSoftwareOK"));
    EXPECT_TRUE(visible("Btn02"));
    EXPECT_EQ(label("LBMessageSoftware"), TranslatedText("UPDCHK_MSG05"));
    EXPECT_EQ(label("LBDateYourSF6"), u"01.01.2025"_s);
    EXPECT_EQ(label("LBDateOnlineSF6"), u"01.01.2025"_s);
    EXPECT_TRUE(visible("ImgSF6OK"));
    EXPECT_FALSE(visible("ImgSF6NOK"));
    EXPECT_FALSE(visible("Btn03"));
    EXPECT_EQ(label("LBMessageSF6"), TranslatedText("UPDCHK_MSG09"));
    EXPECT_EQ(label("Panel3"), QString());
    EXPECT_TRUE(visible("BTInfoUpdate"));
    EXPECT_EQ(locks, 0);

    // the first banner, with its link as a hint that is not read as markup
    QLabel *image = child<QLabel>(window, "Image1");
    ASSERT_FALSE(image->pixmap().isNull());
    const QColor shown = image->pixmap().toImage().pixelColor(60, 80);
    const QColor sent(Qt::darkCyan);
    // JPEG is lossy, so the colour is compared with a tolerance on the sum of the three channel
    // differences. Dark cyan is 0, 128, 128; a shown 2, 126, 129 gives 2 + 2 + 1 = 5 and passes.
    EXPECT_LE(
        qAbs(shown.red() - sent.red()) + qAbs(shown.green() - sent.green()) + qAbs(shown.blue() - sent.blue()), 12);
    EXPECT_EQ(image->toolTip(), u"<span>https://lieferant.example/aktion?a=1&amp;b=2</span>"_s);
    EXPECT_EQ(image->cursor().shape(), Qt::PointingHandCursor);
    EXPECT_TRUE(window.Timer2->isActive());
    window.grab().save(artifactPath(u"update-check.png"_s));
    QTest::mouseClick(image, Qt::LeftButton);
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened[0].scheme(), u"https"_s);
    EXPECT_EQ(opened[0].host(), u"lieferant.example"_s);

    // the rotation: the first stays for two ticks, the second has no link
    window.Timer2Timer();
    EXPECT_FALSE(image->toolTip().isEmpty());
    window.Timer2Timer();
    EXPECT_EQ(image->toolTip(), QString());
    EXPECT_NE(image->cursor().shape(), Qt::PointingHandCursor);
    QTest::mouseClick(image, Qt::LeftButton);
    // Still one entry: a click on a banner without a link opens nothing.
    EXPECT_EQ(opened.size(), 1);

    QTest::mouseClick(child<QPushButton>(window, "BTInfoUpdate"), Qt::LeftButton);
    ASSERT_EQ(opened.size(), 2);
    EXPECT_EQ(opened[1], QUrl::fromLocalFile(fixture.programFile(u"UpdateInfoDE.PDF"_s)));

    // OK with the software row outdated: the check comes again
    QTest::mouseClick(child<QPushButton>(window, "Btn01"), Qt::LeftButton);
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(lastUpdateCheck(), -1);
}

TEST_F(TUpdateCheckTest, UpToDateOkWritesTheDayAndTheSoftwareRowCanBeOff)
{
    // Switches the software row off although the offered version is newer. Only the catalogue row
    // is left to decide, and it is up to date, so OK may store the day.
    fixture.setIni(u"MAIN"_s, u"NOEXECHECK"_s, u"JA"_s);
    offer(u"15.03.2026N"_s, u"VEJK-SF6-STD-DE-20250101.ZIP"_s);
    showAndCheck();
    for (const char *name :
        { "LBSWVersion", "LBDateYourSoftware", "LBDateOnlineSoftware", "ImgSoftwareOK", "ImgSoftwareNOK", "Btn02" })
        EXPECT_FALSE(visible(name)) << name;
    EXPECT_EQ(label("LBMessageSoftware"), QString());
    EXPECT_TRUE(visible("ImgSF6OK"));
    QTest::mouseClick(child<QPushButton>(window, "Btn01"), Qt::LeftButton);
    // The day number counts from 30 December 1899: 1 January 2026 is 46023, and 78 days later, on
    // 20 March, it is 46101.
    EXPECT_EQ(lastUpdateCheck(), 46101);
}

TEST_F(TUpdateCheckTest, AnOldUpdateLocksTheOrderButtons)
{
    // The software date equals the installed one, so that row is fine and the lock comes from the
    // catalogue alone: 20260101 is newer than the installed 01.01.2025 and 78 days old on the
    // test's day.
    offer(u"01.03.2026"_s, u"VEJK-SF6-STD-DE-20260101.ZIP"_s);
    showAndCheck();
    EXPECT_EQ(locks, 1);
    ASSERT_EQ(boxes.shown().size(), 1);
    EXPECT_EQ(boxes.shown()[0].text, TranslatedText("UPDCHK_MSG18"));
    EXPECT_TRUE(visible("Btn03"));
    EXPECT_TRUE(visible("ImgSF6NOK"));
    EXPECT_TRUE(visible("ImgSoftwareOK"));
    window.grab().save(artifactPath(u"update-check-locked.png"_s));
}

TEST_F(TUpdateCheckTest, SoftwareUpdateButtonOpensTheUpdateFromTheCheckAndChecksAgain)
{
    TOUpdate softwareUpdate;
    int modusWhileShown = -1;
    int quits = 0;
    softwareUpdate.setQuit([&] { ++quits; });
    softwareUpdate.update().privateFolderBase = fixture.privateBase.path();
    window.setUpdateWindows(&softwareUpdate, nullptr);
    offer(u"15.03.2026N"_s, u"VEJK-SF6-STD-DE-20250101.ZIP"_s);
    showAndCheck();

    // the service offers no updater: the update ends and the check runs again
    QTimer::singleShot(0, [&] { modusWhileShown = softwareUpdate.modus(); });
    QTest::mouseClick(child<QPushButton>(window, "Btn02"), Qt::LeftButton);
    EXPECT_EQ(modusWhileShown, 1);
    EXPECT_EQ(softwareUpdate.modus(), 0);
    EXPECT_EQ(quits, 0);
    EXPECT_FALSE(softwareUpdate.isVisible());
    // The first check sent one report, so the second one proves that closing the update window
    // started a new check. The offer is unchanged, hence Btn02 is still there.
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return reports() == 2 && child<QPushButton>(window, "Btn01")->isEnabled(); }, waitCeilingMs()));
    EXPECT_TRUE(visible("Btn02"));
}
