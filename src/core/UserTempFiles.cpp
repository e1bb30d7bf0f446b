#include "UserTempFiles.h"

#include "IoError.h"

#include <QDir>
#include <QSaveFile>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace UserTempFiles {

QString folder()
{
    const QString temp = qEnvironmentVariable("TEMP");
    const QString base = temp.isEmpty() ? QDir::tempPath() : temp;
    const QString path = QDir(base).filePath(u"zk4-%1"_s.arg(::getuid()));
    const QByteArray native = QFile::encodeName(path);
    if (::mkdir(native.constData(), 0700) != 0 && errno != EEXIST)
        throw IoError(u"The folder %1 cannot be made: %2"_s.arg(path, QString::fromLocal8Bit(std::strerror(errno))));
    struct stat info {};
    if (::lstat(native.constData(), &info) != 0)
        throw IoError(u"The folder %1 cannot be read: %2"_s.arg(path, QString::fromLocal8Bit(std::strerror(errno))));
    if (!S_ISDIR(info.st_mode) || info.st_uid != ::getuid() || (info.st_mode & 077) != 0)
        throw IoError(u"The folder %1 is not a private folder of this user."_s.arg(path));
    return path;
}

QString write(const QString &name, const QByteArray &bytes)
{
    if (name.isEmpty() || name.contains(u'/') || name == u"." || name == u"..")
        throw IoError(u"No file name: %1"_s.arg(name));
    const QString path = QDir(folder()).filePath(name);
    QSaveFile file(path);
    // the rename replaces whatever has the name, a link included
    file.setDirectWriteFallback(false);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw IoError(u"The file %1 cannot be written: %2"_s.arg(path, file.errorString()));
    return path;
}

} // namespace UserTempFiles
