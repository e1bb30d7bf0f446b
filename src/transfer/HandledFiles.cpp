#include "HandledFiles.h"

#include <QFile>

#include <cstdio>
#include <sys/stat.h>

using namespace Qt::StringLiterals;

bool RenameHandledFile(const QString &path, const QString &suffix)
{
    const QByteArray from = QFile::encodeName(path);
    struct stat info;
    if (::lstat(from.constData(), &info) != 0 || !S_ISREG(info.st_mode))
        return false;
    // rename() replaces an existing target atomically: the old ".done" file
    // is never gone without the new one in its place
    const QByteArray to = QFile::encodeName(path + suffix);
    return std::rename(from.constData(), to.constData()) == 0;
}

bool IsHandledFileName(const QString &name)
{
    return name.endsWith(u".done"_s, Qt::CaseInsensitive) || name.endsWith(u".error"_s, Qt::CaseInsensitive);
}
