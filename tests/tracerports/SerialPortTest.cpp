/*
 * Runs a serial QVBsio against a pseudo-terminal whose far end TracerSim plays from a script. The
 * simulator must start first, because openSerial needs the device name it provides. Tests that
 * compare the byte log close the port with port.reset() before reading it, since closing can add
 * the last line. Time-outs are given as a gap in milliseconds and a total in tenths of a second,
 * both shortened by the fixture's scale unless a test sets it back to 1.
 */
#include "PortFixture.h"
#include "TracerSim.h"

#include <QElapsedTimer>
#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {

using SerialPortTest = PortFixture;

TEST_F(SerialPortTest, ReadGivesWhatArrivedWithinTheTotalTimeOut)
{
    TracerSim sim;
    ASSERT_TRUE(sim.startPty(SimScript().expect("go").send("abc").expect("again")));
    auto port = openSerial(sim.hostDevice());
    ASSERT_TRUE(port->SetTimeouts(0, 20)); // 2 s, shortened to 100 ms
    ASSERT_EQ(port->Write("go", 2), 1);

    char buffer[16];
    // The filler shows that Read stores the three bytes and adds no terminator: the fourth is
    // still '#'.
    std::memset(buffer, '#', sizeof buffer);
    EXPECT_EQ(port->Read(buffer, 10), 3);
    EXPECT_EQ(QByteArray(buffer, 4), QByteArray("abc#"));

    ASSERT_EQ(port->WriteString("again"), 1);
    EXPECT_EQ(port->Read(buffer, 10), 0);
    // On a time-out ReadByte returns -1 where Read returns 0, and it leaves the caller's byte
    // alone.
    unsigned char byte = 0x77;
    EXPECT_EQ(port->ReadByte(&byte), -1);
    EXPECT_EQ(byte, 0x77);
    port.reset();
    EXPECT_TRUE(sim.finish()) << sim.errors().toStdString();
}

TEST_F(SerialPortTest, GapBetweenBytesEndsARead)
{
    TracerSim sim;
    // The pause is longer than the gap of 5 ms and shorter than the total of 3 s, so it is the gap
    // that ends the read after two of four bytes.
    ASSERT_TRUE(sim.startPty(SimScript().expect("?").send("12").sleep(1.0).send("34")));
    auto port = openSerial(sim.hostDevice());
    port->SetTimeouts(100, 600); // gap 5 ms after scaling, total 3 s
    ASSERT_EQ(port->Write("?", 1), 1);
    char buffer[8] = {};
    EXPECT_EQ(port->Read(buffer, 4), 2);
    port.reset();
    sim.finish();
}

TEST_F(SerialPortTest, ByteLogHoldsEveryByteInOrder)
{
    TracerSim sim;
    // The length is passed because a plain literal would end at the zero byte. The log must hold
    // that byte too, and it runs sent and received bytes together without marks: AB, x\0y, C, z.
    ASSERT_TRUE(sim.startPty(SimScript().expect("AB").send(QByteArray("x\0y", 3)).expect("C").send("z")));
    auto port = openSerial(sim.hostDevice(), 1);
    port->SetTimeouts(0, 100);
    char buffer[4];
    ASSERT_EQ(port->Write("AB", 2), 1);
    ASSERT_EQ(port->Read(buffer, 3), 3);
    ASSERT_EQ(port->Write("C", 1), 1);
    ASSERT_EQ(port->Read(buffer, 1), 1);
    port.reset();
    EXPECT_TRUE(sim.finish()) << sim.errors().toStdString();

    // a pty has no modem lines; the refusal is logged and the open goes on
    const QByteArray expected = QByteArray("QVBsio open\r\nDTR not raised: ") + QByteArray::number(ENOTTY)
        + "\r\nRTS not raised: " + QByteArray::number(ENOTTY) + "\r\nAB" + QByteArray("x\0y", 3)
        + "Cz\r\nClose QVBSio";
    EXPECT_EQ(onlyLog(), expected);
}

TEST_F(SerialPortTest, NoByteLogAtDebugLevelZero)
{
    TracerSim sim;
    ASSERT_TRUE(sim.startPty(SimScript().expect("AB").send("x")));
    auto port = openSerial(sim.hostDevice(), 0);
    char b;
    port->Write("AB", 2);
    port->Read(&b, 1);
    port.reset();
    sim.finish();
    EXPECT_TRUE(logFiles().isEmpty());
}

TEST_F(SerialPortTest, CancelEndsTheByteLog)
{
    TracerSim sim;
    ASSERT_TRUE(sim.startPty(SimScript().expect("A")));
    // Flow 1 asks for the DTR handshake alone; the log's second line tells that DTR is simply
    // raised in its place.
    auto port = openSerial(sim.hostDevice(), 1, 1);
    port->Write("A", 1);
    port->Cancel();
    unsigned char b;
    EXPECT_THROW(port->ReadByte(&b), QVBsioError);
    port.reset();
    // Cancel closes the log for good: neither the failed ReadByte nor the closing of the port adds
    // a line after it.
    const QByteArray log = onlyLog();
    EXPECT_TRUE(log.startsWith("QVBsio open\r\nDSR/DTR handshake not available: DTR raised\r\n")) << log.constData();
    EXPECT_TRUE(log.endsWith("A\r\nCancel IO")) << log.constData();
}

TEST_F(SerialPortTest, PtyKeepsTheSettingsAPtyCanHold)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "a second open of an exclusive line needs root";
    TracerSim sim;
    ASSERT_TRUE(sim.startPty(SimScript().sleep(2)));
    m_settings.setComDevice(4, sim.hostDevice());
    // Two stop bits, and flow 6 = 2 + 4, which is RTS/CTS together with XON/XOFF.
    QVBsio port(4, 19200, 8, 0, 2, 6, 0, 0, 1, 0, m_settings);
    // Line settings belong to the terminal and not to a descriptor, so a second open sees what the
    // port has set. O_NOCTTY keeps the terminal from becoming the controlling one of the test
    // process.
    const int fd = ::open(QFile::encodeName(sim.hostDevice()).constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    ASSERT_GE(fd, 0);
    termios t{};
    ASSERT_EQ(::tcgetattr(fd, &t), 0);
    ::close(fd);
    EXPECT_EQ(cfgetospeed(&t), speed_t(B19200));
    EXPECT_TRUE(t.c_cflag & CSTOPB);
    EXPECT_TRUE(t.c_cflag & CRTSCTS);
    EXPECT_TRUE(t.c_iflag & IXON);
    EXPECT_TRUE(t.c_iflag & IXOFF);
    EXPECT_EQ(t.c_lflag & (ECHO | ICANON), 0u);
}

TEST_F(SerialPortTest, FarEndClosingInMidReadFailsTheRead)
{
    TracerSim sim;
    ASSERT_TRUE(sim.startPty(SimScript().expect("?").send("12").sleep(0.3)));
    auto port = openSerial(sim.hostDevice(), 1);
    port->SetTimeouts(0, 600);
    ASSERT_EQ(port->Write("?", 1), 1);
    char buffer[8] = {};
    int got = 0;
    try {
        // the two bytes, then socat takes the far end away
        got += port->Read(buffer, 2);
        // The order matters: both bytes are read first, then the script ends, and then the line is
        // dropped, so the second read meets a closed far end. It throws and adds nothing, which
        // leaves got at 2. A time-out would have returned 0 instead.
        sim.finish();
        sim.dropLine();
        got += port->Read(buffer + 2, 4);
        FAIL() << "read went on after the far end closed";
    } catch (const QVBsioError &e) {
        EXPECT_EQ(e, (QVBsioError{-EIO, 3, 7}));
    }
    EXPECT_EQ(got, 2);
    port.reset();
    // After a read error the log ends with the error line, and closing the port adds nothing.
    EXPECT_TRUE(onlyLog().endsWith("12ERROR: rec string\r\n")) << onlyLog().constData();
}

TEST_F(SerialPortTest, FloodFillsNoMoreThanTheRead)
{
    TracerSim sim;
    ASSERT_TRUE(sim.startPty(SimScript().expect("?").flood(1 << 20, 'F')));
    auto port = openSerial(sim.hostDevice());
    ASSERT_EQ(port->Write("?", 1), 1);
    // The last 16 bytes are a guard: they are zero, the flood consists of 'F', and a read that
    // went past its 128 would show there.
    unsigned char buffer[128 + 16];
    std::memset(buffer, 0, sizeof buffer);
    int total = 0;
    // Four reads take at most 512 of the 1048576 bytes sent. A read may return fewer than 128, so
    // the sum is only checked to be above zero.
    for (int i = 0; i < 4; ++i) {
        const int n = port->Read(buffer, 128);
        ASSERT_GE(n, 0);
        ASSERT_LE(n, 128);
        total += n;
    }
    EXPECT_GT(total, 0);
    for (int i = 128; i < int(sizeof buffer); ++i)
        ASSERT_EQ(buffer[i], 0) << "written past the read at " << i;
    port.reset();
}

TEST_F(SerialPortTest, ReadLongerThanTheBufferIsRefused)
{
    TracerSim sim;
    ASSERT_TRUE(sim.startPty(SimScript().sleep(2)));
    auto port = openSerial(sim.hostDevice());
    // One byte more than the limit, so the buffer itself is large enough for the refused count. A
    // count of 0 is valid and returns 0, while a negative one is refused like one too large.
    std::vector<char> big(QVBsio::MaxReadCount + 1);
    EXPECT_EQ(port->Read(big.data(), 0), 0);
    for (int count : {QVBsio::MaxReadCount + 1, -1}) {
        try {
            port->Read(big.data(), count);
            ADD_FAILURE() << count << " accepted";
        } catch (const QVBsioError &e) {
            EXPECT_EQ(e, (QVBsioError{-EINVAL, 3, 7}));
        }
    }
}

TEST_F(SerialPortTest, SilentTracerAtTheRealDefaultTimeOut)
{
    // No SetTimeouts here: the port's own default of about 10 s is measured at full scale. The
    // simulator stays for 12 s, beyond the upper bound of 11, so its leaving cannot end the read
    // first.
    TracerTiming::setScale(1.0);
    TracerSim sim;
    ASSERT_TRUE(sim.startPty(SimScript().sleep(12)));
    auto port = openSerial(sim.hostDevice());
    QElapsedTimer timer;
    timer.start();
    char buffer[4];
    EXPECT_EQ(port->Read(buffer, 4), 0);
    EXPECT_GE(timer.elapsed(), 9900);
    EXPECT_LT(timer.elapsed(), 11000);
}

} // namespace
