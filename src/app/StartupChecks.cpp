/*
 * Looks at the file system without changing it: one check lists the SQLite database files that are
 * absent, the other tells whether an import pattern matches anything. The second stops at the
 * first obstacle and logs it.
 */
#include "StartupChecks.h"

#include "DbProvider.h"
#include "MainDatabases.h"
#include "Paths.h"

#include <QDir>
#include <QFileInfo>

using namespace Qt::StringLiterals;

QStringList MissingDatabaseFiles()
{
    QStringList missing;
    if (ConfiguredDbEngine() != DbEngine::SQLite)
        return missing;
    for (MainDatabase database : {MainDatabase::Orders, MainDatabase::LensData, MainDatabase::LensData6,
                                  MainDatabase::CompleteFrame}) {
        const QString file = MainDatabaseFile(database);
        if (!QFileInfo(file).isFile())
            missing.append(file);
    }
    return missing;
}

ImportFolderCheck CheckImportFolder(const QString &pattern)
{
    ImportFolderCheck result;
    const QString lead = u"Checking Import folder "_s + pattern + u" for files"_s;
    result.logLines.append(lead + u" ..."_s);

    // The pattern is converted first, so that the split finds the folder and, after the last
    // slash, the mask such as "*.xml". A pattern that ends in a slash has no mask and is logged as
    // not found.
    const QString path = LocalPath(pattern);
    const QFileInfo info(path);
    const QString folder = info.path();
    const QString mask = info.fileName();
    const QDir dir(folder);
    if (mask.isEmpty() || !dir.exists()) {
        result.logLines.append(lead + u" : Path not found."_s);
        return result;
    }
    if (!QFileInfo(folder).isReadable()) {
        result.logLines.append(lead + u" : Access denied."_s);
        return result;
    }
    // AllEntries takes in folders as well, so a subfolder whose name fits the mask also sets
    // filesFound, as do hidden entries.
    const QStringList names =
        dir.entryList({mask}, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    if (names.isEmpty()) {
        result.logLines.append(lead + u" : No files found."_s);
        return result;
    }
    result.filesFound = true;
    result.logLines.append(lead + u" : Files found for IMPORT !!"_s);
    for (const QString &name : names)
        result.logLines.append(lead + u" : File found : "_s + name);
    return result;
}
