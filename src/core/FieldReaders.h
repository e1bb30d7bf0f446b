#pragma once

#include "DbProvider.h"

#include <QHash>
#include <QList>
#include <QSqlQuery>
#include <QString>
#include <QVariant>

#include <memory>

struct sqlite3_stmt;

// Reading one field of a query's current row, on either engine. A field
// name the query does not have throws DbError.

// The field as text with every CR and LF replaced by a blank and every ";"
// by ",", padded with blanks to the field's declared width (SQLite: the size
// in the column's declared type; MySQL: the declared size in characters).
// A longer text is not cut; a field without a declared size is not padded.
QString FieldAsPaddedText(const QSqlQuery &query, const QString &fieldName);
// The field as text as it is stored (MySQL text decoded as the connection's
// text tag says); NULL reads as the empty text.
QString FieldAsText(const QSqlQuery &query, const QString &fieldName);
// NULL reads as 0; text is read with StrToIntSafe / StrToFloatSafe.
qint32 FieldAsInt(const QSqlQuery &query, const QString &fieldName);
double FieldAsFloat(const QSqlQuery &query, const QString &fieldName);
// The same for the field at a position of the statement's columns (0 for
// the first), for readers of many rows that know their columns.
// The index of the field of that name (letter case ignored): on SQLite read
// from the statement's column names, without building the row's record. A
// name the query lacks throws DbError.
int FieldIndex(const QSqlQuery &query, const QString &fieldName);

QString FieldAsPaddedTextAt(const QSqlQuery &query, int index);
QString FieldAsTextAt(const QSqlQuery &query, int index);
qint32 FieldAsIntAt(const QSqlQuery &query, int index);

// A MySQL text value as the connection's text tag says. Tag 0: the column
// holds UTF-8 bytes; the driver has already decoded the connection's UTF-8,
// so what is still UTF-8 bytes (text that older installations stored
// through an 8-bit connection, its characters the bytes in the Windows code
// page) is decoded once more, and text that is not is used as it stands.
// Any other tag: the text as the server returns it. Binary values are
// decoded from UTF-8 (tag 0) or from the Windows code page.
QString DecodeMySqlText(const QVariant &value, int textTag);

// The text tag of the connection a query runs on (0 when none was set).
int TextTagOf(const QSqlQuery &query);

// The values of a query's current row, kept after the query has moved on
// or been reset (a statement kept prepared on its connection serves the
// next row): the readers below read it as they read the query, with the
// same results. Taking the row reads every value once.
class FieldRow
{
public:
    // What rows of one statement share: the column names, the widths a
    // padded reading pads to, the engine and the text tag.
    struct Columns
    {
        QStringList names;
        QHash<QString, int> upperIndex; // upper-case name to position
        QList<int> paddedWidths;
        DbEngine engine = DbEngine::SQLite;
        int textTag = 0;
        // SQLite: the statement they were read from and how often SQLite
        // had compiled it anew by then (after a change of the schema)
        const void *statement = nullptr;
        int recompiled = -1;
    };

    FieldRow() = default;
    // The query's current row (implicit: a reader of one row takes either).
    FieldRow(const QSqlQuery &query);
    // The same, the columns taken from `shared` when they are the query's
    // (on SQLite: the same statement, not compiled anew since; otherwise the
    // same engine, text tag, column names and widths), else read from the
    // query and left in `shared` for the next row of the statement.
    FieldRow(const QSqlQuery &query, std::shared_ptr<const Columns> &shared);

    // The current row of an SQLite statement that has just stepped onto it,
    // its values as the Qt SQLite driver gives them; the columns as above.
    static FieldRow FromSqliteStatement(sqlite3_stmt *statement, std::shared_ptr<const Columns> &shared);

    int count() const { return int(m_values.size()); }
    // The position of the column of that name (letter case ignored); a name
    // the row lacks throws DbError.
    int indexOf(const QString &fieldName) const;
    // The position, or -1.
    int find(const QString &fieldName) const;
    const QVariant &value(int index) const { return m_values.at(index); }
    // The value of that column; a name the row lacks throws DbError.
    const QVariant &value(const QString &fieldName) const { return m_values.at(indexOf(fieldName)); }
    QString fieldName(int index) const { return m_columns->names.at(index); }
    int paddedWidth(int index) const { return m_columns->paddedWidths.at(index); }
    DbEngine engine() const { return m_columns->engine; }
    int textTag() const { return m_columns->textTag; }

private:
    std::shared_ptr<const Columns> m_columns;
    QList<QVariant> m_values;
};

QString FieldAsPaddedText(const FieldRow &row, const QString &fieldName);
QString FieldAsText(const FieldRow &row, const QString &fieldName);
qint32 FieldAsInt(const FieldRow &row, const QString &fieldName);
double FieldAsFloat(const FieldRow &row, const QString &fieldName);
int FieldIndex(const FieldRow &row, const QString &fieldName);
QString FieldAsPaddedTextAt(const FieldRow &row, int index);
QString FieldAsTextAt(const FieldRow &row, int index);
qint32 FieldAsIntAt(const FieldRow &row, int index);
double FieldAsFloatAt(const FieldRow &row, int index);
