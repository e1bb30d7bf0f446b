#pragma once

#include <QString>

// Which actions of the order list's popup menu fit the current row.
struct OrderPopupState
{
    bool PopupEdit = true;
    bool PopupDelete = true;
    bool PopupParking = true;
    bool PopupOneSpecific = true;
    bool PopupArchive = true;
    bool PopupMakeCF = true;
    bool PopupCopy = true;
    bool PopupMultiCopy = true;
    // visibility, fixed at start-up
    bool PopupOMAExportVisible = false;
    bool PopupMultiCopyVisible = false;
};

struct OrderPopupInput
{
    bool archiveView = false;
    QString status;                 // STATUS of the current row
    bool blockImportedLens = false; // MAIN/BLOCKIMPORTEDLENS "YES"
    // The buttons of new lens, complete-spectacles, grid and goods orders
    // and the archive button are all disabled (ordering is blocked).
    bool orderingBlocked = false;
};

// The menu's states for the row. "Bearbeiten" and "Mehrfachkopie" keep
// their previous state unless ordering is blocked, which disables them
// (and nothing here enables them again); blocking also disables
// "Kopieren", "Zu Komplettbrille konvertieren" and "Parken / Aktivieren".
OrderPopupState OrderPopupRules(const OrderPopupInput &input, const OrderPopupState &previous);
