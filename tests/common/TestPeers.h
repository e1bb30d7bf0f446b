#pragma once

#include <QString>

// The test peers that ctest fixtures start for a test program (see
// tests/peers): a MariaDB server on a unix socket and an FTP server on
// 127.0.0.1. A test that needs one declares the peer in its CMakeLists.txt.
namespace TestPeers {

// MariaDB: reachable as host "localhost" (MYSQL_UNIX_PORT points the client
// library at the socket). User root without a password, and user "zk" with
// the password below.
QString mysqlSocket();
QString mysqlUser();
QString mysqlPassword();

// FTP: user "zk" with the password below, writable root folder.
int ftpPort();
QString ftpRoot();
QString ftpUser();
QString ftpPassword();

} // namespace TestPeers
