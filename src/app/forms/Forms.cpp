/*
 * Builds the program's windows at start, joins them to the main window's buttons, popup entries
 * and hooks, and deletes them at the end. The main window comes first because later forms take its
 * database connections or call back into it. Handlers look a form up through its global pointer
 * when they run, so they may name a form created further down. Objects handed over as references
 * or plain pointers must exist before their users and outlive them, which fixes much of the order
 * in CreateForms and FreeForms.
 */
#include "Forms.h"

#include "DbConnection.h"
#include "Init.h"
#include "Schema.h"
#include "AppOrderEntryDialogs.h"
#include "TEingabemaske.h"
#include "TEingabemaskeHW.h"
#include "TExport.h"
#include "MainWindowSendingHost.h"
#include "MessageBox.h"
#include "TCopyKBMB.h"
#include "ImportedCompleteFrame.h"
#include "MakeCFAction.h"
#include "TKBOutOfStock.h"
#include "TMakeCF.h"
#include "TPreisinformation.h"
#include "TGlas3D.h"
#include "TEasyRekla.h"
#include "TFrameDB.h"
#include "TGlasberatung.h"
#include "TGlasfilter.h"
#include "TLensSelector.h"
#include "OrderListMenu.h"
#include "OrderRowColumns.h"
#include "TOrderInfo.h"
#include "TValuePicker.h"
#include "TIniFile.h"
#include "TImport.h"
#include "TImportOrder.h"
#include "Tb2bimport.h"
#include "TInfoImport.h"
#include "THauptform.h"
#include "TKonfigurationNORVA.h"
#include "TORVEX.h"
#include "TOnlineVali.h"
#include "TOUpdate.h"
#include "TPeripherieConfig.h"
#include "TDigitize.h"
#include "TFassungssuche.h"
#include "TShapeModi.h"
#include "TSplashNorva.h"
#include "TTANInfos.h"
#include "TUpdateCheck.h"
#include "TVersionhistory.h"
#include "TWaitSplash.h"
#include "TMoreCalcData.h"
#include "TWebConfig.h"
#include "TanList.h"
#include "TAuftragsliste.h"
#include "TDruckvorbereitung.h"
#include "TFavList.h"
#include "TImportShapeFile.h"
#include "TShapeDB.h"
#include "TGlasinformation.h"
#include "TLoeschen.h"
#include "ToolBarLinks.h"
#include "Translations.h"

#include <QApplication>
#include <QSqlRecord>
#include <QLabel>
#include <QPushButton>

#include <memory>
#include <QTimer>
#include <QToolButton>

using namespace Qt::StringLiterals;

// A form's pointer is null until CreateForms reaches that form and null again after FreeForms has
// deleted it. Code that can run during start-up or shutdown has to allow for that.
THauptform *Hauptform = nullptr;
TWaitSplash *WaitSplash = nullptr;
TMoreCalcData *MoreCalcData = nullptr;
TTANInfos *TANInfos = nullptr;
TInfoImport *InfoImport = nullptr;
TVersionhistory *Versionhistory = nullptr;
TSplashNorva *SplashNorva = nullptr;
TGlasfilter *Glasfilter = nullptr;
TEingabemaske *Eingabemaske = nullptr;
TLensSelector *LensSelector = nullptr;
TGlasberatung *Glasberatung = nullptr;
TFrameDB *FrameDB = nullptr;
TValuePicker *DptEntry = nullptr;
TValuePicker *AxeEntry = nullptr;
TEasyRekla *EasyRekla = nullptr;
TORVEX *ORVEX = nullptr;
TOnlineVali *OnlineVali = nullptr;
TCopyKBMB *CopyKBMB = nullptr;
TMakeCF *MakeCFDialog = nullptr;
TKBOutOfStock *KBOutOfStock = nullptr;
TOrderInfo *OrderInfo = nullptr;
TPreisinformation *Preisinformation = nullptr;
TGlas3D *Glas3D = nullptr;
TAuftragsliste *Auftragsliste = nullptr;
TDruckvorbereitung *Druckvorbereitung = nullptr;
TGlasinformation *Glasinformation = nullptr;
TLoeschen *Loeschen = nullptr;
TFavList *FavList = nullptr;
TImportShapeFile *ImportShapeFile = nullptr;
TShapeDB *ShapeDB = nullptr;
TFassungssuche *Fassungssuche = nullptr;
TShapeModi *ShapeModi = nullptr;
TDigitize *Digitize = nullptr;
TExport *Export = nullptr;

namespace {
// the order entry's way to its dialogs, which live as long as the forms
std::unique_ptr<AppOrderEntryDialogs> s_orderEntryDialogs;
// Export works on this object without owning it, and the object itself refers to the main window.
// It therefore has to go after Export and before Hauptform.
std::unique_ptr<MainWindowSendingHost> s_sendingHost;

// The transmission form for all open orders (empty) or one.
void SendOrders(const QString &oneSpecific)
{
    // The supplier is put back to the configured one, as the new-order buttons do, so that a value
    // left by an earlier action does not carry into this run.
    Init::ActiveSupplier = Init::ConfigName;
    Export->OneSpecific = oneSpecific;
    // Started before exec(), which returns only when the dialog is closed. The timer then fires
    // inside the dialog's own event loop.
    Export->Timer1->start();
    Export->exec();
    // The form lives on after the run, so the number is removed and cannot linger in it.
    Export->OneSpecific.clear();
}
} // namespace
TImport *Import = nullptr;
TImportOrder *ImportOrder = nullptr;
Tb2bimport *b2bimport = nullptr;
TKonfigurationNORVA *KonfigurationNORVA = nullptr;
TOUpdate *OUpdate = nullptr;
TWebConfig *WebConfig = nullptr;
TEingabemaskeHW *EingabemaskeHW = nullptr;
// Owned here, while the goods order form gets only a plain pointer to it. FreeForms therefore
// resets it after that form is deleted.
std::unique_ptr<GoodsService> s_goodsService;
TUpdateCheck *UpdateCheckWindow = nullptr;

namespace {
// Not declared in Forms.h: its button handler below is its only user, so the pointer stays local
// to this source.
TPeripherieConfig *PeripherieConfig = nullptr;
} // namespace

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
    Hauptform->showAtStoredGeometry();
    try {
        // Runs while the other form pointers are still null and before the hooks in
        // Hauptform->modules are set below. Nothing reached from here may count on another form.
        Hauptform->FormShow();
    } catch (...) {
        // Only the main window exists at this point. Deleting a null pointer does nothing, so the
        // full clean-up can be used, and it leaves Hauptform null before the exception goes on to
        // the caller.
        FreeForms();
        throw;
    }
    // Needed early: CreateMakeCF and TORVEX take this window when they are made, and the wait
    // hooks of both order entries write to its two panels.
    WaitSplash = new TWaitSplash;
    OnlineVali = new TOnlineVali;
    MoreCalcData = new TMoreCalcData;

    // get() passes a plain pointer and Init keeps the ownership. The settings object must outlive
    // this form and the others that are given it below.
    ShapeModi = new TShapeModi(Init::IniFile.get());

    OrderInfo = new TOrderInfo(Hauptform->ASQLite3DB3(), QString(), Hauptform);
    Hauptform->modules.showOrderInfo = [] {
        const OrderListRow *row = Hauptform->QOrderlist().currentRow();
        if (!row)
            return;
        // The list row supplies only the order number here; the values shown come from the full
        // record read by that number.
        const QSqlRecord record = Hauptform->QOrderlist().readFullRow(row->orderNumber);
        // The values are keyed by column name, so of two columns with the same name only the later
        // one would remain. A record without fields gives an empty map, which is still passed on.
        QVariantMap values;
        for (int i = 0; i < record.count(); ++i)
            values.insert(record.fieldName(i), record.value(i));
        // The engine and text tag come from the same connection as the order list's database, and
        // travel with the values into the stored row.
        const DbConnection &orders = Hauptform->ASQLite3DB1();
        OrderInfo->showOrder(StoredOrderRow(values, orders.engine(), orders.textTag()));
    };

    TANInfos = new TTANInfos(Hauptform->ASQLite3DB3());
    Hauptform->setButtonHandler(u"AdvGlowButton131"_s, [] { TANInfos->exec(); });

    Fassungssuche = new TFassungssuche;

    InfoImport = new TInfoImport(Hauptform->ASQLite3DB1());
    // Hauptform is the context object of the connection, so Qt drops the connection when either
    // the import form or the main window is destroyed.
    QObject::connect(InfoImport, &TInfoImport::ordersChanged, Hauptform, [] { Hauptform->ReCalc(false); });
    // One form object serves both the unattended run and the button. This hook lets the main
    // window find out whether it is already open.
    Hauptform->modules.statusImportVisible = [] { return InfoImport->isVisible(); };
    Hauptform->modules.runStatusImport = [] { InfoImport->runUnattended(); };
    Hauptform->setButtonHandler(u"AdvGlowButton111"_s, [] { InfoImport->exec(); });

    ImportOrder = new TImportOrder(Hauptform->ASQLite3DB1(), Hauptform->ASQLite3DB3(), Init::IniFile.get());
    ImportOrder->refreshOrderList = [] { Hauptform->ordersChanged(); };
    Hauptform->setButtonHandler(u"AdvGlowButton121"_s, [] { ImportOrder->exec(); });

    Digitize = new TDigitize(Init::IniFile.get());

    Versionhistory = new TVersionhistory;
    Hauptform->setButtonHandler(u"AdvGlowButton105"_s, [] { Versionhistory->exec(); });

    SplashNorva = new TSplashNorva;
    Hauptform->setButtonHandler(u"AdvGlowButton101"_s, [] {
        // The splash is shown with show(), not exec(), so the handler returns at once and the
        // started timer runs in the normal event loop.
        SplashNorva->Timer1->start();
        SplashNorva->show();
    });

    Glas3D = new TGlas3D;
    Glasfilter = new TGlasfilter;
    ShapeDB = new TShapeDB(Init::IniFile.get());
    Auftragsliste = new TAuftragsliste;
    // Takes Auftragsliste by dereferencing it, so that form must be created before this one and
    // deleted after it.
    Druckvorbereitung =
        new TDruckvorbereitung(Hauptform->ASQLite3DB1(), *Auftragsliste, [] { Hauptform->ReCalc(false); });
    Hauptform->setButtonHandler(u"AdvGlowButton032"_s, [] { Druckvorbereitung->exec(); });
    Preisinformation = new TPreisinformation;
    s_orderEntryDialogs = std::make_unique<AppOrderEntryDialogs>();
    // Each entry is a function that reads the global pointer at the time of the call.
    // LensSelector, for example, is still null on this pass and is created much further down;
    // storing its value here would keep the null for good.
    s_orderEntryDialogs->lensFilter = [] { return Glasfilter; };
    s_orderEntryDialogs->lensSelector = [] { return LensSelector; };
    s_orderEntryDialogs->lensAdvisor = [] { return Glasberatung; };
    s_orderEntryDialogs->dioptrePicker = [] { return DptEntry; };
    s_orderEntryDialogs->axisPicker = [] { return AxeEntry; };
    s_orderEntryDialogs->easyRekla = [] { return EasyRekla; };
    s_orderEntryDialogs->orvex = [] { return ORVEX; };
    s_orderEntryDialogs->frameSearch = [] { return Fassungssuche; };
    s_orderEntryDialogs->digitizer = [] { return Digitize; };
    s_orderEntryDialogs->shapeModi = [] { return ShapeModi; };
    s_orderEntryDialogs->frameDB = [] { return FrameDB; };
    s_orderEntryDialogs->shapeDB = [] { return ShapeDB; };
    s_orderEntryDialogs->prices = [] { return Preisinformation; };
    s_orderEntryDialogs->moreCalcData = [] { return MoreCalcData; };
    s_orderEntryDialogs->onlineVali = [] { return OnlineVali; };
    s_orderEntryDialogs->outOfStock = [] { return KBOutOfStock; };
    s_orderEntryDialogs->copyKBMB = [] { return CopyKBMB; };
    // The cast fixes the lambda's return type to the base class pointer. Eingabemaske is still
    // null here and is read only when the function is called.
    s_orderEntryDialogs->owner3D = [] { return static_cast<QWidget *>(Eingabemaske); };

    // The context carries addresses of connections that belong to the main window, so the order
    // entry must be deleted before Hauptform.
    OrderEntryContext orderEntry;
    orderEntry.orders = &Hauptform->ASQLite3DB1();
    orderEntry.lensCatalogue = &Hauptform->ASQLite3DB3();
    orderEntry.completeFrame = &Hauptform->ASQLite3DB4();
    orderEntry.ini = Init::IniFile.get();
    // the list is read again on both engines after the order entry stored rows
    orderEntry.ReCalc = [](bool) { Hauptform->ordersChanged(); };
    // Asked at each call instead of copied, so the order entry sees a change between the orders
    // and the archive view made after it was created.
    orderEntry.ArchiveMode = [] { return Init::ArchiveMode; };
    // A plain pointer; s_orderEntryDialogs stays the owner and is reset only after the order entry
    // is deleted. Entries added to the object later are seen through this pointer too.
    orderEntry.dialogs = s_orderEntryDialogs.get();
    orderEntry.showWait = [](const QString &line1, const QString &line2) {
        WaitSplash->Panel1->setText(line1);
        WaitSplash->Panel2->setText(line2);
        WaitSplash->show();
    };
    orderEntry.hideWait = [] { WaitSplash->hide(); };
    Eingabemaske = new TEingabemaske(orderEntry, Hauptform);
    Hauptform->modules.orderEntryVisible = [] { return Eingabemaske->isVisible(); };
    Hauptform->modules.startEdit = [] { Eingabemaske->StartEdit(); };
    // Keeps the order entry's row source on the table that the list shows: true selects the
    // archive table, false the orders table.
    Hauptform->modules.archiveModeChanged = [](bool archive) {
        Eingabemaske->entry().state().QAuftrag.table = archive ? Schema::ArchiveTable : Schema::OrdersTable;
    };
    // Each button is paired with the two flags for NeuEingabemaske, kb first and stock second.
    // AdvGlowButton012, for example, has {true, false} and so calls NeuEingabemaske(true, false).
    const std::pair<const char16_t *, std::pair<bool, bool>> newOrders[] = {
        {u"AdvGlowButton011", {false, false}}, {u"AdvGlowButton012", {true, false}}, {u"AdvGlowButton013", {false, true}}};
    for (const auto &[button, modes] : newOrders) {
        // The flags are copied into the handler because it runs long after this local table is
        // gone; references into the table would dangle.
        Hauptform->setButtonHandler(QString::fromUtf16(button), [kb = modes.first, stock = modes.second] {
            Init::ActiveSupplier = Init::ConfigName;
            Eingabemaske->NeuEingabemaske(kb, stock);
        });
    }

    // Must exist before Export is built, which receives it by dereferencing the pointer.
    s_sendingHost = std::make_unique<MainWindowSendingHost>(*Hauptform);
    Export = new TExport({Hauptform->ASQLite3DB1(), Hauptform->ASQLite3DB3(), Hauptform->ASQLite3DB4()},
                         *s_sendingHost, Hauptform);
    Hauptform->setButtonHandler(u"AdvGlowButton021"_s, [] {
        // Without a yes nothing is sent. The empty string passed on stands for all open orders,
        // not for a missing number.
        if (MessageBox::question(THauptform::applicationTitle(), GetTranslation(u"MAIN_MSGSEND"_s)))
            SendOrders({});
    });
    Hauptform->setPopupHandler(u"PopupOneSpecific"_s, [] {
        const OrderListRow *row = Hauptform->QOrderlist().currentRow();
        // A single order is sent only from the orders view and only with status O. The status is
        // trimmed first, so "O " passes as well; order 10023 then goes on as the text "10023".
        if (row && !Init::ArchiveMode && (*row)[OrderListColumn::STATUS].trimmed() == u"O"_s)
            SendOrders(QString::number(row->orderNumber));
    });

    Glasinformation = new TGlasinformation(Hauptform->ASQLite3DB3());
    Hauptform->setButtonHandler(u"AdvGlowButton062"_s, [] { Glasinformation->exec(); });

    Import = new TImport(Hauptform->ASQLite3DB1(), Hauptform->ASQLite3DB3(), Hauptform->ASQLite3DB4());
    Import->setLoadDecDB([] { Hauptform->LoadDecDB(); });
    Hauptform->setButtonHandler(u"AdvGlowButton061"_s, [] {
        // The same dialog object is also handed to the update check further down, so the mode is
        // set again before each opening from this button.
        Import->setModus(0);
        // exec() blocks until the dialog is closed, so the XML import stays disabled for just that
        // time.
        Hauptform->setXmlImportEnabled(false);
        Import->exec();
        Hauptform->setXmlImportEnabled(true);
    });

    KonfigurationNORVA = new TKonfigurationNORVA(Hauptform->databases());
    // The callbacks are matched by position: reload the texts, recalculate the list, report
    // whether AdvGlowButton012 is switched on. For the last one isVisible() would not do, since it
    // is also false when only a parent is hidden.
    KonfigurationNORVA->setMainWindow({[] { Hauptform->GetTranslations(); },
                                       [](bool theEnd) { Hauptform->ReCalc(theEnd); },
                                       // the button's own setting: its ribbon page is hidden
                                       // while the dialog is open
                                       [] { return !Hauptform->button(u"AdvGlowButton012"_s)->isHidden(); }});
    Hauptform->setButtonHandler(u"AdvGlowButton081"_s, [] { KonfigurationNORVA->exec(); });

    Loeschen = new TLoeschen(Hauptform->ASQLite3DB1(), [] { Hauptform->ReCalc(false); });
    Hauptform->setButtonHandler(u"AdvGlowButton031"_s, [] { Loeschen->exec(); });

    OUpdate = new TOUpdate;
    Hauptform->setButtonHandler(u"AdvGlowButton071"_s, [] {
        // Here the form gets the switch for the XML import and works it itself, whereas the Import
        // button sets it around its exec().
        OUpdate->execFromToolBar([](bool enabled) { Hauptform->setXmlImportEnabled(enabled); });
    });

    WebConfig = new TWebConfig;
    Hauptform->setButtonHandler(u"AdvGlowButton082"_s, [] { WebConfig->exec(); });

    // The settings object is dereferenced here, so Init::IniFile must already be set when the
    // forms are created.
    PeripherieConfig = new TPeripherieConfig(*Init::IniFile, Init::ComputerName, Init::ProgramDir);
    Hauptform->setButtonHandler(u"AdvGlowButton091"_s, [] { PeripherieConfig->exec(); });

    b2bimport = new Tb2bimport(Hauptform->ASQLite3DB1(), Hauptform->ASQLite3DB3(), Hauptform->ASQLite3DB4(),
                               Init::IniFile.get());
    b2bimport->arguments = options.arguments;
    // the integration mode: the event loops end, then the program closes its databases
    b2bimport->endProgram = [](int exitCode) { QCoreApplication::exit(exitCode); };
    // each imported item is looked up in the supplier's complete-frame
    // catalogue before its rows are built; the order entry's trees are left
    // alone (the form may hold an order being edited)
    b2bimport->completeFrame = [catalogue = std::make_shared<CompleteFrameCatalogue>(ImportCFCatalogue(
                                    Hauptform->ASQLite3DB4()))](const QDomElement &item, int) {
        return ResolveCompleteFrame(item, *catalogue).result;
    };
    Hauptform->modules.runXmlImport = [](int modus) {
        // The mode is kept in the form between openings, so it is set each time before exec().
        b2bimport->Modus = modus;
        b2bimport->exec();
    };

    Glasberatung = new TGlasberatung(Hauptform->ASQLite3DB3());
    Hauptform->setButtonHandler(u"AdvGlowButton041"_s, [] {
        // The order entry reaches this same form through lensAdvisor. The toolbar therefore sets
        // its own mode at each opening and does not rely on the one left behind; the FrameDB
        // button below does the same.
        Glasberatung->Modus = 0;
        Glasberatung->exec();
    });

    FrameDB = new TFrameDB(Init::IniFile.get(), FrameStore::forProgram());
    Hauptform->setButtonHandler(u"AdvGlowButton042"_s, [] {
        FrameDB->Modus = 0;
        FrameDB->exec();
    });

    UpdateCheckWindow = new TUpdateCheck(Hauptform->ASQLite3DB3());
    // Unlike the lambdas, this passes the pointers as they are now. OUpdate and Import must
    // therefore already be created, and they are deleted after this window.
    UpdateCheckWindow->setUpdateWindows(OUpdate, Import);
    UpdateCheckWindow->setLockOrderButtons([] { Hauptform->LockOrderButtons(); });
    Hauptform->modules.updateCheckVisible = [] { return UpdateCheckWindow->isVisible(); };
    Hauptform->modules.runUpdateCheck = [] { UpdateCheckWindow->exec(); };
    Hauptform->setButtonHandler(u"AdvGlowButton106"_s, [] { UpdateCheckWindow->exec(); });

    LensSelector = new TLensSelector(Hauptform->ASQLite3DB3(), Hauptform->ASQLite3DB4());
    // One class serves as two pickers: this instance for dioptres, and AxeEntry further down for
    // the axis.
    DptEntry = new TValuePicker(TValuePicker::Kind::Dioptre);
    CopyKBMB = new TCopyKBMB;

    s_goodsService = CalcServiceGoods(Init::IniFile.get());
    GoodsOrder::Context goods;
    goods.orders = &Hauptform->ASQLite3DB1();
    goods.ini = Init::IniFile.get();
    goods.programDir = Init::ProgramDir;
    goods.service = s_goodsService.get();
    goods.hooks.translate = [](const QString &key) { return GetTranslation(key); };
    goods.hooks.showWait = [](const QString &line1, const QString &line2) {
        WaitSplash->Panel1->setText(line1);
        WaitSplash->Panel2->setText(line2);
        WaitSplash->show();
        // show() only queues the painting. Running the events here brings the wait window onto the
        // screen before long work blocks the thread; other waiting events are handled as well.
        QApplication::processEvents();
    };
    goods.hooks.hideWait = [] { WaitSplash->hide(); };
    // Reports the arrow whatever is shown, so a caller that saves this shape and sets it again
    // later reaches the restoring branch of setCursor.
    goods.hooks.cursor = [] { return Qt::ArrowCursor; };
    // A wait cursor is pushed onto Qt's override stack and any other shape takes one entry off.
    // Calls have to pair up: after two wait cursors, two other calls are needed before the normal
    // cursor returns. Restoring with an empty stack does nothing.
    goods.hooks.setCursor = [](Qt::CursorShape shape) {
        if (shape == Qt::WaitCursor)
            QApplication::setOverrideCursor(Qt::WaitCursor);
        else
            QApplication::restoreOverrideCursor();
    };
    goods.reCalc = [](bool theEnd) { Hauptform->ReCalc(theEnd); };
    EingabemaskeHW = new TEingabemaskeHW(goods, Hauptform);
    Hauptform->setButtonHandler(u"AdvGlowButton014"_s, [] {
        Init::ActiveSupplier = Init::ConfigName;
        EingabemaskeHW->NeuHWEingabemaske();
    });
    ImportShapeFile = new TImportShapeFile;
    // Added after the order entry was built. This works because the order entry holds a pointer to
    // the same object; until this line the entry is not set.
    s_orderEntryDialogs->importShapeFile = [] { return ImportShapeFile; };
    FavList = new TFavList(Hauptform->ASQLite3DB3());
    Hauptform->setButtonHandler(u"AdvGlowButton141"_s, [] { FavList->exec(); });
    OrderListMenuModules menu;
    menu.editLensOrder = [](const QString &table, int auftnr) {
        OrderRowSource &source = Eingabemaske->entry().state().QAuftrag;
        // The source may still be open on another order, so it is closed before its table and
        // number change, and opened again with the new pair. Editing starts only after that, on
        // the newly read row.
        source.close();
        source.table = table;
        source.auftnr = auftnr;
        source.open(Hauptform->ASQLite3DB1());
        Hauptform->StartEdit();
    };
    menu.editGoodsOrder = [](const QString &table, int auftnr) { EingabemaskeHW->StartEditHW(table, auftnr); };
    new OrderListMenu(*Hauptform, std::move(menu)); // the main window's child

    // The dialog's hooks keep a reference to WaitSplash, so WaitSplash must outlive it.
    MakeCFDialog = CreateMakeCF(*Hauptform, *WaitSplash);
    Hauptform->setPopupHandler(u"PopupMakeCF"_s, [] { PopupMakeCFClick(*Hauptform, *MakeCFDialog); });
    KBOutOfStock = new TKBOutOfStock;
    EasyRekla = new TEasyRekla;
    ORVEX = new TORVEX(WaitSplash);
    Hauptform->setButtonHandler(u"AdvGlowButton112"_s, [] {
        // The form and its values are kept between openings and are also within the order entry's
        // reach, so the toolbar sets this one anew each time.
        ORVEX->values.IndivTyp = -1;
        ORVEX->exec();
    });
    AxeEntry = new TValuePicker(TValuePicker::Kind::Axis);

    Hauptform->modules.loadTanList = [] { LoadTanList(); };

    // the web pages and programs of the installation
    Hauptform->setButtonHandler(u"AdvGlowButton151"_s, [] { ToolBarLinks::OpenReturnsPortal(); });
    Hauptform->setButtonHandler(u"AdvGlowButton102"_s, [] { ToolBarLinks::OpenWebLink(0); });
    Hauptform->setButtonHandler(u"AdvGlowButton103"_s, [] { ToolBarLinks::OpenWebLink(2); });
    Hauptform->setButtonHandler(u"AdvGlowButton104"_s, [] { ToolBarLinks::StartRemoteSupport(); });

    // What the start-up and the forms changed on the main window (buttons
    // shown and hidden, captions) is laid out before the window is painted
    // again, so that it is painted once, as it stays. A layout whose size
    // changed asks its parent's layout in the next round only; the tool
    // bar's groups are nested less deep than the rounds.
    constexpr int kLayoutRounds = 8;
    // The null receiver covers all objects of this thread, and the event type limits the call to
    // layout requests, so painting and input wait for the normal event loop. A round that finds no
    // request does nothing: if three rounds settle the layout, the other five cost next to
    // nothing.
    for (int round = 0; round < kLayoutRounds; ++round)
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
}

// Works from any stage of creation, since deleting null has no effect, and can be called twice
// because each pointer is set to null. A new form belongs before the objects it uses, together
// with the reset of anything it alone was using.
void FreeForms()
{
    delete FavList;
    FavList = nullptr;
    delete ImportShapeFile;
    ImportShapeFile = nullptr;
    delete AxeEntry;
    AxeEntry = nullptr;
    delete ORVEX;
    ORVEX = nullptr;
    delete EasyRekla;
    EasyRekla = nullptr;
    delete KBOutOfStock;
    KBOutOfStock = nullptr;
    delete MakeCFDialog;
    MakeCFDialog = nullptr;
    delete EingabemaskeHW;
    EingabemaskeHW = nullptr;
    // Only now, because the goods order form just deleted held a plain pointer to the service.
    s_goodsService.reset();
    delete CopyKBMB;
    CopyKBMB = nullptr;
    delete DptEntry;
    DptEntry = nullptr;
    delete LensSelector;
    LensSelector = nullptr;
    // Goes before OUpdate and Import, whose pointers it was given.
    delete UpdateCheckWindow;
    UpdateCheckWindow = nullptr;
    delete FrameDB;
    FrameDB = nullptr;
    delete Glasberatung;
    Glasberatung = nullptr;
    delete b2bimport;
    b2bimport = nullptr;
    delete PeripherieConfig;
    PeripherieConfig = nullptr;
    delete WebConfig;
    WebConfig = nullptr;
    delete OUpdate;
    OUpdate = nullptr;
    delete Loeschen;
    Loeschen = nullptr;
    delete KonfigurationNORVA;
    KonfigurationNORVA = nullptr;
    delete Import;
    Import = nullptr;
    delete Glasinformation;
    Glasinformation = nullptr;
    delete Export;
    Export = nullptr;
    // Export used this host until its own deletion, and the host needs a main window that still
    // exists.
    s_sendingHost.reset();
    delete Eingabemaske;
    Eingabemaske = nullptr;
    // The order entry's context pointed at this object, so it is released only after the form.
    s_orderEntryDialogs.reset();
    // Before Auftragsliste, which it was given at creation.
    delete Druckvorbereitung;
    Druckvorbereitung = nullptr;
    delete Auftragsliste;
    Auftragsliste = nullptr;
    delete ShapeDB;
    ShapeDB = nullptr;
    delete Glasfilter;
    Glasfilter = nullptr;
    delete Glas3D;
    Glas3D = nullptr;
    delete Preisinformation;
    Preisinformation = nullptr;
    delete MoreCalcData;
    MoreCalcData = nullptr;
    delete SplashNorva;
    SplashNorva = nullptr;
    delete Versionhistory;
    Versionhistory = nullptr;
    delete Digitize;
    Digitize = nullptr;
    delete ImportOrder;
    ImportOrder = nullptr;
    delete InfoImport;
    InfoImport = nullptr;
    delete Fassungssuche;
    Fassungssuche = nullptr;
    delete TANInfos;
    TANInfos = nullptr;
    delete OrderInfo;
    OrderInfo = nullptr;
    delete ShapeModi;
    ShapeModi = nullptr;
    delete OnlineVali;
    OnlineVali = nullptr;
    // After ORVEX, MakeCFDialog and both order entries, which show their waiting texts through it.
    delete WaitSplash;
    WaitSplash = nullptr;
    // Last, because the connections lent to the other forms belong to it. A form that has it as Qt
    // parent is already gone by now and has left its child list, so it is not deleted twice.
    delete Hauptform;
    Hauptform = nullptr;
}
