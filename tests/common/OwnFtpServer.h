#pragma once

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

// An FTP server of one test (tests/common/own_ftp_server.py),
// sending and receiving at most the given bytes a second (0: no limit),
// for a test to kill in the middle of a transfer; with the user and password of the FTP test server. Active transfers
// are tested on it: the shared test server loses an active session now and
// then when several clients use it at once.
class OwnFtpServer
{
public:
    explicit OwnFtpServer(int bytesPerSecond = 0, int readBytesPerSecond = 0);
    ~OwnFtpServer();
    bool isRunning() const { return m_port > 0; }
    QString hostPort() const { return QStringLiteral("127.0.0.1:%1").arg(m_port); }
    QString root() const { return m_dir.filePath(QStringLiteral("root")); }
    void kill();

private:
    QTemporaryDir m_dir;
    QProcess m_process;
    int m_port = 0;
};
