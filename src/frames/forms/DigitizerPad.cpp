/*
 * Keeps an image as large as the widget, copies it to the screen on paint and passes mouse and
 * resize events to callbacks that may be unset.
 */
#include "DigitizerPad.h"

#include <QMouseEvent>
#include <QPainter>

DigitizerPad::DigitizerPad(QWidget *parent)
    : QWidget(parent)
{
    // Qt then no longer erases the background, so paintEvent has to cover the whole widget.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setCursor(Qt::CrossCursor);
    clearPicture();
}

void DigitizerPad::clearPicture()
{
    if (m_picture.size() != size())
        m_picture = QImage(size().expandedTo(QSize(1, 1)), QImage::Format_RGB32);
    m_picture.fill(Qt::white);
    update();
}

void DigitizerPad::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && onPress)
        onPress(event->position().toPoint());
}

void DigitizerPad::mouseMoveEvent(QMouseEvent *event)
{
    if (onMove)
        onMove(event->position().toPoint());
}

void DigitizerPad::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && onRelease)
        onRelease();
}

void DigitizerPad::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    painter.drawImage(0, 0, m_picture);
}

void DigitizerPad::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The picture is blank at the new size before onResize lets the owner redraw.
    clearPicture();
    if (onResize)
        onResize();
}
