/*
 * Shows one dialog object five times in a row and checks after each showing which choice it
 * reports and how many messages came up.
 */
#include "BuiltTranslations.h"
#include "FakeMessageBox.h"
#include "GuiTestSupport.h"
#include "TKBOutOfStock.h"
#include "TestSupport.h"

#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

// Each showing starts without a choice; OK gives the marked choice (and its
// confirmation) or none, and closing the window is no choice either.
TEST(KBOutOfStock, EachShowingStartsWithoutAChoice)
{
    BuiltTranslations texts(u"DE"_s);
    FakeMessageBox boxes;
    TKBOutOfStock dialog;
    // The order matters because the dialog is reused: showings with a choice alternate with ones
    // without, so a mark or selection left over from the one before would be noticed. The last
    // case marks RB1 but closes the window, which must still give 0.
    const struct
    {
        QRadioButton *mark; // nullptr: none
        bool ok;            // OK, else the window is closed
        int selection;
        int confirmations;
    } cases[] = {{dialog.RB2, true, 2, 1}, {nullptr, false, 0, 0}, {dialog.RB1, true, 1, 1},
                 {nullptr, true, 0, 0}, {dialog.RB1, false, 0, 0}};
    bool shot = false;
    for (const auto &c : cases) {
        // Emptied each time, so that the count below belongs to this showing alone.
        boxes.clear();
        // Has to be set up before exec(), which returns only once the dialog is closed.
        whenModal(&dialog, [&] {
            EXPECT_FALSE(dialog.RB1->isChecked());
            EXPECT_FALSE(dialog.RB2->isChecked());
            EXPECT_EQ(dialog.windowTitle(), u"Komplettbrille zu ESV"_s);
            EXPECT_EQ(dialog.Label1->text(), u"Der Lagerbestand dieser Fassung ist 0."_s);
            EXPECT_EQ(dialog.RadioGroup1->title(), u"Auftrag speichern als"_s);
            EXPECT_EQ(dialog.RB1->text(), u"Einschleifauftrag"_s);
            EXPECT_EQ(dialog.RB2->text(), u"Fernrandungsauftrag"_s);
            if (!shot) {
                ASSERT_TRUE(waitShownOnScreen(&dialog));
                EXPECT_TRUE(saveScreenshot(&dialog, artifactPath(u"kb-out-of-stock.png"_s)));
                shot = true;
            }
            if (c.mark)
                c.mark->click();
            if (c.ok)
                dialog.AdvGlowButton1->click();
            else
                dialog.reject();
        });
        dialog.exec();
        EXPECT_EQ(dialog.Selection, c.selection);
        EXPECT_EQ(boxes.shown().size(), c.confirmations);
    }
}
