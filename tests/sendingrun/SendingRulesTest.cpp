/*
 * Checks the rules by which a sending run decides, as plain function calls without a database or a
 * supplier. They cover whether a document is sent, asked about or refused, which order rows
 * qualify for the check pass or the goods pass, how a findings text is split into errors and
 * warnings, and how a missing PD is recognised in it. The first two rules are tables, with one row
 * for each combination that matters.
 */
#include "BuiltTranslations.h"
#include "SendingRun.h"
#include "Translations.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

// The rows add up to this order of decisions: an error refuses when the PD is missing, the
// customer group applies or dirty sending is off; any other error, or a warning, asks; the rest is
// sent.
TEST(SendDecision, OnceForTheWholeDocument)
{
    using D = SendDecision;
    struct Case
    {
        bool runError, warning, pdMissing, kolbrant, allowDirty;
        D decision;
    };
    const Case cases[] = {
        {false, false, false, false, false, D::Send},
        {false, false, false, true, true, D::Send},
        {false, true, false, false, false, D::Ask}, // warnings only: asked even without dirty sending
        {false, true, false, true, false, D::Ask},
        {true, false, false, false, false, D::Refuse},
        {true, true, false, false, false, D::Refuse},
        {true, false, false, false, true, D::Ask},
        {true, true, false, false, true, D::Ask},
        {true, false, true, false, true, D::Refuse}, // PD missing refuses even with dirty sending
        {true, false, false, true, true, D::Refuse}, // so does the customer group
        {true, true, true, true, true, D::Refuse},
        // PD missing without an error cannot occur (the message is the error); it alone decides nothing
        {false, false, true, false, false, D::Send},
    };
    for (const Case &c : cases) {
        // The five inputs are printed in column order, so a failure can be traced to its row.
        EXPECT_EQ(DecideSending({c.runError, c.warning, c.pdMissing}, c.kolbrant, c.allowDirty), c.decision)
            << c.runError << c.warning << c.pdMissing << c.kolbrant << c.allowDirty;
    }
}

TEST(SelectionRule, SupplierStatusTypeGroupAndChosenOrder)
{
    struct Case
    {
        const char *name;
        // Filled below as number, supplier, status, order type and import mark.
        OrderKeyColumns row;
        SelectionRule rule;
        // check is the expected answer of QualifiesForCheck, goods that of QualifiesForGoods; no
        // row expects both, so an order belongs to one pass at most.
        bool check;
        bool goods;
    };
    // A rule holds the supplier, whether the customer group applies, and the one chosen order,
    // where empty means no restriction.
    const SelectionRule all {u"NORVA"_s, false, {}};
    const SelectionRule kolbrant {u"NORVA"_s, true, {}};
    // The number is compared as a whole: 17 must not let order 171 through.
    const SelectionRule one {u"NORVA"_s, false, u"17"_s};
    const Case cases[] = {
        {"open lens order", {17, u"NORVA"_s, u"O"_s, {}, {}}, all, true, false},
        {"supplier in lower case", {17, u"norva"_s, u"O"_s, {}, {}}, all, true, false},
        {"other supplier", {17, u"BRAVIK"_s, u"O"_s, {}, {}}, all, false, false},
        {"no supplier", {17, {}, u"O"_s, {}, {}}, all, false, false},
        {"sent", {17, u"NORVA"_s, u"S"_s, {}, {}}, all, false, false},
        {"cancelled", {17, u"NORVA"_s, u"X"_s, {}, {}}, all, false, false},
        {"open goods order of no supplier", {17, {}, u"O"_s, u"GOODS"_s, {}}, all, false, true},
        {"sent goods order", {17, {}, u"S"_s, u"GOODS"_s, {}}, all, false, false},
        {"group: an order of the shop", {17, u"NORVA"_s, u"O"_s, {}, {}}, kolbrant, false, false},
        {"group: an imported order", {17, u"NORVA"_s, u"O"_s, {}, u"IMPORTED"_s}, kolbrant, true, false},
        {"group: goods orders stay goods orders", {17, {}, u"O"_s, u"GOODS"_s, {}}, kolbrant, false, true},
        {"the chosen order", {17, u"NORVA"_s, u"O"_s, {}, {}}, one, true, false},
        {"another order", {171, u"NORVA"_s, u"O"_s, {}, {}}, one, false, false},
        {"the chosen goods order", {17, {}, u"O"_s, u"GOODS"_s, {}}, one, false, true},
        {"another goods order", {18, {}, u"O"_s, u"GOODS"_s, {}}, one, false, false},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(QualifiesForCheck(c.row, c.rule), c.check) << c.name;
        // The goods rule gets only the chosen order, which is why neither supplier nor group
        // changes the goods column.
        EXPECT_EQ(QualifiesForGoods(c.row, c.rule.oneSpecific), c.goods) << c.name;
    }
}

TEST(PairFindings, ErrorsAndWarningsEveryEntryOtherLettersLeftOut)
{
    // Six entries, three results: blanks around an entry are trimmed, X and the lower-case e are
    // left out, the blank entry is skipped, and the last W stays as a warning without text.
    const QList<PairFinding> findings
        = PairFindings(u" E Verschiedene Gläser | W Zylinder mit verschiedenem Vorzeichen|X anders| |e klein|W "_s);
    ASSERT_EQ(findings.size(), 3);
    EXPECT_TRUE(findings[0].error);
    EXPECT_EQ(findings[0].text, u"Verschiedene Gläser"_s);
    EXPECT_FALSE(findings[1].error);
    EXPECT_EQ(findings[1].text, u"Zylinder mit verschiedenem Vorzeichen"_s);
    EXPECT_FALSE(findings[2].error);
    EXPECT_EQ(findings[2].text, QString());

    QStringList many;
    for (int i = 0; i < 150; ++i)
        many.append(u"W Hinweis "_s + QString::number(i));
    EXPECT_EQ(PairFindings(many.join(u'|')).size(), 150) << "more than 101 entries are all read";
    // Of the 400 letters after the E, 255 are kept. value(0) gives a default finding if the list
    // is empty, so the check fails instead of reading past the end.
    EXPECT_EQ(PairFindings(u"E "_s + QString(400, u'x')).value(0).text.size(), 255);
    EXPECT_TRUE(PairFindings({}).isEmpty());
}

TEST(ReportsMissingPd, TheFindingInTheLanguageInUse)
{
    for (const QString &language : {u"DE"_s, u"EN"_s}) {
        BuiltTranslations texts(language);
        // Fetched after BuiltTranslations has set the language, so it is the wording in use for
        // this round.
        const QString finding = GetTranslation(u"INPUT_MSG32"_s);
        // The finding follows another message here, so it has to be found inside a longer text.
        EXPECT_TRUE(ReportsMissingPd(u"Glas nicht lieferbar.\r\n"_s + finding)) << language.toStdString();
        // This German wording counts in both languages.
        EXPECT_TRUE(ReportsMissingPd(u"PD und/oder Höhe fehlt"_s)) << language.toStdString();
        EXPECT_FALSE(ReportsMissingPd(u"Glas nicht lieferbar."_s)) << language.toStdString();
        EXPECT_FALSE(ReportsMissingPd(QString())) << language.toStdString();
    }
}
