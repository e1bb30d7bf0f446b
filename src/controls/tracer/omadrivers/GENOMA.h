#pragma once

#include "OmaSession.h"

// Tracer types 13, 53, 80 and 100, and 999 (test mode: the message comes from
// the file test.oma in the control's data folder). It echoes the largest
// trace formats the tracer announced and delivers the shape as sent.
class GENOMA : public OmaSession
{
public:
    GENOMA();
    ~GENOMA() override;

    // -92 before a session delivered, -93 when no trace answer (or no radii)
    // was read.
    int GetShape(TraceShape *shape) override;

protected:
    void startExchange() override;
    QByteArray nextMessage() override;
    bool endsAfterEveryMessage() const override { return TestMode; }
    bool promptWanted() const override { return !TestMode; }
    QByteArray jobAns() const override { return DataSet.requestText; }
    Lines jobFormats() const override { return formats(); }
    Lines iniFormats() const override { return formats(); }

private:
    Lines formats() const;
};
