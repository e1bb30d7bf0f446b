#include "RegistryFile.h"

#include "Paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QSaveFile>

namespace com {

using namespace Qt::StringLiterals;

namespace {

bool samePath(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

QString cleanValue(QString v)
{
    // one value per line: a line break would start a new entry
    v.replace(u'\r', u' ').replace(u'\n', u' ');
    return v;
}

} // namespace

RegistryData::Key *RegistryData::find(const QString &path)
{
    for (Key &k : m_keys) {
        if (samePath(k.path, path))
            return &k;
    }
    return nullptr;
}

const RegistryData::Key *RegistryData::find(const QString &path) const
{
    return const_cast<RegistryData *>(this)->find(path);
}

bool RegistryData::hasKey(const QString &path) const
{
    return find(path) != nullptr;
}

QString RegistryData::value(const QString &path, const QString &name, bool *found) const
{
    if (found)
        *found = false;
    const Key *k = find(path);
    if (!k)
        return {};
    for (const auto &[n, v] : k->values) {
        if (n.compare(name, Qt::CaseInsensitive) == 0) {
            if (found)
                *found = true;
            return v;
        }
    }
    return {};
}

void RegistryData::ensureKey(const QString &path)
{
    if (!find(path))
        m_keys.append(Key{path, {}});
}

void RegistryData::setValue(const QString &path, const QString &name, const QString &value)
{
    ensureKey(path);
    Key *k = find(path);
    for (auto &entry : k->values) {
        if (entry.first.compare(name, Qt::CaseInsensitive) == 0) {
            entry.second = cleanValue(value);
            return;
        }
    }
    k->values.append({name, cleanValue(value)});
}

void RegistryData::removeTree(const QString &path)
{
    const QString below = path + u'\\';
    m_keys.removeIf([&](const Key &k) { return samePath(k.path, path) || k.path.startsWith(below, Qt::CaseInsensitive); });
}

QStringList RegistryData::subKeys(const QString &path) const
{
    const QString below = path + u'\\';
    QStringList out;
    for (const Key &k : m_keys) {
        if (k.path.startsWith(below, Qt::CaseInsensitive) && !k.path.mid(below.size()).contains(u'\\'))
            out << k.path;
    }
    return out;
}

bool RegistryData::parse(const QString &text, QString *error)
{
    QList<Key> keys;
    const QStringList lines = text.split(u'\n');
    for (int i = 0; i < lines.size(); ++i) {
        QString line = lines[i];
        if (line.endsWith(u'\r'))
            line.chop(1);
        const QString t = line.trimmed();
        if (t.isEmpty() || t.startsWith(u';'))
            continue;
        if (t.startsWith(u'[')) {
            if (!t.endsWith(u']') || t.size() < 3) {
                *error = u"line %1: a key line must be [path]"_s.arg(i + 1);
                return false;
            }
            keys.append(Key{t.mid(1, t.size() - 2).trimmed(), {}});
            continue;
        }
        const qsizetype eq = line.indexOf(u'=');
        if (eq <= 0 || line.left(eq).trimmed().isEmpty()) {
            *error = u"line %1: expected name=value"_s.arg(i + 1);
            return false;
        }
        if (keys.isEmpty()) {
            *error = u"line %1: a value before the first key"_s.arg(i + 1);
            return false;
        }
        keys.last().values.append({line.left(eq).trimmed(), line.mid(eq + 1)});
    }
    m_keys = keys;
    return true;
}

QString RegistryData::serialize() const
{
    QString out;
    for (const Key &k : m_keys) {
        out += u'[' + k.path + u"]\n"_s;
        for (const auto &[n, v] : k.values)
            out += n + u'=' + v + u'\n';
        out += u'\n';
    }
    return out;
}

QString RegistryFile::defaultPath()
{
    const QString named = qEnvironmentVariable("ZK4_COM_REGISTRY");
    if (!named.isEmpty())
        return QFileInfo(named).absoluteFilePath();
    return DetermineProgramDir() + u"/com-registry.ini"_s;
}

RegistryFile::RegistryFile(QString path) : m_path(std::move(path)) {}

HRESULT RegistryFile::read(RegistryData *data, QString *error) const
{
    QString ignored;
    if (!error)
        error = &ignored;
    QFileInfo info(m_path);
    if (!info.exists()) {
        *data = RegistryData();
        return S_OK;
    }
    QFile file(m_path);
    if (info.isDir() || !file.open(QIODevice::ReadOnly)) {
        *error = u"the registry file %1 cannot be read%2"_s.arg(m_path, info.isDir() ? u" (it is a folder)"_s : QString());
        return REGDB_E_READREGDB;
    }
    QString parseError;
    RegistryData parsed;
    if (!parsed.parse(QString::fromUtf8(file.readAll()), &parseError)) {
        *error = u"the registry file %1 is malformed: %2"_s.arg(m_path, parseError);
        return REGDB_E_READREGDB;
    }
    *data = parsed;
    return S_OK;
}

HRESULT RegistryFile::update(const std::function<void(RegistryData &)> &change, QString *error) const
{
    QString ignored;
    if (!error)
        error = &ignored;
    const QFileInfo info(m_path);
    if (!info.dir().exists()) {
        *error = u"the registry file %1 cannot be written: its folder does not exist"_s.arg(m_path);
        return REGDB_E_WRITEREGDB;
    }
    if (info.isDir()) {
        *error = u"the registry file %1 cannot be written: it is a folder"_s.arg(m_path);
        return REGDB_E_WRITEREGDB;
    }
    QLockFile lock(m_path + u".lock"_s);
    lock.setStaleLockTime(30000);
    if (!lock.tryLock(10000)) {
        *error = u"the registry file %1 cannot be locked for writing"_s.arg(m_path);
        return REGDB_E_WRITEREGDB;
    }
    RegistryData data;
    if (HRESULT h = read(&data, error); FAILED(h))
        return h;
    change(data);
    QSaveFile file(m_path);
    if (!file.open(QIODevice::WriteOnly) || file.write(data.serialize().toUtf8()) < 0 || !file.commit()) {
        *error = u"the registry file %1 cannot be written: %2"_s.arg(m_path, file.errorString());
        return REGDB_E_WRITEREGDB;
    }
    return S_OK;
}

} // namespace com
