/*
 * Reaches USB devices through libusb-1.0. A search by vendor and product gives a "<bus>-<address>"
 * text, and the device object made from that text looks the pair up again when it is opened. The
 * search and each opened device use a libusb context of their own, so neither depends on the
 * other's lifetime. open() must succeed before claim(), endpoints() and bulkTransfer(), which use
 * the handle unchecked. Which backend the program gets is decided by one process-wide pointer,
 * where null stands for libusb.
 */
#include "UsbBulkDevice.h"

#include <QRegularExpression>
#include <QString>

#include <atomic>

#include <libusb-1.0/libusb.h>

namespace {

// libusb's error numbers are passed on unchanged, so the build must stop if the interface's own
// constants ever differ from them.
static_assert(UsbBulkDevice::ErrorTimeout == LIBUSB_ERROR_TIMEOUT);
static_assert(UsbBulkDevice::ErrorNoDevice == LIBUSB_ERROR_NO_DEVICE);

// One device by bus number and address ("<bus>-<address>").
class LibusbDevice : public UsbBulkDevice
{
public:
    explicit LibusbDevice(const QByteArray &path)
        : m_path(path)
    {
    }
    // In a destructor this call goes to this class's own close(), which does nothing if the device
    // is closed already.
    ~LibusbDevice() override { close(); }

    // A failure after libusb_init() leaves the context in place; close() or the destructor gives
    // it back.
    int open() override
    {
        int error = libusb_init(&m_context);
        if (error != 0) {
            m_context = nullptr;
            return error;
        }
        const QList<QByteArray> parts = m_path.split('-');
        if (parts.size() != 2)
            return LIBUSB_ERROR_NOT_FOUND;
        libusb_device **list = nullptr;
        const ssize_t n = libusb_get_device_list(m_context, &list);
        if (n < 0)
            return int(n);
        // Stays the result when no entry of the list matches, so a device unplugged since the
        // search counts as gone.
        error = LIBUSB_ERROR_NO_DEVICE;
        for (ssize_t i = 0; i < n; ++i) {
            // Compared as decimal text: "3-12" is bus 3, address 12, while "03-12" would match
            // nothing.
            if (QByteArray::number(libusb_get_bus_number(list[i])) == parts[0]
                && QByteArray::number(libusb_get_device_address(list[i])) == parts[1]) {
                error = libusb_open(list[i], &m_handle);
                break;
            }
        }
        // The 1 also drops the list's references to the devices. An opened handle holds its own,
        // so it stays valid.
        libusb_free_device_list(list, 1);
        if (error != 0)
            m_handle = nullptr;
        return error;
    }

    int claim() override
    {
        // Lets libusb take the interface from a kernel driver during the claim and hand it back on
        // release. The result is not looked at, as the claim itself tells the outcome.
        libusb_set_auto_detach_kernel_driver(m_handle, 1);
        const int error = libusb_claim_interface(m_handle, 0);
        m_claimed = error == 0;
        return error;
    }

    // Appends to out without clearing it. The values are copied because the descriptor they come
    // from is freed before returning.
    int endpoints(std::vector<Endpoint> &out) override
    {
        libusb_config_descriptor *config = nullptr;
        int error = libusb_get_active_config_descriptor(libusb_get_device(m_handle), &config);
        if (error != 0)
            return error;
        error = LIBUSB_ERROR_NOT_FOUND;
        if (config->bNumInterfaces > 0 && config->interface[0].num_altsetting > 0) {
            const libusb_interface_descriptor &setting = config->interface[0].altsetting[0];
            for (int i = 0; i < setting.bNumEndpoints; ++i) {
                const libusb_endpoint_descriptor &e = setting.endpoint[i];
                out.push_back({e.bEndpointAddress,
                    (e.bmAttributes & LIBUSB_TRANSFER_TYPE_MASK) == LIBUSB_TRANSFER_TYPE_BULK, e.wMaxPacketSize});
            }
            error = 0;
        }
        libusb_free_config_descriptor(config);
        return error;
    }

    int bulkTransfer(std::uint8_t endpoint, unsigned char *data, int length, int *transferred,
        unsigned timeoutMs) override
    {
        return libusb_bulk_transfer(m_handle, endpoint, data, length, transferred, timeoutMs);
    }

    // The order is fixed: the interface is released while the handle is open, and the handle is
    // closed before its context ends. Nulling each pointer makes a repeated call harmless.
    void close() override
    {
        if (m_handle) {
            if (m_claimed)
                libusb_release_interface(m_handle, 0);
            libusb_close(m_handle);
            m_handle = nullptr;
            m_claimed = false;
        }
        if (m_context) {
            libusb_exit(m_context);
            m_context = nullptr;
        }
    }

    QByteArray errorText(int error) const override { return QByteArray(libusb_strerror(error)); }

private:
    QByteArray m_path;
    libusb_context *m_context = nullptr;
    libusb_device_handle *m_handle = nullptr;
    bool m_claimed = false;
};

class Libusb : public UsbBackend
{
public:
    QByteArray find(std::uint16_t vendor, std::uint16_t product) override
    {
        libusb_context *context = nullptr;
        // no USB on the machine (no /dev/bus/usb): no device either
        if (libusb_init(&context) != 0)
            return QByteArray();
        QByteArray path;
        libusb_device **list = nullptr;
        const ssize_t n = libusb_get_device_list(context, &list);
        for (ssize_t i = 0; i < n && path.isEmpty(); ++i) {
            libusb_device_descriptor d{};
            if (libusb_get_device_descriptor(list[i], &d) == 0 && d.idVendor == vendor && d.idProduct == product)
                path = QByteArray::number(libusb_get_bus_number(list[i])) + '-'
                    + QByteArray::number(libusb_get_device_address(list[i]));
        }
        // On an error code there is no list to free; an empty list still has to be freed.
        if (n >= 0)
            libusb_free_device_list(list, 1);
        libusb_exit(context);
        return path;
    }

    std::unique_ptr<UsbBulkDevice> device(const QByteArray &path) override
    {
        return std::make_unique<LibusbDevice>(path);
    }
};

// Atomic, so one thread may read the pointer while another sets it.
std::atomic<UsbBackend *> g_backend{nullptr};

} // namespace

UsbBackend &LibusbBackend()
{
    static Libusb backend;
    return backend;
}

UsbBackend &UsbBackend::current()
{
    UsbBackend *b = g_backend;
    return b ? *b : LibusbBackend();
}

// Only the pointer is kept: the caller still owns the backend and must keep it alive while it is
// set. Null goes back to libusb.
void UsbBackend::setCurrent(UsbBackend *backend)
{
    g_backend = backend;
}

// " 1047:101 " gives 0x1047 and 0x0101. Four hex digits reach 0xFFFF at most, so the narrowing
// loses nothing. On false the outputs are left untouched.
bool ParseUsbId(const QString &text, std::uint16_t *vendor, std::uint16_t *product)
{
    static const QRegularExpression form(QStringLiteral("^\\s*([0-9A-Fa-f]{1,4}):([0-9A-Fa-f]{1,4})\\s*$"));
    const QRegularExpressionMatch m = form.match(text);
    if (!m.hasMatch())
        return false;
    *vendor = std::uint16_t(m.captured(1).toUInt(nullptr, 16));
    *product = std::uint16_t(m.captured(2).toUInt(nullptr, 16));
    return true;
}
