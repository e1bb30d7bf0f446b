#include "EmulatedUsbDevice.h"
#include "GT3000OMA.h"
#include "GT5000OMA.h"
#include "SessionFixture.h"
#include "UsbLibraryPort.h"

#include <QElapsedTimer>

#include <cerrno>
#include <cstring>
#include <functional>
#include <memory>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// The tracer's four messages of an OMA session and what it expects back.
const QByteArray M1 = "REQ=INI\r\n";
const QByteArray M2 = "ANS=INI\r\nDEF=ABC;5\r\n";
const QByteArray M3 = "REQ=TRC\r\nJOB=42\r\nTRCFMT=1;400;E;R;F\r\n";
const QByteArray M4 = "ANS=TRC\r\nJOB=42\r\nTRCFMT=1;4;E;R;F\r\nR=2500;2600;2500;2400\r\n";

struct UsbSessionCase
{
    const char *name;
    int port;
    int tracerType;
    std::function<std::unique_ptr<TracerOMA>()> make;
    bool wireXor;
    QByteArray iniAnswer; // what the driver answers to the INI session
    QByteArray jobFormats;
    const char *ptyGolden;
};

std::ostream &operator<<(std::ostream &os, const UsbSessionCase &c)
{
    return os << c.name;
}

template <class T>
std::function<std::unique_ptr<TracerOMA>()> maker()
{
    return [] { return std::make_unique<T>(); };
}

const QByteArray Three512 = "TRCFMT=3;512;E;B\r\nZFMT=3;512;E;B\r\n";

const UsbSessionCase Cases[] = {
    {"GT3000OMA", 93, 43, maker<GT3000OMA>(), false,
        "INI\r\nSTATUS=0\r\nDEF=ABC;1234\r\nTRCFMT=3;1000;E;B\r\nZFMT=3;250;E;B\r\n",
        "TRCFMT=3;1000;E;B\r\nZFMT=3;250;E;B\r\n", "tracer/oma-GT3000OMA.golden"},
    {"GT5000OMA", 95, 46, maker<GT5000OMA>(), true,
        "INI\r\nSTATUS=0\r\nDEF=ABC;1234\r\n" + Three512 + "TIMEOUT=30;30;6\r\n",
        "TRCFMT=1;512;E;B\r\nZFMT=1;512;E;B\r\n", "tracer/oma-GT5000OMA-usb.golden"},
};

SimScript wholeSession(const UsbSessionCase &c)
{
    SimScript script;
    script.sleep(0.3)
        .xorWire(c.wireXor)
        .sendFrame(M1)
        .expectAck()
        .expectFrame("ANS=INI\r\nSTATUS=0\r\n")
        .sendFrame(M2)
        .expectAck()
        .expectFrame("ANS=" + c.iniAnswer)
        .sendFrame(M3)
        .expectAck()
        .expectFrame("ANS=TRC\r\nSTATUS=0\r\nJOB=42\r\n" + c.jobFormats)
        .sendFrame(M4)
        .expectAck()
        .expectFrame("ANS=TRC\r\nSTATUS=0\r\nJOB=42\r\n");
    return script;
}

EmulatedUsbDevice::Options deviceFor(const UsbSessionCase &c)
{
    EmulatedUsbDevice::Options o;
    if (c.port == 95) {
        o.vendor = 0x1234;
        o.product = 0x0046;
        o.address = 5;
    }
    return o;
}

int connectTo(quint16 port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(port);
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// The simulator plays the tracer; the emulated USB device carries its bytes
// to and from the host, so the driver talks through libusb (and for port 93
// through the shipped libGT3_USB.so) to the same tracer as over a pty.
class UsbSessionTest : public SessionFixture, public ::testing::WithParamInterface<UsbSessionCase>
{
protected:
    void SetUp() override
    {
        SessionFixture::SetUp();
        ASSERT_TRUE(UsbEmulationAvailable()) << "run this program under umockdev-wrapper";
        m_library = OMAGT3USB::defaultLibrary();
        OMAGT3USB::setDefaultLibrary(SHIPPED_GT3_LIBRARY);
        QFile ini(folderFile(QStringLiteral("TqvQintra.ini")));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write("[TqvQintra]\r\nUsbDevice95=1234:0046\r\n");
        ini.close();
        m_settings = TracerSettings::load(m_dir.path());
    }
    void TearDown() override
    {
        OMAGT3USB::setDefaultLibrary(m_library);
        SessionFixture::TearDown();
    }

    // Starts the simulator and connects the device to it.
    bool startTracer(EmulatedUsbDevice &device, const SimScript &script)
    {
        if (!device.error().isEmpty() || !m_usbSim.startListening(script))
            return false;
        const int fd = connectTo(m_usbSim.port());
        if (fd < 0)
            return false;
        device.relay(fd);
        return true;
    }

    // A session of driver on the case's USB port, bounded by a watchdog.
    int runUsb(TracerOMA &driver, const UsbSessionCase &c, const std::function<void()> &during = {})
    {
        driver.Settings = m_settings;
        driver.HostWindow = &m_sink;
        driver.TracerTyp = c.tracerType;
        driver.Setup(c.port, 9600, 8, 0, 0, 0, 0, 0);
        std::atomic<bool> done{false};
        std::thread watchdog([&] {
            if (during)
                during();
            for (int i = 0; i < 2000 && !done; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            if (!done) {
                ADD_FAILURE() << "session still running after 20 s";
                driver.CancelRequested = true;
                driver.ClosePort();
            }
        });
        const int result = driver.Trace();
        done = true;
        watchdog.join();
        return result;
    }

    QByteArray m_library;
    TracerSim m_usbSim;
};

TEST_P(UsbSessionTest, SessionEndsWithTheShapeItGivesOverAPty)
{
    const UsbSessionCase c = GetParam();
    EmulatedUsbDevice device(deviceFor(c));
    ASSERT_TRUE(startTracer(device, wholeSession(c))) << device.error().toStdString();
    std::unique_ptr<TracerOMA> usbDriver = c.make();
    EXPECT_EQ(runUsb(*usbDriver, c), 0);
    EXPECT_TRUE(m_usbSim.finish()) << m_usbSim.errors().toStdString();
    EXPECT_TRUE(m_sink.has(9, QStringLiteral("Data successfully received.")));
    EXPECT_FALSE(usbDriver->port()) << "port released";
    EXPECT_EQ(device.claimedInterfaces(), 0) << "interface released with the port";
    // every frame went out as one transfer, a lone ACK as one of its own;
    // port 93 ends with the library's "C"
    const char ack = c.wireXor ? char(0x06 ^ 0x48) : char(0x06);
    QList<QByteArray> transfers = device.outTransfers();
    if (c.port == 93) {
        EXPECT_EQ(transfers.takeLast(), "C");
    }
    for (const QByteArray &t : transfers)
        EXPECT_TRUE(t == QByteArray(1, ack)
            || (t.startsWith(c.wireXor ? '\x54' : '\x1c') && t.endsWith(c.wireXor ? '\x55' : '\x1d')))
            << t.toHex().constData();
    // byte for byte the exchange recorded over a pty
    const QString diff = compareWithGolden(m_usbSim.transcript(), QLatin1StringView(c.ptyGolden));
    EXPECT_TRUE(diff.isEmpty()) << diff.toStdString();

    // the same tracer over a pty
    std::unique_ptr<TracerOMA> ptyDriver = c.make();
    m_sink.clear();
    ASSERT_EQ(run(*ptyDriver, wholeSession(c), c.tracerType), 0) << simErrors().toStdString();
    EXPECT_TRUE(m_simOk) << simErrors().toStdString();

    auto overUsb = std::make_unique<TraceShape>();
    auto overPty = std::make_unique<TraceShape>();
    ASSERT_EQ(usbDriver->GetShape(overUsb.get()), 0);
    ASSERT_EQ(ptyDriver->GetShape(overPty.get()), 0);
    EXPECT_EQ(overUsb->radiusCount, 4);
    EXPECT_EQ(std::memcmp(overUsb.get(), overPty.get(), sizeof(TraceShape)), 0);
}

TEST_P(UsbSessionTest, TracerUnpluggedInMidSessionEndsItWithAReadError)
{
    const UsbSessionCase c = GetParam();
    EmulatedUsbDevice device(deviceFor(c));
    SimScript script;
    script.sleep(0.3)
        .xorWire(c.wireXor)
        .sendFrame(M1)
        .expectAck()
        .expectFrame("ANS=INI\r\nSTATUS=0\r\n")
        .sleep(3);
    ASSERT_TRUE(startTracer(device, script)) << device.error().toStdString();
    std::unique_ptr<TracerOMA> driver = c.make();
    QElapsedTimer t;
    t.start();
    const int result = runUsb(*driver, c, [&] {
        // the tracer goes once it has the ACK and the INI answer
        if (device.waitForOutTransfers(2, 5000))
            device.unplug();
    });
    EXPECT_EQ(result, -ENODEV);
    EXPECT_LT(t.elapsed(), 2500) << "no waiting on for a device that is gone";
    EXPECT_TRUE(m_sink.has(-ENODEV, QStringLiteral("Sio Error %1").arg(-ENODEV)));
    EXPECT_EQ(m_sink.count(9), 0);
    EXPECT_FALSE(driver->port()) << "port released";
    m_usbSim.finish(5000);
}

INSTANTIATE_TEST_SUITE_P(Usb, UsbSessionTest, ::testing::ValuesIn(Cases),
    [](const ::testing::TestParamInfo<UsbSessionCase> &info) { return std::string(info.param.name); });

} // namespace
