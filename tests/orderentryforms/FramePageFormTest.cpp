#include "ControlNames.h"
#include "FormInventory.h"
#include "FrameTestShapes.h"
#include "FramePage.h"
#include "GuiTestSupport.h"
#include "NewOrder.h"
#include "OrderEntryHarness.h"
#include "TEingabemaske.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QSlider>
#include <QTest>

#include <vector>

using namespace Qt::StringLiterals;

namespace {

// How wide the pixels of the colour spread.
int widthOf(const QImage &image, QRgb colour)
{
    int left = image.width(), right = -1;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) == colour) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
    return right - left;
}

} // namespace

// The frame page of the real window: the paint box shows the drawing of the
// recalculation at the paint box's own size; painting again recalculates
// nothing; the zoom bar redraws.
TEST(FramePageForm, ThePaintBoxShowsTheFrameAtItsSize)
{
    OrderEntryHarness h;
    TEingabemaske form(h.makeContext());
    OrderEntry &entry = form.entry();
    ControlStore &c = entry.controls();
    entry.newOrder().prepare(false, false);
    form.show(); // shown: the new order's reset has run
    entry.state().CurrentOmaRecord = CircleRecordStorage(22, 400, "FCRV=4.50;4.25\r");
    c.setText(u"Edit1"_s, u" 50.00"_s);
    c.setText(u"Edit2"_s, u" 40.00"_s);
    c.setText(u"Edit3"_s, u" 18.00"_s);
    for (const QString &f : {u"FRPD_R"_s, u"FRPD_L"_s})
        c.setText(f, u"31"_s);
    for (const QString &f : {u"FRH_R"_s, u"FRH_L"_s})
        c.setText(f, u"22"_s);
    c.setText(u"RGlasC"_s, u"100001"_s);
    c.setText(u"LGlasC"_s, u"100001"_s);
    c.setText(u"RDurchm"_s, u"70"_s);
    entry.state().RDMManually = true;

    c.setActivePage(FormInventory::Pager, FormInventory::PGTracing);
    QWidget *box = form.control(u"PaintBox1"_s);
    ASSERT_TRUE(box);
    ASSERT_TRUE(waitShownOnScreen(&form));
    ASSERT_TRUE(QTest::qWaitFor([&] { return box->isVisible() && entry.framePage().drawingSize() == box->size(); },
                                waitCeilingMs()));
    entry.frame().Rechnen();
    QApplication::processEvents();

    // 22 mm around the box centre at 34 mm, the blank's centre 3 mm toward
    // the bridge and 2 mm up: 2 * (22 + sqrt(13))
    EXPECT_EQ(c.text(u"DM_R"_s), u" 51.21"_s);
    EXPECT_EQ(c.text(u"LBKurveR"_s), u"  4.50"_s);
    EXPECT_EQ(c.text(u"RDurchm"_s), u"70"_s);

    const QImage shown = box->grab().toImage().convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(shown.size(), entry.framePage().drawing().size() * box->devicePixelRatioF());
    EXPECT_GT(PixelsOfColour(shown, qRgb(0, 255, 0)), 200) << "both outlines";
    EXPECT_GT(PixelsOfColour(shown, qRgb(192, 192, 192)), 50) << "the ordered 70 mm";
    const QString suffix = qEnvironmentVariable("ZK_SCREENSHOT_SUFFIX");
    EXPECT_TRUE(saveScreenshot(&form, artifactPath(u"orderentry-frame-page%1.png"_s.arg(suffix))));

    // painting shows the image only
    const int runs = entry.framePage().runs();
    box->repaint();
    QApplication::processEvents();
    EXPECT_EQ(entry.framePage().runs(), runs);

    // the zoom bar, as the operator drags it: 1, then 2 pixels per millimetre
    auto *slider = qobject_cast<QSlider *>(form.control(u"TrackBar1"_s));
    ASSERT_TRUE(slider);
    EXPECT_EQ(slider->value(), 46);
    const auto drag = [slider](int position) {
        slider->setSliderDown(true);
        slider->setSliderPosition(position);
        slider->setSliderDown(false);
        QApplication::processEvents();
    };
    drag(12);
    EXPECT_DOUBLE_EQ(entry.state().ShapeZoom, 1.0);
    const int narrow = widthOf(entry.framePage().drawing(), qRgb(0, 255, 0));
    drag(24);
    EXPECT_DOUBLE_EQ(entry.state().ShapeZoom, 2.0);
    // both outlines across: 2 * (34 + 22) mm
    EXPECT_NEAR(narrow, 112, 2);
    EXPECT_NEAR(widthOf(entry.framePage().drawing(), qRgb(0, 255, 0)), 224, 2);
    form.hide();
}

// A drilled frame on the real window: the drill rows show, the holes and
// the marked hole are drawn, and a click on a hole in the paint box selects
// it as the mark box shows.
TEST(FramePageForm, DrilledFrameWithHolesAndAClickOnOne)
{
    OrderEntryHarness h;
    TEingabemaske form(h.makeContext());
    OrderEntry &entry = form.entry();
    ControlStore &c = entry.controls();
    entry.newOrder().prepare(false, false);
    form.resize(1200, 1000);
    form.show();
    entry.state().CurrentOmaRecord = CircleRecordStorage(22);
    c.setText(u"Edit1"_s, u" 50.00"_s);
    c.setText(u"Edit2"_s, u" 40.00"_s);
    c.setText(u"Edit3"_s, u" 18.00"_s);
    for (const QString &f : {u"FRPD_R"_s, u"FRPD_L"_s, u"FRH_R"_s, u"FRH_L"_s})
        c.setText(f, u"25"_s);
    c.setText(u"FrameMaterial"_s, h.tr(u"INPUT_CB0101"_s));
    c.operatorEvent(ControlStore::Event::Change, u"FrameMaterial"_s);
    ASSERT_TRUE(c.visible(u"GBDrilledOptions"_s));
    ASSERT_TRUE(c.enabled(u"DP1_R_X"_s));
    for (Side side : {Side::R, Side::L}) {
        const QString s = sideLetter(side);
        const QString sign = side == Side::R ? QString() : u"-"_s;
        c.setText(u"DP1_"_s + s + u"_X"_s, sign + u"-20.0"_s);
        c.setText(u"DP1_"_s + s + u"_Y"_s, u"5.0"_s);
        c.setText(u"DP1_"_s + s + u"_DM"_s, u"2.2"_s);
        c.setChecked(u"F"_s + s + u"2"_s, true);
        c.setText(u"DP2_"_s + s + u"_X"_s, sign + u"8.0"_s);
        c.setText(u"DP2_"_s + s + u"_DM"_s, u"2.0"_s);
        c.setText(u"DP2_"_s + s + u"_X1"_s, sign + u"12.0"_s);
        c.setText(u"DP2_"_s + s + u"_Y1"_s, u"-2.0"_s);
    }
    c.setText(u"BohrAssiR"_s, h.tr(u"INPUT_BT15"_s));
    c.setChecked(u"MarkL2"_s, true);

    c.setActivePage(FormInventory::Pager, FormInventory::PGTracing);
    QWidget *box = form.control(u"PaintBox1"_s);
    ASSERT_TRUE(box);
    ASSERT_TRUE(waitShownOnScreen(&form));
    ASSERT_TRUE(QTest::qWaitFor([&] { return box->isVisible() && entry.framePage().drawingSize() == box->size(); },
                                waitCeilingMs()));
    entry.frame().Rechnen();
    QApplication::processEvents();
    const QImage drawn = entry.framePage().drawing();
    EXPECT_GT(PixelsOfColour(drawn, qRgb(0, 0, 255)), 10) << "the round holes";
    EXPECT_GT(PixelsOfColour(drawn, qRgb(255, 0, 0)), 10) << "the right slot";
    EXPECT_GT(PixelsOfColour(drawn, qRgb(255, 128, 0)), 10) << "the marked left slot";
    QWidget *slotEnd = form.control(u"DP2_R_X1"_s);
    ASSERT_TRUE(slotEnd);
    EXPECT_TRUE(slotEnd->isVisible());
    EXPECT_FALSE(form.control(u"DP3_R_X1"_s)->isVisible()) << "no slot, no end point";
    const QString suffix = qEnvironmentVariable("ZK_SCREENSHOT_SUFFIX");
    EXPECT_TRUE(saveScreenshot(&form, artifactPath(u"orderentry-frame-page-drilled%1.png"_s.arg(suffix))));

    // the right hole 1: 14 mm right of the middle of the right half's
    // 34 mm, 5 mm up, at the zoom of 46 / 12 pixels per mm
    const double s = 46.0 / 12;
    const QPoint middle(box->width() / 2, box->height() / 2);
    const QPoint hole = middle + QPoint(int(std::lround(14 * s)), -int(std::lround(5 * s)));
    auto *mark = qobject_cast<QAbstractButton *>(form.control(u"MarkR1"_s));
    ASSERT_TRUE(mark);
    EXPECT_FALSE(mark->isChecked());
    QTest::mouseClick(box, Qt::LeftButton, {}, hole);
    EXPECT_TRUE(c.checked(u"MarkR1"_s));
    EXPECT_TRUE(mark->isChecked());
    EXPECT_GT(PixelsOfColour(entry.framePage().drawing(), qRgb(255, 128, 0)), PixelsOfColour(drawn, qRgb(255, 128, 0)))
        << "the selected hole turns orange";
    form.hide();
}
