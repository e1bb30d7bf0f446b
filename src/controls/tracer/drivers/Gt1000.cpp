/*
 * Leads a tracer through a byte-level handshake, collects its answers back to back in Buffer and
 * computes a TraceShape from them. Trace empties Buffer and calls session, which appends at
 * BufferLength, returns false on a cancel and throws a negative number when a step fails. GetShape
 * needs ShapeValid from a completed session; it works out from BufferLength how many blocks came
 * and has decodeSide rebuild the radii and perimeter of a block.
 */
#include "Gt1000.h"

#include "TracerTiming.h"

#include <cmath>
#include <cstring>

namespace {

constexpr unsigned char Ack = 0x06;
constexpr int PauseMs = 100;
constexpr int LongReadTenths = 1800; // the operator traces between "B" and the data
constexpr int FooterTenths = 100;
constexpr int ZeroedBytes = 3566;
constexpr double Pi = 3.1415926538;

unsigned le16(const unsigned char *p)
{
    return unsigned(p[0]) | unsigned(p[1]) << 8;
}

std::uint32_t be32(const unsigned char *p)
{
    return std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 | std::uint32_t(p[3]);
}

void rest()
{
    TracerTiming::sleepMs(PauseMs);
}

// Block offsets.
constexpr int SideLetter = 0;
constexpr int StartRadius = 1;
constexpr int Differences = 3;
constexpr int Distance = 1504;
constexpr int FrontCurve = 1507;
constexpr int Tilt = 1510;

struct Side
{
    std::int32_t radii[GT1000::Radii];
    double perimeter = 0; // millimetres
};

// The radii from the start radius and the running differences; the
// perimeter as the sum of the distances between consecutive points, the
// first from the start radius to radius 0.
void decodeSide(const unsigned char *block, Side &side, TraceShape *shape, double extremes[4])
{
    // The constant is 2 pi / 1500, the angle between neighbouring radii, so k is the 2 cos factor
    // of the law of cosines used for the perimeter.
    const double k = 2 * std::cos(0.004188790205066667);
    int r = int(le16(block + StartRadius));
    if (shape)
        shape->right128[0] = r;
    double p = r / 100.0;
    for (int i = 0; i < GT1000::Radii; ++i) {
        r += static_cast<signed char>(block[Differences + i]);
        side.radii[i] = r;
        if (shape) {
            // Later points overwrite earlier ones: slot 0 covers i = 0 to 11 and ends up with
            // radius 11, slot 1 starts at i = 12.
            shape->right128[TraceShape::Slots128 * i / GT1000::Radii] = r;
            const double angle = i * Pi / 750;
            const double x = r * std::cos(angle);
            const double y = r * std::sin(angle);
            // The extremes start at 0, so the box includes the origin. They are touched only when
            // shape is given, which is why the left side may pass null for both.
            extremes[0] = std::max(extremes[0], x);
            extremes[1] = std::min(extremes[1], x);
            extremes[2] = std::max(extremes[2], y);
            extremes[3] = std::min(extremes[3], y);
        }
        const double q = r / 100.0;
        // Two radii of 25.00 give a distance of about 0.105. The lower bound of 0 keeps a rounding
        // error from handing sqrt a negative number.
        side.perimeter += std::sqrt(std::max(0.0, q * q + p * p - q * p * k));
        p = q;
    }
}

} // namespace

int GT1000::blocksReceived() const
{
    // A one-block session ends at 532 + 1514 + 7 = 2053 bytes and a two-block one at 3568, so the
    // length alone tells them apart.
    return BufferLength >= SessionSize ? 2 : 1;
}

bool GT1000::session()
{
    unsigned char byte = 0;

    const auto line = OpenPort();
    line->Purge();
    line->SetTimeouts(0, LongReadTenths);

    bool cleared = false;
    // A timeout and a wrong byte both count as a failed attempt; after the third the session gives
    // up.
    for (int attempt = 0; attempt < 3 && !cleared; ++attempt) {
        Message(10, "Sending CLEAR command.");
        line->Write("C", 1);
        rest();
        Message(30, "Wait for answer.");
        cleared = line->ReadByte(&byte) == 1 && byte == Ack;
    }
    if (!cleared)
        throw -30;

    Message(11, "Sending INFO command.");
    line->Write("I", 1);
    rest();
    Message(31, "Wait for answer.");
    if (line->Read(Buffer.get(), InfoSize) != InfoSize)
        throw -31;
    BufferLength = InfoSize;

    Message(8, "Please press <START> at tracer.");
    rest();
    byte = 0;
    if (line->ReadByte(&byte) != 1)
        throw -32;
    // 'R' is a regular outcome, not an error: Trace reports it as a cancel with -98.
    if (byte == 'R')
        return false;
    if (byte != 'B')
        throw -32;

    Message(33, "Tracer started. Wait for data...");
    rest();
    if (line->ReadByte(&byte) != 1 || byte != 'T')
        throw -33;

    Message(12, "Sending START command.");
    line->Write("TS", 2);
    rest();
    Message(34, "Wait for answer.");
    if (line->Read(Buffer.get() + BufferLength, StartAnswerSize) != StartAnswerSize)
        throw -34;
    BufferLength += StartAnswerSize;

    // The tracer tells before each block how many it sends; the count is
    // checked against the room left for those blocks and the footer.
    int count = 1;
    // The bound changes inside the loop, because count is read anew before each block. It starts
    // at 1 so that the first count byte gets read at all.
    for (int i = 0; i < count; ++i) {
        Message(35 + i, "Wait for data.");
        if (line->ReadByte(&byte) != 1)
            throw -(35 + i);
        Buffer[BufferLength] = byte;
        count = byte;
        BufferLength += 1;
        const int left = BufferSize - BufferLength - FooterSize;
        // Each block still due needs 1514 bytes plus a count byte, but the count byte of the
        // current one is already stored, hence left + 1. The lower limit of 1 covers a count of 0
        // or one below i, since this pass reads a block regardless.
        if (std::max(count - i, 1) > (left + 1) / (BlockSize + 1))
            throw -(37 + i);
        rest();
        if (line->Read(Buffer.get() + BufferLength, BlockSize) != BlockSize)
            throw -(37 + i);
        // The letter selects just the progress text; GetShape assigns the sides by the order of
        // the blocks.
        if (Buffer[BufferLength + SideLetter] == 'L')
            Message(99, "Left data successfully received.");
        else
            Message(99, "Right data successfully received.");
        BufferLength += BlockSize;
    }

    rest();
    Message(39, "Wait for footer.");
    if (line->Read(Buffer.get() + BufferLength, FooterSize) != FooterSize)
        throw -39;
    BufferLength += FooterSize;

    line->Write("F", 1);
    line->SetTimeouts(0, FooterTenths);
    rest();
    return true;
}

int GT1000::Trace()
{
    std::memset(Buffer.get(), 0, ZeroedBytes);
    BufferLength = 0;
    if (TestMode) {
        Message(-3, "Test mode not supported.");
        ShapeValid = false;
        return -3;
    }
    try {
        if (!session()) {
            Message(-98, "Tracing canceld.");
            ClosePort();
            return -98;
        }
        ShapeValid = true;
        Message(9, "Job successfully done.");
        ClosePort();
        return 0;
    } catch (...) {
        return EndFailedSession();
    }
}

int GT1000::GetShape(TraceShape *shape)
{
    if (!ShapeValid)
        return -99;
    shape->clear();
    shape->tracerType = TracerTyp;
    const unsigned char letter = Buffer[InfoSize + StartAnswerSize - 1];
    shape->traceType = letter == 'P' ? 1 : letter == 'B' ? 0 : 9;

    const bool twoBlocks = blocksReceived() == 2;
    double extremes[4] = {0, 0, 0, 0}; // max x, min x, max y, min y
    Side right;
    // Only this call passes the shape, so right128 and the box sizes of both sides come from the
    // first block.
    decodeSide(Buffer.get() + FirstBlock, right, shape, extremes);
    std::memcpy(shape->rightRadii, right.radii, sizeof right.radii);

    const unsigned char *first = Buffer.get() + FirstBlock;
    const unsigned char *second = Buffer.get() + SecondBlock;
    double perimeterLeft = 0;
    // With one block, radius i of the right goes to (2250 - i) % 1500 on the left: 0 lands on 750,
    // 750 on 0 and 1499 on 751, so every left slot is filled once.
    if (twoBlocks) {
        Side left;
        decodeSide(second, left, nullptr, nullptr);
        std::memcpy(shape->leftRadii, left.radii, sizeof left.radii);
        perimeterLeft = left.perimeter;
    } else {
        // Only one side came: the left is its mirror image (angle 180° - a).
        for (int i = 0; i < Radii; ++i)
            shape->leftRadii[int(1.5 * Radii - i) % Radii] = right.radii[i];
    }
    shape->radiusCount = Radii;
    shape->zCount = 0;

    const double width = extremes[0] - extremes[1];
    const double height = extremes[2] - extremes[3];
    shape->vboxRight = shape->vboxLeft = float(height / 100);
    shape->hboxRight = shape->hboxLeft = float(width / 100);

    if (shape->traceType == 0) {
        // Works in hundredths: distances of 3500 and 3500, bridge values of 50 and 50 and a width
        // of 5000 give 7000 - 10 - 5000 = 1990, stored as 19.90. The 64-bit type keeps the sum of
        // two 32-bit values from wrapping and lets the result go negative, which then becomes 0.
        const long long distances = le16(first + Distance) + (twoBlocks ? le16(second + Distance) : 0);
        const long long values = (static_cast<long long>(be32(Buffer.get() + 80)) + be32(Buffer.get() + 84)) / 10;
        const long long dbl = distances - values - static_cast<long long>(width);
        shape->dbl = dbl < 0 ? 0.0f : float(double(dbl) / 100);
    }

    const double fcrvRight = le16(first + FrontCurve) / 100.0;
    const double tiltRight = le16(first + Tilt) / 100.0;
    shape->fcrvRight = float(fcrvRight);
    shape->ztiltRight = float(tiltRight);
    // The front curve stretches the flat perimeter by a thousandth per unit: a stored 500 is 5.00,
    // so a perimeter of 150 becomes 150.75.
    shape->circRight = float((fcrvRight / 1000 + 1) * right.perimeter);
    if (twoBlocks) {
        const double fcrvLeft = le16(second + FrontCurve) / 100.0;
        shape->fcrvLeft = float(fcrvLeft);
        shape->ztiltLeft = float(le16(second + Tilt) / 100.0);
        shape->circLeft = float((fcrvLeft / 1000 + 1) * perimeterLeft);
        shape->sidesPresent = 3;
    } else {
        shape->fcrvLeft = shape->fcrvRight;
        shape->ztiltLeft = shape->ztiltRight;
        shape->circLeft = shape->circRight;
        shape->sidesPresent = 1;
    }
    return 0;
}

std::unique_ptr<TRACER> CreateGt1000Tracer(int tracerType)
{
    auto driver = std::make_unique<GT1000>();
    driver->TracerTyp = tracerType;
    return driver;
}
