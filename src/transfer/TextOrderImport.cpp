/*
 * Imports a fixed-column text file as open lens orders. For every line, run cuts the fields,
 * checks the lenses present against the catalogue and either inserts a row or counts the line as
 * rejected. All inserts share one transaction, so a read or database error discards the whole
 * file, whereas a rejected line affects only itself. The ini number and the file name are touched
 * only after the commit.
 */
#include "TextOrderImport.h"

#include "CatalogueSql.h"
#include "DbConnection.h"
#include "DbError.h"
#include "HandledFiles.h"
#include "Helpers.h"
#include "IoError.h"
#include "OrderNumbers.h"
#include "Schema.h"
#include "TIniFile.h"
#include "TextLineReader.h"

#include <QRegularExpression>
#include <QSqlQuery>
#include <QVariantMap>

using namespace Qt::StringLiterals;

namespace {

// Real lines hold 156 characters; a longer "line" is no order file.
constexpr qint64 MaxLineLength = 64 * 1024;

// Positions count from 1, as in the format: field("ABCDEF", 3, 2) gives "CD". Past the end of a
// short line the result is shorter or empty, so no length test is needed before a cut.
QString field(const QString &line, int from, int length)
{
    return line.mid(from - 1, length);
}

// A text cut to the width its VARCHAR column declares.
QString fitted(const QString &column, const QString &text)
{
    // A column that the schema does not know, or whose type is not VARCHAR(n), leaves the text
    // uncut. With VARCHAR(20), a text of 25 characters keeps its first 20.
    const TStrucDBRecord *entry = Schema::FindColumn(Schema::OrderColumns(), column);
    static const QRegularExpression width(u"^VARCHAR\\((\\d+)\\)$"_s, QRegularExpression::CaseInsensitiveOption);
    if (!entry)
        return text;
    const QRegularExpressionMatch match = width.match(entry->Feldtyp);
    return match.hasMatch() ? text.left(match.captured(1).toInt()) : text;
}

// The leading-zero rule: an option code that begins with "0" takes the
// first character of the lens's material in its place.
QString optionForLens(const QString &option, const QString &material)
{
    // With material "7" the option "012345" becomes "712345". Without a material the code stays as
    // it is.
    if (option.isEmpty() || option.at(0) != u'0' || material.isEmpty())
        return option;
    return material.left(1) + option.mid(1);
}

} // namespace

TextOrderLine CutTextOrderLine(const QString &line)
{
    // Codes and diameters stay untrimmed because they are compared character by character later.
    // Positions 55-58 and 65-130 are not read.
    TextOrderLine cut;
    cut.kommnr = field(line, 1, 6).trimmed();
    cut.rightCode = field(line, 7, 6);
    cut.leftCode = field(line, 13, 6);
    cut.rightDiameter = field(line, 19, 2);
    cut.leftDiameter = field(line, 21, 2);
    cut.rightSphere = field(line, 23, 5);
    cut.leftSphere = field(line, 28, 5);
    cut.rightCylinder = field(line, 33, 4);
    cut.leftCylinder = field(line, 37, 4);
    cut.rightAxis = field(line, 41, 4);
    cut.leftAxis = field(line, 45, 4);
    cut.rightAddition = field(line, 49, 3);
    cut.leftAddition = field(line, 52, 3);
    cut.option = field(line, 59, 6);
    // Cleared here so that "no option" does not reach the leading-zero rule, which would turn it
    // into a code such as "700000".
    if (cut.option == u"000000"_s)
        cut.option.clear();
    cut.text1 = field(line, 131, 20).trimmed();
    cut.text2 = field(line, 151, 6).trimmed();
    return cut;
}

// Both connections must be set, as they are used without a test; ini and memoLine may be left
// empty.
TextOrderImport::TextOrderImport(Context context)
    : m_context(std::move(context))
{
}

// A lens is known only if its code has a type row and one of its ranges fits the diameter. The
// first fitting range wins, so the ordering from DeliveryOrder decides between several.
TextOrderImport::LensCheck TextOrderImport::checkLens(const QString &code, const QString &diameterField)
{
    DbConnection &lens = *m_context.lensCatalogue;
    LensCheck check;
    QSqlQuery type = lens.exec(u"SELECT BEZEICHNUNG, MATERIAL FROM LENSTYPE WHERE "_s
                                   + SameText(lens, u"CODEGRUNDGLAS"_s) + DeliveryOrder(lens, u"LENSTYPE"_s),
                               {code});
    if (!type.next())
        return check;
    check.name = type.value(0).toString().trimmed();
    check.material = type.value(1).toString().trimmed();
    QSqlQuery ranges = lens.exec(u"SELECT DURCHMESSER FROM LENSRANGE WHERE "_s
                                     + SameText(lens, u"CODEGRUNDGLAS"_s) + DeliveryOrder(lens, u"LENSRANGE"_s),
                                 {code});
    while (ranges.next()) {
        const QString diameter = ranges.value(0).toString();
        // The field holds just two characters, so only the start of the catalogue value is
        // compared: "65" picks "65/70", and the full "65/70" goes into the order.
        if (diameter.left(2) == diameterField) {
            check.diameter = diameter.trimmed();
            check.known = true;
            break;
        }
    }
    return check;
}

// An unknown option gives an empty name and does not reject the line; the code is stored all the
// same.
QString TextOrderImport::optionName(const QString &code)
{
    DbConnection &lens = *m_context.lensCatalogue;
    QSqlQuery query = lens.exec(u"SELECT BEZEICHNUNG FROM OPTIONS WHERE "_s + SameText(lens, u"CODESCHICHT"_s)
                                    + DeliveryOrder(lens, u"OPTIONS"_s),
                                {code});
    return query.next() ? query.value(0).toString().trimmed() : QString();
}

TextOrderImport::Result TextOrderImport::run(const QString &path)
{
    Result result;
    auto memo = [this](const QString &text) {
        if (m_context.memoLine)
            m_context.memoLine(text);
    };
    // Stays 0 if no line is stored, which later keeps the ini number untouched. It is declared
    // outside the try block because it is needed after the commit.
    int lastNumber = 0;
    try {
        TextLineReader reader(path);
        reader.setMaxLineLength(MaxLineLength);
        reader.open();
        DbConnection &orders = *m_context.orders;
        DbTransaction transaction(orders);
        QString line;
        while (reader.readLine(&line)) {
            const TextOrderLine cut = CutTextOrderLine(line);
            LensCheck right, left;
            bool accepted = true;
            if (cut.hasRight()) {
                right = checkLens(cut.rightCode, cut.rightDiameter);
                accepted = right.known;
            }
            // Once the right lens has failed, the left one is not looked up, since one unknown
            // lens rejects the line.
            if (accepted && cut.hasLeft()) {
                left = checkLens(cut.leftCode, cut.leftDiameter);
                accepted = left.known;
            }
            const QString memoText = u"Importing Order "_s + cut.kommnr + u' ' + cut.text1;
            if (!accepted) {
                ++result.rejected;
                memo(memoText + u" : BAD"_s);
                continue;
            }
            QVariantMap row;
            // The colon is always there, even if both texts are empty. Number "123456" with
            // "FRAME" and "A1" gives "FRAME:A1" here and "123456 FRAME:A1" in KOMMTEXT2, which
            // builds on the text already cut.
            const QString kommtext = fitted(u"KOMMTEXT"_s, cut.text1 + u':' + cut.text2);
            row.insert(u"LIEFERANT"_s, fitted(u"LIEFERANT"_s, m_context.supplier));
            row.insert(u"KOMMNR"_s, cut.kommnr);
            row.insert(u"KOMMTEXT"_s, kommtext);
            row.insert(u"KOMMTEXT2"_s, fitted(u"KOMMTEXT2"_s, cut.kommnr + u' ' + kommtext));
            // Fills the columns of one side; the prefix R or L selects them, and a side without a
            // lens adds none. Powers come in hundredths, so a sphere of "00250" is stored as 2.5,
            // while the axis is taken as whole degrees.
            auto side = [&](const QString &prefix, const QString &code, const LensCheck &lens, const QString &sphere,
                            const QString &cylinder, const QString &addition, const QString &axis) {
                row.insert(prefix + u"GLASCODE"_s, code);
                row.insert(prefix + u"GLASBEZ"_s, fitted(prefix + u"GLASBEZ"_s, lens.name));
                row.insert(prefix + u"DURCHM"_s, fitted(prefix + u"DURCHM"_s, lens.diameter));
                row.insert(prefix + u"SPHAERE"_s, StrToFloatSafe(sphere) / 100.0);
                row.insert(prefix + u"ZYLINDER"_s, StrToFloatSafe(cylinder) / 100.0);
                row.insert(prefix + u"ADDITION"_s, StrToFloatSafe(addition) / 100.0);
                row.insert(prefix + u"ACHSE"_s, StrToIntSafe(axis));
                // Worked out per side, as the two lenses may differ in material and so turn the
                // same option field into different codes.
                const QString option = optionForLens(cut.option, lens.material);
                if (!option.isEmpty()) {
                    row.insert(prefix + u"ZU1"_s, fitted(prefix + u"ZU1"_s, option));
                    row.insert(prefix + u"ZU1BEZ"_s, fitted(prefix + u"ZU1BEZ"_s, optionName(option)));
                }
            };
            if (cut.hasRight())
                side(u"R"_s, cut.rightCode, right, cut.rightSphere, cut.rightCylinder, cut.rightAddition,
                     cut.rightAxis);
            if (cut.hasLeft())
                side(u"L"_s, cut.leftCode, left, cut.leftSphere, cut.leftCylinder, cut.leftAddition, cut.leftAxis);
            row.insert(u"STATUS"_s, u"O"_s);
            row.insert(u"DATUM"_s, m_context.today.toString(u"dd.MM.yyyy"_s));
            lastNumber = InsertOrderWithNextNumber(orders, row);
            ++result.stored;
            memo(memoText + u" : OK"_s);
        }
        // Reached only when the whole file has been read. An exception on any line skips it,
        // including for rows already reported as OK.
        transaction.commit();
    } catch (const IoError &error) {
        result.error = error.message();
    } catch (const DbError &error) {
        result.error = error.message();
    }
    if (!result.error.isEmpty()) {
        // The count grew with each insert, but none of those rows was committed. The early return
        // also leaves the ini number and the file name alone.
        result.stored = 0;
        memo(u"Error : "_s + result.error);
        memo(u"No order of this file was stored; the file keeps its name."_s);
        return result;
    }
    // The ini file holds the next number: after a last order 1041 it gets 1042. A failed write is
    // only reported, because the orders are already committed, and the renaming still takes place.
    if (lastNumber > 0 && m_context.ini) {
        try {
            m_context.ini->WriteInteger(u"MAIN"_s, u"AUFTRAGSNR"_s, lastNumber + 1);
        } catch (const IoError &error) {
            memo(u"Error : "_s + error.message());
        }
    }
    // Also done when lines were rejected, even all of them. A failed renaming is not an import
    // error: error stays empty, renamed is false, and a second run on the same file would store
    // its orders again.
    result.renamed = RenameHandledFile(path, u".done"_s);
    if (!result.renamed)
        memo(u"Error : "_s + path + u" could not be renamed to "_s + path + u".done"_s);
    return result;
}
