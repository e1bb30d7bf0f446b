/*
 * Writes files for other programs into a folder that belongs to the current user alone. write
 * checks the name, has folder make or check the directory, fills a temporary file there and
 * renames it to the final name.
 */
#include "UserTempFiles.h"

#include "IoError.h"

#include <QDir>
#include <QTemporaryFile>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace UserTempFiles {

namespace {

// Reads errno, so it must be called before another system call can change it.
QString reason()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

} // namespace

QString folder()
{
    const QString temp = qEnvironmentVariable("TEMP");
    const QString base = temp.isEmpty() ? QDir::tempPath() : temp;
    const QString path = QDir(base).filePath(u"zk4-%1"_s.arg(::getuid()));
    const QByteArray native = QFile::encodeName(path);
    // An existing entry is no error yet; the checks below decide whether it can be used.
    if (::mkdir(native.constData(), 0700) != 0 && errno != EEXIST)
        throw IoError(u"The folder %1 cannot be made: %2"_s.arg(path, reason()));
    struct stat info {};
    // lstat describes a link itself, where stat would follow it and report its target as a folder.
    if (::lstat(native.constData(), &info) != 0)
        throw IoError(u"The folder %1 cannot be read: %2"_s.arg(path, reason()));
    // The mask 077 covers the rights of group and others: 0700 leaves 0 and passes, 0755 leaves
    // 055 and is refused.
    if (!S_ISDIR(info.st_mode) || info.st_uid != ::getuid() || (info.st_mode & 077) != 0)
        throw IoError(u"The folder %1 is not a private folder of this user."_s.arg(path));
    return path;
}

QString write(const QString &name, const QByteArray &bytes)
{
    // The name must not lead out of the folder or denote the folder itself.
    if (name.isEmpty() || name.contains(u'/') || name == u"." || name == u"..")
        throw IoError(u"No file name: %1"_s.arg(name));
    const QString dir = folder();
    const QString path = QDir(dir).filePath(name);
    // a new file renamed over the name: the rename replaces a link planted
    // there instead of writing through it (as QSaveFile would)
    QTemporaryFile file(QDir(dir).filePath(u".%1.XXXXXX"_s.arg(name)));
    if (!file.open() || file.write(bytes) != bytes.size() || !file.flush())
        throw IoError(u"The file %1 cannot be written: %2"_s.arg(path, file.errorString()));
    // Both names lie in the same folder and so on one file system, which rename needs.
    if (::rename(QFile::encodeName(file.fileName()).constData(), QFile::encodeName(path).constData()) != 0)
        throw IoError(u"The file %1 cannot be written: %2"_s.arg(path, reason()));
    // Up to here, a throw lets the destructor delete the temporary file.
    file.setAutoRemove(false);
    return path;
}

} // namespace UserTempFiles
