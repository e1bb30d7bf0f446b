#include "ControlStore.h"
#include "DrillHoles.h"
#include "FramePage.h"
#include "FrameTestShapes.h"
#include "OrderEntryHarness.h"

#include <gtest/gtest.h>

#include <functional>

using namespace Qt::StringLiterals;

namespace {

using Step = DrillHoles::Step;

// A new order whose drill tools are usable, with every text written to the
// watched edits kept in order: what a tool wrote, then what the redraw
// rewrote.
class DrillTools
{
public:
    explicit DrillTools(bool flipsides = false, const QString &language = u"DE"_s)
        : h(DbEngine::SQLite, OrderEntryCatalogue::Kind::ZK4, language)
    {
        h.openNew();
        h.state().Flipsides = flipsides;
        // a shape: the redraw rewrites the drill edits
        h.state().CurrentOmaRecord = CircleRecordStorage(22);
        h.c().setText(u"Edit1"_s, u"50"_s);
        h.c().setText(u"Edit2"_s, u"40"_s);
        h.c().setText(u"Edit3"_s, u"18"_s);
        for (const QString &b : {u"BohrAssiR"_s, u"BohrAssiL"_s}) {
            h.c().setEnabled(b, true);
            h.c().setText(b, h.tr(u"INPUT_BT15"_s));
        }
    }
    ~DrillTools() { h.c().setObserver({}); }
    void watch(const QStringList &names)
    {
        writes.clear();
        h.c().setObserver([this, names](const QString &name, ControlStore::Aspect aspect) {
            if (aspect == ControlStore::Aspect::Value && names.contains(name))
                writes[name].append(h.c().text(name));
        });
    }
    void set(const QString &name, const QString &text) { h.c().setText(name, text); }
    void mark(const QString &name) { h.c().setChecked(name, true); }
    void press(const QString &button) { h.c().operatorEvent(ControlStore::Event::Click, button); }
    QString checkedMarks()
    {
        QStringList on;
        for (Side side : {Side::R, Side::L})
            for (int hole = 1; hole <= 6; ++hole)
                if (h.c().checked(DrillHoles::Mark(side, hole)))
                    on.append(DrillHoles::Mark(side, hole));
        return on.join(u' ');
    }
    int redraws() { return h.entry->framePage().runs(); }

    OrderEntryHarness h;
    QHash<QString, QStringList> writes;
};

} // namespace

// The assistant walked through its points and back, pressed as the
// operator presses it, on both halves, with and without swapped sides.
TEST(DrillAssistant, WalksThroughItsPointsAndBackToIdle)
{
    for (const auto &[button, flipsides, own] :
         {std::tuple{u"BohrAssiR"_s, false, u"MarkR"_s}, std::tuple{u"BohrAssiL"_s, false, u"MarkL"_s},
          std::tuple{u"BohrAssiR"_s, true, u"MarkL"_s}, std::tuple{u"BohrAssiL"_s, true, u"MarkR"_s}}) {
        SCOPED_TRACE(button.toStdString() + (flipsides ? " swapped" : ""));
        DrillTools t(flipsides);
        // point 6 is never touched (a mark 1 to 5 of the other lens would
        // count as the point waited for)
        t.mark(u"MarkR6"_s);
        t.mark(u"MarkL6"_s);
        const QString waiting = t.h.tr(u"INPUT_BT16"_s);
        t.press(button);
        EXPECT_EQ(t.h.c().text(button), waiting + u" 1"_s);
        EXPECT_EQ(t.h.c().entry(u"PaintBox1"_s).cursor, Qt::CrossCursor);
        const bool right = own == u"MarkR";
        EXPECT_EQ(t.checkedMarks(), right ? u"MarkR1 MarkR6 MarkL6"_s : u"MarkR6 MarkL1 MarkL6"_s);
        for (int point = 2; point <= 5; ++point) {
            const int before = t.redraws();
            t.press(button);
            EXPECT_EQ(t.h.c().text(button), waiting + u' ' + QString::number(point));
            EXPECT_TRUE(t.h.c().checked(own + QString::number(point)));
            EXPECT_FALSE(t.h.c().checked(own + QString::number(point - 1)));
            EXPECT_GT(t.redraws(), before);
        }
        t.press(button);
        EXPECT_EQ(t.h.c().text(button), t.h.tr(u"INPUT_BT15"_s));
        EXPECT_EQ(t.h.c().entry(u"PaintBox1"_s).cursor, Qt::ArrowCursor);
        EXPECT_EQ(t.checkedMarks(), u"MarkR6 MarkL6"_s);
    }
}

// The point waited for is the first marked on either lens, not the
// caption's number; with nothing marked only the redraw runs.
TEST(DrillAssistant, TheMarksTellThePoint)
{
    DrillTools t;
    t.set(u"BohrAssiR"_s, t.h.tr(u"INPUT_BT16"_s) + u" 1"_s);
    t.mark(u"MarkL3"_s);
    t.press(u"BohrAssiR"_s);
    EXPECT_EQ(t.h.c().text(u"BohrAssiR"_s), t.h.tr(u"INPUT_BT16"_s) + u" 4"_s);
    EXPECT_EQ(t.checkedMarks(), u"MarkR4 MarkL3"_s);

    // the idle press leaves the other lens's marks as they are
    DrillTools other;
    other.mark(u"MarkL2"_s);
    other.press(u"BohrAssiR"_s);
    EXPECT_EQ(other.checkedMarks(), u"MarkR1 MarkL2"_s);

    DrillTools idle;
    idle.set(u"BohrAssiL"_s, idle.h.tr(u"INPUT_BT16"_s) + u" 3"_s);
    const int before = idle.redraws();
    idle.press(u"BohrAssiL"_s);
    EXPECT_EQ(idle.h.c().text(u"BohrAssiL"_s), idle.h.tr(u"INPUT_BT16"_s) + u" 3"_s);
    EXPECT_EQ(idle.checkedMarks(), QString());
    EXPECT_EQ(idle.redraws(), before + 1);
    // the idle text never ends in a digit, in either language
    for (const QString &language : {u"DE"_s, u"EN"_s}) {
        OrderEntryHarness h(DbEngine::SQLite, OrderEntryCatalogue::Kind::ZK4, language);
        const QString text = h.tr(u"INPUT_BT15"_s);
        EXPECT_FALSE(text.isEmpty() || text.back().isDigit()) << language.toStdString();
    }
}

// Every translation missing: both captions read the fallback text, which
// ends in no digit, so the assistant still walks and ends idle.
TEST(DrillAssistant, WithoutTranslations)
{
    DrillTools t(false, u"XX"_s);
    const QString fallback = t.h.tr(u"INPUT_BT15"_s);
    ASSERT_EQ(fallback, t.h.tr(u"INPUT_BT16"_s));
    for (int press = 1; press <= 5; ++press) {
        t.press(u"BohrAssiR"_s);
        EXPECT_EQ(t.h.c().text(u"BohrAssiR"_s), fallback + u' ' + QString::number(press));
        EXPECT_EQ(t.checkedMarks(), u"MarkR"_s + QString::number(press));
    }
    t.press(u"BohrAssiR"_s);
    EXPECT_EQ(t.h.c().text(u"BohrAssiR"_s), fallback);
    EXPECT_EQ(t.checkedMarks(), QString());
}

// The copy in both directions: x negated in width 5, the other texts as
// they stand, the slot switch carried with its click, one redraw.
TEST(DrillCopy, MirrorsEveryPointOntoTheOtherLens)
{
    for (const bool toLeft : {true, false}) {
        SCOPED_TRACE(toLeft ? "right to left" : "left to right");
        DrillTools t;
        const QString s = toLeft ? u"R"_s : u"L"_s, d = toLeft ? u"L"_s : u"R"_s;
        const auto f = [](const QString &side, int n, const QString &axis) {
            return u"DP%1_%2_%3"_s.arg(n).arg(side, axis);
        };
        // marked first: the mark's redraw would rewrite the texts below
        t.mark(u"Mark"_s + s + u'1');
        t.set(f(s, 1, u"X"_s), u"12.5"_s);
        t.set(f(s, 1, u"Y"_s), u"3.0"_s);
        t.set(f(s, 1, u"DM"_s), u"1.4"_s);
        t.set(f(s, 2, u"X"_s), u"-1.5"_s);
        t.set(f(s, 2, u"X1"_s), u"4"_s);
        t.set(f(s, 2, u"Y1"_s), u"2,5"_s);
        t.h.c().setChecked(u"F"_s + d + u'2', true); // the source's switch is off
        t.h.c().setChecked(u"F"_s + s + u'3', true);
        t.set(f(s, 3, u"X1"_s), u"abc"_s);
        const QStringList watched = {f(d, 1, u"X"_s), f(d, 1, u"Y"_s), f(d, 1, u"DM"_s), f(d, 2, u"X"_s),
                                     f(d, 2, u"X1"_s), f(d, 2, u"Y1"_s), f(d, 3, u"X1"_s)};
        t.watch(watched);
        const int before = t.redraws();
        t.press(toLeft ? u"CopyLeft"_s : u"CopyRight"_s);
        EXPECT_EQ(t.redraws(), before + 1);
        const QList<QStringList> expected = {{u"-12.50"_s, u"-12.50"_s}, {u"3.0"_s, u" 3.00"_s},
                                             {u"1.4"_s, u" 1.40"_s},     {u" 1.50"_s, u" 1.50"_s},
                                             // the switch's click empties the hidden end, then the copy
                                             {u"0.0"_s, u"-4.00"_s, u"-4.00"_s}, {u"0.0"_s, u"2,5"_s, u" 2.50"_s},
                                             {u"-0.00"_s, u"-0.00"_s}};
        for (int i = 0; i < watched.size(); ++i)
            EXPECT_EQ(t.writes.value(watched[i]).join(u'|').toStdString(), expected[i].join(u'|').toStdString())
                << watched[i].toStdString();
        EXPECT_FALSE(t.h.c().checked(u"F"_s + d + u'2'));
        EXPECT_FALSE(t.h.c().visible(f(d, 2, u"X1"_s)));
        EXPECT_TRUE(t.h.c().checked(u"F"_s + d + u'3'));
        EXPECT_TRUE(t.h.c().visible(f(d, 3, u"X1"_s)));
        EXPECT_FALSE(t.h.c().checked(u"Mark"_s + d + u'1')) << "the marks stay";
    }
}

// Each step action on marked holes: what it writes (width 6), what the
// redraw rewrites (width 5); bad texts read as 0.
TEST(DrillSteps, StepTheMarkedHoles)
{
    struct Case
    {
        const char *what;
        Step step;
        bool flipsides;
        QStringList marks;
        QStringList texts; // "field=text" before
        QStringList expected; // "field=write|write..."
    };
    const Case cases[] = {
        {"right, left lens", Step::Right, false, {u"MarkL2"_s}, {u"DP2_L_X=-10.00"_s}, {u"DP2_L_X= -9.90|-9.90"_s}},
        {"right, swapped", Step::Right, true, {u"MarkL2"_s}, {u"DP2_L_X=-10.00"_s}, {u"DP2_L_X=-10.10|-10.10"_s}},
        {"left, both lenses alike", Step::Left, false, {u"MarkR1"_s, u"MarkL1"_s},
         {u"DP1_R_X=5"_s, u"DP1_L_X=-5"_s}, {u"DP1_R_X=  4.90| 4.90"_s, u"DP1_L_X= -5.10|-5.10"_s}},
        {"left, swapped", Step::Left, true, {u"MarkR1"_s}, {u"DP1_R_X=5"_s}, {u"DP1_R_X=  5.10| 5.10"_s}},
        {"up with the slot end", Step::Up, false, {u"MarkR3"_s, u"FR3"_s}, {u"DP3_R_Y=1"_s, u"DP3_R_Y1=2"_s},
         {u"DP3_R_Y=  1.10| 1.10"_s, u"DP3_R_Y1=  2.10| 2.10"_s}},
        {"down, swapped sides change nothing", Step::Down, true, {u"MarkR1"_s}, {u"DP1_R_Y=0"_s},
         {u"DP1_R_Y= -0.10|-0.10"_s}},
        {"right, slot off: its end stays", Step::Right, false, {u"MarkR2"_s}, {u"DP2_R_X=1"_s},
         {u"DP2_R_X=  1.10| 1.10"_s, u"DP2_R_X1= 0.00"_s}},
        {"only point 6 marked: the arrows move it", Step::Up, false, {u"MarkR6"_s}, {u"DP6_R_Y=2"_s},
         {u"DP6_R_Y=  2.10| 2.10"_s}},
        {"only point 6 marked: its diameter steps too", Step::Bigger, false, {u"MarkR6"_s}, {u"DP6_R_DM=1.2"_s},
         {u"DP6_R_DM=  1.30| 1.30"_s}},
        {"bigger has no bound", Step::Bigger, false, {u"MarkL5"_s}, {u"DP5_L_DM=99.95"_s},
         {u"DP5_L_DM=100.05|100.05"_s}},
        {"smaller never below 0", Step::Smaller, false, {u"MarkR1"_s}, {u"DP1_R_DM=0.05"_s},
         {u"DP1_R_DM= -0.05|0.0| 0.00"_s}},
        {"smaller on a negative diameter", Step::Smaller, false, {u"MarkR1"_s}, {u"DP1_R_DM=-3"_s},
         {u"DP1_R_DM= -3.10|0.0| 0.00"_s}},
        {"text reads as 0", Step::Up, false, {u"MarkR1"_s}, {u"DP1_R_Y=abc"_s}, {u"DP1_R_Y=  0.10| 0.10"_s}},
        {"a comma is a decimal mark", Step::Right, false, {u"MarkR1"_s}, {u"DP1_R_X=1,5"_s},
         {u"DP1_R_X=  1.60| 1.60"_s}},
        // the shared parser takes the first ten digits of a whole number
        {"twelve digits", Step::Right, false, {u"MarkR1"_s}, {u"DP1_R_X=123456789012"_s},
         {u"DP1_R_X=1234567890.10|1234567890.10"_s}},
    };
    for (const Case &tc : cases) {
        SCOPED_TRACE(tc.what);
        DrillTools t(tc.flipsides);
        for (const QString &line : tc.texts)
            t.set(line.section(u'=', 0, 0), line.section(u'=', 1));
        for (const QString &name : tc.marks)
            t.mark(name);
        QStringList watched;
        for (const QString &line : tc.expected)
            watched.append(line.section(u'=', 0, 0));
        t.watch(watched);
        EXPECT_TRUE(t.h.c().enabled(DrillHoles::ActionName(tc.step)));
        const int before = t.redraws();
        t.press(DrillHoles::ActionName(tc.step));
        EXPECT_EQ(t.redraws(), before + 1);
        for (const QString &line : tc.expected)
            EXPECT_EQ(t.writes.value(line.section(u'=', 0, 0)).join(u'|').toStdString(),
                      line.section(u'=', 1).toStdString())
                << line.toStdString();
    }
}

// Without a mark the actions are disabled; run anyway, they do nothing.
TEST(DrillSteps, NothingMarkedDoesNothing)
{
    DrillTools t;
    t.set(u"DP1_R_X"_s, u"1.0"_s);
    t.mark(u"MarkR1"_s);
    t.h.c().setChecked(u"MarkR1"_s, false);
    for (const Step step : {Step::Up, Step::Down, Step::Left, Step::Right, Step::Bigger, Step::Smaller}) {
        EXPECT_FALSE(t.h.c().enabled(DrillHoles::ActionName(step)));
        const int before = t.redraws();
        t.h.entry->drillHoles().StepDrill(step);
        EXPECT_EQ(t.redraws(), before);
    }
    EXPECT_EQ(t.h.c().text(u"DP1_R_X"_s), u" 1.00"_s);
}
