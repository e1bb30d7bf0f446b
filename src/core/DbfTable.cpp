/*
 * Reads a dBASE file in two passes: checkHeader() parses the header itself and fills the field
 * list, offsets and record count, then shapelib opens the same path and its reading must agree.
 * After that moveTo() copies one undeleted record at a time into m_record, and the value methods
 * cut their field out of that copy. They build on each other: rawValue() feeds text(), text()
 * feeds number(), number() feeds integer(). first() has to succeed before a value is asked for,
 * since m_current is -1 until then and again after the last record. Failures leave as IoError with
 * the path in front.
 */
#include "DbfTable.h"

#include "Cp1252.h"
#include "Helpers.h"
#include "IoError.h"

#include <QDate>
#include <QFile>
#include <QRegularExpression>
#include <QStringDecoder>

#include <shapefil.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

using namespace Qt::StringLiterals;

namespace {

constexpr int kFileHeaderSize = 32;
constexpr int kFieldDescriptorSize = 32;
constexpr char kHeaderTerminator = 0x0D;

// Version bytes of dBASE III to V, FoxBASE+, FoxPro and Visual FoxPro,
// with and without memo files.
bool knownVersion(unsigned char version)
{
    switch (version) {
    case 0x03:
    case 0x04:
    case 0x05:
    case 0x30:
    case 0x31:
    case 0x32:
    case 0x43:
    case 0x63:
    case 0x83:
    case 0x8B:
    case 0x8E:
    case 0xCB:
    case 0xF5:
    case 0xFB:
        return true;
    default:
        return false;
    }
}

bool knownFieldType(char type)
{
    return type == 'C' || type == 'N' || type == 'F' || type == 'D' || type == 'L' || type == 'M';
}

// Goes from the highest byte down, so the bytes 0x21 0x01 give 0x0121, that is 289. The cast to
// quint8 keeps a byte above 0x7F from being widened as a negative number.
quint32 littleEndian(const QByteArray &bytes, int offset, int size)
{
    quint32 value = 0;
    for (int i = size - 1; i >= 0; --i)
        value = (value << 8) | quint8(bytes.at(offset + i));
    return value;
}

// shapelib opens "<name>.dbf" or "<name>.DBF" only, and a code-page file
// beside it. While a table is being opened on this thread, the hook hands
// out the one file that was checked, whatever the letter case of its name,
// and nothing else.
thread_local QByteArray openingPath;
// shapelib's latest message on this thread. It is cleared before each open and each record read,
// so that an old message is not attached to a new failure.
thread_local QString shapelibError;

// A null result tells shapelib that the file does not exist, which is how a code-page file beside
// the table is ignored. The length test comes before the suffix comparison because that looks four
// characters back from the end.
SAFile openHook(const char *fileName, const char *access)
{
    const size_t length = std::strlen(fileName);
    if (openingPath.isEmpty() || length < 4 || strcasecmp(fileName + length - 4, ".dbf") != 0)
        return nullptr;
    if (std::strcmp(access, "rb") != 0)
        return nullptr;
    // Only FOpen and Error are replaced; the default hooks go on to read and close this pointer as
    // a stdio FILE, so it must come from fopen.
    return reinterpret_cast<SAFile>(std::fopen(openingPath.constData(), "rb"));
}

void errorHook(const char *message)
{
    shapelibError = QString::fromLocal8Bit(message);
}

// The code page that a language-driver byte (header byte 29) names, as Qt's
// converters call it; nothing for Windows-1252, for no driver (0) and for
// bytes that name no code page.
const char *codePageOfDriver(quint8 driver)
{
    switch (driver) {
    case 0x01: case 0x09: case 0x0B: case 0x0D: case 0x0F: case 0x11: case 0x15: case 0x18: case 0x19: case 0x1B:
        return "IBM437";
    case 0x02: case 0x0A: case 0x0E: case 0x10: case 0x12: case 0x14: case 0x16: case 0x1A: case 0x1D: case 0x25:
    case 0x37:
        return "IBM850";
    case 0x1F: case 0x22: case 0x23: case 0x40: case 0x64:
        return "IBM852";
    case 0x6A:
        return "IBM737";
    case 0x6B:
        return "IBM857";
    case 0x24:
        return "IBM860";
    case 0x67:
        return "IBM861";
    case 0x1C:
        return "IBM863";
    case 0x08: case 0x17: case 0x66:
        return "IBM865";
    case 0x26: case 0x65:
        return "IBM866";
    case 0xC8:
        return "windows-1250";
    case 0xC9:
        return "windows-1251";
    case 0xCB:
        return "windows-1253";
    case 0xCA:
        return "windows-1254";
    case 0x7D:
        return "windows-1255";
    case 0x7E:
        return "windows-1256";
    case 0xCC:
        return "windows-1257";
    default:
        return nullptr;
    }
}

} // namespace

// Owns the shapelib handle. When the constructor throws, the destructor of DbfTable does not run,
// but this member is still destroyed and closes a table already opened.
struct DbfTable::Handle
{
    DBFHandle dbf = nullptr;
    ~Handle()
    {
        if (dbf)
            DBFClose(dbf);
    }
};

DbfTable::DbfTable(const QString &path)
    : m_path(path)
    , m_handle(std::make_unique<Handle>())
{
    // Comes first because shapelib relies on the header, and because the comparison below needs
    // the fields, offsets and record count found here.
    checkHeader();

    SAHooks hooks;
    SASetupDefaultHooks(&hooks);
    hooks.FOpen = openHook;
    hooks.Error = errorHook;
    openingPath = QFile::encodeName(path);
    shapelibError.clear();
    m_handle->dbf = DBFOpenLL(openingPath.constData(), "rb", &hooks);
    // Emptied at once, so that openHook() refuses every name outside this one call.
    openingPath.clear();
    if (!m_handle->dbf)
        fail(shapelibError.isEmpty() ? u"cannot be opened"_s : u"cannot be opened: "_s + shapelibError);

    // The header check and shapelib must see the same table.
    const DBFHandle dbf = m_handle->dbf;
    if (DBFGetFieldCount(dbf) != m_fields.size() || DBFGetRecordCount(dbf) != m_recordCount)
        fail(u"is not a dBASE table: its header cannot be read"_s);
    // rawValue() cuts records at m_offsets, while the records come from shapelib, so a single
    // differing offset or width would give bytes of the wrong field.
    for (int i = 0; i < m_fields.size(); ++i) {
        if (dbf->panFieldOffset[i] != m_offsets.at(i) || dbf->panFieldSize[i] != m_fields.at(i).width)
            fail(u"is not a dBASE table: its header cannot be read"_s);
    }
}

// Defined here because Handle and QStringDecoder are only declared in the header, and unique_ptr
// needs the complete types to delete them.
DbfTable::~DbfTable() = default;

void DbfTable::checkHeader()
{
    QFile file(m_path);
    if (!file.open(QIODevice::ReadOnly))
        fail(u"cannot be opened: "_s + file.errorString());
    const qint64 fileSize = file.size();
    const QByteArray head = file.read(kFileHeaderSize);
    if (head.size() < kFileHeaderSize)
        fail(u"is not a dBASE table: it is too short"_s);

    const quint8 version = quint8(head.at(0));
    if (const char *codePage = codePageOfDriver(quint8(head.at(29)))) {
        // Stateless, so that each field is decoded by itself and nothing carries over from the one
        // before. If Qt lacks the converter, m_decoder stays null and decodeText() uses
        // Windows-1252.
        auto decoder = std::make_unique<QStringDecoder>(codePage, QStringConverter::Flag::Stateless);
        if (decoder->isValid())
            m_decoder = std::move(decoder);
    }
    const int month = quint8(head.at(2));
    const int day = quint8(head.at(3));
    const quint32 records = littleEndian(head, 4, 4);
    const int headerLength = int(littleEndian(head, 8, 2));
    const int recordLength = int(littleEndian(head, 10, 2));
    if (!knownVersion(version) || month > 12 || day > 31)
        fail(u"is not a dBASE table"_s);
    // The smallest header is 32 bytes and the terminator; the smallest record is the deletion mark
    // and one byte of data. The record count is held to the range of int because m_recordCount and
    // shapelib's record numbers are ints.
    if (headerLength < kFileHeaderSize + 1 || recordLength < 2 || headerLength > fileSize
        || records > quint32(std::numeric_limits<int>::max()))
        fail(u"is not a dBASE table: its header is not consistent"_s);

    const QByteArray descriptors = file.read(headerLength - kFileHeaderSize);
    if (descriptors.size() != headerLength - kFileHeaderSize)
        fail(u"is not a dBASE table: its header is not consistent"_s);

    int pos = 0;
    int offset = 1; // after the deletion mark
    bool terminated = false;
    // Descriptors follow each other in steps of 32 bytes until the terminator stands where the
    // next would begin. Bytes after the terminator are not looked at; a descriptor cut short
    // leaves terminated false, which is refused below.
    while (pos < descriptors.size()) {
        if (descriptors.at(pos) == kHeaderTerminator) {
            terminated = true;
            break;
        }
        if (pos + kFieldDescriptorSize > descriptors.size())
            break;
        const QByteArray d = descriptors.mid(pos, kFieldDescriptorSize);
        // The name takes up to 11 bytes and ends at the first NUL; without a NUL all 11 count.
        const QByteArray rawName = d.left(11);
        const qsizetype nul = rawName.indexOf('\0');
        const QByteArray name = nul < 0 ? rawName : rawName.left(nul);
        bool nameOk = !name.isEmpty();
        for (char c : name)
            nameOk = nameOk && c > ' ' && c < 0x7F;
        if (!nameOk)
            fail(u"is not a dBASE table: a field has no valid name"_s);
        const char type = d.at(11);
        if (!knownFieldType(type)) {
            // A printable type is shown as its letter, another as two hex digits, such as 0x02.
            const QString shown = type > ' ' && type < 0x7F ? QString(QLatin1Char(type))
                                                            : u"0x%1"_s.arg(uint(quint8(type)), 2, 16, QChar(u'0'));
            fail(u"has field %1 of the unknown type %2"_s.arg(QString::fromLatin1(name), shown));
        }
        Field field;
        field.name = QString::fromLatin1(name);
        field.type = type;
        field.width = quint8(d.at(16));
        field.decimals = type == 'N' || type == 'F' ? quint8(d.at(17)) : 0;
        if (field.width == 0)
            fail(u"is not a dBASE table: field %1 has no width"_s.arg(field.name));
        m_fields.append(field);
        m_offsets.append(offset);
        offset += field.width;
        pos += kFieldDescriptorSize;
    }
    if (!terminated || m_fields.isEmpty())
        fail(u"is not a dBASE table: its field list is not complete"_s);
    // offset is now 1 plus the sum of the widths. Fields 6, 8 and 3 wide start at 1, 7 and 15 and
    // need a record length of 18.
    if (offset != recordLength)
        fail(u"is not a dBASE table: its fields do not fill its records"_s);

    m_recordCount = int(records);
    // Widened to 64 bits before multiplying, as the product can exceed 32 bits. Extra bytes after
    // the last record are accepted.
    const qint64 needed = qint64(headerLength) + qint64(records) * recordLength;
    if (fileSize < needed)
        fail(u"is shorter than its header says (%1 records of %2 bytes): the file is cut off"_s.arg(records).arg(
            recordLength));
}

int DbfTable::fieldIndex(const QString &name) const
{
    for (int i = 0; i < m_fields.size(); ++i) {
        if (m_fields.at(i).name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

// Makes the first undeleted record from this position on the current one; the position must not be
// negative. If a read fails, the exception leaves before m_record and m_current change, so the
// former record stays current.
bool DbfTable::moveTo(int record)
{
    for (; record < m_recordCount; ++record) {
        shapelibError.clear();
        const char *tuple = DBFReadTuple(m_handle->dbf, record);
        if (!tuple)
            fail(u"record %1 cannot be read%2"_s.arg(record + 1)
                     .arg(shapelibError.isEmpty() ? QString() : u": "_s + shapelibError));
        if (tuple[0] == '*')
            continue;
        // Copied because the tuple lies in shapelib's own buffer, which a later read overwrites.
        m_record = QByteArray(tuple, m_handle->dbf->nRecordLength);
        m_current = record;
        return true;
    }
    m_current = -1;
    m_record.clear();
    return false;
}

bool DbfTable::first()
{
    return moveTo(0);
}

bool DbfTable::next()
{
    // Without this test, next() after the end would compute -1 + 1 and start again at the first
    // record.
    if (m_current < 0)
        return false;
    return moveTo(m_current + 1);
}

QString DbfTable::decodeText(const QByteArray &bytes) const
{
    if (m_decoder)
        return m_decoder->decode(bytes);
    return Cp1252::decode(bytes);
}

QByteArray DbfTable::rawValue(int field) const
{
    if (m_current < 0)
        fail(u"has no current record"_s);
    if (field < 0 || field >= m_fields.size())
        fail(u"has no field number %1"_s.arg(field + 1));
    return m_record.mid(m_offsets.at(field), m_fields.at(field).width);
}

QString DbfTable::text(int field) const
{
    // Also checks the index and the current record, so it has to stay ahead of m_fields.at().
    const QByteArray raw = rawValue(field);
    switch (m_fields.at(field).type) {
    case 'C': {
        // Only the end is trimmed, of blanks and NULs; leading blanks belong to the value.
        qsizetype end = raw.size();
        while (end > 0 && (raw.at(end - 1) == ' ' || raw.at(end - 1) == '\0'))
            --end;
        return decodeText(raw.left(end));
    }
    case 'D': {
        const QString stored = TrimControl(Cp1252::decode(raw));
        if (stored == u"00000000"_s)
            return {};
        const QDate date = QDate::fromString(stored, u"yyyyMMdd"_s);
        // "20240315" becomes "15.03.2024", while "20241399" is returned unchanged.
        return stored.size() == 8 && date.isValid() ? date.toString(u"dd.MM.yyyy"_s) : stored;
    }
    case 'L': {
        const QString stored = TrimControl(Cp1252::decode(raw)).toUpper();
        if (stored == u"T"_s || stored == u"Y"_s)
            return u"1"_s;
        if (stored == u"F"_s || stored == u"N"_s)
            return u"0"_s;
        return {};
    }
    case 'M':
        // failField() does not return, so this case cannot run on into the default one.
        failField(field, u"is a memo field, whose contents are not read"_s);
    default: {
        // shapelib and some other writers fill an empty number with '*'
        const QString stored = TrimControl(Cp1252::decode(raw));
        // "****" gives an empty text and "**1" stays as it is.
        return stored.count(u'*') == stored.size() ? QString() : stored;
    }
    }
}

double DbfTable::number(int field) const
{
    // value() gives an empty Field for a wrong index, so the call goes on to rawValue(), which
    // reports it.
    const char type = m_fields.value(field).type;
    if (type == 'D' || type == 'M')
        failField(field, u"does not hold a number"_s);
    const QString value = text(field);
    if (type == 'L')
        return value == u"1"_s ? 1.0 : 0.0;
    const QString trimmed = TrimControl(value);
    if (trimmed.isEmpty())
        return 0.0;
    static const QRegularExpression decimal(u"^[+-]?(\\d+([.,]\\d*)?|[.,]\\d+)$"_s);
    if (!decimal.match(trimmed).hasMatch())
        failField(field, u"is not a number: \"%1\""_s.arg(trimmed));
    QString plain = trimmed;
    plain.replace(u',', u'.');
    return plain.toDouble();
}

// Halves round away from zero: 2.5 gives 3 and -2.5 gives -3. The range is tested on the rounded
// value, since converting a double outside qint32 is undefined; 2147483647.4 still passes,
// 2147483647.5 does not.
qint32 DbfTable::integer(int field) const
{
    const double value = number(field);
    const double rounded = std::round(value);
    if (!std::isfinite(rounded) || rounded > std::numeric_limits<qint32>::max()
        || rounded < std::numeric_limits<qint32>::min())
        failField(field, u"is too large for an integer: \"%1\""_s.arg(TrimControl(text(field))));
    return qint32(rounded);
}

void DbfTable::fail(const QString &reason) const
{
    throw IoError(m_path + u": "_s + reason);
}

void DbfTable::failField(int field, const QString &reason) const
{
    fail(u"record %1, field %2 %3"_s.arg(recordNumber()).arg(m_fields.value(field).name, reason));
}

qint32 TableFieldAsInteger(const DbfTable &table, const QString &fieldName)
{
    const int field = table.fieldIndex(fieldName);
    if (field < 0)
        throw IoError(table.path() + u": has no field "_s + fieldName);
    return table.integer(field);
}
