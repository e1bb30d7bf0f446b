#pragma once

#include "TracerEventRecorder.h"
#include "TracerOMA.h"
#include "TracerSim.h"
#include "TracerTiming.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QDir>
#include <QString>
#include <QTemporaryDir>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>


// An OMA session against the simulator on a pty: waits shortened twenty-fold,
// a data folder of its own.
class SessionFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        TracerTiming::setScale(0.05);
        TracerStopWanted() = false;
        m_settings = TracerSettings::load(m_dir.path());
    }
    void TearDown() override { TracerTiming::setScale(1.0); }

    // Prepares driver for serial port 5 on the simulator's line.
    void prepare(TracerOMA &driver, TracerSim &sim, int tracerType, int debugLevel = 0)
    {
        m_settings.setComDevice(5, sim.hostDevice());
        driver.Settings = m_settings;
        driver.HostWindow = &m_sink;
        driver.TracerTyp = tracerType;
        driver.DebugLevel = debugLevel;
        driver.Setup(5, 9600, 8, 0, 0, 0, 0, 0);
    }

    // Runs a whole session of driver against script on a pty.
    int run(TracerOMA &driver, const SimScript &script, int tracerType, int debugLevel = 0)
    {
        if (!m_sim.startPty(script))
            return -12345;
        prepare(driver, m_sim, tracerType, debugLevel);
        // a session waits for the tracer without limit: a broken script must
        // not hang the test
        std::atomic<bool> done{false};
        std::thread watchdog([&] {
            for (int i = 0; i < 2000 && !done; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            if (!done) {
                ADD_FAILURE() << "session still running after 20 s";
                driver.CancelRequested = true;
                driver.ClosePort();
            }
        });
        const int result = driver.Trace();
        done = true;
        watchdog.join();
        m_simOk = m_sim.finish();
        return result;
    }

    QString simErrors() const { return m_sim.errors(); }
    QByteArray bufferText(const TracerOMA &driver) const
    {
        return QByteArray(reinterpret_cast<const char *>(driver.Buffer.get()), driver.BufferLength);
    }
    QString folderFile(const QString &name) const { return QDir(m_dir.path()).filePath(name); }

    QTemporaryDir m_dir;
    TracerSettings m_settings;
    RecordingSink m_sink;
    TracerSim m_sim;
    bool m_simOk = false;
};

// A frame as the tracer sends it: FS, text, RS, CRC line, GS.
inline QByteArray tracerFrame(const QByteArray &text)
{
    const QByteArray body = text + '\x1e';
    return '\x1c' + body + "CRC="
        + QByteArray::number(
            TRACER::Crc16(int(body.size()), 0, reinterpret_cast<const unsigned char *>(body.constData())))
        + "\r\n\x1d";
}
