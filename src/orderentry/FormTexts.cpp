/*
 * Writes the translated texts onto the order-entry form. One table pairs translation keys with the
 * controls they feed and says whether the result becomes text, hint or placeholder; a second holds
 * the lists whose items are translated. Both are built once on first use; GetTranslations walks
 * them to fill the form, and Keys collects the distinct keys from them. After the texts, the same
 * run sets the language of the calculation controls and places the two sides' result columns.
 */
#include "FormTexts.h"

#include "CalcControls.h"
#include "ControlNames.h"
#include "ControlStore.h"
#include "Init.h"
#include "OrderEntry.h"
#include "TIniFile.h"
#include "Translations.h"

using namespace Qt::StringLiterals;

namespace {

using What = FormTexts::Target::What;

// Three digits with leading zeros: 9 gives INPUT_LBL009, 113 gives INPUT_LBL113.
QString lbl(int number)
{
    return u"INPUT_LBL"_s + QString::number(number).rightJustified(3, u'0');
}

// Padded as well, so label(5) is Label005, not the Label5 that the table names directly. Mixing
// the two forms up sends a text to another control.
QString label(int number)
{
    return u"Label"_s + QString::number(number).rightJustified(3, u'0');
}

// Both sides' controls by the suffix pattern (LBPD2_R, LBPD2_L) for each tab.
QStringList bothSides(const QString &stem, const QList<int> &tabs)
{
    QStringList names;
    for (int tab : tabs) {
        // Tab 1 is passed on as number 0, other tabs under their own number. The tabs {1, 2} thus
        // give four names: R and L for 0, then R and L for 2.
        for (Side side : {Side::R, Side::L})
            names.append(SuffixName(side, stem, tab == 1 ? 0 : tab));
    }
    return names;
}

QStringList pair(const QString &stem)
{
    return {u"R"_s + stem, u"L"_s + stem};
}

// Both ends count: MarkR from 1 to 5 gives MarkR1 to MarkR5. A last below first gives an empty
// list.
QStringList numbered(const QString &prefix, int first, int last, const QString &suffix = {})
{
    QStringList names;
    for (int i = first; i <= last; ++i)
        names.append(prefix + QString::number(i) + suffix);
    return names;
}

QStringList bothPrefixes(const QString &stem, int first, int last)
{
    return numbered(u"R"_s + stem, first, last) + numbered(u"L"_s + stem, first, last);
}

// LB_R_MD0, LB_L_MD0, ... for the three variants
QStringList results(const QStringList &stems)
{
    QStringList names;
    // The variant is the outermost loop and the side the innermost, so three stems give 18 names.
    for (int v = 0; v < 3; ++v) {
        for (const QString &stem : stems) {
            for (const QChar side : {u'R', u'L'})
                names.append(u"LB_"_s + side + u'_' + stem + QString::number(v));
        }
    }
    return names;
}

// GetTranslations applies the entries in this order, so for a control listed twice with the same
// kind of target the later text would win. Different kinds go together: kommtext has a hint and a
// placeholder.
QList<FormTexts::Target> buildTargets()
{
    QList<FormTexts::Target> t;
    auto text = [&t](const QString &key, const QStringList &controls) { t.append({key, controls, What::Text}); };
    auto hint = [&t](const QString &key, const QStringList &controls) { t.append({key, controls, What::Hint}); };

    text(u"INPUT_CAPTION"_s, {u"Eingabemaske"_s});
    text(u"INPUT_PAGE01"_s, {u"PGLens"_s});
    text(u"INPUT_PAGE02"_s, {u"PGTracing"_s});
    text(u"INPUT_PAGE03"_s, {u"PGCalculation"_s});
    text(u"INPUT_PAGE04"_s, {u"AdvOfficePager21"_s, u"Label9"_s});
    text(u"INPUT_PAGE05"_s, {u"AdvOfficePager22"_s, u"Label10"_s});
    text(u"INPUT_PAGE06"_s, {u"AdvOfficePager23"_s, u"Label12"_s});
    text(u"INPUT_PAGE07"_s, {u"PGKBFrame"_s});
    text(u"INPUT_PAGE08"_s, {u"PGStock"_s});

    // labels fed by the key of their own number
    QList<int> own;
    // The ranges include both ends; a single number is written twice. 57, 61 and 62 are missing
    // because their keys feed controls of other names further down, and 44 because its key feeds a
    // second label too.
    for (const auto &[first, last] : {std::pair{4, 8}, {11, 11}, {13, 14}, {22, 35}, {43, 43}, {46, 46}, {49, 56},
                                      {58, 60}, {63, 77}, {106, 108}, {110, 110}, {212, 212}}) {
        for (int n = first; n <= last; ++n)
            own.append(n);
    }
    for (int n : own)
        text(lbl(n), {label(n)});

    text(lbl(1), {label(1), u"Label60"_s});
    text(lbl(2), {label(2), u"Label98"_s});
    text(lbl(3), {label(3), u"Label99"_s});
    text(lbl(12), {label(12), u"Label102"_s});
    text(lbl(9), {label(9)});
    text(lbl(10), {label(10)});
    text(lbl(15), bothSides(u"LBFerne"_s, {1}));
    text(lbl(16), bothSides(u"LBMitte"_s, {1}));
    text(lbl(17), bothSides(u"LBNaehe"_s, {1}));
    text(lbl(18), bothSides(u"LBPD"_s, {1, 2, 3, 4, 5, 6, 8, 10, 11, 12, 13, 14, 15, 16, 17, 19, 20, 21, 23, 24, 26, 29}));
    text(lbl(19), bothSides(u"LBH"_s, {1}));
    text(lbl(20), bothSides(u"LBHSA"_s, {1, 2, 3, 5, 6, 8, 10, 11, 12, 13, 14, 15, 16, 17, 23, 24, 26, 29}));
    text(lbl(21), bothSides(u"LBInkl"_s, {1}));
    // Tab 1 is not listed because its LBInkl takes key 21 above; adding it here would overwrite
    // that text with key 78.
    const QList<int> frameTabs = {2, 3, 5, 6, 8, 10, 11, 12, 13, 14, 15, 16, 17, 23, 24, 26, 29};
    text(lbl(78), bothSides(u"LBInkl"_s, frameTabs));
    text(lbl(79), bothSides(u"LBWrap"_s, frameTabs));
    text(lbl(81), bothSides(u"LBProgLen"_s, {3, 5, 11, 12, 13, 19, 24, 29}));
    // One key serves two families: CBObj covers tabs 11, 19, 24 and 29, which the LBNaehe list
    // leaves out.
    text(lbl(83), bothSides(u"LBNaehe"_s, {2, 3, 5, 12, 13, 14, 15, 16, 17, 21, 26})
                      + bothSides(u"CBObj"_s, {11, 19, 24, 29}));
    text(lbl(109), bothSides(u"LBGravAng"_s, {7, 8}));
    text(lbl(129), bothSides(u"CBInset"_s, {11, 19, 24, 29}) + bothSides(u"LBInset"_s, {13}));
    text(lbl(44), {label(44), u"Label39"_s});
    text(lbl(45), {label(45), u"Label41"_s});
    text(lbl(47), {label(47), u"Label1"_s, u"Label20"_s, u"Label174"_s, u"Label176"_s, u"Label178"_s});
    text(lbl(48), {label(48), u"Label2"_s, u"Label17"_s, u"Label173"_s, u"Label175"_s, u"Label177"_s});
    text(lbl(57), {u"GBNylorOptions"_s});
    text(lbl(61), {u"GBDrilledOptions"_s});
    text(lbl(62), {u"SucheFassung"_s});
    text(lbl(84), {u"GroupBox5"_s});
    text(lbl(85), {u"Label3"_s});
    text(lbl(86), {u"Label4"_s});
    text(lbl(87), {u"Label5"_s});
    // Puts one text into all 18 result labels, the same ones that values() names, so a further run
    // of GetTranslations replaces whatever they show.
    text(lbl(91), results({u"MD"_s, u"RDMIN"_s, u"RDMAX"_s}));
    text(lbl(92), {u"Label21"_s});
    text(lbl(93), {u"Label22"_s});
    text(lbl(94), results({u"ERROR"_s}));
    text(lbl(95), results({u"MESSAGE"_s}));
    text(lbl(111), {u"Panel12"_s});
    text(lbl(112), {u"Panel15"_s});
    const QStringList frameHeadings = {u"Label95"_s, u"Label6"_s,  u"Label85"_s, u"Label86"_s,
                                       u"Label90"_s, u"Label89"_s, u"Label91"_s, u"Label94"_s};
    // The position picks the key: Label95 gets 113, Label6 gets 114 and Label94, the eighth, gets
    // 120. An insertion in the middle shifts the keys of the labels after it.
    for (int i = 0; i < frameHeadings.size(); ++i)
        text(lbl(113 + i), {frameHeadings[i]});
    text(lbl(128), {u"RadioGroup1"_s});
    text(lbl(130), {u"Label179"_s});
    text(lbl(132), {u"Label180"_s, u"Label211"_s});

    text(u"INPUT_CHB_01"_s, pair(u"Ausgleich"_s));
    text(u"INPUT_CHB_02"_s, pair(u"Plan"_s));
    text(u"INPUT_CHB_03"_s, {u"CBEdging"_s});
    text(u"INPUT_CHB_04"_s, {u"EdgingPolish"_s});
    text(u"INPUT_CHB_05"_s, pair(u"MDM"_s));
    text(u"INPUT_CHB_06"_s, {u"CB_AltOpti"_s});
    text(u"INPUT_GB01"_s, {u"GBFrameData"_s});
    text(u"INPUT_GB02"_s, {u"GBEdgingInfo"_s});

    // The number belongs to the key and is no position, so gaps such as 14, 16 and 23 do no harm.
    // Entry 1 becomes INPUT_BT01.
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
        {11, {u"Trace"_s}},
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
        // the frame-availability button of the complete-spectacles page
        {37, {u"BTFrameAvail"_s}},
        {38, {u"CalcMDOCB_R"_s}},
        {39, {u"CalcMDOCB_L"_s}},
        {40, {u"BTEasyRekla"_s}},
        {41, {u"BTSaveAsDraft"_s}},
    };
    for (const auto &[number, controls] : buttons)
        text(u"INPUT_BT"_s + QString::number(number).rightJustified(2, u'0'), controls);

    const QList<std::pair<int, QStringList>> hints = {
        {1, {u"Kommnr"_s}},
        {2, {u"kommtext"_s}},
        {3, {u"Bemerkung"_s}},
        {4, {u"TANCode"_s}},
        {5, pair(u"P1_Code"_s)},
        {6, {u"RP1_Wert"_s, u"RP2_Wert"_s, u"LP1_Wert"_s, u"LP2_Wert"_s}},
        {7, {u"RP1_Achse"_s, u"RP2_Achse"_s, u"LP1_Achse"_s, u"LP2_Achse"_s}},
        {8, pair(u"Glascode"_s)},
        {9, pair(u"GlasC"_s)},
        {10, pair(u"Durchm"_s)},
        {11, pair(u"Ausgleich"_s)},
        {12, pair(u"Plan"_s)},
        {13, pair(u"Sphaere"_s)},
        {14, pair(u"Zylinder"_s)},
        {15, pair(u"Achse"_s)},
        {16, pair(u"Addition"_s)},
        {17, pair(u"Durchm2"_s)},
        {18, pair(u"Randdicke"_s)},
        {19, pair(u"Mittendick"_s)},
        {20, bothPrefixes(u"Zu"_s, 1, 6)},
        {21, bothPrefixes(u"ZuC"_s, 1, 6)},
        {22, pair(u"Farbcode"_s)},
        {23, pair(u"Farbzusat"_s)},
        {24, {u"SpeedButton1"_s}},
        {25, {u"SpeedButton2"_s}},
        {26, {u"SpeichernForm"_s}},
        {27, {u"LadenForm"_s}},
        {28, {u"InOriginal"_s}},
        {29, {u"SucheFassung"_s}},
        {30, {u"BohrAssiR"_s, u"BohrAssiL"_s}},
        // the sixth point's marks and milling boxes have none
        {31, numbered(u"MarkR"_s, 1, 5) + numbered(u"MarkL"_s, 1, 5)},
        {32, numbered(u"FR"_s, 1, 5) + numbered(u"FL"_s, 1, 5)},
        {33, {u"BTRtoL"_s}},
        {34, {u"BTLtoR"_s}},
        {35, {u"BitBtn1"_s}},
        {36, {u"EndKundenName"_s}},
    };
    for (const auto &[number, controls] : hints)
        hint(u"INPUT_HINT"_s + QString::number(number).rightJustified(2, u'0'), controls);
    t.append({u"INPUT_HINTTEXT02"_s, {u"kommtext"_s}, What::Placeholder});
    t.append({u"INPUT_HINTTEXT03"_s, {u"Bemerkung"_s}, What::Placeholder});
    t.append({u"INPUT_HINTTEXT36"_s, {u"EndKundenName"_s}, What::Placeholder});

    text(u"LENSINFO_LBL003"_s, {u"LBKB_Name"_s, u"LBKB_Gender"_s, u"LBKB_Material"_s, u"LBKB_Color"_s,
                                u"LBKB_Height"_s, u"LBKB_Width"_s, u"LBKB_dbl"_s, u"LBKB_depth"_s});
    return t;
}

// Two digits are added to a prefix that itself ends in digits: INPUT_CB01 with 1 to 5 gives
// INPUT_CB0101 to INPUT_CB0105.
QStringList keys(const QString &prefix, int first, int last)
{
    QStringList list;
    for (int i = first; i <= last; ++i)
        list.append(prefix + QString::number(i).rightJustified(2, u'0'));
    return list;
}

// The result values of a variant, per side.
QStringList values(QChar side, int variant)
{
    QStringList names;
    for (const QString &stem : {u"MD"_s, u"RDMIN"_s, u"RDMAX"_s})
        names.append(u"LB_"_s + side + u'_' + stem + QString::number(variant));
    return names;
}

} // namespace

// GetTranslations is registered by name because FormSetup runs it through the store in mode 0. The
// handler captures this, so the object must live as long as it can be run.
FormTexts::FormTexts(OrderEntry &entry)
    : m_entry(entry)
    , m_state(entry.state())
    , m_c(entry.controls())
{
    m_c.define(u"GetTranslations"_s, [this] { GetTranslations(); });
}

const QList<FormTexts::Target> &FormTexts::Targets()
{
    // Built at the first call and kept, so the returned reference stays valid. It holds keys and
    // no texts, so a change of language needs no rebuild.
    static const QList<Target> targets = buildTargets();
    return targets;
}

const QList<FormTexts::ListFill> &FormTexts::Lists()
{
    // The third member is set for CBDarstellung alone and makes its text follow the first item.
    // RThickType and LThickType begin with an empty key, which becomes a blank first item.
    static const QList<ListFill> lists = {
        {{u"FrameMaterial"_s}, keys(u"INPUT_CB01"_s, 1, 5)},
        {{u"EdgingType"_s}, keys(u"INPUT_CB02"_s, 1, 2)},
        {{u"EdgingChamfer"_s}, keys(u"INPUT_CB03"_s, 1, 4)},
        {{u"CBDarstellung"_s}, keys(u"INPUT_CB07"_s, 1, 3), true},
        {{u"RP1_Achse"_s, u"LP1_Achse"_s, u"RP2_Achse"_s, u"LP2_Achse"_s}, keys(u"INPUT_CB08"_s, 1, 4)},
        {{u"RThickType"_s, u"LThickType"_s}, {QString(), u"INPUT_LBL009"_s, u"INPUT_LBL010"_s}},
    };
    return lists;
}

// Lists a key once, at its first use: INPUT_LBL009 stands among the targets and again in the
// RThickType list, but is added for the target. Empty keys are skipped.
QStringList FormTexts::Keys()
{
    QStringList all;
    for (const Target &target : Targets()) {
        if (!all.contains(target.key))
            all.append(target.key);
    }
    for (const ListFill &fill : Lists()) {
        for (const QString &key : fill.keys) {
            if (!key.isEmpty() && !all.contains(key))
                all.append(key);
        }
    }
    // GetTranslations asks for these two directly, outside both tables, so they are added by hand.
    // Another key used that way has to be added here too.
    for (const QString &key : {u"INPUT_RB_01"_s, u"INPUT_RB_02"_s}) {
        if (!all.contains(key))
            all.append(key);
    }
    return all;
}

void FormTexts::GetTranslations()
{
    // Has a name so that it lives until the function returns, across the tr calls below; an
    // unnamed temporary would be gone after this statement.
    const TranslationBatch texts;
    for (const Target &target : Targets()) {
        const QString text = m_entry.tr(target.key);
        for (const QString &control : target.controls) {
            switch (target.what) {
            case What::Text:
                // a radio group's text is its choice; its caption is apart
                if (m_c[control].kind == ControlKind::RadioGroup)
                    m_c.setCaption(control, text);
                else
                    m_c.setText(control, text);
                break;
            case What::Hint:
                m_c.setHint(control, text);
                break;
            case What::Placeholder:
                m_c.setPlaceholder(control, text);
                break;
            }
        }
    }

    // the prism items are replaced; the choice stays, and no click runs
    const QStringList prismItems = {m_entry.tr(u"INPUT_RB_01"_s), m_entry.tr(u"INPUT_RB_02"_s)};
    for (const QString &group : pair(u"P1_Code"_s))
        m_c.replaceItems(group, prismItems);

    // the lists are emptied and refilled; their texts stay
    for (const ListFill &fill : Lists()) {
        QStringList items;
        // An empty key gives an empty item instead of being dropped, so the positions hold: in
        // RThickType INPUT_LBL009 is item 1, not item 0.
        for (const QString &key : fill.keys)
            items.append(key.isEmpty() ? QString() : m_entry.tr(key));
        for (const QString &list : fill.lists) {
            // Read before setItems and written back after it, so the text outlasts the exchange of
            // items. It is not translated: a former text stays even if no new item matches it.
            const QString text = m_c.text(list);
            m_c.setItems(list, items);
            m_c.setText(list, fill.textToFirstItem ? items.value(0) : text);
        }
    }

    for (int control = 0; control < CalcControls::Count; ++control)
        m_entry.calc().setLanguageId(control, Init::LanguageId);

    placeSides();
}

void FormTexts::placeSides()
{
    const TIniFile *ini = m_entry.context().ini;
    // Read again by the same rule as in FormShow, so the placing does not depend on a showing
    // having come first. No ini file, or a value other than 1, means unflipped.
    m_state.Flipsides = ini && ini->ReadInteger(u"MAIN"_s, u"FLIPSIDES"_s, 0) == 1;
    const bool flip = m_state.Flipsides;
    const QStringList leftLetters = {u"Label173"_s, u"Label175"_s, u"Label177"_s};
    const QStringList rightLetters = {u"Label174"_s, u"Label176"_s, u"Label178"_s};
    for (int v = 0; v < 3; ++v) {
        // For variant 1 unflipped, Label175 and the L values stand at 267, Label176 at 418 and the
        // R values at 347. Flipped, the two letters trade places, the L values go to 347 and the R
        // values to 267.
        const int outer = 92 + 175 * v; // 92, 267, 442
        const int inner = 243 + 175 * v; // 243, 418, 593
        const int value = 172 + 175 * v; // 172, 347, 522
        m_c.setLeft(leftLetters[v], flip ? inner : outer);
        m_c.setLeft(rightLetters[v], flip ? outer : inner);
        for (const QString &name : values(u'L', v)) {
            m_c.setLeft(name, flip ? value : outer);
            // The alignment belongs to the column, not to the side: values at outer are
            // left-aligned, those at value right-aligned, so it has to change along with the
            // position.
            m_c.setAlignment(name, flip ? Qt::AlignRight : Qt::AlignLeft);
        }
        for (const QString &name : values(u'R', v)) {
            m_c.setLeft(name, flip ? outer : value);
            m_c.setAlignment(name, flip ? Qt::AlignLeft : Qt::AlignRight);
        }
    }
    // These two exist once and not per variant, so they trade 180 and 565 outside the loop.
    m_c.setLeft(u"CalcMDOCB_R"_s, flip ? 180 : 565);
    m_c.setLeft(u"CalcMDOCB_L"_s, flip ? 565 : 180);
}
