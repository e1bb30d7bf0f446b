/*
 * Opens the measurements window by its two ways in, the tool bar and the order entry, and checks
 * what it shows and what reaches the order. The window is modal, so the call that opens it returns
 * only once it is closed. whenModal is therefore given its steps beforehand, and these record the
 * state and close the window again.
 */
#include "ControlNames.h"
#include "DemoOrders.h"
#include "Forms.h"
#include "GuiTestSupport.h"
#include "IndividualTabInventory.h"
#include "Init.h"
#include "Initialization.h"
#include "MainWindowFixture.h"
#include "TEingabemaske.h"
#include "TORVEX.h"
#include "TWaitSplash.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QTimer>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

class MeasurementsWindow : public FormsFixture
{
protected:
    // Filled while the window is open and checked after it has closed. indivTyp starts at 0, which
    // neither test expects, and takeOverShown at true, which the first test needs turned to false.
    struct Seen
    {
        bool shown = false;
        int indivTyp = 0;
        bool takeOverShown = true;
        bool pl99 = false, hsa99 = false;
    };
};

TEST_F(MeasurementsWindow, TheToolBarButtonOpensItOnlyForLooking)
{
    ASSERT_TRUE(ORVEX);
    // Stands for a value left from earlier use, which the tool bar button must replace with -1.
    ORVEX->values.IndivTyp = 11;
    auto result = std::make_shared<Seen>();
    whenModal(ORVEX, [result] {
        result->shown = ORVEX->isVisible();
        result->indivTyp = ORVEX->values.IndivTyp;
        result->takeOverShown = ORVEX->BT_TakeData->isVisible();
        ORVEX->BT_Cancel->click();
    });
    Hauptform->button(u"AdvGlowButton112"_s)->click();
    EXPECT_TRUE(result->shown);
    EXPECT_EQ(result->indivTyp, -1);
    EXPECT_FALSE(result->takeOverShown);
    EXPECT_FALSE(ORVEX->isVisible());
    EXPECT_FALSE(WaitSplash->isVisible());
}

TEST_F(MeasurementsWindow, TheOrderEntryOpensItForTheShownTab)
{
    ControlStore &c = Eingabemaske->entry().controls();
    c.setActivePage(IndividualTabs::PageControlName(Side::R), SheetName(Side::R, 99));
    // Only the PL row of the right side stays visible, so PL_99 must come out set and HSA_99 not.
    for (const Row99 &row : IndividualTabs::Rows99()) {
        c.setVisible(Row99Name(Side::R, u"PA"_s, row.key), row.key == u"PL");
        c.setVisible(Row99Name(Side::L, u"PA"_s, row.key), false);
    }
    c.setText(u"FRPD_R"_s, u"kept"_s);
    auto seen = std::make_shared<Seen>();
    whenModal(ORVEX, [seen] {
        seen->shown = ORVEX->isVisible();
        seen->indivTyp = ORVEX->values.IndivTyp;
        seen->takeOverShown = ORVEX->BT_TakeData->isVisible();
        seen->pl99 = ORVEX->values.flags.PL_99;
        seen->hsa99 = ORVEX->values.flags.HSA_99;
        ORVEX->BT_Cancel->click();
    });
    c.run(u"BTGetORVEXClick"_s);
    EXPECT_TRUE(seen->shown);
    EXPECT_EQ(seen->indivTyp, 99);
    EXPECT_TRUE(seen->takeOverShown);
    EXPECT_TRUE(seen->pl99);
    EXPECT_FALSE(seen->hsa99);
    EXPECT_EQ(c.text(u"FRPD_R"_s), u"kept"_s) << "cancelled: nothing is taken";

    // taken over: the window's texts reach the order
    whenModal(ORVEX, [] {
        ORVEX->edits.value(u"EDFarPDR"_s)->setText(u"31.25"_s);
        ORVEX->BT_TakeData->click();
    });
    c.run(u"BTGetORVEXClick"_s);
    EXPECT_EQ(c.text(u"FRPD_R"_s), u"31.25"_s);
    EXPECT_TRUE(ORVEX->values.flags.PL_99) << "the flags stay set";
}

} // namespace
