#pragma once

#include <QDateTime>

// The program's source of "now". Code that depends on the date or time reads
// it here, so that a test can install a clock of its own.
class Clock
{
public:
    virtual ~Clock() = default;
    virtual QDateTime currentDateTime() const = 0;

    // The installed clock's local date and time.
    static QDateTime now();
    // nullptr restores the system clock; the caller keeps ownership.
    static void install(const Clock *clock);
};
