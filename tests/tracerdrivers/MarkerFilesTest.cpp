/*
 * Checks, on real files in a temporary folder, that a marker file is found whatever the case of
 * its name and counts only when it can be opened for writing.
 */
#include "MarkerFiles.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

void touch(const QString &path)
{
    QFile f(path);
    // A failure here leaves only this helper, not the calling test. The file is closed when f goes
    // out of scope.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
}

TEST(MarkerFilesTest, NamesMatchWithoutRegardToCase)
{
    QTemporaryDir dir;
    touch(QDir(dir.path()).filePath(QStringLiteral("noCRC.txt")));
    EXPECT_TRUE(MarkerFiles::opensForUpdate(dir.path(), QStringLiteral("NoCRC.txt")));
    EXPECT_TRUE(MarkerFiles::opensForUpdate(dir.path(), QStringLiteral("nocrc.TXT")));
    EXPECT_FALSE(MarkerFiles::opensForUpdate(dir.path(), QStringLiteral("debugON.txt")));
    // The path carries the name as spelled on disk, not as asked for.
    EXPECT_TRUE(MarkerFiles::find(dir.path(), QStringLiteral("NOCRC.TXT")).endsWith(QStringLiteral("/noCRC.txt")));
}

TEST(MarkerFilesTest, WriteProtectedFileOrFolderDoesNotCount)
{
    QTemporaryDir dir;
    const QString path = QDir(dir.path()).filePath(QStringLiteral("debugON.txt"));
    touch(path);
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther);
    EXPECT_FALSE(MarkerFiles::opensForUpdate(dir.path(), QStringLiteral("debugON.txt")));
    QDir(dir.path()).mkdir(QStringLiteral("test.oma"));
    EXPECT_FALSE(MarkerFiles::opensForUpdate(dir.path(), QStringLiteral("test.oma")));
}

} // namespace
