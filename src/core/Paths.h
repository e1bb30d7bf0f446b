#pragma once

#include <QString>

// The program folder: the folder named by ZK4_PROGRAM_DIR when that is set,
// else the folder of the running executable; never with a trailing separator.
QString DetermineProgramDir();

// A path as the INI file or an older Windows installation writes it
// (backslashes, a drive letter) in the form of this system: separators become
// '/', a leading drive letter is dropped ("C:\ZK4\Import" is "/ZK4/Import").
QString LocalPath(const QString &windowsPath);

// True for a bare file name: not empty, no separator of either kind, no
// drive, not "." or "..". Names that come from outside (archive entries,
// service answers, listings) must pass this before they touch the disk.
bool IsBareFileName(const QString &name);
