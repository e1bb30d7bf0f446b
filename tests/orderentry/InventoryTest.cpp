/*
 * Checks the control inventory of the order form as data, with no form opened and no event fired.
 * Name helpers are compared with literal names, and a newly built OrderEntryState supplies the
 * control store whose parents, kinds, texts and visibility are read. The store is only read,
 * through a const reference, so the tests share nothing and need no order.
 */
#include "ControlNames.h"
#include "FormInventory.h"
#include "IndividualTabInventory.h"
#include "OrderEntryState.h"

#include <gtest/gtest.h>

#include <QSet>

using namespace Qt::StringLiterals;

namespace {

// One name in both spellings, side letter in front and side letter at the end. A tab of 0 adds no
// number: Ferne on the left gives LFerne and Ferne_L.
struct NameCase
{
    Side side;
    const char16_t *stem;
    int tab;
    const char16_t *prefixed;
    const char16_t *suffixed;
};

TEST(ControlNames, FollowTheFormsPatternsAndItsFewOwnSpellings)
{
    // The odd spellings hold for one side and one form: LGRavAng7 but RGravAng7, LBPD4_r but
    // LBPD4_L, LBProglen24_L but LBProgLen24_R. The neighbouring rows catch an exception that
    // spreads to the other side.
    const NameCase cases[] = {
        {Side::R, u"HSA", 3, u"RHSA3", u"HSA3_R"},
        {Side::L, u"Ferne", 0, u"LFerne", u"Ferne_L"},
        {Side::L, u"GravAng", 7, u"LGRavAng7", u"GravAng7_L"},
        {Side::R, u"GravAng", 7, u"RGravAng7", u"GravAng7_R"},
        {Side::R, u"LBPD", 4, u"RLBPD4", u"LBPD4_r"},
        {Side::L, u"LBPD", 4, u"LLBPD4", u"LBPD4_L"},
        {Side::L, u"LBProgLen", 24, u"LLBProgLen24", u"LBProglen24_L"},
        {Side::R, u"LBProgLen", 24, u"RLBProgLen24", u"LBProgLen24_R"},
        {Side::L, u"CBObj", 11, u"LCBObj11", u"CBObj11_L"},
    };
    for (const NameCase &c : cases) {
        SCOPED_TRACE(QString::fromUtf16(c.prefixed).toStdString());
        EXPECT_EQ(ControlName(c.side, QString::fromUtf16(c.stem), c.tab), QString::fromUtf16(c.prefixed));
        EXPECT_EQ(SuffixName(c.side, QString::fromUtf16(c.stem), c.tab), QString::fromUtf16(c.suffixed));
    }
    EXPECT_EQ(SheetName(Side::R, 11), u"IndPCR_TS11"_s);
    EXPECT_EQ(Row99Name(Side::L, u"ED"_s, u"INS"_s), u"ED_L_INS_99"_s);
    EXPECT_EQ(IndividualTabs::OrvexButtonName(Side::R, 1), u"BTRORVEX_1"_s);
    EXPECT_EQ(IndividualTabs::OrvexButtonName(Side::L, 99), u"BT_L_ORVEX_99"_s);
}

TEST(IndividualTabInventory, HasTwentySixSheetsASideWithTheirFieldsAndRows)
{
    const OrderEntryState state; // every name added once, or the state would throw
    const ControlStore &c = state.controls;
    for (Side side : {Side::R, Side::L}) {
        int sheets = 0;
        for (const QString &name : c.names()) {
            // Sheets have the page control as direct parent, while a field such as LGRavAng7 has
            // its sheet, so fields are not counted.
            if (c[name].parent == IndividualTabs::PageControlName(side) && c[name].kind == ControlKind::Page)
                ++sheets;
        }
        EXPECT_EQ(sheets, 26);
    }
    // fields, their labels or boxes, start texts
    EXPECT_EQ(c.text(u"RHSA"_s), u"13"_s);
    EXPECT_EQ(c.text(u"LInklination"_s), u"7"_s);
    EXPECT_EQ(c.text(u"RH29"_s), u"0.0"_s);
    EXPECT_EQ(c[u"LGRavAng7"_s].parent, u"IndPCL_TS7"_s);
    EXPECT_TRUE(c.has(u"CBInset24_L"_s));
    EXPECT_TRUE(c.has(u"LBProglen24_L"_s));
    EXPECT_TRUE(c.has(u"LBPD4_r"_s));
    EXPECT_TRUE(c.has(u"LBInset13_R"_s));
    EXPECT_FALSE(c.has(u"LBNaehe11_R"_s)); // a box stands there
    EXPECT_FALSE(c.has(u"BTRORVEX_25"_s));
    EXPECT_TRUE(c.has(u"BTLORVEX_29"_s));
    EXPECT_EQ(c.text(u"DATA_R_PL_99"_s), u";;;;;100"_s);
    EXPECT_EQ(c[u"PA_L_OBJ_99"_s].tag.toInt(), 212);
    EXPECT_FALSE(c.visible(u"IndPC_R"_s));
    // items by field
    const IndividualSheet *eleven = IndividualTabs::Sheet(11);
    // Stops the test here, because the pointer is dereferenced in the loop below.
    ASSERT_NE(eleven, nullptr);
    QStringList items;
    for (const IndividualField &field : eleven->fields)
        items.append(field.item);
    EXPECT_EQ(items, (QStringList{u"HSA"_s, u"PD"_s, u"INKL"_s, u"PL"_s, u"WRAP"_s, u"PPNAEHE"_s, u"PPMITTE"_s}));
    EXPECT_TRUE(IndividualTabs::Sheet(25)->fields.isEmpty());
}

TEST(IndividualTabInventory, MapsEveryTypeToItsSheet)
{
    // Types may share a sheet: 9 and 10 both give 10, 11 and 28 both give 11. Types without a
    // sheet give 0, be they inside the range (18, 22) or outside it (30, -1).
    const std::pair<int, int> cases[] = {{1, 1},   {8, 8},   {9, 10},  {10, 10}, {11, 11}, {28, 11}, {18, 0},
                                         {22, 0},  {25, 25}, {29, 29}, {99, 99}, {0, 0},   {30, 0},  {-1, 0}};
    for (const auto &[type, sheet] : cases)
        EXPECT_EQ(IndividualTabs::SheetOfType(type), sheet) << "type " << type;
}

TEST(FormInventory, EveryParentIsAControlAndTheFormStartsAsDesigned)
{
    const OrderEntryState state;
    const ControlStore &c = state.controls;
    // An empty parent is accepted as top level; any other must itself be a name in the store.
    for (const QString &name : c.names()) {
        const QString parent = c[name].parent;
        EXPECT_TRUE(parent.isEmpty() || c.has(parent)) << name.toStdString() << " on " << parent.toStdString();
    }
    for (const QString &hidden : {u"Stueckzahl"_s, u"RZu6"_s, u"LZuC6"_s, u"Loeschen"_s, u"Archivieren"_s,
                                  u"Preisauskunft"_s, u"CopyOrder"_s, u"BTOnlineVali"_s, u"Kommnr"_s})
        EXPECT_FALSE(c.visible(hidden)) << hidden.toStdString();
    // Qt reads a single ampersand as a shortcut mark, so the doubled one displays as one.
    EXPECT_EQ(c.text(u"OK"_s), u"OK && Ende"_s);
    EXPECT_EQ(c.text(u"OKWeiter"_s), u"OK && Weiter"_s);
    for (int hole = 1; hole <= 6; ++hole)
        EXPECT_TRUE(c.has(u"DP%1_L_Y1"_s.arg(hole)));
}

} // namespace
