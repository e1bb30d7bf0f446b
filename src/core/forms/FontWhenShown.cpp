#include "FontWhenShown.h"

#include <QEvent>
#include <QFont>
#include <QWidget>

namespace {

// The first show, not the first polish: Qt polishes every new widget on the
// event loop's next pass (a form made at start with all its children), long
// before the operator opens it.
class FontOnShow : public QObject
{
public:
    FontOnShow(QWidget *widget, const QFont &font)
        : QObject(widget)
        , m_font(font)
    {
        widget->installEventFilter(this);
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show && watched == parent()) {
            watched->removeEventFilter(this);
            static_cast<QWidget *>(watched)->setFont(m_font);
            deleteLater();
        }
        return false;
    }

private:
    QFont m_font;
};

} // namespace

void SetFontWhenShown(QWidget *widget, const QFont &font)
{
    if (widget->isVisible())
        widget->setFont(font);
    else
        new FontOnShow(widget, font);
}
