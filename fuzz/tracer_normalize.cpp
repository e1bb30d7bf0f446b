// Tracer records as tracers, shape files and order files deliver them: the
// normaliser and the record parsers.
#include "FuzzSupport.h"
#include "OmaBuilders.h"
#include "OmaNormalize.h"
#include "ShapeStorage.h"

#include <cmath>
#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    Fuzz::init(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray record = Fuzz::bytes(data, size);
    const QByteArray stored = NormalizeTracerRecord(record);
    if (!stored.isEmpty())
        NormalizeTracerRecord(UnscrambleHex(stored));
    const ParsedTracerRecord parsed = ParseTracerRecord(record);
    if (!std::isfinite(parsed.boxWidth) || !std::isfinite(parsed.boxHeight) || !std::isfinite(parsed.dbl))
        std::abort();
    ParseTracerBlock(record);
    NidekBinaryToOma(record, 50, 40);
    return 0;
}
