/*
 * Runs one session with a tracer that frames its messages and turns the received record into a
 * TraceShape. Trace waits for the opening message, builds its two replies from the identifiers in
 * it, and reads two data messages into the same Buffer, so only the second remains. It sets
 * BufferLength and, once the port is closed, ShapeValid; GetShape decodes only when both allow it.
 * The radii go through DecodeNidekRadii, shared with NidekTrc. Failures are thrown and become an
 * event and a return value at the end of Trace.
 */
#include "NidekLAN.h"

#include "NidekTrc.h"
#include "TracerTiming.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <vector>

namespace {

constexpr unsigned char TracerStart = 0x16;
constexpr unsigned char KindOpen = 1;
constexpr unsigned char KindEnd = 3;
constexpr unsigned char KindSecondData = 4;
constexpr unsigned char KindFirstData = 8;

int payloadLength(const unsigned char *header)
{
    // Low byte first: 0x80 at byte 7 and 0x04 at byte 8 give 128 + 1024 = 1152.
    return int(header[7]) | int(header[8]) << 8;
}

// Reads and drops the count bytes a message announced that do not fit the
// buffer, so that the next session on the line does not take them for its
// answer. Ends when they are read, when no byte comes for a second, when a
// stop is wanted, or after at most DropMs.
void dropAnnounced(QVBsio &port, int count, const std::atomic<bool> &cancelled)
{
    constexpr int DropMs = 30000;
    port.SetTimeouts(20, 10);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(DropMs);
    std::vector<unsigned char> scratch(4096);
    try {
        while (count > 0 && !cancelled && std::chrono::steady_clock::now() < deadline) {
            // Asking for no more than count leaves later bytes on the line; 50003 bytes take
            // twelve full reads of 4096 and one of 851.
            const int n = port.Read(scratch.data(), std::min(count, int(scratch.size())));
            if (n <= 0)
                return;
            count -= n;
        }
    } catch (const QVBsioError &) {
        // a line that fails while being emptied has nothing more to drop
    }
}

} // namespace

int NidekLAN::Trace()
{
    if (TestMode) {
        Message(-3, "Test modus not supported.");
        ShapeValid = false;
        return -3;
    }
    try {
        Message(8, "Please start tracing.");
        OpenPort();
        // A stop may have emptied port() since OpenPort returned, hence the null test; the local
        // copy keeps the port object alive while a stop closes it.
        const std::shared_ptr<QVBsio> line = port();
        if (!line)
            throw -32;
        QVBsio &p = *line;
        unsigned char *buf = Buffer.get();

        // The operator may take a while to trace: no time limit, but Stop
        // still ends the wait.
        p.SetTimeouts(120, 0);
        Message(30, "Waiting for start of transmision...");
        if (p.Read(buf, 1) != 1 || buf[0] != TracerStart)
            throw -32;
        Message(31, "Start of transmision.");

        p.SetTimeouts(20, 200);
        if (ReadWhole(p, buf + 1, 11) < 11)
            throw -33;
        if (buf[1] != KindOpen)
            throw -34;
        Message(32, "OPEN cmd received.");

        // identifiers swapped in the acknowledgement
        const unsigned char ack[HostMessageSize]
            = { 0x17, 0x02, 0x00, buf[5], buf[6], buf[3], buf[4], 0x00, 0x00, 0x00, 0x00, 0x19 };
        // Both replies copy the identifiers now, because the next read starts at buf[0] and
        // overwrites them.
        const unsigned char closeAll[HostMessageSize]
            = { 0x16, 0x05, 0x00, buf[5], buf[6], 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x19 };

        Message(10, "Sending ACK.");
        p.Write(ack, HostMessageSize);
        TracerTiming::sleepMs(10);

        Message(33, "Get answer from tracer");
        if (ReadWhole(p, buf, HeaderSize) < HeaderSize)
            throw -33;
        if (buf[1] == KindEnd)
            throw -35;
        if (buf[1] != KindFirstData)
            throw -34;
        int expected = payloadLength(buf) + TrailerSize;
        // The header can announce 65535 + 3 bytes, more than Buffer holds, so the size is tested
        // before anything is read into it.
        if (expected > BufferSize) {
            dropAnnounced(p, expected, CancelRequested);
            throw -33;
        }
        if (ReadWhole(p, buf, expected) < expected)
            throw -33;

        Message(11, "Sending ACK.");
        p.Write(ack, HostMessageSize);
        TracerTiming::sleepMs(10);
        Message(34, "Get answer from tracer");
        if (ReadWhole(p, buf, HeaderSize) < HeaderSize)
            throw -33;
        if (buf[1] != KindSecondData)
            throw -34;
        TracerTiming::sleepMs(10);
        expected = payloadLength(buf) + TrailerSize;
        if (expected > BufferSize) {
            dropAnnounced(p, expected, CancelRequested);
            throw -331;
        }
        const int got = ReadWhole(p, buf, expected);
        // A shortfall is tolerated once 1152 bytes are in: with 1155 expected, 1152 received pass
        // and 1151 throw.
        if (got < expected && got < FullRecordSize)
            throw -331;
        BufferLength = got;
        if (got > 0)
            Message(35, EventText("Got %d / %d bytes.", got, expected));
        if (got < MinRecordSize)
            throw -331;

        Message(12, "Sending ACK.");
        p.Write(ack, HostMessageSize);
        TracerTiming::sleepMs(100);
        Message(36, "Get answer from tracer");
        // Read into an array of its own, since buf now holds the record; how many bytes arrive is
        // not tested.
        unsigned char last[HostMessageSize];
        ReadWhole(p, last, HostMessageSize);

        Message(13, "Sending CLOSE ALL CMD.");
        // The record is already complete, so a port error in this last write does not fail the
        // session.
        try {
            p.Write(closeAll, HostMessageSize);
        } catch (const QVBsioError &) {
        }
        TracerTiming::sleepMs(200);
        Message(19, "Port closed.");
        ClosePort();
        TracerTiming::sleepMs(100);

        ShapeValid = true;
        Message(9, "Data successfully received.");
        return 0;
    } catch (int code) {
        // The event numbers here are fixed, and a thrown code shows only in the text and the
        // return value; EndFailedSession posts the code itself as the event.
        Message(-210, EventText("Missing expected data %d", code));
        ClosePort();
        return code;
    } catch (const QVBsioError &e) {
        Message(-204, EventText("Sio Error %d", e.code));
        ClosePort();
        return e.code;
    } catch (const TracerText &t) {
        Message(-199, t.text);
        ClosePort();
        return -99;
    }
}

int NidekLAN::GetShape(TraceShape *shape)
{
    if (!ShapeValid || BufferLength < MinRecordSize)
        return -99;
    const unsigned char *b = Buffer.get();
    const auto u16 = [b](int at) { return int(b[at]) | int(b[at + 1]) << 8; };

    shape->clear();
    shape->zCount = 0;
    shape->tracerType = TracerTyp;
    shape->traceType = b[0] == 'P' ? 1 : b[0] == 'F' ? 0 : 9;

    const int frameWidth = u16(4);
    const int circRight = u16(1012);
    const int circLeft = u16(1014);
    // Unless both circumferences exceed 0.5 mm, the left side is the mirrored right one at scale
    // 1; this also avoids a division by zero.
    const float scale = circLeft > 50 && circRight > 50 ? float(circLeft) / float(circRight) : 1.0f;

    // the start radius at bytes 6-7; byte 8 + i is added for radius i,
    // radius 0 included
    const auto [minX, maxX, minY, maxY] = DecodeNidekRadii(u16(6), b + 8, false, scale, shape);

    shape->vboxRight = shape->vboxLeft = float((maxY - minY) / 100);
    shape->hboxRight = shape->hboxLeft = float((maxX - minX) / 100);

    // The bridge field comes first; a frame whose field is below 1 mm gets frame width minus box
    // width instead: 6800 - 4950 gives 18.5 mm. A negative result ends as 0.
    double dbl = u16(1028) / 100.0;
    if (dbl < 1.0 && shape->traceType == 0)
        dbl = (frameWidth - (maxX - minX)) / 100;
    shape->dbl = dbl < 0 ? 0.0f : float(dbl);

    shape->circRight = float(circRight / 100.0);
    shape->circLeft = float(circLeft / 100.0);
    shape->ztiltRight = shape->ztiltLeft = float(b[2] / 10.0);
    shape->fcrvRight = shape->fcrvLeft = float(b[3] / 10.0);

    const bool left = shape->circLeft > 1.0f;
    if (shape->circRight > 1.0f)
        shape->sidesPresent = left ? 3 : 1;
    else
        shape->sidesPresent = left ? 2 : 0;
    return 0;
}
