#pragma once

struct MainWindowOptions;
class THauptform;
class TEingabemaske;
class TCopyKBMB;
class TKBOutOfStock;
class TMakeCF;
class TPreisinformation;
class TGlas3D;
class TEasyRekla;
class TORVEX;
class TFrameDB;
class TGlasberatung;
class TGlasfilter;
class TLensSelector;
class TValuePicker;
class TImport;
class TInfoImport;
class TImportOrder;
class Tb2bimport;
class TKonfigurationNORVA;
class TOUpdate;
class TSplashNorva;
class TOrderInfo;
class TTANInfos;
class TUpdateCheck;
class TVersionhistory;
class TWaitSplash;
class TMoreCalcData;
class TOnlineVali;
class TWebConfig;
class TAuftragsliste;
class TDruckvorbereitung;
class TFavList;
class TImportShapeFile;
class TShapeDB;
class TGlasinformation;
class TLoeschen;
class TFassungssuche;
class TDigitize;
class TShapeModi;
class TExport;

// The program's forms, each created once at start and living until the end.
extern THauptform *Hauptform;
extern TWaitSplash *WaitSplash;
extern TOnlineVali *OnlineVali;
extern TMoreCalcData *MoreCalcData;
extern TOrderInfo *OrderInfo;
extern TTANInfos *TANInfos;
extern TInfoImport *InfoImport;
extern TImportOrder *ImportOrder;
extern Tb2bimport *b2bimport;
extern TVersionhistory *Versionhistory;
extern TSplashNorva *SplashNorva;
extern TGlasfilter *Glasfilter;
extern TEingabemaske *Eingabemaske;
extern TLensSelector *LensSelector;
extern TGlasberatung *Glasberatung;
extern TFrameDB *FrameDB;
extern TValuePicker *DptEntry;
extern TValuePicker *AxeEntry;
extern TEasyRekla *EasyRekla;
extern TORVEX *ORVEX;
extern TCopyKBMB *CopyKBMB;
extern TKBOutOfStock *KBOutOfStock;
extern TMakeCF *MakeCFDialog; // the convert action's dialog
extern TPreisinformation *Preisinformation;
extern TGlas3D *Glas3D;
extern TImport *Import;
extern TKonfigurationNORVA *KonfigurationNORVA;
extern TOUpdate *OUpdate;
extern TWebConfig *WebConfig;
extern TUpdateCheck *UpdateCheckWindow;
extern TAuftragsliste *Auftragsliste;
extern TDruckvorbereitung *Druckvorbereitung;
extern TGlasinformation *Glasinformation;
extern TLoeschen *Loeschen;
extern TFavList *FavList;
extern TImportShapeFile *ImportShapeFile;
extern TShapeDB *ShapeDB;
extern TFassungssuche *Fassungssuche;
extern TShapeModi *ShapeModi;
extern TDigitize *Digitize;
extern TExport *Export;

// Creates the forms in their order, the main window first. The main
// window is shown as it is created and runs its start-up then, before any
// other form exists; a start-up that fails throws StartupError (the forms
// made so far are freed). The first form becomes the main window. Each
// form is then joined to the main window's buttons and timers.
void CreateForms(const MainWindowOptions &options);
// Frees the forms in the reverse order.
void FreeForms();
