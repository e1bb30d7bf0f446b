#include "ControlBinder.h"
#include "ControlNames.h"
#include "FormInventory.h"
#include "FrameTestShapes.h"
#include "FramePage.h"
#include "GuiTestSupport.h"
#include "Helpers.h"
#include "NewOrder.h"
#include "OrderEntryHarness.h"
#include "TEingabemaske.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// The real window on its tracing page with a drilled frame: a round shape,
// box 50 x 40 with an 18 mm bridge, point 1 of each lens at (5, 5) with a
// diameter of 2.2, point 2 as a slot.
class DrilledFrameForm
{
public:
    explicit DrilledFrameForm(bool flipsides = false)
        : form(h.makeContext())
        , entry(form.entry())
        , c(entry.controls())
    {
        entry.newOrder().prepare(false, false);
        form.resize(1200, 1000);
        form.show();
        entry.state().Flipsides = flipsides;
        entry.state().CurrentOmaRecord = CircleRecordStorage(22);
        c.setText(u"Edit1"_s, u" 50.00"_s);
        c.setText(u"Edit2"_s, u" 40.00"_s);
        c.setText(u"Edit3"_s, u" 18.00"_s);
        for (const QString &f : {u"FRPD_R"_s, u"FRPD_L"_s, u"FRH_R"_s, u"FRH_L"_s})
            c.setText(f, u"25"_s);
        c.setText(u"FrameMaterial"_s, h.tr(u"INPUT_CB0101"_s));
        c.operatorEvent(ControlStore::Event::Change, u"FrameMaterial"_s);
        for (const QString &s : {u"R"_s, u"L"_s}) {
            c.setText(u"DP1_"_s + s + u"_X"_s, u"5.0"_s);
            c.setText(u"DP1_"_s + s + u"_Y"_s, u"5.0"_s);
            c.setText(u"DP1_"_s + s + u"_DM"_s, u"2.2"_s);
            c.setChecked(u"F"_s + s + u"2"_s, true);
            c.setText(u"DP2_"_s + s + u"_X"_s, u"-12.0"_s);
            c.setText(u"DP2_"_s + s + u"_DM"_s, u"2.0"_s);
            c.setText(u"DP2_"_s + s + u"_X1"_s, u"-16.0"_s);
            c.setText(u"DP2_"_s + s + u"_Y1"_s, u"-2.0"_s);
        }
        for (const QString &b : {u"BohrAssiR"_s, u"BohrAssiL"_s})
            c.setText(b, h.tr(u"INPUT_BT15"_s));
        c.setActivePage(FormInventory::Pager, FormInventory::PGTracing);
        box = form.control(u"PaintBox1"_s);
    }
    bool shown()
    {
        if (!box || !waitShownOnScreen(&form))
            return false;
        QApplication::setActiveWindow(&form);
        form.activateWindow();
        return QTest::qWaitFor([&] { return box->isVisible() && entry.framePage().drawingSize() == box->size(); },
                               waitCeilingMs());
    }
    void click(const QString &name)
    {
        auto *button = qobject_cast<QAbstractButton *>(form.control(name));
        ASSERT_TRUE(button) << name.toStdString();
        QTest::mouseClick(button, Qt::LeftButton);
    }
    bool markShown(const QString &name)
    {
        auto *mark = qobject_cast<QAbstractButton *>(form.control(name));
        return mark && mark->isChecked();
    }
    QString edit(const QString &name)
    {
        auto *line = qobject_cast<QLineEdit *>(form.control(name));
        return line ? line->text() : u"<none>"_s;
    }

    OrderEntryHarness h;
    TEingabemaske form;
    OrderEntry &entry;
    ControlStore &c;
    QWidget *box = nullptr;
};

} // namespace

// The assistant pressed on the real window walks through its points, each
// click on the drawing placing the point waited for; back to idle after
// point 5. The buttons trade lenses with swapped sides.
TEST(FramePageForm, DrillAssistantByClicks)
{
    for (const bool flipsides : {false, true}) {
        SCOPED_TRACE(flipsides ? "swapped sides" : "sides as they are");
        DrilledFrameForm f(flipsides);
        ASSERT_TRUE(f.shown());
        const QString own = flipsides ? u"MarkL"_s : u"MarkR"_s;
        const QString lens = flipsides ? u"L"_s : u"R"_s;
        auto *button = qobject_cast<QAbstractButton *>(f.form.control(u"BohrAssiR"_s));
        ASSERT_TRUE(button);
        const QString waiting = f.h.tr(u"INPUT_BT16"_s);
        // the right half at the zoom of 46 / 12 pixels per mm: its lens's
        // box centre 34 mm right of the middle
        const double s = 46.0 / 12;
        const QPoint middle(f.box->width() / 2, f.box->height() / 2);
        for (int point = 1; point <= 5; ++point) {
            f.click(u"BohrAssiR"_s);
            EXPECT_EQ(button->text(), waiting + u' ' + QString::number(point));
            EXPECT_TRUE(f.markShown(own + QString::number(point)));
            EXPECT_EQ(f.box->cursor().shape(), Qt::CrossCursor);
            // the click places the point: 3 mm right of the box centre (x
            // mirrored for the left lens drawn in the right half), point mm up
            const QPoint offset(int(std::lround((34 + 3) * s)), -int(std::lround(point * s)));
            QTest::mouseClick(f.box, Qt::LeftButton, {}, middle + offset);
            // on the tenth of a millimetre the pixel lands on
            const double x = std::nearbyint((offset.x() / s - 34) * 10) / 10, y = std::nearbyint(-offset.y() / s * 10) / 10;
            EXPECT_EQ(f.edit(u"DP%1_%2_X"_s.arg(point).arg(lens)).toStdString(),
                      FloatToStrFixed(flipsides ? -x : x, 5, 2).toStdString());
            EXPECT_EQ(f.edit(u"DP%1_%2_Y"_s.arg(point).arg(lens)).toStdString(), FloatToStrFixed(y, 5, 2).toStdString());
            EXPECT_EQ(button->text(), waiting + u' ' + QString::number(point)) << "placing keeps the caption";
        }
        const QString suffix = qEnvironmentVariable("ZK_SCREENSHOT_SUFFIX");
        if (!flipsides) {
            EXPECT_TRUE(
                saveScreenshot(&f.form, artifactPath(u"orderentry-frame-page-marked-holes%1.png"_s.arg(suffix))));
        }
        f.click(u"BohrAssiR"_s);
        EXPECT_EQ(button->text(), f.h.tr(u"INPUT_BT15"_s));
        EXPECT_EQ(f.box->cursor().shape(), Qt::ArrowCursor);
        for (int point = 1; point <= 5; ++point)
            EXPECT_FALSE(f.markShown(own + QString::number(point)));
    }
}

// The step keys on the real window, with the focus in a drill edit (which
// would take the arrows, Home and End itself) and elsewhere; the copy
// buttons; the edits as the redraw leaves them.
TEST(FramePageForm, DrillKeysAndCopyButtons)
{
    DrilledFrameForm f;
    ASSERT_TRUE(f.shown());
    // the marked holes drawn (orange), for the record
    f.c.setChecked(u"MarkR1"_s, true);
    f.c.setChecked(u"MarkL2"_s, true);
    const QString suffix = qEnvironmentVariable("ZK_SCREENSHOT_SUFFIX");
    EXPECT_TRUE(saveScreenshot(&f.form, artifactPath(u"orderentry-frame-page-drill-marks%1.png"_s.arg(suffix))));
    f.c.setChecked(u"MarkL2"_s, false);
    ASSERT_TRUE(f.form.binder().action(u"UpDrill"_s));
    EXPECT_TRUE(f.form.binder().action(u"UpDrill"_s)->isEnabled());

    struct Case
    {
        Qt::Key key;
        const char *focus;
        const char *field;
        const char *after;
    };
    const Case cases[] = {
        {Qt::Key_Up, "DP1_R_X", "DP1_R_Y", " 5.10"},     {Qt::Key_Down, "DP1_R_X", "DP1_R_Y", " 5.00"},
        {Qt::Key_Right, "DP1_R_X", "DP1_R_X", " 5.10"},  {Qt::Key_Left, "DP1_R_Y", "DP1_R_X", " 5.00"},
        {Qt::Key_Home, "DP1_R_DM", "DP1_R_DM", " 2.30"}, {Qt::Key_End, "DP1_R_DM", "DP1_R_DM", " 2.20"},
        {Qt::Key_Up, "Edit1", "DP1_R_Y", " 5.10"},       {Qt::Key_End, "BohrAssiR", "DP1_R_DM", " 2.10"},
    };
    for (const Case &tc : cases) {
        SCOPED_TRACE(std::string(tc.focus) + " " + tc.field);
        QWidget *focus = f.form.control(QString::fromLatin1(tc.focus));
        ASSERT_TRUE(focus);
        focus->setFocus();
        ASSERT_TRUE(QTest::qWaitFor([&] { return focus->hasFocus(); }, waitCeilingMs()));
        const int runs = f.entry.framePage().runs();
        QTest::keyClick(focus, tc.key);
        EXPECT_EQ(f.entry.framePage().runs(), runs + 1);
        EXPECT_EQ(f.edit(QString::fromLatin1(tc.field)), QString::fromLatin1(tc.after));
        EXPECT_EQ(f.c.text(QString::fromLatin1(tc.field)), QString::fromLatin1(tc.after));
    }

    // no mark: the keys are the edit's own again
    f.c.setChecked(u"MarkR1"_s, false);
    EXPECT_FALSE(f.form.binder().action(u"RightDrill"_s)->isEnabled());
    auto *x = qobject_cast<QLineEdit *>(f.form.control(u"DP1_R_X"_s));
    ASSERT_TRUE(x);
    x->setFocus();
    x->setCursorPosition(0);
    QTest::keyClick(x, Qt::Key_End);
    EXPECT_EQ(x->cursorPosition(), x->text().size());
    EXPECT_EQ(x->text(), u" 5.00"_s);

    // copy right to left, then back
    f.c.setText(u"DP1_R_X"_s, u"12.5"_s);
    f.c.setChecked(u"FR2"_s, false);
    f.click(u"CopyLeft"_s);
    EXPECT_EQ(f.edit(u"DP1_L_X"_s), u"-12.50"_s);
    EXPECT_EQ(f.edit(u"DP1_L_DM"_s), u" 2.10"_s);
    EXPECT_FALSE(f.c.checked(u"FL2"_s));
    EXPECT_FALSE(f.form.control(u"DP2_L_X1"_s)->isVisible());
    f.c.setText(u"DP3_L_X"_s, u"-1.5"_s);
    f.click(u"CopyRight"_s);
    EXPECT_EQ(f.edit(u"DP3_R_X"_s), u" 1.50"_s);
    EXPECT_EQ(f.edit(u"DP1_R_X"_s), u"12.50"_s);
}

// The edging choices made in the real lists: each choice runs the chain
// below it; the facet value shows with its unit beside it.
TEST(FramePageForm, EdgingChoicesInTheLists)
{
    DrilledFrameForm f;
    f.h.setIni(u"MAIN"_s, u"ENABLEFACETVALUE"_s, u"1"_s);
    f.c.setText(u"FrameMaterial"_s, f.h.tr(u"INPUT_CB0102"_s));
    f.c.operatorEvent(ControlStore::Event::Change, u"FrameMaterial"_s);
    ASSERT_TRUE(f.shown());
    const auto choose = [&](const QString &list, const QString &key) {
        auto *combo = qobject_cast<QComboBox *>(f.form.control(list));
        ASSERT_TRUE(combo) << list.toStdString();
        const int index = combo->findText(f.h.tr(key));
        ASSERT_GE(index, 0) << key.toStdString();
        combo->setCurrentIndex(index);
        // the operator's choice: the list's activation
        emit combo->activated(index);
    };
    choose(u"BevelType"_s, u"INPUT_CB0401"_s);
    EXPECT_EQ(f.c.items(u"EdgingPosType"_s), (QStringList{f.h.tr(u"INPUT_CB0501"_s), f.h.tr(u"INPUT_CB0502"_s)}));
    choose(u"EdgingPosType"_s, u"INPUT_CB0502"_s);
    EXPECT_EQ(f.c.text(u"EdgingPosTypeValue"_s), f.h.tr(u"INPUT_CB0605"_s));
    EXPECT_TRUE(f.form.control(u"EdgingPosTypeValue"_s)->isEnabled());
    choose(u"EdgingPosTypeValue"_s, u"INPUT_CB0601"_s);
    QWidget *facet = f.form.control(u"EdgingPosTypeValueValue"_s);
    QWidget *unit = f.form.control(u"Label219"_s);
    ASSERT_TRUE(facet && unit);
    EXPECT_TRUE(facet->isVisible());
    EXPECT_TRUE(unit->isVisible());
    EXPECT_EQ(f.edit(u"EdgingPosTypeValueValue"_s), u"1.0"_s);
    // the unit right beside the value, on its row
    EXPECT_GT(unit->mapTo(&f.form, QPoint()).x(), facet->mapTo(&f.form, QPoint()).x() + facet->width() - 1);
    EXPECT_NEAR(unit->mapTo(&f.form, QPoint()).y() + unit->height() / 2,
                facet->mapTo(&f.form, QPoint()).y() + facet->height() / 2, 4);
    const QString suffix = qEnvironmentVariable("ZK_SCREENSHOT_SUFFIX");
    EXPECT_TRUE(saveScreenshot(&f.form, artifactPath(u"orderentry-frame-page-facet-value%1.png"_s.arg(suffix))));
    choose(u"EdgingPosType"_s, u"INPUT_CB0501"_s);
    EXPECT_FALSE(f.form.control(u"EdgingPosTypeValue"_s)->isEnabled());
    EXPECT_FALSE(facet->isVisible());
    EXPECT_FALSE(unit->isVisible());
}
