/*
 * Checks how the individual tabs of the order entry are read, written, filled and left by the
 * operator, against tables of expected texts and numbers. The first tests show chosen sheets, put
 * known texts into their fields and read them back through GetIGDataItem, or write a PD through
 * SetIGDataItem. The later ones start from FreeSheet, where a lens with order options has
 * configured the rows of sheet 99, and then load an order row or send Exit and Click events.
 * Control and data meet in the ControlStore: handlers find the box, edit, panel and record of a
 * row there by name, and the assertions read the same controls. Cases that change state build a
 * new harness, because ticks and copies reach the other side and would leak into the next case.
 */
#include "ControlNames.h"
#include "IndividualTabAccess.h"
#include "IndividualTabInventory.h"
#include "LensChoice.h"
#include "OrderEntryHarness.h"

#include <gtest/gtest.h>

#include <map>

using namespace Qt::StringLiterals;

namespace {

// The position in this list is also the column in every row of expectedTable, so a new item needs
// a new cell in each of those rows, and a reordering has to be made in both places.
const QStringList kItems = {u"PPFERNE"_s, u"PPMITTE"_s, u"PPNAEHE"_s, u"HSA"_s,   u"INKL"_s,
                            u"WRAP"_s,    u"PD"_s,      u"PL"_s,      u"GRAVANG"_s};

// What each item reads on a sheet, in the order of kItems: a field family,
// "-" for a field the sheet lacks (0), a family with "*" for a field behind
// its check box (-1 while unticked), "n/a" where nothing is available.
const std::map<int, QStringList> &expectedTable()
{
    // Built once, on first use. Sheets 9, 18, 22 and 28 have no entry, and sheet 99 is tested
    // separately because its rows depend on box and panel instead of on a fixed family.
    static const std::map<int, QStringList> table = [] {
        const QString d = u"-"_s;
        // Nine cells, one for each entry of kItems; a visible sheet with this row still answers
        // -99, which differs from the 0 of a sheet that merely lacks a field.
        const QStringList none(9, u"n/a"_s);
        // The eighth cell shows that the item PL is read from the field family H, for example RH3
        // on the right side of sheet 3.
        const QStringList three = {d, d, u"Naehe"_s, u"HSA"_s, u"Inklination"_s, u"Wrap"_s, u"PD"_s, u"H"_s, d};
        const QStringList pdOnly = {d, d, d, d, d, d, u"PD"_s, d, d};
        const QStringList six = {d, d, d, u"HSA"_s, u"Inklination"_s, u"Wrap"_s, u"PD"_s, d, d};
        // On these sheets only the intermediate and near points hang on a box; the remaining
        // families are read whatever the boxes show.
        const QStringList eleven = {d,         u"Mitte*"_s, u"Naehe*"_s, u"HSA"_s, u"Inklination"_s,
                                    u"Wrap"_s, u"PD"_s,     u"H"_s,      d};
        // Differs from the row named three only in the PL cell: without an H field the item reads
        // 0.
        const QStringList fourteen = {d, d, u"Naehe"_s, u"HSA"_s, u"Inklination"_s, u"Wrap"_s, u"PD"_s, d, d};
        std::map<int, QStringList> t;
        t[1] = {u"Ferne"_s, u"Mitte"_s, u"Naehe"_s, u"HSA"_s, u"Inklination"_s, d, u"PD"_s, u"H"_s, d};
        t[2] = {d, d, u"Naehe"_s, u"HSA"_s, u"Inklination"_s, u"Wrap"_s, u"PD"_s, d, d};
        t[3] = t[5] = three;
        t[4] = t[20] = pdOnly;
        t[6] = t[10] = six;
        // Sheet 7 has nothing but the engraving angle, so even PD reads 0 here and not -99.
        t[7] = {d, d, d, d, d, d, d, d, u"GravAng"_s};
        t[8] = {d, d, d, u"HSA"_s, u"Inklination"_s, u"Wrap"_s, u"PD"_s, d, u"GravAng"_s};
        t[11] = t[24] = t[29] = eleven;
        t[12] = three;
        t[13] = {d, u"Mitte"_s, u"Naehe"_s, u"HSA"_s, u"Inklination"_s, u"Wrap"_s, u"PD"_s, u"H"_s, d};
        t[14] = t[15] = t[16] = t[17] = t[23] = t[26] = fourteen;
        t[19] = {d, u"Mitte*"_s, u"Naehe*"_s, d, d, d, u"PD"_s, u"H"_s, d};
        t[21] = {d, d, u"Naehe"_s, d, d, d, u"PD"_s, d, d};
        t[25] = t[27] = none;
        return t;
    }();
    return table;
}

// Field texts by family; the left side's are one more, so that a side mix-up
// shows. Mitte is written with a comma: the fields are read locale-free.
QString familyText(Side side, const QString &family)
{
    // No two values coincide, not even after the left side's one is added, so a result identifies
    // both the family and the side. The fractions are exact in binary, which keeps the sums exact
    // too.
    static const std::map<QString, double> values = {
        {u"Ferne"_s, 1.5}, {u"Mitte"_s, 2.25}, {u"Naehe"_s, 400}, {u"HSA"_s, 12.5}, {u"Inklination"_s, 7.5},
        {u"Wrap"_s, 4.5},  {u"PD"_s, 31.25},  {u"H"_s, 18.5},    {u"GravAng"_s, 25},
    };
    // The default format of QString::number has six significant digits, enough for each of these
    // values: PD gives "31.25" on the right and "32.25" on the left.
    QString text = QString::number(values.at(family) + (side == Side::L ? 1 : 0));
    return family == u"Mitte" ? text.replace(u'.', u',') : text;
}

// Derived from the text and not from the table, so the expected number is exactly what the field
// shows: Mitte on the left is "3,25", becomes "3.25" and is compared as 3.25.
double familyValue(Side side, const QString &family)
{
    return familyText(side, family).replace(u',', u'.').toDouble();
}

// A family gets the same text on every sheet. The results therefore tell sides and families apart,
// while the choice of sheet has to show through a family that one of the sheets lacks.
void fillEverySheet(ControlStore &c)
{
    for (Side side : {Side::R, Side::L}) {
        for (const IndividualSheet &sheet : IndividualTabs::Sheets()) {
            for (const IndividualField &field : sheet.fields)
                c.setText(field.fieldName(side, sheet.number), familyText(side, field.family));
        }
    }
}

// Only these sheets of the side visible, the other side's page control hidden.
void showOnly(ControlStore &c, Side side, const QList<int> &sheets)
{
    // Each sheet and both page controls are set explicitly, hidden ones included, so a further
    // call on the same harness replaces the earlier selection instead of adding to it.
    for (Side s : {Side::R, Side::L}) {
        c.setVisible(IndividualTabs::PageControlName(s), s == side);
        for (int number : IndividualTabs::SheetNumbers())
            c.setVisible(SheetName(s, number), s == side && sheets.contains(number));
    }
}

// Both boxes of a sheet as given. Their click handlers would keep the two
// exclusive on some sheets and the sides alike; reading the items must not
// depend on that, so they are taken off here.
// The object-distance box (near point) and the inset box (intermediate point).
void setBoxes(ControlStore &c, Side side, int sheet, bool objectDistance, bool inset)
{
    // The handler has to go before the box is set, since setChecked runs it. On sheet 11, for
    // instance, ticking the inset box would untick the object-distance box, and the state with
    // both ticked could not be reached. The handler stays off for the rest of this harness's life.
    for (const auto &[stem, ticked] : {std::pair{u"CBObj"_s, objectDistance}, std::pair{u"CBInset"_s, inset}}) {
        const QString box = SuffixName(side, stem, sheet);
        c.on(ControlStore::Event::Click, box, QString());
        c.setChecked(box, ticked);
    }
}

QString sideText(Side side)
{
    return QString(sideLetter(side));
}

// Three numbers have to stay distinct: 0 for a field the sheet lacks, -1 for a field whose box is
// unticked, and -99 where nothing is available. The four box states are run on sheets without
// boxes as well, where the expected values simply repeat.
TEST(GetIGDataItem, EveryItemOnEveryNumberedSheetOfBothSides)
{
    OrderEntryHarness h;
    ControlStore &c = h.c();
    IndividualTabAccess &tabs = h.entry->individualTabs();
    fillEverySheet(c);
    for (const auto &[sheet, expected] : expectedTable()) {
        for (Side side : {Side::R, Side::L}) {
            // both boxes, neither, and each one alone
            for (const auto &[objectDistance, inset] : {std::pair{true, true}, std::pair{false, false},
                                                       std::pair{true, false}, std::pair{false, true}}) {
                SCOPED_TRACE("sheet " + std::to_string(sheet) + (side == Side::R ? " right" : " left")
                             + (objectDistance ? " object distance ticked" : " object distance unticked")
                             + (inset ? ", inset ticked" : ", inset unticked"));
                showOnly(c, side, {sheet});
                // The four sheets with starred cells in the table; the others have no such boxes
                // to set.
                if (sheet == 11 || sheet == 19 || sheet == 24 || sheet == 29)
                    setBoxes(c, side, sheet, objectDistance, inset);
                for (int i = 0; i < kItems.size(); ++i) {
                    QString cell = expected[i];
                    // The starting value stands for "n/a", the one kind of cell that none of the
                    // branches below handles.
                    double want = -99;
                    if (cell == u"-") {
                        want = 0;
                    } else if (cell.endsWith(u'*')) {
                        // The star has to be cut off before the name can be compared or looked up.
                        // On the left of sheet 11 "Naehe*" becomes "Naehe" and follows the
                        // object-distance box: 401 when ticked, -1 when not. The other starred
                        // family, Mitte, follows the inset box.
                        cell.chop(1);
                        const bool ticked = cell == u"Naehe" ? objectDistance : inset;
                        want = ticked ? familyValue(side, cell) : -1;
                    } else if (cell != u"n/a") {
                        want = familyValue(side, cell);
                    }
                    EXPECT_DOUBLE_EQ(tabs.GetIGDataItem(sideText(side), kItems[i]), want) << kItems[i].toStdString();
                    EXPECT_EQ(tabs.GetIGDataItem(sideText(otherSide(side)), kItems[i]), -99)
                        << "the other side's page control is hidden";
                }
                // Item names must match exactly: other case, a trailing blank, the empty text and
                // the written-out family name are all unknown items and give -99, even though the
                // side is visible.
                for (const QString &bad : {u"pd"_s, u"Hsa"_s, u"INKLINATION"_s, u""_s, u"PD "_s})
                    EXPECT_EQ(tabs.GetIGDataItem(sideText(side), bad), -99) << bad.toStdString();
                // The side is just as strict. Only the single capital letter is accepted, so "RL"
                // does not fall back to its first letter.
                for (const QString &badSide : {u"r"_s, u"X"_s, u""_s, u"RL"_s})
                    EXPECT_EQ(tabs.GetIGDataItem(badSide, u"PD"_s), -99) << badSide.toStdString();
            }
        }
    }
}

// With several sheets visible the result of the last one counts, even when that is 0 for a field
// it lacks: sheet 1 has a Ferne of 1.5, but together with sheet 2 the answer is 0.
TEST(GetIGDataItem, ALaterVisibleSheetWinsAndAHiddenPageControlGivesNothing)
{
    OrderEntryHarness h;
    ControlStore &c = h.c();
    IndividualTabAccess &tabs = h.entry->individualTabs();
    fillEverySheet(c);
    struct Case
    {
        QList<int> sheets;
        QString item;
        double expected;
    };
    // The pairs {1, 2} and {2, 1} show the same sheets, because showOnly only asks whether a
    // number is contained; the order in the list has no effect. Sheets 25 and 27 have nothing
    // available and so leave the value of the earlier sheet standing: 29 with 25 still gives the
    // PD 31.25.
    const Case cases[] = {
        {{3, 7}, u"HSA"_s, 0},            {{3, 7}, u"GRAVANG"_s, 25},   {{1, 2}, u"PPFERNE"_s, 0},
        {{1, 2}, u"PL"_s, 0},             {{2, 1}, u"PL"_s, 0},         {{7, 8}, u"PD"_s, 31.25},
        {{29, 25}, u"PD"_s, 31.25},       {{4, 27}, u"PD"_s, 31.25},
    };
    for (const Case &k : cases) {
        showOnly(c, Side::R, k.sheets);
        EXPECT_DOUBLE_EQ(tabs.GetIGDataItem(u"R"_s, k.item), k.expected)
            << k.sheets[0] << "+" << k.sheets[1] << " " << k.item.toStdString();
    }
    // Sheet 3 itself remains visible here, so the -99 can only come from the hidden page control.
    showOnly(c, Side::R, {3});
    c.setVisible(u"IndPC_R"_s, false);
    for (const QString &item : kItems)
        EXPECT_EQ(tabs.GetIGDataItem(u"R"_s, item), -99) << item.toStdString();
}

// Sheet 99: each row's value only while its box is ticked and its panel shown.
TEST(GetIGDataItem, TheFreeSheetsRowsByTheirState)
{
    // Hidden keeps the box ticked and hides only the panel, and Mandatory is a ticked box that is
    // locked. Each of the two thus differs from Ticked in a single property.
    enum class Row { Hidden, Unticked, Ticked, Mandatory };
    const std::map<QString, std::pair<QString, double>> rows = {
        {u"HSA"_s, {u"14.5"_s, 14.5}}, {u"PD"_s, {u"31,25"_s, 31.25}}, {u"VNW"_s, {u"8.0"_s, 8}},
        {u"PL"_s, {u"16"_s, 16}},      {u"FSW"_s, {u"5"_s, 5}},         {u"OBJ"_s, {u"380.0"_s, 380}},
        {u"INS"_s, {u"2.5"_s, 2.5}},
    };
    // PPFERNE and GRAVANG are left out on purpose of the expectation: sheet 99 has no row for
    // them, and they read 0 in all four states.
    const std::map<QString, QString> rowOfItem = {{u"PPMITTE"_s, u"INS"_s}, {u"PPNAEHE"_s, u"OBJ"_s},
                                                  {u"HSA"_s, u"HSA"_s},     {u"INKL"_s, u"VNW"_s},
                                                  {u"WRAP"_s, u"FSW"_s},    {u"PD"_s, u"PD"_s},
                                                  {u"PL"_s, u"PL"_s}};
    for (Side side : {Side::R, Side::L}) {
        for (Row state : {Row::Hidden, Row::Unticked, Row::Ticked, Row::Mandatory}) {
            SCOPED_TRACE(std::string(side == Side::R ? "right, " : "left, ") + "state " + std::to_string(int(state)));
            OrderEntryHarness h;
            ControlStore &c = h.c();
            showOnly(c, side, {99});
            for (const auto &[key, value] : rows) {
                // The edit's text is written last, because a change of the box can run its click
                // handler, which writes the edit of the row itself.
                c.setChecked(Row99Name(side, u"CB"_s, key), state != Row::Unticked);
                c.setEnabled(Row99Name(side, u"CB"_s, key), state != Row::Mandatory);
                c.setVisible(Row99Name(side, u"PA"_s, key), state != Row::Hidden);
                c.setText(Row99Name(side, u"ED"_s, key), value.first);
            }
            const bool given = state == Row::Ticked || state == Row::Mandatory;
            for (const QString &item : kItems) {
                const auto row = rowOfItem.find(item);
                // An item without a row gives 0; one with a row gives its number or -99. An
                // unticked box here means -99, unlike sheets 11, 19, 24 and 29, where it means -1.
                const double want = row == rowOfItem.end() ? 0 : given ? rows.at(row->second).second : -99;
                EXPECT_DOUBLE_EQ(h.entry->individualTabs().GetIGDataItem(sideText(side), item), want)
                    << item.toStdString();
            }
        }
    }
}

// The value is written with two decimals, a point and no grouping: 1234.567 becomes "1234.57". All
// visible sheets with a PD take it, so sheets 1 and 99 change together, while the order in which
// they are visited does not matter here.
TEST(SetIGDataItem, OnlyThePdOfTheSidesVisibleSheetsTakesTheValue)
{
    struct Case
    {
        const char *name;
        QString side, item;
        double data;
        Side shown;
        QList<int> sheets;
        std::map<QString, QString> changed;
    };
    const Case cases[] = {
        {"left sheet 3", u"L"_s, u"PD"_s, 31.5, Side::L, {3}, {{u"LPD3"_s, u"31.50"_s}}},
        {"sheets 1 and 99", u"R"_s, u"PD"_s, 31.5, Side::R, {1, 99},
         {{u"RPD"_s, u"31.50"_s}, {u"ED_R_PD_99"_s, u"31.50"_s}}},
        {"four digits", u"R"_s, u"PD"_s, 1234.567, Side::R, {20}, {{u"RPD20"_s, u"1234.57"_s}}},
        {"whole number", u"L"_s, u"PD"_s, 32, Side::L, {29}, {{u"LPD29"_s, u"32.00"_s}}},
        {"another item", u"R"_s, u"HSA"_s, 14, Side::R, {3}, {}},
        {"lower case", u"R"_s, u"pd"_s, 31.5, Side::R, {3}, {}},
        {"the other side", u"R"_s, u"PD"_s, 31.5, Side::L, {3}, {}},
        {"a sheet without PD", u"R"_s, u"PD"_s, 31.5, Side::R, {7}, {}},
        {"an empty sheet", u"R"_s, u"PD"_s, 31.5, Side::R, {25}, {}},
        {"no side", u"X"_s, u"PD"_s, 31.5, Side::R, {3}, {}},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        OrderEntryHarness h;
        ControlStore &c = h.c();
        showOnly(c, k.shown, k.sheets);
        // The texts of all controls are kept, not just those of the PD fields, so that a write to
        // any other field shows up as an extra entry in the comparison below.
        std::map<QString, QString> before;
        for (const QString &name : c.names())
            before[name] = c.text(name);
        // Recording begins after the sheets are set up, so what is listed as run belongs to
        // SetIGDataItem alone. Writing a PD must not trigger the range check, the mirror or the
        // recalculation that leaving the field would.
        c.setRecording(true);
        h.entry->individualTabs().SetIGDataItem(k.side, k.item, k.data);
        EXPECT_TRUE(c.ran().isEmpty()) << "no check and no follow-up";
        std::map<QString, QString> changed;
        for (const QString &name : c.names()) {
            if (c.text(name) != before[name])
                changed[name] = c.text(name);
        }
        EXPECT_EQ(changed, k.changed);
    }
    // a hidden page control takes nothing
    OrderEntryHarness h;
    showOnly(h.c(), Side::R, {3});
    h.c().setVisible(u"IndPC_R"_s, false);
    h.entry->individualTabs().SetIGDataItem(u"R"_s, u"PD"_s, 31.5);
    EXPECT_EQ(h.c().text(u"RPD3"_s), u"0.0"_s);
}

// A lens of the order-option catalogue whose order options fill every row of
// sheet 99 on both sides.
struct FreeSheet
{
    // The constructor's order matters: the order options must be in the catalogue before the form
    // opens, and the lens text must stand in the field before GlascodeChange reads it. Both sides
    // choose the same lens, so both get the same rows.
    OrderEntryHarness h;
    explicit FreeSheet(DbEngine engine = DbEngine::SQLite)
        : h(engine, OrderEntryCatalogue::Kind::QXD)
    {
        h.catalogue.addOrderOptions(u"300001"_s, OrderEntryCatalogue::sevenOrderOptions());
        h.openNew();
        for (Side side : {Side::R, Side::L}) {
            h.c().setText(ControlName(side, u"Glascode"_s), u"Bifokal 28"_s);
            h.entry->lens().GlascodeChange(side);
        }
    }
    ControlStore &c() { return h.c(); }
    IndividualTabAccess &tabs() { return h.entry->individualTabs(); }
    QString ed(Side side, const QString &key) { return c().text(Row99Name(side, u"ED"_s, key)); }
    bool ticked(Side side, const QString &key) { return c().checked(Row99Name(side, u"CB"_s, key)); }
    // Asks for the edit and not for the box. A mandatory row has a locked box but an open edit, so
    // the two are not interchangeable.
    bool editable(Side side, const QString &key) { return c().enabled(Row99Name(side, u"ED"_s, key)); }
};

// Mandatory options arrive ticked, optional ones unticked with a closed edit. Later tests rely on
// this start, for instance on VNW and FSW being off.
TEST(FreeSheet, TheLensConfiguresEveryRowOfBothSides)
{
    FreeSheet f;
    EXPECT_EQ(f.h.state().IndivTyp, 99);
    for (Side side : {Side::R, Side::L}) {
        for (const Row99 &row : IndividualTabs::Rows99())
            EXPECT_TRUE(f.c().visible(Row99Name(side, u"PA"_s, row.key))) << row.key.toStdString();
        // The range in the record is in hundredths: 1400 and 2200 mean 14 to 22, the limits that
        // the exit test meets for PL. The last item is the step, also in hundredths, and it fixes
        // the decimals: 100 gives none, 10 gives one.
        EXPECT_EQ(f.c().text(Row99Name(side, u"DATA"_s, u"PL"_s)), u"110;Progressionslänge;5;1400;2200;100"_s);
        EXPECT_TRUE(f.ticked(side, u"HSA"_s) && f.ticked(side, u"PL"_s)) << "mandatory";
        EXPECT_FALSE(f.ticked(side, u"PD"_s) || f.editable(side, u"PD"_s)) << "optional";
        // every control of a row carries the panel's field type
        for (const Row99 &row : IndividualTabs::Rows99()) {
            for (const QString &stem : {u"CB"_s, u"ED"_s, u"LB"_s, u"DATA"_s, u"LN"_s})
                EXPECT_EQ(f.c()[Row99Name(side, stem, row.key)].tag.toInt(), row.fieldType)
                    << Row99Name(side, stem, row.key).toStdString();
        }
    }
}

// The map of expected values names only the rows of interest, and rows not listed go unchecked. A
// column missing from the order row behaves like NULL, as the left PD in the decimals case shows.
struct IndivDataCase
{
    const char *name;
    QVariantMap row;
    // (side, row) -> edit text, box ticked, edit enabled
    std::map<std::pair<char, QString>, std::tuple<QString, bool, bool>> expected;
};

TEST(SetIndivData, RowsFromTheOrderRow)
{
    const QVariant null;
    // In the second case the right -1 unticks HSA, and the box's handler carries that to the left,
    // where NULL then empties the edit but leaves the box alone: hence the empty text with false,
    // false. In the third case the left -1 comes after the right value and must not pull the right
    // box down with it.
    const IndivDataCase cases[] = {
        {"NULL empties the edit and leaves the box",
         {{u"RHSA"_s, null}, {u"RINDPD"_s, null}},
         {{{'R', u"HSA"_s}, {QString(), true, true}}, {{'R', u"PD"_s}, {QString(), false, false}}}},
        {"-1 is left out: standard value, unticked",
         {{u"RHSA"_s, -1.0}, {u"LHSA"_s, null}},
         {{{'R', u"HSA"_s}, {u"14"_s, false, false}}, {{'L', u"HSA"_s}, {QString(), false, false}}}},
        // the boxes' handlers carry a box to the other side; each side keeps its own value
        {"each side keeps its own box and value",
         {{u"RHSA"_s, 14.5}, {u"LHSA"_s, -1.0}, {u"RINKLINATION"_s, 7.0}, {u"LINKLINATION"_s, -1.0}},
         {{{'R', u"HSA"_s}, {u"14.5"_s, true, true}}, {{'L', u"HSA"_s}, {u"14"_s, false, false}},
          {{'R', u"VNW"_s}, {u"7.0"_s, true, true}}, {{'L', u"VNW"_s}, {u"8"_s, false, false}}}},
        {"decimals by step",
         {{u"RHSA"_s, 12.5}, {u"RINKLINATION"_s, 7}, {u"RINDPD"_s, 31.5}, {u"RWRAP"_s, 5}, {u"RIMITTE"_s, 2.25},
          {u"RPROGLEN"_s, 16}, {u"RINAEHE"_s, 400}},
         {{{'R', u"HSA"_s}, {u"12.5"_s, true, true}}, {{'R', u"VNW"_s}, {u"7.0"_s, true, true}},
          {{'R', u"PD"_s}, {u"31.50"_s, true, true}}, {{'R', u"FSW"_s}, {u"5"_s, true, true}},
          {{'R', u"INS"_s}, {u"2.25"_s, true, true}}, {{'R', u"PL"_s}, {u"16"_s, true, true}},
          {{'R', u"OBJ"_s}, {u"400.0"_s, true, true}}, {{'L', u"PD"_s}, {QString(), true, true}}}},
        {"PL has no standard value",
         {{u"RPROGLEN"_s, -1}, {u"LPROGLEN"_s, -1}},
         {{{'R', u"PL"_s}, {u"0"_s, false, false}}, {{'L', u"PL"_s}, {u"0"_s, false, false}}}},
        {"a column holding text reads as a number",
         {{u"RHSA"_s, u"abc"_s}, {u"LHSA"_s, u"15,5 mm"_s}},
         {{{'R', u"HSA"_s}, {u"0.0"_s, true, true}}, {{'L', u"HSA"_s}, {u"15.5"_s, true, true}}}},
    };
    for (const IndivDataCase &k : cases) {
        SCOPED_TRACE(k.name);
        FreeSheet f;
        // The row is placed directly into the query's state, so no database is involved and a
        // column can hold things a real one would not, such as "15,5 mm", which reads as 15.5.
        f.h.state().QAuftrag.row = k.row;
        f.tabs().SetIndivData();
        for (const auto &[where, want] : k.expected) {
            const Side side = where.first == 'R' ? Side::R : Side::L;
            SCOPED_TRACE(std::string(1, where.first) + " " + where.second.toStdString());
            EXPECT_EQ(f.ed(side, where.second), std::get<0>(want));
            EXPECT_EQ(f.ticked(side, where.second), std::get<1>(want));
            EXPECT_EQ(f.editable(side, where.second), std::get<2>(want));
        }
    }
}

class SetIndivDataOnEngines : public ::testing::TestWithParam<DbEngine>
{
};

// A stored order opened for changing fills the rows in the form's set-up.
TEST_P(SetIndivDataOnEngines, AStoredOrderFillsTheRowsWhenShown)
{
    // The engine is passed to the harness, so the same order is stored and read back through each
    // database, with its own column types.
    FreeSheet f(GetParam());
    f.h.catalogue.addOrder({{u"AUFTNR"_s, 7}, {u"RHSA"_s, 13.9}, {u"LHSA"_s, 13.9}, {u"RINDPD"_s, -1},
                            {u"LINDPD"_s, -1}, {u"RPROGLEN"_s, 16}, {u"LPROGLEN"_s, 18}, {u"RWRAP"_s, 4.5}});
    // The order number selects the record, open loads it, and openStored then shows the form.
    // SetIndivData is not called here: the set-up of the form has to do it, after the lens has
    // configured the rows.
    f.h.state().QAuftrag.auftnr = 7;
    f.h.state().QAuftrag.open(*f.h.catalogue.orders);
    f.h.openStored(1);
    EXPECT_EQ(f.ed(Side::R, u"HSA"_s), u"13.9"_s);
    EXPECT_EQ(f.ed(Side::L, u"HSA"_s), u"13.9"_s);
    EXPECT_TRUE(f.ticked(Side::R, u"HSA"_s));
    for (Side side : {Side::R, Side::L}) {
        EXPECT_EQ(f.ed(side, u"PD"_s), u"32"_s);
        EXPECT_FALSE(f.ticked(side, u"PD"_s));
        EXPECT_EQ(f.ed(side, u"OBJ"_s), QString()) << "NULL";
    }
    EXPECT_EQ(f.ed(Side::R, u"PL"_s), u"16"_s);
    EXPECT_EQ(f.ed(Side::L, u"PL"_s), u"18"_s);
    EXPECT_EQ(f.ed(Side::R, u"FSW"_s), u"5"_s) << "4.5 with no decimals (step 100)";
    EXPECT_TRUE(f.ticked(Side::L, u"FSW"_s)) << "the right side's box sets the left one";
}

// Test names may hold only letters, digits and underscores, hence the plain words. DbEngine::MySQL
// appears as MariaDB in the test list, which matters when filtering by name.
INSTANTIATE_TEST_SUITE_P(Engines, SetIndivDataOnEngines, ::testing::Values(DbEngine::SQLite, DbEngine::MySQL),
                         [](const auto &info) { return info.param == DbEngine::SQLite ? "SQLite" : "MariaDB"; });

// The unnamed namespace keeps this type apart from the ExitCase in IndividualChecksTest.cpp, which
// has other members.
struct ExitCase
{
    QString key;
    QString typed;
    QString expected;
    bool message;
};

// Both ends of every row's range are accepted and written with the step's
// decimals; a value outside gives the message and the standard value.
TEST(IndivEditExit, RangeEndsMessagesAndCopiesByFieldType)
{
    // After a message the standard value gets the decimals of the step, "14.0" for HSA, whereas
    // unticking a box or loading -1 writes the bare "14". PL has no standard value and falls to
    // "0".
    const ExitCase cases[] = {
        {u"HSA"_s, u"10"_s, u"10.0"_s, false},    {u"HSA"_s, u"20"_s, u"20.0"_s, false},
        {u"HSA"_s, u"9.9"_s, u"14.0"_s, true},    {u"HSA"_s, u"25"_s, u"14.0"_s, true},
        {u"PD"_s, u"20"_s, u"20.00"_s, false},    {u"PD"_s, u"40"_s, u"40.00"_s, false},
        {u"PD"_s, u"31,5"_s, u"31.50"_s, false},  {u"PD"_s, u"19.99"_s, u"32.00"_s, true},
        {u"PD"_s, u"40.01"_s, u"32.00"_s, true},  {u"VNW"_s, u"0"_s, u"0.0"_s, false},
        {u"VNW"_s, u"15"_s, u"15.0"_s, false},    {u"VNW"_s, u"-0.1"_s, u"8.0"_s, true},
        {u"VNW"_s, u"15.1"_s, u"8.0"_s, true},    {u"PL"_s, u"14"_s, u"14"_s, false},
        {u"PL"_s, u"22"_s, u"22"_s, false},       {u"PL"_s, u"13"_s, u"0"_s, true},
        {u"PL"_s, u"23"_s, u"0"_s, true},         {u"FSW"_s, u"0"_s, u"0"_s, false},
        {u"FSW"_s, u"28"_s, u"28"_s, false},      {u"FSW"_s, u"-1"_s, u"5"_s, true},
        {u"FSW"_s, u"29"_s, u"5"_s, true},        {u"OBJ"_s, u"200"_s, u"200.0"_s, false},
        {u"OBJ"_s, u"480"_s, u"480.0"_s, false},  {u"OBJ"_s, u"199.9"_s, u"380.0"_s, true},
        {u"OBJ"_s, u"481"_s, u"380.0"_s, true},   {u"INS"_s, u"0"_s, u"0.00"_s, false},
        {u"INS"_s, u"5"_s, u"5.00"_s, false},     {u"INS"_s, u"-0.01"_s, u"2.50"_s, true},
        {u"INS"_s, u"5.01"_s, u"2.50"_s, true},
    };
    // PD and INS are missing because they stay on their own side; PD goes to the frame field of
    // its side instead.
    const QStringList copiedToTheOtherSide = {u"HSA"_s, u"VNW"_s, u"PL"_s, u"FSW"_s, u"OBJ"_s};
    for (const ExitCase &k : cases) {
        for (Side side : {Side::R, Side::L}) {
            SCOPED_TRACE(k.key.toStdString() + " " + k.typed.toStdString() + (side == Side::R ? " right" : " left"));
            FreeSheet f;
            ControlStore &c = f.c();
            // Ticking comes before any text is set: the box's handler writes the edits of both
            // sides and would overwrite the typed value and the markers.
            c.setChecked(Row99Name(side, u"CB"_s, k.key), true);
            const Side other = otherSide(side);
            const QString framePd = side == Side::R ? u"FRPD_R"_s : u"FRPD_L"_s;
            const QString otherFramePd = side == Side::R ? u"FRPD_L"_s : u"FRPD_R"_s;
            c.setText(Row99Name(other, u"ED"_s, k.key), u"other"_s);
            c.setText(framePd, u"frame"_s);
            c.setText(otherFramePd, u"other frame"_s);
            const QString edit = Row99Name(side, u"ED"_s, k.key);
            c.setText(edit, k.typed);
            c.operatorEvent(ControlStore::Event::Exit, edit);
            EXPECT_EQ(c.text(edit), k.expected);
            if (k.message) {
                ASSERT_EQ(f.h.box.shown().size(), 1);
                EXPECT_EQ(f.h.box.shown()[0].caption, f.h.tr(u"INPUT_ERR20"_s));
                EXPECT_EQ(f.h.box.shown()[0].text, f.h.tr(u"INPUT_ERR19"_s));
                EXPECT_EQ(f.h.box.shown()[0].buttons, int(MessageBox::Ok));
            } else {
                EXPECT_TRUE(f.h.box.shown().isEmpty());
            }
            // The copy happens after a refused value too, and carries the standard value: 25 typed
            // for HSA leaves "14.0" on both sides.
            EXPECT_EQ(c.text(Row99Name(other, u"ED"_s, k.key)),
                      copiedToTheOtherSide.contains(k.key) ? k.expected : u"other"_s);
            // The frame field takes the result even after a message, so 19.99 puts "32.00" there.
            // On the numbered tabs a refused PD leaves the frame field as it was.
            EXPECT_EQ(c.text(framePd), k.key == u"PD" ? k.expected : u"frame"_s);
            EXPECT_EQ(c.text(otherFramePd), u"other frame"_s);
        }
    }
}

// VNW is optional and starts unticked. The typed 12 lies within its range, so the "0" comes from
// the box alone and neither the check nor the copy takes part.
TEST(IndivEditExit, AnUntickedRowReadsZeroAndCopiesNothing)
{
    FreeSheet f;
    ControlStore &c = f.c();
    c.setText(u"ED_L_VNW_99"_s, u"other"_s);
    c.setText(u"ED_R_VNW_99"_s, u"12"_s);
    c.operatorEvent(ControlStore::Event::Exit, u"ED_R_VNW_99"_s);
    EXPECT_EQ(c.text(u"ED_R_VNW_99"_s), u"0"_s);
    EXPECT_EQ(c.text(u"ED_L_VNW_99"_s), u"other"_s);
    EXPECT_TRUE(f.h.box.shown().isEmpty());
}

// Records and values that do not fit: the rules hold, nothing is thrown.
TEST(IndivEditExit, BadRecordsAndValues)
{
    struct Case
    {
        const char *name;
        QString key, record, typed, expected;
        bool message;
        QString otherSide; // the other side's edit afterwards
    };
    const QString longValue(10000, u'9');
    // Missing or unreadable items of a record read as 0. An empty record thus has the range 0 to
    // 0, shows two decimals and has no field type, so nothing is copied; the standard value 14 is
    // still found, as it does not come from the record. With "31;Vorneigung" the field type is
    // there, so the 8.00 does reach the other side. A text such as "vierzehn" reads as 0, which is
    // below 10 and is refused.
    const Case cases[] = {
        {"empty record, zero fits", u"HSA"_s, {}, u"0"_s, u"0.00"_s, false, u"other"_s},
        {"empty record, anything else", u"HSA"_s, {}, u"5"_s, u"14.00"_s, true, u"other"_s},
        {"items missing", u"VNW"_s, u"31;Vorneigung"_s, u"3"_s, u"8.00"_s, true, u"8.00"_s},
        {"step 5 in range", u"PL"_s, u"110;PL;5;1400;2200;5"_s, u"15"_s, u"15.00"_s, false, u"15.00"_s},
        {"step 5 out of range: the value is not kept", u"PL"_s, u"110;PL;5;1400;2200;5"_s, u"999"_s, u"0.00"_s,
         true, u"0.00"_s},
        {"minimum above maximum", u"HSA"_s, u"10;HSA;5;2000;1000;10"_s, u"15"_s, u"14.0"_s, true, u"14.0"_s},
        {"10,000 digits", u"HSA"_s, u"10;HSA;5;1000;2000;10"_s, longValue, u"14.0"_s, true, u"14.0"_s},
        {"text in the edit", u"HSA"_s, u"10;HSA;5;1000;2000;10"_s, u"vierzehn"_s, u"14.0"_s, true, u"14.0"_s},
        {"text in the record", u"OBJ"_s, u"x;y;z;a;b;c"_s, u"abc"_s, u"0.00"_s, false, u"other"_s},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        FreeSheet f;
        ControlStore &c = f.c();
        c.setChecked(Row99Name(Side::R, u"CB"_s, k.key), true);
        // Replaces the record that the lens set up, after the tick and before the exit, so the
        // exit handler is what meets the odd record.
        c.setText(Row99Name(Side::R, u"DATA"_s, k.key), k.record);
        c.setText(Row99Name(Side::L, u"ED"_s, k.key), u"other"_s);
        const QString edit = Row99Name(Side::R, u"ED"_s, k.key);
        c.setText(edit, k.typed);
        EXPECT_NO_THROW(c.operatorEvent(ControlStore::Event::Exit, edit));
        EXPECT_EQ(c.text(edit), k.expected);
        EXPECT_EQ(f.h.box.shown().size(), k.message ? 1 : 0);
        EXPECT_EQ(c.text(Row99Name(Side::L, u"ED"_s, k.key)), k.otherSide);
    }
}

TEST(IndivCBClick, BothSidesOfARowFollowTheBox)
{
    FreeSheet f;
    ControlStore &c = f.c();
    // Has to stand before the box is ticked, since ticking takes the PD over from here. The
    // leading blank is dropped on the way.
    c.setText(u"FRPD_R"_s, u" 31.00"_s);
    c.setChecked(u"CB_R_PD_99"_s, true);
    EXPECT_EQ(f.ed(Side::R, u"PD"_s), u"31.00"_s) << "the shape page's PD";
    EXPECT_TRUE(f.ticked(Side::L, u"PD"_s));
    EXPECT_TRUE(f.editable(Side::L, u"PD"_s));
    EXPECT_EQ(f.ed(Side::L, u"PD"_s), u"0.00"_s) << "the left shape page's PD is 0: the reset's value stays";

    c.setChecked(u"CB_L_VNW_99"_s, true);
    // The right edit gets a value of its own so that unticking on the left visibly resets both
    // sides to the standard 8.
    c.setText(u"ED_R_VNW_99"_s, u"12.0"_s);
    c.setChecked(u"CB_L_VNW_99"_s, false);
    for (Side side : {Side::R, Side::L}) {
        EXPECT_FALSE(f.ticked(side, u"VNW"_s));
        EXPECT_FALSE(f.editable(side, u"VNW"_s));
        EXPECT_EQ(f.ed(side, u"VNW"_s), u"8"_s);
    }
    // PL starts ticked as a mandatory option. Without a standard value its reset gives "0".
    c.setChecked(u"CB_R_PL_99"_s, false);
    EXPECT_EQ(f.ed(Side::R, u"PL"_s), u"0"_s);
    EXPECT_EQ(f.ed(Side::L, u"PL"_s), u"0"_s);
}

// A click on the name acts like a click on the box, from either side: the right name ticks FSW on
// both sides and the left name then unticks both.
TEST(IndivNameClick, TogglesAnOptionalBoxAndRunsTheActionOfAMandatoryOne)
{
    FreeSheet f;
    ControlStore &c = f.c();
    c.operatorEvent(ControlStore::Event::Click, u"LN_R_FSW_99"_s);
    EXPECT_TRUE(f.ticked(Side::R, u"FSW"_s) && f.ticked(Side::L, u"FSW"_s));
    c.operatorEvent(ControlStore::Event::Click, u"LN_L_FSW_99"_s);
    EXPECT_FALSE(f.ticked(Side::R, u"FSW"_s) || f.ticked(Side::L, u"FSW"_s));

    ASSERT_FALSE(c.enabled(u"CB_R_HSA_99"_s)) << "mandatory";
    // Closing the edit by hand makes the effect visible: the box cannot change, so only the box's
    // action, run by the click on the name, can open the edit again.
    c.setEnabled(u"ED_R_HSA_99"_s, false);
    c.operatorEvent(ControlStore::Event::Click, u"LN_R_HSA_99"_s);
    EXPECT_TRUE(f.ticked(Side::R, u"HSA"_s)) << "a locked box keeps its state";
    EXPECT_TRUE(f.editable(Side::R, u"HSA"_s)) << "its action ran";
}

} // namespace
