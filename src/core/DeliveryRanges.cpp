/*
 * Reads the delivery ranges of a lens code from the catalogue and picks those that hold a given
 * power. Powers are compared in hundredths with a cylinder of zero or more, so they have to pass
 * through RangePowerOf() before RangeHolds() or FittingRanges() sees them. Reading, sorting and
 * filtering are separate steps on plain lists, and the filter keeps the order it is given.
 */
#include "DeliveryRanges.h"

#include "CatalogueSql.h"
#include "DbConnection.h"
#include "FieldReaders.h"

#include <QSet>
#include <QSqlQuery>

#include <algorithm>
#include <tuple>

using namespace Qt::StringLiterals;

namespace {

// Ties references, so the range must outlive the result. The padded diameter is left out because
// it is read from the same column as storedDiameter.
auto fields(const DeliveryRange &r)
{
    return std::tie(r.storedDiameter, r.sphereFrom, r.sphereTo, r.shiftFrom, r.shiftTo, r.cylinderFrom, r.cylinderTo,
        r.additionFrom, r.additionTo, r.sphereStep, r.cylinderStep);
}

} // namespace

bool DeliveryRange::operator==(const DeliveryRange &other) const
{
    return fields(*this) == fields(other);
}

// Rounds instead of cutting off, since 0.29 * 100 is slightly below 29 in a double. A minus
// cylinder is turned into the equal plus form: sphere 2.00 with cylinder -0.75 becomes 200 and
// -75, then 125 and 75.
RangePower RangePowerOf(double sphere, double cylinder, double addition)
{
    RangePower power { qRound64(sphere * 100), qRound64(cylinder * 100), qRound64(addition * 100) };
    if (power.cylinder < 0) {
        power.sphere += power.cylinder;
        power.cylinder = -power.cylinder;
    }
    return power;
}

bool IsPlanoOrBalancingMark(const RangePower &power)
{
    return power.sphere == 9300 || power.sphere == 9000;
}

bool RangeHolds(const DeliveryRange &range, const RangePower &power, const RangeTest &test)
{
    // Decided before any limit is looked at, so for a mark the cylinder and addition do not count.
    if (IsPlanoOrBalancingMark(power))
        return test.marksFitEveryRange;
    int low = range.sphereFrom;
    int high = range.sphereTo;
    int lowShift = range.shiftFrom;
    int highShift = range.shiftTo;
    if (high < low) {
        // each percentage stays with its end
        std::swap(low, high);
        std::swap(lowShift, highShift);
    }
    const double c = double(power.cylinder);
    // The shift is the percentage of the cylinder by which a sphere limit drops. With an upper end
    // of 600, a shift of 50 and a cylinder of 200 the limit is 500.
    double upper = high - highShift / 100.0 * c;
    // Tests the limit after the shift, so an upper end of 100 with a shift of 100 and a cylinder
    // of 200 becomes -100 and gets the tolerance.
    if (upper < 0)
        upper += test.negativeUpperTolerance;
    const double lower = low - lowShift / 100.0 * c;
    const double s = double(power.sphere);
    // Both ends of each interval belong to it. Only the sphere ends were put in order above; a
    // cylinder or addition interval stored with its larger end first holds nothing.
    return lower <= s && s <= upper && range.cylinderFrom <= power.cylinder && power.cylinder <= range.cylinderTo
        && range.additionFrom <= power.addition && power.addition <= range.additionTo;
}

QList<DeliveryRange> ReadDeliveryRanges(DbConnection &catalogue, const QString &lensCode, const QString &sf6Id)
{
    QString sql = u"SELECT DURCHMESSER, STHS_VON, STHS_BIS, ZYLWIRK_VON, ZYLWIRK_BIS, ZYL_VON, ZYL_BIS, ADD_VON, "
                  u"ADD_BIS, SPH_STUFE, ZYL_STUFE FROM LENSRANGE WHERE "_s
        + SameText(catalogue, u"CODEGRUNDGLAS"_s);
    // The values are bound by position, so they have to be added in the order of their conditions.
    // An empty sf6Id leaves its condition out and reads the ranges of every SF6ID.
    QVariantList values { lensCode };
    if (!sf6Id.isEmpty()) {
        sql += u" AND "_s + SameText(catalogue, u"SF6ID"_s);
        values.append(sf6Id);
    }
    QList<DeliveryRange> ranges;
    const auto same = [](const DeliveryRange &a, const DeliveryRange &b) {
        return a.sphereFrom == b.sphereFrom && a.sphereTo == b.sphereTo && a.shiftFrom == b.shiftFrom
            && a.shiftTo == b.shiftTo && a.cylinderFrom == b.cylinderFrom && a.cylinderTo == b.cylinderTo
            && a.additionFrom == b.additionFrom && a.additionTo == b.additionTo && a.sphereStep == b.sphereStep
            && a.cylinderStep == b.cylinderStep && a.storedDiameter == b.storedDiameter;
    };
    // read at every check of an order line: the statement is kept; the
    // columns by their place in it
    catalogue.execKept(sql + DeliveryOrder(catalogue, u"LENSRANGE"_s), values, [&](QSqlQuery &query) {
        // The numbers 0 to 10 follow the SELECT list above; a column inserted there moves all
        // those after it.
        while (query.next()) {
            DeliveryRange range;
            range.storedDiameter = FieldAsTextAt(query, 0);
            range.diameter = FieldAsPaddedTextAt(query, 0);
            range.sphereFrom = FieldAsIntAt(query, 1);
            range.sphereTo = FieldAsIntAt(query, 2);
            range.shiftFrom = FieldAsIntAt(query, 3);
            range.shiftTo = FieldAsIntAt(query, 4);
            range.cylinderFrom = FieldAsIntAt(query, 5);
            range.cylinderTo = FieldAsIntAt(query, 6);
            range.additionFrom = FieldAsIntAt(query, 7);
            range.additionTo = FieldAsIntAt(query, 8);
            range.sphereStep = FieldAsIntAt(query, 9);
            range.cylinderStep = FieldAsIntAt(query, 10);
            // a range delivered twice counts once
            if (std::none_of(ranges.cbegin(), ranges.cend(), [&](const DeliveryRange &r) { return same(r, range); }))
                ranges.append(range);
        }
    });
    return ranges;
}

// Compares as text, so "100" comes before "65". The stable sort leaves ranges of equal diameter in
// the order they had, and the caller's list is untouched because the parameter is a copy.
QList<DeliveryRange> SortedByDiameter(QList<DeliveryRange> ranges)
{
    std::stable_sort(ranges.begin(), ranges.end(), [](const DeliveryRange &a, const DeliveryRange &b) {
        return QString::compare(a.storedDiameter, b.storedDiameter, Qt::CaseSensitive) < 0;
    });
    return ranges;
}

QList<DeliveryRange> FittingRanges(const QList<DeliveryRange> &ranges, const RangePower &power, const RangeTest &test,
    const std::function<bool(const DeliveryRange &)> &accept)
{
    QList<DeliveryRange> fitting;
    for (const DeliveryRange &range : ranges) {
        // accept may be empty, which means no further condition; otherwise it is asked only about
        // ranges that already hold the power.
        if (RangeHolds(range, power, test) && (!accept || accept(range)))
            fitting.append(range);
    }
    return fitting;
}
