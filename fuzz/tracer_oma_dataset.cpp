// OMA answers as the tracers send them: the standard and the Huvitz data
// set, each fed the messages of the input one by one as a session would, and
// then the shapes the OMA drivers derive from the standard data set.
#include "FuzzSupport.h"
#include "GENOMA.h"
#include "INDOOMA.h"
#include "OmaDataSet.h"
#include "OmaDataSetHuvitz.h"
#include "TraceShape.h"
#include "TracerOMA.h"

#include <cstdlib>
#include <memory>

namespace {

// TracerOMA's own shape derivation, without a session.
class ShapeOnly : public TracerOMA
{
public:
    int Trace() override { return -1; }
};

// The messages of the input as Receive gathers them: each from an FS up to
// and including the next GS (or the end). An input without FS is one
// message, which the data sets refuse.
QList<QByteArray> messages(const QByteArray &input)
{
    constexpr int MaxMessages = 64;
    QList<QByteArray> out;
    qsizetype pos = input.indexOf(char(TracerOMA::FS));
    if (pos < 0)
        return {input};
    while (pos >= 0 && out.size() < MaxMessages) {
        const qsizetype end = input.indexOf(char(TracerOMA::GS), pos);
        out.append(input.mid(pos, end < 0 ? -1 : end - pos + 1));
        if (end < 0)
            break;
        pos = input.indexOf(char(TracerOMA::FS), end);
    }
    return out;
}

void checkShape(const TraceShape &shape)
{
    if (shape.radiusCount < 0 || shape.radiusCount > TraceShape::MaxPoints || shape.zCount < 0
        || shape.zCount > TraceShape::MaxPoints)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    Fuzz::init(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QList<QByteArray> parts = messages(Fuzz::bytes(data, size));
    ShapeOnly oma;
    OmaDataSetHuvitz huvitz;
    for (const QByteArray &message : parts) {
        try {
            oma.DataSet.feed(message);
        } catch (int) {
        }
        try {
            huvitz.feed(message);
        } catch (int) {
        }
    }
    if (oma.DataSet.radiusCount < 0 || oma.DataSet.radiusCount > OmaDataSet::MaxValues
        || oma.DataSet.zCount < 0 || oma.DataSet.zCount > OmaDataSet::MaxValues
        || huvitz.radiusCount < 0 || huvitz.radiusCount > OmaDataSetHuvitz::MaxValues)
        std::abort();

    auto shape = std::make_unique<TraceShape>();
    GENOMA genoma;
    INDOOMA indooma;
    // the OMA shape fills in a missing box in its data set: the plain
    // drivers see the data set as received
    genoma.DataSet = oma.DataSet;
    indooma.DataSet = oma.DataSet;
    for (TRACER *driver : {static_cast<TRACER *>(&oma), static_cast<TRACER *>(&genoma),
             static_cast<TRACER *>(&indooma)}) {
        driver->ShapeValid = true;
        if (driver->GetShape(shape.get()) == 0)
            checkShape(*shape);
    }
    return 0;
}
