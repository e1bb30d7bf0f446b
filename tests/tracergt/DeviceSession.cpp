/*
 * Turns the scenario printed by a Python device module into a scripted serial peer and connects a
 * driver to it. DeviceScenario hands the configuration over in a temporary JSON file and converts
 * the returned steps; startDevice plays them on a pty and points the driver's port 1 at its host
 * side. The time scale and the stop flag live outside the driver, so each start sets both.
 */
#include "DeviceSession.h"

#include "TestSupport.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QThread>

#include <ostream>

using namespace Qt::StringLiterals;

SimScript DeviceScenario(const QString &module, const QJsonObject &config)
{
    SimScript script;
    QTemporaryDir dir;
    const QString configFile = dir.filePath(u"config.json"_s);
    writeFileBytes(configFile, QJsonDocument(config).toJson(QJsonDocument::Compact));
    TracerSim::Child child;
    const QString tool = qEnvironmentVariable("ZK_TEST_SOURCE_DIR") + u"/tools/tracer-sim/"_s + module;
    if (!child.start({u"/usr/bin/python3"_s, tool, configFile}))
        return script;
    const QByteArray line = child.readLine(20000);
    child.wait(5000);
    child.kill();
    const QJsonArray steps = QJsonDocument::fromJson(line).array();
    EXPECT_FALSE(steps.isEmpty()) << module.toStdString() << " wrote no scenario";
    for (const QJsonValue &value : steps) {
        const QJsonObject step = value.toObject();
        const double timeout = step.value("timeout"_L1).toDouble();
        // Bytes travel as hex text, so "06" becomes the single byte 0x06; an expect step without a
        // timeout gets 0.
        if (step.contains("expect"_L1))
            script.expect(QByteArray::fromHex(step.value("expect"_L1).toString().toLatin1()), timeout);
        else if (step.contains("send"_L1))
            script.send(QByteArray::fromHex(step.value("send"_L1).toString().toLatin1()));
        else if (step.contains("sleep"_L1))
            script.sleep(step.value("sleep"_L1).toDouble());
        else if (step.contains("drain"_L1))
            script.drain(step.value("drain"_L1).toDouble());
        else if (step.contains("pace"_L1))
            script.pace(step.value("pace"_L1).toInt());
        else
            ADD_FAILURE() << "unknown step " << QJsonDocument(step).toJson().toStdString();
    }
    return script;
}

void DeviceSessionTest::TearDown()
{
    // The scale is not part of the fixture, so without this the next test would inherit it.
    TracerTiming::setScale(1.0);
}

bool DeviceSessionTest::startDevice(TRACER &driver, const QString &module, const QJsonObject &config, double scale)
{
    TracerTiming::setScale(scale);
    TracerStopWanted() = false;
    if (!m_sim.startPty(DeviceScenario(module, config)))
        return false;
    driver.Settings = TracerSettings::load(m_dir.path());
    // Must follow load, whose result replaces the whole Settings object and would drop the device
    // path.
    driver.Settings.setComDevice(1, m_sim.hostDevice());
    driver.HostWindow = &m_sink;
    driver.Setup(1, 9600, 8, 0, 0, 0, 0, 0);
    return true;
}

int DeviceSessionTest::runSession(TRACER &driver)
{
    return driver.Trace();
}

QByteArray ShapeBytes(const TraceShape &shape)
{
    // Padding bytes are included, so compare the same object before and after a call.
    return QByteArray(reinterpret_cast<const char *>(&shape), sizeof shape);
}
