#pragma once

#include "ComLoader.h"
#include "RegistryFile.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QTemporaryDir>

// The built control library registered in a registry file of the test's
// own (ZK4_COM_REGISTRY while the fixture lives).
class CalcAndTraceFixture : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    QString registryPath() const { return m_dir.filePath(QStringLiteral("com-registry.ini")); }
    static QString libraryPath();
    com::ComLoader::Library library() const;
    com::RegistryData readRegistry() const;

    struct Tool
    {
        int exitCode = -1;
        QStringList out;
        QString err;
    };
    Tool tqvhost(QStringList args) const;

    QTemporaryDir m_dir;

private:
    QByteArray m_previous;
    bool m_hadPrevious = false;
};

QString resultLine(com::HRESULT h);
