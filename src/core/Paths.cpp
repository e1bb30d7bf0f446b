/*
 * Finds the program folder, rewrites Windows paths with forward slashes and checks that a name
 * cannot lead out of its folder.
 */
#include "Paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

using namespace Qt::StringLiterals;

QString DetermineProgramDir()
{
    QString dir = qEnvironmentVariable("ZK4_PROGRAM_DIR");
    // Without an application object the executable's folder is unknown, so the current directory
    // serves instead.
    if (dir.isEmpty() && QCoreApplication::instance())
        dir = QCoreApplication::applicationDirPath();
    if (dir.isEmpty())
        dir = QDir::currentPath();
    dir = QDir::cleanPath(QFileInfo(dir).absoluteFilePath());
    // The size check keeps the root "/" from becoming empty.
    while (dir.size() > 1 && dir.endsWith(u'/'))
        dir.chop(1);
    return dir;
}

QString LocalPath(const QString &windowsPath)
{
    QString path = windowsPath;
    path.replace(u'\\', u'/');
    // "C:Import" becomes the relative path "Import".
    if (path.size() >= 2 && path[1] == u':' && path[0].isLetter())
        path.remove(0, 2);
    return path;
}

bool IsBareFileName(const QString &name)
{
    if (name.isEmpty() || name == u"."_s || name == u".."_s)
        return false;
    if (name.contains(u'/') || name.contains(u'\\') || name.contains(u':') || name.contains(QChar(0)))
        return false;
    return true;
}
