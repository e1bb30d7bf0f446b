#include "ImportedShape.h"

#include "DataHelpers.h"
#include "DrillHoles.h"
#include "Helpers.h"
#include "OmaBuilders.h"
#include "PolarShapes.h"
#include "ShapeStorage.h"

#include <cmath>
#include <numbers>

using namespace Qt::StringLiterals;

namespace {

constexpr double kRad = std::numbers::pi / 180.0;

// D(5,2,yes) as text with "." as decimal mark.
QString SignedText(const QString &text)
{
    return CommaToPoint(FormatSignedDecimal(text, 5, 2, true));
}

bool Finite(double x, double y)
{
    return std::isfinite(x) && std::isfinite(y);
}

// Whether the element's name after its prefix (if any) is the name.
bool HasLocalName(const QDomElement &element, QStringView name)
{
    const QString full = element.nodeName();
    return QStringView(full).sliced(full.indexOf(u':') + 1) == name;
}

// GetNodeText of an element, without its walk for the usual element that
// holds one text.
QString TextOf(const QDomElement &element)
{
    const QDomNode only = element.firstChild();
    if (!only.isNull() && only.isText() && only.nextSibling().isNull())
        return only.nodeValue();
    return GetNodeText(element);
}

// One point's radius and angle as FindNodeByName finds them: that search
// looks at the point's children before it goes deeper, so a child of the
// name is its answer; only a name no child has takes the search itself.
TShapeRecord PointOf(const QDomElement &point)
{
    QDomElement radius, angle;
    for (QDomElement child = point.firstChildElement(); !child.isNull(); child = child.nextSiblingElement()) {
        if (radius.isNull() && HasLocalName(child, u"radius"))
            radius = child;
        else if (angle.isNull() && HasLocalName(child, u"angle"))
            angle = child;
        if (!radius.isNull() && !angle.isNull())
            break;
    }
    if (radius.isNull())
        radius = FindNodeByName(point, u"radius"_s);
    if (angle.isNull())
        angle = FindNodeByName(point, u"angle"_s);
    return { StrToFloatSafe(TextOf(radius)), StrToFloatSafe(TextOf(angle)) };
}

// The points of one side's explicit element: at most the table's size, the
// rest reported. The count is 0 for a side without the element.
int ReadExplicitSide(const QDomElement &explicitSide, ExplicitPointTable &table, QStringList &notes)
{
    const QDomElement points = FindNodeByName(explicitSide, u"points"_s);
    int count = 0;
    int dropped = 0;
    for (QDomElement point = points.firstChildElement(); !point.isNull(); point = point.nextSiblingElement()) {
        if (count == kMaxExplicitPoints) {
            ++dropped;
            continue;
        }
        table[count++] = PointOf(point);
    }
    if (dropped > 0)
        notes.append(u"explicit points of side %1: %2 points beyond the first %3 ignored"_s
                         .arg(explicitSide.attribute(u"side"_s))
                         .arg(dropped)
                         .arg(kMaxExplicitPoints));
    return count;
}

} // namespace

QByteArray Oma302Text(const QString &hexDigits)
{
    const QByteArray bytes = HexToBytes(hexDigits);
    const char *in = bytes.constData();
    const qsizetype size = bytes.size();
    const auto bareLineFeed = [in](qsizetype i) { return in[i] == '\n' && (i == 0 || in[i - 1] != '\r'); };
    qsizetype bare = 0;
    for (qsizetype i = 0; i < size; ++i)
        bare += bareLineFeed(i);
    if (bare == 0)
        return bytes;
    QByteArray text(size + bare, Qt::Uninitialized);
    char *out = text.data();
    for (qsizetype i = 0; i < size; ++i) {
        if (bareLineFeed(i))
            *out++ = '\r';
        *out++ = in[i];
    }
    return text;
}

void ExplicitPointsToRadii(std::span<const TShapeRecord> points, RadiusTable &radii)
{
    const std::size_t n = points.size();
    // The segment of degree i is the first j with angle[j] <= i <= angle[j + 1]
    // (the last point's "after" is 0). Every point before q has an angle
    // below i (q moves on over such points as i grows), so no j below q - 1
    // can be it, its angle[j + 1] being below i: the search starts at q - 1,
    // whatever order the points are in.
    std::size_t q = 0;
    for (int i = 0; i < 360; ++i) {
        radii[i] = { 0.0, double(i) };
        if (n == 0)
            continue;
        std::size_t k = n - 1;
        std::size_t next = 0;
        while (q < n && points[q].Angle < i)
            ++q;
        for (std::size_t j = q > 0 ? q - 1 : 0; j < n; ++j) {
            const double after = j + 1 < n ? points[j + 1].Angle : 0.0;
            if (points[j].Angle <= i && i <= after) {
                k = j;
                next = j + 1 < n ? j + 1 : 0;
                break;
            }
        }
        const double r1 = points[k].Radius, a1 = points[k].Angle;
        const double r2 = points[next].Radius, a2 = points[next].Angle;
        const double x1 = r1 * std::cos(a1 * kRad), y1 = r1 * std::sin(a1 * kRad);
        const double x2 = r2 * std::cos(a2 * kRad), y2 = r2 * std::sin(a2 * kRad);
        const double dx = x2 - x1, dy = y2 - y1, da = a2 - a1;
        // the point interpolated by angle along the segment
        auto byAngle = [&](double &x, double &y) {
            if (da != 0) {
                const double t = (i - a1) / da;
                x = x1 + t * dx;
                y = y1 + t * dy;
            } else {
                x = x1;
                y = y1;
            }
        };
        double x = 0, y = 0;
        // whole degrees 90 and 270 have a cosine of 0, which the floating
        // point value only comes near
        const bool vertical = i == 90 || i == 270;
        if (dx == 0 || vertical) {
            byAngle(x, y);
        } else {
            const double m = dy / dx;
            const double t = std::tan(i * kRad);
            const double denominator = m - t;
            x = denominator != 0 ? (m * x1 - y1) / denominator : std::nan("");
            y = x * t;
            // a ray along the segment's line has no single crossing
            if (!Finite(x, y) || std::abs(denominator) < 1e-12)
                byAngle(x, y);
        }
        double r = std::sqrt(x * x + y * y);
        if (!std::isfinite(r))
            r = r1;
        radii[i] = { r, double(i) };
    }
}

void BuildImportedShape(const QDomElement &frame, ImportedFrame &result)
{
    BuildImportedShape(frame, result, [](const QDomElement &below, const QString &name) {
        return FindNodeByName(below, name);
    });
}

void BuildImportedShape(const QDomElement &frame, ImportedFrame &result, const FindByName &findTracerData)
{
    result.boxWidth = SignedText(GetNodeText(FindNodeByName(frame, u"boxWidth"_s)));
    result.boxHeight = SignedText(GetNodeText(FindNodeByName(frame, u"boxHeight"_s)));
    const QString bridgeText = GetNodeText(FindNodeByName(frame, u"distanceBetweenLenses"_s));
    result.bridge = SignedText(bridgeText);
    result.material = GetNodeText(FindNodeByName(frame, u"material"_s));
    result.right = {};
    result.left = {};

    const QDomElement shape = FindNodeByName(frame, u"shape"_s);
    if (shape.isNull())
        return;
    const QDomElement binaries = FindNodeByName(findTracerData(shape, u"tracerData"_s), u"binaries"_s);
    if (!binaries.isNull()) {
        const QString text = GetNodeText(binaries);
        const QString format = binaries.attribute(u"format"_s);
        result.shapeText = text;
        if (format == u"NIDEK"_s) {
            const QByteArray trace = HexToBytes(text);
            const QByteArray record
                = NidekBinaryToOma(trace, StrToFloatSafe(result.boxWidth), StrToFloatSafe(result.boxHeight));
            if (record.isEmpty())
                result.notes.append(u"the NIDEK trace is too short to hold a shape"_s);
            result.shapeText = QString::fromLatin1(ScrambleToHex(record));
        } else if (format == u"OMA3.02"_s) {
            const QByteArray record = Oma302Text(text);
            ParseDrillRecords(record, result.right, result.left);
            result.shapeText = QString::fromLatin1(ParseTracerBlock(record));
            if (result.shapeText.isEmpty())
                result.notes.append(u"the OMA3.02 tracer data hold no shape of side R or B"_s);
        }
    }

    const QDomElement right = FindNodeByAttribute(shape, u"explicit"_s, u"side"_s, u"RIGHT"_s);
    const QDomElement left = FindNodeByAttribute(shape, u"explicit"_s, u"side"_s, u"LEFT"_s);
    if (right.isNull() && left.isNull())
        return;
    // fixed tables: a contour is at most 1000 points a side
    static thread_local ExplicitPointTable points;
    static thread_local RadiusTable rightRadii, leftRadii;
    for (const auto &[element, radii] :
        { std::pair<const QDomElement &, RadiusTable &> { right, rightRadii }, { left, leftRadii } }) {
        const int count = element.isNull() ? 0 : ReadExplicitSide(element, points, result.notes);
        const std::span<TShapeRecord> used(points.data(), std::size_t(count));
        SortShapeByAngle(used);
        ExplicitPointsToRadii(used, radii);
    }
    const OmaBuildResult built = BuildOmaRecord(rightRadii, leftRadii);
    result.shapeText = QString::fromLatin1(ScrambleToHex(built.record));
    result.boxWidth = FloatToStrFixed(built.boxWidth, 6, 2);
    result.boxHeight = FloatToStrFixed(built.boxHeight, 6, 2);
    result.bridge = bridgeText;
}
