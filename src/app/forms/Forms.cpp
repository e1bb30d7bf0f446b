#include "Forms.h"

#include "THauptform.h"
#include "TSplashNorva.h"
#include "TVersionhistory.h"
#include "TWaitSplash.h"

THauptform *Hauptform = nullptr;
TWaitSplash *WaitSplash = nullptr;
TVersionhistory *Versionhistory = nullptr;
TSplashNorva *SplashNorva = nullptr;

// The order of creation, which every new form keeps to: THauptform,
// TWaitSplash, TOnlineVali, TMoreCalcData, TShapeModi, TOrderInfo,
// TClearCFCache, TTANInfos, TFrameData, TFassungssuche, TInfoImport,
// TImportOrder, TDigitize, TVersionhistory, TGlas3D, TGlasfilter, TShapeDB,
// TSplashNorva, TAuftragsliste, TDruckvorbereitung, TEingabemaske, TExport,
// TGlasinformation, TImport, TKonfigurationNORVA, TLoeschen,
// TPreisinformation, TOUpdate, TWebConfig, TPeripherieConfig, Tb2bimport,
// TGlasberatung, TFrameDB, TUpdateCheck, TLensSelector, TCopyKBMB,
// TDataReorg, TEingabemaskeHW, TImportShapeFile, TFavList, TDptEntry,
// TMakeCF, TKBOutOfStock, TEasyRekla, TORVEX, TAxeEntry.
void CreateForms(const MainWindowOptions &options)
{
    Hauptform = new THauptform(options);
    Hauptform->show();
    try {
        Hauptform->FormShow();
    } catch (...) {
        FreeForms();
        throw;
    }
    WaitSplash = new TWaitSplash;
    Versionhistory = new TVersionhistory;
    SplashNorva = new TSplashNorva;
}

void FreeForms()
{
    delete SplashNorva;
    SplashNorva = nullptr;
    delete Versionhistory;
    Versionhistory = nullptr;
    delete WaitSplash;
    WaitSplash = nullptr;
    delete Hauptform;
    Hauptform = nullptr;
}
