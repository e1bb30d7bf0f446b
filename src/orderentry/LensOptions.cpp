/*
 * Fills the option and colour lists of each eye from the catalogue and checks what the operator
 * leaves in the boxes. The constructor ties handlers to control events; entering a box rebuilds
 * its list, leaving it looks the entry up again and clears what is not found. The lookups depend
 * on the lens code and the material column, and do nothing while either is missing. The tag of an
 * eye's MDM box is shared state: it holds the slot that switched the optimisation on, and both the
 * slot check and the MDM click reset it.
 */
#include "LensOptions.h"

#include "DbConnection.h"
#include "DbError.h"
#include "FieldReaders.h"
#include "Helpers.h"
#include "MessageBox.h"
#include "OrderEntry.h"
#include "TIniFile.h"

using namespace Qt::StringLiterals;

namespace {

QString n(Side side, const QString &stem, int slot = 0)
{
    return ControlName(side, stem, slot);
}

// Bound as CODESCH2 wherever a combination is looked up without regard to the options in the other
// slots.
const QString kAnyOption = u"******"_s;

} // namespace

LensOptions::LensOptions(OrderEntry &entry)
    : m_entry(entry)
    , m_state(entry.state())
    , m_c(entry.controls())
{
    using E = ControlStore::Event;
    // The handlers take side and slot by value because they run long after these loops have ended.
    // They also hold this object's pointer, so it has to live as long as they can be called.
    for (Side side : {Side::R, Side::L}) {
        const QString s(sideLetter(side));
        for (int slot = 1; slot <= 6; ++slot) {
            // each name made once, for the handler and its event
            const QString option = n(side, u"Zu"_s, slot);
            const QString code = n(side, u"ZuC"_s, slot);
            const QString enter = option + u"Enter"_s;
            const QString change = option + u"Change"_s;
            const QString exit = code + u"Exit"_s;
            m_c.define(enter, [this, side, slot] { ZuEnter(side, slot); });
            m_c.define(change, [this, side, slot] { ZuChange(side, slot); });
            m_c.define(exit, [this, side, slot] { ZuCExit(side, slot); });
            m_c.on(E::Enter, option, enter);
            // The name box is checked when it is left, although the handler is called Change, so
            // the catalogue is asked about the finished entry and not at each keystroke.
            m_c.on(E::Exit, option, change);
            m_c.on(E::Exit, code, exit);
        }
        const std::pair<const char16_t *, std::function<void()>> handlers[] = {
            {u"FarbcodeEnter", [this, side] { FarbcodeEnter(side); }},
            {u"FarbcodeExit", [this, side] { FarbcodeExit(side); }},
            {u"ThickTypeChange", [this, side] { ThickTypeChange(side); }},
            {u"ThickTypeExit", [this, side] { ThickTypeExit(side); }},
            {u"ThickValueExit", [this, side] { ThickValueExit(side); }},
            {u"MDMClick", [this, side] { MDMClick(side); }},
        };
        // The side letter in front keeps the two eyes' handlers apart; the names built below for
        // the events must match these exactly.
        for (const auto &[name, fn] : handlers)
            m_c.define(s + QString::fromUtf16(name), fn);
        m_c.on(E::Enter, n(side, u"Farbcode"_s), s + u"FarbcodeEnter"_s);
        m_c.on(E::Exit, n(side, u"Farbcode"_s), s + u"FarbcodeExit"_s);
        m_c.on(E::Change, n(side, u"ThickType"_s), s + u"ThickTypeChange"_s);
        m_c.on(E::Exit, n(side, u"ThickType"_s), s + u"ThickTypeExit"_s);
        m_c.on(E::Exit, n(side, u"ThickValue"_s), s + u"ThickValueExit"_s);
        m_c.on(E::Click, n(side, u"MDM"_s), s + u"MDMClick"_s);
    }
}

// The first six characters are the code the COMBINATION table is searched by; a shorter text is
// returned whole.
QString LensOptions::lensCode(Side side) const
{
    return m_c.text(n(side, u"GlasC"_s)).left(6);
}

// The result is written into the statement itself, since a placeholder can stand for a value but
// not for a column. Any other name gives an empty string, at which the callers stop.
QString LensOptions::material(Side side) const
{
    // only one of the four fixed column names ever reaches a statement
    const QString name = side == Side::R ? m_state.MaterialFeldNameR : m_state.MaterialFeldNameL;
    static const QStringList columns = {u"SILIKAT"_s, u"KUNSTSTOFF"_s, u"POLYCARBONAT"_s, u"TRIVEX"_s};
    return columns.contains(name) ? name : QString();
}

// Adds one value for each placeholder it writes. Placeholders are matched by position, so the call
// has to come at the point where its text joins the statement. For the aliases "C." and "O." it
// returns " AND C.SF6ID = ? AND O.SF6ID = ?" and appends the id twice.
QString LensOptions::dataSet(QVariantList &values, const QStringList &aliases) const
{
    if (m_state.CFSF6id.isEmpty())
        return {};
    QString where;
    for (const QString &alias : aliases) {
        where += u" AND "_s + alias + u"SF6ID = ?"_s;
        values.append(m_state.CFSF6id);
    }
    return where;
}

// Binds the lens code, then kAnyOption, then the data set if there is one, so its text must follow
// everything already bound. The column name goes in unbound and must be a constant of the program.
QString LensOptions::combinationRule(QVariantList &values, const QString &codeColumn, const QString &lensCode) const
{
    values << lensCode << kAnyOption;
    QString rule = u"SELECT 1 FROM COMBINATION K WHERE K.CODEGRUNDGLAS = ? AND K.CODESCH1 = "_s + codeColumn
                   + u" AND K.CODESCH2 = ?"_s;
    rule += dataSet(values, {u"K."_s});
    // The two cases differ for an option without a combination row: with QXD a row must expressly
    // allow it, so it is left out. Otherwise only a row with LIEFERBARKEIT 0 forbids it, so it
    // stays.
    if (m_state.SF6Type == u"QXD")
        return u" AND EXISTS ("_s + rule + u" AND K.LIEFERBARKEIT >= 1)"_s;
    return u" AND NOT EXISTS ("_s + rule + u" AND K.LIEFERBARKEIT = 0)"_s;
}

void LensOptions::error(const QString &textKey)
{
    MessageBox::show(MessageBox::Icon::None, m_entry.tr(u"INPUT_ERR20"_s), m_entry.tr(textKey), MessageBox::Ok,
                     MessageBox::Ok);
}

void LensOptions::ZuEnter(Side side, int slot)
{
    const QString list = n(side, u"Zu"_s, slot);
    // Emptied before the checks, so that a missing lens or material leaves no options of an
    // earlier lens on offer.
    m_c.clearItems(list);
    const QString code = lensCode(side), column = material(side);
    if (code.isEmpty() || column.isEmpty())
        return;
    QStringList names;
    try {
        // Each call builds its own statement and values but appends to the shared names, so the
        // calls' order is the list's order.
        auto read = [&](const QString &condition) {
            QVariantList values;
            QString sql = u"SELECT O.BEZEICHNUNG FROM OPTIONS O WHERE "_s + condition
                          + u" AND O.ONLINEBESTELLUNG = 1 AND O."_s + column + u" = 1"_s;
            sql += dataSet(values, {u"O."_s});
            sql += combinationRule(values, u"O.CODESCHICHT"_s, code);
            QSqlQuery query = m_entry.catalogue()->exec(sql + u" ORDER BY O.BEZEICHNUNG"_s, values);
            while (query.next())
                names.append(FieldAsText(query, u"BEZEICHNUNG"_s));
        };
        // Slot 1 gets the options with ET set ahead of the others; each group is sorted by name on
        // its own.
        if (slot == 1)
            read(u"O.ET <> 0"_s);
        read(u"O.FARBE = 0 AND O.ET = 0"_s);
    } catch (const DbError &e) {
        // Names read before the failure are still put in the list below.
        MessageBox::error(m_entry.tr(u"INPUT_CAPTION"_s), e.message());
    }
    m_c.setItems(list, names);
}

void LensOptions::ZuChange(Side side, int slot)
{
    CheckOptEntry(side, EntryMode::ByName, slot);
}

void LensOptions::ZuCExit(Side side, int slot)
{
    CheckOptEntry(side, EntryMode::ByCode, slot);
}

// Looks the entry up by name or by code under the same rules that fill the list, then writes the
// other box from the row found. Entries that fail are removed from both boxes, so name and code
// never stay behind as a mismatched pair after a completed lookup.
void LensOptions::CheckOptEntry(Side side, EntryMode mode, int slot)
{
    const QString column = material(side), code = lensCode(side);
    if (column.isEmpty() || code.isEmpty())
        return;
    const QString nameBox = n(side, u"Zu"_s, slot), codeBox = n(side, u"ZuC"_s, slot), mdm = n(side, u"MDM"_s);
    // Only the slot noted in the tag may switch the optimisation off. If slot 3 carries it,
    // emptying slot 2 leaves it on. A tag of 0 matches no slot, as they start at 1.
    auto untieOptimisation = [&] {
        if (m_c[mdm].tag.toInt() == slot) {
            m_c.setChecked(mdm, false);
            m_c.setTag(mdm, 0);
        }
    };
    const QString entry = m_c.text(mode == EntryMode::ByName ? nameBox : codeBox).trimmed();
    // Emptying one box empties the other too, without a message.
    if (entry.isEmpty()) {
        m_c.setText(nameBox, {});
        m_c.setText(codeBox, {});
        untieOptimisation();
        return;
    }
    bool found = false;
    QString rowName, rowCode;
    int thickness = 0;
    try {
        QVariantList values;
        QString sql = u"SELECT O.BEZEICHNUNG, O.CODESCHICHT, O.DICKENAENDERUNG FROM OPTIONS O WHERE O."_s + column
                      + u" = 1 AND O.FARBE = 0"_s;
        // The code is bound before the data set and combination values because its placeholder
        // comes first in the statement. By name, the rows are compared in the loop instead.
        if (mode == EntryMode::ByCode) {
            sql += u" AND O.CODESCHICHT = ?"_s;
            values << m_c.text(codeBox);
        }
        sql += dataSet(values, {u"O."_s});
        sql += combinationRule(values, u"O.CODESCHICHT"_s, code);
        QSqlQuery query = m_entry.catalogue()->exec(sql, values);
        // letter case is ignored in the program: the engines fold it differently
        const QString wanted = m_c.text(nameBox).toUpper();
        // The first fitting row wins; further rows with the same name or code are not looked at.
        while (!found && query.next()) {
            if (mode == EntryMode::ByName && FieldAsText(query, u"BEZEICHNUNG"_s).toUpper() != wanted)
                continue;
            found = true;
            rowName = FieldAsText(query, u"BEZEICHNUNG"_s);
            rowCode = FieldAsText(query, u"CODESCHICHT"_s);
            thickness = FieldAsInt(query, u"DICKENAENDERUNG"_s);
        }
    } catch (const DbError &e) {
        MessageBox::error(m_entry.tr(u"INPUT_CAPTION"_s), e.message());
        // A failed query says nothing about the entry, so both boxes and the optimisation stay as
        // they are.
        return;
    }
    if (!found) {
        error(u"INPUT_ERR21"_s);
        m_c.setText(nameBox, {});
        m_c.setText(codeBox, {});
    }
    // Only the box that was not typed in is written. After a miss the row texts are still empty,
    // so this leaves it empty as well.
    if (mode == EntryMode::ByName)
        m_c.setText(codeBox, rowCode);
    else
        m_c.setText(nameBox, rowName);
    // An option with DICKENAENDERUNG 2 ticks the MDM box and takes over its tag; any other result
    // releases the box if this slot held it.
    if (found && thickness == 2) {
        m_c.setChecked(mdm, true);
        m_c.setTag(mdm, slot);
    } else {
        untieOptimisation();
    }
}

void LensOptions::FarbcodeEnter(Side side)
{
    const QString list = n(side, u"Farbcode"_s);
    m_c.clearItems(list);
    const QString code = lensCode(side), column = material(side);
    if (code.isEmpty())
        return;
    // without a material column the lens has no colours
    if (column.isEmpty())
        return;
    // The rule is appended last, so its values follow those of the data set. Names carry their
    // code in brackets, and FarbcodeExit relies on that bracket to find where the name ends.
    auto read = [&](const QString &rule, QVariantList ruleValues) {
        QVariantList values;
        QString sql = u"SELECT C.BEZEICHNUNG AS NAME, C.CODEFARBE AS CODE FROM OPTIONSCOLOR C, OPTIONS O "
                      u"WHERE C.CODESCHICHT = O.CODESCHICHT AND O."_s
                      + column + u" = 1"_s;
        sql += dataSet(values, {u"C."_s, u"O."_s});
        values += ruleValues;
        QStringList colours;
        QSqlQuery query = m_entry.catalogue()->exec(sql + rule, values);
        while (query.next())
            colours.append(FieldAsText(query, u"NAME"_s) + u" ["_s + FieldAsText(query, u"CODE"_s) + u']');
        return colours;
    };
    QStringList colours;
    try {
        QVariantList ruleValues;
        // This condition closes each subselect, so its value must be the last one added to the
        // rule.
        QString kSet;
        if (!m_state.CFSF6id.isEmpty())
            kSet = u" AND K.SF6ID = ?"_s;
        if (m_state.SF6Type == u"QXD") {
            ruleValues << code << kAnyOption;
            if (!kSet.isEmpty())
                ruleValues << m_state.CFSF6id;
            colours = read(u" AND C.CODESCHICHT IN (SELECT K.CODESCH1 FROM COMBINATION K WHERE K.CODEGRUNDGLAS = ? "
                           u"AND K.CODESCH2 = ? AND K.LIEFERBARKEIT <> 0"_s + kSet + u')',
                           ruleValues);
        } else {
            // The six placeholders in the statement below must match this loop. With a data set
            // ten values are bound: two for C and O, the lens code, six slot codes and one for K;
            // without it there are seven.
            ruleValues << code;
            for (int slot = 1; slot <= 6; ++slot)
                ruleValues << m_c.text(n(side, u"ZuC"_s, slot));
            if (!kSet.isEmpty())
                ruleValues << m_state.CFSF6id;
            colours = read(u" AND C.CODESCHICHT IN (SELECT K.CODESCH1 FROM COMBINATION K WHERE K.CODEGRUNDGLAS = ? "
                           u"AND K.LIEFERBARKEIT <> 0 AND K.CODESCH2 IN (?, ?, ?, ?, ?, ?)"_s + kSet + u')',
                           ruleValues);
            // If no colour is expressly allowed with the chosen options, the test is turned round:
            // all colours of the material are offered except those barred for the lens under
            // kAnyOption.
            if (colours.isEmpty()) {
                QVariantList fallback{code, kAnyOption};
                if (!kSet.isEmpty())
                    fallback << m_state.CFSF6id;
                colours = read(u" AND C.CODESCHICHT NOT IN (SELECT K.CODESCH1 FROM COMBINATION K WHERE "
                               u"K.CODEGRUNDGLAS = ? AND K.CODESCH2 = ? AND K.LIEFERBARKEIT = 0"_s + kSet + u')',
                               fallback);
            }
        }
    } catch (const DbError &e) {
        MessageBox::error(m_entry.tr(u"INPUT_CAPTION"_s), e.message());
    }
    // Also reached after an error, when the list ends up empty.
    m_c.setItems(list, colours);
}

// Checks the colour's name against the material and the data set only; the combination rules that
// narrow the list are not applied again.
void LensOptions::FarbcodeExit(Side side)
{
    if (m_c.text(n(side, u"GlasC"_s)).isEmpty())
        return;
    const QString box = n(side, u"Farbcode"_s);
    const QString text = m_c.text(box);
    const qsizetype bracket = text.indexOf(u'[');
    // "Grau 50 [G50]" gives "GRAU 50". A text without a bracket gives an empty name, which matches
    // no row, so a bare name is refused below.
    const QString wanted = bracket < 0 ? QString() : text.left(bracket).trimmed().toUpper();
    const QString column = material(side);
    if (column.isEmpty())
        return; // no colour check without a material column
    bool found = false;
    try {
        QVariantList values;
        QString sql = u"SELECT C.BEZEICHNUNG FROM OPTIONSCOLOR C, OPTIONS O WHERE C.CODESCHICHT = O.CODESCHICHT "
                      u"AND O."_s
                      + column + u" = 1"_s;
        sql += dataSet(values, {u"C."_s, u"O."_s});
        QSqlQuery query = m_entry.catalogue()->exec(sql, values);
        while (!found && query.next())
            found = !wanted.isEmpty() && FieldAsText(query, u"BEZEICHNUNG"_s).toUpper() == wanted;
    } catch (const DbError &e) {
        MessageBox::error(m_entry.tr(u"INPUT_CAPTION"_s), e.message());
        return;
    }
    // A blank box is a valid choice of no colour and brings no message.
    if (!found && !text.trimmed().isEmpty()) {
        error(u"INPUT_ERR33"_s);
        m_c.setText(box, {});
    }
}

void LensOptions::ThickTypeChange(Side side)
{
    const QString other = n(otherSide(side), u"ThickType"_s);
    // The other eye follows only if it already has a type chosen, so a request for one eye alone
    // stays possible.
    if (m_c.index(other) > 0)
        m_c.setIndex(other, m_c.index(n(side, u"ThickType"_s)));
}

void LensOptions::ThickTypeExit(Side side)
{
    if (m_c.text(n(side, u"ThickType"_s)).isEmpty())
        m_c.setText(n(side, u"ThickValue"_s), u"0.0"_s);
}

// Keeps type and value consistent: without a type the value goes back to zero, and a zero value
// takes the type back to its first entry.
void LensOptions::ThickValueExit(Side side)
{
    const QString type = n(side, u"ThickType"_s), value = n(side, u"ThickValue"_s);
    if (m_c.text(type).isEmpty())
        m_c.setText(value, FormatSignedDecimal(u"0"_s, 3, 1, false));
    m_c.setText(value, FormatSignedDecimal(m_c.text(value), 3, 1, false));
    // Read back from the box, so the number tested is the one the operator sees after formatting.
    const double thickness = StrToFloatSafe(m_c.text(value));
    if (thickness == 0) {
        m_c.setIndex(type, 0);
        return;
    }
    const TIniFile *ini = m_entry.context().ini;
    // With AUTOMDR set to JA a thickness other than zero also ticks the optimisation, but only
    // where its box is shown.
    if (m_c.visible(n(side, u"MDM"_s)) && ini && ini->ReadString(u"MAIN"_s, u"AUTOMDR"_s, u"NEIN"_s) == u"JA")
        m_c.setChecked(n(side, u"MDM"_s), true);
}

// While ticked, the diameter is fixed to "opt" and locked. Unticking undoes that and removes the
// option that stands for the optimisation from the slots.
void LensOptions::MDMClick(Side side)
{
    const QString mdm = n(side, u"MDM"_s), diameter = n(side, u"Durchm"_s);
    const bool on = m_c.checked(mdm);
    if (on) {
        m_c.setText(diameter, u"opt"_s);
        m_c.setEnabled(diameter, false);
    } else {
        // Only the marker is removed; a diameter entered as a number is kept.
        if (m_c.text(diameter) == u"opt")
            m_c.setText(diameter, {});
        m_c.setEnabled(diameter, true);
        // Reset before the slots are emptied, so that the check run by ZuCExit no longer finds the
        // optimisation tied to its slot.
        m_c.setTag(mdm, 0);
        const QString mdmCode = side == Side::R ? m_state.RMDMCode : m_state.LMDMCode;
        for (int slot = 1; slot <= 5; ++slot) {
            if (m_c.text(n(side, u"ZuC"_s, slot)) != mdmCode)
                continue;
            m_c.setText(n(side, u"ZuC"_s, slot), {});
            m_c.setText(n(side, u"Zu"_s, slot), {});
            ZuCExit(side, slot);
        }
    }
    // The button serves both eyes and shows the active state as soon as either box is ticked.
    const bool any = m_c.checked(u"RMDM"_s) || m_c.checked(u"LMDM"_s);
    m_c.setColour(u"BTActivateMDM"_s, any ? u"#00ff00"_s : u"#ff0000"_s);
    m_c.setText(u"BTActivateMDM"_s, m_entry.tr(any ? u"INPUT_BT31_2"_s : u"INPUT_BT31"_s));
    m_c.setChecked(u"CalcMDOCB_R"_s, m_c.checked(u"RMDM"_s));
    m_c.setChecked(u"CalcMDOCB_L"_s, m_c.checked(u"LMDM"_s));
}
