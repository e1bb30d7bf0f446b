/*
 * Sets up the shared session with silent cancelling and the default one-second read wait; job
 * answers keep the base class's TRC.
 */
#pragma once

#include "OmaSession.h"

// Tracer types 43 and 44.
class GT3000OMA : public OmaSession
{
public:
    GT3000OMA()
        : OmaSession({.quietCancel = true})
    {
    }

protected:
    QByteArray closingAns() const override { return DataSet.requestText; }
    Lines jobFormats() const override { return {{"TRCFMT", "3;1000;E;B"}, {"ZFMT", "3;250;E;B"}}; }
    Lines iniFormats() const override { return jobFormats(); }
};
