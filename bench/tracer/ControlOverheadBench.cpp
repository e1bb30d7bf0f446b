// What the tracer control adds after the tracer's last byte: a host creates
// the control by its class id, runs a session against the simulated tracer
// (its bytes paced at the line's baud rate over a socat pty pair, or over
// loopback TCP), and calls GetData(0) in its handler of event 9. The time
// reported is from the simulator's last byte to GetData's return, both
// taken from CLOCK_MONOTONIC (the simulator records its bytes with it);
// line_time_ms is the exchange's bytes on a line of that baud rate.
#include "ComLoader.h"
#include "ComPtr.h"
#include "SmokeRuns.h"
#include "TqvQintraInterfaces.h"
#include "TracerSim.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <cmath>
#include <ctime>

using namespace com;
using namespace Qt::StringLiterals;

namespace {

constexpr std::uint16_t MethodCall = 1;
constexpr std::uint16_t PropertyPut = 4;

std::int64_t monotonicNs()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return std::int64_t(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

// The host's handler: GetData(0) as soon as event 9 arrives.
class DataHandler final : public IDispatch
{
public:
    HRESULT QueryInterface(const Guid &iid, void **object) override
    {
        if (iid != IUnknown::iid() && iid != IDispatch::iid())
            return E_NOINTERFACE;
        *object = static_cast<IDispatch *>(this);
        AddRef();
        return S_OK;
    }
    std::uint32_t AddRef() override { return ++refs; }
    std::uint32_t Release() override { return --refs; }
    HRESULT GetTypeInfoCount(std::uint32_t *count) override
    {
        *count = 0;
        return S_OK;
    }
    HRESULT GetTypeInfo(std::uint32_t, std::uint32_t, const TypeDesc **) override { return E_NOTIMPL; }
    HRESULT GetIDsOfNames(const QStringList &, std::uint32_t, DispId *) override { return DISP_E_UNKNOWNNAME; }
    HRESULT Invoke(DispId, std::uint32_t, std::uint16_t, QVariantList &args, QVariant *) override
    {
        const int number = args.value(0).toInt();
        if (number == 9 && control && !done) {
            QVariantList get{QVariant::fromValue(short(0))};
            QVariant text;
            control->Invoke(qintra::dispid::GetData, 0, MethodCall, get, &text);
            returnedAt = monotonicNs();
            shape = text.toString();
            done = true;
        } else if (number < 0 && number != -123) {
            failed = true;
            lastText = QString::number(number) + u' ' + args.value(1).toString();
        }
        return S_OK;
    }

    std::uint32_t refs = 1;
    IDispatch *control = nullptr;
    bool done = false;
    bool failed = false;
    std::int64_t returnedAt = 0;
    QString shape;
    QString lastText;
};

QByteArray radiusLines(int n)
{
    QByteArray out;
    for (int k = 0; k < n; k += 10) {
        out += "R=";
        for (int j = k; j < std::min(n, k + 10); ++j) {
            const double t = 2 * M_PI * j / n;
            out += (j > k ? ";" : "") + QByteArray::number(std::lround(100 * 26.0 * 17.5 / std::hypot(17.5 * std::cos(t), 26.0 * std::sin(t))));
        }
        out += "\r\n";
    }
    return out;
}

// The trace answer both tracers send: 400 radii of one side.
const QByteArray Answer = "ANS=TRC\r\nJOB=42\r\nTRCFMT=1;400;E;R;F\r\n" + radiusLines(400);

// The generic OMA tracer opens the exchange; the edger-lead tracer waits
// for the host's questions.
SimScript sessionScript(int tracerTyp, int baud)
{
    SimScript s;
    s.pace(baud);
    if (tracerTyp == 13) {
        s.sleep(0.1)
            .sendFrame("REQ=INI\r\n")
            .expectAck()
            .expectFrame("ANS=INI\r\nSTATUS=0\r\n")
            .sendFrame("ANS=INI\r\nDEF=ABC;5\r\n")
            .expectAck()
            .expectFrame("ANS=INI\r\nSTATUS=0\r\nDEF=ABC;1234\r\nTRCFMT=0;0;E;B\r\n")
            .sendFrame("REQ=TRC\r\nJOB=42\r\nTRCFMT=1;400;E;R;F\r\n")
            .expectAck()
            .expectFrame("ANS=TRC\r\nSTATUS=0\r\nJOB=42\r\nTRCFMT=1;400;E;B\r\n")
            .sendFrame(Answer)
            .expectAck()
            .expectFrame("ANS=TRC\r\nSTATUS=0\r\nJOB=42\r\n");
    } else {
        s.expectFrame("REQ=INI\r\n")
            .sendFrame("ANS=INI\r\n")
            .expectAck()
            .expectFrame(QByteArray())
            .sendFrame("ANS=INI\r\nDEF=X;3\r\n")
            .expectAck()
            .expectFrame("REQ=3\r\nJOB=1\r\n")
            .sendFrame(Answer)
            .expectAck();
        // on a pty the simulator stays a moment, so the line does not go
        // away under the host; over TCP the host closes its end at once
        if (baud > 0)
            s.drain(0.3);
    }
    return s;
}

// One control library registered in a scratch registry, its program folder
// a scratch folder.
struct Host
{
    QTemporaryDir dir;
    ComLoader::Library library;
    bool ready = false;

    Host()
    {
        qputenv("ZK4_COM_REGISTRY", QFile::encodeName(dir.filePath(u"com-registry.ini"_s)));
        qputenv("ZK4_PROGRAM_DIR", QFile::encodeName(dir.path()));
        ready = ComLoader::loadLibrary(QString::fromLatin1(ZK_QINTRA_LIBRARY), &library) == S_OK &&
            library.registerServer() == S_OK;
    }
    void writeIni(const QString &lines)
    {
        QFile ini(dir.filePath(u"TqvQintra.ini"_s));
        if (ini.open(QIODevice::WriteOnly | QIODevice::Truncate))
            ini.write("[TqvQintra]\r\nVendorWeb=www.example.com\r\n" + lines.toLatin1());
    }
};

Host &host()
{
    static Host h;
    return h;
}

// baud 0: loopback TCP, the simulator listening.
void runSession(benchmark::State &state, int tracerTyp)
{
    const int baud = int(state.range(0));
    Host &h = host();
    if (!h.ready) {
        state.SkipWithError("control library did not register");
        return;
    }
    qint64 bytesOnLine = 0;
    double sessionSeconds = 0;
    double simSeconds = 0;
    for (auto _ : state) {
        TracerSim sim;
        const SimScript script = sessionScript(tracerTyp, baud);
        if (baud > 0 ? !sim.startPty(script) : !sim.startListening(script)) {
            state.SkipWithError("simulator did not start");
            break;
        }
        h.writeIni(baud > 0 ? u"COM5="_s + sim.hostDevice() + u"\r\n"_s : QString());
        ComPtr<IDispatch> control = ComLoader::create<IDispatch>(QString::fromLatin1(qintra::ControlClassIdText));
        if (!control) {
            state.SkipWithError("control not created");
            break;
        }
        DataHandler handler;
        handler.control = control.get();
        auto container = ComPtr<IUnknown>(control.get()).as<IConnectionPointContainer>();
        ComPtr<IConnectionPoint> point;
        container->FindConnectionPoint(Guid::literal(qintra::EventsIdText), point.put());
        std::uint32_t cookie = 0;
        point->Advise(&handler, &cookie);
        auto put = [&](DispId id, const QVariant &v) {
            QVariantList args{v};
            control->Invoke(id, 0, PropertyPut, args, nullptr);
        };
        put(qintra::dispid::TracerTyp, tracerTyp);
        if (baud > 0) {
            put(qintra::dispid::Port, 5);
            put(qintra::dispid::Rate, baud);
        } else {
            put(qintra::dispid::Port, 99);
            put(qintra::dispid::IPAddress, QVariant::fromValue(0x7F000001u));
            put(qintra::dispid::IPPort, QVariant::fromValue(unsigned(sim.port())));
        }
        QVariantList none;
        QVariant result;
        const std::int64_t started = monotonicNs();
        control->Invoke(qintra::dispid::Start, 0, MethodCall, none, &result);
        QElapsedTimer waited;
        waited.start();
        while (!handler.done && !handler.failed && waited.elapsed() < 60000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        const bool finished = sim.finish();
        control->Invoke(qintra::dispid::Stop, 0, MethodCall, none, &result);
        point->Unadvise(cookie);
        if (!handler.done || !finished || handler.shape.size() != 524) {
            const QByteArray why = "session failed: " + sim.errors().toUtf8() + handler.lastText.toUtf8();
            state.SkipWithError(why.constData());
            break;
        }
        std::int64_t lastByte = 0;
        std::int64_t firstByte = 0;
        bytesOnLine = 0;
        for (const SimChunk &c : sim.chunks()) {
            bytesOnLine += c.bytes.size();
            if (firstByte == 0)
                firstByte = c.t;
            if (c.dir == u"tx"_s)
                lastByte = c.t;
        }
        simSeconds += double(lastByte - firstByte) / 1e9;
        state.SetIterationTime(double(handler.returnedAt - lastByte) / 1e9);
        sessionSeconds += double(handler.returnedAt - started) / 1e9;
    }
    // start, eight data bits, no parity, one stop bit
    if (baud > 0)
        state.counters["line_time_ms"] = bytesOnLine * 10.0 * 1000 / baud;
    state.counters["bytes"] = double(bytesOnLine);
    state.counters["session_ms"] = benchmark::Counter(sessionSeconds * 1000, benchmark::Counter::kAvgIterations);
    // the exchange as the simulator saw it: its first byte to its last
    state.counters["sim_ms"] = benchmark::Counter(simSeconds * 1000, benchmark::Counter::kAvgIterations);
}

void BM_GenericOmaLastByteToGetData(benchmark::State &state)
{
    runSession(state, 13);
}

void BM_EdgerLeadLastByteToGetData(benchmark::State &state)
{
    runSession(state, 75);
}

// GetData(0) alone, on the same trace imported through SetData: what the
// handler's call itself takes.
void BM_GetDataShape128(benchmark::State &state)
{
    Host &h = host();
    h.writeIni({});
    ComPtr<IDispatch> control = ComLoader::create<IDispatch>(QString::fromLatin1(qintra::ControlClassIdText));
    if (!h.ready || !control) {
        state.SkipWithError("control not created");
        return;
    }
    QVariantList set{QVariant::fromValue(short(100)), QString::fromLatin1(("\x1c" + Answer + "\x1e\x1d").toHex())};
    QVariant result;
    control->Invoke(qintra::dispid::SetData, 0, MethodCall, set, &result);
    for (auto _ : state) {
        QVariantList get{QVariant::fromValue(short(0))};
        QVariant text;
        control->Invoke(qintra::dispid::GetData, 0, MethodCall, get, &text);
        if (text.toString().size() != 524) {
            state.SkipWithError("no shape");
            break;
        }
    }
}

} // namespace

BENCHMARK(BM_GetDataShape128)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GenericOmaLastByteToGetData)->Arg(9600)->Arg(19200)->Arg(0)->Iterations(benchRuns(3))->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EdgerLeadLastByteToGetData)->Arg(9600)->Arg(19200)->Arg(0)->Iterations(benchRuns(3))->UseManualTime()->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("ZK_TEST_SOURCE_DIR"))
        qputenv("ZK_TEST_SOURCE_DIR", ZK_SOURCE_DIR);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
