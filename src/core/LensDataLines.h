#pragma once

#include <QString>
#include <QStringList>
#include <QVariantList>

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
