/*
 * Exercises the rules that tie the frame material to the rest of the frame page: which controls
 * are enabled, which edging, bevel and groove values are set, which warnings appear, and what
 * clearing a shape resets. The tests fill controls, order state and the program-wide lock table,
 * then run a rule directly or through an operator event, and compare the controls, the shown
 * messages and the recorded calls. The table-driven tests run their cases on one harness, so each
 * loop must set its inputs anew before the call. The last test feeds the lock table from a file
 * instead of building it in code.
 */
#include "ControlNames.h"
#include "FormInventory.h"
#include "FrameMaterial.h"
#include "FramePage.h"
#include "FramePageOps.h"
#include "Init.h"
#include "OrderEntryHarness.h"
#include "StartupLists.h"

#include <QFile>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// The lock table is program-wide; put back after a test.
struct SavedLocks
{
    // Copied when the object is built, so it must be built before anything changes the table.
    QList<TDFRSperreRecord> locks = Init::DfrSperreList;
    int newThickness = Init::NewThickness;
    ~SavedLocks()
    {
        Init::DfrSperreList = locks;
        Init::NewThickness = newThickness;
    }
};

// A table entry from the flags as the file's characters 7 to 14 give them.
TDFRSperreRecord lock(const QString &code, const char flags[9])
{
    // Reads exactly eight characters; the array size in the parameter is not enforced by the
    // language, so a shorter string would be read past its end. In the cases below a '0' in the
    // seventh flag locks the groove, and a '1' in the eighth shortens the chamfer list.
    return {code, QLatin1Char(flags[0]), QLatin1Char(flags[1]), QLatin1Char(flags[2]), QLatin1Char(flags[3]),
            QLatin1Char(flags[4]), QLatin1Char(flags[5]), QLatin1Char(flags[6]), QLatin1Char(flags[7])};
}

// A new order with two lens codes, 100001 on the right and 100002 on the left, which the lock
// entries in the tests refer to.
class FrameMaterialRules : public ::testing::Test
{
public:
    FrameMaterialRules()
    {
        // The members are built before this body runs, so the real table is already saved when it
        // is emptied here.
        Init::DfrSperreList.clear();
        h.openNew();
        // Drops whatever opening the order may have shown, so that a test sees its own messages
        // only.
        h.box.clear();
        set(u"RGlasC"_s, u"100001"_s);
        set(u"LGlasC"_s, u"100002"_s);
    }
    void set(const QString &name, const QString &text) { h.c().setText(name, text); }
    QString text(const QString &name) { return h.c().text(name); }
    bool enabled(const QString &name) { return h.c().enabled(name); }
    // Takes a translation key and enters the translated text, since the rules see what the control
    // shows. An empty key empties the field instead of being looked up.
    void material(const QString &key) { set(u"FrameMaterial"_s, key.isEmpty() ? QString() : h.tr(key)); }
    FrameMaterial &rules() { return h.entry->frameMaterial(); }
    QStringList shownTexts()
    {
        QStringList texts;
        for (const auto &shown : h.box.shown())
            texts.append(shown.text);
        return texts;
    }

    // Declared before the harness and therefore destroyed after it: the table is put back once the
    // order entry is gone.
    SavedLocks saved;
    OrderEntryHarness h;
};

// The edit names of the six holes on both sides, for checks that no drill value is left behind.
QStringList allDrillEdits()
{
    QStringList names;
    for (int hole = 1; hole <= 6; ++hole)
        for (Side side : {Side::R, Side::L})
            names += FormInventory::DrillFields(hole, side);
    return names;
}

} // namespace

TEST_F(FrameMaterialRules, ShapeFunctionsOverEveryCell)
{
    // Each row: kind of order, mode, material, then the expected enabled
    // states of Edit3, SpeichernForm, LadenForm, Trace, LadenTablett (with
    // LadenStandard, LoeschenForm), BTSizeShape, SizeCorr, drill inputs,
    // FrameMaterial, and DigiShape and CBEdging checked.
    struct Case
    {
        bool complete;
        int mode;
        const char *material;
        const char *expected; // 11 characters of 0/1
    };
    // Read the first row as an example: a complete frame, mode 0, drilled, "00110100011" enables
    // LadenForm, Trace and BTSizeShape, and has DigiShape and CBEdging set. Over the table,
    // DigiShape follows the complete flag, and CBEdging is off exactly in mode 2. The drill inputs
    // open in one row only, the drilled material on an order that is not complete in mode 0.
    const Case cases[] = {
        {true, 0, "INPUT_CB0101", "00110100011"}, {true, 1, "INPUT_CB0103", "00010000011"},
        {true, 3, "INPUT_CB0104", "00000000011"}, {true, 0, "", "00000000011"},
        {true, 2, "INPUT_CB0101", "00000000010"}, {true, 2, "INPUT_CB0103", "00000000010"},
        {false, 0, "INPUT_CB0101", "11111111101"}, {false, 1, "INPUT_CB0103", "11111110101"},
        {false, 3, "INPUT_CB0104", "11111010101"}, {false, 0, "", "11111010101"},
        {false, 2, "INPUT_CB0101", "11000000000"}, {false, 2, "INPUT_CB0105", "11000000000"},
    };
    for (const Case &c : cases) {
        h.state().IsKomplettbrille = c.complete;
        h.state().Modus = c.mode;
        material(QString::fromLatin1(c.material));
        // start from the opposite so every cell is set by the call
        h.c().setChecked(u"CBEdging"_s, c.mode == 2);
        rules().SetShapeFunctions();
        // The order of these terms is the order of the characters in the expected string; a new
        // control has to be added in both places.
        const QString got = QString::number(enabled(u"Edit3"_s)) + QString::number(enabled(u"SpeichernForm"_s))
                            + QString::number(enabled(u"LadenForm"_s)) + QString::number(enabled(u"Trace"_s))
                            + QString::number(enabled(u"LadenTablett"_s)) + QString::number(enabled(u"BTSizeShape"_s))
                            + QString::number(enabled(u"SizeCorr"_s)) + QString::number(enabled(u"DP3_L_X1"_s))
                            + QString::number(enabled(u"FrameMaterial"_s)) + QString::number(h.state().DigiShape)
                            + QString::number(h.c().checked(u"CBEdging"_s));
        EXPECT_EQ(got, QString::fromLatin1(c.expected))
            << c.complete << " mode " << c.mode << " " << c.material;
        // These controls are not in the string because they must follow a partner that is.
        EXPECT_EQ(enabled(u"LadenStandard"_s), enabled(u"LadenTablett"_s));
        EXPECT_EQ(enabled(u"LoeschenForm"_s), enabled(u"LadenTablett"_s));
        EXPECT_EQ(enabled(u"MarkL6"_s), enabled(u"DP3_L_X1"_s));
    }
}

TEST_F(FrameMaterialRules, EdgingLockFlags)
{
    const QString none = h.tr(u"INPUT_CB0301"_s), both = h.tr(u"INPUT_CB0304"_s);
    const QString firstPos = h.tr(u"INPUT_CB0501"_s);
    struct Case
    {
        const char *what;
        QList<TDFRSperreRecord> table;
        const char *material;
        QString chamfer, posType, sizeCorr, grooveWidth;
        bool chamferOn, posOn, sizeOn, grooveOn;
        int chamferItems; // -1: the list is left as it was
    };
    // A locked choice is both disabled and set to a fixed value: no chamfer, the first position
    // type, +0.00 and, on nylor only, a groove width of 0.60. In the last case the entry for
    // 100001 writes those values, and the entry for 100002 with "00011110" then enables the
    // controls again without bringing the old texts back.
    const Case cases[] = {
        {"empty table", {}, "INPUT_CB0103", u"x"_s, u"p"_s, u"+1.00"_s, u"0.90"_s, true, true, true, true, -1},
        {"all flags 1: list reduced and emptied", {lock(u"100001"_s, "11111111")}, "INPUT_CB0103", u""_s, u"p"_s,
         u"+1.00"_s, u"0.90"_s, true, true, true, true, 2},
        {"1-3 on, 4-8 off: locked values", {lock(u"100002"_s, "11100000")}, "INPUT_CB0103", none, firstPos,
         u"+0.00"_s, u"0.60"_s, false, false, false, false, -1},
        {"groove lock only on nylor", {lock(u"100002"_s, "11100000")}, "INPUT_CB0102", none, firstPos, u"+0.00"_s,
         u"0.90"_s, false, false, false, false, -1},
        {"another lens code", {lock(u"100003"_s, "00000000")}, "INPUT_CB0103", u"x"_s, u"p"_s, u"+1.00"_s,
         u"0.90"_s, true, true, true, true, -1},
        {"the last matching entry decides",
         {lock(u"100001"_s, "00000000"), lock(u"100002"_s, "00011110")}, "INPUT_CB0103", none, firstPos,
         u"+0.00"_s, u"0.60"_s, true, true, true, true, -1},
    };
    for (const Case &c : cases) {
        Init::DfrSperreList = c.table;
        material(QString::fromLatin1(c.material));
        // Filled again for each case, because the entry with all flags 1 cuts the list from four
        // items to two and empties the text.
        h.c().setItems(u"EdgingChamfer"_s, {none, u"a"_s, u"b"_s, both});
        set(u"EdgingChamfer"_s, u"x"_s);
        set(u"EdgingPosType"_s, u"p"_s);
        set(u"SizeCorr"_s, u"+1.00"_s);
        set(u"GrooveWidth"_s, u"0.90"_s);
        // Disabled beforehand, so an enabled control afterwards shows that the call itself
        // released it. For the groove edits on other materials the disabled state must simply
        // survive.
        for (const QString &name : {u"EdgingChamfer"_s, u"EdgingPosType"_s, u"GrooveWidth"_s, u"GrooveDepth"_s})
            h.c().setEnabled(name, false);
        // Takes both lens codes; an entry counts when it matches either of them.
        h.entry->frame().SetDFROpt(u"100001"_s, u"100002"_s);
        EXPECT_EQ(text(u"EdgingChamfer"_s), c.chamfer) << c.what;
        EXPECT_EQ(text(u"EdgingPosType"_s), c.posType) << c.what;
        EXPECT_EQ(text(u"SizeCorr"_s), c.sizeCorr) << c.what;
        EXPECT_EQ(text(u"GrooveWidth"_s), c.grooveWidth) << c.what;
        EXPECT_EQ(enabled(u"EdgingChamfer"_s), c.chamferOn) << c.what;
        EXPECT_EQ(enabled(u"EdgingPosType"_s), c.posOn) << c.what;
        EXPECT_EQ(enabled(u"SizeCorr"_s), c.sizeOn) << c.what;
        // The string_view makes this compare the characters; two plain char pointers would compare
        // addresses.
        if (c.material == std::string_view("INPUT_CB0103")) {
            EXPECT_EQ(enabled(u"GrooveWidth"_s), c.grooveOn) << c.what;
            EXPECT_EQ(enabled(u"GrooveDepth"_s), c.grooveOn) << c.what;
        } else {
            EXPECT_FALSE(enabled(u"GrooveWidth"_s)) << c.what << ": not nylor, untouched";
        }
        EXPECT_EQ(h.c().items(u"EdgingChamfer"_s).size(), c.chamferItems < 0 ? 4 : c.chamferItems) << c.what;
    }
}

TEST_F(FrameMaterialRules, MaterialChangeBevelGrooveAndDrillInputs)
{
    // The default is stored with a comma and must reach the edit as 0.65 with a point.
    h.setIni(u"MAIN"_s, u"GrooveWidth"_s, u"0,65"_s);
    struct Case
    {
        const char *what;
        const char *material;
        bool grooved;
        QString widthBefore;
        QList<TDFRSperreRecord> table;
        QString bevel, width, depth;
        bool grooveOn, nylorBox, drilledBox, drillOn;
        QString drillEdit; // DP1_R_X afterwards, "5" before
    };
    // On nylor a width of 0.0 is filled from the default, while 0.90 is kept; the depth becomes
    // 0.40 either way. Drilled and grooved together replaces even a width of 0.90 by 0.80 and 0.70
    // and shows both option boxes. A groove lock from the lens disables the edit but still lets
    // the defaults be filled in.
    const Case cases[] = {
        {"metal", "INPUT_CB0102", false, u"0.0"_s, {}, u"INPUT_CB0401"_s, u"0.0"_s, u"0.0"_s, false, false, false,
         false, u"0.0"_s},
        {"nylor from the defaults", "INPUT_CB0103", false, u"0.0"_s, {}, u"INPUT_CB0403"_s, u"0.65"_s, u"0.40"_s,
         true, true, false, false, u"0.0"_s},
        {"nylor keeps a width", "INPUT_CB0103", false, u"0.90"_s, {}, u"INPUT_CB0403"_s, u"0.90"_s, u"0.40"_s,
         true, true, false, false, u"0.0"_s},
        {"nylor, groove locked by the lens", "INPUT_CB0103", false, u"0.0"_s, {lock(u"100002"_s, "11111101")},
         u"INPUT_CB0403"_s, u"0.65"_s, u"0.40"_s, false, true, false, false, u"0.0"_s},
        {"drilled, flat: holes cleared on a new order", "INPUT_CB0101", false, u"0.0"_s, {}, u"INPUT_CB0402"_s,
         u"0.0"_s, u"0.0"_s, false, false, true, true, u"0.0"_s},
        {"drilled and grooved overwrites", "INPUT_CB0101", true, u"0.90"_s, {}, u"INPUT_CB0403"_s, u"0.80"_s,
         u"0.70"_s, true, true, true, true, u"0.0"_s},
    };
    for (const Case &c : cases) {
        // The table must be in place before the change event, as the groove lock is taken from it.
        Init::DfrSperreList = c.table;
        h.state().DrillGrooved = c.grooved;
        set(u"GrooveWidth"_s, c.widthBefore);
        set(u"GrooveDepth"_s, u"0.0"_s);
        set(u"DP1_R_X"_s, u"5"_s);
        // Emptied for each case, otherwise a BevelTypeChange recorded earlier would satisfy the
        // check below.
        h.frame().clearCalls();
        material(QString::fromLatin1(c.material));
        h.c().operatorEvent(ControlStore::Event::Change, u"FrameMaterial"_s);
        // The material leaves a single bevel to choose, and that one is also selected.
        EXPECT_EQ(h.c().items(u"BevelType"_s), QStringList{h.tr(c.bevel)}) << c.what;
        EXPECT_EQ(text(u"BevelType"_s), h.tr(c.bevel)) << c.what;
        EXPECT_TRUE(h.frame().calls().contains(u"BevelTypeChange"_s)) << c.what;
        EXPECT_EQ(text(u"GrooveWidth"_s), c.width) << c.what;
        EXPECT_EQ(text(u"GrooveDepth"_s), c.depth) << c.what;
        EXPECT_EQ(enabled(u"GrooveWidth"_s), c.grooveOn) << c.what;
        EXPECT_EQ(h.c().visible(u"GBNylorOptions"_s), c.nylorBox) << c.what;
        EXPECT_EQ(h.c().visible(u"GBDrilledOptions"_s), c.drilledBox) << c.what;
        // One edit of the last hole stands for the drill inputs; the frame search and the frame
        // list open and close together with them.
        EXPECT_EQ(enabled(u"DP6_L_DM"_s), c.drillOn) << c.what;
        EXPECT_EQ(enabled(u"SucheFassung"_s), c.drillOn) << c.what;
        EXPECT_EQ(enabled(u"Fassungsliste"_s), c.drillOn) << c.what;
        EXPECT_EQ(text(u"DP1_R_X"_s), c.drillEdit) << c.what;
    }

    // a complete frame keeps its holes when drilled again; metal clears them
    h.state().IsKomplettbrille = true;
    // The last case of the loop left this set, which would turn the drilled material into the
    // grooved variant.
    h.state().DrillGrooved = false;
    set(u"DP1_R_X"_s, u"5"_s);
    // The drilled material on a complete frame must leave the 5 alone, whereas the same material
    // on a new order reset it to 0.0 in the loop above.
    material(u"INPUT_CB0101"_s);
    h.entry->frame().FrameMaterialChange();
    EXPECT_EQ(text(u"DP1_R_X"_s), u"5"_s);
    material(u"INPUT_CB0102"_s);
    h.entry->frame().FrameMaterialChange();
    for (const QString &edit : allDrillEdits())
        EXPECT_EQ(text(edit), u"0.0"_s) << edit.toStdString();
    // an unknown material: only the clearing and the shape functions
    h.frame().clearCalls();
    set(u"FrameMaterial"_s, u"Holz"_s);
    // A marker item: if the unknown material rebuilt the bevel list, it would be gone.
    h.c().setItems(u"BevelType"_s, {u"b"_s});
    h.entry->frame().FrameMaterialChange();
    EXPECT_EQ(h.c().items(u"BevelType"_s), QStringList{u"b"_s});
    EXPECT_FALSE(h.frame().calls().contains(u"Rechnen"_s));
    EXPECT_TRUE(h.frame().calls().contains(u"SetShapeFunctions"_s));
}

TEST_F(FrameMaterialRules, RefractiveIndexAndThicknessWarnings)
{
    const QString index = h.tr(u"INPUT_MSG15"_s);
    // The warning is put together from a common first line and a second line for the material,
    // parted by a carriage return.
    const QString thickNylor = h.tr(u"INPUT_MSG12"_s) + u'\r' + h.tr(u"INPUT_MSG13"_s);
    const QString thickDrilled = h.tr(u"INPUT_MSG12"_s) + u'\r' + h.tr(u"INPUT_MSG14"_s);
    struct Case
    {
        const char *what;
        const char *material;
        int mode;
        int indexL;
        std::function<void(FrameMaterialRules &)> arrange;
        QStringList shown;
    };
    // Builds the step that fills one edit. The name and value are captured by copy, because the
    // references end with this call while the step runs later in the loop.
    const auto thickness = [](const QString &edit, const QString &value) {
        return [edit, value](FrameMaterialRules &t) { t.set(edit, value); };
    };
    // The thickness warning is for nylor and drilled frames when a lens has no thickness given. A
    // value on the right alone still warns; a value on the right and the LMDM mark on the left do
    // not. Index 1560 adds the index message on the drilled frame, ahead of the thickness one, but
    // gives nothing on metal.
    const Case cases[] = {
        {"drilled 1560, no preset", "INPUT_CB0101", 0, 1560, {}, {index, thickDrilled}},
        {"nylor, no preset", "INPUT_CB0103", 3, 0, {}, {thickNylor}},
        {"stored open order", "INPUT_CB0103", 1, 0, {}, {}},
        {"metal", "INPUT_CB0102", 0, 1560, {}, {}},
        {"both lens codes empty",
         "INPUT_CB0103", 0, 0,
         [](FrameMaterialRules &t) {
             t.set(u"RGlasC"_s, {});
             t.set(u"LGlasC"_s, {});
         },
         {}},
        {"both presets given", "INPUT_CB0103", 0, 0,
         [](FrameMaterialRules &t) {
             t.set(u"RThickValue"_s, u"2,0"_s);
             t.h.c().setChecked(u"LMDM"_s, true);
         },
         {}},
        {"one side without", "INPUT_CB0103", 0, 0, thickness(u"RThickValue"_s, u"2,0"_s), {thickNylor}},
        {"edge thickness counts only without the new thickness", "INPUT_CB0103", 0, 0,
         [](FrameMaterialRules &t) {
             Init::NewThickness = 0;
             t.set(u"RRanddicke"_s, u"2"_s);
             t.set(u"LRanddicke"_s, u"2"_s);
         },
         {}},
        {"switched off", "INPUT_CB0101", 0, 0,
         [](FrameMaterialRules &t) { t.h.setIni(Init::ConfigName, u"Dickenwarnung"_s, u"0"_s); }, {}},
    };
    for (const Case &c : cases) {
        // Back to a state that warns: no thickness on either side, no marks, both lenses present
        // and the warning switched on. The case's own step must come after this, or its values
        // would be overwritten.
        Init::NewThickness = 1;
        h.setIni(Init::ConfigName, u"Dickenwarnung"_s, u"1"_s);
        for (const QString &f : {u"RThickValue"_s, u"LThickValue"_s, u"RRanddicke"_s, u"LRanddicke"_s})
            set(f, u"0.0"_s);
        h.c().setChecked(u"RMDM"_s, false);
        h.c().setChecked(u"LMDM"_s, false);
        set(u"RGlasC"_s, u"100001"_s);
        set(u"LGlasC"_s, u"100002"_s);
        h.state().Modus = c.mode;
        h.state().IndexL = c.indexL;
        if (c.arrange)
            c.arrange(*this);
        material(QString::fromLatin1(c.material));
        // Emptied directly before the call, so the comparison covers its messages alone, in their
        // order.
        h.box.clear();
        h.entry->frame().FrameMaterialChange();
        EXPECT_EQ(shownTexts(), c.shown) << c.what;
        // Both kinds of warning carry the same caption.
        for (const auto &shown : h.box.shown())
            EXPECT_EQ(shown.caption, h.tr(u"INPUT_MSG07"_s)) << c.what;
        EXPECT_EQ(text(u"FrameMaterial"_s), h.tr(QString::fromLatin1(c.material))) << "the material stays";
    }
}

TEST_F(FrameMaterialRules, SizeCorrectionRange)
{
    const QString notice = h.tr(u"INPUT_MSG16"_s);
    struct Case
    {
        QString value;
        const char *material;
        QStringList shown;
        QString after;
    };
    // The range ends at 4.00 on both sides and includes it: 4,00 and -4.00 give the notice and
    // stay, while 4.05 gives the error and falls back to +0.0. Within the range a drilled frame
    // gets a second paragraph in the same box; beyond it, as with -5, just the error. Zero and
    // text that is not a number pass without a message and are not changed.
    const Case cases[] = {
        {u"+0.00"_s, "INPUT_CB0102", {}, u"+0.00"_s},
        {u"abc"_s, "INPUT_CB0102", {}, u"abc"_s},
        {u"4,00"_s, "INPUT_CB0102", {notice}, u"4,00"_s},
        {u"-4.00"_s, "INPUT_CB0102", {notice}, u"-4.00"_s},
        {u"+0.25"_s, "INPUT_CB0101", {notice + u"\n\r\n\r"_s + h.tr(u"INPUT_MSG17"_s)}, u"+0.25"_s},
        {u"4.05"_s, "INPUT_CB0102", {h.tr(u"INPUT_ERR46"_s)}, u"+0.0"_s},
        {u"-5"_s, "INPUT_CB0101", {h.tr(u"INPUT_ERR46"_s)}, u"+0.0"_s},
    };
    for (const Case &c : cases) {
        material(QString::fromLatin1(c.material));
        set(u"SizeCorr"_s, c.value);
        h.box.clear();
        // The check runs when the operator leaves the field, not while the text is being set.
        h.c().operatorEvent(ControlStore::Event::Exit, u"SizeCorr"_s);
        EXPECT_EQ(shownTexts(), c.shown) << c.value.toStdString();
        EXPECT_EQ(text(u"SizeCorr"_s), c.after) << c.value.toStdString();
    }
}

TEST_F(FrameMaterialRules, StateAfterClearingTheShape)
{
    // The shape data, sizes, marks and edits get values other than their cleared ones, so that a
    // reset that is left out shows up below.
    OrderEntryState &s = h.state();
    s.CurrentShape128 = u"500040002000"_s;
    s.CurrentOmaRecord = u"x"_s;
    s.DigiShapeXML_R = s.DigiShapeXML_L = u"<x/>"_s;
    s.DigiShape = s.DrillGrooved = s.hasRight = s.hasLeft = true;
    s.R_PD = s.L_H = s.Boxing_A = s.Boxing_Steg = 3;
    s.R_Dia = s.L_Dia2 = 70;
    s.Shape_R[5] = {20, 5};
    s.Fassungsname = u"FromTracer"_s;
    s.NewTrace = true;
    material(u"INPUT_CB0101"_s);
    set(u"EdgingType"_s, u"t"_s);
    set(u"BevelType"_s, u"b"_s);
    set(u"GrooveWidth"_s, u"0.80"_s);
    set(u"DP2_L_Y1"_s, u"3"_s);
    h.c().setChecked(u"MarkR2"_s, true);
    h.c().setChecked(u"EdgingPolish"_s, true);
    h.c().setChecked(u"RMDM"_s, true);
    h.c().setChecked(u"CBEdging"_s, true);
    set(u"Edit1"_s, u"50"_s);
    set(u"FRH_R"_s, u"20"_s);
    // Needed for the check that clearing runs no recalculation.
    h.frame().clearCalls();

    // Goes through the button's event, so the connection to the handler is tested as well.
    h.c().operatorEvent(ControlStore::Event::Click, u"LoeschenForm"_s);

    EXPECT_FALSE(s.hasShape());
    EXPECT_TRUE(s.DigiShapeXML_R.isEmpty() && s.DigiShapeXML_L.isEmpty());
    EXPECT_FALSE(s.DigiShape || s.DrillGrooved || s.hasRight || s.hasLeft);
    EXPECT_TRUE(s.R_PD == 0 && s.L_H == 0 && s.Boxing_A == 0 && s.Boxing_Steg == 0);
    EXPECT_TRUE(s.R_Dia == 0 && s.L_Dia2 == 0);
    // A cleared shape point holds -1 in both fields rather than 0, which could be taken for a real
    // angle.
    EXPECT_EQ(s.Shape_R[5].Radius, -1);
    EXPECT_EQ(s.Shape_R[5].Angle, -1);
    EXPECT_EQ(s.Fassungsname, u"FromTracer"_s) << "kept";
    EXPECT_TRUE(s.NewTrace) << "kept";
    EXPECT_EQ(text(u"FrameMaterial"_s), QString());
    EXPECT_EQ(text(u"EdgingType"_s), h.tr(u"INPUT_CB0202"_s)) << "the preset's default";
    EXPECT_EQ(text(u"BevelType"_s), QString());
    EXPECT_EQ(text(u"EdgingPosTypeValue"_s), u"0"_s);
    EXPECT_EQ(text(u"EdgingChamfer"_s), h.tr(u"INPUT_CB0304"_s));
    EXPECT_FALSE(h.c().checked(u"EdgingPolish"_s));
    EXPECT_EQ(text(u"GrooveWidth"_s), u"0.0"_s);
    EXPECT_EQ(text(u"DP2_L_Y1"_s), u"0.0"_s);
    EXPECT_FALSE(h.c().checked(u"MarkR2"_s));
    EXPECT_FALSE(enabled(u"DP2_L_Y1"_s));
    // Clearing also fills the list of size corrections: 81 entries from -2.00 to +2.00 are steps
    // of 0.05, which puts zero at index 40. The entries carry the locale's decimal sign, but the
    // selected text is +0.00 with a point.
    const QStringList sizes = h.c().items(u"SizeCorr"_s);
    ASSERT_EQ(sizes.size(), 81);
    const QString point = QLocale().decimalPoint();
    EXPECT_EQ(sizes.first(), u"-2"_s + point + u"00"_s);
    EXPECT_EQ(sizes.at(40), u"+0"_s + point + u"00"_s);
    EXPECT_EQ(sizes.last(), u"+2"_s + point + u"00"_s);
    EXPECT_EQ(text(u"SizeCorr"_s), u"+0.00"_s);
    EXPECT_EQ(text(u"FRH_R"_s), u"0"_s);
    EXPECT_EQ(text(u"FRPD_R"_s), u"-99.00"_s) << "no individual sheet shown gives no PD";
    EXPECT_EQ(text(u"Edit1"_s), u"0.0"_s);
    EXPECT_EQ(text(u"DM_L"_s), u"0"_s);
    EXPECT_EQ(text(u"LBKurveR"_s), u"0.00"_s);
    EXPECT_FALSE(h.c().checked(u"CBEdging"_s));
    EXPECT_FALSE(h.c().checked(u"RMDM"_s));
    EXPECT_TRUE(h.frame().calls().contains(u"CBEdgingClick"_s));
    EXPECT_FALSE(h.frame().calls().contains(u"Rechnen"_s)) << "no recalculation";
    // The pixel is read at a quarter of the width and height, where the cross of the empty page
    // does not pass. The check for a null image comes first, since such an image has no pixels to
    // read.
    const QImage &white = h.entry->framePage().drawing();
    ASSERT_FALSE(white.isNull());
    // (unchecking a mark redraws the empty page with its cross)
    EXPECT_EQ(white.pixel(white.width() / 4, white.height() / 4), qRgb(255, 255, 255));

    // the preset "0" gives no edging
    h.setIni(Init::ConfigName, u"FRVoreinstellung"_s, u"0"_s);
    // The preset is read at each clearing, so the changed setting takes effect on the same open
    // order.
    h.entry->frameMaterial().LoeschenFormClick();
    EXPECT_EQ(text(u"EdgingType"_s), h.tr(u"INPUT_CB0201"_s));
}

// The lock table as the start-up loads it from DFRSPERRE.TXT: a line of 9
// characters leaves the choices free, a long line locks by its characters
// 10 to 14 and its rest is not read.
TEST_F(FrameMaterialRules, LocksFromTheStartUpFile)
{
    // The program directory is pointed at the harness's own folder for the loading alone and put
    // back right after it, before an assertion can leave the test.
    const QString savedDir = Init::ProgramDir;
    Init::ProgramDir = h.dir.path();
    {
        // The file lives in its own block, so it is closed and its content written out before the
        // lists are loaded.
        QFile file(h.dir.filePath(u"DFRSPERRE.TXT"_s));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // After the six characters of the code, the first line has just the flags "111"; its
        // missing flags count as free. The second has "00000000" in characters 7 to 14, so its
        // choices are locked, and the "1111 and more" behind them must not change that.
        file.write("100001111\r\n100002000000001111 and more\r\n");
    }
    LoadStartupLists();
    Init::ProgramDir = savedDir;
    // Both lines must yield an entry, the short one included.
    ASSERT_EQ(Init::DfrSperreList.size(), 2);

    // Nylor, because the groove lock has no effect on the other materials.
    material(u"INPUT_CB0103"_s);
    set(u"SizeCorr"_s, u"+1.00"_s);
    // An empty code for the other side is allowed and matches neither entry. The free entry leaves
    // the size correction at +1.00.
    h.entry->frame().SetDFROpt(u"100001"_s, QString());
    EXPECT_TRUE(enabled(u"EdgingChamfer"_s) && enabled(u"EdgingPosType"_s) && enabled(u"SizeCorr"_s));
    EXPECT_TRUE(enabled(u"GrooveWidth"_s));
    EXPECT_EQ(text(u"SizeCorr"_s), u"+1.00"_s);
    // The code now comes in as the left lens, and the lock applies to the shared edging controls
    // just the same, with the fixed values +0.00 and 0.60.
    h.entry->frame().SetDFROpt(QString(), u"100002"_s);
    EXPECT_FALSE(enabled(u"EdgingChamfer"_s) || enabled(u"EdgingPosType"_s) || enabled(u"SizeCorr"_s));
    EXPECT_FALSE(enabled(u"GrooveWidth"_s));
    EXPECT_EQ(text(u"SizeCorr"_s), u"+0.00"_s);
    EXPECT_EQ(text(u"GrooveWidth"_s), u"0.60"_s);
}
