/*
 * Feeds the three calculation controls from the order entry and shows what they give back.
 * SetCalcData collects the login, elliptical flag, draw mode, shapes and box and writes them as
 * dispatch properties: control 0 with optimisation off, control 1 with it on, control 2 for the
 * alternative product. DisplayCalcresults later copies the results into the labels. Small handlers
 * pass on changes of display mode, cut axis and zoom in between. Shapes, box and draw mode travel
 * through the shared order state, so they must be set there before load reads them.
 */
#include "CalculationPage.h"

#include "CalcControls.h"
#include "CatalogueLookups.h"
#include "DigiShape.h"
#include "Helpers.h"
#include "Init.h"
#include "InstallSettings.h"
#include "MessageBox.h"
#include "OrderEntry.h"
#include "Prescription.h"
#include "StartupLists.h"
#include "TIniFile.h"

using namespace Qt::StringLiterals;

namespace {

using E = ControlStore::Event;

// dispatch ids of the calculation control
enum : int {
    CalcURL = 228,
    CalcSupplier = 229,
    CalcUser = 230,
    CalcPassword = 231,
    Zoom = 232,
    FlipSides = 233,
    DisplayMode = 234,
    CutAxis = 235,
    RightInputs = 236, // the left side's inputs are at 258
    Elliptical = 280,
    BoxingA = 283,
    BoxingB = 284,
    BoxingDBL = 285,
    Optimized = 286,
    ShowBoxing = 342,
    ShowOrderDiameter = 343,
    ShowMinDiameter = 344,
    ShowThickGrid = 345,
    RightOptions = 380, // the left side's at 386
};

// offsets of one side's inputs from its first
enum : int {
    Code = 0,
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
    // As the last offset, 21 makes a side span 22 ids, which is the distance between the first
    // inputs of the two sides. Offsets 17 to 20 are not written here.
    DigiShape = 21,
};

// Gives the first input id of a side, to which the offsets above are added. PD is 236 + 15 = 251
// on the right and 258 + 15 = 273 on the left.
int inputs(Side side)
{
    return side == Side::R ? RightInputs : RightInputs + 22;
}

QString n(Side side, const QString &stem)
{
    return sideLetter(side) + stem;
}

} // namespace

CalculationPage::CalculationPage(OrderEntry &entry)
    : m_entry(entry)
    , m_state(entry.state())
    , m_c(entry.controls())
{
    // Defines the function under its handler name and then ties that name to the control's event,
    // so the two cannot drift apart.
    auto handler = [this](E event, const QString &control, const QString &name, std::function<void()> fn) {
        m_c.define(name, std::move(fn));
        m_c.on(event, control, name);
    };
    handler(E::Change, u"CBDarstellung"_s, u"CBDarstellungChange"_s, [this] { CBDarstellungChange(); });
    handler(E::Change, u"CBCutAxis"_s, u"CBCutAxisChange"_s, [this] { CBCutAxisChange(); });
    handler(E::Click, u"CB_AltOpti"_s, u"CB_AltOptiClick"_s, [this] { CB_AltOptiClick(); });
    handler(E::Click, u"CopyAltLtoR"_s, u"CopyAltLtoRClick"_s, [this] { CopyAlt(Side::L); });
    handler(E::Click, u"CopyAltRtoL"_s, u"CopyAltRtoLClick"_s, [this] { CopyAlt(Side::R); });
    // The handler runs long after the loop has ended, so it must capture edit by value; a
    // reference would dangle.
    for (const QString &edit : {u"EDPD_R"_s, u"EDH_R"_s, u"EDPD_L"_s, u"EDH_L"_s})
        handler(E::Exit, edit, edit + u"Exit"_s, [this, edit] { CentrationExit(edit); });
    handler(E::Change, u"TrackBar2"_s, u"TrackBar2Change"_s, [this] { TrackBar2Change(); });
    const std::array<QString, 3> pdf = {u"Bt0PDF"_s, u"Bt1PDF"_s, u"Bt2PDF"_s};
    // The middle name is written BT3D1, unlike its neighbours, so these names cannot be built from
    // the member number.
    const std::array<QString, 3> view = {u"Bt3D0"_s, u"BT3D1"_s, u"Bt3D2"_s};
    for (int member = 0; member < 3; ++member) {
        handler(E::Click, pdf[member], pdf[member] + u"Click"_s, [this, member] { PDFClick(member); });
        handler(E::Click, view[member], view[member] + u"Click"_s, [this, member] { View3DClick(member); });
    }
    registerRunHandlers();
    // the design: zoom 3, the cut at 90 degrees
    m_c.setIndex(u"TrackBar2"_s, 9);
    QStringList axes;
    for (int axis = 0; axis <= 170; axis += 10)
        axes.append(QString::number(axis));
    axes.append(QString());
    m_c.setItems(u"CBCutAxis"_s, axes);
    m_c.setText(u"CBCutAxis"_s, u"90"_s);
}

CalculationPage::~CalculationPage() = default;

QString CalculationPage::mainSetting(const QString &key, const QString &defaultValue) const
{
    const TIniFile *ini = m_entry.context().ini;
    return ini ? ini->ReadString(u"MAIN"_s, key, defaultValue) : defaultValue;
}

// Finds the mode by comparing with the translated captions INPUT_CB0701 to INPUT_CB0703, which
// stand for modes 0 to 2. The text must therefore be in the language tr answers in. No match gives
// -1, and the callers then keep the draw mode they had.
int CalculationPage::drawModeOf(const QString &text) const
{
    for (int mode = 0; mode < 3; ++mode) {
        if (text == m_entry.tr(u"INPUT_CB070"_s + QString::number(mode + 1)))
            return mode;
    }
    return -1;
}

// Takes the selected list entry, or the text of the control when the index points to no entry, and
// returns the part after the first tab. "Name", a tab and "1234" give "1234"; a text without a tab
// gives an empty code.
QString CalculationPage::alternativeCode() const
{
    const int index = m_c.index(u"CB_R_PROD"_s);
    const QStringList &items = m_c.items(u"CB_R_PROD"_s);
    const QString entry = index >= 0 && index < items.size() ? items[index] : m_c.text(u"CB_R_PROD"_s);
    return entry.section(u'\t', 1, 1);
}

CalculationPage::Login CalculationPage::login() const
{
    Login l;
    const QString config = Init::ConfigName;
    if (config == u"NORVA")
        l.supplier = u"VEJK"_s;
    else if (config == u"TOLMIK")
        l.supplier = u"KWJ"_s;
    else if (config == u"BRAVIK")
        l.supplier = u"VKQ"_s;
    const TIniFile *ini = m_entry.context().ini;
    l.user = StrToIntSafe(ini ? ini->ReadString(config, u"KundenNr"_s, u"0"_s) : u"0"_s);
    l.password = ini ? ini->ReadString(config, u"KundenID"_s, u"0"_s) : u"0"_s;
    // Only user and password are replaced here; the supplier still follows the configuration.
    if (!Init::ExportMaster.isEmpty()) {
        // the export master's own account, an installation setting
        l.user = StrToIntSafe(InstallSettings::value(u"ExportMasterCalcUser"_s));
        l.password = InstallSettings::value(u"ExportMasterCalcPassword"_s);
    }
    return l;
}

// One flag covers both eyes. For the three listed configurations a matching lens code on either
// side sets it, and a single option text containing "rund" on either side clears it again. The
// match is case sensitive and may lie anywhere in the text.
bool CalculationPage::elliptical() const
{
    bool flag = false;
    const QString config = Init::ConfigName;
    if (config == u"NORVA" || config == u"TOLMIK" || config == u"BRAVIK") {
        flag = Init::EllipticalCodes.contains(m_c.text(u"RGlasC"_s))
               || Init::EllipticalCodes.contains(m_c.text(u"LGlasC"_s));
    }
    for (Side side : {Side::R, Side::L}) {
        for (int slot = 1; slot <= 6; ++slot) {
            if (m_c.text(n(side, u"Zu"_s + QString::number(slot))).contains(u"rund"_s))
                flag = false;
        }
    }
    return flag;
}

void CalculationPage::shapesAndBoxing()
{
    // Without a tracer record the method stops before it reads the box fields too, so shapes and
    // box in the state stay as they were.
    if (m_state.CurrentOmaRecord.isEmpty())
        return;
    const QByteArray record = m_state.CurrentOmaRecord.toLatin1();
    m_state.DigiShapeXML_R = TracerSideToDigiShape(record, 'R', 360, false);
    m_state.DigiShapeXML_L = TracerSideToDigiShape(record, 'L', 360, false);
    // An empty items element marks a side without shape data. Both sides are judged before either
    // is replaced, so a shape derived below is not mistaken for a traced one.
    const bool right = !m_state.DigiShapeXML_R.contains(u"<items/>"_s);
    const bool left = !m_state.DigiShapeXML_L.contains(u"<items/>"_s);
    // When only one side was traced, the other side's shape is made from the same trace, with the
    // last argument set to true. When neither was, both stay empty.
    if (right && !left)
        m_state.DigiShapeXML_L = TracerSideToDigiShape(record, 'R', 360, true);
    if (left && !right)
        m_state.DigiShapeXML_R = TracerSideToDigiShape(record, 'L', 360, true);
    m_state.Boxing_A = StrToFloatSafe(m_c.text(u"Edit1"_s));
    m_state.Boxing_B = StrToFloatSafe(m_c.text(u"Edit2"_s));
    m_state.Boxing_Steg = StrToFloatSafe(m_c.text(u"Edit3"_s));
}

// The order matters: draw mode, shapes and box go into the state first, because load takes them
// from there. The captions come last and show the box that was sent.
void CalculationPage::SetCalcData()
{
    const Login l = login();
    const bool ellipticalFlag = elliptical();
    if (const int mode = drawModeOf(m_c.text(u"CBDarstellung"_s)); mode >= 0)
        m_state.DrawMode = mode;
    shapesAndBoxing();
    load(0, ellipticalFlag, l);
    load(1, ellipticalFlag, l);
    // Without an alternative product control 2 is not loaded and keeps its earlier values;
    // DisplayCalcresults skips it on the same condition.
    if (!m_c.text(u"CB_R_PROD"_s).isEmpty())
        load(2, ellipticalFlag, l);
    for (int control = 0; control < CalcControls::Count; ++control)
        drillHoles(control);
    boxingCaptions();
}

void CalculationPage::load(int control, bool ellipticalFlag, const Login &l)
{
    CalcControls &calc = m_entry.calc();
    const bool altOpti = m_c.checked(u"CB_AltOpti"_s);
    calc.setProperty(control, CalcURL, Init::CalcServiceUrls.value(Init::CalcServiceIndex));
    calc.setProperty(control, CalcSupplier, l.supplier);
    calc.setProperty(control, CalcUser, l.user);
    calc.setProperty(control, CalcPassword, l.password);
    // Controls 0 and 1 get an empty alternative, which loadSide does not use for them.
    const QString alternative = control == 2 ? alternativeCode() : QString();
    loadSide(control, Side::R, alternative);
    loadSide(control, Side::L, alternative);
    calc.setProperty(control, Elliptical, ellipticalFlag ? 1 : 0);
    calc.setProperty(control, BoxingA, m_state.Boxing_A);
    calc.setProperty(control, BoxingB, m_state.Boxing_B);
    calc.setProperty(control, BoxingDBL, m_state.Boxing_Steg);
    calc.setProperty(control, Optimized, control == 0 ? 0 : control == 1 ? 1 : altOpti ? 1 : 0);
    // Dividing by 3.0 keeps the fraction: position 10 gives about 3.33, where a whole-number
    // division would give 3.
    calc.setProperty(control, Zoom, m_c.index(u"TrackBar2"_s) / 3.0);
    calc.setProperty(control, FlipSides, m_state.Flipsides ? 1 : 0);
    calc.setProperty(control, DisplayMode, m_state.DrawMode);
    calc.setProperty(control, CutAxis, StrToIntSafe(m_c.text(u"CBCutAxis"_s)));
    calc.setProperty(control, ShowBoxing, mainSetting(u"CALCSHOWBOXING"_s, u"1"_s) == u"1" ? 1 : 0);
    const int orderDiameter = mainSetting(u"CALCSHOWORDERDM"_s, u"1"_s) == u"1" ? 1 : 0;
    // Control 0 follows the setting and control 1 never shows the order diameter. Control 2
    // ignores the setting and shows it only while CB_AltOpti is not ticked.
    calc.setProperty(control, ShowOrderDiameter, control == 0 ? orderDiameter : control == 1 ? 0 : altOpti ? 0 : 1);
    calc.setProperty(control, ShowMinDiameter, mainSetting(u"CALCSHOWMINDM"_s, u"1"_s) == u"1" ? 1 : 0);
    calc.setProperty(control, ShowThickGrid, mainSetting(u"CALCSHOWMINDM"_s, u"0"_s) == u"1" ? 1 : 0);
}

// Writes the inputs of one eye to one control. Controls 0 and 1 take the ordered lens; control 2
// takes the alternative code and its own diameter but shares prescription, thickness, centration,
// shape and options with them.
void CalculationPage::loadSide(int control, Side side, const QString &alternative)
{
    CalcControls &calc = m_entry.calc();
    const int base = inputs(side);
    const QString code = m_c.text(n(side, u"GlasC"_s));
    const double sphere = StrToFloatSafe(m_c.text(n(side, u"Sphaere"_s)));
    const double cylinder = StrToFloatSafe(m_c.text(n(side, u"Zylinder"_s)));
    const double addition = StrToFloatSafe(m_c.text(n(side, u"Addition"_s)));
    const double needed = StrToFloatSafe(m_c.text(side == Side::R ? u"DM_R"_s : u"DM_L"_s));
    DbConnection *catalogue = m_entry.catalogue();
    // Looks up a diameter for the given lens from the prescription and the side's DM field.
    // Without a catalogue the answer is empty.
    const auto above = [&](const QString &lens) {
        return catalogue ? GetLensDiameterAbove(*catalogue, lens, m_state.CFSF6id, sphere, cylinder, addition, needed)
                         : QString();
    };
    QString diameter = m_c.text(n(side, u"Durchm"_s));
    // The text "opt" stands for a diameter still to be found. Control 0 looks one up from the
    // needed diameter, control 1 asks for the maximum without it. A diameter entered as a number
    // goes to both unchanged.
    if (control == 0 && diameter == u"opt")
        diameter = above(code);
    else if (control == 1 && diameter == u"opt")
        diameter = catalogue ? GetMaxLensDiameter(*catalogue, code, m_state.CFSF6id, sphere, cylinder, addition)
                             : QString();
    const bool altOpti = m_c.checked(u"CB_AltOpti"_s);
    if (control == 2) {
        // An eye without an ordered lens gets neither diameter nor code, so the alternative is not
        // calculated for an eye that is not part of the order.
        if (code.isEmpty())
            diameter.clear();
        else if (altOpti)
            diameter = above(alternative);
        else
            diameter = m_c.text(side == Side::R ? u"CB_R_DM"_s : u"CB_L_DM"_s);
    }
    calc.setProperty(control, base + Code, control == 2 ? (code.isEmpty() ? QString() : alternative) : code);
    calc.setProperty(control, base + Diameter, diameter);
    // The diameter is read back from the control, and an empty one means that no diameter was
    // found. The check runs per side, so one load can show the message twice, and loading goes on
    // after it.
    if (control == 2 && altOpti && !code.isEmpty() && calc.property(control, base + Diameter).toString().isEmpty()) {
        MessageBox::show(MessageBox::Icon::None, u"Fehler"_s,
                         u"Das gewählte Alternativprodukt ist mit den angegebenen Rezept- und Formdaten nicht bestellbar."_s);
    }
    calc.setProperty(control, base + Sphere, sphere);
    calc.setProperty(control, base + Cylinder, cylinder);
    calc.setProperty(control, base + Axis, StrToIntSafe(m_c.text(n(side, u"Achse"_s))));
    calc.setProperty(control, base + Addition, addition);
    const QString s = QString(sideLetter(side));
    // The P1 fields have two meanings. With index 0 a P1_Wert of 2 goes out as prism power 2; with
    // any other index, no selection included, it goes out as decentration length 2, and the P2
    // fields are not read.
    if (m_c.index(n(side, u"P1_Code"_s)) == 0) {
        calc.setProperty(control, base + Prism1Power, StrToFloatSafe(m_c.text(n(side, u"P1_Wert"_s))));
        calc.setProperty(control, base + Prism1Axis,
                         StrToIntSafe(m_entry.prescription().GetPrismAxis(m_c.text(n(side, u"P1_Achse"_s)), s)));
        calc.setProperty(control, base + Prism2Power, StrToFloatSafe(m_c.text(n(side, u"P2_Wert"_s))));
        calc.setProperty(control, base + Prism2Axis,
                         StrToIntSafe(m_entry.prescription().GetPrismAxis(m_c.text(n(side, u"P2_Achse"_s)), s)));
        // no decentration from an earlier load stays in the request
        calc.setProperty(control, base + DecentrationLength, 0.0);
        calc.setProperty(control, base + DecentrationDirection, 0);
    } else {
        calc.setProperty(control, base + DecentrationLength, StrToFloatSafe(m_c.text(n(side, u"P1_Wert"_s))));
        calc.setProperty(control, base + DecentrationDirection, StrToIntSafe(m_c.text(n(side, u"P1_Achse"_s))));
        // nor a prism
        calc.setProperty(control, base + Prism1Power, 0.0);
        calc.setProperty(control, base + Prism1Axis, 0);
        calc.setProperty(control, base + Prism2Power, 0.0);
        calc.setProperty(control, base + Prism2Axis, 0);
    }
    calc.setProperty(control, base + Basecurve, StrToFloatSafe(m_c.text(n(side, u"Kurve"_s))));
    double edge = 0, centre = 0;
    // In this mode there is one value, and the type text decides whether it is the edge or the
    // centre thickness. The type is compared with translated captions; if neither matches, both go
    // out as 0. Otherwise each thickness has its own field and both may be set.
    if (Init::NewThickness == 1) {
        const QString type = m_c.text(n(side, u"ThickType"_s));
        const double value = StrToFloatSafe(m_c.text(n(side, u"ThickValue"_s)));
        if (type == m_entry.tr(u"INPUT_LBL009"_s) && value != 0)
            edge = value;
        if (type == m_entry.tr(u"INPUT_LBL010"_s) && value != 0)
            centre = value;
    } else {
        edge = StrToFloatSafe(m_c.text(n(side, u"Randdicke"_s)));
        centre = StrToFloatSafe(m_c.text(n(side, u"Mittendick"_s)));
    }
    calc.setProperty(control, base + EdgeThickness, edge);
    calc.setProperty(control, base + CenterThickness, centre);
    // PD and height come from the FR fields, which CentrationExit fills from the ED fields when
    // those are left.
    calc.setProperty(control, base + PD, StrToFloatSafe(m_c.text(side == Side::R ? u"FRPD_R"_s : u"FRPD_L"_s)));
    calc.setProperty(control, base + H, StrToFloatSafe(m_c.text(side == Side::R ? u"FRH_R"_s : u"FRH_L"_s)));
    calc.setProperty(control, base + DigiShape, side == Side::R ? m_state.DigiShapeXML_R : m_state.DigiShapeXML_L);
    // Each side has six option ids in a row: slots 1 to 6 go to 380 to 385 on the right and to 386
    // to 391 on the left.
    const int options = side == Side::R ? RightOptions : RightOptions + 6;
    for (int slot = 1; slot <= 6; ++slot)
        calc.setProperty(control, options + slot - 1, m_c.text(n(side, u"ZuC"_s + QString::number(slot))));
}

void CalculationPage::drillHoles(int control)
{
    for (Side side : {Side::R, Side::L}) {
        const QString s = QString(sideLetter(side));
        // All five holes are sent even when their fields are blank, so a hole removed from the
        // order does not linger in the control from an earlier load.
        for (int hole = 1; hole <= 5; ++hole) {
            const auto field = [&](const QString &part) {
                // The first arg puts in the hole number and the second fills both remaining places
                // at once. Hole 3 on the left with part X1 reads DP3_L_X1.
                return StrToFloatSafe(m_c.text(u"DP%1_%2_%3"_s.arg(hole).arg(s, part)));
            };
            m_entry.calc().SetDrillhole(control, s, hole, field(u"X"_s), field(u"Y"_s), field(u"DM"_s),
                                        field(u"X1"_s), field(u"Y1"_s));
        }
    }
}

void CalculationPage::boxingCaptions()
{
    // Taken from the state and not from the edit fields, so the caption matches the box the
    // controls were given.
    m_c.setText(u"LBLBoxing"_s, FloatToStrFixed(m_state.Boxing_A, 6, 2) + u" mm  x  "_s
                                    + FloatToStrFixed(m_state.Boxing_B, 6, 2) + u" mm"_s);
    m_c.setText(u"LBLStegbreite"_s, FloatToStrFixed(m_state.Boxing_Steg, 6, 2) + u" mm"_s);
}

void CalculationPage::DisplayCalcresults()
{
    for (int control = 0; control < CalcControls::Count; ++control) {
        // A control without a result is passed over, and its labels keep what they showed before.
        if (m_entry.calc().CalcXML(control).isEmpty())
            continue;
        // Control 2 may still hold the result of an alternative that has since been cleared; that
        // result must not be shown.
        if (control == 2 && m_c.text(u"CB_R_PROD"_s).isEmpty())
            continue;
        displayControl(control);
    }
}

void CalculationPage::displayControl(int control)
{
    const CalcControls &calc = m_entry.calc();
    const QString digit = QString::number(control);
    // Joins a thickness and the direction where it occurs into one text; the two arguments are the
    // dispatch ids of the pair.
    const auto edge = [&](int value, int direction) {
        return FloatToStrFixed(calc.property(control, value).toDouble(), 4, 2) + u" mm / "_s
               + IntToStrWidth(calc.property(control, direction).toInt(), 3) + u" °"_s;
    };
    for (Side side : {Side::R, Side::L}) {
        // R_CT 287 .. R_ETMaxDirection 291, R_Errorcode 303; the left side 18 further
        const int base = side == Side::R ? 287 : 305;
        const QString prefix = u"LB_"_s + sideLetter(side) + u'_';
        m_c.setText(prefix + u"MD"_s + digit, FloatToStrFixed(calc.property(control, base).toDouble(), 4, 2) + u" mm"_s);
        m_c.setText(prefix + u"RDMIN"_s + digit, edge(base + 1, base + 2));
        m_c.setText(prefix + u"RDMAX"_s + digit, edge(base + 3, base + 4));
        // The error code lies 16 after the side's first result: 287 + 16 = 303 on the right, 305 +
        // 16 = 321 on the left.
        const int code = calc.property(control, base + 16).toInt();
        if (code == 0)
            m_c.setText(prefix + u"ERROR"_s + digit, QString());
        else if (code >= 1 && code <= 5)
            m_c.setText(prefix + u"ERROR"_s + digit, m_entry.tr(u"INPUT_LBL%1"_s.arg(96 + code, 3, 10, QLatin1Char('0'))));
        // The message ids are neighbours, 328 and 329, and do not follow the distance of 18
        // between the sides.
        m_c.setText(prefix + u"MESSAGE"_s + digit, calc.property(control, side == Side::R ? 328 : 329).toString());
    }
}

void CalculationPage::CBDarstellungChange()
{
    // The cut axis can be chosen only in the third display mode. The call below then stores the
    // new mode and sends it, so both lists end in the same path.
    m_c.setEnabled(u"CBCutAxis"_s, m_c.text(u"CBDarstellung"_s) == m_entry.tr(u"INPUT_CB0703"_s));
    CBCutAxisChange();
}

void CalculationPage::CBCutAxisChange()
{
    if (const int mode = drawModeOf(m_c.text(u"CBDarstellung"_s)); mode >= 0)
        m_state.DrawMode = mode;
    sendDisplay();
}

// Passes mode and cut axis to all three controls, whether or not they hold a result. Only display
// properties are written, and no calculation is started.
void CalculationPage::sendDisplay()
{
    for (int control = 0; control < CalcControls::Count; ++control) {
        m_entry.calc().setProperty(control, DisplayMode, m_state.DrawMode);
        m_entry.calc().setProperty(control, CutAxis, StrToIntSafe(m_c.text(u"CBCutAxis"_s)));
    }
}

void CalculationPage::CB_AltOptiClick()
{
    const bool on = m_c.checked(u"CB_AltOpti"_s);
    for (const QString &list : {u"CB_R_DM"_s, u"CB_L_DM"_s}) {
        // While the box is ticked loadSide looks up the alternative's diameter itself, so the
        // manual choice is emptied and locked. Unticking unlocks the lists but does not bring the
        // old choice back.
        if (on)
            m_c.setText(list, QString());
        m_c.setEnabled(list, !on);
    }
}

// The argument is the side that is read, so the button CopyAltLtoR passes the left side and
// overwrites the right list.
void CalculationPage::CopyAlt(Side from)
{
    const QString source = from == Side::R ? u"CB_R_DM"_s : u"CB_L_DM"_s;
    const QString target = from == Side::R ? u"CB_L_DM"_s : u"CB_R_DM"_s;
    m_c.setText(target, m_c.text(source));
}

void CalculationPage::CentrationExit(const QString &edit)
{
    // EDPD_R -> FRPD_R, EDH_L -> FRH_L
    m_c.setText(u"FR"_s + edit.mid(2), m_c.text(edit));
}

void CalculationPage::TrackBar2Change()
{
    // Uses the same division as load, so a zoom set here stays the same when the controls are
    // loaded again.
    for (int control = 0; control < CalcControls::Count; ++control)
        m_entry.calc().setProperty(control, Zoom, m_c.index(u"TrackBar2"_s) / 3.0);
}
