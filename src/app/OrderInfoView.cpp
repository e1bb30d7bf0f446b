/*
 * Turns a stored order row into text lines and a frame drawing for display. AppendLines runs a
 * short-lived Writer that adds to the caller's list and takes the goods or the lens branch by
 * ORDERTYP; optional values leave no line when they are empty or zero. DrawShape feeds the same
 * kind of row into a TraceDisplay and triggers the drawing at the end. CompleteFrameName and
 * ColourName find a name by id or code and give an empty string when there is none, while the
 * Writer gets its names through the Lookups callbacks.
 */
#include "OrderInfoView.h"

#include "DbConnection.h"
#include "FieldReaders.h"
#include "Helpers.h"
#include "OrderRowColumns.h"
#include "SafeXml.h"
#include "TraceDisplay.h"

#include <QDomDocument>
#include <QFile>
#include <QSqlQuery>

using namespace Qt::StringLiterals;

namespace OrderInfoView {

namespace {

// An edge thickness (RANDDICKE) of this value or more is no measurement: it says that MITTENDIC
// holds a number of pieces. With RANDDICKE 99 and MITTENDIC 3 the view shows 3 pieces and no
// thickness.
constexpr double kPieceCountMarker = 99.0;

// One optional lens value: the column name without its R or L prefix, the translation key of its
// label, and the unit with its leading space.
struct Fitting
{
    const char16_t *column;
    const char16_t *key;
    const char16_t *unit;
    bool notZero; // shown when not 0 (else when above 0)
};

// The lines appear in the order of this table. GRAVANG is an angle for which -5 is shown as well;
// a negative value in the other columns leaves no line.
const Fitting kFittings[] = {
    {u"HSA", u"INPUT_LBL020", u" mm", false},        {u"INKLINATION", u"INPUT_LBL021", u" °", false},
    {u"WRAP", u"INPUT_LBL079", u" °", false},        {u"INDPD", u"INPUT_LBL018", u" mm", false},
    {u"PROGLEN", u"INPUT_LBL081", u" mm", false},    {u"IMITTE", u"INPUT_LBL129", u" mm", false},
    {u"KURVE", u"INPUT_LBL106", u" dpt", false},     {u"GRAVANG", u"INPUT_LBL109", u" °", true},
};

// Keeps references to the row, the lookups and the list, so it must not outlive the call that
// supplies them.
class Writer
{
public:
    Writer(const StoredOrderRow &row, const Lookups &lookups, QStringList &lines)
        : r(row), l(lookups), out(lines)
    {
    }

    // The head line and a blank line are written for both kinds of order. A goods order ends after
    // its items, so lens, box, frame and send data are not looked at.
    void all()
    {
        out.append(t(u"INPUT_LBL121"_s) + u" : "_s + r.numberText(u"AUFTNR"_s) + u' ' + r.padded(u"KOMMNR"_s) + u' '
                   + r.padded(u"KOMMTEXT"_s) + u" / "_s + r.padded(u"BEMERKUNG"_s));
        out.append(QString());
        if (r.text(u"ORDERTYP"_s).trimmed() == u"GOODS"_s) {
            goods();
            return;
        }
        for (const QChar side : {u'R', u'L'}) {
            const QString code = r.text(side + u"GLASCODE"_s).trimmed();
            // The heading of the right lens is left out when the row carries a piece count; the
            // details of the lens follow either way.
            if (side == u'R' && !code.isEmpty() && r.number(u"RRANDDICKE"_s) < kPieceCountMarker)
                out.append(t(u"INPUT_LBL063"_s));
            if (side == u'L' && !code.isEmpty())
                out.append(t(u"INPUT_LBL064"_s));
            if (!code.isEmpty())
                lens(side);
        }
        out.append(QString());
        const std::pair<const char16_t *, const char16_t *> boxes[] = {
            {u"BOX_A", u"INPUT_LBL122"}, {u"BOX_B", u"INPUT_LBL123"}, {u"BOX_STEG", u"INPUT_LBL124"}};
        for (const auto &[column, key] : boxes) {
            // A box value of 0 counts as not entered and gives no line.
            if (r.number(QString::fromUtf16(column)) != 0.0)
                out.append(t(QString::fromUtf16(key)) + u" : "_s + r.numberText(QString::fromUtf16(column)) + u" mm"_s);
        }
        // The material decides whether there is a frame line at all: a frame id without material
        // shows nothing. With both, the looked-up name comes before the material, and it is empty
        // when there is no frameName hook.
        const QString material = r.text(u"FRAMEMATERIAL"_s).trimmed();
        if (!material.isEmpty()) {
            const QString frameId = r.text(u"KBFASSUNG"_s).trimmed();
            if (!frameId.isEmpty())
                out.append(t(u"INPUT_LBL125"_s) + u" : "_s + (l.frameName ? l.frameName(frameId) : QString()) + u" / "_s
                           + material);
            else
                out.append(t(u"INPUT_LBL125"_s) + u" : "_s + material);
            out.append(QString());
        }
        // The date decides: without it the name of the sent file is not shown either.
        const QString sent = r.text(u"SENDEDATUM"_s).trimmed();
        if (!sent.isEmpty())
            out.append(t(u"INPUT_LBL126"_s) + u" : "_s + sent + u' ' + t(u"INPUT_LBL127"_s) + u' '
                       + r.text(u"SENDEDATEI"_s).trimmed());
    }

private:
    QString t(const QString &key) const { return l.translate ? l.translate(key) : key; }
    // The side letter goes in front of the column, so R and DURCHM read RDURCHM.
    QString value(QChar side, const QString &column) const { return r.numberText(side + column); }
    double number(QChar side, const QString &column) const { return r.number(side + column); }

    // Writes the lines of one side, starting with a main line that is always present; the lines
    // after it depend on their values. The caller has already made sure that the side has a lens
    // code.
    void lens(QChar side)
    {
        QString description = r.text(side + u"GLASBEZ"_s);
        description.remove(u'?');
        const auto dioptres = [&](const QString &column) {
            return FormatSignedDecimal(value(side, column), 0, 2, true);
        };
        out.append(u"  "_s + description.trimmed() + u" ("_s + r.text(side + u"GLASCODE"_s).trimmed() + u")   "_s
                   + t(u"INPUT_LBL051"_s) + u" : "_s + value(side, u"DURCHM"_s) + u"    "_s + t(u"INPUT_LBL025"_s)
                   + u" : "_s + dioptres(u"SPHAERE"_s) + u" dpt   "_s + t(u"INPUT_LBL026"_s) + u" : "_s
                   + dioptres(u"ZYLINDER"_s) + u" dpt   "_s + t(u"INPUT_LBL027"_s) + u" : "_s + value(side, u"ACHSE"_s)
                   + u" °  "_s + t(u"INPUT_LBL028"_s) + u" : "_s + dioptres(u"ADDITION"_s) + u" dpt  "_s);
        // An empty slot is skipped without ending the loop, so a gap between the five extras hides
        // nothing. For the right side and k = 2 the name comes from RZU2BEZ and the code in
        // brackets from RZU2.
        for (int k = 1; k <= 5; ++k) {
            const QString name = r.text(side + u"ZU%1BEZ"_s.arg(k)).trimmed();
            if (!name.isEmpty())
                out.append(u"  "_s + name + u" ("_s + r.text(side + u"ZU%1"_s.arg(k)).trimmed() + u')');
        }
        const QString colour = r.text(side + u"FARBCODE"_s).trimmed();
        if (!colour.isEmpty()) {
            const QString name = l.colourName ? l.colourName(colour) : QString();
            // A colour code for which no name is found gives no line, not even the bare code.
            if (!name.isEmpty())
                out.append(u"  "_s + name + u" ("_s + colour + u')');
        }
        for (int p = 1; p <= 2; ++p) {
            const QString prism = u"P%1_WERT"_s.arg(p);
            // Only the prism's value decides; an axis beside a value of 0 is not shown.
            if (number(side, prism) != 0.0)
                out.append(u"  "_s + t(u"INPUT_RB_01"_s) + u" %1: "_s.arg(p) + value(side, prism) + u" dpt / "_s
                           + value(side, u"P%1_ACHSE"_s.arg(p)) + u" °"_s);
        }
        const double edge = number(side, u"RANDDICKE"_s);
        if (edge != 0.0) {
            if (edge >= kPieceCountMarker)
                out.append(u"  "_s + t(u"MAIN_PIECES"_s) + u" : "_s + value(side, u"MITTENDIC"_s));
            else
                out.append(u"  "_s + t(u"INPUT_LBL009"_s) + u": "_s + value(side, u"RANDDICKE"_s) + u" mm"_s);
        }
        // Without the second test a piece count would appear again as a centre thickness in mm.
        if (number(side, u"MITTENDIC"_s) != 0.0 && edge < kPieceCountMarker)
            out.append(u"  "_s + t(u"INPUT_LBL010"_s) + u": "_s + value(side, u"MITTENDIC"_s) + u" mm"_s);
        // These columns carry the side at the end, PD_R and H_R, so the helpers that put it in
        // front cannot be used.
        const QString pd = u"PD_"_s + side;
        const QString height = u"H_"_s + side;
        if (r.number(pd) > 0.0)
            out.append(u"  "_s + t(u"INPUT_LBL049"_s) + u": "_s + r.numberText(pd) + u" mm"_s);
        if (r.number(height) > 0.0)
            out.append(u"  "_s + t(u"INPUT_LBL050"_s) + u": "_s + r.numberText(height) + u" mm"_s);
        for (const Fitting &f : kFittings) {
            const QString column = QString::fromUtf16(f.column);
            const double v = number(side, column);
            // For -5 the first form is true and the second false; a value of 0 fails both.
            if (f.notZero ? v != 0.0 : v > 0.0)
                out.append(u"  "_s + t(QString::fromUtf16(f.key)) + u' ' + value(side, column)
                           + QString::fromUtf16(f.unit));
        }
    }

    // Writes one line per item, such as 2 x Cloth (123) for pieces, description and commercial
    // code. A goods list that cannot be parsed adds nothing, so only the head line and the blank
    // line remain.
    void goods()
    {
        QDomDocument document;
        if (!ParseXmlSafely(r.text(u"GOODSPARTS"_s).toUtf8(), document, nullptr))
            return;
        const QDomElement list = FindNodeByName(document, u"GoodsList"_s);
        // Without a GoodsList element the list is a null element, its first child is null too, and
        // the loop does not run.
        for (QDomElement item = list.firstChildElement(); !item.isNull(); item = item.nextSiblingElement()) {
            out.append(GetNodeText(FindNodeByName(item, u"pieces"_s)) + u" x "_s
                       + GetNodeText(FindNodeByName(item, u"description"_s)) + u" ("_s
                       + GetNodeText(FindNodeByName(item, u"commercialcode"_s)) + u')');
        }
    }

    const StoredOrderRow &r;
    const Lookups &l;
    QStringList &out;
};

} // namespace

void AppendLines(const StoredOrderRow &row, const Lookups &lookups, QStringList &lines)
{
    Writer(row, lookups, lines).all();
}

// Sets up the display completely from the row and draws once at the end. Goods orders are treated
// as having no shape, whatever TRACERBIN holds.
void DrawShape(const StoredOrderRow &row, TraceDisplay &display, double zoom, int flipSides)
{
    const QString shape = row.text(u"ORDERTYP"_s).trimmed() == u"GOODS"_s ? QString() : row.text(u"TRACERBIN"_s);
    if (shape.isEmpty()) {
        // The display keeps its properties between calls, so the shape is cleared and drawn again;
        // otherwise the previous order's frame would stay visible.
        display.setProperty(u"TracerBinary"_s, QString());
        display.DrawShape();
        return;
    }
    const auto number = [&](const QString &column) { return StrToFloatSafe(row.text(column)); };
    // The offsets go back to 0 and the old shape is removed before the new values arrive, so
    // nothing of the previous order is mixed in.
    display.setProperty(u"GeoDec_X"_s, 0.0);
    display.setProperty(u"GeoDec_Y"_s, 0.0);
    display.setProperty(u"TracerBinary"_s, QString());
    display.setProperty(u"BoxingDBL"_s, number(u"BOX_STEG"_s));
    display.setProperty(u"TracerBinary"_s, shape);
    for (int n = 1; n <= 6; ++n) {
        for (const QString &side : {u"R"_s, u"L"_s}) {
            // For n = 1 and side R the columns are DP1_R_X, DP1_R_Y, DP1_R_DM, DP1_R_X1 and
            // DP1_R_Y1. All slots are set for both sides, which also overwrites holes left from an
            // earlier order.
            const QString prefix = u"DP%1_%2_"_s.arg(n).arg(side);
            display.SetDrillhole(side, n, number(prefix + u"X"_s), number(prefix + u"Y"_s), number(prefix + u"DM"_s),
                                 number(prefix + u"X1"_s), number(prefix + u"Y1"_s));
        }
    }
    display.setProperty(u"BoxingDBL"_s, number(u"BOX_STEG"_s));
    display.setProperty(u"R_PD"_s, number(u"PD_R"_s));
    display.setProperty(u"L_PD"_s, number(u"PD_L"_s));
    display.setProperty(u"R_H"_s, number(u"H_R"_s));
    display.setProperty(u"L_H"_s, number(u"H_L"_s));
    display.setProperty(u"R_orderdia"_s, row.numberText(u"RDURCHM"_s));
    display.setProperty(u"L_orderdia"_s, row.numberText(u"LDURCHM"_s));
    display.setProperty(u"Zoom"_s, zoom);
    // A side without a lens code is switched off, even when the stored shape contains it.
    display.setProperty(u"R_Show"_s, row.text(u"RGLASCODE"_s).trimmed().isEmpty() ? 0 : 1);
    display.setProperty(u"L_Show"_s, row.text(u"LGLASCODE"_s).trimmed().isEmpty() ? 0 : 1);
    display.setProperty(u"FlipSides"_s, flipSides);
    // Comes last, so that the drawing uses the properties set above.
    display.DrawShape();
}

// Opens and parses the whole file on each call. A file that cannot be opened or parsed and an
// unknown frame id all give an empty string, so the caller cannot tell these cases apart.
QString CompleteFrameName(const QString &structureFile, const QString &frameId)
{
    QFile file(structureFile);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QDomDocument document;
    if (!ParseXmlSafely(file.readAll(), document, nullptr))
        return {};
    const QDomElement item = FindNodeByAttribute(document, u"item"_s, u"frameid"_s, frameId);
    if (item.isNull())
        return {};
    return GetNodeText(FindNodeByName(item, u"framename"_s));
}

// The code is bound as a value and only the first matching row is used; an unknown code gives an
// empty string.
QString ColourName(DbConnection &lensCatalogue, const QString &code)
{
    QSqlQuery query = lensCatalogue.exec(u"select BEZEICHNUNG from OPTIONSCOLOR where CODEFARBE = ?"_s, {code});
    if (!query.next())
        return {};
    return FieldAsText(query, u"BEZEICHNUNG"_s).trimmed();
}

} // namespace OrderInfoView
