#pragma once

#include <QByteArray>
#include <QString>

// The control's marker and test files (debugON.txt, noCRC.txt, test.oma, ...)
// in a folder. Windows matched their names without regard to case, so
// "noCRC.txt" and "NoCRC.txt" are one file here too.
namespace MarkerFiles {

// The path of the file in folder whose name matches name without regard to
// case; empty when there is none.
QString find(const QString &folder, const QString &name);

// True for a regular file that opens for reading and writing and whose owner
// may write it (a write-protected marker does not count, even for root).
bool opensForUpdate(const QString &folder, const QString &name);

// The bytes of an 8-bit text file without a leading UTF-8 byte-order mark,
// which an editor may put in front and which is no character of the text.
QByteArray withoutUtf8Bom(QByteArray text);

} // namespace MarkerFiles
