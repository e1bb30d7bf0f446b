/*
 * Tests the simulator itself, with a QVBsio as the control at the other end. One test plays a
 * fixed exchange twice and compares the transcripts with each other and with a golden file. The
 * other checks that paced bytes arrive at line speed, both by the reader's clock and by the times
 * the simulator recorded.
 */
#include "PortFixture.h"
#include "TracerSim.h"

#include <QElapsedTimer>
#include <QThread>

namespace {

using TracerSimTest = PortFixture;

// One scripted exchange: the control asks, the tracer answers in two parts
// with a silence between, the control acknowledges.
QByteArray runExchange(TracerSettings settings)
{
    // Failures come back as text in place of the transcript, so they show up in the comparison
    // with the golden file. The settings are a copy, and setting port 7 leaves the fixture's own
    // untouched.
    TracerSim sim;
    if (!sim.startPty(SimScript()
                .expect("\x1c" "REQ=INI\r\n\x1e\x1d")
                .send("\x1c" "ANS=INI\r\n")
                .sleep(0.05)
                .send("DEV=SIM\r\n\x1e\x1d")
                .expect("\x06")
                ))
        return "simulator did not start";
    settings.setComDevice(7, sim.hostDevice());
    {
        QVBsio port(7, 9600, 8, 0, 0, 0, 0, 0, 1, 0, settings);
        port.SetTimeouts(0, 100);
        port.WriteString("\x1c" "REQ=INI\r\n\x1e\x1d");
        QByteArray answer;
        unsigned char b;
        // Stops at the closing 0x1D or when ReadByte times out. The total of 10 s is 500 ms after
        // scaling, well above the silence of 0.05 s between the two parts.
        while (!answer.endsWith('\x1d') && port.ReadByte(&b) == 1)
            answer.append(char(b));
        port.Write("\x06", 1);
    }
    // The port is already closed here, as its block has ended.
    if (!sim.finish())
        return "simulator failed: " + sim.errors().toUtf8() + "\n" + sim.transcript();
    return sim.transcript();
}

TEST_F(TracerSimTest, RecordedExchangeEqualsItsGoldenFile)
{
    const QByteArray first = runExchange(m_settings);
    const QByteArray second = runExchange(m_settings);
    // Two runs must agree first: a transcript that varied from run to run could not be held
    // against a fixed file.
    EXPECT_EQ(first, second);
    const QString diff = compareWithGolden(first, QStringLiteral("tracer/sim-exchange.golden"));
    EXPECT_TRUE(diff.isEmpty()) << diff.toStdString();
}

TEST_F(TracerSimTest, PacedBytesTakeTheirLineTime)
{
    constexpr int Count = 1200; // 1.25 s at 9600 baud, 10 bits a byte
    TracerSim sim;
    ASSERT_TRUE(sim.startPty(SimScript().expect("?").pace(9600).flood(Count, 'P')));
    auto port = openSerial(sim.hostDevice());
    port->SetTimeouts(0, 100);
    ASSERT_EQ(port->Write("?", 1), 1);
    char buffer[256];
    int got = 0;
    QElapsedTimer timer;
    qint64 firstByteNs = -1;
    while (got < Count) {
        const int n = port->Read(buffer, int(sizeof buffer));
        ASSERT_GT(n, 0) << "after " << got;
        if (firstByteNs < 0) {
            timer.start();
            firstByteNs = 0;
        }
        got += n;
    }
    const double seconds = timer.nsecsElapsed() / 1e9;
    // 1200 bytes have 1199 intervals between them: 11990 bits at 9600 baud, about 1.249 s.
    const double lineTime = (Count - 1) * 10.0 / 9600;
    EXPECT_GE(seconds, lineTime * 0.98); // the first byte's arrival starts the clock
    EXPECT_LE(seconds, Count * 10.0 / 9600 * 1.25);
    port.reset();
    sim.finish();

    // the simulator's own record says the same
    const QList<SimChunk> chunks = sim.chunks();
    qint64 first = -1, last = -1;
    // The request received from the control is passed over, so the span covers sent bytes alone.
    for (const SimChunk &c : chunks)
        if (c.dir == QStringLiteral("tx")) {
            if (first < 0)
                first = c.t;
            last = c.t;
        }
    // Also fails when nothing was sent, as both times are then still -1.
    ASSERT_GT(last, first);
    EXPECT_GE((last - first) / 1e9, lineTime * 0.98);
}

} // namespace
