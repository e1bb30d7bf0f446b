#include "CheckOrder.h"
#include "DbError.h"
#include "EnginesParam.h"
#include "Init.h"
#include "OrderCheckFixture.h"
#include "TanTables.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

struct Case
{
    const char *what;
    OrderLineInput line;
    QString messages;
    QString picked = QString();
};

// Message lists show their separators.
std::string visible(QString text)
{
    return text.replace(u"\r\n"_s, u"<CRLF>"_s).replace(u'\r', u"<CR>"_s).toStdString();
}

void expectCases(OrderCheckCatalogue &catalogue, const std::vector<Case> &cases)
{
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const OrderCheckResult result = CheckOrder(c.line, catalogue.catalogues());
        EXPECT_EQ(visible(result.messages), visible(c.messages));
        EXPECT_EQ(result.pickedDiameter, c.picked);
        EXPECT_TRUE(result.proposalCode.isEmpty());
        EXPECT_FALSE(result.proposalFlag);
    }
}

} // namespace

class CheckOrderTest : public ::testing::TestWithParam<DbEngine>
{
protected:
    static void TearDownTestSuite() { releaseSharedCatalogues(); }
    OrderCheckCatalogue &catalogue = sharedCatalogue(GetParam());
    CheckSettings settings;
};

TEST_P(CheckOrderTest, LensCodeDiameterAndDeliveryRange)
{
    const QString outside = u"Die Glasstärken liegen außerhalb des Lieferbereichs:\r\n"_s;
    expectCases(catalogue, {
        {"every range step passes", {.lensCode = u"000101"_s, .diameter = u"70"_s, .sphere = u"-2.00"_s,
                                     .cylinder = u"-1.00"_s, .options = {u"HC0001"_s}}, QString()},
        {"unknown code: the code and then, after a CR, the diameter",
         {.lensCode = u"000999"_s, .diameter = u"65"_s},
         u"Glascode ist im Katalog nicht vorhanden.\rDurchmesser ist für dieses Glas nicht lieferbar."_s},
        {"a code in another letter case is another code", {.lensCode = u"00010a"_s, .diameter = u"65"_s},
         u"Glascode ist im Katalog nicht vorhanden.\rDurchmesser ist für dieses Glas nicht lieferbar."_s},
        {"a diameter with a trailing blank is another diameter", {.lensCode = u"000101"_s, .diameter = u"65 "_s},
         u"Durchmesser ist für dieses Glas nicht lieferbar."_s},
        {"only the first six characters name the lens", {.lensCode = u"000101XYZ"_s, .diameter = u"70"_s},
         QString()},
        {"no lens and no diameter: the step grid still checks", {.sphere = u"1.1"_s},
         u"Die Sphäre liegt nicht im Stufenraster des Glases."_s},
        {"the one range of the diameter does not hold the sphere",
         {.lensCode = u"000101"_s, .diameter = u"60"_s, .sphere = u"+7.00"_s},
         outside + u"   Sphäre : -8 bis 6   Zylinder 0 bis 2   Addition 0 bis 0"_s},
        {"two ranges, none holds: both lines, then the diameters that fit in delivery order",
         {.lensCode = u"000101"_s, .diameter = u"65"_s, .sphere = u"+4.00"_s, .cylinder = u"+1.00"_s},
         outside + u"   Sphäre : -6 bis 4   Zylinder 0 bis 4   Addition 0 bis 0 oder \r\n"
                   u"   Sphäre : -6 bis 4   Zylinder 0 bis 4   Addition 0 bis 0\rMögliche Durchmesser: 70  , 60  "_s},
        {"one of the two ranges holds (the upper end moved by the whole cylinder, inclusive)",
         {.lensCode = u"000101"_s, .diameter = u"65"_s, .sphere = u"+3.50"_s, .cylinder = u"+0.50"_s}, QString()},
        {"a minus cylinder is checked in plus form (+1.00 / 1.00)",
         {.lensCode = u"000112"_s, .diameter = u"65"_s, .sphere = u"+2.00"_s, .cylinder = u"-1.00"_s}, QString()},
        {"the same in plus form", {.lensCode = u"000112"_s, .diameter = u"65"_s, .sphere = u"+1.00"_s,
                                   .cylinder = u"1.00"_s}, QString()},
        {"balancing lens: every range of the diameter fits",
         {.lensCode = u"000101"_s, .diameter = u"55"_s, .sphere = u"93"_s, .cylinder = u"2.00"_s}, QString()},
        {"plano lens: every range of the diameter fits",
         {.lensCode = u"000103"_s, .diameter = u"65"_s, .sphere = u"90,00"_s}, QString()},
        {"balancing lens on a diameter without ranges", {.lensCode = u"000101"_s, .diameter = u"50"_s,
                                                         .sphere = u"93"_s},
         u"Durchmesser ist für dieses Glas nicht lieferbar."_s},
        {"a negative upper end takes 0.125 more in this test",
         {.lensCode = u"000103"_s, .diameter = u"60"_s, .sphere = u"-0.88"_s}, QString()},
        {"but not more; the fitting diameters have no tolerance",
         {.lensCode = u"000103"_s, .diameter = u"60"_s, .sphere = u"-0.87"_s},
         outside + u"   Sphäre : -8 bis -1   Zylinder 0 bis 2   Addition 0 bis 0"_s},
        {"the tolerant sphere is not offered elsewhere",
         {.lensCode = u"000103"_s, .diameter = u"65"_s, .sphere = u"-0.88"_s},
         outside + u"   Sphäre : -8 bis -2   Zylinder 0 bis 2   Addition 0 bis 0"_s},
        {"the limits show the locale's decimal separator",
         {.lensCode = u"000102"_s, .diameter = u"70"_s, .addition = u"4.00"_s},
         outside + u"   Sphäre : -4 bis 4   Zylinder 0 bis 2   Addition 0,75 bis 3,5"_s},
    });
}

ZK_ON_BOTH_ENGINES(CheckOrderTest);
