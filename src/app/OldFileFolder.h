#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

// The files of one folder of an older installation, found by name whatever
// the letter case the name has on disk (the older program ran on a file
// system that ignores case, so AUFTRAG.DBF may have arrived as auftrag.dbf).
// The folder is listed once; files removed through forget() are no longer
// found.
class OldFileFolder
{
public:
    explicit OldFileFolder(const QString &folder);

    QString folder() const { return m_folder; }
    // The path of the file of that name, or the empty text when there is
    // none. Where several names differ only in case, the one written as
    // asked wins, else the first in sorted order.
    QString find(const QString &name) const;
    void forget(const QString &path);

private:
    QString m_folder;
    QHash<QString, QStringList> m_byUpperName; // upper-case name -> names on disk
};
