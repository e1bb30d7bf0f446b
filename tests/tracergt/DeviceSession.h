#pragma once

#include "TRACER.h"
#include "TracerEventRecorder.h"
#include "TracerSim.h"
#include "TracerTiming.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonObject>
#include <QTemporaryDir>

#include <cmath>
#include <mutex>
#include <vector>

// The shapes the simulated tracers trace (in the units of their records),
// and the radius such a shape has at an angle.
inline QJsonObject circle(int r)
{
    return {{QLatin1StringView("circle"), r}};
}

inline QJsonObject ellipse(int a, int b)
{
    return {{QLatin1StringView("ellipse"), QJsonArray{a, b}}};
}

inline double radiusOf(const QJsonObject &shape, double angle)
{
    if (shape.contains(QLatin1StringView("circle")))
        return shape.value(QLatin1StringView("circle")).toDouble();
    const QJsonArray axes = shape.value(QLatin1StringView("ellipse")).toArray();
    const double a = axes.at(0).toDouble();
    const double b = axes.at(1).toDouble();
    return a * b / std::hypot(b * std::cos(angle), a * std::sin(angle));
}


// The scenario that a device module of tools/tracer-sim (gt1000_device.py,
// fd80_device.py) writes for a configuration.
SimScript DeviceScenario(const QString &module, const QJsonObject &config);

// One session of a driver against a simulated tracer on a pty pair, with
// the waits of the ports and drivers scaled (the product's waits: 1).
class DeviceSessionTest : public ::testing::Test
{
protected:
    void TearDown() override;

    // Starts the device module's tracer and sets the driver up for serial
    // port 1 on its line at 9600 baud.
    bool startDevice(TRACER &driver, const QString &module, const QJsonObject &config, double scale);
    int runSession(TRACER &driver);

    QTemporaryDir m_dir;
    TracerSim m_sim;
    RecordingSink m_sink;
};

// Record bytes as they are, for comparing a shape a failed call must leave
// untouched.
QByteArray ShapeBytes(const TraceShape &shape);
