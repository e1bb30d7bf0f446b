#include "FormInventory.h"
#include "FrameTestShapes.h"
#include "FramePage.h"
#include "GuiTestSupport.h"
#include "NewOrder.h"
#include "OrderEntryHarness.h"
#include "TEingabemaske.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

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
