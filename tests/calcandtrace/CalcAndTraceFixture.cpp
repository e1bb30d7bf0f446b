/*
 * Gives each test a registry file of its own with the library registered in it, and runs tqvhost
 * as a child process against that same file. The environment variable has to be set before
 * registerServer() is called, or the entries would go elsewhere. TearDown puts the variable back
 * as it was.
 */
#include "CalcAndTraceFixture.h"

#include "ErrorInfo.h"

#include <QFileInfo>

using namespace com;

void CalcAndTraceFixture::SetUp()
{
    ASSERT_TRUE(m_dir.isValid());
    // qgetenv gives an empty array for an unset variable as well as for an empty one, so this flag
    // decides whether TearDown restores or unsets.
    m_hadPrevious = qEnvironmentVariableIsSet("ZK4_COM_REGISTRY");
    m_previous = qgetenv("ZK4_COM_REGISTRY");
    qputenv("ZK4_COM_REGISTRY", registryPath().toLocal8Bit());
    ASSERT_EQ(library().registerServer(), S_OK) << resultLine(E_FAIL).toStdString();
}

void CalcAndTraceFixture::TearDown()
{
    if (m_hadPrevious)
        qputenv("ZK4_COM_REGISTRY", m_previous);
    else
        qunsetenv("ZK4_COM_REGISTRY");
}

QString CalcAndTraceFixture::libraryPath()
{
    return QFileInfo(QString::fromLocal8Bit(ZK_CALCANDTRACE_LIBRARY)).canonicalFilePath();
}

ComLoader::Library CalcAndTraceFixture::library() const
{
    ComLoader::Library lib;
    const HRESULT h = ComLoader::loadLibrary(libraryPath(), &lib);
    EXPECT_EQ(h, S_OK) << resultLine(h).toStdString();
    return lib;
}

RegistryData CalcAndTraceFixture::readRegistry() const
{
    RegistryData data;
    QString error;
    EXPECT_EQ(RegistryFile(registryPath()).read(&data, &error), S_OK) << error.toStdString();
    return data;
}

CalcAndTraceFixture::Tool CalcAndTraceFixture::tqvhost(QStringList args) const
{
    // Prepended in reverse, so the command line starts with --registry followed by the path.
    args.prepend(registryPath());
    args.prepend(QStringLiteral("--registry"));
    QProcess p;
    p.setWorkingDirectory(m_dir.path());
    p.start(QString::fromLocal8Bit(ZK_TQVHOST), args);
    EXPECT_TRUE(p.waitForFinished(60000));
    Tool t;
    t.exitCode = p.exitCode();
    t.out = QString::fromUtf8(p.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    t.err = QString::fromUtf8(p.readAllStandardError());
    return t;
}

QString resultLine(HRESULT h)
{
    return hresultText(h) + QStringLiteral(" ") + takeErrorInfo();
}
