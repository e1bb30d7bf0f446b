#pragma once

#include <QProxyStyle>

class QScrollBar;

// Scroll bars drawn from opaque rectangles alone: the groove, the two arrow
// buttons and the slider, framed in the window colour's outline. Size, hit
// areas and arrows stay those of the application's style.
//
// Fusion draws a scroll bar with translucent lines and gradients as long as
// the bar. Qt's raster engine cuts each such fill of more than about a
// hundred lines into pieces for its thread pool and waits for them, which on
// a window's first paint starts the pool's threads and on every later paint
// (each scroll step of the order list) costs more in waking them than the
// fill itself. Opaque rectangles are filled directly.
class FlatScrollBarStyle : public QProxyStyle
{
public:
    // Gives the bar the style shared by all bars, made on first use and kept
    // by the application object.
    static void apply(QScrollBar *bar);

    void drawComplexControl(ComplexControl control, const QStyleOptionComplex *option, QPainter *painter,
        const QWidget *widget = nullptr) const override;
};
