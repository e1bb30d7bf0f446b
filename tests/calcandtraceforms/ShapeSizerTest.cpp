/*
 * Feeds a frame outline and its box to a resizing control, presses the form's buttons and checks
 * the new record, the new box and the labels. The box and record go in through Invoke by dispatch
 * id, a click or page change alters the shape, and properties 231 to 233 give the result. The
 * current page decides how the shape is changed, and leaving it discards the amounts entered
 * there. Results are read as properties, as decoded radii and as drawn pixels. The focus test
 * lends the form to a dialog and has to take it back before the dialog dies.
 */
#include "Controls.h"
#include "OmaBuilders.h"
#include "ShapeDrawing.h"
#include "ShapeStorage.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QDialog>
#include <QImage>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include <cmath>
#include <functional>

using namespace com;
using namespace calcandtrace;
using namespace Qt::StringLiterals;

namespace {

// Gives a circle of radius r in storage form, one radius per degree and the same table for both
// sides. Its box is 2r wide and high, so radius 20 belongs with the 40 x 40 box used in the tests.
QString circleRecord(double r)
{
    ShapeTable c;
    for (int a = 0; a < 360; ++a)
        c.push_back({r, double(a)});
    return QString::fromLatin1(ScrambleToHex(BuildOmaRecord(c, c).record));
}

class ShapeSizer : public ::testing::Test
{
public:
    void SetUp() override
    {
        // Taken by position in the module's table, with the name checked right after.
        control = new TQVShapeSizerControl(moduleInfo().classes[3]);
        ASSERT_EQ(moduleInfo().classes[3].name, u"TQVShapeSizer"_s);
        start(40, 40);
    }
    void TearDown() override { control->primaryDispatch()->Release(); }

    // Loads a shape: the given box first, then the record, so both sizes are in place when the
    // record arrives. The ids are this control's own; 228 is the record here, while the drawing
    // control in the other test uses it for the box width.
    void start(double a, double b, const QString &record = circleRecord(20))
    {
        ASSERT_EQ(put(229, a), S_OK);
        ASSERT_EQ(put(230, b), S_OK);
        ASSERT_EQ(put(228, record), S_OK);
    }
    HRESULT put(DispId id, const QVariant &v)
    {
        QVariantList args{v};
        return control->Invoke(id, 0, PropertyPut, args, nullptr);
    }
    QVariant get(DispId id)
    {
        QVariantList args;
        QVariant v;
        EXPECT_EQ(control->Invoke(id, 0, PropertyGet, args, &v), S_OK) << id;
        return v;
    }
    void click(const char *button) { QTest::mouseClick(control->form()->button(button), Qt::LeftButton); }
    QString label(const char *name) { return control->form()->label(name)->text(); }
    // Reads the first radius, at 0 degrees, of the right side of the changed record. A record that
    // cannot be decoded gives -1, which no expected radius can match.
    double rightRadius0()
    {
        const DecodedSide s = DecodeTracerSide(get(231).toString().toLatin1(), 'R');
        return s.points > 0 ? s.table[0].Radius : -1;
    }

    TQVShapeSizerControl *control = nullptr;
};

} // namespace

TEST_F(ShapeSizer, ButtonSequencesGiveTheirModeAmountsAndNewBox)
{
    // The new box follows from the amounts: width is 40 + nasal + temporal, height is 40 + upper +
    // lower. For two nasal clicks and one upper that is 40 + 1 + 0 = 41 and 40 + 0.5 + 0 = 40.5.
    struct Case
    {
        const char *name;
        int page;
        std::vector<const char *> clicks;
        int mode;
        double upper, lower, nasal, temporal, boxA, boxB;
    };
    // A click for all directions adds 0.25 on each of the four sides, a click for one direction
    // adds 0.5 on that side. On these three pages the mode is the page number plus one, but it
    // falls back to 0 when the amounts cancel out, as in plus then minus.
    const Case cases[] = {
        {"nothing", 0, {}, 0, 0, 0, 0, 0, 40, 40},
        {"plus all once", 0, {"BTPlusAll"}, 1, 0.25, 0.25, 0.25, 0.25, 40.5, 40.5},
        {"plus then minus", 1, {"BTPlusUpper", "BTMinusUpper"}, 0, 0, 0, 0, 0, 40, 40},
        {"two nasal, one upper", 1, {"BTPlusNasahl", "BTPlusNasahl", "BTPlusUpper"}, 2, 0.5, 0, 1, 0, 41, 40.5},
        {"by maximal size, lower", 2, {"BT2PlusLower"}, 3, 0, 0.5, 0, 0, 40, 40.5},
        {"temporal shrunk by middle", 1, {"BTMinusTemporal"}, 2, 0, 0, 0, -0.5, 39.5, 40},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        start(40, 40);
        control->form()->pages()->setCurrentIndex(c.page);
        for (const char *b : c.clicks)
            click(b);
        EXPECT_EQ(get(238), QVariant(c.mode));
        EXPECT_EQ(get(239), QVariant(c.upper));
        EXPECT_EQ(get(240), QVariant(c.lower));
        EXPECT_EQ(get(241), QVariant(c.nasal));
        EXPECT_EQ(get(242), QVariant(c.temporal));
        EXPECT_NEAR(get(232).toDouble(), c.boxA, 1e-9);
        EXPECT_NEAR(get(233).toDouble(), c.boxB, 1e-9);
        EXPECT_FALSE(get(231).toString().isEmpty());
    }
    start(40, 40);
    click("BTPlusAll");
    // The label shows the growth of the whole box, 0.50, while each radius grows by half of that,
    // 20 to 20.25.
    EXPECT_EQ(label("LBSizeAll"), u"0.50"_s);
    EXPECT_NEAR(rightRadius0(), 20.25, 0.011);
}

TEST_F(ShapeSizer, TheSameRecordTwiceGivesTheSameResultAndAPageChangeDiscardsAmounts)
{
    // The result of the load done in SetUp, before any button is pressed.
    const QString first = get(231).toString();
    start(40, 40);
    EXPECT_EQ(get(231).toString(), first);
    EXPECT_EQ(get(238), QVariant(0));

    click("BTPlusAll");
    ASSERT_EQ(get(238), QVariant(1));
    // Going to another page resets the label, the mode and the new box together, although no
    // button was pressed to undo the step.
    control->form()->pages()->setCurrentIndex(1);
    EXPECT_EQ(label("LBSizeAll"), u"0.00"_s);
    EXPECT_EQ(get(238), QVariant(0));
    EXPECT_EQ(get(232), QVariant(40.0));
}

TEST_F(ShapeSizer, TheBoxPageClampsTheNewBoxAndTheTurnPageMeasuresIt)
{
    // Opening this page is enough for mode 4, even with the box unchanged. The edit's text is
    // padded, hence the trim.
    control->form()->pages()->setCurrentIndex(3);
    EXPECT_EQ(control->form()->edit("EdNewWidth")->text().trimmed(), u"40.00"_s) << "0 replaced by the given box";
    EXPECT_EQ(get(238), QVariant(4));
    // Typing changes nothing until the button is pressed. Width 25 is then raised to 30 and height
    // 70 lowered to 50, while the edit keeps the typed 25. The two limits belong to different
    // fields: the focus test gets a width of 55 and a height of 20 through unchanged.
    control->form()->edit("EdNewWidth")->setText(u"25"_s);
    control->form()->edit("EdNewheight")->setText(u"70"_s);
    click("BTUseBoxingValues");
    EXPECT_EQ(get(232), QVariant(30.0));
    EXPECT_EQ(get(233), QVariant(50.0));
    EXPECT_EQ(control->form()->edit("EdNewWidth")->text(), u"25"_s);
    EXPECT_EQ(get(238), QVariant(4));

    // Leaving the box page also drops the 30 x 50 set there. The box is now measured on the turned
    // outline, so it is compared with a tolerance; a circle keeps its 40 mm at every angle, also
    // after the step of one degree.
    control->form()->pages()->setCurrentIndex(4);
    EXPECT_EQ(get(238), QVariant(5)) << "turned even at 0 degrees";
    EXPECT_NEAR(get(232).toDouble(), 40, 0.1);
    click("BTRotateCCW");
    EXPECT_EQ(label("LBSizeRotate"), u"1.00"_s);
    EXPECT_NEAR(get(233).toDouble(), 40, 0.1);
}

TEST_F(ShapeSizer, CaptionsFollowTheLanguageAtTheNextDrawing)
{
    // The expected captions alternate between English and German from row to row, so a case cannot
    // pass on captions left over from the one before.
    const struct
    {
        const char *language;
        const char *width;
        const char *firstPage;
        const char *changed;
    } cases[] = {{"EN", "Width", "all directions", "Changed shape"}, {"AT", "Breite", "alle Richtungen", "geänderte Form"},
                 {"de", "Width", "all directions", "Changed shape"}, {"", "Breite", "alle Richtungen", "geänderte Form"}};
    for (const auto &c : cases) {
        ASSERT_EQ(put(243, QString::fromLatin1(c.language)), S_OK);
        // Setting the language alone does not relabel the form; loading the shape again causes the
        // drawing that does.
        start(40, 40);
        EXPECT_EQ(label("LBWidth"), QString::fromUtf8(c.width)) << c.language;
        EXPECT_EQ(control->form()->pages()->tabText(0), QString::fromUtf8(c.firstPage));
        EXPECT_EQ(label("LBChanged"), QString::fromUtf8(c.changed));
        // This tab keeps its German caption in all the cases.
        EXPECT_EQ(control->form()->pages()->tabText(4), u"Drehung"_s);
    }
    EXPECT_EQ(label("LB_W_O"), u" 40.00 mm"_s);
}

TEST_F(ShapeSizer, AStepThatLeavesNoRadiusAndABoxOfZeroChangeNothingBadly)
{
    // radius 20 shrinks by half the amount: at -40 nothing would be left
    for (int i = 0; i < 100; ++i)
        click("BTMinusAll");
    EXPECT_EQ(label("LBSizeAll"), u"-39.50"_s);
    EXPECT_NEAR(rightRadius0(), 0.25, 0.011);

    // With a box of zero there is no size to relate the step to. The mode still reports the step,
    // the outline keeps its radius, and the finite check catches a division by the zero height.
    start(0, 0);
    control->form()->pages()->setCurrentIndex(1);
    click("BTPlusUpper");
    EXPECT_EQ(get(238), QVariant(2));
    EXPECT_NEAR(rightRadius0(), 20, 0.011) << "rebuilt unchanged";
    EXPECT_TRUE(std::isfinite(get(233).toDouble()));

    // Without a record there is no outline, so the result is empty and the new width is 0 in spite
    // of the given 40.
    start(40, 40, QString());
    EXPECT_EQ(get(231), QVariant(QString()));
    EXPECT_EQ(get(232), QVariant(0.0));

    // records that are garbage or hold one side only: rebuilt, never a crash
    ShapeTable right;
    for (int a = 0; a < 360; ++a)
        right.push_back({20.0, double(a)});
    const QString oneSide = QString::fromLatin1(ScrambleToHex(BuildOmaRecord(right, {}).record));
    for (const QString &record : {u"zzzz"_s, u"00FF00FF"_s, oneSide}) {
        // Only a finite width is asked for, since no particular size can be expected from such
        // input.
        start(40, 40, record);
        click("BTPlusAll");
        EXPECT_TRUE(std::isfinite(get(232).toDouble()));
    }
}

TEST_F(ShapeSizer, OneScreenshotPerPage)
{
    TQVShapeSizerForm *form = control->form();
    form->resize(883, 431);
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form, waitCeilingMs()));
    // One button per page, in page order. The box page has no step button, so its entry is null
    // and the click loop is skipped; the others get six clicks to make the change visible in the
    // picture.
    const char *pageClicks[] = {"BTPlusAll", "BTPlusNasahl", "BT2PlusUpper", nullptr, "BTRotateCCW"};
    for (int page = 0; page < 5; ++page) {
        form->pages()->setCurrentIndex(page);
        for (int i = 0; i < 6 && pageClicks[page]; ++i)
            click(pageClicks[page]);
        EXPECT_TRUE(form->grab().save(artifactPath(u"shapesizer-page%1.png"_s.arg(page + 1))));
    }
}

TEST_F(ShapeSizer, EnterOrTabInABoxEditOnlyMovesTheFocusOn)
{
    // hosted in a dialog with a default button, as the shape-modification dialog is
    QDialog dialog;
    auto *layout = new QVBoxLayout(&dialog);
    TQVShapeSizerForm *form = control->form();
    // Adding the form to the layout makes the dialog its parent, which would delete it at the end
    // of the test; the last two lines undo this.
    layout->addWidget(form);
    auto *ok = new QPushButton(u"OK"_s);
    // In a QDialog an Enter that the edit lets through presses the default button. The counter
    // below shows whether that happened.
    ok->setDefault(true);
    layout->addWidget(ok);
    int confirmed = 0;
    QObject::connect(ok, &QPushButton::clicked, [&] { ++confirmed; });
    dialog.show();
    dialog.activateWindow();
    // Keyboard focus exists only in the active window, so the hasFocus checks depend on this wait.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog, waitCeilingMs()));

    form->pages()->setCurrentIndex(3);
    QLineEdit *width = form->edit("EdNewWidth");
    QLineEdit *height = form->edit("EdNewheight");
    // The way goes from width to height to the button. The keypad's Enter is a key code of its own
    // and arrives with a modifier, so it needs its own case.
    const struct
    {
        const char *name;
        QLineEdit *from;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        QWidget *to;
    } cases[] = {
        {"Enter in the width", width, Qt::Key_Return, Qt::NoModifier, height},
        {"keypad Enter in the width", width, Qt::Key_Enter, Qt::KeypadModifier, height},
        {"Tab in the width", width, Qt::Key_Tab, Qt::NoModifier, height},
        {"Enter in the height", height, Qt::Key_Return, Qt::NoModifier, form->button("BTUseBoxingValues")},
        {"Tab in the height", height, Qt::Key_Tab, Qt::NoModifier, form->button("BTUseBoxingValues")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // 55 and 20 differ from the current 40 x 40, so using them too early would show. Both lie
        // within the limits, so the last check sees them unclamped.
        width->setText(u"55"_s);
        height->setText(u"20"_s);
        c.from->setFocus();
        ASSERT_TRUE(c.from->hasFocus());
        QTest::keyClick(c.from, c.key, c.modifiers);
        EXPECT_EQ(QApplication::focusWidget(), c.to);
        // nothing else: the typed values are not used and the dialog is not confirmed
        EXPECT_EQ(get(232), QVariant(40.0));
        EXPECT_EQ(get(233), QVariant(40.0));
        EXPECT_EQ(width->text(), u"55"_s);
        EXPECT_EQ(height->text(), u"20"_s);
        EXPECT_EQ(confirmed, 0);
    }
    // the button itself still uses them
    QTest::keyClick(form->button("BTUseBoxingValues"), Qt::Key_Space);
    EXPECT_EQ(get(232), QVariant(55.0));
    EXPECT_EQ(get(233), QVariant(20.0));

    // Must come before the dialog goes out of scope, or the form would be deleted with it and
    // again by the control in TearDown.
    layout->removeWidget(form);
    form->setParent(nullptr); // the control owns its form
}

TEST_F(ShapeSizer, TheChangedRecordOfATracedFrameReadsBackAndDrawsItsGrownOutline)
{
    // a traced oval of 50.01 x 34.00 mm (nasal 25.00 mm at 0 degrees, top
    // 16.70 mm at 90), both sides in storage form
    const ParsedTracerRecord traced =
        ParseTracerRecord(readFileBytes(testDataPath(u"formats/ascii400_right.oma"_s)));
    ASSERT_FALSE(traced.storage.isEmpty());
    start(50.01, 34.00, QString::fromLatin1(traced.storage));
    for (int i = 0; i < 4; ++i)
        click("BTPlusAll"); // 2 mm in all: every radius 1 mm longer
    ASSERT_EQ(get(238), QVariant(1));
    const double a = get(232).toDouble();
    ASSERT_NEAR(a, 52.01, 1e-9);

    const QByteArray storage = get(231).toString().toLatin1();
    // Index 0 fits both sides although one is mirrored: the half widths are 25.00 and about 25.01
    // mm, so each is within 0.011 of 26.00 after growing. With 1000 points a step is 0.36 degrees,
    // which puts 90 degrees at 250 and 270 at 750. The bottom is 34.00 - 16.70 = 17.30 mm, plus 1.
    for (const char side : {'R', 'L'}) {
        SCOPED_TRACE(side);
        const DecodedSide d = DecodeTracerSide(storage, side);
        ASSERT_EQ(d.points, 1000);
        EXPECT_NEAR(d.table[0].Radius, 26.00, 0.011);
        EXPECT_NEAR(d.table[250].Radius, 17.70, 0.011) << "at 90 degrees";
        EXPECT_NEAR(d.table[750].Radius, 18.30, 0.011) << "at 270 degrees";
    }

    // drawn at 4 pixels per mm: the right box centre lies 36 + 104 pixels
    // right of the middle, the left one as far to its left
    QImage image(640, 240, QImage::Format_RGB32);
    DrawTracerShapes(image, UnscrambleHex(storage), {}, {}, true, true, a, 35.00, 18, 4, false);
    EXPECT_TRUE(image.save(artifactPath(u"shapesizer-grown-record.png"_s)));
    const QRgb lime = qRgb(0, 255, 0);
    // One pixel of tolerance is 0.25 mm. The growth of 1 mm is 4 pixels, so the old outline cannot
    // be taken for the new one.
    auto limeNear = [&](QPoint p) {
        for (int dx = -1; dx <= 1; ++dx)
            for (int dy = -1; dy <= 1; ++dy)
                if (image.pixel(p + QPoint(dx, dy)) == lime)
                    return true;
        return false;
    };
    const struct
    {
        QPoint centre;
        int nasal; // the nasal edge is drawn towards the middle of the picture
    } sides[] = {{{320 + 140, 120}, -1}, {{320 - 140, 120}, +1}};
    for (const auto &s : sides) {
        SCOPED_TRACE(s.centre.x());
        // Distances are radii times 4: 26.00 gives 104, 17.70 gives 70.8 or about 71, 18.30 gives
        // 73.2 or about 73. The top is negative because y grows downwards.
        EXPECT_TRUE(limeNear(s.centre + QPoint(s.nasal * 104, 0))) << "nasal 26.00 mm";
        EXPECT_TRUE(limeNear(s.centre + QPoint(-s.nasal * 104, 0))) << "temporal 26.00 mm";
        EXPECT_TRUE(limeNear(s.centre + QPoint(0, -71))) << "top 17.70 mm";
        EXPECT_TRUE(limeNear(s.centre + QPoint(0, 73))) << "bottom 18.30 mm";
        // The old outline would lie at 25.00 x 4 = 100 and 16.70 x 4 = 66.8, about 67. These are
        // checked as single pixels, since a neighbourhood could come close to the grown line.
        EXPECT_NE(image.pixel(s.centre + QPoint(s.nasal * 100, 0)), lime) << "not the given 25.00 mm";
        EXPECT_NE(image.pixel(s.centre + QPoint(0, -67)), lime) << "not the given 16.70 mm";
    }
}
