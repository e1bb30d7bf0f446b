/*
 * Runs a Python FTP server as a child process and learns its port from a file in the temporary
 * folder. The port stays 0 when the start fails, which is what isRunning() reports.
 */
#include "OwnFtpServer.h"

#include "TestPeers.h"
#include "TestSupport.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>

using namespace Qt::StringLiterals;

OwnFtpServer::OwnFtpServer(int bytesPerSecond, int readBytesPerSecond)
{
    QDir().mkpath(root());
    const QString portFile = m_dir.filePath(u"port"_s);
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_process.start(u"/usr/bin/python3"_s,
        { qEnvironmentVariable("ZK_TEST_SOURCE_DIR") + u"/tests/common/own_ftp_server.py"_s, root(), portFile,
            TestPeers::ftpUser(), TestPeers::ftpPassword(), QString::number(bytesPerSecond),
            QString::number(readBytesPerSecond) });
    QElapsedTimer timer;
    timer.start();
    // waitForFinished serves as the 50 ms pause and also updates the process state, so a script
    // that exits early ends the loop at once instead of after 15 s.
    while (timer.elapsed() < 15000 && m_process.state() != QProcess::NotRunning) {
        if (QFile::exists(portFile)) {
            m_port = QString::fromLatin1(readFileBytes(portFile)).trimmed().toInt();
            return;
        }
        m_process.waitForFinished(50);
    }
}

OwnFtpServer::~OwnFtpServer()
{
    kill();
}

void OwnFtpServer::kill()
{
    if (m_process.state() != QProcess::NotRunning) {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
}
