/*
 * Tests the file, process and waiting helpers against real files in a scratch folder. The files
 * are prepared and read back with byte-level test functions, so that line ends, encoding and time
 * stamps are compared as they are on disk. Failures come in two forms that callers must tell
 * apart: the delete, copy and run helpers return false, while the text helpers throw IoError.
 */
#include "Helpers.h"
#include "IoError.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimer>

using namespace Qt::StringLiterals;

// GoogleTest builds a new object for each test, so each one starts with an empty folder, which
// QTemporaryDir removes afterwards.
class FileHelpers : public ::testing::Test
{
protected:
    QTemporaryDir dir;
    QString path(const QString &name) const { return dir.filePath(name); }
};

TEST_F(FileHelpers, DeleteFileSafeRemovesReadOnlyFilesAndReportsMissingOnes)
{
    writeFileBytes(path(u"ro.txt"_s), "x");
    QFile::setPermissions(path(u"ro.txt"_s), QFileDevice::ReadOwner);
    EXPECT_TRUE(DeleteFileSafe(path(u"ro.txt"_s)));
    EXPECT_FALSE(QFile::exists(path(u"ro.txt"_s)));
    EXPECT_FALSE(DeleteFileSafe(path(u"missing.txt"_s)));
}

TEST_F(FileHelpers, DeleteFilesByMaskMatchesWithoutRegardToCase)
{
    for (const QString &name : {u"a.tmp"_s, u"B.TMP"_s, u"keep.txt"_s})
        writeFileBytes(path(name), "x");
    EXPECT_TRUE(DeleteFilesByMask(path(u"*.tmp"_s)));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{u"keep.txt"_s});
    // A mask without a match counts as success, unlike DeleteFileSafe on a missing file.
    EXPECT_TRUE(DeleteFilesByMask(path(u"*.nothing"_s)));
}

TEST_F(FileHelpers, CopyFileKeepDateCopiesBytesAndTime)
{
    QByteArray content(10000, 'z');
    // One differing byte at the end of the first 4096 makes a shifted or repeated block visible in
    // the comparison.
    content[4095] = 'a';
    writeFileBytes(path(u"src.bin"_s), content);
    // An odd second, so that the two-second step shows: 1700000001 becomes 1700000000 in the copy.
    const QDateTime stamp = QDateTime::fromSecsSinceEpoch(1700000001);
    {
        // Append opens the file for writing without emptying it, and the block closes it before
        // the copy starts.
        QFile f(path(u"src.bin"_s));
        ASSERT_TRUE(f.open(QIODevice::Append));
        ASSERT_TRUE(f.setFileTime(stamp, QFileDevice::FileModificationTime));
    }
    ASSERT_TRUE(CopyFileKeepDate(path(u"src.bin"_s), path(u"dst.bin"_s)));
    EXPECT_EQ(readFileBytes(path(u"dst.bin"_s)), content);
    // DOS file times have two-second steps
    EXPECT_EQ(QFileInfo(path(u"dst.bin"_s)).lastModified().toSecsSinceEpoch(), 1700000000);
    EXPECT_FALSE(CopyFileKeepDate(path(u"none"_s), path(u"dst2.bin"_s)));
    EXPECT_FALSE(QFile::exists(path(u"dst2.bin"_s)));
}

TEST_F(FileHelpers, CopyFileKeepDateOntoAFullDiskFails)
{
    if (!QFileInfo::exists(u"/dev/full"_s))
        GTEST_SKIP() << "no /dev/full";
    writeFileBytes(path(u"src.bin"_s), QByteArray(9000, 'q'));
    // /dev/full can be opened but refuses written data for lack of space, so the failure has to be
    // noticed while writing or flushing.
    EXPECT_FALSE(CopyFileKeepDate(path(u"src.bin"_s), u"/dev/full"_s));
}

TEST_F(FileHelpers, AppendTextLineWritesWindowsText)
{
    AppendTextLine(path(u"list.txt"_s), u"Größe"_s);
    AppendWideTextLine(path(u"list.txt"_s), u"€"_s);
    // The literal is split before the e because e is a hex digit and would otherwise become part
    // of the escape \xDF.
    EXPECT_EQ(readFileBytes(path(u"list.txt"_s)), QByteArray("Gr\xF6\xDF" "e\r\n\x80\r\n"));
    EXPECT_EQ(ReadFirstLine(path(u"list.txt"_s)), u"Größe"_s);
    EXPECT_THROW(AppendTextLine(path(u"no/such/folder/x.txt"_s), u"x"_s), IoError);
    EXPECT_THROW(ReadFirstLine(path(u"missing.txt"_s)), IoError);
}

TEST_F(FileHelpers, ReadFirstLineStopsAtAnyLineEnd)
{
    writeFileBytes(path(u"lf.txt"_s), "first\nsecond");
    writeFileBytes(path(u"empty.txt"_s), "");
    EXPECT_EQ(ReadFirstLine(path(u"lf.txt"_s)), u"first"_s);
    // An empty file gives an empty line; just a missing one throws.
    EXPECT_EQ(ReadFirstLine(path(u"empty.txt"_s)), u""_s);
}

TEST_F(FileHelpers, RunProcessAndWaitPassesArgumentsWithoutAShell)
{
    const QString out = path(u"args.txt"_s);
    // the argument with a blank and a semicolon must arrive as one argument
    ASSERT_TRUE(RunProcessAndWait(u"/bin/sh"_s, {u"-c"_s, u"printf '%s|' \"$@\" > \"$0\""_s, out,
                                               u"two words; rm -rf x"_s, u"$HOME"_s}));
    EXPECT_EQ(readFileBytes(out), QByteArray("two words; rm -rf x|$HOME|"));
    EXPECT_FALSE(RunProcessAndWait(path(u"no-such-program"_s), {}));
}

TEST(DelayWithMessages, ServesTimersWhileWaiting)
{
    bool fired = false;
    // The timer can fire just when the event loop runs during the delay, so a plain sleep would
    // leave the flag false.
    QTimer::singleShot(10, [&] { fired = true; });
    QElapsedTimer clock;
    clock.start();
    DelayWithMessages(60);
    EXPECT_TRUE(fired);
    EXPECT_GT(clock.elapsed(), 60);
}

TEST(GetEnvVar, EmptyWhenUnset)
{
    qputenv("ZK_TEST_SOME_VAR", "value");
    EXPECT_EQ(GetEnvVar(u"ZK_TEST_SOME_VAR"_s), u"value"_s);
    qunsetenv("ZK_TEST_SOME_VAR");
    EXPECT_EQ(GetEnvVar(u"ZK_TEST_SOME_VAR"_s), u""_s);
}
