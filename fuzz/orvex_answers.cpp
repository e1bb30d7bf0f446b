// Answers of the measuring sessions: the session list, a measurement and its
// measured shape.
#include "FuzzSupport.h"
#include "OrvexMeasurements.h"

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    Fuzz::init(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray answer = Fuzz::bytes(data, size);
    Orvex::ParseSessions(answer);
    Orvex::Dialog dialog;
    dialog.reset();
    dialog.applyMeasurement(answer);
    dialog.applyMeasurementOma(answer);
    return 0;
}
