/*
 * Keeps a Windows-style registry in one UTF-8 text file and converts between that text and an
 * in-memory list of keys. Reading goes through the file check, the UTF-8 decoding and parse;
 * writing goes the other way through check and serialize, and the percent escapes make the two
 * directions match. An update holds the lock file from before its own read until after the rename,
 * so that its change is applied to the latest content. Shared reads keep parsed content in a
 * process-wide table by path, guarded by a mutex and validated by a file stamp, and an update
 * drops its path's entry when it has written.
 */
#include "RegistryFile.h"

#include "Paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLockFile>
#include <QSaveFile>
#include <QStringDecoder>

#include <sys/stat.h>

#include <mutex>

namespace com {

using namespace Qt::StringLiterals;

namespace {

bool samePath(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// What the file cannot hold as it stands is written as "%" and two hex
// digits, so that every path, name and value reads back as it was set:
// line breaks and other control characters anywhere, "%" itself, brackets
// in a key path (a key line is [path]), "=" in a value name (the line is
// split at its first "="), a first ";" or "[" of a name (a comment or a key
// line), and blanks at either end of a path or name (the reader trims
// them). Other characters, non-ASCII ones included, are written as UTF-8.
enum class Part { Path, Name, Value };

// Works on single UTF-16 units, which suffices because the characters it escapes (controls,
// blanks, punctuation) never need a surrogate pair. The name " a=b" comes out as "%20a%3Db": the
// leading blank lies before first, and "=" is special in a name.
QString escaped(const QString &text, Part part)
{
    QString out;
    out.reserve(text.size());
    qsizetype first = 0;
    qsizetype last = text.size() - 1;
    // Blanks at the ends of a value stay as they are, since parse does not trim values. For a text
    // of blanks alone first runs to the size, so that every character counts as lying before it
    // and is escaped.
    if (part != Part::Value) {
        while (first <= last && text[first].isSpace())
            ++first;
        while (last >= first && text[last].isSpace())
            --last;
    }
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        const bool around = part != Part::Value && (i < first || i > last);
        const bool special = c.unicode() < 0x20 || c.unicode() == 0x7F || c == u'%'
                             || (part == Part::Path && (c == u'[' || c == u']'))
                             || (part == Part::Name && (c == u'=' || (i == 0 && (c == u';' || c == u'['))));
        if (around || special) {
            // The cast to quint8 keeps bytes above 0x7F from turning negative where char is
            // signed. The padding gives a tab as "%09"; with one digit the reader would not take
            // it for an escape. A no-break space at an end becomes two escapes, "%C2%A0".
            for (const char byte : QString(c).toUtf8())
                out += u'%' + QString::number(quint8(byte), 16).toUpper().rightJustified(2, u'0');
        } else {
            out += c;
        }
    }
    return out;
}

// Returns 0 to 15, or -1 for a character that is no hex digit. Lower case is accepted too,
// although escaped writes upper case, so hand-written escapes also read back.
int hexDigit(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (u >= u'A' && u <= u'F')
        return u - u'A' + 10;
    if (u >= u'a' && u <= u'f')
        return u - u'a' + 10;
    return -1;
}

// A run of escapes is UTF-8; a "%" without two hex digits behind it stands
// for itself.
QString unescaped(const QString &text)
{
    if (!text.contains(u'%'))
        return text;
    QString out;
    out.reserve(text.size());
    QByteArray run;
    for (qsizetype i = 0; i < text.size(); ++i) {
        // The bound needs both digits inside the text: "%41" passes with i = 0 and gives 4 * 16 +
        // 1 = 65, "A", while a trailing "%4" is copied as it stands.
        if (text[i] == u'%' && i + 2 < text.size() && hexDigit(text[i + 1]) >= 0 && hexDigit(text[i + 2]) >= 0) {
            run += char(hexDigit(text[i + 1]) * 16 + hexDigit(text[i + 2]));
            i += 2;
            continue;
        }
        // The bytes are decoded only when the run ends, because one character may span several
        // escapes: "%C2%A0" has to reach fromUtf8 as two bytes together. An empty run adds
        // nothing.
        out += QString::fromUtf8(run);
        run.clear();
        out += text[i];
    }
    return out + QString::fromUtf8(run);
}

// What tells one state of the file on disk from another: a writer that
// renames a new file into place changes the inode and the change time, one
// that writes in place the size or the times.
struct FileStamp
{
    bool exists = false;
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    timespec modified{};
    timespec changed{};

    static FileStamp of(const QString &path)
    {
        FileStamp stamp;
        struct stat st;
        // A failed stat leaves exists false and all else zero, so two looks at a missing file
        // compare equal and its empty registry can be kept like any other content.
        if (::stat(QFile::encodeName(path).constData(), &st) != 0)
            return stamp;
        stamp.exists = true;
        stamp.device = st.st_dev;
        stamp.inode = st.st_ino;
        stamp.size = st.st_size;
        stamp.modified = st.st_mtim;
        stamp.changed = st.st_ctim;
        return stamp;
    }
    bool operator==(const FileStamp &o) const
    {
        return exists == o.exists && device == o.device && inode == o.inode && size == o.size
               && modified.tv_sec == o.modified.tv_sec && modified.tv_nsec == o.modified.tv_nsec
               && changed.tv_sec == o.changed.tv_sec && changed.tv_nsec == o.changed.tv_nsec;
    }
};

struct KeptRegistry
{
    FileStamp stamp;
    std::shared_ptr<const RegistryData> data;
};

// Guards kept. It is held for the table access alone, not while a file is read, so two threads may
// parse the same file at once and the later insert stays.
std::mutex keptMutex;
QHash<QString, KeptRegistry> kept;

void forget(const QString &path)
{
    std::lock_guard<std::mutex> guard(keptMutex);
    kept.remove(path);
}

} // namespace

// The search is linear and the first match wins. The pointer leads into m_keys, so adding or
// removing keys can invalidate it; use it before the list changes.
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
    // Cleared first so that both early returns report a miss. Callers need it to tell a value that
    // is present but empty from one that is absent, as both return an empty string.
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

// An existing key keeps its spelling and its place in the file, even when path differs from it in
// letter case.
void RegistryData::ensureKey(const QString &path)
{
    if (!find(path))
        m_keys.append(Key{path, {}});
}

void RegistryData::setValue(const QString &path, const QString &name, const QString &value)
{
    // Makes sure that the find below cannot return null. The lookup has to come after it, since
    // appending a key may move the others.
    ensureKey(path);
    Key *k = find(path);
    for (auto &entry : k->values) {
        if (entry.first.compare(name, Qt::CaseInsensitive) == 0) {
            entry.second = value;
            return;
        }
    }
    k->values.append({name, value});
}

void RegistryData::removeTree(const QString &path)
{
    // The trailing backslash limits the match to real descendants: removing "CLSID\A" takes
    // "CLSID\A\B" with it but leaves "CLSID\AB".
    const QString below = path + u'\\';
    m_keys.removeIf([&](const Key &k) { return samePath(k.path, path) || k.path.startsWith(below, Qt::CaseInsensitive); });
}

QStringList RegistryData::subKeys(const QString &path) const
{
    const QString below = path + u'\\';
    QStringList out;
    for (const Key &k : m_keys) {
        // A key counts as direct when no backslash follows the prefix. Parents are not inferred:
        // if "A\B\C" is listed but "A\B" is not, the sub-keys of "A" are empty.
        if (k.path.startsWith(below, Qt::CaseInsensitive) && !k.path.mid(below.size()).contains(u'\\'))
            out << k.path;
    }
    return out;
}

bool RegistryData::parse(const QString &text, QString *error)
{
    // Collected apart and assigned to m_keys at the end, so a malformed text leaves the present
    // content untouched. The error pointer must not be null, as it is written without a test.
    QList<Key> keys;
    const QStringList lines = text.split(u'\n');
    for (int i = 0; i < lines.size(); ++i) {
        QString line = lines[i];
        if (line.endsWith(u'\r'))
            line.chop(1);
        // The trimmed copy serves to recognise blank, comment and key lines. Comment lines are not
        // stored, so they are gone from the file after the next update.
        const QString t = line.trimmed();
        if (t.isEmpty() || t.startsWith(u';'))
            continue;
        if (t.startsWith(u'[')) {
            if (!t.endsWith(u']') || t.size() < 3) {
                *error = u"line %1: a key line must be [path]"_s.arg(i + 1);
                return false;
            }
            // Trimming comes before unescaping; the other way round, escaped blanks at the ends of
            // a path would be lost.
            const QString path = unescaped(t.mid(1, t.size() - 2).trimmed());
            if (path.isEmpty()) {
                *error = u"line %1: a key line must name a path"_s.arg(i + 1);
                return false;
            }
            keys.append(Key{path, {}});
            continue;
        }
        // Taken from the untrimmed line so that blanks around a value survive. Splitting at the
        // first "=" lets the value contain more of them: "a=b=c" gives the name "a" and the value
        // "b=c".
        const qsizetype eq = line.indexOf(u'=');
        // Covers a line without "=" (indexOf gives -1), one that starts with it, and one with just
        // blanks before it.
        if (eq <= 0 || line.left(eq).trimmed().isEmpty()) {
            *error = u"line %1: expected name=value"_s.arg(i + 1);
            return false;
        }
        if (keys.isEmpty()) {
            *error = u"line %1: a value before the first key"_s.arg(i + 1);
            return false;
        }
        keys.last().values.append({unescaped(line.left(eq).trimmed()), unescaped(line.mid(eq + 1))});
    }
    m_keys = keys;
    return true;
}

// An empty path or name has no character to escape, so it would be written as "[]" or "=value",
// which parse refuses. Catching it here prevents a file that no later read or update would accept.
QString RegistryData::check() const
{
    for (const Key &k : m_keys) {
        if (k.path.isEmpty())
            return u"a key without a path"_s;
        for (const auto &[n, v] : k.values) {
            if (n.isEmpty())
                return u"a value without a name in the key %1"_s.arg(escaped(k.path, Part::Path));
        }
    }
    return {};
}

QString RegistryData::serialize() const
{
    QString out;
    for (const Key &k : m_keys) {
        out += u'[' + escaped(k.path, Part::Path) + u"]\n"_s;
        for (const auto &[n, v] : k.values)
            out += escaped(n, Part::Name) + u'=' + escaped(v, Part::Value) + u'\n';
        out += u'\n';
    }
    return out;
}

// A relative name in the environment is resolved against the current directory at the time of the
// call; an empty one counts as unset.
QString RegistryFile::defaultPath()
{
    const QString named = qEnvironmentVariable("ZK4_COM_REGISTRY");
    if (!named.isEmpty())
        return QFileInfo(named).absoluteFilePath();
    return DetermineProgramDir() + u"/com-registry.ini"_s;
}

RegistryFile::RegistryFile(QString path) : m_path(std::move(path)) {}

// Assigns *data for a missing file or after a complete parse; on failure the caller's content is
// left alone.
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
    const QByteArray bytes = file.readAll();
    // text that is not UTF-8 would be written back changed
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString text;
    int line = 1;
    // Splitting the bytes before decoding lets the error name a line. It cannot cut a character in
    // two, because a newline byte never occurs inside a UTF-8 sequence.
    for (const QByteArray &l : bytes.split('\n')) {
        text += utf8.decode(l);
        if (utf8.hasError()) {
            *error = u"the registry file %1 is malformed: line %2: the text is not UTF-8"_s.arg(m_path).arg(line);
            return REGDB_E_READREGDB;
        }
        text += u'\n';
        ++line;
    }
    // The loop adds a newline after the last piece as well; this takes it off again.
    text.chop(1);
    QString parseError;
    RegistryData parsed;
    if (!parsed.parse(text, &parseError)) {
        *error = u"the registry file %1 is malformed: %2"_s.arg(m_path, parseError);
        return REGDB_E_READREGDB;
    }
    *data = parsed;
    return S_OK;
}

HRESULT RegistryFile::readShared(std::shared_ptr<const RegistryData> *data, QString *error, bool fresh,
                                 bool *reused) const
{
    if (reused)
        *reused = false;
    // stamped before reading: a change while reading is seen next time
    const FileStamp stamp = FileStamp::of(m_path);
    if (!fresh) {
        std::lock_guard<std::mutex> guard(keptMutex);
        if (auto it = kept.constFind(m_path); it != kept.constEnd() && it->stamp == stamp) {
            *data = it->data;
            if (reused)
                *reused = true;
            return S_OK;
        }
    }
    auto parsed = std::make_shared<RegistryData>();
    if (HRESULT h = read(parsed.get(), error); FAILED(h)) {
        // Drops older content for the path, so that a file which has become unreadable is not
        // answered from memory later.
        forget(m_path);
        return h;
    }
    {
        std::lock_guard<std::mutex> guard(keptMutex);
        // Replaces any earlier entry. Callers that still hold the old content keep it alive
        // through their shared pointer and are not affected.
        kept.insert(m_path, KeptRegistry{stamp, parsed});
    }
    *data = std::move(parsed);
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
    // Both times are in milliseconds: a caller waits up to 10 seconds for another writer, and a
    // lock older than 30 seconds may be treated as left behind. The lock is released when this
    // object goes out of scope, on every return path.
    QLockFile lock(m_path + u".lock"_s);
    lock.setStaleLockTime(30000);
    if (!lock.tryLock(10000)) {
        *error = u"the registry file %1 cannot be locked for writing"_s.arg(m_path);
        return REGDB_E_WRITEREGDB;
    }
    RegistryData data;
    // Has to happen under the lock; content read earlier could miss another process's change and
    // overwrite it. A read failure is returned with its own code, before anything is written.
    if (HRESULT h = read(&data, error); FAILED(h))
        return h;
    change(data);
    if (const QString wrong = data.check(); !wrong.isEmpty()) {
        // it could not be read back: the file stays as it is
        *error = u"the registry file %1 cannot be written: %2"_s.arg(m_path, wrong);
        return REGDB_E_WRITEREGDB;
    }
    // Writes to a temporary file that commit renames over the target. If a step fails, the
    // temporary file is discarded and the old one remains.
    QSaveFile file(m_path);
    if (!file.open(QIODevice::WriteOnly) || file.write(data.serialize().toUtf8()) < 0 || !file.commit()) {
        *error = u"the registry file %1 cannot be written: %2"_s.arg(m_path, file.errorString());
        return REGDB_E_WRITEREGDB;
    }
    // Done explicitly rather than left to the stamp comparison, so the next shared read in this
    // process parses the file just written.
    forget(m_path);
    return S_OK;
}

} // namespace com
