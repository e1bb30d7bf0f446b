#pragma once

#include "ComLoader.h"
#include "RegistryFile.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

// A registry file of the test's own, named by ZK4_COM_REGISTRY while the
// fixture lives, with the test controls registered in it.
class ScratchRegistry : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    QString registryPath() const { return m_dir.filePath(QStringLiteral("com-registry.ini")); }
    com::RegistryData readRegistry() const;
    com::ComLoader::Library library(const char *path) const;
    void registerBoth() const;

    QTemporaryDir m_dir;

private:
    QByteArray m_previous;
    bool m_hadPrevious = false;
};

// The result code and the error text as one line, for assertions.
QString resultLine(com::HRESULT h);
