#pragma once

#include "ActiveFormControl.h"
#include "ControlForms.h"
#include "ShapeSheet.h"
#include "ShapeTypes.h"
#include "TraceShapeDrawing.h"
#include "TQVCalcAndTraceInterfaces.h"

class SoapTransport;

ZK_COM_DECLARE_STORED(ITQVTraceStored, ITQVTRACE_OWN_MEMBERS)

namespace calcandtrace {

// The trace control: draws a stored tracer record with its box, centration,
// blanks and drill holes, and makes a PDF shape sheet of it through the
// calculation service.
class TQVTraceControl final
    : public ITQVTraceStored<com::ActiveFormControl<TQVTraceForm, ITQVTraceBoundary<TQVTraceControl>>>
{
public:
    using ITQVTraceStored::ITQVTraceStored;

    com::HRESULT impl_put_TracerBinary(const QString &value);
    com::HRESULT impl_get_FlipSides(std::int32_t *value);
    com::HRESULT impl_put_FlipSides(std::int32_t value);
    com::HRESULT impl_SetDrillhole(const QString &Side, std::int32_t Nr, double PosX, double PosY, double Dia,
                                   double ToPosX, double ToPosY);
    com::HRESULT impl_TracerBinary2DigiShapeXML(const QString &TracerBinary, const QString &Side);
    com::HRESULT impl_DrawShape();
    com::HRESULT impl_PDFShape(const QString &Title, const QString &Commission, const QString &FrameType);

    // the sheet PDFShape sends, from the control's state as it stands
    ShapeSheetInput sheetInput(const QString &title, const QString &commission, const QString &frameType);
    void setServiceTransport(SoapTransport *transport) { m_transport = transport; }

    int mirrorFactor() const { return m_flipFactor; }
    const DrillHoleTable &drillHoles(bool right) const { return right ? m_rightHoles : m_leftHoles; }

private:
    TraceDrawState drawState();

    SoapTransport *m_transport = nullptr;
    int m_flipFactor = 1;
    DrillHoleTable m_rightHoles{};
    DrillHoleTable m_leftHoles{};
};

} // namespace calcandtrace
