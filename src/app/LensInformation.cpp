/*
 * Reads one lens product from the catalogue and turns it into display text. Read finds the product
 * by name in LENSTYPE, then uses the code of that row for the LENSRANGE lines and hands it to
 * coatingLines, which draws on COMBINATION, OPTIONS and OPTIONSPRICE. Prices is a separate step
 * for a code and a diameter, such as one listed by Read. The same PriceSettings should go to both,
 * because they choose the price column, its label and the currency.
 */
#include "LensInformation.h"

#include "DbConnection.h"
#include "FieldReaders.h"
#include "Helpers.h"
#include "Init.h"
#include "TIniFile.h"

#include <QLocale>
#include <QSqlQuery>

using namespace Qt::StringLiterals;

namespace {

// A catalogue value stored in hundredths (or another unit) as the text
// the number helpers read.
QString scaled(const QSqlQuery &query, const QString &field, double divisor)
{
    // QString::number writes a point whatever the locale: 16000 with divisor 10000 gives
    // "1.600000". The formatting helpers then cut this to the decimals shown.
    return QString::number(double(FieldAsInt(query, field)) / divisor, 'f', 6);
}

// A value of a listed code's text, or the empty text for a code outside the
// list, so that no field keeps what an earlier product showed there.
QString byCode(const QString &code, std::initializer_list<std::pair<const char *, const char *>> keys,
               const LensInformation::Translate &translate)
{
    for (const auto &[value, key] : keys) {
        if (code == QLatin1String(value))
            return translate(QLatin1String(key));
    }
    return {};
}

// A price group as shown: its first two characters, one character after a blank.
QString groupText(const QString &group)
{
    const QString text = group.left(2);
    // "4" becomes " 4" and "10" stays, so both take two places; an empty group stays empty.
    return text.size() == 1 ? u' ' + text : text;
}

} // namespace

// The catalogue is held by reference and must outlive this object. The translate function must be
// set, since T calls it unchecked and an empty std::function throws.
LensInformation::LensInformation(DbConnection &lensCatalogue, Translate translate)
    : m_catalogue(lensCatalogue)
    , m_translate(std::move(translate))
{
}

// Without a settings file the defaults of PriceSettings stand: PREIS2 and the catalogue's currency
// text. Missing entries lead to the same result, because an absent Preis is not "EKPREIS" and an
// absent CurrUsage is read as "SF6".
LensInformation::PriceSettings LensInformation::ReadPriceSettings(const QString &configName)
{
    PriceSettings settings;
    if (!Init::IniFile)
        return settings;
    settings.purchasePrices = Init::IniFile->ReadString(configName, u"Preis"_s, QString()) == u"EKPREIS"_s;
    settings.catalogueCurrency = Init::IniFile->ReadString(configName, u"CurrUsage"_s, u"SF6"_s) == u"SF6"_s;
    return settings;
}

bool LensInformation::IsBrandConfiguration(const QString &configName)
{
    // The names are compared exactly, upper and lower case included.
    return configName == u"NORVA"_s || configName == u"TOLMIK"_s || configName == u"BRAVIK"_s;
}

QStringList LensInformation::ProductNames()
{
    QStringList names;
    QSqlQuery query = m_catalogue.exec(u"SELECT * FROM LENSTYPE ORDER BY BEZEICHNUNG"_s);
    while (query.next())
        names.append(FieldAsText(query, u"BEZEICHNUNG"_s));
    return names;
}

// HEAD holds one name and value per row. A name that is not there gives the empty text, so
// VersionText still returns its " / " around whatever was found.
QString LensInformation::headValue(const QString &field)
{
    QSqlQuery query = m_catalogue.exec(u"SELECT * FROM HEAD WHERE FELDNAME=?"_s, {field});
    return query.next() ? FieldAsText(query, u"FELDWERT"_s) : QString();
}

QString LensInformation::VersionText()
{
    return headValue(u"version"_s) + u" / "_s + headValue(u"Valid-from"_s);
}

// Runs a query on each call when the catalogue's currency is wanted, which is why coatingLines and
// Prices fetch the text once, ahead of their loops.
QString LensInformation::currencyText(const PriceSettings &prices)
{
    return prices.catalogueCurrency ? headValue(u"currencydescription"_s) : QLocale().currencySymbol();
}

// Serves LENSPRICE and OPTIONSPRICE alike, as both are read through PREIS1 and PREIS2. The query
// must stand on a row. The stored 1250 is passed on as 12.5 and shown with two decimals.
QString LensInformation::priceText(const QSqlQuery &query, const PriceSettings &prices) const
{
    return FormatDecimal(scaled(query, prices.purchasePrices ? u"PREIS1"_s : u"PREIS2"_s, 100), 6, 2, false);
}

QString LensInformation::OptionAttributes(const QSqlQuery &option) const
{
    const auto is = [&option](const QString &field, const char *value) {
        return FieldAsText(option, field) == QLatin1String(value);
    };
    QString text;
    // The material is assigned, not appended, so KUNSTSTOFF wins if both flags are "1". The extras
    // below are added after its comma.
    if (is(u"SILIKAT"_s, "1"))
        text = T(u"LENSINFO_MAT01"_s) + u',';
    if (is(u"KUNSTSTOFF"_s, "1"))
        text = T(u"LENSINFO_MAT02"_s) + u',';
    // The order of this table is the order of the text. A field holds one value, so ET and FARBE
    // add at most one text each, and a value not listed adds nothing. No separator is put between
    // the extras; it would have to be part of the translations.
    const std::pair<QString, std::pair<const char *, const char *>> extras[] = {
        {u"ET"_s, {"2", "LENSINFO_AR01"}},          {u"ET"_s, {"5", "LENSINFO_AR02"}},
        {u"ET"_s, {"8", "LENSINFO_AR03"}},          {u"FARBE"_s, {"1", "LENSINFO_COL05"}},
        {u"FARBE"_s, {"2", "LENSINFO_COL06"}},      {u"FARBE"_s, {"4", "LENSINFO_COL07"}},
        {u"FARBE"_s, {"5", "LENSINFO_COL08"}},      {u"FARBE"_s, {"6", "LENSINFO_COL09"}},
        {u"PHOTOTROP"_s, {"1", "LENSINFO_PHOTO"}},  {u"HARTSCHICHT"_s, {"1", "LENSINFO_HARD"}},
        {u"CLEANSCHICHT"_s, {"1", "LENSINFO_CLEAN"}}, {u"UVSCHICHT"_s, {"1", "LENSINFO_UV"}},
    };
    for (const auto &[field, valueAndKey] : extras) {
        if (is(field, valueAndKey.first))
            text += T(QLatin1String(valueAndKey.second));
    }
    return text;
}

LensInformation::Product LensInformation::Read(const QString &name, const PriceSettings &prices)
{
    Product product;
    QSqlQuery type = m_catalogue.exec(u"SELECT * FROM LENSTYPE WHERE BEZEICHNUNG=?"_s, {name.trimmed()});
    if (!type.next())
        return product;
    product.found = true;
    MasterData &m = product.master;
    // Reads any field of the LENSTYPE row, not just codes. It depends on the current row, so its
    // uses have to stay ahead of type.finish().
    const auto code = [&type](const QString &field) { return FieldAsText(type, field); };
    const Translate &t = m_translate;
    m.Code1 = FieldAsPaddedText(type, u"CODEGRUNDGLAS"_s);
    m.Bezeichnun = FieldAsPaddedText(type, u"BEZEICHNUNG"_s);
    m.Typ1 = byCode(code(u"EINMEHRSTAERKEN"_s),
                    {{"0", "LENSINFO_TYPE01"}, {"1", "LENSINFO_TYPE02"}, {"2", "LENSINFO_TYPE03"}, {"3", "LENSINFO_TYPE04"}},
                    t);
    m.Typ2 = byCode(code(u"STANDARDMARKE"_s), {{"0", "LENSINFO_TYPE201"}, {"1", "LENSINFO_TYPE202"}}, t);
    m.Material = byCode(code(u"MATERIAL"_s), {{"1", "LENSINFO_MAT01"}, {"2", "LENSINFO_MAT02"}, {"3", "LENSINFO_MAT03"}}, t);
    // A BRECHUNGSINDEX of 16000 stands for 1.6 and a DICHTE of 132 for 1.32, hence the different
    // divisors.
    m.Index = FormatSignedDecimal(scaled(type, u"BRECHUNGSINDEX"_s, 10000), 0, 3, false);
    m.Gewicht = FormatSignedDecimal(scaled(type, u"DICHTE"_s, 100), 0, 2, false);
    m.Asph = code(u"ASPHAERISCH"_s) != u"0"_s ? T(u"LENSINFO_ASPH"_s) : QString();
    // PHOTOTROP takes precedence; the contained colour is looked up only when it is not "1".
    m.Faerbig = code(u"PHOTOTROP"_s) == u"1"_s
                    ? T(u"LENSINFO_COL04"_s)
                    : byCode(code(u"ENTHALTEN_FARBE"_s),
                             {{"0", "LENSINFO_COL01"}, {"1", "LENSINFO_COL02"}, {"2", "LENSINFO_COL03"}}, t);
    // The trimmed code is the key for LENSRANGE and COMBINATION, while Code1 keeps the padded text
    // for display. It is copied out before the query is finished.
    const QString lensCode = code(u"CODEGRUNDGLAS"_s).trimmed();
    type.finish();

    QSqlQuery ranges = m_catalogue.exec(u"SELECT * FROM LENSRANGE WHERE CODEGRUNDGLAS=? ORDER BY DURCHMESSER"_s, {lensCode});
    while (ranges.next()) {
        // Only the two sphere limits are asked for with a sign. All limits are stored in
        // hundredths, so -250 is shown as -2.50.
        const auto value = [&ranges](const QString &field, bool withSign) {
            return FormatDecimal(scaled(ranges, field, 100), 4, 2, withSign);
        };
        const QString diameter = FieldAsPaddedText(ranges, u"DURCHMESSER"_s);
        const QString to = u' ' + T(u"LENSINFO_MSG01"_s) + u' ';
        product.ranges.append(u"ø "_s + diameter + u"  "_s + T(u"LENSINFO_MSG02"_s) + u' ' + value(u"STHS_VON"_s, true)
                              + to + value(u"STHS_BIS"_s, true) + u"  "_s + T(u"LENSINFO_MSG03"_s) + u' '
                              + value(u"ZYL_VON"_s, false) + to + value(u"ZYL_BIS"_s, false) + u"  "_s
                              + T(u"LENSINFO_MSG04"_s) + u' ' + value(u"ADD_VON"_s, false) + to
                              + value(u"ADD_BIS"_s, false) + u"  "_s + T(u"LENSINFO_MSG05"_s) + u' '
                              + value(u"PRISMA_BIS"_s, false));
        // Added together with its range line, so the same index in ranges and diameters means the
        // same row. The padded text can go to Prices as it is, because Prices trims it.
        product.diameters.append(diameter);
    }
    ranges.finish();
    product.coatings = coatingLines(lensCode, prices);
    return product;
}

// Sorts the COMBINATION rows into three lists first and builds the lines afterwards. The three
// headings are written even when their list is empty, so the result has at least three lines.
QStringList LensInformation::coatingLines(const QString &code, const PriceSettings &prices)
{
    struct Pair
    {
        QString first, second;
    };
    QList<QString> available, withoutPartner;
    QList<Pair> notCombinable;
    {
        // The enclosing block ends this query before the lookups per option start on the same
        // connection.
        QSqlQuery rows = m_catalogue.exec(u"SELECT * FROM COMBINATION WHERE CODEGRUNDGLAS=?"_s, {code});
        while (rows.next()) {
            const QString delivery = FieldAsText(rows, u"LIEFERBARKEIT"_s);
            const QString first = FieldAsText(rows, u"CODESCH1"_s).trimmed();
            const QString second = FieldAsText(rows, u"CODESCH2"_s);
            // LIEFERBARKEIT "1" means the coating is available. With "0", six asterisks in
            // CODESCH2 stand in place of a particular second coating, and anything else names the
            // coating that the first cannot be combined with. Rows with another LIEFERBARKEIT are
            // left out.
            if (delivery == u"1"_s)
                available.append(first);
            else if (delivery == u"0"_s && second == u"******"_s)
                withoutPartner.append(first);
            else if (delivery == u"0"_s)
                notCombinable.append({first, second.trimmed()});
        }
    }
    const QString priceLabel = T(prices.purchasePrices ? u"LENSINFO_EK"_s : u"LENSINFO_VK"_s);
    const QString currency = currencyText(prices);
    // Returns the empty text for a code without an OPTIONS row, and the loops below skip such a
    // line. The attributes are cut or filled to 35 characters, so a long text cannot push the
    // price to the right.
    const auto optionLine = [&](const QString &optionCode) -> QString {
        QSqlQuery option = m_catalogue.exec(u"SELECT * FROM OPTIONS WHERE CODESCHICHT=?"_s, {optionCode});
        if (!option.next())
            return {};
        const QString ownCode = FieldAsPaddedText(option, u"CODESCHICHT"_s);
        const QString line = u' ' + ownCode + u' ' + FieldAsPaddedText(option, u"BEZEICHNUNG"_s) + u"  "_s
                             + OptionAttributes(option).leftJustified(35, u' ', true) + u"  "_s + priceLabel + u' ';
        option.finish();
        QSqlQuery price = m_catalogue.exec(u"SELECT * FROM OPTIONSPRICE WHERE CODESCHICHT=?"_s, {ownCode.trimmed()});
        // An option without a price row stays in the list with an amount of zero.
        const QString amount = price.next() ? priceText(price, prices) : FormatDecimal(u"0"_s, 6, 2, false);
        return line + amount + u' ' + currency;
    };
    // Writes to text only when the option exists, and the return value tells the two cases apart.
    const auto optionName = [&](const QString &optionCode, QString *text) {
        QSqlQuery option = m_catalogue.exec(u"SELECT * FROM OPTIONS WHERE CODESCHICHT=?"_s, {optionCode});
        if (!option.next())
            return false;
        *text = FieldAsPaddedText(option, u"CODESCHICHT"_s) + u' ' + FieldAsPaddedText(option, u"BEZEICHNUNG"_s);
        return true;
    };

    QStringList lines;
    lines.append(T(u"LENSINFO_MSG06"_s));
    for (const QString &option : available) {
        const QString line = optionLine(option);
        if (!line.isEmpty())
            lines.append(line);
    }
    lines.append(T(u"LENSINFO_MSG07"_s));
    for (const QString &option : withoutPartner) {
        const QString line = optionLine(option);
        if (!line.isEmpty())
            lines.append(line);
    }
    lines.append(T(u"LENSINFO_MSG08"_s));
    // Each pair adds one line. The second coating decides whether it carries text: if its name is
    // not found, what was collected for the first is dropped.
    for (const Pair &pair : notCombinable) {
        QString text;
        QString first;
        if (optionName(pair.first, &first))
            text = first;
        QString second;
        if (optionName(pair.second, &second))
            text += u' ' + T(u"LENSINFO_MSG09"_s) + u' ' + second;
        else
            text.clear();
        lines.append(u' ' + text);
    }
    return lines;
}

QStringList LensInformation::Prices(const QString &code, const QString &diameter, const PriceSettings &prices)
{
    QStringList lines;
    // Without a diameter or a code there is nothing to look up, so the currency and price queries
    // are not run.
    if (diameter.trimmed().isEmpty() || code.trimmed().isEmpty())
        return lines;
    const QString priceLabel = T(prices.purchasePrices ? u"LENSINFO_EK"_s : u"LENSINFO_VK"_s);
    const QString currency = currencyText(prices);
    // Rows come by cylinder group first and sphere group second, so the sphere groups of one
    // cylinder group stand together, although each line names the sphere first.
    QSqlQuery query = m_catalogue.exec(
        u"SELECT * FROM LENSPRICE WHERE CODEGRUNDGLAS=? AND DURCHMESSER=? ORDER BY ZYL_GRUPPE, SPH_GRUPPE"_s,
        {code.trimmed(), diameter.trimmed()});
    while (query.next()) {
        lines.append(T(u"LENSINFO_MSG02"_s) + groupText(FieldAsText(query, u"SPH_GRUPPE"_s)) + u"  "_s
                     + T(u"LENSINFO_MSG03"_s) + groupText(FieldAsText(query, u"ZYL_GRUPPE"_s)) + u"  "_s + priceLabel
                     + priceText(query, prices) + u' ' + currency);
    }
    return lines;
}
