#pragma once

class ControlStore;
class OrderEntry;
struct OrderEntryState;

// The piece-count mode of the lens page (on while Stueckzahl is shown: the
// order is a number of pieces of one stock lens) and the lens lists that
// each switch refills.
class PieceCount
{
public:
    explicit PieceCount(OrderEntry &entry);

    void StueckzahlDeactivate();
    void Label1DblClick();
    void StueckzahlDblClick();

private:
    void switchOn();
    void switchOff();
    void fillLensLists(bool on);

    OrderEntry &m_entry;
    OrderEntryState &m_state;
    ControlStore &m_c;
};
