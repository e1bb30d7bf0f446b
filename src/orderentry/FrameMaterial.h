#pragma once

#include <QString>

class ControlStore;
class OrderEntry;
struct OrderEntryState;

// The frame material and what hangs on it: the bevel list, the groove and
// drill inputs, the thickness and refractive-index notices, the usable
// shape buttons, the per-lens edging locks of the lock table, the size
// correction's range and the clearing of the shape with its edging data.
// Every call decides from the material, the lens codes, the mode and the
// kind of order as they are now, so the same call gives the same state.
class FrameMaterial
{
public:
    explicit FrameMaterial(OrderEntry &entry);

    void FrameMaterialChange();
    // Enables or disables the drill inputs; disabling a new or open order
    // that is not a complete frame also empties them.
    void BohrEnable(bool enable);
    // The edging locks of the two lens codes, every matching entry of the
    // lock table in table order.
    void SetDFROpt(const QString &rightCode, const QString &leftCode);
    // The enabled state of the shape buttons and of the material-dependent
    // inputs by kind of order, mode and material.
    void SetShapeFunctions();
    void SizeCorrExit();
    // "Form löschen": the shape and its edging data go; no recalculation.
    void LoeschenFormClick();

private:
    bool is(const QString &key) const;
    bool drilled() const;
    bool nylor() const;
    void bevel(const QString &key);
    void grooveFromIni();
    void grooveLockOfLensCodes();
    void allDrillEdits(const QString &text);
    void refractiveIndexWarning();
    void thicknessWarning();
    void notice(const QString &text);
    QString ini(const QString &section, const QString &key, const QString &fallback) const;

    OrderEntry &m_entry;
    OrderEntryState &m_state;
    ControlStore &m_c;
};
