// The calculation service's result XML.
#include "CalcResult.h"
#include "FuzzSupport.h"

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    Fuzz::init(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    try {
        ReadCalcResult(QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size)));
    } catch (const CalcResultError &) {
        // a value that holds elements: the reader's documented refusal
    }
    return 0;
}
