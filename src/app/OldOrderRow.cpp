/*
 * Turns one record of an older order file and its side files into a list of column names and
 * values for the order tables. ReadOrderRow drives it: it reads the columns named by the three
 * lists, unpacks the positional texts and looks up the side files by order number. Missing data
 * still yields its column, with a null or a value parsed from empty text, so each row has the same
 * columns in the same order. Nothing is deleted here; the files read are reported in sideFiles for
 * the caller to remove once the row is stored.
 */
#include "OldOrderRow.h"

#include "Cp1252.h"
#include "DbfTable.h"
#include "Helpers.h"
#include "OldFileFolder.h"

#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace {

// The older tracer wrote this line instead of a shape when tracing failed.
const QString kTraceFailed = u"Tracefunction stopped with error -1!"_s;

// Each name must begin with its one-letter side, which is swapped: RSPHAERE gives LSPHAERE. The
// left names follow after all the right ones.
QStringList sides(const QStringList &rightColumns)
{
    QStringList columns = rightColumns;
    for (const QString &column : rightColumns)
        columns.append(u'L' + column.mid(1));
    return columns;
}

// A field of fixed position (from 1) and width of a text line.
QString slice(const QString &line, int position, int width)
{
    return line.mid(position - 1, width);
}

double numberAt(const QString &line, int position, int width)
{
    return StrToFloatSafe(CommaToPoint(TrimControl(slice(line, position, width))));
}

// Names of the drill-point columns of one group in the frame-information
// line: DP1_R_X, DP1_R_Y, DP2_R_X, ... with the given side and suffix.
QStringList drillPointPairs(const QString &side, const QString &suffix)
{
    QStringList names;
    for (int point = 1; point <= 4; ++point) {
        names.append(u"DP%1_%2_X%3"_s.arg(point).arg(side, suffix));
        names.append(u"DP%1_%2_Y%3"_s.arg(point).arg(side, suffix));
    }
    return names;
}

QStringList drillPointDiameters(const QString &side)
{
    QStringList names;
    for (int point = 1; point <= 4; ++point)
        names.append(u"DP%1_%2_DM"_s.arg(point).arg(side));
    return names;
}

} // namespace

namespace OldOrders {

const QStringList &IntegerColumns()
{
    static const QStringList columns
        = { u"AUFTNR"_s, u"RACHSE"_s, u"RP1_ACHSE"_s, u"RP2_ACHSE"_s, u"LACHSE"_s, u"LP1_ACHSE"_s, u"LP2_ACHSE"_s };
    return columns;
}

const QStringList &NumberColumns()
{
    static const QStringList columns = sides({ u"RSPHAERE"_s, u"RZYLINDER"_s, u"RADDITION"_s, u"RP1_WERT"_s,
                                           u"RP2_WERT"_s, u"RRANDDICKE"_s, u"RMITTENDIC"_s })
        + QStringList { u"PD_R"_s, u"PD_L"_s, u"H_R"_s, u"H_L"_s, u"BOX_A"_s, u"BOX_B"_s, u"BOX_STEG"_s };
    return columns;
}

const QStringList &TextColumns()
{
    static const QStringList columns = [] {
        QStringList right = { u"RGLASCODE"_s, u"RGLASBEZ"_s, u"RDURCHM"_s, u"RFARBCODE"_s, u"RFARBZUSAT"_s,
            u"RDURCHM2"_s, u"RP1_CODE"_s, u"RP2_CODE"_s };
        for (int i = 1; i <= 5; ++i)
            right.append(u"RZU%1"_s.arg(i));
        for (int i = 1; i <= 5; ++i)
            right.append(u"RZU%1BEZ"_s.arg(i));
        return QStringList { u"LIEFERANT"_s, u"KOMMNR"_s, u"KOMMTEXT"_s } + sides(right)
            + QStringList { u"DATUM"_s, u"STATUS"_s };
    }();
    return columns;
}

QString SideFileNumber(qint64 orderNumber)
{
    return IntToStrZero(orderNumber, 7);
}

// The parts adjoin without separators: widths of 4, 4 and 4 from position 1 lead to 13, so with
// the prefix "R" RHSA is read from characters 13 to 15. A text that is too short gives empty
// slices, but the five columns are still returned.
ColumnValues PackedIndividualValues(const QString &packed, const QString &sidePrefix)
{
    struct Part
    {
        const char16_t *column;
        int position;
        int width;
    };
    static const Part parts[] = {
        { u"IFERNE", 1, 4 },
        { u"IMITTE", 5, 4 },
        { u"INAEHE", 9, 4 },
        { u"HSA", 13, 3 },
        { u"INKLINATION", 16, 3 },
    };
    ColumnValues values;
    for (const Part &part : parts)
        values.append({ sidePrefix + QString::fromUtf16(part.column),
            StrToFloatSafe(TrimControl(slice(packed, part.position, part.width))) });
    return values;
}

ColumnValues FrameInformationValues(const QString &line)
{
    ColumnValues values;
    auto text = [&](const QString &column, int position, int width) {
        values.append({ column, TrimControl(slice(line, position, width)) });
    };
    // position is a copy that moves on by width per column, so the calls below must join up: eight
    // drill-point values of 7 from 166 end at 221, and the next group starts at 222. Likewise four
    // diameters of 6 lead from 390 to 414.
    auto numbers = [&](const QStringList &columns, int position, int width) {
        for (const QString &column : columns) {
            values.append({ column, numberAt(line, position, width) });
            position += width;
        }
    };
    text(u"FRAMEMATERIAL"_s, 1, 20);
    text(u"EDGINGTYPE"_s, 21, 20);
    text(u"BEVELTYPE"_s, 41, 20);
    text(u"EDGINGPOSTYPE"_s, 61, 20);
    text(u"EDGINGPOSTYPEVALUE"_s, 81, 20);
    // Only the exact lower-case "true" gives 1; other text, or a line that ends earlier, gives 0.
    values.append({ u"EDGINGPOLISH"_s, slice(line, 101, 4) == u"true"_s ? 1 : 0 });
    text(u"EDGINGCHAMFER"_s, 106, 20);
    numbers({ u"GROOVEWIDTH"_s, u"GROOVEDEPTH"_s }, 126, 20);
    numbers(drillPointPairs(u"R"_s, QString()), 166, 7);
    numbers(drillPointPairs(u"L"_s, QString()), 222, 7);
    numbers(drillPointPairs(u"R"_s, u"1"_s), 278, 7);
    numbers(drillPointPairs(u"L"_s, u"1"_s), 334, 7);
    numbers(drillPointDiameters(u"R"_s), 390, 6);
    numbers(drillPointDiameters(u"L"_s), 414, 6);
    numbers({ u"SIZECORR"_s }, 438, 6);
    // Taken as it stands, without the trimming the other texts get, so padding blanks are kept.
    values.append({ u"FASSUNGSNAME"_s, slice(line, 444, 50) });
    return values;
}

QString OrderDateText(const QString &stored, const QDate &today)
{
    const QString text = TrimControl(stored);
    static const QRegularExpression dotted(u"^(\\d{1,2})\\.(\\d{1,2})\\.(\\d{2}|\\d{4})$"_s);
    // The hyphens are optional, which also admits the YYYYMMDD form in which dBASE stores date
    // fields.
    static const QRegularExpression iso(u"^(\\d{4})-?(\\d{2})-?(\\d{2})$"_s);
    QDate date;
    if (const auto m = dotted.match(text); m.hasMatch()) {
        const int year = m.captured(3).toInt();
        date = QDate(m.captured(3).size() == 2 ? 2000 + year : year, m.captured(2).toInt(), m.captured(1).toInt());
        // A two-digit year is first placed in the 2000s and moved back a century if that lies in
        // the future: in 2025 "98" becomes 2098 and then 1998, while "24" stays 2024.
        if (m.captured(3).size() == 2 && date > today)
            date = date.addYears(-100);
    } else if (const auto m = iso.match(text); m.hasMatch()) {
        date = QDate(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    }
    // Text that matches no pattern or names an impossible day, such as 31.02.2020, is passed on
    // unchanged and untrimmed.
    return date.isValid() ? date.toString(u"dd.MM.yyyy"_s) : stored;
}

OldOrderRow ReadOrderRow(const DbfTable &table, const OldFileFolder &folder, const QDate &today)
{
    OldOrderRow row;
    auto field = [&](const QString &name) { return table.fieldIndex(name); };
    // A field the file lacks becomes a null value, which stays distinct from an empty text or a
    // zero in the file.
    auto nullOr = [&](const QString &name, auto read) -> QVariant {
        const int index = field(name);
        return index < 0 ? QVariant() : QVariant(read(index));
    };

    for (const QString &column : IntegerColumns())
        row.values.append({ column, nullOr(column, [&](int i) { return table.integer(i); }) });
    for (const QString &column : NumberColumns())
        row.values.append({ column, nullOr(column, [&](int i) { return table.number(i); }) });
    for (const QString &column : TextColumns()) {
        QVariant value = nullOr(column, [&](int i) { return table.text(i); });
        if (column == u"DATUM"_s && !value.isNull())
            value = OrderDateText(value.toString(), today);
        row.values.append({ column, value });
    }
    // The packed values are read by position, so leading blanks count.
    for (const QString &side : { u"R"_s, u"L"_s }) {
        const int index = field(side + u"ZU6BEZ"_s);
        const QString packed = index < 0 ? QString() : Cp1252::decode(table.rawValue(index));
        row.values += PackedIndividualValues(packed, side);
    }

    const QString number = SideFileNumber(TableFieldAsInteger(table, u"AUFTNR"_s));
    auto sideFile = [&](const QString &column, const QString &fileName, bool isShape) {
        const QString path = folder.find(fileName);
        QVariant value;
        if (!path.isEmpty()) {
            const QString line = ReadFirstLine(path);
            if (!isShape || line != kTraceFailed)
                value = line;
            // The file is listed even when it holds the failure line and the column stays null, so
            // it is removed with the others.
            row.sideFiles.append(path);
        }
        row.values.append({ column, value });
    };

    const QString frameInformation = folder.find(u"F"_s + number + u".TRNFO"_s);
    // The frame information decides over the tracer files: without a .TRNFO file the .TR100 and
    // .TR000 files are neither read nor listed for deletion.
    if (!frameInformation.isEmpty()) {
        row.values += FrameInformationValues(ReadFirstLine(frameInformation));
        sideFile(u"TRACERBIN"_s, u"F"_s + number + u".TR100"_s, true);
        sideFile(u"TRACER128"_s, u"F"_s + number + u".TR000"_s, true);
        row.sideFiles.append(frameInformation);
    } else {
        // Parsing an empty line here serves only to get the column names, which keeps both
        // branches in step when a column is added.
        for (const auto &column : FrameInformationValues(QString()))
            row.values.append({ column.first, QVariant() });
        row.values.append({ u"TRACERBIN"_s, QVariant() });
        row.values.append({ u"TRACER128"_s, QVariant() });
    }
    sideFile(u"TANCODE"_s, u"TAN"_s + number + u".TXT"_s, false);
    sideFile(u"BEMERKUNG"_s, u"C"_s + number + u".TXT"_s, false);
    return row;
}

} // namespace OldOrders
