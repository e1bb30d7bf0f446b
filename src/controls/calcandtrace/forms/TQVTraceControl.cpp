/*
 * Keeps a tracer record with its box, centration and drill data, draws it and turns it into a PDF
 * sheet. impl_DrawShape gathers the stored properties into a TraceDrawState, has it drawn and
 * writes the figures back, so drawing also updates what the host reads. impl_PDFShape takes the
 * same properties as they stand. After a new record the box is zero until a drawing or the host
 * fills it, so the sheet should come after that. Drill holes and the flip factor are members, not
 * stored properties.
 */
#include "TQVTraceControl.h"

#include "Cp1252.h"
#include "ControlSettings.h"
#include "DigiShape.h"
#include "Helpers.h"
#include "MemoLog.h"
#include "SheetPdf.h"
#include "XmlLimits.h"

#include <QDomDocument>

using namespace com;
using namespace Qt::StringLiterals;

namespace calcandtrace {

namespace {

// These ids belong to this control alone: 231 is BoxingDBL here but TracerBinaryNew in the shape
// sizer.
constexpr DispId TracerBinary = 228;
constexpr DispId BoxingA = 229;
constexpr DispId BoxingB = 230;
constexpr DispId BoxingDBL = 231;
constexpr DispId Zoom = 232;
constexpr DispId GeoDec_X = 233;
constexpr DispId GeoDec_Y = 234;
constexpr DispId Elliptical = 235;
constexpr DispId R_Show = 236;
constexpr DispId L_Show = 237;
constexpr DispId R_PD = 238;
constexpr DispId L_PD = 239;
constexpr DispId R_H = 240;
constexpr DispId L_H = 241;
constexpr DispId R_orderdia = 242;
constexpr DispId L_orderdia = 243;
constexpr DispId R_curve = 244;
constexpr DispId L_curve = 245;
constexpr DispId R_cribdia = 246;
constexpr DispId L_cribdia = 247;
constexpr DispId drillpivotdistance = 250;
constexpr DispId GravingAngle = 251;
constexpr DispId DigiShapeXML = 255;
constexpr DispId PDF = 256;

// One side of the record as 361 points of whole-degree angles; -1 and -1
// everywhere when the side converts to nothing.
ShapeTable sheetShape(const QByteArray &record, char side)
{
    // Entries 0 to 360; the last repeats the first so that the outline closes.
    ShapeTable table(361, TShapeRecord{0.0, 0.0});
    const QString xml = TracerSideToDigiShape(record, side, 360, false);
    if (xml.isEmpty()) {
        std::fill(table.begin(), table.end(), TShapeRecord{-1.0, -1.0});
        return table;
    }
    QDomDocument doc;
    // Unlike a side that converts to nothing, XML that can't be parsed or has no items leaves the
    // table at zeros instead of -1.
    if (!ParseXmlLimited(xml, doc, XmlNamespaces::Ignored, nullptr))
        return table;
    // DigiShape may be the root element or a direct child of it.
    const QDomElement shape = doc.documentElement().tagName() == u"DigiShape"_s
                                  ? doc.documentElement()
                                  : doc.documentElement().firstChildElement(u"DigiShape"_s);
    const QDomElement items = shape.firstChildElement(u"items"_s);
    if (shape.isNull() || items.isNull())
        return table;
    std::size_t i = 0;
    // Points are placed by their order, not by their angle. Items beyond the table are ignored,
    // and missing ones leave zeros.
    for (QDomElement item = items.firstChildElement(); !item.isNull() && i < table.size();
         item = item.nextSiblingElement(), ++i)
        table[i] = {StrToFloatSafe(item.firstChildElement(u"radius"_s).text()),
                    double(StrToIntSafe(item.firstChildElement(u"angle"_s).text()))};
    // Copies the angle as well, so the closing entry carries that of the first point and not 360.
    table[360] = table[0];
    return table;
}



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
    // Only 1 mirrors; any other value counts as not flipped, so a 5 put here reads back as 0.
    m_flipFactor = value == 1 ? -1 : 1;
    return S_OK;
}

HRESULT TQVTraceControl::impl_SetDrillhole(const QString &Side, std::int32_t Nr, double PosX, double PosY, double Dia,
                                           double ToPosX, double ToPosY)
{
    // The side must be exactly R or L and the number 1 to 5. Anything else is ignored and still
    // answers S_OK, so the host can't tell from the result.
    if ((Side != u"R"_s && Side != u"L"_s) || Nr < 1 || Nr > 5)
        return S_OK;
    DrillHoleTable &holes = Side == u"R"_s ? m_rightHoles : m_leftHoles;
    // Hole 1 sits at index 0. The call replaces the whole entry, and a new record doesn't clear
    // the holes.
    holes[Nr - 1] = DrillHoleRecord{PosX, PosY, Dia, ToPosX, ToPosY, 0.0, 0.0};
    return S_OK;
}

// Converts the record passed in, not the stored one, and leaves the result in the DigiShapeXML
// property. An empty record keeps the previous XML there.
HRESULT TQVTraceControl::impl_TracerBinary2DigiShapeXML(const QString &TracerBinary, const QString &Side)
{
    if (TracerBinary.isEmpty())
        return S_OK;
    // The first character decides, and an empty side means the right one.
    const char side = Side.isEmpty() ? 'R' : static_cast<char>(Side.at(0).toLatin1());
    storeQuietly(DigiShapeXML, TracerSideToDigiShape(Cp1252::encode(TracerBinary), side, 360, false));
    return S_OK;
}

// Takes a snapshot for one drawing. The record is kept as text and has to be encoded back to bytes
// before it can be decoded as a tracer record.
TraceDrawState TQVTraceControl::drawState()
{
    TraceDrawState s;
    s.record = Cp1252::encode(stored<QString>(TracerBinary));
    s.rightShow = stored<std::int32_t>(R_Show);
    s.leftShow = stored<std::int32_t>(L_Show);
    s.elliptical = stored<std::int32_t>(Elliptical);
    s.geoDecX = stored<double>(GeoDec_X);
    s.geoDecY = stored<double>(GeoDec_Y);
    s.A = stored<double>(BoxingA);
    s.B = stored<double>(BoxingB);
    s.DBL = stored<double>(BoxingDBL);
    s.rightPD = stored<double>(R_PD);
    s.leftPD = stored<double>(L_PD);
    s.rightH = stored<double>(R_H);
    s.leftH = stored<double>(L_H);
    s.zoom = stored<double>(Zoom);
    s.rightCurve = stored<double>(R_curve);
    s.leftCurve = stored<double>(L_curve);
    s.rightOrdered = stored<QString>(R_orderdia);
    s.leftOrdered = stored<QString>(L_orderdia);
    s.rightMinimal = stored<double>(R_cribdia);
    s.leftMinimal = stored<double>(L_cribdia);
    s.drillPivotDistance = stored<double>(drillpivotdistance);
    s.engravingAngle = stored<double>(GravingAngle);
    s.mirror = m_flipFactor;
    s.rightHoles = m_rightHoles;
    s.leftHoles = m_leftHoles;
    return s;
}

HRESULT TQVTraceControl::impl_DrawShape()
{
    // The drawing works on this local copy and may fill in figures such as the box, so they reach
    // the properties only through the stores below. Values that are pure input, such as the zoom
    // or the ordered diameters, are not written back.
    TraceDrawState s = drawState();
    QPlainTextEdit *memo = form()->memo();
    DrawTraceShape(form()->picture(), s, [memo](const QString &line) { AddTimestampedMemoLine(line, memo); });
    storeQuietly(BoxingA, s.A);
    storeQuietly(BoxingB, s.B);
    storeQuietly(BoxingDBL, s.DBL);
    storeQuietly(R_PD, s.rightPD);
    storeQuietly(L_PD, s.leftPD);
    storeQuietly(R_H, s.rightH);
    storeQuietly(L_H, s.leftH);
    storeQuietly(R_curve, s.rightCurve);
    storeQuietly(L_curve, s.leftCurve);
    storeQuietly(R_cribdia, s.rightMinimal);
    storeQuietly(L_cribdia, s.leftMinimal);
    storeQuietly(drillpivotdistance, s.drillPivotDistance);
    form()->update();
    return S_OK;
}

// Reads the properties without drawing first, so the box and centration are those of the last
// drawing or of the host's last put.
ShapeSheetInput TQVTraceControl::sheetInput(const QString &title, const QString &commission,
                                            const QString &frameType)
{
    const QByteArray record = Cp1252::encode(stored<QString>(TracerBinary));
    ShapeSheetInput in;
    in.title = title;
    in.commission = commission;
    in.frameType = frameType;
    in.A = stored<double>(BoxingA);
    in.B = stored<double>(BoxingB);
    in.DBL = stored<double>(BoxingDBL);
    // Takes the first two characters as the diameter: "65/70" gives 65.
    in.right.orderedDiameter = StrToIntSafe(stored<QString>(R_orderdia).left(2));
    in.left.orderedDiameter = StrToIntSafe(stored<QString>(L_orderdia).left(2));
    in.right.minimalDiameter = stored<double>(R_cribdia);
    in.left.minimalDiameter = stored<double>(L_cribdia);
    in.right.PD = stored<double>(R_PD);
    in.left.PD = stored<double>(L_PD);
    in.right.H = stored<double>(R_H);
    in.left.H = stored<double>(L_H);
    in.elliptical = stored<std::int32_t>(Elliptical) == 1;
    // A side that converts to nothing arrives here as a table of -1, not as an empty one.
    in.right.shape = sheetShape(record, 'R');
    in.left.shape = sheetShape(record, 'L');
    in.geoDecX = stored<double>(GeoDec_X);
    in.geoDecY = stored<double>(GeoDec_Y);
    in.right.holes = m_rightHoles;
    in.left.holes = m_leftHoles;
    in.mirror = m_flipFactor;
    return in;
}

// Builds the sheet as PostScript, has it converted with the account data from the settings and
// leaves the outcome in the PDF property, where the host fetches it. The return value is S_OK
// whatever the conversion gave.
HRESULT TQVTraceControl::impl_PDFShape(const QString &Title, const QString &Commission, const QString &FrameType)
{
    const QByteArray sheet = ShapeSheetToPostScript(sheetInput(Title, Commission, FrameType));
    const QString manufacturer = ControlSettings::required(ControlSettings::TracePdfManufacturer);
    const QString customer = ControlSettings::required(ControlSettings::TracePdfCustomerId);
    const QString password = ControlSettings::required(ControlSettings::TracePdfPassword);
    // m_transport is nullptr unless setServiceTransport was called before.
    const QString pdf = ConvertSheetToPdf(sheet, manufacturer, StrToIntSafe(customer), password, m_transport);
    storeQuietly(PDF, pdf);
    return S_OK;
}

} // namespace calcandtrace
