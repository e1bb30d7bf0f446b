#pragma once

#include <QString>
#include <QStringList>
#include <QVariantList>

#include <array>
#include <vector>

// The fixed-width text tables of a lens-catalogue delivery (HEAD.DAT to
// ORDEROPTIONSNAMES.DAT) and the conversion of one of their lines into the
// values of a row of the catalogue table of the same name.
//
// Lines are 8-bit text in the Windows code page, decoded before they come
// here, so that a character is one byte of the file. Columns are fixed
// positions counted from 1; a field is the text at its positions with
// blanks and control characters cut from both ends, the empty text where the
// line ends before it.

// One column of a table file.
struct LensDataColumn
{
    QString name;     // as the schema spells it, without brackets
    int first = 0;    // first and last position on the line, from 1
    int last = 0;
    bool zeroPadded = false; // padded on the left with "0" to six characters
    bool emptyAsZero = false;
    bool integer = false;    // an INTEGER column of the schema
};

struct LensDataTable
{
    QString name;     // "HEAD", "LENSTYPE", ...
    QString fileName; // "HEAD.DAT", ...
    bool required = false;
    QList<LensDataColumn> columns;
    // A shorter line is cut off inside the record's code: the end of the
    // first CODE... column (or of the first column when there is none).
    int codeEnd = 0;
};

// The seventeen table files in the order in which they are imported.
const QList<LensDataTable> &LensDataTables();
// The table of that name (compared without regard to case), or nullptr.
const LensDataTable *FindLensDataTable(const QString &name);

// The values of one line, and the rows the product remap of the export
// master "4600" adds for it.
struct LensDataRows
{
    // Column values in the order of the insert head, the data-set id last
    // when one was given. Text columns hold text, INTEGER columns a whole
    // number, or null when the field is empty.
    QVariantList values;
    QVariantList extraRow1;
    QVariantList extraRow2;
    // Why the line cannot be stored (a field that is not a whole number in
    // an integer column, a byte that is no text of the code page, a line cut
    // off inside its code); the rows are empty then.
    QString error;
};

// A line that is empty or holds only blanks and control characters; such
// lines are skipped.
bool IsBlankLensDataLine(const QString &line);

// "INSERT INTO TABLE (COL1,COL2,...[,SF6ID]) VALUES " and a line break, for
// the sixteen tables besides HEAD; the empty text for any other name.
QString GetLensDataInsertHead(const QString &table, const QString &sf6Id);
// "(?,?,...)": the bound values of one row of that insert.
QString LensDataRowPlaceholders(const QString &table, const QString &sf6Id);

// The row of one line of the sixteen tables besides HEAD (nothing for any
// other name). With a non-empty export-master id the five prices of
// LENSPRICE and OPTIONSPRICE are 0; with "4600" eight products of one
// partner give one or two extra rows under their own codes. Every low
// single quotation mark of the file's values becomes a blank.
LensDataRows LensDataLineToValues(const QString &table, const QString &sf6Id, const QString &exportMaster,
                                  const QString &line);

// One value of a row as the import binds it: a text (a view into the line
// or into the cutter's own copy of a changed value), a whole number, or null.
struct LensDataField
{
    enum class Kind : quint8 { Text, Integer, Null };
    Kind kind = Kind::Null;
    QStringView text;
    qint64 number = 0;
};

// The conversion of LensDataLineToValues for the lines of one table file,
// without a value object per field: the table is looked up once, and the
// fields are views into the line that stay valid until the next cut().
class LensDataLineCutter
{
public:
    LensDataLineCutter(const LensDataTable &table, const QString &exportMaster);

    // Cuts the line into its row and the export master's extra rows; false
    // with the reason (as LensDataRows::error) when it cannot be stored.
    // The line must stay unchanged until the rows have been used.
    bool cut(const QString &line, QString *error);
    // The line's own row first; an extra row that cannot be stored is empty.
    int rowCount() const { return m_rows; }
    const std::vector<LensDataField> &row(int index) const { return m_fields[size_t(index)]; }

private:
    const LensDataTable &m_table;
    bool m_pricesAsZero;
    bool m_remap;
    bool m_combination;
    int m_rows = 0;
    std::array<QString, 3> m_lines;
    std::array<std::vector<LensDataField>, 3> m_fields;
    std::array<std::vector<QString>, 3> m_changed;
};

// The HEAD line's name (characters 1-30) and value (31-230), trimmed; the
// error says why the line cannot be stored.
struct LensDataHeadLine
{
    QString name;
    QString value;
    QString error;
};
// With valueAsItStands the value is characters 31-230 untrimmed (its
// trailing blanks kept), as the catalogue update stores it.
LensDataHeadLine LensDataHeadLineValues(const QString &line, bool valueAsItStands = false);
