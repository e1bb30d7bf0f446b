/*
 * Runs the serial exchange with the tracer and turns its answer into a shape. Trace leaves the
 * raw, still stuffed bytes in Buffer and sets ShapeValid only after a complete exchange; GetShape
 * refuses to work without that flag. It unstuffs a copy and hands it to decode, which reads the
 * numeric fields, rebuilds the contours in m_right and m_left, and samples them at equal angles
 * through LookupRadius and LookupZ. A side that was not traced is mirrored from the other one.
 * Errors travel as thrown ints, TracerText or NoSide and become return codes in Trace and
 * GetShape.
 */
#include "X92Tracer.h"

#include "X92Protocol.h"

#include <QFile>

#include <cmath>
#include <cstdio>
#include <limits>

namespace {

constexpr double TwoPi = 6.2831853076;
constexpr double Pi = 3.1415926538;
// Both steps divide the TwoPi above, not a more exact value, so slot i of 128 lies at the same
// angle as radius 8 * i of 1024.
constexpr double RadiusStep = 0.006135923151953125; // 1024 directions
constexpr double SlotStep = 0.049087385215625; // 128 directions
// A ten-thousandth of a turn, roughly a tenth of RadiusStep: a contour point this close is taken
// as it is, without interpolation.
constexpr double ExactHit = 0.00062831853076;
constexpr double MinApart = 0.0001;
constexpr int Neighbours = 6;

// A GetShape that has no side to deliver (a mode character outside 0-3).
struct NoSide
{
};

// Cuts towards zero, which is why callers add 0.5 first. The range is tested before the cast
// because converting a double that does not fit an int is undefined.
int toInt(double value, const char *inconsistent)
{
    const double whole = std::trunc(value);
    if (!std::isfinite(whole) || whole < double(std::numeric_limits<std::int32_t>::min())
        || whole > double(std::numeric_limits<std::int32_t>::max()))
        throw TracerText{inconsistent};
    return int(whole);
}

// Interpolates between the nearest point m and a neighbour n on the other side of t. With m at
// 1.000 (value 3000), n at 0.990 (value 3010) and t = 0.996, w is 0.004 / 0.010 = 0.4 and the
// result is 3004. Callers pass one less than the array size, so the final point stays out of the
// ring.
int lookup(const double *value, const double *angle, int count, double t, const char *inconsistent)
{
    int m = 0;
    double nearest = 0;
    for (int k = 0; k < count; ++k) {
        const double d = std::abs(angle[k] - t);
        if (d < ExactHit)
            return toInt(value[k] + 0.5, inconsistent);
        if (k == 0 || d < nearest) {
            nearest = d;
            m = k;
        }
    }
    // The contour runs towards smaller angles: past a point whose angle is
    // above t lies the next one.
    const int direction = angle[m] > t ? 1 : -1;
    int n = -1;
    for (int step = 1; step <= Neighbours && n < 0; ++step) {
        // Adding count before the second remainder keeps the index in range when stepping back
        // from point 0: -1 becomes count - 1.
        const int candidate = ((m + direction * step) % count + count) % count;
        // Neighbouring points can share an angle; taking one of those would make the division for
        // w blow up, so the search moves on to a point that is far enough away.
        if (std::abs(angle[candidate] - angle[m]) >= MinApart)
            n = candidate;
    }
    if (n < 0)
        throw TracerText{inconsistent};
    const double w = nearest / std::abs(angle[n] - angle[m]);
    return toInt((1 - w) * value[m] + w * value[n] + 0.5, inconsistent);
}

// The radius of the circle through three points; 0 when they lie on a line.
double circleRadius(double x1, double y1, double x2, double y2, double x3, double y3)
{
    const double cross = (x2 - x1) * (y3 - y1) - (y2 - y1) * (x3 - x1);
    if (cross == 0)
        return 0;
    return std::hypot(x2 - x1, y2 - y1) * std::hypot(x3 - x2, y3 - y2) * std::hypot(x1 - x3, y1 - y3)
        / (2 * std::abs(cross));
}

// Fits a circle in the x-z plane through directions 0, 512 (opposite, hence the negative x) and
// 768, which is placed at x = 0. A fitted radius of 10500 gives 525 / 105 = 5. Points on a line
// give 0, which stands for no curve.
float frontCurve(const std::int32_t *radii, const std::int32_t *z)
{
    const double r = circleRadius(radii[0], z[0], -double(radii[512]), z[512], 0, z[768]);
    return r > 0 ? float(525 / (r / 100)) : 0.0f;
}

// The angle of the line joining directions 0 and 512, in degrees and without its sign. A Z
// difference of 500 over a width of 5000 gives about 5.7; results of 35 or more are discarded as
// 0.
float tilt(const std::int32_t *radii, const std::int32_t *z)
{
    double a = std::atan2(double(z[0]) - z[512], double(radii[0]) + radii[512]) * 180 / Pi;
    if (a > 180)
        a -= 360;
    if (a < 0)
        a = -a;
    return a > 0 && a < 35 ? float(a) : 0.0f;
}

// Zero means "not delivered" here: a side without a value takes the other side's, and two zeros
// stay zero.
void crossFill(float &right, float &left)
{
    if (right == 0)
        right = left;
    if (left == 0)
        left = right;
}

QByteArray codeText(const char *format, int code)
{
    char text[64];
    std::snprintf(text, sizeof text, format, code);
    return text;
}

} // namespace

int EssX92::LookupRadius(Side side, double t) const
{
    const Contour &c = contour(side);
    return lookup(c.radius.data(), c.angle.data(), ContourPoints - 1, t, "Shape data inconsistent!");
}

int EssX92::LookupZ(Side side, double t) const
{
    const Contour &c = contour(side);
    return lookup(c.z.data(), c.zAngle.data(), ZPoints - 1, t, "Z data inconsistent!");
}

// Refills Buffer from the start, so a second call replaces the first answer. A read that brings no
// byte merely goes round again; the wait therefore lasts until EM, the size limit or a cancel,
// which is thrown as -99. The closing EM is stored as well.
void EssX92::readAnswer(QVBsio &line)
{
    BufferLength = 0;
    for (;;) {
        unsigned char byte = 0;
        const bool got = line.ReadByte(&byte) == 1;
        if (got)
            Buffer[BufferLength++] = byte;
        if (CancelRequested)
            throw -99;
        if ((got && byte == static_cast<unsigned char>(X92::EM)) || BufferLength >= AnswerLimit)
            return;
    }
}

int EssX92::Trace()
{
    const QByteArray request = FrameX92Message(X92::JobRequest());
    const QByteArray closing = FrameX92Message(X92::ClosingMessage());
    if (TestMode) {
        Message(-3, "Test modus not supported.");
        ShapeValid = false;
        return -3;
    }
    // Cleared before the port is touched, so that a failure at any later step leaves GetShape
    // without a shape.
    ShapeValid = false;
    try {
        OpenPort();
        // The local shared_ptr keeps the port object alive for the whole session, even if Stop
        // lets go of it in the meantime.
        const std::shared_ptr<QVBsio> line = port();
        if (!line) // closed by Stop meanwhile
            throw -99;
        auto send = [&line](const QByteArray &bytes) { line->Write(bytes.constData(), int(bytes.size())); };
        line->SetTimeouts(0, 50);
        Message(11, "Sending read-command.");
        send(QByteArray(1, X92::FS) + request + X92::EM);

        Message(31, "Get answer from tracer");
        readAnswer(*line);
        send(QByteArray(1, X92::ACK));
        // An answer without the "BINAIRE" marker carries no contours yet; it is acknowledged and
        // the next one is read over it.
        if (QByteArrayView(reinterpret_cast<const char *>(Buffer.get()), BufferLength).indexOf("BINAIRE") < 0) {
            Message(32, "Get answer from tracer");
            readAnswer(*line);
            send(QByteArray(1, X92::ACK));
        }

        send(QByteArray(1, X92::ETB) + closing + X92::EM);
        line->SetTimeouts(0, 100);
        if (DebugLevel != 0) {
            QFile dump(Settings.dataFile(QStringLiteral("X92.bin")));
            if (dump.open(QIODevice::WriteOnly | QIODevice::Truncate))
                dump.write(reinterpret_cast<const char *>(Buffer.get()), BufferLength);
        }
        ShapeValid = true;
        Message(9, "Data successfully received.");
        ClosePort();
        return 0;
    } catch (...) {
        return EndFailedSession();
    }
}

// Expects TraceBytes readable bytes from pos and does not check this itself; tracePos in decode
// does. The layout is a 16-bit little-endian start at 0 with 800 signed differences from 2, the
// same again at 802 and 804, and 200 Z differences from 1606 to 1805.
bool EssX92::decodeTrace(const QByteArray &answer, int pos, Contour &contour)
{
    const auto *b = reinterpret_cast<const unsigned char *>(answer.constData()) + pos;
    auto start = [b](int offset) { return int(std::int16_t(std::uint16_t(b[offset] | (b[offset + 1] << 8)))); };
    auto difference = [b](int offset) { return int(static_cast<signed char>(b[offset])); };

    int s1 = start(0);
    int s2 = start(802);
    for (int k = 0; k < ContourPoints; ++k) {
        if (k > 0) {
            s1 += difference(k + 1);
            s2 += difference(803 + k);
        }
        // The running sums are plane coordinates, the first with its sign reversed: s1 = -3000 and
        // s2 = 4000 give radius 5000 at about 0.927 radians. Angles are brought into 0 to TwoPi,
        // the range in which lookup is asked.
        contour.radius[size_t(k)] = std::sqrt(double(s1) * s1 + double(s2) * s2);
        double angle = std::atan2(double(s2), double(-s1));
        if (angle < 0)
            angle += TwoPi;
        contour.angle[size_t(k)] = angle;
    }
    bool hasZ = false;
    // The trace holds no starting height, so Z counts from a fixed 1000. Only a non-zero
    // difference shows that heights were sent at all.
    int z = 1000;
    for (int j = 0; j < ZPoints; ++j) {
        if (j > 0) {
            const int d = difference(1605 + j);
            hasZ = hasZ || d != 0;
            z += d;
        }
        contour.z[size_t(j)] = z;
        // There is one Z value for every fourth contour point; the last, j = 200, belongs to point
        // 800.
        contour.zAngle[size_t(j)] = contour.angle[size_t(4 * j)];
    }
    return hasZ;
}

// The mode character decides which trace groups are required: '0' reads 92 and '1' reads 90 as the
// right side, '2' reads 91 as the left, and '3' reads both. A missing mode field or trace throws
// and ends the decoding, whereas a missing measurement only reads as 0.
void EssX92::decode(const QByteArray &answer, TraceShape &shape)
{
    const int modePos = FindX92Field(answer, "00", "02");
    const char mode = modePos < answer.size() ? answer[modePos] : '\0';
    switch (mode) {
    case '0':
        shape.traceType = 1;
        shape.sidesPresent = 1;
        break;
    case '1':
        shape.sidesPresent = 1;
        break;
    case '2':
        shape.sidesPresent = 2;
        break;
    case '3':
        shape.sidesPresent = 3;
        break;
    default:
        break;
    }

    auto number = [&answer](const char *key, int divisor) {
        try {
            return float(X92FieldNumber(answer, FindX92Field(answer, "02", key), divisor));
        } catch (int) {
            return 0.0f;
        }
    };
    shape.hboxRight = number("05", 100);
    shape.hboxLeft = number("09", 100);
    shape.vboxRight = number("06", 100);
    shape.vboxLeft = number("10", 100);
    try {
        const int pos = FindX92Field(answer, "02", "12");
        shape.dbl = pos < answer.size() && answer[pos] == '*' ? 0.0f : float(X92FieldNumber(answer, pos, 100));
    } catch (int) {
        shape.dbl = 0;
    }
    shape.circRight = number("04", 10);
    shape.circLeft = number("08", 10);

    // A trace that would run past the answer counts as a missing one.
    auto tracePos = [&answer](const char *group) {
        const int pos = FindX92Field(answer, group, "03");
        if (pos + TraceBytes > answer.size())
            throw 5;
        return pos;
    };
    int right = -1;
    int left = -1;
    if (mode == '0')
        right = tracePos("92");
    else if (mode == '1')
        right = tracePos("90");
    else if (mode == '2')
        left = tracePos("91");
    else if (mode == '3') {
        left = tracePos("91");
        right = tracePos("90");
    }
    if (right < 0 && left < 0)
        throw NoSide{};

    shape.radiusCount = Radii;
    shape.zCount = 0;
    if (right >= 0) {
        // decodeTrace has to run before the lookups, since they read the contour it fills in
        // m_right.
        if (decodeTrace(answer, right, m_right))
            shape.zCount = Radii;
        for (int i = 0; i < Radii; ++i) {
            const double angle = i * RadiusStep;
            shape.rightRadii[i] = LookupRadius(Right, angle);
            if (shape.zCount != 0)
                shape.rightZ[i] = LookupZ(Right, angle);
        }
        for (int i = 0; i < TraceShape::Slots128; ++i)
            shape.right128[i] = LookupRadius(Right, i * SlotStep);
    }
    if (left >= 0) {
        if (decodeTrace(answer, left, m_left))
            shape.zCount = Radii;
        for (int i = 0; i < Radii; ++i) {
            const double angle = i * RadiusStep;
            shape.leftRadii[i] = LookupRadius(Left, angle);
            if (shape.zCount != 0)
                shape.leftZ[i] = LookupZ(Left, angle);
        }
        if (right < 0) {
            for (int i = 0; i < TraceShape::Slots128; ++i) {
                // The right side seen in the left contour is its mirror image, at Pi minus the
                // angle: slot 0 reads at Pi, slot 32 at a quarter turn, and slot 96 at -Pi/2,
                // which wraps to three quarters.
                double angle = Pi - i * SlotStep;
                if (angle < 0)
                    angle += TwoPi;
                shape.right128[i] = LookupRadius(Left, angle);
            }
            for (int j = 0; j < Radii; ++j) {
                // The same mirroring in index form: 1536 is one and a half turns, so 0 goes to
                // 512, 512 to 0, and 256 stays in place, without a negative index.
                shape.rightRadii[(1536 - j) % Radii] = shape.leftRadii[j];
                if (shape.zCount != 0)
                    shape.rightZ[(1536 - j) % Radii] = shape.leftZ[j];
            }
        }
    }
    if (left < 0) {
        for (int j = 0; j < Radii; ++j) {
            shape.leftRadii[(1536 - j) % Radii] = shape.rightRadii[j];
            if (shape.zCount != 0)
                shape.leftZ[(1536 - j) % Radii] = shape.rightZ[j];
        }
    }

    crossFill(shape.circRight, shape.circLeft);
    crossFill(shape.hboxRight, shape.hboxLeft);
    crossFill(shape.vboxRight, shape.vboxLeft);
    crossFill(shape.ztiltRight, shape.ztiltLeft);
    crossFill(shape.fcrvRight, shape.fcrvLeft);

    // zCount is either 0 or 1024 at this point, so the branch runs exactly when a side delivered
    // heights. Curve and tilt are derived only while both sides are still 0.
    if (shape.zCount > 30) {
        if (shape.fcrvRight == 0 && shape.fcrvLeft == 0) {
            shape.fcrvRight = frontCurve(shape.rightRadii, shape.rightZ);
            shape.fcrvLeft = frontCurve(shape.leftRadii, shape.leftZ);
        }
        if (shape.ztiltRight == 0 && shape.ztiltLeft == 0) {
            shape.ztiltRight = tilt(shape.rightRadii, shape.rightZ);
            shape.ztiltLeft = tilt(shape.leftRadii, shape.leftZ);
        }
    }
}

int EssX92::GetShape(TraceShape *shape)
{
    // A failed or cancelled session leaves no shape, whatever its buffer holds.
    if (!ShapeValid)
        return -99;
    shape->clear();
    shape->tracerType = TracerTyp;
    // The limit applies to the stuffed bytes, so the plain answer can be shorter still.
    const QByteArray answer = UnstuffX92(Buffer.get(), std::min(BufferLength, WorkingCopySize));
    try {
        decode(answer, *shape);
    } catch (int code) {
        Message(-code, codeText("Error %2d in Data.", code));
        // Codes thrown by decode are returned with their sign changed: a missing "FIN", 276, comes
        // back as -276. The shape has been cleared by then and may be partly filled.
        return -code;
    } catch (const TracerText &text) {
        Message(-88, text.text);
        return -88;
    } catch (NoSide) {
        return -99;
    }
    return 0;
}

std::unique_ptr<TRACER> CreateX92Tracer(int tracerType)
{
    if (tracerType != 32 && tracerType != 34)
        return nullptr;
    auto driver = std::make_unique<EssX92>();
    // GetShape copies this type into each shape it delivers, so it must be set before the driver
    // is used.
    driver->TracerTyp = tracerType;
    return driver;
}
