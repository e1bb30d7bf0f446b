#pragma once

#include "OmaSession.h"

// Tracer type 60. A new trace request forgets the sides read before it.
class FR50 : public OmaSession
{
public:
    FR50()
        : OmaSession({.readTotalTenths = 300, .prompt = "Please press <TRANS> on tracer."})
    {
    }

protected:
    void beforeJobAnswer() override
    {
        DataSet.rightPresent = false;
        DataSet.leftPresent = false;
    }
    Lines jobFormats() const override { return {{"TRCFMT", "1;1000;E;B"}, {"ZFMT", "1;250;E;B"}}; }
    Lines iniFormats() const override { return jobFormats(); }
};
