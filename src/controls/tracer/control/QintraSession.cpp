/*
 * Supplies the parts a tracer session is built from: reading and describing the connection values,
 * choosing the driver for a tracer type, writing the event log and guarding the driver between
 * threads. makeTracer asks an installed maker first and falls back to createTracer. The maker, the
 * running flag and the driver lock are static, so the whole process shares one of each. Worker
 * threads take the driver lock through WorkerDriverLock, which gives up when a stop is wanted.
 */
#include "QintraSession.h"

#include "BriotSFN2.h"
#include "BriotSrv.h"
#include "Cp1252.h"
#include "FR50.h"
#include "Fd80Trc.h"
#include "GENOMA.h"
#include "GT3000OMA.h"
#include "GT5000OMA.h"
#include "Gt1000.h"
#include "HuvitzExcelon.h"
#include "INDOOMA.h"
#include "NidekTrc.h"
#include "PhiOMA.h"
#include "TracerTiming.h"
#include "WECOTRC3.h"
#include "WecoTrc.h"
#include "X92Tracer.h"
#include "eTess.h"

#include <QDateTime>
#include <QFile>

#include <chrono>
#include <limits>
#include <mutex>
#include <thread>

namespace qintra {

namespace {

// One decimal number at pos (blanks first, optional sign); false when none.
bool readNumber(const QByteArray &line, qsizetype &pos, std::int64_t &value)
{
    while (pos < line.size() && (line[pos] == ' ' || line[pos] == '\t'))
        ++pos;
    bool negative = false;
    if (pos < line.size() && (line[pos] == '-' || line[pos] == '+'))
        negative = line[pos++] == '-';
    const qsizetype start = pos;
    std::int64_t v = 0;
    while (pos < line.size() && line[pos] >= '0' && line[pos] <= '9') {
        // Once v reaches 2^40 further digits are skipped but not added, so the 64-bit value cannot
        // overflow however long the number is. Such a value is still beyond 32 bits, and
        // readParameterLine refuses it.
        if (v < (std::int64_t{1} << 40))
            v = v * 10 + (line[pos] - '0');
        ++pos;
    }
    // A sign without digits is no number; value is then left untouched, though pos has moved.
    if (pos == start)
        return false;
    value = negative ? -v : v;
    return true;
}

bool fits(std::int64_t v, std::int64_t low, std::int64_t high)
{
    return v >= low && v <= high;
}

} // namespace

// Reads up to ten comma-separated numbers and stores each as soon as it is accepted. The first
// missing, malformed or out-of-range field ends the reading: earlier fields stay stored, later
// ones keep their old values. The result is the number of fields stored, so 13,1,9600,8 returns 4.
// Blanks may precede a number, but one before a comma stops the reading.
int readParameterLine(const QByteArray &line, ConnectionValues &values, std::int32_t &debugLevel)
{
    constexpr std::int64_t shortLow = std::numeric_limits<std::int16_t>::min();
    constexpr std::int64_t shortHigh = std::numeric_limits<std::int16_t>::max();
    constexpr std::int64_t intLow = std::numeric_limits<std::int32_t>::min();
    constexpr std::int64_t intHigh = std::numeric_limits<std::int32_t>::max();
    constexpr std::int64_t uintHigh = std::numeric_limits<std::uint32_t>::max();
    qsizetype pos = 0;
    int read = 0;
    for (int field = 0; field < 10; ++field) {
        if (field > 0) {
            if (pos >= line.size() || line[pos] != ',')
                break;
            ++pos;
        }
        std::int64_t v = 0;
        if (!readNumber(line, pos, v))
            break;
        const bool isShort = field == 0 || field == 1 || (field >= 3 && field <= 6);
        const bool isUnsigned = field >= 8;
        // The range is checked before the narrowing casts below, which would otherwise change the
        // value silently. The two unsigned fields also accept negative 32-bit numbers, so -1 is
        // stored as 4294967295.
        if (isShort ? !fits(v, shortLow, shortHigh)
                    : isUnsigned ? !fits(v, intLow, uintHigh) : !fits(v, intLow, intHigh))
            break;
        switch (field) {
        case 0: values.tracerTyp = static_cast<std::int16_t>(v); break;
        case 1: values.port = static_cast<std::int16_t>(v); break;
        case 2: values.rate = static_cast<std::int32_t>(v); break;
        case 3: values.charLength = static_cast<std::int16_t>(v); break;
        case 4: values.parity = static_cast<std::int16_t>(v); break;
        case 5: values.stopLength = static_cast<std::int16_t>(v); break;
        case 6: values.flowCtrl = static_cast<std::int16_t>(v); break;
        case 7: debugLevel = static_cast<std::int32_t>(v); break;
        case 8: values.ipAddress = static_cast<std::uint32_t>(v); break;
        case 9: values.ipPort = static_cast<std::uint32_t>(v); break;
        }
        ++read;
    }
    return read;
}

QString settingsLine(const ConnectionValues &v, int debugLevel)
{
    // Ports 99 and 98 select the network texts; other numbers are shown as a COM port. The address
    // is written from its top byte down.
    if (v.port == 99) {
        const QString address = QStringLiteral("%1.%2.%3.%4")
                                    .arg((v.ipAddress >> 24) & 0xFF)
                                    .arg((v.ipAddress >> 16) & 0xFF)
                                    .arg((v.ipAddress >> 8) & 0xFF)
                                    .arg(v.ipAddress & 0xFF);
        return QStringLiteral("%1 TCPIP,%2,%3 ver:4.42 debug=%4").arg(v.tracerTyp).arg(address).arg(v.ipPort).arg(debugLevel);
    }
    if (v.port == 98)
        return QStringLiteral("%1 TCPIP PAS,%2 ver:4.42 debug=%3").arg(v.tracerTyp).arg(v.ipPort).arg(debugLevel);
    return QStringLiteral("%1 COM%2,%3,%4,%5,%6,%7 ver:4.42 TQV debug=%8")
        .arg(v.tracerTyp)
        .arg(v.port)
        .arg(v.rate)
        .arg(v.charLength)
        .arg(v.parity)
        .arg(v.stopLength)
        .arg(v.flowCtrl)
        .arg(debugLevel);
}

TracerTypeRow tracerTypeRow(int t)
{
    TracerTypeRow row;
    // Unlisted types keep the row's defaults. Type 999 shares the GENOMA driver with 13, 53, 80
    // and 100 but sets only testMode, not crcLineByMarker.
    switch (t) {
    case 20: row.flowCtrlZero = true; break;
    case 21: row.flowCtrlZero = true; break;
    case 13: case 53: case 80: case 100: case 51: row.crcLineByMarker = true; break;
    case 999: row.testMode = true; break;
    default: break;
    }
    return row;
}

// Many types share one driver class. Where a Create function is used it is given the type number;
// the classes made directly are not told it here. An unknown type gives an empty pointer, which
// the caller must check for.
std::unique_ptr<TRACER> createTracer(int t)
{
    switch (t) {
    case 10: case 52: case 20: case 14:
        return CreateNidekTracer(t);
    case 11: case 12: case 31: case 33:
        return std::make_unique<PhiOMA>();
    case 13: case 53: case 80: case 100: case 999:
        return std::make_unique<GENOMA>();
    case 21:
        return std::make_unique<INDOOMA>();
    case 32: case 34:
        return CreateX92Tracer(t);
    case 41: case 42:
        return CreateGt1000Tracer(t);
    case 90:
        return CreateFd80Tracer(t);
    case 95: case 97:
        return CreateHuvitzTracer(t);
    case 36: case 37: case 38: case 39: case 96: case 136:
        return std::make_unique<eTess>();
    case 43: case 44:
        return std::make_unique<GT3000OMA>();
    case 45: case 46:
        return std::make_unique<GT5000OMA>();
    case 50:
        return CreateWecoTracer(t);
    case 51: case 72: case 73: case 74:
        return std::make_unique<WECOTRC3>();
    case 60:
        return std::make_unique<FR50>();
    case 71:
        return std::make_unique<BriotSFN2>();
    case 75: case 76: case 77:
        return std::make_unique<BriotSrv>();
    default:
        return {};
    }
}

namespace {
std::mutex &makerMutex()
{
    static std::mutex m;
    return m;
}
// To be touched only while makerMutex is held, as setTracerMaker and makeTracer do.
TracerMaker &currentMaker()
{
    static TracerMaker maker;
    return maker;
}
} // namespace

void setTracerMaker(TracerMaker maker)
{
    std::lock_guard<std::mutex> guard(makerMutex());
    currentMaker() = std::move(maker);
}

std::unique_ptr<TRACER> makeTracer(int tracerTyp)
{
    // The maker is copied under the lock and called after its release, so a maker that itself
    // calls setTracerMaker does not deadlock on the non-recursive mutex. An empty maker means
    // createTracer.
    TracerMaker maker;
    {
        std::lock_guard<std::mutex> guard(makerMutex());
        maker = currentMaker();
    }
    return maker ? maker(tracerTyp) : createTracer(tracerTyp);
}

void appendEventLog(const QString &path, int number, const QString &text)
{
    QFile log(path);
    // A log that cannot be opened drops the line without an error, so logging does not disturb the
    // session.
    if (!log.open(QIODevice::WriteOnly | QIODevice::Append))
        return;
    const QByteArray line = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddHHmmss")).toLatin1() + " : "
        + QByteArray::number(number) + " : " + Cp1252::encode(text) + "\r\n";
    log.write(line);
}

std::atomic<bool> &sessionRunning()
{
    static std::atomic<bool> running{false};
    return running;
}

// Recursive, so a thread already holding it may lock again; it must unlock once for each lock.
std::recursive_mutex &driverLock()
{
    static std::recursive_mutex lock;
    return lock;
}

// May finish without the lock: a wanted stop ends the wait even while another thread keeps holding
// it, and if the stop came first no attempt is made. Code using the driver must therefore make
// sure the lock is held.
WorkerDriverLock::WorkerDriverLock()
{
    // tried again every millisecond: a wait with a time-out on the lock
    // (pthread_mutex_clocklock) is not followed by ThreadSanitizer
    while (!TracerStopWanted()) {
        if (driverLock().try_lock()) {
            m_held = true;
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

WorkerDriverLock::~WorkerDriverLock()
{
    // Unlocking a mutex the thread does not own is undefined, so an abandoned wait must not
    // unlock.
    if (m_held)
        driverLock().unlock();
}

} // namespace qintra
