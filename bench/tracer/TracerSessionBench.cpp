// Whole tracer sessions against the simulated tracers, the tracer's bytes
// paced at the line's baud rate, beside the reference: the same number of
// bytes paced the same way and only read.
#include "NidekLAN.h"
#include "NidekTrc.h"
#include "SmokeRuns.h"
#include "TracerSim.h"
#include "TracerTiming.h"
#include "WecoTrc.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QJsonObject>
#include <QTemporaryDir>

#include <memory>

namespace {

// Bytes each tracer sends in one session.
constexpr int NidekSerialBytes = 1 + 1 + 1 + 5 + 9 * 129 + 1;
// Adds up to 12 + 76 + 1161 + 12 = 1261. Like the serial and Weco counts it goes into line_time_s
// and the rows of BM_PacedBytes; it does not set what the simulator sends, so it must be kept in
// step by hand.
constexpr int NidekLanBytes = 12 + (9 + 64 + 3) + (9 + 1149 + 3) + 12;
constexpr int WecoBytes = 925;
// The simulated tracer's pause before it starts, so that the host's line is open.
constexpr double StartDelay = 0.1;

// Runs driver->Trace() once per iteration against a new simulator and a new driver. Building both
// is kept out of the measured time; bytes serves the counter alone.
void runSession(benchmark::State &state, const char *protocol, int tracerType, int bytes)
{
    const int baud = int(state.range(0));
    TracerTiming::setScale(1.0);
    QTemporaryDir dir;
    TracerSettings settings = TracerSettings::load(dir.path());
    for (auto _ : state) {
        state.PauseTiming();
        QJsonObject options { { QStringLiteral("linger"), 0.2 } };
        std::unique_ptr<TRACER> driver;
        // protocol is a char pointer, so one side is made a std::string to compare the text and
        // not the addresses. The Weco device takes StartDelay as "silence", the Nidek one as
        // "delay".
        if (protocol == std::string("weco")) {
            options.insert(QStringLiteral("silence"), StartDelay);
            driver = std::make_unique<WecoTrc>();
        } else {
            options.insert(QStringLiteral("protocol"), QLatin1StringView(protocol));
            options.insert(QStringLiteral("delay"), StartDelay);
            driver = CreateNidekTracer(tracerType);
        }
        TracerSim sim;
        if (!sim.startPty(
                SimScript().pace(baud).device(protocol == std::string("weco") ? "weco_sim" : "nidek_sim", options))) {
            state.SkipWithError("simulator did not start");
            break;
        }
        // Port number 3 is tied to this simulator's pty before the settings go to the driver;
        // Setup below must name the same number.
        settings.setComDevice(3, sim.hostDevice());
        driver->Settings = settings;
        driver->TracerTyp = tracerType;
        driver->Setup(3, baud, 8, 0, 0, 0, 0, 0);
        state.ResumeTiming();
        const int result = driver->Trace();
        state.PauseTiming();
        if (result != 0)
            state.SkipWithError("session failed");
        // The simulator is ended with the clock stopped, so its shutdown is not counted. The clock
        // must run again before the iteration ends, because the next one starts by pausing it.
        sim.finish();
        state.ResumeTiming();
    }
    // Ten bits a byte: 1170 serial bytes at 9600 baud give 1.219 s, 925 Weco bytes 0.964 s.
    state.counters["line_time_s"] = bytes * 10.0 / baud;
}

void BM_NidekSerialSession(benchmark::State &state)
{
    runSession(state, "serial", 10, NidekSerialBytes);
}

// This also runs over the pty at the row's baud rate, as runSession has no TCP path; "lan" picks
// the simulator's protocol.
void BM_NidekLanSession(benchmark::State &state)
{
    runSession(state, "lan", 14, NidekLanBytes);
}

void BM_WecoSession(benchmark::State &state)
{
    runSession(state, "weco", 50, WecoBytes);
}

// The reference: count bytes paced at the baud rate, only read.
void BM_PacedBytes(benchmark::State &state)
{
    const int count = int(state.range(0));
    const int baud = int(state.range(1));
    TracerTiming::setScale(1.0);
    QTemporaryDir dir;
    TracerSettings settings = TracerSettings::load(dir.path());
    for (auto _ : state) {
        state.PauseTiming();
        TracerSim sim;
        if (!sim.startPty(SimScript().expect("?").pace(baud).flood(count, 'P'))) {
            state.SkipWithError("simulator did not start");
            break;
        }
        settings.setComDevice(3, sim.hostDevice());
        QVBsio port(3, baud, 8, 0, 0, 0, 0, 0, 1, 0, settings);
        port.SetTimeouts(0, 50);
        state.ResumeTiming();
        // The simulator holds its bytes back until this "?" arrives, so the flood cannot start
        // before the port is open and the clock runs.
        port.Write("?", 1);
        char buffer[2048];
        int got = 0;
        while (got < count) {
            // Asks for no more than is still missing: with 1000 of 1261 bytes read, the limit is
            // 261.
            const int n = port.Read(buffer, std::min(int(sizeof buffer), count - got));
            if (n <= 0)
                break;
            got += n;
        }
        state.PauseTiming();
        sim.finish();
        state.ResumeTiming();
    }
    state.counters["line_time_s"] = count * 10.0 / baud;
}

} // namespace

BENCHMARK(BM_NidekSerialSession)->Arg(9600)->Arg(19200)->Iterations(benchRuns(3))->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_NidekLanSession)->Arg(9600)->Arg(19200)->Iterations(benchRuns(3))->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_WecoSession)->Arg(9600)->Arg(19200)->Iterations(benchRuns(3))->Unit(benchmark::kMillisecond)->UseRealTime();
// The pairs are byte count and baud rate, matching the session rows above, so each session has a
// reference row of the same size and speed.
BENCHMARK(BM_PacedBytes)
    ->Args({ NidekSerialBytes, 9600 })
    ->Args({ NidekSerialBytes, 19200 })
    ->Args({ NidekLanBytes, 9600 })
    ->Args({ NidekLanBytes, 19200 })
    ->Args({ WecoBytes, 9600 })
    ->Args({ WecoBytes, 19200 })
    ->Iterations(benchRuns(3))
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

int main(int argc, char **argv)
{
    // A value already in the environment wins over the built-in source folder.
    if (qEnvironmentVariableIsEmpty("ZK_TEST_SOURCE_DIR"))
        qputenv("ZK_TEST_SOURCE_DIR", ZK_SOURCE_DIR);
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
