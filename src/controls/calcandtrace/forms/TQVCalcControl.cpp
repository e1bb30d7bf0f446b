#include "TQVCalcControl.h"

#include "Cp1252.h"
#include "DigiShape.h"
#include "ErrorInfo.h"
#include "Helpers.h"

using namespace com;
using namespace Qt::StringLiterals;

namespace calcandtrace {

namespace {

// dispatch ids of the inputs (right side; the left side's are 22 higher)
constexpr DispId RightFirst = 236;
constexpr DispId LeftFirst = 258;
constexpr int SideCount = 22;
enum SideOffset : int {
    CommercialCode = 0,
    Diameter = 1,
    Sphere = 2,
    Cylinder = 3,
    Axis = 4,
    Addition = 5,
    Prism1Power = 6,
    Prism1Axis = 7,
    Prism2Power = 8,
    Prism2Axis = 9,
    Basecurve = 10,
    DecentrationLength = 11,
    DecentrationDirection = 12,
    EdgeThickness = 13,
    CenterThickness = 14,
    PD = 15,
    H = 16,
    ForceCalcSupplier = 17,
    ForceCalcCode = 18,
    ForceCalcDiameter = 19,
    CribDiameter = 20,
    DigiShape = 21,
};
constexpr DispId Zoom = 232;
constexpr DispId Elliptical = 280;
constexpr DispId GeoDecX = 281;
constexpr DispId GeoDecY = 282;
constexpr DispId BoxingA = 283;
constexpr DispId BoxingB = 284;
constexpr DispId BoxingDBL = 285;
constexpr DispId Optimized = 286;
constexpr DispId RightOption1 = 380;
constexpr DispId LeftOption1 = 386;
constexpr DispId TracerBinaryId = 337;
constexpr DispId DigiShapeXMLId = 335;
constexpr DispId CalcXMLId = 323;

bool redraws(DispId id)
{
    return (id >= 232 && id <= 235) || (id >= 342 && id <= 345);
}

// every input that goes into the request marks the calculation outdated,
// the option codes included
bool outdates(DispId id)
{
    return (id >= RightFirst && id < LeftFirst + SideCount) || (id >= Elliptical && id <= Optimized) ||
           (id >= RightOption1 && id < LeftOption1 + 6);
}

int diaOf(const QString &text)
{
    return StrToIntSafe(text.left(2));
}

} // namespace

TQVCalcControl::TQVCalcControl(const ClassInfo &info) : ITQVCalcStored(info)
{
    // the form's creation step: the drawing scale starts at 1
    storeQuietly(Zoom, 1.0);
}

void TQVCalcControl::storedChanged(DispId id)
{
    const bool right = id >= RightFirst && id < LeftFirst;
    const int offset = right ? id - RightFirst : id - LeftFirst;
    if (id >= RightFirst && id < LeftFirst + SideCount) {
        if (offset == Diameter || offset == CribDiameter) {
            const QString text = stored<QString>(id);
            if (!text.isEmpty())
                (right ? m_rightDia : m_leftDia) = diaOf(text);
        } else if (offset == DigiShape) {
            readShape(right, stored<QString>(id));
        }
    }
    if (outdates(id))
        m_needToRecalc = 1;
    if (redraws(id))
        drawShapesOnly();
}

void TQVCalcControl::readShape(bool right, const QString &text)
{
    QString error;
    CalcSideShape &shape = right ? m_rightShape : m_leftShape;
    if (!ReadDigiShapeText(text, shape, &error))
        throw ComError(E_FAIL, (right ? u"R_DigiShape: "_s : u"L_DigiShape: "_s) + error);
    drawShapesOnly();
}

void TQVCalcControl::drawShapesOnly()
{
    // the lens-pair drawing is not built yet: the picture is only cleared
    form()->update();
}

void TQVCalcControl::clearResults()
{
    storeQuietly(CalcXMLId, QString());
    for (DispId id = 287; id <= 322; ++id)
        storeQuietly(id, QVariant());
    for (DispId id : {328, 329, 330, 331, 332, 333})
        storeQuietly(id, QVariant());
    for (DispId id = 346; id <= 377; ++id)
        storeQuietly(id, QVariant());
}

HRESULT TQVCalcControl::impl_get_NeedToRecalc(std::int32_t *value)
{
    *value = m_needToRecalc;
    return S_OK;
}

HRESULT TQVCalcControl::impl_put_TracerBinary(const QString &value)
{
    storeQuietly(TracerBinaryId, value);
    if (!value.isEmpty()) {
        const QByteArray record = Cp1252::encode(value);
        storedPut(RightFirst + DigiShape, TracerSideToDigiShape(record, 'R', 360, false));
        storedPut(LeftFirst + DigiShape, TracerSideToDigiShape(record, 'L', 360, false));
        for (const CalcSideShape *shape : {&m_rightShape, &m_leftShape}) {
            if (HasShapePoint(shape->table)) {
                const PolarBox box = PolarShapeBoxing(shape->table);
                storeQuietly(BoxingA, box.width);
                storeQuietly(BoxingB, box.height);
            }
        }
    } else {
        storedPut(RightFirst + DigiShape, QString());
        storedPut(LeftFirst + DigiShape, QString());
        storeQuietly(BoxingA, 0.0);
        storeQuietly(BoxingB, 0.0);
    }
    clearResults();
    return S_OK;
}

HRESULT TQVCalcControl::impl_SetDrillhole(const QString &Side, std::int32_t Nr, double PosX, double PosY, double Dia,
                                          double ToPosX, double ToPosY)
{
    m_needToRecalc = 1;
    if ((Side != u"R"_s && Side != u"L"_s) || Nr < 1 || Nr > 5)
        return S_OK;
    DrillHoleTable &holes = Side == u"R"_s ? m_rightHoles : m_leftHoles;
    holes[Nr - 1] = DrillHoleRecord{PosX, PosY, Dia, ToPosX, ToPosY, 0.0, 0.0};
    return S_OK;
}

HRESULT TQVCalcControl::impl_TracerBinary2DigiShapeXML(const QString &TracerBinary, const QString &Side)
{
    if (TracerBinary.isEmpty())
        return S_OK;
    const char side = Side.isEmpty() ? 'R' : static_cast<char>(Side.at(0).toLatin1());
    storeQuietly(DigiShapeXMLId, TracerSideToDigiShape(Cp1252::encode(TracerBinary), side, 360, false));
    return S_OK;
}

CalcRequestInputs TQVCalcControl::requestInputs() const
{
    auto *self = const_cast<TQVCalcControl *>(this);
    CalcRequestInputs in;
    for (bool right : {true, false}) {
        const DispId b = right ? RightFirst : LeftFirst;
        CalcSideInputs &s = right ? in.right : in.left;
        s.commercialCode = self->stored<QString>(b + CommercialCode);
        s.diameter = self->stored<QString>(b + Diameter);
        s.sphere = self->stored<double>(b + Sphere);
        s.cylinder = self->stored<double>(b + Cylinder);
        s.axis = self->stored<std::int32_t>(b + Axis);
        s.addition = self->stored<double>(b + Addition);
        s.prism1Power = self->stored<double>(b + Prism1Power);
        s.prism1Axis = self->stored<std::int32_t>(b + Prism1Axis);
        s.prism2Power = self->stored<double>(b + Prism2Power);
        s.prism2Axis = self->stored<std::int32_t>(b + Prism2Axis);
        s.basecurve = self->stored<double>(b + Basecurve);
        s.decentrationLength = self->stored<double>(b + DecentrationLength);
        s.decentrationDirection = self->stored<std::int32_t>(b + DecentrationDirection);
        s.edgeThickness = self->stored<double>(b + EdgeThickness);
        s.centerThickness = self->stored<double>(b + CenterThickness);
        s.pd = self->stored<double>(b + PD);
        s.h = self->stored<double>(b + H);
        s.forceCalcSupplier = self->stored<QString>(b + ForceCalcSupplier);
        s.forceCalcCode = self->stored<QString>(b + ForceCalcCode);
        s.forceCalcDiameter = self->stored<QString>(b + ForceCalcDiameter);
        s.cribDiameter = self->stored<QString>(b + CribDiameter);
        const DispId o = right ? RightOption1 : LeftOption1;
        for (int i = 0; i < 6; ++i)
            s.options[i] = self->stored<QString>(o + i);
        s.dia = right ? m_rightDia : m_leftDia;
        s.shape = right ? &m_rightShape : &m_leftShape;
    }
    in.elliptical = self->stored<std::int32_t>(Elliptical);
    in.optimized = self->stored<std::int32_t>(Optimized);
    in.geoDecX = self->stored<double>(GeoDecX);
    in.geoDecY = self->stored<double>(GeoDecY);
    in.boxingA = self->stored<double>(BoxingA);
    in.boxingB = self->stored<double>(BoxingB);
    in.boxingDBL = self->stored<double>(BoxingDBL);
    return in;
}

} // namespace calcandtrace
