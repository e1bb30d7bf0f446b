#include "CalcControls.h"
#include "FormTexts.h"
#include "OrderEntryHarness.h"
#include "Translations.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

using What = FormTexts::Target::What;

QString shown(const ControlStore &c, const QString &control, What what)
{
    switch (what) {
    case What::Text:
        return c[control].kind == ControlKind::RadioGroup ? c[control].caption : c.text(control);
    case What::Hint:
        return c[control].hint;
    case What::Placeholder:
        return c[control].placeholder;
    }
    return {};
}

// Every text-carrying aspect of every control, to compare two runs.
QStringList snapshot(const ControlStore &c)
{
    QStringList all;
    for (const QString &name : c.names()) {
        const ControlEntry &e = c[name];
        all.append(name + u'|' + e.text + u'|' + e.items.join(u'/') + u'|' + QString::number(e.index) + u'|'
                   + e.hint + u'|' + e.placeholder + u'|' + QString::number(e.left) + u'|'
                   + QString::number(int(e.alignment)));
    }
    return all;
}

} // namespace

// The routine reads the form's 218 keys; every key of its tables reaches
// every control named for it, in both languages, and each has a text of its
// own in the translation database of the build.
TEST(FormTexts, EveryKeyReachesItsControlsInBothLanguages)
{
    EXPECT_EQ(FormTexts::Keys().size(), 218);
    for (const QString &language : {u"DE"_s, u"EN"_s}) {
        SCOPED_TRACE(language.toStdString());
        OrderEntryHarness h(DbEngine::SQLite, OrderEntryCatalogue::Kind::ZK4, language);
        QStringList missing;
        for (const FormTexts::Target &target : FormTexts::Targets())
            for (const QString &control : target.controls)
                if (!h.c().has(control))
                    missing.append(control);
        ASSERT_TRUE(missing.isEmpty()) << "no such control: " << missing.join(u' ').toStdString();
        h.entry->texts().GetTranslations();
        for (const QString &key : FormTexts::Keys())
            EXPECT_NE(h.tr(key), NoTranslation) << key.toStdString();
        for (const FormTexts::Target &target : FormTexts::Targets()) {
            for (const QString &control : target.controls) {
                EXPECT_EQ(shown(h.c(), control, target.what), h.tr(target.key))
                    << target.key.toStdString() << " -> " << control.toStdString();
            }
        }
        EXPECT_EQ(h.c().items(u"FrameMaterial"_s),
                  (QStringList{h.tr(u"INPUT_CB0101"_s), h.tr(u"INPUT_CB0102"_s), h.tr(u"INPUT_CB0103"_s),
                               h.tr(u"INPUT_CB0104"_s), h.tr(u"INPUT_CB0105"_s)}));
        EXPECT_EQ(h.c().items(u"LThickType"_s),
                  (QStringList{QString(), h.tr(u"INPUT_LBL009"_s), h.tr(u"INPUT_LBL010"_s)}));
        EXPECT_EQ(h.c().items(u"LP2_Achse"_s).size(), 4);
        EXPECT_EQ(h.c().items(u"RP1_Code"_s), (QStringList{h.tr(u"INPUT_RB_01"_s), h.tr(u"INPUT_RB_02"_s)}));
    }
}

// Running it twice leaves the same texts and the same list items; a prism
// choice and list texts chosen before stay (the choice runs no click), and
// the drawing list shows its first item.
TEST(FormTexts, ASecondRunChangesNothingAndKeepsTheOperatorsChoices)
{
    OrderEntryHarness h;
    h.openNew();
    h.c().setIndex(u"RP1_Code"_s, 1);
    h.c().setIndex(u"LP1_Code"_s, 0);
    h.c().setText(u"FrameMaterial"_s, u"Holz"_s);
    h.c().setText(u"EdgingType"_s, h.tr(u"INPUT_CB0202"_s));
    h.c().setText(u"EdgingChamfer"_s, u"schräg"_s);
    h.c().setText(u"CBDarstellung"_s, h.tr(u"INPUT_CB0703"_s));
    h.c().setText(u"RThickType"_s, h.tr(u"INPUT_LBL010"_s));

    h.c().setRecording(true);
    h.entry->texts().GetTranslations();
    const QStringList first = snapshot(h.c());
    h.entry->texts().GetTranslations();
    EXPECT_EQ(snapshot(h.c()), first);
    for (const QString &ran : h.c().ran())
        EXPECT_FALSE(ran.endsWith(u"Click"_s)) << ran.toStdString();

    EXPECT_EQ(h.c().index(u"RP1_Code"_s), 1);
    EXPECT_EQ(h.c().text(u"RP1_Code"_s), h.tr(u"INPUT_RB_02"_s));
    EXPECT_EQ(h.c().index(u"LP1_Code"_s), 0);
    EXPECT_EQ(h.c().text(u"FrameMaterial"_s), u"Holz");
    EXPECT_EQ(h.c().index(u"FrameMaterial"_s), -1);
    EXPECT_EQ(h.c().text(u"EdgingType"_s), h.tr(u"INPUT_CB0202"_s));
    EXPECT_EQ(h.c().index(u"EdgingType"_s), 1);
    EXPECT_EQ(h.c().text(u"EdgingChamfer"_s), u"schräg");
    EXPECT_EQ(h.c().text(u"CBDarstellung"_s), h.tr(u"INPUT_CB0701"_s));
    EXPECT_EQ(h.c().index(u"CBDarstellung"_s), 0);
    EXPECT_EQ(h.c().index(u"RThickType"_s), 2);
    EXPECT_EQ(h.c().items(u"CBDarstellung"_s).size(), 3);
}

// A new order is translated by its showing; the caption then carries the
// mode word and the trace button the tracer's name line.
TEST(FormTexts, TheShowingOfANewOrderTranslates)
{
    OrderEntryHarness h;
    h.c().setRecording(true);
    h.openNew();
    EXPECT_TRUE(h.c().ran().contains(u"GetTranslations"_s));
    EXPECT_EQ(h.c()[u"Bemerkung"_s].placeholder, h.tr(u"INPUT_HINTTEXT03"_s));
    EXPECT_EQ(h.c().text(u"Label9"_s), h.tr(u"INPUT_PAGE04"_s));
    EXPECT_EQ(h.c().text(u"Eingabemaske"_s),
              h.tr(u"INPUT_CAPTION"_s) + u' ' + h.tr(u"INPUT_CAPTIONADD01"_s));
    const QStringList calls = h.entry->calcStandIn()->calls();
    for (int control = 0; control < CalcControls::Count; ++control)
        EXPECT_TRUE(calls.contains(u"LanguageId(%1,DE)"_s.arg(control))) << calls.join(u", "_s).toStdString();
}

// The side columns of the calculation page by MAIN/FLIPSIDES: only 1 swaps.
TEST(FormTexts, SidePlacementFollowsFlipsides)
{
    struct Case
    {
        const char *setting; // nullptr: no key
        bool flipped;
    };
    for (const Case &c : {Case{"1", true}, Case{"0", false}, Case{"2", false}, Case{"ja", false},
                          Case{nullptr, false}}) {
        SCOPED_TRACE(c.setting ? c.setting : "missing");
        OrderEntryHarness h;
        if (c.setting)
            h.setIni(u"MAIN"_s, u"FLIPSIDES"_s, QString::fromLatin1(c.setting));
        h.entry->texts().GetTranslations();
        EXPECT_EQ(h.state().Flipsides, c.flipped);
        const ControlStore &s = h.c();
        const QList<int> leftLetters = c.flipped ? QList<int>{243, 418, 593} : QList<int>{92, 267, 442};
        const QList<int> rightLetters = c.flipped ? QList<int>{92, 267, 442} : QList<int>{243, 418, 593};
        const QList<int> leftValues = c.flipped ? QList<int>{172, 347, 522} : QList<int>{92, 267, 442};
        const QList<int> rightValues = c.flipped ? QList<int>{92, 267, 442} : QList<int>{172, 347, 522};
        const Qt::Alignment leftAlign = c.flipped ? Qt::AlignRight : Qt::AlignLeft;
        const Qt::Alignment rightAlign = c.flipped ? Qt::AlignLeft : Qt::AlignRight;
        for (int v = 0; v < 3; ++v) {
            EXPECT_EQ(s[u"Label%1"_s.arg(173 + 2 * v)].left, leftLetters[v]);
            EXPECT_EQ(s[u"Label%1"_s.arg(174 + 2 * v)].left, rightLetters[v]);
            for (const QString &stem : {u"MD"_s, u"RDMIN"_s, u"RDMAX"_s}) {
                const QString l = u"LB_L_"_s + stem + QString::number(v);
                const QString r = u"LB_R_"_s + stem + QString::number(v);
                EXPECT_EQ(s[l].left, leftValues[v]) << l.toStdString();
                EXPECT_EQ(s[l].alignment, leftAlign) << l.toStdString();
                EXPECT_EQ(s[r].left, rightValues[v]) << r.toStdString();
                EXPECT_EQ(s[r].alignment, rightAlign) << r.toStdString();
            }
            // the swap moves the left lens's column to the right, with its letter
            EXPECT_EQ(s[u"LB_L_MD%1"_s.arg(v)].left > s[u"LB_R_MD%1"_s.arg(v)].left, c.flipped);
        }
        EXPECT_EQ(s[u"CalcMDOCB_R"_s].left, c.flipped ? 180 : 565);
        EXPECT_EQ(s[u"CalcMDOCB_L"_s].left, c.flipped ? 565 : 180);
    }
}

// A language without rows shows the lookup's fallback in every fed
// control and list; the prism choice still stays.
TEST(FormTexts, ALanguageWithoutRowsShowsTheFallbackEverywhere)
{
    OrderEntryHarness h(DbEngine::SQLite, OrderEntryCatalogue::Kind::ZK4, u"XX"_s);
    h.c().setIndex(u"LP1_Code"_s, 1);
    h.entry->texts().GetTranslations();
    for (const FormTexts::Target &target : FormTexts::Targets())
        for (const QString &control : target.controls)
            EXPECT_EQ(shown(h.c(), control, target.what), NoTranslation) << control.toStdString();
    EXPECT_EQ(h.c().items(u"EdgingChamfer"_s), QStringList(4, NoTranslation));
    EXPECT_EQ(h.c().items(u"RThickType"_s), (QStringList{QString(), NoTranslation, NoTranslation}));
    EXPECT_EQ(h.c().text(u"CBDarstellung"_s), NoTranslation);
    // both items read alike, the position decides
    EXPECT_EQ(h.c().index(u"LP1_Code"_s), 1);
    const QStringList calls = h.entry->calcStandIn()->calls();
    EXPECT_TRUE(calls.contains(u"LanguageId(2,XX)"_s));
}

// Texts of 2,000 characters, or empty ones, land whole in every control
// (nothing is cut, nothing crashes); a control keeps its place in the table
// whatever the text.
TEST(FormTexts, LongAndEmptyTextsLandWhole)
{
    for (const QString &sample : {QString(2000, u'W'), QString()}) {
        OrderEntryHarness h;
        OrderEntryContext context = h.makeContext();
        context.translate = [&sample](const QString &key) { return key == u"INPUT_CB0102" ? key : sample; };
        OrderEntry entry(context);
        entry.texts().GetTranslations();
        for (const FormTexts::Target &target : FormTexts::Targets())
            for (const QString &control : target.controls)
                EXPECT_EQ(shown(entry.controls(), control, target.what), sample) << control.toStdString();
        EXPECT_EQ(entry.controls().items(u"FrameMaterial"_s),
                  (QStringList{sample, u"INPUT_CB0102"_s, sample, sample, sample}));
    }
}

// No control is fed twice for the same aspect by different keys (a later
// key would silently win over an earlier one).
TEST(FormTexts, NoControlIsFedByTwoKeys)
{
    QHash<QString, QString> feeder;
    for (const FormTexts::Target &target : FormTexts::Targets()) {
        for (const QString &control : target.controls) {
            const QString slot = control + u'#' + QString::number(int(target.what));
            EXPECT_FALSE(feeder.contains(slot))
                << control.toStdString() << " by " << feeder.value(slot).toStdString() << " and "
                << target.key.toStdString();
            feeder.insert(slot, target.key);
        }
    }
}
