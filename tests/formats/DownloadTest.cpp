/*
 * Downloads files from a local HTTP server into a temporary directory and checks both the result
 * and what is left on disk. The same server also plays the proxy and writes the credentials it
 * receives into a record file, which the tests read back and remove between requests. The last
 * test reaches the same code through the INI settings instead of through arguments.
 */
#include "DataHelpers.h"
#include "HttpTestServer.h"
#include "Init.h"
#include "TIniFile.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;

// The server is built from the path of the files directory, so that member has to be declared
// before it; destruction in reverse order then ends the server before its directory is removed.
class Download : public ::testing::Test
{
protected:
    QTemporaryDir files;
    QTemporaryDir out;
    HttpTestServer server{files.path()};

    void SetUp() override
    {
        ASSERT_TRUE(server.isRunning());
        writeFileBytes(files.filePath(u"frame.jpg"_s), "picture bytes");
    }
    QString target() const { return out.filePath(u"frame.jpg"_s); }
    // A missing record file and an empty one both read as an empty array, which the tests take as
    // "no credentials were sent".
    QByteArray proxyRecord() const
    {
        QFile f(server.recordFile());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // Hidden files are listed too, so a temporary file left beside the target under a dotted name
    // would be noticed.
    bool outIsEmpty() const { return QDir(out.path()).entryList(QDir::Files | QDir::Hidden).isEmpty(); }
};

TEST_F(Download, WritesTheAnswerIntoTheFile)
{
    // The target exists beforehand, so success here also means that an older file is replaced.
    writeFileBytes(target(), "older picture");
    const TransferResult r = DownloadFile(server.url(u"/files/frame.jpg"_s), target());
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_EQ(readFileBytes(target()), QByteArray("picture bytes"));

    // addresses built with a backslash before the file name
    const QString other = out.filePath(u"other.jpg"_s);
    ASSERT_TRUE(DownloadFile(server.url(u"/files\\frame.jpg"_s), other).ok);
    EXPECT_EQ(readFileBytes(other), QByteArray("picture bytes"));
}

TEST_F(Download, AFailureLeavesNoFileUnderTheTargetName)
{
    struct Case {
        const char *name;
        QString url;
    };
    const Case cases[] = {
        {"not found", server.url(u"/files/missing.jpg"_s)},
        {"server error", server.url(u"/status/500"_s)},
        {"interrupted", server.url(u"/cut/5000"_s)},
        {"empty address", u""_s},
        {"no server", u"http://127.0.0.1:1/frame.jpg"_s},
    };
    // Nothing is ever written to the target in this loop, so the directory must still be empty
    // after each case.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const TransferResult r = DownloadFile(c.url, target());
        EXPECT_FALSE(r.ok);
        EXPECT_FALSE(r.error.isEmpty());
        EXPECT_FALSE(QFile::exists(target()));
        EXPECT_TRUE(outIsEmpty()) << "no partial file either";
    }
    // The HTTP status is passed on in the result even though the transfer counts as failed.
    EXPECT_EQ(DownloadFile(server.url(u"/status/404"_s), target()).status, 404);

    writeFileBytes(target(), "older picture");
    // The older picture can survive only if the target is left alone until the transfer has
    // completed.
    EXPECT_FALSE(DownloadFile(server.url(u"/cut/5000"_s), target()).ok);
    EXPECT_EQ(readFileBytes(target()), QByteArray("older picture")) << "an older file stays as it was";
}

TEST_F(Download, ThroughTheProxyWithOrWithoutBasicAuthentication)
{
    // the test server answers as a proxy for an address it is not
    const QString remote = u"http://frames.invalid/files/frame.jpg"_s;
    // Names under .invalid never resolve, so the picture can arrive only through the proxy. The
    // last argument chooses whether the credentials go out with the first request or wait until
    // the proxy asks.
    TransferResult r = DownloadFileViaProxy(remote, target(), u"127.0.0.1"_s, u"px"_s, u"pw"_s, server.port(), true);
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_EQ(readFileBytes(target()), QByteArray("picture bytes"));
    EXPECT_EQ(proxyRecord(), QByteArray("Basic cHg6cHc=\n")) << "sent with the first request";

    // The record of the previous request has to go first, or its credentials would be taken for
    // those of this one.
    QFile::remove(server.recordFile());
    r = DownloadFileViaProxy(remote, target(), u"127.0.0.1"_s, u"px"_s, u"pw"_s, server.port(), false);
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_EQ(proxyRecord(), QByteArray()) << "not sent unasked";

    // a proxy that asks gets the credentials
    QFile::remove(target());
    // The flag is false here as well: it holds back only unasked credentials, not the answer to a
    // proxy that demands them.
    r = DownloadFileViaProxy(u"http://frames.invalid/proxyauth/files/frame.jpg"_s, target(), u"127.0.0.1"_s,
                             u"px"_s, u"pw"_s, server.port(), false);
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_EQ(readFileBytes(target()), QByteArray("picture bytes"));
    EXPECT_EQ(proxyRecord(), QByteArray("Basic cHg6cHc=\n"));

    // without a proxy server the request goes directly
    QFile::remove(server.recordFile());
    // With an empty proxy name the port, the user and the flag have no effect; nothing is recorded
    // although the flag is true.
    r = DownloadFileViaProxy(server.url(u"/files/frame.jpg"_s), target(), u""_s, u"px"_s, u"pw"_s, 8080, true);
    EXPECT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_EQ(proxyRecord(), QByteArray());

    // a wrong proxy port is a failure without a file
    QFile::remove(target());
    // The target was removed just before, so the check for a missing file cannot be met by a
    // leftover or spoiled by one.
    r = DownloadFileViaProxy(remote, target(), u"127.0.0.1"_s, u""_s, u""_s, 1, false);
    EXPECT_FALSE(r.ok);
    EXPECT_FALSE(QFile::exists(target()));
}

TEST_F(Download, TheSettingsChooseTheWay)
{
    QTemporaryDir program;
    // DownloadFileWithSettings gets no settings as arguments, so the test puts its own INI file
    // into the shared Init::IniFile and clears it at the end, before the temporary directory goes.
    Init::IniFile = std::make_unique<TIniFile>(program.filePath(u"ZK4.INI"_s));
    struct Case {
        const char *name;
        QString server;
        QString basic;
        QByteArray record;
    };
    // record is what the server must have noted. The first case shows that BasicAuthentication has
    // no effect without a proxy server, and a null basic stands for a key that is not in the file
    // at all.
    const Case cases[] = {
        {"direct", u""_s, u"TRUE"_s, ""},
        {"proxy, basic in upper case", u"127.0.0.1"_s, u"TRUE"_s, "Basic a3VuZGU6Z2VoZWlt\n"},
        {"proxy, basic in any case", u"127.0.0.1"_s, u"True"_s, "Basic a3VuZGU6Z2VoZWlt\n"},
        {"proxy, no basic", u"127.0.0.1"_s, u"false"_s, ""},
        {"proxy, basic not set", u"127.0.0.1"_s, QString(), ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Both files are shared by the cases, so each case has to start without them.
        QFile::remove(server.recordFile());
        QFile::remove(target());
        Init::IniFile->WriteString(u"MAIN"_s, u"ProxyServer"_s, c.server);
        Init::IniFile->WriteInteger(u"MAIN"_s, u"ProxyPort"_s, server.port());
        Init::IniFile->WriteString(u"MAIN"_s, u"ProxyUsername"_s, u"kunde"_s);
        Init::IniFile->WriteString(u"MAIN"_s, u"ProxyPassword"_s, u"geheim"_s);
        // Only a null QString deletes the key. An empty but non-null string would be written as a
        // value, which is a different case from a missing key. Deleting is needed because the case
        // before left a value behind.
        if (c.basic.isNull())
            Init::IniFile->DeleteKey(u"MAIN"_s, u"BasicAuthentication"_s);
        else
            Init::IniFile->WriteString(u"MAIN"_s, u"BasicAuthentication"_s, c.basic);
        // The direct case needs the server's real address; the proxy cases use a name that does
        // not resolve, so going past the proxy would fail.
        const QString url = c.server.isEmpty() ? server.url(u"/files/frame.jpg"_s)
                                               : u"http://frames.invalid/files/frame.jpg"_s;
        const TransferResult r = DownloadFileWithSettings(url, target());
        ASSERT_TRUE(r.ok) << r.error.toStdString();
        EXPECT_EQ(readFileBytes(target()), QByteArray("picture bytes"));
        EXPECT_EQ(proxyRecord(), c.record);
    }
    Init::IniFile.reset();
}
