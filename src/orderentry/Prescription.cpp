/*
 * Looks after the prescription fields of both eyes: it formats and checks an entry when its field
 * is left, keeps dependent fields in step and copies one side to the other. The constructor
 * registers the handlers per side with the side bound in, and the methods reach their controls
 * through names built from side and stem. A failed check does not block the form; sendBack returns
 * the focus to the field. Sphere, cylinder and addition are checked only with validation on and a
 * lens and diameter entered, while axes are checked regardless. The settings come from the ini
 * file, and a missing file means the defaults.
 */
#include "Prescription.h"

#include "FormInventory.h"
#include "Helpers.h"
#include "Init.h"
#include "LensChoice.h"
#include "LensOptions.h"
#include "OrderEntry.h"
#include "OrderEntryDialogs.h"
#include "TIniFile.h"

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

QString n(Side side, const QString &stem, int number = 0)
{
    return ControlName(side, stem, number);
}

QString signedText(const QString &text)
{
    return FormatSignedDecimal(text, 0, 2, true);
}

QString unsignedText(const QString &text)
{
    return FormatSignedDecimal(text, 0, 2, false);
}

// Codes 1, 2, 4 and 8 are themselves the number of steps, so 4 means steps of 0.25. Code 9 gives
// 0, which OnGrid takes as no grid at all; an unknown code falls back to quarter steps.
int stepsPerDioptre(int code)
{
    switch (code) {
    case 1:
    case 2:
    case 4:
    case 8:
        return code;
    case 9:
        return 0;
    default:
        return 4;
    }
}

} // namespace

Prescription::Prescription(OrderEntry &entry)
    : m_entry(entry)
    , m_state(entry.state())
    , m_c(entry.controls())
{
    using E = ControlStore::Event;
    for (Side side : {Side::R, Side::L}) {
        const QString s(sideLetter(side));
        // Defines the handler under its name and binds it to the control's event. The handlers
        // capture side, stem and prism by value because they run long after these loops have
        // ended; they also capture this object, which must outlive their use.
        auto on = [&](E event, const QString &control, const QString &handler, std::function<void()> fn) {
            m_c.define(handler, std::move(fn));
            m_c.on(event, control, handler);
        };
        on(E::Exit, n(side, u"Sphaere"_s), s + u"SphaereExit"_s, [this, side] { SphaereExit(side); });
        on(E::Exit, n(side, u"Zylinder"_s), s + u"ZylinderExit"_s, [this, side] { ZylinderExit(side); });
        on(E::Exit, n(side, u"Addition"_s), s + u"AdditionExit"_s, [this, side] { AdditionExit(side); });
        on(E::Exit, n(side, u"Achse"_s), s + u"AchseExit"_s, [this, side] { AchseExit(side); });
        for (const QString &stem : {u"Sphaere"_s, u"Zylinder"_s, u"Addition"_s, u"Achse"_s})
            on(E::DblClick, n(side, stem), s + stem + u"DblClick"_s, [this, side, stem] { PickerDblClick(side, stem); });
        on(E::Click, n(side, u"Ausgleich"_s), s + u"AusgleichClick"_s, [this, side] { AusgleichClick(side); });
        on(E::Click, n(side, u"Plan"_s), s + u"PlanClick"_s, [this, side] { PlanClick(side); });
        on(E::Click, n(side, u"P1_Code"_s), s + u"P1_CodeClick"_s, [this, side] { P1_CodeClick(side); });
        for (int prism : {1, 2}) {
            const QString p = u"P"_s + QString::number(prism);
            on(E::Change, n(side, p + u"_Achse"_s), s + p + u"_AchseChange"_s,
               [this, side, prism] { P_AchseChange(side, prism); });
            on(E::Exit, n(side, p + u"_Achse"_s), s + p + u"_AchseExit"_s,
               [this, side, prism] { P_AchseExit(side, prism); });
            on(E::Exit, n(side, p + u"_Wert"_s), s + p + u"_WertExit"_s,
               [this, side, prism] { P_WertExit(side, prism); });
        }
        on(E::Exit, n(side, u"Kurve"_s), s + u"KurveExit"_s, [this, side] { KurveExit(side); });
        on(E::Exit, n(side, u"Randdicke"_s), s + u"RanddickeExit"_s, [this, side] { RanddickeExit(side); });
    }
    m_c.define(u"SpeedButton1Click"_s, [this] { copy(Side::R); });
    m_c.define(u"SpeedButton2Click"_s, [this] { copy(Side::L); });
    m_c.on(E::Click, u"SpeedButton1"_s, u"SpeedButton1Click"_s);
    m_c.on(E::Click, u"SpeedButton2"_s, u"SpeedButton2Click"_s);
    // the items come from the translations; the choice made stays
    for (Side side : {Side::R, Side::L}) {
        const QString group = n(side, u"P1_Code"_s);
        // Read before the items are replaced, since refilling the group may change its selection.
        const int chosen = m_c.index(group);
        m_c.setItems(group, {m_entry.tr(u"INPUT_RB_01"_s), m_entry.tr(u"INPUT_RB_02"_s)});
        if (m_c.index(group) != chosen)
            m_c.setIndex(group, chosen);
    }
}

// Only the exact text NEIN in the active supplier's section turns the checks off; a missing file
// or key leaves them on.
bool Prescription::validating() const
{
    const TIniFile *ini = m_entry.context().ini;
    return !ini || ini->ReadString(Init::ActiveSupplier, u"Validierung"_s, u"JA"_s) != u"NEIN";
}

bool Prescription::lensAndDiameter(Side side) const
{
    return !m_c.text(n(side, u"Glascode"_s)).isEmpty() && !m_c.text(n(side, u"Durchm"_s)).isEmpty();
}

void Prescription::sendBack(const QString &field)
{
    m_c.setActivePage(FormInventory::Pager, FormInventory::PGLens);
    m_c.requestFocus(field);
}

// The sign plays no part. Example with code 4 and two decimals: 2.25 becomes 225 units, 4 * 225 =
// 900 divides by 100 and is on the grid; 2.30 gives 920, leaves 20 and is off it. Decimals beyond
// the given number are rounded away before the test.
bool Prescription::OnGrid(double value, int stepCode, int decimals)
{
    const int steps = stepsPerDioptre(stepCode);
    if (steps == 0)
        return true;
    // in whole units of the last decimal, so binary rounding never decides
    qint64 unit = 1;
    for (int i = 0; i < decimals; ++i)
        unit *= 10;
    const qint64 units = qRound64(std::fabs(value) * double(unit));
    return (steps * units) % unit == 0;
}

// Sphere and cylinder leave their field alike; false when the value was not
// checked (no lens and diameter yet)
bool Prescription::dioptreExit(Side side, const QString &field)
{
    // With validation off the entry is still formatted, but an empty field is not first filled
    // with 0 and no grid is applied.
    if (!validating()) {
        m_c.setText(field, signedText(m_c.text(field)));
        return false;
    }
    if (!lensAndDiameter(side))
        return false;
    if (m_c.text(field).isEmpty())
        m_c.setText(field, u"0"_s);
    // Formatted before the check, so the grid test sees the rounded value the field shows;
    // AdditionExit does it the other way round.
    m_c.setText(field, signedText(m_c.text(field)));
    // Sphere and cylinder share this one step code of the side.
    const int code = (side == Side::R ? m_state.RSphStufe : m_state.LSphStufe)[1];
    if (!OnGrid(StrToFloatSafe(m_c.text(field)), code))
        sendBack(field);
    // True means that the check ran, not that the value passed: a value off the grid stays in the
    // field and just gets the focus back.
    return true;
}

void Prescription::SphaereExit(Side side)
{
    dioptreExit(side, n(side, u"Sphaere"_s));
}

void Prescription::ZylinderExit(Side side)
{
    const QString field = n(side, u"Zylinder"_s);
    if (dioptreExit(side, field))
        m_c.setText(field, signedText(m_c.text(field)));
}

// Follows the same path as dioptreExit, but with a fixed quarter grid instead of the side's step
// code, and with an unsigned format.
void Prescription::AdditionExit(Side side)
{
    const QString field = n(side, u"Addition"_s);
    if (!validating()) {
        m_c.setText(field, unsignedText(m_c.text(field)));
        return;
    }
    if (!lensAndDiameter(side))
        return;
    if (m_c.text(field).isEmpty())
        m_c.setText(field, u"0"_s);
    // the value as typed, every decimal the reader takes (six), not the
    // two the field shows afterwards: 2.251 is off the quarter grid
    if (!OnGrid(StrToFloatSafe(m_c.text(field)), 4, 6))
        sendBack(field);
    m_c.setText(field, unsignedText(m_c.text(field)));
}

// Text that is no whole number, such as 45,5, is replaced by 0 and the field gets the focus. A
// whole number outside 0 to 360, such as 400, stays for correction and also gets the focus. Both 0
// and 360 are accepted. With allowBaseNames a translated base name passes as it is.
void Prescription::checkWholeDegrees(const QString &field, bool allowBaseNames)
{
    QString text = m_c.text(field);
    if (text.isEmpty()) {
        m_c.setText(field, u"0"_s);
        text = u"0"_s;
    }
    if (allowBaseNames && baseNames().contains(text))
        return;
    bool whole = false;
    const int degrees = text.trimmed().toInt(&whole);
    if (!whole) {
        m_c.setText(field, u"0"_s);
        sendBack(field);
        return;
    }
    if (degrees < 0 || degrees > 360)
        sendBack(field);
}

void Prescription::AchseExit(Side side)
{
    checkWholeDegrees(n(side, u"Achse"_s), false);
}

// The dioptre choices run from 8 to -8 for the sphere, 4 to -4 for the cylinder and 3.75 to 0 for
// the addition. An empty answer leaves the field alone.
void Prescription::PickerDblClick(Side side, const QString &stem)
{
    QString chosen;
    if (stem == u"Achse") {
        chosen = m_entry.dialogs().AxeEntry();
    } else {
        const double from = stem == u"Sphaere" ? 8.0 : stem == u"Zylinder" ? 4.0 : 3.75;
        const double to = stem == u"Sphaere" ? -8.0 : stem == u"Zylinder" ? -4.0 : 0.0;
        chosen = m_entry.dialogs().DptEntry(from, to);
    }
    if (!chosen.isEmpty())
        m_c.setText(n(side, stem), chosen);
}

// Ausgleich and Plan exclude each other and share the sphere, cylinder and axis fields. Ticking
// one writes its fixed sphere value, zeroes the other two, locks all three and unticks the other
// box. The fields are freed only when neither box is ticked, so unticking one while the other
// holds them changes nothing.
void Prescription::AusgleichClick(Side side)
{
    const QStringList fields = {n(side, u"Sphaere"_s), n(side, u"Zylinder"_s), n(side, u"Achse"_s)};
    if (m_c.checked(n(side, u"Ausgleich"_s))) {
        m_c.setText(fields[0], u"93"_s);
        m_c.setText(fields[1], u"0,0"_s);
        m_c.setText(fields[2], u"0"_s);
        for (const QString &field : fields)
            m_c.setEnabled(field, false);
        m_c.setChecked(n(side, u"Plan"_s), false);
    } else if (!m_c.checked(n(side, u"Plan"_s))) {
        for (const QString &field : fields)
            m_c.setEnabled(field, true);
        m_c.setText(fields[0], u"0,0"_s);
    }
}

// Mirror image of AusgleichClick, with 90 as the sphere value. Should unticking Ausgleich run its
// handler, that one finds Plan ticked and leaves the fields as set here.
void Prescription::PlanClick(Side side)
{
    const QStringList fields = {n(side, u"Sphaere"_s), n(side, u"Zylinder"_s), n(side, u"Achse"_s)};
    if (m_c.checked(n(side, u"Plan"_s))) {
        m_c.setText(fields[0], u"90"_s);
        m_c.setText(fields[1], u"0,0"_s);
        m_c.setText(fields[2], u"0"_s);
        for (const QString &field : fields)
            m_c.setEnabled(field, false);
        m_c.setChecked(n(side, u"Ausgleich"_s), false);
    } else if (!m_c.checked(n(side, u"Ausgleich"_s))) {
        for (const QString &field : fields)
            m_c.setEnabled(field, true);
        m_c.setText(fields[0], u"0,0"_s);
    }
}

// The order in, out, up, down is fixed: P_AchseChange and GetPrismAxis use the position in this
// list as index into their own tables.
QStringList Prescription::baseNames() const
{
    QStringList names;
    for (const QString &key : {u"INPUT_CB0801"_s, u"INPUT_CB0802"_s, u"INPUT_CB0803"_s, u"INPUT_CB0804"_s})
        names.append(m_entry.tr(key));
    return names;
}

// The first choice offers base names and two prisms; the other takes one prism with its axis in
// degrees, so the second pair is hidden. Values and axes are reset on either choice, which keeps a
// base name from surviving into the degree entry.
void Prescription::P1_CodeClick(Side side)
{
    const bool prism = m_c.index(n(side, u"P1_Code"_s)) == 0;
    for (const QString &stem : {u"P1_Achse"_s, u"P2_Achse"_s}) {
        m_c.setItems(n(side, stem), prism ? baseNames() : QStringList());
        m_c.setText(n(side, stem), u"0"_s);
    }
    m_c.setText(n(side, u"P1_Wert"_s), u"0.0"_s);
    m_c.setText(n(side, u"P2_Wert"_s), u"0.0"_s);
    m_c.setVisible(n(side, u"P2_Wert"_s), prism);
    m_c.setVisible(n(side, u"P2_Achse"_s), prism);
}

// Carries a chosen base over to the other eye: up on one side sets down on the other. An axis in
// degrees is not carried over. The mapping is its own inverse, so if the other field's change
// handler answers, it writes back the name already here.
void Prescription::P_AchseChange(Side side, int prism)
{
    const QString stem = u"P"_s + QString::number(prism) + u"_Achse"_s;
    const QStringList names = baseNames();
    const qsizetype base = names.lastIndexOf(m_c.text(n(side, stem)));
    if (base < 0)
        return;
    // in and out stay, up and down change places
    static const int mirrored[] = {0, 1, 3, 2};
    m_c.setText(n(otherSide(side), stem), names[mirrored[base]]);
}

void Prescription::P_AchseExit(Side side, int prism)
{
    checkWholeDegrees(n(side, u"P"_s + QString::number(prism) + u"_Achse"_s), true);
}

void Prescription::P_WertExit(Side side, int prism)
{
    const QString field = n(side, u"P"_s + QString::number(prism) + u"_Wert"_s);
    m_c.setText(field, unsignedText(m_c.text(field)));
}

void Prescription::KurveExit(Side side)
{
    m_c.setText(n(side, u"Kurve"_s), unsignedText(m_c.text(n(side, u"Kurve"_s))));
}

// Ticks the box but never clears it: going back to an edge thickness of 0 leaves MDM as it is.
// Without an ini file, or without AUTOMDR set to JA, nothing is ticked.
void Prescription::RanddickeExit(Side side)
{
    const TIniFile *ini = m_entry.context().ini;
    if (StrToFloatSafe(m_c.text(n(side, u"Randdicke"_s))) != 0 && m_c.visible(n(side, u"MDM"_s)) && ini
        && ini->ReadString(u"MAIN"_s, u"AUTOMDR"_s, u"NEIN"_s) == u"JA")
        m_c.setChecked(n(side, u"MDM"_s), true);
}

// Turns a base name into degrees. In is 0 on the right and 180 on the left, out the reverse; up is
// 90 and down 270 on both. Text that is no base name, such as 45, comes back unchanged, and a Side
// other than L counts as right.
QString Prescription::GetPrismAxis(const QString &Axistext, const QString &Side) const
{
    static const char16_t *const right[] = {u"0", u"180", u"90", u"270"};
    static const char16_t *const left[] = {u"180", u"0", u"90", u"270"};
    const QStringList names = baseNames();
    QString result = Axistext;
    for (int i = 0; i < 4; ++i) {
        if (Axistext == names[i])
            result = QString::fromUtf16(Side == u"L" ? left[i] : right[i]);
    }
    return result;
}

// Copies lens, options, colour, thicknesses and the matching order state to the other side. The
// prescription values follow rules of their own, set by what the target already holds and by the
// supplier's settings.
void Prescription::copy(Side from)
{
    const Side to = otherSide(from);
    const TIniFile *ini = m_entry.context().ini;
    const QString section = Init::ActiveSupplier;
    auto copyText = [&](const QString &stem) { m_c.setText(n(to, stem), m_c.text(n(from, stem))); };
    OrderEntryState &s = m_state;

    copyText(u"Glascode"_s);
    copyText(u"GlasC"_s);
    // Copies a tick together with its tag, never an empty box; going left, a later step also
    // clears the target's box.
    if (m_c.checked(n(from, u"MDM"_s))) {
        m_c.setChecked(n(to, u"MDM"_s), true);
        m_c.setTag(n(to, u"MDM"_s), m_c[n(from, u"MDM"_s)].tag);
    }
    if (!ini || ini->ReadString(section, u"OhneDurchmesserKopieren"_s, u"0"_s) != u"1")
        copyText(u"Durchm"_s);
    // The choice of diameters goes over even when the setting keeps the diameter itself from being
    // copied.
    m_c.setItems(n(to, u"Durchm"_s), m_c.items(n(from, u"Durchm"_s)));
    (to == Side::L ? s.MaterialFeldNameL : s.MaterialFeldNameR) =
        from == Side::R ? s.MaterialFeldNameR : s.MaterialFeldNameL;

    // Run on the source side before its options and colour are copied below, so that whatever
    // these handlers change there is copied too.
    for (int slot = 1; slot <= 6; ++slot)
        m_entry.options().ZuChange(from, slot);
    m_entry.options().FarbcodeExit(from);

    const QStringList prescription = {u"Sphaere"_s, u"Zylinder"_s, u"Achse"_s, u"Addition"_s};
    // The target counts as empty when all four values read as zero. With right values -2,00,
    // -0,50, 90 and 2,25, an empty left side gets zeros and the addition 2,25 by default, or all
    // four values when LoescheWerte is not JA. A left side that already has a sphere of 1,00 keeps
    // its values and takes over just the addition.
    const bool emptyTarget = std::all_of(prescription.cbegin(), prescription.cend(), [&](const QString &stem) {
        return StrToFloatSafe(m_c.text(n(to, stem))) == 0;
    });
    if (emptyTarget) {
        if (!ini || ini->ReadString(section, u"LoescheWerte"_s, u"JA"_s) == u"JA") {
            m_c.setText(n(to, u"Sphaere"_s), u"0,0"_s);
            m_c.setText(n(to, u"Zylinder"_s), u"0,0"_s);
            m_c.setText(n(to, u"Achse"_s), u"0"_s);
            copyText(u"Addition"_s);
        } else {
            for (const QString &stem : prescription)
                copyText(stem);
        }
    } else {
        copyText(u"Addition"_s);
    }

    (to == Side::L ? s.LCount : s.RCount) = from == Side::R ? s.RCount : s.LCount;
    // The count was copied just above in either case. The limits and step codes follow only for a
    // count above 0; otherwise the target keeps those it had.
    if ((from == Side::R ? s.RCount : s.LCount) > 0) {
        const bool right = from == Side::R;
        (right ? s.LSphaereVon : s.RSphaereVon) = right ? s.RSphaereVon : s.LSphaereVon;
        (right ? s.LSphaereBis : s.RSphaereBis) = right ? s.RSphaereBis : s.LSphaereBis;
        (right ? s.LZylVon : s.RZylVon) = right ? s.RZylVon : s.LZylVon;
        (right ? s.LZylBis : s.RZylBis) = right ? s.RZylBis : s.LZylBis;
        (right ? s.LAddVon : s.RAddVon) = right ? s.RAddVon : s.LAddVon;
        (right ? s.LAddBis : s.RAddBis) = right ? s.RAddBis : s.LAddBis;
        (right ? s.LPriBis : s.RPriBis) = right ? s.RPriBis : s.LPriBis;
        (right ? s.LSphStufe : s.RSphStufe) = right ? s.RSphStufe : s.LSphStufe;
    }

    for (int slot = 1; slot <= 6; ++slot) {
        m_c.setItems(n(to, u"Zu"_s, slot), m_c.items(n(from, u"Zu"_s, slot)));
        copyText(u"Zu"_s + QString::number(slot));
        copyText(u"ZuC"_s + QString::number(slot));
    }
    m_c.setItems(n(to, u"Farbcode"_s), m_c.items(n(from, u"Farbcode"_s)));
    copyText(u"Farbcode"_s);
    copyText(u"Farbzusat"_s);
    (to == Side::L ? s.MaterialL : s.MaterialR) = from == Side::R ? s.MaterialR : s.MaterialL;

    for (const QString &stem : {u"Durchm2"_s, u"Randdicke"_s, u"Mittendick"_s, u"ThickValue"_s, u"Kurve"_s})
        copyText(stem);
    // The side letter stands at the end of this name, so the usual name building does not fit.
    m_c.setText(u"CBBase"_s + sideLetter(to), m_c.text(u"CBBase"_s + sideLetter(from)));
    m_c.setIndex(n(to, u"ThickType"_s), m_c.index(n(from, u"ThickType"_s)));
    if (from == Side::R) // the copy to the right takes the box over only when it is ticked
        m_c.setChecked(u"LMDM"_s, m_c.checked(u"RMDM"_s));
    (to == Side::L ? s.LDMManually : s.RDMManually) = from == Side::R ? s.RDMManually : s.LDMManually;

    // Run last, so that both handlers find the target side with everything already copied.
    m_entry.lens().DurchmChange(to);
    m_entry.lens().GlascodeChange(to);
}
