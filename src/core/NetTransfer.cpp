/*
 * Runs HTTP and FTP transfers through libcurl, which is loaded at the first one. The functions of
 * NetTransfer each make a Transfer, which holds one libcurl handle, and call its run(). That sets
 * the options, performs the transfer while blocking the caller, and turns the outcome into a
 * TransferResult. Received bytes pass through writeCallback into a Sink, sent ones come from a
 * Source, and progressCallback watches for silence and lets the caller stop. The callbacks leave
 * flags behind, from which run() tells why a transfer was broken off.
 */
#include "NetTransfer.h"

#include "Init.h"
#include "SharedLibrary.h"
#include "TIniFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringList>

#include <curl/curl.h>

using namespace Qt::StringLiterals;

// Without a loaded ini file the settings stay as constructed.
ProxySettings ProxySettings::fromIni()
{
    ProxySettings proxy;
    if (!Init::IniFile)
        return proxy;
    proxy.host = Init::IniFile->ReadString(u"MAIN"_s, u"ProxyServer"_s, QString());
    proxy.port = Init::IniFile->ReadInteger(u"MAIN"_s, u"ProxyPort"_s, 0);
    proxy.user = Init::IniFile->ReadString(u"MAIN"_s, u"ProxyUsername"_s, QString());
    proxy.password = Init::IniFile->ReadString(u"MAIN"_s, u"ProxyPassword"_s, QString());
    return proxy;
}

namespace {

// The transfer library, loaded when the first transfer starts rather than
// with the program: it brings seventeen libraries of its own (TLS, LDAP,
// Kerberos, SSH, IDN ...) that every start would otherwise map and relocate
// before its first window, and a start transfers nothing before it.
struct CurlLibrary
{
    CURLcode (*globalInit)(long) = nullptr;
    CURL *(*easyInit)() = nullptr;
    void (*easyCleanup)(CURL *) = nullptr;
    CURLcode (*easySetopt)(CURL *, CURLoption, ...) = nullptr;
    CURLcode (*easyPerform)(CURL *) = nullptr;
    CURLcode (*easyGetinfo)(CURL *, CURLINFO, ...) = nullptr;
    const char *(*easyStrerror)(CURLcode) = nullptr;
    curl_slist *(*slistAppend)(curl_slist *, const char *) = nullptr;
    void (*slistFreeAll)(curl_slist *) = nullptr;
    // why it could not be loaded; empty once it is
    QString error;
};

// Loaded once for the whole process (thread-safe) and kept until its end.
const CurlLibrary &curl()
{
    static const CurlLibrary library = [] {
        // libcurl's library name (its interface version) since 7.16
        CurlLibrary api
            = LoadLibraryFunctions<CurlLibrary>("libcurl.so.4", [](SharedLibrary &library, CurlLibrary &api) {
                  library.resolve("curl_global_init", api.globalInit);
                  library.resolve("curl_easy_init", api.easyInit);
                  library.resolve("curl_easy_cleanup", api.easyCleanup);
                  library.resolve("curl_easy_setopt", api.easySetopt);
                  library.resolve("curl_easy_perform", api.easyPerform);
                  library.resolve("curl_easy_getinfo", api.easyGetinfo);
                  library.resolve("curl_easy_strerror", api.easyStrerror);
                  library.resolve("curl_slist_append", api.slistAppend);
                  library.resolve("curl_slist_free_all", api.slistFreeAll);
              });
        // After a failed load the pointers may be null, so the table goes back with its error
        // before globalInit is called.
        if (!api.error.isEmpty())
            return api;
        // Must come before the first easyInit. Standing inside the static's initialiser, it runs
        // once, and other threads wait until it is done.
        api.globalInit(CURL_GLOBAL_DEFAULT);
        return api;
    }();
    return library;
}

// Where received bytes go: into memory, to a device, or nowhere when both are null, in which case
// they are still counted. A maxBytes of 0 means no limit. The two flags tell run() which of
// writeCallback's refusals ended the transfer.
struct Sink
{
    QByteArray *memory = nullptr;
    QIODevice *device = nullptr;
    qint64 written = 0;
    qint64 maxBytes = 0;
    bool tooLong = false;
    bool writeFailed = false;
};

// The upload's data and how far it has been read; the bytes stay the caller's.
struct Source
{
    const QByteArray *data = nullptr;
    qint64 offset = 0;
};

// What progressCallback remembers between calls. lastBytes starts at -1 so that the first call,
// even with 0 bytes moved, counts as a change and restarts the clock.
struct Progress
{
    const TransferOptions *options = nullptr;
    bool stopped = false;
    bool stalled = false;
    qint64 lastBytes = -1;
    QElapsedTimer sinceLastByte;
};

// libcurl breaks a transfer off when the returned count differs from the one it passed in, so
// returning 0 is how this refuses data.
size_t writeCallback(char *data, size_t size, size_t count, void *userdata)
{
    auto *sink = static_cast<Sink *>(userdata);
    const size_t n = size * count;
    // Checked before anything is stored, so a block is taken whole or not at all: with a limit of
    // 1000 and 900 written, a block of 200 is refused and 900 bytes remain.
    if (sink->maxBytes > 0 && sink->written + qint64(n) > sink->maxBytes) {
        sink->tooLong = true;
        return 0;
    }
    if (sink->memory)
        sink->memory->append(data, qsizetype(n));
    if (sink->device && sink->device->write(data, qint64(n)) != qint64(n)) {
        sink->writeFailed = true;
        return 0;
    }
    sink->written += qint64(n);
    return n;
}

// Hands out the payload piece by piece and returns 0 at its end, which libcurl takes as the end of
// the upload. For 20000 bytes and a buffer of 16384 the calls return 16384, 3616 and 0.
size_t readCallback(char *buffer, size_t size, size_t count, void *userdata)
{
    auto *source = static_cast<Source *>(userdata);
    const qint64 left = source->data->size() - source->offset;
    const size_t n = size_t(qMin<qint64>(left, qint64(size * count)));
    memcpy(buffer, source->data->constData() + source->offset, n);
    source->offset += qint64(n);
    return n;
}

// Called by libcurl throughout the transfer; a result other than 0 breaks it off.
int progressCallback(void *userdata, curl_off_t dltotal, curl_off_t dlnow, curl_off_t ultotal, curl_off_t ulnow)
{
    auto *progress = static_cast<Progress *>(userdata);
    // Keeps windows painting while easyPerform blocks the thread. User input is held back, but
    // timers and other events do run in the middle of the transfer.
    if (QCoreApplication::instance())
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    const qint64 moved = qint64(dlnow + ulnow);
    // Both directions are added up, so bytes moving either way restart the clock. The limit is for
    // silence, not for the whole duration: a slow transfer may run much longer than
    // receiveTimeoutMs.
    if (moved != progress->lastBytes) {
        progress->lastBytes = moved;
        progress->sinceLastByte.restart();
    } else if (progress->options->receiveTimeoutMs > 0
               && progress->sinceLastByte.elapsed() > progress->options->receiveTimeoutMs) {
        progress->stalled = true;
        return 1;
    }
    if (progress->options->progress) {
        // The caller's function gets one pair of numbers: the upload's as soon as there is
        // something to send, otherwise the download's. A total of 0 can mean that the size is not
        // known yet.
        const bool upload = ultotal > 0 || ulnow > 0;
        const bool go = upload ? progress->options->progress(qint64(ulnow), qint64(ultotal))
                               : progress->options->progress(qint64(dlnow), qint64(dltotal));
        if (!go) {
            progress->stopped = true;
            return 1;
        }
    }
    return 0;
}

enum class Kind { Get, Post, Upload, List, Commands };

// One libcurl handle with the lists its options point to. libcurl does not copy these lists, so
// they belong to this object and must outlive each run. The handle is kept between runs, which
// lets runCommands() use the connection of an earlier upload.
class Transfer
{
public:
    Transfer(const QString &url, const TransferOptions &options)
        : m_url(url.toUtf8()), m_options(options)
    {
        // When the library is not loaded, easyInit is null and so m_curl stays null; run() then
        // reports the reason.
        const CurlLibrary &library = curl();
        m_curl = library.easyInit ? library.easyInit() : nullptr;
    }
    ~Transfer()
    {
        if (m_quote)
            curl().slistFreeAll(m_quote);
        if (m_postQuote)
            curl().slistFreeAll(m_postQuote);
        if (m_headers)
            curl().slistFreeAll(m_headers);
        if (m_curl)
            curl().easyCleanup(m_curl);
    }
    // A copy would free the same handle and lists a second time.
    Transfer(const Transfer &) = delete;
    Transfer &operator=(const Transfer &) = delete;

    // FTP commands sent after a successful transfer; a refused one fails it.
    void setPostQuote(const QList<QByteArray> &commands)
    {
        if (!m_curl)
            return; // run() tells why
        // slistAppend copies the text and returns the head of the list, which is null before the
        // first command; hence the assignment on each turn.
        for (const QByteArray &command : commands)
            m_postQuote = curl().slistAppend(m_postQuote, command.constData());
    }

    // FTP commands alone, on the connection of an earlier run() of this
    // transfer when it is still open; url names the directory.
    TransferResult runCommands(const QString &url, const QList<QByteArray> &commands)
    {
        m_url = url.toUtf8();
        // The commands of the earlier run must not be sent again. With the member null, run() sets
        // CURLOPT_POSTQUOTE to null too, so the handle lets go of the freed list.
        if (m_postQuote) {
            curl().slistFreeAll(m_postQuote);
            m_postQuote = nullptr;
        }
        for (const QByteArray &command : commands) {
            if (m_curl)
                m_quote = curl().slistAppend(m_quote, command.constData());
        }
        Sink sink;
        return run(Kind::Commands, nullptr, sink);
    }

    // Post and Upload read the payload without a check, so it must not be null for them; the other
    // kinds ignore it. The payload has to stay unchanged until this returns.
    TransferResult run(Kind kind, const QByteArray *payload, Sink &sink)
    {
        TransferResult result;
        if (!m_curl) {
            const QString &why = curl().error;
            result.error = why.isEmpty() ? u"The network library could not be started."_s
                                         : u"The network library could not be loaded: "_s + why;
            return result;
        }
        if (m_url.isEmpty()) {
            result.error = u"No address given."_s;
            return result;
        }
        setCommonOptions();
        // Source, progress and error buffer live on this call's stack while the handle keeps
        // pointers to them, so each run sets these options anew before easyPerform.
        Source source{payload, 0};
        switch (kind) {
        case Kind::Get:
            curl().easySetopt(m_curl, CURLOPT_HTTPGET, 1L);
            break;
        case Kind::Post:
            curl().easySetopt(m_curl, CURLOPT_POST, 1L);
            // libcurl keeps just the pointer here. The size is given separately, so a body
            // containing zero bytes is sent whole.
            curl().easySetopt(m_curl, CURLOPT_POSTFIELDS, payload->constData());
            curl().easySetopt(m_curl, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(payload->size()));
            break;
        case Kind::Upload:
            curl().easySetopt(m_curl, CURLOPT_UPLOAD, 1L);
            curl().easySetopt(m_curl, CURLOPT_READFUNCTION, readCallback);
            curl().easySetopt(m_curl, CURLOPT_READDATA, &source);
            curl().easySetopt(m_curl, CURLOPT_INFILESIZE_LARGE, curl_off_t(payload->size()));
            break;
        case Kind::List:
            curl().easySetopt(m_curl, CURLOPT_DIRLISTONLY, 1L);
            break;
        case Kind::Commands:
            // The handle may still be set to upload from the run before. With that off and no body
            // wanted, what remains is to log in and send the commands.
            curl().easySetopt(m_curl, CURLOPT_UPLOAD, 0L);
            curl().easySetopt(m_curl, CURLOPT_NOBODY, 1L);
            curl().easySetopt(m_curl, CURLOPT_QUOTE, m_quote);
            break;
        }
        curl().easySetopt(m_curl, CURLOPT_POSTQUOTE, m_postQuote);
        sink.maxBytes = m_options.maxBytes;
        curl().easySetopt(m_curl, CURLOPT_WRITEFUNCTION, writeCallback);
        curl().easySetopt(m_curl, CURLOPT_WRITEDATA, &sink);
        Progress progress;
        progress.options = &m_options;
        progress.sinceLastByte.start();
        // libcurl leaves the progress function uncalled by default; without this there would be
        // neither the silence limit nor a way to stop.
        curl().easySetopt(m_curl, CURLOPT_NOPROGRESS, 0L);
        curl().easySetopt(m_curl, CURLOPT_XFERINFOFUNCTION, progressCallback);
        curl().easySetopt(m_curl, CURLOPT_XFERINFODATA, &progress);

        char errorBuffer[CURL_ERROR_SIZE] = {0};
        curl().easySetopt(m_curl, CURLOPT_ERRORBUFFER, errorBuffer);
        const CURLcode code = curl().easyPerform(m_curl);
        curl().easyGetinfo(m_curl, CURLINFO_RESPONSE_CODE, &result.status);
        result.curlCode = int(code);
        if (code == CURLE_OK) {
            // libcurl counts an HTTP error page as a successful transfer, so the status decides:
            // 404 gives ok = false, 204 stays ok. "https" addresses match as well; for FTP the
            // status is kept but not judged.
            const bool http = m_url.startsWith("http");
            result.ok = !(http && result.status >= 400);
            if (!result.ok)
                result.error = u"The server answered with status %1."_s.arg(result.status);
        } else if (sink.tooLong) {
            // The callbacks' own flags are asked before libcurl's text, which would merely say
            // that writing failed or that a callback aborted.
            result.error = u"The answer is longer than %1 bytes."_s.arg(m_options.maxBytes);
        } else if (sink.writeFailed) {
            result.error = u"The received data could not be written."_s;
        } else if (progress.stalled) {
            result.error = u"No answer within %1 ms."_s.arg(m_options.receiveTimeoutMs);
        } else if (progress.stopped) {
            result.error = u"The transfer was stopped."_s;
        } else {
            // The buffer holds the detailed message of this transfer; when libcurl left it empty,
            // the general text for the code is used.
            const QString detail = QString::fromUtf8(errorBuffer).trimmed();
            result.error = detail.isEmpty() ? QString::fromUtf8(curl().easyStrerror(code)) : detail;
        }
        return result;
    }

private:
    void setCommonOptions()
    {
        curl().easySetopt(m_curl, CURLOPT_URL, m_url.constData());
        // Keeps libcurl from using signals for its timeouts, which would affect the whole process
        // and its other threads.
        curl().easySetopt(m_curl, CURLOPT_NOSIGNAL, 1L);
        curl().easySetopt(m_curl, CURLOPT_FOLLOWLOCATION, 1L);
        curl().easySetopt(m_curl, CURLOPT_MAXREDIRS, 5L);
        curl().easySetopt(m_curl, CURLOPT_PROTOCOLS_STR, "http,https,ftp,ftps");
        // Narrower than the list above: a redirect may lead to HTTP or HTTPS, but not to FTP.
        curl().easySetopt(m_curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
        curl().easySetopt(m_curl, CURLOPT_CONNECTTIMEOUT_MS, long(m_options.connectTimeoutMs));
        // Left unset at 0, so the whole transfer then has no time limit of its own.
        if (m_options.totalTimeoutMs > 0)
            curl().easySetopt(m_curl, CURLOPT_TIMEOUT_MS, long(m_options.totalTimeoutMs));
        if (!m_options.user.isEmpty() || !m_options.password.isEmpty()) {
            m_user = m_options.user.toUtf8();
            m_password = m_options.password.toUtf8();
            curl().easySetopt(m_curl, CURLOPT_USERNAME, m_user.constData());
            curl().easySetopt(m_curl, CURLOPT_PASSWORD, m_password.constData());
            if (m_options.basicAuth)
                curl().easySetopt(m_curl, CURLOPT_HTTPAUTH, long(CURLAUTH_BASIC));
        }
        if (m_options.proxy.isSet()) {
            m_proxy = m_options.proxy.host.toUtf8();
            curl().easySetopt(m_curl, CURLOPT_PROXY, m_proxy.constData());
            if (m_options.proxy.port > 0)
                curl().easySetopt(m_curl, CURLOPT_PROXYPORT, long(m_options.proxy.port));
            if (!m_options.proxy.user.isEmpty()) {
                m_proxyUser = m_options.proxy.user.toUtf8();
                m_proxyPassword = m_options.proxy.password.toUtf8();
                curl().easySetopt(m_curl, CURLOPT_PROXYUSERNAME, m_proxyUser.constData());
                curl().easySetopt(m_curl, CURLOPT_PROXYPASSWORD, m_proxyPassword.constData());
                // With CURLAUTH_ANY libcurl first learns from the proxy which methods it accepts,
                // at the cost of an extra round trip; CURLAUTH_BASIC sends the name and password
                // with the first request.
                curl().easySetopt(m_curl, CURLOPT_PROXYAUTH,
                                 long(m_options.proxy.basicWithoutAsking ? CURLAUTH_BASIC : CURLAUTH_ANY));
            }
        } else {
            // only the proxy of the settings is used, none of the environment
            curl().easySetopt(m_curl, CURLOPT_PROXY, "");
        }
        // Switches to active FTP, where the server connects back; "-" lets libcurl choose the
        // local address.
        if (!m_options.ftpPassive)
            curl().easySetopt(m_curl, CURLOPT_FTPPORT, "-");
        for (const auto &[name, value] : m_options.headers)
            m_headers = curl().slistAppend(m_headers, (name + ": " + value).constData());
        if (m_headers)
            curl().easySetopt(m_curl, CURLOPT_HTTPHEADER, m_headers);
    }

    CURL *m_curl = nullptr;
    QByteArray m_url;
    // A copy, so the progress pointer set in run() stays good whatever the caller does with its
    // own options.
    TransferOptions m_options;
    QByteArray m_user, m_password, m_proxy, m_proxyUser, m_proxyPassword;
    curl_slist *m_headers = nullptr;
    curl_slist *m_quote = nullptr;
    curl_slist *m_postQuote = nullptr;
};

// The body is handed back after a failure too: the server's error page for a status of 400 or
// more, or the part received before a break.
TransferResult toMemory(Kind kind, const QString &url, const QByteArray *payload, const TransferOptions &options)
{
    Transfer transfer(url, options);
    QByteArray body;
    Sink sink;
    sink.memory = &body;
    TransferResult result = transfer.run(kind, payload, sink);
    result.body = body;
    return result;
}

} // namespace

namespace NetTransfer {

TransferResult get(const QString &url, const TransferOptions &options)
{
    return toMemory(Kind::Get, url, nullptr, options);
}

TransferResult post(const QString &url, const QByteArray &body, const TransferOptions &options)
{
    return toMemory(Kind::Post, url, &body, options);
}

TransferResult upload(const QString &url, const QByteArray &data, const TransferOptions &options)
{
    return toMemory(Kind::Upload, url, &data, options);
}

// Uploads under a temporary name and renames on the same connection, so a reader of the final name
// does not meet a half-sent file. The names are joined without a separator, so dirUrl must end
// with "/": "out/" and "a.tmp" give "out/a.tmp".
TransferResult uploadRenamed(const QString &dirUrl, const QString &tempName, const QString &finalName,
    const QByteArray &data, const TransferOptions &options)
{
    Transfer transfer(dirUrl + tempName, options);
    // The order matters: RNFR names the file that the following RNTO renames.
    transfer.setPostQuote({"RNFR " + tempName.toUtf8(), "RNTO " + finalName.toUtf8()});
    Sink sink;
    TransferResult result = transfer.run(Kind::Upload, &data, sink);
    // The data had arrived but the rename was refused, so the temporary file is still on the
    // server. Deleting it is an attempt whose result is ignored; the caller hears about the
    // rename. Other failures keep the message from run().
    if (result.curlCode == CURLE_QUOTE_ERROR) {
        transfer.runCommands(dirUrl, {"DELE " + tempName.toUtf8()});
        result.ok = false;
        result.error = u"The server refused to rename the uploaded file to %1."_s.arg(finalName);
    }
    return result;
}

TransferResult listDirectory(const QString &url, const TransferOptions &options)
{
    return toMemory(Kind::List, url, nullptr, options);
}

// Splits at LF, and trimming removes the CR of a CR LF ending. "a.txt\r\nb.txt\r\n" splits into
// three pieces; the empty last one is dropped and two names remain.
QStringList names(const QByteArray &listing)
{
    QStringList result;
    for (const QByteArray &line : listing.split('\n')) {
        const QString name = QString::fromUtf8(line).trimmed();
        if (!name.isEmpty())
            result.append(name);
    }
    return result;
}

// QSaveFile collects the data in a temporary file and puts it in the target's place at commit(),
// so an existing target keeps its content when the transfer fails.
TransferResult downloadToFile(const QString &url, const QString &target, const TransferOptions &options)
{
    TransferResult result;
    QSaveFile file(target);
    // Opened before the transfer, so a target that cannot be written is reported without any
    // network traffic.
    if (!file.open(QIODevice::WriteOnly)) {
        result.error = u"Cannot write %1: %2"_s.arg(target, file.errorString());
        return result;
    }
    Transfer transfer(url, options);
    Sink sink;
    sink.device = &file;
    result = transfer.run(Kind::Get, nullptr, sink);
    if (!result.ok) {
        file.cancelWriting();
        return result;
    }
    // A download that arrived whole still fails here when the file cannot be finished or put in
    // place; status and curlCode keep the transfer's values.
    if (!file.commit()) {
        result.ok = false;
        result.error = u"Cannot write %1: %2"_s.arg(target, file.errorString());
    }
    return result;
}

} // namespace NetTransfer
