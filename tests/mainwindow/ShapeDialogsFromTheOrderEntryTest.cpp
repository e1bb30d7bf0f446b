// The order entry's digitizer and shape-size actions in the program's forms,
// as CreateForms makes them: the real dialogs open from the frame page's
// buttons and the order takes their results.

#include "ComLoader.h"
#include "DbConnection.h"
#include "DrillHoles.h"
#include "FormInventory.h"
#include "Forms.h"
#include "FramePage.h"
#include "FrameTestShapes.h"
#include "GuiTestSupport.h"
#include "Helpers.h"
#include "MainWindowFixture.h"
#include "OmaBuilders.h"
#include "ShapeStorage.h"
#include "TDigitize.h"
#include "TEingabemaske.h"
#include "TShapeModi.h"
#include "TestSupport.h"
#include "Translations.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QSqlQuery>
#include <QTest>

#include <cmath>
#include <numbers>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// An unset variable gives an empty suffix, so the screenshot names then stay as written in the
// tests.
QString suffix()
{
    return qEnvironmentVariable("ZK_SCREENSHOT_SUFFIX");
}

// A file that cannot be opened gives an empty list, the same as an empty file. Text mode and
// SkipEmptyParts leave lines without carriage returns and drop blank ones.
QStringList readLines(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    return QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
}

// Under X the whole window, frame included, lies on its screen, so nothing
// of its screenshot is cut (elsewhere the screenshot is the widget's own
// rendering).
bool fullyOnScreen(QWidget *window)
{
    if (QGuiApplication::platformName() != u"xcb"_s)
        return true;
    return window->screen() && window->screen()->geometry().contains(window->frameGeometry());
}

// Clicks a button of the order entry as the operator does.
bool clickButton(const QString &name)
{
    // The cast gives null for a control that is no button. That case and a button that stays
    // hidden until the ceiling both return false, so callers wrap the call in EXPECT_TRUE.
    auto *button = qobject_cast<QAbstractButton *>(Eingabemaske->control(name));
    if (!button || !QTest::qWaitFor([&] { return button->isVisible(); }, waitCeilingMs()))
        return false;
    // a synthesized mouse press may miss a button scrolled out of view
    button->click();
    // When the button opens a modal dialog, click() returns only after that dialog has closed, so
    // whenModal must be set up before this helper is called. A disabled button ignores click(),
    // and the result is still true.
    return true;
}

// Being visible is not enough: the wait also lasts until the page's drawing has taken the size of
// the paint box, so that later steps do not meet a layout still in progress.
void showFramePage()
{
    Eingabemaske->entry().controls().setActivePage(FormInventory::Pager, FormInventory::PGTracing);
    QWidget *paintBox = Eingabemaske->control(u"PaintBox1"_s);
    FramePage &page = Eingabemaske->entry().framePage();
    EXPECT_TRUE(QTest::qWaitFor([&] { return paintBox->isVisible() && page.drawingSize() == paintBox->size(); },
                                waitCeilingMs()));
}

// The old text is selected so that typing replaces it. The typed keys neither press Return nor
// move the focus away, so editingFinished is emitted by hand to make the dialog take the value.
void typeInto(QLineEdit *field, const QString &text)
{
    field->setFocus();
    field->selectAll();
    QTest::keyClicks(field, text);
    emit field->editingFinished();
}

// A closed stroke with the mouse: press, a move to every point, release.
void drawCircle(QWidget *pad, QPoint centre, double radius, int steps)
{
    // k runs up to and including steps, so the last point equals the first and the stroke closes.
    // Widget y grows downwards, hence the minus: with radius 100 and 200 steps, k = 50 is a
    // quarter turn and lies 100 pixels above the centre.
    std::vector<QPoint> points;
    for (int k = 0; k <= steps; ++k) {
        const double a = 2 * std::numbers::pi * k / steps;
        points.emplace_back(int(std::lround(centre.x() + radius * std::cos(a))),
                            int(std::lround(centre.y() - radius * std::sin(a))));
    }
    QTest::mousePress(pad, Qt::LeftButton, {}, points.front());
    for (const QPoint &p : points)
        QTest::mouseMove(pad, p);
    QTest::mouseRelease(pad, Qt::LeftButton, {}, points.back());
}

// What the order has of its shape and frame.
struct OrderShape
{
    // The record and the mark are copies of the entry's CurrentOmaRecord and Fassungsname.
    // orderShape fills this struct by position, so a change in the order of the members must be
    // made there too.
    QString record, mark;
    bool newTrace = false, digiShape = false;
    double boxA = 0, boxB = 0;
    QMap<QString, QString> fields;
    // The defaulted comparison covers every member, the field texts included, so one EXPECT_EQ
    // shows that a cancelled dialog changed nothing. The boxing values are compared exactly, which
    // suits an order that must stay untouched.
    bool operator==(const OrderShape &) const = default;
};

// These controls are read into every snapshot; a test passes further names, such as the drill
// holes, through the parameter of orderShape.
const QStringList ShapeFields = {u"Edit1"_s, u"Edit2"_s, u"Edit3"_s, u"FRPD_R"_s, u"FRPD_L"_s,
                                 u"FRH_R"_s, u"FRH_L"_s, u"EdgingType"_s};

// Values are copied out of the live entry, so a snapshot stays valid after later dialogs change
// the order and after the form has closed.
OrderShape orderShape(const QStringList &more = {})
{
    const OrderEntryState &s = Eingabemaske->entry().state();
    OrderShape shape{s.CurrentOmaRecord, s.Fassungsname, s.NewTrace, s.DigiShape, s.Boxing_A, s.Boxing_B, {}};
    for (const QString &name : ShapeFields + more)
        shape.fields.insert(name, Eingabemaske->entry().controls().text(name));
    return shape;
}

class ShapeDialogsFromTheOrderEntry : public FormsFixture
{
protected:
    void prepareFolder() override { setIni(u"NOPDAUTO"_s, u"NEIN"_s); }
};

// The snapshots are taken while the order entry is open and compared after it has closed. A fatal
// check then cannot leave the modal form standing and block the test.
TEST_F(ShapeDialogsFromTheOrderEntry, TheDigitizerGivesANewOrderTheDrawnShapeAndCancelKeepsTheOrder)
{
    ASSERT_TRUE(Digitize);
    OrderShape before, cancelled, taken;
    bool digitizerOnScreen = false, orderOnScreen = false;
    whenModal(Eingabemaske, [&] {
        showFramePage();
        before = orderShape();

        // cancelled after drawing
        whenModal(Digitize, [&] {
            QWidget *pad = Digitize->findChild<QWidget *>(u"Image1"_s);
            drawCircle(pad, {pad->width() / 2, pad->height() / 2}, 100, 200);
            QTest::mouseClick(Digitize->findChild<QPushButton *>(u"BTCancel"_s), Qt::LeftButton);
        });
        EXPECT_TRUE(clickButton(u"LadenTablett"_s));
        cancelled = orderShape();

        whenModal(Digitize, [&] {
            QWidget *pad = Digitize->findChild<QWidget *>(u"Image1"_s);
            // This circle differs from the cancelled one and has a step for each degree. Its size
            // in pixels does not decide the result: the box values typed next do.
            drawCircle(pad, {pad->width() / 2, pad->height() / 2}, 120, 360);
            typeInto(Digitize->findChild<QLineEdit *>(u"BoxingAED"_s), u"52"_s);
            typeInto(Digitize->findChild<QLineEdit *>(u"StegbreiteED"_s), u"18"_s);
            typeInto(Digitize->findChild<QLineEdit *>(u"BoxingBED"_s), u"38"_s);
            EXPECT_TRUE(waitShownOnScreen(Digitize));
            digitizerOnScreen = fullyOnScreen(Digitize);
            EXPECT_TRUE(saveScreenshot(Digitize, artifactPath(u"orderentry-digitizer-drawn"_s + suffix() + u".png"_s)));
            QTest::mouseClick(Digitize->findChild<QPushButton *>(u"BTSave"_s), Qt::LeftButton);
        });
        EXPECT_TRUE(clickButton(u"LadenTablett"_s));
        taken = orderShape();
        // The digitizer has covered the entry in the meantime, so the page is activated again and
        // its drawing waited for before the screenshot.
        showFramePage();
        // the page scrolled so that the whole drawing shows
        QWidget *paintBox = Eingabemaske->control(u"PaintBox1"_s);
        // The walk goes up from the paint box and stops at the nearest scroll area; without one,
        // nothing is scrolled.
        for (QWidget *up = paintBox->parentWidget(); up; up = up->parentWidget()) {
            if (auto *area = qobject_cast<QScrollArea *>(up)) {
                area->ensureWidgetVisible(paintBox, 0, 0);
                break;
            }
        }
        EXPECT_TRUE(waitShownOnScreen(Eingabemaske));
        QApplication::processEvents();
        orderOnScreen = fullyOnScreen(Eingabemaske);
        EXPECT_TRUE(saveScreenshot(Eingabemaske, artifactPath(u"orderentry-digitized-shape"_s + suffix() + u".png"_s)));
        // Closing the entry here ends its modal loop and lets NeuEingabemaske return to the checks
        // below.
        Eingabemaske->done(QDialog::Rejected);
    });
    Eingabemaske->NeuEingabemaske(false, false);

    // The new order starts without a shape, so any record found later must have come from the
    // digitizer.
    EXPECT_TRUE(before.record.isEmpty());
    EXPECT_EQ(cancelled, before) << "a cancelled digitizer leaves the order as it was";
    EXPECT_TRUE(digitizerOnScreen);
    EXPECT_TRUE(orderOnScreen);

    ASSERT_FALSE(taken.record.isEmpty());
    // The order holds its record as scrambled hex, so the plain label can be searched for only
    // after unscrambling.
    const QByteArray record = UnscrambleHex(taken.record.toLatin1());
    EXPECT_TRUE(record.contains("TRCFMT=")) << "an outline record in storage form";
    // the outline of both sides is the drawn circle scaled to the 52 x 38 box,
    // one point a degree
    for (char side : {'R', 'L'}) {
        const DecodedSide decoded = DecodeTracerSide(taken.record.toLatin1(), side);
        // The count is a fatal check because the loop below indexes the table up to 359.
        ASSERT_EQ(decoded.count, 360) << side;
        for (int degree = 0; degree < 360; ++degree) {
            const double a = degree * std::numbers::pi / 180;
            // This is the polar radius of an ellipse with half axes 52 / 2 = 26 and 38 / 2 = 19:
            // 26 at 0 degrees, 19 at 90 and about 21.7 at 45. The tolerance of 0.5 leaves room for
            // the whole pixels of the mouse stroke.
            const double expected = 1 / std::hypot(std::cos(a) / 26, std::sin(a) / 19);
            EXPECT_NEAR(decoded.table[degree].Radius, expected, 0.5) << side << " at " << degree;
        }
    }
    EXPECT_EQ(taken.mark, u"FromDigitizer"_s);
    EXPECT_TRUE(taken.newTrace);
    EXPECT_TRUE(taken.digiShape);
    EXPECT_EQ(taken.boxA, 52);
    EXPECT_EQ(taken.boxB, 38);
    // The box fields are compared as numbers, so their padding does not matter, while the presets
    // below are compared as exact texts with their leading blank.
    EXPECT_EQ(StrToFloatSafe(taken.fields[u"Edit1"_s]), 52);
    EXPECT_EQ(StrToFloatSafe(taken.fields[u"Edit2"_s]), 38);
    EXPECT_EQ(StrToFloatSafe(taken.fields[u"Edit3"_s]), 18);
    EXPECT_EQ(taken.fields[u"FRPD_R"_s], u" 35.00"_s) << "the digitizer's presets";
    EXPECT_EQ(taken.fields[u"FRPD_L"_s], u" 35.00"_s);
    EXPECT_EQ(taken.fields[u"FRH_R"_s], u" 19.00"_s);
    EXPECT_EQ(taken.fields[u"FRH_L"_s], u" 19.00"_s);
    EXPECT_EQ(taken.fields[u"EdgingType"_s], GetTranslation(u"INPUT_CB0201"_s));
}

// --- the shape size --------------------------------------------------------

#ifdef ZK_TEST_RECORDING_SIZER

// A registry file of the test's own, named by ZK4_COM_REGISTRY while the
// test runs; the sizer's control is made from it when its dialog shows.
class SizeShapeFromTheOrderEntry : public FormsFixture
{
protected:
    QString registry() const { return path(u"com-registry.ini"_s); }
    QString sizerLog() const { return path(u"sizer.log"_s); }
    void prepareFolder() override
    {
        // The earlier value is kept for TearDown. qgetenv gives a null array for an unset
        // variable, which differs from one set to an empty value.
        m_previous = qgetenv("ZK4_COM_REGISTRY");
        qputenv("ZK4_COM_REGISTRY", registry().toLocal8Bit());
        qputenv("ZK_TEST_SIZER_LOG", sizerLog().toLocal8Bit());
    }
    void TearDown() override
    {
        // The base class tears down first, while the variables still point to this test's files.
        // They are cleared afterwards so that nothing carries over into the next test of the same
        // process.
        FormsFixture::TearDown();
        for (const char *name : {"ZK_TEST_SIZER_LOG", "ZK_TEST_SIZER_MODE", "ZK_TEST_SIZER_NEW_SHAPE"})
            qunsetenv(name);
        // A null value means the variable did not exist before, so it is removed again and not set
        // to an empty text.
        if (m_previous.isNull())
            qunsetenv("ZK4_COM_REGISTRY");
        else
            qputenv("ZK4_COM_REGISTRY", m_previous);
    }
    static bool registerControl(const char *library)
    {
        com::ComLoader::Library lib;
        // The registration is tried only if the library has loaded. It depends on ZK4_COM_REGISTRY
        // already naming the test's own file, so it belongs in the test body, after prepareFolder.
        return com::ComLoader::loadLibrary(QString::fromLocal8Bit(library), &lib) == com::S_OK
               && lib.registerServer() == com::S_OK;
    }

    // Stores a traced shape with holes on an open order of the given frame
    // material and opens it in the order entry; `step` runs on its frame page.
    void editOrderWithShape(const QString &material, const std::function<void()> &step)
    {
        DbConnection &orders = Hauptform->ASQLite3DB1();
        // COALESCE treats NULL like an empty text; without it, rows with a NULL ORDERTYP or SF6ID
        // would drop out of the comparison. The lowest matching number is used.
        QSqlQuery query = orders.exec(
            u"SELECT AUFTNR FROM AUFTRAEGE WHERE COALESCE(ORDERTYP, '') <> 'GOODS' "
            "AND COALESCE(SF6ID, '') = '' AND STATUS = 'O' ORDER BY AUFTNR"_s);
        ASSERT_TRUE(query.next());
        const int auftnr = query.value(0).toInt();
        // The SELECT is finished before the UPDATE runs on the same connection.
        query.finish();
        // The values are bound by position. Right hole 1 is at (-20, 5), right hole 2 is a slot
        // from (8, 0) to (12, -2), and left hole 1 is at (20, 4). The box is 50 x 40 with a bridge
        // of 18.
        orders.exec(u"UPDATE AUFTRAEGE SET TRACERBIN = ?, TRACER128 = '', BOX_A = ?, BOX_B = ?, BOX_STEG = ?, "
                    "FASSUNGSNAME = ?, FRAMEMATERIAL = ?, DP1_R_X = ?, DP1_R_Y = ?, DP1_R_DM = ?, DP2_R_X = ?, "
                    "DP2_R_Y = ?, DP2_R_X1 = ?, DP2_R_Y1 = ?, DP2_R_DM = ?, DP1_L_X = ?, DP1_L_Y = ?, DP1_L_DM = ? "
                    "WHERE AUFTNR = ?"_s,
                    {CircleRecordStorage(21), 50.0, 40.0, 18.0, u"Rimless 7"_s, material, -20.0, 5.0, 2.2, 8.0,
                     0.0, 12.0, -2.0, 2.0, 20.0, 4.0, 2.2, auftnr});
        OrderEntryState &s = Eingabemaske->entry().state();
        // The order is opened only after the UPDATE, so the entry reads the shape and holes just
        // stored.
        s.QAuftrag.auftnr = auftnr;
        s.QAuftrag.open(orders);
        // StartEdit below blocks while the entry is open, so the handler that runs the step and
        // closes the form is registered first.
        whenModal(Eingabemaske, [&] {
            showFramePage();
            step();
            Eingabemaske->done(QDialog::Rejected);
        });
        Hauptform->StartEdit();
    }

private:
    QByteArray m_previous;
};

// Hole 2 is listed with both its start and its end point, because a slot must move at both ends.
const QStringList HoleFields = {u"DP1_R_X"_s, u"DP1_R_Y"_s, u"DP2_R_X"_s, u"DP2_R_Y"_s, u"DP2_R_X1"_s,
                                u"DP2_R_Y1"_s, u"DP1_L_X"_s, u"DP1_L_Y"_s};

// The recording control stands in for the sizer: it reports a size change of
// 0.5 mm at top and bottom and 1 mm nasal and temporal, in the sizing mode
// the row asks for, and gives a shape of its own back.
TEST_F(SizeShapeFromTheOrderEntry, ConfirmingTakesTheSizersShapeAndMovesTheHolesOfADrilledFrameOnly)
{
    ASSERT_TRUE(registerControl(ZK_TEST_RECORDING_SIZER));
    // The order is stored with circle 21, so finding circle 22 in it afterwards shows that the
    // shape came from the sizer.
    const QString changedShape = CircleRecordStorage(22);
    qputenv("ZK_TEST_SIZER_NEW_SHAPE", changedShape.toLatin1());
    struct Case
    {
        const char *what;
        const char *materialKey;
        int sizingMode;
        bool holesMove;
    };
    // The holes move only for the drilled material in modes 1 and 3. Modes 4 and 5 and the nylor
    // frame take the new shape but must keep their holes.
    const Case cases[] = {
        {"drilled, all directions", "INPUT_CB0101", 1, true},
        {"drilled, by maximal size", "INPUT_CB0101", 3, true},
        {"drilled, sizing mode 4", "INPUT_CB0101", 4, false},
        {"drilled, sizing mode 5", "INPUT_CB0101", 5, false},
        {"nylor", "INPUT_CB0103", 2, false},
    };
    // after a change of 0.5 at top and bottom and 1 at each side: every hole
    // with both X and Y, X away from the centre; the slot's end as well
    const QMap<QString, QString> moved = {
        {u"DP1_R_X"_s, u"-21.00"_s}, {u"DP1_R_Y"_s, u"5.50"_s},   {u"DP2_R_X"_s, u"8.00"_s},
        {u"DP2_R_Y"_s, u"0.00"_s},   {u"DP2_R_X1"_s, u"13.00"_s}, {u"DP2_R_Y1"_s, u"-1.50"_s},
        {u"DP1_L_X"_s, u"21.00"_s},  {u"DP1_L_Y"_s, u"4.50"_s}};
    // In the moved values, right hole 1 goes from (-20, 5) to (-21, 5.5). Hole 2 starts at (8, 0)
    // and stays, since its Y is zero, while its end goes from (12, -2) to (13, -1.5): X grows away
    // from the centre, but 0.5 is added to Y whatever its sign.
    for (const Case &c : cases) {
        // The mode is set before the dialog shows, since the control is made at that point. The
        // log and the recorded boxes are cleared so that each case is judged by its own entries
        // only.
        qputenv("ZK_TEST_SIZER_MODE", QByteArray::number(c.sizingMode));
        QFile::remove(sizerLog());
        box.clear();
        OrderShape before, after;
        bool enabled = false, slot = false;
        editOrderWithShape(GetTranslation(QString::fromLatin1(c.materialKey)), [&] {
            before = orderShape(HoleFields);
            // The switch is read before the sizer opens, to show that the stored end point made
            // hole 2 a slot.
            slot = Eingabemaske->entry().controls().checked(DrillHoles::SlotSwitch(Side::R, 2));
            enabled = Eingabemaske->control(u"BTSizeShape"_s)->isEnabled();
            whenModal(ShapeModi, [&] {
                QTest::mouseClick(ShapeModi->findChild<QPushButton *>(u"ConfirmChanges"_s), Qt::LeftButton);
            });
            EXPECT_TRUE(clickButton(u"BTSizeShape"_s)) << c.what;
            after = orderShape(HoleFields);
        });
        EXPECT_TRUE(enabled) << c.what;
        // The slot is required only in the cases that move holes; in the others this check passes
        // either way.
        EXPECT_TRUE(slot || !c.holesMove) << c.what << ": the slot of hole 2";
        const QStringList log = readLines(sizerLog());
        // The record must reach the control exactly as the order holds it, in storage form and
        // unconverted.
        EXPECT_TRUE(log.contains(u"put TracerBinary "_s + before.record)) << c.what << ": the order's shape";
        EXPECT_TRUE(log.contains(u"put BoxingA 50.00"_s)) << c.what;
        EXPECT_TRUE(log.contains(u"put BoxingB 40.00"_s)) << c.what;
        EXPECT_EQ(after.record, changedShape) << c.what;
        // The frame name stored with the order is kept, and " (m)" is added to it once the changed
        // shape is taken.
        EXPECT_EQ(after.mark, u"Rimless 7 (m)"_s) << c.what;
        EXPECT_TRUE(after.newTrace) << c.what;
        // The stored box of 50 x 40 must have become 51 x 42, both in the edit fields and in the
        // entry's state.
        EXPECT_EQ(StrToFloatSafe(after.fields[u"Edit1"_s]), 51) << c.what;
        EXPECT_EQ(StrToFloatSafe(after.fields[u"Edit2"_s]), 42) << c.what;
        EXPECT_EQ(after.boxA, 51) << c.what;
        EXPECT_EQ(after.boxB, 42) << c.what;
        for (const QString &hole : HoleFields) {
            // Cases that keep their holes are compared with the snapshot taken before the dialog.
            // Both sides are trimmed because the fields may pad their numbers with blanks.
            const QString expected = c.holesMove ? moved[hole] : before.fields[hole];
            EXPECT_EQ(after.fields[hole].trimmed(), expected.trimmed()) << c.what << ": " << hole.toStdString();
        }
        // Exactly one message is expected in every case, also when no hole moves. The check is
        // fatal because the next lines read the first entry.
        ASSERT_EQ(box.shown().size(), 1) << c.what;
        EXPECT_EQ(box.shown()[0].caption, GetTranslation(u"INPUT_MSG35"_s)) << c.what;
        EXPECT_EQ(box.shown()[0].text, GetTranslation(u"INPUT_MSG36"_s)) << c.what;
    }
}

TEST_F(SizeShapeFromTheOrderEntry, CancelKeepsTheOrdersShapeAndHoles)
{
    ASSERT_TRUE(registerControl(ZK_TEST_RECORDING_SIZER));
    // The control is given a new shape to offer, so an unchanged order shows that Cancel ignored
    // it and not that there was nothing to take.
    qputenv("ZK_TEST_SIZER_NEW_SHAPE", CircleRecordStorage(22).toLatin1());
    OrderShape before, after;
    editOrderWithShape(GetTranslation(u"INPUT_CB0101"_s), [&] {
        before = orderShape(HoleFields);
        whenModal(ShapeModi, [&] {
            QTest::mouseClick(ShapeModi->findChild<QPushButton *>(u"BtCancel"_s), Qt::LeftButton);
        });
        EXPECT_TRUE(clickButton(u"BTSizeShape"_s));
        after = orderShape(HoleFields);
    });
    EXPECT_FALSE(before.record.isEmpty());
    EXPECT_EQ(after, before);
    // Lines starting with "get " record reads from the control. Handing the order's values to it
    // is still allowed, since the dialog does that when it opens.
    EXPECT_TRUE(readLines(sizerLog()).filter(u"get "_s).isEmpty()) << "nothing read from the sizer";
    EXPECT_TRUE(box.shown().isEmpty());
}

// The library's own control decides the new size here, so the test asks only for a different
// record, a larger box and the storage form, not for exact numbers.
TEST_F(SizeShapeFromTheOrderEntry, TheRealSizerChangesTheOrdersShapeInStorageForm)
{
    ASSERT_TRUE(registerControl(ZK_CALCANDTRACE_LIBRARY));
    OrderShape before, after;
    bool sizerOnScreen = false;
    editOrderWithShape(GetTranslation(u"INPUT_CB0101"_s), [&] {
        before = orderShape(HoleFields);
        whenModal(ShapeModi, [&] {
            QWidget *site = ShapeModi->findChild<QWidget *>(u"TQVShapeSizer1"_s);
            // The button belongs to the control hosted in the site widget and is missing if the
            // control was not made. The null checks report that and still let the dialog be
            // confirmed, so the modal loop ends.
            auto *plus = site ? site->findChild<QAbstractButton *>(u"BTPlusAll"_s) : nullptr;
            EXPECT_TRUE(plus);
            if (plus)
                QTest::mouseClick(plus, Qt::LeftButton);
            EXPECT_TRUE(waitShownOnScreen(ShapeModi));
            sizerOnScreen = fullyOnScreen(ShapeModi);
            EXPECT_TRUE(
                saveScreenshot(ShapeModi, artifactPath(u"orderentry-shape-sizer"_s + suffix() + u".png"_s)));
            QTest::mouseClick(ShapeModi->findChild<QPushButton *>(u"ConfirmChanges"_s), Qt::LeftButton);
        });
        EXPECT_TRUE(clickButton(u"BTSizeShape"_s));
        after = orderShape(HoleFields);
    });
    EXPECT_TRUE(sizerOnScreen);
    ASSERT_FALSE(after.record.isEmpty());
    EXPECT_NE(after.record, before.record);
    EXPECT_TRUE(UnscrambleHex(after.record.toLatin1()).contains("TRCFMT=")) << "storage form of a tracer record";
    EXPECT_GT(after.boxA, before.boxA);
    EXPECT_GT(after.boxB, before.boxB);
    EXPECT_EQ(after.mark, u"Rimless 7 (m)"_s);
    // No exact position is expected for the hole; its field must still hold a finite number after
    // the change.
    EXPECT_TRUE(std::isfinite(StrToFloatSafe(after.fields[u"DP1_R_X"_s])));
}

#endif

} // namespace
