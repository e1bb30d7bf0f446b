/*
 * Builds time-stamped text and appends it to log files with plain POSIX calls. WriteLogLine puts
 * the computer name and module tag before the message and hands it to AppendTimestampedLine. That
 * function opens, locks, writes and closes the file within one call, so neither descriptor nor
 * lock outlives a line.
 */
#include "Log.h"

#include "Clock.h"
#include "Cp1252.h"
#include "Helpers.h"
#include "IoError.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

QString LogTimestamp(const QDateTime &when)
{
    return when.toString(u"dd.MM.yyyy hh:mm:ss.zzz"_s);
}

void AppendTimestampedLine(const QString &path, const QString &text)
{
    if (path.isEmpty())
        return;
    const QByteArray native = QFile::encodeName(path);
    const int fd = ::open(native.constData(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0)
        return;
    // LOCK_NB makes a busy file cost a line instead of holding up the caller. The lock is advisory
    // and ends with close().
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return;
    }
    QByteArray line = Cp1252::encode(LogTimestamp(Clock::now()) + u' ' + text);
    line.append("\r\n");
    const char *data = line.constData();
    qsizetype left = line.size();
    // write() may take just part of the line; the loop goes on with the rest.
    while (left > 0) {
        const ssize_t written = ::write(fd, data, size_t(left));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0) {
            // Read before close(), which may overwrite errno.
            const QString reason = QString::fromLocal8Bit(std::strerror(errno));
            ::close(fd);
            throw IoError(u"Cannot write %1: %2"_s.arg(path, reason));
        }
        data += written;
        left -= written;
    }
    ::close(fd);
}

void WriteLogLine(const QString &path, const QString &message, bool enabled, const QString &moduleTag)
{
    if (!enabled)
        return;
    AppendTimestampedLine(path, u"("_s + GetEnvVar(u"COMPUTERNAME"_s) + u") ["_s + moduleTag + u"] "_s + message);
}

QString TimestampedMemoText(const QString &text)
{
    return LogTimestamp(Clock::now()) + u' ' + text;
}
