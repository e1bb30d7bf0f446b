#include "ControlForms.h"

#include <QPainter>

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
    painter.drawText(QPoint(8, 8 + painter.fontMetrics().ascent()), m_versionLabel);
}

TQVCalcForm::TQVCalcForm()
    : ControlForm(u"TQVCalc"_s, QSize(772, 481), u"Version : 1.4.0.0"_s), m_progress(new QProgressBar(this)),
      m_thickHint(new QLabel(this))
{
    m_thickHint->setObjectName(u"ThickHint"_s);
    m_thickHint->hide();
    m_progress->setObjectName(u"AdvProgressBar1"_s);
    m_progress->setRange(0, 100);
    m_progress->setValue(0);
    m_progress->setTextVisible(false);
    m_progress->setGeometry(0, height() - 18, width(), 18);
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

void TQVCalcForm::clearPicture()
{
    m_cleared = true;
    update();
}

void TQVCalcForm::paintContent(QPainter &painter)
{
    if (m_cleared)
        painter.fillRect(QRect(0, 0, width(), height() - 18), Qt::white);
    ControlForm::paintContent(painter);
    if (!m_waitText.isEmpty()) {
        painter.setPen(Qt::black);
        painter.drawText(QPoint(width() / 2 - 100, (height() - 18) / 2), m_waitText);
    }
}
TQVTraceForm::TQVTraceForm() : ControlForm(u"TQVTrace"_s, QSize(741, 489), u"Version : 1.1.0.0"_s) {}
TQVScreenShapeForm::TQVScreenShapeForm() : ControlForm(u"TQVScreenShape"_s, QSize(870, 563), QString()) {}
TQVShapeSizerForm::TQVShapeSizerForm() : ControlForm(u"TQVShapeSizer"_s, QSize(883, 431), u"Version : 1.4.0.0"_s) {}

} // namespace calcandtrace
