// SOAP answers of both service contracts, read for every operation.
#include "FuzzSupport.h"
#include "ITQCalcService.h"
#include "IZK4PublicSOAP.h"
#include "SoapEnvelope.h"
#include "SoapError.h"

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    Fuzz::init(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    // the first byte picks the operation whose answer the rest is read as
    const SoapContract &contract = data[0] & 0x80 ? IZK4PublicSOAPContract() : ITQCalcServiceContract();
    const SoapOperation &operation = contract.operations.at((data[0] & 0x7F) % contract.operations.size());
    try {
        ReadSoapAnswer(Fuzz::bytes(data + 1, size - 1), contract, operation);
    } catch (const SoapError &) {
    }
    return 0;
}
