/*
 * Holds the grid position of the order-entry form's controls, looked up by control name. One
 * function per page or group adds its names to a single hash, which is built on the first lookup
 * and only read afterwards. Rows and columns count within an area or group, so different controls
 * can have equal positions. A name has one cell: inserting it again would silently replace the
 * earlier position. SidePairs lists the calculation page's left and right names and has to be kept
 * in step with the names placed there.
 */
#include "OrderEntryLayout.h"

#include "ControlNames.h"

#include <QHash>

using namespace Qt::StringLiterals;

namespace OrderEntryLayout {

namespace {

using Cells = QHash<QString, Cell>;

// Right-aligned, so that the caption ends close to the field in the next column.
constexpr Qt::Alignment CaptionBeside = Qt::AlignRight | Qt::AlignVCenter;
// Aligned to the bottom, so that a heading sits directly on the field in the row below.
constexpr Qt::Alignment Head = Qt::AlignLeft | Qt::AlignBottom;

// The lens page's columns: the side letter, then the prescription in the
// order of an order form.
enum LensColumn { Letter, Lens, Code, Diameter, DiameterChange, Sphere, Cylinder, Axis, Addition, Filter };

// The rows addLensSide fills for one side, base to base + 7. The left side's start and the rows
// below both sides are computed from it, so a new row in the block must be counted here.
constexpr int SideRows = 8;

// Pads the number to three digits: 7 gives Label007 and 34 gives Label034. Label1 and Label001 are
// therefore two different names.
QString labelName(int number)
{
    return u"Label"_s + QString::number(number).rightJustified(3, u'0');
}

// One side's block of rows from row base: the headings, the prescription,
// the prism panel, then options, colour, thickness and base curve.
void addLensSide(Cells &cells, Side side, int base)
{
    const QString a = LensArea;
    // the captions of the left side are numbered 21 above those of the right
    const int offset = side == Side::R ? 0 : 21;
    auto put = [&](const QString &name, int row, int column, int columnSpan = 1, Qt::Alignment alignment = {}) {
        cells.insert(name, Cell{a, base + row, column, 1, columnSpan, alignment});
    };
    auto field = [&](const QString &stem, int row, int column, int columnSpan = 1) {
        put(ControlName(side, stem), row, column, columnSpan);
    };
    // Takes the right side's number for both sides: caption 13 is Label013 on the right and
    // Label034 on the left.
    auto caption = [&](int number, int row, int column, int columnSpan = 1, Qt::Alignment alignment = Head) {
        put(labelName(number + offset), row, column, columnSpan, alignment);
    };
    const QString letter = side == Side::R ? u"Label1"_s : u"Label2"_s;
    // The letter spans all rows of the block but keeps to the top, as the right side's Stueckzahl
    // lies in the same column one row further down.
    cells.insert(letter, Cell{a, base, Letter, SideRows, 1, Qt::AlignLeft | Qt::AlignTop});
    if (side == Side::R)
        cells.insert(u"Stueckzahl"_s, Cell{a, base + 1, Letter, 1, 1, Qt::AlignLeft | Qt::AlignVCenter});

    // The numbers are names and not positions: caption 8 stands between 3 and 4, over the
    // DiameterChange column.
    caption(1, 0, Lens);
    caption(2, 0, Code);
    caption(3, 0, Diameter);
    caption(8, 0, DiameterChange);
    caption(4, 0, Sphere);
    caption(5, 0, Cylinder);
    caption(6, 0, Axis);
    caption(7, 0, Addition);
    field(u"Glascode"_s, 1, Lens);
    field(u"GlasC"_s, 1, Code);
    field(u"Durchm"_s, 1, Diameter);
    field(u"Durchm2"_s, 1, DiameterChange);
    field(u"Sphaere"_s, 1, Sphere);
    field(u"Zylinder"_s, 1, Cylinder);
    field(u"Achse"_s, 1, Axis);
    field(u"Addition"_s, 1, Addition);
    put(u"FilterLensSelection"_s + sideLetter(side), 1, Filter);

    // Row 2 is filled without a gap: Ausgleich in column 1, Plan over 2 and 3, the caption in 4,
    // and the panel from Sphere over five columns up to Filter, the last one.
    field(u"Ausgleich"_s, 2, Lens);
    field(u"Plan"_s, 2, Code, 2);
    caption(11, 2, DiameterChange, 1, CaptionBeside);
    put(u"PAPrismDez"_s + sideLetter(side), 2, Sphere, 5);

    // options in pairs of list and code, colour and thickness request beside them
    caption(13, 3, Lens);
    caption(12, 3, Cylinder, 2);
    caption(14, 3, Addition, 2);
    for (int option = 1; option <= 6; ++option) {
        // Two options share a row: options 1 and 2 stand in row 4, options 5 and 6 in row 6. The
        // odd one takes Lens and Code; the even one spreads its list over Diameter and
        // DiameterChange and has its code under Sphere.
        const int row = 4 + (option - 1) / 2;
        const bool first = option % 2 == 1;
        field(u"Zu"_s + QString::number(option), row, first ? Lens : Diameter, first ? 1 : 2);
        field(u"ZuC"_s + QString::number(option), row, first ? Code : Sphere);
    }
    field(u"Farbcode"_s, 4, Cylinder, 2);
    field(u"Farbzusat"_s, 4, Addition, 2);
    field(u"ThickType"_s, 5, Cylinder, 2);
    field(u"ThickValue"_s, 5, Addition);
    field(u"MDM"_s, 5, Filter);
    // This caption does not follow the distance of 21 between the sides (180 and 211), so both
    // names are written out; the same goes for Label107 and Label106 below.
    put(side == Side::R ? u"Label180"_s : u"Label211"_s, 6, Cylinder, 4);

    // thickness and base curve, each caption at the left of its field
    caption(9, 7, Lens, 1, CaptionBeside);
    field(u"Randdicke"_s, 7, Code);
    caption(10, 7, Diameter, 1, CaptionBeside);
    field(u"Mittendick"_s, 7, DiameterChange);
    put(side == Side::R ? u"Label107"_s : u"Label106"_s, 7, Sphere, 1, CaptionBeside);
    put(u"CBBase"_s + sideLetter(side), 7, Cylinder);
    field(u"Kurve"_s, 7, Axis, 2);
}

// Both sides get the same positions, counted from 0 and not from the lens page's rows; only the
// names differ. The choice spans both rows, so the two prisms start in column 1.
void addPrismPanel(Cells &cells, Side side)
{
    // the prism-or-decentration choice, then the two prisms' value and base
    cells.insert(ControlName(side, u"P1_Code"_s), Cell{{}, 0, 0, 2, 1});
    cells.insert(ControlName(side, u"P1_Wert"_s), Cell{{}, 0, 1});
    cells.insert(ControlName(side, u"P1_Achse"_s), Cell{{}, 0, 2});
    cells.insert(ControlName(side, u"P2_Wert"_s), Cell{{}, 1, 1});
    cells.insert(ControlName(side, u"P2_Achse"_s), Cell{{}, 1, 2});
}

// With eight rows to a side, the right lens takes rows 0 to 7, the two buttons row 8, the left
// lens rows 9 to 16 and the tabs rows 17 and 18. The tabs span Filter + 1 = 10 columns, the full
// width of the page.
void addLensPage(Cells &cells)
{
    addLensSide(cells, Side::R, 0);
    cells.insert(u"SpeedButton1"_s, Cell{LensArea, SideRows, Lens, 1, 1, Qt::AlignLeft});
    cells.insert(u"SpeedButton2"_s, Cell{LensArea, SideRows, Code, 1, 2, Qt::AlignLeft});
    addLensSide(cells, Side::L, SideRows + 1);
    // the individual-parameter tabs below both sides, right above left
    cells.insert(u"IndPC_R"_s, Cell{LensArea, 2 * SideRows + 1, Letter, 1, Filter + 1});
    cells.insert(u"IndPC_L"_s, Cell{LensArea, 2 * SideRows + 2, Letter, 1, Filter + 1});
    addPrismPanel(cells, Side::R);
    addPrismPanel(cells, Side::L);
}

// A group of caption-field rows: each caption at the left of its field.
void addCaptionRows(Cells &cells, int firstRow, std::initializer_list<std::pair<QString, QStringList>> rows)
{
    // Rows follow the order of the list. Column 0 is kept for the caption even when it is empty,
    // so the fields of an uncaptioned row still line up from column 1. The row of Label056, fifth
    // in a list starting at 0, gets row 4 with its fields in columns 1, 2 and 3.
    int row = firstRow;
    for (const auto &[caption, fields] : rows) {
        if (!caption.isEmpty())
            cells.insert(caption, Cell{{}, row, 0, 1, 1, Qt::AlignLeft | Qt::AlignVCenter});
        int column = 1;
        for (const QString &field : fields)
            cells.insert(field, Cell{{}, row, column++});
        ++row;
    }
}

void addTracingGroups(Cells &cells)
{
    // frame data: the box, then PD, height and diameter per side under R and L
    cells.insert(u"Label044"_s, Cell{{}, 0, 0, 1, 3});
    addCaptionRows(cells, 1,
                   {{u"Label043"_s, {u"Edit1"_s}}, {u"Label046"_s, {u"Edit2"_s}}, {u"Label045"_s, {u"Edit3"_s}}});
    // These heads stand over the fields of the rows from 5 on, where the first name of each list
    // goes to column 1 and the second to column 2. The row numbers are fixed, so another row above
    // means moving both the heads and the rows below.
    cells.insert(u"Label047"_s, Cell{{}, 4, 1, 1, 1, Head});
    cells.insert(u"Label048"_s, Cell{{}, 4, 2, 1, 1, Head});
    addCaptionRows(cells, 5,
                   {{u"Label049"_s, {u"FRPD_R"_s, u"FRPD_L"_s}},
                    {u"Label050"_s, {u"FRH_R"_s, u"FRH_L"_s}},
                    {u"Label051"_s, {u"DM_R"_s, u"DM_L"_s}},
                    {{}, {u"LBKurveR"_s, u"LBKurveL"_s}}});
    // edging
    addCaptionRows(cells, 0,
                   {{u"Label052"_s, {u"FrameMaterial"_s}},
                    {u"Label053"_s, {u"EdgingType"_s}},
                    {u"Label054"_s, {u"BevelType"_s}},
                    {u"Label055"_s, {u"EdgingPosType"_s}},
                    {u"Label056"_s, {u"EdgingPosTypeValue"_s, u"EdgingPosTypeValueValue"_s, u"Label219"_s}},
                    {u"Label108"_s, {u"EdgingChamfer"_s}},
                    {u"Label060"_s, {u"SizeCorr"_s}},
                    {{}, {u"EdgingPolish"_s}}});
    // nylor groove
    addCaptionRows(cells, 0, {{u"Label058"_s, {u"GrooveWidth"_s}}, {u"Label059"_s, {u"GrooveDepth"_s}}});
}

// Drill holes: the column heads once, then the six points of the right
// lens and of the left lens, each point's number at its row's start.
void addDrillGroup(Cells &cells)
{
    const QStringList heads = {u"Label065"_s, u"Label066"_s, u"Label067"_s, u"Label068"_s,
                               u"Label069"_s, u"Label070"_s, u"Label071"_s, u"Label077"_s};
    // Column 0 belongs to the point numbers, so head i stands in column i + 1. The order has to
    // match the list of fields built for each hole below.
    for (int i = 0; i < heads.size(); ++i)
        cells.insert(heads[i], Cell{{}, 0, i + 1, 1, 1, Head});
    const QStringList points = {u"Label072"_s, u"Label073"_s, u"Label074"_s,
                                u"Label075"_s, u"Label076"_s, u"Label212"_s};
    for (Side side : {Side::R, Side::L}) {
        // Each side takes a title row and six points: the right title is in row 1 with points in
        // rows 2 to 7, the left title in row 8 with points in rows 9 to 14. The buttons therefore
        // begin in row 15.
        const int base = side == Side::R ? 1 : 8;
        cells.insert(side == Side::R ? u"Label063"_s : u"Label064"_s, Cell{{}, base, 0, 1, 9});
        const QChar s = sideLetter(side);
        for (int hole = 1; hole <= 6; ++hole) {
            const int row = base + hole;
            if (side == Side::R)
                cells.insert(points[hole - 1], Cell{{}, row, 0, 1, 1, Qt::AlignLeft | Qt::AlignVCenter});
            const QString n = QString::number(hole);
            const QString stem = u"DP"_s + n + u'_' + s + u'_';
            // The names put side and number in different orders: for hole 3 and side letter R they
            // are DP3_R_X, but MarkR3, FR3 and BTDHDistR3.
            const QStringList fields = {stem + u"X"_s, stem + u"Y"_s, stem + u"X1"_s, stem + u"Y1"_s,
                                        stem + u"DM"_s, u"Mark"_s + s + n, u"F"_s + s + n,
                                        u"BTDHDist"_s + s + n};
            for (int i = 0; i < fields.size(); ++i)
                cells.insert(fields[i], Cell{{}, row, i + 1});
        }
    }
    // the assistants, the frame list and the copy buttons below the points
    // (the mirror buttons are shape buttons)
    cells.insert(u"BohrAssiR"_s, Cell{{}, 15, 1, 1, 3});
    cells.insert(u"BohrAssiL"_s, Cell{{}, 15, 4, 1, 3});
    cells.insert(u"SucheFassung"_s, Cell{{}, 15, 7, 1, 2});
    cells.insert(u"Label110"_s, Cell{{}, 16, 0, 1, 1, Qt::AlignLeft | Qt::AlignVCenter});
    cells.insert(u"Fassungsliste"_s, Cell{{}, 16, 1, 1, 6});
    cells.insert(u"CopyLeft"_s, Cell{{}, 17, 1, 1, 3});
    cells.insert(u"CopyRight"_s, Cell{{}, 17, 4, 1, 3});
}

// Calculation results: a column pair per variant, the left lens's column
// first as the texts place them when the sides are not swapped (the form
// swaps each pair when they are).
void addCalculationPage(Cells &cells)
{
    const QStringList heads = {u"Label9"_s, u"Label10"_s, u"Label12"_s};
    const QStringList leftLetters = {u"Label173"_s, u"Label175"_s, u"Label177"_s};
    const QStringList rightLetters = {u"Label174"_s, u"Label176"_s, u"Label178"_s};
    const QStringList stems = {u"MD"_s, u"RDMIN"_s, u"RDMAX"_s, u"ERROR"_s, u"MESSAGE"_s};
    for (int v = 0; v < 3; ++v) {
        // Column 0 is left to the row captions, and variant v begins at 1 + 2 * v: columns 1 and
        // 2, 3 and 4, 5 and 6. The variant's head spans both columns of its pair.
        const int first = 1 + 2 * v;
        cells.insert(heads[v], Cell{{}, 0, first, 1, 2, Head});
        cells.insert(leftLetters[v], Cell{{}, 1, first, 1, 1, Head});
        cells.insert(rightLetters[v], Cell{{}, 1, first + 1, 1, 1, Head});
        // The stems fill rows 2 to 6 in list order. The captions set after the loop belong to the
        // first three, so reordering the stems would put them beside the wrong values.
        for (int row = 0; row < stems.size(); ++row) {
            const QString n = stems[row] + QString::number(v);
            cells.insert(u"LB_L_"_s + n, Cell{{}, 2 + row, first});
            cells.insert(u"LB_R_"_s + n, Cell{{}, 2 + row, first + 1});
        }
    }
    cells.insert(u"Label3"_s, Cell{{}, 2, 0, 1, 1, Qt::AlignLeft | Qt::AlignVCenter});
    cells.insert(u"Label4"_s, Cell{{}, 3, 0, 1, 1, Qt::AlignLeft | Qt::AlignVCenter});
    cells.insert(u"Label5"_s, Cell{{}, 4, 0, 1, 1, Qt::AlignLeft | Qt::AlignVCenter});

    // The area below the results counts its rows from 0 again. The entries are not sorted by row,
    // so look through all of them before using a free cell; rows 0 to 6 are in use.
    const QString b = u"bottom"_s;
    cells.insert(u"AdvPB"_s, Cell{b, 0, 0, 1, 6});
    cells.insert(u"Label21"_s, Cell{b, 1, 0, 1, 1, CaptionBeside});
    cells.insert(u"CBDarstellung"_s, Cell{b, 1, 1});
    cells.insert(u"Label22"_s, Cell{b, 1, 2, 1, 1, CaptionBeside});
    cells.insert(u"CBCutAxis"_s, Cell{b, 1, 3});
    cells.insert(u"TrackBar2"_s, Cell{b, 1, 4});
    cells.insert(u"CopyAltLtoR"_s, Cell{b, 3, 2});
    cells.insert(u"CopyAltRtoL"_s, Cell{b, 3, 3});
    cells.insert(u"LBLBoxing"_s, Cell{b, 5, 3});
    cells.insert(u"LBLStegbreite"_s, Cell{b, 5, 4});
    cells.insert(u"CalculateIt"_s, Cell{b, 1, 5});
    cells.insert(u"CB_R_PROD"_s, Cell{b, 2, 0, 1, 2});
    cells.insert(u"CB_R_DM"_s, Cell{b, 2, 2});
    cells.insert(u"CB_L_DM"_s, Cell{b, 2, 3});
    cells.insert(u"CB_AltOpti"_s, Cell{b, 2, 4});
    cells.insert(u"BTActivateMDM"_s, Cell{b, 2, 5});
    cells.insert(u"CalcMDOCB_L"_s, Cell{b, 3, 0});
    cells.insert(u"CalcMDOCB_R"_s, Cell{b, 3, 1});
    // the centration the calculation uses, under the side letters
    cells.insert(u"Label20"_s, Cell{b, 4, 1, 1, 1, Head});
    cells.insert(u"Label17"_s, Cell{b, 4, 2, 1, 1, Head});
    cells.insert(u"Label39"_s, Cell{b, 4, 3, 1, 1, Head});
    cells.insert(u"Label41"_s, Cell{b, 4, 4, 1, 1, Head});
    // Column 1 holds the right side's values and column 2 the left's, the reverse of the results
    // above. These fields are not among the SidePairs.
    cells.insert(u"EDPD_R"_s, Cell{b, 5, 1});
    cells.insert(u"EDPD_L"_s, Cell{b, 5, 2});
    cells.insert(u"EDH_R"_s, Cell{b, 6, 1});
    cells.insert(u"EDH_L"_s, Cell{b, 6, 2});
}

// The complete-frame page's right column: the quick search, the frame's
// picture, its data as caption-value pairs two to a row, the buttons.
void addCompleteFramePage(Cells &cells)
{
    const QString a = u"right"_s;
    const Qt::Alignment caption = Qt::AlignLeft | Qt::AlignVCenter;
    cells.insert(u"Label95"_s, Cell{a, 0, 0, 1, 1, caption});
    cells.insert(u"CBQuickSelect"_s, Cell{a, 0, 1, 1, 3});
    cells.insert(u"ImageFrame"_s, Cell{a, 1, 0, 1, 4});
    cells.insert(u"LBKB_Name"_s, Cell{a, 2, 0, 1, 3, caption});
    cells.insert(u"LBFrameCode"_s, Cell{a, 2, 3, 1, 1, caption});
    const std::pair<QString, QString> pairs[] = {
        {u"Label6"_s, u"LBKB_Gender"_s}, {u"Label85"_s, u"LBKB_Material"_s}, {u"Label86"_s, u"LBKB_Color"_s},
        {u"Label89"_s, u"LBKB_Width"_s}, {u"Label90"_s, u"LBKB_Height"_s}, {u"Label91"_s, u"LBKB_dbl"_s},
        {u"Label94"_s, u"LBKB_depth"_s}};
    // Two pairs share a row, each taking a caption and a value column: pair 3 lands in row 4,
    // columns 2 and 3. Seven pairs use rows 3 to 6 with the last half empty, so an eighth still
    // fits, while a ninth would fall on the buttons in row 7.
    for (int i = 0; i < int(std::size(pairs)); ++i) {
        const int row = 3 + i / 2, column = 2 * (i % 2);
        cells.insert(pairs[i].first, Cell{a, row, column, 1, 1, caption});
        cells.insert(pairs[i].second, Cell{a, row, column + 1, 1, 1, caption});
    }
    cells.insert(u"BitBtn1"_s, Cell{a, 7, 0});
    cells.insert(u"BTFrameAvail"_s, Cell{a, 7, 1});
    cells.insert(u"BTContinueCF"_s, Cell{a, 7, 3});
}

// The static table is built on the first call and lives until the program ends, so the returned
// reference and iterators into it stay valid. The order of the add functions matters only if two
// of them insert the same name.
const Cells &cells()
{
    static const Cells table = [] {
        Cells c;
        addLensPage(c);
        addTracingGroups(c);
        addDrillGroup(c);
        addCalculationPage(c);
        addCompleteFramePage(c);
        return c;
    }();
    return table;
}

} // namespace

// Gives each pair with the left name first, matching the columns of addCalculationPage. The result
// names are put together here a second time, so a stem or variant added there must be added here
// too, or its two fields will be missing from the pairs. As it stands there are 4 fixed pairs and
// 3 * 5 built ones.
QList<std::pair<QString, QString>> SidePairs()
{
    QList<std::pair<QString, QString>> pairs = {
        {u"Label173"_s, u"Label174"_s}, {u"Label175"_s, u"Label176"_s}, {u"Label177"_s, u"Label178"_s},
        {u"CalcMDOCB_L"_s, u"CalcMDOCB_R"_s}};
    for (int v = 0; v < 3; ++v) {
        for (const QString &stem : {u"MD"_s, u"RDMIN"_s, u"RDMAX"_s, u"ERROR"_s, u"MESSAGE"_s}) {
            const QString n = stem + QString::number(v);
            pairs.append({u"LB_L_"_s + n, u"LB_R_"_s + n});
        }
    }
    return pairs;
}

// The name must match exactly, including case and leading zeros. An unknown name gives nullopt,
// which keeps it apart from a control that really sits in row 0, column 0.
std::optional<Cell> CellOf(const QString &name)
{
    const auto it = cells().constFind(name);
    if (it == cells().constEnd())
        return std::nullopt;
    return *it;
}

} // namespace OrderEntryLayout
