/*
 * Checks that an order's edging columns survive the way from a stored row into the form. Each case
 * builds a row, puts it into the harness's catalogue, opens it as the current order and runs
 * StoredOrderLoader. The form's controls are then turned back into "column=value" lines and
 * compared with the same lines made from the row. Both sides walk OrderRowColumns::Group in the
 * same order, so an edging column added there is compared without a change here.
 */
#include "EnginesParam.h"
#include "Helpers.h"
#include "OrderEntryHarness.h"
#include "OrderRowColumns.h"
#include "StoredOrderLoader.h"
#include "StoredOrderRows.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using StoredOrderRows::PlainLensOrder;
using StoredOrderRows::With;

namespace {

class EdgingOfStoredOrders : public ::testing::TestWithParam<DbEngine>
{
};

// "@KEY" stands for the key's text in the form's language.
QVariant value(OrderEntryHarness &h, const QVariant &v)
{
    // Only strings starting with @ are replaced, so numbers keep their type when the row is
    // stored. The language comes from the harness, which is why the tables hold keys and not
    // finished texts.
    const QString text = v.toString();
    return v.typeId() == QMetaType::QString && text.startsWith(u'@') ? QVariant(h.tr(text.mid(1))) : v;
}

// The edging columns as the form shows them again, in the row's own terms:
// what a save of the unchanged form would write.
QStringList shownAsRow(OrderEntryHarness &h)
{
    QStringList lines;
    for (const OrderRowColumn &col : OrderRowColumns::Group(ColumnGroup::Edging)) {
        QString shown;
        // The column's form tells which property of the control holds its value. Numbers are
        // parsed and printed again, so that a field showing 2.50 equals a stored 2.5; other texts
        // must match to the letter.
        switch (col.form) {
        case ColumnForm::Flag:
            shown = h.c().checked(col.control) ? u"1"_s : u"0"_s;
            break;
        case ColumnForm::Number:
            shown = QString::number(StrToFloatSafe(h.c().text(col.control)));
            break;
        default:
            shown = h.c().text(col.control);
        }
        lines.append(col.column + u'=' + shown);
    }
    // the facet value lives in the engraving-angle column
    lines.append(u"RGRAVANG="_s + QString::number(StrToFloatSafe(h.c().text(u"EdgingPosTypeValueValue"_s))));
    return lines;
}

// The counterpart of shownAsRow: same columns, same order, same number format. Flags go through
// toString, so a row has to hold them as 0 or 1; a missing one would give an empty text and fail
// the comparison.
QStringList rowAsStored(const QVariantMap &row)
{
    QStringList lines;
    for (const OrderRowColumn &col : OrderRowColumns::Group(ColumnGroup::Edging)) {
        const QVariant v = row.value(col.column);
        lines.append(col.column + u'='
                     + (col.form == ColumnForm::Number ? QString::number(v.toDouble()) : v.toString()));
    }
    lines.append(u"RGRAVANG="_s + QString::number(row.value(u"RGRAVANG"_s).toDouble()));
    return lines;
}

} // namespace

// Each kind of edging stored, loaded through the loader with the real
// edging rules behind it: every edging column reads back as stored.
TEST_P(EdgingOfStoredOrders, EachKindLoadsAsStored)
{
    const QString digi = u"<DigiShape><items><item><radius>21.5</radius><angle>0</angle></item></items>"
                         u"</DigiShape>"_s;
    // a plastic lens on the right: a mineral pair is never polished
    const QVariantMap none = {{u"RGLASCODE"_s, u"100001"_s}, {u"RGLASBEZ"_s, u"Einstärken 1.5"_s},
                              {u"EDGINGTYPE"_s, u"@INPUT_CB0201"_s}, {u"BEVELTYPE"_s, u""_s},
                              {u"EDGINGPOSTYPE"_s, u""_s}, {u"EDGINGPOSTYPEVALUE"_s, u"0"_s},
                              {u"EDGINGCHAMFER"_s, u"@INPUT_CB0301"_s}, {u"EDGINGPOLISH"_s, 0},
                              {u"GROOVEWIDTH"_s, 0.0}, {u"GROOVEDEPTH"_s, 0.0}};
    struct Case
    {
        const char *what;
        QVariantMap changes;
    };
    // The last two cases hold texts that are not the form's own choices, such as "Vorne (mm)" or
    // "traced shape". They must come back unchanged, not translated or emptied, or saving an
    // untouched order would alter its row.
    const QList<Case> cases = {
        {"no edging", {}},
        {"bevel by value, the facet value front",
         {{u"FRAMEMATERIAL"_s, u"@INPUT_CB0102"_s}, {u"EDGINGTYPE"_s, u"@INPUT_CB0202"_s},
          {u"BEVELTYPE"_s, u"@INPUT_CB0401"_s}, {u"EDGINGPOSTYPE"_s, u"@INPUT_CB0502"_s},
          {u"EDGINGPOSTYPEVALUE"_s, u"@INPUT_CB0601"_s}, {u"RGRAVANG"_s, 1.5},
          {u"EDGINGCHAMFER"_s, u"@INPUT_CB0302"_s}, {u"EDGINGPOLISH"_s, 1}}},
        {"bevel by value, relative 0.3",
         {{u"FRAMEMATERIAL"_s, u"@INPUT_CB0105"_s}, {u"EDGINGTYPE"_s, u"@INPUT_CB0202"_s},
          {u"BEVELTYPE"_s, u"@INPUT_CB0401"_s}, {u"EDGINGPOSTYPE"_s, u"@INPUT_CB0502"_s},
          {u"EDGINGPOSTYPEVALUE"_s, u"@INPUT_CB0603"_s}, {u"EDGINGCHAMFER"_s, u"@INPUT_CB0304"_s}}},
        {"flat edge",
         {{u"FRAMEMATERIAL"_s, u"@INPUT_CB0102"_s}, {u"EDGINGTYPE"_s, u"@INPUT_CB0202"_s},
          {u"BEVELTYPE"_s, u"@INPUT_CB0402"_s}, {u"EDGINGPOSTYPE"_s, u"@INPUT_CB0501"_s},
          {u"EDGINGPOSTYPEVALUE"_s, u"0"_s}, {u"EDGINGCHAMFER"_s, u"@INPUT_CB0303"_s}, {u"EDGINGPOLISH"_s, 1}}},
        {"grooved",
         {{u"FRAMEMATERIAL"_s, u"@INPUT_CB0103"_s}, {u"EDGINGTYPE"_s, u"@INPUT_CB0202"_s},
          {u"BEVELTYPE"_s, u"@INPUT_CB0403"_s}, {u"EDGINGPOSTYPE"_s, u"@INPUT_CB0501"_s},
          {u"EDGINGPOSTYPEVALUE"_s, u"0"_s}, {u"GROOVEWIDTH"_s, 2.5}, {u"GROOVEDEPTH"_s, 0.5}}},
        {"a point-list shape", {{u"DIGISHAPEXML_R"_s, digi}, {u"EDGINGCHAMFER"_s, u"@INPUT_CB0301"_s}}},
        {"an older row's position by front",
         {{u"EDGINGTYPE"_s, u"@INPUT_CB0202"_s}, {u"BEVELTYPE"_s, u"@INPUT_CB0401"_s},
          {u"EDGINGPOSTYPE"_s, u"Vorne (mm)"_s}, {u"EDGINGPOSTYPEVALUE"_s, u"@INPUT_CB0601"_s},
          {u"RGRAVANG"_s, 0.8}}},
        {"texts of another language",
         {{u"EDGINGTYPE"_s, u"traced shape"_s}, {u"BEVELTYPE"_s, u"Normal bevel"_s},
          {u"EDGINGPOSTYPE"_s, u"by position value"_s}, {u"EDGINGPOSTYPEVALUE"_s, u"front"_s},
          {u"EDGINGCHAMFER"_s, u"Front"_s}}},
    };
    int auftnr = 600;
    for (const Case &tc : cases) {
        SCOPED_TRACE(tc.what);
        // Form and catalogue are new for each case and use the engine under test; the order number
        // also rises, from 601 on.
        OrderEntryHarness h(GetParam());
        // Set before the load, as two of the cases store a facet value in RGRAVANG, 1.5 and 0.8,
        // that has to show up in the form.
        h.setIni(u"MAIN"_s, u"ENABLEFACETVALUE"_s, u"1"_s);
        // Later layers win: plain order, then the defaults, then the case's changes. The @ keys
        // are resolved after merging, so the row that is stored is also the row used as
        // expectation.
        QVariantMap row = With(PlainLensOrder(++auftnr), none);
        for (auto it = tc.changes.cbegin(); it != tc.changes.cend(); ++it)
            row.insert(it.key(), it.value());
        for (auto it = row.begin(); it != row.end(); ++it)
            it.value() = value(h, it.value());
        h.catalogue.addOrder(row);
        h.state().Modus = 1;
        // The loader works on the order that QAuftrag points to, so the row has to be stored and
        // the query opened before load runs.
        h.state().QAuftrag.table = u"AUFTRAEGE"_s;
        h.state().QAuftrag.auftnr = auftnr;
        h.state().QAuftrag.open(*h.catalogue.orders);
        StoredOrderLoader(*h.entry).load();
        // Compared as one joined text, so a failure shows all columns together instead of stopping
        // at the first.
        EXPECT_EQ(shownAsRow(h).join(u'\n').toStdString(), rowAsStored(row).join(u'\n').toStdString());
    }
}

// A TEST_P suite has no tests to run until it is instantiated with its parameters, here the
// database engines.
ZK_ON_BOTH_ENGINES(EdgingOfStoredOrders);
