/*
 * Holds the picture that drawings paint into and passes pointer events to optional callbacks. It
 * doesn't paint the picture itself, so freshPicture() asks the parent form for the update.
 */
#include "CalcImage.h"

#include <QMouseEvent>

namespace calcandtrace {

CalcImage::CalcImage(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("Image1"));
    setMouseTracking(true);
}

QImage &CalcImage::freshPicture()
{
    // At least 1 by 1 pixel, since a QImage of size 0 is null and can't be painted on.
    const QSize size(qMax(1, width()), qMax(1, height()));
    if (m_picture.size() != size)
        m_picture = QImage(size, QImage::Format_RGB32);
    m_picture.fill(Qt::white);
    if (parentWidget())
        parentWidget()->update();
    return m_picture;
}

void CalcImage::enterEvent(QEnterEvent *)
{
    if (entered)
        entered();
}

void CalcImage::leaveEvent(QEvent *)
{
    if (left)
        left();
}

void CalcImage::mouseMoveEvent(QMouseEvent *event)
{
    if (moved)
        moved(event->position().toPoint());
}

} // namespace calcandtrace
