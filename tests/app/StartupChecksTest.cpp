/*
 * These tests run the start-up checks against temporary folders: which database files are absent,
 * whether an import pattern matches files, and whether a named program instance already runs. The
 * database check takes its input from static Init fields, while the lock takes its folder from the
 * XDG_RUNTIME_DIR environment variable. Both outlive a single test in the process, so the tests
 * that set them clear them again at the end.
 */
#include "Init.h"
#include "SingleInstance.h"
#include "StartupChecks.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;

// One of the four files lies directly in the program folder, the other three in the subfolder
// named by ConfigName.
TEST(StartupChecks, MissingDatabaseFilesWithSqliteOnly)
{
    QTemporaryDir dir;
    Init::ProgramDir = dir.path();
    Init::ConfigName = u"NORVA"_s;
    Init::DbProvider = u"SQLITE"_s;
    EXPECT_EQ(MissingDatabaseFiles().size(), 4);
    writeFileBytes(dir.filePath(u"ZK4CONNECT.SQB"_s), "x");
    writeFileBytes(dir.filePath(u"NORVA/LENSDATA.SQB"_s), "x");
    writeFileBytes(dir.filePath(u"NORVA/LENSDATA6.SQB"_s), "x");
    EXPECT_EQ(MissingDatabaseFiles(), QStringList({dir.filePath(u"NORVA/LENSDATAKB6.SQB"_s)}));
    writeFileBytes(dir.filePath(u"NORVA/LENSDATAKB6.SQB"_s), "x");
    EXPECT_TRUE(MissingDatabaseFiles().isEmpty());
    // With this file gone again, a check that still looked at the disk would report it, so the
    // empty list below proves that the provider alone decides.
    QFile::remove(dir.filePath(u"ZK4CONNECT.SQB"_s));
    Init::DbProvider = u"MySQL"_s;
    EXPECT_TRUE(MissingDatabaseFiles().isEmpty()) << "the server holds the databases";
    Init::DbProvider.clear();
    Init::ProgramDir.clear();
    Init::ConfigName.clear();
}

TEST(StartupChecks, ImportFolder)
{
    QTemporaryDir dir;
    const QString folder = dir.filePath(u"Import"_s);
    QDir().mkpath(folder);
    const QString pattern = folder + u"/*.xml"_s;

    ImportFolderCheck check = CheckImportFolder(pattern);
    EXPECT_FALSE(check.filesFound);
    EXPECT_EQ(check.logLines, QStringList({u"Checking Import folder "_s + pattern + u" for files ..."_s,
                                           u"Checking Import folder "_s + pattern + u" for files : No files found."_s}));

    // b.xml is written before a.xml, yet a.xml is expected first in the log, so the order comes
    // from the names. c.txt shows that the pattern filters.
    writeFileBytes(folder + u"/b.xml"_s, "<b2bRezod/>");
    writeFileBytes(folder + u"/a.xml"_s, "<b2bRezod/>");
    writeFileBytes(folder + u"/c.txt"_s, "-");
    check = CheckImportFolder(pattern);
    EXPECT_TRUE(check.filesFound);
    // mid(1) drops the opening line ending in "...", which the empty folder has already covered.
    EXPECT_EQ(check.logLines.mid(1),
              QStringList({u"Checking Import folder "_s + pattern + u" for files : Files found for IMPORT !!"_s,
                           u"Checking Import folder "_s + pattern + u" for files : File found : a.xml"_s,
                           u"Checking Import folder "_s + pattern + u" for files : File found : b.xml"_s}));

    const QString missing = dir.filePath(u"Nowhere/*.xml"_s);
    check = CheckImportFolder(missing);
    EXPECT_FALSE(check.filesFound);
    EXPECT_EQ(check.logLines.last(), u"Checking Import folder "_s + missing + u" for files : Path not found."_s);

    // a Windows path is read as this system's path
    const QString windows = u"C:"_s + QDir::toNativeSeparators(folder).replace(u'/', u'\\') + u"\\*.xml"_s;
    // /tmp/x/Import arrives here as C:\tmp\x\Import\*.xml, so the drive letter has to go and the
    // backslashes have to turn before the folder can be found.
    EXPECT_TRUE(CheckImportFolder(windows).filesFound);
}

TEST(SingleInstance, OneHolderPerName)
{
    QTemporaryDir runtime;
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
    EXPECT_EQ(SingleInstanceLock::lockFilePath(u"ZK4 Connect"_s), runtime.filePath(u"ZK4 Connect.lock"_s));
    {
        // The inner block sets the lifetime of the locks: they end at its closing brace, which is
        // what the acquire after it relies on.
        SingleInstanceLock first;
        ASSERT_TRUE(first.acquire());
        EXPECT_TRUE(first.held());
        SingleInstanceLock second;
        EXPECT_FALSE(second.acquire()) << "a second start while the first runs";
        EXPECT_FALSE(second.held());
        // A different name means a different lock file, so this holder doesn't collide with the
        // first.
        SingleInstanceLock other(u"Another Program"_s);
        EXPECT_TRUE(other.acquire());

        // another process is refused too
        QProcess flock;
        // With --nonblock, flock gives up at once with a non-zero code if the file is locked.
        // Otherwise it runs "true" and exits with 0.
        flock.start(u"flock"_s, {u"--nonblock"_s, first.path(), u"true"_s});
        ASSERT_TRUE(flock.waitForFinished(10000));
        EXPECT_NE(flock.exitCode(), 0);
    }
    SingleInstanceLock later;
    EXPECT_TRUE(later.acquire()) << "the lock ends with its holder";

    // The variable now names a folder that doesn't exist, so the lock file falls back to the
    // temporary folder, with a dash and a suffix after the name.
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.filePath(u"gone"_s)));
    EXPECT_TRUE(SingleInstanceLock::lockFilePath(u"ZK4 Connect"_s).startsWith(QDir::tempPath() + u"/ZK4 Connect-"_s));
    qunsetenv("XDG_RUNTIME_DIR");
}
