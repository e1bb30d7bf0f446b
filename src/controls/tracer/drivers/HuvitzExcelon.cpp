/*
 * Answers a tracer that leads the conversation, then resamples the points it sent into evenly
 * spaced radii. Trace opens the port and runs RunHuvitzDialogue, which receives messages, feeds
 * them to DataSet and replies until the shape record arrives; failures and cancels travel up as
 * exceptions that Trace turns into return codes. GetShape reads DataSet, not the text in Buffer:
 * it copies the points, centres both sides and then looks up radii by angle, in that order,
 * because centring changes both radii and angles.
 */
#include "HuvitzExcelon.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

constexpr unsigned char FS = 0x1C;
constexpr unsigned char GS = 0x1D;
constexpr unsigned char ACK = 0x06;
constexpr int ReadTenths = 50;
constexpr double Pi = 3.1415926538;
constexpr double FullTurn = 62831.853076;

// A real into an int32, truncated; values beyond the range saturate.
std::int32_t truncated(double v)
{
    // NaN is the one value unequal to itself. It would fail both range tests below and reach the
    // cast, whose result is undefined for it.
    if (!(v == v))
        return 0;
    if (v >= 2147483647.0)
        return INT32_MAX;
    if (v <= -2147483648.0)
        return INT32_MIN;
    return std::int32_t(v);
}

// A target angle in the tracer's units, truncated into [0, full turn).
double inTurn(double v)
{
    // One shift is enough, as callers pass angles less than a turn outside the range. For t = 6
    // the usual target is -12876.11, cut to -12876, raised to 49955.85 and cut to 49955.
    v = std::trunc(v);
    if (v < 0)
        v += FullTurn;
    else if (v >= FullTurn)
        v -= FullTurn;
    return std::trunc(v);
}

QByteArray answer(const QByteArray &job, bool closing)
{
    QByteArray text = "ANS=TRC\rJOB=" + job + "\rSTATUS=0\r";
    if (closing)
        text += "CRC=CRC\r";
    return text;
}

} // namespace

int Huvitz_Excelon::Trace()
{
    try {
        if (!TestMode) {
            m_line = OpenPort();
            m_line->SetTimeouts(0, ReadTenths);
        }
        const QByteArray text = RunHuvitzDialogue();
        // A record longer than Buffer is cut here, which does not affect the shape because its
        // values are already in DataSet.
        const int n = int(std::min<qsizetype>(text.size(), BufferSize));
        std::memcpy(Buffer.get(), text.constData(), size_t(n));
        BufferLength = n;
        ShapeValid = true;
        Message(9, "Data successfully received.");
        m_line.reset();
        ClosePort();
        return 0;
    } catch (int code) {
        if (code != -9)
            Message(code, "Syntax error " + QByteArray::number(code) + " in OMA protokoll ...");
        // Each exit drops the driver's own reference before ClosePort, so m_line does not keep the
        // line alive past the closing.
        m_line.reset();
        ClosePort();
        return code;
    } catch (const QVBsioError &e) {
        m_line.reset();
        ClosePort();
        // Stop closes the port under a waiting read: that is the cancellation
        if (CancelRequested)
            return -9;
        char number[16];
        std::snprintf(number, sizeof number, "%2d", e.code);
        Message(-100, QByteArray("Sio Error ") + number);
        return -100;
    } catch (const TracerText &t) {
        Message(-99, t.text);
        m_line.reset();
        ClosePort();
        return -99;
    }
}

QByteArray Huvitz_Excelon::RunHuvitzDialogue()
{
    if (!TestMode) {
        Message(1, "Please press <START> on tracer.");
        DataSet.reset();
    }
    // Leaves only by returning the shape record or by an exception. A job request (1) is answered
    // and the loop goes on; results without a case of their own just lead to the next message.
    for (;;) {
        if (TestMode) {
            Message(1, "Test modus not supported.");
            throw -99;
        }
        const QByteArray message = ReceiveHuvitzMessage();
        if (CancelRequested) {
            Message(2, "Stopping");
            throw -9;
        }
        switch (DataSet.feed(message)) {
        case -1:
            throw -100;
        case 1:
            Message(3, "JOB requested");
            SendHuvitzMessage(answer(DataSet.JOB, false));
            break;
        case 3:
            Message(2, "Working on JOB");
            SendHuvitzMessage(answer(DataSet.JOB, true));
            return message;
        default:
            break;
        }
    }
}

QByteArray Huvitz_Excelon::ReceiveHuvitzMessage()
{
    QByteArray text;
    bool started = false;
    while (text.size() < MaxMessage) {
        unsigned char byte = 0;
        const bool got = m_line->ReadByte(&byte) == 1;
        // Tested after each read because a read is where the thread waits. A timeout merely
        // repeats the loop, so silence from the tracer lasts until it sends or the user cancels.
        if (CancelRequested)
            throw -9;
        if (!got)
            continue;
        if (!started) {
            // An end byte with no start byte before it gives an empty text, which is still
            // acknowledged below and passed on.
            if (byte == GS)
                break;
            if (byte != FS)
                continue;
            started = true;
        }
        text.append(char(byte));
        if (byte == GS)
            break;
    }
    m_line->Write(&ACK, 1);
    return text;
}

void Huvitz_Excelon::SendHuvitzMessage(const QByteArray &text)
{
    Message(1, "Send message to tracer");
    QByteArray frame(1, char(FS));
    // Measuring with strlen ends the payload at the first zero byte, so none is sent inside the
    // frame.
    frame += QByteArray(text.constData(), qsizetype(std::strlen(text.constData())));
    frame += char(GS);
    m_line->Write(frame.constData(), int(frame.size()));
    if (CancelRequested)
        throw -9;
}

Huvitz_Excelon::Points Huvitz_Excelon::points() const
{
    Points p;
    p.count = std::clamp(DataSet.radiusCount, 0, OmaDataSetHuvitz::MaxValues);
    p.radii[Right] = DataSet.rightRadii;
    p.radii[Left] = DataSet.leftRadii;
    p.angles[Right] = DataSet.rightAngles;
    p.angles[Left] = DataSet.leftAngles;
    p.present[Right] = DataSet.rightPresent;
    p.present[Left] = DataSet.leftPresent;
    for (int s = 0; s < 2; ++s) {
        // Lookups index up to count, which may exceed what the data set stored; the padding makes
        // those entries 0 instead of reading past the end.
        p.radii[s].resize(size_t(OmaDataSetHuvitz::MaxValues));
        p.angles[s].resize(size_t(OmaDataSetHuvitz::MaxValues));
    }
    return p;
}

void Huvitz_Excelon::CentreHuvitzSide(Points &points, Side side)
{
    if (!points.present[side])
        return;
    std::vector<std::int32_t> &radii = points.radii[side];
    std::vector<std::int32_t> &angles = points.angles[side];
    const int n = points.count;
    std::vector<double> xs(static_cast<size_t>(n)), ys(static_cast<size_t>(n));
    double maxX = 0, minX = 0, maxY = 0, minY = 0;
    for (int i = 0; i < n; ++i) {
        xs[size_t(i)] = radii[size_t(i)] * std::cos(angles[size_t(i)] / 10000.0);
        ys[size_t(i)] = radii[size_t(i)] * std::sin(angles[size_t(i)] / 10000.0);
        maxX = std::max(maxX, xs[size_t(i)]);
        minX = std::min(minX, xs[size_t(i)]);
        maxY = std::max(maxY, ys[size_t(i)]);
        minY = std::min(minY, ys[size_t(i)]);
    }
    // With x running from -20000 to 24000 the centre is 2000, so a point at (24000, 0) ends up
    // with radius 22000.
    const double cx = (minX + maxX) / 2, cy = (minY + maxY) / 2;
    for (int i = 0; i < n; ++i) {
        const double x = xs[size_t(i)] - cx, y = ys[size_t(i)] - cy;
        radii[size_t(i)] = truncated(std::sqrt(x * x + y * y) + 0.5);
        double a = std::atan2(y, x);
        // atan2 returns negative angles for the lower half; adding a turn brings them to the 0 to
        // 62832 scale of the lookup targets.
        if (a < 0)
            a += 6.2831853076;
        angles[size_t(i)] = truncated(a * 10000 + 0.5);
    }
}

int Huvitz_Excelon::LookupHuvitzRadius(const Points &points, Side side, double t) const
{
    // The tracer's angles run the other way from three quarters of a turn: t = 0 looks for 47123.
    double target = inTurn((4.7123889807 - t) * 10000);
    Side from = side;
    if (!points.present[side]) {
        from = side == Right ? Left : Right;
        // The other side stands in for a missing one. For type 95 it is mirrored: putting pi - t
        // into the formula above gives t + pi / 2.
        if (TracerTyp == 95)
            target = inTurn((t + 1.5707963269) * 10000);
    }
    const int n = points.count;
    if (n < 1)
        return 0;
    const std::vector<std::int32_t> &radii = points.radii[from];
    const std::vector<std::int32_t> &angles = points.angles[from];
    auto distance = [&](int k) {
        double d = std::fabs(angles[size_t(k)] - target);
        if (d > FullTurn)
            d -= FullTurn;
        return d;
    };
    int m = 0;
    double best = 0;
    for (int k = 0; k < n; ++k) {
        const double d = distance(k);
        // Within 0.0005 radians the point is used without interpolation. Dividing by 10 turns
        // thousandths into hundredths: 25006 gives 2501.
        if (d < 5)
            return truncated(radii[size_t(k)] / 10.0 + 0.5);
        if (k == 0 || d < best) {
            best = d;
            m = k;
        }
    }
    const int step = target < angles[size_t(m)] ? -1 : 1;
    int p = -1;
    for (int i = 1; i <= 6; ++i) {
        // The index wraps at both ends, so stepping back from 0 reaches n - 1. Neighbours at the
        // same angle as m are passed over, since the division for w would otherwise be by zero.
        const int k = ((m + step * i) % n + n) % n;
        if (std::fabs(double(angles[size_t(k)]) - angles[size_t(m)]) >= 1) {
            p = k;
            break;
        }
    }
    if (p < 0)
        return 0;
    // With 25000 at angle 10000, 25100 at 10060 and a target of 10020, w is 20 / 60 and the result
    // 2503.
    const double w = best / std::fabs(double(angles[size_t(p)]) - angles[size_t(m)]);
    return truncated(((1 - w) * radii[size_t(m)] + w * radii[size_t(p)]) / 10 + 0.5);
}

int Huvitz_Excelon::GetShape(TraceShape *shape)
{
    if (!ShapeValid)
        return -99;
    shape->clear();
    Points p = points();
    CentreHuvitzSide(p, Right);
    CentreHuvitzSide(p, Left);
    shape->tracerType = TracerTyp;
    // At this point the shape has been cleared, so the caller gets it back with nothing but the
    // tracer type set.
    if (DataSet.answerMode != 2)
        return -99;

    for (int i = 0; i < TraceShape::Slots128; ++i)
        shape->right128[i] = LookupHuvitzRadius(p, Right, i * Pi * 0.015625);
    double ext[2][4] = {{0, 0, 0, 0}, {0, 0, 0, 0}}; // max x, min x, max y, min y
    for (int i = 0; i < 1000; ++i) {
        const double angle = i * Pi / 500;
        const int r[2] = {LookupHuvitzRadius(p, Right, angle), LookupHuvitzRadius(p, Left, angle)};
        shape->rightRadii[i] = r[Right];
        shape->leftRadii[i] = r[Left];
        for (int s = 0; s < 2; ++s) {
            const double x = r[s] * std::cos(angle), y = r[s] * std::sin(angle);
            ext[s][0] = std::max(ext[s][0], x);
            ext[s][1] = std::min(ext[s][1], x);
            ext[s][2] = std::max(ext[s][2], y);
            ext[s][3] = std::min(ext[s][3], y);
        }
    }
    shape->radiusCount = 1000;
    shape->zCount = 0;
    shape->vboxRight = float((ext[Right][2] - ext[Right][3]) / 100);
    shape->vboxLeft = float((ext[Left][2] - ext[Left][3]) / 100);
    shape->hboxRight = float((ext[Right][0] - ext[Right][1]) / 100);
    shape->hboxLeft = float((ext[Left][0] - ext[Left][1]) / 100);

    // An fpd of 7000 with box widths of 50 and 52 gives 70 - 51 = 19. Results under 1 are replaced
    // by the layout value, and the last check catches a NaN, which passes both comparisons.
    double dbl = double(DataSet.fpd) / 100 - (double(shape->hboxLeft) + shape->hboxRight) / 2;
    if (dbl < 1.0)
        dbl = DataSet.layout;
    if (dbl < 0)
        dbl = 0;
    shape->dbl = std::isfinite(dbl) ? float(dbl) : 0.0f;

    const bool right = DataSet.rightPresent, left = DataSet.leftPresent;
    if (right) {
        shape->circRight = DataSet.circRight;
        shape->fcrvRight = DataSet.fcRight;
        shape->ztiltRight = DataSet.wrapRight;
        if (left) {
            shape->sidesPresent = 3;
            shape->circLeft = DataSet.circLeft;
            shape->fcrvLeft = DataSet.fcLeft;
            shape->ztiltLeft = DataSet.wrapLeft;
        } else {
            shape->sidesPresent = 1;
            shape->circLeft = shape->circRight;
            shape->fcrvLeft = shape->fcrvRight;
            shape->ztiltLeft = shape->ztiltRight;
        }
    } else if (left) {
        shape->sidesPresent = 2;
        shape->circLeft = shape->circRight = DataSet.circLeft;
        shape->fcrvLeft = shape->fcrvRight = DataSet.fcLeft;
        shape->ztiltLeft = shape->ztiltRight = DataSet.wrapLeft;
    } else {
        shape->sidesPresent = 0;
    }
    shape->traceType = DataSet.ftype >= 1 && DataSet.ftype <= 4 ? 0 : DataSet.ftype == 5 ? 1 : 9;
    return 0;
}

std::unique_ptr<TRACER> CreateHuvitzTracer(int tracerType)
{
    auto driver = std::make_unique<Huvitz_Excelon>();
    driver->TracerTyp = tracerType;
    return driver;
}
