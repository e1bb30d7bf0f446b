/*
 * Holds what both USB transports share: the record of the last error, and the collection of a
 * frame written in pieces, which reaches the device through the transfer function the transport
 * passes in.
 */
#include "UsbPort.h"

#include <QFile>

OMAUSBPort::OMAUSBPort(const TracerSettings &settings)
    : m_settings(settings)
{
}

OMAUSBPort::~OMAUSBPort() = default;

void OMAUSBPort::reportError(const QByteArray &text)
{
    QFile f(m_settings.dataFile(QStringLiteral("USB_LastError.log")));
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(text + "\r\n");
    m_openSucceeded = false;
    m_lastError = text;
}

std::uint16_t OMAUSBPort::collect(const unsigned char *bytes, std::uint16_t count, unsigned char fs,
    unsigned char gs, const Transfer &transfer, Collect *step)
{
    const char *data = reinterpret_cast<const char *>(bytes);
    const bool endsWithGs = count > 0 && bytes[count - 1] == gs;
    // FS, then text, then GS gives Started, Appended, AppendedAndSent. With nothing pending, a
    // piece that does not open a frame, or is a whole one, goes straight out.
    if (m_sendBuffer.isEmpty()) {
        if (count > 0 && bytes[0] == fs && !endsWithGs) {
            *step = Collect::Started;
            m_sendBuffer = QByteArray(data, count);
            return count;
        }
        *step = Collect::Direct;
        return transfer(bytes, count);
    }
    m_sendBuffer.append(data, count);
    if (!endsWithGs) {
        *step = Collect::Appended;
        return count;
    }
    *step = Collect::AppendedAndSent;
    // Emptied before the transfer, so a frame that fails is dropped and the next write starts
    // afresh.
    const QByteArray frame = m_sendBuffer;
    m_sendBuffer.clear();
    return transfer(reinterpret_cast<const unsigned char *>(frame.constData()), int(frame.size()));
}
