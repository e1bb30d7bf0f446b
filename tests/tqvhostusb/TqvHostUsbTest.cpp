#include "EmulatedUsbDevice.h"
#include "OmaUsbTracers.h"
#include "TestSupport.h"
#include "TracerSim.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <atomic>
#include <chrono>
#include <thread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

struct HostRun
{
    int exitCode = -1;
    QString out;
    QString err;
};

// The tracer control registered in a scratch registry, its program folder a
// scratch folder; tqvhost inherits the umockdev preload and test bed of this
// program, so the control's libusb sees the emulated devices.
class TqvHostUsb : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        ASSERT_TRUE(UsbEmulationAvailable()) << "run this program under umockdev-wrapper";
        writeIni();
        const HostRun registered = tqvhost({u"register"_s, QString::fromLocal8Bit(ZK_QINTRA_LIBRARY)});
        ASSERT_EQ(registered.exitCode, 0) << registered.err.toStdString();
    }

    // The control's settings: the emulated port-95 device, and COM5 when a
    // serial line is given.
    void writeIni(const QString &com5 = {})
    {
        QFile ini(m_dir.filePath(u"TqvQintra.ini"_s));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write(QByteArray("[TqvQintra]\r\nUsbDevice95=") + UsbDevice95Setting + "\r\n");
        if (!com5.isEmpty())
            ini.write("COM5=" + com5.toLocal8Bit() + "\r\n");
    }

    HostRun tqvhost(QStringList args, const QString &discovery = {})
    {
        args.prepend(m_dir.filePath(u"com-registry.ini"_s));
        args.prepend(u"--registry"_s);
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(u"ZK4_PROGRAM_DIR"_s, m_dir.path());
        if (!discovery.isEmpty())
            env.insert(u"ZK4_TRACER_DISCOVERY"_s, discovery);
        // tqvhost is preloaded like this program: a sanitizer build must let
        // the preload come first
        env.insert(u"ASAN_OPTIONS"_s, env.value(u"ASAN_OPTIONS"_s) + u":verify_asan_link_order=0"_s);
        p.setProcessEnvironment(env);
        p.setWorkingDirectory(m_dir.path());
        p.start(QString::fromLocal8Bit(ZK_TQVHOST), args);
        EXPECT_TRUE(p.waitForFinished(60000));
        HostRun r;
        r.exitCode = p.exitCode();
        r.out = QString::fromUtf8(p.readAllStandardOutput());
        r.err = QString::fromUtf8(p.readAllStandardError());
        return r;
    }

    QByteArray dataFile(const QString &name) const
    {
        QFile f(m_dir.filePath(name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<none>");
    }

    QTemporaryDir m_dir;
};

QString eventLine(int number, const char *text)
{
    return u"event TraceEvent #1(%1, \"%2\")"_s.arg(number).arg(QLatin1StringView(text));
}

// The values the host printed for GetData, in order.
QStringList getDataValues(const QString &out)
{
    QStringList values;
    for (const QString &line : out.split(u'\n'))
        if (line.startsWith(u"GetData = "_s))
            values << line.mid(10);
    return values;
}

// GetData by dispatch id: the shape128 text and the OMA record.
const QStringList GetDataLines = {u"call #10 0"_s, u"call #10 100"_s};

TEST_F(TqvHostUsb, UsbSessionFromStartToEventNine)
{
    for (const OmaUsbTracer &t : OmaUsbTracers) {
        SCOPED_TRACE(t.name);
        EmulatedUsbDevice device(omaUsbDevice(t));
        TracerSim sim;
        // the operator presses the key a second after Start
        ASSERT_TRUE(connectDeviceToSim(device, sim, omaUsbSession(t, 1.0))) << device.error().toStdString();
        const HostRun run = tqvhost(QStringList{u"run"_s, u"TqvQintra.QintraCtrl.1"_s,
                                        u"set TracerTyp=%1"_s.arg(t.tracerType), u"set #7=%1"_s.arg(t.port),
                                        u"call Start"_s, u"waitfor 9 %1"_s.arg(waitCeilingMs(60000)), u"events"_s}
            + GetDataLines + QStringList{u"call Stop"_s});
        EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
        EXPECT_TRUE(sim.finish()) << sim.errors().toStdString();
        EXPECT_TRUE(run.out.contains(u"Start = 0"_s)) << run.out.toStdString();
        QStringList events;
        for (const QString &line : run.out.split(u'\n'))
            if (line.startsWith(u"event TraceEvent "_s))
                events << line;
        ASSERT_FALSE(events.isEmpty()) << run.out.toStdString();
        EXPECT_EQ(events.first(), eventLine(0, "Tracer started"));
        EXPECT_EQ(events.value(1), u"event TraceEvent #1(99, \"%1 COM%2,19200,8,0,0,0 ver:4.42 TQV debug=0\")"_s
                                       .arg(t.tracerType)
                                       .arg(t.port));
        for (const auto &[number, text] : {std::pair{5, "Opening serial port."}, {12, "INI requested"},
                 {10, "INI session"}, {13, "JOB requested"}, {11, "Working on JOB"}})
            EXPECT_TRUE(events.contains(eventLine(number, text))) << text;
        // the session's last word
        EXPECT_EQ(events.last(), eventLine(9, "Data successfully received.")) << run.out.toStdString();
        // the control keeps what the tracer sent
        const QByteArray answer = OmaTraceAnswer + '\x1e';
        EXPECT_TRUE(dataFile(u"QintraIN.bin"_s).startsWith('\x1c' + answer)) << dataFile(u"QintraIN.bin"_s).constData();
        EXPECT_EQ(dataFile(u"USB_LastError.log"_s), "<none>");
        EXPECT_EQ(device.claimedInterfaces(), 0) << "device given back";
        QFile::remove(m_dir.filePath(u"QintraIN.bin"_s));

        // the host gets the shape it gets from the same tracer over a serial
        // line: the same shape128 text and the same OMA record
        const QStringList overUsb = getDataValues(run.out);
        ASSERT_EQ(overUsb.size(), 2) << run.out.toStdString();
        // quoted: box, bridge, then the first of the traced radii
        EXPECT_EQ(overUsb[0].size(), 2 + 12 + 4 * 128) << overUsb[0].toStdString();
        EXPECT_EQ(overUsb[0].mid(1 + 12, 4), u"2500"_s) << overUsb[0].toStdString();
        TracerSim ptySim;
        ASSERT_TRUE(ptySim.startPty(omaUsbSession(t, 1.0)));
        writeIni(ptySim.hostDevice());
        const HostRun pty = tqvhost(QStringList{u"run"_s, u"TqvQintra.QintraCtrl.1"_s,
                                        u"set TracerTyp=%1"_s.arg(t.tracerType), u"set Port=5"_s,
                                        u"set Rate=9600"_s, u"call Start"_s, u"waitfor 9 30000"_s, u"events"_s}
            + GetDataLines + QStringList{u"call Stop"_s});
        writeIni();
        EXPECT_EQ(pty.exitCode, 0) << pty.err.toStdString();
        EXPECT_TRUE(ptySim.finish()) << ptySim.errors().toStdString();
        EXPECT_TRUE(pty.out.contains(eventLine(9, "Data successfully received."))) << pty.out.toStdString();
        EXPECT_EQ(overUsb, getDataValues(pty.out));
        QFile::remove(m_dir.filePath(u"QintraIN.bin"_s));
    }
}

TEST_F(TqvHostUsb, GetIPTracersListsTheTracersThatAnnounceThemselves)
{
    // A port of its own instead of 33511, so that no other test program (of
    // this build tree or another) listening there meanwhile can take it;
    // the listening window is the whole seven seconds.
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    {
        const int probe = ::socket(AF_INET, SOCK_DGRAM, 0);
        ASSERT_EQ(::bind(probe, reinterpret_cast<sockaddr *>(&to), sizeof to), 0);
        socklen_t length = sizeof to;
        ::getsockname(probe, reinterpret_cast<sockaddr *>(&to), &length);
        ::close(probe);
    }
    const QString discovery = u"%1,7000"_s.arg(ntohs(to.sin_port));

    // two network tracers announce themselves every half second, with a
    // foreign device between them
    std::atomic<bool> done{false};
    std::thread peer([&] {
        const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
        const QByteArray datagrams[] = {
            "DEV=TRC\r\nNAME=E-TESS 2\r\nIP=192.168.1.20\r\nPORT=4000\r\n",
            "DEV=PRN\r\nIP=192.168.1.99\r\nPORT=9100\r\n",
            "DEV=TRC BLUE\x1dIP=192.168.1.21\x1dPORT=4001\x1d",
        };
        while (!done) {
            for (const QByteArray &d : datagrams)
                ::sendto(fd, d.constData(), size_t(d.size()), 0, reinterpret_cast<const sockaddr *>(&to), sizeof to);
            for (int i = 0; i < 50 && !done; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        ::close(fd);
    });
    const auto started = std::chrono::steady_clock::now();
    const HostRun run = tqvhost({u"run"_s, u"TqvQintra.QintraCtrl.1"_s, u"call GetIPTracers"_s, u"events"_s}, discovery);
    const auto took = std::chrono::steady_clock::now() - started;
    done = true;
    peer.join();
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_TRUE(run.out.contains(u"GetIPTracers = \"36:192.168.1.20:4000;38:192.168.1.21:4001\""_s))
        << run.out.toStdString();
    EXPECT_TRUE(run.out.contains(eventLine(200, "GetIPAddress started."))) << run.out.toStdString();
    EXPECT_TRUE(run.out.contains(eventLine(202, "Finished receiving"))) << run.out.toStdString();
    EXPECT_GE(took, std::chrono::milliseconds(7000)) << "the whole listening window";
}

} // namespace
