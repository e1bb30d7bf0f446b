/*
 * Gives the tracer drivers one blocking read and write interface over a serial line, a TCP
 * connection or a USB port, chosen once in the constructor from the port number. Serial and TCP
 * transfers wait in waitFor, which polls the descriptor together with an eventfd, so that Cancel
 * can interrupt them from another thread. USB transfers are handed to m_usbPort, which watches the
 * cancel flag itself. Failures are thrown with a code, the place and the kind of step.
 */
#include "QVBsio.h"

#include "SerialLine.h"
#include "TracerTiming.h"
#include "UsbBulkPort.h"
#include "UsbLibraryPort.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Serial errors name the port, network errors the step.
constexpr int WhereClient = 99;
// Also the place reported when the wait for a TCP read fails or is cancelled, on client
// connections too.
constexpr int WhereServer = 98;
constexpr int WhereReceive = 97;

// A wait without a deadline still wakes this often to look at the cancel flag.
constexpr int SliceMs = 100;

// The steady clock keeps deadlines right when the system time is changed.
long long nowMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// Zero or less gives -1, which waitFor takes as no deadline, not as an immediate timeout.
long long deadlineAfter(int ms)
{
    return ms > 0 ? nowMs() + ms : -1;
}

void closeFd(int &fd)
{
    if (fd >= 0) {
        ::close(fd);
        // Marks the descriptor as gone, so a second call cannot close a number the system has
        // since given to something else.
        fd = -1;
    }
}

QByteArray number(long long value)
{
    return QByteArray::number(value);
}

} // namespace

// Takes the address in host byte order, highest byte first; openServer converts the peer's with
// ntohl.
QByteArray QVBsio::DottedAddress(std::uint32_t address)
{
    return number((address >> 24) & 0xFF) + '.' + number((address >> 16) & 0xFF) + '.' + number((address >> 8) & 0xFF)
        + '.' + number(address & 0xFF);
}

QVBsio::QVBsio(int port, int rate, int charLength, std::uint8_t parity, std::uint8_t stopLength,
    std::uint8_t flowCtrl, std::uint32_t ipAddress, std::uint32_t ipPort, int tracerType, int debugLevel,
    const TracerSettings &settings)
    : m_settings(settings)
    , m_debugLevel(debugLevel)
    , m_port(port)
{
    // At debug level 0 the log is never opened, and the later log calls do nothing.
    if (m_debugLevel > 0) {
        m_log.open(m_settings.dataFolder());
        logLine("QVBsio open\r\n");
    }

    // A failure is not reported here: the serial and TCP opens check m_wakeFd first, and USB works
    // without it.
    m_wakeFd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);

    // Port 99 has two roles: with an address it connects as a client, with address 0 it falls
    // through to the server branch. m_tcpMode is set before the open because closeAll uses it to
    // skip the serial steps.
    if (port == 99 && ipAddress != 0) {
        logLine("open TCPIP ACT\r\n");
        logLine("IP : " + number(std::int32_t(ipAddress)) + "\r\n");
        m_tcpMode = true;
        openClient(ipAddress, ipPort);
        return;
    }
    if (port == 93 || port == 95) {
        openUsb(tracerType);
        return;
    }
    if (port == 98 || port == 99) {
        logLine("open TCPIP PAS\r\n");
        m_tcpMode = true;
        openServer(ipPort);
        return;
    }
    // The USB and TCP numbers are handled by now, so the rest of 1 to 99 is serial. Port 120 fails
    // with code -220.
    if (port < 1 || port > 99)
        fail("ERROR:illegal port\r\n", -100 - port, port, 1);
    openSerial(rate, charLength, parity, stopLength, flowCtrl);
}

QVBsio::~QVBsio()
{
    if (m_log.isOpen())
        m_log.writeAndClose("\r\nClose QVBSio");
    closeAll();
}

void QVBsio::logLine(const QByteArray &line)
{
    m_log.write(line);
}

// Releases everything before throwing, because a constructor that throws never gets its destructor
// call. An empty line is not logged.
void QVBsio::fail(const QByteArray &line, int code, int where, int kind)
{
    if (!line.isEmpty())
        logLine(line);
    m_log.close();
    closeAll();
    throw QVBsioError{code, where, kind};
}

void QVBsio::closeAll()
{
    if (m_fd >= 0 && !m_tcpMode) {
        // Let the last bytes (often the acknowledgement of an answer) leave
        // before the line goes; a line held up by flow control is given up
        // after a second.
        const long long deadline = nowMs() + 1000;
        int pending = 0;
        // TIOCOUTQ tells how many bytes still wait to be sent; the loop also ends when the driver
        // cannot answer that.
        while (::ioctl(m_fd, TIOCOUTQ, &pending) == 0 && pending > 0 && nowMs() < deadline)
            ::usleep(2000);
        int bits = TIOCM_DTR;
        ::ioctl(m_fd, TIOCMBIC, &bits);
        // input only: on a pty an output purge throws away what the far end
        // has not read yet
        ::tcflush(m_fd, TCIFLUSH);
    }
    closeFd(m_fd);
    closeFd(m_wakeFd);
    // The port was given the address of m_cancelled, so it has to be gone before this object is.
    if (m_usbPort) {
        m_usbPort->Shutdown();
        m_usbPort.reset();
    }
}

void QVBsio::openUsb(int tracerType)
{
    m_usbMode = true;
    if (m_port == 93) {
        auto usb = std::make_unique<OMAGT3USB>(m_settings);
        if (!usb->openSucceeded()) {
            const QByteArray text = usb->lastError();
            usb.reset();
            closeAll();
            throw TracerText{text};
        }
        m_usbPort = std::move(usb);
        // USB transfers do not pass through waitFor and cannot be woken by the eventfd, so the
        // port gets the flag itself.
        m_usbPort->setCancelFlag(&m_cancelled);
        return;
    }
    // Makes the log show the plain bytes instead of the XORed ones on the wire.
    if (tracerType == 46)
        m_logMask = 0x48;
    std::uint16_t vendor = 0;
    std::uint16_t product = 0;
    QByteArray path;
    if (ParseUsbId(m_settings.usbDevice95(), &vendor, &product))
        path = UsbBackend::current().find(vendor, product);
    // An id that cannot be parsed and a device that is not found end here alike, with the same
    // text.
    if (path.isEmpty()) {
        closeAll();
        throw TracerText{"Can't create usb driver5"};
    }
    auto usb = std::make_unique<OMAGT5USB>(m_settings, path, tracerType == 46, m_debugLevel > 0);
    if (!usb->openSucceeded()) {
        const QByteArray text = usb->lastError();
        usb.reset();
        logLine("ERROR:" + text + "\r\n");
        m_log.close();
        closeAll();
        throw TracerText{text};
    }
    m_usbPort = std::move(usb);
    m_usbPort->setCancelFlag(&m_cancelled);
}

int QVBsio::writeUsb(const unsigned char *bytes, int count)
{
    // UsbWrite takes a 16-bit count; without this check 65537 would be sent as 1.
    if (count > 0xFFFF)
        throw QVBsioError{-EINVAL, m_port, 6};
    return m_usbPort->UsbWrite(bytes, std::uint16_t(count));
}

int QVBsio::readUsb(unsigned char *buffer, int count)
{
    const int n = m_usbPort->UsbRead(buffer, std::uint16_t(count));
    // The byte count does not tell why a read ended, so both causes are checked afterwards; either
    // one drops the bytes just read.
    if (m_usbPort->deviceGone())
        throw QVBsioError{-ENODEV, m_port, 7};
    if (m_cancelled)
        throw QVBsioError{-ECANCELED, m_port, 7};
    return n;
}

void QVBsio::openSerial(int rate, int charLength, std::uint8_t parity, std::uint8_t stopLength, std::uint8_t flowCtrl)
{
    if (m_wakeFd < 0)
        fail("ERROR: cant create ovEvent\r\n", -110, m_port, 1);
    const QByteArray device = QFile::encodeName(m_settings.comDevice(m_port));
    // O_NONBLOCK keeps the open from waiting for a carrier and leaves the waiting to poll;
    // O_NOCTTY keeps the line from becoming the controlling terminal.
    m_fd = ::open(device.constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (m_fd < 0)
        fail("ERROR:Invalid handle\r\n", -110, m_port, 1);
    // no second opener while the session runs (a process with root rights
    // is not stopped by it)
    ::ioctl(m_fd, TIOCEXCL);

    termios current{};
    if (::tcgetattr(m_fd, &current) != 0)
        fail(QByteArray(), -errno, m_port, 2);

    const SerialLineSetup setup = ComputeSerialLine(current, rate, charLength, parity, stopLength, flowCtrl);
    if (setup.error)
        fail("ERROR:" + number(setup.error) + "\r\n", -setup.error, m_port, 3);
    if (::tcsetattr(m_fd, TCSANOW, &setup.settings) != 0) {
        // Saved at once, since building the log text may change errno.
        const int e = errno;
        fail("ERROR:" + number(e) + "\r\n", -e, m_port, 3);
    }
    m_line = setup.settings;
    // Drops what was queued before the new settings applied, so the first read does not start with
    // old bytes.
    if (::tcflush(m_fd, TCIOFLUSH) != 0)
        fail(QByteArray(), -114, m_port, 3);
    // No gap limit and ten seconds in total, until the driver sets its own.
    SetTimeouts(0, 100);

    if (setup.dtrHandshakeWanted)
        logLine("DSR/DTR handshake not available: DTR raised\r\n");
    // A pty refuses the modem lines (ENOTTY); the open goes on without them.
    for (int bit : {TIOCM_DTR, TIOCM_RTS}) {
        if (::ioctl(m_fd, TIOCMBIS, &bit) != 0)
            logLine(QByteArray(bit == TIOCM_DTR ? "DTR" : "RTS") + " not raised: " + number(errno) + "\r\n");
    }
}

void QVBsio::openClient(std::uint32_t ipAddress, std::uint32_t ipPort)
{
    if (m_wakeFd < 0)
        fail("Could not open a socket\r\n", -errno, WhereClient, 1);
    m_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, IPPROTO_TCP);
    if (m_fd < 0)
        fail("Could not open a socket\r\n", -errno, WhereClient, 1);
    // The cast to 16 bits below would turn 65536 into port 0.
    if (ipPort > 65535)
        fail("Could not connect\r\n", -EINVAL, WhereClient, 1);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(std::uint16_t(ipPort));
    addr.sin_addr.s_addr = htonl(ipAddress);
    m_peer = DottedAddress(ipAddress);
    // On a non-blocking socket EINPROGRESS is the normal start of a connection; the socket becomes
    // writable when the attempt has ended.
    if (::connect(m_fd, reinterpret_cast<const sockaddr *>(&addr), sizeof addr) != 0) {
        if (errno != EINPROGRESS)
            fail("Could not connect\r\n", -errno, WhereClient, 1);
        const long long deadline = deadlineAfter(TracerTiming::scaled(m_totalTenths * 100));
        if (waitFor(m_fd, POLLOUT, deadline, WhereClient, 1) == Wait::Timeout)
            fail("Could not connect\r\n", -ETIMEDOUT, WhereClient, 1);
        // A failed attempt makes the socket writable too, so only SO_ERROR tells whether the
        // connection stands.
        int error = 0;
        socklen_t len = sizeof error;
        if (::getsockopt(m_fd, SOL_SOCKET, SO_ERROR, &error, &len) != 0)
            error = errno;
        if (error != 0)
            fail("Could not connect\r\n", -error, WhereClient, 1);
    }
}

void QVBsio::openServer(std::uint32_t ipPort)
{
    logLine("Port : " + number(std::int32_t(ipPort)) + "\r\n");
    if (m_wakeFd < 0)
        fail("Could not create event\r\n", -errno, WhereServer, 1);
    if (ipPort > 65535)
        fail("Could not get addrinfo\r\n", -EINVAL, WhereServer, 1);
    int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, IPPROTO_TCP);
    if (listener < 0)
        fail("Could not create a socket\r\n", -errno, WhereServer, 1);
    // The listener is a local descriptor that closeAll does not know, so it is closed here before
    // fail throws.
    auto failListening = [&](const QByteArray &line, int code) {
        closeFd(listener);
        fail(line, code, WhereServer, 1);
    };
    const int yes = 1;
    ::setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(std::uint16_t(ipPort));
    addr.sin_addr.s_addr = htonl(INADDR_ANY);
    if (::bind(listener, reinterpret_cast<const sockaddr *>(&addr), sizeof addr) != 0)
        failListening("Could not bind\r\n", -errno);
    if (::listen(listener, SOMAXCONN) != 0)
        failListening("Could not listen\r\n", -errno);

    const int passes = TracerTiming::serverPasses();
    bool requested = false;
    for (int pass = 0; pass < passes && !requested; ++pass) {
        pollfd p{listener, POLLIN, 0};
        const int n = ::poll(&p, 1, TracerTiming::scaled(TracerTiming::serverPassWaitMs()));
        if (n > 0) {
            requested = true;
            break;
        }
        if (n < 0 && errno != EINTR)
            failListening(QByteArray(), -errno);
        // The wish to stop is asked for here because the caller has no object to call Cancel on
        // until the constructor returns. A stop ends the construction without a throw and without
        // a connection.
        if (TracerStopWanted()) {
            closeFd(listener);
            logLine("CANCELED\r\n");
            return;
        }
        TracerTiming::sleepMs(TracerTiming::ServerPassPauseMs);
    }
    if (!requested)
        failListening("Timeout\r\n", -4243);

    logLine("Connection requested...\r\n");
    sockaddr_in peer{};
    socklen_t len = sizeof peer;
    // The flags are given explicitly because on Linux an accepted socket does not inherit them
    // from the listener.
    m_fd = ::accept4(listener, reinterpret_cast<sockaddr *>(&peer), &len, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (m_fd < 0)
        failListening("Could not accept\r\n", -errno);
    // One connection is served for each object, so further ones are no longer accepted.
    closeFd(listener);
    m_peer = DottedAddress(ntohl(peer.sin_addr.s_addr));
    logLine("ClinetIP:" + m_peer + "\r\n");
}

QVBsio::Wait QVBsio::waitFor(int fd, short events, long long deadline, int where, int kind)
{
    for (;;) {
        if (m_cancelled)
            throw QVBsioError{-ECANCELED, where, kind};
        int slice = SliceMs;
        if (deadline >= 0) {
            const long long left = deadline - nowMs();
            if (left <= 0)
                return Wait::Timeout;
            // With 250 ms left the waits are about 100, 100 and 50 ms, with the cancel flag
            // checked between them.
            slice = int(std::min<long long>(left, SliceMs));
        }
        pollfd p[2] = {{fd, events, 0}, {m_wakeFd, POLLIN, 0}};
        const int n = ::poll(p, 2, slice);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            throw QVBsioError{-errno, where, kind};
        }
        // Tested before the descriptor, so a cancel wins over data that is ready. The eventfd is
        // not read here and stays signalled, so later waits throw as well.
        if (p[1].revents || m_cancelled)
            throw QVBsioError{-ECANCELED, where, kind};
        // An error or a hang-up counts as ready too; the read or write that follows then reports
        // it.
        if (p[0].revents)
            return Wait::Ready;
    }
}

bool QVBsio::SetTimeouts(int intervalMs, int totalTenths)
{
    // Negative values become 0, which means no limit.
    m_intervalMs = std::max(intervalMs, 0);
    m_totalTenths = std::max(totalTenths, 0);
    return true;
}

int QVBsio::Write(const void *bytes, int count)
{
    if ((m_fd < 0 && !m_usbPort) || count < 0)
        return -1;
    const auto *p = static_cast<const unsigned char *>(bytes);
    // Logged before sending, so the log also holds bytes whose sending failed.
    m_log.write(p, count, m_logMask);
    if (m_usbPort) {
        if (m_cancelled)
            throw QVBsioError{-ECANCELED, m_port, 6};
        return writeUsb(p, count);
    }
    const int where = m_tcpMode ? WhereClient : m_port;
    // Allows one second for each byte, for the write as a whole: 20 bytes get 20 seconds before
    // scaling, and an empty write one.
    const long long deadline = deadlineAfter(TracerTiming::scaled(std::max(count, 1) * 1000));
    int sent = 0;
    while (sent < count) {
        if (m_cancelled)
            throw QVBsioError{-ECANCELED, where, 6};
        // MSG_NOSIGNAL turns a closed connection into an EPIPE error instead of a SIGPIPE that
        // would end the process.
        const ssize_t n = m_tcpMode ? ::send(m_fd, p + sent, size_t(count - sent), MSG_NOSIGNAL)
                                    : ::write(m_fd, p + sent, size_t(count - sent));
        if (n > 0) {
            sent += int(n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) {
            const int e = errno;
            // Drops the unsent bytes, so that closeAll does not wait for them; errno was saved
            // first because the flush may change it.
            if (!m_tcpMode)
                ::tcflush(m_fd, TCOFLUSH);
            throw QVBsioError{-e, where, 6};
        }
        if (waitFor(m_fd, POLLOUT, deadline, where, 6) == Wait::Timeout)
            throw QVBsioError{-ETIMEDOUT, where, 6};
    }
    return 1;
}

int QVBsio::WriteString(const char *text)
{
    return Write(text, int(std::strlen(text)));
}

// Gives -1 both for a timeout and for a missing port, and leaves the target unchanged then.
int QVBsio::ReadByte(unsigned char *byte)
{
    unsigned char b = 0;
    if (Read(&b, 1) != 1)
        return -1;
    *byte = b;
    return 1;
}

// May deliver fewer bytes than asked: a serial read collects until its time is up, a TCP read
// returns with the first bytes that arrive. A timeout with nothing read gives 0.
int QVBsio::Read(void *buffer, int count)
{
    if (m_fd < 0 && !m_usbPort)
        return -1;
    if (count < 0 || count > MaxReadCount)
        throw QVBsioError{-EINVAL, m_tcpMode ? WhereClient : m_port, 7};
    if (count == 0)
        return 0;
    auto *p = static_cast<unsigned char *>(buffer);
    if (m_usbPort && m_cancelled)
        throw QVBsioError{-ECANCELED, m_port, 7};
    const int n = m_usbPort ? readUsb(p, count) : m_tcpMode ? readTcp(p, count) : readSerial(p, count);
    m_log.write(p, n, m_logMask);
    return n;
}

int QVBsio::readSerial(unsigned char *buffer, int count)
{
    const long long total = deadlineAfter(TracerTiming::scaled(m_totalTenths * 100));
    const int gap = TracerTiming::scaled(m_intervalMs);
    int got = 0;
    long long lastByte = 0;
    auto failRead = [&](int e) {
        // Closes the log as well, so nothing after a failed serial read is logged.
        m_log.writeAndClose("ERROR: rec string\r\n");
        ::tcflush(m_fd, TCIFLUSH);
        throw QVBsioError{-e, m_port, 7};
    };
    while (got < count) {
        // The total limit covers the whole read; once a byte has come, the gap limit can end it
        // sooner. With a total of 1000 ms, a gap of 50 ms and the last byte at 200 ms, the wait
        // ends at 250 ms.
        long long deadline = total;
        if (got > 0 && gap > 0)
            deadline = deadline < 0 ? lastByte + gap : std::min(deadline, lastByte + gap);
        if (waitFor(m_fd, POLLIN, deadline, m_port, 7) == Wait::Timeout)
            break;
        const ssize_t n = ::read(m_fd, buffer + got, size_t(count - got));
        if (n > 0) {
            got += int(n);
            lastByte = nowMs();
        } else if (n == 0) {
            failRead(EIO); // the far end is gone
        } else if (errno != EAGAIN && errno != EINTR) {
            failRead(errno);
        }
    }
    return got;
}

int QVBsio::readTcp(unsigned char *buffer, int count)
{
    const long long deadline = deadlineAfter(TracerTiming::scaled(m_totalTenths * 100));
    for (;;) {
        if (waitFor(m_fd, POLLIN, deadline, WhereServer, 7) == Wait::Timeout)
            return 0;
        const ssize_t n = ::recv(m_fd, buffer, size_t(count), 0);
        if (n > 0)
            return int(n);
        if (n == 0)
            throw QVBsioError{-ECONNRESET, WhereReceive, 7}; // the peer closed the connection
        // The remaining codes mean there was nothing to read after all, so the loop waits again
        // under the same deadline.
        if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)
            throw QVBsioError{-errno, WhereReceive, 7};
    }
}

void QVBsio::Purge()
{
    // tcflush works on terminal lines only, so on TCP and USB this does nothing.
    if (m_fd >= 0 && !m_tcpMode && !m_usbMode)
        ::tcflush(m_fd, TCIFLUSH);
}

void QVBsio::Cancel()
{
    m_log.writeAndClose("\r\nCancel IO");
    // Set before the eventfd is written, so a thread woken by it finds the flag set. The
    // descriptors stay open, because another thread may still be using them; closeAll releases
    // them later.
    m_cancelled = true;
    if (m_wakeFd >= 0) {
        const std::uint64_t one = 1;
        [[maybe_unused]] const ssize_t n = ::write(m_wakeFd, &one, sizeof one);
    }
}
