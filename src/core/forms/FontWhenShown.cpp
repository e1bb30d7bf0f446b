#include "FontWhenShown.h"

#include <QEvent>
#include <QFont>
#include <QWidget>

namespace {

class FontOnPolish : public QObject
{
public:
    FontOnPolish(QWidget *widget, const QFont &font)
        : QObject(widget)
        , m_font(font)
    {
        widget->installEventFilter(this);
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Polish && watched == parent()) {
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
    if (widget->testAttribute(Qt::WA_WState_Polished))
        widget->setFont(font);
    else
        new FontOnPolish(widget, font);
}
