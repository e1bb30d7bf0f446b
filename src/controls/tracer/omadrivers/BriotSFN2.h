/*
 * Fills in the shared session's rules for one tracer: a read may wait 30 seconds, and job answers
 * announce format 1 where INI answers announce 3.
 */
#pragma once

#include "OmaSession.h"

// Tracer type 71.
class BriotSFN2 : public OmaSession
{
public:
    BriotSFN2()
        : OmaSession({.readTotalTenths = 300, .quietCancel = true})
    {
    }

protected:
    void afterPortSetup() override { Message(99, "Session startup..."); }
    Lines jobFormats() const override { return {{"TRCFMT", "1;512;E;B"}, {"ZFMT", "1;512;E;B"}}; }
    Lines iniFormats() const override { return {{"TRCFMT", "3;512;E;B"}, {"ZFMT", "3;512;E;B"}}; }
};
