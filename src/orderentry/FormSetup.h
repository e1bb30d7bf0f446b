#pragma once

#include <QString>

class ControlStore;
class OrderEntry;
struct OrderEntryState;

// The form's set-up: creation, every showing (FormShow), activation,
// closing and the cancel button. A showing brings the pages, buttons,
// lists and the tracer control in line with the mode and the page set-up
// (standard, complete spectacles, stock grid); what the lens choice, the
// reset and the texts add runs through their handlers by name.
class FormSetup
{
public:
    explicit FormSetup(OrderEntry &entry);

    void FormCreate();
    void FormShow();
    void FormActivate() {}
    void FormClose();
    // Cancel: modes 0, 1 and 3 ask first; mode 2 closes at once.
    void AbbruchClick();

    // The tracer control's settings from the workstation's section, and the
    // caption of the Trace button.
    void applyTracerSettings();

    // The visibility of OK, OKWeiter, BTSaveAsDraft, Loeschen, Archivieren,
    // Preisauskunft, CopyOrder and the copy buttons' state for the mode.
    void applyModeButtons();
    // A diameter list is usable unless its side's thickness optimisation
    // holds it at "opt".
    void applyDiameterState();

private:
    void setUpPages();
    void setUpEdging();
    void fillDeliveryList();
    void selectCompleteFrame();

    OrderEntry &m_entry;
    OrderEntryState &m_state;
    ControlStore &m_c;
};
