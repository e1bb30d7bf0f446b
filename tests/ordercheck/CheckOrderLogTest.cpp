/*
 * Runs CheckOrder on lines of a shared catalogue and compares what it logs, step by step, with an
 * expected list. CheckSettings holds the supplier's switch and hands over the log through takeLog,
 * so it is built before CheckOrder is called. The first test fixes the order of the steps, the
 * second the two ways to silence the log, the third the switch that stops the check after its
 * first log line.
 */
#include "CheckOrder.h"
#include "EnginesParam.h"
#include "Init.h"
#include "OrderCheckFixture.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Puts the log's prefix before each message, so the list below can hold the bare step texts. Its
// last text ends in a blank after "Result :" because a check without findings logs an empty result
// there.
QStringList tagged(const QStringList &messages)
{
    QStringList lines;
    for (const QString &message : messages)
        lines.append(u"[CheckOrder] "_s + message);
    return lines;
}

// The steps of a line with one option and no colour, in their order.
const QStringList kFullCheck = tagged({
    u"Order validation (using SF6 Data and more) : Standard SF6 database"_s,
    u"Preparations..."_s,
    u"Step 1 : Lenscode validation via LENSTYPE (000101)"_s,
    u"Step 2 : Diameter and Ranges via LENSRANGE"_s,
    u"Step 3 : COMBINATION Validations..."_s,
    u"Step 3.1 : The \"ordered-options\" Loop..."_s,
    u"Step 3.1.1 : Option is generally allowed ?"_s,
    u"Step 3.1.2 : ordered Option is included into mandatory combination of two options ? (Direction 1)"_s,
    u"Step 3.1.3 : ordered Option is included into mandatory combination of two options ? (Direction 2)"_s,
    u"Step 3.1.4 : ordered Option is included into mandatory combination with color ?"_s,
    u"Step 3.1.5 : ordered Option has an exclusion with other option ?"_s,
    u"Step 3.3 : Options \"Shoot-Out\" : Check if all mandatory options have been selected."_s,
    u"Step 4 : Check Colors via OPTIONSCOLOR..."_s,
    u"Step 6 : Check for Color Text without Color Code..."_s,
    u"Step 7 : Check Individual data via ORDEROPTIONS..."_s,
    u"Step 8 : Check TAN..."_s,
    u"Step 9 : Validate Basecurve (general usage) via COMBINATION..."_s,
    u"Step 9.1 : Validate Basecurve value (Usage for Sport Lenses)..."_s,
    u"Step 9.2 : Validate Thickness Optimization (Usage for Sport Lenses)..."_s,
    u"Step 10 : PD and Height for Complete Frame (Usage)..."_s,
    u"Step 11 : PD and Height for Mounting (Usage)..."_s,
    u"FINAL : DONE with Result : "_s,
});

} // namespace

// GoogleTest builds a new fixture object for each test, so a change to the order line stays within
// one test. The catalogue is only referenced and outlives the test; rows changed by one test would
// be seen by the next.
class CheckOrderLog : public ::testing::TestWithParam<DbEngine>
{
protected:
    static void TearDownTestSuite() { releaseSharedCatalogues(); }
    OrderCheckCatalogue &catalogue = sharedCatalogue(GetParam());
    OrderLineInput line { .lensCode = u"000101"_s, .diameter = u"70"_s, .options = { u"HC0001"_s } };
};

TEST_P(CheckOrderLog, EveryStepInItsOrder)
{
    CheckSettings settings;
    EXPECT_EQ(CheckOrder(line, catalogue.catalogues()).messages, QString());
    // takeLog has to empty the log as well as return it: the second call below expects the header
    // of the second check as its first line.
    EXPECT_EQ(settings.takeLog(), kFullCheck);

    // the steps of a colour and of an option group; the findings close the log
    line.options = { u"HC0001"_s, u"AR0001"_s };
    line.colour = u"Braun [B01]"_s;
    line.sf6Id = u"CF1"_s;
    line.lensCode = u"000201"_s;
    const QString messages = CheckOrder(line, catalogue.catalogues()).messages;
    EXPECT_EQ(messages,
        u"Zusatz AR0001 ist im Katalog nicht vorhanden.\r\n"
        u"Farbe Braun [B01] ist für dieses Glasmaterial nicht lieferbar.\r\n"
        u"PD und Einschleifhöhe müssen angegeben werden."_s);
    const QStringList log = settings.takeLog();
    ASSERT_GE(log.size(), 2);
    EXPECT_EQ(log.first(),
        u"[CheckOrder] Order validation (using SF6 Data and more) : Complete frame SF6 database for CF id CF1"_s);
    EXPECT_EQ(log.count(u"[CheckOrder] Step 3.1.1 : Option is generally allowed ?"_s), 2) << "both options";
    EXPECT_FALSE(log.contains(u"[CheckOrder] Step 3.2 : Is Color possible ? Does it need an additional option "
                              u"ordered ?"_s))
        << "a finding of the last entry skips 3.2 to 3.4";
    // the result closes the log, its line breaks as they are
    EXPECT_EQ(log.mid(log.size() - 3),
        (QStringList { u"[CheckOrder] FINAL : DONE with Result : Zusatz AR0001 ist im Katalog nicht vorhanden."_s,
            u"Farbe Braun [B01] ist für dieses Glasmaterial nicht lieferbar."_s,
            u"PD und Einschleifhöhe müssen angegeben werden."_s }));
}

TEST_P(CheckOrderLog, QuietAndWithoutDebugNothingIsLogged)
{
    CheckSettings settings;
    line.quiet = true;
    CheckOrder(line, catalogue.catalogues());
    EXPECT_EQ(settings.takeLog(), QStringList());
    line.quiet = false;
    // quiet is false again here, so the second empty log can come only from DebugMode.
    Init::DebugMode = false;
    CheckOrder(line, catalogue.catalogues());
    EXPECT_EQ(settings.takeLog(), QStringList());
}

TEST_P(CheckOrderLog, SupplierSwitchesTheCheckOff)
{
    line.diameter = u"99"_s; // a finding whenever the check runs
    const QString finding = u"Durchmesser ist für dieses Glas nicht lieferbar."_s;
    // The check is skipped just for the exact text NEIN on a line that honours the switch. NEIN on
    // a line that ignores it, the lower-case nein and a missing key leave it running.
    const struct
    {
        const char16_t *validation; // nullptr: no key
        bool honour;
        bool checked;
    } cases[] = {
        { u"NEIN", true, false },
        { u"NEIN", false, true },
        { u"JA", true, true },
        { u"nein", true, true },
        { nullptr, true, true },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE((c.validation ? QString::fromUtf16(c.validation) : u"(none)"_s).toStdString() + " honour "
            + std::to_string(c.honour));
        CheckSettings settings(c.validation ? QString::fromUtf16(c.validation) : QString());
        line.honourSupplierSwitch = c.honour;
        const OrderCheckResult result = CheckOrder(line, catalogue.catalogues());
        EXPECT_EQ(result.messages, c.checked ? finding : QString());
        const QStringList log = settings.takeLog();
        // The single finding for diameter 99 stands on the FINAL line, which kFullCheck holds with
        // an empty result. The texts differ while the number of lines stays the same, so the sizes
        // are compared. A check switched off still logs its header.
        if (c.checked)
            EXPECT_EQ(log.size(), kFullCheck.size());
        else
            EXPECT_EQ(log, QStringList { kFullCheck.first() });
    }
}

ZK_ON_BOTH_ENGINES(CheckOrderLog);
