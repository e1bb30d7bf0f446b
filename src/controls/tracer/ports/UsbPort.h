#pragma once

#include "TracerSettings.h"

#include <QByteArray>

#include <atomic>
#include <cstdint>
#include <functional>

// The common base of the two USB transports of QVBsio. The OMA link layer
// writes a frame in pieces (FS, text, CRC line, GS); both transports collect
// the pieces and hand the whole frame to the device in one transfer.
//
// Errors are never thrown: each one rewrites "USB_LastError.log" in the data
// folder with its text, clears the open-succeeded flag and is kept as the
// last error; reads and writes then return 0.
class OMAUSBPort
{
public:
    explicit OMAUSBPort(const TracerSettings &settings);
    virtual ~OMAUSBPort();
    OMAUSBPort(const OMAUSBPort &) = delete;
    OMAUSBPort &operator=(const OMAUSBPort &) = delete;

    virtual void Shutdown() = 0;
    // Bytes read, 0 on failure or when nothing arrived.
    virtual std::uint16_t UsbRead(unsigned char *buffer, std::uint16_t count) = 0;
    // Bytes accepted, 0 on failure.
    virtual std::uint16_t UsbWrite(const unsigned char *bytes, std::uint16_t count) = 0;

    QByteArray lastError() const { return m_lastError; }
    bool openSucceeded() const { return m_openSucceeded; }
    // True once the device has gone from the bus: every later read would
    // return nothing, so the port turns it into a read error.
    bool deviceGone() const { return m_deviceGone; }
    bool hasPendingFrame() const { return !m_sendBuffer.isEmpty(); }
    // A flag another thread may set to end a read that waits between calls.
    void setCancelFlag(const std::atomic<bool> *flag) { m_cancel = flag; }

protected:
    enum class Collect { Started, Direct, Appended, AppendedAndSent };
    using Transfer = std::function<std::uint16_t(const unsigned char *, int)>;

    void reportError(const QByteArray &text);
    void markDeviceGone() { m_deviceGone = true; }
    // The frame collection: what the write did is given in step.
    std::uint16_t collect(const unsigned char *bytes, std::uint16_t count, unsigned char fs, unsigned char gs,
        const Transfer &transfer, Collect *step);

    bool cancelled() const { return m_cancel && *m_cancel; }

    const TracerSettings m_settings;

private:
    const std::atomic<bool> *m_cancel = nullptr;
    QByteArray m_lastError;
    bool m_openSucceeded = true;
    bool m_deviceGone = false;
    QByteArray m_sendBuffer;
};
