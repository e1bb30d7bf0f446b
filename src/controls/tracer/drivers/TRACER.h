#pragma once

#include "QVBsio.h"
#include "TraceShape.h"
#include "TracerEventSink.h"
#include "TracerSettings.h"

#include <QByteArray>

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>

// Base of every tracer driver and every output formatter of the tracer
// control: the connection settings, a 50,000-byte buffer, the port of the
// running session, the state flags, and the services all drivers share.
//
// A session ends a failed exchange by throwing an int (an error code), a
// TracerText or a QVBsioError, all by value; the driver's Trace catches them.
//
// Threads: Trace runs on the session's worker; GetShape, SetShape, Build and
// HexToBuffer on the host's thread under the control's driver lock. Stop sets
// CancelRequested and calls ClosePort from the host's thread while the worker
// may be inside a port call: the port object is shared, so it lives until
// that call has returned (with an error).
class TRACER
{
public:
    static constexpr int BufferSize = 50000;
    static constexpr int MaxHexText = 100000;

    TRACER();
    virtual ~TRACER();
    TRACER(const TRACER &) = delete;
    TRACER &operator=(const TRACER &) = delete;

    // The record is zeroed by the caller; 0 when a shape was delivered.
    virtual int GetShape(TraceShape *shape) = 0;
    // One whole session: 0 success, -9 cancelled, another value failure.
    virtual int Trace() = 0;
    virtual int Spare();
    // Formatters keep the record for Build; it stays the caller's.
    virtual void SetShape(TraceShape *shape);
    // Formatters write their output into Buffer; 0 when ready.
    virtual int Build();
    // Posts the event to HostWindow; the text is in the control's 8-bit code
    // page. Never blocks, callable from any thread, dropped without a sink.
    virtual void Message(int event, QByteArray text);

    void Setup(std::int32_t port, std::int32_t rate, std::int32_t charLength, std::int32_t parity,
        std::int32_t stopLength, std::int32_t flowCtrl, std::uint32_t ipAddress, std::uint32_t ipPort);
    // Reports event 5 and opens the port of the settings; the port's errors
    // pass through. Returns the port, which the session keeps even when a
    // stop closes it meanwhile; a port that a stop's close missed because it
    // was still being opened is cancelled at once, so its first call fails
    // instead of waiting.
    std::shared_ptr<QVBsio> OpenPort();
    // Cancels and releases the port; never throws.
    void ClosePort();
    // Called from a session's catch (...): the usual event and result of
    // what the session threw (an int as "Missing expected data", a port
    // error as "Sio Error", a text as -99), the port closed; anything else
    // is thrown on.
    int EndFailedSession();

    static std::uint16_t Crc16(int length, std::uint16_t start, const unsigned char *bytes);
    // Hexadecimal text into bytes from the start of Buffer; returns their
    // number. A pair that is not hexadecimal gives 0; an odd last character
    // is one digit. Above 100,000 characters: event -310 and the int -310 is
    // thrown, Buffer unchanged.
    int HexToBuffer(const QByteArray &text);
    // Takes a record in hexadecimal text (no position mask) as if a session
    // had received it: Buffer and BufferLength from the text, ShapeValid set,
    // event 9 posted. Returns 0; the int of a refused text passes through.
    int ImportTracerData(const QByteArray &text);

    // The open port, shared so that a call in progress keeps it alive; empty
    // when none is open.
    std::shared_ptr<QVBsio> port() const;

    std::int32_t PortNumber = 1;
    std::int32_t Rate = 9600;
    std::int32_t CharLength = 8;
    std::int32_t Parity = 0;
    std::int32_t StopLength = 0;
    std::int32_t FlowCtrl = 1;
    std::uint32_t IPAddress = 0;
    std::uint32_t IPPort = 0;
    bool TestMode = false;
    std::unique_ptr<unsigned char[]> Buffer;
    std::int32_t BufferLength = 0;
    std::int32_t TracerTyp = -1;
    std::atomic<bool> ShapeValid{false};
    std::int32_t DebugLevel = 0;
    std::atomic<bool> CancelRequested{false};
    TracerEventSink *HostWindow = nullptr;
    // The control's settings (folders, serial devices); the control sets them
    // before the session.
    TracerSettings Settings;

private:
    mutable std::mutex m_portMutex;
    std::shared_ptr<QVBsio> m_port;
    // A close found no port: one being opened then is cancelled at once.
    bool m_closedBeforeOpen = false;
};
