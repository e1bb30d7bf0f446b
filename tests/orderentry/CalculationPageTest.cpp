#include "CalcControls.h"
#include "CalculationPage.h"
#include "DataHelpers.h"
#include "DigiShape.h"
#include "ShapeStorage.h"
#include "FramePageOps.h"
#include "Init.h"
#include "OrderEntryHarness.h"
#include "StartupLists.h"

#include <gtest/gtest.h>

#include <QFile>

#include <functional>

using namespace Qt::StringLiterals;

// Compares as std::string so that a failure prints readable text. It expands to a bare EXPECT_EQ
// without a semicolon, so a message can be added with <<.
#define EXPECT_TEXT(a, b) EXPECT_EQ(QString(a).toStdString(), QString(b).toStdString())

namespace {

// The writes to one control as "dispid=value", in order.
QStringList writes(const CalcControlsStandIn &calc, int control)
{
    QStringList out;
    const QString prefix = u"put(%1,"_s.arg(control);
    // The call "put(0,232,9)" loses its prefix and closing bracket, leaving "232,9", and becomes
    // "232=9".
    for (const QString &call : calc.calls()) {
        if (call.startsWith(prefix))
            out.append(call.mid(prefix.size()).chopped(1).replace(u',', u'='));
    }
    return out;
}

// The value last written to a property, or "-" when none was.
QString written(const CalcControlsStandIn &calc, int control, int dispid)
{
    // The default "-" keeps a property that was not written apart from one written with an empty
    // text. The loop runs on after a match because the last write counts.
    QString value = u"-"_s;
    for (const QString &w : writes(calc, control)) {
        if (w.section(u'=', 0, 0).toInt() == dispid)
            value = w.section(u'=', 1);
    }
    return value;
}

// A shape record in storage form with 360 radii on the sides asked for
// (25 mm right, 24 mm left); a side not asked for has no block.
QString omaRecord(bool right, bool left)
{
    // Each wanted side gets 36 lines of 10 radii, which makes the 360 announced in its TRCFMT
    // line. Radii are in hundredths of a millimetre, so 2500 is 25 mm. The finished text is
    // scrambled to hex because that is the form in which the order state keeps it.
    QByteArray record = "REQ=FIL\r\n";
    for (const auto &[wanted, letter, radius] : {std::tuple{right, "R", "2500"}, std::tuple{left, "L", "2400"}}) {
        if (!wanted)
            continue;
        record += QByteArray("TRCFMT=1;360;E;") + letter + ";F\r\n";
        for (int line = 0; line < 36; ++line)
            record += "R=" + (QByteArray(radius) + ';').repeated(9) + radius + "\r\n";
    }
    return QString::fromLatin1(ScrambleToHex(record));
}

class CalculationPageTest : public ::testing::Test
{
protected:
    // Saves the program-wide values before changing them. They are set before the order entry
    // opens, and the address list is filled at the place that CalcServiceIndex names.
    void SetUp() override
    {
        m_newThickness = Init::NewThickness;
        m_exportMaster = Init::ExportMaster;
        m_elliptical = Init::EllipticalCodes;
        m_urls = Init::CalcServiceUrls;
        m_index = Init::CalcServiceIndex;
        Init::NewThickness = 1;
        Init::CalcServiceUrls = QStringList(11, QString());
        Init::CalcServiceUrls[2] = u"http://calc.example/wsdl"_s;
        Init::CalcServiceIndex = 2;
        h.openNew();
        fillOrder(h.c());
    }
    void TearDown() override
    {
        Init::NewThickness = m_newThickness;
        Init::ExportMaster = m_exportMaster;
        Init::EllipticalCodes = m_elliptical;
        Init::CalcServiceUrls = m_urls;
        Init::CalcServiceIndex = m_index;
        // ConfigName is set to a fixed value and not to a saved one, so the tests here count on
        // "NORVA" being the normal configuration.
        Init::ConfigName = u"NORVA"_s;
    }

    // A pair of lenses with prism on the right and decentration on the left.
    static void fillOrder(ControlStore &c)
    {
        // the choice first: choosing empties the prism fields
        c.setIndex(u"RP1_Code"_s, 0);
        // Index 0 is prism and index 1 is decentration, so the same kind of input field ends up in
        // different properties on the two sides.
        c.setIndex(u"LP1_Code"_s, 1);
        // Decimal comma and point are mixed, as "-2,25" must reach the control as -2.25. Fields
        // left out, such as the left cylinder, are expected as 0.
        for (const auto &[name, text] :
             {std::pair{u"RGlasC"_s, u"100001"_s}, {u"LGlasC"_s, u"100001"_s}, {u"RDurchm"_s, u"65"_s},
              {u"LDurchm"_s, u"70"_s}, {u"RSphaere"_s, u"-2,25"_s}, {u"LSphaere"_s, u"-1.5"_s},
              {u"RZylinder"_s, u"-0.75"_s}, {u"RAchse"_s, u"90"_s}, {u"RP1_Wert"_s, u"1.5"_s},
              {u"RP1_Achse"_s, u"270"_s}, {u"RP2_Wert"_s, u"0.5"_s}, {u"RP2_Achse"_s, u"0"_s},
              {u"LP1_Wert"_s, u"2.5"_s}, {u"LP1_Achse"_s, u"180"_s}, {u"RKurve"_s, u"4.25"_s},
              {u"FRPD_R"_s, u"32.5"_s}, {u"FRH_R"_s, u"22"_s}, {u"FRPD_L"_s, u"31"_s}, {u"FRH_L"_s, u"21.5"_s},
              {u"RZuC1"_s, u"HMC"_s}, {u"LZuC3"_s, u"UV"_s}, {u"Edit1"_s, u"52.3"_s}, {u"Edit2"_s, u"41"_s},
              {u"Edit3"_s, u"18"_s}, {u"DM_R"_s, u"66"_s}, {u"DM_L"_s, u"60"_s}, {u"DP2_L_X"_s, u"20.5"_s},
              {u"DP2_L_DM"_s, u"1.4"_s}})
            c.setText(name, text);
    }
    CalcControlsStandIn &calc() { return *h.entry->calcStandIn(); }
    CalculationPage &page() { return h.entry->calculation(); }

    OrderEntryHarness h;

private:
    int m_newThickness = 1;
    QString m_exportMaster;
    QStringList m_elliptical;
    QStringList m_urls;
    int m_index = 0;
};

} // namespace

TEST_F(CalculationPageTest, LoadsBothControlsInTheOrderOfTheirPropertiesAndTheDrillHolesOfAllThree)
{
    h.setIni(u"NORVA"_s, u"KundenNr"_s, u"4711"_s);
    h.setIni(u"NORVA"_s, u"KundenID"_s, u"abcd"_s);
    // Opening and filling the order may already have caused calls; only those of the next load are
    // to be compared.
    calc().clearCalls();
    h.entry->frame().SetCalcData();
    // The four values that open each load: the address at place 2 of the list, the manufacturer,
    // and the customer number and password from the ini file.
    const QString head = u"228=http://calc.example/wsdl|229=VEJK|230=4711|231=abcd"_s;
    // The list follows the order of writing, not the numbers: 247 and 248 come before 246. Prism
    // fills 242 to 244 here, so the decentration pair 247 and 248 is 0. Property 257 is empty as
    // the order has no shape.
    const QString right = u"236=100001|237=65|238=-2.25|239=-0.75|240=90|241=0|242=1.5|243=270|244=0.5|245=0|"
                          "247=0|248=0|246=4.25|249=0|250=0|251=32.5|252=22|257=|380=HMC|381=|382=|383=|384=|385="_s;
    // The left side uses decentration, so its 2.5 at 180 goes to 269 and 270 while the prism
    // properties 264 to 267 are 0. The third option field, UV, lands in 388, the third of its six.
    const QString left = u"258=100001|259=70|260=-1.5|261=0|262=0|263=0|269=2.5|270=180|264=0|265=0|266=0|267=0|"
                         "268=0|271=0|272=0|273=31|274=21.5|279=|386=|387=|388=UV|389=|390=|391="_s;
    // The controls differ only in the two placeholders: 286 is 1 on the optimised control alone,
    // and 343 is 1 on the other. Each arg call replaces the lowest placeholder left, so the first
    // number is for 286.
    const QString tail = u"280=0|283=0|284=0|285=0|286=%1|232=3|233=0|234=0|235=90|342=1|343=%2|344=1|345=0"_s;
    EXPECT_TEXT(writes(calc(), 0).join(u'|'), head + u'|' + right + u'|' + left + u'|' + tail.arg(0).arg(1));
    EXPECT_TEXT(writes(calc(), 1).join(u'|'), head + u'|' + right + u'|' + left + u'|' + tail.arg(1).arg(0));
    EXPECT_TRUE(writes(calc(), 2).isEmpty()) << "no alternative product chosen";
    // Drill holes go to the third control too, although it has just been shown to receive no
    // properties.
    for (int control = 0; control < 3; ++control) {
        QStringList holes;
        for (const QString &call : calc().calls()) {
            if (call.startsWith(u"SetDrillhole(%1,"_s.arg(control)))
                holes.append(call);
        }
        // Five holes for each side, right before left, so index 6 is the second left hole, the one
        // with DP2_L_X 20.5 and diameter 1.4. The size must hold before the list is indexed.
        ASSERT_EQ(holes.size(), 10) << control;
        EXPECT_EQ(holes[0], u"SetDrillhole(%1,R,1,0,0,0,0,0)"_s.arg(control));
        EXPECT_EQ(holes[6], u"SetDrillhole(%1,L,2,20.5,0,1.4,0,0)"_s.arg(control));
    }
    EXPECT_TEXT(h.c().text(u"LBLBoxing"_s), u"  0.00 mm  x    0.00 mm"_s) << "no shape: the boxing as it stood";
}

TEST_F(CalculationPageTest, FormStatesGiveTheirPropertyValues)
{
    // One row of the table: a change made to a freshly filled order, the control to look at, and
    // the properties that matter for it. Properties not listed are not compared.
    struct Case
    {
        const char *name;
        std::function<void(OrderEntryHarness &)> prepare;
        int control;
        std::vector<std::pair<int, QString>> expected; // "-" for not written
    };
    const QString listed = u"100001"_s;
    const Case cases[] = {
        {"another configuration: no manufacturer and no elliptical lens",
         [&](OrderEntryHarness &) {
             // The lens code is listed as elliptical, yet 280 stays 0, so the configuration
             // outweighs the list.
             Init::ConfigName = u"OTHER"_s;
             Init::EllipticalCodes = {listed};
         },
         0, {{229, u""_s}, {230, u"0"_s}, {231, u"0"_s}, {280, u"0"_s}}},
        {"a listed lens code is elliptical", [&](OrderEntryHarness &) { Init::EllipticalCodes = {listed}; }, 1,
         {{229, u"VEJK"_s}, {280, u"1"_s}}},
        {"an option named rund is not",
         [&](OrderEntryHarness &t) {
             Init::EllipticalCodes = {listed};
             // One option text on either side is enough: "rund" stands in the left fields here,
             // and the match looks inside the text. It respects case, as the next row shows with
             // "Rundschliff".
             t.c().setText(u"LZu4"_s, u"Glas rund"_s);
         },
         0, {{280, u"0"_s}}},
        {"Rund with a capital stays elliptical",
         [&](OrderEntryHarness &t) {
             Init::EllipticalCodes = {listed};
             t.c().setText(u"RZu2"_s, u"Rundschliff"_s);
         },
         0, {{280, u"1"_s}}},
        {"no prism choice is decentration",
         [](OrderEntryHarness &t) {
             // Setting the choice empties the prism fields, so value and axis have to be entered
             // again after it.
             t.c().setIndex(u"RP1_Code"_s, -1);
             t.c().setText(u"RP1_Wert"_s, u"1.5"_s);
             t.c().setText(u"RP1_Achse"_s, u"270"_s);
         },
         0,
         {{247, u"1.5"_s}, {248, u"270"_s}, {242, u"0"_s}, {243, u"0"_s}}},
        {"edge-thickness wish",
         [](OrderEntryHarness &t) {
             // The type is set by its translated text, so it must come from the same language
             // table as the page's. This one leads to 249; INPUT_LBL010 is the centre thickness,
             // which belongs to 250 on the right and 272 on the left.
             t.c().setText(u"RThickType"_s, t.tr(u"INPUT_LBL009"_s));
             t.c().setText(u"RThickValue"_s, u"1.8"_s);
         },
         0, {{249, u"1.8"_s}, {250, u"0"_s}}},
        {"centre-thickness wish of 0 sends the zeros only",
         [](OrderEntryHarness &t) {
             t.c().setText(u"LThickType"_s, t.tr(u"INPUT_LBL010"_s));
             t.c().setText(u"LThickValue"_s, u"0"_s);
         },
         1, {{271, u"0"_s}, {272, u"0"_s}}},
        {"the older thickness fields",
         [](OrderEntryHarness &t) {
             // With the switch at 0 the older fields decide: 2.1 and 3.2 are sent, and the wish of
             // 1.8 in the newer fields is passed over.
             Init::NewThickness = 0;
             t.c().setText(u"RRanddicke"_s, u"2.1"_s);
             t.c().setText(u"RMittendick"_s, u"3.2"_s);
             t.c().setText(u"RThickType"_s, t.tr(u"INPUT_LBL009"_s));
             t.c().setText(u"RThickValue"_s, u"1.8"_s);
         },
         0, {{249, u"2.1"_s}, {250, u"3.2"_s}}},
        {"opt takes the next diameter above the needed one, or the largest",
         [](OrderEntryHarness &t) { t.c().setText(u"RDurchm"_s, u"opt"_s); }, 0, {{237, u"70"_s}}},
        {"opt on the optimised control takes the largest diameter",
         [](OrderEntryHarness &t) {
             // The needed diameter of 50 does not matter on this control. In the row before, the
             // needed 66 led to 70 on control 0.
             t.c().setText(u"RDurchm"_s, u"opt"_s);
             t.c().setText(u"DM_R"_s, u"50"_s);
         },
         1, {{237, u"70"_s}}},
        {"opt outside every range is empty",
         [](OrderEntryHarness &t) {
             t.c().setText(u"RDurchm"_s, u"opt"_s);
             t.c().setText(u"RSphaere"_s, u"-20"_s);
         },
         0, {{237, u""_s}}},
        {"CALCSHOWMINDM 1 shows minimum and grid",
         [](OrderEntryHarness &t) { t.setIni(u"MAIN"_s, u"CALCSHOWMINDM"_s, u"1"_s); }, 0,
         {{344, u"1"_s}, {345, u"1"_s}}},
        {"CALCSHOWMINDM of another value shows neither",
         [](OrderEntryHarness &t) {
             // The key has three outcomes. Not set, as in the first test, it gives 344=1 and
             // 345=0; "1" gives 1 for both; another text such as "ja" gives 0 for both.
             t.setIni(u"MAIN"_s, u"CALCSHOWMINDM"_s, u"ja"_s);
             t.setIni(u"MAIN"_s, u"CALCSHOWBOXING"_s, u"0"_s);
             t.setIni(u"MAIN"_s, u"CALCSHOWORDERDM"_s, u"0"_s);
         },
         0, {{344, u"0"_s}, {345, u"0"_s}, {342, u"0"_s}, {343, u"0"_s}}},
        {"lowest zoom", [](OrderEntryHarness &t) { t.c().setIndex(u"TrackBar2"_s, 3); }, 0, {{232, u"1"_s}}},
        {"without an alternative product the third control gets no values", [](OrderEntryHarness &) {}, 2,
         {{228, u"-"_s}, {232, u"-"_s}}},
        {"highest zoom, sides exchanged, cut view at an empty axis",
         [](OrderEntryHarness &t) {
             // The zoom sent is a third of the slider position: 27 gives 9, and 3 gives 1 in the
             // row for the lowest zoom.
             t.c().setIndex(u"TrackBar2"_s, 27);
             t.state().Flipsides = true;
             // The list must be filled before its text is chosen. The third text gives mode 2 in
             // 234, and the empty axis is sent as 0.
             t.c().setItems(u"CBDarstellung"_s, {t.tr(u"INPUT_CB0701"_s), t.tr(u"INPUT_CB0702"_s), t.tr(u"INPUT_CB0703"_s)});
             t.c().setText(u"CBDarstellung"_s, t.tr(u"INPUT_CB0703"_s));
             t.c().setText(u"CBCutAxis"_s, QString());
         },
         1, {{232, u"9"_s}, {233, u"1"_s}, {234, u"2"_s}, {235, u"0"_s}}},
        {"the export master's account",
         [](OrderEntryHarness &t) {
             Init::ExportMaster = u"1"_s;
             t.setIni(u"NORVA"_s, u"KundenNr"_s, u"4711"_s);
             // The file goes into the folder of this row's own harness, since the loop below
             // redirects ProgramDir before calling prepare. It is closed when the lambda ends, so
             // its text is on disk before the page loads.
             QFile install(Init::ProgramDir + u"/install.ini"_s);
             // Inside a lambda a failed ASSERT leaves only the lambda; the rest of the row still
             // runs.
             ASSERT_TRUE(install.open(QIODevice::WriteOnly));
             install.write("[Install]\r\nExportMasterCalcUser=990001\r\nExportMasterCalcPassword=wxyz\r\n");
         },
         0, {{230, u"990001"_s}, {231, u"wxyz"_s}}},
        {"the export master without its account sends it empty",
         [](OrderEntryHarness &t) {
             // The customer's own password "abcd" must not be used in place of the absent account.
             Init::ExportMaster = u"1"_s;
             t.setIni(u"NORVA"_s, u"KundenID"_s, u"abcd"_s);
         },
         0, {{230, u"0"_s}, {231, u""_s}}},
    };
    const QString programDir = Init::ProgramDir;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A new order entry for each row, so that no field or ini key carries over. ProgramDir has
        // to point to its folder before openNew, and prepare comes after fillOrder so that its
        // changes win.
        OrderEntryHarness t;
        Init::ProgramDir = t.dir.path();
        t.openNew();
        fillOrder(t.c());
        c.prepare(t);
        t.entry->calcStandIn()->clearCalls();
        t.entry->calculation().SetCalcData();
        for (const auto &[dispid, value] : c.expected)
            EXPECT_TEXT(written(*t.entry->calcStandIn(), c.control, dispid), value) << dispid;
        // SetUp and TearDown do not run between rows, so the Init values changed by a row are
        // reset here. A new row that changes another one needs its reset added.
        Init::ConfigName = u"NORVA"_s;
        Init::NewThickness = 1;
        Init::ExportMaster.clear();
        Init::EllipticalCodes.clear();
    }
    Init::ProgramDir = programDir;
}

TEST_F(CalculationPageTest, PropertiesOfTheModeNotChosenAreClearedAtTheNextLoad)
{
    page().SetCalcData();
    EXPECT_TEXT(written(calc(), 0, 242), u"1.5"_s);
    // Swaps the modes of the two sides. This empties the prism fields, and only the right value is
    // entered again, so 247 has something to carry.
    h.c().setIndex(u"RP1_Code"_s, 1);
    h.c().setIndex(u"LP1_Code"_s, 0);
    h.c().setText(u"RP1_Wert"_s, u"1.5"_s);
    calc().clearCalls();
    page().SetCalcData();
    // Expecting "0" and not "-" proves that the old properties are written again with zero;
    // leaving them out would keep the former prism of 1.5 in the control.
    for (int dispid : {242, 243, 244, 245, 269, 270})
        EXPECT_TEXT(written(calc(), 0, dispid), u"0"_s) << dispid;
    EXPECT_TEXT(written(calc(), 0, 247), u"1.5"_s);
}

TEST_F(CalculationPageTest, ShapesOfOneSideAreMirroredAndTheBoxingCaptionsFollowTheFrameData)
{
    struct Case
    {
        bool right, left;
    } cases[] = {{true, false}, {false, true}, {true, true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.right ? (c.left ? "both" : "right only") : "left only");
        const QString record = omaRecord(c.right, c.left);
        // The shape is taken from the order state at the next load; no form field is involved.
        h.state().CurrentOmaRecord = record;
        calc().clearCalls();
        page().SetCalcData();
        const QByteArray storage = record.toLatin1();
        // A side without a block is made from the other one with the mirror argument set. With
        // only a right shape, the left control value is the mirrored right one.
        const QString expectRight = c.right ? TracerSideToDigiShape(storage, 'R', 360, false)
                                            : TracerSideToDigiShape(storage, 'L', 360, true);
        const QString expectLeft = c.left ? TracerSideToDigiShape(storage, 'L', 360, false)
                                          : TracerSideToDigiShape(storage, 'R', 360, true);
        EXPECT_TEXT(calc().property(0, 257).toString(), expectRight);
        EXPECT_TEXT(calc().property(1, 279).toString(), expectLeft);
        // The expected texts come from the same conversion as the page's, so two empty shapes
        // would match each other. This makes sure there are points to compare.
        EXPECT_FALSE(expectLeft.contains(u"<items/>"_s));
        // With a shape present the frame sizes are sent; in the first test, without one, 283 and
        // 285 were 0 although the same fields were filled.
        EXPECT_TEXT(written(calc(), 0, 283), u"52.3"_s);
        EXPECT_TEXT(written(calc(), 0, 285), u"18"_s);
    }
    // Width and height come from Edit1 and Edit2, with two places and padded to six characters:
    // 52.3 becomes " 52.30".
    EXPECT_TEXT(h.c().text(u"LBLBoxing"_s), u" 52.30 mm  x   41.00 mm"_s);
    EXPECT_TEXT(h.c().text(u"LBLStegbreite"_s), u" 18.00 mm"_s);
}

TEST_F(CalculationPageTest, TheAlternativeProductGetsItsCodeAndDiametersAndTheOrdersOtherValues)
{
    ControlStore &c = h.c();
    // The product's code follows the tab in the list entry, and this is what reaches 236 instead
    // of the order's 100001.
    c.setItems(u"CB_R_PROD"_s, {u"Anderes Glas\t100002"_s});
    c.setIndex(u"CB_R_PROD"_s, 0);
    c.setText(u"CB_R_DM"_s, u"60"_s);
    c.setText(u"CB_L_DM"_s, u"75"_s);
    // Without a left lens in the order, code and diameter are sent empty, even though 75 is chosen
    // in CB_L_DM.
    c.setText(u"LGlasC"_s, QString());
    page().SetCalcData();
    EXPECT_TEXT(written(calc(), 2, 236), u"100002"_s);
    EXPECT_TEXT(written(calc(), 2, 237), u"60"_s);
    EXPECT_TEXT(written(calc(), 2, 258), u""_s) << "no left lens";
    EXPECT_TEXT(written(calc(), 2, 259), u""_s);
    EXPECT_TEXT(written(calc(), 2, 242), u"1.5"_s) << "the order's prism";
    EXPECT_TEXT(written(calc(), 2, 286), u"0"_s);
    EXPECT_TEXT(written(calc(), 2, 343), u"1"_s);
    EXPECT_TRUE(h.box.shown().isEmpty());

    // optimised: the catalogue's diameter, and a message for each lens without one
    c.setText(u"LGlasC"_s, u"100001"_s);
    // From here on the diameters are looked up in the catalogue and no longer taken from the two
    // diameter lists. A sphere of -20 lies outside the ranges, so each side brings its own message
    // and 237 is empty.
    c.setChecked(u"CB_AltOpti"_s, true);
    c.setText(u"RSphaere"_s, u"-20"_s);
    c.setText(u"LSphaere"_s, u"-20"_s);
    calc().clearCalls();
    page().SetCalcData();
    EXPECT_TEXT(written(calc(), 2, 237), u""_s);
    EXPECT_TEXT(written(calc(), 2, 286), u"1"_s);
    EXPECT_TEXT(written(calc(), 2, 343), u"0"_s);
    ASSERT_EQ(h.box.shown().size(), 2);
    EXPECT_EQ(h.box.shown()[0].caption, u"Fehler"_s);
    EXPECT_EQ(h.box.shown()[0].text,
              u"Das gewählte Alternativprodukt ist mit den angegebenen Rezept- und Formdaten nicht bestellbar."_s);
    // Clears the two messages so that the last check counts only those of the next load.
    h.box.clear();
    c.setText(u"RSphaere"_s, u"-2"_s);
    c.setText(u"LSphaere"_s, u"-2"_s);
    calc().clearCalls();
    page().SetCalcData();
    // The needed diameters are 66 and 60 from the order form, which lead to 70 and 65.
    EXPECT_TEXT(written(calc(), 2, 237), u"70"_s);
    EXPECT_TEXT(written(calc(), 2, 259), u"65"_s) << "needed 60 mm";
    EXPECT_TRUE(h.box.shown().isEmpty());
}

TEST_F(CalculationPageTest, ResultLabelsForAResultAndEachErrorCode)
{
    const struct
    {
        int code;
        // Together with the empty flag this gives three outcomes: code 0 clears the label, codes 1
        // to 5 show a translated text, and code 6 leaves the label alone.
        QString key; // empty: the label stays
        bool empty;
    } cases[] = {{0, {}, true},
                 {1, u"INPUT_LBL097"_s, false},
                 {2, u"INPUT_LBL098"_s, false},
                 {3, u"INPUT_LBL099"_s, false},
                 {4, u"INPUT_LBL100"_s, false},
                 {5, u"INPUT_LBL101"_s, false},
                 {6, {}, false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.code);
        // The labels start with a known text, as an empty start could not tell "cleared" from
        // "left as it was".
        for (const QString &label : {u"LB_R_ERROR1"_s, u"LB_L_ERROR1"_s})
            h.c().setText(label, u"vorher"_s);
        // The control needs a result document before its properties are shown; the next test
        // covers a control without one.
        calc().setCalcXML(1, u"<TQCalcResult/>"_s);
        // Numbers from 287 to 303 and 328 belong to the right side, 305 to 321 and 329 to the
        // left. Thicknesses are shown with two places, so 12.345 gives 12.35, and angles are
        // padded to three characters, so 5 gives "  5".
        for (const auto &[dispid, value] :
             std::initializer_list<std::pair<int, QVariant>>{{287, 2.5}, {288, 1.104}, {289, 5}, {290, 4.2},
                                                             {291, 180}, {303, c.code}, {305, 12.345}, {306, 0.0},
                                                             {307, 0}, {308, 10.0}, {309, 270}, {321, c.code},
                                                             {328, u"rechts"_s}, {329, QString()}})
            calc().setResult(1, dispid, value);
        h.entry->frame().DisplayCalcresults();
        EXPECT_TEXT(h.c().text(u"LB_R_MD1"_s), u"2.50 mm"_s);
        EXPECT_TEXT(h.c().text(u"LB_L_MD1"_s), u"12.35 mm"_s);
        EXPECT_TEXT(h.c().text(u"LB_R_RDMIN1"_s), u"1.10 mm /   5 °"_s);
        EXPECT_TEXT(h.c().text(u"LB_R_RDMAX1"_s), u"4.20 mm / 180 °"_s);
        EXPECT_TEXT(h.c().text(u"LB_L_RDMIN1"_s), u"0.00 mm /   0 °"_s);
        EXPECT_TEXT(h.c().text(u"LB_L_RDMAX1"_s), u"10.00 mm / 270 °"_s);
        // The flag is tested first, since code 0 also has an empty key and would otherwise expect
        // the old text.
        const QString error = c.empty ? QString() : c.key.isEmpty() ? u"vorher"_s : h.tr(c.key);
        EXPECT_TEXT(h.c().text(u"LB_R_ERROR1"_s), error);
        EXPECT_TEXT(h.c().text(u"LB_L_ERROR1"_s), error);
        EXPECT_TEXT(h.c().text(u"LB_R_MESSAGE1"_s), u"rechts"_s);
        EXPECT_TEXT(h.c().text(u"LB_L_MESSAGE1"_s), QString());
    }
}

TEST_F(CalculationPageTest, ControlsWithoutAResultAndTheAlternativeWithoutAProductKeepTheirLabels)
{
    for (int control = 0; control < 3; ++control)
        h.c().setText(u"LB_R_MD%1"_s.arg(control), u"vorher"_s);
    // Only the third control has a result. It is still not shown at first, because no alternative
    // product is chosen; entering a text in CB_R_PROD is enough to release it.
    calc().setCalcXML(2, u"<TQCalcResult/>"_s);
    calc().setResult(2, 287, 3.0);
    page().DisplayCalcresults();
    for (int control = 0; control < 3; ++control)
        EXPECT_TEXT(h.c().text(u"LB_R_MD%1"_s.arg(control)), u"vorher"_s) << control;
    h.c().setText(u"CB_R_PROD"_s, u"Anderes Glas"_s);
    page().DisplayCalcresults();
    EXPECT_TEXT(h.c().text(u"LB_R_MD2"_s), u"3.00 mm"_s);
}

TEST_F(CalculationPageTest, DisplayModeCutAxisAndZoomReachAllThreeControls)
{
    ControlStore &c = h.c();
    c.setItems(u"CBDarstellung"_s, {h.tr(u"INPUT_CB0701"_s), h.tr(u"INPUT_CB0702"_s), h.tr(u"INPUT_CB0703"_s)});
    const struct
    {
        int mode;
        bool cutEnabled;
    } cases[] = {{2, true}, {1, false}, {0, false}};
    // The axis of 40 is sent in all three modes, even where its field is disabled.
    c.setText(u"CBCutAxis"_s, u"40"_s);
    for (const auto &m : cases) {
        SCOPED_TRACE(m.mode);
        calc().clearCalls();
        c.setIndex(u"CBDarstellung"_s, m.mode);
        c.operatorEvent(ControlStore::Event::Change, u"CBDarstellung"_s);
        EXPECT_EQ(c.enabled(u"CBCutAxis"_s), m.cutEnabled);
        EXPECT_EQ(h.state().DrawMode, m.mode);
        // The full call list is compared: mode and then axis for each control in turn, and nothing
        // else, so a change of view must not set off a complete load.
        QStringList expected;
        for (int control = 0; control < 3; ++control)
            expected << u"put(%1,234,%2)"_s.arg(control).arg(m.mode) << u"put(%1,235,40)"_s.arg(control);
        EXPECT_EQ(calc().calls(), expected);
    }
    calc().clearCalls();
    // The text matches no entry of the list, so the mode of the last row, 0, stays in force. That
    // row must remain the last for the check below to hold.
    c.setText(u"CBDarstellung"_s, u"anders"_s);
    c.setText(u"CBCutAxis"_s, u"170"_s);
    c.operatorEvent(ControlStore::Event::Change, u"CBCutAxis"_s);
    EXPECT_TEXT(written(calc(), 2, 234), u"0"_s) << "another text keeps the mode";
    EXPECT_TEXT(written(calc(), 2, 235), u"170"_s);

    calc().clearCalls();
    c.setIndex(u"TrackBar2"_s, 27);
    c.operatorEvent(ControlStore::Event::Change, u"TrackBar2"_s);
    EXPECT_EQ(calc().calls(), (QStringList{u"put(0,232,9)"_s, u"put(1,232,9)"_s, u"put(2,232,9)"_s}));
}

TEST_F(CalculationPageTest, AlternativeDiameterSwitchesAndCentrationEdits)
{
    ControlStore &c = h.c();
    c.setText(u"CB_R_DM"_s, u"65"_s);
    c.setText(u"CB_L_DM"_s, u"70"_s);
    // Switching to optimised empties both diameters and locks their lists, as the catalogue then
    // decides. Switching back unlocks them but does not bring the old values back.
    c.setChecked(u"CB_AltOpti"_s, true);
    EXPECT_EQ(c.text(u"CB_R_DM"_s), QString());
    EXPECT_EQ(c.text(u"CB_L_DM"_s), QString());
    EXPECT_FALSE(c.enabled(u"CB_R_DM"_s));
    EXPECT_FALSE(c.enabled(u"CB_L_DM"_s));
    c.setChecked(u"CB_AltOpti"_s, false);
    EXPECT_TRUE(c.enabled(u"CB_R_DM"_s) && c.enabled(u"CB_L_DM"_s));
    EXPECT_EQ(c.text(u"CB_R_DM"_s), QString()) << "still empty";

    c.setText(u"CB_R_DM"_s, u"60"_s);
    c.operatorEvent(ControlStore::Event::Click, u"CopyAltRtoL"_s);
    EXPECT_EQ(c.text(u"CB_L_DM"_s), u"60"_s);
    // Copying takes over an empty source too, so the 60 on the right must be gone afterwards.
    c.setText(u"CB_L_DM"_s, QString());
    c.operatorEvent(ControlStore::Event::Click, u"CopyAltLtoR"_s);
    EXPECT_EQ(c.text(u"CB_R_DM"_s), QString()) << "an empty left diameter empties the right";

    // Leaving an edit field copies its text to the order's field unchanged. "3x,5" is not a
    // number, so it would not come through if the value were parsed or its comma replaced on the
    // way.
    for (const auto &[edit, field] : {std::pair{u"EDPD_R"_s, u"FRPD_R"_s}, {u"EDH_R"_s, u"FRH_R"_s},
                                      {u"EDPD_L"_s, u"FRPD_L"_s}, {u"EDH_L"_s, u"FRH_L"_s}}) {
        c.setText(edit, u"3x,5"_s);
        c.operatorEvent(ControlStore::Event::Exit, edit);
        EXPECT_EQ(c.text(field), u"3x,5"_s) << edit.toStdString();
    }
}
