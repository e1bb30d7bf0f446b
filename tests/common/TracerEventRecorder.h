#pragma once

// The host's side of a tracer driver's events in the tests: every event the
// driver posts from its session thread, in order. Header only, since it
// stands on the drivers' TracerEventSink, which only the tracer tests link.

#include "TracerEventSink.h"
#include "TracerSim.h"

#include <QString>
#include <QThread>

#include <mutex>
#include <ostream>
#include <string>
#include <vector>

struct Event
{
    int number;
    QString text;
    friend bool operator==(const Event &, const Event &) = default;
};

inline void PrintTo(const Event &e, std::ostream *os)
{
    *os << "{" << e.number << ", \"" << e.text.toStdString() << "\"}";
}

class RecordingSink : public TracerEventSink
{
public:
    void post(int event, const QString &text) override
    {
        std::lock_guard lock(m_mutex);
        m_events.push_back({event, text});
        if (event == m_goEvent && !m_goFile.isEmpty()) {
            TracerSim::makeGoFile(m_goFile);
            m_goFile.clear();
        }
    }
    // Makes the simulator's go file when the driver first posts event: the
    // driver has opened its line and waits for the tracer.
    void goOn(int event, const QString &goFile)
    {
        std::lock_guard lock(m_mutex);
        m_goEvent = event;
        m_goFile = goFile;
    }
    std::vector<Event> events() const
    {
        std::lock_guard lock(m_mutex);
        return m_events;
    }
    void clear()
    {
        std::lock_guard lock(m_mutex);
        m_events.clear();
    }
    // "n text" lines, one per event.
    std::string lines() const
    {
        std::string out;
        for (const Event &e : events())
            out += std::to_string(e.number) + " " + e.text.toStdString() + "\n";
        return out;
    }
    bool has(int number, const QString &text) const
    {
        for (const Event &e : events())
            if (e.number == number && e.text == text)
                return true;
        return false;
    }
    int count(int number) const
    {
        int n = 0;
        for (const Event &e : events())
            n += e.number == number;
        return n;
    }
    // Waits up to ms for an event with that number.
    bool waitFor(int number, int ms) const
    {
        for (int waited = 0; waited < ms; waited += 5) {
            if (count(number) > 0)
                return true;
            QThread::msleep(5);
        }
        return count(number) > 0;
    }

private:
    mutable std::mutex m_mutex;
    std::vector<Event> m_events;
    int m_goEvent = 0;
    QString m_goFile;
};
