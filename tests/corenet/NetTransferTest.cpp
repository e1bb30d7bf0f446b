/*
 * Runs transfers against servers reached over the loopback address and checks the result fields
 * and the files left on disk. The HTTP tests share a fixture whose server is given a temporary
 * folder: a test writes a file there and fetches it below /files/, while paths such as /status,
 * /cut and /stall produce failing answers. The FTP test logs in, uploads, lists and downloads, in
 * that order, because the later steps look for the file the first one stored.
 */
#include "HttpTestServer.h"
#include "NetTransfer.h"
#include "OwnFtpServer.h"
#include "TestPeers.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;

class HttpTransfer : public ::testing::Test
{
protected:
    // Must stay declared before the server: members are initialised in declaration order, and the
    // server's initialiser already calls files.path(). Destruction runs in reverse, so the server
    // goes before its folder.
    QTemporaryDir files;
    HttpTestServer server{files.path()};

    void SetUp() override { ASSERT_TRUE(server.isRunning()); }
};

TEST_F(HttpTransfer, GetsAFileAndFailsOnAnErrorStatus)
{
    writeFileBytes(files.filePath(u"a.txt"_s), "hello");
    const TransferResult ok = NetTransfer::get(server.url(u"/files/a.txt"_s), {});
    EXPECT_TRUE(ok.ok) << ok.error.toStdString();
    EXPECT_EQ(ok.status, 200);
    EXPECT_EQ(ok.body, QByteArray("hello"));

    const TransferResult missing = NetTransfer::get(server.url(u"/status/404"_s), {});
    EXPECT_FALSE(missing.ok);
    EXPECT_EQ(missing.status, 404);
    EXPECT_FALSE(missing.error.isEmpty());
}

TEST_F(HttpTransfer, AFailedDownloadLeavesNoFileUnderTheTargetName)
{
    QTemporaryDir out;
    const QString target = out.filePath(u"CATALOG.ZIP"_s);
    // The target does not exist yet, so neither a 404 answer nor a transfer cut short may create
    // it.
    for (const QString &path : {u"/status/404"_s, u"/cut/5000"_s}) {
        const TransferResult r = NetTransfer::downloadToFile(server.url(path), target, {});
        EXPECT_FALSE(r.ok) << path.toStdString();
        EXPECT_FALSE(QFile::exists(target)) << path.toStdString();
    }
    EXPECT_TRUE(QDir(out.path()).entryList(QDir::Files | QDir::Hidden).isEmpty()) << "no temporary file stays";

    // With a file already in place, a failed download has to leave the old content and a complete
    // one has to replace it.
    writeFileBytes(target, "old");
    EXPECT_FALSE(NetTransfer::downloadToFile(server.url(u"/cut/5000"_s), target, {}).ok);
    EXPECT_EQ(readFileBytes(target), QByteArray("old"));

    writeFileBytes(files.filePath(u"new.zip"_s), "new content");
    EXPECT_TRUE(NetTransfer::downloadToFile(server.url(u"/files/new.zip"_s), target, {}).ok);
    EXPECT_EQ(readFileBytes(target), QByteArray("new content"));
}

TEST_F(HttpTransfer, AStalledAnswerEndsAfterTheReceiveTimeout)
{
    TransferOptions options;
    options.receiveTimeoutMs = 1000;
    const TransferResult r = NetTransfer::get(server.url(u"/stall"_s), options);
    EXPECT_FALSE(r.ok);
}

TEST_F(HttpTransfer, TooLongAnswersAndStoppedTransfersFail)
{
    writeFileBytes(files.filePath(u"big.bin"_s), QByteArray(100000, 'x'));
    TransferOptions limited;
    limited.maxBytes = 1000;
    EXPECT_FALSE(NetTransfer::get(server.url(u"/files/big.bin"_s), limited).ok);

    TransferOptions stopping;
    int calls = 0;
    // Returns true on the first call and false from the second on, when calls reaches 2; false
    // asks for the end of the transfer. The exact error text checked below tells this ending apart
    // from a timeout.
    stopping.progress = [&](qint64, qint64) { return ++calls < 2; };
    const TransferResult stopped = NetTransfer::get(server.url(u"/stall"_s), stopping);
    EXPECT_FALSE(stopped.ok);
    EXPECT_EQ(stopped.error, u"The transfer was stopped."_s);
}

TEST_F(HttpTransfer, SendsBasicAuthenticationAndProxyCredentials)
{
    TransferOptions options;
    options.user = u"kunde"_s;
    options.password = u"geheim"_s;
    options.basicAuth = true;
    options.headers.append(qMakePair(QByteArray("SOAPAction"), QByteArray("\"urn:x#y\"")));
    const TransferResult echoed = NetTransfer::post(server.url(u"/echo"_s), "<body/>", options);
    ASSERT_TRUE(echoed.ok);
    // The token is the Base64 form of user, colon and password, so a change to either option above
    // changes this text.
    EXPECT_TRUE(echoed.body.contains("Authorization: Basic a3VuZGU6Z2VoZWlt")) << echoed.body.toStdString();
    EXPECT_TRUE(echoed.body.contains("SOAPAction: \"urn:x#y\""));
    EXPECT_TRUE(echoed.body.endsWith("\n<body/>"));

    // the test server also serves as a forward proxy for an address it is not
    TransferOptions viaProxy;
    // The .invalid domain is reserved and never resolves, so a successful answer shows that the
    // request went through the proxy. The recorded token decodes to px:pw, the proxy's own
    // credentials.
    viaProxy.proxy = {u"127.0.0.1"_s, server.port(), u"px"_s, u"pw"_s};
    const TransferResult proxied = NetTransfer::get(u"http://supplier.invalid/status/204"_s, viaProxy);
    EXPECT_TRUE(proxied.ok) << proxied.error.toStdString();
    EXPECT_EQ(readFileBytes(server.recordFile()), QByteArray("Basic cHg6cHc=\n"));
}

TEST(Transfer, AnEmptyOrUnreachableAddressFailsWithAMessage)
{
    EXPECT_FALSE(NetTransfer::get(QString(), {}).ok);
    TransferOptions quick;
    quick.connectTimeoutMs = 2000;
    // Nothing is expected to listen on port 1, so the connection fails; the shorter connect
    // timeout bounds the wait.
    const TransferResult refused = NetTransfer::get(u"http://127.0.0.1:1/x"_s, quick);
    EXPECT_FALSE(refused.ok);
    EXPECT_FALSE(refused.error.isEmpty());
    const TransferResult scheme = NetTransfer::get(u"file:///etc/passwd"_s, quick);
    EXPECT_FALSE(scheme.ok) << "only network schemes are used";
    EXPECT_TRUE(scheme.body.isEmpty());
}

TEST(FtpTransfer, UploadsListsAndDownloadsInBothModes)
{
    // active transfers on a server of this test alone: the shared server
    // now and then loses an active session while other clients use it
    OwnFtpServer own;
    ASSERT_TRUE(own.isRunning());
    const QString shared = u"ftp://127.0.0.1:%1/"_s.arg(TestPeers::ftpPort());
    // The passive round uses the shared server and the active round the test's own. Both base
    // addresses end in a slash because the file name is appended directly.
    for (bool passive : {true, false}) {
        const QString base = passive ? shared : u"ftp://"_s + own.hostPort() + u'/';
        TransferOptions login;
        login.user = TestPeers::ftpUser();
        login.password = TestPeers::ftpPassword();
        login.ftpPassive = passive;
        const QString name = passive ? u"passive.txt"_s : u"active.txt"_s;
        ASSERT_TRUE(NetTransfer::upload(base + name, "data\r\n", login).ok) << passive;
        const TransferResult listing = NetTransfer::listDirectory(base, login);
        ASSERT_TRUE(listing.ok) << listing.error.toStdString();
        EXPECT_TRUE(NetTransfer::names(listing.body).contains(name));
        QTemporaryDir out;
        ASSERT_TRUE(NetTransfer::downloadToFile(base + name, out.filePath(name), login).ok);
        // The CR LF must come back as the same two bytes, so a transfer that converts line ends
        // would fail here.
        EXPECT_EQ(readFileBytes(out.filePath(name)), QByteArray("data\r\n"));
    }
    const QString base = shared;
    TransferOptions wrong;
    wrong.user = TestPeers::ftpUser();
    wrong.password = u"wrong"_s;
    const TransferResult refused = NetTransfer::listDirectory(base, wrong);
    EXPECT_FALSE(refused.ok);
    EXPECT_FALSE(refused.error.contains(u"wrong"_s)) << "no credentials in the error";
}
