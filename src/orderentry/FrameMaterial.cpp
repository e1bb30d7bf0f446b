/*
 * Decides from the frame material, the lens codes and the order's mode which edging, groove, drill
 * and shape inputs can be used and what they hold. A material change first closes the dependent
 * inputs, then reopens those the material needs, and the lock table can close some of them again
 * for particular lens codes. Values live in the shared ControlStore and OrderEntryState, and steps
 * such as the recalculation are reached through m_entry.frame(). The order of steps matters:
 * inputs are enabled first and the locks applied afterwards, or a lock would be undone.
 */
#include "FrameMaterial.h"

#include "ControlNames.h"
#include "FieldReset.h"
#include "FormInventory.h"
#include "FramePage.h"
#include "Helpers.h"
#include "IndividualTabAccess.h"
#include "Init.h"
#include "MessageBox.h"
#include "OrderEntry.h"
#include "ShapeTypes.h"
#include "StartupLists.h"
#include "TIniFile.h"

using namespace Qt::StringLiterals;

namespace {

// FrameMaterial names the control, the others are translation keys. The control holds translated
// text, so a key has to go through tr() before it is compared or shown.
const QString Material = u"FrameMaterial"_s;
const QString Drilled = u"INPUT_CB0101"_s;
const QString Metal = u"INPUT_CB0102"_s;
const QString Nylor = u"INPUT_CB0103"_s;
const QString Optyl = u"INPUT_CB0104"_s;
const QString Plastic = u"INPUT_CB0105"_s;
const QString NormalBevel = u"INPUT_CB0401"_s;
const QString FlatEdge = u"INPUT_CB0402"_s;
const QString Groove = u"INPUT_CB0403"_s;

// Gives 24 names, four stems with holes 1 to 6, from FR1 to MarkL6.
QStringList drillSwitches()
{
    QStringList names;
    for (const QString &stem : {u"FR"_s, u"FL"_s, u"MarkR"_s, u"MarkL"_s}) {
        for (int hole = 1; hole <= 6; ++hole)
            names.append(stem + QString::number(hole));
    }
    return names;
}

QStringList drillEdits()
{
    QStringList names;
    for (int hole = 1; hole <= 6; ++hole) {
        for (Side side : {Side::R, Side::L})
            names += FormInventory::DrillFields(hole, side);
    }
    return names;
}

// Each matching entry of the lock table for either lens code, in order.
template <typename Apply>
void forEachLock(const QString &rightCode, const QString &leftCode, Apply apply)
{
    // The two codes are joined by an or, so an entry is applied once even when both lenses have
    // the same code.
    for (const TDFRSperreRecord &entry : std::as_const(Init::DfrSperreList)) {
        if (entry.Glascode == rightCode || entry.Glascode == leftCode)
            apply(entry);
    }
}

} // namespace

// The handlers capture this, so the object has to live as long as the store may run them.
FrameMaterial::FrameMaterial(OrderEntry &entry)
    : m_entry(entry)
    , m_state(entry.state())
    , m_c(entry.controls())
{
    m_c.define(u"FrameMaterialChange"_s, [this] { m_entry.frame().FrameMaterialChange(); });
    m_c.on(ControlStore::Event::Change, Material, u"FrameMaterialChange"_s);
    m_c.define(u"SizeCorrExit"_s, [this] { SizeCorrExit(); });
    m_c.on(ControlStore::Event::Exit, u"SizeCorr"_s, u"SizeCorrExit"_s);
    m_c.define(u"LoeschenFormClick"_s, [this] { LoeschenFormClick(); });
    m_c.on(ControlStore::Event::Click, u"LoeschenForm"_s, u"LoeschenFormClick"_s);
}

// Without an ini file the fallback comes back as it is, so callers need no check of their own.
QString FrameMaterial::ini(const QString &section, const QString &key, const QString &fallback) const
{
    const TIniFile *file = m_entry.context().ini;
    return file ? file->ReadString(section, key, fallback) : fallback;
}

// The material is recognised by its text in the current language; text that equals no translation
// counts as none of the known materials.
bool FrameMaterial::is(const QString &key) const
{
    return m_c.text(Material) == m_entry.tr(key);
}

bool FrameMaterial::drilled() const
{
    return is(Drilled);
}

bool FrameMaterial::nylor() const
{
    return is(Nylor);
}

void FrameMaterial::notice(const QString &text)
{
    MessageBox::show(MessageBox::Icon::Information, m_entry.tr(u"INPUT_MSG07"_s), text, MessageBox::Ok);
}

// Reduces the bevel list to the one entry the material allows. BevelTypeChange runs last so that
// it finds list and text already in agreement.
void FrameMaterial::bevel(const QString &key)
{
    const QString entry = m_entry.tr(key);
    m_c.setText(u"BevelType"_s, QString());
    m_c.setItems(u"BevelType"_s, {entry});
    m_c.setText(u"BevelType"_s, entry);
    m_entry.frame().BevelTypeChange();
}

void FrameMaterial::allDrillEdits(const QString &text)
{
    for (const QString &name : drillEdits())
        m_c.setText(name, text);
}

// The ini keys in MAIN are named like the edits; a missing key gives 0.6 for the width and 0.4 for
// the depth. Whatever the edits held is overwritten.
void FrameMaterial::grooveFromIni()
{
    for (const auto &[edit, fallback] : {std::pair{u"GrooveWidth"_s, u"0.6"_s}, {u"GrooveDepth"_s, u"0.4"_s}})
        m_c.setText(edit, FloatToStrFixed(StrToFloatSafe(ini(u"MAIN"_s, edit, fallback)), 1, 2));
}

// This can close the groove edits but not open them, so the caller enables them first. One
// matching entry with Flag7 at '0' is enough, and a later entry with another flag does not reopen
// them.
void FrameMaterial::grooveLockOfLensCodes()
{
    forEachLock(m_c.text(u"RGlasC"_s), m_c.text(u"LGlasC"_s), [this](const TDFRSperreRecord &entry) {
        if (entry.Flag7 == u'0') {
            m_c.setEnabled(u"GrooveWidth"_s, false);
            m_c.setEnabled(u"GrooveDepth"_s, false);
        }
    });
}

// One notice serves both sides, even when both have 1560.
void FrameMaterial::refractiveIndexWarning()
{
    if (m_state.IndexR == 1560 || m_state.IndexL == 1560)
        notice(m_entry.tr(u"INPUT_MSG15"_s));
}

void FrameMaterial::thicknessWarning()
{
    // The warning is on unless the ini turns it off, since a missing Dickenwarnung reads as "1".
    if (!(nylor() || drilled()) || !(m_state.Modus == 0 || m_state.Modus == 3)
        || ini(Init::ConfigName, u"Dickenwarnung"_s, u"1"_s) != u"1")
        return;
    // A side needs no warning when it has no lens, a thickness other than 0 or its MDM box
    // checked. With a right lens at thickness 0, MDM unchecked and no left lens, the right side is
    // not covered and the notice appears.
    const auto covered = [this](Side side) {
        if (m_c.text(ControlName(side, u"GlasC"_s)).isEmpty())
            return true;
        const QString preset = Init::NewThickness == 1 ? u"ThickValue"_s : u"Randdicke"_s;
        return StrToFloatSafe(m_c.text(ControlName(side, preset))) != 0 || m_c.checked(ControlName(side, u"MDM"_s));
    };
    if (covered(Side::R) && covered(Side::L))
        return;
    notice(m_entry.tr(u"INPUT_MSG12"_s) + u'\r'
           + m_entry.tr(nylor() ? u"INPUT_MSG13"_s : u"INPUT_MSG14"_s));
}

// Starts from a closed state so that nothing of the previous material stays open, then each branch
// opens its own inputs. A text that matches no known material leaves them closed and keeps the
// bevel as it was.
void FrameMaterial::FrameMaterialChange()
{
    m_c.clearItems(u"Fassungsliste"_s);
    m_c.setEnabled(u"Fassungsliste"_s, false);
    m_c.setEnabled(u"SucheFassung"_s, false);
    m_c.setVisible(u"GBNylorOptions"_s, false);
    m_c.setEnabled(u"GrooveWidth"_s, false);
    m_c.setEnabled(u"GrooveDepth"_s, false);
    m_c.setVisible(u"GBDrilledOptions"_s, false);
    m_entry.frame().BohrEnable(false);
    // Other materials lose their drill values whatever the mode or kind of order.
    if (!drilled())
        allDrillEdits(u"0.0"_s);

    const auto drillList = [this] {
        m_entry.frame().BohrEnable(true);
        m_c.clearItems(u"Fassungsliste"_s);
        m_c.setEnabled(u"Fassungsliste"_s, true);
        m_c.setEnabled(u"SucheFassung"_s, true);
    };
    if (is(Metal) || is(Plastic) || is(Optyl)) {
        bevel(NormalBevel);
    } else if (nylor()) {
        m_c.setEnabled(u"GrooveWidth"_s, true);
        m_c.setEnabled(u"GrooveDepth"_s, true);
        bevel(Groove);
        // An edit is filled from the ini just when it reads 0, so a groove the order already has
        // is kept: a width of 0.8 stays, while a depth of 0 becomes the configured one or 0.4.
        for (const auto &[edit, fallback] :
             {std::pair{u"GrooveDepth"_s, u"0.4"_s}, {u"GrooveWidth"_s, u"0.6"_s}}) {
            if (StrToFloatSafe(m_c.text(edit)) == 0)
                m_c.setText(edit, FloatToStrFixed(StrToFloatSafe(ini(u"MAIN"_s, edit, fallback)), 1, 2));
        }
        // Has to follow the enabling above, which would otherwise open a locked groove again.
        grooveLockOfLensCodes();
        m_c.setVisible(u"GBNylorOptions"_s, true);
        m_entry.frame().Rechnen();
    } else if (drilled()) {
        // A drilled frame with a groove gets the fixed values 0.8 and 0.7, over anything entered
        // or configured, and shows the nylor options beside the drill options.
        if (m_state.DrillGrooved) {
            m_c.setEnabled(u"GrooveWidth"_s, true);
            m_c.setEnabled(u"GrooveDepth"_s, true);
            m_c.setText(u"GrooveWidth"_s, FloatToStrFixed(0.8, 1, 2));
            m_c.setText(u"GrooveDepth"_s, FloatToStrFixed(0.7, 1, 2));
            grooveLockOfLensCodes();
            bevel(Groove);
            drillList();
            refractiveIndexWarning();
            m_c.setVisible(u"GBNylorOptions"_s, true);
        } else {
            drillList();
            bevel(FlatEdge);
            refractiveIndexWarning();
        }
        m_c.setVisible(u"GBDrilledOptions"_s, true);
        m_entry.frame().Rechnen();
    }
    // Runs after the branches because the mode and the kind of order can restrict what the
    // material alone would allow.
    m_entry.frame().SetShapeFunctions();
    thicknessWarning();
}

void FrameMaterial::BohrEnable(bool enable)
{
    const QStringList edits = drillEdits(), switches = drillSwitches();
    if (!enable) {
        // In other modes, and for a complete frame, the drill values stay readable in the disabled
        // fields.
        if (!m_state.IsKomplettbrille && (m_state.Modus == 0 || m_state.Modus == 1)) {
            for (const QString &name : edits)
                m_c.setText(name, u"0.0"_s);
            for (const QString &name : switches)
                m_c.setChecked(name, false);
        }
        m_c.setText(u"Fassungsliste"_s, QString());
    }
    for (const QString &name : edits + switches)
        m_c.setEnabled(name, enable);
    // the copy buttons come with the drill-hole assistant
    for (const QString &name :
         {u"BohrAssiR"_s, u"BohrAssiL"_s, u"SucheFassung"_s, u"Fassungsliste"_s, u"BTCopyDrillR"_s, u"BTCopyDrillL"_s}) {
        // These controls are asked for first because a form may lack them; the edits and switches
        // above are taken to exist.
        if (m_c.has(name))
            m_c.setEnabled(name, enable);
    }
}

void FrameMaterial::SetDFROpt(const QString &rightCode, const QString &leftCode)
{
    for (const QString &name : {u"EdgingChamfer"_s, u"EdgingPosType"_s, u"SizeCorr"_s})
        m_c.setEnabled(name, true);
    // SetShapeFunctions sets SizeCorr itself, so it has to come before the locks; afterwards it
    // could reopen a field that Flag6 has closed.
    m_entry.frame().SetShapeFunctions();
    const bool isNylor = nylor();
    if (isNylor) {
        m_c.setEnabled(u"GrooveWidth"_s, true);
        m_c.setEnabled(u"GrooveDepth"_s, true);
    }
    forEachLock(rightCode, leftCode, [&](const TDFRSperreRecord &entry) {
        // The shortened list comes before the Flag4 lock, because it empties the text; the other
        // way round it would wipe the fixed chamfer.
        if (entry.Flag8 == u'1') {
            m_c.setItems(u"EdgingChamfer"_s, {m_entry.tr(u"INPUT_CB0301"_s), m_entry.tr(u"INPUT_CB0304"_s)});
            m_c.setText(u"EdgingChamfer"_s, QString());
        }
        // Just '0' locks, and any other flag enables the field. With several matching entries the
        // last one in the table therefore decides whether it is open.
        const auto lock = [this](const QString &name, QChar flag, const QString &fixed) {
            if (flag == u'0')
                m_c.setText(name, fixed);
            m_c.setEnabled(name, flag != u'0');
        };
        lock(u"EdgingChamfer"_s, entry.Flag4, m_entry.tr(u"INPUT_CB0301"_s));
        lock(u"EdgingPosType"_s, entry.Flag5, m_entry.tr(u"INPUT_CB0501"_s));
        lock(u"SizeCorr"_s, entry.Flag6, u"+0.00"_s);
        // The configured groove is written before the edits close, so a locked groove shows the
        // ini's values.
        if (isNylor) {
            if (entry.Flag7 == u'0')
                grooveFromIni();
            m_c.setEnabled(u"GrooveWidth"_s, entry.Flag7 != u'0');
            m_c.setEnabled(u"GrooveDepth"_s, entry.Flag7 != u'0');
        }
    });
}

// Modus 2 is treated as viewing and closes nearly everything. For a complete frame the material
// decides what is left: outside Modus 2 a nylor frame keeps just Trace among these inputs, a
// drilled one also LadenForm and BTSizeShape.
void FrameMaterial::SetShapeFunctions()
{
    const bool complete = m_state.IsKomplettbrille;
    const bool view = m_state.Modus == 2;
    const bool isDrilled = drilled(), isNylor = nylor();
    const auto enable = [this](const QString &name, bool on) { m_c.setEnabled(name, on); };

    enable(u"Edit3"_s, !complete);
    m_state.DigiShape = complete;
    enable(u"SpeichernForm"_s, !complete);
    if (complete) {
        enable(u"LadenForm"_s, !view && isDrilled);
        enable(u"Trace"_s, !view && (isDrilled || isNylor));
        for (const QString &name : {u"LadenTablett"_s, u"LadenStandard"_s, u"LoeschenForm"_s})
            enable(name, false);
        enable(u"BTSizeShape"_s, !view && isDrilled);
        enable(u"SizeCorr"_s, false);
        enable(Material, false);
    } else {
        enable(u"LadenForm"_s, !view);
        enable(u"Trace"_s, !view);
        for (const QString &name : {u"LadenTablett"_s, u"LadenStandard"_s, u"LoeschenForm"_s})
            enable(name, !view);
        enable(u"BTSizeShape"_s, !view && (isDrilled || isNylor));
        enable(u"SizeCorr"_s, !view);
        enable(Material, !view);
    }
    // The drill inputs stay closed for a complete frame even when it is drilled.
    m_entry.frame().BohrEnable(!complete && !view && isDrilled);
    m_c.setChecked(u"CBEdging"_s, !view);
}

// The limits themselves are accepted: 4 leads to the notice, 4.25 to the warning and a reset. 0
// means no correction and passes silently.
void FrameMaterial::SizeCorrExit()
{
    const double v = StrToFloatSafe(m_c.text(u"SizeCorr"_s));
    if (v == 0)
        return;
    if (v < -4 || v > 4) {
        MessageBox::show(MessageBox::Icon::Warning, m_entry.tr(u"INPUT_MSG07"_s), m_entry.tr(u"INPUT_ERR46"_s),
                         MessageBox::Ok);
        m_c.setText(u"SizeCorr"_s, u"+0.0"_s);
        return;
    }
    QString text = m_entry.tr(u"INPUT_MSG16"_s);
    if (drilled())
        text += u"\n\r\n\r"_s + m_entry.tr(u"INPUT_MSG17"_s);
    notice(text);
}

void FrameMaterial::LoeschenFormClick()
{
    m_state.CurrentShape128.clear();
    m_state.CurrentOmaRecord.clear();
    m_state.DigiShapeXML_R.clear();
    m_state.DigiShapeXML_L.clear();
    m_entry.framePage().fillWhite();

    m_c.setText(Material, QString());
    m_c.setText(u"EdgingType"_s, QString());
    m_c.setText(u"EdgingType"_s, m_entry.tr(ini(Init::ConfigName, u"FRVoreinstellung"_s, u"1"_s) == u"1"
                                                 ? u"INPUT_CB0202"_s
                                                 : u"INPUT_CB0201"_s));
    m_c.setText(u"BevelType"_s, QString());
    m_c.setText(u"EdgingPosType"_s, QString());
    m_c.setText(u"EdgingPosTypeValue"_s, u"0"_s);
    m_c.setChecked(u"EdgingPolish"_s, false);
    // The ini holds the chamfer as finished text, used untranslated; just the default goes through
    // tr().
    const QString chamfer = ini(u"MAIN"_s, u"EdgingChamfer"_s, QString());
    m_c.setText(u"EdgingChamfer"_s, chamfer.isEmpty() ? m_entry.tr(u"INPUT_CB0304"_s) : chamfer);

    m_c.setText(u"GrooveWidth"_s, u"0.0"_s);
    m_c.setText(u"GrooveDepth"_s, u"0.0"_s);
    m_entry.frame().BohrEnable(false);

    // Puts back the full list of corrections before the neutral value is chosen.
    m_c.setItems(u"SizeCorr"_s, FieldReset::SizeCorrItems());
    m_c.setText(u"SizeCorr"_s, u"+0.00"_s);
    m_state.DigiShape = false;

    for (Side side : {Side::R, Side::L}) {
        const QString s = sideLetter(side);
        // The PD shown is not zeroed but taken again from the individual tabs.
        m_c.setText(u"FRPD_"_s + s, FloatToStrFixed(m_entry.individualTabs().GetIGDataItem(s, u"PD"_s), 6, 2));
        m_c.setText(u"FRH_"_s + s, u"0"_s);
    }
    m_state.R_PD = m_state.L_PD = m_state.R_H = m_state.L_H = 0;
    m_state.Boxing_A = m_state.Boxing_B = m_state.Boxing_Steg = 0;
    m_state.R_Dia = m_state.L_Dia = m_state.R_Dia2 = m_state.L_Dia2 = 0;
    m_state.DrillGrooved = m_state.hasRight = m_state.hasLeft = false;
    m_state.Shape_R = MakeShapeTable(1001);
    m_state.Shape_L = MakeShapeTable(1001);

    m_c.setText(u"LBKurveR"_s, u"0.00"_s);
    m_c.setText(u"LBKurveL"_s, u"0.00"_s);
    m_c.setText(u"DM_R"_s, u"0"_s);
    m_c.setText(u"DM_L"_s, u"0"_s);
    for (const QString &name : {u"Edit1"_s, u"Edit2"_s, u"Edit3"_s})
        m_c.setText(name, u"0.0"_s);
    // BohrEnable(false) empties the drill edits just for some modes and kinds of order; here they
    // go in all of them.
    allDrillEdits(u"0.0"_s);

    // If the box was already unchecked, setting it changes nothing, so CBEdgingClick is called by
    // hand. The old state must be read before the assignment.
    const bool wasChecked = m_c.checked(u"CBEdging"_s);
    m_c.setChecked(u"CBEdging"_s, false);
    if (!wasChecked)
        m_entry.frame().CBEdgingClick();
    m_c.setChecked(u"RMDM"_s, false);
    m_c.setChecked(u"LMDM"_s, false);
}
