#pragma once

#include <QString>

class ControlStore;
class OrderEntry;
struct OrderEntryState;

// What the main window's tool bar does to the form before it shows it for
// a new lens, complete-spectacles or grid order: the supplier, the empty
// complete-frame choice, the page set-up flags, the lens lists by the lens
// filter, and mode 0.
class NewOrder
{
public:
    explicit NewOrder(OrderEntry &entry);

    // The form's state for a new order; the caller then shows the form.
    // The lists are left as far as they got when the catalogue fails.
    void prepare(bool KBModus, bool StockModus);

private:
    void fillLensLists(const QString &sortClause);

    OrderEntry &m_entry;
    OrderEntryState &m_state;
    ControlStore &m_c;
};
