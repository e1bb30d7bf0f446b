#pragma once

// The rules of a tracing session that need no control object: the
// connection values, the parameter file, the settings line, the table of
// tracer types and the event log.

#include "TRACER.h"
#include "TracerSettings.h"

#include <QByteArray>
#include <QString>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

namespace qintra {

// The control's connection values, in the order the parameter file has them.
struct ConnectionValues
{
    std::int16_t tracerTyp = 10;
    std::int16_t port = 1;
    std::int32_t rate = 19200;
    std::int16_t charLength = 8;
    std::int16_t parity = 0;
    std::int16_t stopLength = 0;
    std::int16_t flowCtrl = 0;
    std::uint32_t ipAddress = 0;
    std::uint32_t ipPort = 0;
};

// Reads the parameter line "TracerTyp,Port,Rate,CharLength,Parity,
// StopLength,FlowCtrl,debug level,IPAddress,IPPort" into values and
// debugLevel. Numbers are decimal; blanks before a number are skipped; the
// reading ends at the first number that is missing, not a number, or does
// not fit its field, and the fields after it keep their values. A negative
// address or port is taken as its 32-bit two's complement. Returns how many
// fields were set.
int readParameterLine(const QByteArray &line, ConnectionValues &values, std::int32_t &debugLevel);

// The settings line the control reports when a session starts.
QString settingsLine(const ConnectionValues &values, int debugLevel);

// The set-up a tracer type's row asks for, and its driver (empty for a type
// without one).
struct TracerTypeRow
{
    bool flowCtrlZero = false;
    bool crcLineByMarker = false; // noCRC.txt turns the CRC line off
    bool testMode = false;
};
TracerTypeRow tracerTypeRow(int tracerTyp);
std::unique_ptr<TRACER> createTracer(int tracerTyp);

// How a session's worker makes its driver: createTracer unless a maker was
// set (an empty one restores createTracer). Safe to call from any thread.
using TracerMaker = std::function<std::unique_ptr<TRACER>(int tracerTyp)>;
void setTracerMaker(TracerMaker maker);
std::unique_ptr<TRACER> makeTracer(int tracerTyp);

// Appends "YYYYMMDDhhmmss : n : text" with CR LF in Windows-1252 to the
// event log; a file that does not open is skipped.
void appendEventLog(const QString &path, int number, const QString &text);

// What the sessions of all controls of the process share.
std::atomic<bool> &sessionRunning();
std::recursive_mutex &driverLock();

// The driver lock for a session's worker: taken unless a stop is wanted
// while it waits. The host's thread may hold the lock inside GetData or
// SetData and, from a handler of their events, call Stop, which waits for
// the worker; a worker that waited on regardless would never end.
class WorkerDriverLock
{
public:
    WorkerDriverLock();
    ~WorkerDriverLock();
    WorkerDriverLock(const WorkerDriverLock &) = delete;
    WorkerDriverLock &operator=(const WorkerDriverLock &) = delete;
    // False when the stop came first; the lock is not held then.
    bool held() const { return m_held; }

private:
    bool m_held = false;
};

} // namespace qintra
