/*
 * Tests two dialogs that produce or change a shape: the digitizer, which takes an outline drawn
 * with the mouse and scales it to the typed box, and the shape modification, which hosts a sizer
 * control found through a COM registry file. Both are run alone on a scratch ini file and then as
 * the program's forms. The dialogs are modal, so the operator's part is registered as a callback
 * first, and then exec(), Digitize() or Modify() blocks until that callback closes the dialog.
 * Registry path and recording log are passed through environment variables, which must be set
 * before the control is used.
 */
#include "BuiltTranslations.h"
#include "CalcAndTraceSites.h"
#include "ComLoader.h"
#include "FakeMessageBox.h"
#include "FrameTestShapes.h"
#include "GuiTestSupport.h"
#include "DbConnection.h"
#include "FieldReaders.h"
#include "Forms.h"
#include "Init.h"
#include "MainWindowFixture.h"
#include "ShapeStorage.h"
#include "TDigitize.h"
#include "TIniFile.h"
#include "TShapeModi.h"
#include "TestSupport.h"
#include "Translations.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

using namespace Qt::StringLiterals;

namespace {

QString suffix()
{
    return qEnvironmentVariable("ZK_SCREENSHOT_SUFFIX");
}

// A file that cannot be opened gives an empty list, the same as an empty log. Blank lines are
// dropped, so the final line break adds no entry.
QStringList readLines(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    return QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
}

// A registry file of the test's own, named by ZK4_COM_REGISTRY while the
// fixture lives.
class ScratchRegistry
{
public:
    ScratchRegistry()
    {
        // A variable that is not set gives a null array, one set to nothing an empty array that is
        // not null. The destructor uses this to choose between removing the variable and restoring
        // it.
        m_previous = qgetenv("ZK4_COM_REGISTRY");
        qputenv("ZK4_COM_REGISTRY", path().toLocal8Bit());
    }
    // Objects of this class can nest: the inner one gives the variable back to the outer one,
    // provided they are destroyed in reverse order.
    ~ScratchRegistry()
    {
        if (m_previous.isNull())
            qunsetenv("ZK4_COM_REGISTRY");
        else
            qputenv("ZK4_COM_REGISTRY", m_previous);
    }
    QString path() const { return m_dir.filePath(u"com-registry.ini"_s); }
    // registers the control library in the file
    bool add(const char *library)
    {
        // Loads the library and lets it register itself, which lands in the file the variable
        // names. Registration is not tried when loading fails.
        com::ComLoader::Library lib;
        return com::ComLoader::loadLibrary(QString::fromLocal8Bit(library), &lib) == com::S_OK
               && lib.registerServer() == com::S_OK;
    }

private:
    QTemporaryDir m_dir;
    QByteArray m_previous;
};

// The build's translations, an INI file and the message-box fake.
class ShapeDialogs : public ::testing::Test
{
protected:
    QTemporaryDir dir;
    std::unique_ptr<BuiltTranslations> texts;
    std::unique_ptr<TIniFile> ini;
    // Takes the place of real message boxes, which would wait for an operator; shown() lists what
    // the dialogs wanted to say.
    FakeMessageBox box;

    void SetUp() override
    {
        texts = std::make_unique<BuiltTranslations>(u"DE"_s);
        ini = std::make_unique<TIniFile>(dir.filePath(u"ZK4.INI"_s));
    }
    void TearDown() override { texts.reset(); }
};

// --- the digitizer ----------------------------------------------------------

using Digitizer = ShapeDialogs;

QLineEdit *edit(QWidget *d, const char *name)
{
    return d->findChild<QLineEdit *>(QString::fromLatin1(name));
}

QPushButton *button(QWidget *d, const char *name)
{
    return d->findChild<QPushButton *>(QString::fromLatin1(name));
}

// A stroke with the mouse on the drawing: press, a move to every point,
// release.
void drawWithMouse(QWidget *pad, const std::vector<QPoint> &points)
{
    // An empty stroke has no first point to press on. Otherwise the first point is both pressed
    // and moved to, and the last both moved to and released on.
    ASSERT_FALSE(points.empty());
    QTest::mousePress(pad, Qt::LeftButton, {}, points.front());
    for (const QPoint &p : points)
        QTest::mouseMove(pad, p);
    QTest::mouseRelease(pad, Qt::LeftButton, {}, points.back());
}

std::vector<QPoint> circle(QPoint centre, double radius, int steps)
{
    // Gives steps + 1 points, as k runs up to steps itself and closes the circle on its first
    // point. Angles run counter-clockwise from the right; y is subtracted because it grows
    // downwards on the screen. Around (250, 200) with radius 100 the first point is (350, 200) and
    // the one a quarter turn on is (250, 100).
    std::vector<QPoint> points;
    for (int k = 0; k <= steps; ++k) {
        const double a = 2 * std::numbers::pi * k / steps;
        points.emplace_back(int(std::lround(centre.x() + radius * std::cos(a))),
                            int(std::lround(centre.y() - radius * std::sin(a))));
    }
    return points;
}

void typeInto(QLineEdit *field, const QString &text)
{
    field->setFocus();
    // Typing replaces what is selected; without this the digits would be added to the 0.0 already
    // in the field.
    field->selectAll();
    QTest::keyClicks(field, text);
    // Sent by hand, because the key clicks contain neither Return nor a loss of focus, which are
    // what make a line edit send it.
    emit field->editingFinished();
}

// Counts the pixels with a grey value under 128; the comparison adds 1 or 0. An empty drawing must
// give 0.
int darkPixels(const QImage &image)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            n += qGray(image.pixel(x, y)) < 128;
    return n;
}

TEST_F(Digitizer, AnOutlineDrawnWithTheMouseIsTakenOverScaledToTheBox)
{
    TDigitize dialog(ini.get());
    ASSERT_TRUE(dialog.ensureWidgets()); // its drawing, held from before the first showing
    QWidget *pad = dialog.findChild<QWidget *>(u"Image1"_s);
    ASSERT_TRUE(pad);
    int drawn = 0, progress = 0;
    bool leftChosen = false, maximised = false;
    // Runs while exec() below blocks. Widget states and the pixel count are copied to locals here,
    // since the next showing resets the dialog.
    whenModal(&dialog, [&] {
        maximised = dialog.windowState().testFlag(Qt::WindowMaximized);
        leftChosen = dialog.findChild<QRadioButton *>(u"SideRGLinks"_s)->isChecked();
        const QPoint centre(pad->width() / 2, pad->height() / 2);
        // 361 points at a radius of 100 pixels make about 628 pixels of line, well over the 400
        // dark ones asked for below.
        drawWithMouse(pad, circle(centre, 100, 360));
        drawn = darkPixels(dialog.picture());
        progress = dialog.findChild<QProgressBar *>(u"AdvProgressBar1"_s)->value();
        typeInto(edit(&dialog, "BoxingAED"), u"52"_s);
        typeInto(edit(&dialog, "StegbreiteED"), u"18"_s);
        typeInto(edit(&dialog, "BoxingBED"), u"38"_s);
        EXPECT_TRUE(waitShownOnScreen(&dialog));
        EXPECT_TRUE(saveScreenshot(&dialog, artifactPath(u"digitizer"_s + suffix() + u".png"_s)));
        QTest::mouseClick(button(&dialog, "BTSave"), Qt::LeftButton);
    });
    EXPECT_EQ(dialog.exec(), QDialog::Accepted);
    EXPECT_TRUE(maximised);
    EXPECT_TRUE(leftChosen);
    EXPECT_GT(drawn, 400) << "the outline is in the picture";
    EXPECT_EQ(progress, 72);
    EXPECT_TRUE(box.shown().isEmpty());
    const DigitizeResult &r = dialog.result();
    ASSERT_TRUE(r.hasShape);
    EXPECT_EQ(r.Boxing_A, 52);
    EXPECT_EQ(r.Boxing_B, 38);
    EXPECT_EQ(r.Boxing_Steg, 18);
    // Half of width plus bridge, (52 + 18) / 2 = 35 on both sides; the heights below are half the
    // box, 38 / 2 = 19.
    EXPECT_EQ(r.R_PD, 35);
    EXPECT_EQ(r.L_PD, 35);
    EXPECT_EQ(r.R_H, 19);
    EXPECT_EQ(r.L_H, 19);
    ASSERT_EQ(r.Shape_L.size(), 1001u);
    // The round stroke is stretched to the box: 52 / 2 = 26 at 0 and 180, 38 / 2 = 19 at 90.
    // Across the width one pixel is worth 0.26, so 0.3 leaves room for about one pixel of
    // rounding.
    EXPECT_NEAR(r.Shape_L[0].Radius, 26, 0.3);
    EXPECT_NEAR(r.Shape_L[90].Radius, 19, 0.3);
    EXPECT_NEAR(r.Shape_R[180].Radius, 26, 0.3);
    // One turn takes the entries 0 to 359; the entry after it keeps its default.
    EXPECT_EQ(r.Shape_L[360], TShapeRecord{});

    // the next show starts afresh
    whenModal(&dialog, [&] {
        // The accepted outline and the typed values must be gone, and the old result is dropped as
        // soon as the dialog opens again.
        EXPECT_EQ(dialog.capture().count(), 0);
        EXPECT_EQ(edit(&dialog, "BoxingAED")->text(), u"0.0"_s);
        EXPECT_EQ(edit(&dialog, "PDRED")->text(), u"0.0"_s);
        EXPECT_FALSE(dialog.result().hasShape);
        EXPECT_EQ(darkPixels(dialog.picture()), 0);
        QTest::mouseClick(button(&dialog, "BTCancel"), Qt::LeftButton);
    });
    EXPECT_EQ(dialog.exec(), QDialog::Rejected);
    EXPECT_FALSE(dialog.result().hasShape);
}

TEST_F(Digitizer, RefusedTakeOversShowTheirMessageAndKeepTheDialogOpen)
{
    // Each row spoils one thing and leaves the rest acceptable, so the message can be put down to
    // that one thing.
    struct Case
    {
        const char *what;
        int steps; // points of the drawn circle (0: a straight line)
        QString width, height, bridge;
        const char *message;
    };
    const Case cases[] = {
        {"35 points", 35, u"50"_s, u"40"_s, u"18"_s, "DIGITIZE_MSG04"},
        {"letters for the width", 100, u"abc"_s, u"40"_s, u"18"_s, "DIGITIZE_MSG03"},
        {"a bridge of 0", 100, u"50"_s, u"40"_s, u"0"_s, "DIGITIZE_MSG03"},
        {"a straight line", 0, u"50"_s, u"40"_s, u"18"_s, "DIGITIZE_MSG05"},
    };
    TDigitize dialog(ini.get());
    ASSERT_TRUE(dialog.ensureWidgets()); // its drawing, held from before the first showing
    QWidget *pad = dialog.findChild<QWidget *>(u"Image1"_s);
    for (const Case &c : cases) {
        box.clear();
        bool stillOpen = false;
        int points = 0;
        whenModal(&dialog, [&] {
            std::vector<QPoint> stroke;
            if (c.steps == 0) {
                // These 80 points get past the point count that refuses 35, but the line has no
                // height that could be scaled to the box.
                for (int i = 0; i < 80; ++i)
                    stroke.emplace_back(100 + i, 150);
            } else {
                stroke = circle({250, 200}, 100, c.steps);
                // circle() returns one point more than its steps, so 36 become 35 here and 101
                // become 100.
                stroke.pop_back(); // not back onto the first point
            }
            drawWithMouse(pad, stroke);
            points = dialog.capture().count();
            // setText sends no editingFinished, so the save has to read and check the fields
            // itself.
            edit(&dialog, "BoxingAED")->setText(c.width);
            edit(&dialog, "BoxingBED")->setText(c.height);
            edit(&dialog, "StegbreiteED")->setText(c.bridge);
            QTest::mouseClick(button(&dialog, "BTSave"), Qt::LeftButton);
            // Noted before reject() closes the dialog, as this tells whether the save left it
            // open.
            stillOpen = dialog.isVisible();
            dialog.reject();
        });
        dialog.exec();
        EXPECT_TRUE(stillOpen) << c.what;
        if (c.steps == 35) {
            // The repeated positions of press and release are not counted a second time.
            EXPECT_EQ(points, 35) << c.what;
        }
        ASSERT_EQ(box.shown().size(), 1) << c.what;
        EXPECT_EQ(box.shown()[0].text, GetTranslation(QString::fromLatin1(c.message))) << c.what;
        EXPECT_FALSE(dialog.result().hasShape) << c.what;
    }
}

TEST_F(Digitizer, PresetsFollowTheBoxUnlessSwitchedOff)
{
    // The presets are (52 + 18) / 2 = 35 and 38 / 2 = 19. With NEIN or no key they are filled in
    // and overwrite a PD typed earlier, so 30 becomes 35. With JA the typed 31.5 stays and the
    // other fields read 0.00.
    struct Case
    {
        const char *noPdAuto;
        QString pdRight; // typed before the box
        QString expectedPd, expectedPdRight, expectedHeight;
    };
    const Case cases[] = {
        {"NEIN", u"30"_s, u" 35.00"_s, u" 35.00"_s, u" 19.00"_s},
        {nullptr, u"0.0"_s, u" 35.00"_s, u" 35.00"_s, u" 19.00"_s},
        {"JA", u"31.5"_s, u"0.00"_s, u"31.5"_s, u"0.00"_s},
    };
    for (const Case &c : cases) {
        // The ini file outlives the rows, so the unset case has to delete the key that the row
        // before it wrote.
        if (c.noPdAuto)
            ini->WriteString(u"MAIN"_s, u"NOPDAUTO"_s, QString::fromLatin1(c.noPdAuto));
        else
            ini->DeleteKey(u"MAIN"_s, u"NOPDAUTO"_s);
        TDigitize dialog(ini.get());
        QString pdLeft, pdRight, height;
        whenModal(&dialog, [&] {
            edit(&dialog, "PDRED")->setText(c.pdRight);
            typeInto(edit(&dialog, "BoxingAED"), u"52"_s);
            typeInto(edit(&dialog, "BoxingBED"), u"38"_s);
            // The bridge comes last, since the PD needs both width and bridge.
            typeInto(edit(&dialog, "StegbreiteED"), u"18"_s);
            edit(&dialog, "HRED")->setFocus(); // leaving the bridge
            pdLeft = edit(&dialog, "PDLED")->text();
            pdRight = edit(&dialog, "PDRED")->text();
            height = edit(&dialog, "HLED")->text();
            dialog.reject();
        });
        dialog.exec();
        EXPECT_EQ(pdLeft, c.expectedPd) << (c.noPdAuto ? c.noPdAuto : "unset");
        EXPECT_EQ(pdRight, c.expectedPdRight) << (c.noPdAuto ? c.noPdAuto : "unset");
        EXPECT_EQ(height, c.expectedHeight) << (c.noPdAuto ? c.noPdAuto : "unset");
    }
}

// --- the shape modification ---------------------------------------------------

class ShapeModification : public ShapeDialogs
{
protected:
    // Constructed before SetUp and destroyed after TearDown, so the variable points at this file
    // for the whole test.
    ScratchRegistry registry;
    QString log() const { return dir.filePath(u"sizer.log"_s); }
    void SetUp() override
    {
        // The base class goes first here and last in TearDown, so its translations and ini file
        // are there around everything this class adds.
        ShapeDialogs::SetUp();
        qputenv("ZK_TEST_SIZER_LOG", log().toLocal8Bit());
        m_language = Init::LanguageId;
        Init::LanguageId = u"DE"_s;
    }
    void TearDown() override
    {
        qunsetenv("ZK_TEST_SIZER_LOG");
        Init::LanguageId = m_language;
        ShapeDialogs::TearDown();
    }

private:
    QString m_language;
};

TEST_F(ShapeModification, TheRecordingSizerSeesTheInValuesInOrderAndConfirmationReadsEveryOutValue)
{
    ASSERT_TRUE(registry.add(ZK_TEST_RECORDING_SIZER));
    struct Case
    {
        const char *flipSides; // MAIN/FLIPSIDES, nullptr: not set
        const char *written;
    };
    // Just the text 1 swaps the sides; 0, 2, a word and a missing key all reach the control as 0.
    const Case cases[] = {{"1", "1"}, {"0", "0"}, {"2", "0"}, {nullptr, "0"}, {"ja", "0"}};
    for (const Case &c : cases) {
        // The old log is removed so that the comparison below sees this round alone.
        QFile::remove(log());
        if (c.flipSides)
            ini->WriteString(u"MAIN"_s, u"FLIPSIDES"_s, QString::fromLatin1(c.flipSides));
        else
            ini->DeleteKey(u"MAIN"_s, u"FLIPSIDES"_s);
        TShapeModi dialog(ini.get());
        whenModal(&dialog, [&] { QTest::mouseClick(button(&dialog, "ConfirmChanges"), Qt::LeftButton); });
        const ShapeSizerResult r = dialog.Modify(u"ABCD"_s, 50.5, 40.25);
        // The comparison covers the order too: five values go in, the shape last after language,
        // side setting and box, and the eight out values are read after that.
        const QStringList expected{
            u"put LanguageId DE"_s,   u"put FlipSides "_s + QString::fromLatin1(c.written),
            u"put BoxingA 50.50"_s,   u"put BoxingB 40.25"_s,
            u"put TracerBinary ABCD"_s, u"get TracerBinaryNew"_s,
            u"get BoxingANew"_s,      u"get BoxingBNew"_s,
            u"get SizingMode"_s,      u"get NewSizeUpper"_s,
            u"get NewSizeLower"_s,    u"get NewSizeNasahl"_s,
            u"get NewSizeTemporal"_s};
        EXPECT_EQ(readLines(log()), expected) << (c.flipSides ? c.flipSides : "unset");
        ASSERT_TRUE(r.accepted);
        EXPECT_EQ(r.ShapeDataOMA, u"CHANGEDABCD"_s);
        // The out values differ from those handed in, 51.5 for 50.5 and 42.25 for 40.25, so
        // echoing the input would fail. Halves and quarters are exact in binary, which allows
        // EXPECT_EQ.
        EXPECT_EQ(r.BoxingA, 51.5);
        EXPECT_EQ(r.BoxingB, 42.25);
        EXPECT_EQ(r.SizingMode, 2);
        EXPECT_EQ(r.NewSizeUpper, 0.5);
        EXPECT_EQ(r.NewSizeLower, 0.5);
        EXPECT_EQ(r.NewSizeNasahl, 1);
        EXPECT_EQ(r.NewSizeTemporal, 1);
    }
}

TEST_F(ShapeModification, CancelReadsNothingAndKeepsTheCallersValues)
{
    ASSERT_TRUE(registry.add(ZK_TEST_RECORDING_SIZER));
    TShapeModi dialog(ini.get());
    // One dialog is used twice with different shapes, so a shape kept from the first show would be
    // noticed in the second.
    for (int use = 1; use <= 2; ++use) {
        QFile::remove(log());
        whenModal(&dialog, [&] { QTest::mouseClick(button(&dialog, "BtCancel"), Qt::LeftButton); });
        const QString shape = u"SHAPE"_s + QString::number(use);
        const ShapeSizerResult r = dialog.Modify(shape, 48, 36);
        EXPECT_FALSE(r.accepted);
        EXPECT_EQ(dialog.ShapeDataOMA, shape);
        EXPECT_EQ(dialog.BoxingA, 48);
        EXPECT_EQ(dialog.BoxingB, 36);
        const QStringList lines = readLines(log());
        EXPECT_EQ(lines.filter(u"get "_s), QStringList()) << "use " << use;
        EXPECT_TRUE(lines.contains(u"put TracerBinary "_s + shape)) << "each show hands the shape again";
    }
    EXPECT_TRUE(box.shown().isEmpty());
}

TEST_F(ShapeModification, AMissingOrUnregisteredControlIsToldAndAnswersCancel)
{
    // Takes the variable over from the fixture's registry until the test ends.
    ScratchRegistry empty; // nothing registered in it
    struct Case
    {
        const char *what;
        bool registerMissingLibrary;
    };
    // The order matters: the second row registers the library in this same file, and its entry
    // would still be there for a row after it.
    for (const Case c : {Case{"not registered", false}, Case{"library gone", true}}) {
        box.clear();
        if (c.registerMissingLibrary) {
            // the registry names a library that is no longer there
            ASSERT_TRUE(empty.add(ZK_TEST_RECORDING_SIZER));
            // The library is registered properly and its path in the file is then swapped, so the
            // entry is complete but leads to no library.
            QFile file(empty.path());
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            QByteArray text = file.readAll();
            file.close();
            text.replace(QByteArray(ZK_TEST_RECORDING_SIZER), QByteArray("/nonexistent/libTestRecordingSizer.so"));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write(text);
            file.close();
        }
        TShapeModi dialog(ini.get());
        // No callback is registered: Modify() must come back by itself instead of waiting in an
        // open dialog.
        const ShapeSizerResult r = dialog.Modify(u"KEEP"_s, 50, 40);
        EXPECT_FALSE(r.accepted) << c.what;
        EXPECT_EQ(dialog.result(), QDialog::Rejected) << c.what;
        EXPECT_EQ(dialog.ShapeDataOMA, u"KEEP"_s) << c.what;
        ASSERT_EQ(box.shown().size(), 1) << c.what;
        EXPECT_TRUE(box.shown()[0].text.startsWith(GetTranslation(u"SHAPEMODI_MSG01"_s))) << c.what;
    }
}

TEST_F(ShapeModification, TheRealSizerGivesTheChangedShapeBackInStorageForm)
{
    ASSERT_TRUE(registry.add(ZK_CALCANDTRACE_LIBRARY));
    TShapeModi dialog(ini.get());
    // A radius of 24 matches the box of 48 by 48 passed to Modify().
    const QString shape = CircleRecordStorage(24);
    whenModal(&dialog, [&] {
        QWidget *site = dialog.findChild<QWidget *>(u"TQVShapeSizer1"_s);
        ASSERT_TRUE(site);
        // The button belongs to the control, so it is looked up below the control's own widget.
        auto *plus = site->findChild<QAbstractButton *>(u"BTPlusAll"_s);
        ASSERT_TRUE(plus);
        QTest::mouseClick(plus, Qt::LeftButton);
        QTest::mouseClick(plus, Qt::LeftButton);
        EXPECT_TRUE(waitShownOnScreen(&dialog));
        EXPECT_TRUE(saveScreenshot(&dialog, artifactPath(u"shape-modification"_s + suffix() + u".png"_s)));
        QTest::mouseClick(button(&dialog, "ConfirmChanges"), Qt::LeftButton);
    });
    const ShapeSizerResult r = dialog.Modify(shape, 48, 48);
    ASSERT_TRUE(r.accepted);
    EXPECT_TRUE(box.shown().isEmpty());
    EXPECT_NE(r.ShapeDataOMA, shape);
    const QByteArray record = UnscrambleHex(r.ShapeDataOMA.toLatin1());
    EXPECT_TRUE(record.contains("TRCFMT=")) << "storage form of a tracer record";
    // Two clicks on plus must enlarge the box in both directions; by how much is left open.
    EXPECT_GT(r.BoxingA, 48);
    EXPECT_GT(r.BoxingB, 48);
    EXPECT_TRUE(std::isfinite(r.NewSizeUpper) && std::isfinite(r.NewSizeTemporal));
}

// The two dialogs as the program's forms make them, on the program's
// settings: the digitizer without PD presets, the sizer with the sides
// swapped and a stored order's shape.
class ShapeDialogsInProgram : public FormsFixture
{
protected:
    void prepareFolder() override
    {
        // JA and 1 both act differently from a missing key, so the test can see that the program's
        // settings reach the two forms.
        setIni(u"NOPDAUTO"_s, u"JA"_s);
        setIni(u"FLIPSIDES"_s, u"1"_s);
    }
};

TEST_F(ShapeDialogsInProgram, TheDigitizerAndTheSizerWorkOnTheProgramsSettings)
{
    ASSERT_TRUE(Digitize);
    ASSERT_TRUE(ShapeModi);
    QString pd;
    whenModal(Digitize, [&] {
        typeInto(edit(Digitize, "BoxingAED"), u"52"_s);
        typeInto(edit(Digitize, "StegbreiteED"), u"18"_s);
        // With the presets on, (52 + 18) / 2 = 35 would stand here.
        pd = edit(Digitize, "PDRED")->text();
        QTest::mouseClick(button(Digitize, "BTCancel"), Qt::LeftButton);
    });
    EXPECT_FALSE(Digitize->Digitize().hasShape);
    EXPECT_EQ(pd, u"0.00"_s);

    // an order with a traced shape, read back as the order entry has it
    DbConnection &orders = Hauptform->ASQLite3DB1();
    // The order's own shape does not matter, as shape and box are overwritten next.
    QSqlQuery query = orders.exec(u"SELECT MIN(AUFTNR) FROM AUFTRAEGE"_s);
    ASSERT_TRUE(query.next());
    const int auftnr = query.value(0).toInt();
    query.finish();
    // A circle of radius 22 with the matching box of 44 by 44.
    orders.exec(u"UPDATE AUFTRAEGE SET TRACERBIN = ?, BOX_A = ?, BOX_B = ? WHERE AUFTNR = ?"_s,
                {CircleRecordStorage(22), 44.0, 44.0, auftnr});
    query = orders.exec(u"SELECT TRACERBIN, BOX_A, BOX_B FROM AUFTRAEGE WHERE AUFTNR = ?"_s, {auftnr});
    ASSERT_TRUE(query.next());
    const QString shape = FieldAsText(query, u"TRACERBIN"_s).trimmed();
    const double a = query.value(1).toDouble(), b = query.value(2).toDouble();
    query.finish();
    // The form was made before this registry existed. The control is looked up when the dialog is
    // used, so setting the variable here is early enough.
    ScratchRegistry registry;
    ASSERT_TRUE(registry.add(ZK_CALCANDTRACE_LIBRARY));
    // -1 is neither setting, so it shows when the callback did not get as far as reading the
    // control.
    int flipped = -1;
    whenModal(ShapeModi, [&] {
        auto *site = ShapeModi->findChild<calcandtrace::TQVShapeSizerSite *>(u"TQVShapeSizer1"_s);
        ASSERT_TRUE(site);
        flipped = site->FlipSides();
        auto *plus = site->findChild<QAbstractButton *>(u"BTPlusAll"_s);
        ASSERT_TRUE(plus);
        QTest::mouseClick(plus, Qt::LeftButton);
        EXPECT_TRUE(waitShownOnScreen(ShapeModi));
        EXPECT_TRUE(saveScreenshot(ShapeModi, artifactPath(u"shape-modification-order"_s + suffix() + u".png"_s)));
        QTest::mouseClick(button(ShapeModi, "ConfirmChanges"), Qt::LeftButton);
    });
    const ShapeSizerResult r = ShapeModi->Modify(shape, a, b);
    EXPECT_EQ(flipped, 1);
    ASSERT_TRUE(r.accepted);
    EXPECT_NE(r.ShapeDataOMA, shape);
    EXPECT_TRUE(UnscrambleHex(r.ShapeDataOMA.toLatin1()).contains("TRCFMT="));
    // One click on plus is enough to widen the box beyond the 44 that was stored.
    EXPECT_GT(r.BoxingA, a);
}

} // namespace
