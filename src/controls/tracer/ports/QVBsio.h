#pragma once

#include "ByteLog.h"
#include "QVBsioError.h"
#include "TracerSettings.h"
#include "UsbPort.h"

#include <QByteArray>
#include <QString>

#include <atomic>
#include <cstdint>
#include <memory>
#include <termios.h>

// The one port through which every tracer driver talks to its device: a
// serial line (ports 1-92, 94, 96, 97), a TCP client (port 99 with an
// address), a TCP server (port 98, or 99 without an address), or one of the
// two USB transports (93, 95).
//
// The constructor opens the transport or throws a QVBsioError (or, for USB, a
// TracerText) and leaves nothing open. The read, write and purge calls belong
// to one worker thread; Cancel may come from any other thread while the
// worker is blocked in a call: that call then returns within a few
// milliseconds by throwing a QVBsioError with code -ECANCELED, and every
// later call fails the same way.
//
// Waits follow the serial time-outs (SetTimeouts) on every transport: a read
// ends after the total time-out or, once a byte has arrived, after the gap
// between bytes; a total of 0 waits without limit (until Cancel). A write may
// take 1000 ms per byte. Every wait is multiplied by TracerTiming::scale().
//
// With a debug level above 0 every byte written and read goes to the byte log
// in the settings' data folder.
//
// USB ports keep the waits of their transport (a read waits at most about a
// second) and look at Cancel between calls. A USB device that leaves the bus
// fails the read with -ENODEV, kind 7.
class QVBsio
{
public:
    static constexpr int MaxReadCount = 50000;

    QVBsio(int port, int rate, int charLength, std::uint8_t parity, std::uint8_t stopLength,
        std::uint8_t flowCtrl, std::uint32_t ipAddress, std::uint32_t ipPort, int tracerType, int debugLevel,
        const TracerSettings &settings = TracerSettings());
    ~QVBsio();
    QVBsio(const QVBsio &) = delete;
    QVBsio &operator=(const QVBsio &) = delete;

    // 1 when the bytes went out, -1 when no line is open.
    int Write(const void *bytes, int count);
    // Write of text up to its terminating NUL.
    int WriteString(const char *text);
    // 1 when a byte arrived, else -1 with the byte left as it was.
    int ReadByte(unsigned char *byte);
    // The number of bytes read (at most count), 0 after a time-out, -1 when no
    // line is open. A count above MaxReadCount, or negative, throws.
    int Read(void *buffer, int count);
    // Discards pending input of a serial line.
    void Purge();
    // interval: longest gap between two bytes of one read, in ms (0: none);
    // total: longest read, in tenths of a second (0: none).
    bool SetTimeouts(int intervalMs, int totalTenths);
    void Cancel();

    int portNumber() const { return m_port; }
    bool isTcp() const { return m_tcpMode; }
    bool isUsb() const { return m_usbMode; }
    // False after a server wait that a stop request ended.
    bool isConnected() const { return m_fd >= 0 || m_usbPort; }
    QString logFileName() const { return m_log.fileName(); }
    // The serial line settings as applied.
    const termios &lineSettings() const { return m_line; }
    QByteArray peerAddress() const { return m_peer; }

    // "a.b.c.d" from an address whose most significant byte comes first.
    static QByteArray DottedAddress(std::uint32_t address);

private:
    enum class Wait { Ready, Timeout };

    void openSerial(int rate, int charLength, std::uint8_t parity, std::uint8_t stopLength, std::uint8_t flowCtrl);
    void openClient(std::uint32_t ipAddress, std::uint32_t ipPort);
    void openServer(std::uint32_t ipPort);
    void logLine(const QByteArray &line);
    [[noreturn]] void fail(const QByteArray &logLine, int code, int where, int kind);
    // Waits until fd is ready for events or the deadline (ms of the steady
    // clock, -1 for none) has passed; throws on Cancel.
    Wait waitFor(int fd, short events, long long deadline, int where, int kind);
    int readSerial(unsigned char *buffer, int count);
    int readTcp(unsigned char *buffer, int count);
    void openUsb(int tracerType);
    int writeUsb(const unsigned char *bytes, int count);
    int readUsb(unsigned char *buffer, int count);
    void closeAll();

    const TracerSettings m_settings;
    bool m_tcpMode = false;
    bool m_usbMode = false;
    std::unique_ptr<OMAUSBPort> m_usbPort;
    int m_fd = -1; // the serial line or the connected socket
    int m_wakeFd = -1; // eventfd that Cancel signals
    QByteArray m_peer;
    ByteLog m_log;
    int m_debugLevel = 0;
    unsigned char m_logMask = 0;
    int m_port = 0;
    termios m_line{};
    int m_intervalMs = 0;
    int m_totalTenths = 100;
    std::atomic<bool> m_cancelled{false};
};
