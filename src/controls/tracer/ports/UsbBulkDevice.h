#pragma once

#include <QByteArray>

#include <cstdint>
#include <memory>
#include <vector>

// What the port-95 transport needs of a USB device, one call per step, so
// that the transport's own rules (packet buffering, frame collection, error
// texts) can be exercised without a device. The product implementation is
// libusb-1.0 (UsbLibusb.cpp).
//
// Results are 0 or a negative error that errorText() turns into text;
// ErrorNoDevice means the device has left the bus.
class UsbBulkDevice
{
public:
    static constexpr int ErrorTimeout = -7;
    static constexpr int ErrorNoDevice = -4;

    struct Endpoint
    {
        std::uint8_t address = 0; // bit 7 set: device to host
        bool bulk = false;
        int maxPacketSize = 0;
    };

    virtual ~UsbBulkDevice() = default;
    virtual int open() = 0;
    // Claims interface 0.
    virtual int claim() = 0;
    // The endpoints of interface 0, setting 0.
    virtual int endpoints(std::vector<Endpoint> &out) = 0;
    virtual int bulkTransfer(std::uint8_t endpoint, unsigned char *data, int length, int *transferred,
        unsigned timeoutMs) = 0;
    virtual void close() = 0;
    virtual QByteArray errorText(int error) const = 0;
};

// Finds devices and makes the objects that reach them.
class UsbBackend
{
public:
    virtual ~UsbBackend() = default;
    // A text naming the first present device vendor:product; empty for none.
    virtual QByteArray find(std::uint16_t vendor, std::uint16_t product) = 0;
    virtual std::unique_ptr<UsbBulkDevice> device(const QByteArray &path) = 0;

    // The backend QVBsio uses: libusb unless a test puts another one in.
    static UsbBackend &current();
    static void setCurrent(UsbBackend *backend);
};

// The libusb-1.0 backend.
UsbBackend &LibusbBackend();

// "1047:0101" (hex, 1 to 4 digits each) into its two ids; false for
// anything else.
bool ParseUsbId(const QString &text, std::uint16_t *vendor, std::uint16_t *product);
