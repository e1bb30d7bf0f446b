/*
 * Turns a stored record into CR LF text for receivers outside the program, in two passes.
 * convertSides splits the record into lines and replaces binary outlines by ASCII ones in place,
 * emptying the lines that are to go. writeLines then drops or rewrites lines by their labels and
 * joins the rest. The Converted value carries the lines, the sides seen and the measurements from
 * the first pass to the second and to the header and closing lines, so convertSides has to run
 * first.
 */
#include "OmaExports.h"

#include "Cp1252.h"
#include "Helpers.h"
#include "OmaRecord.h"
#include "RadiusBytes.h"

#include <QList>

#include <cmath>
#include <functional>
#include <numbers>
#include <vector>

namespace {

// Selects the limits and the decoding in convertSides; the two frame writers follow the same rules
// there and differ only in the values per R= line.
enum class Writer { Export, Upload, FrameFile, FrameDb };

constexpr double kToRad = std::numbers::pi / 180.0;

QByteArray number(double value, int width = 0)
{
    return FloatToStrFixed(std::isfinite(value) ? value : 0.0, width, 2).toLatin1();
}

bool isFrameWriter(Writer w)
{
    return w == Writer::FrameFile || w == Writer::FrameDb;
}

// A line that is to go is emptied, not erased, so the indexes used during the first pass stay
// valid; writeLines skips empty lines.
struct Converted
{
    QList<QByteArray> lines;
    bool right = false;
    bool left = false;
    double rightCircumference = 0.0; // 1/100 mm
    double largestX = 0.0; // 1/100 mm, of the last side converted

    QByteArray doValue() const
    {
        if (right && left)
            return "DO=B";
        return right ? "DO=R" : "DO=L";
    }
};

// Returns several R= lines in one array, parted by CR LF but without one at the end, since
// writeLines adds that. With ten per line, 25 values give lines of 10, 10 and 5.
QByteArray asciiLines(const std::vector<int> &values, int perLine)
{
    QByteArray out;
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (i % std::size_t(perLine) == 0)
            out += i == 0 ? "R=" : "\r\nR=";
        else
            out += ';';
        out += QByteArray::number(values[i]);
    }
    return out;
}

// The first pass: each side's TRCFMT line and its first R= line.
Converted convertSides(const QByteArray &record, Writer writer)
{
    Converted c;
    c.lines = Oma::SplitLines(record, 256, Oma::Trim::Both);
    qsizetype trcfmt = -1;
    bool dropBlock = false;
    Oma::TrcfmtFields fields;
    for (qsizetype i = 0; i < c.lines.size(); ++i) {
        QByteArray &line = c.lines[i];
        if (line.startsWith("TRCFMT=")) {
            fields = Oma::ParseTrcfmt(line);
            const QList<QByteArray> raw = Oma::SplitFields(QByteArrayView(line).sliced(7));
            if (fields.side == "R")
                c.right = true;
            else if (fields.side == "L")
                c.left = true;
            trcfmt = -1;
            dropBlock = false;
            if (fields.countBeyondTables) {
                // more points than any table holds: the side has none
                line.clear();
                dropBlock = true;
                continue;
            }
            // a format without an outline is written as it stands, never as another format
            if (!Oma::IsKnownFormat(fields.format))
                continue;
            line = "TRCFMT=1;" + Oma::Field(raw, 2) + ";E;" + fields.side + ";F";
            trcfmt = i;
            continue;
        }
        if (dropBlock && line.startsWith("R=")) {
            dropBlock = false;
            if (line.size() == 2 && i + 1 < c.lines.size())
                c.lines[i + 1].clear(); // the data that a CR byte cut off
            line.clear();
            continue;
        }
        if (!line.startsWith("R=") || trcfmt < 0)
            continue;
        const qsizetype block = trcfmt;
        trcfmt = -1; // only the first R= line of a block

        const bool frame = isFrameWriter(writer);
        const bool format2 = frame && fields.format == "2";
        if (frame && fields.format != "2" && fields.format != "3")
            continue;
        const QByteArray own = line.mid(2);
        const QByteArray next = i + 1 < c.lines.size() ? c.lines[i + 1] : QByteArray();
        // An empty own line means that the outline began with a CR byte, which SplitLines took for
        // a line end. Upload puts that byte back in every such case; the other writers let
        // RepairRadiusLine judge by the first radius whether it is needed.
        const QByteArray data
            = writer == Writer::Upload ? (own.isEmpty() ? Oma::Cr + next : own) : Oma::RepairRadiusLine(own, next);
        // a line taken into the data is not written again
        if (own.isEmpty() && i + 1 < c.lines.size())
            c.lines[i + 1].clear();

        RadiusReader reader(data);
        const int first = reader.readAbsolute();
        // Radii are in 1/100 mm, so 500 is 5 mm. Upload keeps a side whatever its first radius.
        const bool drop = (writer == Writer::Export && first <= 500) || (frame && !format2 && first <= 500)
            || (format2 && first == 0);
        if (drop) {
            c.lines[block].clear();
            line.clear();
            continue;
        }
        const int count = fields.count;
        std::vector<int> values { first };
        // The first radius is already in the list, so at a count of 1000 the frame writers read
        // 999 differences after it.
        const int further = frame && !format2 ? count - 1 : count;
        int radius = first;
        for (int k = 0; k < further && !reader.atEnd(); ++k) {
            radius = format2 ? reader.readAbsolute() : radius + reader.readDifference();
            values.push_back(radius);
        }
        // the largest x of the outline (point k at 360*k/count degrees); of
        // absolute radii the largest radius
        double largest = 0.0;
        // Angles follow from the declared count, not from the number of values read. At count 4
        // the radii 3000, 2800, 2900, 2800 have x values of 3000, 0, -2900 and 0, so the largest
        // is 3000. A count below 1 gives no angle step, hence the plain radii.
        for (std::size_t k = 0; k < values.size(); ++k)
            largest = std::max(largest,
                format2 || count < 1 ? double(values[k]) : values[k] * std::cos(360.0 * double(k) / count * kToRad));
        c.largestX = largest;

        // A later right block is not measured once the sum is no longer 0. This runs before the
        // padding below, so repeated radii add no length. Four radii of 2500 at count 4 give
        // chords of about 3535.5 and a sum of about 14142, which is 141.42 mm.
        if (fields.side == "R" && !format2 && count > 0 && c.rightCircumference == 0.0) {
            // the outline is closed: the chord from the last point back to the first counts too
            double sum = 0.0;
            for (std::size_t k = 0; k < values.size(); ++k) {
                const std::size_t next = (k + 1) % values.size();
                const double a = 360.0 * double(k) / count * kToRad;
                const double b = 360.0 * double(next) / count * kToRad;
                sum += std::hypot(values[next] * std::cos(b) - values[k] * std::cos(a),
                    values[next] * std::sin(b) - values[k] * std::sin(a));
            }
            c.rightCircumference = sum;
        }
        // Data that ends early is filled up with its last radius to the count that the TRCFMT line
        // still names: 998 values at count 1000 get two copies.
        while (qsizetype(values.size()) < count)
            values.push_back(values.back());
        line = asciiLines(values, writer == Writer::FrameFile ? 8 : 10);
    }
    return c;
}

bool hasLabel(const QByteArray &line, const char *label)
{
    // The = right after the label keeps a short label from matching longer ones: Z drops a Z= line
    // but not ZTILT=.
    return line.startsWith(QByteArray(label) + '=');
}

bool recordHasLabel(const QList<QByteArray> &lines, const char *label)
{
    for (const QByteArray &line : lines)
        if (hasLabel(line, label))
            return true;
    return false;
}

QByteArray labelOf(const QByteArray &line)
{
    const qsizetype eq = line.indexOf('=');
    return eq < 0 ? QByteArray() : line.left(eq);
}

// The labels a writer sets itself, in its header lines or in place of one of
// the record's lines (replaced: the labels of the record's lines that the
// rewrite turns into the writer's own). Each of them stands once in the text:
// the record's own lines of these labels are left out, and of the replaced
// lines only the first is written.
struct WriterLabels
{
    QList<QByteArray> own;
    QList<QByteArray> replaced;
};

// The second pass: replacements and dropped labels; every line followed by CR LF.
QByteArray writeLines(const Converted &c, const std::function<QByteArray(const QByteArray &)> &rewrite,
    std::initializer_list<const char *> dropped, const WriterLabels &labels = {})
{
    QByteArray out;
    QList<QByteArray> written;
    // The order of the tests matters: dropped labels go first, then the writer's own labels unless
    // they are also to be replaced, and only what remains reaches the rewrite. A line without =
    // has an empty label and skips the checks for doubles.
    for (const QByteArray &original : c.lines) {
        bool drop = false;
        for (const char *label : dropped)
            drop = drop || hasLabel(original, label);
        if (drop)
            continue;
        const QByteArray label = labelOf(original);
        const bool replaced = !label.isEmpty() && labels.replaced.contains(label);
        if (!replaced && !label.isEmpty() && labels.own.contains(label))
            continue;
        const QByteArray line = rewrite(original);
        if (line.isEmpty())
            continue;
        if (replaced) {
            // Doubles are found by the label after the rewrite: two JOB lines both become DO=, and
            // the second is left out.
            const QByteArray made = labelOf(line);
            if (written.contains(made))
                continue;
            written.append(made);
        }
        out += line + "\r\n";
    }
    return out;
}

// ANS becomes the OMA version, JOB the sides that the record holds.
std::function<QByteArray(const QByteArray &)> versionAndSides(const Converted &c)
{
    // The returned function refers to c without copying it, so the Converted object must outlive
    // it.
    return [&c](const QByteArray &line) {
        if (hasLabel(line, "ANS"))
            return QByteArray("OMAV=03.06");
        if (hasLabel(line, "JOB"))
            return c.doValue();
        return line;
    };
}

// The labels that the ANS and JOB replacements make, and the record's lines
// of them that these replace.
WriterLabels versionAndSidesLabels(const Converted &c)
{
    WriterLabels labels { {}, { "ANS", "JOB" } };
    // OMAV and DO count as the writer's own only when an ANS or JOB line is there to become one.
    // Otherwise the record's own OMAV or DO line would be dropped with nothing in its place.
    if (recordHasLabel(c.lines, "ANS"))
        labels.own.append("OMAV");
    if (recordHasLabel(c.lines, "JOB"))
        labels.own.append("DO");
    return labels;
}

// The writer's DRILLE lines stand for every hole of the record.
void addDrillLabels(WriterLabels &labels, const QByteArray &drill)
{
    // When there are no drill lines to write, the record's own hole lines stay.
    if (!drill.isEmpty())
        labels.own.append({ "DRILLE", "DRILL" });
}

QByteArray drillLines(const DrillHoleTable &holes)
{
    QByteArray out;
    // An X of 0 marks an unused entry. The second point is written only when X1 is not 0, so Y1
    // alone has no effect.
    for (std::size_t i = 0; i < 5; ++i) {
        const DrillHoleRecord &h = holes[i];
        if (h.X == 0)
            continue;
        out += "DRILLE=B;C;" + number(h.X) + ';' + number(h.Y) + ';' + number(h.Diameter);
        if (h.X1 != 0)
            out += ';' + number(h.X1) + ';' + number(h.Y1);
        out += "\r\n";
    }
    return out;
}

// A null frameName means an upload without a name, and FRAM lines then pass through unchanged.
// With a name, the first FRAM line takes it; FNAM is written only when the record has no such
// line.
QByteArray uploadText(const QByteArray &record, double dbl, const QString *frameName)
{
    const Converted c = convertSides(record, Writer::Upload);
    const QByteArray dblLine = "DBL=" + number(dbl, 6);
    const bool fnam = frameName && !recordHasLabel(c.lines, "FRAM");
    WriterLabels labels = versionAndSidesLabels(c);
    labels.replaced.append("DBL");
    if (frameName)
        labels.replaced.append("FRAM");
    labels.own.append({ "REQ", "DEV" });
    if (fnam)
        labels.own.append("FNAM");
    QByteArray out = writeLines(c,
        [&](const QByteArray &line) {
            if (hasLabel(line, "ANS"))
                return QByteArray("OMAV=3.07");
            if (hasLabel(line, "DBL"))
                return dblLine;
            if (hasLabel(line, "JOB"))
                return c.doValue();
            if (frameName && hasLabel(line, "FRAM"))
                return "FRAM=" + Cp1252::encode(*frameName);
            return line;
        },
        { "ZFMT", "CRC", "STATUS", "Z" }, labels);
    if (!recordHasLabel(c.lines, "DBL"))
        out += dblLine + "\r\n";
    // The record's JOB lines have become DO= by now, so this JOB line does not double one of them.
    out = "REQ=FIL\r\nDEV=TRC\r\nJOB=?\r\n" + out;
    if (fnam)
        out = "FNAM=" + Cp1252::encode(*frameName) + "\r\n" + out;
    return out;
}

} // namespace

QByteArray BuildOmaExport(const QByteArray &record)
{
    const Converted c = convertSides(record, Writer::Export);
    return "ANS=TRC\r\nJOB=12345678\r\n"
        + writeLines(c, versionAndSides(c), { "ZFMT", "CRC", "STATUS", "Z" }, versionAndSidesLabels(c));
}

QByteArray BuildOmaUpload(const QByteArray &record, double dbl)
{
    return uploadText(record, dbl, nullptr);
}

QByteArray BuildOmaUploadNamed(const QByteArray &record, const QString &frameName, double dbl)
{
    return uploadText(record, dbl, &frameName);
}

QByteArray BuildOmaFrameFile(const QByteArray &record, double dbl, const DrillHoleTable &holes)
{
    const Converted c = convertSides(record, Writer::FrameFile);
    const QByteArray drill = drillLines(holes);
    WriterLabels labels { { "REQ", "CIRC3D" }, {} };
    addDrillLabels(labels, drill);
    QByteArray out = writeLines(c, [](const QByteArray &line) { return line; },
        { "ZFMT", "CRC", "STATUS", "DBL", "FMFR", "FRAM", "FTYP", "ETYP", "EYESIZ", "CIRC", "ANS", "VEN", "OMAV",
            "MODEL", "JOB", "ZTILT", "FCRV", "Z" },
        labels);
    out += drill;
    // Summed in 1/100 mm, hence the division. It stays 0 unless a right side in format 3 was
    // converted.
    const QByteArray circumference = number(c.rightCircumference / 100.0);
    out += "CIRC=" + circumference + ";\r\n";
    out += "CIRC3D=" + circumference + ";\r\n";
    out += "DBL=" + number(dbl) + "\r\n";
    out += "ZTILT=0;\r\nFCRV=0;\r\n";
    return "REQ=FIL\r\nJOB=000000\r\n" + out;
}

FrameDbOma BuildFrameDbOma(const QByteArray &record, const QString &maker, const QString &frameName,
    const QString &material, const QString &eyeSize, double dbl, const DrillHoleTable &holes)
{
    const Converted c = convertSides(record, Writer::FrameDb);
    FrameDbOma result;
    // largestX is the reach from the centre to one side in 1/100 mm, so it is doubled: 2600 gives
    // 52 mm. With two sides, the one converted last counts.
    result.fed = 2.0 * c.largestX / 100.0;

    QByteArray frameType;
    QByteArray edgeType;
    // The match is exact, including case. Any other material leaves the value of FTYP= empty,
    // though the line is still written. The last two kinds share a frame type and are told apart
    // by ETYP, which the others do not get.
    if (material == u"Kunststoff" || material == u"PLASTIC") {
        frameType = "1";
    } else if (material == u"Metall" || material == u"METAL") {
        frameType = "2";
    } else if (material == u"Nylor" || material == u"NYLOR") {
        frameType = "3";
        edgeType = "3";
    } else if (material == u"Bohrbrille" || material == u"DRILLED") {
        frameType = "3";
        edgeType = "2";
    }
    QByteArray out = "FMFR=" + Cp1252::encode(maker) + "\r\nFRAM=" + Cp1252::encode(frameName) + "\r\nEYESIZ="
        + Cp1252::encode(eyeSize) + "\r\nFED=" + number(result.fed, 6) + "\r\nFTYP=" + frameType + "\r\n";
    if (!edgeType.isEmpty())
        out += "ETYP=" + edgeType + "\r\n";
    const QByteArray drill = drillLines(holes);
    WriterLabels labels = versionAndSidesLabels(c);
    labels.own.append("FED");
    addDrillLabels(labels, drill);
    // The header in out already holds these values, so the record's own lines of the same labels
    // must not follow; FED is kept out through labels.own instead.
    out += writeLines(c, versionAndSides(c),
        { "ZFMT", "CRC", "STATUS", "DBL", "FMFR", "FRAM", "FTYP", "ETYP", "EYESIZ", "Z" }, labels);
    out += drill;
    out += "DBL=" + number(dbl) + "\r\n";
    result.text = out;
    return result;
}
