#pragma once

struct MainWindowOptions;
class THauptform;
class TSplashNorva;
class TVersionhistory;
class TWaitSplash;

// The program's forms, each created once at start and living until the end.
extern THauptform *Hauptform;
extern TWaitSplash *WaitSplash;
extern TVersionhistory *Versionhistory;
extern TSplashNorva *SplashNorva;

// Creates the forms in their order, the main window first. The main
// window is shown as it is created and runs its start-up then, before any
// other form exists; a start-up that fails throws StartupError (the forms
// made so far are freed). The first form becomes the main window.
void CreateForms(const MainWindowOptions &options);
// Frees the forms in the reverse order.
void FreeForms();
