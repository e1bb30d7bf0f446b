#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <utility>

class DbfTable;
class OldFileFolder;

// How one order of the older generation becomes a row of AUFTRAEGE or
// ARCHIV: the columns copied by name from the dBASE row, the individual
// values packed into RZU6BEZ and LZU6BEZ, and the side files of the order
// (frame information, the two shape records, TAN code and remark).

using ColumnValues = QList<std::pair<QString, QVariant>>;

struct OldOrderRow
{
    ColumnValues values; // column name (no brackets) and value, NULL for none
    QStringList sideFiles; // the side files read, to be deleted once the row is stored
};

namespace OldOrders {

// The dBASE fields copied into the columns of the same name, by the kind
// they are read and written as.
const QStringList &IntegerColumns();
const QStringList &NumberColumns();
const QStringList &TextColumns();

// The seven-digit number of the side files ("0000012"; more digits when
// the order number is longer).
QString SideFileNumber(qint64 orderNumber);

// The individual values of RZU6BEZ (prefix "R") or LZU6BEZ (prefix "L"):
// characters 1-4, 5-8, 9-12, 13-15 and 16-18, each trimmed and read with
// StrToFloatSafe, so that a missing part gives 0.
ColumnValues PackedIndividualValues(const QString &packed, const QString &sidePrefix);

// The columns of the one-line frame-information file (F<n>.TRNFO).
ColumnValues FrameInformationValues(const QString &line);

// DATUM always as dd.MM.yyyy: a stored date in a form of its own
// (d.M.yy, d.M.yyyy, yyyyMMdd, yyyy-MM-dd) is written so; a two-digit year
// gives the latest such date that is not after today. Any other text stays
// as it is.
QString OrderDateText(const QString &stored, const QDate &today);

// The row for the dBASE table's current record with the side files of its
// order from the folder. A missing field leaves its column NULL; a number
// that cannot be read or a side file that cannot be read throws IoError.
OldOrderRow ReadOrderRow(const DbfTable &table, const OldFileFolder &folder, const QDate &today);

} // namespace OldOrders
