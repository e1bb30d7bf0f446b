#pragma once

#include "TRACER.h"
#include "TracerEventRecorder.h"
#include "TracerSim.h"
#include "TracerTiming.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>
#include <QTemporaryDir>

#include <mutex>
#include <string>
#include <vector>


// A record built by the simulator's own record builder: module nidek_sim
// (kind "serial" or "lan") or weco_sim, from JSON options.
inline QByteArray simRecord(const char *module, const char *kind, const QJsonObject &options)
{
    const QString tool = qEnvironmentVariable("ZK_TEST_SOURCE_DIR") + QStringLiteral("/tools/tracer-sim/")
        + QLatin1StringView(module) + QStringLiteral(".py");
    QStringList args { QStringLiteral("/usr/bin/python3"), tool };
    if (kind)
        args << QLatin1StringView(kind);
    args << QString::fromUtf8(QJsonDocument(options).toJson(QJsonDocument::Compact));
    TracerSim::Child child;
    if (!child.start(args))
        return {};
    const QByteArray line = child.readLine(20000);
    child.wait(5000);
    child.kill();
    return line.trimmed();
}

inline QJsonObject json(const char *text)
{
    return QJsonDocument::fromJson(QByteArray(text)).object();
}

// A data folder per test, waits shortened twenty-fold, no stop request.
class DriverFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        TracerTiming::setScale(0.05);
        TracerTiming::setServerPasses(TracerTiming::DefaultServerPasses, TracerTiming::DefaultServerPassWaitMs);
        TracerStopWanted() = false;
        m_settings = TracerSettings::load(m_dir.path());
    }
    void TearDown() override
    {
        TracerTiming::setScale(1.0);
        TracerStopWanted() = false;
    }

    // Serial port 3 on the simulator's line.
    void onPty(TRACER &driver, TracerSim &sim, int tracerType)
    {
        m_settings.setComDevice(3, sim.hostDevice());
        prepare(driver, tracerType);
        driver.Setup(3, 9600, 8, 0, 0, 0, 0, 0);
    }
    // TCP client to the simulator listening on loopback.
    void asClient(TRACER &driver, TracerSim &sim, int tracerType)
    {
        prepare(driver, tracerType);
        driver.Setup(99, 9600, 8, 0, 0, 0, 0x7F000001u, sim.port());
    }
    // TCP server on port, which the simulator calls.
    void asServer(TRACER &driver, quint16 port, int tracerType)
    {
        prepare(driver, tracerType);
        driver.Setup(98, 9600, 8, 0, 0, 0, 0, port);
    }
    void prepare(TRACER &driver, int tracerType)
    {
        driver.Settings = m_settings;
        driver.HostWindow = &m_sink;
        driver.TracerTyp = tracerType;
    }

    QTemporaryDir m_dir;
    TracerSettings m_settings;
    RecordingSink m_sink;
};
