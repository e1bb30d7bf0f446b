#pragma once

class ControlStore;
class OrderEntry;
struct OrderEntryState;

// The header row's lists and fields: the TAN list of the chosen lenses,
// the TAN notice, the deviating delivery and the remark fields.
class HeaderLists
{
public:
    explicit HeaderLists(OrderEntry &entry);

    // Refills the TAN list: the TANs of every action that lists the right
    // or the left lens code, each once, in the order of the action table
    // and then of the TAN table.
    void TANCodeEnter();
    // A chosen TAN gets a notice.
    void TANCodeExit();
    void BemerkungExit() {}
    // The complaint-remark picker: on OK its remark replaces the remark
    // (whatever its length) and its reference order the order's.
    void BTEasyReklaClick();
    // Delete (key code 46) clears the chosen delivery.
    void AbwLieferungKeyDown(int key);

private:
    OrderEntry &m_entry;
    OrderEntryState &m_state;
    ControlStore &m_c;
};
