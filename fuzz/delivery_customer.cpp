// The answer of the supplier's check of an alternative delivery customer.
#include "DeliveryCustomerCheck.h"
#include "FuzzSupport.h"

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    Fuzz::init(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    ReadDeliveryCustomerAnswer(QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size)), 4711);
    return 0;
}
