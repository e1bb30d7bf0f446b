/*
 * Carries an exchange with an OMA tracer over the port and turns the parsed result into a
 * TraceShape. Send frames a message and waits for a one-byte reply; Receive collects the answer up
 * to GS and acknowledges it. Both go through writeWire and readWire, which apply the optional XOR
 * and turn a cancelled port call into a normal return. A reply other than ACK, NAK or GS passes
 * from Send to Receive in m_savedReply, so Receive has to follow its Send directly. GetShape works
 * afterwards from DataSet and needs ShapeValid to be set.
 */
#include "TracerOMA.h"

#include "TracerTiming.h"

#include <QDebug>
#include <QFile>

#include <algorithm>
#include <cerrno>
#include <cmath>

namespace {

constexpr double Pi = 3.1415926538;

// Mirrors a point index about the vertical axis, so an angle t becomes 180 degrees less t. With
// 400 points, index 0 goes to 200 while 100 stays at 100. The second modulo keeps the result
// within 0 to count - 1 even for a negative k.
int mirrorIndex(int i, int count)
{
    if (count <= 0)
        return 0;
    const int k = int(std::floor(1.5 * count - i));
    return ((k % count) + count) % count;
}

// The radius of the circle through three points; 0 when they lie on a line.
double circleRadius(double x1, double y1, double x2, double y2, double x3, double y3)
{
    const double d = 2 * (x1 * (y2 - y3) + x2 * (y3 - y1) + x3 * (y1 - y2));
    if (std::fabs(d) < 1e-12)
        return 0;
    const double s1 = x1 * x1 + y1 * y1, s2 = x2 * x2 + y2 * y2, s3 = x3 * x3 + y3 * y3;
    const double ux = (s1 * (y2 - y3) + s2 * (y3 - y1) + s3 * (y1 - y2)) / d;
    const double uy = (s1 * (x3 - x2) + s2 * (x1 - x3) + s3 * (x2 - x1)) / d;
    return std::hypot(x1 - ux, y1 - uy);
}

// Puts a circle through three rim points: index 0, the one opposite, and the depth at three
// quarters of the turn, taken at x = 0. A radius of 8750 hundredths becomes 87.5 and the curve 525
// / 87.5 = 6; points on a line give 0. Both n and m must be above 0.
float frontCurve(const std::int32_t *radii, int n, const std::int32_t *z, int m)
{
    const double r = circleRadius(radii[0], z[0], -double(radii[n / 2]), z[m / 2], 0, z[3 * m / 4]);
    return r / 100 > 0 ? float(525.0 / (r / 100)) : 0.0f;
}

// The angle in degrees of the line between two opposite rim points. Depths 700 apart over two
// radii of 2500 give atan(700 / 5000), about 8. A negative angle is turned by 360 and so falls
// outside the accepted range of 0 to 25, which gives 0.
float tilt(const std::int32_t *radii, int n, const std::int32_t *z, int m)
{
    double t = std::atan2(double(z[0]) - z[m / 2], double(radii[0]) + radii[n / 2]) * 180.0 / Pi;
    if (t < 0)
        t += 360;
    if (t > 360)
        t -= 360;
    return t > 0 && t < 25 ? float(t) : 0.0f;
}

} // namespace

QByteArray TracerOMA::AppendLabel(QByteArray &text, QByteArray label, QByteArray value)
{
    text += label + '=' + value + "\r\n";
    return text;
}

// A port call that Stop's closing of the port ended is the cancel itself:
// the caller's cancel check then ends the session with -9.
void TracerOMA::writeWire(const QByteArray &bytes)
{
    const std::shared_ptr<QVBsio> p = port();
    if (!p)
        return;
    try {
        if (!wireXor()) {
            p->Write(bytes.constData(), int(bytes.size()));
            return;
        }
        for (const char c : bytes) {
            const char x = char(static_cast<unsigned char>(c) ^ WireXor);
            p->Write(&x, 1);
        }
    } catch (const QVBsioError &e) {
        if (!(CancelRequested && e.code == -ECANCELED))
            throw;
    }
}

namespace {
constexpr int ReadAheadSize = 4096;
}

bool TracerOMA::readWire(unsigned char &byte)
{
    const std::shared_ptr<QVBsio> p = port();
    if (!p || !p->isConnected()) {
        // no line (closed, or a server wait that a stop ended): the caller's
        // cancel check ends the session; do not spin meanwhile
        TracerTiming::sleepMs(10);
        return false;
    }
    try {
        // The buffered bytes belong to one port object. When another one is in use they are
        // dropped, so the rest of an old answer is not read as the start of a new one. The pointer
        // is only compared here.
        if (m_readAheadPort != p.get()) {
            m_readAhead.clear();
            m_readAheadAt = 0;
            m_readAheadPort = p.get();
        }
        if (m_readAheadAt >= m_readAhead.size() && p->isTcp()) {
            m_readAhead.resize(ReadAheadSize);
            const int n = p->Read(m_readAhead.data(), ReadAheadSize);
            m_readAhead.resize(std::max(n, 0));
            m_readAheadAt = 0;
        }
        if (m_readAheadAt < m_readAhead.size())
            byte = static_cast<unsigned char>(m_readAhead[m_readAheadAt++]);
        else if (p->isTcp() || p->ReadByte(&byte) != 1)
            return false;
    } catch (const QVBsioError &e) {
        if (CancelRequested && e.code == -ECANCELED)
            return false;
        throw;
    }
    if (wireXor())
        byte ^= WireXor;
    return true;
}

void TracerOMA::Send(QByteArray message)
{
    // RS is added once, ahead of the loop, so that each repeat sends the same text. Only NAK leads
    // to another attempt.
    message += char(RS);
    for (int attempt = 1; attempt <= MaxAttempts; ++attempt) {
        Message(20, "Send message to tracer");
        m_hasSavedReply = false;
        if (TestMode)
            return;
        writeWire(QByteArray(1, char(FS)));
        writeWire(message);
        if (CrcLineWanted) {
            Message(20, "Send CRC to tracer");
            // The CRC covers the message with its RS but not the leading FS, and is taken before
            // any XOR on the wire.
            const std::uint16_t crc = Crc16(int(message.size()), 0,
                reinterpret_cast<const unsigned char *>(message.constData()));
            writeWire("CRC=" + QByteArray::number(crc) + "\r\n");
        }
        TracerTiming::sleepMs(10);
        writeWire(QByteArray(1, char(GS)));
        TracerTiming::sleepMs(200);

        // If nothing arrives and this start value stays, it is neither ACK, NAK nor GS and is
        // saved like a real byte; Receive then drops it, because an answer has to start with FS.
        unsigned char reply = 0x42;
        readWire(reply);
        if (reply == ACK) {
            Message(28, "ACK got!");
            return;
        }
        if (reply == NAK) {
            Message(29, "NAK got!");
            if (CancelRequested)
                throw TracerText{"Send thread cancled"};
            continue;
        }
        // This byte may already be the FS of an answer sent without an ACK. It is gone from the
        // port, so it is kept for Receive, which would otherwise miss the start and drop what
        // follows.
        if (reply != GS) {
            m_savedReply = reply;
            m_hasSavedReply = true;
        }
        Message(28, "got: 0x" + QByteArray::number(reply, 16).toUpper().rightJustified(2, '0'));
        return;
    }
}

QByteArray TracerOMA::Receive()
{
    QByteArray answer;
    Message(31, "Get answer from tracer.");
    for (;;) {
        unsigned char b = 0;
        bool got;
        if (m_hasSavedReply) {
            b = m_savedReply;
            m_hasSavedReply = false;
            got = true;
        } else {
            got = readWire(b);
        }
        bool added = false;
        if (got && !(answer.isEmpty() && b != FS)) {
            // A zero byte is stored as ESC 0x80, which the raw functions of OmaReader turn back
            // into 0.
            if (b == 0) {
                answer += char(ESC);
                answer += char(0x80);
            } else {
                answer += char(b);
            }
            added = true;
        }
        // Tested on each pass, with or without a byte, because the loop itself has no time limit
        // and a silent tracer would hold it.
        if (CancelRequested)
            throw -9;
        if (answer.size() >= MaxAnswer)
            throw TracerText{"OMA Message length error"};
        if (added && static_cast<unsigned char>(answer.back()) == GS)
            break;
    }
    writeWire(QByteArray(1, char(ACK)));
    logAnswer(answer);
    return answer;
}

void TracerOMA::logAnswer(const QByteArray &answer)
{
    if (DebugLevel <= 0)
        return;
    QFile log(Settings.rootFile(QStringLiteral("QintraPlus.log")));
    if (log.open(QIODevice::Append))
        log.write("----------RECEIVED----------\r\n" + answer);
}

std::vector<std::int32_t> TracerOMA::fitted(const std::vector<std::int32_t> &values, int count, int &fittedCount)
{
    count = std::clamp(count, 0, int(values.size()));
    if (count <= TraceShape::MaxPoints) {
        fittedCount = count;
        return std::vector<std::int32_t>(values.begin(), values.begin() + count);
    }
    // more points than the record holds: equal-angle linear resampling
    constexpr int m = TraceShape::MaxPoints;
    std::vector<std::int32_t> out(m);
    for (int k = 0; k < m; ++k) {
        // Point k lies at count * k / m in the source; 64 bits keep the product from overflowing.
        // If count were 1.5 times m, k = 1 would fall at 1.5: index 1, fraction 0.5, the mean of
        // values 1 and 2. Behind the last point comes point 0, since the outline is closed.
        const long long scaled = (long long)count * k;
        const int index = int(scaled / m);
        const double fraction = double(scaled) / m - index;
        const int next = index + 1 == count ? 0 : index + 1;
        out[size_t(k)] = std::int32_t(values[size_t(index)] * (1 - fraction) + values[size_t(next)] * fraction);
    }
    qInfo().noquote() << "tracer: a side of" << count << "points resampled to" << m;
    fittedCount = m;
    return out;
}

int TracerOMA::GetShape(TraceShape *shape)
{
    if (!ShapeValid)
        return -99;
    shape->clear();
    shape->tracerType = TracerTyp;
    OmaDataSet &d = DataSet;
    // a trace answer without radii is no shape (nothing empty is delivered)
    if (d.answerMode != 2 || d.radiusCount <= 0)
        return -99;

    // n and m come from the right side and index the left one as well, so the vectors of both
    // sides must have the same length, even for a side that is not present.
    int n = 0, nl = 0, m = 0, ml = 0;
    const std::vector<std::int32_t> R = fitted(d.rightRadii, d.radiusCount, n);
    const std::vector<std::int32_t> L = fitted(d.leftRadii, d.radiusCount, nl);
    const std::vector<std::int32_t> RZ = fitted(d.rightZ, d.zCount, m);
    const std::vector<std::int32_t> LZ = fitted(d.leftZ, d.zCount, ml);
    const bool right = d.rightPresent, left = d.leftPresent;

    double maxCosR = 0, minCosR = 0, maxSinR = 0, minSinR = 0;
    double maxCosL = 0, minCosL = 0, maxSinL = 0, minSinL = 0;
    for (int i = 0; i < n; ++i) {
        const double theta = i * 2 * Pi / n;
        // A slot keeps the first non-zero radius that falls in it: with 400 points, 0 to 3 belong
        // to slot 0 and 4 starts slot 1. For a missing right side, 192 - b is the mirrorIndex rule
        // for 128 slots, so 0 goes to 64.
        const int b = (128 * i) / n;
        std::int32_t rv, lv;
        if (right) {
            rv = R[size_t(i)];
            shape->rightRadii[i] = rv;
            if (shape->right128[b] == 0)
                shape->right128[b] = rv;
        } else {
            rv = L[size_t(i)];
            shape->rightRadii[mirrorIndex(i, n)] = rv;
            int &slot = shape->right128[(192 - b) % 128];
            if (slot == 0)
                slot = rv;
        }
        if (left) {
            lv = L[size_t(i)];
            shape->leftRadii[i] = lv;
        } else {
            lv = R[size_t(i)];
            shape->leftRadii[mirrorIndex(i, n)] = lv;
        }
        // A mirrored side is measured at its unmirrored angle. Mirroring only swaps the largest
        // and smallest cosine and their signs, so the width taken from their difference is the
        // same.
        maxCosR = std::max(maxCosR, rv * std::cos(theta));
        minCosR = std::min(minCosR, rv * std::cos(theta));
        maxSinR = std::max(maxSinR, rv * std::sin(theta));
        minSinR = std::min(minSinR, rv * std::sin(theta));
        maxCosL = std::max(maxCosL, lv * std::cos(theta));
        minCosL = std::min(minCosL, lv * std::cos(theta));
        maxSinL = std::max(maxSinL, lv * std::sin(theta));
        minSinL = std::min(minSinL, lv * std::sin(theta));
    }
    for (int j = 0; j < m; ++j) {
        if (right)
            shape->rightZ[j] = RZ[size_t(j)];
        if (left)
            shape->leftZ[j] = LZ[size_t(j)];
        else
            shape->leftZ[mirrorIndex(j, m)] = RZ[size_t(j)];
    }
    // A box size below 1 counts as not reported and is taken from the outline: a circle of radius
    // 2500 gives (2500 + 2500) / 100 = 50. d refers to DataSet, so the result stays there for
    // later calls.
    if (d.vboxRight < 1.0f)
        d.vboxRight = float((maxSinR - minSinR) / 100);
    if (d.hboxRight < 1.0f)
        d.hboxRight = float((maxCosR - minCosR) / 100);
    if (d.vboxLeft < 1.0f)
        d.vboxLeft = float((maxSinL - minSinL) / 100);
    if (d.hboxLeft < 1.0f)
        d.hboxLeft = float((maxCosL - minCosL) / 100);

    shape->zCount = m;
    shape->radiusCount = n;
    shape->vboxRight = d.vboxRight;
    shape->vboxLeft = d.vboxLeft;
    shape->hboxRight = d.hboxRight;
    shape->hboxLeft = d.hboxLeft;
    shape->dbl = d.dbl;
    shape->circRight = d.circRight;
    shape->circLeft = d.circLeft;
    shape->ztiltRight = d.ztiltRight;
    shape->ztiltLeft = d.ztiltLeft;
    shape->fcrvRight = d.fcrvRight;
    shape->fcrvLeft = d.fcrvLeft;
    shape->sidesPresent = (right ? 1 : 0) | (left ? 2 : 0);

    // Estimates are made only when neither side has a value from the tracer, and a side whose
    // estimate is 0 takes the other's.
    if (m > 30 && n > 0) {
        if (shape->fcrvRight == 0 && shape->fcrvLeft == 0) {
            shape->fcrvRight = frontCurve(shape->rightRadii, n, shape->rightZ, m);
            shape->fcrvLeft = frontCurve(shape->leftRadii, n, shape->leftZ, m);
            if (shape->fcrvRight == 0)
                shape->fcrvRight = shape->fcrvLeft;
            if (shape->fcrvLeft == 0)
                shape->fcrvLeft = shape->fcrvRight;
        }
        if (shape->ztiltRight == 0 && shape->ztiltLeft == 0) {
            shape->ztiltRight = tilt(shape->rightRadii, n, shape->rightZ, m);
            shape->ztiltLeft = tilt(shape->leftRadii, n, shape->leftZ, m);
            if (shape->ztiltRight == 0)
                shape->ztiltRight = shape->ztiltLeft;
            if (shape->ztiltLeft == 0)
                shape->ztiltLeft = shape->ztiltRight;
        }
    }

    if (shape->vboxRight < 1.0f)
        shape->vboxRight = shape->vboxLeft;
    if (shape->hboxRight < 1.0f)
        shape->hboxRight = shape->hboxLeft;
    if (shape->circRight < 1.0f)
        shape->circRight = shape->circLeft;
    if (shape->vboxLeft < 1.0f)
        shape->vboxLeft = shape->vboxRight;
    if (shape->hboxLeft < 1.0f)
        shape->hboxLeft = shape->hboxRight;
    if (shape->circLeft < 1.0f)
        shape->circLeft = shape->circRight;

    const OmaTraceFormat *format = d.currentFormat();
    const int type = format ? format->traceType : 0;
    // Types 1 to 3 become 0 to 2; another type, or no format at all, gives 9.
    shape->traceType = type == 1 ? 0 : type == 2 ? 1 : type == 3 ? 2 : 9;
    if (d.drillText.size() >= 1 && d.drillText.size() <= 1023)
        shape->setDrillText(d.drillText);
    shape->ftyp = d.ftyp;
    return 0;
}
