#include "FramePageOps.h"
#include "IndividualChecks.h"
#include "IndividualTabInventory.h"
#include "Init.h"
#include "OrderEntryHarness.h"
#include "Translations.h"

#include <gtest/gtest.h>

#include <optional>

using namespace Qt::StringLiterals;

namespace {

// A frame page that notes, at each recalculation, the fields the
// recalculation reads.
class RecordingFrame final : public FramePageOps
{
public:
    ControlStore *controls = nullptr;
    QStringList seen; // one "RH3=..;LH3=..;FRPD_R=..;FRPD_L=.." per call

    void Rechnen() override
    {
        QStringList fields;
        for (const QString &name : {u"RH3"_s, u"LH3"_s, u"FRPD_R"_s, u"FRPD_L"_s})
            fields.append(name + u'=' + controls->text(name));
        seen.append(fields.join(u';'));
    }
    void SetDFROpt(const QString &, const QString &) override {}
    void CBEdgingClick() override {}
    void BohrEnable(bool) override {}
    void FrameMaterialChange() override {}
    void EdgingTypeChange() override {}
    void BevelTypeChange() override {}
    void EdgingPosTypeChange() override {}
    void EdgingPosTypeValueChange() override {}
    void SetShapeFunctions() override {}
    void LoadCFList() override {}
    void TreeView1Change() override {}
    void BTContinueCFClick() override {}
    void SetCalcData() override {}
    void DisplayCalcresults() override {}
    void SelectTreeNode(const QString &, const QDomElement &) override {}
};

const QString kUntouched = u"keep"_s;
const QString kFramePd = u"fr"_s;

// An order entry whose frame page records; every field holds its design
// text, the boxes are unticked.
struct Checks
{
    OrderEntryHarness h;
    RecordingFrame frame;
    std::unique_ptr<OrderEntry> entry;

    Checks()
    {
        OrderEntryContext context = h.makeContext();
        context.frame = &frame;
        entry = std::make_unique<OrderEntry>(context);
        frame.controls = &entry->controls();
    }
    ControlStore &c() { return entry->controls(); }

    // The operator types the text into the field and leaves it.
    void leave(const QString &field, const QString &text)
    {
        c().setText(field, text);
        c().operatorEvent(ControlStore::Event::Exit, field);
    }
};

QString twin(const QString &field)
{
    if (field == u"LGRavAng7")
        return u"RGravAng7"_s;
    if (field == u"RGravAng7")
        return u"LGRavAng7"_s;
    return (field.startsWith(u'R') ? u"L"_s : u"R"_s) + field.mid(1);
}

struct ExitCase
{
    const char *field;
    const char *text;
    const char *tickedBox; // nullptr: all unticked
    bool message;
    const char *fieldAfter;
    const char *twinAfter;  // nullptr: the other side's field is untouched
    const char *framePd;    // this side's FRPD after; nullptr: untouched
    int recalculations;
};

} // namespace

// Leaving a field: the message or none, both fields' texts, the frame PD and
// the recalculation, as the tables of the tabs say.
TEST(IndividualChecks, LeavingAFieldChecksMirrorsCopiesAndRecalculates)
{
    const ExitCase cases[] = {
        // empty reads 0: outside 8-20, both sides get the reset
        {"RHSA3", "", nullptr, true, "0.0", "0.0", nullptr, 0},
        {"LInklination12", "8,5", nullptr, false, "8,5", "8,5", nullptr, 0},
        {"RHSA2", "14", nullptr, false, "14", "14", nullptr, 0},
        {"RHSA2", "14.0", nullptr, false, "14.0", "14.0", nullptr, 0},
        {"LHSA2", "14,0", nullptr, false, "14,0", "14,0", nullptr, 0},
        {"RHSA2", "14.5", nullptr, true, "14.0", "14.0", nullptr, 0},
        {"RPD2", "31", nullptr, true, "32.0", nullptr, nullptr, 0},
        {"RNaehe2", "379", nullptr, true, "380", "380", nullptr, 0},
        {"RH11", "13.5", nullptr, true, "0.0", "0.0", nullptr, 1},
        {"RH11", "13.0", nullptr, false, "13.0", "13.0", nullptr, 1},
        {"LH19", "11", nullptr, false, "11", "11", nullptr, 1},
        {"RH19", "11", nullptr, true, "0.0", "0.0", nullptr, 1},
        {"RH5", "14.5", nullptr, true, "0.0", nullptr, nullptr, 0},
        {"RH29", "19", nullptr, true, "0.0", "0.0", nullptr, 1},
        {"RGravAng7", "22", nullptr, true, "0.0", "0.0", nullptr, 1},
        {"LGRavAng7", "25", nullptr, false, "25", "25", nullptr, 1},
        {"RGravAng8", "30,0", nullptr, false, "30,0", "30,0", nullptr, 1},
        {"RPD3", "45", nullptr, true, "0.0", nullptr, nullptr, 1},
        {"RPD3", "35", nullptr, false, "35", nullptr, "35", 1},
        {"LPD3", "30", nullptr, false, "30", nullptr, "30", 0},
        {"LPD3", "45", nullptr, true, "0.0", nullptr, nullptr, 0},
        {"RPD4", "12", nullptr, true, "0.0", nullptr, nullptr, 1},
        {"RPD5", "15", nullptr, false, "15", nullptr, "15", 1},
        {"RPD20", "12", nullptr, true, "0.0", nullptr, nullptr, 1},
        {"LPD20", "30", nullptr, false, "30", nullptr, "30", 1},
        {"RPD2", "32", nullptr, false, "32", nullptr, nullptr, 0},
        {"RNaehe11", "150", "CBObj11_R", true, "0.0", "0.0", nullptr, 0},
        {"RNaehe11", "150", nullptr, false, "150", "150", nullptr, 0},
        {"RMitte11", "7", "CBInset11_R", true, "0.0", nullptr, nullptr, 0},
        {"RMitte11", "7", nullptr, false, "7", nullptr, nullptr, 0},
        {"LMitte19", "7", "CBInset19_L", true, "0.0", nullptr, nullptr, 0},
        {"LNaehe19", "500", "CBObj19_L", true, "0.0", "0.0", nullptr, 0},
        {"LNaehe19", "500", "CBInset19_L", false, "500", "500", nullptr, 0},
        {"RNaehe16", "100", nullptr, true, "0", "0", nullptr, 0},
        {"LNaehe3", "100", nullptr, true, "380", "380", nullptr, 0},
        {"LNaehe21", "901", nullptr, true, "0", "0", nullptr, 0},
        {"LMitte13", "7", nullptr, true, "0.0", nullptr, nullptr, 0},
        // tested whatever their boxes show
        {"RMitte24", "7", nullptr, true, "0.0", nullptr, nullptr, 0},
        {"RNaehe29", "150", nullptr, true, "0.0", "0.0", nullptr, 0},
        {"LInklination14", "9", nullptr, true, "0.0", "0.0", nullptr, 0},
        {"RInklination14", "9", nullptr, true, "8.0", "8.0", nullptr, 0},
        {"RWrap10", "45", nullptr, false, "45", "45", nullptr, 0},
        {"RWrap6", "29", nullptr, true, "0.0", "0.0", nullptr, 0},
        // tab 1: its own ranges and resets; the vertex distance stays on its side
        {"RHSA", "100", nullptr, true, "13", nullptr, nullptr, 0},
        {"LHSA", "99", nullptr, false, "99", nullptr, nullptr, 0},
        {"RInklination", "-1", nullptr, true, "7", "7", nullptr, 0},
        {"RFerne", "12,5", nullptr, true, "0.0", "0.0", nullptr, 0},
        {"LMitte", "2", nullptr, false, "2", "2", nullptr, 0},
        {"LNaehe", "2.5", nullptr, false, "2.5", "2.5", nullptr, 0},
        // no check at all
        {"RPD", "500", nullptr, false, "500", nullptr, nullptr, 0},
        {"LH", "-3", nullptr, false, "-3", nullptr, nullptr, 0},
    };
    for (const ExitCase &k : cases) {
        const QString field = QString::fromLatin1(k.field);
        SCOPED_TRACE(std::string(k.field) + " <- \"" + k.text + "\"" + (k.tickedBox ? " with " : "")
                     + (k.tickedBox ? k.tickedBox : ""));
        Checks t;
        if (k.tickedBox)
            t.c().setChecked(QString::fromLatin1(k.tickedBox), true);
        const QString other = twin(field);
        t.c().setText(other, kUntouched);
        const QString pd = field.startsWith(u'R') ? u"FRPD_R"_s : u"FRPD_L"_s;
        const QString otherPd = field.startsWith(u'R') ? u"FRPD_L"_s : u"FRPD_R"_s;
        t.c().setText(pd, kFramePd);
        t.c().setText(otherPd, kFramePd);

        t.leave(field, QString::fromLatin1(k.text));

        ASSERT_EQ(t.h.box.shown().size(), k.message ? 1 : 0);
        if (k.message) {
            const FakeMessageBox::Shown &shown = t.h.box.shown().first();
            EXPECT_EQ(shown.icon, MessageBox::Icon::None);
            EXPECT_EQ(shown.buttons, int(MessageBox::Ok));
            EXPECT_EQ(shown.caption, t.h.tr(u"INPUT_ERR20"_s));
            EXPECT_EQ(shown.text, t.h.tr(u"INPUT_ERR19"_s));
        }
        EXPECT_EQ(t.c().text(field), QString::fromLatin1(k.fieldAfter));
        EXPECT_EQ(t.c().text(other), k.twinAfter ? QString::fromLatin1(k.twinAfter) : kUntouched);
        EXPECT_EQ(t.c().text(pd), k.framePd ? QString::fromLatin1(k.framePd) : kFramePd);
        EXPECT_EQ(t.c().text(otherPd), kFramePd);
        EXPECT_EQ(t.frame.seen.size(), k.recalculations);
    }
}

// The left progression length of tab 3 recalculates before it mirrors (the
// recalculation still sees the old right value); the right one and the PD
// fields recalculate last, once the mirror and the frame PD are written.
TEST(IndividualChecks, TheOrderOfMirrorAndRecalculation)
{
    struct Case
    {
        const char *field;
        const char *text;
        const char *seen;
    };
    const Case cases[] = {
        {"LH3", "15", "RH3=old;LH3=15;FRPD_R=fr;FRPD_L=fr"},
        {"RH3", "16", "RH3=16;LH3=16;FRPD_R=fr;FRPD_L=fr"},
        {"RH3", "16.5", "RH3=0.0;LH3=0.0;FRPD_R=fr;FRPD_L=fr"},
        {"RPD12", "33", "RH3=old;LH3=old;FRPD_R=33;FRPD_L=fr"},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.field);
        Checks t;
        for (const QString &name : {u"RH3"_s, u"LH3"_s})
            t.c().setText(name, u"old"_s);
        t.c().setText(u"FRPD_R"_s, kFramePd);
        t.c().setText(u"FRPD_L"_s, kFramePd);
        t.leave(QString::fromLatin1(k.field), QString::fromLatin1(k.text));
        EXPECT_EQ(t.frame.seen, QStringList{QString::fromLatin1(k.seen)});
    }
}

// Texts a field may hold by accident, in one field of every checked family:
// the rule reads them as numbers and never fails in another way; the field
// ends with the text or its reset, and a mirrored family agrees afterwards.
TEST(IndividualChecks, OddTextsInEveryFamily)
{
    struct Field
    {
        const char *name;
        const char *box;
        bool mirrors;
        // pass (p) or fail (f) of "", "-", "-0", "14,0,0", "1e3", 1000 nines: they read
        // 0, 0, 0, 14, at most 1 (the digits before the letter) and far beyond any range
        const char *outcomes;
    };
    const Field fields[] = {
        {"RHSA3", nullptr, true, "fffpff"},         {"LInklination3", nullptr, true, "pppppf"},
        {"RWrap3", nullptr, true, "pppppf"},        {"LPD3", nullptr, false, "ffffff"},
        {"RH3", nullptr, true, "fffpff"},           {"LNaehe3", nullptr, true, "ffffff"},
        {"RGravAng7", nullptr, true, "ffffff"},     {"LHSA2", nullptr, true, "fffpff"},
        {"RNaehe11", "CBObj11_R", true, "ffffff"},  {"LMitte11", "CBInset11_L", false, "pppfpf"},
        {"RFerne", nullptr, true, "pppfpf"},        {"LHSA", nullptr, false, "pppppf"},
    };
    const QStringList texts = {u""_s, u"-"_s, u"-0"_s, u"14,0,0"_s, u"1e3"_s, QString(1000, u'9')};
    for (const Field &f : fields) {
        for (int i = 0; i < texts.size(); ++i) {
            const QString field = QString::fromLatin1(f.name);
            SCOPED_TRACE(std::string(f.name) + " <- " + texts[i].left(20).toStdString());
            Checks t;
            if (f.box)
                t.c().setChecked(QString::fromLatin1(f.box), true);
            t.c().setText(twin(field), kUntouched);
            t.leave(field, texts[i]);
            const bool passes = f.outcomes[i] == 'p';
            EXPECT_EQ(t.h.box.shown().size(), passes ? 0 : 1);
            if (passes) {
                EXPECT_EQ(t.c().text(field), texts[i]);
            } else {
                EXPECT_LE(t.c().text(field).size(), 4);
            }
            EXPECT_EQ(t.c().text(twin(field)), f.mirrors ? t.c().text(field) : kUntouched);
        }
    }
}

// Every field of tabs 1 to 29 has exactly one rule, except the PD and height
// of tab 1; every rule names a field of the form; every checked field has a
// follow-up row; the defaults lie inside every range of their family.
TEST(IndividualChecks, TheTablesCoverEveryFieldOfTheTabs)
{
    Checks t;
    for (const IndividualSheet &sheet : IndividualTabs::Sheets()) {
        for (const IndividualField &field : sheet.fields) {
            for (Side side : {Side::R, Side::L}) {
                const QString name = field.fieldName(side, sheet.number);
                SCOPED_TRACE(name.toStdString());
                const bool unchecked = sheet.number == 1 && (field.family == u"PD" || field.family == u"H");
                const int tab = sheet.number == 20 ? 19 : sheet.number;
                const FieldRule *rule = IndividualChecks::RuleOf(tab, field.family, side);
                EXPECT_EQ(rule == nullptr, unchecked);
                EXPECT_EQ(t.c().handlerOf(ControlStore::Event::Exit, name).isEmpty(), unchecked);
                if (rule) {
                    EXPECT_NE(IndividualChecks::FollowUpOf(tab, field.family, side), nullptr);
                }
            }
        }
    }
    for (const FieldRule &rule : IndividualChecks::Rules()) {
        for (Side side : {Side::R, Side::L}) {
            if (rule.appliesTo(side)) {
                EXPECT_TRUE(t.c().has(ControlName(side, rule.family, rule.tab == 1 ? 0 : rule.tab)))
                    << rule.family.toStdString() << rule.tab;
            }
        }
    }
    for (const FieldDefault &def : IndividualChecks::Defaults()) {
        for (const FieldRule &rule : IndividualChecks::Rules()) {
            if (rule.family == def.family && def.tabs.contains(rule.tab)) {
                EXPECT_TRUE(rule.accepts(def.text.toDouble(), true))
                    << def.handler.toStdString() << " on tab " << rule.tab;
            }
        }
    }
}

// Typing on tab 1 copies the text before the character plus the character
// to the other side at once; a carriage return or another control key
// copies nothing.
TEST(IndividualChecks, TypingOnTheFirstTabMirrorsAtOnce)
{
    struct Case
    {
        const char *field;
        const char *before;
        QChar key;
        const char *twinAfter;
    };
    const Case cases[] = {
        {"RFerne", "1", u'5', "15"},        {"LMitte", "", u'2', "2"},
        {"RNaehe", "0,", u'5', "0,5"},      {"LInklination", "7", u'.', "7."},
        {"RFerne", "1", QChar(13), "keep"}, {"LNaehe", "12", u'x', "12x"},
        // backspace and tab are no characters of the text
        {"RMitte", "12", QChar(8), "keep"}, {"LFerne", "1", QChar(9), "keep"},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.field);
        Checks t;
        const QString field = QString::fromLatin1(k.field);
        t.c().setText(field, QString::fromLatin1(k.before));
        t.c().setText(twin(field), kUntouched);
        t.c().keyPress(field, k.key);
        EXPECT_EQ(t.c().text(twin(field)), QString::fromLatin1(k.twinAfter));
        EXPECT_EQ(t.c().text(field), QString::fromLatin1(k.before)); // the key lands after
        EXPECT_TRUE(t.h.box.shown().isEmpty());
    }
    // the vertex distance of tab 1 is not mirrored while typing
    Checks t;
    EXPECT_TRUE(t.c().handlerOf(ControlStore::Event::KeyPress, u"RHSA"_s).isEmpty());
}

// A double click writes the default, with no message and no copy; leaving
// the field then checks and mirrors it. Tab 99's edits take the same texts.
TEST(IndividualChecks, DoubleClickWritesTheDefault)
{
    struct Case
    {
        const char *field;
        const char *text; // nullptr: no default
    };
    const Case cases[] = {
        {"RNaehe12", "380"}, {"LHSA3", "14"},      {"RPD20", "32"},     {"LInklination26", "8"},
        {"RWrap8", "5"},     {"LMitte24", "2.5"},  {"RMitte13", "2.5"}, {"RH3", nullptr},
        {"RGravAng7", nullptr}, {"RHSA", nullptr}, {"LPD", nullptr},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.field);
        Checks t;
        const QString field = QString::fromLatin1(k.field);
        t.c().setText(field, u"1"_s);
        t.c().setText(twin(field), kUntouched);
        t.c().operatorEvent(ControlStore::Event::DblClick, field);
        EXPECT_EQ(t.c().text(field), k.text ? QString::fromLatin1(k.text) : u"1"_s);
        EXPECT_EQ(t.c().text(twin(field)), kUntouched);
        EXPECT_EQ(t.c()[field].hint, k.text ? u"Doppelklick für Standardwert"_s : QString());
        EXPECT_TRUE(t.h.box.shown().isEmpty());
    }
    Checks t;
    t.c().operatorEvent(ControlStore::Event::DblClick, u"RNaehe12"_s);
    t.c().operatorEvent(ControlStore::Event::Exit, u"RNaehe12"_s);
    EXPECT_EQ(t.c().text(u"LNaehe12"_s), u"380");
    EXPECT_TRUE(t.h.box.shown().isEmpty());

    for (const auto &[handler, text] : {std::pair{"HSASetStandard", "14"}, {"PDSetStandard", "32"},
                                        {"InklinationSetStandard", "8"}, {"WrapSetStandard", "5"},
                                        {"ObjektabstandSetStandard", "380"}, {"InsetSetStandard", "2.5"}}) {
        t.c().runFor(QString::fromLatin1(handler), u"ED_L_HSA_99"_s);
        EXPECT_EQ(t.c().text(u"ED_L_HSA_99"_s), QString::fromLatin1(text)) << handler;
    }
}

namespace {

// The four boxes of a tab: right object, right inset, left object, left inset.
struct BoxState
{
    bool ro = false, ri = false, lo = false, li = false;
    bool operator==(const BoxState &) const = default;
    std::string str() const
    {
        return std::string("R obj ") + (ro ? "x" : "-") + " ins " + (ri ? "x" : "-") + ", L obj " + (lo ? "x" : "-")
               + " ins " + (li ? "x" : "-");
    }
};

QStringList boxNames(int tab)
{
    const QString n = QString::number(tab);
    return {u"CBObj"_s + n + u"_R"_s, u"CBInset"_s + n + u"_R"_s, u"CBObj"_s + n + u"_L"_s,
            u"CBInset"_s + n + u"_L"_s};
}

BoxState read(const ControlStore &c, int tab)
{
    const QStringList b = boxNames(tab);
    return {c.checked(b[0]), c.checked(b[1]), c.checked(b[2]), c.checked(b[3])};
}

// The state a click leads to, as the rules of the boxes describe it.
BoxState expectedAfter(int tab, BoxState s, int clicked)
{
    const bool right = clicked < 2;
    const bool object = clicked % 2 == 0;
    bool &obj = right ? s.ro : s.lo;
    bool &ins = right ? s.ri : s.li;
    bool &otherObj = right ? s.lo : s.ro;
    bool &otherIns = right ? s.li : s.ri;
    bool &box = object ? obj : ins;
    box = !box;
    if (tab == 11) {
        // the partner box of the side goes off; the other side follows this box
        // and, when it is ticked, drops its own partner too
        bool &partner = object ? ins : obj;
        bool &otherSame = object ? otherObj : otherIns;
        bool &otherPartner = object ? otherIns : otherObj;
        if (box) {
            partner = false;
            otherPartner = false;
        }
        otherSame = box;
    } else if (tab == 19) {
        // exactly one of a side's two boxes, the other side alike
        bool &partner = object ? ins : obj;
        partner = !box;
        otherObj = obj;
        otherIns = ins;
    } else {
        (object ? otherObj : otherIns) = box;
    }
    return s;
}

} // namespace

// Every state the boxes of tabs 11, 19, 24 and 29 can reach, with a click on
// each of the four boxes: the chain of clicks ends in the state the rules
// give, both sides agree and each field shows exactly while its box is ticked.
TEST(IndividualChecks, TheBoxChainsOfTabs11_19_24_29)
{
    for (int tab : {11, 19, 24, 29}) {
        SCOPED_TRACE("tab " + std::to_string(tab));
        QList<BoxState> reached = {BoxState{}};
        QList<QList<int>> paths = {{}};
        for (int next = 0; next < reached.size(); ++next) {
            for (int clicked = 0; clicked < 4; ++clicked) {
                Checks t;
                const QStringList boxes = boxNames(tab);
                for (int step : paths[next])
                    t.c().setChecked(boxes[step], !t.c().checked(boxes[step]));
                ASSERT_EQ(read(t.c(), tab), reached[next]);
                SCOPED_TRACE("from " + reached[next].str() + ", click " + boxes[clicked].toStdString());

                t.c().setChecked(boxes[clicked], !t.c().checked(boxes[clicked]));
                const BoxState after = read(t.c(), tab);
                EXPECT_EQ(after, expectedAfter(tab, reached[next], clicked)) << after.str();
                EXPECT_EQ(after.ro, after.lo);
                EXPECT_EQ(after.ri, after.li);
                if (tab == 11) {
                    EXPECT_FALSE(after.ro && after.ri);
                }
                if (tab == 19) {
                    EXPECT_NE(after.ro, after.ri);
                }
                const QString n = QString::number(tab);
                EXPECT_EQ(t.c().visible(u"RNaehe"_s + n), after.ro);
                EXPECT_EQ(t.c().visible(u"RMitte"_s + n), after.ri);
                EXPECT_EQ(t.c().visible(u"LNaehe"_s + n), after.lo);
                EXPECT_EQ(t.c().visible(u"LMitte"_s + n), after.li);
                if (!reached.contains(after)) {
                    reached.append(after);
                    paths.append(paths[next] + QList<int>{clicked});
                }
            }
        }
        // all unticked, and then: tab 11 one kind on both sides; 19 one of
        // the two; 24 and 29 the two kinds freely
        EXPECT_EQ(reached.size(), tab == 11 ? 3 : tab == 19 ? 3 : 4);
    }
}

// The chains of the Part's examples, with the fields they show.
TEST(IndividualChecks, BoxChainExamples)
{
    {
        Checks t;
        t.c().setChecked(u"CBInset11_R"_s, true);
        ASSERT_TRUE(t.c().checked(u"CBInset11_L"_s));
        t.c().setChecked(u"CBObj11_R"_s, true);
        EXPECT_FALSE(t.c().checked(u"CBInset11_R"_s));
        EXPECT_FALSE(t.c().checked(u"CBInset11_L"_s));
        EXPECT_TRUE(t.c().checked(u"CBObj11_L"_s));
        EXPECT_FALSE(t.c().visible(u"RMitte11"_s));
        EXPECT_FALSE(t.c().visible(u"LMitte11"_s));
        EXPECT_TRUE(t.c().visible(u"RNaehe11"_s));
        EXPECT_TRUE(t.c().visible(u"LNaehe11"_s));
    }
    {
        Checks t;
        t.c().setChecked(u"CBObj19_L"_s, true);
        t.c().setChecked(u"CBObj19_L"_s, false);
        EXPECT_TRUE(t.c().checked(u"CBInset19_L"_s));
        EXPECT_TRUE(t.c().checked(u"CBInset19_R"_s));
        EXPECT_TRUE(t.c().visible(u"RMitte19"_s));
        EXPECT_TRUE(t.c().visible(u"LMitte19"_s));
        EXPECT_FALSE(t.c().visible(u"RNaehe19"_s));
        EXPECT_FALSE(t.c().visible(u"LNaehe19"_s));
    }
    {
        Checks t;
        t.c().setChecked(u"CBInset24_R"_s, true);
        EXPECT_TRUE(t.c().visible(u"RMitte24"_s));
        EXPECT_TRUE(t.c().checked(u"CBInset24_L"_s));
        EXPECT_TRUE(t.c().visible(u"LMitte24"_s));
        EXPECT_FALSE(t.c().checked(u"CBObj24_R"_s));
        EXPECT_FALSE(t.c().checked(u"CBObj24_L"_s));
    }
    // at creation every box is off and its field hidden
    Checks t;
    for (int tab : {11, 19, 24, 29}) {
        for (const QString &box : boxNames(tab))
            EXPECT_FALSE(t.c().checked(box)) << box.toStdString();
        for (const QString &stem : {u"RNaehe"_s, u"LNaehe"_s, u"RMitte"_s, u"LMitte"_s})
            EXPECT_FALSE(t.c().visible(stem + QString::number(tab))) << tab;
    }
}

// The message takes its texts in the language in use when it is shown; a
// language without rows shows the lookup's fallback, and the rule holds.
TEST(IndividualChecks, TheMessageSpeaksTheLanguageOfTheMoment)
{
    Checks t;
    for (const QString &language : {u"EN"_s, u"XX"_s, u"DE"_s}) {
        SCOPED_TRACE(language.toStdString());
        Init::LanguageId = language;
        t.h.box.clear();
        t.leave(u"RHSA3"_s, u"21"_s);
        ASSERT_EQ(t.h.box.shown().size(), 1);
        EXPECT_EQ(t.h.box.shown()[0].caption, GetTranslation(u"INPUT_ERR20"_s));
        EXPECT_EQ(t.h.box.shown()[0].text, GetTranslation(u"INPUT_ERR19"_s));
        EXPECT_EQ(t.c().text(u"LHSA3"_s), u"0.0");
    }
    EXPECT_EQ(GetTranslation(u"INPUT_ERR20"_s), t.h.tr(u"INPUT_ERR20"_s));
    Init::LanguageId = u"EN"_s;
    EXPECT_EQ(GetTranslation(u"INPUT_ERR19"_s), u"The value entered lies outside the permitted range.");
    Init::LanguageId = u"XX"_s;
    EXPECT_EQ(GetTranslation(u"INPUT_ERR19"_s), NoTranslation);
}
