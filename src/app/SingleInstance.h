#pragma once

#include <QString>

// The marker that makes the program a single instance per user session, in
// place of a named mutex: a file named after the mutex in the user's runtime
// folder (XDG_RUNTIME_DIR, else the temporary folder with the user id in the
// name), locked with flock for the life of the process. The system frees
// the lock when the process ends, however it ends.
class SingleInstanceLock
{
public:
    explicit SingleInstanceLock(const QString &name = QStringLiteral("ZK4 Connect"));
    ~SingleInstanceLock();
    SingleInstanceLock(const SingleInstanceLock &) = delete;
    SingleInstanceLock &operator=(const SingleInstanceLock &) = delete;

    // Takes the lock without waiting. False when another process (or
    // another lock object) holds it, or when the file cannot be made.
    bool acquire();
    bool held() const { return m_fd >= 0; }

    QString path() const { return m_path; }
    // The lock file for a name in the current session.
    static QString lockFilePath(const QString &name);

private:
    QString m_path;
    int m_fd = -1;
};
