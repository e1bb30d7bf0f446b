#pragma once

class THauptform;
class TMakeCF;
class TWaitSplash;

// The dialog of the main window's convert action, with the complete-frame
// catalogue of the program's connections, settings, texts and wait window.
TMakeCF *CreateMakeCF(THauptform &main, TWaitSplash &wait);

// The convert action (PopupMakeCF) on the main window's current order: the
// row is read again by its number (a row gone meanwhile gives the message
// and nothing changes), the dialog shown with the row's right lens code,
// and a chosen offer written into that row; the list is then refreshed.
void PopupMakeCFClick(THauptform &main, TMakeCF &dialog);
