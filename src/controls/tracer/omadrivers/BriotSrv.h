#pragma once

#include "OmaSession.h"

// Tracer types 75, 76 and 77: tracers that answer requests. The control
// plays the edger: it asks for initialisation, describes itself, asks for
// the trace and takes the tracer's answer.
class BriotSrv : public OmaSession
{
public:
    BriotSrv()
        : OmaSession({.readTotalTenths = 300})
    {
    }

    // The device description sent when the tracer accepts the initialisation.
    QByteArray deviceDescription();

protected:
    void afterPortSetup() override { Message(99, "Session startup..."); }
    QByteArray exchange() override;
    Lines jobFormats() const override { return {}; }
    Lines iniFormats() const override { return {}; }
};
