#pragma once

#include "ActiveFormControl.h"
#include "ControlForms.h"
#include "ShapeTypes.h"
#include "TQVCalcAndTraceInterfaces.h"

ZK_COM_DECLARE_STORED(ITQVTraceStored, ITQVTRACE_OWN_MEMBERS)

namespace calcandtrace {

// The trace control: draws a stored tracer record with its box, centration,
// blanks and drill holes (the drawing itself is not built yet).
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

    int mirrorFactor() const { return m_flipFactor; }
    const DrillHoleTable &drillHoles(bool right) const { return right ? m_rightHoles : m_leftHoles; }

private:
    int m_flipFactor = 1;
    DrillHoleTable m_rightHoles{};
    DrillHoleTable m_leftHoles{};
};

} // namespace calcandtrace
