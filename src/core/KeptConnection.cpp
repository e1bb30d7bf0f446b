/*
 * Holds at most one open connection between uses: keep() stores it with the identity of its SQLite
 * file, and take() hands it on when target, state and identity still fit. The caller then owns it.
 * A connection that does not fit is destroyed, so the caller has to open its own.
 */
#include "KeptConnection.h"

#include <QFile>

#include <sys/stat.h>

#include <utility>

namespace {

bool fileIdentity(const QString &fileName, dev_t *device, ino_t *inode)
{
    // Device and inode tell a replaced file from the opened one even under the same name.
    struct stat info;
    if (::stat(QFile::encodeName(fileName).constData(), &info) != 0)
        return false;
    *device = info.st_dev;
    *inode = info.st_ino;
    return true;
}

bool sameTarget(const DbSettings &a, const DbSettings &b)
{
    if (a.engine != b.engine || a.textTag != b.textTag || a.connectOptions != b.connectOptions)
        return false;
    if (a.engine == DbEngine::SQLite)
        return a.fileName == b.fileName;
    return a.hostName == b.hostName && a.userName == b.userName && a.password == b.password
        && a.databaseName == b.databaseName;
}

} // namespace

bool KeptConnection::keep(std::unique_ptr<DbConnection> connection)
{
    drop();
    const DbSettings &settings = connection->settings();
    if (settings.engine == DbEngine::SQLite && !fileIdentity(settings.fileName, &m_device, &m_inode))
        return false;
    m_connection = std::move(connection);
    return true;
}

std::unique_ptr<DbConnection> KeptConnection::take(const DbSettings &wanted)
{
    // Emptying the member first means that each refusal below also destroys the connection.
    std::unique_ptr<DbConnection> kept = std::exchange(m_connection, nullptr);
    if (!kept || !kept->isOpen() || kept->inTransaction() || !sameTarget(kept->settings(), wanted))
        return nullptr;
    if (wanted.engine == DbEngine::SQLite) {
        dev_t device = 0;
        ino_t inode = 0;
        if (!fileIdentity(wanted.fileName, &device, &inode) || device != m_device || inode != m_inode)
            return nullptr;
    }
    return kept;
}

void KeptConnection::drop()
{
    m_connection.reset();
}
