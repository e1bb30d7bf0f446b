#pragma once

#include "CompleteFrameCatalogue.h"
#include "ImportedOrderItem.h"

#include <functional>

// The complete-frame step of the b2bRezod import, once per order item
// before its rows are built: finds the ordered frame in the supplier's
// complete-frame catalogue (by frame id, frame code or EAN13), the glazing
// offer whose data set holds the right lens's code, makes sure that data
// set is in the complete-frame catalogue (from the cache or downloaded) and
// decides whether the item is a complete-frame order.
//
// It works on the catalogue's cached documents, never on a form: the
// structure is fetched again past its age but nobody is asked, and the
// offers come from the frame's cached configuration. Its downloads and
// imports change no order row, so the caller runs it before the file's
// transaction opens.
struct ImportedCompleteFrame
{
    CompleteFrameResult result;  // handed to the item-to-rows step
    QString offerId, frameId;    // KBNUMMER and KBFASSUNG as resolved
    QDomElement frameItem, offer; // the catalogue's elements (null when not found)
};

// show, when set, is told the frame and offer of a complete-frame order
// (the program shows them in the order entry's trees while no order is
// open there).
ImportedCompleteFrame ResolveCompleteFrame(
    const QDomElement &item, const CompleteFrameCatalogue &catalogue,
    const std::function<void(const QDomElement &frameItem, const QDomElement &offer)> &show = {});
