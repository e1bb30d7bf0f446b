/*
 * Checks which actions of the order popup menu are enabled for a row. OrderPopupRules takes the
 * row's status and settings together with the previous menu state and returns the new state. Some
 * fields are worked out afresh at each call while others carry over, so the result can depend on
 * earlier calls.
 */
#include "OrderPopupRules.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

TEST(PopupRules, ActionsThatFitTheRowsStatus)
{
    struct Case
    {
        bool archive;
        QString status;
        bool block;
        bool parking, oneSpecific, archiveAction, makeCF, copy;
    };
    // An unknown status such as Z still allows copying. The block on imported lenses stops copying
    // only for sent orders outside the archive.
    const Case cases[] = {
        {false, u"O"_s, false, true, true, false, true, true},
        {false, u"P"_s, false, true, false, false, true, true},
        {false, u"D"_s, false, false, false, false, false, true},
        {false, u"S"_s, false, false, false, true, false, true},
        {false, u"S"_s, true, false, false, true, false, false}, // imported lenses blocked: no copy of a sent order
        {false, u"X"_s, true, false, false, false, false, true},
        {true, u"O"_s, false, false, false, false, false, true},
        {true, u"S"_s, true, false, false, false, false, true}, // the archive always copies
        {false, u"Z"_s, false, false, false, false, false, true},
    };
    for (const Case &c : cases) {
        OrderPopupInput input;
        input.archiveView = c.archive;
        input.status = c.status;
        input.blockImportedLens = c.block;
        // Each case starts from a default state, so nothing carries over from the case before.
        const OrderPopupState s = OrderPopupRules(input, OrderPopupState());
        const std::string what = (c.archive ? "archive " : "orders ") + c.status.toStdString();
        EXPECT_TRUE(s.PopupDelete) << what;
        EXPECT_EQ(s.PopupParking, c.parking) << what;
        EXPECT_EQ(s.PopupOneSpecific, c.oneSpecific) << what;
        EXPECT_EQ(s.PopupArchive, c.archiveAction) << what;
        EXPECT_EQ(s.PopupMakeCF, c.makeCF) << what;
        EXPECT_EQ(s.PopupCopy, c.copy) << what;
        EXPECT_TRUE(s.PopupEdit) << what;
        EXPECT_TRUE(s.PopupMultiCopy) << what;
    }
}

TEST(PopupRules, BlockedOrderingDisablesEditingAndNothingHereEnablesItAgain)
{
    OrderPopupInput input;
    input.status = u"O"_s;
    input.orderingBlocked = true;
    OrderPopupState s = OrderPopupRules(input, OrderPopupState());
    EXPECT_FALSE(s.PopupEdit);
    EXPECT_FALSE(s.PopupMultiCopy);
    EXPECT_FALSE(s.PopupCopy);
    EXPECT_FALSE(s.PopupMakeCF);
    EXPECT_FALSE(s.PopupParking);
    // Deleting and PopupOneSpecific stay enabled while ordering is blocked.
    EXPECT_TRUE(s.PopupDelete);
    EXPECT_TRUE(s.PopupOneSpecific);

    input.orderingBlocked = false;
    // The earlier result goes back in: editing and multiple copying stay off, whereas copying and
    // parking are worked out again from the input.
    s = OrderPopupRules(input, s);
    EXPECT_FALSE(s.PopupEdit);
    EXPECT_FALSE(s.PopupMultiCopy);
    EXPECT_TRUE(s.PopupCopy);
    EXPECT_TRUE(s.PopupParking);

    s.PopupOMAExportVisible = true;
    EXPECT_TRUE(OrderPopupRules(input, s).PopupOMAExportVisible) << "the visibility is the start-up's";
}
