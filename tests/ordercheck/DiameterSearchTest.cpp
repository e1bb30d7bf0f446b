/*
 * Checks the search for lens diameters at two levels. The database tests put each case to
 * GetNextPossibleDiameter and GetAvailableDiameter over the same imported catalogue, so that their
 * different rules show side by side. The plain test puts single ranges built in memory to
 * RangePowerOf and RangeHolds, without a database. The database cases rest on the rows, and on the
 * row order, that lensCatalogueFiles and completeFrameFiles write in the fixture.
 */
#include "DiameterSearch.h"
#include "DeliveryRanges.h"
#include "EnginesParam.h"
#include "Helpers.h"
#include "OrderCheckFixture.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

class DiameterSearch : public ::testing::TestWithParam<DbEngine>
{
protected:
    // The catalogues outlive the single test and go after the suite's last one, since building one
    // means importing three archives.
    static void TearDownTestSuite() { releaseSharedCatalogues(); }
    // Declared before settings and so initialised first: the catalogue is fetched, or built on
    // first use, before CheckSettings sets the Init globals for the test.
    OrderCheckCatalogue &catalogue = sharedCatalogue(GetParam());
    CheckSettings settings;
};

// The next possible diameter and the available diameters on the same
// ranges: 000110 delivers 75, 65, 70, 60 and a second range of 70 (cylinder
// to 3.00), in this order.
TEST_P(DiameterSearch, NextPossibleAndAvailableDiametersSideBySide)
{
    // An expected list is this lead, then a blank and the diameter at its four-character width,
    // with commas between: " 75  , 70  " is two entries. When nothing fits, the lead stands alone.
    const QString lead = u"Mögliche Durchmesser:"_s;
    const struct
    {
        const char *what;
        bool frame;
        const char16_t *set, *code;
        // Compared strictly and with its fraction: 62.4 gives 65, but 65.0 goes on to 70.
        double needed; // the next possible diameter's minimum (mm)
        const char16_t *chosen; // the available diameters' chosen diameter
        const char16_t *sphere, *cylinder, *addition;
        const char16_t *next; // its result
        QString available; // theirs
    } cases[] = {
        { "strictly above, smallest; the others in delivery order, every range", false, u"", u"000110", 65.0, u"65",
            u"0", u"0", u"0", u"70", lead + u" 75  , 70  , 70  "_s },
        { "a fraction of a millimetre counts for the one, whole millimetres for the other", false, u"", u"000110", 62.4,
            u"62", u"0", u"0", u"0", u"65", lead + u" 75  , 65  , 70  , 70  "_s },
        { "above the largest", false, u"", u"000110", 75.0, u"75", u"0", u"0", u"0", u"", lead },
        { "the cylinder leaves out the second range of 70", false, u"", u"000110", 65.0, u"65", u"-1.00", u"3.50", u"0",
            u"70", lead + u" 75  , 70  "_s },
        { "the code of the next diameter is used whole", false, u"", u"000110XY", 60.0, u"60", u"0", u"0", u"0", u"",
            lead + u" 75  , 65  , 70  , 70  "_s },
        { "balancing lens", false, u"", u"000110", 50.0, u"50", u"93", u"0", u"0", u"", lead },
        { "plano lens", false, u"", u"000110", 50.0, u"50", u"90.00", u"", u"", u"", lead },
        { "a minus cylinder is transposed: -2.00 / -1.00 is -3.00 / 1.00", false, u"", u"000112", 60.0, u"60", u"-2.00",
            u"-1.00", u"0", u"", lead },
        { "+2.00 / -1.00 is +1.00 / 1.00", false, u"", u"000112", 60.0, u"60", u"+2,00", u"-1,00", u"", u"65",
            lead + u" 65  "_s },
        { "an addition against a range without one", false, u"", u"000110", 50.0, u"50", u"0", u"0", u"2.00", u"",
            lead },
        { "powers rounded to whole hundredths first", false, u"", u"000112", 60.0, u"60", u"1.004", u"0.999", u"0.001",
            u"65", lead + u" 65  "_s },
        { "a lower end moved down by its shift of the cylinder", false, u"", u"000101", 64.0, u"64", u"-6.50", u"0.50",
            u"0", u"65", lead + u" 65  "_s },
        { "an unknown product", false, u"", u"000999", 50.0, u"50", u"0", u"0", u"0", u"", lead },
        { "only the data set's ranges", true, u"CF1", u"000201", 60.0, u"60", u"0", u"0", u"0", u"70",
            lead + u" 70  "_s },
        { "the other data set", true, u"CF2", u"000201", 60.0, u"60", u"0", u"0", u"0", u"85", lead + u" 85  "_s },
        { "without a data set every set's ranges", true, u"", u"000201", 60.0, u"60", u"0", u"0", u"0", u"70",
            lead + u" 70  , 85  "_s },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        DbConnection &db = c.frame ? *catalogue.frame : *catalogue.lens;
        const QString sphere = QString::fromUtf16(c.sphere);
        const QString cylinder = QString::fromUtf16(c.cylinder);
        const QString addition = QString::fromUtf16(c.addition);
        // The set comes before the code here and after it in the next call; both are QStrings, so
        // a swap would still compile. This call takes the powers as numbers, the next one as the
        // entered text, so "+2,00" tests the decimal comma on both ways.
        EXPECT_EQ(GetNextPossibleDiameter(db, QString::fromUtf16(c.set), QString::fromUtf16(c.code), c.needed,
                      StrToFloatSafe(sphere), StrToFloatSafe(cylinder), StrToFloatSafe(addition)),
            QString::fromUtf16(c.next));
        EXPECT_EQ(GetAvailableDiameter(db, QString::fromUtf16(c.code), sphere, cylinder, addition,
                      QString::fromUtf16(c.chosen), QString::fromUtf16(c.set)),
            c.available);
    }
}

ZK_ON_BOTH_ENGINES(DiameterSearch);

// The range's ends, shifts and cylinder limit are hundredths, the case's powers are not. A shift
// of 100 moves its end by the whole cylinder: the upper end 4.00 with cylinder 1.00 becomes 3.00,
// which leaves 3.50 out, while cylinder 0.50 gives 3.50, which still fits.
TEST(DeliveryRangeTest, PowersAgainstOneRange)
{
    // sphere ends -6.00 .. +4.00, each moved down by its shift of the cylinder
    const auto range = [](int from, int to, int shiftFrom, int shiftTo) {
        DeliveryRange r;
        r.sphereFrom = from;
        r.sphereTo = to;
        r.shiftFrom = shiftFrom;
        r.shiftTo = shiftTo;
        // The cylinder limit is 4.00 in every case; the fields not set here keep the values
        // DeliveryRange starts with.
        r.cylinderTo = 400;
        return r;
    };
    const struct
    {
        const char *what;
        DeliveryRange range;
        double sphere, cylinder, addition;
        // Empty braces mean the default rules. The tolerance is in hundredths as well: with 12.5
        // an upper end of -1.00 reaches -0.875, so -0.88 fits.
        RangeTest test;
        bool holds;
    } cases[] = {
        { "both shifts 100: +3.50 / 1.00 is above 3.00", range(-600, 400, 100, 100), 3.50, 1.00, 0, {}, false },
        { "+3.50 / 0.50 on the upper end", range(-600, 400, 100, 100), 3.50, 0.50, 0, {}, true },
        { "the lower end moves down too", range(-600, 400, 100, 100), -7.00, 1.00, 0, {}, true },
        { "ends written from the top keep their shifts", range(400, -600, 100, 0), 3.50, 0.50, 0, {}, true },
        { "... and the lower end does not move", range(400, -600, 100, 0), -6.25, 0.50, 0, {}, false },
        { "the cylinder range is inclusive", range(-600, 400, 0, 0), 0, 4.00, 0, {}, true },
        { "and ends there", range(-600, 400, 0, 0), 0, 4.25, 0, {}, false },
        { "an addition needs a range with one", range(-600, 400, 0, 0), 0, 0, 2.00, {}, false },
        { "a minus cylinder in plus form", range(-600, -100, 0, 0), -2.00, -1.00, 0, {}, true },
        { "noise below a hundredth", range(-600, 400, 0, 0), 4.0000001, 0, 0, {}, true },
        { "half a hundredth rounds up", range(-600, 400, 0, 0), 4.005, 0, 0, {}, false },
        { "the tolerance on a negative upper end", range(-600, -100, 0, 0), -0.88, 0, 0,
            { .negativeUpperTolerance = 12.5 }, true },
        { "only there", range(-600, -100, 0, 0), -0.88, 0, 0, {}, false },
        { "not on a positive upper end", range(-600, 100, 0, 0), 1.10, 0, 0, { .negativeUpperTolerance = 12.5 },
            false },
        { "the balancing mark fits nothing", range(-10000, 10000, 0, 0), 93, 0, 0, {}, false },
        { "or everything", range(0, 0, 0, 0), 93, 1.00, 0, { .marksFitEveryRange = true }, true },
        { "the plano mark after the transposition", range(0, 0, 0, 0), 91.00, -1.00, 0, { .marksFitEveryRange = true },
            true },
        { "a plano mark with a minus cylinder is no mark any more", range(-10000, 10000, 0, 0), 90.00, -1.00, 0, {},
            true },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // Marks are looked for after the change to plus form: 91.00 / -1.00 becomes 90.00 / 1.00
        // and counts as the plano mark, while 90.00 / -1.00 becomes 89.00 / 1.00, an ordinary
        // power.
        EXPECT_EQ(RangeHolds(c.range, RangePowerOf(c.sphere, c.cylinder, c.addition), c.test), c.holds);
    }
}
