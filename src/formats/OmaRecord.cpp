/*
 * Cuts OMA records into lines, fields and values, and mends binary radius lines that the cutting
 * has damaged. Binary data can contain the line end byte itself, so the repair functions also take
 * the following line and judge by the first radius whether a byte was lost. AsciiRadiusReader
 * alone remembers earlier values between calls.
 */
#include "OmaRecord.h"

#include "Helpers.h"
#include "RadiusBytes.h"

#include <algorithm>
#include <climits>

namespace Oma {

namespace {

bool isBlank(char c)
{
    return static_cast<unsigned char>(c) <= 32;
}

} // namespace

QByteArray TrimLeading(const QByteArray &text)
{
    qsizetype begin = 0;
    while (begin < text.size() && isBlank(text[begin]))
        ++begin;
    return text.mid(begin);
}

char LineEndOf(const QByteArray &record)
{
    // LF parts the lines only in a record without any CR. In CR LF text the LF opens the next
    // line, where leading trimming removes it.
    return record.contains(Cr) || !record.contains(Lf) ? Cr : Lf;
}

QList<QByteArray> SplitLines(const QByteArray &record, qsizetype maxLines, Trim trim)
{
    // A record that finishes with a line end gives a final empty line; lines past maxLines are
    // left out.
    QList<QByteArray> lines;
    const char end = LineEndOf(record);
    qsizetype from = 0;
    while (lines.size() < maxLines) {
        const qsizetype cr = record.indexOf(end, from);
        QByteArray line = record.mid(from, cr < 0 ? -1 : cr - from);
        if (trim == Trim::Both)
            line = TrimControl(line);
        else if (trim == Trim::Leading)
            line = TrimLeading(line);
        lines.append(line);
        if (cr < 0)
            break;
        from = cr + 1;
    }
    return lines;
}

QList<QByteArray> SplitLinesUntrimmed(const QByteArray &record, qsizetype maxLines)
{
    return SplitLines(RemoveLineFeedsAfterCr(record), maxLines, Trim::None);
}

QList<QByteArray> SplitFields(QByteArrayView value, qsizetype maxFields)
{
    // An empty field between separators keeps its place, but an empty last one is not added:
    // "3;1000;E;R;" gives four fields, "1;;E" three.
    QList<QByteArray> fields;
    qsizetype from = 0;
    while (fields.size() < maxFields) {
        const qsizetype sep = value.indexOf(';', from);
        const QByteArray field = TrimControl(value.sliced(from, (sep < 0 ? value.size() : sep) - from).toByteArray());
        if (sep < 0) {
            if (!field.isEmpty())
                fields.append(field);
            break;
        }
        fields.append(field);
        from = sep + 1;
    }
    return fields;
}

QByteArray Field(const QList<QByteArray> &fields, int n)
{
    // Counts from 1; a number outside the list gives an empty field, so short lines need no check
    // by the callers.
    return n >= 1 && n <= fields.size() ? fields[n - 1] : QByteArray();
}

int IntValue(QByteArrayView text)
{
    return StrToIntSafe(QString::fromLatin1(text));
}

TrcfmtFields ParseTrcfmt(const QByteArray &line, qsizetype maxChars)
{
    const QList<QByteArray> fields = SplitFields(QByteArrayView(line)
                                                     .sliced(qMin<qsizetype>(7, line.size()))
                                                     .first(qMin(maxChars, qMax<qsizetype>(0, line.size() - 7))));
    TrcfmtFields f;
    f.format = Field(fields, 1);
    f.count = IntValue(Field(fields, 2));
    // With 0 no caller loops or sizes a table by the oversized count; the flag tells this case
    // from a real 0.
    if (f.count > MaxPointCount) {
        f.count = 0;
        f.countBeyondTables = true;
    }
    f.spacing = Field(fields, 3);
    f.side = Field(fields, 4);
    f.fieldCount = fields.size();
    return f;
}

bool IsKnownFormat(const QByteArray &format)
{
    return format == "1" || format == "2" || format == "3" || format == "5";
}

QList<QByteArray> AsciiValueTexts(const QByteArray &line, qsizetype maxValues)
{
    return SplitFields(QByteArrayView(line)
                           .sliced(qMin<qsizetype>(2, line.size()))
                           .first(qMin<qsizetype>(255, qMax<qsizetype>(0, line.size() - 2))),
        maxValues);
}

int SideIndex(const QByteArray &side)
{
    if (side == "R")
        return 0;
    if (side == "L")
        return 1;
    return -1;
}

int AsciiRadiusReader::next(int value)
{
    // Values up to 10000 are radii as they stand. The first larger one switches to differences,
    // and nothing here switches back: raw 12000 followed by 12010 raises the radius by 10.
    if (!m_differential && value < 10001) {
        m_previousRadius = value;
    } else if (!m_differential) {
        m_differential = true;
        int escapes = 0;
        m_previousRadius = DecodeRadiusBytes(Cr + EncodeRadiusBytes(value, false, 2), 2, escapes, false);
        m_previousRaw = value;
    } else {
        m_previousRadius = int(std::clamp<qint64>(qint64(m_previousRadius) + value - m_previousRaw, INT_MIN, INT_MAX));
        m_previousRaw = value;
    }
    return m_previousRadius;
}

int FirstRadius(QByteArrayView data)
{
    int escapes = 0;
    return DecodeRadiusBytes(data, 2, escapes, false);
}

QByteArray RepairRadiusLine(const QByteArray &data, const QByteArray &nextLine)
{
    QByteArray s = data;
    bool joined = false;
    if (s.isEmpty()) {
        s = nextLine;
        joined = true;
    }
    // The first radius in mm shows what was lost. Over 300 from a joined line means a missing CR;
    // the radius is then read again because the data has changed. A 0 without a leading escape
    // byte is left alone.
    double r = FirstRadius(s) / 100.0;
    if (r > 300 && joined)
        s = Cr + nextLine;
    r = FirstRadius(s) / 100.0;
    if (!s.isEmpty() && s[0] == OmaEsc && (r < 11 || r > 100))
        s.prepend(Cr);
    else if (r != 0 && r < 14)
        s.prepend(QByteArray(1, Cr) + OmaEsc);
    return s;
}

QByteArray RepairRadiusLineChecked(const QByteArray &data, const QByteArray &nextLine)
{
    QByteArray s = data.isEmpty() ? nextLine : data;
    if (!s.isEmpty() && s[0] == OmaEsc && FirstRadius(s) < 1000)
        s.prepend(Cr);
    const int r = FirstRadius(s);
    // Unlike RepairRadiusLine, this refuses a first radius outside 10 to 100 mm by returning empty
    // data.
    if (r > 10000 || r < 1000)
        return {};
    return s;
}

QByteArray RemoveLineFeedsAfterCr(const QByteArray &record)
{
    QByteArray out;
    out.reserve(record.size());
    for (qsizetype i = 0; i < record.size(); ++i) {
        // The test looks at the input, so of CR LF LF just the first LF goes, and a lone LF stays.
        if (record[i] == Lf && i > 0 && record[i - 1] == Cr)
            continue;
        out.append(record[i]);
    }
    return out;
}

} // namespace Oma
