/*
 * Checks how the prescription fields of the order form react to the operator, through a harness
 * that stands in for the form. A test writes a text into the control store, raises the event an
 * operator would cause, and reads back the text, the enabled state, the focus request and the
 * active page. A refused entry shows up as a focus request for its field together with a switch
 * from the tracing page to the lens page, so both are set to a known state before each exit. The
 * tests cover the grids and limits of typed values, prism bases, balancing and plano lenses,
 * copying between the eyes and the picker dialogs. Settings are written to the ini before the
 * event that depends on them.
 */
#include "FormInventory.h"
#include "Init.h"
#include "LensChoice.h"
#include "OrderEntryDialogs.h"
#include "OrderEntryHarness.h"
#include "Prescription.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// A lens and diameter on the right eye unless told otherwise; the step code
// set as the diameter would.
struct Fixture
{
    OrderEntryHarness h;
    // Starts on the tracing page with no focus request, because choosing a lens may leave either
    // one changed and sentBack could then not tell what the exit did. Pass false where the test
    // picks its own lens or needs both eyes empty.
    explicit Fixture(bool withLens = true)
    {
        h.openNew();
        if (withLens) {
            h.c().setText(u"RGlascode"_s, u"Einstärken 1.5"_s);
            h.entry->lens().GlascodeChange(Side::R);
            h.c().setText(u"RDurchm"_s, u"65"_s);
        }
        h.c().clearFocusRequest();
        h.c().setActivePage(FormInventory::Pager, FormInventory::PGTracing);
    }
    // True only when the focus went to this field and the lens page came to the front. It reads
    // and then resets both, so each exit can be asked about once: a second call without a new exit
    // returns false.
    bool sentBack(const QString &field)
    {
        const bool back = h.c().focusRequest() == field
                          && h.c().activePage(FormInventory::Pager) == FormInventory::PGLens;
        h.c().clearFocusRequest();
        h.c().setActivePage(FormInventory::Pager, FormInventory::PGTracing);
        return back;
    }
    // The text has to be in the store before the exit is raised, as the exit handler works on what
    // the field holds then.
    void leave(const QString &field, const QString &text)
    {
        h.c().setText(field, text);
        h.c().operatorEvent(ControlStore::Event::Exit, field);
    }
};

// The catalogue's short-code lens in the diameter whose range carries the
// step code; a code the catalogue has no diameter for takes 65 mm, whose
// step 25 is no known code either.
void chooseStepCode(Fixture &f, int stepCode)
{
    // Stays at 65 when no diameter carries the code. The loop does not stop at a hit, so the last
    // diameter listed for a code is the one used.
    QString diameter = u"65"_s;
    for (const auto &[d, step] : OrderEntryCatalogue::stepCodeDiameters())
        if (step == stepCode)
            diameter = d;
    f.h.c().setText(u"RGlascode"_s, u"Kurzcode Einstärken"_s);
    f.h.entry->lens().GlascodeChange(Side::R);
    f.h.c().setText(u"RDurchm"_s, diameter);
    // The change event is what brings the range of the diameter, and with it the step code, into
    // the state that the assertion below reads.
    f.h.c().operatorEvent(ControlStore::Event::Change, u"RDurchm"_s);
    // A failure here leaves only this helper, not the calling test, which then goes on with the
    // wrong step code. Look at this message first when several exit cases fail together.
    ASSERT_EQ(f.h.state().RSphStufe[1], diameter == u"65" ? 25 : stepCode) << "diameter " << diameter.toStdString();
    f.h.c().clearFocusRequest();
    f.h.c().setActivePage(FormInventory::Pager, FormInventory::PGTracing);
}

// One exit and its expected outcome. Without a lens the step code is not used. An empty shown text
// means the text is not compared, only whether the operator is sent back.
struct ExitCase
{
    const char *name;
    QString field;
    int stepCode;
    bool validation, lens;
    QString typed, shown;
    bool back;
};

// The exits per step code, with validation on and off, with and without a
// lens and diameter, under a locale with a decimal comma (the tests' own).
TEST(Prescription, ExitsFormatAndKeepTheGrid)
{
    // Formatting and checking are separate: 1.3 under code 4 lies between 1.25 and 1.50, so it is
    // written as +1,30 and sent back, while with validation off it is written the same way and
    // accepted. The addition keeps quarter steps whatever the sphere code: 2.125 is refused under
    // code 9, which lets a sphere of 1.37 pass, and 0.75 is accepted under code 2, which refuses a
    // cylinder of -0.75.
    const ExitCase cases[] = {
        {"no lens: as typed", u"RSphaere"_s, 4, true, false, u"1.3"_s, u"1.3"_s, false},
        {"off the quarter grid", u"RSphaere"_s, 4, true, true, u"1.3"_s, u"+1,30"_s, true},
        {"validation off", u"RSphaere"_s, 4, false, false, u"1.3"_s, u"+1,30"_s, false},
        {"on the grid", u"RSphaere"_s, 4, true, true, u"-2,75"_s, u"-2,75"_s, false},
        {"empty", u"RSphaere"_s, 4, true, true, {}, u"+0,00"_s, false},
        {"half steps", u"RSphaere"_s, 2, true, true, u"-1.25"_s, u"-1,25"_s, true},
        {"half steps, on", u"RSphaere"_s, 2, true, true, u"-1.5"_s, u"-1,50"_s, false},
        {"whole dioptres", u"RSphaere"_s, 1, true, true, u"2.5"_s, u"+2,50"_s, true},
        {"any value", u"RSphaere"_s, 9, true, true, u"1.37"_s, u"+1,37"_s, false},
        {"another code is quarters", u"RSphaere"_s, 7, true, true, u"0.6"_s, u"+0,60"_s, true},
        {"balancing code", u"RSphaere"_s, 8, true, true, u"93"_s, u"+93,00"_s, false},
        {"cylinder by the sphere code", u"RZylinder"_s, 2, true, true, u"-0.75"_s, u"-0,75"_s, true},
        {"cylinder off", u"RZylinder"_s, 2, false, true, u"-0.75"_s, u"-0,75"_s, false},
        {"addition quarters", u"RAddition"_s, 9, true, true, u"2.125"_s, {}, true},
        {"addition", u"RAddition"_s, 9, true, true, u"2"_s, u"2,00"_s, false},
        // the addition's grid takes the value as typed, not the two decimals shown
        {"addition just past a quarter", u"RAddition"_s, 9, true, true, u"2.251"_s, u"2,25"_s, true},
        {"addition just below a quarter", u"RAddition"_s, 4, true, true, u"1,7499"_s, u"1,75"_s, true},
        {"addition on a quarter, more decimals", u"RAddition"_s, 2, true, true, u"0.750000"_s, u"0,75"_s, false},
        {"addition off", u"RAddition"_s, 9, false, false, u"1.5"_s, u"1,50"_s, false},
    };
    for (const ExitCase &c : cases) {
        SCOPED_TRACE(c.name);
        // A new harness for each case, so that neither the validation setting nor a chosen lens
        // carries over to the next row.
        Fixture f(false);
        f.h.setIni(u"NORVA"_s, u"Validierung"_s, c.validation ? u"JA"_s : u"NEIN"_s);
        if (c.lens)
            chooseStepCode(f, c.stepCode);
        f.leave(c.field, c.typed);
        if (!c.shown.isEmpty()) {
            EXPECT_EQ(f.h.c().text(c.field), c.shown);
        }
        EXPECT_EQ(f.sentBack(c.field), c.back);
    }
    // 0.125 with step 8 is written with two decimals first and then fails
    Fixture f(false);
    chooseStepCode(f, 8);
    f.leave(u"RSphaere"_s, u"0.125"_s);
    // 0.125 lies exactly between 0.12 and 0.13, so the check accepts either rounding and fixes
    // only the sign, the comma and the first decimal.
    EXPECT_TRUE(f.h.c().text(u"RSphaere"_s).startsWith(u"+0,1"_s));
    EXPECT_TRUE(f.sentBack(u"RSphaere"_s));
    EXPECT_TRUE(f.h.box.shown().isEmpty()) << "no message, ever";
}

TEST(Prescription, AxesAndBasesStayBetween0And360)
{
    Fixture f;
    const QString up = f.h.tr(u"INPUT_CB0803"_s);
    // Whole numbers outside the range keep their text and are sent back, so the operator sees what
    // was typed. Text that is no whole number, such as 12.5, is replaced by 0 and also sent back.
    // An empty field becomes 0 and is accepted. The prism axes also take a base caption in the
    // language in use.
    const std::tuple<QString, QString, QString, bool> cases[] = {
        {u"LAchse"_s, u"360"_s, u"360"_s, false}, {u"LAchse"_s, u"361"_s, u"361"_s, true},
        {u"LAchse"_s, u"-1"_s, u"-1"_s, true},    {u"LAchse"_s, u"12.5"_s, u"0"_s, true},
        {u"LAchse"_s, {}, u"0"_s, false},         {u"RP1_Achse"_s, u"90"_s, u"90"_s, false},
        {u"RP2_Achse"_s, up, up, false},          {u"RP1_Achse"_s, u"hoch"_s, u"0"_s, true},
        {u"LP2_Achse"_s, u"400"_s, u"400"_s, true},
    };
    for (const auto &[field, typed, shown, back] : cases) {
        SCOPED_TRACE(field.toStdString() + " " + typed.toStdString());
        f.leave(field, typed);
        EXPECT_EQ(f.h.c().text(field), shown);
        EXPECT_EQ(f.sentBack(field), back);
    }
}

TEST(Prescription, PrismBasesAndTheirDegrees)
{
    Fixture f;
    ControlStore &c = f.h.c();
    const QString in = f.h.tr(u"INPUT_CB0801"_s), out = f.h.tr(u"INPUT_CB0802"_s), up = f.h.tr(u"INPUT_CB0803"_s),
                  down = f.h.tr(u"INPUT_CB0804"_s);
    c.setIndex(u"RP1_Code"_s, 0); // prism: runs its click
    c.setIndex(u"LP1_Code"_s, 0);
    EXPECT_EQ(c.items(u"RP2_Achse"_s), (QStringList{in, out, up, down}));
    EXPECT_TRUE(c.visible(u"RP2_Wert"_s));
    // Up and down swap between the eyes, in and out keep their word. In degrees each pair ends up
    // 180 apart: up on the right is 90 and its mirror down on the left is 270, while in is 0 on
    // the right and 180 on the left.
    const std::tuple<QString, QString, QString> mirrors[] = {
        {u"RP1_Achse"_s, up, down}, {u"RP1_Achse"_s, in, in}, {u"LP2_Achse"_s, down, up}, {u"LP1_Achse"_s, out, out}};
    for (const auto &[field, base, mirrored] : mirrors) {
        c.setText(field, base);
        c.operatorEvent(ControlStore::Event::Change, field);
        // Only the side letter changes, so RP1_Achse leads to LP1_Achse and the first and second
        // prism are never mixed.
        const QString other = (field.startsWith(u'R') ? u"L"_s : u"R"_s) + field.mid(1);
        EXPECT_EQ(c.text(other), mirrored) << field.toStdString();
    }
    c.setText(u"LP1_Achse"_s, u"45"_s);
    c.setText(u"RP1_Achse"_s, u"120"_s);
    c.operatorEvent(ControlStore::Event::Change, u"RP1_Achse"_s);
    EXPECT_EQ(c.text(u"LP1_Achse"_s), u"45"_s) << "a number is not mirrored";

    Prescription &p = f.h.entry->prescription();
    // The side matters only for in and out. Text that is no base caption comes back unchanged, be
    // it a number or not, so a caller can't take the result for a number unchecked.
    const std::tuple<QString, QString, QString> degrees[] = {
        {in, u"R"_s, u"0"_s},     {in, u"L"_s, u"180"_s},  {out, u"R"_s, u"180"_s}, {out, u"L"_s, u"0"_s},
        {up, u"R"_s, u"90"_s},    {up, u"L"_s, u"90"_s},   {down, u"R"_s, u"270"_s}, {down, u"L"_s, u"270"_s},
        {u"90"_s, u"L"_s, u"90"_s}, {u"x"_s, u"R"_s, u"x"_s}};
    for (const auto &[text, side, result] : degrees)
        EXPECT_EQ(p.GetPrismAxis(text, side), result) << text.toStdString() << side.toStdString();

    // decentration: one value, no base list
    c.setIndex(u"RP1_Code"_s, 1);
    EXPECT_TRUE(c.items(u"RP1_Achse"_s).isEmpty());
    EXPECT_FALSE(c.visible(u"RP2_Wert"_s) || c.visible(u"RP2_Achse"_s));
    EXPECT_EQ(c.text(u"RP1_Wert"_s), u"0.0"_s);

    // two keys with one text: the later key wins
    OrderEntryContext context = f.h.makeContext();
    // Gives in and out the same caption and leaves the other keys as their own text. It is
    // replaced before the second OrderEntry is built from this context.
    context.translate = [](const QString &key) {
        return key == u"INPUT_CB0801" || key == u"INPUT_CB0802" ? u"gleich"_s : key;
    };
    OrderEntry same(context);
    // On the right eye in would give 0 and out gives 180, so the result shows which key was used.
    EXPECT_EQ(same.prescription().GetPrismAxis(u"gleich"_s, u"R"_s), u"180"_s);
}

TEST(Prescription, BalancingAndPlanoExcludeEachOther)
{
    Fixture f;
    ControlStore &c = f.h.c();
    // A cylinder other than zero, so that its reset by the balancing box can be seen.
    c.setText(u"RZylinder"_s, u"-1,00"_s);
    c.setChecked(u"RAusgleich"_s, true);
    EXPECT_EQ(c.text(u"RSphaere"_s), u"93"_s);
    EXPECT_EQ(c.text(u"RZylinder"_s), u"0,0"_s);
    EXPECT_EQ(c.text(u"RAchse"_s), u"0"_s);
    c.setChecked(u"RPlan"_s, true);
    // Ticking plano also unticks balancing, and the sphere must end at the plano value whatever
    // that unticking does.
    EXPECT_EQ(c.text(u"RSphaere"_s), u"90"_s);
    EXPECT_FALSE(c.checked(u"RAusgleich"_s));
    EXPECT_FALSE(c.enabled(u"RSphaere"_s) || c.enabled(u"RZylinder"_s) || c.enabled(u"RAchse"_s));
    // Written while plano holds the field disabled, to show that unticking resets the sphere
    // alone.
    c.setText(u"RAchse"_s, u"30"_s);
    c.setChecked(u"RPlan"_s, false);
    EXPECT_TRUE(c.enabled(u"RSphaere"_s) && c.enabled(u"RAchse"_s));
    EXPECT_EQ(c.text(u"RSphaere"_s), u"0,0"_s);
    EXPECT_EQ(c.text(u"RAchse"_s), u"30"_s) << "cylinder and axis keep their texts";
}

// An empty setting is not written to the ini, so the default applies. An empty diameter, in
// contrast, is an expected result: the target field must be empty.
struct CopyCase
{
    const char *name;
    QString loescheWerte, ohneDurchmesser;
    bool targetFilled;
    QStringList sphereCylAxisAdd; // of the target afterwards
    QString diameter;
};

TEST(Prescription, CopyBetweenTheEyes)
{
    // The source eye holds +1,00, -0,50, axis 90 and addition 1,00 in each row. By default only
    // the addition reaches the target, and the other values are zeroed. A sphere already in the
    // target, here -2,00, survives the copy.
    const CopyCase cases[] = {
        {"empty target, defaults", {}, {}, false, {u"0,0"_s, u"0,0"_s, u"0"_s, u"1,00"_s}, u"65"_s},
        {"empty target, values copied", u"NEIN"_s, {}, false, {u"+1,00"_s, u"-0,50"_s, u"90"_s, u"1,00"_s}, u"65"_s},
        {"filled target: only the addition", {}, {}, true, {u"-2,00"_s, u"0,0"_s, u"0"_s, u"1,00"_s}, u"65"_s},
        {"without the diameter", {}, u"1"_s, false, {u"0,0"_s, u"0,0"_s, u"0"_s, u"1,00"_s}, {}},
    };
    for (const CopyCase &cc : cases) {
        for (Side from : {Side::R, Side::L}) {
            SCOPED_TRACE(std::string(cc.name) + (from == Side::R ? ", right to left" : ", left to right"));
            Fixture f(false);
            ControlStore &c = f.h.c();
            const Side to = otherSide(from);
            auto name = [](Side side, const QString &stem) { return ControlName(side, stem); };
            if (!cc.loescheWerte.isEmpty())
                f.h.setIni(u"NORVA"_s, u"LoescheWerte"_s, cc.loescheWerte);
            if (!cc.ohneDurchmesser.isEmpty())
                f.h.setIni(u"NORVA"_s, u"OhneDurchmesserKopieren"_s, cc.ohneDurchmesser);
            c.setText(name(from, u"Glascode"_s), u"Bifokal 28"_s);
            f.h.entry->lens().GlascodeChange(from);
            c.setText(name(from, u"Durchm"_s), u"65"_s);
            f.h.entry->lens().DurchmChange(from);
            c.setText(name(from, u"Sphaere"_s), u"+1,00"_s);
            c.setText(name(from, u"Zylinder"_s), u"-0,50"_s);
            c.setText(name(from, u"Achse"_s), u"90"_s);
            c.setText(name(from, u"Addition"_s), u"1,00"_s);
            // Only the name of the coating is given. The code HC01 expected in the target below is
            // never written by the test, so it has to come from the lookup during the copy.
            c.setText(name(from, u"Zu2"_s), u"hartschicht"_s);
            c.setText(name(from, u"Kurve"_s), u"4"_s);
            if (cc.targetFilled)
                c.setText(name(to, u"Sphaere"_s), u"-2,00"_s);
            c.operatorEvent(ControlStore::Event::Click, from == Side::R ? u"SpeedButton1"_s : u"SpeedButton2"_s);
            QStringList got;
            for (const QString &stem : {u"Sphaere"_s, u"Zylinder"_s, u"Achse"_s, u"Addition"_s})
                got.append(c.text(name(to, stem)));
            EXPECT_EQ(got, cc.sphereCylAxisAdd);
            EXPECT_EQ(c.text(name(to, u"GlasC"_s)), u"300001"_s) << "the lens is looked up again";
            EXPECT_EQ(c.text(name(to, u"Durchm"_s)), cc.diameter);
            EXPECT_EQ(c.items(name(to, u"Durchm"_s)), (QStringList{u"65"_s, u"70"_s}));
            EXPECT_EQ(c.text(name(to, u"ZuC2"_s)), u"HC01"_s) << "the source's slots were checked first";
            EXPECT_EQ(c.text(name(to, u"Kurve"_s)), u"4"_s);
        }
    }
}

// The argument of copy names the source eye. The two directions differ on purpose in what is
// expected here, so don't merge them into one mirrored rule.
TEST(Prescription, CopyTakesTheOptimisationBoxByDirection)
{
    Fixture f(false);
    ControlStore &c = f.h.c();
    c.setChecked(u"RMDM"_s, true);
    c.setChecked(u"LMDM"_s, false);
    f.h.entry->prescription().copy(Side::L); // left to right: an unticked left box leaves the right
    EXPECT_TRUE(c.checked(u"RMDM"_s));
    f.h.entry->prescription().copy(Side::R); // right to left: takes the state
    EXPECT_TRUE(c.checked(u"LMDM"_s));
    // The left box is ticked by now, so this shows that right to left also takes over an unticked
    // box.
    c.setChecked(u"RMDM"_s, false);
    f.h.entry->prescription().copy(Side::R);
    EXPECT_FALSE(c.checked(u"LMDM"_s));
}

TEST(Prescription, EdgeThicknessSwitchesTheOptimisationOnWhenSet)
{
    Fixture f;
    f.h.setIni(u"MAIN"_s, u"AUTOMDR"_s, u"JA"_s);
    f.h.c().setVisible(u"RMDM"_s, true);
    // Zero comes first, while the box is still off, so that the tick seen afterwards can only come
    // from 3,5.
    f.leave(u"RRanddicke"_s, u"0"_s);
    EXPECT_FALSE(f.h.c().checked(u"RMDM"_s));
    f.leave(u"RRanddicke"_s, u"3,5"_s);
    EXPECT_TRUE(f.h.c().checked(u"RMDM"_s));
    EXPECT_EQ(f.h.c().text(u"RRanddicke"_s), u"3,5"_s) << "not reformatted";
}

TEST(Prescription, PickersFillTheFieldWithTheirChoice)
{
    Fixture f;
    auto &dialogs = *f.h.entry->dialogsStandIn();
    // One answer is queued for three pickers: the first takes it, the other two find none and
    // close without a choice. The choice goes into the field as it is, with its decimal point.
    dialogs.queuePicker(u"-2.25"_s);
    f.h.c().operatorEvent(ControlStore::Event::DblClick, u"LSphaere"_s);
    EXPECT_EQ(f.h.c().text(u"LSphaere"_s), u"-2.25"_s);
    f.h.c().operatorEvent(ControlStore::Event::DblClick, u"RAchse"_s); // closed without a choice
    f.h.c().operatorEvent(ControlStore::Event::DblClick, u"RAddition"_s);
    // Also fixes the order of the dialogs and the limits they are opened with: 8 to -8 for the
    // sphere, 3.75 to 0 for the addition.
    EXPECT_EQ(dialogs.asked(), (QStringList{u"DptEntry(8,-8)"_s, u"AxeEntry"_s, u"DptEntry(3.75,0)"_s}));
}

} // namespace

TEST(Prescription, PrismModeItemsAreTranslated)
{
    for (const auto &[language, items] : {std::pair{u"DE"_s, QStringList{u"Prisma"_s, u"Dezentration"_s}},
                                          std::pair{u"EN"_s, QStringList{u"Prism"_s, u"Decentration"_s}}}) {
        SCOPED_TRACE(language.toStdString());
        // The language is given when the harness is built, so each language needs its own.
        OrderEntryHarness h(DbEngine::SQLite, OrderEntryCatalogue::Kind::ZK4, language);
        h.openNew();
        for (const QString &group : {u"RP1_Code"_s, u"LP1_Code"_s}) {
            EXPECT_EQ(h.c().items(group), items);
            h.c().setIndex(group, 1);
            EXPECT_EQ(h.c().text(group), items.at(1));
            // The side letter of the group names the second value of the same eye: RP1_Code leads
            // to RP2_Wert.
            EXPECT_FALSE(h.c().visible(group.left(1) + u"P2_Wert"_s)) << "decentration has one value";
        }
    }
}
