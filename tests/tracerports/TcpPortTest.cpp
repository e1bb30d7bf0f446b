/*
 * Runs QVBsio over TCP in both roles against TracerSim on the loopback address. Port 99 with an
 * address connects to a listening simulator; port 98, or 99 without an address, listens and waits
 * for the simulator to call in. Connecting and waiting both happen in the constructor, so the far
 * end, a stop request or the number of passes must be set up before the port is created. Failures
 * to open are expected as kind 1 and failures to read as kind 7.
 */
#include "PortFixture.h"
#include "TracerSim.h"

#include <QElapsedTimer>

#include <cerrno>

namespace {

using TcpPortTest = PortFixture;

constexpr std::uint32_t Loopback = 0x7F000001u;

TEST_F(TcpPortTest, ClientExchangesWithANetworkTracer)
{
    TracerSim sim;
    ASSERT_TRUE(sim.startListening(SimScript().expect("REQ").send("ANSWER").waitClosed(5)));
    QVBsio port(99, 9600, 8, 0, 0, 0, Loopback, sim.port(), 1, 1, m_settings);
    EXPECT_TRUE(port.isTcp());
    EXPECT_EQ(port.peerAddress(), QByteArray("127.0.0.1"));
    ASSERT_EQ(port.WriteString("REQ"), 1);
    char buffer[32] = {};
    int got = 0;
    // TCP keeps no message borders, so the six bytes may come in several reads. A time-out returns
    // 0 and ends the test through the assertion, not in an endless loop.
    while (got < 6) {
        const int n = port.Read(buffer + got, 32 - got);
        ASSERT_GT(n, 0);
        got += n;
    }
    EXPECT_EQ(QByteArray(buffer, got), QByteArray("ANSWER"));
    port.Purge(); // nothing for TCP
}

TEST_F(TcpPortTest, ServerTakesTheTracerThatCallsIn)
{
    // port 98, and 99 without an address, wait for the tracer
    for (int number : {98, 99}) {
        // A folder for each round, because logs are named to the second and appended to; two
        // rounds in one folder could share a file.
        QTemporaryDir dir;
        m_settings.setDataFolder(dir.path());
        const quint16 listenPort = TracerSim::freePort();
        TracerSim sim;
        // Started before the port exists, since the constructor below does not return until a
        // tracer has called in or it gives up.
        ASSERT_TRUE(sim.startConnecting(SimScript().send("HELLO").expect("OK").waitClosed(5), listenPort));
        {
            // The block closes the port before finish is called: the script ends by waiting for
            // the close, and the log gets its last line from it.
            QVBsio port(number, 9600, 8, 0, 0, 0, 0, listenPort, 1, 1, m_settings);
            ASSERT_TRUE(port.isConnected());
            char buffer[8] = {};
            int got = 0;
            while (got < 5)
                got += port.Read(buffer + got, 5 - got);
            ASSERT_EQ(port.Write("OK", 2), 1);
        }
        EXPECT_TRUE(sim.finish()) << sim.errors().toStdString();
        const QStringList logs = QDir(dir.path()).entryList({QStringLiteral("Qintra.*.log")});
        ASSERT_EQ(logs.size(), 1);
        QFile f(dir.filePath(logs.first()));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(),
            "QVBsio open\r\nopen TCPIP PAS\r\nPort : " + QByteArray::number(listenPort)
                + "\r\nConnection requested...\r\nClinetIP:127.0.0.1\r\nHELLOOK\r\nClose QVBSio")
            << number;
    }
}

TEST_F(TcpPortTest, ServerReturnsWithoutConnectionOnAStopRequest)
{
    TracerTiming::setServerPasses(100, 1000);
    // A stop request is no error: the constructor returns an unconnected port, and Read and Write
    // then give -1. Running out of passes, by contrast, throws.
    TracerStopWanted() = true;
    const quint16 listenPort = TracerSim::freePort();
    QVBsio port(98, 9600, 8, 0, 0, 0, 0, listenPort, 1, 1, m_settings);
    EXPECT_FALSE(port.isConnected());
    char b[2];
    EXPECT_EQ(port.Read(b, 1), -1);
    EXPECT_EQ(port.Write("x", 1), -1);
    EXPECT_TRUE(onlyLog().endsWith("CANCELED\r\n")) << onlyLog().constData();
}

TEST_F(TcpPortTest, ServerGivesUpAfterItsPasses)
{
    TracerTiming::setScale(1.0);
    // Five waits and five pauses come to 450 ms. The check below asks for 400, one pause less, and
    // the scale of 1 keeps the waits at full length.
    TracerTiming::setServerPasses(5, 40);
    const quint16 listenPort = TracerSim::freePort();
    QElapsedTimer timer;
    timer.start();
    try {
        QVBsio port(98, 9600, 8, 0, 0, 0, 0, listenPort, 1, 1, m_settings);
        FAIL() << "a connection came";
    } catch (const QVBsioError &e) {
        EXPECT_EQ(e, (QVBsioError{-4243, 98, 1}));
    }
    // five waits of 40 ms and five pauses of 50 ms
    EXPECT_GE(timer.elapsed(), 5 * 40 + 4 * 50);
    EXPECT_TRUE(onlyLog().endsWith("Timeout\r\n")) << onlyLog().constData();
}

// A plain TEST without the fixture, so it sees the values as they are outside a fixture test. It
// depends on TearDown putting them back after the tests that change them.
TEST(TcpServerPasses, DefaultToAHundredPassesOfOneSecond)
{
    EXPECT_EQ(TracerTiming::serverPasses(), 100);
    EXPECT_EQ(TracerTiming::serverPassWaitMs(), 1000);
    EXPECT_EQ(TracerTiming::ServerPassPauseMs, 50);
    EXPECT_EQ(TracerTiming::scale(), 1.0);
}

TEST_F(TcpPortTest, ServerCannotBindAPortInUse)
{
    // The listening simulator holds the port, so the bind fails.
    TracerSim sim;
    ASSERT_TRUE(sim.startListening(SimScript().sleep(3)));
    try {
        QVBsio port(98, 9600, 8, 0, 0, 0, 0, sim.port(), 1, 1, m_settings);
        FAIL() << "bound twice";
    } catch (const QVBsioError &e) {
        EXPECT_EQ(e, (QVBsioError{-EADDRINUSE, 98, 1}));
    }
    EXPECT_TRUE(onlyLog().endsWith("Could not bind\r\n")) << onlyLog().constData();
}

TEST_F(TcpPortTest, PeerThatResetsOrClosesFailsTheRead)
{
    struct Case
    {
        SimScript script;
        int code;
    };
    // An orderly close and a reset give the same error, so a caller of Read cannot tell them
    // apart.
    const Case cases[] = {
        {SimScript().expect("?").send("ab").sleep(0.2).reset(), -ECONNRESET},
        {SimScript().expect("?").send("ab").sleep(0.2).close(), -ECONNRESET},
    };
    for (const Case &c : cases) {
        TracerSim sim;
        ASSERT_TRUE(sim.startListening(c.script));
        QVBsio port(99, 9600, 8, 0, 0, 0, Loopback, sim.port(), 1, 0, m_settings);
        port.SetTimeouts(0, 100);
        ASSERT_EQ(port.Write("?", 1), 1);
        char buffer[8];
        int got = 0;
        try {
            // Reads that time out add 0 and the loop goes on until one throws. A throwing read
            // adds nothing, so a total of 2 means that the bytes received before the loss were
            // returned and not dropped with the error.
            for (;;)
                got += port.Read(buffer, 8);
        } catch (const QVBsioError &e) {
            EXPECT_EQ(e.code, c.code);
            EXPECT_EQ(e.kind, 7);
        }
        EXPECT_EQ(got, 2);
    }
}

TEST_F(TcpPortTest, ReadTimesOutAsASerialReadDoes)
{
    TracerSim sim;
    ASSERT_TRUE(sim.startListening(SimScript().sleep(3)));
    QVBsio port(99, 9600, 8, 0, 0, 0, Loopback, sim.port(), 1, 0, m_settings);
    port.SetTimeouts(0, 10); // 1 s, 50 ms after scaling
    char b[4];
    EXPECT_EQ(port.Read(b, 4), 0);
    // As on a serial line, the byte keeps its value when nothing arrives.
    unsigned char byte = 1;
    EXPECT_EQ(port.ReadByte(&byte), -1);
    EXPECT_EQ(byte, 1);
}

} // namespace
