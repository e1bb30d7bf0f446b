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

TQVCalcForm::TQVCalcForm() : ControlForm(u"TQVCalc"_s, QSize(772, 481), u"Version : 1.4.0.0"_s) {}
TQVTraceForm::TQVTraceForm() : ControlForm(u"TQVTrace"_s, QSize(741, 489), u"Version : 1.1.0.0"_s) {}
TQVScreenShapeForm::TQVScreenShapeForm() : ControlForm(u"TQVScreenShape"_s, QSize(870, 563), QString()) {}
TQVShapeSizerForm::TQVShapeSizerForm() : ControlForm(u"TQVShapeSizer"_s, QSize(883, 431), u"Version : 1.4.0.0"_s) {}

} // namespace calcandtrace
