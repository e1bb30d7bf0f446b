#pragma once

#include <QSqlQuery>
#include <QString>
#include <QVariant>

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
