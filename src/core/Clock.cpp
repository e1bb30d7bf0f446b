/*
 * Supplies the current local time from an installed clock, and from the system clock while the
 * installed pointer is null.
 */
#include "Clock.h"

namespace {

class SystemClock final : public Clock
{
public:
    QDateTime currentDateTime() const override { return QDateTime::currentDateTime(); }
};

const SystemClock systemClock;
const Clock *installedClock = nullptr;

} // namespace

QDateTime Clock::now()
{
    return (installedClock ? installedClock : &systemClock)->currentDateTime();
}

void Clock::install(const Clock *clock)
{
    installedClock = clock;
}
