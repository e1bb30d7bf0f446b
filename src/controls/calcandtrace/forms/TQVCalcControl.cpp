/*
 * Drives the lens calculation from property values to results and picture. storedChanged() reacts
 * to inputs: it updates the numeric diameters and shape tables, marks the calculation outdated and
 * redraws. impl_Calculate() sends the request, then readCalcResult(), minimalDiameters(),
 * edgeThickness() and impl_DrawCalc() run in that order, since each uses what the earlier ones
 * stored; impl_put_CalcXML() takes the same path with an answer from the host. m_calcError tells
 * whether there is a result to draw. Events are processed during long work, so checkState() turns
 * calls away meanwhile.
 */
#include "TQVCalcControl.h"

#include "Cp1252.h"
#include "DigiShape.h"
#include "ErrorInfo.h"
#include "CalcResult.h"
#include "DataHelpers.h"
#include "ControlSettings.h"
#include "Helpers.h"
#include "ITQCalcService.h"
#include "LanguageRule.h"
#include "PostScriptSheet.h"
#include "SheetPdf.h"
#include "ServiceText.h"
#include "SoapError.h"
#include "Thickness.h"

#include <QCoreApplication>

#include <cmath>

using namespace com;
using namespace Qt::StringLiterals;

namespace calcandtrace {

namespace {

// dispatch ids of the inputs (right side; the left side's are 22 higher)
constexpr DispId RightFirst = 236;
// The blocks join without a gap: 236 + 22 = 258, and the left one ends at 279, just before
// Elliptical.
constexpr DispId LeftFirst = 258;
constexpr int SideCount = 22;
// Added to RightFirst or LeftFirst to give a dispatch id, so LeftFirst + PD is 273. The numbers
// are part of the interface and can't be rearranged freely.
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
constexpr DispId FlipSidesId = 233;
constexpr DispId DisplayModeId = 234;
constexpr DispId CutAxisId = 235;
// The first of four display switches, 342 to 345; lensPairInput() reads the others as ShowBoxingId
// + 1 to + 3.
constexpr DispId ShowBoxingId = 342;
constexpr DispId Elliptical = 280;
constexpr DispId GeoDecX = 281;
constexpr DispId GeoDecY = 282;
constexpr DispId BoxingA = 283;
constexpr DispId BoxingB = 284;
constexpr DispId BoxingDBL = 285;
constexpr DispId Optimized = 286;
// Each side has six option codes in a row: 380 to 385 and 386 to 391.
constexpr DispId RightOption1 = 380;
constexpr DispId LeftOption1 = 386;
constexpr DispId TracerBinaryId = 337;
constexpr DispId DigiShapeXMLId = 335;
constexpr DispId CalcXMLId = 323;
constexpr DispId CalcVRMLId = 324;
constexpr DispId CalcURLId = 228;
constexpr DispId CalcSupplierId = 229;
constexpr DispId CalcUserId = 230;
constexpr DispId CalcPasswordId = 231;
constexpr DispId CalcSessionIdId = 326;
constexpr DispId CalcCalculatedById = 327;
constexpr DispId LanguageIdId = 379;
// Each side has 18 results: 287 to 304 for the right, 305 to 322 for the left.
constexpr DispId RightResults = 287;
constexpr DispId LeftResults = 305;
enum ResultOffset : int {
    CT = 0,
    ETMinValue = 1,
    ETMinDirection = 2,
    ETMaxValue = 3,
    ETMaxDirection = 4,
    BlankCurveIn = 5,
    BlankCurveOut = 6,
    Weight = 7,
    BlankSupplier = 8,
    BlankName = 9,
    BlankBasecurve = 10,
    ETUp = 11,
    ETDown = 12,
    ETNas = 13,
    ETTemp = 14,
    DiameterMinimal = 15,
    Errorcode = 16,
    ErrorMessage = 17,
};
constexpr DispId RightCalcMessage = 328;
constexpr DispId LeftCalcMessage = 329;
constexpr DispId RightETMinRadius = 330;
constexpr DispId RightETMaxRadius = 331;
constexpr DispId LeftETMinRadius = 332;
constexpr DispId LeftETMaxRadius = 333;
// Each of these four blocks holds eight values, so together they fill 346 to 377 without a gap,
// which clearResults() relies on.
constexpr DispId RightExtremes = 346;
constexpr DispId LeftExtremes = 354;
constexpr DispId RightCentres = 362;
constexpr DispId LeftCentres = 370;

// the result codes and their texts
struct StatusText
{
    int code;
    const char *german;
    const char *english;
};
// setCode() uses the code as the index, so the rows must stay in code order and without gaps.
const StatusText statusTexts[] = {
    {0, "kein Fehler", "no error"},
    {1, "Keine Berechnung : Lagerglas", "No calculation : stock lens"},
    {2, "Derzeit keine Berechnungsdaten verfügbar", "Currently no calculation data available"},
    {3, "Keine Berechnung : Berechnungsfehler !", "No calculation : calculation error"},
    {4, "Benutzer nicht authentifiziert !", "User authentication failed."},
    {5, "Service Offline !", "Service offline !"},
    {6, "Keine Berechnungsdaten.", "No calculation data."},
};

// Zoom, flipped sides, display mode and cut axis, then the four display switches: they change the
// picture but not the request.
bool redraws(DispId id)
{
    return (id >= 232 && id <= 235) || (id >= 342 && id <= 345);
}

// every input that goes into the request marks the calculation outdated,
// the option codes included
bool outdates(DispId id)
{
    // Covers ids 236 to 279, 280 to 286 and 380 to 391. An input added outside these ranges has to
    // be added here too, or a change to it leaves the calculation marked as current.
    return (id >= RightFirst && id < LeftFirst + SideCount) || (id >= Elliptical && id <= Optimized) ||
           (id >= RightOption1 && id < LeftOption1 + 6);
}

// Just the first two characters count, so "70/75" gives 70.
int diaOf(const QString &text)
{
    return StrToIntSafe(text.left(2));
}

} // namespace

TQVCalcControl::TQVCalcControl(const ClassInfo &info) : ITQVCalcStored(info)
{
    // The callbacks capture this, so the image must not call them after the control is gone.
    CalcImage *image = form()->image();
    image->entered = [this] { image1MouseEnter(); };
    image->left = [this] { image1MouseLeave(); };
    image->moved = [this](QPoint position) { image1MouseMove(position); };
    // the form's creation step: the drawing scale starts at 1
    storeQuietly(Zoom, 1.0);
}

// Derived values are refreshed first, then the calculation is marked outdated, and the redraw
// comes last so that it sees both.
void TQVCalcControl::storedChanged(DispId id)
{
    const bool right = id >= RightFirst && id < LeftFirst;
    // Meaningful only inside the two input blocks, which the next test ensures. Id 259, for
    // example, gives offset 1, the left Diameter.
    const int offset = right ? id - RightFirst : id - LeftFirst;
    if (id >= RightFirst && id < LeftFirst + SideCount) {
        // Both properties feed the same number, so the one written last decides; an empty text
        // leaves the earlier value in place.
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
        impl_DrawCalc();
}

// Reads the text straight into the side's shape and redraws. A text that can't be read becomes an
// error that names the property concerned.
void TQVCalcControl::readShape(bool right, const QString &text)
{
    QString error;
    CalcSideShape &shape = right ? m_rightShape : m_leftShape;
    if (!ReadDigiShapeText(text, shape, &error))
        throw ComError(E_FAIL, (right ? u"R_DigiShape: "_s : u"L_DigiShape: "_s) + error);
    drawShapesOnly();
}

// Draws the two outlines without any lens result. The box values are handed over as variables and
// stored back afterwards, so what they hold after the drawing is what the properties show.
void TQVCalcControl::drawShapesOnly()
{
    double A = stored<double>(BoxingA), B = stored<double>(BoxingB), DBL = stored<double>(BoxingDBL);
    DrawShapesOnly(form()->image()->freshPicture(), m_rightShape.table, m_leftShape.table, stored<double>(Zoom),
                   stored<std::int32_t>(FlipSidesId) == 1, A, B, DBL);
    storeQuietly(BoxingA, A);
    storeQuietly(BoxingB, B);
    storeQuietly(BoxingDBL, DBL);
    form()->showPicture();
}

// Collects shapes, results and display settings into one value, so the drawing needs no access to
// the control. thickHintInput() builds on it, which keeps the hint in line with the picture.
LensPairInput TQVCalcControl::lensPairInput()
{
    LensPairInput in;
    in.rightDia = m_rightDia;
    in.leftDia = m_leftDia;
    in.rightShape = m_rightShape.table;
    in.leftShape = m_leftShape.table;
    in.grid = m_grid;
    // First index: 0 right, 1 left. Second index: 0 centre, 1 thinnest edge, 2 thickest edge, as
    // readCalcResult() fills them.
    in.rightCentre = m_points[0][0];
    in.rightMin = m_points[0][1];
    in.rightMax = m_points[0][2];
    in.leftCentre = m_points[1][0];
    in.leftMin = m_points[1][1];
    in.leftMax = m_points[1][2];
    in.zoom = stored<double>(Zoom);
    in.displayMode = stored<std::int32_t>(DisplayModeId);
    in.cutAxis = stored<std::int32_t>(CutAxisId);
    in.rightPD = stored<double>(RightFirst + PD);
    in.leftPD = stored<double>(LeftFirst + PD);
    in.rightH = stored<double>(RightFirst + H);
    in.leftH = stored<double>(LeftFirst + H);
    in.DBL = stored<double>(BoxingDBL);
    in.A = stored<double>(BoxingA);
    in.B = stored<double>(BoxingB);
    // A side takes part only if it has a commercial code, whatever its other inputs hold.
    in.hasRight = !stored<QString>(RightFirst + CommercialCode).isEmpty();
    in.hasLeft = !stored<QString>(LeftFirst + CommercialCode).isEmpty();
    in.mirrored = stored<std::int32_t>(FlipSidesId) == 1;
    in.elliptical = stored<std::int32_t>(Elliptical) == 1;
    for (bool right : {true, false}) {
        const DispId c = right ? RightCentres : LeftCentres;
        CentreOffsets &o = right ? in.right : in.left;
        // The order is that of the dispatch ids and of the centres array in readCalcResult():
        // index 4 is FCOCIN, id 366 on the right and 374 on the left.
        double *values[] = {&o.BCOCIN, &o.BCOCUP, &o.BCSGIN, &o.BCSGUP, &o.FCOCIN, &o.FCOCUP, &o.FCSGIN, &o.FCSGUP};
        for (int i = 0; i < 8; ++i)
            *values[i] = stored<double>(c + i);
    }
    in.showBoxing = stored<std::int32_t>(ShowBoxingId) == 1;
    in.showOrderDiameter = stored<std::int32_t>(ShowBoxingId + 1) == 1;
    in.showMinDiameter = stored<std::int32_t>(ShowBoxingId + 2) == 1;
    in.showThickGrid = stored<std::int32_t>(ShowBoxingId + 3) == 1;
    in.optimized = stored<std::int32_t>(Optimized) == 1;
    return in;
}

ThickHintInput TQVCalcControl::thickHintInput()
{
    const LensPairInput pair = lensPairInput();
    ThickHintInput in;
    // The widget's size, because pointer positions are reported in its coordinates.
    const QSize size = form()->image()->size();
    in.W = size.width();
    in.H = size.height();
    in.mirrored = pair.mirrored;
    in.zoom = pair.zoom;
    in.optimized = pair.optimized;
    in.B = pair.B;
    in.rightPD = pair.rightPD;
    in.leftPD = pair.leftPD;
    in.rightH = pair.rightH;
    in.leftH = pair.leftH;
    in.right = pair.right;
    in.left = pair.left;
    in.grid = m_grid;
    in.rightHoles = m_rightHoles;
    in.leftHoles = m_leftHoles;
    in.german = UsesGermanTexts(stored<QString>(LanguageIdId));
    return in;
}

// Without a result there is no thickness to show, so the label stays hidden.
void TQVCalcControl::image1MouseEnter()
{
    if (!m_calcError)
        form()->thickHint()->show();
}

void TQVCalcControl::image1MouseLeave()
{
    form()->thickHint()->hide();
}

// Works out the hint afresh for each move, so changed properties count at once, and shows the
// label again if a drawing or calculation hid it.
void TQVCalcControl::image1MouseMove(QPoint position)
{
    if (m_calcError)
        return;
    const ThickHintInput in = thickHintInput();
    // without a scale the pointer has no distance in mm
    if (in.zoom == 0 || !std::isfinite(in.zoom))
        return;
    const ThickHintAt hint = ThicknessHintAt(in, position.x(), position.y());
    QLabel *label = form()->thickHint();
    label->setText(hint.caption);
    label->adjustSize();
    label->show();
    // The label belongs to the form, not the image, so the image's position is added. It is
    // centred over the pointer and starts 20 pixels higher: x = 300 with a text 120 wide gives a
    // left edge of 240.
    const QPoint image = form()->image()->pos();
    const int width = label->fontMetrics().horizontalAdvance(hint.caption);
    label->move(image.x() + position.x() - width / 2, image.y() + position.y() - 20);
}

// Returns the control to having no result. Setting m_calcError makes impl_DrawCalc() draw only the
// shapes and stops the thickness hint. Inputs, shapes, box and drill holes stay.
void TQVCalcControl::clearResults()
{
    m_grid.clear();
    m_calcError = true;
    for (auto &side : m_points)
        for (TThickData &point : side)
            point = TThickData{};
    storeQuietly(CalcXMLId, QString());
    storeQuietly(CalcVRMLId, QString()); // the 3D model goes with the result
    // Empties both result blocks except ids 302 and 320, the minimal diameters, which
    // minimalDiameters() writes.
    for (DispId id = 287; id <= 322; ++id) {
        if (id != RightResults + DiameterMinimal && id != LeftResults + DiameterMinimal)
            storeQuietly(id, QVariant());
    }
    for (DispId id : {328, 329, 330, 331, 332, 333})
        storeQuietly(id, QVariant());
    // The extremes and centre offsets of both sides.
    for (DispId id = 346; id <= 377; ++id)
        storeQuietly(id, QVariant());
}

HRESULT TQVCalcControl::impl_get_NeedToRecalc(std::int32_t *value)
{
    *value = m_needToRecalc;
    return S_OK;
}

// Splits one tracer record into the shapes of both sides and takes the box from them; an empty
// text removes shapes and box. Either way earlier results no longer fit the shape and are cleared
// at the end.
HRESULT TQVCalcControl::impl_put_TracerBinary(const QString &value)
{
    storeQuietly(TracerBinaryId, value);
    if (!value.isEmpty()) {
        // The record is binary data carried in a string; encoding turns it back into one byte per
        // character.
        const QByteArray record = Cp1252::encode(value);
        storedPut(RightFirst + DigiShape, TracerSideToDigiShape(record, 'R', 360, false));
        storedPut(LeftFirst + DigiShape, TracerSideToDigiShape(record, 'L', 360, false));
        // The right side comes first, so where both sides have points the left box is the one that
        // stays. A side without points changes nothing.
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

// Holes are numbered 1 to 5 and stored at index 0 to 4; a second call with the same number
// replaces the hole. Another side or number is ignored and still answers S_OK, so the host gets no
// sign of it.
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

// Converts one side for the host and leaves the result in the DigiShapeXML property; the control's
// own shapes are not touched. An empty Side means the right one, otherwise its first character
// counts.
HRESULT TQVCalcControl::impl_TracerBinary2DigiShapeXML(const QString &TracerBinary, const QString &Side)
{
    if (TracerBinary.isEmpty())
        return S_OK;
    const char side = Side.isEmpty() ? 'R' : static_cast<char>(Side.at(0).toLatin1());
    storeQuietly(DigiShapeXMLId, TracerSideToDigiShape(Cp1252::encode(TracerBinary), side, 360, false));
    return S_OK;
}

// Copies the property values for the request. The shapes go in as pointers to members, so the
// result must not be used after the control is destroyed.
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
        // The number storedChanged() derived, passed along with the diameter texts above.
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

// 0x8001010A is RPC_E_SERVERCALL_RETRYLATER, which tells the caller to try again later. It is
// needed because step() and impl_DrawCalc() process events, and a host call arriving then would
// find half-updated results.
HRESULT TQVCalcControl::checkState()
{
    if (m_calculating)
        return fail(hr(0x8001010A), classInfo().progId, u"control busy: a calculation is running"_s);
    if (m_drawingError)
        return fail(hr(0x8001010A), classInfo().progId, u"control busy: a drawing is running"_s);
    return ITQVCalcStored::checkState();
}

// Shows the progress and lets waiting events run so that the bar is repainted. Host code may run
// in here too, so m_calculating has to be set before the first call.
void TQVCalcControl::step(int position)
{
    form()->setProgress(position);
    QCoreApplication::processEvents();
}

// Without a result it draws the shapes and perhaps an error text; with one it draws the lens pair.
// Both ways first remove the wait text that impl_Calculate() set.
HRESULT TQVCalcControl::impl_DrawCalc()
{
    form()->setWaitText(QString());
    if (m_calcError) {
        form()->image()->freshPicture();
        drawShapesOnly();
        const int rightCode = stored<std::int32_t>(RightResults + Errorcode);
        const int leftCode = stored<std::int32_t>(LeftResults + Errorcode);
        // Codes 0 and 6 give no text on the picture. The right code is enough for the test, since
        // setCode() gives both sides the same one.
        if (rightCode != 0 && rightCode != 6) {
            DrawCalcErrorText(form()->image()->picture(), rightCode, leftCode,
                              UsesGermanTexts(stored<QString>(LanguageIdId)));
            form()->showPicture();
        }
        form()->thickHint()->hide();
        // the host's events run now; calls into this control wait for the end
        const bool outer = !m_drawingError;
        // Set before events are processed, so that checkState() refuses calls made by the host's
        // handlers.
        m_drawingError = true;
        QCoreApplication::processEvents();
        // A nested draw must not reset the flag, because the outer one is still processing events.
        if (outer)
            m_drawingError = false;
        return S_OK;
    }
    if (stored<double>(BoxingA) == 0 && stored<double>(BoxingB) == 0) {
        // no frame: a box of the ordered blank, the eyes at its centres
        storeQuietly(BoxingDBL, 20.0);
        // With a diameter of 70, not elliptical and no decentration: A = B = 70, PD = 10 + 35 = 45
        // and H = 35. Elliptical makes B 60 and H 30.
        storeQuietly(BoxingA, double(m_rightDia));
        storeQuietly(BoxingB, double(stored<std::int32_t>(Elliptical) == 1 ? m_rightDia - 10 : m_rightDia));
        const double A = stored<double>(BoxingA), B = stored<double>(BoxingB);
        for (DispId b : {RightFirst, LeftFirst}) {
            // Zero stands for not given; a PD or H the host has set is kept.
            if (stored<double>(b + PD) == 0)
                storeQuietly(b + PD, 20.0 / 2 + A / 2 + stored<double>(GeoDecX));
            if (stored<double>(b + H) == 0)
                storeQuietly(b + H, B / 2 - stored<double>(GeoDecY));
        }
    }
    QString error;
    const bool drawn = DrawLensPair(form()->image()->freshPicture(), lensPairInput(), m_rightHoles, m_leftHoles, &error);
    // Comes before the error check, so the form leaves its cleared state even if the drawing
    // fails.
    form()->showPicture();
    if (!drawn)
        throw ComError(E_FAIL, u"DrawCalc: "_s + error);
    return S_OK;
}

// Runs the whole calculation and returns when the picture is drawn. A failure to reach the service
// or read its answer leaves as a ComError, and m_needToRecalc then keeps its value.
HRESULT TQVCalcControl::impl_Calculate()
{
    // Resets the flag in its destructor, so an exception can't leave the control refusing calls
    // for good.
    struct Busy
    {
        bool &flag;
        explicit Busy(bool &f) : flag(f) { flag = true; }
        ~Busy() { flag = false; }
    } busy(m_calculating);

    const bool german = UsesGermanTexts(stored<QString>(LanguageIdId));
    form()->setProgress(0);
    form()->thickHint()->hide();
    // The old picture gives way to white with the wait text; impl_DrawCalc() ends both states.
    form()->clearPicture();
    form()->setWaitText(german ? u"Es wird berechnet, bitte warten...."_s : u"Calculating, please wait...."_s);
    form()->setProgress(10);
    form()->thickHint()->hide();
    QCoreApplication::processEvents();
    // Not const, because BuildCalcRequest() may change the box, PD and H, which are read back from
    // it below.
    CalcRequestInputs inputs = requestInputs();
    step(20);
    const QString request = BuildCalcRequest(inputs);
    // the boxing step writes back into the properties
    storeQuietly(BoxingA, inputs.boxingA);
    storeQuietly(BoxingB, inputs.boxingB);
    storeQuietly(BoxingDBL, inputs.boxingDBL);
    // A side without a commercial code is not part of the calculation, so its PD and H stay as the
    // host set them.
    if (!inputs.right.commercialCode.isEmpty()) {
        storeQuietly(RightFirst + PD, inputs.right.pd);
        storeQuietly(RightFirst + H, inputs.right.h);
    }
    if (!inputs.left.commercialCode.isEmpty()) {
        storeQuietly(LeftFirst + PD, inputs.left.pd);
        storeQuietly(LeftFirst + H, inputs.left.h);
    }
    step(30);
    // An address given by the host is used as it is. Otherwise one is built from the configured
    // host name and stored, so later calculations use it too.
    if (stored<QString>(CalcURLId).isEmpty()) {
        const QString host = ControlSettings::required(ControlSettings::CalcServiceHost);
        storeQuietly(CalcURLId, u"http://"_s + host + u"/cgi-bin/TQCalcServicedll.dll/wsdl/ITQCalcService"_s);
    }
    step(40);
    auto service = GetITQCalcService(true, stored<QString>(CalcURLId), m_transport, 240000);
    step(50);
    QString answer;
    try {
        answer = service->GetCalculation2(stored<QString>(CalcSupplierId), stored<std::int32_t>(CalcUserId),
                                          stored<QString>(CalcPasswordId), TextToHex(request));
    } catch (const SoapError &e) {
        // Results are cleared only in readCalcResult(), so a failed call leaves the earlier ones
        // stored.
        throw ComError(E_FAIL, u"the calculation service did not answer: "_s + e.message());
    }
    step(60);
    const bool ok = readCalcResult(answer);
    step(70);
    // Must follow readCalcResult(), which stores the centre offsets this step reads. The edge
    // thickness also needs the grid, hence its test of ok.
    minimalDiameters();
    step(80);
    if (ok)
        edgeThickness(true);
    step(90);
    if (ok)
        edgeThickness(false);
    step(100);
    impl_DrawCalc();
    // Also reached when the service answered with an error status: the inputs have been dealt with
    // and asking again isn't called for.
    m_needToRecalc = 0;
    return S_OK;
}

// Replaces the stored results by those in the answer and returns true only for status 0. It clears
// first, so nothing of an earlier result survives an answer that lacks a side or fails.
bool TQVCalcControl::readCalcResult(const QString &answer)
{
    clearResults();
    const bool german = UsesGermanTexts(stored<QString>(LanguageIdId));
    // Writes the code and its text to both sides. The code is used as an index without a check, so
    // it must lie between 0 and 6.
    auto setCode = [&](int code) {
        const StatusText &t = statusTexts[code];
        const QString text = QString::fromUtf8(german ? t.german : t.english);
        for (DispId base : {RightResults, LeftResults}) {
            storeQuietly(base + Errorcode, code);
            storeQuietly(base + ErrorMessage, text);
        }
    };
    CalcResult result;
    try {
        result = ReadCalcResult(answer);
    } catch (const CalcResultError &e) {
        // clearResults() has emptied this property, so the raw answer is stored before the error
        // leaves and the host can still look at it.
        storeQuietly(CalcXMLId, answer);
        throw ComError(E_FAIL, e.message());
    }
    bool ok = false;
    if (!result.loaded || !result.hasRoot) {
        setCode(6);
    } else {
        storeQuietly(CalcSessionIdId, StrToIntSafe(result.sessionId));
        QString by = result.calcManufacturer;
        // Manufacturer "M" and lens code "12" give "M / 12"; if both are empty the text stays
        // empty.
        if (!result.calcLensCode.isEmpty() || !by.isEmpty())
            by += u" / "_s + result.calcLensCode;
        storeQuietly(CalcCalculatedById, by);
        // Exactly one character from 0 to 5 is accepted: "3" gives 3, while "", "12" or "x" give
        // -1 and end up as code 6.
        const int status = result.status.size() == 1 && result.status[0] >= u'0' && result.status[0] <= u'5'
                               ? result.status[0].unicode() - u'0'
                               : -1;
        if (status == 0) {
            ok = true;
            // Undoes what clearResults() set, so drawings and the thickness hint use the new
            // result.
            m_calcError = false;
            setCode(0);
            storeQuietly(CalcVRMLId, result.vrml);
            for (bool right : {true, false}) {
                // A side missing from the answer keeps the empty values from clearResults().
                if (!(right ? result.hasRight : result.hasLeft))
                    continue;
                const CalcResultLens &l = right ? result.right : result.left;
                const DispId b = right ? RightResults : LeftResults;
                storeQuietly(right ? RightCalcMessage : LeftCalcMessage, DecodeServiceText(l.messages));
                storeQuietly(b + CT, l.centre.Value);
                TThickData *points = m_points[right ? 0 : 1];
                // The indices lensPairInput() expects: centre, thinnest edge, thickest edge.
                points[0] = l.centre;
                points[1] = l.minEdge;
                points[2] = l.maxEdge;
                storeQuietly(b + ETMinValue, l.minEdge.Value);
                storeQuietly(b + ETMinDirection, l.minEdge.angle);
                storeQuietly(right ? RightETMinRadius : LeftETMinRadius, l.minEdge.radius);
                storeQuietly(b + ETMaxValue, l.maxEdge.Value);
                storeQuietly(b + ETMaxDirection, l.maxEdge.angle);
                storeQuietly(right ? RightETMaxRadius : LeftETMaxRadius, l.maxEdge.radius);
                storeQuietly(b + BlankCurveIn, l.curveBack);
                storeQuietly(b + BlankCurveOut, l.curveFront);
                storeQuietly(b + Weight, l.weight);
                storeQuietly(b + BlankSupplier, l.blankManufacturer);
                storeQuietly(b + BlankName, l.blankName + u" / "_s + l.blankType);
                storeQuietly(b + BlankBasecurve, l.blankBasecurve);
                const DispId c = right ? RightCentres : LeftCentres;
                // Must keep the order of the dispatch ids, which lensPairInput() reads back the
                // same way.
                const double centres[] = {l.BCOCIN, l.BCOCUP, l.BCSGIN, l.BCSGUP, l.FCOCIN, l.FCOCUP, l.FCSGIN, l.FCSGUP};
                for (int i = 0; i < 8; ++i)
                    storeQuietly(c + i, centres[i]);
            }
            // the 3D table holds the current answer's points only, 4000 at most
            m_grid = result.grid.mid(0, 4000);
        } else if (status >= 1) {
            // The status detail applies to the calculation as a whole, so both sides show it.
            // m_calcError stays true.
            setCode(status);
            storeQuietly(RightCalcMessage, result.statusDetail);
            storeQuietly(LeftCalcMessage, result.statusDetail);
        } else {
            // an unknown status is no result at all
            setCode(6);
        }
    }
    // Kept for failed calculations as well; sheetInput() later reads the result from here.
    storeQuietly(CalcXMLId, answer);
    return ok;
}

// Computes the smallest usable blank per side from shape, position and centre offsets. Both sides
// are passed in one call and the two results stored together.
void TQVCalcControl::minimalDiameters()
{
    auto side = [&](bool right) {
        BlankSide s;
        s.shape = (right ? m_rightShape : m_leftShape).table;
        s.orderedDiameter = right ? m_rightDia : m_leftDia;
        const DispId b = right ? RightFirst : LeftFirst;
        s.PD = stored<double>(b + PD);
        s.H = stored<double>(b + H);
        const DispId c = right ? RightCentres : LeftCentres;
        // Offsets 2 to 5 of the centre block are BCSGIN, BCSGUP, FCOCIN and FCOCUP, ids 364 to 367
        // on the right.
        s.BCSGIN = stored<double>(c + 2);
        s.BCSGUP = stored<double>(c + 3);
        s.FCOCIN = stored<double>(c + 4);
        s.FCOCUP = stored<double>(c + 5);
        return s;
    };
    const MinimumDiameterResult r =
        MinimumDiameters(side(true), side(false), stored<std::int32_t>(Elliptical) == 1, stored<double>(BoxingA),
                         stored<double>(BoxingB), stored<double>(BoxingDBL), stored<std::int32_t>(Optimized) == 1);
    storeQuietly(RightResults + DiameterMinimal, r.rightMinimum);
    storeQuietly(LeftResults + DiameterMinimal, r.leftMinimum);
}

// Finds the thickness at the top, bottom, nasal and temporal edge of one side from the grid and
// the shape. It has to run after readCalcResult(), which fills the grid and the centre offsets.
void TQVCalcControl::edgeThickness(bool right)
{
    const DispId b = right ? RightFirst : LeftFirst;
    const DispId c = right ? RightCentres : LeftCentres;
    // The leading :: is needed because the enumerator EdgeThickness above hides the type of the
    // same name.
    const ::EdgeThickness e = EdgeThicknessExtremes(
        m_grid, (right ? m_rightShape : m_leftShape).table, right ? m_rightDia : m_leftDia,
        stored<std::int32_t>(Elliptical) == 1, stored<double>(BoxingDBL), right ? u'R' : u'L', stored<double>(b + PD),
        stored<double>(b + H), stored<double>(c + 2), stored<double>(c + 3), stored<double>(c + 4),
        stored<double>(c + 5), stored<std::int32_t>(Optimized) == 1);
    const DispId r = right ? RightResults : LeftResults;
    const DispId x = right ? RightExtremes : LeftExtremes;
    storeQuietly(r + ETUp, e.top.Value);
    // The extremes block holds angle and radius in pairs, in the order top, bottom, nasal,
    // temporal: the nasal angle is id 350 on the right and 358 on the left.
    storeQuietly(x + 0, e.top.angle);
    storeQuietly(x + 1, e.top.radius);
    storeQuietly(r + ETDown, e.bottom.Value);
    storeQuietly(x + 2, e.bottom.angle);
    storeQuietly(x + 3, e.bottom.radius);
    storeQuietly(r + ETNas, e.nasal.Value);
    storeQuietly(x + 4, e.nasal.angle);
    storeQuietly(x + 5, e.nasal.radius);
    storeQuietly(r + ETTemp, e.temporal.Value);
    storeQuietly(x + 6, e.temporal.angle);
    storeQuietly(x + 7, e.temporal.radius);
}

// Lets the host load an earlier answer without calling the service. The results and the picture
// are rebuilt as in impl_Calculate(), except that the edge thickness is computed whatever
// readCalcResult() returns.
HRESULT TQVCalcControl::impl_put_CalcXML(const QString &value)
{
    storeQuietly(CalcXMLId, value);
    m_needToRecalc = 0;
    readCalcResult(value);
    minimalDiameters();
    edgeThickness(true);
    edgeThickness(false);
    return impl_DrawCalc();
}

// Gathers the printed sheet's content from the properties and shapes. The lens results come from
// the stored answer text, not from the single result properties.
CalcSheetInput TQVCalcControl::sheetInput(const QString &title, const QString &commission, const QString &product)
{
    CalcSheetInput in;
    in.title = title;
    in.commission = commission;
    in.product = product;
    in.A = stored<double>(BoxingA);
    in.B = stored<double>(BoxingB);
    in.DBL = stored<double>(BoxingDBL);
    for (bool right : {true, false}) {
        CalcSheetSide &s = right ? in.right : in.left;
        const DispId b = right ? RightFirst : LeftFirst;
        s.orderedDiameter = StrToIntSafe(stored<QString>(b + Diameter));
        s.sphere = stored<double>(b + Sphere);
        s.cylinder = stored<double>(b + Cylinder);
        s.axis = stored<std::int32_t>(b + Axis);
        s.addition = stored<double>(b + Addition);
        s.PD = stored<double>(b + PD);
        s.H = stored<double>(b + H);
        s.centreThickness = stored<double>(b + CenterThickness);
        s.edgeThickness = stored<double>(b + EdgeThickness);
        s.shape = (right ? m_rightShape : m_leftShape).table;
    }
    in.elliptical = stored<std::int32_t>(Elliptical) == 1;
    // the result as the system's code page holds it
    in.resultXml = Cp1252::decode(Cp1252::encode(stored<QString>(CalcXMLId)));
    // Id 233 is FlipSidesId; -1 mirrors the sheet as the picture is mirrored.
    in.mirror = stored<std::int32_t>(233) == 1 ? -1 : 1;
    in.optimised = stored<std::int32_t>(Optimized) == 1;
    in.controlVariant = true;
    return in;
}

// Makes the sheet as PostScript first and then has it converted to PDF, using the same supplier,
// user and password properties as the calculation. An answer that can't be read ends in a ComError
// before any conversion.
HRESULT TQVCalcControl::impl_PDFCalc(const QString &Title, const QString &Commission, const QString &ProductName)
{
    QByteArray sheet;
    try {
        sheet = CalcResultToPostScript(sheetInput(Title, Commission, ProductName));
    } catch (const CalcResultError &e) {
        throw ComError(E_FAIL, e.message());
    }
    const QString pdf = ConvertSheetToPdf(sheet, stored<QString>(CalcSupplierId), stored<std::int32_t>(CalcUserId),
                                          stored<QString>(CalcPasswordId), m_transport);
    // The PDF is not returned by the method; the host finds it in the property with id 336.
    storeQuietly(336, pdf);
    return S_OK;
}

// Removes shapes, box and results, while lens inputs and drill holes stay. The box is zeroed after
// the shapes because readShape() redraws and writes box values back. With m_calcError set by
// clearResults(), the final draw takes the branch without a result.
HRESULT TQVCalcControl::impl_ClearCalculation()
{
    storedPut(RightFirst + DigiShape, QString());
    storedPut(LeftFirst + DigiShape, QString());
    storeQuietly(BoxingA, 0.0);
    storeQuietly(BoxingB, 0.0);
    clearResults();
    return impl_DrawCalc();
}

} // namespace calcandtrace
