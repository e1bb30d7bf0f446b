#pragma once

#include "ActiveForm.h"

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
};

class TQVTraceForm : public ControlForm
{
public:
    TQVTraceForm();
};

class TQVScreenShapeForm : public ControlForm
{
public:
    TQVScreenShapeForm();
};

class TQVShapeSizerForm : public ControlForm
{
public:
    TQVShapeSizerForm();
};

} // namespace calcandtrace
