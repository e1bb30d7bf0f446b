/*
 * Validates the order on the form before it is saved and returns the findings as error and warning
 * texts for each side. CheckOrderBeforeSave reads each side into an order line, has the catalogue
 * check judge it, and then adds rules on the pair, the shape, edging, TAN and thickness. Most
 * rules append, but a few replace the right-hand errors, so their order decides what the operator
 * sees. Findings about the whole order go to the right-hand lists. Nothing is written to the form
 * or database here, and database errors pass through to the caller. Stock orders have a short
 * check of their own.
 */
#include "OrderChecks.h"

#include "CatalogueSql.h"
#include "CheckOrder.h"
#include "DbConnection.h"
#include "DiameterSearch.h"
#include "FieldReaders.h"
#include "Helpers.h"
#include "IndividualTabInventory.h"
#include "Init.h"
#include "OrderEntry.h"
#include "StartupLists.h"
#include "StockLensCheck.h"
#include "TIniFile.h"

#include <QSqlQuery>

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

const QString kModule = u"CheckOrderBeforsSave"_s;
const QString kCrLf = u"\r\n"_s;

void log(const QString &text)
{
    WriteLog(kModule, text);
}

void append(QString &list, const QString &finding)
{
    list = AppendMessage(list, kCrLf) + finding;
}

// How a tab gives one of the seven values.
struct Source
{
    // Zero writes 0, while Keep leaves what an earlier tab wrote. Inset and Object read a field if
    // its box is ticked and give -1 otherwise. Free reads a row of the free tab and gives -99 when
    // that row is not ticked or not visible.
    enum Kind { Zero, Field, Fixed, Keep, Inset, Object, Free } kind = Zero;
    QString stem {}; // Field: the field's stem; Free: the row of the free tab
    double value = 0; // Fixed
};

// These short makers keep the table below readable, one letter for each kind of source.
Source Z() { return {Source::Zero}; }
Source F(const char16_t *stem) { return {Source::Field, QString::fromUtf16(stem)}; }
Source V(double value) { return {Source::Fixed, {}, value}; }
Source K() { return {Source::Keep}; }
Source I() { return {Source::Inset}; }
Source O() { return {Source::Object}; }
Source X(const char16_t *row) { return {Source::Free, QString::fromUtf16(row)}; }

// The position in the array decides which measure a source feeds, so it must match the order in
// which individualValues builds its result.
struct TabValues
{
    int tab;
    std::array<Source, 7> values; // inset, object, HSA, tilt, wrap, PD, progression length
};

// The tabs in the order they are read; tabs 25 and 27 give nothing.
const QList<TabValues> &tabValues()
{
    // Built once at the first call and shared by later ones. The order of the rows matters,
    // because a later tab that counts overwrites the values of an earlier one.
    static const QList<TabValues> table = [] {
        QList<TabValues> t;
        // Covers the common layout, in which four values come from the tab's own fields and just
        // inset, object distance and length differ.
        const auto naeheToPd = [](int tab, Source inset, Source object, Source length) {
            return TabValues{tab, {inset, object, F(u"HSA"), F(u"Inklination"), F(u"Wrap"), F(u"PD"), length}};
        };
        t.append({1, {F(u"Mitte"), F(u"Naehe"), F(u"HSA"), F(u"Inklination"), Z(), F(u"PD"), F(u"H")}});
        t.append(naeheToPd(2, Z(), F(u"Naehe"), Z()));
        t.append(naeheToPd(3, Z(), F(u"Naehe"), F(u"H")));
        t.append({4, {Z(), Z(), Z(), Z(), Z(), F(u"PD"), Z()}});
        t.append(naeheToPd(5, Z(), F(u"Naehe"), F(u"H")));
        t.append(naeheToPd(6, Z(), Z(), Z()));
        t.append({7, {Z(), Z(), Z(), Z(), Z(), Z(), Z()}});
        t.append(naeheToPd(8, Z(), Z(), Z()));
        t.append(naeheToPd(10, Z(), Z(), Z()));
        t.append(naeheToPd(11, I(), O(), F(u"H")));
        t.append(naeheToPd(12, Z(), F(u"Naehe"), F(u"H")));
        t.append(naeheToPd(13, F(u"Mitte"), F(u"Naehe"), F(u"H")));
        for (int tab : {14, 15, 16, 17})
            t.append(naeheToPd(tab, Z(), F(u"Naehe"), Z()));
        // Tab 19 keeps three values: they are 0 unless an earlier tab in the table also counted
        // and filled them.
        t.append({19, {I(), O(), K(), K(), K(), F(u"PD"), F(u"H")}});
        t.append({20, {Z(), Z(), Z(), Z(), Z(), F(u"PD"), Z()}});
        t.append({21, {Z(), F(u"Naehe"), V(14), V(8), V(5), F(u"PD"), V(16)}});
        // Tab 21 supplies constants for HSA, tilt, wrap and length; object distance and PD are
        // still read from its fields.
        t.append(naeheToPd(23, Z(), F(u"Naehe"), Z()));
        t.append(naeheToPd(24, I(), O(), F(u"H")));
        t.append(naeheToPd(26, Z(), F(u"Naehe"), Z()));
        t.append(naeheToPd(29, I(), O(), F(u"H")));
        // Last in the table, so when the free tab counts, its values replace those of the other
        // tabs, including with -99 for rows not in use.
        t.append({99, {X(u"INS"), X(u"OBJ"), X(u"HSA"), X(u"VNW"), X(u"FSW"), X(u"PD"), X(u"PL")}});
        return t;
    }();
    return table;
}

QString sideTag(Side side, bool blank)
{
    return QString(sideLetter(side)) + (blank ? u": "_s : u":"_s);
}

} // namespace

OrderChecks::OrderChecks(OrderEntry &entry)
    : m_entry(entry)
    , m_state(entry.state())
    , m_c(entry.controls())
{
}

// A control the form does not have reads as empty, so one set of rules can run on forms with
// different controls. number, checked and visible rest on the same idea.
QString OrderChecks::text(const QString &name) const
{
    return m_c.has(name) ? m_c.text(name) : QString();
}

double OrderChecks::number(const QString &name) const
{
    return StrToFloatSafe(text(name));
}

bool OrderChecks::checked(const QString &name) const
{
    return m_c.has(name) && m_c.checked(name);
}

bool OrderChecks::visible(const QString &name) const
{
    return m_c.has(name) && m_c.visible(name);
}

// The sheet alone is not enough: when the side's whole page control is hidden, none of its tabs
// counts.
bool OrderChecks::tabCounts(Side side, int tab) const
{
    return visible(IndividualTabs::PageControlName(side)) && visible(SheetName(side, tab));
}

// A tick left in a hidden box does not count here.
bool OrderChecks::optimisationShown(Side side) const
{
    const QString box = ControlName(side, u"MDM"_s);
    return checked(box) && visible(box);
}

// The context's file takes precedence over the global one; with neither, the fallback is returned.
QString OrderChecks::ini(const QString &section, const QString &key, const QString &fallback) const
{
    const TIniFile *file = m_entry.context().ini ? m_entry.context().ini : Init::IniFile.get();
    return file ? file->ReadString(section, key, fallback) : fallback;
}

// Runs through the tabs that count and lets each overwrite the seven values. With no such tab, all
// of them stay 0.
IndividualValues OrderChecks::individualValues(Side side) const
{
    std::array<double, 7> v {};
    for (const TabValues &row : tabValues()) {
        if (!tabCounts(side, row.tab))
            continue;
        // The sheet of tab 1 is looked up under 1, but its fields are named with 0, so the number
        // changes between the two lookups.
        const int tab = row.tab == 1 ? 0 : row.tab;
        for (size_t i = 0; i < v.size(); ++i) {
            const Source &source = row.values[i];
            switch (source.kind) {
            case Source::Zero: v[i] = 0; break;
            case Source::Field: v[i] = number(ControlName(side, source.stem, tab)); break;
            case Source::Fixed: v[i] = source.value; break;
            case Source::Keep: break;
            case Source::Inset:
                // With -1 the receiver can tell an unticked box from an entered 0.
                v[i] = checked(SuffixName(side, u"CBInset"_s, tab)) ? number(ControlName(side, u"Mitte"_s, tab)) : -1;
                break;
            case Source::Object:
                v[i] = checked(SuffixName(side, u"CBObj"_s, tab)) ? number(ControlName(side, u"Naehe"_s, tab)) : -1;
                break;
            case Source::Free:
                // A ticked, visible row with 2.5 gives 2.5; unticked or hidden it gives -99,
                // whatever text is still in the field.
                v[i] = checked(Row99Name(side, u"CB"_s, source.stem)) && visible(Row99Name(side, u"PA"_s, source.stem))
                    ? number(Row99Name(side, u"ED"_s, source.stem))
                    : -99;
                break;
            }
        }
    }
    return {v[0], v[1], v[2], v[3], v[4], v[5], v[6]};
}

// Collects one side's fields, its tab values and the data common to both sides into the input of
// the catalogue check. Missing controls arrive as empty texts, zeros or false.
OrderLineInput OrderChecks::lineOf(Side side) const
{
    OrderLineInput line;
    line.lensCode = text(ControlName(side, u"GlasC"_s));
    line.diameter = text(ControlName(side, u"Durchm"_s));
    line.sphere = text(ControlName(side, u"Sphaere"_s));
    line.cylinder = text(ControlName(side, u"Zylinder"_s));
    line.addition = text(ControlName(side, u"Addition"_s));
    // The array counts from 0 and the controls from 1, so options[0] comes from slot 1 and
    // options[5] from slot 6.
    for (int i = 0; i < 6; ++i)
        line.options[size_t(i)] = text(ControlName(side, u"ZuC"_s, i + 1));
    line.colour = text(ControlName(side, u"Farbcode"_s));
    line.colourText = text(ControlName(side, u"Farbzusat"_s));
    line.honourSupplierSwitch = true;
    line.checkIndividualValues = true;
    const IndividualValues values = individualValues(side);
    line.inset = values.inset;
    line.objectDistance = values.objectDistance;
    line.vertexDistance = values.vertexDistance;
    line.pantoscopicTilt = values.pantoscopicTilt;
    line.wrapAngle = values.wrapAngle;
    line.pupilDistance = values.pupilDistance;
    line.progressionLength = values.progressionLength;
    line.tan = text(u"TANCode"_s);
    const QString baseList = side == Side::R ? u"CBBaseR"_s : u"CBBaseL"_s;
    // While the base curve list is visible its text is used, even if empty; otherwise the plain
    // curve field is.
    line.baseCurve = visible(baseList) ? text(baseList) : text(ControlName(side, u"Kurve"_s));
    line.framePupilDistance = number(SuffixName(side, u"FRPD"_s));
    line.fittingHeight = number(SuffixName(side, u"FRH"_s));
    line.thicknessOptimisation = checked(ControlName(side, u"MDM"_s));
    line.sf6Id = m_state.CFSF6id;
    line.quiet = false;
    return line;
}

// Looks at the first matching option row: an ET text other than "0" means yes, and a code not in
// the catalogue means no.
bool OrderChecks::antiReflective(const QString &code) const
{
    DbConnection &catalogue = *m_entry.catalogue();
    QSqlQuery query
        = catalogue.exec(u"SELECT ET FROM OPTIONS WHERE "_s + SameText(catalogue, u"CODESCHICHT"_s), {code});
    return query.next() && FieldAsText(query, u"ET"_s) != u"0"_s;
}

// True when at least one filled option slot on either side has ENDRANDUNG 2 in its first matching
// row.
bool OrderChecks::remoteEdging() const
{
    DbConnection &catalogue = *m_entry.catalogue();
    bool remote = false;
    for (Side side : {Side::R, Side::L}) {
        for (int i = 1; i <= 6; ++i) {
            const QString code = text(ControlName(side, u"ZuC"_s, i)).trimmed();
            if (code.isEmpty())
                continue;
            QString sql = u"SELECT ENDRANDUNG FROM OPTIONS WHERE "_s + SameText(catalogue, u"CODESCHICHT"_s);
            QVariantList values{code};
            // With a frame catalogue id set, the option must belong to that catalogue as well; the
            // added value has to follow the code to match the order of the placeholders.
            if (!m_state.CFSF6id.isEmpty()) {
                sql += u" AND "_s + SameText(catalogue, u"SF6ID"_s);
                values.append(m_state.CFSF6id);
            }
            QSqlQuery query = catalogue.exec(sql, values);
            if (query.next() && FieldAsInt(query, u"ENDRANDUNG"_s) == 2)
                remote = true;
        }
    }
    return remote;
}

// Compares the diameter the shape needs with the one ordered. There is nothing to compare without
// a lens code or a needed diameter, and a ticked thickness optimisation also skips the rule.
void OrderChecks::diameterRule(Side side, double margin, OrderCheckLists &lists) const
{
    const QString code = text(ControlName(side, u"GlasC"_s));
    const double needed = number(SuffixName(side, u"DM"_s));
    if (code.isEmpty() || needed == 0 || checked(ControlName(side, u"MDM"_s)))
        return;
    // Just the first two characters count, so a text such as "65/70" is judged as 65.
    const QString chosenText = text(ControlName(side, u"Durchm"_s)).left(2);
    const double chosen = StrToFloatSafe(chosenText);
    QString &errors = side == Side::R ? lists.rightErrors : lists.leftErrors;
    QString &warnings = side == Side::R ? lists.rightWarnings : lists.leftWarnings;
    // Kept as a function so that the catalogue search runs only when there is a finding to add it
    // to.
    const auto available = [&] {
        return GetAvailableDiameter(*m_entry.catalogue(), code, text(ControlName(side, u"Sphaere"_s)),
                                    text(ControlName(side, u"Zylinder"_s)), text(ControlName(side, u"Addition"_s)),
                                    chosenText, m_state.CFSF6id);
    };
    // With 65 ordered and a margin of 3, a needed 65 is too large and gives an error. A needed 63
    // reaches 66 with the margin and takes the second branch, while 61 reaches 64 and passes.
    if (needed >= chosen) {
        append(errors, sideTag(side, true) + m_entry.tr(u"INPUT_MSG09"_s));
        append(errors, available());
    } else if (needed + margin >= chosen) {
        const QString group = ini(Init::ConfigName, u"Kundengruppencode"_s, QString());
        // The near miss becomes an error when the setting is JA or the customer group is one of
        // two codes; otherwise it stays a warning that can be accepted.
        const bool strict = ini(u"MAIN"_s, u"NOSECEDGE"_s, u"NEIN"_s) == u"JA"_s || group == u"BrellinoKV"_s
            || group == u"Kolbrant"_s;
        QString &list = strict ? errors : warnings;
        append(list, sideTag(side, true) + m_entry.tr(u"INPUT_MSG33"_s));
        append(list, available());
    }
}

// A missing depth or width gives a warning, and a value outside its range an error. Depth may be
// 0.4 to 0.9 and width 0.5 to 1.2, limits included. Depth 0.3 with width 1.3 adds the same error
// text twice.
void OrderChecks::grooveRule(OrderCheckLists &lists) const
{
    const double depth = number(u"GrooveDepth"_s);
    const double width = number(u"GrooveWidth"_s);
    if (depth == 0 || width == 0)
        append(lists.rightWarnings, m_entry.tr(u"INPUT_ERR27"_s));
    if (depth != 0 && (depth < 0.4 || depth > 0.9))
        append(lists.rightErrors, m_entry.tr(u"INPUT_ERR28"_s));
    if (width != 0 && (width < 0.5 || width > 1.2))
        append(lists.rightErrors, m_entry.tr(u"INPUT_ERR28"_s));
}

// Looks for other orders that already carry this TAN. A match with status O or P is an error, and
// one with status S in the order table or the archive is a warning.
void OrderChecks::tanRule(OrderCheckLists &lists) const
{
    DbConnection &orders = *m_entry.context().orders;
    const QString tan = text(u"TANCode"_s);
    // A new order or a copy shows a provisional number, which another
    // workstation may have stored an order under meanwhile: every other
    // order counts then.
    const bool ownNumber = m_state.Modus == 1 || m_state.Modus == 2;
    // The table name and status list become part of the SQL text, so callers must pass
    // ready-quoted literals; the TAN and order number are bound in the order of their
    // placeholders.
    const auto found = [&](const QString &table, const QString &statuses) {
        QString sql = u"SELECT AUFTNR FROM "_s + table + u" WHERE "_s + SameText(orders, u"TANCODE"_s)
            + u" AND STATUS IN ("_s + statuses + u')';
        QVariantList values{tan};
        // An order being edited has its own row in the table and would otherwise report itself.
        if (ownNumber) {
            sql += u" AND AUFTNR <> ?"_s;
            values.append(StrToIntSafe(text(u"Auftnr"_s)));
        }
        // Deleted rows are left out just for the O and P search. Archiving marks the original as
        // deleted, so an S order must still be found with that mark.
        if (statuses.contains(u'O'))
            sql += u" AND ISDELETED = 0"_s;
        QSqlQuery query = orders.exec(sql + u" LIMIT 1"_s, values);
        return query.next();
    };
    // The assignment replaces the right-hand errors gathered so far; findings added by later rules
    // are kept.
    if (found(u"AUFTRAEGE"_s, u"'O', 'P'"_s))
        lists.rightErrors = m_entry.tr(u"INPUT_MSG53"_s);
    else if (found(u"AUFTRAEGE"_s, u"'S'"_s) || found(u"ARCHIV"_s, u"'S'"_s))
        append(lists.rightWarnings, m_entry.tr(u"INPUT_MSG53"_s));
}

// Reports an inset of 0 on tabs where one is expected. The fixed tabs give a warning for each
// side; the free tab gives one joint error when both sides are affected and ticked.
void OrderChecks::insetRule(OrderCheckLists &lists) const
{
    const auto warn = [&](Side side) {
        QString &list = side == Side::R ? lists.rightWarnings : lists.leftWarnings;
        append(list, sideTag(side, true) + m_entry.tr(u"INPUT_MSG56"_s));
    };
    for (int tab : {11, 19}) {
        for (Side side : {Side::R, Side::L}) {
            if (tabCounts(side, tab) && checked(SuffixName(side, u"CBInset"_s, tab))
                && number(ControlName(side, u"Mitte"_s, tab)) == 0)
                warn(side);
        }
    }
    // Tab 13 has no tick box for the inset in the value table, so a visible sheet with 0 is
    // enough.
    for (Side side : {Side::R, Side::L}) {
        if (tabCounts(side, 13) && number(ControlName(side, u"Mitte"_s, 13)) == 0)
            warn(side);
    }
    const auto freeInsetZero = [&](Side side) {
        const QString edit = Row99Name(side, u"ED"_s, u"INS"_s);
        return tabCounts(side, 99) && visible(edit) && number(edit) == 0
            && visible(Row99Name(side, u"PA"_s, u"INS"_s));
    };
    const auto ticked = [&](Side side) { return checked(Row99Name(side, u"CB"_s, u"INS"_s)); };
    // With both sides ticked and 0, one error stands for the pair and the return prevents extra
    // warnings. With 0 on the right and 2.5 on the left, just the right side gets a warning.
    if (freeInsetZero(Side::R) && ticked(Side::R) && freeInsetZero(Side::L) && ticked(Side::L)) {
        append(lists.rightErrors, u"R+L : "_s + m_entry.tr(u"INPUT_MSG65"_s));
        return;
    }
    for (Side side : {Side::R, Side::L}) {
        if (freeInsetZero(side))
            warn(side);
    }
}

// For two of the frame materials, a side with thickness optimisation shown must also state a
// thickness. The material is compared with translated texts, so the field must hold the wording of
// the current language.
void OrderChecks::thicknessValueRule(OrderCheckLists &lists) const
{
    const QString material = text(u"FrameMaterial"_s);
    const bool nylorOrDrilled
        = material == m_entry.tr(u"INPUT_CB0103"_s) || material == m_entry.tr(u"INPUT_CB0101"_s);
    for (Side side : {Side::R, Side::L}) {
        if (!optimisationShown(side) || !nylorOrDrilled)
            continue;
        // With NewThickness 1 both a value and its type are needed, so 1.8 without a type is
        // missing. Otherwise one of the two thickness fields is enough, and both must be 0 to
        // count as missing.
        const bool missing = Init::NewThickness == 1
            ? !(number(ControlName(side, u"ThickValue"_s)) != 0 && !text(ControlName(side, u"ThickType"_s)).isEmpty())
            : number(ControlName(side, u"Randdicke"_s)) == 0 && number(ControlName(side, u"Mittendick"_s)) == 0;
        if (missing)
            append(side == Side::R ? lists.rightErrors : lists.leftErrors, m_entry.tr(u"INPUT_MSG62"_s));
    }
}

// Returns the four texts; the caller blocks the save on errors and asks about warnings. Rules stay
// in sequence because some assign the right-hand errors instead of appending.
OrderCheckLists OrderChecks::CheckOrderBeforeSave()
{
    OrderCheckLists lists;
    const OrderEntryContext &context = m_entry.context();
    // Both catalogues are dereferenced without a test, so they must be set before the checks are
    // run.
    const OrderCheckCatalogues catalogues{*context.lensCatalogue, *context.completeFrame};

    log(u"START : Validations when saving orders in entry mask"_s);
    const QString rightCode = text(u"RGlasC"_s);
    const QString leftCode = text(u"LGlasC"_s);
    const bool stockLens = IsStockLens(rightCode) || IsStockLens(leftCode);
    // A stock lens on either side sets the margin to 2.0 for both and wins over the frame
    // catalogue's 3.5; otherwise it is 3.0.
    const double margin = stockLens ? 2.0 : !m_state.CFSF6id.isEmpty() ? 3.5 : 3.0;

    const OrderLineInput right = lineOf(Side::R);
    log(u"Validate Right lens.."_s);
    // The catalogue findings start the error text of each side, so this has to come before rules
    // that append to it.
    lists.rightErrors = CheckOrder(right, catalogues).messages;
    const OrderLineInput left = lineOf(Side::L);
    log(u"Validate Left lens.."_s);
    lists.leftErrors = CheckOrder(left, catalogues).messages;
    // the thickness-optimisation proposal of the catalogue check stays
    // cleared (see the edging block below)

    const bool both = !rightCode.isEmpty() && !leftCode.isEmpty();
    const bool hasShape = m_state.hasShape();
    const QString rightColour = text(u"RFarbcode"_s);
    const QString leftColour = text(u"LFarbcode"_s);
    const auto T = [this](const QString &key) { return m_entry.tr(key); };

    log(u"Validation : Color only on one side in pair (Warning)..."_s);
    // A colour on one side alone gives this warning and also the error for different colour codes
    // further down, since an empty code differs from a filled one.
    if (both && (rightColour.isEmpty() != leftColour.isEmpty()))
        append(lists.rightWarnings, T(u"INPUT_MSG24"_s));
    log(u"Validation : Different lenses in pair (Error)..."_s);
    if (both && rightCode != leftCode)
        append(lists.rightErrors, T(u"INPUT_MSG59"_s));
    log(u"Validation : Different color codes in pair (Error)..."_s);
    if (both && (!rightColour.isEmpty() || !leftColour.isEmpty()) && rightColour != leftColour)
        append(lists.rightErrors, T(u"INPUT_MSG50"_s));
    log(u"Validation : Missing commission whe ordering sample colored lenses (Error)..."_s);
    // The word is searched anywhere in the colour code, with upper and lower case told apart.
    if (text(u"kommtext"_s).isEmpty()
        && (rightColour.contains(u"Muster"_s) || leftColour.contains(u"Muster"_s)))
        append(lists.rightErrors, T(u"INPUT_MSG57"_s));
    log(u"Validation : Different AR coatings in pair (Error)..."_s);
    const QString rightOption1 = text(u"RZuC1"_s);
    const QString leftOption1 = text(u"LZuC1"_s);
    // Only the first option slot is compared. Two different codes pass if neither counts as an AR
    // coating; one such coating is enough to make the difference an error.
    if (both && (!rightOption1.isEmpty() || !leftOption1.isEmpty())) {
        const bool rightAr = antiReflective(rightOption1);
        const bool leftAr = antiReflective(leftOption1);
        if ((rightAr || leftAr) && rightOption1 != leftOption1)
            append(lists.rightErrors, T(u"INPUT_MSG51"_s));
    }
    const double rightSphere = number(u"RSphaere"_s);
    const double leftSphere = number(u"LSphaere"_s);
    const double rightCylinder = number(u"RZylinder"_s);
    const double leftCylinder = number(u"LZylinder"_s);
    log(u"Validation : Bigger different in prescription values in pair (Warning)..."_s);
    // A sphere of 90 or more on either side switches the comparison off. Otherwise sphere plus
    // cylinder is compared: +1.00 with +0.50 against -1.00 with 0 gives 1.5 and -1.0, so 2.5 is
    // held against the configured limit.
    if (both && rightSphere < 90 && leftSphere < 90
        && std::abs((rightSphere + rightCylinder) - (leftSphere + leftCylinder)) > Init::DptWarning)
        append(lists.rightWarnings, T(u"INPUT_MSG08"_s));
    log(u"Validation : Different sign +/- of cylinder in pair (Warning)..."_s);
    // No test for a pair is needed, because a side whose cylinder is 0 meets neither condition.
    if ((rightCylinder > 0 && leftCylinder < 0) || (rightCylinder < 0 && leftCylinder > 0))
        append(lists.rightWarnings, T(u"INPUT_MSG48"_s));
    log(u"Validation : proper PD and height usage for orders with shapes (Error)..."_s);
    // PD and height are required only on a side that has a lens code, so a one-sided order need
    // not fill in the other side.
    if (hasShape
        && ((!rightCode.isEmpty() && (number(u"FRPD_R"_s) == 0 || number(u"FRH_R"_s) == 0))
            || (!leftCode.isEmpty() && (number(u"FRPD_L"_s) == 0 || number(u"FRH_L"_s) == 0))))
        append(lists.rightErrors, T(u"INPUT_MSG32"_s));
    log(u"Validation : Thickness optimization without shape data (Error)..."_s);
    if (!hasShape && optimisationShown(Side::R))
        append(lists.rightErrors, T(u"INPUT_MSG34"_s));
    if (!hasShape && optimisationShown(Side::L))
        append(lists.leftErrors, T(u"INPUT_MSG34"_s));
    log(u"Validation : Sport lenses without shape (Error)..."_s);
    const auto sportName = [&](const QString &name) {
        return name.contains(u"Sport"_s) || name.contains(u"Veroska"_s);
    };
    // A visible tab 10 or a product name containing one of the two words marks the lens as one
    // that needs a shape.
    if (!hasShape
        && (tabCounts(Side::R, 10) || tabCounts(Side::L, 10) || sportName(text(u"RGlascode"_s))
            || sportName(text(u"LGlascode"_s))))
        append(lists.rightErrors, T(u"INPUT_MSG60"_s));
    log(u"Validation : Thickness optimization only on one side of a pair order (Warning)..."_s);
    if (both && optimisationShown(Side::R) != optimisationShown(Side::L))
        append(lists.rightWarnings, T(u"INPUT_MSG58"_s));

    // The rules in this block apply to orders with edging; other orders skip them, including the
    // one on missing lens codes.
    if (checked(u"CBEdging"_s)) {
        log(u"Validation : Edging & Mounting / Diameter big enough without Thickness Optimization - Right Lens "
            u"(Warning or Error)..."_s);
        diameterRule(Side::R, margin, lists);
        log(u"Validation : Edging & Mounting / Diameter big enough without Thickness Optimization - Left Lens "
            u"(Warning or Error)..."_s);
        diameterRule(Side::L, margin, lists);
        log(u"Validation : Edging & Mounting / Option available ? (Error)..."_s);
        const bool remote = remoteEdging();
        log(u"Validation : Edging & Mounting / Invalid usage of mounting and remote edging in one order (Error)..."_s);
        // The entry is recognised by its list position or its translated text, so it is also found
        // when the text was set without an index.
        const bool onShape = (m_c.has(u"EdgingType"_s) && m_c.index(u"EdgingType"_s) == 1)
            || text(u"EdgingType"_s) == T(u"INPUT_CB0202"_s);
        const bool hasOma = !m_state.CurrentOmaRecord.isEmpty();
        // Takes all three together: the edging type, a remote edging option on either side and a
        // loaded shape record.
        if (onShape && remote && hasOma)
            append(lists.rightErrors, T(u"INPUT_ERR47"_s));
        // Without a shape record there is nothing to edge by, so the frame and edging fields below
        // are not demanded.
        if (hasOma) {
            log(u"Validation : Edging & Mounting / Frame Material usage (Error)..."_s);
            const QString material = text(u"FrameMaterial"_s).trimmed();
            if (text(u"EdgingType"_s).isEmpty())
                append(lists.rightErrors, T(u"INPUT_ERR40"_s));
            if (material.isEmpty())
                append(lists.rightErrors, T(u"INPUT_ERR22"_s));
            // The material must equal one of five translated names; free text is refused even when
            // the field is filled.
            bool known = false;
            for (const QString &key : {u"INPUT_CB0101"_s, u"INPUT_CB0103"_s, u"INPUT_CB0105"_s, u"INPUT_CB0104"_s,
                                       u"INPUT_CB0102"_s})
                known = known || material == T(key);
            if (!known)
                append(lists.rightErrors, T(u"INPUT_ERR23"_s));
            log(u"Validation : Edging & Mounting / Edging data usage (Error)..."_s);
            if (text(u"EdgingChamfer"_s).trimmed().isEmpty())
                append(lists.rightErrors, T(u"INPUT_ERR24"_s));
            if (text(u"BevelType"_s).trimmed().isEmpty())
                append(lists.rightErrors, T(u"INPUT_ERR25"_s));
            if (text(u"EdgingPosType"_s).trimmed().isEmpty())
                append(lists.rightErrors, T(u"INPUT_ERR26"_s));
            // A disabled groove field means that no groove is asked for, so its empty values must
            // not be reported.
            if (m_c.has(u"GrooveDepth"_s) && m_c.enabled(u"GrooveDepth"_s)) {
                log(u"Validation : Edging & Mounting / Usage of Groove data (Error)..."_s);
                grooveRule(lists);
            }
            log(u"Validation : Edging & Mounting / Lens and Edging type usage (Error)..."_s);
            if (!CheckEdgingLock(rightCode, text(u"FrameMaterial"_s), text(u"EdgingType"_s)))
                append(lists.rightErrors, u"R:"_s + T(u"INPUT_ERR29"_s));
            if (!CheckEdgingLock(leftCode, text(u"FrameMaterial"_s), text(u"EdgingType"_s)))
                append(lists.leftErrors, u"L:"_s + T(u"INPUT_ERR29"_s));
            log(u"Validation : Edging & Mounting / DBL Usage (Error)..."_s);
            if (number(u"Edit3"_s) == 0)
                append(lists.rightErrors, T(u"INPUT_ERR30"_s));
            log(u"Validation : Edging & Mounting / Usage of diameter changes (Error)..."_s);
            for (Side side : {Side::R, Side::L}) {
                const double needed = number(SuffixName(side, u"DM"_s));
                const QString change = text(ControlName(side, u"Durchm2"_s));
                // The same margin applies to the changed diameter: needed 62 with margin 3.0 gives
                // 65, so a change to 65 warns and one to 66 does not. An empty or zero change is
                // left out.
                if (!checked(ControlName(side, u"MDM"_s)) && needed != 0 && StrToIntSafe(change) > 0
                    && needed + margin >= StrToFloatSafe(change.left(2)))
                    append(side == Side::R ? lists.rightWarnings : lists.leftWarnings,
                           sideTag(side, false) + T(u"INPUT_MSG09"_s));
            }
        }
        // the catalogue check proposes no thickness optimisation, so there
        // is nothing to ask
        log(u"Validation : Edging & Mounting / Evaluate if asking for Thickness optimization makes sense and ask ..."_s);
        log(u"Validation : Edging & Mounting / No Lenscodes used (Error)..."_s);
        // Replaces the right-hand errors, as the other findings mean little while neither side has
        // a lens.
        if (rightCode.isEmpty() && leftCode.isEmpty())
            lists.rightErrors = T(u"INPUT_MSG29"_s);
    }
    log(u"Validation : Complete frame with only one side (Error) ..."_s);
    // Complete spectacles need both lenses; this message takes the place of the right-hand errors
    // found before.
    if (m_state.IsKomplettbrille && !both)
        lists.rightErrors = T(u"INPUT_MSG31"_s);
    log(u"Validation : Complete frame without PD and Height (Error) ..."_s);
    // Assigned after the previous rule, so for a one-sided order that also lacks PD or height this
    // message is the one that remains.
    if (m_state.IsKomplettbrille
        && (number(u"FRPD_R"_s) == 0 || number(u"FRPD_L"_s) == 0 || number(u"FRH_R"_s) == 0
            || number(u"FRH_L"_s) == 0))
        lists.rightErrors = T(u"INPUT_MSG32"_s);
    if (!text(u"TANCode"_s).isEmpty()) {
        log(u"Validation : Multiple TAN Usage (Warning) ..."_s);
        tanRule(lists);
    }
    log(u"Validation : When Inset needs to be used check if Sum Inset = 0 (Error) ..."_s);
    // Runs after the assignments above, which would otherwise wipe out its error for the pair.
    insetRule(lists);
    log(u"Validation : Usage of deviated diameter (Error) ..."_s);
    for (Side side : {Side::R, Side::L}) {
        const double deviated = number(ControlName(side, u"Durchm2"_s));
        // Empty or 0 means that no deviating diameter was entered; 34 warns and 35 does not.
        if (deviated != 0 && deviated < 35)
            append(side == Side::R ? lists.rightWarnings : lists.leftWarnings, T(u"INPUT_MSG61"_s));
    }
    log(u"Validation : Usage of mandatory Edge/Middle Thickness value with DRILLED and NYLOR and Thickness "
        u"optimization (Error) ..."_s);
    thicknessValueRule(lists);
    log(u"Validation : Different Additions (Warning) ..."_s);
    // Compared as numbers, so texts that differ only in spelling, such as 2.0 and 2.00, count as
    // equal.
    if (both && number(u"RAddition"_s) != number(u"LAddition"_s))
        append(lists.rightWarnings, T(u"INPUT_MSG63"_s));
    log(u"Validation : Usage of balanced lens (Error) ..."_s);
    const bool rightBalancing = checked(u"RAusgleich"_s);
    const bool leftBalancing = checked(u"LAusgleich"_s);
    // A balancing lens needs a real lens on the other side. It is refused when both sides are
    // ticked, or when one is ticked and the other has no lens code.
    if ((rightBalancing && leftBalancing) || (rightCode.isEmpty() && leftBalancing)
        || (leftCode.isEmpty() && rightBalancing))
        append(lists.rightErrors, T(u"INPUT_MSG64"_s));
    return lists;
}

// Returns an empty text when the stock order may be saved. The caller shows any other text and
// keeps the form open.
QString OrderChecks::CheckStockOrderbeforeSave()
{
    const QString code = text(u"SGlasC"_s);
    QString message
        = CheckStockLens(*m_entry.context().lensCatalogue, code, text(u"SDurchm"_s), text(u"SFarbcode"_s));
    // Replaces whatever the catalogue check said, since without a lens code the missing lens is
    // what the operator has to be told.
    if (code.isEmpty())
        message = m_entry.tr(u"INPUT_MSG29"_s);
    return message;
}
