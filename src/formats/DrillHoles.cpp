/*
 * Turns the drill lines of a record into one hole table per side. Both public functions run the
 * same parser and differ only in whether X and X1 change sign on reading. The parser fills each
 * table in line order and then, if just one side received holes, derives the other from it.
 */
#include "DrillHoles.h"

#include "Helpers.h"
#include "OmaRecord.h"

#include <QList>

namespace {

double negated(double v)
{
    return 0.0 - v; // no -0 for a value of 0
}

double numberAt(const QList<QByteArray> &fields, int n)
{
    return StrToFloatSafe(QString::fromLatin1(Oma::Field(fields, n)));
}

bool parse(const QByteArray &record, DrillHoleTable &right, DrillHoleTable &left, bool negate)
{
    const QList<QByteArray> lines = Oma::SplitLines(record, 1000, Oma::Trim::Both);
    std::size_t counts[2] = { 0, 0 };
    DrillHoleTable *tables[2] = { &right, &left };
    bool any = false;
    for (const QByteArray &line : lines) {
        int offset;
        QList<QByteArray> fields;
        if (line.startsWith("DRILL=")) {
            fields = Oma::SplitFields(QByteArrayView(line).sliced(6), 10);
            offset = 0;
        } else if (line.startsWith("DRILLE=")) {
            fields = Oma::SplitFields(QByteArrayView(line).sliced(7), 10);
            if (Oma::Field(fields, 2) != "C")
                continue;
            // The reference field stands between side and x, so each later field moves up by one:
            // x is field 2 in DRILL= and field 3 in DRILLE=.
            offset = 1;
        } else {
            continue;
        }
        const QByteArray side = Oma::Field(fields, 1);
        const int s = side == "R" || side == "B" ? 0 : side == "L" ? 1 : -1;
        if (s < 0)
            continue;
        // Holes beyond the size of the table are dropped without an error.
        if (counts[s] >= tables[s]->size())
            continue;
        any = true;
        DrillHoleRecord &hole = (*tables[s])[counts[s]++];
        const double x = numberAt(fields, 2 + offset);
        hole.X = negate ? negated(x) : x;
        hole.Y = numberAt(fields, 3 + offset);
        hole.Diameter = numberAt(fields, 4 + offset);
        // A DRILL= line needs all six fields here; with fewer, X1 and Y1 keep the caller's zeros.
        if (fields.size() > 5) {
            const double x1 = numberAt(fields, 5 + offset);
            hole.X1 = negate ? negated(x1) : x1;
            hole.Y1 = numberAt(fields, 6 + offset);
        }
    }
    for (int s = 0; s < 2; ++s) {
        if (counts[s] > 0 && counts[1 - s] == 0) {
            // An X of -10.5 on one side becomes 10.5 on the other; Y, Y1 and Diameter are copied
            // unchanged.
            DrillHoleTable &to = *tables[1 - s];
            to = *tables[s];
            for (DrillHoleRecord &hole : to) {
                hole.X = negated(hole.X);
                hole.X1 = negated(hole.X1);
            }
            break;
        }
    }
    return any;
}

} // namespace

bool ParseDrillRecords(const QByteArray &record, DrillHoleTable &right, DrillHoleTable &left)
{
    return parse(record, right, left, true);
}

bool ParseDrillRecordsRaw(const QByteArray &record, DrillHoleTable &right, DrillHoleTable &left)
{
    return parse(record, right, left, false);
}
