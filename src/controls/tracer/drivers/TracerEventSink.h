#pragma once

#include <QString>

// Where a driver's events go: the control hands one to its driver. post()
// may be called from the session's worker thread and must not block; the
// control delivers the event on its own thread.
class TracerEventSink
{
public:
    virtual ~TracerEventSink() = default;
    virtual void post(int event, const QString &text) = 0;
};
