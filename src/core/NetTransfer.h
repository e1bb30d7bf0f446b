#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <functional>

// HTTP, HTTPS and FTP transfers over libcurl, synchronous on the calling
// thread. While a transfer runs, pending events are served (user input
// excluded), so the window stays painted and a progress bar moves.
//
// Credentials never go into a URL or an error text.

struct ProxySettings
{
    QString host;
    int port = 0;
    QString user;
    QString password;
    // Send the credentials with the first request (basic authentication);
    // false: only when the proxy asks for them, in the scheme it names.
    bool basicWithoutAsking = true;

    bool isSet() const { return !host.isEmpty(); }
    // MAIN/ProxyServer, ProxyPort, ProxyUsername, ProxyPassword of ZK4.INI.
    static ProxySettings fromIni();
};

struct TransferOptions
{
    ProxySettings proxy;
    QString user;              // login of the server (HTTP basic authentication, FTP user)
    QString password;
    bool basicAuth = false;    // HTTP: send user and password as basic authentication
    int connectTimeoutMs = 30000;
    int receiveTimeoutMs = 0;  // fails when no byte moves for this long (also while waiting for the
                               // first byte of the answer); 0: no limit
    int totalTimeoutMs = 0;    // the whole transfer; 0: no limit
    qint64 maxBytes = 256LL * 1024 * 1024; // an answer longer than this fails
    bool ftpPassive = true;
    QList<QPair<QByteArray, QByteArray>> headers;
    // Called with the bytes moved so far and the total (0 when unknown);
    // returning false stops the transfer.
    std::function<bool(qint64 done, qint64 total)> progress;
};

struct TransferResult
{
    bool ok = false;
    long status = 0;     // HTTP status or FTP reply code of the last response
    int curlCode = 0;
    QString error;       // a text for the operator and the log; no credentials
    QByteArray body;     // the answer of get, post and listDirectory

    explicit operator bool() const { return ok; }
};

namespace NetTransfer {

// A status of 400 or more counts as a failure (with its body kept).
TransferResult get(const QString &url, const TransferOptions &options);
TransferResult post(const QString &url, const QByteArray &body, const TransferOptions &options);
// Writes to a temporary file beside the target and renames it into place
// only after a complete transfer: a failed or stopped download leaves no
// file under the target name (and an existing target as it was).
TransferResult downloadToFile(const QString &url, const QString &target, const TransferOptions &options);
// FTP STOR of the bytes (or HTTP PUT).
TransferResult upload(const QString &url, const QByteArray &data, const TransferOptions &options);
// FTP: stores the bytes under tempName in the directory of dirUrl (ending
// in "/") and, once the upload is complete, renames the file to finalName
// on the same connection, so that no reader of the directory ever finds a
// cut file under finalName. When the server refuses the rename, the
// temporary file is deleted on that connection and the result fails.
TransferResult uploadRenamed(const QString &dirUrl, const QString &tempName, const QString &finalName,
    const QByteArray &data, const TransferOptions &options);
// FTP name listing: one name a line in body; see names().
TransferResult listDirectory(const QString &url, const TransferOptions &options);
QStringList names(const QByteArray &listing);

} // namespace NetTransfer
