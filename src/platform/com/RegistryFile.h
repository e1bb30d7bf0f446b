#pragma once

#include "ComTypes.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

namespace com {

// The registry's content in memory: keys named by their path as the
// Windows registry holds them ("CLSID\{…}\InprocServer32"), each with named
// values; "@" is a key's default value. Key and value names compare without
// regard to letter case.
class RegistryData
{
public:
    struct Key
    {
        QString path;
        QList<QPair<QString, QString>> values;
    };

    bool hasKey(const QString &path) const;
    // Empty when key or value is missing (*found tells which).
    QString value(const QString &path, const QString &name = QStringLiteral("@"), bool *found = nullptr) const;
    void ensureKey(const QString &path);
    void setValue(const QString &path, const QString &name, const QString &value);
    void setDefault(const QString &path, const QString &value) { setValue(path, QStringLiteral("@"), value); }
    // Removes the key and every key below it.
    void removeTree(const QString &path);
    // The paths of the direct sub-keys of path.
    QStringList subKeys(const QString &path) const;
    const QList<Key> &keys() const { return m_keys; }

    // Parses the file's text; on a malformed line (a key line without a
    // path included) returns false with *error naming the line.
    bool parse(const QString &text, QString *error);
    // The text of the file. Whatever paths, names and values hold (line
    // breaks, brackets, "=", blanks at the ends, non-ASCII) parse back as
    // they are.
    QString serialize() const;
    // Empty when the content can be written and read back; else what is
    // wrong (a key without a path, a value without a name).
    QString check() const;

private:
    Key *find(const QString &path);
    const Key *find(const QString &path) const;
    QList<Key> m_keys;
};

// The registry file: com-registry.ini in the program folder, or the file
// ZK4_COM_REGISTRY names. Every change runs under a lock file, re-reads the
// file and lands by one rename, so a failed write leaves the old file.
class RegistryFile
{
public:
    static QString defaultPath();

    explicit RegistryFile(QString path = defaultPath());
    const QString &path() const { return m_path; }

    // A missing file is an empty registry. REGDB_E_READREGDB when the file
    // cannot be read or is malformed.
    HRESULT read(RegistryData *data, QString *error) const;
    // As read, but the content stays in memory for the process: the file is
    // parsed again only when it changed on disk (another file in its place,
    // another size, modification or change time) or when fresh is set.
    // *reused tells whether the content was kept from an earlier call. A
    // failure is never kept.
    HRESULT readShared(std::shared_ptr<const RegistryData> *data, QString *error, bool fresh = false,
                       bool *reused = nullptr) const;
    // REGDB_E_WRITEREGDB (or the read failure) when the change could not
    // land or left content that could not be read back (see check()); then
    // the file is as before. A file the reader refuses is never written.
    HRESULT update(const std::function<void(RegistryData &)> &change, QString *error) const;

private:
    QString m_path;
};

} // namespace com
