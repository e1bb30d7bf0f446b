#pragma once

#include "UsbPort.h"

#include <QByteArray>

#include <cstdint>

// Port 93: a tracer reached through the maker's USB library, loaded at run
// time by name from the library search path (libGT3_USB.so; the project
// ships its own on libusb-1.0). The library keeps its state in a device
// record of 652 bytes that the port owns.
class OMAGT3USB : public OMAUSBPort
{
public:
    static constexpr std::uint16_t VendorId = 0x1047;
    static constexpr std::uint16_t ProductId = 0x0101;
    static constexpr int DeviceRecordSize = 652;
    static constexpr int ReadCalls = 12;
    static constexpr int ReadPauseMs = 100;
    static constexpr int ShutdownReadRetries = 20;
    // What the library's read gives for a device that has left the bus.
    static constexpr int ReadDeviceGone = -19;

    // Loads the library and opens the device; openSucceeded() and
    // lastError() tell the outcome.
    explicit OMAGT3USB(const TracerSettings &settings, const QByteArray &library = defaultLibrary());
    ~OMAGT3USB() override;

    void Shutdown() override;
    std::uint16_t UsbRead(unsigned char *buffer, std::uint16_t count) override;
    std::uint16_t UsbWrite(const unsigned char *bytes, std::uint16_t count) override;

    bool isOpened() const { return m_opened; }

    // The library QVBsio loads for port 93: "libGT3_USB.so" unless a test
    // names another one.
    static QByteArray defaultLibrary();
    static void setDefaultLibrary(const QByteArray &library);

private:
    using OpenFn = int (*)(std::uint16_t vendor, std::uint16_t product, void *record);
    using ReadFn = int (*)(void *record, unsigned char *buffer, int length);
    using WriteFn = int (*)(void *record, const unsigned char *bytes, int length);
    using RecordFn = int (*)(void *record);

    std::uint16_t transfer(const unsigned char *bytes, int count);

    void *m_library = nullptr;
    OpenFn m_open = nullptr;
    ReadFn m_read = nullptr;
    WriteFn m_write = nullptr;
    RecordFn m_reset = nullptr;
    RecordFn m_close = nullptr;
    alignas(16) unsigned char m_record[DeviceRecordSize] = {};
    bool m_opened = false;
};
