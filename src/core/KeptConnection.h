#pragma once

#include "DbConnection.h"

#include <memory>

#include <sys/types.h>

// An open connection kept for whoever opens the same database next, so that
// SQLite need not read the file's schema again. It is taken only where the
// settings go: the same file, not replaced since it was opened, or the same
// server database and user.
class KeptConnection
{
public:
    // Keeps the open connection; false (and nothing kept) when its SQLite
    // file can no longer be found.
    bool keep(std::unique_ptr<DbConnection> connection);
    // The kept connection when it fits the settings and is open outside a
    // transaction; it is given up either way.
    std::unique_ptr<DbConnection> take(const DbSettings &wanted);
    const DbConnection *get() const { return m_connection.get(); }
    void drop();

private:
    std::unique_ptr<DbConnection> m_connection;
    dev_t m_device = 0;
    ino_t m_inode = 0;
};
