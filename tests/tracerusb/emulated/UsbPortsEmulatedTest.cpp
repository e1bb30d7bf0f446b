#include "EmulatedFixture.h"

#include "QVBsio.h"
#include "QVBsioError.h"
#include "UsbBulkPort.h"

#include <QElapsedTimer>

#include <cerrno>
#include <chrono>
#include <thread>

namespace {

using Options = EmulatedUsbDevice::Options;

Options device95(bool bulkPair = true, int packetSize = 64)
{
    Options o;
    o.vendor = 0x1234;
    o.product = 0x0046;
    o.address = 5;
    o.bulkPair = bulkPair;
    o.packetSize = packetSize;
    return o;
}

std::uint16_t write(OMAUSBPort &port, const QByteArray &bytes)
{
    return port.UsbWrite(reinterpret_cast<const unsigned char *>(bytes.constData()), std::uint16_t(bytes.size()));
}

QByteArray read(OMAUSBPort &port, int count)
{
    unsigned char buffer[1024];
    const int n = port.UsbRead(buffer, std::uint16_t(count));
    return QByteArray(reinterpret_cast<char *>(buffer), n);
}

// Bytes in which a lost or repeated piece shows.
QByteArray pattern(int size)
{
    QByteArray p;
    for (int i = 0; i < size; ++i)
        p += char('A' + i % 26 + (i / 26) % 2 * 32);
    return p;
}

using EmulatedPortTest = EmulatedUsbTest;

TEST_F(EmulatedPortTest, PortNinetyFiveOpensOnlyTheNamedDeviceWithABulkPair)
{
    const struct
    {
        const char *name;
        Options device;
        const char *setting;
        QByteArray error; // empty: opens
    } cases[] = {
        {"bulk pair on interface 0", device95(), "1234:0046", {}},
        {"high-speed packets", device95(true, 512), "1234:46", {}},
        {"setting names other ids", device95(), "1234:0047", "Can't create usb driver5"},
        {"interrupt endpoints only", device95(false), "1234:0046", "USB QueryPipe failed"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EmulatedUsbDevice device(c.device);
        ASSERT_TRUE(device.error().isEmpty()) << device.error().toStdString();
        setUsbDevice95(c.setting);
        QFile::remove(QDir(m_dir.path()).filePath(QStringLiteral("USB_LastError.log")));
        try {
            QVBsio qv(95, 9600, 8, 0, 0, 0, 0, 0, 46, 0, m_settings);
            EXPECT_TRUE(c.error.isEmpty()) << "opened";
            EXPECT_EQ(device.claimedInterfaces(), 1);
        } catch (const TracerText &e) {
            EXPECT_EQ(e.text, c.error);
        }
        EXPECT_EQ(device.claimedInterfaces(), 0) << "interface released";
        EXPECT_EQ(dataFile("USB_LastError.log"), c.error.isEmpty() || c.error.startsWith("Can't")
                ? QByteArray("<none>")
                : c.error + "\r\n");
    }
}

TEST_F(EmulatedPortTest, PortNinetyFiveFramesBecomeOneTransferAndAnAckGoesAtOnce)
{
    EmulatedUsbDevice device(device95());
    ASSERT_TRUE(device.error().isEmpty()) << device.error().toStdString();
    OMAGT5USB port(m_settings, device.path(), true, true, LibusbBackend());
    ASSERT_TRUE(port.openSucceeded()) << port.lastError().constData();
    EXPECT_EQ(write(port, "\x54"), 1);
    EXPECT_EQ(write(port, "\x1a\x0d\x19\x75\x01\x06\x01"), 7);
    EXPECT_TRUE(device.outTransfers().isEmpty()) << "nothing before the frame's end";
    EXPECT_EQ(write(port, "\x55"), 9);
    EXPECT_EQ(write(port, "\x06"), 1);
    EXPECT_EQ(device.outTransfers(), (QList<QByteArray>{"\x54\x1a\x0d\x19\x75\x01\x06\x01\x55", "\x06"}));
    // a frame longer than a packet is still one transfer
    const QByteArray text = pattern(200);
    EXPECT_EQ(write(port, "\x54" + text), 201);
    EXPECT_EQ(write(port, "\x55"), 202);
    EXPECT_EQ(device.outTransfers().value(2), "\x54" + text + "\x55");
}

TEST_F(EmulatedPortTest, ReadsOfFewBytesKeepTheRestOfEachPacket)
{
    // the tracer's bytes come in 64-byte packets; libusb reports an
    // overflow if the port asks for less than a packet that is longer
    const struct
    {
        const char *name;
        int port; // 93 or 95
        int packetSize;
        int readSize;
    } cases[] = {
        {"port 95, bytes one by one", 95, 64, 1},
        {"port 95, 5 at a time", 95, 64, 5},
        {"port 95, 512-byte packets", 95, 512, 7},
        {"port 93, 5 at a time", 93, 64, 5},
        {"port 93, one by one", 93, 64, 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Options o = c.port == 95 ? device95(true, c.packetSize) : Options{};
        o.packetSize = c.packetSize;
        EmulatedUsbDevice device(o);
        ASSERT_TRUE(device.error().isEmpty()) << device.error().toStdString();
        std::unique_ptr<OMAUSBPort> port;
        if (c.port == 95)
            port = std::make_unique<OMAGT5USB>(m_settings, device.path(), false, false, LibusbBackend());
        else
            port = std::make_unique<OMAGT3USB>(m_settings, SHIPPED_GT3_LIBRARY);
        ASSERT_TRUE(port->openSucceeded()) << port->lastError().constData();
        const QByteArray sent = pattern(200);
        device.send(sent);
        QByteArray got;
        for (int i = 0; i < 400 && got.size() < sent.size(); ++i)
            got += read(*port, std::min(c.readSize, int(sent.size() - got.size())));
        EXPECT_EQ(got, sent);
        EXPECT_TRUE(port->openSucceeded()) << port->lastError().constData();
        port->Shutdown();
    }
}

TEST_F(EmulatedPortTest, PortNinetyFiveReadsThatFindNothingUsable)
{
    EmulatedUsbDevice device(device95());
    ASSERT_TRUE(device.error().isEmpty()) << device.error().toStdString();
    OMAGT5USB port(m_settings, device.path(), false, false, LibusbBackend());
    ASSERT_TRUE(port.openSucceeded());

    // a device that does not answer: libusb gives up the URB after the
    // bulk-in time-out (scaled here) and the read gives nothing
    QElapsedTimer t;
    t.start();
    EXPECT_EQ(read(port, 10), QByteArray());
    EXPECT_GE(t.elapsed(), 40);
    EXPECT_LT(t.elapsed(), 1000);
    EXPECT_EQ(device.inDiscarded(), 1);
    // waiting out the time-out is what an idle read does: nothing is logged
    EXPECT_EQ(dataFile("USB_LastError.log"), "<none>");

    // a zero-length packet is a read of nothing; the next packet still comes
    device.sendZeroLengthPacket();
    device.send("\x06");
    EXPECT_EQ(read(port, 10), QByteArray());
    EXPECT_EQ(read(port, 10), "\x06");

    // a stalled endpoint: its text, then the next packet
    device.stallNextRead();
    device.send("\x15");
    EXPECT_EQ(read(port, 10), QByteArray());
    EXPECT_EQ(port.lastError(), "Pipe error");
    EXPECT_EQ(read(port, 10), "\x15");
    // the stall's text stays in the log through the next idle time-out
    EXPECT_EQ(read(port, 10), QByteArray());
    EXPECT_EQ(port.lastError(), "Pipe error");
    EXPECT_EQ(dataFile("USB_LastError.log"), "Pipe error\r\n");
}

TEST_F(EmulatedPortTest, PortNinetyThreeThroughTheShippedLibrary)
{
    {
        // no tracer of its ids on the bus
        EmulatedUsbDevice other(device95());
        OMAGT3USB port(m_settings, SHIPPED_GT3_LIBRARY);
        EXPECT_EQ(port.lastError(), "Can not find specified USB device");
    }
    {
        Options o;
        o.bulkPair = false;
        EmulatedUsbDevice wrong(o);
        OMAGT3USB port(m_settings, SHIPPED_GT3_LIBRARY);
        EXPECT_EQ(port.lastError(), "Can not open specified USB device");
    }
    EmulatedUsbDevice device;
    ASSERT_TRUE(device.error().isEmpty()) << device.error().toStdString();
    {
        // a port that has gone gives the device back for the next session
        OMAGT3USB first(m_settings, SHIPPED_GT3_LIBRARY);
        ASSERT_TRUE(first.openSucceeded()) << first.lastError().constData();
        first.Shutdown();
    }
    EXPECT_EQ(device.claimedInterfaces(), 0);
    OMAGT3USB port(m_settings, SHIPPED_GT3_LIBRARY);
    ASSERT_TRUE(port.openSucceeded()) << port.lastError().constData();
    EXPECT_EQ(device.claimedInterfaces(), 1);

    EXPECT_EQ(write(port, "\x1c"), 1);
    EXPECT_EQ(write(port, "REQ=INI\r\n"), 9);
    EXPECT_EQ(write(port, "\x1d"), 11);
    EXPECT_EQ(write(port, "\x06"), 1);
    EXPECT_EQ(device.outTransfers().mid(1), (QList<QByteArray>{"\x1cREQ=INI\r\n\x1d", "\x06"}));

    device.send("ABCDE");
    EXPECT_EQ(read(port, 5), "ABCDE");
    // 3 of 5 within the twelve calls: nothing
    device.send("FGH");
    EXPECT_EQ(read(port, 5), QByteArray());
    // a tracer that stays silent: nothing, after the twelve calls only
    QElapsedTimer silent;
    silent.start();
    EXPECT_EQ(read(port, 5), QByteArray());
    EXPECT_GE(silent.elapsed(), 11 * 5);
    EXPECT_LT(silent.elapsed(), 1000);
    // a stalled endpoint costs one call; the bytes after it still arrive
    device.stallNextRead();
    device.send("IJKLM");
    EXPECT_EQ(read(port, 5), "IJKLM");

    // Shutdown sends "C" and waits for the tracer's byte
    std::thread tracer([&] {
        if (device.waitForOutTransfers(4, 2000))
            device.send("\x06");
    });
    QElapsedTimer t;
    t.start();
    port.Shutdown();
    tracer.join();
    EXPECT_EQ(device.outTransfers().value(3), "C");
    EXPECT_LT(t.elapsed(), 21 * 5) << "the answer ended the wait";
}

TEST_F(EmulatedPortTest, DeviceUnpluggedDuringAReadIsAReadError)
{
    for (const int portNumber : {93, 95}) {
        SCOPED_TRACE(portNumber);
        EmulatedUsbDevice device(portNumber == 93 ? Options{} : device95());
        ASSERT_TRUE(device.error().isEmpty()) << device.error().toStdString();
        setUsbDevice95("1234:0046");
        QVBsio qv(portNumber, 9600, 8, 0, 0, 0, 0, 0, 46, 0, m_settings);
        device.send("\x06");
        char b[4];
        EXPECT_EQ(qv.Read(b, 1), 1);
        std::thread plug([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(150));
            device.unplug();
        });
        QElapsedTimer t;
        t.start();
        try {
            // waits for the tracer, which goes away meanwhile
            for (int i = 0; i < 200; ++i)
                qv.Read(b, 1);
            ADD_FAILURE() << "reads went on without a device";
        } catch (const QVBsioError &e) {
            EXPECT_EQ(e, (QVBsioError{-ENODEV, portNumber, 7}));
        }
        plug.join();
        EXPECT_LT(t.elapsed(), 1500);
        // and so does the next call
        EXPECT_THROW(qv.Read(b, 1), QVBsioError);
    }
}

} // namespace
