/*
 * Runs whole sessions of two tracer drivers over an emulated USB device and checks what each
 * leaves behind. A simulator's bytes pass through the device to the driver's port and back, while
 * Trace() runs in the test thread and a second thread limits its time. One test repeats the
 * session over a pty and expects the same exchange and shape; the other unplugs the device in
 * mid-session and expects a read error.
 */
#include "EmulatedUsbDevice.h"
#include "OmaUsbTracers.h"
#include "GT3000OMA.h"
#include "GT5000OMA.h"
#include "SessionFixture.h"
#include "UsbLibraryPort.h"

#include <QElapsedTimer>

#include <cerrno>
#include <cstring>
#include <functional>
#include <memory>


namespace {

// Holds a factory rather than a driver because the first test needs two fresh drivers per case,
// one for USB and one for the pty.
struct UsbSessionCase
{
    OmaUsbTracer tracer;
    std::function<std::unique_ptr<TracerOMA>()> make;
};

std::ostream &operator<<(std::ostream &os, const UsbSessionCase &c)
{
    return os << c.tracer.name;
}

template <class T>
std::function<std::unique_ptr<TracerOMA>()> maker()
{
    return [] { return std::make_unique<T>(); };
}

// Index and driver type belong together: a changed order in OmaUsbTracers would pair a driver with
// the other tracer's port, script and golden file.
const UsbSessionCase Cases[] = {
    {OmaUsbTracers[0], maker<GT3000OMA>()},
    {OmaUsbTracers[1], maker<GT5000OMA>()},
};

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
        // The default library is a static setting that outlives the fixture, so the old value is
        // kept for TearDown to put back.
        m_library = OMAGT3USB::defaultLibrary();
        OMAGT3USB::setDefaultLibrary(SHIPPED_GT3_LIBRARY);
        QFile ini(folderFile(QStringLiteral("TqvQintra.ini")));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write(QByteArray("[TqvQintra]\r\nUsbDevice95=") + UsbDevice95Setting + "\r\n");
        ini.close();
        m_settings = TracerSettings::load(m_dir.path());
    }
    void TearDown() override
    {
        OMAGT3USB::setDefaultLibrary(m_library);
        SessionFixture::TearDown();
    }

    // A session of driver on the case's USB port, bounded by a watchdog.
    int runUsb(TracerOMA &driver, const OmaUsbTracer &c, const std::function<void()> &during = {})
    {
        driver.Settings = m_settings;
        driver.HostWindow = &m_sink;
        driver.TracerTyp = c.tracerType;
        driver.Setup(c.port, 9600, 8, 0, 0, 0, 0, 0);
        std::atomic<bool> done{false};
        std::thread watchdog([&] {
            // Runs beside Trace(), which blocks the calling thread; the 20 s below start only when
            // it returns.
            if (during)
                during();
            // 2000 rounds of 10 ms make 20 s; the flag is polled so that a finished session is
            // noticed within about one round.
            for (int i = 0; i < 2000 && !done; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            if (!done) {
                ADD_FAILURE() << "session still running after 20 s";
                driver.CancelRequested = true;
                driver.ClosePort();
            }
        });
        const int result = driver.Trace();
        // Must come before join(), or the watchdog would run out its time and report a failure for
        // a session that has ended.
        done = true;
        watchdog.join();
        return result;
    }

    QByteArray m_library;
    TracerSim m_usbSim;
};

TEST_P(UsbSessionTest, SessionEndsWithTheShapeItGivesOverAPty)
{
    const OmaUsbTracer c = GetParam().tracer;
    EmulatedUsbDevice device(omaUsbDevice(c));
    ASSERT_TRUE(connectDeviceToSim(device, m_usbSim, omaUsbSession(c))) << device.error().toStdString();
    std::unique_ptr<TracerOMA> usbDriver = GetParam().make();
    EXPECT_EQ(runUsb(*usbDriver, c), 0);
    EXPECT_TRUE(m_usbSim.finish()) << m_usbSim.errors().toStdString();
    EXPECT_TRUE(m_sink.has(9, QStringLiteral("Data successfully received.")));
    EXPECT_EQ(bufferText(*usbDriver), tracerFrame(OmaTraceAnswer));
    EXPECT_FALSE(usbDriver->port()) << "port released";
    EXPECT_EQ(device.claimedInterfaces(), 0) << "interface released with the port";
    EXPECT_FALSE(QFile::exists(folderFile(QStringLiteral("USB5_Send.log")))) << "no send log at debug level 0";
    // port 95 reports each bulk-in time-out while it waits for the tracer
    if (c.port == 93) {
        EXPECT_FALSE(QFile::exists(folderFile(QStringLiteral("USB_LastError.log"))));
    }
    // every frame went out as one transfer, a lone ACK as one of its own;
    // port 93 ends with the library's "C"
    const char ack = c.wireXor ? char(0x06 ^ 0x48) : char(0x06);
    QList<QByteArray> transfers = device.outTransfers();
    if (c.port == 93) {
        EXPECT_EQ(transfers.takeLast(), "C");
    }
    // With wireXor the ACK goes out as 0x06 ^ 0x48 = 0x4E, and in the same way the frame marks
    // 0x1C and 0x1D become 0x54 and 0x55.
    for (const QByteArray &t : transfers)
        EXPECT_TRUE(t == QByteArray(1, ack)
            || (t.startsWith(c.wireXor ? '\x54' : '\x1c') && t.endsWith(c.wireXor ? '\x55' : '\x1d')))
            << t.toHex().constData();
    // byte for byte the exchange recorded over a pty
    const QString diff = compareWithGolden(m_usbSim.transcript(), QLatin1StringView(c.ptyGolden));
    EXPECT_TRUE(diff.isEmpty()) << diff.toStdString();

    // the same tracer over a pty
    std::unique_ptr<TracerOMA> ptyDriver = GetParam().make();
    m_sink.clear();
    ASSERT_EQ(run(*ptyDriver, omaUsbSession(c), c.tracerType), 0) << simErrors().toStdString();
    EXPECT_TRUE(m_simOk) << simErrors().toStdString();

    auto overUsb = std::make_unique<TraceShape>();
    auto overPty = std::make_unique<TraceShape>();
    ASSERT_EQ(usbDriver->GetShape(overUsb.get()), 0);
    ASSERT_EQ(ptyDriver->GetShape(overPty.get()), 0);
    // Checked before the comparison, since two equally empty shapes would also match.
    EXPECT_EQ(overUsb->radiusCount, 4);
    EXPECT_EQ(std::memcmp(overUsb.get(), overPty.get(), sizeof(TraceShape)), 0);
}

TEST_P(UsbSessionTest, TracerUnpluggedInMidSessionEndsItWithAReadError)
{
    const OmaUsbTracer c = GetParam().tracer;
    EmulatedUsbDevice device(omaUsbDevice(c));
    SimScript script;
    // The closing sleep keeps the simulator silent after the INI answer, so the driver is left
    // waiting for data when the device goes.
    script.sleep(0.3)
        .xorWire(c.wireXor)
        .sendFrame(OmaRequestIni)
        .expectAck()
        .expectFrame("ANS=INI\r\nSTATUS=0\r\n")
        .sleep(3);
    ASSERT_TRUE(connectDeviceToSim(device, m_usbSim, script)) << device.error().toStdString();
    std::unique_ptr<TracerOMA> driver = GetParam().make();
    QElapsedTimer t;
    t.start();
    const int result = runUsb(*driver, c, [&] {
        // the tracer goes once it has the ACK and the INI answer
        if (device.waitForOutTransfers(2, 5000))
            device.unplug();
    });
    EXPECT_EQ(result, -ENODEV);
    EXPECT_LT(t.elapsed(), 2500) << "no waiting on for a device that is gone";
    // With ENODEV at 19, as on Linux, the event has the number -19 and the text "Sio Error -19".
    EXPECT_TRUE(m_sink.has(-ENODEV, QStringLiteral("Sio Error %1").arg(-ENODEV)));
    EXPECT_EQ(m_sink.count(9), 0);
    EXPECT_FALSE(driver->port()) << "port released";
    m_usbSim.finish(5000);
}

// The tracer's name becomes part of the test name, so it must be unique and hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Usb, UsbSessionTest, ::testing::ValuesIn(Cases),
    [](const ::testing::TestParamInfo<UsbSessionCase> &info) { return std::string(info.param.tracer.name); });

} // namespace
