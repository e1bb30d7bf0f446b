#pragma once

#include <QProcess>
#include <QString>

// tests/common/http_test_server.py, started for the lifetime of the object
// (see the script for its paths). Records Proxy-Authorization headers in
// recordFile() when it is used as a proxy.
class HttpTestServer
{
public:
    explicit HttpTestServer(const QString &filesRoot = QString());
    ~HttpTestServer();

    bool isRunning() const { return m_port > 0; }
    int port() const { return m_port; }
    QString url(const QString &path) const;
    QString recordFile() const { return m_record; }

private:
    QProcess m_process;
    QString m_record;
    int m_port = 0;
};
