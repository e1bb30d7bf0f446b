#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>

// OMA/VCA tracer records: byte strings of LABEL=value lines. Label lines are
// Windows-1252 text; the data of binary R= lines is raw bytes (RadiusBytes.h).
// Records built for storage end their lines with CR; exports with CR LF.
namespace Oma {

inline constexpr char Fs = '\x1C'; // record start
inline constexpr char Gs = '\x1D'; // record end, after the CR of the CRC= line
inline constexpr char Rs = '\x1E'; // in front of the CRC= line
inline constexpr char Cr = '\r';
inline constexpr char Lf = '\n';

enum class Trim {
    None, // lines as they stand
    Both, // bytes 0 to 32 removed at both ends (LF and framing bytes go)
    Leading, // bytes 0 to 32 removed at the start only
};

// Splits at CR into at most maxLines lines; the rest of a longer text is left
// out. The piece after the last CR is a line of its own (empty when the text
// ends with CR). A record without any CR has LF line ends, as many tracers
// and tools write them, and is split at LF instead; where a CR stands, an LF
// can be a radius byte and stays.
QList<QByteArray> SplitLines(const QByteArray &record, qsizetype maxLines, Trim trim);

// The lines untrimmed, for readers that keep the bytes of a line as they
// stand: as SplitLines, but the LF of a CR LF line end is no part of the
// next line.
QList<QByteArray> SplitLinesUntrimmed(const QByteArray &record, qsizetype maxLines);

// The line-end byte of a record: CR, or LF for a record without any CR.
char LineEndOf(const QByteArray &record);

// Bytes 0 to 32 removed at the start only.
QByteArray TrimLeading(const QByteArray &text);

// The ';'-separated fields of a value, each trimmed; an empty or blank last
// field is dropped, an empty field between two separators kept.
QList<QByteArray> SplitFields(QByteArrayView value, qsizetype maxFields = 255);

// Field n counted from 1, empty when missing.
QByteArray Field(const QList<QByteArray> &fields, int n);

// An integer written in the record (0 when unreadable).
int IntValue(QByteArrayView text);

// The fields of a TRCFMT line: format code;count;E or U;side;F.
struct TrcfmtFields
{
    QByteArray format;
    int count = 0;
    QByteArray spacing;
    QByteArray side;
    qsizetype fieldCount = 0;
    bool countBeyondTables = false; // a count above MaxPointCount was declared
};

// No side has more points than the largest point table of the readers; a
// record that declares more has no points on that side.
inline constexpr int MaxPointCount = 1500;

// Reads the text from the 8th character of the line (behind "TRCFMT="), at
// most maxChars of it. A count above MaxPointCount reads as 0.
TrcfmtFields ParseTrcfmt(const QByteArray &line, qsizetype maxChars = 255);

// Format codes 1, 2, 3 and 5 are the radius dialects the readers know; the
// data of a side in any other format is no outline.
bool IsKnownFormat(const QByteArray &format);

// The integer values of an ASCII R= or A= line: the text from its 3rd
// character (at most 255 characters), split at ';', at most maxValues.
QList<QByteArray> AsciiValueTexts(const QByteArray &line, qsizetype maxValues = 100);

// 0 for side "R", 1 for "L", -1 for any other side.
int SideIndex(const QByteArray &side);

// The ASCII radii of a right side as the tracers send them: a first value of
// 10001 or more switches to reading every value as a step from the value
// before, for the rest of the record.
class AsciiRadiusReader
{
public:
    int next(int value);

private:
    bool m_differential = false;
    int m_previousRaw = 0;
    int m_previousRadius = 0;
};

// The first radius of binary data (two bytes unsigned), in 1/100 mm.
int FirstRadius(QByteArrayView data);

// A binary R= line is cut by the line splitting where its data holds a CR
// byte (only the low byte of a first radius can be one). Given the data of the
// line (behind "R=") and the line after it, this puts back the bytes that the
// cut most likely took. When the data is empty the next line is taken as the
// data; the caller then treats that line as used.
QByteArray RepairRadiusLine(const QByteArray &data, const QByteArray &nextLine);

// The stricter repair of the record parser: data whose first radius then lies
// outside 10 to 100 mm is dropped (empty).
QByteArray RepairRadiusLineChecked(const QByteArray &data, const QByteArray &nextLine);

// CR LF line ends made CR; an LF that is not behind a CR (a radius byte) stays.
QByteArray RemoveLineFeedsAfterCr(const QByteArray &record);

} // namespace Oma
