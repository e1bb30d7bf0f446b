#include "TQVTraceControl.h"

#include "Cp1252.h"
#include "DigiShape.h"

using namespace com;
using namespace Qt::StringLiterals;

namespace calcandtrace {

namespace {

constexpr DispId TracerBinary = 228;
constexpr DispId BoxingA = 229;
constexpr DispId BoxingB = 230;
constexpr DispId DigiShapeXML = 255;

} // namespace

HRESULT TQVTraceControl::impl_put_TracerBinary(const QString &value)
{
    // the next drawing measures the box from the new record
    storeQuietly(TracerBinary, value);
    storeQuietly(BoxingA, 0.0);
    storeQuietly(BoxingB, 0.0);
    return S_OK;
}

HRESULT TQVTraceControl::impl_get_FlipSides(std::int32_t *value)
{
    *value = m_flipFactor == -1 ? 1 : 0;
    return S_OK;
}

HRESULT TQVTraceControl::impl_put_FlipSides(std::int32_t value)
{
    m_flipFactor = value == 1 ? -1 : 1;
    return S_OK;
}

HRESULT TQVTraceControl::impl_SetDrillhole(const QString &Side, std::int32_t Nr, double PosX, double PosY, double Dia,
                                           double ToPosX, double ToPosY)
{
    if ((Side != u"R"_s && Side != u"L"_s) || Nr < 1 || Nr > 5)
        return S_OK;
    DrillHoleTable &holes = Side == u"R"_s ? m_rightHoles : m_leftHoles;
    holes[Nr - 1] = DrillHoleRecord{PosX, PosY, Dia, ToPosX, ToPosY, 0.0, 0.0};
    return S_OK;
}

HRESULT TQVTraceControl::impl_TracerBinary2DigiShapeXML(const QString &TracerBinary, const QString &Side)
{
    if (TracerBinary.isEmpty())
        return S_OK;
    const char side = Side.isEmpty() ? 'R' : static_cast<char>(Side.at(0).toLatin1());
    storeQuietly(DigiShapeXML, TracerSideToDigiShape(Cp1252::encode(TracerBinary), side, 360, false));
    return S_OK;
}

} // namespace calcandtrace
