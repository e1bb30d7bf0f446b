/*
 * Groups the file names of a folder under their upper-case form in the constructor; find() and
 * forget() then work on that listing alone, so files added later stay unknown.
 */
#include "OldFileFolder.h"

#include <QDir>
#include <QFileInfo>

OldFileFolder::OldFileFolder(const QString &folder)
    : m_folder(folder)
{
    const QStringList names = QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    for (const QString &name : names)
        m_byUpperName[name.toUpper()].append(name);
}

QString OldFileFolder::find(const QString &name) const
{
    const QStringList names = m_byUpperName.value(name.toUpper());
    if (names.isEmpty())
        return {};
    return QDir(m_folder).filePath(names.contains(name) ? name : names.first());
}

void OldFileFolder::forget(const QString &path)
{
    const QString name = QFileInfo(path).fileName();
    const auto found = m_byUpperName.find(name.toUpper());
    if (found == m_byUpperName.end())
        return;
    // Only the exact spelling goes: after auftrag.dbf is forgotten, a remaining AUFTRAG.DBF is
    // still found.
    found->removeAll(name);
    if (found->isEmpty())
        m_byUpperName.erase(found);
}
