/*
 * Plays the kernel's usbdevfs side of one USB device inside a umockdev test bed. The constructor
 * describes the device to the bed and attaches a handler, through which the host's ioctls reach
 * State::handle(). Bulk-out URBs are recorded and completed at once; bulk-in URBs wait in
 * pendingIn until serve() pairs them with what send() and its relatives queued in toHost. Either
 * way a finished URB lies in done until the host reaps it. One mutex guards these queues, and
 * changed wakes whoever waits for them. A relay thread can tie the device to a file descriptor
 * instead of a test's own calls.
 */
#include "EmulatedUsbDevice.h"

#include <umockdev.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>

#include <linux/usbdevice_fs.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// One test bed per process: umockdev points the preload at it through the
// environment, so every device of the process lives in the same one.
struct Testbed
{
    std::mutex mutex;
    UMockdevTestbed *bed = nullptr;
    int users = 0;
};

Testbed &testbed()
{
    static Testbed t;
    return t;
}

UMockdevTestbed *acquireTestbed()
{
    Testbed &t = testbed();
    std::lock_guard lock(t.mutex);
    // The first device makes the bed and the last one to go drops it, so a device created after
    // that starts with a new, empty bed.
    if (!t.bed)
        t.bed = umockdev_testbed_new();
    ++t.users;
    return t.bed;
}

void releaseTestbed()
{
    Testbed &t = testbed();
    std::lock_guard lock(t.mutex);
    if (--t.users == 0) {
        g_object_unref(t.bed);
        t.bed = nullptr;
    }
}

QByteArray descriptors(const EmulatedUsbDevice::Options &o)
{
    const auto lo = [](int v) { return char(v & 0xFF); };
    const auto hi = [](int v) { return char((v >> 8) & 0xFF); };
    const char endpointType = o.bulkPair ? 2 : 3;
    const char interval = o.bulkPair ? 0 : 1;
    // The lengths are given because the pieces hold zero bytes, at which a plain C string would
    // end. Two-byte values go low byte first, as USB has them: a packet size of 512 becomes 00 02.
    QByteArray d;
    // device: USB 2.0, class per interface, 64-byte control pipe, one configuration
    d += QByteArray("\x12\x01\x00\x02\x00\x00\x00\x40", 8);
    d += lo(o.vendor);
    d += hi(o.vendor);
    d += lo(o.product);
    d += hi(o.product);
    d += QByteArray("\x00\x01\x00\x00\x00\x01", 6);
    // configuration 1 with interface 0 and its two endpoints (32 bytes in all)
    d += QByteArray("\x09\x02\x20\x00\x01\x01\x00\x80\x32", 9);
    d += QByteArray("\x09\x04\x00\x00\x02\xff\x00\x00\x00", 9);
    // The 32 bytes are 9 + 9 + 2 * 7, so another endpoint here also needs a new total and endpoint
    // count above. Bit 0x80 of the address marks the direction to the host.
    for (const char address : {char(0x81), char(0x02)}) {
        d += QByteArray("\x07\x05", 2);
        d += address;
        d += endpointType;
        d += lo(o.packetSize);
        d += hi(o.packetSize);
        d += interval;
    }
    return d;
}

// What the device sends next on its bulk-in endpoint.
struct Item
{
    enum Kind { Data, ZeroLength, Stall } kind = Data;
    QByteArray bytes;
};

// A reaped URB and what it gets: length and status as the kernel sets them.
struct Completion
{
    // Holds the reference taken when the URB was submitted. It passes from pendingIn to done and
    // is released by the reap, or by the destructor if the host never reaps.
    UMockdevIoctlData *urb = nullptr;
    QByteArray bytes;
    int status = 0;
};

} // namespace

struct EmulatedUsbDevice::State
{
    Options options;
    QString error;
    QByteArray sysPath;
    QByteArray devNode;
    UMockdevTestbed *bed = nullptr;
    UMockdevIoctlBase *handler = nullptr;

    mutable std::mutex mutex;
    mutable std::condition_variable changed;
    std::deque<Item> toHost;
    std::deque<UMockdevIoctlData *> pendingIn;
    std::deque<Completion> done;
    QList<QByteArray> outTransfers;
    int inDiscarded = 0;
    int claimed = 0;
    bool unplugged = false;

    int relayFd = -1;
    std::thread relayThread;

    // Hands queued bytes to pending bulk-in URBs (mutex held).
    void serve()
    {
        // Each round finishes exactly one URB, in the order submitted. An item may serve several
        // URBs, but a URB never takes bytes from two items.
        while (!pendingIn.empty() && !toHost.empty()) {
            UMockdevIoctlData *urb = pendingIn.front();
            pendingIn.pop_front();
            const int length = reinterpret_cast<usbdevfs_urb *>(urb->data)->buffer_length;
            Item &item = toHost.front();
            Completion c{urb, {}, 0};
            if (item.kind == Item::Stall) {
                c.status = -EPIPE;
                toHost.pop_front();
            } else if (item.kind == Item::ZeroLength) {
                toHost.pop_front();
            } else if (item.bytes.size() <= length) {
                c.bytes = item.bytes;
                toHost.pop_front();
            } else if (length % options.packetSize == 0) {
                // A whole number of packets fits without loss: with 64-byte packets, 200 queued
                // bytes and a URB of 128, the URB gets 128 and 72 stay for the next one.
                c.bytes = item.bytes.left(length);
                item.bytes.remove(0, length);
            } else {
                // the packet that does not fit: the URB gets what it can hold,
                // the rest of that packet is gone
                const int whole = length / options.packetSize * options.packetSize;
                // With 64-byte packets, 200 queued bytes and a URB of 100, whole is 64. The URB
                // gets 100 bytes with the overflow, 64 + 64 = 128 leave the queue, so 28 are lost
                // and 72 remain.
                c.bytes = item.bytes.left(length);
                c.status = -EOVERFLOW;
                item.bytes.remove(0, std::min<qsizetype>(item.bytes.size(), whole + options.packetSize));
                // An empty data item left in front would complete the next URB with no bytes, like
                // a zero-length packet.
                if (item.bytes.isEmpty())
                    toHost.pop_front();
            }
            done.push_back(c);
        }
        changed.notify_all();
    }

    gboolean handle(UMockdevIoctlClient *client)
    {
        const gulong request = umockdev_ioctl_client_get_request(client);
        UMockdevIoctlData *arg = umockdev_ioctl_client_get_arg(client);
        // A unique_lock, because the relay write further down has to let go of the mutex early.
        std::unique_lock lock(mutex);
        // The client gets -1 and a positive errno, as from a failing ioctl. TRUE tells umockdev
        // that the request has been answered.
        const auto fail = [&](int err) {
            umockdev_ioctl_client_complete(client, -1, err);
            return TRUE;
        };
        const auto ok = [&] {
            umockdev_ioctl_client_complete(client, 0, 0);
            return TRUE;
        };
        switch (request) {
        case USBDEVFS_GET_CAPABILITIES:
            *reinterpret_cast<guint32 *>(arg->data) = USBDEVFS_CAP_BULK_CONTINUATION | USBDEVFS_CAP_NO_PACKET_SIZE_LIM;
            return ok();
        case USBDEVFS_GETDRIVER:
        case USBDEVFS_IOCTL:
            // no kernel driver holds the interface, none to disconnect
            return fail(ENODATA);
        case USBDEVFS_CLAIMINTERFACE:
            if (unplugged)
                return fail(ENODEV);
            // interface 0 held through another open of the node
            if (claimed > 0)
                return fail(EBUSY);
            ++claimed;
            changed.notify_all();
            return ok();
        case USBDEVFS_RELEASEINTERFACE:
            if (unplugged)
                return fail(ENODEV);
            --claimed;
            changed.notify_all();
            return ok();
        // A stall ends just the one URB it meets and leaves no halted state, so there is nothing
        // to clear.
        case USBDEVFS_CLEAR_HALT:
            return unplugged ? fail(ENODEV) : ok();
        case USBDEVFS_SUBMITURB: {
            if (unplugged)
                return fail(ENODEV);
            // The argument is a pointer to the host's URB, which is fetched through it. The
            // reference must outlive this call in a queue, so it is not a g_autoptr and the
            // failure paths below release it by hand.
            UMockdevIoctlData *urbData = umockdev_ioctl_data_resolve(arg, 0, sizeof(usbdevfs_urb), nullptr);
            if (!urbData)
                return fail(EFAULT);
            auto *urb = reinterpret_cast<usbdevfs_urb *>(urbData->data);
            if (urb->type != USBDEVFS_URB_TYPE_BULK || urb->buffer_length < 0) {
                g_object_unref(urbData);
                return fail(EINVAL);
            }
            // For a bulk-in URB this only turns a bad address into EFAULT at submission; the reap
            // resolves the buffer again to fill it.
            g_autoptr(UMockdevIoctlData) buffer = urb->buffer_length > 0
                ? umockdev_ioctl_data_resolve(urbData, G_STRUCT_OFFSET(usbdevfs_urb, buffer), gsize(urb->buffer_length),
                    nullptr)
                : nullptr;
            if (urb->buffer_length > 0 && !buffer) {
                g_object_unref(urbData);
                return fail(EFAULT);
            }
            if (urb->endpoint & 0x80) {
                pendingIn.push_back(urbData);
                serve();
            } else {
                const QByteArray bytes(reinterpret_cast<const char *>(buffer ? buffer->data : nullptr),
                    buffer ? urb->buffer_length : 0);
                outTransfers.append(bytes);
                done.push_back({urbData, {}, 0});
                // The reap leaves the length of a successful bulk-out URB alone, so it is set
                // here.
                urb->actual_length = urb->buffer_length;
                changed.notify_all();
                if (relayFd >= 0) {
                    // The write may block until the far side reads, and the relay thread needs the
                    // mutex in send() to go on taking bytes from it. Holding the lock here could
                    // leave both sides waiting for each other.
                    const int fd = relayFd;
                    lock.unlock();
                    for (qsizetype at = 0; at < bytes.size();) {
                        const ssize_t n = ::write(fd, bytes.constData() + at, size_t(bytes.size() - at));
                        if (n <= 0)
                            break;
                        at += n;
                    }
                }
            }
            return ok();
        }
        case USBDEVFS_REAPURB:
        case USBDEVFS_REAPURBNDELAY: {
            // Both reap requests answer at once, so even USBDEVFS_REAPURB gives EAGAIN instead of
            // waiting. Finished URBs come before the unplugged check, which lets the host collect
            // those ended by takeOff() before it sees ENODEV.
            if (done.empty())
                return fail(unplugged ? ENODEV : EAGAIN);
            Completion c = done.front();
            done.pop_front();
            auto *urb = reinterpret_cast<usbdevfs_urb *>(c.urb->data);
            if (urb->endpoint & 0x80) {
                urb->status = c.status;
                urb->actual_length = int(c.bytes.size());
                if (!c.bytes.isEmpty()) {
                    // The copy fits because serve() never hands out more than buffer_length bytes.
                    g_autoptr(UMockdevIoctlData) buffer = umockdev_ioctl_data_resolve(c.urb,
                        G_STRUCT_OFFSET(usbdevfs_urb, buffer), gsize(urb->buffer_length), nullptr);
                    if (buffer)
                        std::memcpy(buffer->data, c.bytes.constData(), size_t(c.bytes.size()));
                }
            } else if (c.status != 0) {
                urb->status = c.status;
                urb->actual_length = 0;
            }
            // The host passes a place for a pointer and gets back the address of its own URB, by
            // which it knows which transfer ended.
            g_autoptr(UMockdevIoctlData) pointer = umockdev_ioctl_data_resolve(arg, 0, sizeof(gpointer), nullptr);
            if (pointer)
                umockdev_ioctl_data_set_ptr(pointer, 0, c.urb);
            g_object_unref(c.urb);
            return ok();
        }
        case USBDEVFS_DISCARDURB: {
            // Here the argument is the URB's address in the host and serves only as a key. A URB
            // that has already finished is no longer in pendingIn, gives EINVAL and is reaped with
            // its normal result.
            const gulong address = *reinterpret_cast<const gulong *>(arg->data);
            const auto held = std::find_if(pendingIn.begin(), pendingIn.end(),
                [&](const UMockdevIoctlData *u) { return u->client_addr == address; });
            if (held == pendingIn.end())
                return fail(EINVAL);
            ++inDiscarded;
            // A discarded URB still has to be reaped, so it moves to done with -ENOENT. This comes
            // before the erase, which makes held invalid.
            done.push_back({*held, {}, -ENOENT});
            pendingIn.erase(held);
            changed.notify_all();
            return ok();
        }
        default:
            return fail(ENOTTY);
        }
    }

    // A closed node gives up its interface, as the kernel does.
    void vanished()
    {
        std::lock_guard lock(mutex);
        claimed = 0;
        changed.notify_all();
    }

    // Takes the device off the bus (mutex held).
    void takeOff()
    {
        unplugged = true;
        // The references move along to done, so clearing pendingIn releases nothing.
        for (UMockdevIoctlData *urb : pendingIn)
            done.push_back({urb, {}, -ENODEV});
        pendingIn.clear();
        changed.notify_all();
    }
};

namespace {

gboolean onIoctl(UMockdevIoctlBase *, UMockdevIoctlClient *client, gpointer state)
{
    return static_cast<EmulatedUsbDevice::State *>(state)->handle(client);
}

void onVanished(UMockdevIoctlBase *, UMockdevIoctlClient *, gpointer state)
{
    static_cast<EmulatedUsbDevice::State *>(state)->vanished();
}

} // namespace

bool UsbEmulationAvailable()
{
    const char *preload = std::getenv("LD_PRELOAD");
    return preload && std::strstr(preload, "libumockdev-preload");
}

EmulatedUsbDevice::EmulatedUsbDevice()
    : EmulatedUsbDevice(Options{})
{
}

EmulatedUsbDevice::EmulatedUsbDevice(const Options &options)
    : m_state(std::make_unique<State>())
{
    State &s = *m_state;
    s.options = options;
    if (!UsbEmulationAvailable()) {
        s.error = QStringLiteral("not run under umockdev-wrapper");
        return;
    }
    s.bed = acquireTestbed();
    const QByteArray bus = QByteArray::number(options.bus);
    const QByteArray address = QByteArray::number(options.address);
    const QByteArray name = bus + '-' + address;
    // With the default options this gives /dev/bus/usb/001/002, while the sysfs name keeps the
    // plain numbers, 1-2.
    s.devNode = QByteArray("/dev/bus/usb/") + bus.rightJustified(3, '0') + '/' + address.rightJustified(3, '0');
    // Full speed allows bulk packets of at most 64 bytes, so larger ones need a high-speed device.
    const QByteArray speed = options.packetSize > 64 ? "480" : "12";
    const QByteArray devPath = "/devices/usb" + bus + '/' + name;
    // The node is named relative to /dev, hence mid(5), which drops the leading "/dev/". The H
    // line takes binary content as hex.
    const QByteArray record = "P: " + devPath + "\nN: " + s.devNode.mid(5) + "\nE: SUBSYSTEM=usb\nE: DEVTYPE=usb_device\n"
        + "E: DEVNAME=" + s.devNode + "\nE: BUSNUM=" + bus.rightJustified(3, '0') + "\nE: DEVNUM="
        + address.rightJustified(3, '0') + "\nA: busnum=" + bus + "\nA: devnum=" + address + "\nA: speed=" + speed
        + "\nA: bConfigurationValue=1\nH: descriptors=" + descriptors(options).toHex() + "\n";
    GError *error = nullptr;
    if (!umockdev_testbed_add_from_string(s.bed, record.constData(), &error)) {
        s.error = QString::fromUtf8(error ? error->message : "umockdev did not add the device");
        g_clear_error(&error);
        return;
    }
    // Set only once the bed has the device; an empty path tells unplug() and the destructor that
    // there is none to remove.
    s.sysPath = "/sys" + devPath;

    s.handler = umockdev_ioctl_base_new();
    g_signal_connect(s.handler, "handle-ioctl", G_CALLBACK(onIoctl), &s);
    g_signal_connect(s.handler, "client-vanished", G_CALLBACK(onVanished), &s);
    if (!umockdev_testbed_attach_ioctl(s.bed, s.devNode.constData(), s.handler, &error)) {
        s.error = QString::fromUtf8(error ? error->message : "attach failed");
        g_clear_error(&error);
    }
}

EmulatedUsbDevice::~EmulatedUsbDevice()
{
    State &s = *m_state;
    // The shutdown ends the relay thread's blocking read, so fd must be a socket. The descriptor
    // is closed after the join, as its number could otherwise be reused while the thread still
    // reads from it.
    if (s.relayFd >= 0)
        ::shutdown(s.relayFd, SHUT_RDWR);
    if (s.relayThread.joinable())
        s.relayThread.join();
    if (s.relayFd >= 0)
        ::close(s.relayFd);
    if (!s.bed)
        return;
    if (s.handler) {
        // Detached before the queues are emptied, so that no ioctl arrives for a state being taken
        // down.
        umockdev_testbed_detach_ioctl(s.bed, s.devNode.constData(), nullptr);
        g_object_unref(s.handler);
    }
    {
        std::lock_guard lock(s.mutex);
        for (UMockdevIoctlData *urb : s.pendingIn)
            g_object_unref(urb);
        for (const Completion &c : s.done)
            g_object_unref(c.urb);
        s.pendingIn.clear();
        s.done.clear();
    }
    if (!s.sysPath.isEmpty() && !s.unplugged)
        umockdev_testbed_remove_device(s.bed, s.sysPath.constData());
    releaseTestbed();
}

QString EmulatedUsbDevice::error() const
{
    return m_state->error;
}

QByteArray EmulatedUsbDevice::path() const
{
    return QByteArray::number(m_state->options.bus) + '-' + QByteArray::number(m_state->options.address);
}

void EmulatedUsbDevice::send(const QByteArray &bytes)
{
    // An empty item would reach the host as a zero-length packet, which has its own method.
    if (bytes.isEmpty())
        return;
    std::lock_guard lock(m_state->mutex);
    std::deque<Item> &q = m_state->toHost;
    // Bytes sent in a row form one stream: ABC and then DE, with no URB pending, reach a large
    // enough URB as ABCDE. A queued stall or zero-length packet keeps its place between them.
    if (!q.empty() && q.back().kind == Item::Data)
        q.back().bytes += bytes;
    else
        q.push_back({Item::Data, bytes});
    m_state->serve();
}

void EmulatedUsbDevice::sendZeroLengthPacket()
{
    std::lock_guard lock(m_state->mutex);
    m_state->toHost.push_back({Item::ZeroLength, {}});
    m_state->serve();
}

void EmulatedUsbDevice::stallNextRead()
{
    std::lock_guard lock(m_state->mutex);
    m_state->toHost.push_back({Item::Stall, {}});
    m_state->serve();
}

void EmulatedUsbDevice::unplug()
{
    State &s = *m_state;
    {
        std::lock_guard lock(s.mutex);
        // A second call must not remove the device from the bed again.
        if (s.unplugged)
            return;
        s.takeOff();
    }
    // Done without the mutex, so that ioctls made during the removal can still be answered, now
    // with ENODEV.
    if (s.bed && !s.sysPath.isEmpty())
        umockdev_testbed_remove_device(s.bed, s.sysPath.constData());
}

QList<QByteArray> EmulatedUsbDevice::outTransfers() const
{
    std::lock_guard lock(m_state->mutex);
    return m_state->outTransfers;
}

bool EmulatedUsbDevice::waitForOutTransfers(int count, int ms) const
{
    std::unique_lock lock(m_state->mutex);
    // The condition is tested before waiting, so transfers that came earlier count too. False
    // means the time ran out.
    return m_state->changed.wait_for(lock, std::chrono::milliseconds(ms),
        [&] { return m_state->outTransfers.size() >= count; });
}

int EmulatedUsbDevice::inDiscarded() const
{
    std::lock_guard lock(m_state->mutex);
    return m_state->inDiscarded;
}

int EmulatedUsbDevice::claimedInterfaces() const
{
    std::lock_guard lock(m_state->mutex);
    return m_state->claimed;
}

void EmulatedUsbDevice::relay(int fd)
{
    State &s = *m_state;
    {
        std::lock_guard lock(s.mutex);
        s.relayFd = fd;
    }
    // Call relay() once per device: assigning to a std::thread that is still joinable ends the
    // program. The loop leaves fd open when the other end closes, since the destructor closes it.
    s.relayThread = std::thread([this, fd] {
        char buffer[4096];
        for (;;) {
            const ssize_t n = ::read(fd, buffer, sizeof buffer);
            if (n <= 0)
                break;
            send(QByteArray(buffer, n));
        }
    });
}
