// A batch of order states from the public order service.
#include "FuzzSupport.h"
#include "OrderStatusImport.h"

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    Fuzz::init(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    OrderStatusBatch batch;
    QString error;
    ParseOrderStatusBatch(QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size)), batch, &error);
    return 0;
}
