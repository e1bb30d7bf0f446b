#pragma once

#include <QByteArray>
#include <QString>

// Files that the program writes for another program to open (PDFs, 3D
// scenes): in a private folder of the user below TEMP when that is set, else
// below the system's temporary folder. The folder is made with mode 0700 on
// first use and refused when it is a link, another user's or open to others;
// a file replaces the old one of the same name by renaming a fully written
// new one over it, so a link planted under that name is replaced, never
// followed, and no half-written file is left.
namespace UserTempFiles {

// The private folder; throws IoError when it cannot be made or is not safe.
QString folder();
// Writes the bytes as the file name (a bare name) in the folder and returns
// its path; throws IoError.
QString write(const QString &name, const QByteArray &bytes);

} // namespace UserTempFiles
