#pragma once

#include "Clock.h"

// A clock that stands still where the test puts it; installed for its lifetime.
class FixedClock final : public Clock
{
public:
    explicit FixedClock(const QDateTime &when)
        : m_when(when)
    {
        Clock::install(this);
    }
    ~FixedClock() override { Clock::install(nullptr); }

    void set(const QDateTime &when) { m_when = when; }
    QDateTime currentDateTime() const override { return m_when; }

private:
    QDateTime m_when;
};
