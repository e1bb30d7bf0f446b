/*
 * Works out what both lenses of an order cost and hands the finished texts to the price dialog.
 * PreisAuskunftClick runs the prescription exits, checks both lines, gathers a PriceInput and
 * calls PriceTexts, which sends the right side and then the left through one Pricing object.
 * Pricing reads its prices by SQL and collects them as texts under cell names such as RGlas, RZu1
 * or LGes. Within a side the lens comes first, then the six options, then the colour, because the
 * lens sets the bonus rate that the later items use up.
 */
#include "PriceInformation.h"

#include "CatalogueSql.h"
#include "CheckOrder.h"
#include "ControlNames.h"
#include "ControlStore.h"
#include "DbConnection.h"
#include "FieldReaders.h"
#include "Helpers.h"
#include "Init.h"
#include "MessageBox.h"
#include "OrderChecks.h"
#include "OrderEntry.h"
#include "TIniFile.h"

#include <QLocale>
#include <QSqlQuery>

#include <cmath>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

// Used as the test for an empty field: a text of blanks alone counts as empty. The codes put into
// the queries mostly keep their blanks.
QString withoutBlanks(const QString &text)
{
    QString s = text;
    s.remove(u' ');
    return s;
}

// The sphere or cylinder amount of a field with its sign: the text without
// its first character, at most ten characters, read in dioptres.
double amountOf(const QString &field)
{
    // "-2,50" becomes "2,50" and is read as 2.5, so plus and minus powers find the same price
    // group. The first character is cut whatever it is, so a text without a sign would lose a
    // digit.
    return StrToFloatSafe(CommaToPoint(field.mid(1, 10)));
}

// The colour code of a list item "name [code]".
QString colourCode(const QString &item)
{
    // "Blue [B12]" gives "B12]" after the bracket, and cutting the last character leaves "B12".
    // The closing bracket must therefore be the last character within the 20 taken.
    const qsizetype open = item.indexOf(u'[');
    const QString code = item.mid(open < 0 ? 0 : open + 1, 20).trimmed();
    return code.left(code.size() - 1);
}

// The dialog labels that show the currency: Label11 to Label26 and four single ones, 20 names
// built once on the first call.
const QStringList &currencyLabels()
{
    static const QStringList labels = [] {
        QStringList names;
        for (int n = 11; n <= 26; ++n)
            names << u"Label"_s + QString::number(n);
        names << u"Label29"_s << u"Label30"_s << u"Label1"_s << u"Label4"_s;
        return names;
    }();
    return labels;
}

// One run of the pricing: the bonus rate and the two bonus flags last the
// whole run, over both sides.
class Pricing
{
public:
    // Input and connections are held by reference and must outlive the run. The price column is
    // one of two fixed names, so it can be joined into the SQL text, where a column name cannot be
    // bound.
    Pricing(const PriceInput &input, DbConnection &catalogue, DbConnection &lensPrices)
        : m_in(input)
        , m_cat(catalogue)
        , m_prices(lensPrices)
        , m_column(input.purchasePrices ? u"PREIS1"_s : u"PREIS2"_s)
    {
    }

    // Prices one side into its cells.
    void side(const PriceSideInput &own, const PriceSideInput &other, const QString &p)
    {
        // Must run before the options: it sets m_rate and m_lensBonus, which itemBonus and the
        // rounding below rely on.
        double total = lens(own, other, p);
        for (int slot = 1; slot <= 6; ++slot) {
            const QString cell = p + u"Zu"_s + QString::number(slot);
            const QString code = own.options[size_t(slot - 1)];
            // Entered first, so that an empty slot or an option without a price row still shows a
            // value.
            m_labels.insert(cell, u"0"_s);
            if (withoutBlanks(code).isEmpty())
                continue;
            // The flag is settled before the price is rounded. With a 10 percent bonus, option 1
            // with flag 1 is reduced, option 2 with flag 0 costs its full price, and option 3 with
            // flag 1 is also charged in full, since the rate is already 0.
            itemBonus(code);
            if (const auto price = optionPrice(code, own.lensCode.left(6))) {
                // Each item is rounded before it is added, so the side total equals the sum of the
                // amounts shown.
                const double rounded = RoundedItemPrice(*price, 100, m_rate);
                m_labels.insert(cell, GeneralAmount(rounded));
                total += rounded;
            }
        }
        m_labels.insert(p + u"Farb"_s, u"0"_s);
        if (!withoutBlanks(own.colour).isEmpty()) {
            // A colour has no price of its own: its code leads to a coating code, which is then
            // priced like an option. A colour not found here leaves the cell at 0 and the bonus
            // untouched.
            QSqlQuery colour = exec(u"SELECT CODESCHICHT FROM OPTIONSCOLOR WHERE "_s + SameText(m_cat, u"CODEFARBE"_s),
                                    {colourCode(own.colour)}, u"OPTIONSCOLOR"_s);
            if (colour.next()) {
                const QString code = withoutBlanks(FieldAsText(colour, u"CODESCHICHT"_s));
                itemBonus(code);
                const double rounded = RoundedItemPrice(optionPrice(code, own.lensCode.left(6)).value_or(0),
                                                        100, m_rate);
                m_labels.insert(p + u"Farb"_s, GeneralAmount(rounded));
                total += rounded;
            }
        }
        m_labels.insert(p + u"Ges"_s, GeneralAmount(total));
    }

    // Handed out as a reference, so that PriceTexts adds its own labels to the same table.
    QHash<QString, QString> &labels() { return m_labels; }
    const QString &column() const { return m_column; }

    QString currency()
    {
        if (!m_in.catalogueCurrency)
            return QLocale().currencySymbol();
        QSqlQuery head = exec(u"SELECT FELDWERT FROM HEAD WHERE FELDNAME=?"_s, {u"currencydescription"_s},
                              u"HEAD"_s);
        return head.next() ? FieldAsText(head, u"FELDWERT"_s) : QString();
    }

private:
    // A statement of the lens catalogue, limited to the data set where the
    // order uses one, its first row in delivery order unless told.
    QSqlQuery exec(QString sql, QVariantList params, const QString &table, const QString &order = {},
                   bool byDataSet = true, DbConnection *on = nullptr)
    {
        DbConnection &db = on ? *on : m_cat;
        // The condition is joined with AND, so each statement passed with byDataSet set must
        // already have a WHERE, and its value must be the last one bound. SQL and parameters are
        // copies, which lets a caller use its text again.
        if (byDataSet && !m_in.sf6Id.isEmpty()) {
            sql += u" AND SF6ID=?"_s;
            params << m_in.sf6Id;
        }
        sql += order.isEmpty() ? DeliveryOrder(db, table) : order;
        return db.exec(sql, params);
    }

    double lens(const PriceSideInput &own, const PriceSideInput &other, const QString &p)
    {
        const QString cell = p + u"Glas"_s;
        // Returns before the rate is set, so options on a side without a lens keep the rate the
        // run had before.
        if (withoutBlanks(own.lensCode).isEmpty() || withoutBlanks(own.diameter).isEmpty()) {
            m_labels.insert(cell, u"0"_s);
            return 0;
        }
        const QString code = own.lensCode.left(6);
        const QString rangeWhere = u"SELECT BONUSFAEHIG, LIEFERBEREICHSINDEX FROM LENSRANGE WHERE "_s
                                   + SameText(m_cat, u"CODEGRUNDGLAS"_s) + u" AND DURCHMESSER=?"_s;
        {
            // The first row decides the lens's bonus; no row means none. A bonus of 10 percent
            // then becomes the rate 0.1.
            QSqlQuery range = exec(rangeWhere, {code, own.diameter}, u"LENSRANGE"_s, {}, false);
            m_lensBonus = range.next() && FieldAsInt(range, u"BONUSFAEHIG"_s) == 1;
        }
        m_rate = m_lensBonus ? m_in.bonusPercent / 100 : 0;
        // 0 stands for no restriction. Only the first option slot can narrow the price rows to a
        // delivery range.
        int deliveryRange = 0;
        if (!withoutBlanks(own.options[0]).isEmpty()) {
            QSqlQuery range = exec(rangeWhere + u" AND "_s + SameText(m_cat, u"CODESCH1"_s),
                                   {code, own.diameter, own.options[0]}, u"LENSRANGE"_s, {}, false);
            if (range.next())
                deliveryRange = FieldAsInt(range, u"LIEFERBEREICHSINDEX"_s);
        }
        // a balancing lens costs half of the other side's lens
        const bool balancing = StrToFloatSafe(own.sphere) == 93;
        // Code, diameter and powers come from the other side for a balancing lens, while the bonus
        // and the delivery range found above stay those of its own side.
        const PriceSideInput &source = balancing ? other : own;
        QString sql = u"SELECT "_s + m_column + u" FROM LENSPRICE WHERE "_s
                      + SameText(m_prices, u"CODEGRUNDGLAS"_s)
                      + u" AND DURCHMESSER=? AND SPH_GRUPPE>=? AND ZYL_GRUPPE>=?"_s;
        QVariantList params {source.lensCode.left(6), source.diameter, amountOf(source.sphere),
                             amountOf(source.cylinder)};
        if (deliveryRange != 0) {
            sql += u" AND LIEFERBEREICHSINDEX=?"_s;
            params << deliveryRange;
        }
        // The groups are upper limits, and the ascending order puts the tightest fit first: with
        // sphere groups 2, 4 and 6, an amount of 2.5 takes the row of group 4.
        QSqlQuery price = exec(sql, params, u"LENSPRICE"_s, u" ORDER BY SPH_GRUPPE, ZYL_GRUPPE"_s, true, &m_prices);
        if (!price.next()) {
            m_labels.insert(cell, u"0"_s);
            return 0;
        }
        // 25000 hundredths give 250.00 for an ordinary lens and 125.00 for a balancing one, before
        // the bonus.
        const double rounded = RoundedItemPrice(FieldAsFloat(price, m_column), balancing ? 200 : 100, m_rate);
        m_labels.insert(cell, GeneralAmount(rounded));
        return rounded;
    }

    // The item's bonus flag; an item without bonus ends the bonus for the
    // rest of the run, until the next priced lens.
    void itemBonus(const QString &code)
    {
        QSqlQuery option = exec(u"SELECT BONUSFAEHIG FROM OPTIONS WHERE "_s + SameText(m_cat, u"CODESCHICHT"_s),
                                {code}, u"OPTIONS"_s, {}, false);
        const int flag = option.next() ? FieldAsInt(option, u"BONUSFAEHIG"_s) : 0;
        // An option without a row counts as flag 0, and flag 2 follows the lens. Another value
        // keeps the answer of the item before it.
        if (flag == 0)
            m_itemBonus = false;
        else if (flag == 1)
            m_itemBonus = true;
        else if (flag == 2)
            m_itemBonus = m_lensBonus;
        if (!m_itemBonus)
            m_rate = 0;
    }

    // The option's price for the lens product, else its general price; no
    // row in either, none.
    std::optional<double> optionPrice(const QString &code, const QString &product)
    {
        const QString sql = u"SELECT "_s + m_column + u" FROM OPTIONSPRICE WHERE "_s
                            + SameText(m_cat, u"CODESCHICHT"_s);
        QSqlQuery forLens = exec(sql + u" AND "_s + SameText(m_cat, u"CODEGRUNDGLAS"_s), {code, product},
                                 u"OPTIONSPRICE"_s);
        // A price of 0 and no price at all stay apart: the first is returned as a value, the
        // second as nullopt.
        if (forLens.next())
            return FieldAsFloat(forLens, m_column);
        QSqlQuery general = exec(sql, {code}, u"OPTIONSPRICE"_s);
        if (general.next())
            return FieldAsFloat(general, m_column);
        return std::nullopt;
    }

    const PriceInput &m_in;
    DbConnection &m_cat;
    DbConnection &m_prices;
    const QString m_column;
    // A fraction, 0.1 for 10 percent. Within a side it can only drop to 0 after the lens has set
    // it.
    double m_rate = 0;
    bool m_lensBonus = false;
    bool m_itemBonus = false;
    QHash<QString, QString> m_labels;
};

} // namespace

double RoundedItemPrice(double hundredths, int divisor, double bonusRate)
{
    // 25 hundredths over 200 are 0.125 and round to 0.12, while 75 over 200 are 0.375 and round to
    // 0.38.
    const long double value = (long double)hundredths / divisor * (1.0L - (long double)bonusRate);
    // nearbyint rounds halves to the even neighbour in the default mode
    return double(std::nearbyintl(value * 100.0L) / 100.0L);
}

QString GeneralAmount(double value)
{
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    // Also catches a negative zero, which would otherwise be written with its sign.
    if (value == 0)
        return u"0"_s;
    return locale.toString(value, 'g', 15);
}

PriceDialogTexts PriceTexts(const PriceInput &input, DbConnection &catalogue, DbConnection &lensPrices,
                            const std::function<QString(const QString &key)> &translate)
{
    PriceDialogTexts texts;
    texts.completeFrameRow = input.completeFrameRow;
    // One object serves both sides, since the bonus state runs on from the right side to the left.
    Pricing pricing(input, catalogue, lensPrices);
    QHash<QString, QString> &labels = pricing.labels();
    labels.insert(u"LKomplettbrille"_s, input.completeFrameRow ? input.completeFramePrice : u"0"_s);
    pricing.side(input.right, input.left, u"R"_s);
    pricing.side(input.left, input.right, u"L"_s);
    // The caption follows the column the prices were read from.
    labels.insert(u"Label27"_s, translate(pricing.column() == u"PREIS1"_s ? u"INPUT_MSG19"_s : u"INPUT_MSG20"_s));
    const QString currency = pricing.currency();
    for (const QString &label : currencyLabels())
        labels.insert(label, currency);
    // the totals as shown, so that the grand total adds what the operator reads
    const double frame = StrToFloatSafe(labels.value(u"LKomplettbrille"_s));
    const double sides = StrToFloatSafe(labels.value(u"RGes"_s)) + StrToFloatSafe(labels.value(u"LGes"_s));
    labels.insert(u"LCompleteprice"_s, GeneralAmount(frame + sides));
    texts.labels = labels;
    return texts;
}

PriceInformation::PriceInformation(OrderEntry &entry)
    : m_entry(entry)
    , m_c(entry.controls())
{
    // The handler captures this object, which must exist as long as the control store can call it.
    m_c.define(u"PreisAuskunftClick"_s, [this] { PreisAuskunftClick(); });
    m_c.on(ControlStore::Event::Click, u"Preisauskunft"_s, u"PreisAuskunftClick"_s);
}

// Reads one side's fields as they stand. The diameter "opt" names no size, so the one picked by
// CheckOrder takes its place in the price query.
PriceSideInput PriceInformation::sideOf(bool right, const QString &pickedDiameter) const
{
    const Side side = right ? Side::R : Side::L;
    PriceSideInput in;
    in.lensCode = m_c.text(ControlName(side, u"GlasC"_s));
    in.diameter = m_c.text(ControlName(side, u"Durchm"_s));
    if (in.diameter.trimmed() == u"opt"_s)
        in.diameter = pickedDiameter;
    in.sphere = m_c.text(ControlName(side, u"Sphaere"_s));
    in.cylinder = m_c.text(ControlName(side, u"Zylinder"_s));
    for (int slot = 1; slot <= 6; ++slot)
        in.options[size_t(slot - 1)] = m_c.text(ControlName(side, u"ZuC"_s, slot));
    in.colour = m_c.text(ControlName(side, u"Farbcode"_s));
    return in;
}

void PriceInformation::PreisAuskunftClick()
{
    const OrderEntryState &state = m_entry.state();
    PriceInput input;
    // An offer whose pricepackage is not "0" is shown with its own price and ends the click. With
    // "0" its price becomes a separate row, added to the lenses in the grand total.
    if (state.IsKomplettbrille && !state.CFGlasingNode.isNull()) {
        const QDomElement &offer = state.CFGlasingNode;
        const auto element = [&offer](const QString &name) { return GetNodeText(FindNodeByName(offer, name)); };
        if (element(u"pricepackage"_s) != u"0"_s) {
            MessageBox::show(MessageBox::Icon::None, QString(),
                             element(u"productname"_s) + u" : "_s + element(u"price"_s) + u' '
                                 + element(u"currency"_s));
            return;
        }
        input.completeFrameRow = true;
        input.completeFramePrice = element(u"price"_s);
    }
    // Must come before sideOf reads the fields, because amountOf relies on the sign these exits
    // put in front of sphere and cylinder.
    for (const QString &handler : {u"RSphaereExit"_s, u"RZylinderExit"_s, u"LSphaereExit"_s, u"LZylinderExit"_s})
        m_c.runFor(handler, u"Preisauskunft"_s);

    const OrderEntryContext &context = m_entry.context();
    const OrderCheckCatalogues catalogues {*context.lensCatalogue, *context.completeFrame};
    // Both lines are checked before a message appears, so the operator sees the faults of both
    // sides in one go. The results also carry the picked diameters used below.
    const OrderCheckResult right = CheckOrder(ForPriceInformation(m_entry.checks().lineOf(Side::R)), catalogues);
    const OrderCheckResult left = CheckOrder(ForPriceInformation(m_entry.checks().lineOf(Side::L)), catalogues);
    if (!right.messages.isEmpty() || !left.messages.isEmpty()) {
        if (!right.messages.isEmpty())
            MessageBox::show(MessageBox::Icon::None, m_entry.tr(u"INPUT_ERR31"_s), right.messages);
        if (!left.messages.isEmpty())
            MessageBox::show(MessageBox::Icon::None, m_entry.tr(u"INPUT_ERR32"_s), left.messages);
        return;
    }

    const TIniFile *ini = context.ini ? context.ini : Init::IniFile.get();
    // Without an ini file each setting takes its fallback: purchase prices, no bonus and the
    // catalogue's currency.
    const auto setting = [ini](const QString &section, const QString &key, const QString &fallback) {
        return ini ? ini->ReadString(section, key, fallback) : fallback;
    };
    input.purchasePrices = setting(Init::ActiveSupplier, u"Preis"_s, u"EKPREIS"_s) == u"EKPREIS"_s;
    input.bonusPercent = StrToFloatSafe(setting(u"MAIN"_s, u"BONUS"_s, u"0"_s));
    input.catalogueCurrency = setting(Init::ConfigName, u"CurrUsage"_s, u"SF6"_s) == u"SF6"_s;
    input.sf6Id = state.CFSF6id;
    input.right = sideOf(true, right.pickedDiameter);
    input.left = sideOf(false, left.pickedDiameter);
    // Goes together with sf6Id: a data set is read from the complete-frame catalogue with its id
    // as a filter, an empty id from the lens catalogue without one.
    DbConnection &catalogue = state.CFSF6id.isEmpty() ? *context.lensCatalogue : *context.completeFrame;
    const PriceDialogTexts texts
        = PriceTexts(input, catalogue, *m_entry.catalogue(), [this](const QString &key) { return m_entry.tr(key); });
    m_entry.dialogs().Preisinformation(texts);
}
