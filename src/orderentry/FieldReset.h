#pragma once

#include <QString>
#include <QStringList>

class ControlStore;
class OrderEntry;
struct OrderEntryState;

// Puts every entry of the form back to its start value: ResetFields before
// a new or a stored order is entered, ResetFieldsKB before the lens page is
// filled from a chosen complete frame (it keeps the commission, the remark,
// the thickness fields' visibility and a few more). Unchecked boxes and the
// prism modes run their click handlers, so the dependent fields follow.
class FieldReset
{
public:
    explicit FieldReset(OrderEntry &entry);

    void ResetFields();
    void ResetFieldsKB();

    // The size-correction items: -2.00 to +2.00 in steps of 0.05, signed,
    // with the locale's decimal separator.
    static QStringList SizeCorrItems();

private:
    void reset(bool completeFrame);
    void resetControls(bool completeFrame);
    void resetIndividual(bool completeFrame);
    void resetShapeAndEdging();
    void resetCalculationPage();
    void resetState();
    // Sets the state and runs the control's click handler once, whether or
    // not the state changed.
    void setThenClick(const QString &name, bool checked);
    void indexThenClick(const QString &name, int index);

    OrderEntry &m_entry;
    OrderEntryState &m_state;
    ControlStore &m_c;
};
