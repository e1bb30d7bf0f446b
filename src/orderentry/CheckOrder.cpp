/*
 * Checks one order line against the lens catalogue and gathers the findings as one translated
 * text. CheckOrder makes an OrderCheck for the line, whose run picks the catalogue and then calls
 * the steps in a fixed order. The order matters, since later steps read what earlier ones leave in
 * the members: the ranges, the power, the diameter, the material and the colour's code and
 * coating. Findings are appended to m_list, but the diameter step may rebuild it and so must come
 * while it holds no more than the lens code's finding. Names of coatings and colours are cached
 * for the one check.
 */
#include "CheckOrder.h"

#include "CatalogueLookups.h"
#include "CatalogueSql.h"
#include "DataHelpers.h"
#include "DbConnection.h"
#include "DeliveryRanges.h"
#include "FieldReaders.h"
#include "Helpers.h"
#include "Init.h"
#include "TIniFile.h"
#include "TanTables.h"
#include "Translations.h"

#include <QHash>
#include <QLocale>
#include <QSet>
#include <QSqlQuery>

#include <optional>

using namespace Qt::StringLiterals;

namespace {

const QString kModule = u"CheckOrder"_s;
const QString kCrLf = u"\r\n"_s;
// Some findings are joined with a bare carriage return instead of the line break above; text that
// splits the messages has to expect both.
const QString kCr = u"\r"_s;
// The empty option slot and the empty colour of a COMBINATION row.
const QString kNoOption = u"******"_s;
// Rows with this mark are rules about coatings alone; a row with a real colour code applies to
// that colour only. The steps below tell their rules apart by it.
const QString kNoColour = u"***"_s;

QString T(const QString &key)
{
    return GetTranslation(key);
}

// A limit in hundredths as dioptres, in the shortest form with the
// workstation's decimal separator: -600 "-6", 25 "0,25", -50 "-0,5".
QString dioptreText(int hundredths)
{
    // Widened before the absolute value is taken, because the smallest int has no positive
    // counterpart of its own type.
    const qint64 amount = qAbs(qint64(hundredths));
    QString text = QString::number(amount / 100);
    // The padding keeps the place value: 605 leaves a remainder of 5, which has to become "05" for
    // "6,05" and not "6,5".
    QString fraction = QString::number(amount % 100).rightJustified(2, u'0');
    // Drops trailing zeros: "50" becomes "5", and "00" becomes empty, in which case no separator
    // is written.
    while (fraction.endsWith(u'0'))
        fraction.chop(1);
    if (!fraction.isEmpty())
        text += QLocale().decimalPoint() + fraction;
    // The sign comes from the input, as the whole part of -50 is 0 and carries none.
    return hundredths < 0 ? u'-' + text : text;
}

using OptionalText = std::optional<QString>;

// The column at a position of the statement.
OptionalText optionalText(const QSqlQuery &query, int index)
{
    // NULL is kept apart from an empty text, because the comparisons below treat the two
    // differently.
    if (query.isNull(index))
        return std::nullopt;
    return FieldAsTextAt(query, index);
}

// Whether a look-up finds a row. The check's look-ups run for every order
// line, so their statements are kept prepared on the catalogue's connection
// (DbConnection::execKept).
bool hasRow(QSqlQuery &query)
{
    return query.next();
}

// SQL's comparison: a NULL column equals nothing and differs from nothing.
bool same(const OptionalText &value, const QString &text)
{
    return value && *value == text;
}

// Not the negation of same(): for a NULL column both are false. Writing !same() in its place would
// let rows with NULL through.
bool other(const OptionalText &value, const QString &text)
{
    return value && *value != text;
}

// One rule of the lens: what holds for up to three coatings together, with a colour or without.
// The texts stay optional so that NULL columns match no condition.
struct CombinationRow
{
    int availability = 0; // LIEFERBARKEIT: 0 excluded, 1 deliverable, 2 mandatory
    OptionalText option1, option2, option3, colour;

    // A NULL in the second or third slot is not the empty mark, so such a row does not count as a
    // rule for one option.
    bool singleOption() const { return same(option2, kNoOption) && same(option3, kNoOption); }
};

// What the check reads of a coating (OPTIONS): its name, its group and the
// columns that give a mandatory option its kind.
struct OptionRow
{
    // Stays false for a code the catalogue does not have. Such a row is cached too, so an unknown
    // code is looked up once.
    bool found = false;
    QString name;
    QString group;
    QString kind; // the kind of step 3.3, worked out from the columns
};

// Serves a single check: run fills the members and nothing resets them. The order line is held by
// reference and has to outlive the object.
class OrderCheck
{
public:
    OrderCheck(const OrderLineInput &line, OrderCheckCatalogues catalogues)
        : m_line(line)
        , m_catalogues(catalogues)
        , m_dbp(&catalogues.lens)
    {
    }

    OrderCheckResult run();

private:
    void log(const QString &text) const
    {
        // Quiet silences the log only; the findings are the same.
        if (!m_line.quiet)
            WriteLog(kModule, text);
    }
    void finding(const QString &text) { m_list = AppendMessage(m_list, kCrLf) + text; }

    // Limits a statement to the frame set, if there is one. The set id is appended to the values,
    // so the text has to come after the statement's other placeholders. The alias includes its
    // dot, as in "OC.".
    QString setCondition(QVariantList &values, const QString &alias = QString()) const
    {
        if (m_setId.isEmpty())
            return {};
        values.append(m_setId);
        return u" AND "_s + SameText(db(), alias + u"SF6ID"_s);
    }

    // The reference points into the cache, and a later look-up that inserts a row can move it.
    // Copy what is needed beyond the next call.
    const OptionRow &option(const QString &code);
    QString name(const QString &code) { return option(code).name; }
    QString colourName(const QString &code);

    void prepare();
    void checkLensCode();
    void checkDiameter();
    QString rangeTexts() const;
    void readColourCoating();
    void readCombinations();
    void checkCombinations();
    bool checkEntry(int j);
    void checkMandatoryOptions();
    void checkColour();
    void checkIndividualValues();
    void checkBaseCurve();
    void checkMounting();

    // Asks whether the code is ordered in another slot than j, so an entry cannot be its own
    // partner. The colour's coating in the last slot counts as ordered.
    bool isOtherEntry(const QString &code, int j) const
    {
        for (int k = 0; k < 7; ++k) {
            if (k != j && !m_entries[k].isEmpty() && m_entries[k] == code)
                return true;
        }
        return false;
    }

    const OrderLineInput &m_line;
    OrderCheckCatalogues m_catalogues;
    // A pointer, because run moves it to the complete-frame catalogue when the line has a set id.
    DbConnection *m_dbp;
    DbConnection &db() const { return *m_dbp; }
    QString m_setId;
    QString m_code6;
    // Starts as the ordered diameter and is replaced by the picked one under thickness
    // optimisation; the ranges and the TAN are checked against this value.
    QString m_diameter;
    QString m_colourCode;
    QString m_colourCoating;
    QString m_kind;
    // Becomes a column name in checkColour's statement. The default stays when the lens is not
    // found or its material code has no name.
    QString m_material = u"KUNSTSTOFF"_s;
    bool m_sport = false;
    QString m_list;
    QString m_picked;
    RangePower m_power;
    QList<DeliveryRange> m_ranges; // the lens's ranges in delivery order
    QList<CombinationRow> m_combinations;
    // Slots 0 to 5 are the ordered options, slot 6 the coating that belongs to the ordered colour.
    // An empty slot is skipped by the steps.
    QString m_entries[7];
    bool m_flag = false;
    QHash<QString, OptionRow> m_options;
    QHash<QString, QString> m_colourNames;
};

// Answers from the cache or reads the coating once. An empty code needs no query and gets the kind
// ET.
const OptionRow &OrderCheck::option(const QString &code)
{
    auto found = m_options.constFind(code);
    if (found != m_options.constEnd())
        return found.value();
    OptionRow row;
    if (!code.isEmpty()) {
        QVariantList values { code };
        // The column order is bound to the positions used below, both for name and group and in
        // the table of kinds.
        QString sql = u"SELECT BEZEICHNUNG, GRUPPENNAME, FARBE, CLEANSCHICHT, UVSCHICHT, VERSPIEGELUNG, ENDRANDUNG, "
                      u"ET, HARTSCHICHT FROM OPTIONS WHERE "_s
            + SameText(db(), u"CODESCHICHT"_s);
        sql += setCondition(values) + DeliveryOrder(db(), u"OPTIONS"_s);
        db().execKept(sql, values, [&row](QSqlQuery &query) {
            // the columns by their place in the statement above
            if (query.next()) {
                row.found = true;
                row.name = FieldAsTextAt(query, 0);
                row.group = FieldAsTextAt(query, 1);
            }
            // The group name, replaced by the last kind whose column is
            // set; a stored empty text counts as set, NULL as 0.
            row.kind = row.group;
            // The order is a ranking in which the later entry wins: a coating with both UVSCHICHT
            // and VERSPIEGELUNG set ends as MIRROR.
            const std::pair<int, const char16_t *> kinds[] = {
                { 2, u"COLOR" }, // FARBE
                { 3, u"CLEAN" }, // CLEANSCHICHT
                { 4, u"UV" }, // UVSCHICHT
                { 5, u"MIRROR" }, // VERSPIEGELUNG
                { 6, u"EDGING" }, // ENDRANDUNG
                { 7, u"ET" }, // ET
                { 8, u"ET" }, // HARTSCHICHT
            };
            for (const auto &[column, kind] : kinds) {
                // Without a row every column counts as set, so an unknown code ends as ET, the
                // last kind. The test of found comes first, which also keeps the query from being
                // read when it has no row.
                const bool set = !row.found || (!query.isNull(column) && FieldAsTextAt(query, column) != u"0"_s);
                if (set)
                    row.kind = QString::fromUtf16(kind);
            }
        });
    } else {
        row.kind = u"ET"_s;
    }
    return m_options.insert(code, row).value();
}

// Works like option(): an unknown colour is remembered as an empty text and not asked for again.
QString OrderCheck::colourName(const QString &code)
{
    auto found = m_colourNames.constFind(code);
    if (found != m_colourNames.constEnd())
        return found.value();
    QString text;
    if (!code.isEmpty()) {
        QVariantList values { code };
        QString sql = u"SELECT BEZEICHNUNG FROM OPTIONSCOLOR WHERE "_s + SameText(db(), u"CODEFARBE"_s);
        sql += setCondition(values) + DeliveryOrder(db(), u"OPTIONSCOLOR"_s);
        text = db().execKept(
            sql, values, [](QSqlQuery &query) { return query.next() ? FieldAsTextAt(query, 0) : QString(); });
    }
    return m_colourNames.insert(code, text).value();
}

OrderCheckResult OrderCheck::run()
{
    m_setId = m_line.sf6Id.trimmed();
    log(m_setId.isEmpty()
            ? u"Order validation (using SF6 Data and more) : Standard SF6 database"_s
            : u"Order validation (using SF6 Data and more) : Complete frame SF6 database for CF id "_s + m_setId);

    // Takes the code out of the brackets: "Brown [123]" gives "123". With a bracket missing, or
    // the closing one first, the code stays empty and the steps that need a colour code are
    // skipped.
    const qsizetype open = m_line.colour.indexOf(u'[');
    const qsizetype close = m_line.colour.indexOf(u']');
    if (open >= 0 && close > open)
        m_colourCode = m_line.colour.mid(open + 1, close - open - 1).trimmed();

    // Without settings, or without the entry, the check takes place.
    const QString validation
        = Init::IniFile ? Init::IniFile->ReadString(Init::ActiveSupplier, u"Validierung"_s, u"JA"_s) : u"JA"_s;
    // The switch counts only for callers that ask for it. The result is then wholly empty, so no
    // diameter is picked either.
    if (m_line.honourSupplierSwitch && validation == u"NEIN"_s)
        return {};

    // Has to come before the first use of db(); the kind of the data in the next line already
    // depends on the chosen catalogue.
    m_dbp = m_setId.isEmpty() ? &m_catalogues.lens : &m_catalogues.completeFrame;
    m_kind = GetLensDataKind(db());
    log(u"Preparations..."_s);
    // Ranges, lens types and combinations are looked up by these six characters, the individual
    // values by the whole code.
    m_code6 = m_line.lensCode.left(6);
    m_diameter = m_line.diameter;

    // Goes first, since it may replace the diameter that the following steps check.
    prepare();
    checkLensCode();
    checkDiameter();
    readColourCoating();
    checkCombinations();
    checkColour();

    log(u"Step 6 : Check for Color Text without Color Code..."_s);
    // A free colour text is only a finding while the colour field itself is blank.
    if (!m_line.colourText.trimmed().isEmpty() && m_line.colour.trimmed().isEmpty())
        finding(T(u"INPUT_ERR36"_s));

    checkIndividualValues();

    log(u"Step 8 : Check TAN..."_s);
    // Uses the diameter after a possible pick, not the one typed in.
    if (!IsTanValid(m_line.tan, m_line.lensCode, m_diameter))
        finding(T(u"INPUT_ERR38"_s));

    checkBaseCurve();
    checkMounting();

    log(u"FINAL : DONE with Result : "_s + m_list);
    OrderCheckResult result;
    result.messages = m_list;
    result.pickedDiameter = m_picked;
    return result;
}

void OrderCheck::prepare()
{
    // one read serves the pick, the ranges of the diameter and the search
    // for the fitting diameters
    m_ranges = ReadDeliveryRanges(db(), m_code6, m_setId);
    // The powers are held in hundredths of a dioptre, the unit of the range columns: a quarter
    // dioptre is 25.
    m_power
        = RangePowerOf(StrToFloatSafe(m_line.sphere), StrToFloatSafe(m_line.cylinder), StrToFloatSafe(m_line.addition));
    const QList<DeliveryRange> candidates
        = FittingRanges(SortedByDiameter(m_ranges), m_power, RangeTest { .marksFitEveryRange = true });
    // The pick is the last fitting range in the sorted order. Without optimisation, or when
    // nothing fits, the ordered diameter stays and no pick is reported.
    if (m_line.thicknessOptimisation && !candidates.isEmpty()) {
        m_picked = candidates.last().diameter.trimmed();
        m_diameter = m_picked;
    }
    m_sport = IsSportLensType(db(), m_code6, m_setId);
}

void OrderCheck::checkLensCode()
{
    log(u"Step 1 : Lenscode validation via LENSTYPE ("_s + m_line.lensCode + u')');
    // A line without a lens code is passed over without a finding, and the material keeps its
    // default.
    if (m_line.lensCode.trimmed().isEmpty())
        return;
    QVariantList values { m_code6 };
    QString sql = u"SELECT MATERIAL FROM LENSTYPE WHERE "_s + SameText(db(), u"CODEGRUNDGLAS"_s);
    sql += setCondition(values) + DeliveryOrder(db(), u"LENSTYPE"_s);
    // The optional tells a missing lens from one whose material code is 0; only the first is a
    // finding.
    const std::optional<qint32> code = db().execKept(sql, values,
        [](QSqlQuery &query) { return query.next() ? std::optional(FieldAsIntAt(query, 0)) : std::nullopt; });
    if (!code) {
        // This is the first step that can find something, so the list is still empty and needs no
        // separator.
        m_list += T(u"INPUT_ERR01"_s);
        return;
    }
    const QString material = MaterialCodeToName(*code);
    if (!material.isEmpty())
        m_material = material;
}

// The delivery ranges of the chosen diameter as the finding lists them
// (none for a plano lens or a balancing mark).
QString OrderCheck::rangeTexts() const
{
    if (IsPlanoOrBalancingMark(m_power))
        return {};
    const QString rangeSeparator = u" "_s + T(u"INPUT_MSG01"_s) + u" "_s + kCrLf;
    QString rangeText;
    for (const DeliveryRange &range : std::as_const(m_ranges)) {
        if (range.storedDiameter != m_diameter)
            continue;
        // The sphere limits may be stored either way round; sorted, a range from -200 to -600
        // reads as "-6" to "-2".
        const int low = std::min(range.sphereFrom, range.sphereTo);
        const int high = std::max(range.sphereFrom, range.sphereTo);
        // AppendMessage returns nothing for the first range, so the separator stands only between
        // ranges.
        rangeText = AppendMessage(rangeText, rangeSeparator) + u"   "_s + T(u"INPUT_MSG02"_s) + u" : "_s
            + dioptreText(low) + u' ' + T(u"INPUT_MSG03"_s) + u' ' + dioptreText(high) + u"   "_s + T(u"INPUT_MSG04"_s)
            + u' ' + dioptreText(range.cylinderFrom) + u' ' + T(u"INPUT_MSG03"_s) + u' ' + dioptreText(range.cylinderTo)
            + u"   "_s + T(u"INPUT_MSG05"_s) + u' ' + dioptreText(range.additionFrom) + u' ' + T(u"INPUT_MSG03"_s)
            + u' ' + dioptreText(range.additionTo);
    }
    return rangeText;
}

void OrderCheck::checkDiameter()
{
    log(u"Step 2 : Diameter and Ranges via LENSRANGE"_s);
    // Stays at 4 when no range has the diameter, so the quarter-dioptre grid is still checked in
    // that case.
    int sphereStep = 4;
    int cylinderStep = 4;
    // Skipped only when both the diameter and the lens code are blank.
    if (!m_diameter.trimmed().isEmpty() || !m_line.lensCode.trimmed().isEmpty()) {
        // the list holds at most the finding of step 1, which stays
        const QString lensCodeFinding = m_list;
        int rows = 0;
        bool fits = false;
        for (const DeliveryRange &range : std::as_const(m_ranges)) {
            if (range.storedDiameter != m_diameter)
                continue;
            ++rows;
            sphereStep = range.sphereStep;
            cylinderStep = range.cylinderStep;
            // One fitting range is enough. This test is wider at the upper end for negative powers
            // than the search for other diameters below.
            if (RangeHolds(range, m_power, RangeTest { .marksFitEveryRange = true, .negativeUpperTolerance = 12.5 }))
                fits = true;
        }
        if (rows == 0) {
            m_list = AppendMessage(m_list, kCr) + T(u"INPUT_ERR02"_s);
        } else if (fits) {
            m_list = lensCodeFinding;
        } else {
            // Starts again from the finding of step 1 and puts the ranges of the diameter below
            // the message, to show what could be ordered.
            m_list = AppendMessage(lensCodeFinding, kCrLf) + T(u"INPUT_ERR05"_s) + kCrLf + rangeTexts();
            // Looks through all diameters of the lens, not just the ordered one, with the default
            // test. The proposal is left out if none fits.
            const QList<DeliveryRange> fitting = FittingRanges(m_ranges, m_power, RangeTest {});
            if (!fitting.isEmpty()) {
                QStringList diameters;
                for (const DeliveryRange &range : fitting)
                    diameters.append(range.diameter);
                m_list = AppendMessage(m_list, kCr) + T(u"INPUT_MSG30"_s) + u' ' + diameters.join(u", "_s);
            }
        }
    }
    // the grid of quarter dioptres
    if (sphereStep == 4 && m_power.sphere % 25 != 0)
        finding(T(u"INPUT_ERR06"_s));
    // A cylinder of 110 leaves 10 and is reported, 125 leaves 0. Negative values work as well,
    // since -130 leaves -5, which is not 0 either.
    if (cylinderStep == 4 && m_power.cylinder % 25 != 0)
        finding(T(u"INPUT_ERR07"_s));
    // The addition is held to quarter dioptres whatever the steps of the range are.
    if (m_power.addition % 25 != 0)
        finding(T(u"INPUT_ERR08"_s));
}

// Finds the coating that carries the ordered colour. Without a colour code, or with an unknown
// one, it stays empty and so does the seventh entry.
void OrderCheck::readColourCoating()
{
    if (m_colourCode.isEmpty())
        return;
    QVariantList values { m_colourCode };
    QString sql = u"SELECT CODESCHICHT FROM OPTIONSCOLOR WHERE "_s + SameText(db(), u"CODEFARBE"_s);
    sql += setCondition(values) + DeliveryOrder(db(), u"OPTIONSCOLOR"_s);
    db().execKept(sql, values, [this](QSqlQuery &query) {
        if (query.next())
            m_colourCoating = FieldAsPaddedTextAt(query, 0);
    });
}

// Reads the lens's rules once for all the steps. The delivery order has to be kept, because
// several steps act on the first matching row only.
void OrderCheck::readCombinations()
{
    QVariantList values { m_code6 };
    QString sql = u"SELECT LIEFERBARKEIT, CODESCH1, CODESCH2, CODESCH3, CODEFARBE FROM COMBINATION WHERE "_s
        + SameText(db(), u"CODEGRUNDGLAS"_s);
    sql += setCondition(values) + DeliveryOrder(db(), u"COMBINATION"_s);
    db().execKept(sql, values, [this](QSqlQuery &query) {
        // the columns by their place in the statement above
        while (query.next()) {
            m_combinations.append({ FieldAsIntAt(query, 0), optionalText(query, 1), optionalText(query, 2),
                optionalText(query, 3), optionalText(query, 4) });
        }
    });
}

// Checks each ordered entry by itself, then the colour, then the mandatory options. m_flag holds
// back the later steps once it is set, so that one mistake does not bring a string of follow-up
// findings.
void OrderCheck::checkCombinations()
{
    log(u"Step 3 : COMBINATION Validations..."_s);
    for (int i = 0; i < 6; ++i)
        m_entries[i] = m_line.options[size_t(i)].trimmed();
    m_entries[6] = m_colourCoating.trimmed();
    // the lens's combinations serve every step below
    readCombinations();

    log(u"Step 3.1 : The \"ordered-options\" Loop..."_s);
    m_flag = false;
    for (int j = 0; j < 7; ++j) {
        if (!m_entries[j].isEmpty())
            m_flag = checkEntry(j);
    }

    if (!m_flag && !m_colourCode.isEmpty()) {
        log(u"Step 3.2 : Is Color possible ? Does it need an additional option ordered ?"_s);
        if (!m_colourCoating.isEmpty()) {
            for (const CombinationRow &row : std::as_const(m_combinations)) {
                // Looks for a rule that makes one coating mandatory with exactly this colour.
                // *row.option1 below relies on other() having ruled out NULL.
                if (!(other(row.option1, kNoOption) && row.availability == 2 && row.singleOption()
                        && same(row.colour, m_colourCode)))
                    continue;
                bool ordered = false;
                // Only the six ordered options are searched. The seventh entry is derived from the
                // colour itself and does not show that the operator ordered the coating.
                for (int k = 0; k < 6; ++k)
                    ordered = ordered || (!m_entries[k].isEmpty() && m_entries[k] == *row.option1);
                if (!ordered) {
                    finding(T(u"INPUT_ERR12"_s) + u' ' + colourName(m_colourCode) + u' ' + T(u"INPUT_ERR14"_s) + u' '
                        + T(u"INPUT_ERR09"_s) + u' ' + name(*row.option1) + u' ' + T(u"INPUT_ERR15"_s));
                    // Also keeps steps 3.3 and 3.4 from running.
                    m_flag = true;
                }
                break; // the first row
            }
        }
    }

    if (!m_flag)
        checkMandatoryOptions();

    if (!m_flag && !m_colourCode.isEmpty()) {
        log(u"Step 3.4 : BLC is only allowed without Color."_s);
        // The seventh entry is included, so the code is found when it comes in through the
        // colour's coating too.
        for (const QString &entry : m_entries) {
            if (entry == u"290120"_s)
                finding(T(u"INPUT_ERR12"_s) + u' ' + T(u"INPUT_ERR16"_s) + u' ' + T(u"INPUT_ERR09"_s) + u' '
                    + name(u"290120"_s) + u' ' + T(u"INPUT_ERR15"_s));
        }
    }
}

// Steps 3.1.1 to 3.1.6 for the entry at j; true when one of them found something.
bool OrderCheck::checkEntry(int j)
{
    const QString e = m_entries[j];
    const QString err09 = T(u"INPUT_ERR09"_s);
    const QString err15 = T(u"INPUT_ERR15"_s);
    // Steps 3.1.2 to 3.1.6 run only while this is false, so an entry that is not allowed at all
    // gets no further findings about its partners.
    bool flag = false;

    log(u"Step 3.1.1 : Option is generally allowed ?"_s);
    if (!option(e).found) {
        // Names the option by its code, as the catalogue has no name for it.
        finding(err09 + u' ' + e + u' ' + T(u"INPUT_ERR11"_s));
        flag = true;
    } else {
        bool allowed = false;
        // Allowed means a rule for the option alone, without partner or colour, that is
        // deliverable or mandatory. A rule that holds only with a partner does not suffice.
        for (const CombinationRow &row : std::as_const(m_combinations)) {
            if (same(row.option1, e) && (row.availability == 1 || row.availability == 2) && row.singleOption()
                && same(row.colour, kNoColour))
                allowed = true;
        }
        if (!allowed) {
            finding(err09 + u' ' + name(e) + u' ' + T(u"INPUT_ERR13"_s));
            flag = true;
        }
    }

    // the first mandatory pair with the entry on either side needs its partner
    if (!flag) {
        log(u"Step 3.1.2 : ordered Option is included into mandatory combination of two options ? (Direction 1)"_s);
        for (const CombinationRow &row : std::as_const(m_combinations)) {
            // The conditions also make sure that both options are present before they are
            // dereferenced below; a row with NULL in one of them is passed over.
            if (!(same(row.option1, e) && row.availability == 2 && other(row.option2, kNoOption)
                    && same(row.option3, kNoOption) && same(row.colour, kNoColour)))
                continue;
            if (!isOtherEntry(*row.option2, j)) {
                finding(err09 + u' ' + name(*row.option1) + u' ' + T(u"INPUT_ERR14"_s) + u' ' + name(*row.option2)
                    + u' ' + err15);
                flag = true;
            }
            break;
        }
    }
    if (!flag) {
        log(u"Step 3.1.3 : ordered Option is included into mandatory combination of two options ? (Direction 2)"_s);
        // The same rule read from its second slot. A pair is stored in one direction, so without
        // this pass ordering only the second option would go unnoticed.
        for (const CombinationRow &row : std::as_const(m_combinations)) {
            if (!(same(row.option2, e) && row.availability == 2 && other(row.option1, kNoOption)
                    && same(row.option3, kNoOption) && same(row.colour, kNoColour)))
                continue;
            if (!isOtherEntry(*row.option1, j)) {
                finding(err09 + u' ' + name(*row.option2) + u' ' + T(u"INPUT_ERR14"_s) + u' ' + name(*row.option1)
                    + u' ' + err15);
                flag = true;
            }
            break;
        }
    }
    if (!flag) {
        log(u"Step 3.1.4 : ordered Option is included into mandatory combination with color ?"_s);
        for (const CombinationRow &row : std::as_const(m_combinations)) {
            if (!(same(row.option1, e) && row.availability == 2 && row.singleOption() && other(row.colour, kNoColour)))
                continue;
            // Without an ordered colour the code is empty and differs from the rule's, so a
            // missing colour is reported like a wrong one.
            if (*row.colour != m_colourCode) {
                finding(err09 + u' ' + name(*row.option1) + u' ' + T(u"INPUT_ERR14"_s) + u' ' + T(u"INPUT_ERR12"_s)
                    + u' ' + colourName(*row.colour) + u' ' + err15);
                flag = true;
            }
            break;
        }
    }
    if (!flag) {
        log(u"Step 3.1.5 : ordered Option has an exclusion with other option ?"_s);
        for (int k = 0; k < 7; ++k) {
            const QString o = m_entries[k];
            if (k == j || o.isEmpty())
                continue;
            for (const CombinationRow &row : std::as_const(m_combinations)) {
                // Matches the pair in one direction only. A pair stored the other way round is
                // found when the other option has its turn as e.
                if (same(row.option1, e) && row.availability == 0 && same(row.option2, o)
                    && same(row.option3, kNoOption) && same(row.colour, kNoColour)) {
                    finding(err09 + u' ' + name(*row.option1) + u' ' + T(u"INPUT_ERR16"_s) + u' ' + name(*row.option2)
                        + u' ' + err15);
                    flag = true;
                    // Leaves the rows of this pair only; the outer loop goes on, so each further
                    // excluded option gets its own finding.
                    break;
                }
            }
        }
        // Tested even if an excluded option was found just before, so both findings can appear
        // together.
        if (!m_colourCode.isEmpty()) {
            for (const CombinationRow &row : std::as_const(m_combinations)) {
                if (same(row.option1, e) && row.availability == 0 && row.singleOption()
                    && same(row.colour, m_colourCode)) {
                    finding(err09 + u' ' + name(e) + u' ' + T(u"INPUT_ERR16"_s) + u' ' + T(u"INPUT_ERR12"_s) + u' '
                        + colourName(m_colourCode) + u' ' + err15);
                    flag = true;
                    break;
                }
            }
        }
    }
    // Options without a group name are not compared; otherwise all of them would count as one
    // group.
    if (!flag && !option(e).group.isEmpty()) {
        log(u"Step 3.1.6 : Check ordered Option group name with other options group names (multiple options of "
            u"same group)"_s);
        // A copy, because option(o) in the loop may insert into the cache and move the row this
        // text belongs to.
        const QString group = option(e).group;
        for (int k = 0; k < 7; ++k) {
            const QString o = m_entries[k];
            if (k == j || o.isEmpty() || option(o).group != group)
                continue;
            finding(err09 + u' ' + name(e) + u' ' + T(u"INPUT_ERR16"_s) + u' ' + name(o) + u' ' + err15);
            flag = true;
        }
    }
    return flag;
}

// Lists the options that are mandatory by themselves, marks those covered by the order and reports
// the rest. If the lens has two mandatory options of kind UV and one is ordered, both are marked
// and neither is reported; if neither is ordered, both are.
void OrderCheck::checkMandatoryOptions()
{
    log(u"Step 3.3 : Options \"Shoot-Out\" : Check if all mandatory options have been selected."_s);
    struct TOptArray
    {
        QString OptCode1;
        QString OptBez;
        QString OptGroup;
        bool Taken = false;
    };
    // The kind is copied into each record, so the comparisons below need no further look-up.
    QList<TOptArray> records; // as many as the lens has
    for (const CombinationRow &row : std::as_const(m_combinations)) {
        if (row.availability == 2 && other(row.option1, kNoOption) && row.singleOption() && same(row.colour, kNoColour))
            records.append({ *row.option1, name(*row.option1), option(*row.option1).kind, false });
    }
    for (const TOptArray &record : std::as_const(records)) {
        for (const QString &entry : m_entries) {
            if (entry.isEmpty() || record.OptCode1 != entry)
                continue;
            // any option of the kind stands for all of that kind
            for (TOptArray &same : records) {
                if (same.OptGroup == record.OptGroup)
                    same.Taken = true;
            }
        }
    }
    for (const TOptArray &record : std::as_const(records)) {
        if (record.Taken)
            continue;
        // A missing colour has a message of its own; the other kinds share one.
        finding(T(record.OptGroup == u"COLOR"_s ? u"INPUT_ERR42"_s : u"INPUT_ERR17"_s) + u' ' + record.OptBez + u' '
            + u" ("_s + record.OptGroup + u')');
    }
}

void OrderCheck::checkColour()
{
    log(u"Step 4 : Check Colors via OPTIONSCOLOR..."_s);
    if (m_colourCode.isEmpty())
        return;
    // the material name is one of four fixed column names
    QVariantList values { m_colourCode };
    // The name is put into the text because a column cannot be bound as a value. On MySQL, BINARY
    // makes the join compare the codes exactly, where the usual collations ignore case.
    QString sql = u"SELECT OC.CODEFARBE FROM OPTIONSCOLOR OC JOIN OPTIONS O ON "_s
        + (db().engine() == DbEngine::MySQL ? u"BINARY O.CODESCHICHT"_s : u"O.CODESCHICHT"_s)
        + u" = OC.CODESCHICHT WHERE O."_s + m_material + u" = 1 AND "_s + SameText(db(), u"OC.CODEFARBE"_s);
    // The set column is qualified, as the statement joins two tables.
    sql += setCondition(values, u"OC."_s);
    if (!db().execKept(sql, values, hasRow))
        finding(T(u"INPUT_ERR12"_s) + u' ' + m_line.colour + u' ' + T(u"INPUT_ERR18"_s));
}

// Checks only those values the lens asks for, against limits kept in a second table. Values out of
// range are gathered into one finding instead of one each.
void OrderCheck::checkIndividualValues()
{
    log(u"Step 7 : Check Individual data via ORDEROPTIONS..."_s);
    // The switches are tested first, so the catalogue is asked only when the check is wanted.
    if (!m_line.checkIndividualValues || !Init::UseOrderOptionsTable || !HasOrderOptions(db(), m_code6))
        return;
    // the fields the lens asks for, and their first range row
    QSet<int> asked;
    db().execKept(u"SELECT FELDTYP FROM ORDEROPTIONS WHERE PRODUKTTYP = ? AND "_s + SameText(db(), u"CODEGRUNDGLAS"_s),
        { 0, m_line.lensCode }, [&asked](QSqlQuery &options) {
            while (options.next())
                asked.insert(FieldAsIntAt(options, 0));
        });
    QHash<int, std::pair<double, double>> limits;
    db().execKept(u"SELECT FELDTYP, MIN, MAX FROM ORDEROPTIONSRANGE WHERE PRODUKTTYP = ? AND "_s
            + SameText(db(), u"CODEGRUNDGLAS"_s) + DeliveryOrder(db(), u"ORDEROPTIONSRANGE"_s),
        { 0, m_line.lensCode }, [&limits](QSqlQuery &ranges) {
            while (ranges.next()) {
                const int field = FieldAsInt(ranges, u"FELDTYP"_s);
                // The first row of a field in delivery order wins. The limits are stored in
                // hundredths: 1200 becomes 12.0.
                if (!limits.contains(field))
                    limits.insert(
                        field, { FieldAsFloat(ranges, u"MIN"_s) / 100, FieldAsFloat(ranges, u"MAX"_s) / 100 });
            }
        });
    const struct
    {
        double value;
        int field;
        const char16_t *label;
    } values[] = {
        { m_line.vertexDistance, 10, u"INPUT_LBL020" },
        { m_line.pupilDistance, 22, u"INPUT_LBL039" },
        { m_line.pantoscopicTilt, 31, u"INPUT_LBL078" },
        { m_line.wrapAngle, 40, u"INPUT_LBL079" },
        { m_line.inset, 65, u"INPUT_LBL129" },
        { m_line.progressionLength, 110, u"INPUT_LBL081" },
        { m_line.objectDistance, 212, u"INPUT_LBL083" },
    };
    QString outOfRange;
    for (const auto &item : values) {
        // -99 and -1 stand for a value not given; such a field is skipped, as is one the lens does
        // not ask for.
        if (item.value == -99 || item.value == -1 || !asked.contains(item.field))
            continue;
        // A field that is asked for but has no range row gets 0 to 0, so any other value is
        // reported.
        const auto [min, max] = limits.value(item.field, { 0.0, 0.0 });
        // The labels are those of the input form; their colon is removed so that they can stand in
        // a list.
        if (item.value < min || item.value > max)
            outOfRange = AppendMessage(outOfRange, u","_s) + T(QString::fromUtf16(item.label)).remove(u':');
    }
    if (!outOfRange.isEmpty())
        finding(T(u"INPUT_ERR37"_s) + kCrLf + outOfRange);
}

void OrderCheck::checkBaseCurve()
{
    log(u"Step 9 : Validate Basecurve (general usage) via COMBINATION..."_s);
    if (StrToFloatSafe(m_line.baseCurve) != 0) {
        // If the catalogue has no option for a changed base curve at all, the lens need not be
        // looked at.
        if (!db().execKept(u"SELECT CODESCHICHT FROM OPTIONS WHERE BASENAENDERUNG = ?"_s, { 1 }, hasRow)) {
            finding(T(u"INPUT_ERR39"_s));
        } else {
            // The two kinds of data state the rule in opposite ways. QXD data lists what can be
            // delivered, so a row above 0 has to exist. In other data a row with 0 or NULL
            // excludes the change.
            const bool qxd = m_kind == u"QXD"_s;
            QVariantList values { m_code6, 1 };
            QString sql = u"SELECT C.CODESCH1 FROM COMBINATION C JOIN OPTIONS O ON "_s
                + (db().engine() == DbEngine::MySQL ? u"BINARY C.CODESCH1"_s : u"C.CODESCH1"_s)
                + u" = O.CODESCHICHT WHERE "_s + SameText(db(), u"C.CODEGRUNDGLAS"_s)
                + (qxd ? u" AND C.LIEFERBARKEIT > 0"_s : u" AND COALESCE(C.LIEFERBARKEIT, 0) = 0"_s)
                + u" AND O.BASENAENDERUNG = ?"_s;
            sql += setCondition(values, u"O."_s);
            const bool found = db().execKept(sql, values, hasRow);
            // A finding arises for QXD data without a row and for other data with one.
            if (found != qxd)
                finding(T(u"INPUT_ERR39"_s));
        }
    }

    log(u"Step 9.1 : Validate Basecurve value (Usage for Sport Lenses)..."_s);
    const int curve = StrToIntSafe(m_line.baseCurve);
    // Applies even when no base curve was entered, as it stands outside the test above: anything
    // but 6 or 8 is reported.
    if (m_kind == u"QXD"_s && m_sport && curve != 6 && curve != 8)
        finding(T(u"INPUT_LBL131"_s));

    log(u"Step 9.2 : Validate Thickness Optimization (Usage for Sport Lenses)..."_s);
    if (m_sport && !m_line.thicknessOptimisation)
        finding(T(u"INPUT_CHB_05"_s));
}

void OrderCheck::checkMounting()
{
    // One of the two values being 0 is enough.
    const bool missing = m_line.framePupilDistance == 0 || m_line.fittingHeight == 0;
    log(u"Step 10 : PD and Height for Complete Frame (Usage)..."_s);
    // With a complete frame both values are needed whatever options are ordered; without one, the
    // look-up below decides.
    if (!m_setId.isEmpty() && missing)
        finding(T(u"INPUT_MSG32"_s));

    log(u"Step 11 : PD and Height for Mounting (Usage)..."_s);
    if (!missing)
        return;
    QVariantList values;
    QStringList alternatives;
    // Adds one comparison and one value per option, so that placeholders and values stay in step.
    // The value 2 is appended afterwards because its placeholder closes the statement.
    for (const QString &code : m_line.options) {
        alternatives.append(SameText(db(), u"CODESCHICHT"_s));
        values.append(code);
    }
    values.append(2);
    if (db().execKept(
            u"SELECT CODESCHICHT FROM OPTIONS WHERE ("_s + alternatives.join(u" OR "_s) + u") AND ENDRANDUNG = ?"_s,
            values, hasRow))
        finding(T(u"INPUT_MSG32"_s));
}

} // namespace

// Prepares a list for its next item: "65" with ", " gives "65, ", while a list without visible
// characters gives an empty text. The first item thus gets no separator in front, and a list of
// blanks is dropped.
QString AppendMessage(const QString &list, const QString &separator)
{
    for (const QChar ch : list) {
        if (ch.unicode() > 0x20)
            return list + separator;
    }
    return {};
}

// The object lives for this call only, which is why it can hold the line by reference.
OrderCheckResult CheckOrder(const OrderLineInput &line, OrderCheckCatalogues catalogues)
{
    return OrderCheck(line, catalogues).run();
}
