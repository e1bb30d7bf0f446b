#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <cstdint>
#include <memory>

// A USB device with one bulk pair on interface 0, added to a umockdev test
// bed (a sandboxed sysfs and /dev) and answered here: libusb enumerates it,
// opens its usbdevfs node and submits URBs, which the preloaded umockdev
// library hands to this object.
//
// The device side works like a device on a real bus:
// - every bulk-out URB is one transfer the device takes whole (outTransfers());
// - a bulk-in URB stays pending until the device has something to send, the
//   host discards it (libusb's time-out), or the device is unplugged;
// - what send() queued goes out in packets of packetSize: a URB gets as much
//   as fits, and a URB whose length is not a whole number of packets gets an
//   overflow when the next packet does not fit (as the kernel reports it);
// - sendZeroLengthPacket() and stallNextRead() complete the next bulk-in URB
//   empty or stalled;
// - unplug() takes the device off the bus: the pending URBs end with
//   "no device", and every later call fails the same way.
//
// Needs the umockdev preload (run under umockdev-wrapper); without it the
// object does nothing and error() says why. A program started from the test
// with the same environment reaches the same device.
class EmulatedUsbDevice
{
public:
    struct Options
    {
        std::uint16_t vendor = 0x1047;
        std::uint16_t product = 0x0101;
        int bus = 1;
        int address = 2;
        int packetSize = 64;
        bool bulkPair = true; // false: two interrupt endpoints instead
    };

    explicit EmulatedUsbDevice(const Options &options);
    EmulatedUsbDevice();
    ~EmulatedUsbDevice();
    EmulatedUsbDevice(const EmulatedUsbDevice &) = delete;
    EmulatedUsbDevice &operator=(const EmulatedUsbDevice &) = delete;

    // Empty when the device is on the emulated bus.
    QString error() const;
    // "bus-address", as libusb numbers the device.
    QByteArray path() const;

    // Bytes the device sends to the host.
    void send(const QByteArray &bytes);
    void sendZeroLengthPacket();
    void stallNextRead();
    void unplug();

    // The bulk-out transfers in the order the host made them.
    QList<QByteArray> outTransfers() const;
    // Waits up to ms until at least count bulk-out transfers arrived.
    bool waitForOutTransfers(int count, int ms) const;
    // Bulk-in URBs the host gave up (discarded) before the device answered.
    int inDiscarded() const;
    int claimedInterfaces() const;

    // Everything the host sends is written to fd, and what is read from fd
    // is sent to the host, until the other end closes it. fd is the
    // device's from then on.
    void relay(int fd);

    struct State;

private:
    std::unique_ptr<State> m_state;
};

// True when the umockdev preload is in this process.
bool UsbEmulationAvailable();
