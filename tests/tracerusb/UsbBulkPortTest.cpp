/*
 * Drives the bulk USB port class, and QVBsio on port 95 above it, against a scripted device
 * instead of hardware. A test fills the shared FakeUsbState with step results and incoming
 * packets, opens a port, then checks the bytes returned, the transfers recorded in that state, the
 * last error and the log files. The state must be in place before the port is opened, because the
 * fake device takes hold of it when it is created. Most cases therefore start with a fresh state
 * and remove the previous log.
 */
#include "FakeUsbDevice.h"
#include "UsbFixture.h"

#include "QVBsio.h"
#include "UsbBulkPort.h"

#include <cerrno>
#include <cstring>

namespace {

class BulkPortTest : public UsbFixture
{
protected:
    // The base fixture is set up first, then the fake becomes the current backend, which is how
    // QVBsio reaches it; open() below passes it directly.
    void SetUp() override
    {
        UsbFixture::SetUp();
        UsbBackend::setCurrent(&m_backend);
    }
    void TearDown() override
    {
        // The current backend is a plain pointer to a member of this fixture, so it is reset
        // before the fixture is destroyed.
        UsbBackend::setCurrent(nullptr);
        UsbFixture::TearDown();
    }

    // Looks up the state anew on each call. After m_backend.state is replaced this gives the new
    // one, while a port opened earlier still holds the old.
    FakeUsbState &device() { return *m_backend.state; }

    std::unique_ptr<OMAGT5USB> open(bool xor48 = false, bool sendLog = false)
    {
        return std::make_unique<OMAGT5USB>(m_settings, "1-7", xor48, sendLog, m_backend);
    }

    // Returns just the bytes UsbRead delivered, which may be fewer than asked for. count must not
    // exceed the 512 byte buffer.
    static QByteArray read(OMAGT5USB &port, int count)
    {
        unsigned char buffer[512];
        const int n = port.UsbRead(buffer, std::uint16_t(count));
        return QByteArray(reinterpret_cast<char *>(buffer), n);
    }

    static std::uint16_t write(OMAGT5USB &port, const QByteArray &bytes)
    {
        return port.UsbWrite(reinterpret_cast<const unsigned char *>(bytes.constData()), std::uint16_t(bytes.size()));
    }

    // TqvQintra.ini with UsbDevice95 (none when value is null).
    void setUsbDevice95(const char *value)
    {
        QFile f(QDir(m_dir.path()).filePath(QStringLiteral("TqvQintra.ini")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write("[TqvQintra]\r\n");
        if (value)
            f.write(QByteArray("UsbDevice95=") + value + "\r\n");
        // QFile buffers its writes, so the file is closed before the settings are loaded from it
        // again.
        f.close();
        m_settings = TracerSettings::load(m_dir.path());
    }

    FakeUsbBackend m_backend;
};

} // namespace

TEST_F(BulkPortTest, OpeningStepsReportTheirTexts)
{
    using E = UsbBulkDevice::Endpoint;
    struct Case
    {
        const char *name;
        int open, claim, query;
        std::vector<E> endpoints;
        const char *text; // nullptr: opened
    };
    // Each failing row lets the steps before it succeed, so its text identifies the step that
    // stopped the opening. The last row puts a non-bulk input first: 0x83 must be passed over and
    // 0x81 chosen.
    const Case cases[] = {
        {"open refused", -3, 0, 0, {}, "USB Port open failed"},
        {"claim refused", 0, -6, 0, {}, "USB Port init failed"},
        {"no interface descriptor", 0, 0, -5, {}, "USB Query Interface failed"},
        {"no endpoints", 0, 0, 0, {}, "USB QueryPipe failed"},
        {"bulk in only", 0, 0, 0, {{0x81, true, 64}}, "USB QueryPipe failed"},
        {"interrupt out only", 0, 0, 0, {{0x81, true, 64}, {0x02, false, 8}}, "USB QueryPipe failed"},
        {"bulk pair", 0, 0, 0, {{0x83, false, 8}, {0x81, true, 64}, {0x02, true, 64}}, nullptr},
    };
    for (const Case &c : cases) {
        m_backend.state = std::make_shared<FakeUsbState>();
        device().openResult = c.open;
        device().claimResult = c.claim;
        device().endpointsResult = c.query;
        device().endpoints = c.endpoints;
        QFile::remove(QDir(m_dir.path()).filePath(QStringLiteral("USB_LastError.log")));
        auto port = open();
        EXPECT_EQ(port->openSucceeded(), c.text == nullptr) << c.name;
        EXPECT_EQ(port->lastError(), QByteArray(c.text)) << c.name;
        EXPECT_EQ(dataFile("USB_LastError.log"), c.text ? QByteArray(c.text) + "\r\n" : QByteArray("<none>")) << c.name;
        if (c.text) {
            // The port object is still alive here, so the device was closed by the failed opening
            // itself and not by the destructor.
            EXPECT_EQ(device().closes, 1) << c.name << ": device released on failure";
        } else {
            EXPECT_EQ(port->bulkInPipe(), 0x81);
            EXPECT_EQ(port->bulkOutPipe(), 0x02);
        }
    }
}

TEST_F(BulkPortTest, ReadsServeWholePacketsWithoutLosingTheirRest)
{
    // Two transfers serve five reads. The first brings ten bytes, of which nine are kept after "A"
    // is handed out. The read of 10 gets the remaining five and does not start a transfer to fill
    // up; "K" needs the second one.
    auto port = open();
    device().incoming = {{"ABCDEFGHIJ"}, {"KL"}};
    EXPECT_EQ(read(*port, 1), QByteArray("A"));
    EXPECT_EQ(read(*port, 4), QByteArray("BCDE"));
    EXPECT_EQ(read(*port, 10), QByteArray("FGHIJ"));
    EXPECT_EQ(read(*port, 1), QByteArray("K"));
    EXPECT_EQ(read(*port, 1), QByteArray("L"));
    // three transfers, each of whole 64-byte packets, each within the 1000 ms
    // (scaled) pipe time-out
    EXPECT_EQ(device().readLengths, (QList<int>{64, 64}));
    EXPECT_EQ(device().readTimeouts, (QList<unsigned>{50, 50}));
    EXPECT_TRUE(port->openSucceeded());

    // A request for 65 bytes is rounded up to two packets, 128 bytes. Asking for exactly 65 would
    // make the 100 byte delivery overflow and be lost. The 35 bytes left over answer the next
    // read.
    device().incoming = {{QByteArray(100, 'x')}};
    EXPECT_EQ(read(*port, 65), QByteArray(65, 'x'));
    EXPECT_EQ(read(*port, 100), QByteArray(35, 'x'));
    EXPECT_EQ(device().readLengths.last(), 128);
}

TEST_F(BulkPortTest, ReadFailuresGiveNothingAndTheirText)
{
    struct Case
    {
        const char *name;
        FakeUsbState::In in;
        QByteArray error; // "" when none is reported
        bool gone;
    };
    const Case cases[] = {
        {"zero-length packet", {QByteArray()}, "", false},
        // an idle read waits out its time-out by design: no error
        {"time-out", {QByteArray(), UsbBulkDevice::ErrorTimeout}, "", false},
        {"stall", {QByteArray(), FakeUsbState::ErrorPipe}, "USB error -9", false},
        {"device gone", {QByteArray(), UsbBulkDevice::ErrorNoDevice}, "USB error -4", true},
    };
    for (const Case &c : cases) {
        m_backend.state = std::make_shared<FakeUsbState>();
        auto port = open();
        // "Z" is queued behind the failure to show that none of these results blocks later reads,
        // not even the one that sets deviceGone().
        device().incoming = {c.in, {"Z"}};
        EXPECT_EQ(read(*port, 5), QByteArray()) << c.name;
        EXPECT_EQ(port->lastError(), c.error) << c.name;
        EXPECT_EQ(port->deviceGone(), c.gone) << c.name;
        EXPECT_EQ(dataFile("USB_LastError.log"), c.error.isEmpty() ? QByteArray("<none>") : c.error + "\r\n") << c.name;
        // the next packet is still read
        EXPECT_EQ(read(*port, 5), QByteArray("Z")) << c.name;
        QFile::remove(QDir(m_dir.path()).filePath(QStringLiteral("USB_LastError.log")));
    }
}

TEST_F(BulkPortTest, AnIdleTimeOutKeepsTheLastRealError)
{
    m_backend.state = std::make_shared<FakeUsbState>();
    auto port = open();
    // One stall, then two idle reads. The log must hold a single line, so a time-out neither
    // clears the stored error nor adds an entry.
    device().incoming = {{QByteArray(), FakeUsbState::ErrorPipe}, {QByteArray(), UsbBulkDevice::ErrorTimeout},
        {QByteArray(), UsbBulkDevice::ErrorTimeout}, {"Z"}};
    EXPECT_EQ(read(*port, 5), QByteArray());
    EXPECT_EQ(read(*port, 5), QByteArray());
    EXPECT_EQ(read(*port, 5), QByteArray());
    EXPECT_EQ(port->lastError(), "USB error -9");
    EXPECT_EQ(dataFile("USB_LastError.log"), "USB error -9\r\n");
    EXPECT_EQ(read(*port, 5), QByteArray("Z"));
}

TEST_F(BulkPortTest, FrameCollectionAndSendLog)
{
    struct Case
    {
        const char *name;
        bool xor48;
        QList<QByteArray> pieces;
        QList<QByteArray> transfers;
        QByteArray log;
    };
    const QByteArray oma = "Send called\r\nOMA\r\n";
    const QByteArray hoya = "Send called\r\nHOYA2\r\n";
    // Pieces from a frame start to its end are collected and sent as one transfer; a piece outside
    // a frame goes out at once. With the flag the marks are looked for in masked form: 0x1C ^ 0x48
    // = 0x54 and 0x1D ^ 0x48 = 0x55. The port does not mask anything itself, so the transfer is
    // the pieces joined unchanged.
    const Case cases[] = {
        {"OMA frame", false, {"\x1c", "REQ=INI\r", "\x1d"}, {"\x1cREQ=INI\r\x1d"},
            oma + "Start new send buffer.\r\n" + oma + "Append data to send buffer and wait.\r\n" + oma
                + "Append data to send buffer and write.\r\n"},
        {"lone ACK", false, {"\x06"}, {"\x06"}, oma + "No OMA_FS at pos 0.\r\nWrite data.\r\n"},
        {"XORed frame", true, {"\x54", "\x1a\x0d\x19", "\x55"}, {"\x54\x1a\x0d\x19\x55"},
            hoya + "Start new send buffer.\r\n" + hoya + "Append data to send buffer and wait.\r\n" + hoya
                + "Append data to send buffer and write.\r\n"},
        {"FS and GS mean nothing with the flag", true, {"\x1c", "\x1d"}, {"\x1c", "\x1d"},
            hoya + "No OMA_FS at pos 0.\r\nWrite data.\r\n" + hoya + "No OMA_FS at pos 0.\r\nWrite data.\r\n"},
    };
    for (const Case &c : cases) {
        // Runs each case with and without the log, as logging must not alter the transfers.
        for (bool sendLog : {true, false}) {
            m_backend.state = std::make_shared<FakeUsbState>();
            QFile::remove(QDir(m_dir.path()).filePath(QStringLiteral("USB5_Send.log")));
            auto port = open(c.xor48, sendLog);
            for (const QByteArray &piece : c.pieces)
                write(*port, piece);
            EXPECT_EQ(device().written, c.transfers) << c.name;
            EXPECT_EQ(dataFile("USB5_Send.log"), sendLog ? c.log : QByteArray("<none>")) << c.name;
        }
    }
}

TEST_F(BulkPortTest, WriteFailureReportsItsText)
{
    auto port = open();
    device().writeError = FakeUsbState::ErrorPipe;
    EXPECT_EQ(write(*port, "\x06"), 0);
    EXPECT_EQ(port->lastError(), QByteArray("USB error -9"));
    // openSucceeded() does not merely record the opening: a failed write clears it.
    EXPECT_FALSE(port->openSucceeded());
}

TEST_F(BulkPortTest, PortNinetyFiveNeedsTheSettingAndThePresentDevice)
{
    // The setting must be two hexadecimal numbers of at most 16 bits joined by a colon. 10000 is
    // 65536 and does not fit. The last two rows are well formed but find no device: one has
    // another product number, the other has the device absent.
    const struct
    {
        const char *setting;
        bool present;
    } cases[] = {
        {nullptr, true},
        {"", true},
        {"zz", true},
        {"1234", true},
        {"1234:5678:9", true},
        {"10000:5678", true},
        {"1234:5679", true},
        {"1234:5678", false},
    };
    for (const auto &c : cases) {
        setUsbDevice95(c.setting);
        m_backend.present = c.present;
        m_backend.lastPath.clear();
        try {
            QVBsio qv(95, 9600, 8, 0, 0, 0, 0, 0, 46, 1, m_settings);
            // ADD_FAILURE, unlike FAIL, does not return, so the remaining settings are still
            // tried.
            ADD_FAILURE() << (c.setting ? c.setting : "<unset>") << " opened";
        } catch (const TracerText &e) {
            EXPECT_EQ(e.text, QByteArray("Can't create usb driver5")) << (c.setting ? c.setting : "<unset>");
        }
        // The fake stores the path whenever a device is requested, so an empty one proves that
        // none was.
        EXPECT_TRUE(m_backend.lastPath.isEmpty()) << "no port created";
        EXPECT_EQ(dataFile("USB_LastError.log"), QByteArray("<none>"));
    }
    setUsbDevice95(" 1234:5678 ");
    m_backend.present = true;
    QVBsio qv(95, 9600, 8, 0, 0, 0, 0, 0, 46, 0, m_settings);
    EXPECT_EQ(m_backend.lastPath, QByteArray("1-7"));
}

TEST_F(BulkPortTest, PortNinetyFiveWithoutAnyUsbDeviceOnThisMachine)
{
    // the libusb backend: no tracer is plugged in here
    UsbBackend::setCurrent(nullptr);
    setUsbDevice95("1047:0101");
    try {
        QVBsio qv(95, 9600, 8, 0, 0, 0, 0, 0, 46, 0, m_settings);
        FAIL() << "opened";
    } catch (const TracerText &e) {
        EXPECT_EQ(e.text, QByteArray("Can't create usb driver5"));
    }
}

TEST_F(BulkPortTest, PortNinetyFiveOpenFailureIsLoggedAndThrown)
{
    setUsbDevice95("1234:5678");
    device().claimResult = -6;
    try {
        QVBsio qv(95, 9600, 8, 0, 0, 0, 0, 0, 46, 1, m_settings);
        FAIL() << "opened";
    } catch (const TracerText &e) {
        EXPECT_EQ(e.text, QByteArray("USB Port init failed"));
    }
    // The constructor threw, so the destructor does not run and the log has no closing line.
    EXPECT_EQ(onlyByteLog(), QByteArray("QVBsio open\r\nERROR:USB Port init failed\r\n"));
}

TEST_F(BulkPortTest, PortNinetyFiveSessionLogsWithTheMaskAndEndsWhenTheDeviceGoes)
{
    setUsbDevice95("1234:5678");
    {
        // The inner block destroys qv before the checks that follow it, since the device release
        // and the closing log line come from its destruction.
        QVBsio qv(95, 9600, 8, 0, 0, 0, 0, 0, 46, 1, m_settings);
        // the driver XORs type-46 frames itself; the log shows them plain
        EXPECT_EQ(qv.Write("\x54", 1), 1);
        EXPECT_EQ(qv.Write("\x1a\x0d\x19", 3), 3);
        // The earlier writes return their own length though nothing has been sent yet; the one
        // that completes the frame returns the whole transfer, 1 + 3 + 1 = 5.
        EXPECT_EQ(qv.Write("\x55", 1), 5);
        EXPECT_EQ(device().written, QList<QByteArray>{"\x54\x1a\x0d\x19\x55"});
        device().incoming = {{"\x4e"}, {QByteArray(), UsbBulkDevice::ErrorNoDevice}};
        unsigned char b = 0;
        EXPECT_EQ(qv.ReadByte(&b), 1);
        // The caller receives the byte still masked. In the log it appears as 0x4E ^ 0x48 = 0x06.
        EXPECT_EQ(b, 0x4e);
        try {
            qv.ReadByte(&b);
            FAIL() << "read went on without a device";
        } catch (const QVBsioError &e) {
            EXPECT_EQ(e, (QVBsioError{-ENODEV, 95, 7}));
        }
    }
    EXPECT_EQ(device().closes, 1) << "device released with the port";
    EXPECT_EQ(onlyByteLog(), QByteArray("QVBsio open\r\n\x1cREQ\x1d\x06\r\nClose QVBSio"));
    EXPECT_EQ(dataFile("USB5_Send.log").count("Send called"), 3);
}
