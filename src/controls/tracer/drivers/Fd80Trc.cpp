/*
 * Fetches one fixed-size record from a tracer over the port and turns it into a TraceShape. Trace
 * runs session, which sends two commands and throws a negative number when an answer has the wrong
 * length; success sets ShapeValid. GetShape returns -99 unless that flag is set, then decodes the
 * raw bytes session left in Buffer, so a successful Trace has to come first.
 */
#include "Fd80Trc.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int ReadTenths = 50;
constexpr double Pi = 3.1415926538;

// Record offsets.
constexpr int RightRadii = 15;
constexpr int RightHeights = 416;
constexpr int LeftRadii = 817;
constexpr int LeftHeights = 1218;
constexpr int TraceCode = 1628;
constexpr int CircRight = 1637;
constexpr int CircLeft = 1639;
constexpr int HboxRight = 1675;
constexpr int VboxRight = 1677;
constexpr int HboxLeft = 1681;
constexpr int VboxLeft = 1683;
constexpr int Dbl = 1687;

unsigned le16(const unsigned char *p)
{
    return unsigned(p[0]) | unsigned(p[1]) << 8;
}

// A series of 400 values: a start value and 399 signed differences.
void series(const unsigned char *at, int values[FD80Trc::Points])
{
    values[0] = int(le16(at));
    // The last pass has i = 398 and reads at[400], so a series takes 401 bytes: the one at 15 ends
    // just before 416, where the heights start. The cast makes byte 0xFF count as -1 instead of
    // 255.
    for (int i = 0; i + 1 < FD80Trc::Points; ++i)
        values[i + 1] = values[i] + static_cast<signed char>(at[2 + i]);
}

} // namespace

const unsigned char FD80Trc::InitCommand[CommandSize] = {
    0x02, 0x0D, '0', '7', '0', '6', '0', '0', '0', '1', '0', '6', 0x0D, '1', '0', 0x0D, 0x03};
const unsigned char FD80Trc::ReadCommand[CommandSize] = {
    0x02, 0x0D, '0', '7', '0', '8', '0', '0', '0', '3', '0', '6', 0x0D, '1', '4', 0x0D, 0x03};

void FD80Trc::session()
{
    const auto line = OpenPort();
    line->SetTimeouts(0, ReadTenths);

    Message(10, "Sending INI command.");
    line->Write(InitCommand, CommandSize);
    Message(30, "Reading responds.");
    unsigned char answer[CommandSize];
    if (line->Read(answer, CommandSize) != CommandSize)
        throw -30;

    Message(11, "Sending read-command.");
    line->Write(ReadCommand, CommandSize);
    Message(31, "Reading tracer data.");
    // Raising a negative read result to 0 keeps BufferLength a valid length even when the size
    // check then fails.
    BufferLength = std::max(line->Read(Buffer.get(), RecordSize), 0);
    if (BufferLength != RecordSize)
        throw -9010;
}

int FD80Trc::Trace()
{
    if (TestMode) {
        Message(-3, "Test modus not supported.");
        ShapeValid = false;
        return -1001;
    }
    try {
        session();
        ShapeValid = true;
        Message(9, "Data successfully received.");
        ClosePort();
        return 0;
    } catch (...) {
        return EndFailedSession();
    }
}

int FD80Trc::GetShape(TraceShape *shape)
{
    if (!ShapeValid)
        return -99;
    shape->clear();
    shape->tracerType = TracerTyp;
    const unsigned char *record = Buffer.get();
    const unsigned char code = record[TraceCode];
    shape->traceType = code == 1 ? 1 : code == 0 ? 0 : 9;

    int a[Points], b[Points];
    series(record + RightRadii, a);
    series(record + LeftRadii, b);
    // Radius 0 is A(100); the points run backwards through the record.
    for (int j = 0; j < Points; ++j) {
        // Index 100 becomes radius 0, index 0 radius 100 and index 399 radius 101. Starting from
        // 500 keeps the left operand of % positive up to j = 399.
        shape->rightRadii[j] = a[(500 - j) % Points];
        shape->leftRadii[j] = b[(500 - j) % Points];
        // Slot 0 covers j = 0 to 3 and slot 1 starts at j = 4; the first nonzero radius in a slot
        // stays.
        std::int32_t &slot = shape->right128[TraceShape::Slots128 * j / Points];
        if (slot == 0)
            slot = shape->rightRadii[j];
    }
    shape->radiusCount = Points;

    shape->vboxRight = float(le16(record + VboxRight) / 100.0);
    shape->hboxRight = float(le16(record + HboxRight) / 100.0);
    shape->vboxLeft = float(le16(record + VboxLeft) / 100.0);
    shape->hboxLeft = float(le16(record + HboxLeft) / 100.0);
    shape->dbl = float(le16(record + Dbl) / 100.0);
    shape->circRight = float(le16(record + CircRight) * Pi / 100);
    shape->circLeft = float(le16(record + CircLeft) * Pi / 100);

    int h[Points], g[Points];
    series(record + RightHeights, h);
    series(record + LeftHeights, g);
    // After the reordering, indices 100 and 300 lie at 0 and 180 degrees. A height difference of
    // 500 over a width of 5000 gives about 5.71 degrees; atan2 also copes with a width of 0.
    shape->ztiltRight = float(std::atan2((h[300] - h[100]) / 100.0, le16(record + HboxRight) / 100.0) * 180 / Pi);
    shape->ztiltLeft = float(std::atan2((g[100] - g[300]) / 100.0, le16(record + HboxLeft) / 100.0) * 180 / Pi);
    shape->fcrvRight = shape->fcrvLeft = 0;

    shape->sidesPresent = shape->circRight > 1.0f ? 3 : shape->circLeft > 1.0f ? 2 : 0;
    return 0;
}

std::unique_ptr<TRACER> CreateFd80Tracer(int tracerType)
{
    auto driver = std::make_unique<FD80Trc>();
    driver->TracerTyp = tracerType;
    return driver;
}
