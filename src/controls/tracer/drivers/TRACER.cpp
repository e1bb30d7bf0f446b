/*
 * Provides what the drivers share: the data buffer, the port of the running session, event
 * posting, the ending of failed sessions, and the import of a record as hexadecimal text. A worker
 * talks on the port while the host's thread may close it; m_portMutex guards the pointer and
 * m_closedBeforeOpen, and shared ownership keeps the port object alive during a call.
 */
#include "TRACER.h"

#include "Cp1252.h"

#include <cstring>
#include <new>

TRACER::TRACER()
{
    try {
        Buffer = std::make_unique<unsigned char[]>(BufferSize);
    } catch (const std::bad_alloc &) {
        throw TracerText{"OUT OF MEMORY!"};
    }
}

TRACER::~TRACER()
{
    ClosePort();
}

int TRACER::Spare()
{
    return 0;
}

void TRACER::SetShape(TraceShape *)
{
}

int TRACER::Build()
{
    return -123;
}

void TRACER::Message(int event, QByteArray text)
{
    if (HostWindow)
        HostWindow->post(event, Cp1252::decode(text));
}

void TRACER::Setup(std::int32_t port, std::int32_t rate, std::int32_t charLength, std::int32_t parity,
    std::int32_t stopLength, std::int32_t flowCtrl, std::uint32_t ipAddress, std::uint32_t ipPort)
{
    PortNumber = port;
    Rate = rate;
    CharLength = charLength;
    Parity = parity;
    StopLength = stopLength;
    FlowCtrl = flowCtrl;
    IPAddress = ipAddress;
    IPPort = ipPort;
    // Port 0 selects test mode, in which Trace of NidekLAN, NidekTrc and WecoTrc returns -3 at
    // once; another port number leaves the flag as it was.
    if (port == 0)
        TestMode = true;
}

std::shared_ptr<QVBsio> TRACER::OpenPort()
{
    Message(5, "Opening serial port.");
    // Built outside the lock, so that ClosePort need not wait while the line is being opened.
    auto opened = std::make_shared<QVBsio>(PortNumber, Rate, CharLength, std::uint8_t(Parity), std::uint8_t(StopLength),
        std::uint8_t(FlowCtrl), IPAddress, IPPort, TracerTyp, DebugLevel, Settings);
    std::lock_guard lock(m_portMutex);
    m_port = opened;
    // A stop sets CancelRequested, then closes the port under this lock:
    // either it finds this port, or it found none while this was opening it
    // and the port is cancelled here.
    if (m_closedBeforeOpen && CancelRequested)
        opened->Cancel();
    m_closedBeforeOpen = false;
    return opened;
}

void TRACER::ClosePort()
{
    std::shared_ptr<QVBsio> closing;
    {
        std::lock_guard lock(m_portMutex);
        closing.swap(m_port);
        // A second close also sets this flag, which is why OpenPort tests CancelRequested as well.
        m_closedBeforeOpen = !closing;
    }
    if (!closing)
        return;
    try {
        // Cancel makes a call in progress return; the reset then drops only this owner, and a
        // worker's copy still holds the object.
        closing->Cancel();
        closing.reset(); // the last owner closes the line
    } catch (...) {
    }
}

int TRACER::EndFailedSession()
{
    // The bare throw needs an exception being handled; called outside a catch block it ends the
    // program.
    try {
        throw;
    } catch (int code) {
        Message(code, "Missing expected data " + QByteArray::number(code));
        ClosePort();
        return code;
    } catch (const QVBsioError &e) {
        Message(e.code, "Sio Error " + QByteArray::number(e.code));
        ClosePort();
        return e.code;
    } catch (const TracerText &t) {
        Message(-99, t.text);
        ClosePort();
        return -99;
    }
}

std::shared_ptr<QVBsio> TRACER::port() const
{
    std::lock_guard lock(m_portMutex);
    return m_port;
}

std::uint16_t TRACER::Crc16(int length, std::uint16_t start, const unsigned char *bytes)
{
    // Most significant bit first with polynomial 0x1021: from start 0 the byte 0x01 gives 0x1021.
    // Passing a result as start continues over a further piece.
    std::uint16_t crc = start;
    for (int i = 0; i < length; ++i) {
        crc ^= std::uint16_t(bytes[i] << 8);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 0x8000) ? std::uint16_t((crc << 1) ^ 0x1021) : std::uint16_t(crc << 1);
    }
    return crc;
}

namespace {

int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

} // namespace

int TRACER::HexToBuffer(const QByteArray &text)
{
    if (text.size() > MaxHexText) {
        Message(-310, "Input string ecxeeds expected size.");
        throw -310;
    }
    // At most 100000 digits make 50000 bytes, exactly the buffer size. The text "1G2" gives two
    // bytes, 0 for the bad pair and 2 for the single digit.
    int count = 0;
    for (qsizetype pos = 0; pos < text.size(); pos += 2) {
        const int high = hexDigit(text[pos]);
        int value;
        if (pos + 1 < text.size()) {
            const int low = hexDigit(text[pos + 1]);
            value = high < 0 || low < 0 ? 0 : high * 16 + low;
        } else {
            value = high < 0 ? 0 : high;
        }
        Buffer[count++] = static_cast<unsigned char>(value);
    }
    return count;
}

int TRACER::ImportTracerData(const QByteArray &text)
{
    // A refused text throws here, before length and flag change. The content is not checked, so
    // GetShape has to compare BufferLength itself.
    BufferLength = HexToBuffer(text);
    ShapeValid = true;
    Message(9, "Data imported.");
    return 0;
}
