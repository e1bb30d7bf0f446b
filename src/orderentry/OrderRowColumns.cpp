/*
 * Keeps one table of order-row columns and turns a stored row's values into the texts and numbers
 * the order entry works with. The table is built once from fixed entries, a side template expanded
 * for R and then L, and generated drill-hole names; lookups by group or by column run over that
 * one list. StoredOrderRow holds the row together with its database engine, and its readings build
 * on each other: value finds the cell or throws, text decodes it, and formText picks the reading
 * that fits a column's form.
 */
#include "OrderRowColumns.h"

#include "FieldReaders.h"
#include "Helpers.h"

#include <QLocale>

#include <charconv>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {

using F = ColumnForm;
using G = ColumnGroup;

// One side's columns; "#" stands for R or L in column and control.
struct SideColumn
{
    // Plain pointers to literals keep the table constant data; the QString objects are made from
    // them when build runs.
    const char16_t *column;
    G group;
    F form;
    const char16_t *control;
};

// P1_CODE and P2_CODE name the same control, because one choice serves both prisms of a side;
// saving writes the same letter into both columns.
const SideColumn kSideColumns[] = {
    {u"#GLASCODE", G::Lens, F::Code, u"#GlasC"},
    {u"#GLASBEZ", G::Lens, F::Text, u"#Glascode"},
    {u"#DURCHM", G::Lens, F::Text, u"#Durchm"},
    {u"#SPHAERE", G::Lens, F::Signed, u"#Sphaere"},
    {u"#ZYLINDER", G::Lens, F::Signed, u"#Zylinder"},
    {u"#ACHSE", G::Lens, F::Number, u"#Achse"},
    {u"#ADDITION", G::Lens, F::Unsigned, u"#Addition"},
    {u"#FARBCODE", G::Lens, F::Code, u"#Farbcode"},
    {u"#FARBZUSAT", G::Lens, F::Text, u"#Farbzusat"},
    {u"#DURCHM2", G::Lens, F::Text, u"#Durchm2"},
    {u"#P1_CODE", G::Lens, F::Text, u"#P1_Code"},
    {u"#P1_WERT", G::Lens, F::Number, u"#P1_Wert"},
    {u"#P1_ACHSE", G::Lens, F::Number, u"#P1_Achse"},
    {u"#P2_CODE", G::Lens, F::Text, u"#P1_Code"},
    {u"#P2_WERT", G::Lens, F::Number, u"#P2_Wert"},
    {u"#P2_ACHSE", G::Lens, F::Number, u"#P2_Achse"},
    {u"#RANDDICKE", G::Lens, F::Number, u"#Randdicke"},
    {u"#MITTENDIC", G::Lens, F::Number, u"#Mittendick"},
    {u"#ZU1", G::Options, F::Code, u"#ZuC1"},
    {u"#ZU1BEZ", G::Options, F::Text, u"#Zu1"},
    {u"#ZU2", G::Options, F::Code, u"#ZuC2"},
    {u"#ZU2BEZ", G::Options, F::Text, u"#Zu2"},
    {u"#ZU3", G::Options, F::Code, u"#ZuC3"},
    {u"#ZU3BEZ", G::Options, F::Text, u"#Zu3"},
    {u"#ZU4", G::Options, F::Code, u"#ZuC4"},
    {u"#ZU4BEZ", G::Options, F::Text, u"#Zu4"},
    {u"#ZU5", G::Options, F::Code, u"#ZuC5"},
    {u"#ZU5BEZ", G::Options, F::Text, u"#Zu5"},
    {u"#KURVE", G::Options, F::Unsigned, u"#Kurve"},
    // the individual parameters go to the fields of every tab that has them
    {u"#HSA", G::Individual, F::Number, u""},
    {u"#INKLINATION", G::Individual, F::Number, u""},
    {u"#WRAP", G::Individual, F::Number, u""},
    {u"#INDPD", G::Individual, F::Number, u""},
    {u"#PROGLEN", G::Individual, F::Number, u""},
    {u"#INAEHE", G::Individual, F::Number, u""},
    {u"#IMITTE", G::Individual, F::Number, u""},
    {u"#IFERNE", G::Individual, F::Number, u""},
    {u"#GRAVANG", G::Individual, F::Number, u""},
};

// Puts the list together in a fixed order, which Group passes on to its callers. A column must be
// entered once only, since Of returns the first entry it meets.
QList<OrderRowColumn> build()
{
    QList<OrderRowColumn> list = {
        {u"AUFTNR"_s, G::Header, F::Number, u"Auftnr"_s},
        {u"LIEFERANT"_s, G::Header, F::Text, u"Lieferant"_s},
        {u"KOMMTEXT"_s, G::Header, F::Padded, u"kommtext"_s},
        {u"KOMMNR"_s, G::Header, F::Padded, u"Kommnr"_s},
        {u"BEMERKUNG"_s, G::Header, F::Padded, u"Bemerkung"_s},
        {u"KOMMTEXT2"_s, G::Header, F::Padded, u"EndKundenName"_s},
        {u"STATUS"_s, G::Order, F::Text, {}},
        {u"ORDERTYP"_s, G::Order, F::Text, {}},
        {u"SF6ID"_s, G::Order, F::Text, {}},
        {u"KBFASSUNG"_s, G::Order, F::Text, {}},
        {u"KBNUMMER"_s, G::Order, F::Text, {}},
        {u"LIEFERKUNDE"_s, G::Order, F::Padded, u"AbwLieferung"_s},
        {u"TANCODE"_s, G::Order, F::Text, u"TANCode"_s},
        {u"SENDEDATEI"_s, G::Order, F::Text, {}},
        {u"GOODSPARTS"_s, G::Order, F::Document, {}}, // a lens order: the complaint's reference order
    };
    for (const QChar side : {u'R', u'L'}) {
        for (const SideColumn &c : kSideColumns) {
            // For side R the entry "#ZU1" with control "#ZuC1" becomes column RZU1 shown in RZuC1.
            // An empty control text stays empty.
            QString control = QString::fromUtf16(c.control);
            control.replace(u'#', side);
            list.append({QString::fromUtf16(c.column).replace(u'#', side), c.group, c.form, control});
        }
    }
    list += QList<OrderRowColumn>{
        {u"BOX_A"_s, G::Frame, F::Number, u"Edit1"_s},
        {u"BOX_B"_s, G::Frame, F::Number, u"Edit2"_s},
        {u"BOX_STEG"_s, G::Frame, F::Number, u"Edit3"_s},
        {u"PD_R"_s, G::Frame, F::Number, u"FRPD_R"_s},
        {u"PD_L"_s, G::Frame, F::Number, u"FRPD_L"_s},
        {u"H_R"_s, G::Frame, F::Number, u"FRH_R"_s},
        {u"H_L"_s, G::Frame, F::Number, u"FRH_L"_s},
        {u"FRAMEMATERIAL"_s, G::Frame, F::Text, u"FrameMaterial"_s},
        {u"SIZECORR"_s, G::Frame, F::Number, u"SizeCorr"_s},
        {u"FASSUNGSNAME"_s, G::Frame, F::Document, u"Fassungsliste"_s},
        {u"EDGINGTYPE"_s, G::Edging, F::Text, u"EdgingType"_s},
        {u"BEVELTYPE"_s, G::Edging, F::Text, u"BevelType"_s},
        {u"EDGINGPOSTYPE"_s, G::Edging, F::Text, u"EdgingPosType"_s},
        {u"EDGINGPOSTYPEVALUE"_s, G::Edging, F::Text, u"EdgingPosTypeValue"_s},
        {u"EDGINGPOLISH"_s, G::Edging, F::Flag, u"EdgingPolish"_s},
        {u"EDGINGCHAMFER"_s, G::Edging, F::Text, u"EdgingChamfer"_s},
        {u"GROOVEWIDTH"_s, G::Edging, F::Number, u"GrooveWidth"_s},
        {u"GROOVEDEPTH"_s, G::Edging, F::Number, u"GrooveDepth"_s},
    };
    // right holes 1 to 6, then left, each hole X, Y, X1, Y1, DM
    for (const QChar side : {u'R', u'L'}) {
        for (int hole = 1; hole <= 6; ++hole) {
            for (const QString &part : {u"X"_s, u"Y"_s, u"X1"_s, u"Y1"_s, u"DM"_s}) {
                // Hole 1 on the right gives DP1_R_X, DP1_R_Y, DP1_R_X1, DP1_R_Y1 and DP1_R_DM, and
                // the control bears the column's name. Two sides, six holes and five values make
                // 60 columns.
                const QString name = u"DP%1_%2_%3"_s.arg(hole).arg(side).arg(part);
                list.append({name, G::DrillHoles, F::Number, name});
            }
        }
    }
    for (const QString &name : {u"TRACER128"_s, u"TRACERBIN"_s, u"DIGISHAPEXML_R"_s, u"DIGISHAPEXML_L"_s,
                                u"CALCRESULTXML0"_s, u"CALCRESULTXML1"_s})
        list.append({name, G::Shape, F::Document, {}});
    return list;
}

// Writes the fewest digits that read back as the same T, without an exponent. The type decides the
// result: 13.9 held as float gives "13.9", while the same float widened to double gives a long
// text beginning "13.8999996".
template <typename T> QString shortest(T value)
{
    char buffer[512]; // the fixed form of the largest double
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
    if (result.ec != std::errc())
        return u"0"_s;
    QString text = QString::fromLatin1(buffer, result.ptr - buffer);
    // Negative zero leaves to_chars as "-0"; the sign is dropped so that a zero has one text.
    if (text == u"-0")
        text = u"0"_s;
    // to_chars writes a point whatever the locale, so the separator is exchanged last, after the
    // comparison above.
    return text.replace(u'.', QLocale().decimalPoint());
}

} // namespace

namespace OrderRowColumns {

const QList<OrderRowColumn> &All()
{
    // Built on the first call and not changed afterwards, so the references that All and Of hand
    // out stay valid while the program runs normally.
    static const QList<OrderRowColumn> list = build();
    return list;
}

QList<OrderRowColumn> Group(ColumnGroup group)
{
    QList<OrderRowColumn> columns;
    for (const OrderRowColumn &c : All()) {
        if (c.group == group)
            columns.append(c);
    }
    return columns;
}

// Searches from the front of the list. The exception is a logic_error by descent, so a handler for
// OrderRowError, which reports a column absent from the row that was read, does not catch it.
const OrderRowColumn &Of(const QString &column)
{
    for (const OrderRowColumn &c : All()) {
        if (c.column == column)
            return c;
    }
    throw std::out_of_range("no order-row column " + column.toStdString());
}

} // namespace OrderRowColumns

QString ShortestNumberText(double value, bool singlePrecision)
{
    // Infinity and NaN have no digits to show in a number field, so both read as "0".
    if (!std::isfinite(value))
        return u"0"_s;
    // The float range ends near 3.4e38; larger magnitudes stay double instead of going out of
    // range in the cast.
    if (singlePrecision && std::fabs(value) < 3.0e38)
        return shortest(static_cast<float>(value));
    return shortest(value);
}

StoredOrderRow::StoredOrderRow(const QVariantMap &row, DbEngine engine, int textTag)
    : m_row(row)
    , m_engine(engine)
    , m_textTag(textTag)
{
}

// Keeps two cases apart: an absent column throws, while a column holding NULL returns a null
// QVariant for the caller to test. A column left out of a SELECT thus ends the loading instead of
// passing as empty.
QVariant StoredOrderRow::value(const QString &column) const
{
    const auto it = m_row.constFind(column);
    if (it == m_row.constEnd())
        throw OrderRowError(u"The order row has no column %1."_s.arg(column));
    return *it;
}

QString StoredOrderRow::text(const QString &column) const
{
    const QVariant v = value(column);
    if (v.isNull())
        return {};
    // MySQL values take this way whatever their type; the type checks below serve the other
    // engine.
    if (m_engine == DbEngine::MySQL)
        return DecodeMySqlText(v, m_textTag);
    if (v.typeId() == QMetaType::QByteArray)
        return QString::fromUtf8(v.toByteArray());
    // A double standing in a text column gets its point back after ShortestNumberText has put in
    // the locale's separator, so 1.5 reads "1.5" under a locale with a decimal comma too.
    if (v.typeId() == QMetaType::Double)
        return ShortestNumberText(v.toDouble(), false).replace(QLocale().decimalPoint(), u"."_s);
    return v.toString();
}

QString StoredOrderRow::padded(const QString &column) const
{
    QString t = text(column);
    // CR and LF are replaced one by one, so a CR LF pair inside the text leaves two blanks; only
    // those at the ends go with the trimming.
    t.replace(u'\r', u' ').replace(u'\n', u' ').replace(u';', u',');
    return t.trimmed();
}

QString StoredOrderRow::numberText(const QString &column) const
{
    const QVariant v = value(column);
    if (v.isNull())
        return {};
    switch (v.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
        // A MySQL number is narrowed to float even when it arrives as a double. Without that, a
        // stored 13.9 would show the digits of its widened value.
        return ShortestNumberText(v.toDouble(), m_engine == DbEngine::MySQL || v.typeId() == QMetaType::Float);
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return QString::number(v.toLongLong());
    default:
        return text(column).trimmed();
    }
}

double StoredOrderRow::number(const QString &column) const
{
    const QVariant v = value(column);
    if (v.isNull())
        return 0;
    double d = 0;
    switch (v.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        d = v.toDouble();
        break;
    default:
        d = StrToFloatSafe(text(column));
    }
    // A text can yield a value that is not finite as well, so the check stands after both ways of
    // reading.
    return std::isfinite(d) ? d : 0;
}

QString StoredOrderRow::formText(const QString &column, ColumnForm form) const
{
    switch (form) {
    case ColumnForm::Padded:
        return padded(column);
    case ColumnForm::Number:
        return numberText(column);
    case ColumnForm::Signed:
        // Both two-decimal forms start from numberText and not from text, so the digits of a
        // widened float are gone before the value is formatted.
        return FormatSignedDecimal(numberText(column), 5, 2, true);
    case ColumnForm::Unsigned:
        return FormatSignedDecimal(numberText(column), 5, 2, false);
    case ColumnForm::Flag:
        // Whatever is not exactly "1" after trimming, NULL included, leaves the box unchecked.
        return text(column).trimmed() == u"1" ? u"1"_s : u"0"_s;
    case ColumnForm::Code:
        return text(column).trimmed();
    case ColumnForm::Text:
    case ColumnForm::Document:
        break;
    }
    return text(column);
}

bool StoredOrderRow::isPieceCount() const
{
    const QVariant v = value(u"RRANDDICKE"_s);
    if (v.isNull() || text(u"RRANDDICKE"_s).trimmed().isEmpty())
        return false;
    // Comparing whole hundredths absorbs the error of the stored form: 99.99 in single precision
    // is about 99.989998, and a hundred times that still rounds to 9999. OrderSaving::thickness
    // writes this mark and puts the count into the centre thickness.
    return std::llround(number(u"RRANDDICKE"_s) * 100.0) == 9999;
}
