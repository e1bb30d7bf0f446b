/*
 * Builds the trace records that the formatter tests feed in and takes the outputs apart again.
 * Synthetic shapes start from a zeroed record and get their radii from a function of side and
 * point, while the golden shape is read from a text file of key=value lines. build runs a
 * formatter over a shape, and its output can go to crlfLines, whose list labelValues and lineIndex
 * then search. The checks inside the helpers are EXPECT or ADD_FAILURE, since a fatal gtest
 * assertion cannot be used in a function that returns a value.
 */
#include "FormatterFixtures.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

std::unique_ptr<TraceShape> zeroedShape()
{
    auto shape = std::make_unique<TraceShape>();
    shape->clear();
    return shape;
}

// Both arrays are filled whatever sides says (1 right, 2 left, 3 both), so a side marked as
// missing still holds radii and a formatter that wrongly takes them is caught. radiusCount keeps n
// even above MaxPoints; the loop stops at the array's end.
std::unique_ptr<TraceShape> shapeOf(int n, const std::function<std::int32_t(int, int)> &f, int sides)
{
    auto shape = zeroedShape();
    shape->radiusCount = n;
    shape->sidesPresent = sides;
    for (int i = 0; i < n && i < TraceShape::MaxPoints; ++i) {
        shape->rightRadii[i] = f(0, i);
        shape->leftRadii[i] = f(1, i);
    }
    return shape;
}

std::unique_ptr<TraceShape> circle(int n, std::int32_t radius, int sides)
{
    return shapeOf(
        n, [radius](int, int) { return radius; }, sides);
}

// Polar form of the ellipse about its centre. With a = 3000 and b = 2000, i = 0 gives 3000 and i =
// n/4 gives 2000. n must not be 0.
std::int32_t ellipseRadius(double a, double b, int i, int n)
{
    const double t = 2 * M_PI * i / n;
    return std::int32_t(std::lround(a * b / std::hypot(b * std::cos(t), a * std::sin(t))));
}

namespace {

// Values beyond capacity are ignored, and slots without a value keep what they held. Text that is
// not a number counts as 0.
void readInts(const QByteArray &value, std::int32_t *into, int capacity)
{
    int i = 0;
    for (const QByteArray &text : value.split(';'))
        if (i < capacity)
            into[i++] = text.toInt();
}

// A missing second part reads as 0, so "18" sets right to 18 and left to 0.
void readPair(const QByteArray &value, float &right, float &left)
{
    const QList<QByteArray> parts = value.split(';');
    right = parts.value(0).toFloat();
    left = parts.value(1).toFloat();
}

} // namespace

std::unique_ptr<TraceShape> goldenShape()
{
    auto s = zeroedShape();
    const QByteArray text = readFileBytes(testDataPath(QStringLiteral("tracerformatters/golden_shape.txt")));
    for (const QByteArray &line : text.split('\n')) {
        const qsizetype eq = line.indexOf('=');
        // Lines without an equals sign, such as blank ones, are skipped.
        if (eq < 0)
            continue;
        // The cut is at the first equals sign, so a drill text may contain more of them. In that
        // text a bar stands for CR LF, which keeps it on one line of the file.
        const QByteArray key = line.left(eq), value = line.mid(eq + 1);
        if (key == "radiusCount")
            s->radiusCount = value.toInt();
        else if (key == "zCount")
            s->zCount = value.toInt();
        else if (key == "right")
            readInts(value, s->rightRadii, TraceShape::MaxPoints);
        else if (key == "left")
            readInts(value, s->leftRadii, TraceShape::MaxPoints);
        else if (key == "rightZ")
            readInts(value, s->rightZ, TraceShape::MaxPoints);
        else if (key == "leftZ")
            readInts(value, s->leftZ, TraceShape::MaxPoints);
        else if (key == "hbox")
            readPair(value, s->hboxRight, s->hboxLeft);
        else if (key == "vbox")
            readPair(value, s->vboxRight, s->vboxLeft);
        else if (key == "dbl")
            s->dbl = value.toFloat();
        else if (key == "fcrv")
            readPair(value, s->fcrvRight, s->fcrvLeft);
        else if (key == "ztilt")
            readPair(value, s->ztiltRight, s->ztiltLeft);
        else if (key == "circ")
            readPair(value, s->circRight, s->circLeft);
        else if (key == "circ3d")
            readPair(value, s->circ3dRight, s->circ3dLeft);
        else if (key == "traceType")
            s->traceType = value.toInt();
        else if (key == "sidesPresent")
            s->sidesPresent = value.toInt();
        else if (key == "tracerType")
            s->tracerType = value.toInt();
        else if (key == "ftyp")
            s->ftyp = value.toInt();
        else if (key == "drill")
            s->setDrillText(QByteArray(value).replace('|', "\r\n"));
    }
    EXPECT_GT(s->radiusCount, 0) << "golden shape not read";
    return s;
}

QByteArray build(VirtualTracer &formatter, TraceShape &shape)
{
    formatter.SetShape(&shape);
    EXPECT_EQ(formatter.Build(), 0);
    return formatter.output();
}

// "A\r\nB\r\n" gives A and B: start moves 0, 3, 6 and stops at the size, so the closing CR LF adds
// no empty line. Unterminated text at the end fails the test and is left out of the list.
QList<QByteArray> crlfLines(const QByteArray &text)
{
    QList<QByteArray> lines;
    qsizetype start = 0;
    while (start < text.size()) {
        const qsizetype end = text.indexOf("\r\n", start);
        if (end < 0) {
            ADD_FAILURE() << "text does not end with CR LF: " << text.mid(start, 40).constData();
            break;
        }
        const QByteArray line = text.mid(start, end - start);
        EXPECT_FALSE(line.contains('\r') || line.contains('\n')) << line.constData();
        lines.append(line);
        start = end + 2;
    }
    return lines;
}

// Searches from up to but not including to; a negative to means the end of the list, any other
// must not exceed its size. The equals sign belongs to the prefix, so label R does not match a
// longer label that begins with R.
QList<int> labelValues(const QList<QByteArray> &lines, const QByteArray &label, int from, int to)
{
    QList<int> values;
    const QByteArray prefix = label + '=';
    for (int i = from; i < (to < 0 ? int(lines.size()) : to); ++i)
        if (lines[i].startsWith(prefix))
            for (const QByteArray &text : lines[i].mid(prefix.size()).split(';'))
                values.append(text.toInt());
    return values;
}

int lineIndex(const QList<QByteArray> &lines, const QByteArray &prefix, int from)
{
    for (int i = from; i < lines.size(); ++i)
        if (lines[i].startsWith(prefix))
            return i;
    return -1;
}
