/*
 * Checks how log lines are built and when they are given up. WriteLogLine takes a path, a text, a
 * switch and a tag, and drops the line without an exception when the file cannot be opened or is
 * locked; a write that fails after opening throws from AppendTimestampedLine. The time comes from
 * a clock that FixedClock replaces without being passed in, so exact stamps can be compared.
 */
#include "FixedClock.h"
#include "Log.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

TEST(WriteLogLine, WritesTheLineFormatInWindowsText)
{
    QTemporaryDir dir;
    const QString log = dir.filePath(u"ZK4.LOG"_s);
    qputenv("COMPUTERNAME", "KASSE2");
    WriteLogLine(log, u"Größe geprüft"_s, true, u"Eingabemaske"_s);
    WriteLogLine(log, u"second"_s, true, u"Import"_s);
    const QByteArray bytes = readFileBytes(log);
    const QRegularExpression line(
        u"^\\d\\d\\.\\d\\d\\.\\d{4} \\d\\d:\\d\\d:\\d\\d\\.\\d{3} \\(KASSE2\\) \\[Eingabemaske\\] Gr\u00f6\u00dfe gepr\u00fcft\r\n"
        u"\\d\\d\\.\\d\\d\\.\\d{4} \\d\\d:\\d\\d:\\d\\d\\.\\d{3} \\(KASSE2\\) \\[Import\\] second\r\n$"_s);
    EXPECT_TRUE(line.match(QString::fromLatin1(bytes)).hasMatch()) << bytes.toStdString();
    // The file holds one byte per character: ö is F6, ß is DF. The literals are split because a
    // hex escape takes in every hex digit that follows, so the e after DF and the f after FC would
    // become part of the escape.
    EXPECT_TRUE(bytes.contains("Gr\xF6\xDF" "e gepr\xFC" "ft"));
    qunsetenv("COMPUTERNAME");
}

TEST(WriteLogLine, TimeStampComesFromTheClock)
{
    QTemporaryDir dir;
    const QString log = dir.filePath(u"ZK4.LOG"_s);
    FixedClock clock(QDateTime(QDate(2026, 3, 7), QTime(9, 5, 4, 32)));
    qunsetenv("COMPUTERNAME");
    WriteLogLine(log, u"m"_s, true, u"T"_s);
    // Day 7 and 32 ms are padded to 07 and 032, and without COMPUTERNAME the parentheses stay,
    // empty.
    EXPECT_EQ(readFileBytes(log), QByteArray("07.03.2026 09:05:04.032 () [T] m\r\n"));
}

TEST(WriteLogLine, DisabledWritesNothingEvenWithoutAFolder)
{
    QTemporaryDir dir;
    const QString log = dir.filePath(u"missing/ZK4.LOG"_s);
    EXPECT_NO_THROW(WriteLogLine(log, u"x"_s, false, u"T"_s));
    EXPECT_NO_THROW(WriteLogLine(log, u"x"_s, true, u"T"_s)) << "a missing folder drops the line";
    EXPECT_FALSE(QFile::exists(log));
    EXPECT_NO_THROW(WriteLogLine(QString(), u"x"_s, true, u"T"_s));
}

TEST(WriteLogLine, DropsTheLineWhileAnotherWriterHoldsTheFile)
{
    QTemporaryDir dir;
    const QString log = dir.filePath(u"ZK4.LOG"_s);
    writeFileBytes(log, "old\r\n");
    // Opened without O_CREAT, so the file must have been written before.
    const int fd = ::open(QFile::encodeName(log).constData(), O_WRONLY | O_APPEND);
    ASSERT_GE(fd, 0);
    // flock locks belong to the open file, so a second open in this process
    // meets the lock just as another process would
    ASSERT_EQ(::flock(fd, LOCK_EX), 0);
    EXPECT_NO_THROW(WriteLogLine(log, u"lost"_s, true, u"T"_s));
    ::close(fd);
    EXPECT_EQ(readFileBytes(log), QByteArray("old\r\n"));
    // The dropped line is not kept for later: once the lock is gone, only the new text is
    // appended.
    WriteLogLine(log, u"kept"_s, true, u"T"_s);
    EXPECT_TRUE(readFileBytes(log).endsWith("kept\r\n"));
}

TEST(WriteLogLine, AnUnwritableFileDropsTheLine)
{
    QTemporaryDir dir;
    // a folder in the place of the log file cannot be opened, whatever the rights
    const QString folder = dir.filePath(u"LOGDIR"_s);
    ASSERT_TRUE(QDir().mkpath(folder));
    EXPECT_NO_THROW(WriteLogLine(folder, u"x"_s, true, u"T"_s));
}

TEST(WriteLogLine, AReadOnlyFileDropsTheLine)
{
    QTemporaryDir dir;
    const QString log = dir.filePath(u"ZK4.LOG"_s);
    writeFileBytes(log, "");
    QFile::setPermissions(log, QFileDevice::ReadOwner);
    // The root user can write despite the mode bits, so the actual right is asked for instead of
    // assumed.
    if (::access(QFile::encodeName(log).constData(), W_OK) == 0)
        GTEST_SKIP() << "running with rights that ignore file permissions";
    EXPECT_NO_THROW(WriteLogLine(log, u"x"_s, true, u"T"_s));
    EXPECT_EQ(readFileBytes(log), QByteArray());
}

TEST(WriteLogLine, AFullDiskReachesTheCaller)
{
    if (!QFile::exists(u"/dev/full"_s))
        GTEST_SKIP();
    // Opening /dev/full works and the write then fails for lack of space, so this error comes
    // later than those in the tests above.
    EXPECT_THROW(AppendTimestampedLine(u"/dev/full"_s, u"x"_s), std::runtime_error);
}

TEST(TimestampedMemoText, StartsWithTheLogTimeStamp)
{
    FixedClock clock(QDateTime(QDate(2026, 12, 24), QTime(23, 59, 58, 1)));
    EXPECT_EQ(TimestampedMemoText(u"Fertig"_s), u"24.12.2026 23:59:58.001 Fertig"_s);
}
