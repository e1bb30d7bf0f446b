/*
 * Builds the splash, the version history and the wait window directly and checks their texts,
 * pictures and sizes. SetUp writes an install.ini that holds the texts for several supplier
 * configurations, and InitInitialization has to run before a window is built. The splash tests
 * then read labels and pictures from a splash that is not yet on the screen. One splash is also
 * run modally to see its timer close it.
 */
#include "Cp1252.h"
#include "Init.h"
#include "Initialization.h"
#include "MainWindowFixture.h"
#include "TSplashNorva.h"
#include "TVersionhistory.h"
#include "TWaitSplash.h"
#include "TestSupport.h"

#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTest>
#include <QTimer>

using namespace Qt::StringLiterals;

class SmallWindows : public MainWindowFixture
{
protected:
    // The vertical bar divides a block into lines, one per label. The six parts of SplashBlock1 go
    // to labels 9 to 14, so label 15 has nothing to show. The text is encoded as Cp1252 because
    // the notice contains an umlaut, which would be two bytes in UTF-8.
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        writeFileBytes(path(u"install.ini"_s), Cp1252::encode(QString::fromUtf8(
                       "[Install]\r\nSplashBlock1=Norva Optik GmbH|Hauptstrasse 1|12345 Musterstadt|Tel. 01234 5678|"
                       "info@norva.example|www.norva.example\r\nSplashNotice1=Nur für Fachbetriebe\r\n"
                       "SplashBlock3=Vision Partner|Ring 7\r\nSplashBrandTitle=Vision CONNECT\r\n"
                       "SplashServiceBox=Mo-Fr 8-17 Uhr|Hotline 0800 123|Fax 0800 124|service@vision.example\r\n"
                       "SplashBlock4=Tolmik Optics|Street 1|City|Phone 1\r\nSplashBlock5=Tolmik Partner\r\n"
                       "SplashBlock5SubConfig=PARTNER\r\n")));
    }
    // the picture panels that show a picture
    static QList<int> shownImages(const TSplashNorva &splash)
    {
        // The panels are numbered from 1. isVisibleTo answers for a splash that was never shown,
        // where isVisible would be false for every panel. The numbers come out ascending, so they
        // compare directly with a list such as {2, 3}.
        QList<int> shown;
        for (int i = 1; i <= 7; ++i) {
            if (splash.image(i)->isVisibleTo(&splash))
                shown.append(i);
        }
        return shown;
    }
};

TEST_F(SmallWindows, SplashOfTheNorvaConfiguration)
{
    InitInitialization();
    TSplashNorva splash;
    EXPECT_EQ(splash.size(), QSize(819, 615));
    EXPECT_TRUE(splash.windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_TRUE(splash.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_EQ(splash.label(1)->text(), u"Quarvex 3 : CONNECT"_s);
    EXPECT_EQ(splash.label(2)->text(), u"Version 3.0 - Build "_s + Init::BuildDate);
    EXPECT_EQ(splash.label(3)->text(), u"Nur für Fachbetriebe"_s);
    EXPECT_EQ(splash.label(9)->text(), u"Norva Optik GmbH"_s);
    EXPECT_EQ(splash.label(14)->text(), u"www.norva.example"_s);
    EXPECT_TRUE(splash.label(15)->text().isEmpty()) << "lines a block does not use are empty";
    EXPECT_EQ(shownImages(splash), QList<int>({5})) << "no LOGO.JPG: the built-in picture";
    EXPECT_FALSE(splash.findChild<QGroupBox *>(u"GroupBox1"_s)->isVisibleTo(&splash));

    // The logo is saved after the first splash was built, so a second splash is needed to pick it
    // up. Its 40 x 30 size also shows that the panel keeps the picture unscaled.
    QImage logo(40, 30, QImage::Format_RGB32);
    logo.fill(Qt::darkBlue);
    ASSERT_TRUE(logo.save(path(u"LOGO.JPG"_s), "JPG"));
    TSplashNorva withLogo;
    EXPECT_EQ(shownImages(withLogo), QList<int>({7}));
    EXPECT_EQ(withLogo.image(7)->pixmap().size(), QSize(40, 30));

    // it closes itself when its time is up
    withLogo.Timer1->setInterval(10);
    withLogo.Timer1->start();
    // A fallback for a timer that does not fire: exec would otherwise block the test run. It
    // rejects at 5000 ms, above the 4000 ms limit checked below, so a close by the fallback still
    // fails the test.
    QTimer::singleShot(5000, &withLogo, &QDialog::reject);
    QElapsedTimer clock;
    clock.start();
    withLogo.exec();
    EXPECT_LT(clock.elapsed(), 4000);
    EXPECT_FALSE(withLogo.Timer1->isActive());
}

TEST_F(SmallWindows, SplashOfTheOtherConfigurations)
{
    // A block is chosen by configuration and sub-configuration together. TOLMIK alone takes
    // SplashBlock4, with PARTNER it takes SplashBlock5. BRAVIK alone has no firm lines, and OTHER
    // repeats the program title in label 9 and has no picture.
    const struct
    {
        QString config, subConfig, firm, title;
        QList<int> images;
        bool serviceBox;
    } cases[] = {
        {u"BRAVIK"_s, QString(), QString(), u"Quarvex 3 : CONNECT"_s, {5}, false},
        {u"BRAVIK"_s, u"YVQ"_s, u"Vision Partner"_s, u"Vision CONNECT"_s, {7}, true},
        {u"TOLMIK"_s, QString(), u"Tolmik Optics"_s, u"Quarvex 3 : CONNECT"_s, {6}, false},
        {u"TOLMIK"_s, u"PARTNER"_s, u"Tolmik Partner"_s, u"Quarvex 3 : CONNECT"_s, {2, 3}, false},
        {u"OTHER"_s, QString(), u"Quarvex 3 : CONNECT"_s, u"Quarvex 3 : CONNECT"_s, {}, false},
    };
    for (const auto &c : cases) {
        // Both settings are written on every turn, the empty ones too; otherwise the YVQ of the
        // second case would still apply to the third.
        setIni(u"Config"_s, c.config);
        setIni(u"SubConfig"_s, c.subConfig);
        InitInitialization();
        TSplashNorva splash;
        const std::string what = c.config.toStdString() + "/" + c.subConfig.toStdString();
        EXPECT_EQ(splash.label(9)->text(), c.firm) << what;
        EXPECT_EQ(splash.label(1)->text(), c.title) << what;
        EXPECT_EQ(shownImages(splash), c.images) << what;
        EXPECT_EQ(splash.findChild<QGroupBox *>(u"GroupBox1"_s)->isVisibleTo(&splash), c.serviceBox) << what;
        if (c.serviceBox) {
            EXPECT_EQ(splash.findChild<QLabel *>(u"GroupBox1Line2"_s)->text(), u"Hotline 0800 123"_s);
        }
        InitFinalization();
    }
}

TEST_F(SmallWindows, VersionHistoryAndWaitWindow)
{
    InitInitialization();
    TVersionhistory history;
    EXPECT_EQ(history.windowTitle(), u"Version History"_s);
    ASSERT_TRUE(history.ensureWidgets()); // its memo, looked at before the first showing
    EXPECT_TRUE(history.Memo1->isReadOnly());
    history.show();
    EXPECT_TRUE(history.Memo1->toPlainText().startsWith(Init::BuildDate + u" : \n"_s));
    // The text has one block more than it has line breaks: three breaks make four blocks.
    EXPECT_EQ(history.Memo1->document()->blockCount(), Init::VersionHistory.count(u"\r\n"_s) + 1);
    history.hide();
    // Emptying the text between two showings proves that the memo is filled again at a showing and
    // does not keep its first content.
    Init::VersionHistory.clear();
    history.show();
    EXPECT_TRUE(history.Memo1->toPlainText().isEmpty());
    history.hide();

    TWaitSplash wait;
    EXPECT_EQ(wait.size(), QSize(690, 100));
    EXPECT_EQ(wait.Panel1->font().pixelSize(), 16);
    wait.Panel1->setText(u"Bitte warten"_s);
    wait.Panel2->setText(u"...Please wait..."_s);
    wait.show();
    EXPECT_TRUE(wait.isVisible());
    // grab renders the widget itself, so other windows on the screen have no influence. The pixel
    // near the corner keeps clear of the panels' text.
    const QImage shot = wait.grab().toImage();
    EXPECT_EQ(shot.pixelColor(3, 3), QColor(128, 128, 128)) << "medium grey";
    wait.hide();
}
