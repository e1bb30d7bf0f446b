/*
 * Compares the right and left lens of an order with each other and with the frame, and collects
 * errors and warnings as one text. Input comes as three semicolon-separated lists, which
 * PairListsFromStoredColumns builds from a stored order row and CheckPair splits again through
 * Lens and Fields. The two sides share nothing but the field positions, so a position changed in
 * one must change in the other. The rules run in a fixed order without an early exit, and those
 * that need a frame shape run only when the shape field is filled. Option lookups go to the
 * catalogue that the data-set id selects.
 */
#include "CheckPair.h"

#include "CatalogueLookups.h"
#include "CatalogueSql.h"
#include "DbConnection.h"
#include "Decentration.h"
#include "FieldReaders.h"
#include "Helpers.h"
#include "Init.h"
#include "OmaExports.h"
#include "ShapeGeometry.h"
#include "ShapeStorage.h"
#include "StartupLists.h"
#include "TIniFile.h"
#include "Translations.h"

#include <QSqlQuery>

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

const QString kModule = u"CheckPair"_s;
const QString kSeparator = u"|"_s;

// One list split: field i, empty where the list holds none.
class Fields
{
public:
    explicit Fields(const QString &list)
        : m_fields(SplitString(list, u";"_s))
    {
    }
    // A list that is too short reads as empty fields, so callers need no length check.
    QString text(int i) const { return i < m_fields.size() ? m_fields.at(i) : QString(); }
    double number(int i) const { return StrToFloatSafe(text(i)); }

private:
    QStringList m_fields;
};

// Gives names to the positions of one lens list; an empty code means that this side is not
// ordered.
struct Lens
{
    explicit Lens(const QString &list)
        : f(list)
    {
    }
    Fields f;
    QString code() const { return f.text(0); }
    QString colour() const { return f.text(1); }
    // Slot 1 sits among the early fields, while slots 2 to 6 were appended after the height: slot
    // 2 gives 9 + 2 = 11, slot 6 gives 15.
    QString option(int slot) const { return f.text(slot == 1 ? 2 : 9 + slot); } // 2, 11 ... 15
    double sphere() const { return f.number(3); }
    double cylinder() const { return f.number(4); }
    double addition() const { return f.number(5); }
    // Kept as text because the rules test for "1" or "0" exactly; an empty field is neither.
    QString optimised() const { return f.text(6); }
    QString diameter() const { return f.text(7); }
    bool elliptical() const { return f.text(8) == u"1"_s; }
    double pd() const { return f.number(9); }
    double height() const { return f.number(10); }
};

// Falls back to the given default also when no INI file is open.
QString iniText(const QString &section, const QString &key, const QString &fallback)
{
    return Init::IniFile ? Init::IniFile->ReadString(section, key, fallback) : fallback;
}

QString storedText(const FieldRow &row, const QString &column)
{
    return FieldAsText(row, column).trimmed();
}

// A FLOAT column as the shortest text that reads back as the stored value.
QString storedNumber(const FieldRow &row, const QString &column)
{
    // A missing column or a NULL gives empty text, not "0", so an unset value stays distinct from
    // a stored zero in the list.
    const int index = row.find(column);
    if (index < 0 || row.value(index).isNull())
        return {};
    // Seven significant digits hide the tail a FLOAT gains when widened to double: a stored 0.1
    // gives "0.1", not 0.10000000149.
    return QString::number(row.value(index).toDouble(), 'g', 7);
}

} // namespace

// Builds the right, left and frame lists from one row. The columns of both sides differ only by
// the letter R or L, so one loop serves both.
PairCheckLists PairListsFromStoredColumns(const FieldRow &row)
{
    PairCheckLists lists;
    for (const QString &p : {u"R"_s, u"L"_s}) {
        const QString code = storedText(row, p + u"GLASCODE"_s);
        const QString diameter = storedText(row, p + u"DURCHM"_s);
        const QString sphere = storedNumber(row, p + u"SPHAERE"_s);
        const QString cylinder = storedNumber(row, p + u"ZYLINDER"_s);
        // The order is the contract with Lens: code 0, colour 1, first option 2, sphere 3,
        // cylinder 4, addition 5, optimisation flag 6, diameter 7, elliptical flag 8, PD 9, height
        // 10. The flag at 6 is derived from the diameter text "opt".
        QStringList fields{code,
                           storedText(row, p + u"FARBCODE"_s),
                           storedText(row, p + u"ZU1"_s),
                           sphere,
                           cylinder,
                           storedNumber(row, p + u"ADDITION"_s),
                           diameter == u"opt"_s ? u"1"_s : u"0"_s,
                           diameter,
                           IsEllipticalLens(code, StrToFloatSafe(sphere), StrToFloatSafe(cylinder)) ? u"1"_s
                                                                                                   : u"0"_s,
                           storedNumber(row, u"PD_"_s + p),
                           storedNumber(row, u"H_"_s + p)};
        // Lands at positions 11 to 15, where Lens::option looks for slots 2 to 6.
        for (int i = 2; i <= 6; ++i)
            fields.append(storedText(row, p + u"ZU"_s + QString::number(i)));
        (p == u"R"_s ? lists.right : lists.left) = fields.join(u';');
    }
    const QString tracer = FieldAsText(row, u"TRACERBIN"_s);
    const int dblIndex = row.find(u"BOX_STEG"_s);
    const double dbl = dblIndex < 0 ? 0.0 : row.value(dblIndex).toDouble();
    // The shape travels as upper-case hex, so none of its bytes can be taken for the semicolon
    // that separates the fields. No tracer data leaves the field empty, which switches off the
    // shape rules in CheckPair.
    const QString shape = tracer.isEmpty()
        ? QString()
        : QString::fromLatin1(BuildOmaUpload(UnscrambleHex(tracer.toLatin1()), dbl).toHex().toUpper());
    const QString material = storedText(row, u"FRAMEMATERIAL"_s);
    // Without a language connection the code stays empty, and CheckPair then reports the material
    // for an order with a shape.
    const QString materialCode = Init::LanguageConnection
        ? GetFrameMaterialCode(material, *Init::LanguageConnection, Init::LanguageId)
        : QString();
    lists.frame = QStringList{shape,
                              storedNumber(row, u"BOX_A"_s),
                              storedNumber(row, u"BOX_B"_s),
                              storedNumber(row, u"BOX_STEG"_s),
                              storedText(row, u"EDGINGTYPE"_s) == GetTranslation(u"INPUT_CB0202"_s)
                                  ? u"ONSHAPE"_s
                                  : u"NONE"_s,
                              materialCode}
                      .join(u';');
    return lists;
}

// Returns the findings joined by "|", each starting with "E " for an error or "W " for a warning;
// empty when no rule applied.
QString CheckPair(OrderCheckCatalogues catalogues, const QString &rightLens, const QString &leftLens,
                  const QString &frameList, const QString &sf6Id)
{
    // the order's data set lives in the complete-frame catalogue
    DbConnection &db = sf6Id.isEmpty() ? catalogues.lens : catalogues.completeFrame;
    const Lens right(rightLens);
    const Lens left(leftLens);
    const Fields frame(frameList);
    QString result;
    // The side tag goes between the severity and the translated text, so the severity stays the
    // first character of each finding.
    const auto item = [&](const QString &prefix, const QString &key, const QString &tag = QString()) {
        result = AppendMessage(result, kSeparator) + prefix + tag + GetTranslation(key);
    };
    const auto log = [](const QString &text, const QString &module = kModule) { WriteLog(module, text); };

    // Extra millimetres used by the diameter rule below. One stock lens is enough for 2.0 and
    // takes precedence over the data set's 3.5.
    const double margin
        = IsStockLens(right.code()) || IsStockLens(left.code()) ? 2.0 : !sf6Id.isEmpty() ? 3.5 : 3.0;
    double dx = 0;
    double dy = 0;
    // One decentration serves both sides; the left code is used only when there is no right lens.
    FindDecentration(right.code().isEmpty() ? left.code() : right.code(), QString(), dx, dy);

    const bool both = !right.code().isEmpty() && !left.code().isEmpty();
    const QString shape = frame.text(0);
    const bool hasShape = !shape.isEmpty();

    log(u"Validation : Color only on one side in pair (Warning)..."_s);
    // A colour on one side only also meets the different-colours rule below, so such a pair gets
    // both the warning and the error.
    if (both && right.colour().isEmpty() != left.colour().isEmpty())
        item(u"W "_s, u"INPUT_MSG24"_s);
    log(u"Validation : Different lenses in pair (Error)..."_s);
    if (both && right.code() != left.code())
        item(u"E "_s, u"INPUT_MSG59"_s);
    log(u"Validation : Different color codes in pair (Error)..."_s, u"CheckPsir"_s);
    if (both && (!right.colour().isEmpty() || !left.colour().isEmpty()) && right.colour() != left.colour())
        item(u"E "_s, u"INPUT_MSG50"_s);
    log(u"Validation : Different AR coatings in pair (Error)..."_s);
    // Different options are an error only if at least one of them is found with an ET other than
    // "0". A coated lens beside one without an option therefore counts as different.
    if (both && (!right.option(1).isEmpty() || !left.option(1).isEmpty())) {
        const auto antiReflective = [&](const QString &code) {
            QSqlQuery query = db.exec(u"SELECT ET FROM OPTIONS WHERE "_s + SameText(db, u"CODESCHICHT"_s), {code});
            return query.next() && FieldAsText(query, u"ET"_s) != u"0"_s;
        };
        const bool rightAr = antiReflective(right.option(1));
        const bool leftAr = antiReflective(left.option(1));
        if ((rightAr || leftAr) && right.option(1) != left.option(1))
            item(u"E "_s, u"INPUT_MSG51"_s);
    }
    log(u"Validation : Bigger different in prescription values in pair (Warning)..."_s);
    // Compares sphere plus cylinder: +2.00 with -0.50 against +1.00 with 0 gives 1.50 and 1.00, a
    // difference of 0.50. Only a difference above DptWarning is reported, and a sphere of 90 or
    // more on either side skips the rule.
    if (both && right.sphere() < 90 && left.sphere() < 90
        && std::abs((right.sphere() + right.cylinder()) - (left.sphere() + left.cylinder())) > Init::DptWarning)
        item(u"W "_s, u"INPUT_MSG08"_s);
    log(u"Validation : Different sign +/- of cylinder in pair (Warning)..."_s);
    // A cylinder of 0 has no sign here and does not trigger the warning.
    if ((right.cylinder() > 0 && left.cylinder() < 0) || (right.cylinder() < 0 && left.cylinder() > 0))
        item(u"W "_s, u"INPUT_MSG48"_s);
    log(u"Validation : proper PD and height usage for orders with shapes (Error)..."_s);
    // A side without a lens code is left out, so a single-lens order needs PD and height for its
    // own side only.
    if (hasShape
        && ((!right.code().isEmpty() && (right.pd() == 0 || right.height() == 0))
            || (!left.code().isEmpty() && (left.pd() == 0 || left.height() == 0))))
        item(u"E "_s, u"INPUT_MSG32"_s);
    log(u"Validation : Thickness optimization without shape data (Error)..."_s);
    if (!hasShape && right.optimised() == u"1"_s)
        item(u"E "_s, u"INPUT_MSG34"_s, u"R:"_s);
    if (!hasShape && left.optimised() == u"1"_s)
        item(u"E "_s, u"INPUT_MSG34"_s, u"L:"_s);
    log(u"Validation : Sport lenses without shape (Error)..."_s);
    const bool sport = IsSportLensType(db, right.code(), sf6Id) || IsSportLensType(db, left.code(), sf6Id);
    if (sport && !hasShape)
        item(u"E "_s, u"INPUT_MSG60"_s);
    log(u"Validation : Thickness optimization only on one side of a pair order (Warning)..."_s);
    if (both
        && ((right.optimised() == u"1"_s && left.optimised() == u"0"_s)
            || (right.optimised() == u"0"_s && left.optimised() == u"1"_s)))
        item(u"W "_s, u"INPUT_MSG58"_s);

    if (hasShape) {
        // The elliptical flag is shared: one elliptical lens sets it for the calculation of both
        // sides.
        const BlankDiameters needed = MinimumDiametersFromRecord(
            shape, right.elliptical() || left.elliptical(), !right.code().isEmpty(), frame.number(1),
            frame.number(2), frame.number(3), right.pd(), left.pd(), right.height(), left.height(), dx, dy,
            !left.code().isEmpty());
        // Skips a side that has no lens, no calculated diameter, or an optimisation flag other
        // than "0". With 62 needed and a margin of 3.0, an ordered 62 is an error, 65 falls within
        // the margin, and 66 passes.
        const auto diameterRule = [&](const Lens &lens, double neededDiameter, const QString &tag) {
            if (lens.code().isEmpty() || neededDiameter == 0 || lens.optimised() != u"0"_s)
                return;
            // Only the first two characters count, so "65/70" is judged as 65.
            const double ordered = StrToFloatSafe(lens.diameter().left(2));
            if (ordered <= neededDiameter) {
                item(u"E "_s, u"INPUT_MSG09"_s, tag);
            } else if (ordered <= neededDiameter + margin) {
                const QString group = iniText(Init::ConfigName, u"Kundengruppencode"_s, QString());
                // Within the margin the finding is a warning, unless the INI switch or the
                // customer group raises it to an error.
                const bool strict = iniText(u"MAIN"_s, u"NOSECEDGE"_s, u"NEIN"_s) == u"JA"_s
                    || group == u"BrellinoKV"_s || group == u"Kolbrant"_s;
                item(strict ? u"E "_s : u"W "_s, u"INPUT_MSG33"_s, tag);
            }
        };
        log(u"Validation : Edging & Mounting / Diameter big enough without Thickness Optimization - Right Lens "
            u"(Warning or Error)..."_s);
        diameterRule(right, needed.right, u"R: "_s);
        log(u"Validation : Edging & Mounting / Diameter big enough without Thickness Optimization - Left Lens "
            u"(Warning or Error)..."_s);
        diameterRule(left, needed.left, u"L: "_s);
        log(u"Validation : Edging & Mounting / Option available ? (Error)..."_s, u"CheckOrderBeforsSave"_s);
        // Set by a single matching option on either lens and not reset, since the edging rule
        // below concerns the order as a whole.
        bool remote = false;
        for (const Lens *lens : {&right, &left}) {
            for (int slot = 1; slot <= 6; ++slot) {
                const QString code = lens->option(slot).trimmed();
                if (code.isEmpty())
                    continue;
                QString sql = u"SELECT ENDRANDUNG FROM OPTIONS WHERE "_s + SameText(db, u"CODESCHICHT"_s);
                QVariantList values{code};
                // With a data set, the option must belong to it; the code alone would also match
                // rows of other sets.
                if (!sf6Id.isEmpty()) {
                    sql += u" AND "_s + SameText(db, u"SF6ID"_s);
                    values.append(sf6Id);
                }
                QSqlQuery query = db.exec(sql, values);
                if (query.next() && FieldAsInt(query, u"ENDRANDUNG"_s) == 2)
                    remote = true;
            }
        }
        log(u"Validation : Edging & Mounting / Invalid usage of mounting and remote edging in one order (Error)..."_s);
        if (frame.text(4) == u"ONSHAPE"_s && remote)
            item(u"E "_s, u"INPUT_ERR47"_s);
        log(u"Validation : Edging & Mounting / Frame Material usage (Error)..."_s);
        const QString material = frame.text(5).trimmed();
        if (material.isEmpty())
            item(u"E "_s, u"INPUT_ERR22"_s);
        // OPTYL frames are refused here, as the supplier asks
        static const QStringList kAccepted{u"METAL"_s, u"PLASTIC"_s, u"DRILLED"_s, u"NYLOR"_s, u"SPECIAL"_s};
        // Needs an exact match. An empty material is not in the list either, so it yields this
        // error as well as the previous one.
        if (!kAccepted.contains(frame.text(5)))
            item(u"E "_s, u"INPUT_ERR23"_s);
        log(u"Validation : Edging & Mounting / DBL Usage (Error)..."_s);
        if (frame.number(3) == 0)
            item(u"E "_s, u"INPUT_ERR30"_s);
    }
    log(u"Validation : Different Additions (Warning) ..."_s);
    if (both && right.addition() != left.addition())
        item(u"W "_s, u"INPUT_MSG63"_s);
    return result;
}
