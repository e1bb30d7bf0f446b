/*
 * Runs the Python server as a child process and learns its port from the first line it prints. The
 * constructor blocks until that line arrives or a wait runs out.
 */
#include "HttpTestServer.h"
#include "TestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryFile>

using namespace Qt::StringLiterals;

HttpTestServer::HttpTestServer(const QString &filesRoot)
{
    const QString script = qEnvironmentVariable("ZK_TEST_SOURCE_DIR") + u"/tests/common/http_test_server.py"_s;
    // the process id too: test programs run side by side, and their objects
    // may lie at the same address
    m_record = QDir::temp().filePath(
        u"zk-proxy-record-%1-%2.txt"_s.arg(QCoreApplication::applicationPid()).arg(quintptr(this)));
    QFile::remove(m_record);
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_process.start(u"/usr/bin/python3"_s,
                    {script, filesRoot.isEmpty() ? QDir::tempPath() : filesRoot, u"--record"_s, m_record});
    // On a failed start or a silent server m_port stays 0, which isRunning() reports as false;
    // nothing is thrown.
    if (!m_process.waitForStarted(waitCeilingMs()))
        return;
    if (m_process.waitForReadyRead(waitCeilingMs()))
        m_port = m_process.readLine().trimmed().toInt();
}

HttpTestServer::~HttpTestServer()
{
    m_process.kill();
    // Waits for the killed process to end before its record file is removed.
    m_process.waitForFinished(5000);
    QFile::remove(m_record);
}

QString HttpTestServer::url(const QString &path) const
{
    return u"http://127.0.0.1:%1%2"_s.arg(m_port).arg(path);
}
