/*
 * Drives a tracer through one bulk-in and one bulk-out endpoint. The constructor opens the device,
 * claims the interface and picks the endpoints in that order; a step that fails drops the device,
 * and with m_device null reads and writes return 0. Reads are served from m_received, which is
 * refilled from the device only when it is used up. Writes go through the base's collect(), which
 * calls UsbWriteRaw() once there is something to send.
 */
#include "UsbBulkPort.h"

#include "TracerTiming.h"

#include <QFile>

#include <algorithm>
#include <cstring>

OMAGT5USB::OMAGT5USB(const TracerSettings &settings, const QByteArray &devicePath, bool xor48, bool sendLog,
    UsbBackend &backend)
    : OMAUSBPort(settings)
    , m_device(backend.device(devicePath))
    , m_xor48(xor48)
    , m_sendLog(sendLog)
    , m_path(devicePath)
{
    if (!m_device) {
        reportError("winusb.DLL init failed");
        return;
    }
    if (m_device->open() != 0) {
        fail("USB Port open failed");
        return;
    }
    if (m_device->claim() != 0) {
        fail("USB Port init failed");
        return;
    }
    std::vector<UsbBulkDevice::Endpoint> endpoints;
    if (m_device->endpoints(endpoints) != 0) {
        fail("USB Query Interface failed");
        return;
    }
    // The direction bit sorts the endpoints: 0x81 would be taken as in, 0x02 as out. Of several
    // bulk endpoints in one direction the last one wins, and 0xFF is left where none was found.
    for (const UsbBulkDevice::Endpoint &e : endpoints) {
        if (!e.bulk)
            continue;
        if (e.address & 0x80) {
            m_bulkIn = e.address;
            if (e.maxPacketSize > 0)
                m_packetSize = e.maxPacketSize;
        } else {
            m_bulkOut = e.address;
        }
    }
    if (m_bulkIn == 0xFF || m_bulkOut == 0xFF)
        fail("USB QueryPipe failed");
}

OMAGT5USB::~OMAGT5USB()
{
    Shutdown();
}

// Needs a device object, so the constructor reports a missing one directly instead of coming
// through here.
void OMAGT5USB::fail(const QByteArray &text)
{
    m_device->close();
    m_device.reset();
    reportError(text);
}

// May run more than once: the destructor calls it again, and the null pointer makes that call do
// nothing.
void OMAGT5USB::Shutdown()
{
    if (m_device) {
        m_device->close();
        m_device.reset();
    }
}

// Unlike fail() this keeps the device object: errorText() needs it here, and a later call can try
// the transfer again.
void OMAGT5USB::transferFailed(int error)
{
    if (error == UsbBulkDevice::ErrorNoDevice)
        markDeviceGone();
    reportError(m_device->errorText(error));
}

// May give fewer bytes than asked for: with 10 left over and a count of 20 it returns those 10
// without asking the device.
std::uint16_t OMAGT5USB::UsbRead(unsigned char *buffer, std::uint16_t count)
{
    if (!m_device || count == 0)
        return 0;
    if (m_receivedAt >= m_received.size()) {
        // whole packets only: a device packet larger than what is asked for
        // would otherwise be an overflow and its bytes lost
        const int length = (count + m_packetSize - 1) / m_packetSize * m_packetSize;
        // With 64-byte packets a count of 1 gives a length of 64, a count of 65 gives 128.
        m_received.resize(length);
        m_receivedAt = 0;
        int transferred = 0;
        const int error = m_device->bulkTransfer(m_bulkIn, reinterpret_cast<unsigned char *>(m_received.data()),
            length, &transferred, unsigned(TracerTiming::scaled(ReadTimeoutMs)));
        // Cut to what really arrived. Bytes that came before an error or time-out are still handed
        // out, and the error is then not reported.
        m_received.resize(std::clamp(transferred, 0, length));
        if (m_received.isEmpty()) {
            // a read that waits out its time-out while the tracer is idle is
            // no error: it must not replace the last real one in the log
            if (error != 0 && error != UsbBulkDevice::ErrorTimeout)
                transferFailed(error);
            return 0;
        }
    }
    const qsizetype n = std::min<qsizetype>(count, m_received.size() - m_receivedAt);
    std::memcpy(buffer, m_received.constData() + m_receivedAt, size_t(n));
    m_receivedAt += n;
    return std::uint16_t(n);
}

std::uint16_t OMAGT5USB::UsbWriteRaw(const unsigned char *bytes, int count)
{
    if (!m_device)
        return 0;
    int transferred = 0;
    // a second, and a millisecond per byte, for the tracer to take it
    const int error = m_device->bulkTransfer(m_bulkOut, const_cast<unsigned char *>(bytes), count, &transferred,
        unsigned(TracerTiming::scaled(1000 + count)));
    if (error != 0) {
        transferFailed(error);
        return 0;
    }
    return std::uint16_t(transferred);
}

void OMAGT5USB::sendLog(const QByteArray &line)
{
    QFile f(m_settings.dataFile(QStringLiteral("USB5_Send.log")));
    if (f.open(QIODevice::WriteOnly | QIODevice::Append))
        f.write(line);
}

std::uint16_t OMAGT5USB::UsbWrite(const unsigned char *bytes, std::uint16_t count)
{
    // FS is 0x1C and 0x1C ^ 0x48 = 0x54; GS is 0x1D and 0x1D ^ 0x48 = 0x55.
    const unsigned char fs = m_xor48 ? 0x54 : 0x1C;
    const unsigned char gs = m_xor48 ? 0x55 : 0x1D;
    if (m_sendLog)
        sendLog(QByteArray("Send called\r\n") + (m_xor48 ? "HOYA2\r\n" : "OMA\r\n"));
    Collect step;
    const std::uint16_t result
        = collect(bytes, count, fs, gs, [this](const unsigned char *b, int n) { return UsbWriteRaw(b, n); }, &step);
    if (m_sendLog) {
        switch (step) {
        case Collect::Started: sendLog("Start new send buffer.\r\n"); break;
        case Collect::Direct: sendLog("No OMA_FS at pos 0.\r\nWrite data.\r\n"); break;
        case Collect::Appended: sendLog("Append data to send buffer and wait.\r\n"); break;
        case Collect::AppendedAndSent: sendLog("Append data to send buffer and write.\r\n"); break;
        }
    }
    return result;
}
