#pragma once

#include <QString>
#include <QStringList>

// Checks of the main window's start-up.

// With SQLite: the files of the four databases (ZK4CONNECT.SQB in the
// program folder, LENSDATA.SQB, LENSDATA6.SQB and LENSDATAKB6.SQB in the
// brand folder) that are missing, so that the one-shot data conversion has
// to run first. Empty with MySQL.
QStringList MissingDatabaseFiles();

// The import folder check: MAIN/AUTOXMLDIR is a search pattern (a folder
// and a file mask such as "C:\ZK4\Import\*.xml"; the folder's Windows form
// is read as a path of this system). Whether something was found, and the
// log lines that tell the outcome.
struct ImportFolderCheck
{
    bool filesFound = false;
    QStringList logLines;
};
ImportFolderCheck CheckImportFolder(const QString &pattern);
