/*
 * Gives each test a private registry file by pointing ZK4_COM_REGISTRY into a temporary directory,
 * and puts the earlier environment back afterwards. The helpers load libraries, register them and
 * read that file.
 */
#include "ComTestSupport.h"

#include "ErrorInfo.h"

using namespace com;

void ScratchRegistry::SetUp()
{
    ASSERT_TRUE(m_dir.isValid());
    // qgetenv returns an empty array for both an unset and an empty variable, so this flag decides
    // whether TearDown restores or unsets it.
    m_hadPrevious = qEnvironmentVariableIsSet("ZK4_COM_REGISTRY");
    m_previous = qgetenv("ZK4_COM_REGISTRY");
    qputenv("ZK4_COM_REGISTRY", registryPath().toLocal8Bit());
}

void ScratchRegistry::TearDown()
{
    if (m_hadPrevious)
        qputenv("ZK4_COM_REGISTRY", m_previous);
    else
        qunsetenv("ZK4_COM_REGISTRY");
}

RegistryData ScratchRegistry::readRegistry() const
{
    RegistryData data;
    QString error;
    EXPECT_EQ(RegistryFile(registryPath()).read(&data, &error), S_OK) << error.toStdString();
    return data;
}

ComLoader::Library ScratchRegistry::library(const char *path) const
{
    ComLoader::Library lib;
    const HRESULT h = ComLoader::loadLibrary(QString::fromLocal8Bit(path), &lib);
    EXPECT_EQ(h, S_OK) << resultLine(h).toStdString();
    return lib;
}

void ScratchRegistry::registerBoth() const
{
    ASSERT_EQ(library(ZK_TEST_DUAL_LIBRARY).registerServer(), S_OK);
    ASSERT_EQ(library(ZK_TEST_DISP_LIBRARY).registerServer(), S_OK);
}

QString resultLine(HRESULT h)
{
    return hresultText(h) + QStringLiteral(" ") + takeErrorInfo();
}
