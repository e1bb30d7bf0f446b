#pragma once

#include "TracerSim.h"
#include "TracerTiming.h"
#include "X92Tracer.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QTemporaryDir>

#include <chrono>
#include <cmath>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

struct X92Event
{
    int number = 0;
    QString text;
    friend bool operator==(const X92Event &, const X92Event &) = default;
};

inline std::ostream &operator<<(std::ostream &out, const X92Event &e)
{
    return out << e.number << " \"" << e.text.toStdString() << '"';
}

class RecordingSink : public TracerEventSink
{
public:
    void post(int event, const QString &text) override
    {
        std::lock_guard lock(m_mutex);
        m_events.append({event, text});
    }
    QList<X92Event> take()
    {
        std::lock_guard lock(m_mutex);
        return std::exchange(m_events, {});
    }
    QList<int> numbers()
    {
        QList<int> result;
        for (const X92Event &e : take())
            result.append(e.number);
        return result;
    }

private:
    std::mutex m_mutex;
    QList<X92Event> m_events;
};

// The steps of the X92 simulator.
inline QJsonObject x92Expect(const char *which)
{
    return QJsonObject{{QStringLiteral("x92_expect"), QLatin1StringView(which)}};
}

inline QJsonObject x92Answer(const QJsonObject &record)
{
    return QJsonObject{{QStringLiteral("x92_answer"), record}};
}

// An ellipse of half axes a (along angle 0) and b, in hundredths of a mm.
inline QJsonObject ellipse(double a, double b, const QJsonObject &z = {}, double start = 0)
{
    QJsonObject shape{{QStringLiteral("a"), a}, {QStringLiteral("b"), b}, {QStringLiteral("start"), start}};
    if (!z.isEmpty())
        shape.insert(QStringLiteral("z"), z);
    return shape;
}

// The radius of that ellipse (centre cx, cy from the origin) at angle t.
inline double ellipseRadius(double a, double b, double t, double cx = 0, double cy = 0)
{
    const double c = std::cos(t), s = std::sin(t);
    const double qa = c * c / (a * a) + s * s / (b * b);
    const double qb = -2 * (c * cx / (a * a) + s * cy / (b * b));
    const double qc = cx * cx / (a * a) + cy * cy / (b * b) - 1;
    return (-qb + std::sqrt(qb * qb - 4 * qa * qc)) / (2 * qa);
}

// Two sides with box, bridge and circumference.
inline QJsonObject twoSidedRecord()
{
    return QJsonObject{
        {QStringLiteral("mode"), QStringLiteral("3")},
        {QStringLiteral("hbox"), QJsonArray{45.30, 45.10}},
        {QStringLiteral("vbox"), QJsonArray{30.20, 30.00}},
        {QStringLiteral("circ"), QJsonArray{152.3, 151.9}},
        {QStringLiteral("dbl"), 18.5},
        {QStringLiteral("right"), ellipse(2265, 1510, QJsonObject{{QStringLiteral("sphere"), 10000}}, 0.002)},
        {QStringLiteral("left"), ellipse(2255, 1500, QJsonObject{{QStringLiteral("sphere"), 10000}}, 0.002)},
    };
}

// The whole exchange around one answer.
inline SimScript x92Session(const QJsonObject &record)
{
    return SimScript().step(x92Expect("request")).step(x92Answer(record)).expect("\x06").step(x92Expect("closing"));
}

struct X92Outcome
{
    int result = 0;
    QList<X92Event> events;
    bool simOk = false;
    QString simErrors;
    QByteArray transcript;
    bool portClosed = false;
};

// A driver on serial port 3 with a data folder of its own, waits shortened
// twenty-fold. A session that runs longer than its watchdog is stopped as the
// control's Stop does it.
class X92Test : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        TracerTiming::setScale(0.05);
        newDriver();
    }

    // Every session on a driver of its own, as the control runs them.
    void newDriver()
    {
        m_driver = std::make_unique<EssX92>();
        m_driver->TracerTyp = 32;
        m_driver->HostWindow = &m_sink;
        m_driver->Settings = TracerSettings::load(m_dir.path());
        m_driver->Setup(3, 9600, 8, 0, 0, 0, 0, 0);
    }

    void TearDown() override { TracerTiming::setScale(1.0); }

    X92Outcome run(const SimScript &script, int debugLevel = 0, int watchdogMs = 8000)
    {
        X92Outcome outcome;
        TracerSim sim;
        if (!sim.startPty(script)) {
            outcome.simErrors = QStringLiteral("simulator did not start");
            return outcome;
        }
        newDriver();
        m_driver->Settings.setComDevice(3, sim.hostDevice());
        m_driver->DebugLevel = debugLevel;
        outcome.result = traceWithWatchdog(watchdogMs);
        outcome.portClosed = m_driver->port() == nullptr;
        outcome.events = m_sink.take();
        outcome.simOk = sim.finish();
        outcome.simErrors = sim.errors();
        outcome.transcript = sim.transcript();
        return outcome;
    }

    int traceWithWatchdog(int watchdogMs)
    {
        std::mutex mutex;
        std::condition_variable done;
        bool finished = false;
        std::thread watchdog([&] {
            std::unique_lock lock(mutex);
            if (!done.wait_for(lock, std::chrono::milliseconds(watchdogMs), [&] { return finished; })) {
                m_driver->CancelRequested = true;
                m_driver->ClosePort();
            }
        });
        const int result = m_driver->Trace();
        {
            std::lock_guard lock(mutex);
            finished = true;
        }
        done.notify_all();
        watchdog.join();
        return result;
    }

    // The shape of the last session, its result and its events.
    int shape(TraceShape &record)
    {
        record.clear();
        return m_driver->GetShape(&record);
    }

    QTemporaryDir m_dir;
    RecordingSink m_sink;
    std::unique_ptr<EssX92> m_driver;
};

// Every real of the record is a finite number.
inline bool allFinite(const TraceShape &s)
{
    for (float v : {s.vboxRight, s.vboxLeft, s.hboxRight, s.hboxLeft, s.dbl, s.fcrvRight, s.fcrvLeft, s.ztiltRight,
             s.ztiltLeft, s.circRight, s.circLeft, s.circ3dRight, s.circ3dLeft})
        if (!std::isfinite(v))
            return false;
    return true;
}
