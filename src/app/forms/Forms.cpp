#include "Forms.h"

#include "TImport.h"
#include "TInfoImport.h"
#include "THauptform.h"
#include "TKonfigurationNORVA.h"
#include "TSplashNorva.h"
#include "TTANInfos.h"
#include "TVersionhistory.h"
#include "TWaitSplash.h"
#include "TanList.h"

#include <QPushButton>
#include <QTimer>
#include <QToolButton>

using namespace Qt::StringLiterals;

THauptform *Hauptform = nullptr;
TWaitSplash *WaitSplash = nullptr;
TTANInfos *TANInfos = nullptr;
TInfoImport *InfoImport = nullptr;
TVersionhistory *Versionhistory = nullptr;
TSplashNorva *SplashNorva = nullptr;
TImport *Import = nullptr;
TKonfigurationNORVA *KonfigurationNORVA = nullptr;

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

    TANInfos = new TTANInfos(Hauptform->ASQLite3DB3());
    Hauptform->setButtonHandler(u"AdvGlowButton131"_s, [] { TANInfos->exec(); });

    InfoImport = new TInfoImport(Hauptform->ASQLite3DB1());
    QObject::connect(InfoImport, &TInfoImport::ordersChanged, Hauptform, [] { Hauptform->ReCalc(false); });
    Hauptform->modules.statusImportVisible = [] { return InfoImport->isVisible(); };
    Hauptform->modules.runStatusImport = [] { InfoImport->runUnattended(); };
    Hauptform->setButtonHandler(u"AdvGlowButton111"_s, [] { InfoImport->exec(); });

    Versionhistory = new TVersionhistory;
    Hauptform->setButtonHandler(u"AdvGlowButton105"_s, [] { Versionhistory->exec(); });

    SplashNorva = new TSplashNorva;
    Hauptform->setButtonHandler(u"AdvGlowButton101"_s, [] {
        SplashNorva->Timer1->start();
        SplashNorva->show();
    });

    Import = new TImport(Hauptform->ASQLite3DB1(), Hauptform->ASQLite3DB3(), Hauptform->ASQLite3DB4());
    Import->setLoadDecDB([] { Hauptform->LoadDecDB(); });
    Hauptform->setButtonHandler(u"AdvGlowButton061"_s, [] {
        Import->setModus(0);
        QPushButton *xmlImport = Hauptform->findChild<QPushButton *>(u"BTXMLImport"_s);
        xmlImport->setEnabled(false);
        Import->exec();
        xmlImport->setEnabled(true);
    });

    KonfigurationNORVA = new TKonfigurationNORVA(Hauptform->databases());
    KonfigurationNORVA->setMainWindow({[] { Hauptform->GetTranslations(); },
                                       [](bool theEnd) { Hauptform->ReCalc(theEnd); },
                                       [] { return Hauptform->button(u"AdvGlowButton012"_s)->isVisible(); }});
    Hauptform->setButtonHandler(u"AdvGlowButton081"_s, [] { KonfigurationNORVA->exec(); });

    Hauptform->modules.loadTanList = [] { LoadTanList(); };
}

void FreeForms()
{
    delete KonfigurationNORVA;
    KonfigurationNORVA = nullptr;
    delete Import;
    Import = nullptr;
    delete SplashNorva;
    SplashNorva = nullptr;
    delete Versionhistory;
    Versionhistory = nullptr;
    delete InfoImport;
    InfoImport = nullptr;
    delete TANInfos;
    TANInfos = nullptr;
    delete WaitSplash;
    WaitSplash = nullptr;
    delete Hauptform;
    Hauptform = nullptr;
}
