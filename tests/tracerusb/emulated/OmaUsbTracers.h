#pragma once

#include "EmulatedUsbDevice.h"
#include "TracerSim.h"

#include <QByteArray>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

// The two OMA tracers on USB: a GT3000-type tracer behind port 93 (the
// library's ids 1047:0101) and a type-46 tracer behind port 95, whose frames
// travel XORed with 0x48 (ids 1234:0046 in UsbDevice95).
struct OmaUsbTracer
{
    const char *name;
    int port;
    int tracerType;
    bool wireXor;
    QByteArray iniAnswer; // the driver's answer to the INI session
    QByteArray jobFormats; // the formats it asks for in its job answer
    const char *ptyGolden; // the same exchange recorded over a pty
};

inline const char *const UsbDevice95Setting = "1234:0046";

inline const OmaUsbTracer OmaUsbTracers[] = {
    {"GT3000OMA", 93, 43, false, "INI\r\nSTATUS=0\r\nDEF=ABC;1234\r\nTRCFMT=3;1000;E;B\r\nZFMT=3;250;E;B\r\n",
        "TRCFMT=3;1000;E;B\r\nZFMT=3;250;E;B\r\n", "tracer/oma-GT3000OMA.golden"},
    {"GT5000OMA", 95, 46, true,
        "INI\r\nSTATUS=0\r\nDEF=ABC;1234\r\nTRCFMT=3;512;E;B\r\nZFMT=3;512;E;B\r\nTIMEOUT=30;30;6\r\n",
        "TRCFMT=1;512;E;B\r\nZFMT=1;512;E;B\r\n", "tracer/oma-GT5000OMA-usb.golden"},
};

// The tracer's four messages of a session.
inline const QByteArray OmaRequestIni = "REQ=INI\r\n";
inline const QByteArray OmaIniSession = "ANS=INI\r\nDEF=ABC;5\r\n";
inline const QByteArray OmaJobRequest = "REQ=TRC\r\nJOB=42\r\nTRCFMT=1;400;E;R;F\r\n";
inline const QByteArray OmaTraceAnswer = "ANS=TRC\r\nJOB=42\r\nTRCFMT=1;4;E;R;F\r\nR=2500;2600;2500;2400\r\n";

// A whole session as the tracer leads it, after the operator's pause.
inline SimScript omaUsbSession(const OmaUsbTracer &t, double pause = 0.3)
{
    SimScript script;
    script.sleep(pause)
        .xorWire(t.wireXor)
        .sendFrame(OmaRequestIni)
        .expectAck()
        .expectFrame("ANS=INI\r\nSTATUS=0\r\n")
        .sendFrame(OmaIniSession)
        .expectAck()
        .expectFrame("ANS=" + t.iniAnswer)
        .sendFrame(OmaJobRequest)
        .expectAck()
        .expectFrame("ANS=TRC\r\nSTATUS=0\r\nJOB=42\r\n" + t.jobFormats)
        .sendFrame(OmaTraceAnswer)
        .expectAck()
        .expectFrame("ANS=TRC\r\nSTATUS=0\r\nJOB=42\r\n");
    return script;
}

inline EmulatedUsbDevice::Options omaUsbDevice(const OmaUsbTracer &t)
{
    EmulatedUsbDevice::Options o;
    if (t.port == 95) {
        o.vendor = 0x1234;
        o.product = 0x0046;
        o.address = 5;
    }
    return o;
}

// Starts sim with script as a TCP server and puts the device's far side on
// it: the host's bulk-out transfers reach the simulator, its bytes come
// back in bulk-in packets.
inline bool connectDeviceToSim(EmulatedUsbDevice &device, TracerSim &sim, const SimScript &script)
{
    if (!device.error().isEmpty() || !sim.startListening(script))
        return false;
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(sim.port());
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr) != 0) {
        ::close(fd);
        return false;
    }
    device.relay(fd);
    return true;
}
