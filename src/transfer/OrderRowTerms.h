#pragma once

#include "DbConnection.h"
#include "FieldReaders.h"

#include <QString>

#include <optional>

// One stored order row as the sending run writes it to the supplier, read
// whole from AUFTRAEGE by its order number, with the readings the order
// document is filled from:
//   padded(col)  the text without line breaks, ";" as ",", a text column
//                padded with blanks to its declared width
//   trimmed(col) the same without the blanks at both ends
//   number(col)  the number as text with "." as decimal mark whatever the
//                locale: the shortest text that reads back as the stored
//                value at the column's precision (single on MySQL, where
//                FLOAT has 4 bytes; double on SQLite), so 32.3 is "32.3" on
//                both; a text stored in a number column has its first comma
//                turned into a point; NULL is the empty text
//   value(col)   the number (NULL 0; text read leniently)
// A column the row does not have throws DbError.
class OrderRowTerms
{
public:
    // The row of AUFTRAEGE with that AUFTNR (one bound statement, kept
    // prepared on the connection); none when there is no such row.
    static std::optional<OrderRowTerms> Read(DbConnection &orders, qint64 auftnr);

    QString padded(const QString &column) const;
    QString trimmed(const QString &column) const;
    QString number(const QString &column) const;
    double value(const QString &column) const;
    // The stored bytes as they are (shape records in their storage form).
    QByteArray bytes(const QString &column) const;

    // A stock-lens line: its edge thickness is the number 99.99 (compared at
    // two decimals, so the single-precision value of MySQL counts too).
    bool isStockLine() const;

    // x with total width and decimals, "." as mark, without the blanks.
    static QString fixed(double x, int width, int decimals);

    // The row's values as read, for the readers of stored columns.
    const FieldRow &fields() const { return m_row; }

private:
    explicit OrderRowTerms(FieldRow row);
    int indexOf(const QString &column) const;

    FieldRow m_row;
};
