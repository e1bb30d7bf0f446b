/*
 * Builds SQLite files for tests by piping SQL into the sqlite3 tool, and gives the path of the
 * built language database.
 */
#include "SqliteFixture.h"

#include <QProcess>

#include <stdexcept>

using namespace Qt::StringLiterals;

void makeSqliteFile(const QString &path, const QString &sql)
{
    QProcess sqlite;
    // With -bail the tool stops at the first failing statement, and the exit code checked below
    // reports it.
    sqlite.start(u"sqlite3"_s, {u"-bail"_s, path});
    if (!sqlite.waitForStarted())
        throw std::runtime_error("sqlite3 does not start");
    sqlite.write(sql.toUtf8());
    // Tells sqlite3 that the input has ended; otherwise it would wait for more SQL until the 30
    // seconds are over.
    sqlite.closeWriteChannel();
    if (!sqlite.waitForFinished(30000) || sqlite.exitCode() != 0)
        throw std::runtime_error("sqlite3 failed: " + sqlite.readAllStandardError().toStdString());
}

QString builtLanguageDatabase()
{
    return qEnvironmentVariable("ZK_TEST_BINARY_DIR") + u"/data/LANGUAGE.SQB"_s;
}
