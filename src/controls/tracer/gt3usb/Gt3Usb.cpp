/*
 * Drives a USB device through libusb behind a plain C interface, keeping its state in memory that
 * the caller supplies. GT3_Open finds the device by vendor and product, claims interface 0 and
 * notes a bulk endpoint for each direction. The read, write, reset and close calls first pass the
 * record through open(), which turns down one that is not marked as open. Reads go through a
 * one-packet buffer in the record, so bytes the caller had no room for wait for the next read.
 * Nothing locks the record, so two reads, or a close and another call, must not overlap on it.
 */
#include "Gt3Usb.h"

#include <algorithm>
#include <cstring>

#include <libusb-1.0/libusb.h>

namespace {

constexpr std::uint32_t Magic = 0x47543355; // "GT3U"
// A read waits this long for a packet; the caller polls.
constexpr unsigned ReadWaitMs = 20;
constexpr unsigned WriteWaitMs = 2000;
constexpr int PacketBuffer = 512;

// The state kept in the caller's record.
struct Record
{
    std::uint32_t magic;
    libusb_context *context;
    libusb_device_handle *handle;
    std::uint8_t bulkIn;
    std::uint8_t bulkOut;
    std::uint16_t packetSize;
    std::uint16_t received; // bytes in packet
    std::uint16_t taken; // of them already delivered
    unsigned char packet[PacketBuffer];
};
// Callers allocate by Gt3DeviceRecordSize alone, so a new field must still fit, or GT3_Open would
// write past their record.
static_assert(sizeof(Record) <= Gt3DeviceRecordSize);

// Gives null for a null record and for one whose magic release() has zeroed, so a second GT3_Close
// does nothing.
Record *open(void *record)
{
    auto *r = static_cast<Record *>(record);
    return r && r->magic == Magic && r->handle ? r : nullptr;
}

// Also takes the half-built record of a failed GT3_Open: each part is undone only if present, the
// handle before its context.
void release(Record *r)
{
    if (r->handle) {
        libusb_release_interface(r->handle, 0);
        libusb_close(r->handle);
    }
    if (r->context)
        libusb_exit(r->context);
    std::memset(r, 0, sizeof *r);
}

bool findBulkPair(Record *r)
{
    libusb_config_descriptor *config = nullptr;
    if (libusb_get_active_config_descriptor(libusb_get_device(r->handle), &config) != 0)
        return false;
    if (config->bNumInterfaces > 0 && config->interface[0].num_altsetting > 0) {
        const libusb_interface_descriptor &s = config->interface[0].altsetting[0];
        for (int i = 0; i < s.bNumEndpoints; ++i) {
            const libusb_endpoint_descriptor &e = s.endpoint[i];
            if ((e.bmAttributes & LIBUSB_TRANSFER_TYPE_MASK) != LIBUSB_TRANSFER_TYPE_BULK)
                continue;
            if (e.bEndpointAddress & 0x80) {
                r->bulkIn = e.bEndpointAddress;
                // GT3_ReadData asks for this many bytes at a time, so the clamp keeps a transfer
                // inside packet: 1024 becomes 512, 0 becomes 1.
                r->packetSize = std::uint16_t(std::clamp<int>(e.wMaxPacketSize, 1, PacketBuffer));
            } else {
                r->bulkOut = e.bEndpointAddress;
            }
        }
    }
    libusb_free_config_descriptor(config);
    // Address 0 belongs to the control endpoint, so 0 here means that no bulk endpoint was found
    // for that direction.
    return r->bulkIn && r->bulkOut;
}

} // namespace

GT3_EXPORT int GT3_Open(std::uint16_t vendor, std::uint16_t product, void *record)
{
    if (!record)
        return -4;
    auto *r = static_cast<Record *>(record);
    std::memset(r, 0, sizeof *r);
    if (libusb_init(&r->context) != 0) {
        r->context = nullptr;
        return -1;
    }
    const libusb_version *v = libusb_get_version();
    // The automatic kernel driver detach used below came with libusb 1.0.16.
    if (v->major < 1 || (v->major == 1 && v->minor == 0 && v->micro < 16)) {
        release(r);
        return -2;
    }
    libusb_device **list = nullptr;
    const ssize_t n = libusb_get_device_list(r->context, &list);
    libusb_device *found = nullptr;
    for (ssize_t i = 0; i < n && !found; ++i) {
        libusb_device_descriptor d{};
        if (libusb_get_device_descriptor(list[i], &d) == 0 && d.idVendor == vendor && d.idProduct == product)
            found = list[i];
    }
    int result = 0;
    if (!found)
        result = -3;
    else if (libusb_open(found, &r->handle) != 0)
        result = -4;
    // Freeing drops the list's references to the devices; found had to be opened before this, as
    // the open handle holds its own.
    if (n >= 0)
        libusb_free_device_list(list, 1);
    if (result == 0) {
        libusb_set_auto_detach_kernel_driver(r->handle, 1);
        if (libusb_claim_interface(r->handle, 0) != 0 || !findBulkPair(r)) {
            // Closed and nulled here so that release() does not give back an interface that may
            // not have been claimed.
            libusb_close(r->handle);
            r->handle = nullptr;
            result = -4;
        }
    }
    if (result != 0) {
        release(r);
        return result;
    }
    // Set last, so that open() accepts the record only once handle and endpoints are ready.
    r->magic = Magic;
    return 0;
}

GT3_EXPORT int GT3_Close(void *record)
{
    if (Record *r = open(record))
        release(r);
    return 0;
}

GT3_EXPORT int GT3_ReadData(void *record, unsigned char *buffer, int length)
{
    Record *r = open(record);
    if (!r || !buffer || length < 0)
        return -1;
    int delivered = 0;
    // With length 10 and a 64-byte packet, 10 bytes are copied, taken becomes 10 and the other 54
    // wait for the next call.
    while (delivered < length) {
        if (r->taken >= r->received) {
            // whole packets, so that nothing of one is lost
            int got = 0;
            const int error = libusb_bulk_transfer(r->handle, r->bulkIn, r->packet, r->packetSize, &got, ReadWaitMs);
            r->received = std::uint16_t(std::clamp(got, 0, int(r->packetSize)));
            r->taken = 0;
            // The error matters only when no bytes came, since a transfer that times out can still
            // have brought some.
            if (r->received == 0) {
                if (error == LIBUSB_ERROR_NO_DEVICE && delivered == 0)
                    return GT3_DeviceGone;
                break;
            }
        }
        const int n = std::min(length - delivered, int(r->received - r->taken));
        std::memcpy(buffer + delivered, r->packet + r->taken, size_t(n));
        r->taken = std::uint16_t(r->taken + n);
        delivered += n;
    }
    return delivered;
}

GT3_EXPORT int GT3_WriteData(void *record, const unsigned char *bytes, int length)
{
    Record *r = open(record);
    if (!r || !bytes || length < 0)
        return -1;
    int sent = 0;
    const int error
        = libusb_bulk_transfer(r->handle, r->bulkOut, const_cast<unsigned char *>(bytes), length, &sent, WriteWaitMs);
    // A partial write counts as success, so the caller has to compare the result with length.
    return error == 0 || sent > 0 ? sent : (error == LIBUSB_ERROR_NO_DEVICE ? GT3_DeviceGone : -1);
}

GT3_EXPORT int GT3_ResetDevice(void *record)
{
    Record *r = open(record);
    if (!r)
        return -1;
    // Bytes left from the last packet are dropped, so the next read starts with a new transfer.
    r->received = r->taken = 0;
    libusb_clear_halt(r->handle, r->bulkIn);
    libusb_clear_halt(r->handle, r->bulkOut);
    return 0;
}

GT3_EXPORT int GT3_ResetPipe(void *record)
{
    return GT3_ResetDevice(record);
}

GT3_EXPORT int GT3_ReadControl(void *, unsigned char *, int)
{
    return -1;
}

GT3_EXPORT int GT3_WriteControl(void *, const unsigned char *, int)
{
    return -1;
}

GT3_EXPORT int GT3_StopControl(void *)
{
    return 0;
}

GT3_EXPORT int GT3_StopRead(void *)
{
    return 0;
}

GT3_EXPORT int GT3_StopWrite(void *)
{
    return 0;
}
