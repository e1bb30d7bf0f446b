#include "CompleteFrameStock.h"
#include "EnginesParam.h"
#include "FixedClock.h"
#include "FormSetup.h"
#include "Init.h"
#include "OrderEntryDialogs.h"
#include "OrderEntryHarness.h"
#include "OrderSaving.h"
#include "StoredOrderLoader.h"
#include "StoredOrderRows.h"
#include "SupplierSim.h"

#include <gtest/gtest.h>

#include <QSqlQuery>
#include <QSqlRecord>

using namespace Qt::StringLiterals;

namespace {

// The option slots of one side as "code:name" texts, slot 1 to 5.
QStringList slotsOf(const QVariantMap &row, const QString &side)
{
    // An absent key reads as empty text, so a missing slot and an empty one both give ":". Where
    // that difference matters, the test asks contains() instead.
    QStringList out;
    for (int slot = 1; slot <= 5; ++slot) {
        const QString code = side + u"ZU"_s + QString::number(slot);
        out.append(row.value(code).toString() + u':' + row.value(code + u"BEZ"_s).toString());
    }
    return out;
}

QVariantMap withSlots(const QStringList &right, const QStringList &left)
{
    // Each side gets all five slots, because value() returns an empty string past the end of a
    // short list. {"ET01"} thus gives slot 1 "ET01" with "Option ET01" and four slots whose code
    // and name are both empty.
    QVariantMap row;
    for (int slot = 1; slot <= 5; ++slot) {
        for (const auto &[side, codes] : {std::pair{u"R"_s, right}, {u"L"_s, left}}) {
            const QString code = side + u"ZU"_s + QString::number(slot);
            const QString held = codes.value(slot - 1);
            row.insert(code, held);
            row.insert(code + u"BEZ"_s, held.isEmpty() ? QString() : u"Option "_s + held);
        }
    }
    return row;
}

} // namespace

// The workshop option goes into the first free slot of a side, or into the
// slot that holds it already; a side whose slots are all taken keeps them.
TEST(CompleteFrameStockSlots, TheWorkshopOptionTakesTheFirstFreeOrItsOwnSlot)
{
    const QString w = CompleteFrameStock::WorkshopCode + u":Einschleifwerkstatt"_s;
    const struct
    {
        const char *what;
        QStringList right, left;
        // Both sides are compared after both calls, so a call for one side that disturbed the
        // other would show.
        QStringList rightAfter, leftAfter;
    } cases[] = {
        {"slot 1 taken, slot 2 empty", {u"ET01"_s}, {},
         {u"ET01:Option ET01"_s, w, u":"_s, u":"_s, u":"_s}, {w, u":"_s, u":"_s, u":"_s, u":"_s}},
        {"all right slots taken", {u"A"_s, u"B"_s, u"C"_s, u"D"_s, u"E"_s}, {u"A"_s},
         {u"A:Option A"_s, u"B:Option B"_s, u"C:Option C"_s, u"D:Option D"_s, u"E:Option E"_s},
         {u"A:Option A"_s, w, u":"_s, u":"_s, u":"_s}},
        {"the option already in LZU4", {}, {u"A"_s, u"B"_s, u"C"_s, u"200900"_s},
         {w, u":"_s, u":"_s, u":"_s, u":"_s},
         {u"A:Option A"_s, u"B:Option B"_s, u"C:Option C"_s, w, u":"_s}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        QVariantMap row = withSlots(c.right, c.left);
        CompleteFrameStock::addWorkshop(row, u"R"_s);
        CompleteFrameStock::addWorkshop(row, u"L"_s);
        EXPECT_EQ(slotsOf(row, u"R"_s), c.rightAfter);
        EXPECT_EQ(slotsOf(row, u"L"_s), c.leftAfter);
    }
    // a side the row does not hold (the left lens of a piece-count order)
    // is read from the stored row: only the slot written changes
    QVariantMap right = withSlots({}, {});
    // The left keys are removed, not emptied, so that the row does not hold that side at all.
    for (int slot = 1; slot <= 5; ++slot) {
        right.remove(u"LZU%1"_s.arg(slot));
        right.remove(u"LZU%1BEZ"_s.arg(slot));
    }
    QVariantMap pending = right;
    // The stored row has A and B in the left slots, so slot 3 is the first free one. The pending
    // row gains LZU3 but must not gain copies of the two slots that were only read.
    CompleteFrameStock::addWorkshop(pending, u"L"_s, withSlots({}, {u"A"_s, u"B"_s}));
    EXPECT_FALSE(pending.contains(u"LZU1"_s));
    EXPECT_FALSE(pending.contains(u"LZU2"_s));
    EXPECT_EQ(pending.value(u"LZU3"_s), CompleteFrameStock::WorkshopCode);
    pending = right;
    CompleteFrameStock::addWorkshop(pending, u"L"_s, withSlots({}, {u"A"_s, u"B"_s, u"C"_s, u"D"_s, u"E"_s}));
    // With five stored codes there is no free slot. Comparing the whole map shows that no left key
    // was added and that the right side is untouched.
    EXPECT_EQ(pending, right);
}

namespace {

// A stored lens order opened for editing as a complete-spectacles order
// with a frame KB-1 of the catalogue structure, the supplier stand-in
// answering the stock per frame code.
class StockCheckOnEngines : public ::testing::TestWithParam<DbEngine>
{
public:
    SupplierSim sim;
    OrderEntryHarness h{GetParam()};
    FixedClock clock{QDateTime(QDate(2026, 12, 18), QTime(10, 30))};
    // Copied when the fixture is built, before SetUp points Init::ProgramDir at the harness
    // folder, so that TearDown can put the old value back.
    QString programDir = Init::ProgramDir;
    // The order state's CFFrameNode is taken from this document, which is why it is a member and
    // not a local of chooseFrame.
    QDomDocument structure;

    void SetUp() override
    {
        ASSERT_TRUE(sim.isRunning());
        Init::NewThickness = 1;
        Init::ProgramDir = h.dir.path();
        // The list is filled to eleven empty entries first, since operator[] may only write to an
        // index that exists. Only entry 1 gets an address.
        Init::CalcServiceUrls = QStringList(11);
        Init::CalcServiceUrls[1] = sim.wsdlUrl();
        Init::ServiceTimeout = 150;
        sim.setAnswer(u"CheckStatus"_s, u"OK"_s);
        // One answer per frame code: a stock of 0, a stock of 5, text that does not parse, and
        // valid XML without a value. The last two end differently: a missing value counts as out
        // of stock and asks the operator, an unreadable answer leaves the order as it was chosen.
        sim.setAnswerFor(u"GetFrameStockValue"_s, u"framecode"_s, u"KB-0"_s, u"<Stock><value>0</value></Stock>"_s);
        sim.setAnswerFor(u"GetFrameStockValue"_s, u"framecode"_s, u"KB-5"_s, u"<Stock><value>5</value></Stock>"_s);
        sim.setAnswerFor(u"GetFrameStockValue"_s, u"framecode"_s, u"KB-X"_s, u"no xml at all"_s);
        sim.setAnswerFor(u"GetFrameStockValue"_s, u"framecode"_s, u"KB-N"_s, u"<Stock/>"_s);
        // Stored with leading zeros on purpose: the request is expected to carry 4711 without
        // them.
        h.setIni(u"NORVA"_s, u"Kundennr"_s, u"0004711"_s);
        h.setIni(u"NORVA"_s, u"KundenID"_s, u"geheim"_s);
    }
    void TearDown() override
    {
        // These settings are shared by the whole process and would otherwise reach the tests that
        // run afterwards.
        Init::CalcServiceUrls.clear();
        Init::ServiceTimeout = 0;
        Init::ProgramDir = programDir;
    }
    DbConnection &orders() { return *h.catalogue.orders; }
    OrderEntryDialogsStandIn &dialogs() { return *h.entry->dialogsStandIn(); }

    void loadStored(const QVariantMap &row) { h.loadStored(row); }
    // The chosen frame and glazing offer as the complete-frame page leaves them.
    void chooseFrame(const QString &code)
    {
        // An empty code leaves the framecode element out altogether while the frame element stays,
        // so the state still receives a valid frame node.
        structure.setContent(u"<CFStructure><frame>"_s +
                             (code.isEmpty() ? QString() : u"<framecode>"_s + code + u"</framecode>"_s) +
                             u"</frame></CFStructure>"_s);
        OrderEntryState &s = h.state();
        s.IsKomplettbrille = true;
        s.queries = OrderEntryState::Catalogue::CompleteFrame;
        s.CFFrameNode = structure.documentElement().firstChildElement();
        // These three values come back from the row crosswise: the glazing code G-11 is stored in
        // KBNUMMER, the frame code F-1 in KBFASSUNG and CF1 in SF6ID.
        s.CFFrameCode = u"F-1"_s;
        s.CFGlasingCode = u"G-11"_s;
        s.CFSF6id = u"CF1"_s;
    }
    QMap<QString, QString> stored(int auftnr)
    {
        QSqlQuery q = orders().exec(u"SELECT KBNUMMER, KBFASSUNG, SF6ID, TRACERBIN, RZU1, RZU1BEZ, LZU1, LZU1BEZ "
                                    "FROM AUFTRAEGE WHERE AUFTNR = ?"_s,
                                    {auftnr});
        QMap<QString, QString> out;
        if (!q.next())
            return out;
        // Names are upper-cased so that lookups do not depend on the case a driver reports. SQL
        // NULL becomes the text "NULL", so a case that expects "" fails on a NULL column.
        for (int i = 0; i < 8; ++i)
            out.insert(q.record().fieldName(i).toUpper(), q.value(i).isNull() ? u"NULL"_s : q.value(i).toString());
        return out;
    }
};

} // namespace

// The stock check as stored rows: the customer group, the stock, the
// operator's choice and the failures of the query.
TEST_P(StockCheckOnEngines, TheStoredRowFollowsTheStockAndTheChoice)
{
    const struct
    {
        const char *what;
        QString group;
        QString code;
        // 1 stands for the workshop, 2 for remote edging and 0 for no choice. Cases that expect no
        // dialog queue an answer too, and their expected rows show that it has no effect.
        int choice; // queued answer of the dialog
        bool asked; // the service asked
        bool dialog;
        QString kb; // KBNUMMER|KBFASSUNG|SF6ID
        QString tracer; // TRACERBIN
        QString rzu1;   // RZU1:RZU1BEZ
    } cases[] = {
        {"another customer group", u""_s, u"KB-0"_s, 1, false, false, u"G-11|F-1|CF1"_s, u"OMA"_s, u":"_s},
        {"in stock", u"BrellinoKV"_s, u"KB-5"_s, 1, true, false, u"G-11|F-1|CF1"_s, u"OMA"_s, u":"_s},
        {"out of stock, workshop", u"BrellinoKV"_s, u"KB-0"_s, 1, true, true, u"||"_s, u"OMA"_s,
         u"200900:Einschleifwerkstatt"_s},
        {"out of stock, remote edging", u"BrellinoKV"_s, u"KB-0"_s, 2, true, true, u"||"_s, u""_s, u":"_s},
        {"out of stock, no choice", u"BrellinoKV"_s, u"KB-0"_s, 0, true, true, u"||"_s, u"OMA"_s, u":"_s},
        {"an answer without value", u"BrellinoKV"_s, u"KB-N"_s, 0, true, true, u"||"_s, u"OMA"_s, u":"_s},
        {"an answer that is no XML", u"BrellinoKV"_s, u"KB-X"_s, 2, true, false, u"G-11|F-1|CF1"_s, u"OMA"_s,
         u":"_s},
        {"a frame without code", u"BrellinoKV"_s, u""_s, 2, false, false, u"G-11|F-1|CF1"_s, u"OMA"_s, u":"_s},
    };
    // Each case works on an order number of its own, from 701 upwards, so it cannot read a row an
    // earlier case saved.
    int number = 700;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        h.setIni(u"NORVA"_s, u"Kundengruppencode"_s, c.group);
        // KBNUMMER starts as "old", so an expected empty column proves that the save cleared it,
        // not merely that nothing was written.
        loadStored(StoredOrderRows::With(StoredOrderRows::PlainLensOrder(++number),
                                         {{u"TRACERBIN"_s, u"OMA"_s}, {u"KBNUMMER"_s, u"old"_s}}));
        chooseFrame(c.code);
        // the stored shape as the order's shape
        h.state().CurrentOmaRecord = u"OMA"_s;
        sim.clearRequests();
        dialogs().queueKBOutOfStock(c.choice);
        // The dialog log keeps growing over the cases, so only the entries after this position
        // belong to the save below.
        const qsizetype askedBefore = dialogs().asked().size();
        ASSERT_EQ(h.entry->saving().SaveOrder(false), OrderSaving::Result::Saved)
            << (h.box.shown().isEmpty() ? std::string() : h.box.shown().last().text.toStdString());
        const QList<SimRequest> requests = sim.soapRequests(u"GetFrameStockValue"_s);
        EXPECT_EQ(requests.size(), c.asked ? 1 : 0);
        if (c.asked) {
            EXPECT_EQ(requests[0].param(u"framecode"_s), c.code);
            EXPECT_EQ(requests[0].param(u"customerid"_s), u"4711"_s);
            EXPECT_EQ(requests[0].param(u"manufacturer"_s), u"VEJK"_s);
        }
        EXPECT_EQ(dialogs().asked().mid(askedBefore).contains(u"KBOutOfStock"_s), c.dialog);
        const QMap<QString, QString> row = stored(number);
        EXPECT_EQ(row.value(u"KBNUMMER"_s) + u'|' + row.value(u"KBFASSUNG"_s) + u'|' + row.value(u"SF6ID"_s), c.kb);
        EXPECT_EQ(row.value(u"TRACERBIN"_s), c.tracer);
        EXPECT_EQ(row.value(u"RZU1"_s) + u':' + row.value(u"RZU1BEZ"_s), c.rzu1);
        // Compared with the right side's expectation, because the workshop choice puts its option
        // on both lenses.
        EXPECT_EQ(row.value(u"LZU1"_s) + u':' + row.value(u"LZU1BEZ"_s), c.rzu1) << "the left side alike";
        // No case may show a message, not even the unreadable answer: the order is saved without a
        // word.
        EXPECT_TRUE(h.box.shown().isEmpty()) << h.box.shown().value(0).text.toStdString();
        dialogs().queueKBOutOfStock(0);
    }
}

// A TEST_P suite runs only once it is instantiated; this supplies the engines that GetParam()
// hands to the harness.
ZK_ON_BOTH_ENGINES(StockCheckOnEngines);
