/*
 * Drives the serial tracer through its hand-shakes and holds helpers that NidekLAN and WecoTrc use
 * as well. Trace exchanges single control bytes, then collects nine blocks in Buffer and sets
 * ShapeValid; GetShape decodes that record, or an imported one, through DecodeNidekRadii. A wrong
 * or missing answer throws a negative step code, which EndFailedSession turns into the event and
 * the result. A stop is noticed between exchanges by checkCancel, or when the cancelled port fails
 * a call.
 */
#include "NidekTrc.h"

#include "NidekLAN.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

constexpr unsigned char ENQ = 0x05;
constexpr unsigned char EOT = 0x04;
constexpr unsigned char ACK = 0x06;

void writeBytes(QVBsio &port, const void *bytes, int count)
{
    port.Write(bytes, count);
}

void writeByte(QVBsio &port, unsigned char byte)
{
    port.Write(&byte, 1);
}

// One byte within the time-out; -1 when none came.
int readOne(QVBsio &port)
{
    unsigned char b = 0;
    return port.Read(&b, 1) == 1 ? b : -1;
}

} // namespace

int ReadWhole(QVBsio &port, unsigned char *into, int count)
{
    int got = port.Read(into, count);
    // A failed read counts as no bytes, so callers need only compare the result with count.
    if (got < 0)
        return 0;
    while (port.isTcp() && got < count) {
        const int n = port.Read(into + got, count - got);
        if (n <= 0)
            break;
        got += n;
    }
    return got;
}

int ScaledRadius(int radius, float scale)
{
    // Clamped before the cast, since converting an out-of-range double to int is undefined: a
    // radius of 192535 at scale 65535 is about 12.6 billion. Truncation goes towards zero, so 2501
    // at 0.5 gives 1250.
    const double v = std::trunc(double(radius) * scale);
    if (v >= 2147483647.0)
        return 2147483647;
    if (v <= -2147483648.0)
        return -2147483647 - 1;
    return int(v);
}

NidekExtents DecodeNidekRadii(int start, const unsigned char *differences, bool startIsRadius0, float scale,
    TraceShape *shape)
{
    NidekExtents e;
    shape->right128[0] = start;
    int radius = start;
    for (int i = 0; i < 1000; ++i) {
        // NidekTrc passes b + 7, where entry 0 is the low byte of the start radius itself and must
        // be skipped. Entries are signed: 0xFE lowers the radius by 2.
        if (i > 0 || !startIsRadius0)
            radius += static_cast<signed char>(differences[i]);
        shape->rightRadii[i] = radius;
        // Mirrors at the vertical axis: radius 0 goes to 500 and 500 to 0, while 250 stays at 250.
        shape->leftRadii[(1500 - i) % 1000] = ScaledRadius(radius, scale);
        // Radii 0 to 7 fall into slot 0, and radius 8 opens slot 1 (1024 / 1000). Zero means still
        // empty, so the caller must have cleared the shape.
        int &slot = shape->right128[128 * i / 1000];
        if (slot == 0)
            slot = radius;
        const double angle = i * 6.2831853076 / 1000;
        const double x = radius * std::cos(angle);
        const double y = radius * std::sin(angle);
        e.minX = std::min(e.minX, x);
        e.maxX = std::max(e.maxX, x);
        e.minY = std::min(e.minY, y);
        e.maxY = std::max(e.maxY, y);
    }
    shape->radiusCount = 1000;
    return e;
}

QByteArray EventText(const char *pattern, int a, int b)
{
    char text[160];
    // Longer text is cut to 159 characters; a pattern with one %d leaves b unused.
    std::snprintf(text, sizeof text, pattern, a, b);
    return QByteArray(text);
}

std::unique_ptr<TRACER> CreateNidekTracer(int tracerType)
{
    // The number only selects the class: the new driver keeps TracerTyp at -1 until the caller
    // sets it, and OpenPort and GetShape pass that field on.
    switch (tracerType) {
    case 10:
    case 20:
    case 52:
        return std::make_unique<NidekTrc>();
    case 14:
        return std::make_unique<NidekLAN>();
    default:
        return nullptr;
    }
}

int NidekTrc::Trace()
{
    if (TestMode) {
        Message(-3, "Test modus not supported.");
        ShapeValid = false;
        return -3;
    }
    try {
        OpenPort();
        const std::shared_ptr<QVBsio> line = port();
        if (!line)
            throw TracerText { "Receive thread cancled" };
        QVBsio &p = *line;
        const auto checkCancel = [this] {
            if (CancelRequested)
                throw TracerText { "Receive thread cancled" };
        };
        p.SetTimeouts(0, 50);

        Message(10, "Sending enquiry.");
        writeByte(p, ENQ);
        Message(30, "Waiting for answer.");
        if (readOne(p) != ACK)
            throw -30;
        checkCancel();

        static const unsigned char readCommand[5] = { 0x52, 0x00, 0x00, 0x09, 0x5B };
        Message(11, "Sending read-command.");
        writeBytes(p, readCommand, 5);
        Message(31, "Waiting for answer.");
        if (readOne(p) != ACK)
            throw -31;

        Message(12, "Sending EOT.");
        // EOT turns the roles round: the tracer now enquires with ENQ and the host acknowledges.
        writeByte(p, EOT);
        Message(32, "Waiting for answer.");
        if (readOne(p) != ENQ)
            throw -32;

        Message(33, "Waiting for answer.");
        writeByte(p, ACK);
        unsigned char status[5] = {};
        if (ReadWhole(p, status, 5) != 5 || status[1] != 0x00)
            throw -33;
        checkCancel();
        Message(13, "Sending ACK.");
        writeByte(p, ACK);

        BufferLength = 0;
        for (int i = 0; i < BlockCount; ++i) {
            Message(34 + i, "Read data.");
            // Block i lands at 128 * i. The codes overlap: -35 is a short block 1 or a missing
            // byte after block 0.
            if (ReadWhole(p, Buffer.get() + BlockSize * i, BlockSize) < BlockSize)
                throw -(34 + i);
            BufferLength += BlockSize;
            if (readOne(p) < 0) // the byte after a block; its value is not used
                throw -(35 + i);
            // Checked before the ACK, so a stop leaves the current block unacknowledged.
            checkCancel();
            Message(10 + i, "Sending ACK.");
            writeByte(p, ACK);
        }

        if (readOne(p) < 0)
            throw -44;
        writeByte(p, ACK);
        p.SetTimeouts(0, 100);

        // Set before event 9, so a host that asks for the shape on that event finds it valid.
        ShapeValid = true;
        Message(9, "Data successfully received.");
        ClosePort();
        return 0;
    } catch (...) {
        return EndFailedSession();
    }
}

int NidekTrc::GetShape(TraceShape *shape)
{
    // an imported text shorter than the fields read below holds no record
    if (!ShapeValid || BufferLength < DecodedSize)
        return -99;
    const unsigned char *b = Buffer.get();
    const auto u16 = [b](int at) { return int(b[at]) << 8 | int(b[at + 1]); };

    shape->clear();
    shape->zCount = 0;
    shape->tracerType = TracerTyp;
    shape->traceType = b[0] == 'P' ? 1 : b[0] == 'F' ? 0 : 9;

    const int frameWidth = u16(4);
    const int circRight = u16(1012);
    const int circLeft = u16(1014);
    // Worked out from the raw values, before a missing side's circumference is replaced by the
    // other's further down.
    const float scale = circLeft != 0 && circRight != 0 ? float(circLeft) / float(circRight) : 1.0f;

    // radius 0 at bytes 6-7, the difference of radius i at byte 7 + i
    const auto [minX, maxX, minY, maxY] = DecodeNidekRadii(u16(6), b + 7, true, scale, shape);

    shape->vboxRight = float((maxY - minY) / 100);
    shape->vboxLeft = float(double(shape->vboxRight) * scale);
    shape->hboxRight = float((maxX - minX) / 100);
    shape->hboxLeft = float(double(shape->hboxRight) * scale);

    // Only a frame gets a bridge, frame width minus box width; below 1 mm, and for other trace
    // types, dbl is 0.
    if (shape->traceType == 0) {
        const double dbl = (frameWidth - (maxX - minX)) / 100;
        shape->dbl = dbl >= 1.0 ? float(dbl) : 0.0f;
    }

    shape->circRight = float(circRight / 100.0);
    shape->circLeft = float(circLeft / 100.0);
    shape->ztiltRight = shape->ztiltLeft = float(b[2] / 10.0);
    shape->fcrvRight = shape->fcrvLeft = float(b[3] / 10.0);

    const bool right = shape->circRight > 1.0f;
    const bool left = shape->circLeft > 1.0f;
    if (right && left) {
        shape->sidesPresent = 3;
    } else if (right) {
        shape->sidesPresent = 1;
        shape->circLeft = shape->circRight;
    } else if (left) {
        shape->sidesPresent = 2;
        shape->circRight = shape->circLeft;
    } else {
        shape->sidesPresent = 0;
    }
    return 0;
}
