/*
 * Builds and paints the forms of the controls on a common base, ControlForm, which sets caption,
 * font and size and paints the version label. The calculation and trace forms draw a QImage first
 * and the label over it; the capture form uses a CaptureArea widget that draws the caller's points
 * and passes mouse events to callbacks. Child widgets are placed by hand from the form's size, so
 * heights reserved at the bottom edge recur in constructors, resize handlers and painting and must
 * agree.
 */
#include "ControlForms.h"

#include "LensPairDrawing.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace calcandtrace {

namespace {

QFont tahoma()
{
    QFont f(u"Tahoma"_s);
    f.setPixelSize(11);
    return f;
}

} // namespace

ControlForm::ControlForm(const QString &caption, QSize designSize, const QString &versionLabel)
    : m_designSize(designSize), m_versionLabel(versionLabel)
{
    setCaption(caption);
    setFont(tahoma());
    resize(designSize);
}

void ControlForm::paintContent(QPainter &painter)
{
    painter.setFont(font());
    painter.setPen(palette().color(QPalette::WindowText));
    // drawText() takes the baseline, so adding the ascent puts the top of the text at y = 8.
    painter.drawText(QPoint(8, 8 + painter.fontMetrics().ascent()), m_versionLabel);
}

// The base constructor has already applied the design size, so height() is valid here: 481 less 18
// for the bar leaves 463 for the image. The hint label is raised last to stay above the image it
// moves over.
TQVCalcForm::TQVCalcForm()
    : ControlForm(u"TQVCalc"_s, QSize(772, 481), u"Version : 1.4.0.0"_s), m_image(new CalcImage(this)),
      m_progress(new QProgressBar(this)),
      m_thickHint(new QLabel(this))
{
    m_thickHint->setObjectName(u"ThickHint"_s);
    m_thickHint->setAutoFillBackground(true); // the form's colour behind the text
    m_thickHint->hide();
    m_progress->setObjectName(u"AdvProgressBar1"_s);
    m_progress->setRange(0, 100);
    m_progress->setValue(0);
    m_progress->setTextVisible(false);
    m_progress->setGeometry(0, height() - 18, width(), 18);
    m_image->setGeometry(0, 0, width(), height() - 18);
    m_thickHint->raise();
}

void TQVCalcForm::resizeEvent(QResizeEvent *)
{
    m_progress->setGeometry(0, height() - 18, width(), 18);
    m_image->setGeometry(0, 0, width(), height() - 18);
}

// Ends the cleared state; until this runs, paintContent() paints white even if a new picture is
// ready.
void TQVCalcForm::showPicture()
{
    m_cleared = false;
    update();
}

void TQVCalcForm::setProgress(int position)
{
    m_progress->setGeometry(0, height() - 18, width(), 18);
    m_progress->setValue(position);
}

int TQVCalcForm::progress() const
{
    return m_progress->value();
}

void TQVCalcForm::setWaitText(const QString &text)
{
    m_waitText = text;
    update();
}

// Sets only a flag. The image keeps its pixels, and the white area comes from paintContent().
void TQVCalcForm::clearPicture()
{
    m_cleared = true;
    update();
}

// The order sets the layers: white area or picture, then the version label, then the wait text on
// top.
void TQVCalcForm::paintContent(QPainter &painter)
{
    if (m_cleared)
        painter.fillRect(QRect(0, 0, width(), height() - 18), Qt::white);
    else if (!m_image->picture().isNull())
        painter.drawImage(m_image->pos(), m_image->picture());
    ControlForm::paintContent(painter);
    if (!m_waitText.isEmpty())
        DrawCalcPictureText(painter, m_image->geometry(), m_waitText);
}
// The picture is 483 high because the memo takes the last 6 of the form's 489 pixels.
TQVTraceForm::TQVTraceForm()
    : ControlForm(u"TQVTrace"_s, QSize(741, 489), u"Version : 1.1.0.0"_s), m_picture(741, 483, QImage::Format_RGB32),
      m_memo(new QPlainTextEdit(this))
{
    m_picture.fill(palette().color(QPalette::Window));
    m_memo->setObjectName(u"Memo1"_s);
    m_memo->setReadOnly(true);
    m_memo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_memo->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_memo->setGeometry(0, height() - 6, width(), 6);
}

void TQVTraceForm::paintContent(QPainter &painter)
{
    painter.drawImage(0, 0, m_picture);
    ControlForm::paintContent(painter);
}

void CaptureArea::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    // The points are borrowed from whoever set the pointer and must outlive it. Fewer than two
    // draw nothing but the white area; drawPolygon() joins the last point to the first.
    if (points && points->size() > 1) {
        p.setPen(Qt::black);
        QPolygon polygon;
        for (const QPoint &pt : *points)
            polygon << pt;
        p.drawPolygon(polygon);
    }
}

void CaptureArea::mousePressEvent(QMouseEvent *event)
{
    if (pressed)
        pressed(event->position().toPoint());
}

void CaptureArea::mouseMoveEvent(QMouseEvent *event)
{
    if (moved)
        moved(event->position().toPoint());
}

void CaptureArea::mouseReleaseEvent(QMouseEvent *)
{
    if (released)
        released();
}

// Widgets made here without a parent get one when they are added to a layout, so the panel ends up
// owning them.
TQVScreenShapeForm::TQVScreenShapeForm()
    : ControlForm(u"TQVScreenShape"_s, QSize(870, 563), QString()), m_image(new CaptureArea), m_panel(new QWidget(this)),
      m_quality(new QProgressBar), m_right(new QRadioButton(u"Rechts"_s)), m_left(new QRadioButton(u"Links"_s)),
      m_memo(new QPlainTextEdit(this))
{
    m_image->setParent(this);
    m_image->setObjectName(u"Image1"_s);
    // Without tracking, move events arrive only while a mouse button is held, which suits a
    // drawing stroke.
    m_image->setMouseTracking(false);
    m_panel->setObjectName(u"Panel1"_s);
    auto *row = new QHBoxLayout(m_panel);
    row->addWidget(new QLabel(u"Abtastqualität:"_s));
    m_quality->setObjectName(u"AdvProgressBar1"_s);
    m_quality->setRange(0, 720);
    m_quality->setValue(0);
    row->addWidget(m_quality);
    auto *sides = new QGroupBox(u"Abtastseite"_s);
    sides->setObjectName(u"SideRG"_s);
    auto *sideLayout = new QVBoxLayout(sides);
    sideLayout->addWidget(m_right);
    sideLayout->addWidget(m_left);
    m_right->setChecked(true);
    row->addWidget(sides);
    m_memo->setObjectName(u"Memo1"_s);
    m_memo->hide();
    // Places the panel and image at once; the handler doesn't use its argument, so null is fine.
    resizeEvent(nullptr);
}

bool TQVScreenShapeForm::rightSelected() const
{
    return m_right->isChecked();
}

// Both buttons share a parent, so Qt unchecks the other one when one is checked.
void TQVScreenShapeForm::selectSide(bool right)
{
    (right ? m_right : m_left)->setChecked(true);
}

void TQVScreenShapeForm::resizeEvent(QResizeEvent *)
{
    m_panel->setGeometry(0, height() - 94, width(), 94);
    m_image->setGeometry(0, 0, width(), height() - 94);
}

} // namespace calcandtrace
