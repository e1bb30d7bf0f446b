/*
 * Exercises two checks of a stock lens order: CheckStockLens, which looks the lens up in the lens
 * catalogue, and CheckEdgingLock, which reads the lock list held in Init. The first check takes a
 * lens code, a diameter and a colour text and gives its findings as one string, so the table pins
 * their wording, order and separator together. It runs on each database engine against a catalogue
 * shared between the tests. The second needs no database: the test fills Init::DfrSperreList
 * itself and compares plain yes or no answers.
 */
#include "StockLensCheck.h"
#include "EnginesParam.h"
#include "Init.h"
#include "OrderCheckFixture.h"
#include "StartupLists.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

// The engine is the test parameter. The members are set up in the order written, so the catalogue
// is at hand before the settings are changed, and the settings are made anew for each test.
class StockLensCheck : public ::testing::TestWithParam<DbEngine>
{
protected:
    // The catalogues are made on first use and stay open between tests, so they are released here
    // and not in a per-test TearDown.
    static void TearDownTestSuite() { releaseSharedCatalogues(); }
    OrderCheckCatalogue &catalogue = sharedCatalogue(GetParam());
    CheckSettings settings;
};

TEST_P(StockLensCheck, LensDiameterAndColourAgainstTheLensCatalogue)
{
    const QString unknownColour = u"Farbe ist für dieses Glasmaterial nicht lieferbar."_s;
    const struct
    {
        const char *what;
        // The colour text carries its code in square brackets at the end. "Braun [B01" has no
        // closing bracket, so it counts as no colour and lens 000105 still reports the missing
        // mandatory colour.
        const char16_t *code, *diameter, *colour;
        QString messages;
    } cases[] = {
        { "a stock lens without colour", u"000101", u"70", u"", QString() },
        { "a lens with mandatory rows needs a colour or option", u"000105", u"65", u"", u"Pflichtfarbe fehlt:"_s },
        { "an unknown colour on such a lens: two findings, a lone CR between", u"000105", u"65", u"Rot [R99]",
            unknownColour + u"\rPflichtfarbe fehlt:"_s },
        { "an unknown lens", u"000999", u"65", u"",
            u"Glascode ist im Katalog nicht vorhanden.\rDurchmesser ist für dieses Glas nicht lieferbar."_s },
        { "a diameter compared exactly", u"000101", u"70 ", u"",
            u"Durchmesser ist für dieses Glas nicht lieferbar."_s },
        { "nothing entered: only the mandatory rows of the empty code are looked for", u"", u"", u"", QString() },
        { "a colour of the catalogue", u"000101", u"70", u"Braun hell [B02]", QString() },
        { "a colour whose coating the catalogue lacks", u"000101", u"70", u"Phantom [X01]", unknownColour },
        { "a colour the lens excludes", u"000101", u"70", u"Kontrast [K01]",
            u"Farbe ist für dieses Glas nicht lieferbar."_s },
        { "a colour on a lens with mandatory rows", u"000104", u"65", u"Braun [B01]", QString() },
        { "a colour text without code", u"000105", u"65", u"Braun [B01", u"Pflichtfarbe fehlt:"_s },
        { "never the complete-frame catalogue", u"000201", u"70", u"",
            u"Glascode ist im Katalog nicht vorhanden.\rDurchmesser ist für dieses Glas nicht lieferbar."_s },
        { "quotes and wildcards are values", u"0'%_\"", u"%", u"x [%']",
            u"Glascode ist im Katalog nicht vorhanden.\rDurchmesser ist für dieses Glas nicht lieferbar.\r"_s
                + unknownColour },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // The whole string is compared. On a mismatch the fixture's PrintTo shows a lone CR as
        // <CR>, so a wrong separator can be seen.
        EXPECT_EQ(CheckStockLens(*catalogue.lens, QString::fromUtf16(c.code), QString::fromUtf16(c.diameter),
                      QString::fromUtf16(c.colour)),
            c.messages);
    }
}

ZK_ON_BOTH_ENGINES(StockLensCheck);

TEST(EdgingLock, EachFlagWithEachFrameMaterialAndEdgingType)
{
    CheckSettings settings;
    // The text gives the first three flags and must have at least three characters, as at() does
    // not check for more. The other flags stay '0'.
    const auto entry = [](const char16_t *code, const char16_t *flags) {
        TDFRSperreRecord record { QString::fromUtf16(code), u'0', u'0', u'0', u'0', u'0', u'0', u'0', u'0' };
        const QString f = QString::fromUtf16(flags);
        record.Flag1 = f.at(0);
        record.Flag2 = f.at(1);
        record.Flag3 = f.at(2);
        return record;
    };
    Init::DfrSperreList = { entry(u"000001", u"100"), entry(u"000002", u"010"), entry(u"000003", u"001"),
        entry(u"000004", u"000"), entry(u"000005", u"000"), entry(u"000005", u"100"), entry(u"000006", u"011") };
    const QString traced = u"getracte Form"_s;
    const QString none = u"ohne Randung"_s;
    // The order must match the columns of allowed, since the loop uses one index for both.
    const QString materials[] = { QString(), u"Bohrbrille"_s, u"Nylor"_s, u"Metall"_s };
    const struct
    {
        const char16_t *code;
        bool allowed[4]; // no material, drilled rimless, nylor, metal
    } cases[] = {
        { u"000001", { true, false, false, false } }, // flag 1: every chosen material
        { u"000002", { true, true, false, true } }, // flag 2: nylor
        { u"000003", { true, false, true, true } }, // flag 3: drilled rimless
        { u"000004", { true, true, true, true } },
        { u"000005", { true, false, false, false } }, // any entry of the code locks
        { u"000006", { true, false, false, true } },
        { u"0000011", { true, true, true, true } }, // the code is compared whole
        { u"00000", { true, true, true, true } },
        { u"000009", { true, true, true, true } },
    };
    // Entry 000006 has flags 011: nylor and drilled rimless are locked, while metal and an empty
    // material pass. The same code and material must also pass with "ohne Randung" or no edging
    // type, as the lock applies to a traced shape.
    for (const auto &c : cases) {
        for (int m = 0; m < 4; ++m) {
            SCOPED_TRACE(QString::fromUtf16(c.code).toStdString() + " / " + materials[m].toStdString());
            EXPECT_EQ(CheckEdgingLock(QString::fromUtf16(c.code), materials[m], traced), c.allowed[m]);
            EXPECT_TRUE(CheckEdgingLock(QString::fromUtf16(c.code), materials[m], none));
            EXPECT_TRUE(CheckEdgingLock(QString::fromUtf16(c.code), materials[m], QString()));
        }
    }
    // an empty table (no DFRSPERRE.TXT) allows every edging
    Init::DfrSperreList.clear();
    EXPECT_TRUE(CheckEdgingLock(u"000001"_s, u"Metall"_s, traced));
}
