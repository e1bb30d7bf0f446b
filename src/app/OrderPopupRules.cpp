/*
 * Derives the popup menu's flags from the row's status and the view, then lets blocked ordering
 * switch some of them off again.
 */
#include "OrderPopupRules.h"

using namespace Qt::StringLiterals;

OrderPopupState OrderPopupRules(const OrderPopupInput &input, const OrderPopupState &previous)
{
    OrderPopupState s = previous;
    const QString &status = input.status;
    const bool orders = !input.archiveView;
    s.PopupDelete = true;
    s.PopupParking = orders && (status == u"O"_s || status == u"P"_s);
    s.PopupOneSpecific = orders && status == u"O"_s;
    s.PopupArchive = orders && status == u"S"_s;
    s.PopupMakeCF = orders && (status == u"O"_s || status == u"P"_s);
    s.PopupCopy = input.archiveView || !(status == u"S"_s && input.blockImportedLens);
    // Has to come last, because it overrides flags set above: an open order loses PopupParking and
    // PopupMakeCF here.
    if (input.orderingBlocked) {
        s.PopupCopy = false;
        s.PopupMakeCF = false;
        s.PopupEdit = false;
        s.PopupParking = false;
        s.PopupMultiCopy = false;
    }
    return s;
}
