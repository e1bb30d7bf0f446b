#include "WhenPainted.h"

#include <QEvent>
#include <QTimer>
#include <QWidget>

namespace {

class AfterPaint : public QObject
{
public:
    AfterPaint(QWidget *widget, std::function<void()> run)
        : QObject(widget)
        , m_run(std::move(run))
    {
        widget->installEventFilter(this);
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && watched == parent()) {
            watched->removeEventFilter(this);
            // the filter sees the paint before the widget draws it; the
            // function runs once the drawing is done and on the screen
            QTimer::singleShot(0, this, [this] {
                const std::function<void()> run = std::move(m_run);
                deleteLater();
                run();
            });
        }
        return false;
    }

private:
    std::function<void()> m_run;
};

} // namespace

void RunWhenPainted(QWidget *widget, std::function<void()> run)
{
    new AfterPaint(widget, std::move(run));
}
