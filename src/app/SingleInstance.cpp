/*
 * Guards against a second instance with an flock on a per-user file. The constructor only settles
 * the path; acquire() takes the lock, and the descriptor in m_fd holds it until the destructor
 * closes it.
 */
#include "SingleInstance.h"

#include <QDir>
#include <QFile>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

QString SingleInstanceLock::lockFilePath(const QString &name)
{
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && QDir(runtime).exists())
        return QDir(runtime).filePath(name + u".lock"_s);
    return QDir(QDir::tempPath()).filePath(u"%1-%2.lock"_s.arg(name).arg(getuid()));
}

SingleInstanceLock::SingleInstanceLock(const QString &name)
    : m_path(lockFilePath(name))
{
}

SingleInstanceLock::~SingleInstanceLock()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

bool SingleInstanceLock::acquire()
{
    if (m_fd >= 0)
        return true;
    const QByteArray path = QFile::encodeName(m_path);
    const int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return false;
    // LOCK_NB fails at once instead of waiting. m_fd is set only after success, so a failed call
    // can be repeated.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return false;
    }
    m_fd = fd;
    return true;
}
