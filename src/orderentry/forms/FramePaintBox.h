#pragma once

#include <QWidget>

class FramePage;

// The frame page's drawing surface: shows the drawing the frame page made
// and tells it the surface's size. Painting only shows the image; a change
// of size makes the frame page draw anew once.
class FramePaintBox : public QWidget
{
public:
    explicit FramePaintBox(FramePage &page, QWidget *parent = nullptr);

    QSize sizeHint() const override { return {420, 300}; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    FramePage &m_page;
};
