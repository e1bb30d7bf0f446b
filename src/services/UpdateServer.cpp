/*
 * Turns the configured access values into FTP URLs and transfer options and hands both to
 * NetTransfer. The object keeps nothing but its Access, so connect leaves no session behind: it is
 * a trial listing, and list and download build their URL and options afresh from m_access.
 */
#include "UpdateServer.h"

#include "Init.h"
#include "TIniFile.h"

#include <QUrl>

#include <curl/curl.h>

using namespace Qt::StringLiterals;

UpdateServer::Access UpdateServer::configuredAccess(const QString &defaultMode)
{
    Access access;
    access.host = Init::FtpHost.trimmed();
    access.user = Init::FtpUser;
    access.password = Init::FtpPassword;
    const QString mode = Init::IniFile ? Init::IniFile->ReadString(u"MAIN"_s, u"FTPMode"_s, defaultMode) : defaultMode;
    // The comparison is case-sensitive: "passive" selects active transfers. The timeouts keep the
    // defaults of Access.
    access.passive = mode == u"Passive"_s;
    return access;
}

TransferOptions UpdateServer::options() const
{
    TransferOptions options;
    options.user = m_access.user;
    options.password = m_access.password;
    options.ftpPassive = m_access.passive;
    options.connectTimeoutMs = m_access.connectTimeoutMs;
    options.receiveTimeoutMs = m_access.receiveTimeoutMs;
    return options;
}

QString UpdateServer::url(const QStringList &directory, const QString &fileName) const
{
    QString host = m_access.host;
    if (host.startsWith(u"ftp://"_s, Qt::CaseInsensitive))
        host = host.mid(6);
    while (host.endsWith(u'/'))
        host.chop(1);
    QString path = u"/"_s;
    // Names are encoded one by one, so a slash inside a name becomes %2F and does not split the
    // path. Directory {"A B"} with file "C.TXT" gives "/A%20B/C.TXT"; without a file the path ends
    // in a slash, which makes curl list the directory.
    for (const QString &name : directory)
        path += QString::fromLatin1(QUrl::toPercentEncoding(name)) + u'/';
    if (!fileName.isEmpty())
        path += QString::fromLatin1(QUrl::toPercentEncoding(fileName));
    return u"ftp://"_s + host + path;
}

bool UpdateServer::connect(int attempts, const std::function<void(int attempt)> &beforeAttempt)
{
    // Any failure leads to the next attempt, with no pause here; a wait has to come from
    // beforeAttempt. With attempts below 1 nothing is tried and the result is false.
    for (int attempt = 1; attempt <= attempts; ++attempt) {
        if (beforeAttempt)
            beforeAttempt(attempt);
        QStringList names;
        if (list({}, &names))
            return true;
    }
    return false;
}

TransferResult UpdateServer::list(const QStringList &directory, QStringList *names)
{
    TransferOptions listing = options();
    listing.maxBytes = 4 * 1024 * 1024;
    TransferResult result = NetTransfer::listDirectory(url(directory), listing);
    // On failure *names keeps what the caller had in it.
    if (result && names)
        *names = NetTransfer::names(result.body);
    return result;
}

TransferResult UpdateServer::download(const QStringList &directory, const QString &fileName, const QString &target,
    const std::function<void(qint64 done, qint64 total)> &progress)
{
    TransferOptions transfer = options();
    if (progress) {
        // The lambda refers to the caller's progress object, so it must not be used after this
        // method returns.
        transfer.progress = [&progress](qint64 done, qint64 total) {
            progress(done, total);
            return true;
        };
    }
    return NetTransfer::downloadToFile(url(directory, fileName), target, transfer);
}

bool UpdateServer::refused(const TransferResult &result)
{
    // Other failures, such as a timeout or a rejected login, carry different curl codes and give
    // false.
    return result.curlCode == CURLE_REMOTE_ACCESS_DENIED || result.curlCode == CURLE_REMOTE_FILE_NOT_FOUND;
}
