#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <memory>

class QStringDecoder;

// A dBASE table (.DBF) read record by record, through shapelib's DBF
// functions. Files of dBASE III to V and FoxPro with fields of type C
// (character), N and F (numeric), D (date), L (logical) and M (memo) are
// accepted; memo contents live in a side file that is not read, so a memo
// field has no value here. Character fields are in the code page that the
// header's language-driver byte names (DOS 437 or 850 in files of older
// DOS programs) when Qt's converters know it, else Windows-1252.
//
// shapelib trusts the header of a file, so the header is checked first:
// a file that is not a dBASE table, has a field of another type, or is
// shorter than its header says is refused with an IoError naming the file.
class DbfTable
{
public:
    struct Field
    {
        QString name; // as stored, upper case in files of dBASE itself
        char type; // 'C', 'N', 'F', 'D', 'L' or 'M'
        int width;
        int decimals;
    };

    // Opens the file for reading (its name is used as it is given); throws
    // IoError.
    explicit DbfTable(const QString &path);
    ~DbfTable();
    DbfTable(const DbfTable &) = delete;
    DbfTable &operator=(const DbfTable &) = delete;

    QString path() const { return m_path; }
    const QList<Field> &fields() const { return m_fields; }
    // The field of that name (compared without regard to case), or -1.
    int fieldIndex(const QString &name) const;
    // Records in the file, those marked deleted included.
    int recordCount() const { return m_recordCount; }

    // The current record. Records marked deleted are passed over. first()
    // and next() return false, and eof() is true, once there is none left.
    // A record that cannot be read throws IoError.
    bool first();
    bool next();
    bool eof() const { return m_current < 0; }
    // Position of the current record in the file, from 1.
    int recordNumber() const { return m_current + 1; }

    // The field's bytes in the current record, as stored.
    QByteArray rawValue(int field) const;
    // The field's value in the current record as text: a character field
    // without its trailing blanks; a numeric field trimmed (empty when
    // unset, that is blank or all '*'); a date as dd.MM.yyyy (empty when
    // unset; a stored value that is not a date as it stands, trimmed); a
    // logical field "1" or "0" (empty when unset). A memo field throws
    // IoError.
    QString text(int field) const;
    // The value as a number: blank is 0; a numeric or character field must
    // hold a decimal number ("." or "," as the decimal mark), a logical
    // field gives 1 or 0. Anything else throws IoError naming the file,
    // the record and the field.
    double number(int field) const;
    // number() rounded to the nearest integer; a value beyond 32 bits throws
    // IoError.
    qint32 integer(int field) const;

private:
    [[noreturn]] void fail(const QString &reason) const;
    [[noreturn]] void failField(int field, const QString &reason) const;
    void checkHeader();
    bool moveTo(int record);
    QString decodeText(const QByteArray &bytes) const;

    QString m_path;
    struct Handle;
    std::unique_ptr<Handle> m_handle;
    QList<Field> m_fields;
    QList<int> m_offsets;
    int m_recordCount = 0;
    int m_current = -1;
    QByteArray m_record;
    std::unique_ptr<QStringDecoder> m_decoder; // none: Windows-1252
};

// The integer value of the named field of the table's current record, read
// as DbfTable::integer(); a field the table does not have throws IoError.
qint32 TableFieldAsInteger(const DbfTable &table, const QString &fieldName);
