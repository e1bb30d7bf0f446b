// The five OMA writers that turn a stored record into texts for receivers
// outside the program.
#include "FuzzSupport.h"
#include "OmaExports.h"

#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    Fuzz::init(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray record = Fuzz::bytes(data, size);
    // no writer may make more of a record than its line and point tables hold
    const qsizetype bound = 4 * 1024 * 1024;
    DrillHoleTable holes {};
    holes[0] = {12.5, 3, 2.2};
    if (BuildOmaExport(record).size() > bound || BuildOmaUpload(record, 18).size() > bound
        || BuildOmaUploadNamed(record, QStringLiteral("FRAME"), 18).size() > bound
        || BuildOmaFrameFile(record, 18, holes).size() > bound)
        std::abort();
    const FrameDbOma frame = BuildFrameDbOma(record, QStringLiteral("ZK4 Connect"), QStringLiteral("FRAME"),
        QStringLiteral("METAL"), QStringLiteral("52"), 18, holes);
    if (frame.text.size() > bound)
        std::abort();
    return 0;
}
