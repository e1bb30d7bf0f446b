#pragma once

#include "CompleteFrameCatalogue.h"

class DbConnection;
class THauptform;
class TMakeCF;
class TWaitSplash;

// The complete-frame catalogue of the b2bRezod order import: the program's
// settings, texts and login, no wait window and no question (the import's
// dialog shows its progress in its memo).
CompleteFrameCatalogue ImportCFCatalogue(DbConnection &completeFrame);

// The dialog of the main window's convert action, with the complete-frame
// catalogue of the program's connections, settings, texts and wait window.
TMakeCF *CreateMakeCF(THauptform &main, TWaitSplash &wait);

// The convert action (PopupMakeCF) on the main window's current order: the
// row is read again by its number (a row gone meanwhile gives the message
// and nothing changes), the dialog shown with the row's right lens code,
// and a chosen offer written into that row; the list is then refreshed.
void PopupMakeCFClick(THauptform &main, TMakeCF &dialog);
