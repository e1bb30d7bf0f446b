#include "FramePaintBox.h"

#include "FramePage.h"

#include <QPainter>
#include <QResizeEvent>

FramePaintBox::FramePaintBox(FramePage &page, QWidget *parent)
    : QWidget(parent)
    , m_page(page)
{
    setMinimumSize(320, 240);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    setAttribute(Qt::WA_OpaquePaintEvent);
    m_page.setDrawnObserver([this] { update(); });
}

FramePaintBox::~FramePaintBox()
{
    m_page.setDrawnObserver({});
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
