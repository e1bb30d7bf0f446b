/*
 * Drives the edging rules from a table. A row holds INI lines, state flags, starting control
 * texts, one action and the control states expected after it. For each row the test builds a fresh
 * harness, opens a new order, applies the row's state and texts, runs the action and compares the
 * expected lines with what describe() prints. Rows name list items by key, and expand() turns the
 * keys into the harness's language at run time. The program folder is global state, so it is set
 * before the harness is built and cleared after the harness is gone. A second test runs the chain
 * from the bevel down with every translation missing.
 */
#include "ControlStore.h"
#include "Edging.h"
#include "FramePageOps.h"
#include "Init.h"
#include "OrderEntryHarness.h"

#include <QFile>
#include <QRegularExpression>
#include <gtest/gtest.h>

#include <functional>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

// A program folder whose install.ini holds the facet-value customers, or
// none at all.
class InstallFolder
{
public:
    // No value leaves the folder without an install.ini, while an empty string writes one whose
    // customer list is empty. The table tests both, so the two must stay distinct.
    explicit InstallFolder(const std::optional<QString> &customers)
    {
        // The member dir is initialised before this body runs, although it is declared last, so
        // its path already exists here.
        Init::ProgramDir = dir.path();
        if (customers) {
            // The QFile closes at the end of this block, which puts the text on disk before the
            // harness can read it.
            QFile file(dir.filePath(u"install.ini"_s));
            if (file.open(QIODevice::WriteOnly))
                file.write("[Install]\r\nFacetValueCustomers=" + customers->toUtf8() + "\r\n");
        }
    }
    // The body runs before dir deletes the folder, so the global path never points at a removed
    // folder and the next case starts without one.
    ~InstallFolder() { Init::ProgramDir.clear(); }
    QTemporaryDir dir;
};

// "@INPUT_CB0201" becomes that key's text in the harness's language.
QString expand(OrderEntryHarness &h, const QString &text)
{
    // A key ends at the first character that is not a capital or a digit, so
    // "[@INPUT_CB0501|@INPUT_CB0502]" gives two keys and keeps its brackets and bar.
    static const QRegularExpression key(u"@(INPUT_[A-Z0-9]+)"_s);
    QString out;
    // End of the last key replaced; the text between two keys is copied from here.
    qsizetype at = 0;
    for (auto it = key.globalMatch(text); it.hasNext();) {
        const auto m = it.next();
        out += text.mid(at, m.capturedStart() - at) + h.tr(m.captured(1));
        at = m.capturedEnd();
    }
    // The tail after the last key. A text without a key passes through unchanged, because at is
    // still 0.
    return out + text.mid(at);
}

// name=text [items] with (disabled) and (hidden) as they apply; the items
// of the lists the chain fills, no text for a group.
QString describe(ControlStore &c, const QString &name)
{
    // Item lists are printed for these three controls and no others, so a row expecting something
    // of EdgingType need not spell out its items.
    static const QStringList chain = {u"BevelType"_s, u"EdgingPosType"_s, u"EdgingPosTypeValue"_s};
    const ControlEntry &e = c.entry(name);
    QString line = name + u'=';
    if (e.kind != ControlKind::Panel)
        line += e.kind == ControlKind::CheckBox ? (e.checked ? u"checked"_s : u"unchecked"_s) : e.text;
    // An empty list prints no brackets. An expected "EdgingPosTypeValue=0 (disabled)" therefore
    // also checks that the list has no items.
    if (chain.contains(name) && !e.items.isEmpty())
        line += u" ["_s + e.items.join(u'|') + u']';
    // Disabled comes before hidden. The comparison is on the whole string, so expected lines must
    // keep this order, and a line without a suffix claims enabled and visible.
    if (!e.enabled)
        line += u" (disabled)"_s;
    if (!e.visible)
        line += u" (hidden)"_s;
    return line;
}

// The rows fill these fields by position, so a field added or moved here shifts the meaning of
// every row in cases().
struct EdgingCase
{
    const char *what;
    // Goes into the order state after the new order is open; the rows use 0, 1 and 3, the last for
    // copying.
    quint8 modus = 0;
    bool digiShape = false;
    // "section/key=value" lines of ZK4.INI; the brand section is NORVA
    QStringList ini;
    std::optional<QString> facetCustomers; // none: no install.ini
    // "control=text" or "control=[item|item]" before the run
    QStringList before;
    // Gets the harness as an argument because the table is built before any harness exists.
    std::function<void(OrderEntryHarness &)> run;
    QStringList expected; // as describe() writes them, keys as "@KEY"
};

// Sets the opposite state first, so the second call is a change whatever the box held before. With
// on = true a ticked box is unticked and ticked again, which runs the click for both states.
void switchEdging(OrderEntryHarness &h, bool on)
{
    // a changed state runs the click, as the operator's click does
    h.c().setChecked(u"CBEdging"_s, !on);
    h.c().setChecked(u"CBEdging"_s, on);
}

// The operator picks a text in a list: the list's Change event.
std::function<void(OrderEntryHarness &)> choose(const QString &list, const QString &text)
{
    // Both texts are captured by value, since the function runs long after choose() has returned.
    return [list, text](OrderEntryHarness &h) {
        // The text goes in before the event, so the Change handler finds the new choice.
        h.c().setText(list, expand(h, text));
        h.c().operatorEvent(ControlStore::Event::Change, list);
    };
}

// Runs a frame page method directly, with no control event. Rows use it when the text to be judged
// was already set in their starting values.
std::function<void(OrderEntryHarness &)> call(void (FramePageOps::*op)())
{
    return [op](OrderEntryHarness &h) { (h.entry->frame().*op)(); };
}

// Held as untranslated keys; expand() must run over them before they are compared.
const QStringList PositionValues = {u"@INPUT_CB0601"_s, u"@INPUT_CB0602"_s, u"@INPUT_CB0603"_s, u"@INPUT_CB0604"_s,
                                    u"@INPUT_CB0605"_s, u"@INPUT_CB0606"_s, u"@INPUT_CB0607"_s};
// Built in the form describe() prints a list, "[a|b|c]". It reads PositionValues while it is
// initialised, so it has to stay below it.
const QString AllValues = u"["_s + PositionValues.join(u'|') + u']';

// Rows follow the chain from the edging box through type, bevel and position to the facet value.
// The customer rows pin down whole-entry matching: 4711 is found in "123; 4711,99", past a
// semicolon and a blank, but not in "471,47110", where it is merely part of a longer number or
// longer than the entry.
std::vector<EdgingCase> cases()
{
    const auto on = [](OrderEntryHarness &h) { switchEdging(h, true); };
    const auto off = [](OrderEntryHarness &h) { switchEdging(h, false); };
    // A hidden facet value also loses its content: a row that starts with 2.5 still expects 0.0
    // here.
    const QString hiddenFacet = u"EdgingPosTypeValueValue=0.0 (disabled) (hidden)"_s;
    // The unit label keeps its text when hidden; visibility is all that differs from the shown
    // state.
    const QString hiddenUnit = u"Label219=mm (hidden)"_s;
    return {
        {"switch on, no preset in the INI: edging on the traced shape", 0, false, {}, {}, {u"EdgingType="_s}, on,
         {u"EdgingType=@INPUT_CB0202"_s, u"GBFrameData="_s,
          u"GBEdgingInfo="_s}},
        {"switch on, preset 0: no edging", 0, false, {u"NORVA/FRVoreinstellung=0"_s}, {}, {u"EdgingType="_s}, on,
         {u"EdgingType=@INPUT_CB0201"_s}},
        {"switch on, preset 2: no edging", 1, false, {u"NORVA/FRVoreinstellung=2"_s}, {}, {u"EdgingType="_s}, on,
         {u"EdgingType=@INPUT_CB0201"_s}},
        {"switch on while copying: the empty type stays", 3, false, {}, {}, {u"EdgingType="_s}, on,
         {u"EdgingType="_s}},
        {"switch on, a type chosen: kept", 0, false, {}, {}, {u"EdgingType=@INPUT_CB0201"_s}, on,
         {u"EdgingType=@INPUT_CB0201"_s}},
        {"switch on, point-list shape: no edging, locked", 0, true, {}, {}, {u"EdgingType="_s}, on,
         {u"EdgingType=@INPUT_CB0201 (disabled)"_s}},
        {"switch off, point-list shape: no edging, locked, groups disabled but shown", 1, true, {}, {},
         {u"EdgingType=@INPUT_CB0202"_s}, off,
         {u"EdgingType=@INPUT_CB0201 (disabled)"_s,
          u"GBFrameData= (disabled)"_s, u"GBEdgingInfo= (disabled)"_s}},
        {"switch off keeps every choice", 1, false, {}, {},
         {u"EdgingType=@INPUT_CB0202"_s, u"BevelType=@INPUT_CB0403"_s, u"EdgingChamfer=@INPUT_CB0302"_s}, off,
         {u"EdgingType=@INPUT_CB0202"_s, u"BevelType=@INPUT_CB0403"_s,
          u"EdgingChamfer=@INPUT_CB0302"_s,
          u"GBFrameData= (disabled)"_s, u"GBEdgingInfo= (disabled)"_s}},
        {"no edging with an empty chamfer: no chamfer", 0, false, {}, {},
         {u"EdgingChamfer="_s}, choose(u"EdgingType"_s, u"@INPUT_CB0201"_s),
         {u"EdgingChamfer=@INPUT_CB0301"_s}},
        {"no edging with the chamfer front: kept", 0, false, {}, {},
         {u"EdgingType=@INPUT_CB0201"_s, u"EdgingChamfer=@INPUT_CB0302"_s}, call(&FramePageOps::EdgingTypeChange),
         {u"EdgingChamfer=@INPUT_CB0302"_s}},
        {"traced shape with an empty chamfer: stays empty", 0, false, {}, {},
         {u"EdgingType=@INPUT_CB0202"_s, u"EdgingChamfer="_s}, call(&FramePageOps::EdgingTypeChange),
         {u"EdgingChamfer="_s}},
        {"flat edge: automatic only, the value off at 0", 0, false, {u"MAIN/ENABLEFACETVALUE=1"_s}, {},
         {u"EdgingPosType=[x|y]"_s, u"EdgingPosTypeValue=@INPUT_CB0601"_s},
         choose(u"BevelType"_s, u"@INPUT_CB0402"_s),
         {u"EdgingPosType=@INPUT_CB0501 [@INPUT_CB0501]"_s, u"EdgingPosTypeValue=0 (disabled)"_s, hiddenFacet,
          hiddenUnit}},
        {"normal bevel: automatic or by value, automatic first", 0, false, {}, {}, {},
         choose(u"BevelType"_s, u"@INPUT_CB0401"_s),
         {u"EdgingPosType=@INPUT_CB0501 [@INPUT_CB0501|@INPUT_CB0502]"_s, u"EdgingPosTypeValue=0 (disabled)"_s,
          hiddenFacet}},
        {"groove: automatic or by value", 0, false, {}, {}, {}, choose(u"BevelType"_s, u"@INPUT_CB0403"_s),
         {u"EdgingPosType=@INPUT_CB0501 [@INPUT_CB0501|@INPUT_CB0502]"_s, u"EdgingPosTypeValue=0 (disabled)"_s}},
        {"an empty bevel leaves the position lists", 0, false, {}, {},
         {u"EdgingPosType=[x|y]"_s, u"EdgingPosType=y"_s, u"EdgingPosTypeValue=z"_s},
         choose(u"BevelType"_s, QString()),
         {u"EdgingPosType=y [x|y]"_s, u"EdgingPosTypeValue=z"_s}},
        {"a bevel of another language leaves the position lists", 0, false, {}, {},
         {u"EdgingPosType=[x|y]"_s, u"EdgingPosType=y"_s, u"EdgingPosTypeValue=z"_s},
         choose(u"BevelType"_s, u"Normal bevel"_s), {u"EdgingPosType=y [x|y]"_s, u"EdgingPosTypeValue=z"_s}},
        {"by value: seven values, relative 0.5 chosen, facet hidden", 0, false, {}, {}, {},
         choose(u"EdgingPosType"_s, u"@INPUT_CB0502"_s),
         {u"EdgingPosTypeValue=@INPUT_CB0605 "_s + AllValues, hiddenFacet, hiddenUnit}},
        {"an older row's front position gets the full list", 0, false, {}, {}, {},
         choose(u"EdgingPosType"_s, u"Vorne (mm)"_s), {u"EdgingPosTypeValue=@INPUT_CB0605 "_s + AllValues}},
        {"an older row's back position gets the full list", 0, false, {}, {}, {},
         choose(u"EdgingPosType"_s, u"Hinten (mm)"_s), {u"EdgingPosTypeValue=@INPUT_CB0605 "_s + AllValues}},
        {"automatic: the value off at 0, its items kept", 0, false, {}, {}, {u"EdgingPosTypeValue=[a|b]"_s},
         choose(u"EdgingPosType"_s, u"@INPUT_CB0501"_s), {u"EdgingPosTypeValue=0 [a|b] (disabled)"_s}},
        {"front with every customer allowed: the facet value shows", 0, false, {u"MAIN/ENABLEFACETVALUE=1"_s}, {},
         {}, choose(u"EdgingPosTypeValue"_s, u"@INPUT_CB0601"_s),
         {u"EdgingPosTypeValueValue=1.0"_s, u"Label219=mm"_s}},
        {"front, not allowed, no install.ini: hidden", 0, false, {u"MAIN/ENABLEFACETVALUE=0"_s}, {},
         {u"EdgingPosTypeValueValue=2.5"_s}, choose(u"EdgingPosTypeValue"_s, u"@INPUT_CB0601"_s),
         {hiddenFacet, hiddenUnit}},
        {"front, the customer listed: shows", 0, false, {u"NORVA/Kundennr=4711"_s}, u"123; 4711,99"_s, {},
         choose(u"EdgingPosTypeValue"_s, u"@INPUT_CB0601"_s), {u"EdgingPosTypeValueValue=1.0"_s, u"Label219=mm"_s}},
        {"front, the customer not listed: hidden", 0, false, {u"NORVA/Kundennr=4711"_s}, u"471,47110"_s, {},
         choose(u"EdgingPosTypeValue"_s, u"@INPUT_CB0601"_s), {hiddenFacet, hiddenUnit}},
        {"front, an empty list and no customer number: hidden", 0, false, {}, u""_s, {},
         choose(u"EdgingPosTypeValue"_s, u"@INPUT_CB0601"_s), {hiddenFacet, hiddenUnit}},
        {"back, every customer allowed: hidden, the typed value gone", 0, false, {u"MAIN/ENABLEFACETVALUE=1"_s},
         {}, {u"EdgingPosTypeValueValue=2.5"_s}, choose(u"EdgingPosTypeValue"_s, u"@INPUT_CB0602"_s),
         {hiddenFacet}},
        {"the whole chain from the bevel, front allowed", 0, false, {u"MAIN/ENABLEFACETVALUE=1"_s}, {}, {},
         [](OrderEntryHarness &h) {
             // choose() returns a function, and the trailing (h) runs it at once, so these steps
             // happen in the order an operator would take them.
             choose(u"BevelType"_s, u"@INPUT_CB0401"_s)(h);
             // Fills the seven values. They are still in the list at the end of this row, although
             // the control is then disabled.
             choose(u"EdgingPosType"_s, u"@INPUT_CB0502"_s)(h);
             choose(u"EdgingPosTypeValue"_s, u"@INPUT_CB0601"_s)(h);
             // 2.0 differs from the 1.0 a shown facet value starts with and from the 0.0 of a
             // hidden one, so the final check can tell a reset from a value left alone.
             h.c().setText(u"EdgingPosTypeValueValue"_s, u"2.0"_s);
             // a new bevel resets everything below it
             choose(u"BevelType"_s, u"@INPUT_CB0403"_s)(h);
         },
         {u"EdgingPosType=@INPUT_CB0501 [@INPUT_CB0501|@INPUT_CB0502]"_s,
          u"EdgingPosTypeValue=0 "_s + AllValues + u" (disabled)"_s, hiddenFacet}},
    };
}

} // namespace

TEST(Edging, RulesOverTheirCases)
{
    // The loop keeps the returned vector alive, so tc stays valid throughout the body.
    for (const EdgingCase &tc : cases()) {
        SCOPED_TRACE(tc.what);
        // Declared before the harness and so destroyed after it: the program folder outlives
        // everything the harness may read from it.
        InstallFolder install(tc.facetCustomers);
        OrderEntryHarness h;
        for (const QString &line : tc.ini) {
            // Splits at the first slash. "NORVA/Kundennr=4711" gives the section NORVA and the
            // rest "Kundennr=4711".
            const QString section = line.section(u'/', 0, 0), rest = line.section(u'/', 1);
            // The value is everything after the first equals sign, so it may contain further ones.
            h.setIni(section, rest.section(u'=', 0, 0), rest.section(u'=', 1));
        }
        // Comes after the INI lines, so the opening sees them, and before the state and texts
        // below, because opening a new order resets the fields and would wipe them.
        h.openNew();
        h.state().Modus = tc.modus;
        h.state().DigiShape = tc.digiShape;
        for (const QString &line : tc.before) {
            // Keys are expanded in the value part, never in the control name.
            const QString name = line.section(u'=', 0, 0), value = expand(h, line.section(u'=', 1));
            // Brackets mark an item list: "[x|y]" sets the items x and y, while "y" sets the text.
            // A row needing both gives two lines, the list first.
            if (value.startsWith(u'['))
                h.c().setItems(name, value.mid(1, value.size() - 2).split(u'|'));
            else
                h.c().setText(name, value);
        }
        tc.run(h);
        // The part before the equals sign picks the control, and the whole line is then compared,
        // suffixes included.
        for (const QString &line : tc.expected)
            EXPECT_EQ(describe(h.c(), line.section(u'=', 0, 0)), expand(h, line));
    }
}

// Every translation missing: all items read the same fallback text, and
// each rule takes the first branch that tests it, without a fault.
TEST(Edging, EveryTranslationMissing)
{
    // No catalogue text exists for this language, so h.tr() falls back to one common text for the
    // keys used here.
    OrderEntryHarness h(DbEngine::SQLite, OrderEntryCatalogue::Kind::ZK4, u"XX"_s);
    h.setIni(u"MAIN"_s, u"ENABLEFACETVALUE"_s, u"1"_s);
    h.openNew();
    const QString fallback = h.tr(u"INPUT_CB0401"_s);
    // The premise of the test: two unrelated keys read alike. Without it the checks below would
    // prove nothing, hence the assertion that stops here.
    ASSERT_EQ(fallback, h.tr(u"INPUT_CB0607"_s));
    h.c().setText(u"BevelType"_s, fallback);
    // One event on the bevel has to carry through position and value to the facet value, as no
    // later control gets an event of its own.
    h.c().operatorEvent(ControlStore::Event::Change, u"BevelType"_s);
    // the flat edge is tested first: one position, which reads as "by value"
    EXPECT_EQ(h.c().items(u"EdgingPosType"_s), QStringList{fallback});
    // Seven equal items: the list is filled by count and duplicates are not merged.
    EXPECT_EQ(h.c().items(u"EdgingPosTypeValue"_s), QStringList(7, fallback));
    EXPECT_TRUE(h.c().enabled(u"EdgingPosTypeValue"_s));
    // the value reads as front
    EXPECT_EQ(h.c().text(u"EdgingPosTypeValueValue"_s), u"1.0"_s);
    EXPECT_TRUE(h.c().visible(u"Label219"_s));
}
