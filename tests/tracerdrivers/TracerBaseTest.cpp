/*
 * Checks the parts that tracer drivers inherit from TRACER, through a driver that does one read.
 * The tests go from the static checksum and the hex decoder, which fills the driver's Buffer, to
 * Setup, messages and the opening and closing of the port. A RecordingSink set as HostWindow
 * collects the messages, so it must be in place before the call under test. One test runs Trace on
 * a worker thread against a simulated port and closes that port from the test's own thread.
 */
#include "TRACER.h"
#include "TracerEventRecorder.h"
#include "TracerSim.h"
#include "TracerTiming.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <cerrno>
#include <mutex>
#include <thread>
#include <vector>

namespace {

// The smallest driver: one read of up to 16 bytes from its port.
class ReadingDriver : public TRACER
{
public:
    int GetShape(TraceShape *) override { return -99; }
    // An exception from OpenPort or Read goes straight to the caller; the cancel test below
    // depends on that to receive the QVBsioError.
    int Trace() override
    {
        OpenPort();
        unsigned char bytes[16];
        const int n = port()->Read(bytes, 16);
        ClosePort();
        return n;
    }
};


TEST(Crc16Test, XmodemCheckValueAndStartValue)
{
    const QByteArray check("123456789");
    EXPECT_EQ(TRACER::Crc16(9, 0, reinterpret_cast<const unsigned char *>(check.constData())), 0x31C3);
    // With length 0 the start value comes back unchanged and the data pointer may be null.
    EXPECT_EQ(TRACER::Crc16(0, 0x1D0F, nullptr), 0x1D0F);
    EXPECT_EQ(TRACER::Crc16(0, 0, nullptr), 0);
    // a start value goes on from an earlier part: two halves give the whole
    const auto *b = reinterpret_cast<const unsigned char *>(check.constData());
    // The inner call covers "1234" from start 0, and its result starts the outer call over
    // "56789".
    EXPECT_EQ(TRACER::Crc16(5, TRACER::Crc16(4, 0, b), b + 4), 0x31C3);
}

TEST(HexToBufferTest, PairsOddDigitAndNonHex)
{
    struct Case
    {
        QByteArray text;
        QByteArray bytes;
    };
    // A lone last digit becomes a byte of its own, so ABC gives AB 0C. One non-hex character turns
    // its whole pair into 0: 4g gives 00, not 40. Byte strings with a zero in them need the
    // explicit length, as the constructor would otherwise stop at the NUL.
    const Case cases[] = {
        {"0A1b", QByteArray("\x0a\x1b", 2)},
        {"", QByteArray()},
        {"fF", QByteArray("\xff", 1)},
        {"ABC", QByteArray("\xab\x0c", 2)},
        {"zz41", QByteArray("\x00\x41", 2)},
        {"4g41", QByteArray("\x00\x41", 2)},
        {"4141x", QByteArray("AA\x00", 3)},
    };
    ReadingDriver driver;
    for (const Case &c : cases) {
        const int n = driver.HexToBuffer(c.text);
        EXPECT_EQ(QByteArray(reinterpret_cast<const char *>(driver.Buffer.get()), n), c.bytes) << c.text.constData();
    }
}

TEST(HexToBufferTest, SizeLimit)
{
    ReadingDriver driver;
    RecordingSink sink;
    driver.HostWindow = &sink;
    EXPECT_EQ(driver.HexToBuffer(QByteArray(100000, '7')), 50000);
    EXPECT_EQ(driver.Buffer[49999], 0x77);

    // The accepted call left 0x77 in the buffer; after clearing it, a nonzero first byte would
    // show that the refused text was partly written.
    std::fill(driver.Buffer.get(), driver.Buffer.get() + TRACER::BufferSize, 0);
    try {
        driver.HexToBuffer(QByteArray(100001, '7'));
        FAIL() << "accepted";
    } catch (int code) {
        EXPECT_EQ(code, -310);
    }
    EXPECT_EQ(driver.Buffer[0], 0);
    // The refusal is told twice with the same number: thrown as an int and sent to the sink.
    ASSERT_EQ(sink.events().size(), 1u);
    EXPECT_EQ(sink.events()[0].number, -310);
    EXPECT_EQ(sink.events()[0].text, QStringLiteral("Input string ecxeeds expected size."));
}

TEST(TracerBase, InitialValuesAndSetup)
{
    ReadingDriver driver;
    EXPECT_EQ(driver.PortNumber, 1);
    EXPECT_EQ(driver.Rate, 9600);
    EXPECT_EQ(driver.CharLength, 8);
    EXPECT_EQ(driver.FlowCtrl, 1);
    EXPECT_EQ(driver.TracerTyp, -1);
    EXPECT_FALSE(driver.TestMode);
    EXPECT_FALSE(driver.ShapeValid);
    EXPECT_EQ(driver.Spare(), 0);
    EXPECT_EQ(driver.Build(), -123);

    driver.Setup(5, 4800, 7, 2, 1, 0, 0xC0A80001u, 4000);
    EXPECT_FALSE(driver.TestMode);
    EXPECT_EQ(driver.IPAddress, 0xC0A80001u);
    // Port 0 switches test mode on.
    driver.Setup(0, 9600, 8, 0, 0, 0, 0, 0);
    EXPECT_TRUE(driver.TestMode);
    // a later port leaves test mode as it was
    driver.Setup(3, 9600, 8, 0, 0, 0, 0, 0);
    EXPECT_TRUE(driver.TestMode);
}

TEST(TracerBase, MessageWithoutSinkIsDroppedAndTextsAreDecodedOnce)
{
    ReadingDriver driver;
    driver.Message(9, "Data successfully received."); // no sink: nothing happens
    RecordingSink sink;
    driver.HostWindow = &sink;
    // The bytes are read as Windows-1252, where 0x80 is the euro sign. The literal is split after
    // \xdf because the following e would otherwise count as another hex digit.
    driver.Message(99, "Gr\xf6\xdf" "e \x80");
    ASSERT_EQ(sink.events().size(), 1u);
    EXPECT_EQ(sink.events()[0].text, QString::fromUtf8("Größe €"));
}

TEST(TracerBase, OpenPortReportsFirstAndPassesPortErrorsOn)
{
    ReadingDriver driver;
    RecordingSink sink;
    driver.HostWindow = &sink;
    driver.Setup(100, 9600, 8, 0, 0, 0, 0, 0);
    try {
        driver.OpenPort();
        FAIL() << "opened";
    } catch (const QVBsioError &e) {
        // The middle value is the port number given to Setup.
        EXPECT_EQ(e, (QVBsioError{-200, 100, 1}));
    }
    EXPECT_FALSE(driver.port());
    // The event is there although the open failed, so it is sent before the error leaves OpenPort.
    ASSERT_EQ(sink.events().size(), 1u);
    EXPECT_EQ(sink.events()[0].number, 5);
    EXPECT_EQ(sink.events()[0].text, QStringLiteral("Opening serial port."));
    driver.ClosePort(); // nothing open: nothing happens
}

TEST(TracerBase, ClosePortFromAnotherThreadEndsTheSessionsRead)
{
    QTemporaryDir dir;
    TracerSim sim;
    ASSERT_TRUE(sim.startPty(SimScript().sleep(5)));
    ReadingDriver driver;
    driver.Settings = TracerSettings::load(dir.path());
    driver.Settings.setComDevice(2, sim.hostDevice());
    driver.Setup(2, 9600, 8, 0, 0, 0, 0, 0);
    driver.DebugLevel = 1;

    QVBsioError error;
    std::thread worker([&] {
        try {
            driver.Trace();
        } catch (const QVBsioError &e) {
            error = e;
        }
    });
    // The worker creates the port, so closing has to wait until it exists.
    while (!driver.port())
        std::this_thread::yield();
    // An open port does not yet mean that the worker is inside Read; the pause gives it time to
    // get there.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    // Set before the close, so the flag is already up when closing ends the worker's read.
    driver.CancelRequested = true;
    driver.ClosePort();
    // The worker writes error without a lock; it may be read here only after the join.
    worker.join();
    EXPECT_EQ(error, (QVBsioError{-ECANCELED, 2, 7}));
    EXPECT_FALSE(driver.port());
}

TEST(TraceShapeTest, DrillTextFitsWithItsNulOrStaysEmpty)
{
    auto shape = std::make_unique<TraceShape>();
    shape->clear();
    // 1023 characters and the NUL fill 1024 bytes. A text of 1024 is dropped whole, not cut.
    for (const int length : {0, 1, 1023, 1024, 5000}) {
        shape->setDrillText(QByteArray(length, 'D'));
        EXPECT_EQ(shape->drillTextBytes().size(), length <= 1023 ? length : 0) << length;
    }
    // a shorter text after a longer one leaves nothing of the longer behind
    shape->setDrillText(QByteArray(1000, 'L'));
    shape->setDrillText("DRILL=R;1\r\n");
    EXPECT_EQ(shape->drillTextBytes(), QByteArray("DRILL=R;1\r\n"));
    // The new text has 11 characters, so index 20 lies well past its NUL and held an L before.
    EXPECT_EQ(shape->drillText[20], 0);
}

} // namespace
