/*
 * Checks which translation key ends up on which control of the order-entry form. tables() builds
 * the expected pairs of key and controls, partly by number patterns and partly written out, and
 * shown() picks the field of a control that the row's aspect refers to. The test runs the
 * translation routine once per language on a new harness and compares every listed control with
 * the translation of its key.
 */
#include "FormTexts.h"
#include "OrderEntryHarness.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

// The texts of the order-entry form checked against the tables of the
// form's text description, written out here on their own (not taken from
// the routine's target list): every control a table names shows its key's
// text after the routine ran, in both languages, so no design text is left
// where a key sets one.

namespace {

// Tells shown() which field of a control to read. The aspects are independent of each other, so
// one control may appear in several rows, as SpeichernForm does with a button text and a hint.
enum class Aspect { Text, Hint, Placeholder, PageTitle };

// One key and all the controls that must show it. The aspect comes last and has a default, so the
// many plain text rows can leave it out. A key may occur in more than one row.
struct Row
{
    QString key;
    QStringList controls;
    Aspect aspect = Aspect::Text;
};

// Pads to the two digits used in button and hint keys: 7 becomes "07", while 12 stays as it is.
QString two(int n)
{
    return QString::number(n).rightJustified(2, u'0');
}

// Pads to three digits for label keys and label names: 4 becomes "004" and 106 is unchanged.
QString three(int n)
{
    return QString::number(n).rightJustified(3, u'0');
}

QList<Row> tables()
{
    // The texts of pages 4 to 6 appear twice, on the inner page itself and on a label, so both
    // controls are listed under the one key.
    QList<Row> rows = {
        {u"INPUT_PAGE01"_s, {u"PGLens"_s}},
        {u"INPUT_PAGE02"_s, {u"PGTracing"_s}},
        {u"INPUT_PAGE03"_s, {u"PGCalculation"_s}},
        {u"INPUT_PAGE04"_s, {u"AdvOfficePager21"_s, u"Label9"_s}},
        {u"INPUT_PAGE05"_s, {u"AdvOfficePager22"_s, u"Label10"_s}},
        {u"INPUT_PAGE06"_s, {u"AdvOfficePager23"_s, u"Label12"_s}},
        {u"INPUT_PAGE07"_s, {u"PGKBFrame"_s}},
        {u"INPUT_PAGE08"_s, {u"PGStock"_s}},
    };
    // labels of the same three-digit number
    QList<int> same = {4, 5, 6, 7, 8, 11, 13, 14, 43, 46, 106, 107, 108, 110, 212};
    for (int n = 22; n <= 35; ++n)
        same.append(n);
    // 57 is left out because its text goes to a group box, GBNylorOptions, and not to a label of
    // that number; it has its own row below. For the same reason the next range starts at 63: 61
    // and 62 also feed other controls.
    for (int n : {49, 50, 51, 52, 53, 54, 55, 56, 58, 59, 60})
        same.append(n);
    for (int n = 63; n <= 77; ++n)
        same.append(n);
    // The padded number is used on both sides, so 4 gives INPUT_LBL004 on Label004. The padding is
    // significant: Label4 is a different control and takes INPUT_LBL086.
    for (int n : same)
        rows.append({u"INPUT_LBL"_s + three(n), {u"Label"_s + three(n)}});
    // These rows are written out because the number in the key does not tell which controls show
    // it. INPUT_LBL047, for example, is shared by six labels, only one of which carries the number
    // 47.
    rows += QList<Row>{
        {u"INPUT_LBL001"_s, {u"Label001"_s, u"Label60"_s}},
        {u"INPUT_LBL002"_s, {u"Label002"_s, u"Label98"_s}},
        {u"INPUT_LBL003"_s, {u"Label003"_s, u"Label99"_s}},
        {u"INPUT_LBL012"_s, {u"Label012"_s, u"Label102"_s}},
        {u"INPUT_LBL009"_s, {u"Label009"_s}},
        {u"INPUT_LBL010"_s, {u"Label010"_s}},
        {u"INPUT_LBL015"_s, {u"LBFerne_R"_s, u"LBFerne_L"_s}},
        {u"INPUT_LBL016"_s, {u"LBMitte_R"_s, u"LBMitte_L"_s}},
        {u"INPUT_LBL017"_s, {u"LBNaehe_R"_s, u"LBNaehe_L"_s}},
        {u"INPUT_LBL018"_s, {u"LBPD_R"_s, u"LBPD_L"_s, u"LBPD2_R"_s, u"LBPD4_r"_s, u"LBPD29_L"_s}},
        {u"INPUT_LBL019"_s, {u"LBH_R"_s, u"LBH_L"_s}},
        {u"INPUT_LBL020"_s, {u"LBHSA_R"_s, u"LBHSA_L"_s, u"LBHSA2_R"_s, u"LBHSA29_L"_s}},
        {u"INPUT_LBL021"_s, {u"LBInkl_R"_s, u"LBInkl_L"_s}},
        {u"INPUT_LBL078"_s, {u"LBInkl2_R"_s, u"LBInkl2_L"_s}},
        {u"INPUT_LBL079"_s, {u"LBWrap2_R"_s, u"LBWrap2_L"_s}},
        {u"INPUT_LBL081"_s, {u"LBProgLen3_R"_s, u"LBProglen24_L"_s}},
        {u"INPUT_LBL083"_s, {u"LBNaehe2_R"_s, u"CBObj11_R"_s, u"CBObj29_L"_s}},
        {u"INPUT_LBL109"_s, {u"LBGravAng7_R"_s, u"LBGravAng7_L"_s, u"LBGravAng8_R"_s, u"LBGravAng8_L"_s}},
        {u"INPUT_LBL129"_s, {u"CBInset11_R"_s, u"LBInset13_R"_s, u"LBInset13_L"_s}},
        {u"INPUT_LBL044"_s, {u"Label044"_s, u"Label39"_s}},
        {u"INPUT_LBL045"_s, {u"Label045"_s, u"Label41"_s}},
        {u"INPUT_LBL047"_s,
         {u"Label047"_s, u"Label1"_s, u"Label20"_s, u"Label174"_s, u"Label176"_s, u"Label178"_s}},
        {u"INPUT_LBL048"_s,
         {u"Label048"_s, u"Label2"_s, u"Label17"_s, u"Label173"_s, u"Label175"_s, u"Label177"_s}},
        {u"INPUT_LBL057"_s, {u"GBNylorOptions"_s}},
        {u"INPUT_LBL061"_s, {u"GBDrilledOptions"_s}},
        {u"INPUT_LBL062"_s, {u"SucheFassung"_s}},
        {u"INPUT_LBL084"_s, {u"GroupBox5"_s}},
        {u"INPUT_LBL085"_s, {u"Label3"_s}},
        {u"INPUT_LBL086"_s, {u"Label4"_s}},
        {u"INPUT_LBL087"_s, {u"Label5"_s}},
        {u"INPUT_LBL092"_s, {u"Label21"_s}},
        {u"INPUT_LBL093"_s, {u"Label22"_s}},
        {u"INPUT_LBL111"_s, {u"Panel12"_s}},
        {u"INPUT_LBL112"_s, {u"Panel15"_s}},
        {u"INPUT_LBL113"_s, {u"Label95"_s}},
        {u"INPUT_LBL114"_s, {u"Label6"_s}},
        {u"INPUT_LBL115"_s, {u"Label85"_s}},
        {u"INPUT_LBL116"_s, {u"Label86"_s}},
        {u"INPUT_LBL117"_s, {u"Label90"_s}},
        {u"INPUT_LBL118"_s, {u"Label89"_s}},
        {u"INPUT_LBL119"_s, {u"Label91"_s}},
        {u"INPUT_LBL120"_s, {u"Label94"_s}},
        {u"INPUT_LBL128"_s, {u"RadioGroup1"_s}},
        {u"INPUT_LBL130"_s, {u"Label179"_s}},
        {u"INPUT_LBL132"_s, {u"Label180"_s, u"Label211"_s}},
        {u"INPUT_CHB_01"_s, {u"RAusgleich"_s, u"LAusgleich"_s}},
        {u"INPUT_CHB_02"_s, {u"RPlan"_s, u"LPlan"_s}},
        {u"INPUT_CHB_03"_s, {u"CBEdging"_s}},
        {u"INPUT_CHB_04"_s, {u"EdgingPolish"_s}},
        {u"INPUT_CHB_05"_s, {u"RMDM"_s, u"LMDM"_s}},
        {u"INPUT_CHB_06"_s, {u"CB_AltOpti"_s}},
        {u"INPUT_GB01"_s, {u"GBFrameData"_s}},
        {u"INPUT_GB02"_s, {u"GBEdgingInfo"_s}},
        {u"LENSINFO_LBL003"_s,
         {u"LBKB_Name"_s, u"LBKB_Gender"_s, u"LBKB_Material"_s, u"LBKB_Color"_s, u"LBKB_Height"_s, u"LBKB_Width"_s,
          u"LBKB_dbl"_s, u"LBKB_depth"_s}},
    };
    // The calculation page repeats its value labels for three variants, numbered 0 to 2. Each pass
    // adds three rows, so the same three keys return with a different set of controls.
    for (int v = 0; v < 3; ++v) {
        const QString n = QString::number(v);
        QStringList values;
        // Addition binds tighter than the stream operator, so each operand is a complete name. For
        // v = 1 the list starts with LB_R_MD1, LB_L_MD1, LB_R_RDMIN1 and ends up with six names.
        for (const QString &stem : {u"MD"_s, u"RDMIN"_s, u"RDMAX"_s})
            values << u"LB_R_"_s + stem + n << u"LB_L_"_s + stem + n;
        rows.append({u"INPUT_LBL091"_s, values});
        rows.append({u"INPUT_LBL094"_s, {u"LB_R_ERROR"_s + n, u"LB_L_ERROR"_s + n}});
        rows.append({u"INPUT_LBL095"_s, {u"LB_R_MESSAGE"_s + n, u"LB_L_MESSAGE"_s + n}});
    }
    // buttons
    const QList<std::pair<int, QStringList>> buttons = {
        {1, {u"OK"_s}},
        {2, {u"OKWeiter"_s}},
        {3, {u"Loeschen"_s}},
        {4, {u"Glasberater"_s}},
        {5, {u"Preisauskunft"_s}},
        {6, {u"CopyOrder"_s}},
        {7, {u"Abbruch"_s}},
        {8, {u"SpeichernForm"_s}},
        {9, {u"LadenForm"_s}},
        {10, {u"InOriginal"_s}},
        {12, {u"CopyLeft"_s}},
        {13, {u"CopyRight"_s}},
        {15, {u"BohrAssiR"_s, u"BohrAssiL"_s}},
        {17, {u"FilterLensSelectionR"_s, u"FilterLensSelectionL"_s}},
        {18, {u"Bt3D0"_s, u"BT3D1"_s, u"Bt3D2"_s}},
        {19, {u"DigitizeShape"_s}},
        {20, {u"ShapefromDB"_s}},
        {21, {u"DeleteShape"_s}},
        {22, {u"CalculateIt"_s}},
        {24, {u"LadenTablett"_s}},
        {25, {u"LadenStandard"_s}},
        {26, {u"BTSizeShape"_s}},
        {27, {u"LoeschenForm"_s}},
        {28, {u"BTPrintShapePDF"_s}},
        {29, {u"BTCalc0Details"_s, u"BTCalc1Details"_s, u"BTCalc2Details"_s}},
        {30, {u"Archivieren"_s}},
        {31, {u"BTActivateMDM"_s}},
        {32, {u"BTContinueCF"_s}},
        {33, {u"BTShowStockPieces"_s}},
        {34, {u"BTRtoL"_s}},
        {35, {u"BTLtoR"_s}},
        {36, {u"ImportShape"_s}},
        {38, {u"CalcMDOCB_R"_s}},
        {39, {u"CalcMDOCB_L"_s}},
        {40, {u"BTEasyRekla"_s}},
        {41, {u"BTSaveAsDraft"_s}},
    };
    // Number 11 is absent from the list because the Trace button's caption may carry more than its
    // key's text; the test checks that one separately by its beginning.
    for (const auto &[number, controls] : buttons)
        rows.append({u"INPUT_BT"_s + two(number), controls});
    // hints, and the placeholders of three edits
    QStringList options, codes;
    // Six slots on two sides give twelve names in each list, such as RZu1 and LZu1 for the options
    // and RZuC1 and LZuC1 for their codes. Both lists must be filled before the hint table below
    // copies them.
    for (int slot = 1; slot <= 6; ++slot) {
        for (const QChar side : {u'R', u'L'}) {
            options << side + u"Zu"_s + QString::number(slot);
            codes << side + u"ZuC"_s + QString::number(slot);
        }
    }
    QStringList marks, mills;
    // Holes 1 to 5 on both sides give ten names per list, for example MarkR1 and MarkL1 with hint
    // 31 and FR1 and FL1 with hint 32.
    for (int hole = 1; hole <= 5; ++hole) {
        marks << u"MarkR"_s + QString::number(hole) << u"MarkL"_s + QString::number(hole);
        mills << u"FR"_s + QString::number(hole) << u"FL"_s + QString::number(hole);
    }
    const QList<std::pair<int, QStringList>> hints = {
        {1, {u"Kommnr"_s}},
        {2, {u"kommtext"_s}},
        {3, {u"Bemerkung"_s}},
        {4, {u"TANCode"_s}},
        {5, {u"RP1_Code"_s, u"LP1_Code"_s}},
        {6, {u"RP1_Wert"_s, u"RP2_Wert"_s, u"LP1_Wert"_s, u"LP2_Wert"_s}},
        {7, {u"RP1_Achse"_s, u"RP2_Achse"_s, u"LP1_Achse"_s, u"LP2_Achse"_s}},
        {8, {u"RGlascode"_s, u"LGlascode"_s}},
        {9, {u"RGlasC"_s, u"LGlasC"_s}},
        {10, {u"RDurchm"_s, u"LDurchm"_s}},
        {11, {u"RAusgleich"_s, u"LAusgleich"_s}},
        {12, {u"RPlan"_s, u"LPlan"_s}},
        {13, {u"RSphaere"_s, u"LSphaere"_s}},
        {14, {u"RZylinder"_s, u"LZylinder"_s}},
        {15, {u"RAchse"_s, u"LAchse"_s}},
        {16, {u"RAddition"_s, u"LAddition"_s}},
        {17, {u"RDurchm2"_s, u"LDurchm2"_s}},
        {18, {u"RRanddicke"_s, u"LRanddicke"_s}},
        {19, {u"RMittendick"_s, u"LMittendick"_s}},
        {20, options},
        {21, codes},
        {22, {u"RFarbcode"_s, u"LFarbcode"_s}},
        {23, {u"RFarbzusat"_s, u"LFarbzusat"_s}},
        {24, {u"SpeedButton1"_s}},
        {25, {u"SpeedButton2"_s}},
        {26, {u"SpeichernForm"_s}},
        {27, {u"LadenForm"_s}},
        {28, {u"InOriginal"_s}},
        {29, {u"SucheFassung"_s}},
        {30, {u"BohrAssiR"_s, u"BohrAssiL"_s}},
        {31, marks},
        {32, mills},
        {33, {u"BTRtoL"_s}},
        {34, {u"BTLtoR"_s}},
        {35, {u"BitBtn1"_s}},
        {36, {u"EndKundenName"_s}},
    };
    // The aspect has to be given here: several of these controls also have a text row, and without
    // it the hint key would be compared with the visible text.
    for (const auto &[number, controls] : hints)
        rows.append({u"INPUT_HINT"_s + two(number), controls, Aspect::Hint});
    // The three edits use the same numbers as in the hint list but another key prefix: kommtext
    // has INPUT_HINT02 as its hint and INPUT_HINTTEXT02 as its placeholder.
    for (const auto &[number, control] :
         {std::pair{2, u"kommtext"_s}, std::pair{3, u"Bemerkung"_s}, std::pair{36, u"EndKundenName"_s}})
        rows.append({u"INPUT_HINTTEXT"_s + two(number), {control}, Aspect::Placeholder});
    return rows;
}

// Reads the one field of the control that the aspect names. Hint and placeholder return at once;
// the other aspects leave the switch and are settled by the kind of control.
QString shown(const ControlStore &c, const QString &control, Aspect aspect)
{
    const ControlEntry &e = c[control];
    switch (aspect) {
    case Aspect::Hint:
        return e.hint;
    case Aspect::Placeholder:
        return e.placeholder;
    case Aspect::PageTitle:
    case Aspect::Text:
        break;
    }
    // A radio group carries its heading in caption, so text would be the wrong field to compare.
    // RadioGroup1 with INPUT_LBL128 is such a case.
    return e.kind == ControlKind::RadioGroup ? e.caption : e.text;
}

} // namespace

TEST(FormTextsTables, EveryControlOfTheTablesShowsItsKeysText)
{
    for (const QString &language : {u"DE"_s, u"EN"_s}) {
        SCOPED_TRACE(language.toStdString());
        // A new harness per language ensures that German texts from the first pass cannot be
        // mistaken for the result of the second.
        OrderEntryHarness h(DbEngine::SQLite, OrderEntryCatalogue::Kind::ZK4, language);
        // The routine is called directly, without opening the form, so the result does not depend
        // on the set-up that runs when the form is shown.
        h.entry->texts().GetTranslations();
        for (const Row &row : tables()) {
            for (const QString &control : row.controls) {
                // Stops the test at the first unknown name, so a misspelt control is reported as
                // missing and not as showing a wrong text.
                ASSERT_TRUE(h.c().has(control)) << control.toStdString();
                // Both sides go through the same translations, so this comparison proves the
                // assignment of keys to controls. That keys have a text of their own is checked in
                // FormTextsTest.cpp against NoTranslation.
                EXPECT_EQ(shown(h.c(), control, row.aspect), h.tr(row.key))
                    << row.key.toStdString() << " -> " << control.toStdString();
            }
        }
        // the Trace button's caption starts with its key's text (the set-up adds the tracer)
        EXPECT_TRUE(h.c().text(u"Trace"_s).startsWith(h.tr(u"INPUT_BT11"_s)));
    }
}
