/*
 * Puts the order form together. The constructor first fills the gaps in the context it is given,
 * then creates the concerns, each of which gets a reference to this object and reaches the others
 * through it. Besides that, the code picks the database that catalogue queries go to.
 */
#include "OrderEntry.h"

#include "BaseCurves.h"
#include "CalcControls.h"
#include "CalculationPage.h"
#include "FieldReset.h"
#include "FormSetup.h"
#include "FormTexts.h"
#include "DrillHoles.h"
#include "Edging.h"
#include "FrameChoice.h"
#include "CompleteFrameList.h"
#include "FrameMaterial.h"
#include "FramePage.h"
#include "FramePageRouting.h"
#include "HeaderLists.h"
#include "IndividualChecks.h"
#include "OrderChecks.h"
#include "OrderDocument.h"
#include "IndividualTabAccess.h"
#include "LensChoice.h"
#include "LensOptions.h"
#include "MeasurementTakeover.h"
#include "NewOrder.h"
#include "OrderEntryDialogs.h"
#include "OrderButtons.h"
#include "OrderSaving.h"
#include "PieceCount.h"
#include "PriceInformation.h"
#include "StockGrid.h"
#include "Prescription.h"
#include "ShapeSources.h"
#include "TracerControl.h"
#include "Translations.h"
#include "WorkstationTracer.h"

#include "Init.h"

using namespace Qt::StringLiterals;

// Whatever the caller left out of the context is replaced before the later concerns are made, so
// they find each of these parts set.
OrderEntry::OrderEntry(OrderEntryContext context)
    : m_context(std::move(context))
{
    if (!m_context.translate)
        m_context.translate = [](const QString &key) { return GetTranslation(key); };
    if (!m_context.translationsOfKey) {
        m_context.translationsOfKey = [](const QString &key) {
            // Tested at each call, not once at construction, so a connection opened later is used;
            // until then the list is empty.
            if (!Init::LanguageConnection)
                return QStringList();
            return TranslationsInEveryLanguage(*Init::LanguageConnection, key);
        };
    }
    // the frame operations, served by the concerns (the later ones are made
    // below; the routing asks for them at each call)
    m_framePage = std::make_unique<FramePage>(*this);
    m_frameMaterial = std::make_unique<FrameMaterial>(*this);
    m_drillHoles = std::make_unique<DrillHoles>(*this);
    m_edging = std::make_unique<Edging>(*this);
    if (!m_context.frame) {
        m_frameRouting = std::make_unique<FramePageRouting>(*this);
        m_context.frame = m_frameRouting.get();
    }
    if (!m_context.calc) {
        m_calcStandIn = std::make_unique<CalcControlsStandIn>();
        m_context.calc = m_calcStandIn.get();
    }
    if (!m_context.tracer) {
        m_tracerStandIn = std::make_unique<TracerControlStandIn>();
        m_context.tracer = m_tracerStandIn.get();
    }
    if (!m_context.dialogs) {
        m_dialogsStandIn = std::make_unique<OrderEntryDialogsStandIn>();
        m_context.dialogs = m_dialogsStandIn.get();
    }

    // the frame page's handlers that the lens page's controls run
    ControlStore &c = m_state.controls;
    // The lambda asks for frame() at each click and captures this, so the form must stay at its
    // address.
    c.define(u"CBEdgingClick"_s, [this] { frame().CBEdgingClick(); });
    c.on(ControlStore::Event::Click, u"CBEdging"_s, u"CBEdgingClick"_s);

    // From here on the order counts: this constructor is still running, so a concern that asked
    // for a later one while being made would not find it yet.
    m_setup = std::make_unique<FormSetup>(*this);
    m_pieceCount = std::make_unique<PieceCount>(*this);
    m_header = std::make_unique<HeaderLists>(*this);
    m_newOrder = std::make_unique<NewOrder>(*this);
    m_lens = std::make_unique<LensChoice>(*this);
    m_options = std::make_unique<LensOptions>(*this);
    m_baseCurves = std::make_unique<BaseCurves>(*this);
    m_prescription = std::make_unique<Prescription>(*this);
    m_individualTabs = std::make_unique<IndividualTabAccess>(*this);
    m_reset = std::make_unique<FieldReset>(*this);
    m_checks = std::make_unique<OrderChecks>(*this);
    m_measurementTakeover = std::make_unique<MeasurementTakeover>(*this);
    m_individualChecks = std::make_unique<IndividualChecks>(*this);
    m_texts = std::make_unique<FormTexts>(*this);
    m_calculation = std::make_unique<CalculationPage>(*this);
    m_frameChoice = std::make_unique<FrameChoice>(*this);
    m_shapeSources = std::make_unique<ShapeSources>(*this);
    m_prices = std::make_unique<PriceInformation>(*this);
    m_stockGrid = std::make_unique<StockGrid>(*this);
    m_saving = std::make_unique<OrderSaving>(*this);
    m_orderDocument = std::make_unique<OrderDocument>(*this);
    // Needs the calculation page made above. The document is built when the source is called, so
    // the XML shows the form as it is then.
    m_calculation->setOrderXmlSource([this] { return m_orderDocument->GetOrderXML(); });
    m_completeFrameList = std::make_unique<CompleteFrameList>(*this);
    m_buttons = std::make_unique<OrderButtons>(*this);
}

// Defined here, where the includes make the concern types complete, as unique_ptr needs that to
// delete them.
OrderEntry::~OrderEntry() = default;

// Chosen anew at each call, so changing the state's queries value redirects later look-ups; every
// value but CompleteFrame leads to the lens catalogue.
DbConnection *OrderEntry::catalogue() const
{
    return m_state.queries == OrderEntryState::Catalogue::CompleteFrame ? m_context.completeFrame
                                                                         : m_context.lensCatalogue;
}
