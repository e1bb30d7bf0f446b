/*
 * Checks what the two field resets leave behind. Tables of expected values are built per reset by
 * afterResetFields(), whose flag selects the complete-frame variant, and are compared control by
 * control through actual(). changeEverything() first moves controls and order state away from
 * their start, so a field the reset forgets shows up as a mismatch. For the complete-frame reset a
 * second set of lists names what must survive, compared with copies taken beforehand. Further
 * tests cover the active page, the INI presets, the locale of the size correction, the number of
 * handler runs and the difference between opening a new and a stored order.
 */
#include "CalcControls.h"
#include "ControlNames.h"
#include "FieldReset.h"
#include "FormInventory.h"
#include "FramePageOps.h"
#include "IndividualTabInventory.h"
#include "OrderEntryHarness.h"

#include <gtest/gtest.h>

#include <QLocale>
#include <QSet>

#include <algorithm>

#include <map>

using namespace Qt::StringLiterals;

namespace {

// One expected value of a control after the reset.
struct Expect
{
    QString control;
    QString aspect; // text, items, checked, visible, enabled, index
    // Compared as text whatever the aspect: items joined with a bar, flags as 1 or 0, an index in
    // decimal.
    QString value;
};

// Reads one aspect of a control as a string, so that texts, flags and indexes can share one table.
// An aspect none of the tests matches is read as the index, so a misspelt aspect does not report
// itself.
QString actual(const ControlStore &c, const Expect &e)
{
    const ControlEntry &entry = c.entry(e.control);
    if (e.aspect == u"text")
        return entry.text;
    // An empty list joins to an empty string, so an expected {} stands for no items.
    if (e.aspect == u"items")
        return entry.items.join(u'|');
    if (e.aspect == u"checked")
        return entry.checked ? u"1"_s : u"0"_s;
    if (e.aspect == u"visible")
        return entry.visible ? u"1"_s : u"0"_s;
    if (e.aspect == u"enabled")
        return entry.enabled ? u"1"_s : u"0"_s;
    return QString::number(entry.index);
}

// Puts the side in front of the stem, the whole right side first: Durchm and Farbcode give
// RDurchm, RFarbcode, LDurchm, LFarbcode.
QStringList bothSides(const QStringList &stems)
{
    QStringList names;
    for (const QString &side : {u"R"_s, u"L"_s}) {
        for (const QString &stem : stems)
            names.append(side + stem);
    }
    return names;
}

// Slots count from 1 to 6, so the stem Zu gives twelve names, RZu1 to RZu6 and then LZu1 to LZu6.
QStringList optionSlotNames(const QString &stem)
{
    QStringList stems;
    for (int slot = 1; slot <= 6; ++slot)
        stems.append(stem + QString::number(slot));
    return bothSides(stems);
}

// Appends one expectation per name with a shared aspect and value. Passing {} as the value means
// an empty text, because Qt treats a null and an empty string as equal.
void add(QList<Expect> &list, const QStringList &names, const QString &aspect, const QString &value)
{
    for (const QString &name : names)
        list.append({name, aspect, value});
}

// The individual fields as the reset tables give them: tabs, fields, value.
struct TabValues
{
    // A row stands for every combination of its tabs and families on both sides: two tabs with
    // three families make twelve fields.
    QList<int> tabs;
    QStringList families;
    QString value;
};

// The resets differ in tabs 10, 24 and 29. The complete-frame reset leaves tab 10 alone and sets
// 24 and 29 to 0.0; the full reset clears tab 10 and gives 24 and 29 their own starting values.
QList<TabValues> tabTable(bool completeFrame)
{
    // Rows shared by both resets. A tab or family missing from the table is not checked by value,
    // so a new field has to be entered here to be covered.
    QList<TabValues> t = {
        {{1}, {u"Ferne"_s, u"Mitte"_s, u"Naehe"_s, u"PD"_s, u"H"_s}, u"0.0"_s},
        {{1}, {u"HSA"_s}, u"13"_s},
        {{1}, {u"Inklination"_s}, u"7"_s},
        {{2}, {u"HSA"_s, u"PD"_s, u"Inklination"_s, u"Wrap"_s, u"Naehe"_s}, u"0.0"_s},
        {{3, 5, 12}, {u"HSA"_s, u"PD"_s, u"Inklination"_s, u"H"_s, u"Wrap"_s, u"Naehe"_s}, u"0.0"_s},
        {{4, 20}, {u"PD"_s}, u"0.0"_s},
        {{6}, {u"HSA"_s, u"PD"_s, u"Inklination"_s, u"Wrap"_s}, u"0.0"_s},
        {{7}, {u"GravAng"_s}, u"0.0"_s},
        {{8}, {u"HSA"_s, u"PD"_s, u"Inklination"_s, u"Wrap"_s, u"GravAng"_s}, u"0.0"_s},
        {{11, 13}, {u"HSA"_s, u"PD"_s, u"Inklination"_s, u"H"_s, u"Wrap"_s, u"Naehe"_s, u"Mitte"_s}, u"0.0"_s},
        {{14, 15, 16, 17, 23, 26}, {u"HSA"_s, u"PD"_s, u"Inklination"_s, u"Wrap"_s, u"Naehe"_s}, u"0.0"_s},
        {{19}, {u"PD"_s, u"H"_s, u"Naehe"_s, u"Mitte"_s}, u"0.0"_s},
        {{21}, {u"PD"_s, u"Naehe"_s}, u"0.0"_s},
    };
    if (completeFrame) {
        t.append({{24, 29},
                  {u"HSA"_s, u"PD"_s, u"Inklination"_s, u"H"_s, u"Wrap"_s, u"Naehe"_s, u"Mitte"_s},
                  u"0.0"_s});
    } else {
        t.append({{10}, {u"HSA"_s, u"PD"_s, u"Inklination"_s, u"Wrap"_s}, u"0.0"_s});
        // These starting values return in the free sheet's rows in afterResetFields() with two
        // decimals, for example 14 as 14.00 and 2.5 as 2.50, so both places must change together.
        t.append({{24, 29}, {u"HSA"_s}, u"14"_s});
        t.append({{24, 29}, {u"PD"_s, u"H"_s}, u"0.0"_s});
        t.append({{24, 29}, {u"Inklination"_s}, u"8"_s});
        t.append({{24, 29}, {u"Wrap"_s}, u"5"_s});
        t.append({{24, 29}, {u"Naehe"_s}, u"380"_s});
        t.append({{24, 29}, {u"Mitte"_s}, u"2.5"_s});
    }
    return t;
}

// Builds a control's name from side, family and tab. Tab 1 carries no number: R, HSA and 1 give
// RHSA, while L, PD and 24 give LPD24.
QString fieldName(const QString &side, const QString &family, int tab)
{
    // This one control is spelt differently from its right-hand partner; the regular pattern would
    // look up a name that does not match it.
    if (side == u"L" && family == u"GravAng" && tab == 7)
        return u"LGRavAng7"_s;
    return side + family + (tab == 1 ? QString() : QString::number(tab));
}

// What ResetFields leaves, from the reset's tables. The free sheet's rows
// end with their standard values: unticking a row's box puts them in.
QList<Expect> afterResetFields(OrderEntryHarness &h, bool completeFrame)
{
    QList<Expect> e;
    // The commission texts belong to the full reset alone; keptByTheCompleteFrameReset() lists the
    // same controls as untouched.
    if (!completeFrame) {
        add(e, {u"Kommnr"_s, u"kommtext"_s, u"Bemerkung"_s, u"TANCode"_s}, u"text"_s, {});
        add(e, {u"TANCode"_s}, u"items"_s, {});
    }
    add(e, {u"EndKundenName"_s}, u"text"_s, {});
    // An index of -1 means that nothing is selected, which differs from the first entry at 0.
    add(e, {u"AbwLieferung"_s}, u"index"_s, u"-1"_s);

    // Both the lists and the texts are checked, since emptying a list need not clear the text
    // shown beside it.
    add(e, bothSides({u"Durchm"_s, u"Farbcode"_s}) + optionSlotNames(u"Zu"_s), u"items"_s, {});
    add(e, bothSides({u"Glascode"_s, u"GlasC"_s, u"Durchm"_s, u"Farbcode"_s, u"Farbzusat"_s, u"Durchm2"_s})
               + optionSlotNames(u"Zu"_s) + optionSlotNames(u"ZuC"_s),
        u"text"_s, {});

    // The comma is part of the expected text. The individual tabs below use a point, so the two
    // notations must not be unified here.
    add(e, bothSides({u"Sphaere"_s, u"Zylinder"_s, u"Addition"_s}), u"text"_s, u"0,0"_s);
    add(e, bothSides({u"Achse"_s}), u"text"_s, u"0"_s);
    add(e, bothSides({u"Ausgleich"_s, u"Plan"_s}), u"checked"_s, u"0"_s);
    add(e, bothSides({u"P1_Code"_s}), u"index"_s, u"0"_s);
    // The same prism and thickness fields end differently: the complete-frame reset writes zeros
    // into them, the full reset empties them and hides the thickness ones.
    if (completeFrame) {
        add(e, bothSides({u"P1_Wert"_s, u"P2_Wert"_s, u"Randdicke"_s, u"Mittendick"_s}), u"text"_s, u"0,0"_s);
        add(e, bothSides({u"P1_Achse"_s, u"P2_Achse"_s}), u"text"_s, u"0"_s);
        add(e, bothSides({u"Kurve"_s}), u"text"_s, u"0.00"_s);
    } else {
        add(e, bothSides({u"Ausgleich"_s}), u"enabled"_s, u"0"_s);
        add(e, bothSides({u"P1_Wert"_s, u"P2_Wert"_s, u"P1_Achse"_s, u"P2_Achse"_s}), u"text"_s, {});
        add(e, {u"PAPrismDezR"_s, u"PAPrismDezL"_s}, u"visible"_s, u"0"_s);
        // One list for text and visibility, so a thickness field cannot be checked for one and
        // forgotten for the other.
        const QStringList thickness = bothSides({u"Durchm2"_s, u"Randdicke"_s, u"Mittendick"_s, u"Kurve"_s});
        add(e, thickness, u"text"_s, {});
        add(e, thickness, u"visible"_s, u"0"_s);
        add(e, {u"Label008"_s, u"Label009"_s, u"Label010"_s, u"Label029"_s, u"Label030"_s, u"Label031"_s,
                u"Label106"_s, u"Label107"_s, u"Label180"_s, u"Label211"_s},
            u"visible"_s, u"0"_s);
        add(e, bothSides({u"ThickType"_s}), u"index"_s, u"0"_s);
        add(e, bothSides({u"ThickValue"_s}), u"text"_s, u"0.0"_s);
        add(e, bothSides({u"ThickType"_s, u"ThickValue"_s, u"MDM"_s}), u"visible"_s, u"0"_s);
        add(e, bothSides({u"MDM"_s}), u"checked"_s, u"0"_s);
        add(e, {u"BTActivateMDM"_s, u"CalcMDOCB_R"_s, u"CalcMDOCB_L"_s}, u"visible"_s, u"0"_s);
    }

    // Expands the table to single fields; a row with tabs 4 and 20 and the family PD becomes RPD4,
    // LPD4, RPD20 and LPD20.
    for (const TabValues &row : tabTable(completeFrame)) {
        for (int tab : row.tabs) {
            for (const QString &family : row.families) {
                for (const QString &side : {u"R"_s, u"L"_s})
                    e.append({fieldName(side, family, tab), u"text"_s, row.value});
            }
        }
    }
    if (!completeFrame) {
        // The box names carry the side at the end, as in CBObj11_R, so bothSides() cannot build
        // them.
        for (int tab : {11, 24, 29}) {
            for (const QString &box : {u"CBObj"_s, u"CBInset"_s})
                add(e, {box + QString::number(tab) + u"_R"_s, box + QString::number(tab) + u"_L"_s}, u"checked"_s,
                    u"0"_s);
        }
    }
    // the reset's own values as the free sheet shows them, kept when the
    // boxes are unticked afterwards (PD stays 0, not the standard 32)
    const std::map<QString, QString> written = {{u"HSA"_s, u"14.00"_s}, {u"PD"_s, u"0.00"_s},   {u"VNW"_s, u"8.00"_s},
                                                {u"PL"_s, u"0.00"_s},   {u"FSW"_s, u"5.00"_s},  {u"OBJ"_s, u"380.00"_s},
                                                {u"INS"_s, u"2.50"_s}};
    // Each row of the free sheet is checked in three ways: the value is there, its edit is
    // disabled and its box is unticked. The value has to survive the unticking.
    for (const auto &[row, value] : written) {
        for (const QString &side : {u"R"_s, u"L"_s}) {
            e.append({u"ED_"_s + side + u'_' + row + u"_99"_s, u"text"_s, value});
            e.append({u"ED_"_s + side + u'_' + row + u"_99"_s, u"enabled"_s, u"0"_s});
            e.append({u"CB_"_s + side + u'_' + row + u"_99"_s, u"checked"_s, u"0"_s});
        }
    }
    add(e, {u"IndPC_R"_s, u"IndPC_L"_s}, u"visible"_s, u"0"_s);
    // The tabs are listed one by one because the numbers have gaps: 9 and 10 are not among them.
    for (int tab : {1, 2, 3, 4, 5, 6, 7, 8, 11, 12, 13})
        add(e, {u"IndPCR_TS"_s + QString::number(tab), u"IndPCL_TS"_s + QString::number(tab)}, u"visible"_s, u"0"_s);

    add(e, {u"CBEdging"_s, u"EdgingPolish"_s}, u"checked"_s, u"0"_s);
    add(e, {u"FrameMaterial"_s, u"BevelType"_s, u"EdgingPosType"_s}, u"text"_s, {});
    // Expects the item used when the INI has no preset. The translated text comes from the
    // harness, so this holds in any language it runs in.
    add(e, {u"EdgingType"_s}, u"text"_s, h.tr(u"INPUT_CB0202"_s));
    // The zeros differ in form on purpose of the comparison, which is by exact text: 0 here, 0.0
    // for the groove and +0.00 for the size correction.
    add(e, {u"EdgingPosTypeValue"_s}, u"text"_s, u"0"_s);
    add(e, {u"EdgingChamfer"_s}, u"text"_s, h.tr(u"INPUT_CB0304"_s));
    add(e, {u"GrooveWidth"_s, u"GrooveDepth"_s}, u"text"_s, u"0.0"_s);
    add(e, {u"SizeCorr"_s}, u"text"_s, u"+0.00"_s);
    add(e, {u"FRPD_R"_s, u"FRPD_L"_s, u"FRH_R"_s, u"FRH_L"_s, u"DM_R"_s, u"DM_L"_s}, u"text"_s, u"0"_s);
    add(e, {u"Edit1"_s, u"Edit2"_s, u"Edit3"_s}, u"text"_s, u"0.0"_s);
    add(e, {u"LBKurveR"_s, u"LBKurveL"_s}, u"text"_s, u"0.00"_s);
    // Three variants on two sides with five labels each, thirty in all. The message labels end
    // empty, the others with a translated placeholder.
    for (int variant = 0; variant < 3; ++variant) {
        const QString v = QString::number(variant);
        for (const QString &side : {u"R"_s, u"L"_s}) {
            for (const QString &stem : {u"MD"_s, u"RDMIN"_s, u"RDMAX"_s})
                e.append({u"LB_"_s + side + u'_' + stem + v, u"text"_s, h.tr(u"INPUT_LBL091"_s)});
            e.append({u"LB_"_s + side + u"_ERROR"_s + v, u"text"_s, h.tr(u"INPUT_LBL094"_s)});
            e.append({u"LB_"_s + side + u"_MESSAGE"_s + v, u"text"_s, {}});
        }
    }
    return e;
}

// What ResetFieldsKB leaves as it found it.
QStringList keptByTheCompleteFrameReset()
{
    // For these the test compares text, items, index, tick and visibility with a copy taken before
    // the reset.
    QStringList kept = {u"Kommnr"_s, u"kommtext"_s, u"Bemerkung"_s, u"TANCode"_s, u"RMDM"_s, u"LMDM"_s,
                        u"BTActivateMDM"_s, u"CalcMDOCB_R"_s, u"CalcMDOCB_L"_s, u"RThickType"_s, u"LThickType"_s,
                        u"RThickValue"_s, u"LThickValue"_s};
    // The four fields of tab 10, the same ones tabTable() lists for the full reset alone.
    for (const QString &family : {u"HSA"_s, u"PD"_s, u"Inklination"_s, u"Wrap"_s})
        kept << u"R"_s + family + u"10"_s << u"L"_s + family + u"10"_s;
    for (int tab : {11, 24, 29}) {
        for (const QString &box : {u"CBObj"_s, u"CBInset"_s})
            kept << box + QString::number(tab) + u"_R"_s << box + QString::number(tab) + u"_L"_s;
    }
    return kept;
}

// Just the visibility of these must survive. Texts such as that of RRanddicke do change to 0,0,
// which is why they are not in the list above.
QStringList visibilityKeptByTheCompleteFrameReset()
{
    return QStringList{u"PAPrismDezR"_s, u"PAPrismDezL"_s, u"Label008"_s, u"Label009"_s, u"Label010"_s,
                       u"Label029"_s,    u"Label030"_s,    u"Label031"_s, u"Label106"_s, u"Label107"_s,
                       u"Label180"_s,    u"Label211"_s}
        + bothSides({u"Durchm2"_s, u"Randdicke"_s, u"Mittendick"_s, u"Kurve"_s, u"ThickType"_s, u"ThickValue"_s});
}

// Every control and field changed from its start: boxes ticked (their
// handlers run), then texts, lists, visibility and enabled state.
void changeEverything(OrderEntryHarness &h)
{
    ControlStore &c = h.c();
    // Boxes go first because ticking them runs handlers that may alter other controls; the second
    // pass then has the last word on texts and states.
    for (const QString &name : c.names()) {
        if (c.entry(name).kind == ControlKind::CheckBox)
            c.setChecked(name, true);
    }
    for (const QString &name : c.names()) {
        const ControlKind kind = c.entry(name).kind;
        if (kind == ControlKind::ComboBox) {
            // The items go in before the text, so y is an entry of the list when it is chosen.
            c.setItems(name, {u"x"_s, u"y"_s});
            c.setText(name, u"y"_s);
        } else if (kind == ControlKind::Edit || kind == ControlKind::Label || kind == ControlKind::Memo) {
            c.setText(name, u"changed"_s);
        }
        // Flipping instead of hiding moves every control touched here off its starting visibility,
        // whichever that was. Pages are left alone unless their name starts with IndPC.
        if (kind != ControlKind::Page || name.startsWith(u"IndPC"))
            c.setVisible(name, !c.visible(name));
        c.setEnabled(name, false);
    }
    // Index 1 is neither the 0 the reset must write nor an empty selection.
    for (const QString &group : {u"RP1_Code"_s, u"LP1_Code"_s})
        c.setIndex(group, 1);
    c.setIndex(u"AbwLieferung"_s, 1);
    c.setColour(u"PaintBox1"_s, u"black"_s);
    OrderEntryState &s = h.state();
    s.Fassungsname = u"Rahmen"_s;
    s.RefOrder = u"4711"_s;
    s.EditFromImport = true;
    s.CurrentShape128 = u"shape"_s;
    s.CurrentOmaRecord = u"oma"_s;
    s.DigiShapeXML_R = s.DigiShapeXML_L = u"<DigiShape/>"_s;
    s.DigiShape = s.RDMManually = s.LDMManually = true;
    s.R_PD = s.L_PD = s.R_H = s.L_H = s.Boxing_A = s.Boxing_B = s.Boxing_Steg = 3;
    // A sample of the range tables, filled completely with a value that is not zero.
    for (RangeTable *table : {&s.RSphaereVon, &s.RZylBis, &s.LAddBis, &s.LSphStufe, &s.RPriBis})
        table->fill(25);
    // First and last point of the 1001, so a reset loop that stops one short or starts one late is
    // caught.
    s.Shape_R[0] = {30, 0};
    s.Shape_L[1000] = {31, 359};
}

// Goes on after a mismatch, so one run lists all wrong controls; the message names the control and
// the aspect, which the two values alone would not tell.
void expectAll(const ControlStore &c, const QList<Expect> &expected)
{
    for (const Expect &e : expected)
        EXPECT_EQ(actual(c, e), e.value) << e.control.toStdString() << " " << e.aspect.toStdString();
}

void expectEmptyShapeAndState(const OrderEntryState &s)
{
    for (const ShapeTable *table : {&s.Shape_R, &s.Shape_L}) {
        // A failed assertion leaves this helper but not the calling test. The size is checked
        // first so that the loop below is known to cover 1001 points.
        ASSERT_EQ(table->size(), 1001u);
        // Radius and angle of -1 mark an empty point, since 0 is a possible angle. Asserting here
        // stops at the first bad point instead of reporting up to a thousand.
        for (const TShapeRecord &point : *table)
            ASSERT_TRUE(point.Radius == -1 && point.Angle == -1);
    }
    EXPECT_TRUE(s.CurrentShape128.isEmpty() && s.CurrentOmaRecord.isEmpty());
    EXPECT_TRUE(s.DigiShapeXML_R.isEmpty() && s.DigiShapeXML_L.isEmpty());
    EXPECT_FALSE(s.DigiShape || s.RDMManually || s.LDMManually || s.EditFromImport);
    EXPECT_TRUE(s.R_PD == 0 && s.L_PD == 0 && s.R_H == 0 && s.L_H == 0);
    EXPECT_TRUE(s.Boxing_A == 0 && s.Boxing_B == 0 && s.Boxing_Steg == 0);
    // Entry 0 is left out of the comparison. The largest of the others must be 0, which a single
    // 25 left over from changeEverything() would break.
    for (const RangeTable *table : {&s.RSphaereVon, &s.RZylBis, &s.LAddBis, &s.LSphStufe, &s.RPriBis})
        EXPECT_EQ(*std::max_element(table->begin() + 1, table->end()), 0);
}

TEST(ResetFields, EveryChangedFieldGetsItsStartValue)
{
    OrderEntryHarness h;
    changeEverything(h);
    // Ticking CBEdging in changeEverything() ran handlers too; their calls have to go, or the
    // checks below could be met without the reset.
    h.frame().clearCalls();
    h.entry->reset().ResetFields();
    expectAll(h.c(), afterResetFields(h, false));
    // From -2.00 to +2.00 in steps of 0.05 makes 80 steps and so 81 items.
    EXPECT_EQ(h.c().items(u"SizeCorr"_s).size(), 81);
    EXPECT_EQ(h.c().activePage(FormInventory::Pager), FormInventory::PGLens);
    EXPECT_EQ(h.c()[u"PaintBox1"_s].colour, u"white"_s);
    EXPECT_TRUE(h.state().Fassungsname.isEmpty() && h.state().RefOrder.isEmpty());
    expectEmptyShapeAndState(h.state());
    EXPECT_TRUE(h.frame().calls().contains(u"CBEdgingClick"_s));
    EXPECT_TRUE(h.frame().calls().contains(u"BohrEnable(0)"_s));
    const QStringList calc = h.entry->calcStandIn()->calls();
    // All three calculation controls, numbered 0 to 2, must have been cleared; the number in the
    // message tells which one was not.
    for (int control = 0; control < 3; ++control)
        EXPECT_TRUE(calc.contains(u"ClearCalculation(%1)"_s.arg(control))) << control;
}

TEST(ResetFieldsKB, KeepsTheCommissionAndTheThicknessFields)
{
    OrderEntryHarness h;
    changeEverything(h);
    // Holds copies of the entries, not references, because the reset changes the originals in the
    // store.
    std::map<QString, ControlEntry> before;
    for (const QString &name : keptByTheCompleteFrameReset() + visibilityKeptByTheCompleteFrameReset()
                                   + bothSides({u"Ausgleich"_s}))
        before[name] = h.c().entry(name);
    // Set after changeEverything() and before the reset, which then runs as it would for complete
    // spectacles.
    h.state().IsKomplettbrille = true;
    h.entry->reset().ResetFieldsKB();

    expectAll(h.c(), afterResetFields(h, true));
    for (const QString &name : keptByTheCompleteFrameReset()) {
        const ControlEntry &now = h.c().entry(name);
        const ControlEntry &was = before[name];
        // The enabled state is not part of this comparison; for the Ausgleich boxes it is checked
        // separately below.
        EXPECT_TRUE(now.text == was.text && now.items == was.items && now.index == was.index
                    && now.checked == was.checked && now.visible == was.visible)
            << name.toStdString();
    }
    for (const QString &name : visibilityKeptByTheCompleteFrameReset())
        EXPECT_EQ(h.c().visible(name), before[name].visible) << name.toStdString();
    for (const QString &name : bothSides({u"Ausgleich"_s}))
        EXPECT_EQ(h.c().enabled(name), before[name].enabled) << name.toStdString();
    // Name and reference survive this reset, whereas ResetFields() empties both.
    EXPECT_EQ(h.state().Fassungsname, u"Rahmen"_s);
    EXPECT_EQ(h.state().RefOrder, u"4711"_s);
    EXPECT_EQ(h.c().activePage(FormInventory::Pager), FormInventory::PGLens) << "always the lens page";
    expectEmptyShapeAndState(h.state());
}

TEST(ResetFields, TheActivePageFollowsThePageSetUp)
{
    struct Case
    {
        bool completeSpectacles, stock;
        QString reset, resetKB;
    };
    using namespace FormInventory;
    // Stock wins over complete spectacles in the full reset: with both flags set the stock page is
    // expected. The complete-frame reset ends on the lens page in all four combinations.
    const Case cases[] = {{false, false, PGLens, PGLens}, {true, false, PGKBFrame, PGLens},
                          {false, true, PGStock, PGLens}, {true, true, PGStock, PGLens}};
    for (const Case &k : cases) {
        OrderEntryHarness h;
        h.state().IsKomplettbrille = k.completeSpectacles;
        h.state().IsStock = k.stock;
        h.entry->reset().ResetFields();
        EXPECT_EQ(h.c().activePage(Pager), k.reset) << k.completeSpectacles << k.stock;
        // Moves away from the lens page first. In the first case the full reset already ended
        // there, so a reset that never set the page would otherwise pass.
        h.c().setActivePage(Pager, PGTracing);
        h.entry->reset().ResetFieldsKB();
        EXPECT_EQ(h.c().activePage(Pager), k.resetKB) << k.completeSpectacles << k.stock;
    }
}

TEST(ResetFields, EdgingTypeAndChamferFromTheSettings)
{
    struct Case
    {
        const char *name;
        QString preset, chamfer; // "" for a missing key
        QString edgingKey;
        QString chamferText;     // "" for the fourth chamfer item
    };
    // A missing preset acts like 1, while 0 and 2 both lead to the other item. The last row shows
    // that a chamfer text outside the list is taken over as it stands.
    const Case cases[] = {
        {"defaults", {}, {}, u"INPUT_CB0202"_s, {}},
        {"1", u"1"_s, {}, u"INPUT_CB0202"_s, {}},
        {"0", u"0"_s, {}, u"INPUT_CB0201"_s, {}},
        {"2", u"2"_s, {}, u"INPUT_CB0201"_s, {}},
        {"a chamfer no item knows", u"1"_s, u"Facette 30°"_s, u"INPUT_CB0202"_s, u"Facette 30°"_s},
    };
    for (const Case &k : cases) {
        // Both resets must read the settings alike, so each row runs through both with the same
        // expectation.
        for (bool completeFrame : {false, true}) {
            SCOPED_TRACE(std::string(k.name) + (completeFrame ? " (complete frame)" : ""));
            OrderEntryHarness h;
            // An empty string means the key is not written at all, which is what exercises the
            // default.
            if (!k.preset.isEmpty())
                h.setIni(u"NORVA"_s, u"FRVoreinstellung"_s, k.preset);
            if (!k.chamfer.isEmpty())
                h.setIni(u"MAIN"_s, u"EdgingChamfer"_s, k.chamfer);
            // A text that is neither of the expected items, so the check fails if the reset leaves
            // the control alone.
            h.c().setText(u"EdgingType"_s, u"alt"_s);
            completeFrame ? h.entry->reset().ResetFieldsKB() : h.entry->reset().ResetFields();
            EXPECT_EQ(h.c().text(u"EdgingType"_s), h.tr(k.edgingKey));
            EXPECT_EQ(h.c().text(u"EdgingChamfer"_s),
                      k.chamferText.isEmpty() ? h.tr(u"INPUT_CB0304"_s) : k.chamferText);
        }
    }
}

TEST(ResetFields, SizeCorrectionItemsCarryTheLocalesSeparatorAndItsTextAPoint)
{
    // A default-constructed QLocale takes the current default, which is process-wide and is put
    // back at the end of the test for the tests after it.
    const QLocale saved;
    for (const auto &[locale, separator] : {std::pair{QLocale::German, u","_s}, {QLocale::English, u"."_s}}) {
        // Set before the harness is built, so whatever formats numbers from here on uses this
        // locale.
        QLocale::setDefault(QLocale(locale));
        OrderEntryHarness h;
        h.entry->reset().ResetFields();
        const QStringList items = h.c().items(u"SizeCorr"_s);
        // The checks below index into the list, so a wrong size has to stop the test here.
        ASSERT_EQ(items.size(), 81);
        EXPECT_EQ(items.first(), u"-2"_s + separator + u"00"_s);
        // Item i stands for -2.00 plus i times 0.05: 1 gives -1.95, 40 gives zero with a plus sign
        // and 41 gives +0.05.
        EXPECT_EQ(items[1], u"-1"_s + separator + u"95"_s);
        EXPECT_EQ(items[40], u"+0"_s + separator + u"00"_s);
        EXPECT_EQ(items[41], u"+0"_s + separator + u"05"_s);
        EXPECT_EQ(items.last(), u"+2"_s + separator + u"00"_s);
        // A set drops duplicates, so an equal size proves that all 81 items differ, for example
        // that rounding has not produced one twice.
        EXPECT_EQ(QSet<QString>(items.begin(), items.end()).size(), 81);
        EXPECT_EQ(h.c().text(u"SizeCorr"_s), u"+0.00"_s);
    }
    QLocale::setDefault(saved);
}

// The prism modes' and the edging box's handlers run once, also when the
// state did not change.
TEST(ResetFields, RunsThePrismModeAndEdgingHandlersOnce)
{
    OrderEntryHarness h;
    // The first reset brings the controls to their end state. The second one, which is recorded,
    // then finds nothing to change and must still run the handlers.
    h.entry->reset().ResetFields();
    h.frame().clearCalls();
    h.c().setRecording(true);
    h.entry->reset().ResetFields();
    const QStringList ran = h.c().ran();
    EXPECT_EQ(ran.count(u"RP1_CodeClick"_s), 1);
    EXPECT_EQ(ran.count(u"LP1_CodeClick"_s), 1);
    EXPECT_EQ(ran.count(u"CBEdgingClick"_s), 1);
    // The frame's own record is counted as well, so one click of the box must also reach the frame
    // exactly once.
    EXPECT_EQ(h.frame().calls().count(u"CBEdgingClick"_s), 1);
}

TEST(ResetFields, ANewOrderIsResetWhenShownAStoredOneIsNot)
{
    OrderEntryHarness h;
    h.c().setText(u"kommtext"_s, u"Kunde"_s);
    h.c().setText(u"RHSA3"_s, u"12"_s);
    // Opening a stored order must leave the two texts set above alone, because the reset belongs
    // to new orders.
    h.openStored(1);
    EXPECT_EQ(h.c().text(u"kommtext"_s), u"Kunde"_s);
    EXPECT_EQ(h.c().text(u"RHSA3"_s), u"12"_s);
    h.openNew();
    EXPECT_EQ(h.c().text(u"kommtext"_s), QString());
    EXPECT_EQ(h.c().text(u"RHSA3"_s), u"0.0"_s);
    EXPECT_EQ(h.c().text(u"ED_R_HSA_99"_s), u"14.0"_s); // in the decimals of the row's step
    // The PD row of the free sheet keeps the 0 written by the reset, in two decimals where HSA
    // above shows one.
    EXPECT_EQ(h.c().text(u"ED_L_PD_99"_s), u"0.00"_s) << "what the reset writes, not the standard";
}

} // namespace
