// Whole GT1000 and FD80 sessions against the simulated tracers on a pty
// pair, the tracer sending no faster than a serial line of the given baud
// rate. The counter line_s is the reference: the time the tracer's bytes
// need on such a line (10 bits a byte). The host's own bytes are not paced
// by the pty.
#include "../tracer/SmokeRuns.h"
#include "Fd80Trc.h"
#include "Gt1000.h"
#include "HuvitzExcelon.h"
#include "TracerSim.h"
#include "TracerTiming.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;

namespace {

// The scenario of a device module; sent counts the bytes the tracer sends.
SimScript scenario(const QString &module, const QJsonObject &config, int *sent = nullptr)
{
    SimScript script;
    QTemporaryDir dir;
    QFile file(dir.filePath(u"config.json"_s));
    if (!file.open(QIODevice::WriteOnly))
        return script;
    file.write(QJsonDocument(config).toJson());
    file.close();
    TracerSim::Child child;
    child.start({u"/usr/bin/python3"_s, QStringLiteral(ZK_SOURCE_DIR) + u"/tools/tracer-sim/"_s + module,
        file.fileName()});
    const QJsonArray steps = QJsonDocument::fromJson(child.readLine(20000)).array();
    child.wait(5000);
    child.kill();
    for (const QJsonValue &v : steps) {
        const QJsonObject s = v.toObject();
        if (s.contains("expect"_L1))
            script.expect(QByteArray::fromHex(s.value("expect"_L1).toString().toLatin1()),
                s.value("timeout"_L1).toDouble());
        else if (s.contains("send"_L1)) {
            const QByteArray bytes = QByteArray::fromHex(s.value("send"_L1).toString().toLatin1());
            script.send(bytes);
            if (sent)
                *sent += int(bytes.size());
        } else if (s.contains("sleep"_L1))
            script.sleep(s.value("sleep"_L1).toDouble());
        else if (s.contains("pace"_L1))
            script.pace(s.value("pace"_L1).toInt());
    }
    return script;
}

QJsonObject ellipse(int a, int b)
{
    return {{"ellipse"_L1, QJsonArray{a, b}}};
}

template <class Driver>
void session(benchmark::State &state, const QString &module, QJsonObject config, int bytesOnTheLine, bool tcp = false)
{
    const int baud = int(state.range(0));
    if (!tcp)
        config.insert("pace"_L1, baud);
    int sent = 0;
    const SimScript script = scenario(module, config, &sent);
    if (bytesOnTheLine == 0)
        bytesOnTheLine = sent;
    QTemporaryDir folder;
    for (auto _ : state) {
        TracerSim sim;
        if (!(tcp ? sim.startListening(script) : sim.startPty(script))) {
            state.SkipWithError("no simulator");
            return;
        }
        Driver driver;
        driver.Settings = TracerSettings::load(folder.path());
        driver.Settings.setComDevice(1, sim.hostDevice());
        if (tcp)
            driver.Setup(99, baud, 8, 0, 0, 0, 0x7F000001, sim.port());
        else
            driver.Setup(1, baud, 8, 0, 0, 0, 0, 0);
        QElapsedTimer timer;
        timer.start();
        const int result = driver.Trace();
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
        sim.finish();
        if (result != 0) {
            state.SkipWithError("session failed");
            return;
        }
    }
    if (!tcp)
        state.counters["line_s"] = double(bytesOnTheLine) * 10 / baud;
    state.counters["bytes"] = bytesOnTheLine;
}

void BM_Gt1000Session(benchmark::State &state)
{
    const QJsonObject block1{{"count"_L1, 2}, {"side"_L1, u"R"_s}, {"shape"_L1, ellipse(2600, 1800)}};
    const QJsonObject block2{{"count"_L1, 2}, {"side"_L1, u"L"_s}, {"shape"_L1, ellipse(2600, 1800)}};
    // ACK, information block, B, T, the answer to TS, two counts and
    // blocks, the footer
    const int bytes = 1 + 512 + 1 + 1 + 19 + 2 * 1515 + 7;
    session<GT1000>(state, u"gt1000_device.py"_s, {{"blocks"_L1, QJsonArray{block1, block2}}}, bytes);
}

void BM_Fd80Session(benchmark::State &state)
{
    const QJsonObject right{{"shape"_L1, ellipse(2600, 1800)}};
    const int bytes = 17 + 1697; // the answer and the record
    session<FD80Trc>(state, u"fd80_device.py"_s, {{"right"_L1, right}, {"left"_L1, right}}, bytes);
}

// Request, job answer, shape record (two ellipses of 1,200 points) and
// closing answer; the simulated operator starts after 0.2 s.
QJsonObject huvitzConfig()
{
    const QJsonObject side{{"shape"_L1, ellipse(2600, 1800)}, {"points"_L1, 1200}};
    return {{"start"_L1, 0.2}, {"record"_L1, QJsonObject{{"right"_L1, side}, {"left"_L1, side}}}};
}

void BM_HuvitzSession(benchmark::State &state)
{
    session<Huvitz_Excelon>(state, u"huvitz_device.py"_s, huvitzConfig(), 0);
}

void BM_HuvitzSessionTcp(benchmark::State &state)
{
    session<Huvitz_Excelon>(state, u"huvitz_device.py"_s, huvitzConfig(), 0, true);
}

BENCHMARK(BM_Gt1000Session)->Arg(9600)->Arg(19200)->Iterations(benchRuns(2))->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Fd80Session)->Arg(9600)->Arg(19200)->Iterations(benchRuns(2))->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HuvitzSession)->Arg(9600)->Arg(19200)->Iterations(benchRuns(2))->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HuvitzSessionTcp)->Arg(0)->Iterations(benchRuns(5))->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (qEnvironmentVariableIsEmpty("ZK_TEST_SOURCE_DIR")) // where the simulator helper finds tracer_sim.py
        qputenv("ZK_TEST_SOURCE_DIR", ZK_SOURCE_DIR);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
