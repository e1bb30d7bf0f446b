#pragma once

#include "ActiveFormControl.h"
#include "CalcRequest.h"
#include "CalcShapes.h"
#include "ControlForms.h"
#include "TQVCalcAndTraceInterfaces.h"
#include "PostScriptSheet.h"
#include "ThickData.h"
#include "LensPairDrawing.h"
#include "ThickHint.h"

class SoapTransport;

#include <array>

ZK_COM_DECLARE_STORED(ITQVCalcStored, ITQVCALC_OWN_MEMBERS)

namespace calcandtrace {

// The calculation control: the inputs of an order, the request to the
// calculation service and the results.
class TQVCalcControl final
    : public ITQVCalcStored<com::ActiveFormControl<TQVCalcForm, ITQVCalcBoundary<TQVCalcControl>>>
{
public:
    explicit TQVCalcControl(const com::ClassInfo &info);

    com::HRESULT impl_get_NeedToRecalc(std::int32_t *value);
    com::HRESULT impl_put_TracerBinary(const QString &value);
    com::HRESULT impl_SetDrillhole(const QString &Side, std::int32_t Nr, double PosX, double PosY, double Dia,
                                   double ToPosX, double ToPosY);
    com::HRESULT impl_TracerBinary2DigiShapeXML(const QString &TracerBinary, const QString &Side);
    com::HRESULT impl_Calculate();
    com::HRESULT impl_put_CalcXML(const QString &value);
    com::HRESULT impl_ClearCalculation();
    com::HRESULT impl_DrawCalc();
    com::HRESULT impl_PDFCalc(const QString &Title, const QString &Commission, const QString &ProductName);
    // what the calculation sheet is written from, in the control's variant
    CalcSheetInput sheetInput(const QString &title, const QString &commission, const QString &product);

    // The transport of the service calls; nullptr: each call its own HTTP
    // transport. The transport stays the caller's.
    void setServiceTransport(SoapTransport *transport) { m_transport = transport; }
    const TThickGrid &thicknessGrid() const { return m_grid; }

    // The request's inputs as the properties hold them now.
    CalcRequestInputs requestInputs() const;
    const CalcSideShape &shape(bool right) const { return right ? m_rightShape : m_leftShape; }
    const DrillHoleTable &drillHoles(bool right) const { return right ? m_rightHoles : m_leftHoles; }
    // what the lens-pair drawing is made from, as the fields hold it now
    LensPairInput lensPairInput();
    ThickHintInput thickHintInput();
    // the handlers of the pointer over Image1
    void image1MouseEnter();
    void image1MouseLeave();
    void image1MouseMove(QPoint position);

protected:
    void storedChanged(com::DispId id) override;
    // while Calculate lets events through, further calls are refused
    com::HRESULT checkState() override;

private:
    void readShape(bool right, const QString &text);
    void clearResults();
    void drawShapesOnly();
    void step(int position);
    // reads an answer into the result properties; false: the result failed
    bool readCalcResult(const QString &answer);
    void minimalDiameters();
    void edgeThickness(bool right);

    CalcSideShape m_rightShape;
    CalcSideShape m_leftShape;
    DrillHoleTable m_rightHoles{};
    DrillHoleTable m_leftHoles{};
    int m_rightDia = 0;
    int m_leftDia = 0;
    std::int32_t m_needToRecalc = 0;
    bool m_calculating = false;
    bool m_drawingError = false; // the error drawing lets events through
    TThickData m_points[2][3]{}; // centre, minimum and maximum edge thickness, right and left
    bool m_calcError = true;
    TThickGrid m_grid;
    SoapTransport *m_transport = nullptr;
};

} // namespace calcandtrace
