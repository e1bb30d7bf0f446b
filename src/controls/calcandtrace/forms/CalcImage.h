#pragma once

#include <QImage>
#include <QWidget>

#include <functional>

namespace calcandtrace {

// Image1 of the calculation control: holds the picture the drawing made
// (the form shows it beneath its labels) and reports the pointer entering,
// leaving and moving over it.
class CalcImage : public QWidget
{
public:
    explicit CalcImage(QWidget *parent);

    QImage &picture() { return m_picture; }
    const QImage &picture() const { return m_picture; }
    // the picture at the image's current size, white
    QImage &freshPicture();

    std::function<void()> entered;
    std::function<void()> left;
    std::function<void(QPoint)> moved;

protected:
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;

private:
    QImage m_picture;
};

} // namespace calcandtrace
