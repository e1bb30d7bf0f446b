#pragma once

#include "OmaSession.h"

// Tracer types 51, 72, 73 and 74. Its exchange events are one number higher
// than the other members', and it has texts of its own for failures.
class WECOTRC3 : public OmaSession
{
public:
    WECOTRC3()
        : OmaSession({.refusesTestMode = false, .quietCancel = true, .eventOffset = 1, .notFsCode = -100,
            .protocolTexts = true})
    {
    }

protected:
    void startExchange() override
    {
        if (TestMode) {
            Message(-3, "Test modus not supported.");
            throw -99;
        }
    }
    bool promptWanted() const override { return !TestMode; }
    QByteArray jobAns() const override { return DataSet.requestText; }
    QByteArray closingAns() const override { return DataSet.requestText; }
    QByteArray iniSessionAns() const override { return DataSet.requestText; }
    Lines jobFormats() const override { return {}; }
    Lines iniFormats() const override { return {{"TRCFMT", "3;512;E;B"}, {"ZFMT", "3;512;E;B"}}; }
};
