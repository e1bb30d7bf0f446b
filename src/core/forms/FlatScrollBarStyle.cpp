/*
 * Draws scroll bars with opaque fills and hands every other complex control to the base style. One
 * style object serves all bars, so it keeps no state of a bar: colours, pressed part and direction
 * come from the style option at each paint. The rectangles of the parts are asked from the proxy,
 * which keeps the drawing in line with the hit areas.
 */
#include "FlatScrollBarStyle.h"

#include <QApplication>
#include <QPainter>
#include <QPointer>
#include <QScrollBar>
#include <QStyleOptionSlider>

namespace {

// Palette colours may carry transparency; full alpha keeps the fills free of blending.
QColor opaque(QColor colour)
{
    colour.setAlpha(255);
    return colour;
}

// A rectangle with a one-pixel frame, both filled without blending.
void fillFramed(QPainter *painter, const QRect &rect, const QColor &fill, const QColor &frame)
{
    if (rect.isEmpty())
        return;
    // The frame colour fills the whole rectangle and the inner fill then covers all but its edge:
    // a 10 by 10 part keeps an 8 by 8 inside.
    painter->fillRect(rect, frame);
    painter->fillRect(rect.adjusted(1, 1, -1, -1), fill);
}

} // namespace

void FlatScrollBarStyle::apply(QScrollBar *bar)
{
    // setStyle does not take ownership, so the application object is made the parent. The QPointer
    // turns null when the style is deleted with it, and a later call then makes a new one.
    static QPointer<FlatScrollBarStyle> shared;
    if (!shared) {
        shared = new FlatScrollBarStyle;
        shared->setParent(QCoreApplication::instance());
    }
    bar->setStyle(shared);
}

void FlatScrollBarStyle::drawComplexControl(
    ComplexControl control, const QStyleOptionComplex *option, QPainter *painter, const QWidget *widget) const
{
    const auto *bar = qstyleoption_cast<const QStyleOptionSlider *>(option);
    if (control != CC_ScrollBar || !bar) {
        QProxyStyle::drawComplexControl(control, option, painter, widget);
        return;
    }
    const QPalette &palette = bar->palette;
    const bool enabled = bar->state & State_Enabled;
    const QColor window = opaque(palette.color(QPalette::Window));
    const QColor outline = window.darker(140);
    const QColor button = opaque(palette.color(QPalette::Button));
    // the part under the mouse lightens, the pressed one darkens
    const auto partColour = [&](SubControl part) {
        if (!enabled || !(bar->activeSubControls & part))
            return button;
        // Tested before the mouse state, because a pressed part is normally under the mouse as
        // well and must show as pressed.
        if (bar->state & State_Sunken)
            return button.darker(115);
        return bar->state & State_MouseOver ? button.lighter(104) : button;
    };

    painter->fillRect(bar->rect, window.darker(106));

    const bool horizontal = bar->orientation == Qt::Horizontal;
    const bool rightToLeft = bar->direction == Qt::RightToLeft;
    // In a right-to-left layout the two buttons of a horizontal bar change sides, so their arrows
    // are swapped to keep pointing outwards.
    const std::pair<SubControl, PrimitiveElement> arrows[] = {
        { SC_ScrollBarSubLine,
            horizontal ? (rightToLeft ? PE_IndicatorArrowRight : PE_IndicatorArrowLeft) : PE_IndicatorArrowUp },
        { SC_ScrollBarAddLine,
            horizontal ? (rightToLeft ? PE_IndicatorArrowLeft : PE_IndicatorArrowRight) : PE_IndicatorArrowDown },
    };
    for (const auto &[part, arrow] : arrows) {
        if (!(bar->subControls & part))
            continue;
        const QRect rect = proxy()->subControlRect(CC_ScrollBar, bar, part, widget);
        fillFramed(painter, rect, partColour(part), outline);
        QStyleOption arrowOption = *bar;
        // Two pixels in on each side leave the frame and one pixel of the button's fill free: a 16
        // by 16 button gets a 12 by 12 arrow.
        arrowOption.rect = rect.adjusted(2, 2, -2, -2);
        proxy()->drawPrimitive(arrow, &arrowOption, painter, widget);
    }
    // a bar with nothing to scroll shows no slider
    if ((bar->subControls & SC_ScrollBarSlider) && bar->minimum < bar->maximum) {
        const QRect slider = proxy()->subControlRect(CC_ScrollBar, bar, SC_ScrollBarSlider, widget);
        fillFramed(painter, slider, partColour(SC_ScrollBarSlider), outline);
    }
}
