/*
 * Checks that the servers the other tests talk to are up and behave as expected: a MariaDB server
 * through Qt's MySQL driver and an FTP server through libcurl. The database tests log in, run a
 * statement and have a wrong password refused. The FTP test uploads a small file, lists the
 * directory and then reads the file from the server's root on disk.
 */
#include "TestPeers.h"

#include <gtest/gtest.h>

#include <curl/curl.h>

#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

using namespace Qt::StringLiterals;

namespace {

// Only prepares the named connection. The caller opens it and later removes the name, after its
// own handles are gone.
QSqlDatabase openMysql(const QString &connection, const QString &user, const QString &password)
{
    QSqlDatabase db = QSqlDatabase::addDatabase(u"QMYSQL"_s, connection);
    db.setHostName(u"localhost"_s);
    db.setUserName(user);
    db.setPassword(password);
    return db;
}

size_t collect(char *data, size_t size, size_t count, void *target)
{
    // libcurl may deliver the listing in several pieces, so each is appended. Returning anything
    // but the full byte count would make it abort the transfer.
    static_cast<std::string *>(target)->append(data, size * count);
    return size * count;
}

struct Upload
{
    std::string data;
    size_t offset = 0;
};

size_t feed(char *buffer, size_t size, size_t count, void *source)
{
    auto *up = static_cast<Upload *>(source);
    // Hands out what is left, limited by the buffer. The 12 bytes of the test text go out in the
    // first call; the next finds 12 - 12 = 0 left, and returning 0 tells libcurl that the upload
    // is complete.
    const size_t n = std::min(size * count, up->data.size() - up->offset);
    memcpy(buffer, up->data.data() + up->offset, n);
    up->offset += n;
    return n;
}

} // namespace

TEST(MariaDbPeer, AnswersAStatementThroughTheQtDriver)
{
    for (const auto &[user, password] : {std::pair{u"root"_s, QString()},
                                         std::pair{TestPeers::mysqlUser(), TestPeers::mysqlPassword()}}) {
        {
            // The inner block destroys the database handle and the query before removeDatabase
            // runs; Qt warns about a connection still in use otherwise. Removing the name lets the
            // next login use it again.
            QSqlDatabase db = openMysql(u"peer-check"_s, user, password);
            ASSERT_TRUE(db.open()) << db.lastError().text().toStdString();
            QSqlQuery query(db);
            ASSERT_TRUE(query.exec(u"SELECT 6 * 7, VERSION()"_s)) << query.lastError().text().toStdString();
            ASSERT_TRUE(query.next());
            // 42 shows that the server really evaluated the statement, and the version text tells
            // MariaDB from a MySQL server, which the same driver would accept.
            EXPECT_EQ(query.value(0).toInt(), 42);
            EXPECT_TRUE(query.value(1).toString().contains(u"MariaDB"_s));
        }
        QSqlDatabase::removeDatabase(u"peer-check"_s);
    }
}

TEST(MariaDbPeer, RefusesAWrongPassword)
{
    {
        QSqlDatabase db = openMysql(u"peer-refuse"_s, TestPeers::mysqlUser(), u"wrong"_s);
        EXPECT_FALSE(db.open());
    }
    QSqlDatabase::removeDatabase(u"peer-refuse"_s);
}

TEST(FtpPeer, TakesAnUploadAndListsIt)
{
    const std::string base = "ftp://127.0.0.1:" + std::to_string(TestPeers::ftpPort()) + "/";
    const std::string login = (TestPeers::ftpUser() + u':' + TestPeers::ftpPassword()).toStdString();

    CURL *curl = curl_easy_init();
    ASSERT_NE(curl, nullptr);
    Upload up{"peer check\r\n"};
    // The temporary string may die after this call because libcurl copies string options. READDATA
    // is only a pointer, so the Upload has to live until the transfer is done.
    curl_easy_setopt(curl, CURLOPT_URL, (base + "peer-check.txt").c_str());
    curl_easy_setopt(curl, CURLOPT_USERPWD, login.c_str());
    curl_easy_setopt(curl, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(curl, CURLOPT_READFUNCTION, feed);
    curl_easy_setopt(curl, CURLOPT_READDATA, &up);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, 20L);
    ASSERT_EQ(curl_easy_perform(curl), CURLE_OK);

    // Clears the upload options, which would otherwise turn the listing into another upload. The
    // login and timeout are cleared too and must be set again.
    curl_easy_reset(curl);
    std::string listing;
    curl_easy_setopt(curl, CURLOPT_URL, base.c_str());
    curl_easy_setopt(curl, CURLOPT_USERPWD, login.c_str());
    // Asks for bare names instead of a full listing, whose format depends on the server.
    curl_easy_setopt(curl, CURLOPT_DIRLISTONLY, 1L);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, collect);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &listing);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, 20L);
    ASSERT_EQ(curl_easy_perform(curl), CURLE_OK);
    curl_easy_cleanup(curl);

    EXPECT_NE(listing.find("peer-check.txt"), std::string::npos) << listing;
    // Opened without text mode so that the line ending is compared byte for byte.
    QFile stored(TestPeers::ftpRoot() + u"/peer-check.txt"_s);
    ASSERT_TRUE(stored.open(QIODevice::ReadOnly));
    EXPECT_EQ(stored.readAll(), QByteArray("peer check\r\n"));
}
