/*
 * Checks a lens against the catalogue tables and against the list of edging locks. CheckStockLens
 * goes on after a finding and gathers the translated messages in one text, with exists() answering
 * its yes-or-no questions. CheckEdgingLock uses no database but Init::DfrSperreList, which has to
 * be loaded before the call.
 */
#include "StockLensCheck.h"

#include "CatalogueSql.h"
#include "CheckOrder.h"
#include "DbConnection.h"
#include "FieldReaders.h"
#include "StartupLists.h"
#include "Translations.h"

#include <QSqlQuery>

using namespace Qt::StringLiterals;

namespace {

// The values fill the placeholders of textColumns in their order, then moreValues those inside
// more. Table and more become part of the SQL text unchanged.
bool exists(DbConnection &db, const QString &table, const QStringList &textColumns, QVariantList values,
    const QString &more = QString(), const QVariantList &moreValues = {})
{
    QStringList conditions;
    for (const QString &column : textColumns)
        conditions.append(SameText(db, column));
    values += moreValues;
    return db.exec(u"SELECT 1 FROM "_s + table + u" WHERE "_s + conditions.join(u" AND "_s) + more, values).next();
}

} // namespace

QString CheckStockLens(DbConnection &db, const QString &lensCode, const QString &diameter, const QString &colour)
{
    const QString cr = u"\r"_s;
    // A longer lens code is looked up by its first six characters in all the tables below.
    const QString code6 = lensCode.left(6);
    QString list;
    const auto finding = [&](const QString &text) { list = AppendMessage(list, cr) + text; };

    if (!lensCode.trimmed().isEmpty() && !exists(db, u"LENSTYPE"_s, { u"CODEGRUNDGLAS"_s }, { code6 }))
        list += GetTranslation(u"INPUT_ERR01"_s);

    // A lens code without a diameter is checked too, so an unknown code can give both this finding
    // and the one above.
    if ((!diameter.trimmed().isEmpty() || !lensCode.trimmed().isEmpty())
        && !exists(db, u"LENSRANGE"_s, { u"CODEGRUNDGLAS"_s, u"DURCHMESSER"_s }, { code6, diameter }))
        finding(GetTranslation(u"INPUT_ERR02"_s));

    QString colourCode;
    // "Brown [BR1]" has its brackets at 6 and 10, so mid(7, 3) gives BR1. Without a bracket pair
    // in this order the colour counts as not chosen.
    const qsizetype open = colour.indexOf(u'[');
    const qsizetype close = colour.indexOf(u']');
    if (open >= 0 && close > open)
        colourCode = colour.mid(open + 1, close - open - 1).trimmed();

    const QString unknownColour = GetTranslation(u"INPUT_ERR12"_s) + u' ' + GetTranslation(u"INPUT_ERR18"_s);
    QString coating;
    if (!colourCode.isEmpty()) {
        QSqlQuery query = db.exec(u"SELECT CODESCHICHT FROM OPTIONSCOLOR WHERE "_s + SameText(db, u"CODEFARBE"_s)
                + DeliveryOrder(db, u"OPTIONSCOLOR"_s),
            { colourCode });
        if (query.next())
            coating = FieldAsPaddedText(query, u"CODESCHICHT"_s);
        else
            finding(unknownColour);
    }
    // The other branch also takes a colour that was not found or that has no coating code.
    if (!coating.isEmpty()) {
        if (!exists(db, u"OPTIONS"_s, { u"CODESCHICHT"_s }, { coating }))
            finding(unknownColour);
        // COALESCE makes a combination without a LIEFERBARKEIT value count as 0, which is reported
        // here.
        if (exists(db, u"COMBINATION"_s, { u"CODEGRUNDGLAS"_s, u"CODESCH1"_s }, { code6, coating },
                u" AND COALESCE(LIEFERBARKEIT, 0) = 0"_s))
            finding(GetTranslation(u"INPUT_ERR12"_s) + u' ' + GetTranslation(u"INPUT_ERR13"_s));
    } else if (exists(db, u"COMBINATION"_s, { u"CODEGRUNDGLAS"_s }, { code6 }, u" AND LIEFERBARKEIT = ?"_s, { 2 })) {
        finding(GetTranslation(u"INPUT_ERR42"_s));
    }
    return list;
}

bool CheckEdgingLock(const QString &lensCode, const QString &frameMaterial, const QString &edgingType)
{
    if (edgingType != GetTranslation(u"INPUT_CB0202"_s))
        return true;
    // The member pointer lets one search serve all three flags.
    const auto locked = [&](QChar TDFRSperreRecord::*flag) {
        for (const TDFRSperreRecord &entry : std::as_const(Init::DfrSperreList)) {
            if (entry.Glascode == lensCode && entry.*flag == u'1')
                return true;
        }
        return false;
    };
    bool allowed = true;
    if (!frameMaterial.isEmpty() && locked(&TDFRSperreRecord::Flag1))
        allowed = false;
    if (frameMaterial == GetTranslation(u"INPUT_CB0103"_s) && locked(&TDFRSperreRecord::Flag2))
        allowed = false;
    if (frameMaterial == GetTranslation(u"INPUT_CB0101"_s) && locked(&TDFRSperreRecord::Flag3))
        allowed = false;
    return allowed;
}
