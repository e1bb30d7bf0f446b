#include "FramePaintBox.h"

#include "FramePage.h"

#include <QPainter>
#include <QPointer>
#include <QResizeEvent>

FramePaintBox::FramePaintBox(FramePage &page, QWidget *parent)
    : QWidget(parent)
    , m_page(page)
{
    setMinimumSize(320, 240);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    setAttribute(Qt::WA_OpaquePaintEvent);
    // the page may outlive the box and the box the page (the window's
    // widgets go after its order entry): the box is asked by a guarded pointer
    m_page.setDrawnObserver([box = QPointer<FramePaintBox>(this)] {
        if (box)
            box->update();
    });
}

void FramePaintBox::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    painter.drawImage(0, 0, m_page.drawing());
}

void FramePaintBox::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_page.setDrawingSize(event->size());
}
