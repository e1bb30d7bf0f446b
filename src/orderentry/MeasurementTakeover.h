#pragma once

#include <QString>

class ControlStore;
class OrderEntry;
struct OrderEntryState;
struct OrvexResult;

// Takes a centration measurement over into the order: the measurements
// dialog opens from the ORVEX button of every individual tab and of the
// shape page; on take-over the measured values go into the fields of the
// tab shown (rounded and held within that tab's ranges, no checks run), the
// shape page's PD and heights, and, as the operator chose in the dialog,
// the commission text, the prescription and the frame shape.
class MeasurementTakeover
{
public:
    explicit MeasurementTakeover(OrderEntry &entry);

    void BTGetORVEXClick();

    // The tab whose values the dialog is asked for: the last of the tested
    // sheets that is the active sheet of either side; 0 for none.
    int ShownTab() const;

private:
    void writeTabValues(int tab, const OrvexResult &result);
    void writeRows99(const OrvexResult &result);
    void takeShape(const OrvexResult &result);
    bool takeStandardShape(const OrvexResult &result);
    bool takeMeasuredShape(const OrvexResult &result);
    void afterShape();

    OrderEntry &m_entry;
    OrderEntryState &m_state;
    ControlStore &m_c;
};
