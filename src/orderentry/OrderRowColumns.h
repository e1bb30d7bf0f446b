#pragma once

#include "DbProvider.h"

#include <QList>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <stdexcept>

// The columns of the order row (AUFTRAEGE and ARCHIV) that the order entry
// loads and saves, each with the control that shows it and the form of the
// control's text. Loading a stored order and saving the form go through the
// same list, so a column read is a column written.

// The form in which a column's value stands in its control.
enum class ColumnForm {
    Text,       // the text as stored
    Padded,     // the text without line breaks, ";" as ",", trimmed
    Number,     // the shortest text of the number, the locale's separator
    Signed,     // two decimals with a sign ("+1,25", "+0,00")
    Unsigned,   // two decimals without a sign
    Flag,       // "1" checks the control's box
    Code,       // a catalogue code, through the catalogue's code substitution
    Document,   // a long text (shape and calculation documents)
};

// What a column belongs to; the loading takes a group at its step.
enum class ColumnGroup { Order, Header, Lens, Options, Individual, Frame, Edging, DrillHoles, Shape };

struct OrderRowColumn
{
    QString column;
    ColumnGroup group;
    ColumnForm form;
    QString control; // the control that shows it; empty when it goes to several, or to a field of the form
};

namespace OrderRowColumns {

// Every column of the list, the right side before the left where both have one.
const QList<OrderRowColumn> &All();
// The columns of one group in list order.
QList<OrderRowColumn> Group(ColumnGroup group);
// The entry of a column; throws std::out_of_range for a column the list lacks.
const OrderRowColumn &Of(const QString &column);

} // namespace OrderRowColumns

// Reading a column failed in a way that ends the loading (a column the row
// does not have).
class OrderRowError : public std::runtime_error
{
public:
    explicit OrderRowError(const QString &message)
        : std::runtime_error(message.toStdString())
        , m_message(message)
    {
    }
    const QString &message() const { return m_message; }

private:
    QString m_message;
};

// One stored order row as it was read, with the readings the loading needs.
// NULL reads as the empty text and as 0. Asking for a column the row does
// not have throws OrderRowError.
class StoredOrderRow
{
public:
    StoredOrderRow(const QVariantMap &row, DbEngine engine, int textTag);

    bool isEmpty() const { return m_row.isEmpty(); }
    bool has(const QString &column) const { return m_row.contains(column); }
    QVariant value(const QString &column) const;

    // The text as stored (MySQL text decoded as the connection says).
    QString text(const QString &column) const;
    // The text without line breaks and with ";" as ",", trimmed.
    QString padded(const QString &column) const;
    // A number column's value as the shortest text that reads back as the
    // stored value at the column's precision (single on MySQL, double on
    // SQLite), with the locale's decimal separator and no grouping; a text
    // stored in it stays as it is, trimmed; NULL is the empty text.
    QString numberText(const QString &column) const;
    // The value as a number (text read with StrToFloatSafe); never infinite
    // or NaN.
    double number(const QString &column) const;
    // The text of the column in the form of its entry in the column list.
    QString formText(const QString &column, ColumnForm form) const;

    // A piece-count line: its edge thickness is 99.99, stored as a number or
    // as the text of older rows.
    bool isPieceCount() const;

private:
    QVariantMap m_row;
    DbEngine m_engine;
    int m_textTag;
};

// The shortest text of a number at single (float) or double precision, with
// the locale's decimal separator and no grouping ("13,9", "-0,25", "3").
QString ShortestNumberText(double value, bool singlePrecision);
