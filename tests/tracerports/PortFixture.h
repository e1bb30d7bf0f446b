#pragma once

#include "QVBsio.h"
#include "TracerSettings.h"
#include "TracerTiming.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QDir>
#include <QTemporaryDir>

#include <memory>

// A data folder of its own per test (the byte log is named to the second and
// appended to), waits shortened twenty-fold, the server's passes at their
// defaults and no stop request.
class PortFixture : public ::testing::Test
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
        TracerTiming::setServerPasses(TracerTiming::DefaultServerPasses, TracerTiming::DefaultServerPassWaitMs);
        TracerStopWanted() = false;
    }

    // Serial port 3 on device.
    std::unique_ptr<QVBsio> openSerial(const QString &device, int debugLevel = 0, int flowCtrl = 0)
    {
        m_settings.setComDevice(3, device);
        return std::make_unique<QVBsio>(3, 9600, 8, 0, 0, std::uint8_t(flowCtrl), 0, 0, 1, debugLevel, m_settings);
    }

    QStringList logFiles() const
    {
        return QDir(m_dir.path()).entryList({QStringLiteral("Qintra.*.log")}, QDir::Files);
    }

    QByteArray onlyLog() const
    {
        const QStringList files = logFiles();
        if (files.size() != 1)
            return "<" + QByteArray::number(files.size()) + " logs>";
        QFile f(QDir(m_dir.path()).filePath(files.first()));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
    }

    QTemporaryDir m_dir;
    TracerSettings m_settings;
};
