/*
 * Describes the individual-parameter sheets as data: which fields each numbered sheet has, the
 * range text that goes with them and the parameter item each field stands for. The sheet table is
 * built on first use and does not change afterwards, so pointers into it stay valid. Control names
 * are not stored but put together from family, side and sheet number when asked for. Sheet 99 has
 * no entry in that table; its rows come from a list of their own.
 */
#include "IndividualTabInventory.h"

#include <QHash>
#include <QStringBuilder>

using namespace Qt::StringLiterals;

namespace {

const QHash<QString, QString> &items()
{
    // The item texts have to match the keys IndividualTabAccess looks up, PL for the family H
    // included; with a misspelt item, a field that is there would read as 0.
    static const QHash<QString, QString> table = {
        {u"Ferne"_s, u"PPFERNE"_s}, {u"Mitte"_s, u"PPMITTE"_s}, {u"Naehe"_s, u"PPNAEHE"_s},
        {u"HSA"_s, u"HSA"_s},       {u"Inklination"_s, u"INKL"_s}, {u"Wrap"_s, u"WRAP"_s},
        {u"PD"_s, u"PD"_s},         {u"H"_s, u"PL"_s},          {u"GravAng"_s, u"GRAVANG"_s},
    };
    return table;
}

// Label stems of the numbered sheets; sheet 1 writes its own (LBInkl_R, LBH_R).
QString labelStem(const QString &family, int sheet)
{
    if (sheet == 1)
        return family == u"Inklination" ? u"Inkl"_s : family;
    if (family == u"Inklination")
        return u"Inkl"_s;
    if (family == u"H")
        return u"ProgLen"_s;
    if (family == u"Mitte")
        return u"Inset"_s;
    return family;
}

// "LB" and the label stem of a family, on sheet 1 and on the others: the
// labels of every sheet's fields are named when the form is made.
QString labelPrefix(const QString &family, int sheet)
{
    static const QHash<QString, std::pair<QString, QString>> prefixes = [] {
        QHash<QString, std::pair<QString, QString>> table;
        // Sheet 2 stands for every sheet but 1, which holds as long as labelStem() singles out no
        // other number.
        for (auto it = items().cbegin(); it != items().cend(); ++it)
            table.insert(it.key(), {u"LB"_s + labelStem(it.key(), 1), u"LB"_s + labelStem(it.key(), 2)});
        return table;
    }();
    const auto it = prefixes.constFind(family);
    if (it == prefixes.constEnd())
        return u"LB"_s + labelStem(family, sheet);
    return sheet == 1 ? it->first : it->second;
}

IndividualField field(const QString &family, const QString &range, const QString &checkBox = {})
{
    IndividualField f;
    f.family = family;
    f.rangeText = range;
    f.item = items().value(family);
    f.designText = u"0.0"_s;
    f.checkBoxStem = checkBox;
    return f;
}

// These are texts only. The limits tested when a field is left are the numbers in FieldRule, so a
// changed range needs both.
const QString kHsa8_20 = u"(8mm - 20 mm)"_s;
const QString kPd20_40 = u"(20mm - 40mm)"_s;
const QString kInkl0_15 = u"(0°  -  +15°)"_s;
const QString kWrap0_28 = u"(0° - 28°)"_s;
const QString kHsa7_30 = u"(7mm - 30 mm)"_s;
const QString kPd15_40 = u"(15mm - 40mm)"_s;
const QString kInkl0_25 = u"(0°  -  +25°)"_s;
const QString kWrap0_45 = u"(0° - 45°)"_s;
const QString kNear200_480 = u"(200mm - 480mm)"_s;
const QString kGrav = u"(20°, 25°, 30°)"_s;

// Sheets 11, 24 and 29 share this set and differ in the height text alone. The box stems make
// Naehe and Mitte read -1 while their box is unticked.
QList<IndividualField> withObjectAndInset(const QString &height)
{
    return {field(u"HSA"_s, kHsa8_20),     field(u"PD"_s, kPd20_40),
            field(u"Inklination"_s, kInkl0_15), field(u"H"_s, height),
            field(u"Wrap"_s, kWrap0_28),   field(u"Naehe"_s, kNear200_480, u"CBObj"_s),
            field(u"Mitte"_s, u"(0mm - 5mm)"_s, u"CBInset"_s)};
}

QList<IndividualField> twelve(const QString &height)
{
    return {field(u"HSA"_s, kHsa8_20), field(u"PD"_s, kPd20_40), field(u"Inklination"_s, kInkl0_15),
            field(u"H"_s, height),     field(u"Wrap"_s, kWrap0_28), field(u"Naehe"_s, kNear200_480)};
}

// There is no H field here, so PL reads 0 on sheets 15, 16, 23 and 26.
QList<IndividualField> fifteen(const QString &near)
{
    return {field(u"HSA"_s, u"(8mm - 20mm)"_s), field(u"PD"_s, kPd20_40), field(u"Inklination"_s, u"(0°  -  15°)"_s),
            field(u"Wrap"_s, kWrap0_28), field(u"Naehe"_s, near)};
}

QList<IndividualSheet> buildSheets()
{
    QList<IndividualSheet> sheets;
    auto add = [&](int number, QList<IndividualField> fields, bool orvex = true) {
        sheets.append({number, std::move(fields), orvex});
    };
    QList<IndividualField> first = {field(u"Ferne"_s, {}), field(u"Mitte"_s, {}),       field(u"Naehe"_s, {}),
                                    field(u"PD"_s, {}),    field(u"H"_s, {}),           field(u"HSA"_s, {}),
                                    field(u"Inklination"_s, {})};
    // The indexes follow the order of the list above: 5 is HSA, 6 is Inklination. A field inserted
    // before them would move these design texts to another field.
    first[5].designText = u"13"_s;
    first[6].designText = u"7"_s;
    add(1, first);
    add(2, {field(u"HSA"_s, u"(14mm)"_s), field(u"PD"_s, u"(32mm)"_s), field(u"Inklination"_s, u"(8°)"_s),
            field(u"Wrap"_s, u"(5°)"_s), field(u"Naehe"_s, u"(380mm)"_s)});
    add(3, {field(u"HSA"_s, kHsa8_20), field(u"PD"_s, kPd20_40), field(u"Inklination"_s, kInkl0_15),
            field(u"H"_s, u"(13mm - 20mm)"_s), field(u"Wrap"_s, kWrap0_28), field(u"Naehe"_s, u"(380mm)"_s)});
    add(4, {field(u"PD"_s, kPd15_40)});
    add(5, {field(u"HSA"_s, kHsa7_30), field(u"PD"_s, kPd15_40), field(u"Inklination"_s, kInkl0_25),
            field(u"H"_s, u"(14mm - 20mm)"_s), field(u"Wrap"_s, kWrap0_45), field(u"Naehe"_s, kNear200_480)});
    add(6, {field(u"HSA"_s, kHsa8_20), field(u"PD"_s, kPd20_40), field(u"Inklination"_s, kInkl0_15),
            field(u"Wrap"_s, kWrap0_28)});
    add(7, {field(u"GravAng"_s, kGrav)});
    add(8, {field(u"HSA"_s, kHsa7_30), field(u"PD"_s, kPd15_40), field(u"Inklination"_s, kInkl0_25),
            field(u"Wrap"_s, kWrap0_45), field(u"GravAng"_s, kGrav)});
    add(10, {field(u"HSA"_s, kHsa7_30), field(u"PD"_s, kPd15_40), field(u"Inklination"_s, kInkl0_25),
             field(u"Wrap"_s, kWrap0_45)});
    add(11, withObjectAndInset(u"(13mm - 20mm)"_s));
    add(12, twelve(u"(13mm - 20mm)"_s));
    QList<IndividualField> thirteen = twelve(u"(12mm - 20mm)"_s);
    // Sheet 13 has the inset without a box, so its text is read as it stands, with no -1 for an
    // unticked box.
    thirteen.append(field(u"Mitte"_s, u"(0mm - 5mm)"_s));
    add(13, thirteen);
    add(14, {field(u"HSA"_s, u"(14mm)"_s), field(u"PD"_s, kPd20_40), field(u"Inklination"_s, u"(8°)"_s),
             field(u"Wrap"_s, u"(5°)"_s), field(u"Naehe"_s, kNear200_480)});
    add(15, fifteen(u"(380mm)"_s));
    add(16, fifteen(kNear200_480));
    add(17, {field(u"HSA"_s, u"(14mm)"_s), field(u"PD"_s, kPd20_40), field(u"Inklination"_s, u"(8°)"_s),
             field(u"Wrap"_s, u"(5°)"_s), field(u"Naehe"_s, u"(380mm)"_s)});
    add(19, {field(u"PD"_s, kPd20_40), field(u"H"_s, u"(12mm - 20mm)"_s),
             field(u"Naehe"_s, kNear200_480, u"CBObj"_s), field(u"Mitte"_s, u"(0mm - 5mm)"_s, u"CBInset"_s)});
    add(20, {field(u"PD"_s, kPd20_40)});
    add(21, {field(u"PD"_s, kPd20_40), field(u"Naehe"_s, u"(380mm - 900mm)"_s)});
    add(23, fifteen(u"(380mm - 900mm)"_s));
    add(24, withObjectAndInset(u"(12mm - 20mm)"_s));
    // Sheets 25 and 27 are entered without fields, and the reads in IndividualTabAccess leave both
    // out.
    add(25, {}, false);
    add(26, fifteen(u"(380mm - 900mm)"_s));
    add(27, {}, false);
    add(29, withObjectAndInset(u"(13mm - 18mm)"_s));
    return sheets;
}

} // namespace

QString IndividualField::fieldName(Side side, int sheet) const
{
    // The controls of sheet 1 carry no number in their names, which is passed on as 0.
    return ControlName(side, family, sheet == 1 ? 0 : sheet);
}

QString IndividualField::labelName(Side side, int sheet) const
{
    // A field with a box has no label name; callers get an empty text and have to expect it.
    if (!checkBoxStem.isEmpty())
        return {};
    return SuffixName(side, labelPrefix(family, sheet), sheet == 1 ? 0 : sheet);
}

QString IndividualField::checkBoxName(Side side, int sheet) const
{
    return checkBoxStem.isEmpty() ? QString() : SuffixName(side, checkBoxStem, sheet);
}

namespace IndividualTabs {

const QList<int> &SheetNumbers()
{
    // Includes 99, which Sheets() lacks, so Sheet(99) gives nullptr. SheetOfType() also reads this
    // list, and relies on 18 and 22 being absent from it.
    static const QList<int> numbers = {1,  2,  3,  4,  5,  6,  7,  8,  10, 11, 12, 13, 14,
                                       15, 16, 17, 19, 20, 21, 23, 24, 25, 26, 27, 29, 99};
    return numbers;
}

const QList<IndividualSheet> &Sheets()
{
    static const QList<IndividualSheet> sheets = buildSheets();
    return sheets;
}

const IndividualSheet *Sheet(int number)
{
    for (const IndividualSheet &sheet : Sheets()) {
        if (sheet.number == number)
            return &sheet;
    }
    return nullptr;
}

const QList<Row99> &Rows99()
{
    // Each row has its key, its field type and a record whose item 5 is the step: 10 gives HSA one
    // decimal, 1 gives PD two, 100 gives PL none. The types are the ones IndivEditExit() switches
    // on.
    static const QList<Row99> rows = {
        {u"HSA"_s, 10, u";;;;;10"_s}, {u"PD"_s, 22, u";;;;;1"_s},   {u"VNW"_s, 31, u";;;;;10"_s},
        {u"PL"_s, 110, u";;;;;100"_s}, {u"FSW"_s, 40, u";;;;;100"_s}, {u"OBJ"_s, 212, u";;;;;10"_s},
        {u"INS"_s, 65, u";;;;;1"_s},
    };
    return rows;
}

int SheetOfType(int indivTyp)
{
    // Types 9 and 28 use the sheets of 10 and 11. Types 18 and 22 have no sheet and give 0, as
    // does any number outside 1 to 29 other than 99.
    if (indivTyp == 9)
        return 10;
    if (indivTyp == 28)
        return 11;
    if (indivTyp == 99 || (indivTyp >= 1 && indivTyp <= 29 && SheetNumbers().contains(indivTyp)))
        return indivTyp;
    return 0;
}

QString PageControlName(Side side)
{
    return side == Side::R ? u"IndPC_R"_s : u"IndPC_L"_s;
}

QString OrvexButtonName(Side side, int sheet)
{
    if (sheet == 99)
        return Row99Name(side, u"BT"_s, u"ORVEX"_s);
    // Gives BTRORVEX_19 for the right eye on sheet 19. The name is built without asking whether
    // the sheet was entered with orvex set, which 25 and 27 were not.
    return u"BT"_s % sideLetter(side) % u"ORVEX_"_s % QString::number(sheet);
}

} // namespace IndividualTabs
