/*
 * Gives tests the addresses and logins of the shared peers. Places come from the environment at
 * each call, while the logins are constants that must match the servers' own.
 */
#include "TestPeers.h"

#include "TestSupport.h"

#include <QDir>

using namespace Qt::StringLiterals;

namespace {

QString peerRoot()
{
    return qEnvironmentVariable("ZK_PEER_ROOT");
}

} // namespace

namespace TestPeers {

QString mysqlSocket()
{
    return qEnvironmentVariable("MYSQL_UNIX_PORT");
}

QString mysqlUser()
{
    return u"zk"_s;
}

QString mysqlPassword()
{
    return u"zk-test-pass"_s;
}

int ftpPort()
{
    // Throws when the port file is missing; text that is no number gives 0.
    return QString::fromLatin1(readFileBytes(peerRoot() + u"/ftp/port"_s)).trimmed().toInt();
}

QString ftpRoot()
{
    return peerRoot() + u"/ftp/root"_s;
}

QString ftpUser()
{
    return u"zk"_s;
}

QString ftpPassword()
{
    return u"ftp-test-pass"_s;
}

} // namespace TestPeers
