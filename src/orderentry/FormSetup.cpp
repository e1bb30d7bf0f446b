/*
 * Brings the order-entry form into its starting state and closes it again. Construction registers
 * the handlers by name in the control store and sets the first state; a showing then works through
 * numbered steps whose order counts, because later ones overwrite what earlier ones set. Pages
 * come first, then edging, frame and lens fields, then what the mode decides, and the tracer
 * settings last. The steps meet in the shared OrderEntryState and ControlStore, which FormTexts
 * writes as well.
 */
#include "FormSetup.h"

#include "CalcControls.h"
#include "ControlNames.h"
#include "DataHelpers.h"
#include "DbError.h"
#include "FormInventory.h"
#include "FramePageOps.h"
#include "Helpers.h"
#include "Init.h"
#include "MessageBox.h"
#include "OrderEntry.h"
#include "OrderNumbers.h"
#include "StartupLists.h"
#include "TIniFile.h"
#include "TracerControl.h"
#include "TracerSetup.h"
#include "WorkstationTracer.h"

#include "CatalogueLookups.h"

using namespace Qt::StringLiterals;

namespace {

const QString kMain = u"MAIN"_s;

// The controls of the sixth drill hole, switched together in FormShow; one left out here would
// keep its visibility whatever DRILL6 says.
const QStringList kDrill6 = {u"Label212"_s, u"MarkR6"_s, u"MarkL6"_s, u"DP6_R_X"_s, u"DP6_R_Y"_s,
                             u"DP6_R_X1"_s, u"DP6_R_Y1"_s, u"DP6_R_DM"_s, u"DP6_L_X"_s, u"DP6_L_Y"_s,
                             u"DP6_L_X1"_s, u"DP6_L_Y1"_s, u"DP6_L_DM"_s, u"FR6"_s, u"FL6"_s,
                             u"BTDHDistR6"_s, u"BTDHDistL6"_s};

} // namespace

// The handlers capture this, so the object has to outlive their use by the store. FormCreate comes
// last because it already works through m_state and m_c.
FormSetup::FormSetup(OrderEntry &entry)
    : m_entry(entry)
    , m_state(entry.state())
    , m_c(entry.controls())
{
    m_c.define(u"FormShow"_s, [this] { FormShow(); });
    m_c.define(u"FormClose"_s, [this] { FormClose(); });
    m_c.define(u"AbbruchClick"_s, [this] { AbbruchClick(); });
    m_c.on(ControlStore::Event::Click, u"Abbruch"_s, u"AbbruchClick"_s);
    FormCreate();
}

void FormSetup::FormCreate()
{
    m_state.QAuftrag = OrderRowSource{};
    m_c.setText(u"Auftnr"_s, u"0"_s);
    // The divisor 12.0 keeps the division in floating point: track bar position 12 gives a zoom of
    // 1.0, position 6 gives 0.5.
    m_state.ShapeZoom = m_c.index(u"TrackBar1"_s) / 12.0;
    m_state.Window3D_0 = m_state.Window3D_1 = m_state.Window3D_2 = nullptr;
    m_state.FIOrganisch = m_state.FIMineralisch = m_state.FIPolycarbonat = m_state.FITrivex = true;
    m_state.FIEinstaerken = m_state.FIBifo = m_state.FITrifo = m_state.FIGleitsicht = m_state.FIOffice = true;
    m_c.setEnabled(u"Lieferant"_s, false);
    m_c.setEnabled(u"Auftnr"_s, false);
}

void FormSetup::FormShow()
{
    const TIniFile *ini = m_entry.context().ini;
    const quint8 mode = m_state.Modus;

    // 1, 2: program-wide display settings
    m_state.Flipsides = ini && ini->ReadInteger(kMain, u"FLIPSIDES"_s, 0) == 1;
    // Without an ini file, or with a text other than exactly JA, the sixth hole is hidden.
    const bool drill6 = ini && ini->ReadString(kMain, u"DRILL6"_s, u"NEIN"_s) == u"JA";
    for (const QString &name : kDrill6)
        m_c.setVisible(name, drill6);

    // 3: the calculation page starts empty
    m_c.setVisible(FormInventory::PGCalculation, true);
    m_c.clearItems(u"CB_R_PROD"_s);
    m_c.setText(u"CB_R_PROD"_s, {});
    m_c.setText(u"CB_R_DM"_s, {});
    m_c.setText(u"CB_L_DM"_s, {});
    m_c.setChecked(u"CB_AltOpti"_s, false);
    m_c.setIndex(u"AdvPB"_s, 0);
    m_state.IndivTyp = 0;

    // 4, 5: a new order gets its provisional number
    if (mode == 0 || mode == 3) {
        // Without an order database, or when the query fails, Auftnr keeps its former text and the
        // showing goes on.
        if (m_entry.context().orders) {
            try {
                m_c.setText(u"Auftnr"_s, QString::number(GetNextOrderNumber(*m_entry.context().orders)));
            } catch (const DbError &error) {
                WriteLogAlways(u"Eingabemaske"_s, error.message());
            }
        }
        // A copy that brings its shape along keeps both forms of it. The clearing has to come
        // before setUpEdging, which sets the edging controls by hasShape.
        if (!m_state.ShapeCopy) {
            m_state.CurrentShape128.clear();
            m_state.CurrentOmaRecord.clear();
        }
        // a stored order keeps the frame name its loading set, so that
        // saving it again does not lose it
        m_state.Fassungsname.clear();
    }
    m_state.NewTrace = false;

    setUpPages(); // 6

    // 7: the kind of the catalogue in use
    m_state.SF6Type = u"ZK4"_s;
    // The ZK4 set above stays in force when there is no catalogue or the query fails, and
    // UseOrderOptionsTable then becomes false.
    if (DbConnection *catalogue = m_entry.catalogue()) {
        try {
            m_state.SF6Type = GetLensDataKind(*catalogue);
        } catch (const DbError &error) {
            WriteLogAlways(u"Eingabemaske"_s, error.message());
        }
    }
    Init::UseOrderOptionsTable = m_state.SF6Type == u"QXD";

    setUpEdging(); // 8
    m_entry.frame().Rechnen(); // 9

    // 10-12: the lens fields
    for (const QString &name : {u"RGlascode"_s, u"LGlascode"_s, u"RGlasC"_s, u"LGlasC"_s})
        m_c.setEnabled(name, !m_state.EditFromImport);
    applyDiameterState();
    for (Side side : {Side::R, Side::L}) {
        for (int slot = 1; slot <= 6; ++slot) {
            m_c.setEnabled(ControlName(side, u"Zu"_s, slot), true);
            m_c.setEnabled(ControlName(side, u"ZuC"_s, slot), true);
        }
        for (const QString &stem : {u"Sphaere"_s, u"Zylinder"_s, u"Achse"_s, u"Addition"_s, u"Farbcode"_s, u"Plan"_s})
            m_c.setEnabled(ControlName(side, stem), true);
        if (mode == 0 || mode == 3)
            m_c.setEnabled(ControlName(side, u"Ausgleich"_s), true);
    }
    m_state.MaterialFeldNameR = m_state.MaterialFeldNameL = u"0"_s;

    // 13: by mode; wins over the page set-up
    if (mode == 0) {
        m_c.run(u"ResetFields"_s);
        // Writes the plain form caption and the plain Trace text too, so the mode's caption and
        // the tracer's name have to be set after it, as happens below.
        m_c.run(u"GetTranslations"_s);
    } else {
        for (const QString &handler :
             {u"RGlascodeChange"_s, u"RDurchmChange"_s, u"LGlascodeChange"_s, u"LDurchmChange"_s})
            m_c.run(handler);
    }
    static const char *const captionKeys[] = {"INPUT_CAPTIONADD01", "INPUT_CAPTIONADD02", "INPUT_CAPTIONADD03",
                                              "INPUT_CAPTIONADD04"};
    // captionKeys has four entries, so this guard keeps the index within 0 to 3; mode 2 picks
    // INPUT_CAPTIONADD03. A higher mode leaves the caption alone.
    if (mode <= 3) {
        m_c.setText(u"Eingabemaske"_s, m_entry.tr(u"INPUT_CAPTION"_s) + u' '
                                          + m_entry.tr(QString::fromLatin1(captionKeys[mode])));
    }
    applyModeButtons();

    // 14: the shape of a new order, or of a copy without its shape
    if (mode == 0 || (mode == 3 && !m_state.ShapeCopy)) {
        // ShapeCopy counts for mode 3 alone here: in mode 0 the shape is cleared even where step 4
        // let it stand.
        m_state.CurrentShape128.clear();
        m_state.CurrentOmaRecord.clear();
        for (const QString &name : {u"Edit1"_s, u"Edit2"_s, u"Edit3"_s, u"FRPD_R"_s, u"FRPD_L"_s, u"FRH_R"_s,
                                    u"FRH_L"_s, u"DM_R"_s, u"DM_L"_s})
            m_c.setText(name, FloatToStrFixed(0, 5, 2));
        m_c.setColour(u"PaintBox1"_s, u"white"_s);
        m_c.setChecked(u"CBEdging"_s, false);
        m_c.setEnabled(u"CBEdging"_s, false);
    } else if (mode == 3) {
        // Has to follow the reset to false further up, which would otherwise undo it.
        m_state.NewTrace = true;
        m_c.setChecked(u"CBEdging"_s, true);
        if (m_state.KBtoLensCopy)
            m_c.setText(u"EdgingType"_s, {});
    }

    // 15
    m_c.setText(u"Memo1"_s, {});
    m_c.setVisible(u"Kommnr"_s, false);
    m_c.setVisible(u"TANCode"_s, true);
    m_c.setVisible(u"Bemerkung"_s, true);
    m_c.setActivePage(u"AdvOfficePager2"_s, u"AdvOfficePager21"_s);

    if (!m_state.IsKomplettbrille) // 16
        m_c.run(u"StueckzahlDeactivate"_s);
    // Has to follow applyModeButtons, which shows OKWeiter again in modes 0 and 3.
    if (m_entry.context().archiveMode()) // 17
        m_c.setVisible(u"OKWeiter"_s, false);
    fillDeliveryList(); // 18

    // 19: a chosen complete frame
    if (m_state.IsKomplettbrille && m_c.index(u"TreeView2"_s) >= 0) {
        m_c.setActivePage(FormInventory::Pager, FormInventory::PGKBFrame);
        m_c.requestFocus(u"TreeView2"_s);
        // Modes 1 and 2 run the continue button's handler at once, as though the operator had
        // pressed it; modes 0 and 3 stay at the tree.
        if (mode == 1 || mode == 2)
            m_entry.frame().BTContinueCFClick();
    }
    m_entry.frame().SetShapeFunctions(); // 20
    if (mode >= 1 && mode <= 3) // 21
        m_c.run(u"SetIndivData"_s);
    applyTracerSettings(); // 22, 23
}

// IsKomplettbrille is tested first and wins where IsStock is set too; with neither set the
// standard lens pages come up. In modes 0 to 3 applyModeButtons later rewrites the visibility of
// OKWeiter, Preisauskunft and BTSaveAsDraft, but not the enabled states given here.
void FormSetup::setUpPages()
{
    using namespace FormInventory;
    const QStringList pages = {PGKBFrame, PGLens, PGTracing, PGCalculation, PGStock};
    auto show = [&](const QStringList &shown) {
        // Goes through all five pages, so one left on show by an earlier set-up is hidden again.
        for (const QString &page : pages)
            m_c.setVisible(page, shown.contains(page));
    };
    if (m_state.IsKomplettbrille) {
        show({PGKBFrame, PGLens, PGTracing, PGCalculation});
        m_c.setEnabled(PGKBFrame, true);
        m_c.setActivePage(Pager, PGKBFrame);
        for (const QString &page : {PGLens, PGTracing, PGCalculation})
            m_c.setEnabled(page, false);
        m_c.setVisible(u"Glasberater"_s, false);
        for (const QString &button : {u"OK"_s, u"OKWeiter"_s, u"BTSaveAsDraft"_s})
            m_c.setEnabled(button, false);
        m_c.setVisible(u"Preisauskunft"_s, true);
        m_c.clearItems(u"TreeView1"_s);
        m_c.clearItems(u"TreeView2"_s);
        // The trees are emptied before the loading and the stored frame is sought after it, since
        // an earlier selection would act on empty trees.
        m_entry.frame().LoadCFList();
        selectCompleteFrame();
        m_state.queries = OrderEntryState::Catalogue::CompleteFrame;
    } else if (m_state.IsStock) {
        show({PGStock});
        m_c.setEnabled(PGStock, true);
        m_c.setActivePage(Pager, PGStock);
        for (const QString &page : {PGLens, PGCalculation, PGTracing})
            m_c.setEnabled(page, false);
        m_c.setVisible(u"Glasberater"_s, false);
        m_c.setEnabled(u"OK"_s, true);
        for (const QString &button : {u"OKWeiter"_s, u"Preisauskunft"_s, u"BTSaveAsDraft"_s})
            m_c.setVisible(button, false);
        m_c.requestFocus(u"kommtext"_s);
        m_state.queries = OrderEntryState::Catalogue::Lens;
    } else {
        show({PGLens, PGTracing, PGCalculation});
        for (const QString &page : {PGLens, PGTracing, PGCalculation})
            m_c.setEnabled(page, true);
        m_c.setActivePage(Pager, PGLens);
        m_c.setVisible(u"Glasberater"_s, true);
        for (const QString &button : {u"OK"_s, u"OKWeiter"_s, u"BTSaveAsDraft"_s})
            m_c.setEnabled(button, true);
        m_c.setVisible(u"Preisauskunft"_s, true);
        m_c.requestFocus(u"kommtext"_s);
        m_state.queries = OrderEntryState::Catalogue::Lens;
    }
}

void FormSetup::selectCompleteFrame()
{
    // Without a stored code, or with one not found, nothing is selected. A frame whose glazing is
    // not found is selected alone.
    if (m_state.CFFrameCode.isEmpty())
        return;
    const QDomElement frame =
        FindNodeByAttribute(m_state.CFStructure, u"item"_s, u"frameid"_s, m_state.CFFrameCode);
    if (frame.isNull())
        return;
    m_entry.frame().SelectTreeNode(u"TreeView1"_s, frame);
    const QDomElement glazing =
        FindNodeByAttribute(m_state.CFConfiguration, u"item"_s, u"itemid"_s, m_state.CFGlasingCode);
    if (!glazing.isNull())
        m_entry.frame().SelectTreeNode(u"TreeView2"_s, glazing);
}

void FormSetup::setUpEdging()
{
    const QStringList groups = {u"GBFrameData"_s, u"GBEdgingInfo"_s, u"GBNylorOptions"_s, u"GBDrilledOptions"_s};
    if (m_state.hasShape()) {
        const bool editable = m_state.Modus != 2;
        m_c.setEnabled(u"CBEdging"_s, editable);
        for (const QString &group : groups)
            m_c.setEnabled(group, editable);
    } else {
        m_c.setChecked(u"CBEdging"_s, false);
        m_c.setEnabled(u"CBEdging"_s, false);
        // GBFrameData is left out and keeps its enabled state. The other three are enabled
        // although two are hidden next, so they are usable once something shows them.
        for (const QString &group : {u"GBEdgingInfo"_s, u"GBNylorOptions"_s, u"GBDrilledOptions"_s})
            m_c.setEnabled(group, true);
        m_c.setVisible(u"GBNylorOptions"_s, false);
        m_c.setVisible(u"GBDrilledOptions"_s, false);
    }
}

void FormSetup::applyDiameterState()
{
    for (Side side : {Side::R, Side::L}) {
        const QString list = ControlName(side, u"Durchm"_s);
        // Either sign locks the list: the ticked box or the text opt. A list showing 65 with MDM
        // ticked turns to opt; unticking MDM alone does not free it at the next call, since the
        // text still reads opt and has to be replaced first.
        const bool usable = !m_c.checked(ControlName(side, u"MDM"_s)) && m_c.text(list) != u"opt";
        m_c.setEnabled(list, usable);
        if (!usable)
            m_c.setText(list, u"opt"_s);
    }
}

void FormSetup::applyModeButtons()
{
    struct Row
    {
        bool ok, okWeiter, draft, loeschen, archivieren, preis, copy, copyButtons;
    };
    // One row per mode from 0 to 3, its values in the order of Row's members. Row 2 hides OK,
    // OKWeiter and the draft button, shows the other four and disables the copy buttons.
    static const Row table[] = {
        {true, true, true, false, false, true, false, true},
        {true, false, true, true, false, true, true, true},
        {false, false, false, true, true, true, true, false},
        {true, true, true, false, false, true, false, true},
    };
    // The table ends at mode 3; a higher mode leaves the buttons as they are instead of reading
    // past it.
    if (m_state.Modus > 3)
        return;
    const Row &row = table[m_state.Modus];
    m_c.setVisible(u"OK"_s, row.ok);
    m_c.setVisible(u"OKWeiter"_s, row.okWeiter);
    m_c.setVisible(u"BTSaveAsDraft"_s, row.draft);
    m_c.setVisible(u"Loeschen"_s, row.loeschen);
    m_c.setVisible(u"Archivieren"_s, row.archivieren);
    m_c.setVisible(u"Preisauskunft"_s, row.preis);
    m_c.setVisible(u"CopyOrder"_s, row.copy);
    m_c.setEnabled(u"SpeedButton1"_s, row.copyButtons);
    m_c.setEnabled(u"SpeedButton2"_s, row.copyButtons);
}

void FormSetup::fillDeliveryList()
{
    QStringList items;
    for (const TLieferKunden &customer : Init::DeliveryCustomerList) {
        // Skipping customers without a number shifts positions: if the first is skipped, the
        // second becomes entry 0. An index in this list is therefore none in DeliveryCustomerList.
        if (!customer.KundenNr.isEmpty())
            items.append(customer.KundenNr + u" | "_s + customer.Name);
    }
    m_c.setText(u"AbwLieferung"_s, {});
    m_c.setItems(u"AbwLieferung"_s, items);
    // AL2 is found only if it equals the whole entry, number, separator and name. No match gives
    // -1, the same as the index used for mode 0.
    m_c.setIndex(u"AbwLieferung"_s, m_state.Modus != 0 ? items.indexOf(m_state.AL2) : -1);
}

void FormSetup::applyTracerSettings()
{
    const TIniFile *ini = m_entry.context().ini;
    if (!ini)
        return;
    const WorkstationTracerSettings s =
        ReadWorkstationTracerSettings(*ini, Init::ComputerName, m_entry.context().translationsOfKey);
    ApplyTracerSettings(m_entry.tracer(), s);
    // The caption is built anew from the translation instead of being appended to, so repeated
    // showings do not pile up names. A model without a display name leaves it unchanged.
    if (const std::optional<QString> name = TracerDisplayName(s.tracerModell))
        m_c.setText(u"Trace"_s, m_entry.tr(u"INPUT_BT11"_s) + u"\r\n"_s + *name);
}

void FormSetup::FormClose()
{
    // The windows are asked to close; their pointers are neither deleted nor set to null here.
    for (Window3D *window : {m_state.Window3D_0, m_state.Window3D_1, m_state.Window3D_2}) {
        if (window)
            window->close();
    }
}

void FormSetup::AbbruchClick()
{
    // The mode is tested first, so mode 2 skips the question. No is the default button, and an
    // answer other than Yes keeps the form open.
    if (m_state.Modus != 2
        && MessageBox::show(MessageBox::Icon::Question, m_entry.tr(u"INPUT_MSG11"_s), m_entry.tr(u"INPUT_MSG55"_s),
                            MessageBox::Yes | MessageBox::No, MessageBox::No)
               != MessageBox::Yes)
        return;
    if (m_entry.context().closeForm)
        m_entry.context().closeForm();
}
