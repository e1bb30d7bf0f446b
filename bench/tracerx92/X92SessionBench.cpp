// A whole X92 session (request, a two-sided answer of about 2,000 bytes a
// side, acknowledgement, closing message, then GetShape) against the
// simulator sending at 9600 and 19200 baud, beside the reference: the same
// answer at the same pace read by a bare port until its EM.
#include "../tracer/SmokeRuns.h"
#include "TracerSim.h"
#include "TracerTiming.h"
#include "X92Tracer.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>

#include <cstring>
#include <memory>

namespace {

// a and b are half the box, in hundredths of its unit: 2265 for the right side belongs to the
// 45.30 in hbox below, 1510 to the 30.20 in vbox.
QJsonObject side(double a, double b)
{
    return QJsonObject{{QStringLiteral("a"), a}, {QStringLiteral("b"), b}, {QStringLiteral("start"), 0.002},
        {QStringLiteral("z"), QJsonObject{{QStringLiteral("sphere"), 10000}}}};
}

QJsonObject answer()
{
    // The paired arrays put the right side first: 45.30 is 2 * 2265 / 100, and the left side's
    // 45.10 is 2 * 2255 / 100. Change a side's axes and its box values together.
    const QJsonObject record{
        {QStringLiteral("mode"), QStringLiteral("3")},
        {QStringLiteral("hbox"), QJsonArray{45.30, 45.10}},
        {QStringLiteral("vbox"), QJsonArray{30.20, 30.00}},
        {QStringLiteral("circ"), QJsonArray{152.3, 151.9}},
        {QStringLiteral("dbl"), 18.5},
        {QStringLiteral("right"), side(2265, 1510)},
        {QStringLiteral("left"), side(2255, 1500)},
    };
    // This is a script step, not the bytes themselves, so the answer's length is not known here;
    // both benchmarks take it from what was received.
    return QJsonObject{{QStringLiteral("x92_answer"), record}};
}

QJsonObject expectFrame(const char *which)
{
    return QJsonObject{{QStringLiteral("x92_expect"), QLatin1StringView(which)}};
}

// The settings name the pty of this simulator, so the two are kept together. In both benchmarks
// the Line is declared before the driver or port that uses it and is therefore destroyed after it.
// The pointer keeps the simulator at one address when a Line is moved.
struct Line
{
    std::unique_ptr<TracerSim> sim;
    TracerSettings settings;
};

// Ties port number 3 to the simulator's pty; callers must open port 3 with the returned settings.
Line startLine(const SimScript &script, benchmark::State &state)
{
    Line line{std::make_unique<TracerSim>(), TracerSettings()};
    if (!line.sim->startPty(script))
        state.SkipWithError("the simulator did not start");
    line.settings.setComDevice(3, line.sim->hostDevice());
    return line;
}

void BM_X92Session(benchmark::State &state)
{
    const int baud = int(state.range(0));
    qint64 answerBytes = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // The order follows the exchange: the request is awaited, the answer goes out at the row's
        // baud rate, then the pace is lifted and the driver's ACK (0x06) and closing message are
        // awaited.
        Line line = startLine(SimScript()
                                  .step(expectFrame("request"))
                                  .pace(baud)
                                  .step(answer())
                                  .pace(0)
                                  .expect("\x06")
                                  .step(expectFrame("closing")),
            state);
        EssX92 driver;
        driver.TracerTyp = 32;
        driver.Settings = line.settings;
        driver.Setup(3, baud, 8, 0, 0, 0, 0, 0);
        // Allocated before the clock starts, so that the timed part holds the session, clear() and
        // GetShape but not this allocation.
        auto shape = std::make_unique<TraceShape>();
        state.ResumeTiming();
        if (driver.Trace() != 0) {
            state.SkipWithError("session failed");
            break;
        }
        shape->clear();
        if (driver.GetShape(shape.get()) != 0) {
            state.SkipWithError("no shape");
            break;
        }
        state.PauseTiming();
        // Read from the driver while it still exists; the counters after the loop show the last
        // iteration's length.
        answerBytes = driver.BufferLength;
        line.sim->finish();
        state.ResumeTiming();
    }
    state.counters["answer_bytes"] = double(answerBytes);
    // Ten bits a byte, so an answer of 4000 bytes would need 4.17 s at 9600 baud. The request, ACK
    // and closing message are not in this figure.
    state.counters["line_time_s"] = answerBytes * 10.0 / baud;
}

// Sends the same answer() at the same pace as BM_X92Session, but starts it with a plain "?" and
// leaves out the driver, the ACK and the closing message. The difference between the two rows is
// what the session adds.
void BM_PacedAnswerOnly(benchmark::State &state)
{
    const int baud = int(state.range(0));
    qint64 answerBytes = 0;
    for (auto _ : state) {
        state.PauseTiming();
        Line line = startLine(SimScript().expect("?").pace(baud).step(answer()), state);
        QVBsio port(3, baud, 8, 0, 0, 0, 0, 0, 32, 0, line.settings);
        // A byte takes about 1.04 ms at 9600 baud, so 20 ms is the time of some 19 bytes.
        port.SetTimeouts(20, 50); // a read ends at a 20 ms gap, long after the next byte is due
        state.ResumeTiming();
        port.Write("?", 1);
        qint64 got = 0;
        unsigned char buffer[512];
        bool ended = false;
        while (!ended) {
            const int n = port.Read(buffer, int(sizeof buffer));
            if (n <= 0) {
                state.SkipWithError("the answer stopped");
                break;
            }
            got += n;
            // Looking at the last byte of a read is enough to find the closing EM, since the
            // script sends nothing after the answer.
            ended = buffer[n - 1] == 0x19;
        }
        state.PauseTiming();
        answerBytes = got;
        line.sim->finish();
        state.ResumeTiming();
    }
    state.counters["answer_bytes"] = double(answerBytes);
    state.counters["line_time_s"] = answerBytes * 10.0 / baud;
}

// GetShape alone, on the answer of the recorded two-sided exchange.
void BM_X92GetShape(benchmark::State &state)
{
    QFile golden(QStringLiteral(ZK_SOURCE_DIR "/tests/data/tracer/x92-two-sided.golden"));
    QByteArray answer;
    if (golden.open(QIODevice::ReadOnly))
        for (const QByteArray &line : golden.readAll().split('\n'))
            if (line.startsWith("tx "))
                answer = QByteArray::fromHex(line.mid(3));
    if (answer.isEmpty()) {
        state.SkipWithError("no recorded answer");
        return;
    }
    EssX92 driver;
    std::memcpy(driver.Buffer.get(), answer.constData(), size_t(answer.size()));
    driver.BufferLength = int(answer.size());
    // No Trace() runs here; the buffer, its length and this flag are filled in by hand before
    // GetShape is called.
    driver.ShapeValid = true;
    auto shape = std::make_unique<TraceShape>();
    for (auto _ : state) {
        shape->clear();
        if (driver.GetShape(shape.get()) != 0) {
            state.SkipWithError("no shape");
            break;
        }
        // Keeps the compiler from dropping the result as unused.
        benchmark::DoNotOptimize(shape->rightRadii[0]);
    }
}

// Without a fixed count the library picks the iterations itself; the session rows below are held
// to three because each run waits for a paced line.
BENCHMARK(BM_X92GetShape)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_X92Session)->Arg(9600)->Arg(19200)->Iterations(benchRuns(3))->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PacedAnswerOnly)->Arg(9600)->Arg(19200)->Iterations(benchRuns(3))->UseRealTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    // Replaces any value already set, and must come before a simulator is started.
    qputenv("ZK_TEST_SOURCE_DIR", ZK_SOURCE_DIR);
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
