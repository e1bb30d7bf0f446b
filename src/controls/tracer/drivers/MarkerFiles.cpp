/*
 * Finds marker files by name whatever their case, tests whether one can be updated and strips a
 * byte-order mark from text. An exact match wins over one differing in case.
 */
#include "MarkerFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace MarkerFiles {

QString find(const QString &folder, const QString &name)
{
    const QDir dir(folder);
    if (QFileInfo(dir.filePath(name)).exists())
        return dir.filePath(name);
    const QStringList entries = dir.entryList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QString &entry : entries)
        if (entry.compare(name, Qt::CaseInsensitive) == 0)
            return dir.filePath(entry);
    return {};
}

bool opensForUpdate(const QString &folder, const QString &name)
{
    const QString path = find(folder, name);
    if (path.isEmpty())
        return false;
    // find can return a directory through its exact match, so the type is checked here.
    const QFileInfo info(path);
    if (!info.isFile() || !(info.permissions() & QFileDevice::WriteOwner))
        return false;
    QFile file(path);
    // ExistingOnly keeps the test from creating the file if it vanished meanwhile.
    return file.open(QIODevice::ReadWrite | QIODevice::ExistingOnly);
}

QByteArray withoutUtf8Bom(QByteArray text)
{
    if (text.startsWith("\xEF\xBB\xBF"))
        text.remove(0, 3);
    return text;
}

} // namespace MarkerFiles
