#pragma once

#include <QString>

// The names that an imported order file is given once it was handled, so
// that no later run takes it again.

// Renames the file to path + suffix (".done", ".error"). Only a regular file
// (not a folder, not a link) is renamed; an older file of the new name is
// replaced in the same step. False when nothing was renamed.
bool RenameHandledFile(const QString &path, const QString &suffix);

// True for a name that an earlier run gave a handled file (ends in ".done"
// or ".error", without regard to letter case).
bool IsHandledFileName(const QString &name);
