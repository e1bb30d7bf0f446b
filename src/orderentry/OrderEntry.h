#pragma once

#include "OrderEntryContext.h"
#include "OrderEntryState.h"

#include <memory>

class BaseCurves;
class CalcControlsStandIn;
class CalculationPage;
class FieldReset;
class FormSetup;
class FormTexts;
class DrillHoles;
class Edging;
class FrameChoice;
class CompleteFrameList;
class FrameMaterial;
class FramePage;
class FramePageRouting;
class HeaderLists;
class IndividualChecks;
class IndividualTabAccess;
class LensChoice;
class LensOptions;
class MeasurementTakeover;
class NewOrder;
class OrderButtons;
class OrderChecks;
class OrderDocument;
class OrderEntryDialogsStandIn;
class OrderSaving;
class PieceCount;
class Prescription;
class ShapeSources;
class PriceInformation;
class StockGrid;
class TracerControlStandIn;

// The order-entry form without its widgets: the state, the context and one
// object per concern. Each concern registers its handlers with the state's
// controls when it is made, so a handler runs from every caller. The
// composition root only owns and hands out; it forwards nothing.
class OrderEntry
{
public:
    explicit OrderEntry(OrderEntryContext context);
    ~OrderEntry();
    OrderEntry(const OrderEntry &) = delete;
    OrderEntry &operator=(const OrderEntry &) = delete;

    OrderEntryState &state() { return m_state; }
    const OrderEntryState &state() const { return m_state; }
    ControlStore &controls() { return m_state.controls; }
    const OrderEntryContext &context() const { return m_context; }
    QString tr(const QString &key) const { return m_context.tr(key); }
    // The connection the seven catalogue queries use now.
    DbConnection *catalogue() const;

    FramePageOps &frame() const { return *m_context.frame; }
    // The frame page's recalculation and drawing; in the program (and
    // wherever the context brings no frame operations) it serves Rechnen.
    FramePage &framePage() { return *m_framePage; }
    // Frame material, edging locks and shape functions.
    FrameMaterial &frameMaterial() { return *m_frameMaterial; }
    DrillHoles &drillHoles() { return *m_drillHoles; }
    // The edging switch and the bevel chain.
    Edging &edging() { return *m_edging; }
    CalcControls &calc() const { return *m_context.calc; }
    TracerControl &tracer() const { return *m_context.tracer; }
    OrderEntryDialogs &dialogs() const { return *m_context.dialogs; }
    // The program's frame operations, served by the concerns (nullptr
    // where the context brought its own).
    FramePageRouting *frameRouting() const { return m_frameRouting.get(); }
    // The stand-ins in use (nullptr where the context brought its own).
    CalcControlsStandIn *calcStandIn() const { return m_calcStandIn.get(); }
    TracerControlStandIn *tracerStandIn() const { return m_tracerStandIn.get(); }
    OrderEntryDialogsStandIn *dialogsStandIn() const { return m_dialogsStandIn.get(); }

    FormSetup &setup() { return *m_setup; }
    PieceCount &pieceCount() { return *m_pieceCount; }
    HeaderLists &header() { return *m_header; }
    NewOrder &newOrder() { return *m_newOrder; }
    LensChoice &lens() { return *m_lens; }
    LensOptions &options() { return *m_options; }
    BaseCurves &baseCurves() { return *m_baseCurves; }
    Prescription &prescription() { return *m_prescription; }
    // The checks the save buttons run before an order is written.
    OrderChecks &checks() { return *m_checks; }
    IndividualTabAccess &individualTabs() { return *m_individualTabs; }
    FieldReset &reset() { return *m_reset; }
    MeasurementTakeover &measurementTakeover() { return *m_measurementTakeover; }
    IndividualChecks &individualChecks() { return *m_individualChecks; }
    FormTexts &texts() { return *m_texts; }
    CalculationPage &calculation() { return *m_calculation; }
    // The complete-frame page's frame choice.
    FrameChoice &frameChoice() { return *m_frameChoice; }
    CompleteFrameList &completeFrameList() { return *m_completeFrameList; }
    // The shape sources of the frame page.
    ShapeSources &shapeSources() { return *m_shapeSources; }
    PriceInformation &prices() { return *m_prices; }
    StockGrid &stockGrid() { return *m_stockGrid; }
    // Saving the order row, also as a draft.
    OrderSaving &saving() { return *m_saving; }
    // The order's b2bRezod document.
    OrderDocument &document() { return *m_orderDocument; }
    // The bottom bar: save, validation, delete, archive and copy.
    OrderButtons &buttons() { return *m_buttons; }

private:
    OrderEntryState m_state;
    OrderEntryContext m_context;
    std::unique_ptr<FramePage> m_framePage;
    std::unique_ptr<FrameMaterial> m_frameMaterial;
    std::unique_ptr<DrillHoles> m_drillHoles;
    std::unique_ptr<Edging> m_edging;
    std::unique_ptr<FramePageRouting> m_frameRouting;
    std::unique_ptr<CalcControlsStandIn> m_calcStandIn;
    std::unique_ptr<TracerControlStandIn> m_tracerStandIn;
    std::unique_ptr<OrderEntryDialogsStandIn> m_dialogsStandIn;
    std::unique_ptr<FormSetup> m_setup;
    std::unique_ptr<PieceCount> m_pieceCount;
    std::unique_ptr<HeaderLists> m_header;
    std::unique_ptr<NewOrder> m_newOrder;
    std::unique_ptr<LensChoice> m_lens;
    std::unique_ptr<LensOptions> m_options;
    std::unique_ptr<BaseCurves> m_baseCurves;
    std::unique_ptr<Prescription> m_prescription;
    std::unique_ptr<OrderChecks> m_checks;
    std::unique_ptr<IndividualTabAccess> m_individualTabs;
    std::unique_ptr<FieldReset> m_reset;
    std::unique_ptr<MeasurementTakeover> m_measurementTakeover;
    std::unique_ptr<IndividualChecks> m_individualChecks;
    std::unique_ptr<FormTexts> m_texts;
    std::unique_ptr<CalculationPage> m_calculation;
    std::unique_ptr<FrameChoice> m_frameChoice;
    std::unique_ptr<CompleteFrameList> m_completeFrameList;
    std::unique_ptr<ShapeSources> m_shapeSources;
    std::unique_ptr<PriceInformation> m_prices;
    std::unique_ptr<StockGrid> m_stockGrid;
    std::unique_ptr<OrderSaving> m_saving;
    std::unique_ptr<OrderDocument> m_orderDocument;
    std::unique_ptr<OrderButtons> m_buttons;
};
