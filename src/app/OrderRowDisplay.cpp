/*
 * Turns one row of the order list into the texts, status colour and picture flags of its panel,
 * without touching a widget. PaintOrderRow copies the plain columns, settles colour and pictures,
 * and then runs paintSide twice, each time with a table of columns and a set of target pointers
 * for one lens side. Numbers are stored as text and are read through StrToFloatSafe before they
 * are compared. Goods orders empty the lens displays again, so that step has to follow both sides.
 */
#include "OrderRowDisplay.h"

#include "Cp1252.h"
#include "Helpers.h"

#include <QLocale>

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

using C = OrderListColumn;

// The columns of one side, right or left.
struct SideColumns
{
    // kRight and kLeft fill these members by position. All of them have the same type, so a column
    // added or moved here without the same change in both tables shifts the values without a
    // compile error.
    C glascode, glasbez, durchm, durchm2, sphaere, zylinder, achse, addition, farbcode, farbzusat;
    C zuBez[6];
    C p1Code, p1Wert, p1Achse, p2Code, p2Wert, p2Achse, randdicke, mittendic;
};

const SideColumns kRight = {C::RGLASCODE, C::RGLASBEZ, C::RDURCHM, C::RDURCHM2, C::RSPHAERE, C::RZYLINDER,
                            C::RACHSE, C::RADDITION, C::RFARBCODE, C::RFARBZUSAT,
                            {C::RZU1BEZ, C::RZU2BEZ, C::RZU3BEZ, C::RZU4BEZ, C::RZU5BEZ, C::RZU6BEZ},
                            C::RP1_CODE, C::RP1_WERT, C::RP1_ACHSE, C::RP2_CODE, C::RP2_WERT, C::RP2_ACHSE, C::RRANDDICKE,
                            C::RMITTENDIC};
const SideColumns kLeft = {C::LGLASCODE, C::LGLASBEZ, C::LDURCHM, C::LDURCHM2, C::LSPHAERE, C::LZYLINDER,
                           C::LACHSE, C::LADDITION, C::LFARBCODE, C::LFARBZUSAT,
                           {C::LZU1BEZ, C::LZU2BEZ, C::LZU3BEZ, C::LZU4BEZ, C::LZU5BEZ, C::LZU6BEZ},
                           C::LP1_CODE, C::LP1_WERT, C::LP1_ACHSE, C::LP2_CODE, C::LP2_WERT, C::LP2_ACHSE, C::LRANDDICKE,
                           C::LMITTENDIC};

// The displays of one side.
struct SideDisplays
{
    // These point into the OrderRowDisplay being built and own nothing, so they must not outlive
    // it. clear() can be const because it changes only the strings pointed to.
    QString *glasbez, *sphaere, *zylinder, *achse, *addition, *zusaetze, *farbCap, *spez;

    void clear() const
    {
        for (QString *text : {glasbez, sphaere, zylinder, achse, addition, zusaetze, farbCap, spez})
            text->clear();
    }
};

// A text column as the list's field reader gives it: line breaks as
// blanks, ";" as ",", trimmed.
QString padded(const OrderListRow &row, C column)
{
    QString text = row[column];
    text.replace(u'\r', u' ');
    text.replace(u'\n', u' ');
    text.replace(u';', u',');
    return text.trimmed();
}

// The lens name as 8-bit text: what the code page cannot hold and every
// "?" dropped.
QString lensName(const QString &text)
{
    QString name;
    name.reserve(text.size());
    for (const QChar ch : text) {
        if (ch != u'?' && Cp1252::canEncode(ch))
            name.append(ch);
    }
    return name.trimmed();
}

QString signedValue(const QString &value)
{
    return FormatSignedDecimal(value, 5, 2, true);
}

double number(const QString &value)
{
    return StrToFloatSafe(value);
}

void paintSide(const OrderListRow &row, const SideColumns &c, const SideDisplays &d,
               const std::function<QString(const QString &)> &tr)
{
    // Without a lens code the side counts as empty, and its other columns are not looked at, even
    // when they hold values.
    if (row[c.glascode].trimmed().isEmpty()) {
        d.clear();
        return;
    }
    *d.glasbez = lensName(row[c.glasbez]);

    // 90 and 93 in the sphere column are markers that show a translated word instead of a number.
    // Both are whole numbers, which a double holds exactly, so comparing with == works.
    const double sphere = number(row[c.sphaere]);
    if (sphere == 90.0)
        *d.sphaere = tr(u"MAIN_PLAN"_s);
    else if (sphere == 93.0)
        *d.sphaere = tr(u"MAIN_BALANCED"_s);
    else
        *d.sphaere = signedValue(row[c.sphaere]);
    *d.zylinder = signedValue(row[c.zylinder]);
    *d.addition = signedValue(row[c.addition]);
    *d.achse = row[c.achse];

    const QString farbcode = padded(row, c.farbcode);
    const QString zu6 = padded(row, c.zuBez[5]);
    const QString farbzusat = padded(row, c.farbzusat);
    // The colour code is shown only while the sixth option is empty; otherwise that option stands
    // in its place. The colour addition follows in both cases.
    if (!farbcode.isEmpty() && zu6.isEmpty())
        *d.farbCap = farbcode + u' ' + zu6 + u' ' + farbzusat;
    else
        *d.farbCap = zu6 + u' ' + farbzusat;

    QString zusaetze;
    // Only the first five options are listed, since the sixth is part of the colour text above.
    // Each name brings its own comma, so "A", empty and "B" give "A,B," with the comma at the end
    // kept.
    for (int i = 0; i < 5; ++i) {
        const QString name = padded(row, c.zuBez[i]);
        if (!name.isEmpty())
            zusaetze += name + u',';
    }
    *d.zusaetze = zusaetze;

    QString spez;
    // The second diameter is mentioned only when it is filled and the first one is not the text
    // "opt".
    if (!row[c.durchm2].isEmpty() && row[c.durchm] != u"opt"_s)
        spez = tr(u"MAIN_CHANGEDM"_s) + u' ' + row[c.durchm2];
    // Each part from here on starts with its own blank, so the text begins with a blank when no
    // diameter was written before it. A code other than "P" takes the MAIN_DEC label.
    if (number(row[c.p1Wert]) != 0.0) {
        const QString label = row[c.p1Code] == u"P"_s ? tr(u"MAIN_PRISM"_s) : tr(u"MAIN_DEC"_s);
        spez += u' ' + label + u' ' + signedValue(row[c.p1Wert]) + u'/' + row[c.p1Achse] + u'°';
    }
    if (number(row[c.p2Wert]) != 0.0) {
        const QString label = row[c.p2Code] == u"P"_s ? tr(u"MAIN_PRISM"_s) : tr(u"MAIN_DEC"_s);
        spez += u' ' + label + u"2 "_s + signedValue(row[c.p2Wert]) + u'/' + row[c.p2Achse] + u'°';
    }
    // An edge thickness of 99.99 is a marker and not a measure: the centre thickness column then
    // holds the number of pieces. That number is written even when it is 0, while a thickness of 0
    // is left out.
    if (!IsPieceCountValue(row[c.randdicke])) {
        if (number(row[c.randdicke]) != 0.0)
            spez += u' ' + tr(u"MAIN_EDGE"_s) + u' ' + RowNumberText(row[c.randdicke]);
        if (number(row[c.mittendic]) != 0.0)
            spez += u' ' + tr(u"MAIN_MIDDLE"_s) + u' ' + RowNumberText(row[c.mittendic]);
    } else {
        spez += u' ' + tr(u"MAIN_PIECES"_s) + u' ' + RowNumberText(row[c.mittendic]);
    }
    *d.spez = spez;
}

} // namespace

QString ShowStat(const QString &statusCode, const std::function<QString(const QString &)> &translate)
{
    // The check keeps an unknown code from being looked up as a translation key. "S", for example,
    // becomes the key MAIN_STATS.
    static const QStringList known = {u"O"_s, u"S"_s, u"X"_s, u"P"_s, u"D"_s};
    if (!known.contains(statusCode))
        return {};
    return translate(u"MAIN_STAT"_s + statusCode);
}

QString RowNumberText(const QString &value)
{
    // An empty column stays empty instead of being shown as a number. The 'g' format keeps at most
    // seven significant digits and drops zeros at the end, so 2.50 is written with one decimal.
    if (value.isEmpty())
        return {};
    return QLocale().toString(StrToFloatSafe(value), 'g', 7);
}

bool IsPieceCountValue(const QString &edgeThickness)
{
    // Compared in whole hundredths, because 99.99 has no exact double value. 99.994 still counts,
    // as 9999.4 rounds to 9999, while 99.98 gives 9998 and does not.
    return !edgeThickness.isEmpty() && std::llround(StrToFloatSafe(edgeThickness) * 100.0) == 9999;
}

OrderRowDisplay PaintOrderRow(const OrderListRow &row, const OrderRowContext &context)
{
    const auto &tr = context.translate;
    OrderRowDisplay d;
    // displays bound to their column
    d.DBAuftragNr = row[C::AUFTNR];
    d.DBDatum = row[C::DATUM];
    d.DBTANCode = row[C::TANCODE];
    d.DBLieferdatum = row[C::LIEFERDATUM];
    d.DBLiefStatus = row[C::LIEFSTATUS];
    d.DBLieferkunde = row[C::LIEFERKUNDE];
    // The diameters are not among the SideDisplays, so clear() leaves them filled for a side
    // without a lens code and for goods orders.
    d.DBRDurchm = row[C::RDURCHM];
    d.DBLDurchm = row[C::LDURCHM];

    const QString status = padded(row, C::STATUS);
    if (status == u"O"_s)
        d.statusColour = StatusColour::Lime;
    else if (status == u"P"_s)
        d.statusColour = StatusColour::Grey;
    else if (status == u"S"_s || status == u"X"_s)
        d.statusColour = StatusColour::Black;
    else if (status == u"D"_s)
        d.statusColour = StatusColour::Red;
    // Concerns only open orders that were not imported. It has to follow the colour choice, since
    // it replaces Lime with Grey, and it also decides the status text further down.
    const bool sendBlocked = context.kolbrant && status == u"O"_s && row[C::SENDEDATEI] != u"IMPORTED"_s;
    if (sendBlocked)
        d.statusColour = StatusColour::Grey;

    // The complete-frame number goes first: with KBNUMMER filled neither shape picture is shown,
    // and otherwise a traced shape shows exactly one of the two. The edging type is compared with
    // the translated text of INPUT_CB0201, not with a code.
    const bool hasShape = !row[C::HAS_TRACERBIN].isEmpty();
    if (!row[C::KBNUMMER].isEmpty()) {
        d.ImgCF = true;
    } else if (hasShape) {
        const bool withoutEdging = row[C::EDGINGTYPE] == tr(u"INPUT_CB0201"_s);
        d.ImgShapeWORE = withoutEdging;
        d.ImgShapeWRE = !withoutEdging;
    }
    // A digitized shape gives way to a traced one, but it does not depend on KBNUMMER, so this
    // picture can appear together with ImgCF.
    d.ImgDigitizedShape = !hasShape && (!row[C::HAS_DIGISHAPEXML_R].isEmpty() || !row[C::HAS_DIGISHAPEXML_L].isEmpty());
    d.ImgCalc = !row[C::HAS_CALCRESULTXML0].isEmpty() || !row[C::HAS_CALCRESULTXML1].isEmpty();
    // Only the right side's edge thickness decides about this picture.
    d.ImageStock = IsPieceCountValue(row[C::RRANDDICKE]);
    d.Image1 = !row[C::AUFTNR].isEmpty();

    d.DBKommNr = padded(row, C::KOMMNR);
    d.DBKommText = padded(row, C::KOMMTEXT);
    d.DBEndKundenname = padded(row, C::KOMMTEXT2);
    d.DBBemerkung = padded(row, C::BEMERKUNG);

    const SideDisplays right = {&d.DBRGlasbez, &d.DBRSphaere, &d.DBRZylinder, &d.DBRAchse,
                                &d.DBRAddition, &d.DBRZusaetze, &d.DBRFarbCap, &d.DBRSpez};
    const SideDisplays left = {&d.DBLGlasbez, &d.DBLSphaere, &d.DBLZylinder, &d.DBLAchse,
                               &d.DBLAddition, &d.DBLZusaetze, &d.DBLFarbCap, &d.DBLSpez};
    paintSide(row, kRight, right, tr);
    paintSide(row, kLeft, left, tr);

    d.DBStatus = sendBlocked ? u"Sendesperre"_s : ShowStat(status, tr);

    // Runs after both paintSide calls, which would otherwise fill the displays again. The right
    // lens name then carries the caption of the goods order.
    if (row[C::ORDERTYP].trimmed() == u"GOODS"_s) {
        right.clear();
        left.clear();
        d.DBRGlasbez = u"Handelswarenauftrag"_s;
    }
    return d;
}
