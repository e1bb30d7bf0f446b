/*
 * Pins down how ControlStore keeps control values and decides when a handler runs. Handlers are
 * reached in two steps: define() files a function under a name, and on() ties a control's event to
 * that name, so either half can be replaced separately. Most tests share a fixture of four
 * controls whose clicks are logged, and check both the values and that log. The last test is
 * separate and covers the SQL text that OrderRowSource builds.
 */
#include "ControlStore.h"
#include "OrderEntryState.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace Qt::StringLiterals;

namespace {

// A store with one control of each kind that has a handler, each click
// counted by name.
class ControlStoreTest : public ::testing::Test
{
protected:
    ControlStore store;
    QStringList clicks;

    void SetUp() override
    {
        store.add(u"Box"_s, ControlKind::CheckBox);
        store.add(u"Radio"_s, ControlKind::RadioGroup);
        store.add(u"List"_s, ControlKind::ComboBox);
        store.add(u"Field"_s, ControlKind::Edit);
        store.setItems(u"Radio"_s, {u"a"_s, u"b"_s});
        store.setItems(u"List"_s, {u"x"_s, u"y"_s});
        // The list and the field get click handlers as well, so their silence in the tests comes
        // from the store's rules and not from a missing handler. The name is captured by copy
        // because the lambda outlives the loop.
        for (const QString &name : {u"Box"_s, u"Radio"_s, u"List"_s, u"Field"_s}) {
            store.define(name + u"Click"_s, [this, name] { clicks.append(name); });
            store.on(ControlStore::Event::Click, name, name + u"Click"_s);
        }
    }
};

TEST_F(ControlStoreTest, OnlyAChangedCheckStateOrRadioChoiceRunsTheClickHandler)
{
    store.setChecked(u"Box"_s, true);
    store.setChecked(u"Box"_s, true); // no change, no click
    store.setIndex(u"Radio"_s, 1);
    store.setIndex(u"Radio"_s, 1);
    store.setText(u"Radio"_s, u"a"_s); // a text names the choice but runs nothing
    store.setIndex(u"List"_s, 1);
    store.setText(u"List"_s, u"x"_s);
    store.setItems(u"List"_s, {u"z"_s});
    store.setText(u"Field"_s, u"typed"_s);
    // Nine writes give two clicks, the first real change of the box and of the radio group. The
    // list and the edit never click from code.
    EXPECT_EQ(clicks, (QStringList{u"Box"_s, u"Radio"_s}));

    // Clearing the box is a change like setting it, so it adds a third click.
    store.setChecked(u"Box"_s, false);
    EXPECT_EQ(clicks.size(), 3);
}

TEST_F(ControlStoreTest, AListsTextAndPositionFollowEachOther)
{
    store.setText(u"List"_s, u"y"_s);
    EXPECT_EQ(store.index(u"List"_s), 1);
    store.setText(u"List"_s, u"free text"_s);
    EXPECT_EQ(store.index(u"List"_s), -1);
    store.setIndex(u"List"_s, 0);
    EXPECT_EQ(store.text(u"List"_s), u"x"_s);
    // The list has two items, so 7 fits none. The index becomes -1 and the text is emptied too,
    // where free text only loses its position.
    store.setIndex(u"List"_s, 7); // past the end: nothing chosen
    EXPECT_EQ(store.index(u"List"_s), -1);
    EXPECT_EQ(store.text(u"List"_s), QString());
    store.setText(u"List"_s, u"y"_s);
    // The items swap places while the text is "y". The index moves from 1 to 0, so the text is
    // what survives a new item list.
    store.setItems(u"List"_s, {u"y"_s, u"x"_s});
    EXPECT_EQ(store.index(u"List"_s), 0);
}

TEST_F(ControlStoreTest, AChainOfHandlersEndsWhereAValueStaysTheSame)
{
    // two boxes that keep each other in step, as twin fields do
    store.add(u"Twin"_s, ControlKind::CheckBox);
    int runs = 0;
    // Defining the name again replaces the fixture's handler; the tie from the box's click to that
    // name stays in force.
    store.define(u"BoxClick"_s, [&] {
        ++runs;
        store.setChecked(u"Twin"_s, store.checked(u"Box"_s));
    });
    store.define(u"TwinClick"_s, [&] {
        ++runs;
        store.setChecked(u"Box"_s, store.checked(u"Twin"_s));
    });
    store.on(ControlStore::Event::Click, u"Twin"_s, u"TwinClick"_s);
    store.setChecked(u"Box"_s, true);
    // Box turns true and runs BoxClick, which sets Twin and runs TwinClick, which sets Box to the
    // true it already has and so ends the chain. This needs the new value to be stored before the
    // handler runs; otherwise BoxClick would copy the old one.
    EXPECT_EQ(runs, 2);
    EXPECT_TRUE(store.checked(u"Twin"_s));
}

TEST_F(ControlStoreTest, AHandlerRegisteredLaterRunsFromEveryEarlierCaller)
{
    store.setRecording(true);
    store.run(u"RGlascodeChange"_s); // nothing registered yet: nothing happens
    int runs = 0;
    store.define(u"RGlascodeChange"_s, [&] { ++runs; });
    store.run(u"RGlascodeChange"_s);
    EXPECT_EQ(runs, 1);
    // Both calls are recorded, also the one made before the handler was defined: the record lists
    // the names asked for, not the functions executed.
    EXPECT_EQ(store.ran(), (QStringList{u"RGlascodeChange"_s, u"RGlascodeChange"_s}));
}

TEST_F(ControlStoreTest, OperatorEventsRunTheHandlerOfThatEventOnly)
{
    store.define(u"FieldExit"_s, [this] { clicks.append(u"exit"_s); });
    store.on(ControlStore::Event::Exit, u"Field"_s, u"FieldExit"_s);
    // The field has handlers for Click and Exit but none for Change, so this event must pass
    // without running either.
    store.operatorEvent(ControlStore::Event::Change, u"Field"_s);
    store.operatorEvent(ControlStore::Event::Exit, u"Field"_s);
    EXPECT_EQ(clicks, QStringList{u"exit"_s});
}

TEST_F(ControlStoreTest, EachControlsEventRunsItsOwnHandler)
{
    // every control with a handler of its own for each event: none is run
    // for another control's event or for another event of the same control
    using E = ControlStore::Event;
    const E events[] = {E::Click, E::Change, E::Exit, E::Enter, E::DblClick, E::KeyPress};
    const QStringList controls = {u"Box"_s, u"Radio"_s, u"List"_s, u"Field"_s};
    QStringList ran;
    for (const QString &control : controls) {
        for (E event : events) {
            // Control name plus event number gives 24 distinct handler names. All are tied before
            // the first is checked, so a slot shared by two of them would show as the wrong
            // handler.
            const QString handler = control + QString::number(int(event));
            store.define(handler, [&ran, handler] { ran.append(handler); });
            store.on(event, control, handler);
        }
    }
    for (const QString &control : controls) {
        for (E event : events) {
            ran.clear();
            const QString handler = control + QString::number(int(event));
            EXPECT_EQ(store.handlerOf(event, control), handler);
            store.runFor(store.handlerOf(event, control), control);
            EXPECT_EQ(ran, QStringList{handler});
        }
    }
    // Looking up an unknown control gives an empty name, whereas tying a handler to one throws.
    EXPECT_EQ(store.handlerOf(E::Click, u"Nope"_s), QString());
}

TEST(ControlStoreGrowth, EntriesAddedPastTheRoomReservedKeepTheirValues)
{
    ControlStore store;
    store.reserve(2);
    // Parent and text are both derived from i, so an entry mixed up while the store grows far past
    // its reserved two is noticed.
    for (int i = 0; i < 300; ++i)
        store.add(u"C"_s + QString::number(i), ControlKind::Edit, u"P"_s + QString::number(i), QString::number(i * 7));
    store.setText(u"C3"_s, u"changed"_s);
    // No function is defined under this name; the tie is kept as plain text and can be looked up
    // all the same.
    store.on(ControlStore::Event::Exit, u"C299"_s, u"Last"_s);
    ASSERT_EQ(store.names().size(), 300);
    for (int i = 0; i < 300; ++i) {
        const QString name = u"C"_s + QString::number(i);
        EXPECT_EQ(store.names().at(i), name);
        EXPECT_EQ(store.entry(name).parent, u"P"_s + QString::number(i));
        EXPECT_EQ(store.text(name), i == 3 ? u"changed"_s : QString::number(i * 7));
    }
    EXPECT_EQ(store.handlerOf(ControlStore::Event::Exit, u"C299"_s), u"Last"_s);
    EXPECT_EQ(store.handlerOf(ControlStore::Event::Exit, u"C298"_s), QString());
}

TEST_F(ControlStoreTest, MisspeltNamesAndForeignPagesAreRefused)
{
    EXPECT_THROW(store.setText(u"Feld"_s, u"x"_s), std::out_of_range);
    EXPECT_THROW(store.on(ControlStore::Event::Click, u"Nope"_s, u"X"_s), std::out_of_range);
    EXPECT_THROW(store.add(u"Box"_s, ControlKind::CheckBox), std::logic_error);
    store.add(u"Pager"_s, ControlKind::PageControl);
    store.add(u"Page"_s, ControlKind::Page, u"Pager"_s);
    // The field does exist, but it is not a page of this pager, and that alone is refused.
    EXPECT_THROW(store.setActivePage(u"Pager"_s, u"Field"_s), std::out_of_range);
    store.setActivePage(u"Pager"_s, u"Page"_s);
    EXPECT_EQ(store.activePage(u"Pager"_s), u"Page"_s);
}

TEST(OrderRowSource, ReadsTheFirstRowOrOneOrderOfEitherTableOnly)
{
    OrderRowSource source;
    // Without an order number the statement takes one row of the default table.
    EXPECT_EQ(source.statement(), u"select * from AUFTRAEGE limit 1"_s);
    source.table = u"archiv"_s;
    source.auftnr = 17;
    EXPECT_EQ(source.statement(), u"select * from ARCHIV where AUFTNR = ?"_s);
    // The table text is matched and not pasted in: "archiv" gives ARCHIV, while this text falls
    // back to AUFTRAEGE. The order number stays a bound parameter.
    source.table = u"AUFTRAEGE; drop table AUFTRAEGE"_s;
    EXPECT_EQ(source.statement(), u"select * from AUFTRAEGE where AUFTNR = ?"_s);
}

} // namespace
