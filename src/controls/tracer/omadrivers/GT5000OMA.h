#pragma once

#include "OmaSession.h"

// Tracer types 45 and 46 (46: the tracer on its USB connection, every byte
// on the wire XORed with 0x48).
class GT5000OMA : public OmaSession
{
public:
    GT5000OMA()
        : OmaSession({.quietCancel = true})
    {
    }

protected:
    QByteArray jobAns() const override { return DataSet.requestText; }
    QByteArray closingAns() const override { return DataSet.requestText; }
    Lines jobFormats() const override { return {{"TRCFMT", "1;512;E;B"}, {"ZFMT", "1;512;E;B"}}; }
    Lines iniFormats() const override
    {
        return {{"TRCFMT", "3;512;E;B"}, {"ZFMT", "3;512;E;B"}, {"TIMEOUT", "30;30;6"}};
    }
};
