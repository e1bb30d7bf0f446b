/*
 * Caps the width a caption asks for and paints it shortened when the room it gets is smaller than
 * its text. Through the capped size hints the layout may make the label narrower than the text;
 * painting then measures the text against the present width and either leaves the work to QLabel
 * or draws the cut text itself.
 */
#include "ElidingLabel.h"

#include <QPainter>

namespace {

// The widest a caption asks for: room for some thirty average characters.
constexpr int kCharacters = 30;

} // namespace

ElidingLabel::ElidingLabel(const QString &text, QWidget *parent)
    : QLabel(text, parent)
{
}

int ElidingLabel::widest() const
{
    return fontMetrics().averageCharWidth() * kCharacters;
}

QSize ElidingLabel::minimumSizeHint() const
{
    QSize size = QLabel::minimumSizeHint();
    if (!wordWrap() && !text().contains(u'\n'))
        size.setWidth(qMin(size.width(), widest()));
    return size;
}

QSize ElidingLabel::sizeHint() const
{
    QSize size = QLabel::sizeHint();
    if (!wordWrap() && !text().contains(u'\n'))
        size.setWidth(qMin(size.width(), widest()));
    return size;
}

bool ElidingLabel::isElided() const
{
    // The margin is taken off on both sides: a contents width of 100 with a margin of 4 leaves 92
    // for the text.
    const int room = contentsRect().width() - 2 * margin();
    return textFormat() != Qt::RichText && !text().contains(u'\n')
           && fontMetrics().horizontalAdvance(text()) > room;
}

void ElidingLabel::paintEvent(QPaintEvent *event)
{
    const bool elided = isElided();
    // the whole text as tool tip while it is cut; a hint of its own stays
    if (elided && toolTip().isEmpty())
        setToolTip(text());
    else if (!elided && toolTip() == text())
        setToolTip(QString());
    if (!elided) {
        QLabel::paintEvent(event);
        return;
    }
    QPainter painter(this);
    const QRect room = contentsRect().adjusted(margin(), margin(), -margin(), -margin());
    const QString shown = fontMetrics().elidedText(text(), Qt::ElideRight, room.width());
    // QLabel's own painting is bypassed here, so the colour of a disabled label has to be picked
    // by hand.
    painter.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, foregroundRole()));
    painter.drawText(room, int(alignment()), shown);
}
