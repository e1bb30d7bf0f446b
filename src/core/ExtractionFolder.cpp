/*
 * Makes a uniquely named scratch folder guarded by a lock file beside it, and clears away
 * abandoned ones. Lock and folder work as a pair: the constructor takes the lock before making the
 * folder, and the destructor and RemoveStale delete the folder before letting the lock go. A
 * folder whose lock can be had therefore has no living owner.
 */
#include "ExtractionFolder.h"

#include <QDir>
#include <QLockFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace {

QString lockPath(const QString &folder)
{
    return folder + u".lock"_s;
}

std::unique_ptr<QLockFile> lockFor(const QString &folder)
{
    auto lock = std::make_unique<QLockFile>(lockPath(folder));
    // a lock counts as stale only when its process has gone, never by age:
    // an import may take long
    lock->setStaleLockTime(0);
    return lock;
}

QString randomSuffix()
{
    // sizeof counts the closing NUL, hence the minus 1; the upper end of bounded() is exclusive.
    static const char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    QString suffix;
    for (int i = 0; i < 6; ++i)
        suffix += QLatin1Char(letters[QRandomGenerator::global()->bounded(int(sizeof letters) - 1)]);
    return suffix;
}

} // namespace

int ExtractionFolder::RemoveStale(const QString &parent, const QString &prefix)
{
    // Escaping makes the prefix match literally, and the anchors keep out longer names that merely
    // contain it.
    const QRegularExpression own(u"^"_s + QRegularExpression::escape(prefix) + u"[A-Za-z0-9]{6}$"_s);
    const QDir dir(parent);
    int removed = 0;
    for (const QString &name : dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden)) {
        if (!own.match(name).hasMatch())
            continue;
        const QString folder = dir.filePath(name);
        const auto lock = lockFor(folder);
        // A timeout of 0 means no waiting: a folder in use is passed over at once.
        if (!lock->tryLock(0))
            continue; // a running import holds it
        if (QDir(folder).removeRecursively())
            ++removed;
        lock->unlock();
    }
    return removed;
}

ExtractionFolder::ExtractionFolder(const QString &parent, const QString &prefix)
{
    RemoveStale(parent, prefix);
    const QDir dir(parent);
    // the lock comes first, so that no other import takes the new folder for a stale one
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QString folder = dir.filePath(prefix + randomSuffix());
        auto lock = lockFor(folder);
        if (!lock->tryLock(0)) {
            m_error = lock->error() == QLockFile::PermissionError ? u"the folder %1 cannot be written"_s.arg(parent)
                                                                  : u"no free folder name"_s;
            if (lock->error() == QLockFile::PermissionError)
                return;
            continue;
        }
        // The lock may have been free although a folder of that name is still there; such a name
        // is given up and another one drawn.
        if (QFileInfo::exists(folder) || !dir.mkdir(folder)) {
            m_error = u"the folder %1 cannot be made"_s.arg(folder);
            lock->unlock();
            continue;
        }
        m_path = folder;
        m_lock = std::move(lock);
        // Drops the message that a failed earlier attempt may have left.
        m_error.clear();
        return;
    }
}

ExtractionFolder::~ExtractionFolder()
{
    if (m_path.isEmpty())
        return;
    QDir(m_path).removeRecursively();
    m_lock->unlock();
}
