#pragma once

#include "ActiveFormControl.h"
#include "ControlForms.h"
#include "TQVCalcAndTraceInterfaces.h"

#include <QPoint>

#include <vector>

ZK_COM_DECLARE_STORED(ITQVScreenShapeStored, ITQVSCREENSHAPE_OWN_MEMBERS)

namespace calcandtrace {

// The shape-capture control: the operator draws one lens opening in one
// stroke; CreateTracerBinary turns it into a record of both sides.
class TQVScreenShapeControl final
    : public ITQVScreenShapeStored<com::ActiveFormControl<TQVScreenShapeForm, ITQVScreenShapeBoundary<TQVScreenShapeControl>>>
{
public:
    explicit TQVScreenShapeControl(const com::ClassInfo &info);

    com::HRESULT impl_ClearDrawing();
    com::HRESULT impl_CreateTracerBinary();

    const std::vector<QPoint> &points() const { return m_points; }

private:
    void mouseDown();
    void mouseMove(QPoint at);
    void mouseUp();
    void log(const QString &text);

    bool m_drawing = false;
    QPoint m_last;
    std::vector<QPoint> m_points;
};

} // namespace calcandtrace
