#pragma once

#include "OmaSession.h"

// Tracer type 21. Its frames never carry the CRC line; it delivers the shape
// as sent.
class INDOOMA : public OmaSession
{
public:
    INDOOMA()
        : OmaSession({})
    {
    }

    int GetShape(TraceShape *shape) override;

protected:
    void startExchange() override { CrcLineWanted = false; }
    Lines jobFormats() const override { return {{"TRCFMT", "1;1000;E;B"}, {"ZFMT", "1;1000;E;B"}}; }
    Lines iniFormats() const override { return jobFormats(); }
};
