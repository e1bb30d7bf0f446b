#pragma once

#include "NetTransfer.h"

#include <QString>
#include <QStringList>

#include <functional>

// The supplier's update server: an FTP server read with the access values
// FtpHost, FtpUser and FtpPassword. Its login directory holds UPDATE.TXT and
// the updaters; below it one directory per brand configuration (named like
// the brand section) with the catalogue archive and the additional catalogue
// files, and below that optional directories per customer group code and
// the partner directory VURMAKELDEN.
//
// Directories are given as a list of names below the login directory, each
// sent percent-encoded. Transfers are binary, passive or active as set, and
// every wait is bounded.
class UpdateServer
{
public:
    struct Access
    {
        QString host; // "name" or "name:port"
        QString user;
        QString password;
        bool passive = false;
        int connectTimeoutMs = 15000;
        int receiveTimeoutMs = 60000; // no byte moved for this long ends a transfer
    };

    explicit UpdateServer(Access access)
        : m_access(std::move(access))
    {
    }

    // Init::FtpHost, FtpUser, FtpPassword, and passive transfers when
    // MAIN/FTPMode (default defaultMode) is "Passive".
    static Access configuredAccess(const QString &defaultMode);

    const Access &access() const { return m_access; }

    // Logs in and lists the login directory, up to the given number of
    // attempts; true once one succeeded.
    bool connect(int attempts, const std::function<void(int attempt)> &beforeAttempt = {});

    // The names in the directory.
    TransferResult list(const QStringList &directory, QStringList *names);
    // Downloads the file into target, replacing it only after a complete
    // transfer; progress gets the bytes so far and the file's size.
    TransferResult download(const QStringList &directory, const QString &fileName, const QString &target,
        const std::function<void(qint64 done, qint64 total)> &progress = {});

    // The transfer failed because the server refused the directory or file
    // (it does not exist or may not be read), not because of the connection.
    static bool refused(const TransferResult &result);

    QString url(const QStringList &directory, const QString &fileName = QString()) const;

private:
    TransferOptions options() const;

    Access m_access;
};
