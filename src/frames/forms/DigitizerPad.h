#pragma once

#include <QImage>
#include <QPoint>
#include <QWidget>

#include <functional>

// The drawing surface of the digitizer: it reports the mouse (a tablet
// arrives as the mouse) and shows a picture that its owner draws into
// beforehand; painting only copies the picture.
class DigitizerPad : public QWidget
{
    Q_OBJECT

public:
    explicit DigitizerPad(QWidget *parent = nullptr);

    std::function<void(QPoint)> onPress;
    std::function<void(QPoint)> onMove;
    std::function<void()> onRelease;
    std::function<void()> onResize;

    // The picture at the pad's size, filled white.
    QImage &picture() { return m_picture; }
    void clearPicture();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QImage m_picture;
};
