/*
 * Turns Qt's widget events into the form's own events, each passed through raise() to the one
 * installed handler; without a handler they are dropped. Painting goes in layers: the form's
 * colour, then the derived form's paintContent(), then the Paint event. A key press makes a round
 * trip, since the handler can change or suppress the character before it is stored.
 */
#include "ActiveForm.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

ActiveForm::ActiveForm(QWidget *parent) : QWidget(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_Hover);
}

ActiveForm::~ActiveForm()
{
    // The derived form's part is already destroyed at this point, so a handler can rely on
    // ActiveForm's own members only.
    raise(Event::Destroy);
}

void ActiveForm::raise(Event event, std::int16_t *key)
{
    if (m_handler)
        m_handler(event, key);
}

void ActiveForm::setCaption(const QString &caption)
{
    m_caption = caption;
    setWindowTitle(caption);
}

void ActiveForm::setColor(com::OleColor color)
{
    m_color = color;
    update();
}

// With the top bit set the low byte picks a palette role: 0x8000000F has low byte 15, takes the
// default branch and gives the Button colour. Otherwise red is the lowest byte: 0x00FF8000 gives
// red 0, green 128, blue 255.
QColor ActiveForm::toQColor(com::OleColor color, const QPalette &palette)
{
    const auto c = static_cast<std::uint32_t>(color);
    if (c & 0x80000000u) {
        switch (c & 0xFF) {
        case 5: // window
            return palette.color(QPalette::Base);
        case 8: // window text
            return palette.color(QPalette::Text);
        case 13: // highlight
            return palette.color(QPalette::Highlight);
        case 14:
            return palette.color(QPalette::HighlightedText);
        case 18: // button text
            return palette.color(QPalette::ButtonText);
        default: // button face and the rest
            return palette.color(QPalette::Button);
        }
    }
    return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
}

void ActiveForm::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), toQColor(m_color, palette()));
    paintContent(painter);
    // Ended before the event goes out, as Qt allows one active painter on a widget at a time.
    painter.end();
    raise(Event::Paint);
}

void ActiveForm::mouseReleaseEvent(QMouseEvent *event)
{
    // A release outside the form is no click. Qt sends a release after each press of a double
    // click, so the handler sees Click, DblClick, Click.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        raise(Event::Click);
    QWidget::mouseReleaseEvent(event);
}

void ActiveForm::mouseDoubleClickEvent(QMouseEvent *event)
{
    raise(Event::DblClick);
    QWidget::mouseDoubleClickEvent(event);
}

void ActiveForm::keyPressEvent(QKeyEvent *event)
{
    const QString text = event->text();
    if (text.isEmpty()) {
        QWidget::keyPressEvent(event);
        return;
    }
    std::int16_t key = static_cast<std::int16_t>(text.at(0).unicode());
    raise(Event::KeyPress, &key);
    if (key != 0)
        m_typed += QChar(static_cast<char16_t>(static_cast<std::uint16_t>(key)));
}

void ActiveForm::enterEvent(QEnterEvent *event)
{
    // Set before the event, so a handler that asks mouseInClient() already gets the new state.
    m_mouseInClient = true;
    raise(Event::MouseEnter);
    QWidget::enterEvent(event);
}

void ActiveForm::leaveEvent(QEvent *event)
{
    m_mouseInClient = false;
    raise(Event::MouseLeave);
    QWidget::leaveEvent(event);
}

void ActiveForm::focusInEvent(QFocusEvent *event)
{
    raise(Event::Activate);
    QWidget::focusInEvent(event);
}

void ActiveForm::focusOutEvent(QFocusEvent *event)
{
    raise(Event::Deactivate);
    QWidget::focusOutEvent(event);
}
