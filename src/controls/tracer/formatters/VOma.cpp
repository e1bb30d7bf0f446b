/*
 * Writes a trace as labelled text lines, gathered in a RecordText and handed to setOutput in one
 * piece. Build settles the counts and device names first, then adds the sections in a fixed order.
 * The variant decides whether the radii go out as traced or through ClosedSpline, and whether the
 * Z values are picked by index to match that count. The radii written are kept until FED, which is
 * worked out from them and not from the trace.
 */
#include "VOma.h"

#include "ClosedSpline.h"
#include "FormatterNumbers.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <initializer_list>

using namespace FormatterNumbers;

VOma::VOma(int variant, TracerControlEvents *control)
    : VirtualTracer(control, "Create virtual OMA tracer ...")
    , variant(variant)
{
}

VOma::DeviceNames VOma::deviceNames(int tracerType)
{
    struct Row
    {
        std::initializer_list<int> types;
        DeviceNames names;
    };
    static const Row rows[] = {
        // clang-format off
        {{10, 11, 12},     {"LT-900", "LT-900", "NDK"}},
        {{20, 21},         {"CMAX", "CMAX", "IND"}},
        {{31, 32},         {"PHI", "PHI", "ESS"}},
        {{33, 34},         {"KAPPA", "KAPPA", "ESS"}},
        {{36, 37},         {"TESS", "TESS", "ESS"}},
        {{38},             {"L14001", "L14001", "ESS"}},
        {{41, 42, 43, 44}, {"GT3000V2.6", "GT3000V2.6", "HVC"}},
        {{50, 52},         {"TRACE2", "TRACE2", "WEC"}},
        {{51, 53},         {"TRACE3", "TRACE3", "WEC"}},
        {{60},             {"FR50", "FR50", "TOP"}},
        {{71},             {"SCF6", "SCF6", "BRI"}},
        {{72, 75},         {"AXCEL", "AXCEL", "BRI"}},
        {{73, 76},         {"SILVER", "SILVER", "BRI"}},
        {{74},             {"ACCURA", "ACCURA", "BRI"}},
        {{77},             {"ACCURA", "SCCURA", "BRI"}},
        {{80},             {"4T", "4T", "NOP"}},
        {{90},             {"FD80", "FD80", "TAKU"}},
        {{95},             {"EXCELON", "EXCELON", "HUV"}},
        {{100},            {"OMA", "OMA", "?"}},
        // clang-format on
    };
    // The first row that lists the type wins, so a type number belongs in one row only.
    for (const Row &row : rows)
        if (std::find(row.types.begin(), row.types.end(), tracerType) != row.types.end())
            return row.names;
    // A type in no row still gets printable text, so Build can write its three name lines without
    // a null check.
    return { "?", "?", "?" };
}

namespace {

// Collects the record in memory. Apart from raw, its methods add whole lines through line, which
// keeps the label, equals sign and line ending the same throughout.
class RecordText
{
public:
    void line(const char *label, const QByteArray &value)
    {
        m_text += label;
        m_text += '=';
        m_text += value;
        m_text += "\r\n";
    }
    void pair(const char *label, float right, float left) { line(label, twoDecimals(right) + ';' + twoDecimals(left)); }
    // Label=values, perLine a line, the last one shorter.
    void values(const char *label, const std::vector<std::int32_t> &values, size_t perLine)
    {
        // 20 values at 8 a line give lines of 8, 8 and 4, each with the label again. No values
        // give no line, and perLine must be above 0 or the loop would not end.
        for (size_t first = 0; first < values.size(); first += perLine) {
            QByteArray text;
            for (size_t i = first; i < std::min(values.size(), first + perLine); ++i) {
                if (i > first)
                    text += ';';
                text += number(values[i]);
            }
            line(label, text);
        }
    }
    void raw(const QByteArray &bytes) { m_text += bytes; }
    const QByteArray &text() const { return m_text; }

private:
    QByteArray m_text;
};

// Announces the section that follows: 1000 points of the right side of a frame give
// "1;1000;E;R;F".
QByteArray formatValue(int count, char side, char kind)
{
    return "1;" + number(count) + ";E;" + side + ';' + kind;
}

// Z value i of m taken at index i·z/m, not interpolated.
std::vector<std::int32_t> zByIndex(const std::int32_t *values, int z, int m)
{
    std::vector<std::int32_t> out(static_cast<size_t>(m));
    // i is below m, so the index stays below z. With z = 400 and m = 1000, points 0 to 2 take
    // value 0 and point 3 takes value 1.
    for (int i = 0; i < m; ++i)
        out[size_t(i)] = values[std::int64_t(i) * z / m];
    return out;
}

// The largest radius doubled and divided by 100: 2750 gives 55.00. An empty series gives 0.
double fed(const std::vector<std::int32_t> &written)
{
    std::int32_t largest = 0;
    for (const std::int32_t value : written)
        largest = std::max(largest, value);
    return largest * 0.02;
}

QByteArray digitEntries(const TraceShape &s, int n)
{
    QByteArray text;
    for (int i = 0; i < 36; ++i) {
        char entry[40];
        // Spreads 36 picks evenly over the n radii: with n = 400, entry 1 takes radius 11. With n
        // = 0 every entry reads radius 0.
        const int index = n * i / 36;
        // Angle in hundredths of the 36-part count, then the radius without its last digit: entry
        // 1 with radius 2534 gives "0100253".
        std::snprintf(entry, sizeof entry, "%04d%03d", i * 100, int(s.rightRadii[index] / 10));
        text += entry;
    }
    return text;
}

// Uses the same bits as rightPresent and leftPresent: 1 is right, 2 is left, 3 is both.
QByteArray sidesText(std::int32_t sides)
{
    switch (sides) {
    case 1:
        return "R";
    case 2:
        return "L";
    case 3:
        return "B";
    default:
        return "?";
    }
}

} // namespace

int VOma::Build()
{
    Message(51, "Build OMA buffer ...");
    const TraceShape &s = *shape;
    const int n = usableCount(s.radiusCount);
    const int z = usableCount(s.zCount);
    const char kind = traceKind(s);
    const DeviceNames names = deviceNames(s.tracerType);
    // The search stops at the end of the array, so a job text that fills it without a closing zero
    // is not read past.
    const qsizetype jobLength = qsizetype(strnlen(s.jobText, sizeof s.jobText));

    RecordText r;
    r.line("REQ", "FIL");
    r.line("DO", "B");
    r.line("DEV", "TRC");
    r.line("JOB", jobLength > 0 ? QByteArray(s.jobText, jobLength) : QByteArray("?"));
    r.line("MNAME", names.mname);
    r.line("MODEL", names.model);
    r.line("VEN", names.ven);
    r.line("OMAV", "3.07");
    if (s.ftyp > 0)
        r.line("FTYP", number(s.ftyp));

    // A variant other than Traced and Spline800 falls to 1000 points.
    const int points = variant == Traced ? n : variant == Spline800 ? 800 : 1000;
    std::vector<std::int32_t> right, left;
    // With 50 radii or fewer, neither TRCFMT nor R lines are written; both series stay empty and
    // FED becomes 0.00;0.00.
    if (n > 50) {
        if (variant == Traced) {
            right.assign(s.rightRadii, s.rightRadii + n);
            left.assign(s.leftRadii, s.leftRadii + n);
        } else {
            right = ClosedSpline(s.rightRadii, n, points);
            left = ClosedSpline(s.leftRadii, n, points);
        }
        r.line("TRCFMT", formatValue(points, 'R', kind));
        r.values("R", right, 8);
        r.line("TRCFMT", formatValue(points, 'L', kind));
        // Both sides use the label R. Only the TRCFMT line before them tells the side, so each
        // must stay directly ahead of its values.
        r.values("R", left, 8);
    }

    if (z > 50) {
        if (variant == Traced) {
            r.line("ZFMT", formatValue(z, 'R', kind));
            r.values("Z", std::vector<std::int32_t>(s.rightZ, s.rightZ + z), 8);
            r.line("ZFMT", formatValue(z, 'L', kind));
            r.values("Z", std::vector<std::int32_t>(s.leftZ, s.leftZ + z), 8);
        } else {
            const size_t perLine = variant == Spline800 ? 8 : 10;
            // For a frame, a side that was not traced gets no Z section here. For other trace
            // types both sides are written whatever sidesPresent says.
            if (rightPresent(s) || s.traceType != 0) {
                r.line("ZFMT", formatValue(points, 'R', kind));
                r.values("Z", zByIndex(s.rightZ, z, points), perLine);
            }
            if (leftPresent(s) || s.traceType != 0) {
                r.line("ZFMT", formatValue(points, 'L', kind));
                r.values("Z", zByIndex(s.leftZ, z, points), perLine);
            }
        }
    } else {
        r.line("ZFMT", "0");
    }

    r.pair("HBOX", s.hboxRight, s.hboxLeft);
    r.pair("VBOX", s.vboxRight, s.vboxLeft);
    r.pair("CIRC", s.circRight, s.circLeft);
    // One side above 0 is enough to write the line, and the other side then goes out with the
    // value it has.
    if (s.circ3dRight > 0 || s.circ3dLeft > 0)
        r.pair("CIRC3D", s.circ3dRight, s.circ3dLeft);
    r.pair("ZTILT", s.ztiltRight, s.ztiltLeft);
    r.pair("FCRV", s.fcrvRight, s.fcrvLeft);
    r.line("FED", twoDecimals(fed(right)) + ';' + twoDecimals(fed(left)));
    if (s.dbl > 1.0f)
        r.line("DBL", twoDecimals(s.dbl));
    // Nothing is added around these bytes, so the text must end its own last line, or the next
    // label would run into it.
    r.raw(s.drillTextBytes());
    r.line("_CHK_D", "?");
    r.line("_BOOTNUM", "?");
    r.line("_TRCSRC", "TRC");
    r.line("_DIGIT", digitEntries(s, n));
    r.line("_TRCSIDE", sidesText(s.sidesPresent));
    r.line("_QINTRAVER", "4.42.TQV");
    r.line("_QINTRAID", number(s.tracerType));
    setOutput(r.text());
    return 0;
}
