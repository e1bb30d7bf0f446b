/*
 * Collects UDP announcements of tracers into one text list during a fixed window. ListenForTracers
 * owns the socket and the deadline, and passes each datagram of acceptable length to
 * ExamineAnnouncement, which builds an entry with DeviceCode and FieldValue and appends it if it
 * is new and fits. Events run on the calling thread, inside the call, so a slow sink uses up
 * window time. No list is kept from one call to the next.
 */
#include "TracerDiscovery.h"

#include <QList>

#include <algorithm>
#include <cerrno>
#include <chrono>

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace TracerDiscovery {

namespace {

// An empty sink is allowed; calling an empty std::function would throw.
void fire(const EventSink &events, int code, const char *text)
{
    if (events)
        events(code, QByteArray(text));
}

long long nowMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

bool isListed(const QByteArray &list, const QByteArray &entry)
{
    if (list.isEmpty())
        return false;
    const QList<QByteArray> entries = list.split(';');
    return std::find(entries.begin(), entries.end(), entry) != entries.end();
}

} // namespace

// E-TESS must be tested before TESS, since every text with the first also contains the second.
QByteArray DeviceCode(const QByteArray &datagram)
{
    if (datagram.contains("E-TESS"))
        return "36";
    if (datagram.contains("TESS"))
        return "37";
    if (datagram.contains("BLUE"))
        return "38";
    return "00";
}

QByteArray FieldValue(const QByteArray &datagram, const QByteArray &field, bool *found)
{
    const qsizetype at = datagram.indexOf(field);
    *found = at >= 0;
    if (at < 0)
        return QByteArray();
    const qsizetype start = at + field.size();
    qsizetype end = start;
    // A NUL ends the value as well: the list is handed to the host as text.
    while (end < datagram.size()) {
        const char c = datagram[end];
        if (c == '\r' || c == '\n' || c == '\x1e' || c == '\x1d' || c == '\0')
            break;
        ++end;
    }
    return datagram.mid(start, end - start);
}

void ExamineAnnouncement(const QByteArray &datagram, QByteArray &list, const EventSink &events)
{
    if (!datagram.contains("DEV=TRC"))
        return;
    // The colons stay even when a value is missing, as in "36::4000". The events for missing
    // fields fire before the duplicate check, so a repeated datagram fires them again.
    QByteArray entry = DeviceCode(datagram) + ':';
    bool found = false;
    entry += FieldValue(datagram, "IP=", &found);
    if (!found)
        fire(events, -211, "Error 211");
    entry += ':';
    entry += FieldValue(datagram, "PORT=", &found);
    if (!found)
        fire(events, -211, "Error 211");

    if (entry.size() > MaxText || isListed(list, entry))
        return;
    // The separator counts only when the list already has an entry: a list of 1000 bytes takes an
    // entry of 23 bytes but not of 24. A shorter entry may still fit later.
    const qsizetype grown = list.size() + (list.isEmpty() ? 0 : 1) + entry.size();
    if (grown > MaxText)
        return;
    if (!list.isEmpty())
        list += ';';
    list += entry;
}

QByteArray ListenForTracers(const EventSink &events, std::uint16_t port, int windowMs)
{
    fire(events, 200, "GetIPAddress started.");
    QByteArray list;

    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, IPPROTO_UDP);
    if (fd < 0) {
        fire(events, -203, "WSASocket failed");
        return "err 203";
    }
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(port);
    addr.sin_addr.s_addr = htonl(INADDR_ANY);
    // no SO_REUSEADDR: a port another program holds must fail here
    if (::bind(fd, reinterpret_cast<const sockaddr *>(&addr), sizeof addr) != 0) {
        ::close(fd);
        fire(events, -204, "bind failed");
        return "err 204";
    }

    // The deadline is fixed once, so steady traffic cannot prolong the window; a negative windowMs
    // counts as 0.
    const long long end = nowMs() + std::max(windowMs, 0);
    // One byte more than a datagram may have, so that a longer one shows.
    char buffer[MaxDatagram + 1];
    for (;;) {
        // Worked out afresh on each pass, so a wait cut short by a signal or a datagram resumes
        // with only the time that remains.
        const long long left = end - nowMs();
        if (left <= 0)
            break;
        pollfd p{fd, POLLIN, 0};
        const int n = ::poll(&p, 1, int(left));
        if (n < 0) {
            if (errno != EINTR)
                fire(events, -206, "WSAWaitForMultipleEvents failed");
            continue;
        }
        if (n == 0)
            continue;
        // Take what is queued, but never past the window's end.
        while (nowMs() < end) {
            // MSG_TRUNC makes recv return the datagram's full length even when the buffer held
            // less, so the length check must come before the bytes are used. The socket is
            // non-blocking, so an empty queue ends this loop with EAGAIN and control goes back to
            // poll.
            const ssize_t got = ::recv(fd, buffer, sizeof buffer, MSG_TRUNC);
            if (got < 0) {
                if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) {
                    ::close(fd);
                    // A receive error gives up the entries collected so far; the caller gets only
                    // the error text.
                    fire(events, -205, "WSARecvFrom failed");
                    return "err 205";
                }
                break;
            }
            // A datagram above the limit is not an announcement.
            if (got > MaxDatagram)
                continue;
            ExamineAnnouncement(QByteArray(buffer, got), list, events);
        }
    }

    fire(events, 202, "Finished receiving");
    ::close(fd);
    return list;
}

} // namespace TracerDiscovery
