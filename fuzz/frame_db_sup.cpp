// FrameDB_SUP.xml of the measurement take-over: the standard shapes of the
// brand folder, one of which the measurement names. The take-over runs as
// the ORVEX button runs it, the dialog answering with the shape "Form 3" taken
// over.
#include "ControlStore.h"
#include "FuzzSupport.h"
#include "Init.h"
#include "MeasurementTakeover.h"
#include "OrderEntry.h"
#include "OrderEntryDialogs.h"

#include <QDir>

#include <cmath>
#include <cstdlib>
#include <memory>

namespace {

// Stands in for the user: the take-over gets its answers at once, and the dialogs other than Orvex
// return empty results.
class TakeOverDialogs final : public OrderEntryDialogs
{
public:
    EasyReklaResult EasyRekla() override { return {}; }
    QString LensSelector(const QString &) override { return {}; }
    LensFilterResult LensFilter(const LensFilterFlags &) override { return {}; }
    GlasberatungResult Glasberatung(const GlasberatungRequest &) override { return {}; }
    QString DptEntry(double, double) override { return {}; }
    QString AxeEntry() override { return {}; }
    // The answer is the same for each input: accepted, with the shape in use and a box of 50 by
    // 40.
    OrvexResult Orvex(const OrvexRequest &) override
    {
        OrvexResult result;
        result.accepted = true;
        result.CBUseShape = true;
        result.ShapeName = QStringLiteral("Form 3");
        result.BoxingA = 50;
        result.BoxingB = 40;
        result.BoxingDBL = 18;
        return result;
    }
};

// Static because the order entry's context holds its address, which must stay valid after
// LLVMFuzzerInitialize returns.
TakeOverDialogs dialogs;
std::unique_ptr<OrderEntry> entry;
// Relative to the scratch folder; set once at start and written anew for each input.
QString file;

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    Fuzz::init(argc, argv);
    Init::ConfigName = QStringLiteral("NORVA");
    // init has made the scratch folder the program folder, so the brand folder goes beneath it. It
    // must exist before the first writeInput.
    QDir(Fuzz::scratchFolder()).mkpath(Init::ConfigName);
    file = Init::ConfigName + QStringLiteral("/FrameDB_SUP.xml");
    OrderEntryContext context;
    context.translate = [](const QString &key) { return key; };
    context.translationsOfKey = [](const QString &) { return QStringList(); };
    context.dialogs = &dialogs;
    entry = std::make_unique<OrderEntry>(context);
    // Registered after init's handler and so run before it: the order entry is gone while the
    // scratch folder still exists.
    std::atexit([] { entry.reset(); });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    Fuzz::writeInput(file, data, size);
    entry->measurementTakeover().BTGetORVEXClick();
    const OrderEntryState &state = entry->state();
    // The order entry is shared by all inputs, so both tables are checked after each click; a NaN
    // or an infinity in either aborts.
    for (const ShapeTable *table : {&state.Shape_R, &state.Shape_L}) {
        for (const TShapeRecord &p : *table) {
            if (!std::isfinite(p.Radius) || !std::isfinite(p.Angle))
                std::abort();
        }
    }
    return 0;
}
