#pragma once

#include <QString>

// What an output formatter needs of the control that created it: the
// control's log-and-fire routine, which writes the event log line and raises
// the event on the calling thread at once.
class TracerControlEvents
{
public:
    virtual ~TracerControlEvents() = default;
    virtual void LogAndFire(int event, const QString &text) = 0;
};
