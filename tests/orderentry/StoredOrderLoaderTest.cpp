/*
 * Loads stored order rows through StoredOrderLoader and compares what the form then shows: control
 * texts and switches, the fields of OrderEntryState and the recorded handler calls. Rows start as
 * PlainLensOrder() and With() replaces single columns, so each case differs from the plain order
 * only in what it names. Simple cases run through LoadingEntry::load(); the tests of bad, missing
 * and archived rows call store(), open() and StoredOrderLoader::load() one by one, because they
 * act or look between the steps or expect an exception. Values in Init are shared by the tests, so
 * those a result depends on are set before the loading, and some are put back after it.
 */
#include "EnginesParam.h"
#include "Init.h"
#include "OmaBuilders.h"
#include "ShapeStorage.h"
#include "StartupLists.h"
#include "StoredOrderRows.h"
#include "TanTables.h"

#include <gtest/gtest.h>

#include <QSqlQuery>
#include <QSqlRecord>

using namespace Qt::StringLiterals;
using StoredOrderRows::PlainLensOrder;
using StoredOrderRows::With;

namespace {

// Joining the list into one text with a line per entry lets gtest print a line-by-line difference
// when two lists disagree, instead of two long lists.
std::string lines(const QStringList &list)
{
    return list.join(u'\n').toStdString();
}

// name=value of the controls and fields a loaded order shows.
QStringList stateOf(LoadingEntry &e, const QStringList &names)
{
    // The result keeps the order of names, so it can be compared line by line with an expectation
    // written in the same order.
    QStringList lines;
    for (const QString &name : names) {
        const ControlEntry &c = e.c().entry(name);
        QString value = c.text;
        // The kind decides which member holds the value: a check box answers with its switch and a
        // radio group with its index, and their text is ignored.
        if (c.kind == ControlKind::CheckBox)
            value = c.checked ? u"checked"_s : u"unchecked"_s;
        else if (c.kind == ControlKind::RadioGroup)
            value = QString::number(c.index);
        // The suffix makes the enabled state part of each comparison: an expected line without it
        // also demands that the control is enabled.
        if (!c.enabled)
            value += u" (disabled)"_s;
        lines.append(name + u'=' + value);
    }
    return lines;
}

// Sums up the state as name=value lines. The numbers are formatted with a decimal point (38.4),
// unlike the control texts, which use a comma (38,4).
QStringList fieldsOf(const OrderEntryState &s)
{
    // ActiveSupplier is read from Init and not from the state passed in, so the result also
    // depends on what the last loading left there.
    return {u"Modus=%1"_s.arg(s.Modus),
            u"IsKomplettbrille=%1"_s.arg(s.IsKomplettbrille),
            u"CFSF6id=%1"_s.arg(s.CFSF6id),
            u"RefOrder=%1"_s.arg(s.RefOrder),
            u"Boxing=%1/%2/%3"_s.arg(s.Boxing_A).arg(s.Boxing_B).arg(s.Boxing_Steg),
            u"hasRight=%1 hasLeft=%2"_s.arg(s.hasRight).arg(s.hasLeft),
            u"Dia=%1/%2"_s.arg(s.R_Dia).arg(s.L_Dia),
            u"DigiShape=%1"_s.arg(s.DigiShape),
            u"EditFromImport=%1"_s.arg(s.EditFromImport),
            u"ActiveSupplier=%1"_s.arg(Init::ActiveSupplier)};
}

// The parameter is the database engine, which each test hands to its LoadingEntry; apart from
// that, both engines have to meet identical expectations.
class StoredOrderOnEngines : public ::testing::TestWithParam<DbEngine>
{
protected:
    // Init outlives a single test, so the value is set before each one; the thickness expectations
    // must not depend on which test ran earlier.
    void SetUp() override { Init::NewThickness = 1; }
};

// The plain order on either engine: every control holds the stored value
// in the form the operator would have typed it; numbers of the
// single-precision columns of MariaDB read as they were written.
TEST_P(StoredOrderOnEngines, APlainLensOrderFillsTheFormAsTyped)
{
    LoadingEntry e(GetParam());
    // Starts from a supplier other than the row's, so that ActiveSupplier=NORVA at the end proves
    // that the loading set it.
    Init::ActiveSupplier = u"OTHER"_s;
    e.load(PlainLensOrder());

    // The format belongs to the expectation. Spheres and cylinders carry a sign and two decimals
    // (+2,50), while prism values and thicknesses drop needless digits (1,5 and 2). The right eye
    // has edge 0 and centre 2,2, so RThickValue shows 2,2; the left has 3,5 and 1,8 and shows 3,5.
    const QStringList expected = {
        u"Auftnr=501 (disabled)"_s, u"Lieferant=NORVA (disabled)"_s, u"kommtext=Müller,Hans"_s, u"Kommnr=K-17"_s,
        u"Bemerkung=Bitte eilig"_s, u"EndKundenName=Endkunde Meier"_s,
        u"RGlasC=100002"_s, u"RGlascode=Einstärken 1.6 Mineral"_s, u"RDurchm=65"_s,
        u"RSphaere=-1,25"_s, u"RZylinder=-0,50"_s, u"RAchse=90"_s, u"RAddition=0,00"_s,
        u"RAusgleich=unchecked"_s, u"RPlan=unchecked"_s, u"RDurchm2=60"_s, u"RFarbzusat=70%"_s,
        u"RP1_Code=0"_s, u"RP1_Wert=1,5"_s, u"RP1_Achse=270"_s, u"RP2_Wert=0"_s,
        u"RRanddicke=0"_s, u"RMittendick=2,2"_s, u"RThickValue=2,2"_s, u"RKurve=4,25"_s, u"CBBaseR=4,25"_s,
        u"LGlasC=200001"_s, u"LGlascode=Gleitsicht Komfort"_s, u"LDurchm=70"_s,
        u"LSphaere=+2,50"_s, u"LZylinder=-0,75"_s, u"LAchse=95"_s, u"LAddition=2,00"_s,
        u"LP1_Code=1"_s, u"LP1_Wert=2"_s, u"LP1_Achse=12"_s,
        u"LRanddicke=3,5"_s, u"LMittendick=1,8"_s, u"LThickValue=3,5"_s,
        u"Edit1=52"_s, u"Edit2=38,4"_s, u"Edit3=18"_s,
        u"RHSA=13,9"_s, u"RHSA29=13,9"_s, u"LHSA12=14,1"_s, u"RPD4=32,3"_s, u"LPD21=31,7"_s,
        u"RH19=16"_s, u"RNaehe11=-1"_s, u"LNaehe11=40"_s, u"RMitte29=2,5"_s, u"LMitte=-1"_s,
        // the sides differ: each keeps its own boxes, though their click
        // handlers would make the two sides of a tab alike
        u"CBObj11_R=unchecked"_s, u"CBObj29_R=unchecked"_s, u"CBObj11_L=checked"_s, u"CBObj29_L=checked"_s,
        u"CBInset24_R=checked"_s, u"CBInset29_R=checked"_s, u"CBInset24_L=unchecked"_s,
        u"EDPD_R=32,5"_s, u"FRPD_L=31,5"_s, u"RPD=32,5"_s, u"LH=21"_s, u"CBEdging=unchecked"_s,
        u"SizeCorr=0"_s, u"DP1_R_X=0 (disabled)"_s, u"FR1=unchecked (disabled)"_s};
    // The control names are taken from the text before the first equals sign, so a new line in
    // expected is enough to check one more control.
    QStringList names;
    for (const QString &line : expected)
        names.append(line.section(u'=', 0, 0));
    EXPECT_EQ(lines(stateOf(e, names)), lines(expected));
    // The index agrees with the thickness shown: 2 goes with the centre value 2,2 on the right, 1
    // with the edge value 3,5 on the left.
    EXPECT_EQ(e.c().index(u"RThickType"_s), 2) << "a centre thickness only";
    EXPECT_EQ(e.c().index(u"LThickType"_s), 1) << "the edge thickness wins";
    // Dia takes the first diameter of each eye, 65 and 70, and not the 60 of RDurchm2.
    EXPECT_EQ(fieldsOf(e.state()),
              (QStringList{u"Modus=1"_s, u"IsKomplettbrille=0"_s, u"CFSF6id="_s, u"RefOrder=4711"_s,
                           u"Boxing=52/38.4/18"_s, u"hasRight=1 hasLeft=1"_s, u"Dia=65/70"_s, u"DigiShape=0"_s,
                           u"EditFromImport=0"_s, u"ActiveSupplier=NORVA"_s}));
    // no shape: every entry unused
    EXPECT_EQ(e.state().Shape_R[0], TShapeRecord{});
    // Index 1000 is the last one of a table of 1001 entries, so the first and the last entry are
    // looked at, one on each side.
    EXPECT_EQ(e.state().Shape_L[1000], TShapeRecord{});
    EXPECT_FALSE(e.state().pieceCountMode());
}

// A piece-count line (also how a stock-grid line is stored) on either
// engine: the marker is the number 99.99.
TEST_P(StoredOrderOnEngines, APieceCountLineOpensInPieceCountMode)
{
    LoadingEntry e(GetParam());
    // With the marker in RRANDDICKE, RMITTENDIC no longer means a thickness but the number of
    // pieces: 4.0 becomes the text 4 in Stueckzahl. The calculation result is stored on purpose,
    // so that the check for CalcXML below has something to leave out.
    e.load(With(PlainLensOrder(), {{u"RGLASCODE"_s, u"100001"_s}, {u"RRANDDICKE"_s, 99.99},
                                   {u"RMITTENDIC"_s, 4.0}, {u"CALCRESULTXML0"_s, u"<calc/>"_s}}));
    EXPECT_TRUE(e.state().pieceCountMode());
    EXPECT_EQ(e.c().text(u"Stueckzahl"_s), u"4"_s);
    EXPECT_EQ(e.c().text(u"RGlascode"_s), u"Einstärken 1.5"_s) << "a stock lens stays chosen";
    EXPECT_FALSE(e.c().visible(u"Label1"_s));
    EXPECT_TRUE(e.recorder->callsOf({u"CalcXML"_s}).isEmpty()) << "no result goes into the controls";
    EXPECT_EQ(e.state().R_PD, 32.5) << "the centration still comes from the row";
}

// Every kind of stored row, on either engine, summed up in the fields that
// tell the kinds apart.
TEST_P(StoredOrderOnEngines, EveryKindOfRowLoadsAsItsKind)
{
    // One point with radius 21.5, a value that differs from the tracer record's 26, so the first
    // radius tells which source filled the table.
    const QString digi = u"<DigiShape><items><item><radius>21.5</radius><angle>0</angle></item></items>"
                         u"</DigiShape>"_s;
    ShapeTable right = MakeShapeTable(1000), left = MakeShapeTable(1000);
    // A circle of 1000 points in steps of 0.36 degrees, which makes one full turn; both sides are
    // alike because the summary reads only the right one.
    for (int i = 0; i < 1000; ++i)
        right[i] = left[i] = {26.0, i * 0.36};
    // The column holds the record as scrambled hex text, so the test builds it by the same two
    // steps instead of keeping a ready-made text.
    const QString record = QString::fromLatin1(ScrambleToHex(BuildOmaRecord(right, left).record));
    // The expected lines follow the order of the summary built in the loop below; both have to
    // change together.
    struct Case
    {
        const char *name;
        QVariantMap changes;
        QStringList expected;
    };
    // The cases differ in telling fields. A DigiShape alone gives shape=0 but still edging=1 and
    // R0=21.5; with a tracer record added, shape becomes 1 and R0 turns to 26, because the
    // record's points replace the DigiShape's. Without either, R0 is -1, the radius of an unused
    // entry.
    const QList<Case> cases = {
        {"a plain lens order", {},
         {u"Modus=1"_s, u"kb=0 set="_s, u"pieces=0"_s, u"digi=0 shape=0 edging=0"_s, u"R0=-1"_s, u"import=0"_s}},
        {"a piece-count line", {{u"RGLASCODE"_s, u"100001"_s}, {u"RRANDDICKE"_s, 99.99}, {u"RMITTENDIC"_s, 6.0}},
         {u"Modus=1"_s, u"kb=0 set="_s, u"pieces=6"_s, u"digi=0 shape=0 edging=0"_s, u"R0=-1"_s, u"import=0"_s}},
        {"a DigiShape only", {{u"DIGISHAPEXML_R"_s, digi}},
         {u"Modus=1"_s, u"kb=0 set="_s, u"pieces=0"_s, u"digi=1 shape=0 edging=1"_s, u"R0=21.5"_s, u"import=0"_s}},
        {"a DigiShape and a tracer record", {{u"DIGISHAPEXML_R"_s, digi}, {u"TRACERBIN"_s, record}},
         {u"Modus=1"_s, u"kb=0 set="_s, u"pieces=0"_s, u"digi=1 shape=1 edging=1"_s, u"R0=26"_s, u"import=0"_s}},
        {"complete spectacles", {{u"SF6ID"_s, u"CF2"_s}, {u"KBNUMMER"_s, u"KB-1"_s}, {u"STATUS"_s, u"P"_s}},
         {u"Modus=1"_s, u"kb=1 set=CF2"_s, u"pieces=0"_s, u"digi=0 shape=0 edging=0"_s, u"R0=-1"_s,
          u"import=0"_s}},
        {"an imported order", {{u"SENDEDATEI"_s, u"IMPORTED"_s}, {u"STATUS"_s, u"S"_s}},
         {u"Modus=2"_s, u"kb=0 set="_s, u"pieces=0"_s, u"digi=0 shape=0 edging=0"_s, u"R0=-1"_s, u"import=1"_s}},
        {"a sent and printed order", {{u"STATUS"_s, u"X"_s}},
         {u"Modus=2"_s, u"kb=0 set="_s, u"pieces=0"_s, u"digi=0 shape=0 edging=0"_s, u"R0=-1"_s, u"import=0"_s}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A new entry for each case, so no control or shape of the previous row can show up in the
        // next.
        LoadingEntry e(GetParam());
        // The block setting is on for every case, not just the imported one, so import=0 in the
        // others shows that the setting alone does not mark an order as imported.
        e.h.setIni(u"MAIN"_s, u"BLOCKIMPORTEDLENS"_s, u"YES"_s);
        e.load(With(PlainLensOrder(), c.changes));
        const OrderEntryState &s = e.state();
        // The piece count is read only in piece-count mode and is 0 otherwise, so pieces=6 needs
        // both the mode and the text of Stueckzahl to be right.
        const QStringList summary = {
            u"Modus=%1"_s.arg(s.Modus),
            u"kb=%1 set=%2"_s.arg(s.IsKomplettbrille).arg(s.CFSF6id),
            u"pieces=%1"_s.arg(s.pieceCountMode() ? e.c().text(u"Stueckzahl"_s) : u"0"_s),
            u"digi=%1 shape=%2 edging=%3"_s.arg(s.DigiShape).arg(s.hasShape()).arg(e.c().checked(u"CBEdging"_s)),
            u"R0=%1"_s.arg(s.Shape_R[0].Radius),
            u"import=%1"_s.arg(s.EditFromImport)};
        EXPECT_EQ(lines(summary), lines(c.expected));
        // Whatever cursor the loading shows meanwhile, the arrow has to be back when it ends, for
        // each kind of row.
        EXPECT_EQ(e.cursorShape, Qt::ArrowCursor);
    }
}

// The bodies written with TEST_P run only for the parameters of an instantiation; without this
// line the three tests above would not be carried out.
ZK_ON_BOTH_ENGINES(StoredOrderOnEngines);

// The operations the loading runs, in their order, with the values the
// later pages and the calculation controls see.
TEST(StoredOrderLoader, RunsTheHandlersInTheOrderOfTheOperatorsEntry)
{
    Init::NewThickness = 1;
    LoadingEntry e;
    // The plain order is extended by frame, bevel, position and two calculation results, so that
    // the handlers for them have a value to be called with.
    e.load(With(PlainLensOrder(), {{u"FRAMEMATERIAL"_s, e.h.tr(u"INPUT_CB0101"_s)},
                                   {u"EDGINGTYPE"_s, u"Formrand"_s}, {u"BEVELTYPE"_s, u"Spitzfacette"_s},
                                   {u"EDGINGPOSTYPE"_s, u"Mitte"_s}, {u"EDGINGPOSTYPEVALUE"_s, u"0"_s},
                                   {u"CALCRESULTXML0"_s, u"<r0/>"_s}, {u"CALCRESULTXML1"_s, u"<r1/>"_s}}));
    // The underscore is needed because Qt defines slots as a keyword macro. The list gets ten
    // names for each side, right before left: RZuC1Exit, RZu1Change, RZuC2Exit and so on.
    QStringList slots_;
    for (const QChar side : {u'R', u'L'}) {
        for (int slot = 1; slot <= 5; ++slot)
            slots_ << u"%1ZuC%2Exit"_s.arg(side).arg(slot) << u"%1Zu%2Change"_s.arg(side).arg(slot);
    }
    // Only calls with these names are fetched from the recorder; a handler that is missing here
    // can never be matched, even if expected lists it.
    QStringList names = {u"GetTranslations"_s, u"ResetFields"_s, u"RGlasCExit"_s, u"RDurchmChange"_s,
                         u"RP1_CodeClick"_s, u"StueckzahlDeactivate"_s, u"LGlasCExit"_s, u"LDurchmChange"_s,
                         u"LP1_CodeClick"_s, u"SetIndivData"_s, u"TANCodeEnter"_s, u"FrameMaterialChange"_s,
                         u"BohrEnable"_s, u"EdgingTypeChange"_s, u"BevelTypeChange"_s, u"EdgingPosTypeChange"_s,
                         u"EdgingPosTypeValueChange"_s, u"SetCalcData"_s, u"CalcXML"_s, u"Elliptical"_s,
                         u"DrawCalc"_s, u"DisplayCalcresults"_s, u"SetShapeFunctions"_s};
    names += slots_;
    // The order is that of the form: the complete right eye, the complete left eye, the frame and
    // edging, then the calculation. Each entry is compared as the recorder writes it, with its
    // arguments, such as CalcXML(0,<r0/>).
    QStringList expected = {u"GetTranslations"_s, u"ResetFields"_s, u"RGlasCExit"_s, u"RDurchmChange"_s,
                            // the choice changes (its click) and the explicit call
                            u"RP1_CodeClick"_s, u"RP1_CodeClick"_s, u"StueckzahlDeactivate"_s};
    // The first ten slot names are those of the right eye and belong between the two lens blocks;
    // the remaining ten follow the left lens.
    expected += slots_.mid(0, 10);
    expected += {u"LGlasCExit"_s, u"LDurchmChange"_s, u"LP1_CodeClick"_s, u"LP1_CodeClick"_s};
    expected += slots_.mid(10);
    expected += {u"SetIndivData"_s, u"TANCodeEnter"_s,
                 u"FrameMaterialChange[%1|0]"_s.arg(e.h.tr(u"INPUT_CB0101"_s)),
                 u"BohrEnable(0)"_s, // only the one configuration drills
                 u"EdgingTypeChange[Formrand]"_s, u"BevelTypeChange[Spitzfacette]"_s,
                 u"EdgingPosTypeChange[Mitte]"_s, u"EdgingPosTypeValueChange[0]"_s, u"SetCalcData"_s,
                 u"CalcXML(0,<r0/>)"_s, u"Elliptical(0,3)"_s, u"CalcXML(1,<r1/>)"_s, u"DrawCalc(0)"_s,
                 u"DrawCalc(1)"_s, u"DisplayCalcresults"_s, u"RGlasCExit"_s, u"SetShapeFunctions[1]"_s};
    const QStringList calls = e.recorder->callsOf(names);
    // the lens handlers run each other; only the loading's own calls count here
    QStringList own;
    // Walks through the calls with one position in expected, which moves on only at a match, so
    // calls in between are skipped. If LGlasCExit were never called, own would end at RZu5Change
    // and the comparison would show where the order broke. Extra calls are not reported by this.
    qsizetype next = 0;
    for (const QString &call : calls) {
        if (next < expected.size() && call == expected[next]) {
            own.append(call);
            ++next;
        }
    }
    EXPECT_EQ(own, expected) << calls.join(u"\n"_s).toStdString();
    // the first calls are those of the set-up, before any stored value
    EXPECT_EQ(calls.mid(0, 2), (QStringList{u"GetTranslations"_s, u"ResetFields"_s}));
    // The walk above tolerates calls after the last match, so the end is checked on its own: none
    // of the listed handlers may run after SetShapeFunctions.
    EXPECT_EQ(calls.last(), u"SetShapeFunctions[1]"_s);
}

// The edge cases of a stored row, each as a change of the plain order.
TEST(StoredOrderLoader, EdgeCasesOfTheStoredRow)
{
    // A case can check in two ways: expected compares control texts, and check looks at anything
    // else, such as state or message boxes. before runs on the new entry ahead of the loading and
    // is the place for settings and replaced handlers.
    struct Case
    {
        const char *name;
        QVariantMap changes;
        QStringList expected;                  // name=value as stateOf writes it
        std::function<void(LoadingEntry &)> before = {};
        std::function<void(LoadingEntry &)> check = {};
    };
    const QString kein = u"Kein"_s;
    // Neighbouring values mark the limits: sphere 93 checks RAusgleich and 90 checks LPlan, while
    // 92.99 stays an ordinary sphere, +92,99. An edge of 99.9 is a thickness, yet the text 99,99
    // is the piece-count marker. For the drill slots, a value in X1 or Y1 checks the switch (Y1 of
    // 1.5 checks FR2), but a value in X alone does not (DP1_R_X leaves FR1 unchecked).
    const QList<Case> cases = {
        {"status D is mode 1", {{u"STATUS"_s, u"D"_s}}, {}, {},
         [](LoadingEntry &e) { EXPECT_EQ(e.state().Modus, 1); }},
        {"status S is mode 2", {{u"STATUS"_s, u"S"_s}}, {}, {},
         [](LoadingEntry &e) { EXPECT_EQ(e.state().Modus, 2); }},
        {"status X is mode 2", {{u"STATUS"_s, u"X"_s}}, {}, {},
         [](LoadingEntry &e) { EXPECT_EQ(e.state().Modus, 2); }},
        {"an empty status is mode 2", {{u"STATUS"_s, u""_s}}, {}, {},
         [](LoadingEntry &e) { EXPECT_EQ(e.state().Modus, 2); }},
        {"older piece-count text", {{u"RGLASCODE"_s, u"100001"_s}, {u"RRANDDICKE"_s, u"99,99"_s},
                                    {u"RMITTENDIC"_s, 3.0}},
         {u"Stueckzahl=3"_s}, {}, [](LoadingEntry &e) { EXPECT_TRUE(e.state().pieceCountMode()); }},
        {"an ordinary edge thickness", {{u"RRANDDICKE"_s, 99.9}, {u"RMITTENDIC"_s, 0.0}},
         {u"Stueckzahl=0"_s, u"RRanddicke=99,9"_s, u"RThickValue=99,9"_s}},
        {"opt with blanks empties the second diameter", {{u"RDURCHM"_s, u" opt "_s}, {u"RDURCHM2"_s, u"65"_s}},
         {u"RDurchm2="_s}},
        {"no prism code is a prism", {{u"RP1_CODE"_s, u""_s}}, {u"RP1_Code=0"_s}},
        {"any other code is a decentration", {{u"RP1_CODE"_s, u"X"_s}}, {u"RP1_Code=1"_s}},
        // the switch's click sets the fields as the operator's click does
        {"93 is a balancing lens", {{u"RSPHAERE"_s, 93.0}},
         {u"RAusgleich=checked"_s, u"RSphaere=93 (disabled)"_s, u"RZylinder=0,0 (disabled)"_s,
          u"RPlan=unchecked"_s}},
        {"90 is a plano lens", {{u"LSPHAERE"_s, 90.0}},
         {u"LPlan=checked"_s, u"LSphaere=90 (disabled)"_s, u"LZylinder=0,0 (disabled)"_s,
          u"LAusgleich=unchecked"_s}},
        {"92.99 is an ordinary sphere", {{u"RSPHAERE"_s, 92.99}}, {u"RAusgleich=unchecked"_s, u"RSphaere=+92,99"_s}},
        {"both thicknesses: the edge wins", {{u"RRANDDICKE"_s, 4.0}, {u"RMITTENDIC"_s, 2.0}},
         {u"RThickValue=4"_s, u"RRanddicke=4"_s, u"RMittendick=2"_s}, {},
         [](LoadingEntry &e) { EXPECT_EQ(e.c().index(u"RThickType"_s), 1); }},
        {"near distance 0 checks the switches", {{u"RINAEHE"_s, 0.0}},
         {u"CBObj11_R=checked"_s, u"CBObj19_R=checked"_s, u"CBObj24_R=checked"_s, u"CBObj29_R=checked"_s}},
        {"only a left DigiShape counts as no shape",
         {{u"DIGISHAPEXML_L"_s, u"<DigiShape><items><item><radius>20</radius><angle>0</angle></item></items>"
                                u"</DigiShape>"_s}},
         {u"CBEdging=unchecked"_s, u"RPD=32,5"_s, u"LH=21"_s}, {},
         [](LoadingEntry &e) {
             // The left points are read and DigiShape is set, although edging stays off; the flag
             // alone therefore does not say that edging applies.
             EXPECT_TRUE(e.state().DigiShape);
             EXPECT_EQ(e.state().Shape_L[0], (TShapeRecord{20, 0}));
         }},
        {"an unknown delivery customer leaves the list", {{u"LIEFERKUNDE"_s, u"999"_s}}, {u"AbwLieferung=kept"_s},
         [](LoadingEntry &e) {
             // The list has entries but not the 999 of the row, so the case tests a failed search
             // and not an empty list.
             Init::DeliveryCustomerList = {{u"4711"_s, u"Optik Nord"_s}};
             // ResetFields runs at the start of the loading, so the text it writes here is the
             // state before any stored value. Finding it again at the end shows that the unknown
             // customer left AbwLieferung untouched.
             e.c().define(u"ResetFields"_s, [&e] { e.c().setText(u"AbwLieferung"_s, u"kept"_s); });
         },
         [](LoadingEntry &e) { EXPECT_EQ(e.state().AL, QString()); }},
        {"a customer listed twice takes the later name", {{u"LIEFERKUNDE"_s, u"4711 "_s}},
         {u"AbwLieferung=4711 | Optik Süd"_s},
         [](LoadingEntry &) {
             // The code occurs first and third, so stopping at the first match would give Optik
             // Nord. The stored code has a trailing blank, which must not prevent the match.
             Init::DeliveryCustomerList = {
                 {u"4711"_s, u"Optik Nord"_s}, {u"12"_s, u"X"_s}, {u"4711"_s, u"Optik Süd"_s}};
         },
         [](LoadingEntry &e) {
             // AL holds the bare code without the blank, AL2 the code and name as the control
             // shows them.
             EXPECT_EQ(e.state().AL, u"4711"_s);
             EXPECT_EQ(e.state().AL2, u"4711 | Optik Süd"_s);
         }},
        {"a TAN no longer offered: a sent order loads silently", {{u"TANCODE"_s, u"TAN9"_s}, {u"STATUS"_s, u"S"_s}},
         {u"TANCode="_s}, {}, [](LoadingEntry &e) { EXPECT_TRUE(e.h.box.shown().isEmpty()); }},
        {"a TAN no longer offered: an open order says so once", {{u"TANCODE"_s, u"TAN9"_s}}, {u"TANCode="_s}, {},
         [](LoadingEntry &e) {
             // ASSERT leaves the lambda when no message was shown, so the lines below do not index
             // an empty list.
             ASSERT_EQ(e.h.box.shown().size(), 1);
             EXPECT_EQ(e.h.box.shown()[0].text, e.h.tr(u"INPUT_MSG52"_s));
             EXPECT_EQ(e.h.box.shown()[0].caption, QString());
         }},
        {"an imported order without the block setting", {{u"SENDEDATEI"_s, u"IMPORTED"_s}}, {}, {},
         [](LoadingEntry &e) { EXPECT_FALSE(e.state().EditFromImport); }},
        {"an imported order with the block setting", {{u"SENDEDATEI"_s, u"IMPORTED"_s}}, {},
         [](LoadingEntry &e) { e.h.setIni(u"MAIN"_s, u"BLOCKIMPORTEDLENS"_s, u"YES"_s); },
         [](LoadingEntry &e) { EXPECT_TRUE(e.state().EditFromImport); }},
        {"an empty chamfer takes the setting", {{u"EDGINGCHAMFER"_s, u""_s}}, {u"EdgingChamfer=Fase klein"_s},
         [](LoadingEntry &e) { e.h.setIni(u"MAIN"_s, u"EdgingChamfer"_s, u"Fase klein"_s); }},
        {"a stored chamfer stays", {{u"EDGINGCHAMFER"_s, u"ohne"_s}}, {u"EdgingChamfer=ohne"_s},
         [](LoadingEntry &e) { e.h.setIni(u"MAIN"_s, u"EdgingChamfer"_s, u"Fase klein"_s); }},
        {"a slot end off the x axis checks its switch",
         {{u"DP2_R_X1"_s, 0.0}, {u"DP2_R_Y1"_s, 1.5}, {u"DP3_L_X1"_s, -12.5}, {u"DP1_R_X"_s, -12.5}},
         {u"FR2=checked (disabled)"_s, u"DP2_R_Y1=1,5 (disabled)"_s, u"FL3=checked (disabled)"_s,
          u"DP3_L_X1=-12,5 (disabled)"_s, u"FR1=unchecked (disabled)"_s, u"DP1_R_X=-12,5 (disabled)"_s}},
        {"edging type Kein switches edging off", {{u"EDGINGTYPE"_s, kein}, {u"TRACER128"_s, u"shape"_s}},
         {u"CBEdging=unchecked"_s, u"EdgingType=Kein"_s}},
        {"a shape switches edging on", {{u"TRACER128"_s, u"shape"_s}, {u"PD_R"_s, 30.0}},
         {u"CBEdging=checked"_s, u"FRPD_R=30"_s, u"EDPD_R=30"_s}, {},
         [](LoadingEntry &e) { EXPECT_NE(e.c().text(u"RPD"_s), u"30"_s); }},
        {"a mode changed by a handler does not survive", {{u"STATUS"_s, u"P"_s}}, {},
         [](LoadingEntry &e) { e.c().define(u"SetIndivData"_s, [&e] { e.state().Modus = 3; }); },
         [](LoadingEntry &e) { EXPECT_EQ(e.state().Modus, 1); }},
        {"a lens order keeps its complaint reference", {{u"GOODSPARTS"_s, u"R-88"_s}}, {}, {},
         [](LoadingEntry &e) { EXPECT_EQ(e.state().RefOrder, u"R-88"_s); }},
    };
    // Each case gets its own entry, and the order inside the loop matters: the shared thickness
    // setting first, then before, the loading, the control texts and finally check.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Set again for each case, as it is shared and a thickness expectation depends on it.
        Init::NewThickness = 1;
        LoadingEntry e;
        if (c.before)
            c.before(e);
        e.load(With(PlainLensOrder(), c.changes));
        // With an empty expected list no control is read and two empty texts are compared, so such
        // a case rests on its check alone.
        QStringList names;
        for (const QString &line : c.expected)
            names.append(line.section(u'=', 0, 0));
        EXPECT_EQ(lines(stateOf(e, names)), lines(c.expected));
        if (c.check)
            c.check(e);
        // The customer list belongs to Init and not to the entry; without clearing it, the
        // customers of one case would be offered in the next.
        Init::DeliveryCustomerList.clear();
    }
}

// The frame material and bevel decide the drill switches; only the one
// configuration drills.
TEST(StoredOrderLoader, DrilledFramesAndTheirBevel)
{
    // Both rounds load the same drilled frame and the same bevel, so DrillGrooved is true in both;
    // only the configuration name decides whether BohrEnable gets 1 or 0.
    for (const auto &[config, grooved, drills] :
         {std::tuple{u"NORVA"_s, true, false}, std::tuple{u"XXNORVAXX"_s, true, true}}) {
        SCOPED_TRACE(config.toStdString());
        LoadingEntry e;
        // The name has to be set before load(), during which the drill handlers run.
        Init::ConfigName = config;
        const QString drilled = e.h.tr(u"INPUT_CB0101"_s);
        e.load(With(PlainLensOrder(), {{u"FRAMEMATERIAL"_s, drilled}, {u"BEVELTYPE"_s, e.h.tr(u"INPUT_CB0403"_s)}}));
        // Put back before the checks, so that later tests see the usual configuration name again.
        Init::ConfigName = u"NORVA"_s;
        EXPECT_EQ(e.state().DrillGrooved, grooved);
        // Also fixes the order: the material handler runs before BohrEnable, and its second
        // argument is the grooved flag, written as 1 or 0.
        EXPECT_EQ(e.recorder->callsOf({u"FrameMaterialChange"_s, u"BohrEnable"_s}),
                  (QStringList{u"FrameMaterialChange[%1|%2]"_s.arg(drilled).arg(grooved),
                               u"BohrEnable(%1)"_s.arg(drills)}));
    }
    // The counterpart: the same drilled material with a different bevel is not grooved, so the
    // material alone does not decide.
    LoadingEntry e;
    e.load(With(PlainLensOrder(), {{u"FRAMEMATERIAL"_s, e.h.tr(u"INPUT_CB0101"_s)}, {u"BEVELTYPE"_s, u"Spitz"_s}}));
    EXPECT_FALSE(e.state().DrillGrooved);
}

// The facet position keeps its value in the engraving-angle column.
TEST(StoredOrderLoader, TheFacetValueComesFromTheEngravingAngle)
{
    // The two angles differ in form as well: 2.5 is shown with a comma, while zero appears as 0.0
    // with a point.
    for (const auto &[angle, shown] : {std::pair{2.5, u"2,5"_s}, std::pair{0.0, u"0.0"_s}}) {
        LoadingEntry e;
        e.load(With(PlainLensOrder(), {{u"EDGINGPOSTYPEVALUE"_s, e.h.tr(u"INPUT_CB0601"_s)}, {u"RGRAVANG"_s, angle}}));
        EXPECT_EQ(e.c().text(u"EdgingPosTypeValueValue"_s), shown);
    }
    // With any other kind of position value the angle column must not reach this control, although
    // it holds 2.5 as before.
    LoadingEntry e;
    e.load(With(PlainLensOrder(), {{u"EDGINGPOSTYPEVALUE"_s, u"Mitte"_s}, {u"RGRAVANG"_s, 2.5}}));
    EXPECT_NE(e.c().text(u"EdgingPosTypeValueValue"_s), u"2,5"_s);
}

// A tracer record and both DigiShape texts: the first 360 entries come
// from the record, the rest keep the DigiShape's points; the box from the
// frame fields.
TEST(StoredOrderLoader, TracerRecordOverDigiShapePoints)
{
    // Right and left get different radii, 25 and 24, so a mix-up of the sides would show.
    ShapeTable right = MakeShapeTable(1000), left = MakeShapeTable(1000);
    for (int i = 0; i < 1000; ++i) {
        right[i] = {25.0, i * 0.36};
        left[i] = {24.0, i * 0.36};
    }
    const QString record = QString::fromLatin1(ScrambleToHex(BuildOmaRecord(right, left).record));
    // The points cover all 1001 entries, with the index as angle and radii repeating 30, 31, 32.
    // Any entry the record does not replace can thus be recognised by its number.
    QString digi = u"<DigiShape><items>"_s;
    for (int i = 0; i < 1001; ++i)
        digi += u"<item><radius>%1</radius><angle>%2</angle></item>"_s.arg(30 + i % 3).arg(i);
    digi += u"</items></DigiShape>"_s;

    LoadingEntry e;
    e.load(With(PlainLensOrder(), {{u"TRACERBIN"_s, record}, {u"DIGISHAPEXML_R"_s, digi},
                                   {u"DIGISHAPEXML_L"_s, digi}, {u"BOX_A"_s, 50.5}}));
    const OrderEntryState &s = e.state();
    EXPECT_TRUE(s.DigiShape);
    EXPECT_EQ(s.CurrentOmaRecord, record);
    // The record's radii are compared with a tolerance, the DigiShape points further down exactly.
    EXPECT_NEAR(s.Shape_R[0].Radius, 25.0, 0.01);
    EXPECT_NEAR(s.Shape_L[359].Radius, 24.0, 0.01);
    // The 1000 points of the record end up as one entry for each degree, so entry 359 has the
    // angle 359 and is the last one from the record.
    EXPECT_DOUBLE_EQ(s.Shape_L[359].Angle, 359.0);
    // Entry 360 is the first one left from the DigiShape: 360 is divisible by 3, so its radius is
    // 30. Entry 1000 leaves a remainder of 1 and has 31.
    EXPECT_EQ(s.Shape_R[360], (TShapeRecord{30, 360}));
    EXPECT_EQ(s.Shape_L[1000], (TShapeRecord{30 + 1000 % 3, 1000}));
    // A circle of radius 25 would be 50 wide, so 50.5 can only come from BOX_A.
    EXPECT_EQ(s.Boxing_A, 50.5);
    EXPECT_TRUE(e.c().checked(u"CBEdging"_s));
}

// What outside rows may hold: the loading either goes on or ends with a
// message naming the order; the tables are never overrun and the row is
// never written.
TEST(StoredOrderLoader, BadRowsGoOnOrEndWithAMessage)
{
    // Every column of the plain order is kept but holds NULL, so the loading finds all columns and
    // no values. AUFTNR alone gets its number back, since the row is opened by it.
    QVariantMap nulls;
    const QVariantMap plain = PlainLensOrder();
    for (auto it = plain.cbegin(); it != plain.cend(); ++it)
        nulls.insert(it.key(), QVariant());
    nulls.insert(u"AUFTNR"_s, 501);
    // Far more items than the table has entries. The radius equals the index, so the last entry
    // shows which item landed there.
    QString many = u"<DigiShape><items>"_s;
    for (int i = 0; i < 5000; ++i)
        many += u"<item><radius>%1</radius><angle>1</angle></item>"_s.arg(i);
    many += u"</items></DigiShape>"_s;

    // row is the complete row and not a list of changes, because the NULL case cannot be written
    // as a change of the plain order.
    struct Case
    {
        const char *name;
        QVariantMap row;
        QString error; // part of the message; empty: the loading goes on
        std::function<void(LoadingEntry &)> check = {};
    };
    const QList<Case> cases = {
        {"NULL in every column", nulls, {},
         [](LoadingEntry &e) {
             // A NULL status counts like an empty one and gives mode 2.
             EXPECT_EQ(e.state().Modus, 2);
             EXPECT_EQ(e.c().text(u"RGlasC"_s), QString());
             EXPECT_EQ(e.c().text(u"kommtext"_s), QString());
             EXPECT_EQ(e.c().text(u"RHSA2"_s), QString()) << "the parameter does not apply";
             EXPECT_FALSE(e.state().hasRight);
             EXPECT_EQ(e.state().RefOrder, QString());
         }},
        {"text in number columns",
         With(PlainLensOrder(), {{u"RSPHAERE"_s, u"abc"_s}, {u"PD_R"_s, u"x"_s}, {u"RACHSE"_s, u"9x"_s}}), {},
         [](LoadingEntry &e) {
             // Text that is no number becomes zero in the sphere, which is formatted as a number;
             // the centration and axis controls take the text unchanged.
             EXPECT_EQ(e.c().text(u"RSphaere"_s), u"+0,00"_s);
             EXPECT_EQ(e.c().text(u"FRPD_R"_s), u"x"_s) << "shown as stored";
             EXPECT_EQ(e.c().text(u"RAchse"_s), u"9x"_s);
         }},
        {"a DigiShape that is not XML", With(PlainLensOrder(), {{u"DIGISHAPEXML_R"_s, u"<DigiShape><items>"_s}}),
         u"DIGISHAPEXML_R"_s},
        {"a DigiShape with a document type",
         With(PlainLensOrder(), {{u"DIGISHAPEXML_R"_s, u"<!DOCTYPE x [<!ENTITY a \"b\">]><DigiShape/>"_s}}),
         u"DIGISHAPEXML_R"_s},
        {"a DigiShape without items",
         With(PlainLensOrder(), {{u"DIGISHAPEXML_R"_s, u"<DigiShape><points/></DigiShape>"_s}}), {},
         [](LoadingEntry &e) {
             // A well-formed document without points is accepted: the flag is set, but the table
             // stays unused.
             EXPECT_TRUE(e.state().DigiShape);
             EXPECT_EQ(e.state().Shape_R[0], TShapeRecord{});
         }},
        {"a DigiShape of 5000 items", With(PlainLensOrder(), {{u"DIGISHAPEXML_R"_s, many}}), {},
         [](LoadingEntry &e) {
             // The size is asserted first because the next line reads index 1000. Items from 1001
             // on are dropped, so the last entry holds item 1000 with radius 1000.
             ASSERT_EQ(e.state().Shape_R.size(), 1001u);
             EXPECT_EQ(e.state().Shape_R[1000], (TShapeRecord{1000, 1}));
         }},
        {"a tracer record that is garbage",
         With(PlainLensOrder(), {{u"TRACERBIN"_s, u"ZZ\u00ff\u00fe12;;;TRCFMT=1;9999999;E;R;F\r\nR=1"_s}}), {},
         [](LoadingEntry &e) {
             // Only the sizes are checked, as the point is that an unreadable record neither stops
             // the loading nor changes the length of the tables.
             EXPECT_EQ(e.state().Shape_R.size(), 1001u);
             EXPECT_EQ(e.state().Shape_L.size(), 1001u);
         }},
        {"codes the catalogue lacks",
         With(PlainLensOrder(), {{u"RGLASCODE"_s, u"999999"_s}, {u"RZU1"_s, u"QQ99"_s}, {u"RFARBCODE"_s, u"ZZ"_s}}),
         {},
         [](LoadingEntry &e) {
             // as a typed code the catalogue lacks: the eye is cleared
             EXPECT_EQ(e.c().text(u"RGlascode"_s), QString());
             EXPECT_EQ(e.c().text(u"RFarbcode"_s), QString());
             EXPECT_FALSE(e.state().hasRight);
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        LoadingEntry e;
        // Storing, opening and loading are separate steps here so that the table can be read
        // between them and an exception can be caught around the loading alone.
        e.store(c.row);
        e.open(501);
        // Reads the whole table afresh from the database at each call, one text per row. NULL and
        // an empty text look alike in it, so a change from one to the other would go unnoticed.
        const auto stored = [&] {
            QSqlQuery q = e.h.catalogue.orders->exec(u"SELECT * FROM AUFTRAEGE"_s);
            QStringList rows;
            while (q.next()) {
                QStringList values;
                for (int i = 0; i < q.record().count(); ++i)
                    values.append(q.value(i).toString());
                rows.append(values.join(u'|'));
            }
            return rows;
        };
        // Taken after open(), so the comparison at the end covers only what the loading itself
        // does.
        const QStringList before = stored();
        if (c.error.isEmpty()) {
            EXPECT_NO_THROW(StoredOrderLoader(*e.h.entry).load());
            if (c.check)
                c.check(e);
        } else {
            // Caught by hand rather than with EXPECT_THROW, because the message is examined too;
            // an exception of another type leaves the test and fails it.
            try {
                StoredOrderLoader(*e.h.entry).load();
                ADD_FAILURE() << "the loading went on";
            } catch (const StoredOrderLoadError &error) {
                // The message has to begin with the order number's sentence and name the column
                // further on, so the user learns both.
                EXPECT_TRUE(error.message().startsWith(e.h.tr(u"LOADORDER_MSG01"_s).arg(501)))
                    << error.message().toStdString();
                EXPECT_TRUE(error.message().contains(c.error)) << error.message().toStdString();
            }
        }
        // Holds for both outcomes: a loading that fails midway must not have written anything
        // either.
        EXPECT_EQ(stored(), before);
    }
}

// A row gone meanwhile, and a row without a column the loading reads.
TEST(StoredOrderLoader, AMissingRowOrColumnEndsTheLoading)
{
    // Nothing has been stored yet, so order 777 does not exist. Opening it passes, and it is the
    // loading that reports the missing row.
    LoadingEntry e;
    e.open(777);
    try {
        StoredOrderLoader(*e.h.entry).load();
        ADD_FAILURE() << "an empty order was loaded";
    } catch (const StoredOrderLoadError &error) {
        EXPECT_EQ(error.message(), e.h.tr(u"LOADORDER_MSG01"_s).arg(777) + u'\n' + e.h.tr(u"LOADORDER_MSG02"_s));
    }
    e.store(PlainLensOrder());
    e.open(501);
    // The column is taken out of the row already read, not out of the database, so this has to
    // happen after open(). The replacement under another name keeps the number of columns the
    // same.
    e.state().QAuftrag.row.remove(u"EDGINGCHAMFER"_s);
    e.state().QAuftrag.row.insert(u"EDGINGCHAMFER_OLD"_s, QString());
    // The inner block checks the message and throws the same exception on, so that EXPECT_THROW
    // can still check its type; without the rethrow it would report that nothing was thrown.
    EXPECT_THROW(
        {
            try {
                StoredOrderLoader(*e.h.entry).load();
            } catch (const StoredOrderLoadError &error) {
                EXPECT_TRUE(error.message().contains(u"EDGINGCHAMFER"_s)) << error.message().toStdString();
                throw;
            }
        },
        StoredOrderLoadError);
}

// An order of the archive view is read from ARCHIV.
TEST(StoredOrderLoader, AnArchivedOrderComesFromTheArchive)
{
    // Order 501 is put into both tables with different texts, so the text shown reveals which
    // table was read.
    LoadingEntry e;
    e.store(With(PlainLensOrder(), {{u"KOMMTEXT"_s, u"im Archiv"_s}, {u"STATUS"_s, u"X"_s}}), u"ARCHIV"_s);
    e.store(With(PlainLensOrder(), {{u"KOMMTEXT"_s, u"offen"_s}}));
    e.open(501, u"ARCHIV"_s);
    StoredOrderLoader(*e.h.entry).load();
    EXPECT_EQ(e.c().text(u"kommtext"_s), u"im Archiv"_s);
    // The archived row has status X and gives mode 2, whereas the open row, with the plain order's
    // status, would give 1.
    EXPECT_EQ(e.state().Modus, 2);
}

} // namespace
