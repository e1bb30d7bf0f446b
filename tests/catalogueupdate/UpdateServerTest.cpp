/*
 * Runs UpdateServer against a real FTP server on the local machine, with each test repeated in
 * active and passive mode. The fixture writes its files straight into the server's folder on disk,
 * and the client then reaches them over FTP below the brand directory. Nothing is shared between
 * tests except the passive server, where the random brand name keeps them apart.
 */
#include "UpdateServer.h"
#include "TestPeers.h"
#include "TestSupport.h"
#include "UpdateTestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QUuid>

using namespace Qt::StringLiterals;

namespace {

// A brand directory of its own on the FTP test server (passive), so that
// test programs running at the same time do not meet, or on a server of
// the test's own (active).
class UpdateServerTest : public ::testing::TestWithParam<bool>
{
protected:
    // Id128 gives 32 hex digits without braces or dashes, so the name is a B and 12 hex digits, 13
    // characters in all.
    QString brand = u"B"_s + QUuid::createUuid().toString(QUuid::Id128).left(12).toUpper();
    QTemporaryDir local;
    // Stays null in passive mode; remote() and server() take the shared server of TestPeers in
    // that case. GetParam() true means passive.
    std::unique_ptr<OwnFtpServer> own = GetParam() ? nullptr : std::make_unique<OwnFtpServer>();

    void SetUp() override
    {
        writeFileBytes(remote(u"%1/DFRSPERRE.TXT"_s.arg(brand)), "000123000\r\n");
        writeFileBytes(remote(u"%1/12345678/VEJK-SF6-STD-DE-20240315.ZIP"_s.arg(brand)), QByteArray(300000, 'z'));
        writeFileBytes(remote(u"%1/Mit Blank.TXT"_s.arg(brand)), "blank");
    }
    // Runs while the members still exist, so remote() can ask the own server for its root.
    void TearDown() override { QDir(remote(brand)).removeRecursively(); }

    QString remote(const QString &relative) const
    {
        return QDir(own ? own->root() : TestPeers::ftpRoot()).filePath(relative);
    }

    // Gives a client with the right login for the mode under test. It does not connect; each test
    // decides whether to call connect() itself.
    UpdateServer server() const
    {
        UpdateServer::Access access;
        access.host = own ? own->hostPort() : u"127.0.0.1:%1"_s.arg(TestPeers::ftpPort());
        access.user = TestPeers::ftpUser();
        access.password = TestPeers::ftpPassword();
        access.passive = GetParam();
        access.connectTimeoutMs = 5000;
        access.receiveTimeoutMs = 5000;
        return UpdateServer(access);
    }
};

} // namespace

TEST_P(UpdateServerTest, ListsAndDownloadsBelowTheLoginDirectory)
{
    UpdateServer ftp = server();
    int attempts = 0;
    // Up to 8 attempts are allowed, but the callback has to fire once only, because the first one
    // succeeds.
    ASSERT_TRUE(ftp.connect(8, [&](int) { ++attempts; }));
    EXPECT_EQ(attempts, 1);

    QStringList names;
    ASSERT_TRUE(ftp.list({ brand }, &names));
    // Sorted because the order of a server's listing is not part of the test; digits come before
    // letters, so the folder is first.
    names.sort();
    EXPECT_EQ(names, (QStringList { u"12345678"_s, u"DFRSPERRE.TXT"_s, u"Mit Blank.TXT"_s }));

    // The callback overwrites both values, so after the transfer they hold its last report: 300000
    // of 300000.
    qint64 lastDone = 0, total = 0;
    const QString target = local.filePath(u"A.ZIP"_s);
    const TransferResult archive = ftp.download(
        { brand, u"12345678"_s }, u"VEJK-SF6-STD-DE-20240315.ZIP"_s, target, [&](qint64 done, qint64 size) {
            lastDone = done;
            total = size;
        });
    ASSERT_TRUE(archive) << archive.error.toStdString();
    EXPECT_EQ(QFileInfo(target).size(), 300000);
    EXPECT_EQ(lastDone, 300000);
    EXPECT_EQ(total, 300000) << "the size of the file is known before the transfer ends";

    ASSERT_TRUE(ftp.download({ brand }, u"Mit Blank.TXT"_s, local.filePath(u"b.txt"_s)));
    EXPECT_EQ(readFileBytes(local.filePath(u"b.txt"_s)), "blank");
}

TEST_P(UpdateServerTest, MissingDirectoryOrFileIsRefusedAndLeavesNoFile)
{
    UpdateServer ftp = server();
    // No connect() comes first here, so a refusal also shows that list() reaches the server
    // without one. The null list must be accepted on this path.
    const TransferResult directory = ftp.list({ brand, u"99999999"_s }, nullptr);
    EXPECT_FALSE(directory);
    EXPECT_TRUE(UpdateServer::refused(directory)) << directory.error.toStdString();

    const QString target = local.filePath(u"X.ZIP"_s);
    const TransferResult file = ftp.download({ brand }, u"NOTHERE.ZIP"_s, target);
    EXPECT_FALSE(file);
    EXPECT_TRUE(UpdateServer::refused(file)) << file.error.toStdString();
    EXPECT_FALSE(QFile::exists(target));
}

TEST_P(UpdateServerTest, WrongPasswordOrNoServerIsNoConnection)
{
    UpdateServer::Access access = server().access();
    access.password = u"wrong"_s;
    EXPECT_FALSE(UpdateServer(access).connect(1));

    // Starts again from the right login, so that the port alone makes this fail; all 3 attempts
    // are used up and reported.
    access = server().access();
    access.host = u"127.0.0.1:1"_s;
    int attempts = 0;
    EXPECT_FALSE(UpdateServer(access).connect(3, [&](int) { ++attempts; }));
    EXPECT_EQ(attempts, 3);
}

// The generator names the cases by mode, for example
// Modes/UpdateServerTest.MissingDirectoryOrFileIsRefusedAndLeavesNoFile/Passive.
INSTANTIATE_TEST_SUITE_P(Modes, UpdateServerTest, ::testing::Values(false, true),
    [](const auto &info) { return info.param ? "Passive" : "Active"; });
