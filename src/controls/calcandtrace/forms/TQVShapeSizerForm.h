/*
 * Declares the sizer's form and the picture in it, which is painted from a plain state struct. The
 * control writes that struct and reaches the named widgets through the form's lookup methods.
 */
#pragma once

#include "ControlForms.h"
#include "ShapeSizing.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QTabWidget>

#include <functional>

namespace calcandtrace {

// The picture of the shape sizer: both sides of the given and of the
// changed shape to scale.
struct SizerPictureState
{
    QString record;    // storage form
    QString recordNew; // storage form
    double boxingA = 0, boxingB = 0, boxingANew = 0, boxingBNew = 0;
    double all = 0, nasal = 0, nasal2 = 0, lower = 0, lower2 = 0, upper = 0, upper2 = 0;
    int flipSides = 0;
    // Pixels per millimetre.
    double zoom = 46.0 / 12.0;
    bool maxSizePage = false;
    ShapeExtremes right;
    ShapeExtremes left;
};

class SizerPicture : public QWidget
{
public:
    // Writing here repaints nothing; call update() once all the fields belong together.
    SizerPictureState state;

protected:
    void paintEvent(QPaintEvent *event) override;
};

class TQVShapeSizerForm : public ControlForm
{
public:
    TQVShapeSizerForm();

    SizerPicture *picture() const { return m_picture; }
    QTabWidget *pages() const { return m_pages; }
    QSlider *zoomSlider() const { return m_zoom; }
    QLabel *label(const char *name) const;
    QLineEdit *edit(const char *name) const;
    QPushButton *button(const char *name) const;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    // Plain pointers, as the widgets are owned by Qt's parent tree.
    SizerPicture *m_picture;
    QSlider *m_zoom;
    QWidget *m_panel;
    QTabWidget *m_pages;
};

} // namespace calcandtrace
