/*
 * Matches a prescription against the catalogue's ranges and prepares the matching products as
 * text. FindRanges comes first: the keys of its Range list carry code and diameter, and
 * ProductLines and RangeLines select from that list by key prefix instead of asking LENSRANGE
 * again. CodeOfLine takes the code back out of a product line, in the form RangeLines,
 * PropertiesOf and PricesOf accept. Nothing is kept between calls, so the caller holds the range
 * list and passes it on.
 */
#include "LensAdvisor.h"

#include "DbConnection.h"
#include "FieldReaders.h"
#include "Helpers.h"
#include "ShapeGeometry.h"

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace LensAdvisor {

namespace {

QString fixed(double value, int width, int decimals)
{
    return CommaToPoint(FloatToStrFixed(value, width, decimals));
}

} // namespace

QString FormatPower(const QString &text)
{
    return fixed(StrToFloatSafe(text), 5, 2);
}

SearchValues SearchValuesOf(const Eye &eye, int axis)
{
    double sphere = StrToFloatSafe(eye.sphere);
    double cylinder = StrToFloatSafe(eye.cylinder);
    // Changes sphere and cylinder in place, so the values below have to be computed after it. The
    // axis is this function's own copy, and the caller's stays as it was.
    TransposeToPlusCyl(sphere, cylinder, axis);
    SearchValues values;
    values.cylinder = cylinder * 100;
    values.addition = StrToFloatSafe(eye.addition) * 100;
    // With a cylinder of 0.50 after the transposition, a sphere of -2.00 is searched as -200 and a
    // sphere of 1.00 as 150. A sphere of exactly 0 takes the sum.
    values.sphere = sphere < 0 ? sphere * 100 : (sphere + cylinder) * 100;
    return values;
}

QList<Range> FindRanges(DbConnection &catalogue, const Eye &right, const Eye &left, const QString &minimumDiameter)
{
    QStringList conditions;
    QVariantList values;
    const std::pair<const Eye *, int> eyes[] = {{&right, 11}, {&left, 79}};
    for (const auto &[eye, axis] : eyes) {
        if (!eye->on)
            continue;
        const SearchValues v = SearchValuesOf(*eye, axis);
        // Each value is bound twice, once against the lower and once against the upper limit, and
        // both limits are inclusive. The placeholders are filled by position, so conditions and
        // values must grow in the same order. All conditions are joined by AND: with both eyes
        // ticked, one row has to cover both.
        conditions << u"STHS_VON <= ? AND STHS_BIS >= ? AND ZYL_VON <= ? AND ZYL_BIS >= ? AND ADD_VON <= ? AND ADD_BIS >= ?"_s;
        values << v.sphere << v.sphere << v.cylinder << v.cylinder << v.addition << v.addition;
    }
    if (!minimumDiameter.isEmpty()) {
        conditions << u"DURCHMESSER >= ?"_s;
        values << minimumDiameter;
    }
    // With no eye ticked and no minimum diameter there is no WHERE, and the whole of LENSRANGE is
    // returned.
    const QString where = conditions.isEmpty() ? QString() : u" WHERE "_s + conditions.join(u" AND "_s);
    QSqlQuery query = catalogue.exec(u"SELECT * FROM LENSRANGE"_s + where + u" ORDER BY CODEGRUNDGLAS, DURCHMESSER"_s,
                                     values);
    QList<Range> ranges;
    while (query.next()) {
        Range r;
        // The code is padded to six characters so that the diameter starts at position 6, where
        // code(), diameter() and RangeLines split the key. Code "A12" and diameter "70" give "A12
        // 70".
        r.key = PadRight(FieldAsText(query, u"CODEGRUNDGLAS"_s).left(6), 6)
                + FieldAsText(query, u"DURCHMESSER"_s).left(4);
        r.sphFrom = FieldAsInt(query, u"STHS_VON"_s) / 100.0;
        r.sphTo = FieldAsInt(query, u"STHS_BIS"_s) / 100.0;
        r.cylFrom = FieldAsInt(query, u"ZYL_VON"_s) / 100.0;
        r.cylTo = FieldAsInt(query, u"ZYL_BIS"_s) / 100.0;
        r.addFrom = FieldAsInt(query, u"ADD_VON"_s) / 100.0;
        r.addTo = FieldAsInt(query, u"ADD_BIS"_s) / 100.0;
        ranges.append(r);
    }
    return ranges;
}

QStringList ProductLines(DbConnection &catalogue, const QList<Range> &ranges, const Filters &filters)
{
    QStringList lines;
    QSqlQuery query = catalogue.exec(u"SELECT * FROM LENSTYPE ORDER BY BEZEICHNUNG ASC"_s);
    // BRECHUNGSINDEX is compared without a point, so the offered "1.6000" is turned back into
    // "16000", undoing what Indices put in.
    const QString index = QString(filters.index).remove(u'.');
    while (query.next()) {
        const QString code = FieldAsText(query, u"CODEGRUNDGLAS"_s);
        // The empty code is refused first, because each key starts with the empty text and such a
        // product would pass with whatever range was found.
        const bool covered = std::any_of(ranges.cbegin(), ranges.cend(),
                                         [&](const Range &r) { return !code.isEmpty() && r.key.startsWith(code); });
        if (!covered)
            continue;
        if (filters.material != 0 && FieldAsInt(query, u"MATERIAL"_s) != filters.material)
            continue;
        // Kind 0 is a real value to filter by, so "no filter" is a negative number here, while for
        // the material it is 0.
        if (filters.kind >= 0 && FieldAsInt(query, u"EINMEHRSTAERKEN"_s) != filters.kind)
            continue;
        if (!filters.index.isEmpty() && FieldAsText(query, u"BRECHUNGSINDEX"_s).trimmed() != index)
            continue;
        const QString line = FieldAsPaddedText(query, u"BEZEICHNUNG"_s) + u" ("_s + code + u')';
        if (!lines.contains(line))
            lines.append(line);
    }
    return lines;
}

QString CodeOfLine(const QString &line)
{
    const qsizetype close = line.lastIndexOf(u')');
    // In "Nova (A12345)" the ")" is at position 12, so the six characters from position 6 are
    // taken. The test also covers a line without ")", where the position is -1. The code must fill
    // all six places between the parentheses.
    return close < 6 ? QString() : line.mid(close - 6, 6);
}

QStringList RangeLines(const QList<Range> &ranges, const QString &code, const Translate &tr)
{
    auto sph = [](double v) { return PadToWidth(fixed(v, 5, 2), 8, true); };
    auto other = [](double v) { return PadToWidth(fixed(v, 4, 2), 6, true); };
    const QString from = tr(u"ADVISOR_MSG01"_s), to = tr(u"ADVISOR_MSG02"_s);
    QStringList lines;
    for (const Range &r : ranges) {
        if (code.isEmpty() || !r.key.startsWith(code))
            continue;
        lines.append(r.key.mid(6, 4) + u"  "_s + tr(u"ADVISOR_MSG03"_s) + u' ' + from + u' ' + sph(r.sphFrom) + u' '
                     + to + sph(r.sphTo) + u"  "_s + tr(u"ADVISOR_MSG04"_s) + u' ' + from + other(r.cylFrom) + u' '
                     + to + other(r.cylTo) + u"  "_s + tr(u"ADVISOR_MSG05"_s) + u' ' + from + other(r.addFrom)
                     + u' ' + to + other(r.addTo));
    }
    return lines;
}

QStringList Indices(DbConnection &catalogue, int material)
{
    QSqlQuery query =
        catalogue.exec(u"SELECT DISTINCT BRECHUNGSINDEX FROM LENSTYPE WHERE MATERIAL = ? ORDER BY BRECHUNGSINDEX"_s,
                       {material});
    QStringList indices;
    while (query.next()) {
        const QString text = FieldAsText(query, u"BRECHUNGSINDEX"_s).trimmed();
        // Puts the point after the first digit, "16000" becoming "1.6000"; this is the form
        // Filters::index expects.
        if (!text.isEmpty())
            indices.append(text.left(1) + u'.' + text.mid(1, 5));
    }
    return indices;
}

Properties PropertiesOf(DbConnection &catalogue, const QString &code, const Translate &tr)
{
    Properties p;
    QSqlQuery query = catalogue.exec(u"SELECT * FROM LENSTYPE WHERE CODEGRUNDGLAS = ?"_s, {code});
    if (!query.next())
        return p;
    // The position of a key in the list is the code it stands for, counted from 0, so the order of
    // the keys matters. The field's text must match as well as its number; an empty field is
    // therefore not taken for code 0.
    auto pick = [&](const QString &column, std::initializer_list<const char16_t *> keys) {
        const int value = FieldAsInt(query, column);
        const QString text = FieldAsText(query, column).trimmed();
        int i = 0;
        for (const char16_t *key : keys) {
            if (text == QString::number(i) && value == i)
                return tr(QString::fromUtf16(key));
            ++i;
        }
        return QString();
    };
    p.glastyp = pick(u"EINMEHRSTAERKEN"_s, {u"ADVISOR_CB0201", u"ADVISOR_CB0202", u"ADVISOR_CB0203", u"ADVISOR_CB0204"});
    const int material = FieldAsInt(query, u"MATERIAL"_s);
    p.material = material == 1   ? tr(u"ADVISOR_CB0101"_s)
                 : material == 2 ? tr(u"ADVISOR_CB0102"_s)
                                 : QString();
    p.brechungsindex = fixed(FieldAsInt(query, u"BRECHUNGSINDEX"_s) / 10000.0, 5, 3);
    p.spezGewicht = FieldAsText(query, u"DICHTE"_s);
    p.oberflaeche = pick(u"ASPHAERISCH"_s, {u"ADVISOR_MSG06", u"ADVISOR_MSG07"});
    p.farbe = pick(u"ENTHALTEN_FARBE"_s, {u"ADVISOR_MSG08", u"ADVISOR_MSG09", u"ADVISOR_MSG10"});
    // Has to follow the colour lookup, since a set PHOTOTROP replaces whatever ENTHALTEN_FARBE
    // gave.
    if (FieldAsInt(query, u"PHOTOTROP"_s) == 1)
        p.farbe = tr(u"ADVISOR_MSG11"_s);
    return p;
}

Prices PricesOf(DbConnection &catalogue, const QString &code, const QString &diameter, const Eye &eye)
{
    const double sphere = std::fabs(StrToFloatSafe(eye.sphere));
    const double cylinder = std::fabs(StrToFloatSafe(eye.cylinder));
    // The price groups are upper limits for the power without its sign. The ordering puts the
    // smallest sufficient sphere group first, then the smallest cylinder group within it, and only
    // that row is read: with sphere groups 2, 4 and 6, a sphere of -3.25 is priced in group 4.
    QSqlQuery query = catalogue.exec(u"SELECT PREIS1, PREIS2 FROM LENSPRICE WHERE CODEGRUNDGLAS = ? AND DURCHMESSER = ? "
                                     u"AND SPH_GRUPPE >= ? AND ZYL_GRUPPE >= ? ORDER BY SPH_GRUPPE, ZYL_GRUPPE"_s,
                                     {code, diameter, sphere, cylinder});
    double ek = 0, vk = 0;
    if (query.next()) {
        ek = FieldAsInt(query, u"PREIS1"_s) / 100.0;
        vk = FieldAsInt(query, u"PREIS2"_s) / 100.0;
    }
    return {fixed(ek, 8, 2), fixed(vk, 8, 2)};
}

} // namespace LensAdvisor
