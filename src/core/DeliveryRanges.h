#pragma once

#include <QList>
#include <QString>

#include <functional>

class DbConnection;

// The delivery ranges of the lens catalogue (LENSRANGE) and the one test of
// a prescription against them, shared by every search for a diameter and
// by the order check. What the searches do differently (which code, which
// order of rows, how marks and diameters are compared, which rows they
// take) stays with them; the reading and the test are here.

// One distinct delivery range of a lens. Dioptre limits are whole
// hundredths, the cylinder shifts percent; NULL columns read as 0.
struct DeliveryRange
{
    QString storedDiameter; // DURCHMESSER as stored
    QString diameter; // the same as the padded field reader gives it ("65  ")
    int sphereFrom = 0; // STHS_VON and STHS_BIS; either may be the larger
    int sphereTo = 0;
    int shiftFrom = 0; // ZYLWIRK_VON, ZYLWIRK_BIS: percent of the cylinder by
    int shiftTo = 0; //   which the sphere end of the same name moves down
    int cylinderFrom = 0; // ZYL_VON, ZYL_BIS (plus cylinder)
    int cylinderTo = 0;
    int additionFrom = 0; // ADD_VON, ADD_BIS
    int additionTo = 0;
    int sphereStep = 0; // SPH_STUFE, ZYL_STUFE
    int cylinderStep = 0;

    bool operator==(const DeliveryRange &other) const;
};

// A prescription as the test compares it: whole hundredths of a dioptre in
// plus-cylinder form.
struct RangePower
{
    qint64 sphere = 0;
    qint64 cylinder = 0;
    qint64 addition = 0;
};

// Sphere, cylinder (either sign) and addition in dioptres, each rounded to
// whole hundredths (the limits are whole hundredths, so 1.999999 compares
// as 2.00); a minus cylinder is then transposed: sphere plus cylinder, and
// the cylinder's amount.
RangePower RangePowerOf(double sphere, double cylinder, double addition);

// A sphere of 90.00 or 93.00 after the transposition: the order entry's
// marks of a plano and of a balancing lens, which carry no real power.
bool IsPlanoOrBalancingMark(const RangePower &power);

struct RangeTest
{
    // Whether a plano or balancing mark fits every range or none.
    bool marksFitEveryRange = false;
    // Hundredths added to an upper sphere limit that the cylinder made
    // negative (the order check's tolerance of 0.125 dioptres); 0 elsewhere.
    double negativeUpperTolerance = 0;
};

// Whether the range holds the power: the sphere between the ends of the
// sphere range, each moved down by its percentage of the cylinder; the
// cylinder and the addition within their ranges; all bounds inclusive.
bool RangeHolds(const DeliveryRange &range, const RangePower &power, const RangeTest &test);

// The distinct ranges of the lens code (compared exactly, on both engines),
// of the data set when the id is not empty, in the catalogue's delivery
// order: a range that appears several times stands where it first appears.
// Throws DbError.
QList<DeliveryRange> ReadDeliveryRanges(DbConnection &catalogue, const QString &lensCode, const QString &sf6Id);

// The ranges in the text order of their stored diameter; ranges of the same
// diameter keep their order.
QList<DeliveryRange> SortedByDiameter(QList<DeliveryRange> ranges);

// Those of the ranges, in their order, that hold the power and that the
// filter (when given) accepts.
QList<DeliveryRange> FittingRanges(const QList<DeliveryRange> &ranges, const RangePower &power, const RangeTest &test,
    const std::function<bool(const DeliveryRange &)> &accept = {});
