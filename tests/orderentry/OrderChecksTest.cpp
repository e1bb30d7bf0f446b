/*
 * Runs the order checks that precede saving against a form held in a test harness and compares
 * their findings with exact expected texts. The fixture opens a new order and fills both sides
 * with a plausible pair; a case then changes a few controls, calls CheckOrderBeforeSave and looks
 * at the right and left errors and warnings. Expected texts are built from message keys through
 * the harness translation, with the catalogue check's own findings asked for separately and put in
 * front. Several tests run a whole table of cases on one fixture object, so state left by one row
 * has to be reset before the next. Program-wide Init values are altered along the way and have to
 * be put back afterwards.
 */
#include "CheckOrder.h"
#include "DiameterSearch.h"
#include "EnginesParam.h"
#include "IndividualTabInventory.h"
#include "Init.h"
#include "OrderChecks.h"
#include "OrderEntryHarness.h"
#include "StartupLists.h"

#include <gtest/gtest.h>

#include <QFile>

#include <functional>

using namespace Qt::StringLiterals;

namespace {

// Fixture with the database engine as its parameter. Two of the table tests call SetUp themselves
// for each row, so it has to stay repeatable on an object that is already in use.
class OrderChecksOnEngines : public ::testing::TestWithParam<DbEngine>
{
protected:
    OrderEntryHarness h{GetParam()};
    // The two Init values are saved when the object is built, not in SetUp. A second SetUp call
    // would otherwise save the test's own 0.75 and 1, and TearDown would then restore those.
    double dptWarning = Init::DptWarning;
    int newThickness = Init::NewThickness;

    void SetUp() override
    {
        // The new order's set-up leaves the edging switch checked, so a test that wants no edging
        // has to uncheck it after this call.
        h.openNew();
        // Fixed values keep the expected findings independent of whatever the globals held before
        // the test.
        Init::DptWarning = 0.75;
        Init::NewThickness = 1;
        // a pair the rules have nothing against
        for (Side side : {Side::R, Side::L}) {
            ControlStore &c = h.c();
            // Both sides get the same lens and the same values, which keeps the pair rules quiet.
            // A case that writes one side alone therefore also breaks the equality of the pair.
            c.setText(ControlName(side, u"GlasC"_s), u"100002"_s);
            c.setText(ControlName(side, u"Durchm"_s), u"65"_s);
            c.setText(ControlName(side, u"Sphaere"_s), u"-2.00"_s);
            c.setText(ControlName(side, u"Zylinder"_s), u"0"_s);
            c.setText(ControlName(side, u"Addition"_s), u"0"_s);
            c.setText(SuffixName(side, u"FRPD"_s), u"32"_s);
            c.setText(SuffixName(side, u"FRH"_s), u"20"_s);
        }
    }
    void TearDown() override
    {
        // The Init values are shared by the whole process, so tests that run later would see the
        // changed ones without this.
        Init::DptWarning = dptWarning;
        Init::NewThickness = newThickness;
    }

    // Expected texts go through the translation, so a reworded message does not break the tests
    // but a wrong key does.
    QString t(const QString &key) const { return h.tr(key); }
    // The catalogue check's findings for a side as the form stands.
    QString catalogueFindings(Side side)
    {
        // Calls the catalogue check directly on the line the order checks build from the form. The
        // result serves as the expected beginning of an error list, so it has to be asked for once
        // the form is in its final state for the case.
        return CheckOrder(h.entry->checks().lineOf(side), {*h.catalogue.lens, *h.catalogue.frame}).messages;
    }
    QString available(Side side)
    {
        // Builds the expected diameter text from the right or left controls. Of the chosen
        // diameter just the first two characters are passed on: "65" stays "65", and a longer text
        // would be cut.
        ControlStore &c = h.c();
        return GetAvailableDiameter(*h.catalogue.lens, c.text(ControlName(side, u"GlasC"_s)),
                                    c.text(ControlName(side, u"Sphaere"_s)), c.text(ControlName(side, u"Zylinder"_s)),
                                    c.text(ControlName(side, u"Addition"_s)),
                                    c.text(ControlName(side, u"Durchm"_s)).left(2), QString());
    }
};

QString joined(const QString &head, const QStringList &findings)
{
    // A blank head is left out, so no line break stands in front of the first finding. Head "A"
    // with x and y gives "A", "x" and "y" separated by CR LF; a blank head without findings gives
    // an empty string.
    QStringList all;
    if (!head.trimmed().isEmpty())
        all.append(head);
    all += findings;
    return all.join(u"\r\n"_s);
}

// One row of the rule table: a change to the prepared form and the message keys it must produce.
// Since the lists are compared as a whole, order and repetition of the keys count.
struct RuleCase
{
    const char *name;
    // Runs after the loop has reset the form, so it needs to make just the changes its rule is
    // about.
    std::function<void(OrderEntryHarness &)> form;
    // the findings after the catalogue check's, each "key" or "R: key"
    QStringList rightErrors, leftErrors, rightWarnings, leftWarnings;
    // Set for the two rows where the message takes the place of the right line's catalogue
    // findings instead of following them. The left list still expects its own.
    bool replaced = false; // the right errors hold no catalogue finding
};

} // namespace

// Each rule of the checks before saving and the edge cases between them:
// the four lists exactly, after what the catalogue check of each line found.
TEST_P(OrderChecksOnEngines, EachRuleFillsItsListInOrder)
{
    // The returned function captures by value, because name and text are references that would no
    // longer be valid when the row runs.
    const auto set = [](const QString &name, const QString &text) {
        return [=](OrderEntryHarness &h) { h.c().setText(name, text); };
    };
    // Sets the needed diameter against the chosen one. With 62.60 needed, 62 is 0.60 short and an
    // error, 65 is 2.40 over and a warning, and 66 is 3.40 over and passes.
    const auto edging = [](OrderEntryHarness &h, const QString &needed, const QString &chosen) {
        h.c().setChecked(u"CBEdging"_s, true);
        h.c().setText(u"DM_R"_s, needed);
        h.c().setText(u"RDurchm"_s, chosen);
    };
    // edging on a traced shape with every edging field given
    const auto onShape = [](OrderEntryHarness &h) {
        ControlStore &c = h.c();
        // A record that is not empty stands for a traced shape. The rows built on the edging
        // helper leave it empty and expect no findings about material, chamfer or bevel.
        h.state().CurrentOmaRecord = u"00"_s;
        c.setChecked(u"CBEdging"_s, true);
        c.setText(u"EdgingType"_s, h.tr(u"INPUT_CB0201"_s));
        c.setText(u"FrameMaterial"_s, h.tr(u"INPUT_CB0102"_s));
        c.setText(u"EdgingChamfer"_s, h.tr(u"INPUT_CB0301"_s));
        c.setText(u"BevelType"_s, h.tr(u"INPUT_CB0401"_s));
        c.setText(u"EdgingPosType"_s, h.tr(u"INPUT_CB0501"_s));
        // This is the DBL field; a later row writes 0 here and expects INPUT_ERR30.
        c.setText(u"Edit3"_s, u"18"_s);
    };
    const auto groove = [onShape](const QString &depth, const QString &width) {
        return [=](OrderEntryHarness &h) {
            // The complete shape comes first, so that the groove is the one thing left for the
            // checks to object to. Depth 0.4 with width 1.2 passes; 0.95 is too deep and 1.3 too
            // wide, and both together give the same message twice.
            onShape(h);
            h.c().setEnabled(u"GrooveDepth"_s, true);
            h.c().setText(u"GrooveDepth"_s, depth);
            h.c().setText(u"GrooveWidth"_s, width);
        };
    };
    const auto showTab = [](OrderEntryHarness &h, Side side, int tab) {
        // The page control and the sheet both have to be visible, as a sheet on a hidden page
        // control does not count.
        h.c().setVisible(IndividualTabs::PageControlName(side), true);
        h.c().setVisible(SheetName(side, tab), true);
    };
    // The four lists of a row are right errors, left errors, right warnings and left warnings.
    // Neighbouring rows often mark a bound from both sides, such as the deviated diameter, where
    // 34 warns and 35 does not. The lambdas that capture by reference use helpers declared above,
    // which live as long as the table.
    const QList<RuleCase> cases = {
        {"edging on a shape, everything given", onShape, {}, {}, {}, {}},
        {"edging on a shape, no material",
         [&](OrderEntryHarness &h) {
             onShape(h);
             // A single blank has to count as no material, just as an empty text would. The one
             // missing field brings two messages.
             h.c().setText(u"FrameMaterial"_s, u" "_s);
         },
         {u"INPUT_ERR22"_s, u"INPUT_ERR23"_s}, {}, {}, {}},
        {"edging on a shape, no chamfer, bevel, position or DBL",
         [&](OrderEntryHarness &h) {
             onShape(h);
             // The expected keys follow the order in which the checks run: chamfer, bevel,
             // position, then DBL.
             for (const QString &name : {u"EdgingChamfer"_s, u"BevelType"_s, u"EdgingPosType"_s})
                 h.c().setText(name, QString());
             h.c().setText(u"Edit3"_s, u"0"_s);
         },
         {u"INPUT_ERR24"_s, u"INPUT_ERR25"_s, u"INPUT_ERR26"_s, u"INPUT_ERR30"_s}, {}, {}, {}},
        {"groove at its bounds", groove(u"0.4"_s, u"1.2"_s), {}, {}, {}, {}},
        {"groove too deep", groove(u"0.95"_s, u"1.0"_s), {u"INPUT_ERR28"_s}, {}, {}, {}},
        {"groove too deep and too wide", groove(u"0.95"_s, u"1.3"_s), {u"INPUT_ERR28"_s, u"INPUT_ERR28"_s}, {}, {},
         {}},
        {"groove without width", groove(u"0.5"_s, u"0"_s), {}, {}, {u"INPUT_ERR27"_s}, {}},
        {"groove field disabled",
         [&](OrderEntryHarness &h) {
             groove(u"0.95"_s, u"0"_s)(h);
             // Has to come after the groove helper, which enables the field. The same 0.95 that is
             // refused elsewhere is then ignored, and the missing width no longer warns.
             h.c().setEnabled(u"GrooveDepth"_s, false);
         },
         {}, {}, {}, {}},
        {"thickness optimisation on a drilled frame without thickness value",
         [&](OrderEntryHarness &h) {
             onShape(h);
             // The drilled frame is what makes the missing thickness value an error. The tick is
             // on the right alone, which also brings the INPUT_MSG58 warning; the next row ticks
             // both sides and does not expect it.
             h.c().setText(u"FrameMaterial"_s, h.tr(u"INPUT_CB0101"_s));
             h.c().setVisible(u"RMDM"_s, true);
             h.c().setChecked(u"RMDM"_s, true);
             h.c().setText(u"RThickValue"_s, u"0"_s);
         },
         {u"INPUT_MSG62"_s}, {}, {u"INPUT_MSG58"_s}, {}},
        {"thickness optimisation without shape",
         [&](OrderEntryHarness &h) {
             // No shape record is set here, and the error is expected once in the list of each
             // side.
             for (const QString &name : {u"RMDM"_s, u"LMDM"_s}) {
                 h.c().setVisible(name, true);
                 h.c().setChecked(name, true);
             }
         },
         {u"INPUT_MSG34"_s}, {u"INPUT_MSG34"_s}, {}, {}},
        {"inset of tab 11 ticked and 0",
         [&](OrderEntryHarness &h) {
             showTab(h, Side::R, 11);
             // On this tab the inset counts only when its box is ticked, so a 0 has to be combined
             // with the tick to warn.
             h.c().setChecked(u"CBInset11_R"_s, true);
             h.c().setText(u"RMitte11"_s, u"0"_s);
         },
         {}, {}, {u"R: INPUT_MSG56"_s}, {}},
        {"inset of tab 13 on the left 0",
         [&](OrderEntryHarness &h) {
             showTab(h, Side::L, 13);
             // An empty text counts as 0 here, and no box is ticked for it. The finding carries
             // the prefix of its side and goes into that side's list.
             h.c().setText(u"LMitte13"_s, QString());
         },
         {}, {}, {}, {u"L: INPUT_MSG56"_s}},
        {"free inset 0 and ticked on both sides",
         [&](OrderEntryHarness &h) {
             // When both sides have the fault, it is reported once, under a joint prefix in the
             // right list, and the left list stays empty.
             for (Side side : {Side::R, Side::L}) {
                 showTab(h, side, 99);
                 for (const QString &stem : {u"ED"_s, u"PA"_s})
                     h.c().setVisible(Row99Name(side, stem, u"INS"_s), true);
                 h.c().setChecked(Row99Name(side, u"CB"_s, u"INS"_s), true);
                 h.c().setText(Row99Name(side, u"ED"_s, u"INS"_s), u"0"_s);
             }
         },
         {u"R+L : INPUT_MSG65"_s}, {}, {}, {}},
        {"nothing to find", [](OrderEntryHarness &) {}, {}, {}, {}, {}},
        {"colour on the right only", set(u"RFarbcode"_s, u"Braun [B1]"_s), {u"INPUT_MSG50"_s}, {}, {u"INPUT_MSG24"_s}, {}},
        {"different lenses", set(u"LGlasC"_s, u"100001"_s), {u"INPUT_MSG59"_s}, {}, {}, {}},
        {"sample colour without commission",
         [](OrderEntryHarness &h) {
             // Both sides get the same colour so that the rules for differing colours stay out of
             // it. The loop has already emptied kommtext, which leaves the order without a
             // commission.
             h.c().setText(u"RFarbcode"_s, u"Muster"_s);
             h.c().setText(u"LFarbcode"_s, u"Muster"_s);
         },
         {u"INPUT_MSG57"_s}, {}, {}, {}},
        {"sample in small letters",
         [](OrderEntryHarness &h) {
             // The sample colour is matched with regard to case, so this spelling is an ordinary
             // colour and needs no commission.
             h.c().setText(u"RFarbcode"_s, u"muster"_s);
             h.c().setText(u"LFarbcode"_s, u"muster"_s);
         },
         {}, {}, {}, {}},
        {"cylinder signs differ, one lens only",
         [](OrderEntryHarness &h) {
             // The sign rule looks at the two cylinder fields even when one lens code is empty.
             // The prescription warning is not expected, although the cylinders are 1.00 apart, as
             // there is no pair to compare.
             h.c().setText(u"LGlasC"_s, QString());
             h.c().setText(u"RZylinder"_s, u"0.50"_s);
             h.c().setText(u"LZylinder"_s, u"-0.50"_s);
         },
         {}, {}, {u"INPUT_MSG48"_s}, {}},
        // anti-reflection: ET01 is one, HC01 and FA01 are not; a code the
        // catalogue does not hold (also one differing only in case) is not
        {"anti-reflection on the right only", set(u"RZuC1"_s, u"ET01"_s), {u"INPUT_MSG51"_s}, {}, {}, {}},
        {"anti-reflection on the left, hard coat on the right",
         [](OrderEntryHarness &h) {
             // Two different coatings are no fault in themselves; this pair is refused because one
             // of them is anti-reflective and the other is not.
             h.c().setText(u"RZuC1"_s, u"HC01"_s);
             h.c().setText(u"LZuC1"_s, u"ET01"_s);
         },
         {u"INPUT_MSG51"_s}, {}, {}, {}},
        {"the same anti-reflection on both sides",
         [](OrderEntryHarness &h) {
             h.c().setText(u"RZuC1"_s, u"ET01"_s);
             h.c().setText(u"LZuC1"_s, u"ET01"_s);
         },
         {}, {}, {}, {}},
        {"different coatings, neither anti-reflective",
         [](OrderEntryHarness &h) {
             h.c().setText(u"RZuC1"_s, u"HC01"_s);
             h.c().setText(u"LZuC1"_s, u"FA01"_s);
         },
         {}, {}, {}, {}},
        {"anti-reflection code in small letters", set(u"RZuC1"_s, u"et01"_s), {}, {}, {}, {}},
        {"anti-reflection, one lens only",
         [](OrderEntryHarness &h) {
             // Without a second lens there is no pair, so the coating that is refused on one side
             // of a pair passes here.
             h.c().setText(u"LGlasC"_s, QString());
             h.c().setText(u"RZuC1"_s, u"ET01"_s);
         },
         {}, {}, {}, {}},
        {"prescriptions far apart", set(u"LZylinder"_s, u"-1.00"_s), {}, {}, {u"INPUT_MSG08"_s}, {}},
        {"plano right is left out",
         [](OrderEntryHarness &h) {
             // The spheres 90 and -5 are far apart, yet no prescription warning is expected, since
             // a plano side is not compared.
             h.c().setText(u"RSphaere"_s, u"90"_s);
             h.c().setText(u"LSphaere"_s, u"-5"_s);
         },
         {}, {}, {}, {}},
        {"needed diameter not reached", [&](OrderEntryHarness &h) { edging(h, u"62.60"_s, u"62"_s); },
         {u"R: INPUT_MSG09"_s, u"AVAILABLE"_s}, {}, {}, {}},
        {"within the margin", [&](OrderEntryHarness &h) { edging(h, u"62.60"_s, u"65"_s); }, {}, {},
         {u"R: INPUT_MSG33"_s, u"AVAILABLE"_s}, {}},
        {"within the margin, strict customer group",
         [&](OrderEntryHarness &h) {
             edging(h, u"62.60"_s, u"65"_s);
             // For this customer group the same finding is an error instead of a warning: text and
             // numbers stay as in the row before, and just the list changes.
             h.setIni(u"NORVA"_s, u"Kundengruppencode"_s, u"Kolbrant"_s);
         },
         {u"R: INPUT_MSG33"_s, u"AVAILABLE"_s}, {}, {}, {}},
        {"within the margin, group in other case",
         [&](OrderEntryHarness &h) {
             edging(h, u"62.60"_s, u"65"_s);
             // The group is compared with regard to case, so this spelling keeps the plain
             // warning.
             h.setIni(u"NORVA"_s, u"Kundengruppencode"_s, u"kolbrant"_s);
         },
         {}, {}, {u"R: INPUT_MSG33"_s, u"AVAILABLE"_s}, {}},
        {"within the margin, NOSECEDGE",
         [&](OrderEntryHarness &h) {
             edging(h, u"62.60"_s, u"65"_s);
             // A second way to turn the margin warning into an error, independent of the customer
             // group.
             h.setIni(u"MAIN"_s, u"NOSECEDGE"_s, u"JA"_s);
         },
         {u"R: INPUT_MSG33"_s, u"AVAILABLE"_s}, {}, {}, {}},
        {"beyond the margin", [&](OrderEntryHarness &h) { edging(h, u"62.60"_s, u"66"_s); }, {}, {}, {}, {}},
        {"stock lens: the smaller margin",
         [&](OrderEntryHarness &h) {
             edging(h, u"62.60"_s, u"65"_s);
             // Changing the left code also makes the lenses differ, hence INPUT_MSG59. The excess
             // of 2.40 that warns in an earlier row passes here.
             h.c().setText(u"LGlasC"_s, u"100001"_s);
         },
         {u"INPUT_MSG59"_s}, {}, {}, {}},
        {"diameter rule off without edging", [&](OrderEntryHarness &h) {
             edging(h, u"62.60"_s, u"62"_s);
             // The diameters 62.60 and 62 would be an error with edging on, which shows that the
             // switch governs the whole rule.
             h.c().setChecked(u"CBEdging"_s, false);
         },
         {}, {}, {}, {}},
        {"deviated diameter 34 left", set(u"LDurchm2"_s, u"34"_s), {}, {}, {}, {u"INPUT_MSG61"_s}},
        {"deviated diameter 35 left", set(u"LDurchm2"_s, u"35"_s), {}, {}, {}, {}},
        {"additions differ", set(u"LAddition"_s, u"2.25"_s), {}, {}, {u"INPUT_MSG63"_s}, {}},
        {"balancing left without a right lens",
         [](OrderEntryHarness &h) {
             // The fault is on the left, but the message is expected in the right list.
             h.c().setText(u"RGlasC"_s, QString());
             h.c().setChecked(u"LAusgleich"_s, true);
         },
         {u"INPUT_MSG64"_s}, {}, {}, {}},
        {"edging without any lens code",
         [](OrderEntryHarness &h) {
             // With both codes empty the right list holds just the missing-code message, which is
             // why the row sets replaced.
             h.c().setChecked(u"CBEdging"_s, true);
             h.c().setText(u"RGlasC"_s, QString());
             h.c().setText(u"LGlasC"_s, QString());
         },
         {u"INPUT_MSG29"_s}, {}, {}, {}, true},
        {"complete spectacles, one lens, no frame PD",
         [](OrderEntryHarness &h) {
             h.state().IsKomplettbrille = true;
             // One lens with a frame PD of 0 on the other side gives a single error, and it
             // replaces the right catalogue findings.
             h.c().setText(u"LGlasC"_s, QString());
             h.c().setText(u"FRPD_L"_s, u"0"_s);
         },
         {u"INPUT_MSG32"_s}, {}, {}, {}, true},
    };
    for (const RuleCase &rule : cases) {
        SCOPED_TRACE(rule.name);
        // One fixture object serves all rows, so the form is opened anew here. The lines below
        // reset what SetUp does not set itself, such as the ini values, the shape record and the
        // visible tabs.
        SetUp();
        h.setIni(u"NORVA"_s, u"Kundengruppencode"_s, QString());
        h.setIni(u"MAIN"_s, u"NOSECEDGE"_s, u"NEIN"_s);
        h.c().setChecked(u"CBEdging"_s, false);
        h.c().setText(u"DM_R"_s, u"0"_s);
        for (const QString &name :
             {u"RFarbcode"_s, u"LFarbcode"_s, u"LDurchm2"_s, u"kommtext"_s, u"RZuC1"_s, u"LZuC1"_s})
            h.c().setText(name, QString());
        h.c().setChecked(u"LAusgleich"_s, false);
        h.state().IsKomplettbrille = false;
        h.state().CurrentOmaRecord.clear();
        h.c().setEnabled(u"GrooveDepth"_s, false);
        for (Side side : {Side::R, Side::L}) {
            h.c().setChecked(ControlName(side, u"MDM"_s), false);
            h.c().setVisible(ControlName(side, u"MDM"_s), false);
            h.c().setVisible(IndividualTabs::PageControlName(side), false);
            for (int tab = 1; tab <= 99; ++tab) {
                // Not every number up to 99 has a sheet, so its existence is asked first.
                if (h.c().has(SheetName(side, tab)))
                    h.c().setVisible(SheetName(side, tab), false);
            }
        }
        // Has to follow the resets, which would otherwise undo the changes of the row.
        rule.form(h);

        // Turns the keys of a row into full messages and keeps a side prefix outside the
        // translation: "R: INPUT_MSG09" becomes "R: " plus the text of INPUT_MSG09. AVAILABLE
        // stands for the diameter text and is worked out for the right side only.
        const auto texts = [&](const QStringList &keys) {
            QStringList out;
            for (const QString &key : keys) {
                if (key == u"AVAILABLE"_s)
                    out.append(available(Side::R));
                else if (key.startsWith(u"R: "_s) || key.startsWith(u"L: "_s))
                    out.append(key.left(3) + t(key.mid(3)));
                else if (key.startsWith(u"R+L : "_s))
                    out.append(key.left(6) + t(key.mid(6)));
                else
                    out.append(t(key));
            }
            return out;
        };
        const QString rightCatalogue = rule.replaced ? QString() : catalogueFindings(Side::R);
        const QString leftCatalogue = catalogueFindings(Side::L);
        const OrderCheckLists lists = h.entry->checks().CheckOrderBeforeSave();
        // Converted to std::string so that gtest prints readable text on a difference. The errors
        // begin with the catalogue findings, while the warnings hold none.
        EXPECT_EQ(lists.rightErrors.toStdString(), joined(rightCatalogue, texts(rule.rightErrors)).toStdString());
        EXPECT_EQ(lists.leftErrors.toStdString(), joined(leftCatalogue, texts(rule.leftErrors)).toStdString());
        EXPECT_EQ(lists.rightWarnings.toStdString(), joined({}, texts(rule.rightWarnings)).toStdString());
        EXPECT_EQ(lists.leftWarnings.toStdString(), joined({}, texts(rule.leftWarnings)).toStdString());
    }
}

// Edging on the traced shape against the supplier's lock table as the
// start-up loads it from DFRSPERRE.TXT: the first flag locks the lens for
// every frame material, the second for one material, the third for the
// drilled frame; each side is looked up by its own lens code.
TEST_P(OrderChecksOnEngines, EdgingLocksFromTheStartUpFile)
{
    // The program directory is redirected just for the loading and put back straight after it,
    // before the list is examined.
    const QString savedDir = Init::ProgramDir;
    Init::ProgramDir = h.dir.path();
    {
        // The inner block closes the file at its end, so the content is written out before the
        // lists are loaded.
        QFile file(h.dir.filePath(u"DFRSPERRE.TXT"_s));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // Six digits of lens code are followed by the three flags: 100002 with 010, 200001 with
        // 001 and 100001 with 100.
        file.write("100002010\r\n200001001\r\n100001100\r\n");
    }
    LoadStartupLists();
    Init::ProgramDir = savedDir;
    // The rows below rest on these three entries, so the test stops here if they were not loaded.
    ASSERT_EQ(Init::DfrSperreList.size(), 3);

    struct LockCase
    {
        const char *name;
        QString rightCode, leftCode, material, edgingType;
        // The expected lock for each side, as the two lens codes of a row may differ.
        bool rightLocked, leftLocked;
    };
    // This is the edging type for which the lock table is consulted; the other one passes even
    // with a locked lens and material.
    const QString onShape = t(u"INPUT_CB0202"_s);
    const QString other = t(u"INPUT_CB0201"_s);
    const QString metal = t(u"INPUT_CB0102"_s);
    const QString nylor = t(u"INPUT_CB0103"_s);
    const QString drilled = t(u"INPUT_CB0101"_s);
    // Lens 100002 has its second flag set and is locked for nylor but not for metal. Lens 100001
    // has the first flag and is locked for metal and drilled alike, though not while the material
    // is empty.
    const QList<LockCase> cases = {
        {"locked for its material", u"100002"_s, u"100002"_s, nylor, onShape, true, true},
        {"another material", u"100002"_s, u"100002"_s, metal, onShape, false, false},
        {"another edging type", u"100002"_s, u"100002"_s, nylor, other, false, false},
        {"locked for the drilled frame", u"200001"_s, u"200001"_s, drilled, onShape, true, true},
        {"drilled lock, another material", u"200001"_s, u"200001"_s, nylor, onShape, false, false},
        {"left lens locked for every material", u"100002"_s, u"100001"_s, metal, onShape, false, true},
        {"right lens locked for every material", u"100001"_s, u"100002"_s, drilled, onShape, true, false},
        {"no material given", u"100001"_s, u"100001"_s, QString(), onShape, false, false},
        {"a lens the file does not name", u"100003"_s, u"100003"_s, nylor, onShape, false, false},
    };
    for (const LockCase &lock : cases) {
        SCOPED_TRACE(lock.name);
        SetUp();
        ControlStore &c = h.c();
        h.state().CurrentOmaRecord = u"00"_s;
        c.setChecked(u"CBEdging"_s, true);
        c.setText(u"DM_R"_s, u"0"_s);
        c.setText(u"DM_L"_s, u"0"_s);
        c.setText(u"RGlasC"_s, lock.rightCode);
        c.setText(u"LGlasC"_s, lock.leftCode);
        c.setText(u"EdgingType"_s, lock.edgingType);
        c.setText(u"FrameMaterial"_s, lock.material);
        // The remaining edging fields are filled as well, so the order differs from a complete one
        // just by its lock.
        c.setText(u"EdgingChamfer"_s, t(u"INPUT_CB0301"_s));
        c.setText(u"BevelType"_s, t(u"INPUT_CB0401"_s));
        c.setText(u"EdgingPosType"_s, t(u"INPUT_CB0501"_s));
        c.setText(u"Edit3"_s, u"18"_s);
        const OrderCheckLists lists = h.entry->checks().CheckOrderBeforeSave();
        const QString locked = t(u"INPUT_ERR29"_s);
        // The lock message has no blank between the side and the text, unlike the diameter
        // messages. The lists may hold other findings too, so this looks for the message within
        // them.
        EXPECT_EQ(lists.rightErrors.contains(u"R:"_s + locked), lock.rightLocked) << lists.rightErrors.toStdString();
        EXPECT_EQ(lists.leftErrors.contains(u"L:"_s + locked), lock.leftLocked) << lists.leftErrors.toStdString();
        // A lock must not turn up in the other side's list, which matters for the rows where one
        // lens alone is locked.
        EXPECT_FALSE(lists.rightErrors.contains(u"L:"_s + locked) || lists.leftErrors.contains(u"R:"_s + locked));
    }
    // The list is program-wide; left filled, it would lock lenses in tests that run later.
    Init::DfrSperreList.clear();
}

// The TAN of the order against the other stored orders: an open or parked
// one refuses, a sent one (also archived) warns; the order's own number is
// left out only for a stored order, as a new order's number is provisional.
TEST_P(OrderChecksOnEngines, TanAgainstOtherOrders)
{
    // One stored order under the same TAN, together with the mode in which the current order is
    // being edited.
    struct TanCase
    {
        const char *name;
        QString table, status;
        int number;
        int isDeleted;
        // 1 stands for a stored order, 0 for a new one.
        quint8 mode;
        enum { Nothing, Refused, Warned } result;
    };
    // The order on the form has number 5. A stored row with number 5 is skipped in mode 1 and
    // refuses in mode 0; number 7 is another order in either mode.
    const QList<TanCase> cases = {
        {"open", u"AUFTRAEGE"_s, u"O"_s, 7, 0, 1, TanCase::Refused},
        {"parked", u"AUFTRAEGE"_s, u"P"_s, 7, 0, 1, TanCase::Refused},
        {"open but deleted", u"AUFTRAEGE"_s, u"O"_s, 7, 1, 1, TanCase::Nothing},
        {"sent", u"AUFTRAEGE"_s, u"S"_s, 7, 0, 1, TanCase::Warned},
        {"archived sent", u"ARCHIV"_s, u"S"_s, 7, 0, 1, TanCase::Warned},
        {"its own stored row", u"AUFTRAEGE"_s, u"O"_s, 5, 0, 1, TanCase::Nothing},
        {"a new order under a number taken meanwhile", u"AUFTRAEGE"_s, u"O"_s, 5, 0, 0, TanCase::Refused},
    };
    for (const TanCase &tan : cases) {
        SCOPED_TRACE(tan.name);
        // Both tables are emptied because a row writes to one or the other, and a leftover from
        // the row before could refuse or warn by itself.
        h.catalogue.orders->exec(u"DELETE FROM AUFTRAEGE"_s);
        h.catalogue.orders->exec(u"DELETE FROM ARCHIV"_s);
        // The quote and the percent sign have a meaning in SQL, so the lookup has to treat the TAN
        // as plain data to find this row.
        h.catalogue.addOrder({{u"AUFTNR"_s, tan.number}, {u"TANCODE"_s, u"T'1%"_s}, {u"STATUS"_s, tan.status},
                              {u"ISDELETED"_s, tan.isDeleted}},
                             tan.table);
        // a TAN that only differs in case is another TAN
        h.catalogue.addOrder({{u"AUFTNR"_s, 9}, {u"TANCODE"_s, u"t'1%"_s}, {u"STATUS"_s, u"O"_s}, {u"ISDELETED"_s, 0}});
        h.state().Modus = tan.mode;
        h.c().setText(u"Auftnr"_s, u"5"_s);
        h.c().setText(u"TANCode"_s, u"T'1%"_s);
        const QString catalogue = catalogueFindings(Side::R);
        const OrderCheckLists lists = h.entry->checks().CheckOrderBeforeSave();
        // A refusal stands alone in place of the catalogue findings; in the other results those
        // findings are all there is. Order 9 is open under the small-letter TAN, so a match
        // without regard to case would refuse in every row.
        EXPECT_EQ(lists.rightErrors, tan.result == TanCase::Refused ? t(u"INPUT_MSG53"_s) : catalogue);
        EXPECT_EQ(lists.rightWarnings, tan.result == TanCase::Warned ? t(u"INPUT_MSG53"_s) : QString());
    }
}

// The seven individual values each visible tab gives the catalogue check.
TEST_P(OrderChecksOnEngines, IndividualValuesByTab)
{
    ControlStore &c = h.c();
    c.setVisible(u"IndPC_R"_s, true);
    // All sheets are hidden first, so that the values come from the one sheet shown afterwards.
    for (int tab = 1; tab <= 99; ++tab) {
        if (c.has(SheetName(Side::R, tab)))
            c.setVisible(SheetName(Side::R, tab), false);
    }

    c.setVisible(SheetName(Side::R, 21), true);
    c.setText(u"RNaehe21"_s, u"400"_s);
    c.setText(u"RPD21"_s, u"31.5"_s);
    // Of the seven values the test writes just the object distance 400 and the pupil distance
    // 31.5; the others have to come out without any input here.
    IndividualValues v = h.entry->checks().individualValues(Side::R);
    // The arrays are compared place by place, so both have to list the values in the same order.
    EXPECT_EQ((std::array{v.inset, v.objectDistance, v.vertexDistance, v.pantoscopicTilt, v.wrapAngle,
                          v.pupilDistance, v.progressionLength}),
              (std::array{0.0, 400.0, 14.0, 8.0, 5.0, 31.5, 16.0}));

    c.setVisible(SheetName(Side::R, 21), false);
    c.setVisible(SheetName(Side::R, 11), true);
    // The inset text 2.5 is filled in but its box is unticked, so the result has to be -1. That
    // keeps "not given" apart from a real 0.
    c.setChecked(u"CBInset11_R"_s, false);
    c.setChecked(u"CBObj11_R"_s, true);
    c.setText(u"RMitte11"_s, u"2.5"_s);
    c.setText(u"RNaehe11"_s, u"380"_s);
    v = h.entry->checks().individualValues(Side::R);
    EXPECT_EQ(v.inset, -1) << "an unticked inset is not given";
    EXPECT_EQ(v.objectDistance, 380);

    // Sheet 11 itself stays visible with its 380, so it is the page control alone that makes the
    // value fall to 0.
    c.setVisible(u"IndPC_R"_s, false);
    v = h.entry->checks().individualValues(Side::R);
    EXPECT_EQ(v.objectDistance, 0) << "no tab counts while the page control is hidden";
}

// With an empty stock-lens code the message is that of a missing code,
// whatever the stock-lens check found.
TEST_P(OrderChecksOnEngines, StockOrderWithoutCode)
{
    // The result is compared as a whole, so no finding of the stock-lens check may stand beside
    // the message.
    h.c().setText(u"SGlasC"_s, QString());
    EXPECT_EQ(h.entry->checks().CheckStockOrderbeforeSave(), t(u"INPUT_MSG29"_s));
}


namespace {

// The log's lines of the modules, each "[module] message".
QStringList logLines(const QString &path, const QStringList &modules)
{
    QFile file(path);
    // A log that cannot be opened counts as one without lines, which is what the run with logging
    // off may leave behind.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringList lines;
    for (const QString &line : QString::fromLatin1(file.readAll()).split(u"\r\n"_s, Qt::SkipEmptyParts)) {
        // The modules are tried within each line, so lines of different modules keep the order
        // they have in the file.
        for (const QString &module : modules) {
            // The closing bracket is part of the search, so "CheckOrder" does not match
            // "CheckOrderBeforsSave". Whatever stands before the bracket is cut off: "x
            // [CheckOrder] y" becomes "[CheckOrder] y".
            const qsizetype at = line.indexOf(u'[' + module + u"] "_s);
            if (at >= 0)
                lines.append(line.mid(at));
        }
    }
    return lines;
}

} // namespace

// With debug logging on each step writes its line first, in order; the
// edging block and the TAN rule write none when they do not run. Off:
// nothing.
TEST_P(OrderChecksOnEngines, LogLinesInOrderWithDebugOnly)
{
    const QString programDir = Init::ProgramDir;
    const bool debug = Init::DebugMode;
    Init::ProgramDir = h.dir.path();
    // Asked for after the directory has been redirected, so that the path belongs to the test's
    // own directory.
    const QString log = Init::LogPath();
    // a new order's set-up checks the edging switch; without it the edging
    // block does not run
    h.c().setChecked(u"CBEdging"_s, false);

    // The run without logging has to come first. The log is not emptied in between, so lines of an
    // earlier run with logging would still be found here.
    Init::DebugMode = false;
    h.entry->checks().CheckOrderBeforeSave();
    EXPECT_TRUE(logLines(log, {u"CheckOrderBeforsSave"_s, u"CheckOrder"_s}).isEmpty());

    Init::DebugMode = true;
    h.entry->checks().CheckOrderBeforeSave();
    const QStringList lines = logLines(log, {u"CheckOrderBeforsSave"_s});
    QStringList expected;
    // The texts are compared character by character, including spelling and the blanks before the
    // dots. There is no TAN line among them, as the form has no TAN.
    for (const char *text :
         {"START : Validations when saving orders in entry mask", "Validate Right lens..", "Validate Left lens..",
          "Validation : Color only on one side in pair (Warning)...",
          "Validation : Different lenses in pair (Error)...",
          "Validation : Different color codes in pair (Error)...",
          "Validation : Missing commission whe ordering sample colored lenses (Error)...",
          "Validation : Different AR coatings in pair (Error)...",
          "Validation : Bigger different in prescription values in pair (Warning)...",
          "Validation : Different sign +/- of cylinder in pair (Warning)...",
          "Validation : proper PD and height usage for orders with shapes (Error)...",
          "Validation : Thickness optimization without shape data (Error)...",
          "Validation : Sport lenses without shape (Error)...",
          "Validation : Thickness optimization only on one side of a pair order (Warning)...",
          "Validation : Complete frame with only one side (Error) ...",
          "Validation : Complete frame without PD and Height (Error) ...",
          "Validation : When Inset needs to be used check if Sum Inset = 0 (Error) ...",
          "Validation : Usage of deviated diameter (Error) ...",
          "Validation : Usage of mandatory Edge/Middle Thickness value with DRILLED and NYLOR and Thickness "
          "optimization (Error) ...",
          "Validation : Different Additions (Warning) ...", "Validation : Usage of balanced lens (Error) ..."})
        expected.append(u"[CheckOrderBeforsSave] "_s + QString::fromLatin1(text));
    EXPECT_EQ(lines, expected);
    // the catalogue check of each line logs between the two lead lines
    const QStringList all = logLines(log, {u"CheckOrderBeforsSave"_s, u"CheckOrder"_s});
    const qsizetype right = all.indexOf(expected.at(1));
    const qsizetype left = all.indexOf(expected.at(2));
    // Stops the test if the lead line is missing, as the index is used further down.
    ASSERT_GE(right, 0);
    // At least one line has to stand between the two: with the right lead line at 1, the left one
    // comes at 3 or later.
    EXPECT_GT(left, right + 1);
    EXPECT_TRUE(all.at(right + 1).startsWith(u"[CheckOrder] "_s));

    // Both values are program-wide, and later tests would otherwise go on logging into this test's
    // directory.
    Init::DebugMode = debug;
    Init::ProgramDir = programDir;
}

// gtest runs the tests of a parameterised suite only once it is instantiated; this supplies the
// engines.
ZK_ON_BOTH_ENGINES(OrderChecksOnEngines);
