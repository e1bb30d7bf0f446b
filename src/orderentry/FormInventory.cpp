/*
 * Builds the fixed list of the order form's controls, each with kind, parent, start text and
 * layout area, and registers it in a control store. One function per part of the form appends to
 * the same list, and a parent goes in before the controls inside it. The list is built on first
 * use and then shared unchanged, while AddTo copies it into a store, hides what starts hidden and
 * prepares the rows of sheet 99. The lens page comes from a table of stems expanded once per eye,
 * so that other code can rebuild a control's name from side and stem.
 */
#include "FormInventory.h"

#include "IndividualTabInventory.h"

#include <QHash>
#include <QSet>
#include <QStringBuilder>

using namespace Qt::StringLiterals;

namespace {

using K = ControlKind;

// A lens field without its eye: ControlName adds the side, so the entry Zu6 becomes the two
// controls RZu6 and LZu6.
struct LensStem
{
    QString stem;
    K kind;
    // Start text of both eyes' controls; it is empty for each stem in the table below.
    QString designText;
};

// The table's order is the order in which the controls are added and in which LensStems returns
// the stems. P1_Code has to stay ahead of the other P1 and P2 stems, because addLensSide creates
// their panel when it reaches that entry.
const QList<LensStem> &lensStems()
{
    static const QList<LensStem> stems = {
        {u"Glascode"_s, K::ComboBox, {}},  {u"GlasC"_s, K::Edit, {}},         {u"Durchm"_s, K::ComboBox, {}},
        {u"Durchm2"_s, K::ComboBox, {}},   {u"Sphaere"_s, K::Edit, {}},       {u"Zylinder"_s, K::Edit, {}},
        {u"Achse"_s, K::Edit, {}},         {u"Addition"_s, K::Edit, {}},      {u"Ausgleich"_s, K::CheckBox, {}},
        {u"Plan"_s, K::CheckBox, {}},      {u"P1_Code"_s, K::RadioGroup, {}},   {u"P1_Wert"_s, K::Edit, {}},
        {u"P1_Achse"_s, K::ComboBox, {}},  {u"P2_Wert"_s, K::Edit, {}},       {u"P2_Achse"_s, K::ComboBox, {}},
        {u"Zu1"_s, K::ComboBox, {}},       {u"ZuC1"_s, K::Edit, {}},          {u"Zu2"_s, K::ComboBox, {}},
        {u"ZuC2"_s, K::Edit, {}},          {u"Zu3"_s, K::ComboBox, {}},       {u"ZuC3"_s, K::Edit, {}},
        {u"Zu4"_s, K::ComboBox, {}},       {u"ZuC4"_s, K::Edit, {}},          {u"Zu5"_s, K::ComboBox, {}},
        {u"ZuC5"_s, K::Edit, {}},          {u"Zu6"_s, K::ComboBox, {}},       {u"ZuC6"_s, K::Edit, {}},
        {u"Farbcode"_s, K::ComboBox, {}},  {u"Farbzusat"_s, K::Edit, {}},     {u"Randdicke"_s, K::Edit, {}},
        {u"Mittendick"_s, K::Edit, {}},    {u"ThickType"_s, K::ComboBox, {}}, {u"ThickValue"_s, K::Edit, {}},
        {u"MDM"_s, K::CheckBox, {}},       {u"Kurve"_s, K::ComboBox, {}},
    };
    return stems;
}

// Controls that are hidden when the form is created.
const QSet<QString> &startHidden()
{
    // Full control names, eye included, since AddTo hands them to the store as they are. Of the
    // option slots only the sixth starts hidden, for both eyes and with its code field.
    static const QSet<QString> names = {
        u"Lieferant"_s, u"Kommnr"_s,   u"Stueckzahl"_s, u"RZu6"_s,          u"RZuC6"_s,      u"LZu6"_s,
        u"LZuC6"_s,     u"Loeschen"_s, u"Archivieren"_s, u"Preisauskunft"_s, u"CopyOrder"_s, u"BTOnlineVali"_s,
        u"IndPC_R"_s,   u"IndPC_L"_s,
    };
    return names;
}

// Takes the area before the text, while ControlSpec has the text first, so the two are swapped in
// the append. Members without a parameter, such as maxLength, are set by the caller on the list's
// last entry.
void add(QList<ControlSpec> &list, const QString &name, K kind, const QString &parent, const QString &area,
         const QString &text = {})
{
    list.append({name, kind, parent, text, area});
}

void addHeader(QList<ControlSpec> &c)
{
    const QString p = u"ScrollBox1"_s;
    add(c, u"Lieferant"_s, K::Edit, p, u"header"_s);
    add(c, u"Auftnr"_s, K::Edit, p, u"header"_s, u"0"_s);
    add(c, u"Kommnr"_s, K::Edit, p, u"header"_s);
    // last() is the control added just above, so a limit has to follow its add directly; a control
    // put in between would get the limit instead.
    c.last().maxLength = 8;
    add(c, u"kommtext"_s, K::Edit, p, u"header"_s);
    c.last().maxLength = 50;
    add(c, u"Bemerkung"_s, K::Edit, p, u"header"_s);
    c.last().maxLength = 30;
    add(c, u"BTEasyRekla"_s, K::Button, p, u"header"_s, u"..."_s);
    add(c, u"EndKundenName"_s, K::Edit, p, u"header"_s);
    c.last().maxLength = 30;
    add(c, u"Label179"_s, K::Label, p, u"header"_s, u"TAN:"_s);
    add(c, u"TANCode"_s, K::ComboBox, p, u"header"_s);
    add(c, u"Label181"_s, K::Label, p, u"header"_s, u"abw. Lieferung :"_s);
    add(c, u"AbwLieferung"_s, K::ComboBox, p, u"header"_s);
}

// The left and middle areas each hold a heading panel and a tree; the right one holds the quick
// search, the picture, the captions of the frame data and the two buttons.
void addKBFrame(QList<ControlSpec> &c)
{
    const QString p = FormInventory::PGKBFrame;
    add(c, u"Panel12"_s, K::Panel, p, u"left"_s, u"1. Fassungsmodell"_s);
    add(c, u"TreeView1"_s, K::Tree, p, u"left"_s);
    add(c, u"Panel15"_s, K::Panel, p, u"middle"_s, u"2. Verglasung"_s);
    add(c, u"TreeView2"_s, K::Tree, p, u"middle"_s);
    add(c, u"Label95"_s, K::Label, p, u"right"_s, u"Schnellsuche"_s);
    // the frame codes of the catalogue, sorted
    add(c, u"CBQuickSelect"_s, K::ComboBox, p, u"right"_s);
    add(c, u"ImageFrame"_s, K::Picture, p, u"right"_s);
    // The first entry names std::pair so that the list's element type can be deduced; the plain
    // braces after it then convert to that type. The other loops of this kind rely on the same
    // rule.
    for (const auto &[name, text] : {std::pair{u"Label6"_s, u"Geschlecht"_s}, {u"Label85"_s, u"Material"_s},
                                     {u"Label86"_s, u"Farbe"_s}, {u"Label90"_s, u"Höhe"_s},
                                     {u"Label89"_s, u"Breite"_s}, {u"Label91"_s, u"Steg"_s},
                                     {u"Label94"_s, u"Bügellänge"_s}})
        add(c, name, K::Label, p, u"right"_s, text);
    add(c, u"BTFrameAvail"_s, K::Button, p, u"right"_s, u"Verfügbarkeit"_s);
    add(c, u"BTContinueCF"_s, K::Button, p, u"right"_s, u"Weiter"_s);
}

// Walks the stem table once for the given eye and slips extra controls in at certain stems: the
// prism panel before P1_Code, a caption before four of the fields and CBBase after Kurve.
void addLensSide(QList<ControlSpec> &c, Side side)
{
    const QString p = FormInventory::PGLens;
    const QString area = side == Side::R ? u"lensR"_s : u"lensL"_s;
    // Stueckzahl exists once for the whole order and is added along with the right eye.
    if (side == Side::R) {
        add(c, u"Label1"_s, K::Label, p, area, u"R"_s);
        add(c, u"Stueckzahl"_s, K::Edit, p, area, u"0"_s);
    } else {
        add(c, u"Label2"_s, K::Label, p, area, u"L"_s);
    }
    // the labels the lens choice shows and hides with their fields
    const bool right = side == Side::R;
    // The label numbers follow no rule that could be computed (Kurve has 107 on the right but 106
    // on the left), hence the lookup by stem. FieldReset hides these labels by the same names.
    const QHash<QString, QString> labels = {
        {u"Durchm2"_s, right ? u"Label008"_s : u"Label029"_s},
        {u"Randdicke"_s, right ? u"Label009"_s : u"Label030"_s},
        {u"Mittendick"_s, right ? u"Label010"_s : u"Label031"_s},
        {u"Kurve"_s, right ? u"Label107"_s : u"Label106"_s},
    };
    const QString prisms = u"PAPrismDez"_s + sideLetter(side);
    for (const LensStem &stem : lensStems()) {
        // The panel has to be in the list before P1_Code, the first control that names it as
        // parent.
        if (stem.stem == u"P1_Code")
            add(c, prisms, K::Panel, p, area, u"Prisma"_s);
        if (labels.contains(stem.stem))
            add(c, labels.value(stem.stem), K::Label, p, area, stem.stem);
        // The five P1 and P2 fields sit in the panel and get no area of their own, as the panel
        // already carries the page's area.
        const bool inPanel = stem.stem.startsWith(u"P1_") || stem.stem.startsWith(u"P2_");
        add(c, ControlName(side, stem.stem), stem.kind, inPanel ? prisms : p, inPanel ? QString() : area,
            stem.designText);
        // Here the eye letter stands at the end, CBBaseR and CBBaseL, so the name cannot be built
        // with ControlName like its neighbours.
        if (stem.stem == u"Kurve")
            add(c, u"CBBase"_s + sideLetter(side), K::ComboBox, p, area);
    }
    add(c, u"FilterLensSelection"_s + sideLetter(side), K::Button, p, area, u"Filter"_s);
    add(c, side == Side::R ? u"Label180"_s : u"Label211"_s, K::Label, p, area, u"Dickenänderung"_s);
}

// Gives one eye its page control with a sheet for each known number, captioned with that number.
// Sheet 99 is built from rows, other sheets from their inventory; a sheet that has none stays an
// empty page.
void addIndividualTabs(QList<ControlSpec> &c, Side side)
{
    const QString pageControl = IndividualTabs::PageControlName(side);
    const QString area = side == Side::R ? u"lensR"_s : u"lensL"_s;
    add(c, pageControl, K::PageControl, FormInventory::PGLens, area);
    for (int number : IndividualTabs::SheetNumbers()) {
        const QString sheet = SheetName(side, number);
        add(c, sheet, K::Page, pageControl, {}, QString::number(number));
        if (number == 99) {
            // Each row makes six controls: a panel and, inside it, the box, the name, the edit, a
            // label that starts as "()" and the label with the option record.
            for (const Row99 &row : IndividualTabs::Rows99()) {
                const QString panel = Row99Name(side, u"PA"_s, row.key);
                add(c, panel, K::Panel, sheet, {});
                add(c, Row99Name(side, u"CB"_s, row.key), K::CheckBox, panel, {});
                add(c, Row99Name(side, u"LN"_s, row.key), K::Label, panel, {}, row.key);
                add(c, Row99Name(side, u"ED"_s, row.key), K::Edit, panel, {}, u"0.0"_s);
                add(c, Row99Name(side, u"LB"_s, row.key), K::Label, panel, {}, u"()"_s);
                add(c, Row99Name(side, u"DATA"_s, row.key), K::Label, panel, {}, row.dataDesign);
            }
        } else if (const IndividualSheet *inventory = IndividualTabs::Sheet(number)) {
            // Each field makes two controls, first a check box if it has a box stem, or else a
            // label with the family and a colon, then the edit.
            for (const IndividualField &field : inventory->fields) {
                if (!field.checkBoxStem.isEmpty())
                    add(c, field.checkBoxName(side, number), K::CheckBox, sheet, {}, field.family);
                else
                    add(c, field.labelName(side, number), K::Label, sheet, {}, field.family + u':');
                // Appended directly because add has no parameter for the range text.
                c.append({field.fieldName(side, number), K::Edit, sheet, field.designText, {}, field.rangeText});
            }
        }
        // Looked up again, since the pointer above lives only within its branch. Sheet 99 gets the
        // button in any case; for the others the null test comes first, so a sheet without
        // inventory gets none.
        const IndividualSheet *inventory = IndividualTabs::Sheet(number);
        if (number == 99 || (inventory && inventory->hasOrvexButton))
            add(c, IndividualTabs::OrvexButtonName(side, number), K::Button, sheet, {}, u"ORVEX"_s);
    }
}

// The two buttons marked R > L and L > R go between the eyes' fields, and the page controls of
// both eyes follow at the end.
void addLens(QList<ControlSpec> &c)
{
    addLensSide(c, Side::R);
    add(c, u"SpeedButton1"_s, K::Button, FormInventory::PGLens, u"between"_s, u"R > L"_s);
    add(c, u"SpeedButton2"_s, K::Button, FormInventory::PGLens, u"between"_s, u"L > R"_s);
    addLensSide(c, Side::L);
    addIndividualTabs(c, Side::R);
    addIndividualTabs(c, Side::L);
}

// Four panels group most of the page's fields. Their controls carry no area, except in the
// drilling panel, where the area names the row of the hole or the tools.
void addTracing(QList<ControlSpec> &c)
{
    const QString p = FormInventory::PGTracing;
    add(c, u"TqvQintra1"_s, K::Other, p, u"left"_s);
    add(c, u"Trace"_s, K::Button, p, u"left"_s, u"Start des Tracens mit:\r\n<unbekannt>"_s);
    add(c, u"Memo1"_s, K::Memo, p, u"left"_s);
    add(c, u"PaintBox1"_s, K::Picture, p, u"left"_s);
    add(c, u"TrackBar1"_s, K::TrackBar, p, u"left"_s);
    add(c, u"CBEdging"_s, K::CheckBox, p, u"right"_s, u"Randen"_s);
    add(c, u"BTORVEXSHAPE"_s, K::Button, p, u"right"_s, u"ORVEX"_s);

    add(c, u"GBFrameData"_s, K::Panel, p, u"right"_s, u"Fassungsdaten"_s);
    // These start texts last only until the first reset, which writes "0.0" into Edit1 to Edit3
    // and "0" into the other six.
    for (const auto &[name, text] : {std::pair{u"Edit1"_s, u" 0.00"_s}, {u"Edit2"_s, u" 0.00"_s},
                                     {u"Edit3"_s, u" 0.00"_s}, {u"FRPD_R"_s, u" 0.00"_s},
                                     {u"FRPD_L"_s, u" 0.00"_s}, {u"FRH_R"_s, u" 0.00"_s},
                                     {u"FRH_L"_s, u" 0.00"_s}, {u"DM_R"_s, u" 0.00"_s},
                                     {u"DM_L"_s, u" 0.00"_s}})
        add(c, name, K::Edit, u"GBFrameData"_s, {}, text);
    add(c, u"LBKurveR"_s, K::Label, u"GBFrameData"_s, {}, u"0.00"_s);
    add(c, u"LBKurveL"_s, K::Label, u"GBFrameData"_s, {}, u"0.00"_s);
    add(c, u"Zapfenabstand"_s, K::Label, u"GBFrameData"_s, {});

    add(c, u"GBEdgingInfo"_s, K::Panel, p, u"right"_s, u"Randung"_s);
    add(c, u"FrameMaterial"_s, K::ComboBox, u"GBEdgingInfo"_s, {});
    add(c, u"EdgingType"_s, K::ComboBox, u"GBEdgingInfo"_s, {});
    add(c, u"BevelType"_s, K::ComboBox, u"GBEdgingInfo"_s, {});
    add(c, u"EdgingPosType"_s, K::ComboBox, u"GBEdgingInfo"_s, {});
    add(c, u"EdgingPosTypeValue"_s, K::ComboBox, u"GBEdgingInfo"_s, {});
    add(c, u"EdgingPosTypeValueValue"_s, K::Edit, u"GBEdgingInfo"_s, {}, u"0.0"_s);
    add(c, u"Label219"_s, K::Label, u"GBEdgingInfo"_s, {}, u"mm"_s);
    add(c, u"EdgingChamfer"_s, K::ComboBox, u"GBEdgingInfo"_s, {});
    add(c, u"EdgingPolish"_s, K::CheckBox, u"GBEdgingInfo"_s, {}, u"Polieren"_s);
    add(c, u"SizeCorr"_s, K::ComboBox, u"GBEdgingInfo"_s, {}, u"0.0"_s);

    add(c, u"GBNylorOptions"_s, K::Panel, p, u"right"_s, u"Nylor"_s);
    add(c, u"GrooveWidth"_s, K::Edit, u"GBNylorOptions"_s, {}, u"0.0"_s);
    add(c, u"GrooveDepth"_s, K::Edit, u"GBNylorOptions"_s, {}, u"0.0"_s);

    add(c, u"GBDrilledOptions"_s, K::Panel, p, u"bottom"_s, u"Bohrungen"_s);
    const QString g = u"GBDrilledOptions"_s;
    // Each hole has eight controls per eye, five drill fields, two boxes and a button, so six
    // holes make 96. For hole 2 on the left they are DP2_L_X and its four sisters, MarkL2, FL2 and
    // BTDHDistL2.
    for (int hole = 1; hole <= 6; ++hole) {
        if (hole == 6)
            add(c, u"Label212"_s, K::Label, g, u"row6"_s, u"Punkt 6"_s);
        const QString row = u"row"_s + QString::number(hole);
        for (Side side : {Side::R, Side::L}) {
            const QChar s = sideLetter(side);
            for (const QString &field : FormInventory::DrillFields(hole, side))
                add(c, field, K::Edit, g, row, u"0.0"_s);
            add(c, u"Mark"_s + s + QString::number(hole), K::CheckBox, g, row);
            add(c, u"F"_s + s + QString::number(hole), K::CheckBox, g, row);
            add(c, u"BTDHDist"_s + s + QString::number(hole), K::Button, g, row, u"i"_s);
        }
    }
    add(c, u"BohrAssiR"_s, K::Button, g, u"tools"_s, u"Bohrassistent"_s);
    add(c, u"BohrAssiL"_s, K::Button, g, u"tools"_s, u"Bohrassistent"_s);
    add(c, u"SucheFassung"_s, K::Button, g, u"tools"_s, u"Fassung suchen"_s);
    add(c, u"Fassungsliste"_s, K::ComboBox, g, u"tools"_s);
}

void addCalculation(QList<ControlSpec> &c)
{
    const QString p = FormInventory::PGCalculation;
    add(c, u"AdvOfficePager2"_s, K::PageControl, p, u"top"_s);
    const QStringList variants = {u"AdvOfficePager21"_s, u"AdvOfficePager22"_s, u"AdvOfficePager23"_s};
    // Two ways of counting meet here: the pages end in 21 to 23 and the views in 1 to 3, while the
    // PDF buttons, Bt0PDF to Bt2PDF, and the result labels below count from 0.
    for (int v = 0; v < 3; ++v) {
        add(c, variants[v], K::Page, u"AdvOfficePager2"_s, {}, QString::number(v));
        add(c, u"TQVCalc"_s + QString::number(v + 1), K::Other, variants[v], {});
        add(c, u"Bt%1PDF"_s.arg(v), K::Button, variants[v], {}, u"PDF"_s);
    }
    add(c, u"GroupBox5"_s, K::Panel, p, u"results"_s, u"Ergebnisse"_s);
    for (const auto &[name, text] : {std::pair{u"Label9"_s, u"ungerandet"_s}, {u"Label10"_s, u"optimiert"_s},
                                     {u"Label12"_s, u"Alternative"_s}, {u"Label3"_s, u"Mittendicke"_s},
                                     {u"Label4"_s, u"min. Randdicke"_s}, {u"Label5"_s, u"max. Randdicke"_s}})
        add(c, name, K::Label, u"GroupBox5"_s, {}, text);
    // Five labels per eye and variant, 30 in all. FieldReset puts the same names together when it
    // clears the page, so a renamed stem has to be changed there too.
    for (int v = 0; v < 3; ++v) {
        for (const QString &stem : {u"MD"_s, u"RDMIN"_s, u"RDMAX"_s, u"ERROR"_s, u"MESSAGE"_s}) {
            for (Side side : {Side::R, Side::L})
                add(c, u"LB_"_s + sideLetter(side) + u'_' + stem + QString::number(v), K::Label, u"GroupBox5"_s,
                    {}, u"-"_s);
        }
    }
    add(c, u"AdvPB"_s, K::ProgressBar, p, u"bottom"_s);
    add(c, u"CB_R_PROD"_s, K::ComboBox, p, u"bottom"_s);
    add(c, u"CB_R_DM"_s, K::ComboBox, p, u"bottom"_s);
    add(c, u"CB_L_DM"_s, K::ComboBox, p, u"bottom"_s);
    add(c, u"CB_AltOpti"_s, K::CheckBox, p, u"bottom"_s, u"optimiert"_s);
    // This button and the two boxes after it stand on the calculation page, yet the full reset
    // hides them together with the lens page's MDM boxes.
    add(c, u"BTActivateMDM"_s, K::Button, p, u"bottom"_s, u"Dickenoptimierung"_s);
    add(c, u"CalcMDOCB_R"_s, K::CheckBox, p, u"bottom"_s, u"R"_s);
    add(c, u"CalcMDOCB_L"_s, K::CheckBox, p, u"bottom"_s, u"L"_s);
    add(c, u"CBDarstellung"_s, K::ComboBox, p, u"bottom"_s);
    add(c, u"CBCutAxis"_s, K::ComboBox, p, u"bottom"_s, u"90"_s);
    add(c, u"TrackBar2"_s, K::TrackBar, p, u"bottom"_s);
    add(c, u"CopyAltLtoR"_s, K::Button, p, u"bottom"_s, u">>"_s);
    add(c, u"CopyAltRtoL"_s, K::Button, p, u"bottom"_s, u"<<"_s);
    add(c, u"LBLBoxing"_s, K::Label, p, u"bottom"_s);
    add(c, u"LBLStegbreite"_s, K::Label, p, u"bottom"_s);
    // the centration the calculation uses: PD and fitting height of each eye
    for (const QString &name : {u"EDPD_R"_s, u"EDPD_L"_s, u"EDH_R"_s, u"EDH_L"_s})
        add(c, name, K::Edit, p, u"bottom"_s);
}

// The stock page has controls of its own, with an S where the lens page has the eye letter:
// SDurchm and RDurchm hold separate texts.
void addStock(QList<ControlSpec> &c)
{
    const QString p = FormInventory::PGStock;
    add(c, u"Label60"_s, K::Label, p, u"top"_s, u"Glas"_s);
    add(c, u"SGlascode"_s, K::ComboBox, p, u"top"_s);
    add(c, u"Label98"_s, K::Label, p, u"top"_s, u"Code"_s);
    add(c, u"SGlasC"_s, K::Edit, p, u"top"_s);
    add(c, u"Label99"_s, K::Label, p, u"top"_s, u"Durchmesser"_s);
    add(c, u"SDurchm"_s, K::ComboBox, p, u"top"_s);
    add(c, u"Label102"_s, K::Label, p, u"top"_s, u"Farbe"_s);
    add(c, u"SFarbcode"_s, K::ComboBox, p, u"top"_s);
    add(c, u"RadioGroup1"_s, K::RadioGroup, p, u"top"_s, u"Zylinder"_s);
    add(c, u"AdvStringGrid1"_s, K::Grid, p, u"grid"_s);
}

// The buttons hang on the scroll box and not on a page, so they do not depend on the active page.
// The doubled ampersand is Qt's way to show a single one. Five of them are in startHidden.
void addBottom(QList<ControlSpec> &c)
{
    const QString p = u"ScrollBox1"_s;
    for (const auto &[name, text] : {std::pair{u"OK"_s, u"OK && Ende"_s}, {u"OKWeiter"_s, u"OK && Weiter"_s},
                                     {u"BTSaveAsDraft"_s, u"Entwurf"_s}, {u"Loeschen"_s, u"Löschen"_s},
                                     {u"Archivieren"_s, u"Archivieren"_s}, {u"Glasberater"_s, u"Glasberater"_s},
                                     {u"BTOnlineVali"_s, u"Validierung"_s}, {u"Preisauskunft"_s, u"Preis"_s},
                                     {u"CopyOrder"_s, u"Kopieren"_s}, {u"Abbruch"_s, u"Abbruch"_s}})
        add(c, name, K::Button, p, u"bottom"_s, text);
}

// Goes from the outside in: window, scroll box, header, pager, pages and only then the pages'
// contents, which name those pages as their parents.
QList<ControlSpec> build()
{
    QList<ControlSpec> c;
    // Only spares the list from growing in steps; more than 1200 entries would still fit.
    c.reserve(1200); // the form holds somewhat more than a thousand
    // the window itself: its caption
    add(c, u"Eingabemaske"_s, K::Panel, {}, {}, u"Auftragserfassung"_s);
    add(c, u"ScrollBox1"_s, K::Panel, u"Eingabemaske"_s, {});
    addHeader(c);
    add(c, FormInventory::Pager, K::PageControl, u"ScrollBox1"_s, u"pages"_s);
    add(c, u"Button1"_s, K::Button, u"ScrollBox1"_s, u"pages"_s, u"-"_s);
    add(c, u"Button2"_s, K::Button, u"ScrollBox1"_s, u"pages"_s, u"+"_s);
    for (const auto &[page, text] :
         {std::pair{FormInventory::PGKBFrame, u"Komplettbrille"_s}, {FormInventory::PGLens, u"Standard"_s},
          {FormInventory::PGTracing, u"Tracing"_s}, {FormInventory::PGCalculation, u"Berechnung"_s},
          {FormInventory::PGStock, u"Lager"_s}})
        add(c, page, K::Page, FormInventory::Pager, {}, text);
    addKBFrame(c);
    addLens(c);
    addTracing(c);
    addCalculation(c);
    addStock(c);
    addBottom(c);
    // the form's action list: the step keys of the marked drill holes
    for (const QString &action : {u"UpDrill"_s, u"DownDrill"_s, u"LeftDrill"_s, u"RightDrill"_s, u"DrillBigger"_s,
                                  u"DrillSmaller"_s})
        add(c, action, K::Action, u"Eingabemaske"_s, {});
    FormInventory::AddCaptionControls(c);
    return c;
}

} // namespace

namespace FormInventory {

// The list is built once, at the first call, even if several threads ask at the same time, and the
// reference stays valid until the program ends. It describes the form as created; what changes
// later is kept in the store.
const QList<ControlSpec> &Controls()
{
    static const QList<ControlSpec> controls = build();
    return controls;
}

// The controls have to be added before the rest, because visibility and tags are set by name on
// controls already in the store.
void AddTo(ControlStore &store)
{
    // Counts the names the store already holds, so it need not be empty: 50 names and 1000 specs
    // reserve room for 1050.
    store.reserve(store.names().size() + Controls().size());
    // Only name, kind, parent and start text go into the store. Area, maximum length and range
    // text stay in the list, where a reader has to fetch them through Controls().
    for (const ControlSpec &spec : Controls())
        store.add(spec.name, spec.kind, spec.parent, spec.designText);
    for (const QString &name : startHidden())
        store.setVisible(name, false);
    for (const Row99 &row : IndividualTabs::Rows99()) {
        for (Side side : {Side::R, Side::L}) {
            // The row's field type travels as the tag of its panel, not of its edit.
            store.setTag(Row99Name(side, u"PA"_s, row.key), row.fieldType);
            // the row's option record is held, never shown
            store.setVisible(Row99Name(side, u"DATA"_s, row.key), false);
        }
    }
}

// The bare stems in table order, for callers that need no kinds; the lambda fills the list once
// and the result is kept.
const QStringList &LensStems()
{
    static const QStringList stems = [] {
        QStringList list;
        for (const LensStem &stem : lensStems())
            list.append(stem.stem);
        return list;
    }();
    return stems;
}

// Hole 3 on the left gives DP3_L_X, DP3_L_Y, DP3_L_X1, DP3_L_Y1 and DP3_L_DM, in this order. The
// form has fields for holes 1 to 6; other numbers give names of controls that addTracing does not
// create.
QStringList DrillFields(int hole, Side side)
{
    // The type is written out on purpose: % yields a string builder, and with auto the variable
    // would refer to temporaries that are gone after this line.
    const QString base = u"DP"_s % QString::number(hole) % u'_' % sideLetter(side) % u'_';
    return {base + u"X"_s, base + u"Y"_s, base + u"X1"_s, base + u"Y1"_s, base + u"DM"_s};
}

} // namespace FormInventory
