#pragma once

#include "TracerSettings.h"
#include "TracerTiming.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

// A data folder of its own per test and waits shortened twenty-fold.
class UsbFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        TracerTiming::setScale(0.05);
        m_settings = TracerSettings::load(m_dir.path());
    }

    void TearDown() override { TracerTiming::setScale(1.0); }

    // The content of a file of the data folder; "<none>" when it is missing.
    QByteArray dataFile(const char *name) const
    {
        QFile f(QDir(m_dir.path()).filePath(QString::fromLatin1(name)));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<none>");
    }

    QByteArray onlyByteLog() const
    {
        const QStringList files = QDir(m_dir.path()).entryList({QStringLiteral("Qintra.*.log")}, QDir::Files);
        if (files.size() != 1)
            return "<" + QByteArray::number(files.size()) + " logs>";
        QFile f(QDir(m_dir.path()).filePath(files.first()));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
    }

    QTemporaryDir m_dir;
    TracerSettings m_settings;
};
