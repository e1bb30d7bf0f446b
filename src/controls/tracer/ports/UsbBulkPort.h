#pragma once

#include "UsbBulkDevice.h"
#include "UsbPort.h"

#include <QByteArray>

#include <cstdint>
#include <memory>

// Port 95: a tracer with a bulk-in and a bulk-out endpoint on interface 0,
// found by the vendor:product of the UsbDevice95 setting.
//
// Reads always ask the device for whole packets and keep what the caller did
// not take for the next read, so a read of one byte never loses the rest of
// a packet. The bulk-in read waits at most 1000 ms.
//
// For tracer type 46 (the 0x48 flag) frames travel XORed with 0x48, so the
// frame collection looks for 0x54 and 0x55 instead of FS and GS. With the
// send-log flag every write is described in "USB5_Send.log".
class OMAGT5USB : public OMAUSBPort
{
public:
    static constexpr int ReadTimeoutMs = 1000;

    OMAGT5USB(const TracerSettings &settings, const QByteArray &devicePath, bool xor48, bool sendLog,
        UsbBackend &backend = UsbBackend::current());
    ~OMAGT5USB() override;

    void Shutdown() override;
    std::uint16_t UsbRead(unsigned char *buffer, std::uint16_t count) override;
    std::uint16_t UsbWrite(const unsigned char *bytes, std::uint16_t count) override;
    std::uint16_t UsbWriteRaw(const unsigned char *bytes, int count);

    std::uint8_t bulkInPipe() const { return m_bulkIn; }
    std::uint8_t bulkOutPipe() const { return m_bulkOut; }

private:
    void fail(const QByteArray &text);
    void sendLog(const QByteArray &line);
    void transferFailed(int error);

    std::unique_ptr<UsbBulkDevice> m_device;
    bool m_xor48 = false;
    bool m_sendLog = false;
    std::uint8_t m_bulkIn = 0xFF;
    std::uint8_t m_bulkOut = 0xFF;
    int m_packetSize = 64;
    QByteArray m_path;
    // bytes of the last packets not yet read
    QByteArray m_received;
    qsizetype m_receivedAt = 0;
};
