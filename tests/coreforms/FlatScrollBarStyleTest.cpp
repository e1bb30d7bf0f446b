/*
 * Compares scroll bars drawn by FlatScrollBarStyle with expected colours, and their reaction to
 * clicks with that of unstyled bars. A table of orientations, values and directions feeds one
 * factory, which builds a bar with or without the style. The drawing tests grab the bar as an
 * image and look at pixels inside the rectangles that the bar's style reports. The click test
 * needs no picture, only the values of two bars clicked at the same point.
 */
#include "FlatScrollBarStyle.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QScrollBar>
#include <QStyleOptionSlider>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// The bar's own style option, as its painting gets it.
class OpenBar : public QScrollBar
{
public:
    using QScrollBar::QScrollBar;
    // initStyleOption is protected in QScrollBar, so a subclass is needed to reach it.
    QStyleOptionSlider option() const
    {
        QStyleOptionSlider option;
        initStyleOption(&option);
        return option;
    }
};

// Asks the bar's current style with the bar's current state, so the rectangle follows value,
// direction and whether the flat style was applied.
QRect partRect(OpenBar &bar, QStyle::SubControl part)
{
    const QStyleOptionSlider option = bar.option();
    return bar.style()->subControlRect(QStyle::CC_ScrollBar, &option, part, &bar);
}

std::unique_ptr<OpenBar> makeBar(Qt::Orientation orientation, int value, Qt::LayoutDirection direction, bool flat)
{
    auto bar = std::make_unique<OpenBar>(orientation);
    bar->setLayoutDirection(direction);
    // The range comes before the value: a new bar ends at 99, and a value of 100 set earlier would
    // be cut down to that.
    bar->setRange(0, 100);
    bar->setPageStep(10);
    bar->setValue(value);
    bar->resize(orientation == Qt::Vertical ? QSize(16, 300) : QSize(300, 16));
    if (flat)
        FlatScrollBarStyle::apply(bar.get());
    return bar;
}

struct BarCase
{
    Qt::Orientation orientation;
    int value;
    Qt::LayoutDirection direction;
};

// Both ends and the middle for each orientation. Right to left is tried on horizontal bars only,
// where it mirrors the positions.
const BarCase kBars[] = {
    { Qt::Vertical, 0, Qt::LeftToRight },
    { Qt::Vertical, 50, Qt::LeftToRight },
    { Qt::Vertical, 100, Qt::LeftToRight },
    { Qt::Horizontal, 0, Qt::LeftToRight },
    { Qt::Horizontal, 50, Qt::LeftToRight },
    { Qt::Horizontal, 100, Qt::LeftToRight },
    { Qt::Horizontal, 20, Qt::RightToLeft },
    { Qt::Horizontal, 100, Qt::RightToLeft },
};

std::string describe(const BarCase &c)
{
    return std::string(c.orientation == Qt::Vertical ? "vertical" : "horizontal") + " at " + std::to_string(c.value)
        + (c.direction == Qt::RightToLeft ? " right to left" : "");
}

} // namespace

// The bar's picture: the groove, the framed slider where the style puts it,
// arrow buttons that show their arrow, and nothing translucent anywhere.
TEST(FlatScrollBarStyle, DrawsGrooveSliderAndArrowsOpaque)
{
    for (const BarCase &c : kBars) {
        SCOPED_TRACE(describe(c));
        const std::unique_ptr<OpenBar> bar = makeBar(c.orientation, c.value, c.direction, true);
        const QImage image = bar->grab().toImage();
        // The expected colours derive from the bar's own palette, so the test does not depend on
        // the colours of the desktop theme.
        const QColor window = bar->palette().color(QPalette::Window);
        const QColor groove = window.darker(106);
        const QColor outline = window.darker(140);
        const QColor button = bar->palette().color(QPalette::Button);

        const QRect slider = partRect(*bar, QStyle::SC_ScrollBarSlider);
        ASSERT_FALSE(slider.isEmpty());
        // Button colour in the middle and outline colour in two opposite corners: the slider has a
        // frame with square corners.
        EXPECT_EQ(image.pixel(slider.center()), button.rgba());
        EXPECT_EQ(image.pixel(slider.topLeft()), outline.rgba());
        EXPECT_EQ(image.pixel(slider.bottomRight()), outline.rgba());
        // the groove shows beside the slider, on the side with room left
        const QRect before = partRect(*bar, QStyle::SC_ScrollBarSubPage);
        const QRect after = partRect(*bar, QStyle::SC_ScrollBarAddPage);
        // The larger page area is the one to look at: at value 20 that is the part after the
        // slider. At either end of the range the groove is not checked.
        const QRect page = before.width() * before.height() > after.width() * after.height() ? before : after;
        if (c.value != 0 && c.value != 100) {
            ASSERT_FALSE(page.isEmpty());
            EXPECT_EQ(image.pixel(page.center()), groove.rgba());
        }
        for (const QStyle::SubControl part : { QStyle::SC_ScrollBarSubLine, QStyle::SC_ScrollBarAddLine }) {
            const QRect rect = partRect(*bar, part);
            ASSERT_FALSE(rect.isEmpty());
            EXPECT_EQ(image.pixel(rect.topLeft()), outline.rgba());
            int arrowPixels = 0;
            // QRect::bottom and right are the last row and column inside the rectangle, so these
            // loops leave out the one-pixel frame. What differs from the button colour in there is
            // the arrow.
            for (int y = rect.top() + 1; y < rect.bottom(); ++y) {
                for (int x = rect.left() + 1; x < rect.right(); ++x)
                    arrowPixels += image.pixel(x, y) != button.rgba();
            }
            EXPECT_GT(arrowPixels, 4) << "the button of part " << part << " shows no arrow";
        }
        // A pixel with alpha below 255 would let whatever lies behind the bar show through.
        bool allOpaque = true;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x)
                allOpaque = allOpaque && qAlpha(image.pixel(x, y)) == 255;
        }
        EXPECT_TRUE(allOpaque);
    }
}

// A bar with nothing to scroll is groove from one arrow button to the other.
TEST(FlatScrollBarStyle, ABarWithNothingToScrollShowsNoSlider)
{
    const std::unique_ptr<OpenBar> bar = makeBar(Qt::Vertical, 0, Qt::LeftToRight, true);
    // Range 0 to 0 leaves nothing to scroll; makeBar has set 0 to 100 before.
    bar->setRange(0, 0);
    const QImage image = bar->grab().toImage();
    const QColor groove = bar->palette().color(QPalette::Window).darker(106);
    const QRect upper = partRect(*bar, QStyle::SC_ScrollBarSubLine);
    const QRect lower = partRect(*bar, QStyle::SC_ScrollBarAddLine);
    int otherPixels = 0;
    // Starts one row below the upper button and ends one row above the lower one, over the full
    // width, so even a line along the edge would be counted.
    for (int y = upper.bottom() + 1; y < lower.top(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            otherPixels += image.pixel(x, y) != groove.rgba();
    }
    EXPECT_EQ(otherPixels, 0);
}

// Only the picture changes: a click anywhere on the bar moves it as far as
// the same click on a bar of the application's style.
TEST(FlatScrollBarStyle, ClicksMoveTheBarAsTheApplicationStyleDoes)
{
    for (const BarCase &c : kBars) {
        SCOPED_TRACE(describe(c));
        const int length = 300;
        // Clicks at 2, 9, 16 and so on up to 296, which covers both arrow buttons, the groove and
        // the slider.
        for (int along = 2; along < length; along += 7) {
            // New bars for each click, since a click changes the value and the next one would
            // start from somewhere else.
            const std::unique_ptr<OpenBar> flat = makeBar(c.orientation, c.value, c.direction, true);
            const std::unique_ptr<OpenBar> plain = makeBar(c.orientation, c.value, c.direction, false);
            // 8 is the middle of the bar's 16 pixel thickness.
            const QPoint point = c.orientation == Qt::Vertical ? QPoint(8, along) : QPoint(along, 8);
            QTest::mouseClick(flat.get(), Qt::LeftButton, {}, point);
            QTest::mouseClick(plain.get(), Qt::LeftButton, {}, point);
            EXPECT_EQ(flat->value(), plain->value()) << "a click at " << along;
        }
    }
}
