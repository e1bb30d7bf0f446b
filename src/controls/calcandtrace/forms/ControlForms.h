#pragma once

#include "ActiveForm.h"
#include "CalcImage.h"

#include <QImage>
#include <QLabel>
#include <QPlainTextEdit>
#include <QRadioButton>

#include <functional>
#include <vector>
#include <QProgressBar>

#include <QSize>
#include <QString>

namespace calcandtrace {

// The form of one of the four controls: its caption, its design size and
// its version label at 8, 8.
class ControlForm : public ActiveForm
{
public:
    ControlForm(const QString &caption, QSize designSize, const QString &versionLabel);
    QSize sizeHint() const override { return m_designSize; }
    const QString &versionLabel() const { return m_versionLabel; }

protected:
    void paintContent(QPainter &painter) override;

private:
    QSize m_designSize;
    QString m_versionLabel;
};

class TQVCalcForm : public ControlForm
{
public:
    TQVCalcForm();

    // 0 to 100, along the bottom edge
    void setProgress(int position);
    int progress() const;
    // the text shown on the cleared picture while a calculation runs
    void setWaitText(const QString &text);
    const QString &waitText() const { return m_waitText; }
    // clears the picture to white
    void clearPicture();
    QLabel *thickHint() const { return m_thickHint; }
    CalcImage *image() const { return m_image; }
    // the picture, shown after a drawing changed it
    void showPicture();

protected:
    void paintContent(QPainter &painter) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    CalcImage *m_image;
    QProgressBar *m_progress;
    QLabel *m_thickHint;
    QString m_waitText;
    bool m_cleared = false;
};

class TQVTraceForm : public ControlForm
{
public:
    TQVTraceForm();

    // Image1: the picture above the memo; the drawing uses its current size
    QImage &picture() { return m_picture; }
    // Memo1: the drawing's log
    QPlainTextEdit *memo() const { return m_memo; }

protected:
    void paintContent(QPainter &painter) override;

private:
    QImage m_picture;
    QPlainTextEdit *m_memo;
};

// The drawing area of the shape-capture control.
class CaptureArea : public QWidget
{
public:
    std::function<void(QPoint)> pressed;
    std::function<void(QPoint)> moved;
    std::function<void()> released;
    const std::vector<QPoint> *points = nullptr;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
};

class TQVScreenShapeForm : public ControlForm
{
public:
    TQVScreenShapeForm();

    CaptureArea *image() const { return m_image; }
    QProgressBar *quality() const { return m_quality; }
    bool rightSelected() const;
    void selectSide(bool right);
    QPlainTextEdit *memo() const { return m_memo; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    CaptureArea *m_image;
    QWidget *m_panel;
    QProgressBar *m_quality;
    QRadioButton *m_right;
    QRadioButton *m_left;
    QPlainTextEdit *m_memo;
};


} // namespace calcandtrace
