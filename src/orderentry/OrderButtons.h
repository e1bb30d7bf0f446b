#pragma once

#include "ControlNames.h"

#include <QString>

class ControlStore;
class OrderEntry;
struct OrderEntryState;

// The bottom bar's buttons that finish an order: "OK && Ende" checks, saves
// and closes (in stock mode it saves the stock grid), "OK && Weiter" checks,
// saves and empties the form for the next order, the validation button
// brings the derived fields up to date and opens the online validation.
// Delete and archive act on the stored order shown and close the form;
// copy turns the form into a new order that starts as a copy.
//
// The form closes only after the rows were stored: a refused or failed save
// or delete keeps it open with every entry.
class OrderButtons
{
public:
    explicit OrderButtons(OrderEntry &entry);

    void OKClick();
    void OKWeiterClick();
    void BTOnlineValiClick();
    void LoeschenClick();
    void ArchivierenClick();
    void CopyOrderClick();

private:
    // The lens handlers of both sides once more; the product-name handler
    // always or only for a name that is not blank; with the thickness
    // optimisation's code put into a free option slot.
    void refreshFields(bool nameAlways, bool optimisationSlot);
    // The plano questions; false when either was answered No.
    bool planoQuestions();
    // The checks and their boxes; true when the order may be saved. After
    // the error boxes the frame-catalogue page is shown when asked.
    bool checksAllowSave(bool framePageOnErrors);
    void remarkWarning();
    void stockBranch();
    void resetCompleteFrame();
    // The order number of the row the form shows, 0 without one.
    int shownNumber() const;

    OrderEntry &m_entry;
    OrderEntryState &m_state;
    ControlStore &m_c;
};
