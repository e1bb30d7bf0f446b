// The bottom bar's buttons driven by their names on the order entry, with
// the rows read back from the orders database of each engine and the boxes
// answered in order.
#include "EnginesParam.h"
#include "FixedClock.h"
#include "FormInventory.h"
#include "FormSetup.h"
#include "FrameChoice.h"
#include "FramePageRouting.h"
#include "Init.h"
#include "OrderButtons.h"
#include "OrderEntryDialogs.h"
#include "OrderEntryHarness.h"
#include "OrderNumbers.h"
#include "DbConnection.h"
#include "StockGrid.h"
#include "StoredOrderLoader.h"
#include "StoredOrderRows.h"
#include "TestPeers.h"
#include "TestSupport.h"

#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSqlQuery>
#include <QSqlRecord>

#include <gtest/gtest.h>

#include <functional>
#include <utility>

using namespace Qt::StringLiterals;
using StoredOrderRows::With;

namespace {

const QString kGrid = u"AdvStringGrid1"_s;
const QString kPlanoRight = u"INPUT_MSG42"_s;

// A stored order of both eyes as the save writes it (the columns that
// matter to the buttons).
QVariantMap StoredOrder(int auftnr, const QString &status = u"S"_s)
{
    return {{u"AUFTNR"_s, auftnr},
            {u"STATUS"_s, status},
            {u"LIEFERANT"_s, u"NORVA"_s},
            {u"KOMMTEXT"_s, u"Huber"_s},
            {u"KOMMNR"_s, u"K-%1"_s.arg(auftnr)},
            {u"DATUM"_s, u"17.12.2026"_s},
            {u"ISDELETED"_s, 0},
            {u"RGLASCODE"_s, u"100002"_s},
            {u"RGLASBEZ"_s, u"Einstärken 1.6 Mineral"_s},
            {u"RDURCHM"_s, u"65"_s},
            {u"RSPHAERE"_s, -2.0},
            {u"LGLASCODE"_s, u"100002"_s},
            {u"LGLASBEZ"_s, u"Einstärken 1.6 Mineral"_s},
            {u"LDURCHM"_s, u"65"_s},
            {u"LSPHAERE"_s, -2.0}};
}

// Runs a step once when a box whose text holds a phrase is shown, then lets
// the box installed before (the harness's fake) answer: a way to change the
// world between the checks and the write of a save.
class BoxHook final : public MessageBox
{
public:
    BoxHook(QString phrase, std::function<void()> step)
        : m_phrase(std::move(phrase)), m_step(std::move(step)), m_previous(MessageBox::installed())
    {
        MessageBox::install(this);
    }
    ~BoxHook() override { MessageBox::install(m_previous); }
    BoxHook(const BoxHook &) = delete;
    BoxHook &operator=(const BoxHook &) = delete;

    int ask(Icon icon, const QString &caption, const QString &text, int buttons, int defaultButton) override
    {
        if (m_step && text.contains(m_phrase))
            std::exchange(m_step, {})();
        return m_previous->ask(icon, caption, text, buttons, defaultButton);
    }
    bool ran() const { return !m_step; }

private:
    QString m_phrase;
    std::function<void()> m_step;
    MessageBox *m_previous;
};

// A folder nobody can create files in while it lives, root included (the
// immutable flag): the SQLite file inside can be read but no journal made,
// so no write gets through. Not every file system has the flag.
class ImmutableFolder
{
public:
    explicit ImmutableFolder(QString folder)
        : m_folder(std::move(folder))
    {
    }
    ~ImmutableFolder()
    {
        if (m_set)
            chattr(u"-i"_s);
    }
    ImmutableFolder(const ImmutableFolder &) = delete;
    ImmutableFolder &operator=(const ImmutableFolder &) = delete;
    bool set()
    {
        m_set = chattr(u"+i"_s);
        return m_set;
    }

private:
    bool chattr(const QString &flag) const
    {
        QProcess tool;
        tool.start(u"chattr"_s, {flag, m_folder});
        return tool.waitForFinished(waitCeilingMs()) && tool.exitStatus() == QProcess::NormalExit
            && tool.exitCode() == 0;
    }
    QString m_folder;
    bool m_set = false;
};

class OrderButtonsOnEngines : public ::testing::TestWithParam<DbEngine>
{
public:
    OrderButtonsOnEngines() { h.state().QAuftrag.engine = GetParam(); }
    OrderEntryHarness h{GetParam()};
    FixedClock clock{QDateTime(QDate(2026, 12, 18), QTime(10, 30))};
    QString programDir = Init::ProgramDir;

    void SetUp() override
    {
        Init::NewThickness = 1;
        Init::DptWarning = 0.75;
        Init::ProgramDir = h.dir.path();
    }
    void TearDown() override
    {
        Init::ProgramDir = programDir;
        Init::DptWarning = dptWarning;
    }
    double dptWarning = Init::DptWarning;

    ControlStore &c() { return h.c(); }
    DbConnection &orders() { return *h.catalogue.orders; }
    OrderEntryDialogsStandIn &dialogs() { return *h.entry->dialogsStandIn(); }
    void click(const QString &button) { c().operatorEvent(ControlStore::Event::Click, button); }

    // A new lens order the checks find nothing against.
    void typeNewOrder()
    {
        h.openNew();
        typeLenses();
    }
    // The entries of a lens pair the checks find nothing against.
    void typeLenses()
    {
        for (const auto &[name, text] :
             {std::pair{u"kommtext"_s, u"Huber"_s}, {u"EndKundenName"_s, u"Anna"_s},
              {u"RGlascode"_s, u"Einstärken 1.6 Mineral"_s}, {u"LGlascode"_s, u"Einstärken 1.6 Mineral"_s}}) {
            c().setText(name, text);
            c().operatorEvent(ControlStore::Event::Exit, name);
        }
        for (const auto &[name, text] : {std::pair{u"RDurchm"_s, u"65"_s}, {u"LDurchm"_s, u"65"_s}}) {
            c().setText(name, text);
            c().operatorEvent(ControlStore::Event::Change, name);
        }
        for (const auto &[name, text] :
             {std::pair{u"RSphaere"_s, u"-2.00"_s}, {u"RZylinder"_s, u"0"_s}, {u"LSphaere"_s, u"-2.00"_s},
              {u"LZylinder"_s, u"0"_s}, {u"FRPD_R"_s, u"32"_s}, {u"FRPD_L"_s, u"32"_s}, {u"FRH_R"_s, u"20"_s},
              {u"FRH_L"_s, u"20"_s}})
            c().setText(name, text);
    }
    // Stores the row and opens it as the list's edit action does.
    void openStored(const QVariantMap &row, const QString &table = u"AUFTRAEGE"_s, quint8 mode = 2)
    {
        h.catalogue.addOrder(row, table);
        h.archive = table == u"ARCHIV"_s;
        h.state().Modus = mode;
        h.state().QAuftrag.table = table;
        h.state().QAuftrag.auftnr = row.value(u"AUFTNR"_s).toInt();
        h.state().QAuftrag.open(orders());
        StoredOrderLoader(*h.entry).load();
        h.entry->setup().FormShow();
    }
    // The rows of a statement as the engine's own command-line client
    // prints them (not the program's connection, which a test may have
    // taken away): the column names first, NULL as "NULL".
    QList<QStringList> clientRows(const QString &sql)
    {
        const DbSettings settings = orders().settings();
        QProcess tool;
        if (GetParam() == DbEngine::SQLite)
            tool.start(u"sqlite3"_s, {u"-batch"_s, u"-header"_s, u"-nullvalue"_s, u"NULL"_s, u"-separator"_s, u"\t"_s,
                                      settings.fileName, sql});
        else
            tool.start(u"mariadb"_s, {u"--no-defaults"_s, u"--socket="_s + TestPeers::mysqlSocket(), u"-uroot"_s,
                                      u"--default-character-set=utf8mb4"_s, u"-B"_s, u"-D"_s, settings.databaseName,
                                      u"-e"_s, sql});
        const bool finished = tool.waitForFinished(waitCeilingMs());
        EXPECT_TRUE(finished && tool.exitCode() == 0) << sql.toStdString() << ": "
                                                      << tool.readAllStandardError().toStdString();
        QList<QStringList> rows;
        for (const QString &line : QString::fromUtf8(tool.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts))
            rows.append(line.split(u'\t'));
        return rows;
    }
    int count(const QString &where = u"1 = 1"_s, const QString &table = u"AUFTRAEGE"_s)
    {
        const QList<QStringList> rows = clientRows(u"SELECT COUNT(*) AS N FROM "_s + table + u" WHERE "_s + where);
        return rows.size() == 2 ? rows[1].value(0).toInt() : -1;
    }
    // A stored row by column name (without its id), as the client reads it.
    QMap<QString, QString> row(int auftnr, const QString &table = u"AUFTRAEGE"_s)
    {
        const QList<QStringList> rows =
            clientRows(u"SELECT * FROM "_s + table + u" WHERE AUFTNR = "_s + QString::number(auftnr));
        QMap<QString, QString> values;
        if (rows.size() < 2)
            return values;
        EXPECT_EQ(rows.size(), 2) << "AUFTNR " << auftnr << " twice in " << table.toStdString();
        for (int i = 0; i < rows[0].size(); ++i) {
            const QString name = rows[0][i].toUpper();
            if (name != u"ID")
                values.insert(name, rows[1].value(i));
        }
        return values;
    }
    // The boxes shown since the last call, each "caption | text".
    QStringList boxes()
    {
        QStringList shown;
        for (const FakeMessageBox::Shown &box : h.box.shown())
            shown << box.caption + u" | "_s + box.text;
        h.box.clear();
        return shown;
    }
    QString log() const
    {
        QFile file(h.dir.filePath(u"ZK4.LOG"_s));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }
};

// "OK && Ende" on a lens order: the questions in their order, what each
// answer saves, and the form closed only with a stored row.
TEST_P(OrderButtonsOnEngines, OkAsksInOrderAndClosesOnlyAfterTheRowIsStored)
{
    // prescriptions far apart are a warning, a left sphere out of the catalogue an error of the left lens
    const auto tanWarning = [](OrderButtonsOnEngines &t) { t.c().setText(u"LZylinder"_s, u"-1.00"_s); };
    const auto leftError = [](OrderButtonsOnEngines &t) {
        Init::DptWarning = 100; // (the pair's difference is no warning then)
        t.c().setText(u"LSphaere"_s, u"-40.00"_s);
    };
    const auto planoRight = [](OrderButtonsOnEngines &t) {
        Init::DptWarning = 100;
        t.c().setText(u"RSphaere"_s, u"0"_s);
    };
    const auto planoBoth = [](OrderButtonsOnEngines &t) {
        t.c().setText(u"RSphaere"_s, u"0"_s);
        t.c().setText(u"LSphaere"_s, u"0"_s);
    };
    struct Case
    {
        const char *name;
        std::function<void(OrderButtonsOnEngines &)> form;
        QList<int> answers;
        QStringList boxes; // the keys (or texts) of the boxes shown, in order
        bool saved;
    };
    const QString warning = u"Hinweis | "_s + h.tr(u"INPUT_MSG08"_s) + u"\r\n\r\nTrotzdem bestellen ?"_s;
    const QString remark = u"Hinweis | Achtung : Bei Eingabe eines Bemerkungstextes verfällt evtl. der DFÜ Rabatt !"_s;
    const QList<Case> cases = {
        {"nothing found", {}, {}, {}, true},
        {"warnings only, Yes", tanWarning, {MessageBox::Yes}, {warning}, true},
        {"warnings only, No", tanWarning, {MessageBox::No}, {warning}, false},
        {"warnings and errors", [](OrderButtonsOnEngines &t) { t.c().setText(u"LSphaere"_s, u"-40.00"_s); },
         {MessageBox::Yes}, {warning, u"ERR32"_s}, false},
        {"errors of the left lens only", leftError, {}, {u"ERR32"_s}, false},
        {"right plano, No", planoRight, {MessageBox::No}, {u"Hinweis | "_s + h.tr(kPlanoRight)}, false},
        {"right plano, Yes", planoRight, {MessageBox::Yes}, {u"Hinweis | "_s + h.tr(kPlanoRight)}, true},
        {"both plano, the first No: both asked", planoBoth, {MessageBox::No, MessageBox::Yes},
         {u"Hinweis | "_s + h.tr(kPlanoRight), u"Hinweis | "_s + h.tr(u"INPUT_MSG43"_s)}, false},
        {"plano with NOPLANMSG 1", [&](OrderButtonsOnEngines &t) {
             planoBoth(t);
             t.h.setIni(u"MAIN"_s, u"NOPLANMSG"_s, u"1"_s);
         }, {}, {}, true},
        {"a remark of the complaint list", [](OrderButtonsOnEngines &t) {
             t.dialogs().easyReklaEntries = {u"Reklamation: Glas gebrochen"_s};
             t.c().setText(u"Bemerkung"_s, u"Reklamation: Glas gebrochen"_s);
         }, {}, {}, true},
        {"another remark: warned once, saved", [](OrderButtonsOnEngines &t) {
             t.c().setText(u"Bemerkung"_s, u"Bitte eilig"_s);
         }, {}, {remark}, true},
        {"another remark with NOWARNEDI 1", [](OrderButtonsOnEngines &t) {
             t.h.setIni(u"MAIN"_s, u"NOWARNEDI"_s, u"1"_s);
             t.c().setText(u"Bemerkung"_s, u"Bitte eilig"_s);
         }, {}, {}, true},
    };
    for (const Case &tc : cases) {
        SCOPED_TRACE(tc.name);
        orders().exec(u"DELETE FROM AUFTRAEGE"_s);
        h.setIni(u"MAIN"_s, u"NOPLANMSG"_s, u"0"_s);
        h.setIni(u"MAIN"_s, u"NOWARNEDI"_s, u"0"_s);
        dialogs().easyReklaEntries.clear();
        Init::DptWarning = 0.75;
        typeNewOrder();
        if (tc.form)
            tc.form(*this);
        boxes();
        h.closeRequests = 0;
        c().clearFocusRequest();
        for (int answer : tc.answers)
            h.box.queueAnswer(answer);
        click(u"OK"_s);
        const QStringList shown = boxes();
        ASSERT_EQ(shown.size(), tc.boxes.size()) << shown.join(u"\n"_s).toStdString();
        for (int i = 0; i < shown.size(); ++i) {
            if (tc.boxes[i] == u"ERR32")
                EXPECT_TRUE(shown[i].startsWith(h.tr(u"INPUT_ERR32"_s) + u" | "_s)) << shown[i].toStdString();
            else
                EXPECT_EQ(shown[i], tc.boxes[i]);
        }
        EXPECT_EQ(count(u"KOMMTEXT = 'Huber'"_s), tc.saved ? 1 : 0);
        EXPECT_EQ(h.closeRequests, tc.saved ? 1 : 0);
        if (tc.saved) {
            // the lenses typed, in a live row
            const QList<QStringList> stored =
                clientRows(u"SELECT RGLASCODE, LGLASCODE, RDURCHM, ISDELETED, KOMMTEXT2 FROM AUFTRAEGE"_s);
            ASSERT_EQ(stored.size(), 2);
            EXPECT_EQ(stored[1], (QStringList{u"100002"_s, u"100002"_s, u"65"_s, u"0"_s, u"Anna"_s}));
        }
        if (tc.boxes.contains(u"ERR32"_s)) {
            EXPECT_EQ(c().focusRequest(), u"kommtext"_s);
        }
        if (!tc.saved) {
            EXPECT_EQ(c().text(u"kommtext"_s), u"Huber"_s);
        }
    }
}

// A save the database refuses (another workstation holds the order
// numbers): the error shown, the form open with its entries, no row.
TEST_P(OrderButtonsOnEngines, OkWithTheDatabaseLockedKeepsTheForm)
{
    std::unique_ptr<DbConnection> other = h.catalogue.scratch.open(u"ZK4CONNECT"_s);
    {
        DbTransaction pending(*other);
        InsertOrderWithNextNumber(*other, {{u"LIEFERANT"_s, u"WS2"_s}});
        typeNewOrder();
        boxes();
        click(u"OK"_s);
        const QStringList shown = boxes();
        ASSERT_EQ(shown.size(), 1);
        EXPECT_TRUE(shown[0].contains(h.tr(u"SAVEORDER_MSG04"_s))) << shown[0].toStdString();
    }
    EXPECT_EQ(count(), 0);
    EXPECT_EQ(h.closeRequests, 0);
    EXPECT_EQ(c().text(u"kommtext"_s), u"Huber"_s);
    click(u"OK"_s);
    EXPECT_EQ(count(), 1);
    EXPECT_EQ(h.closeRequests, 1);
}

// The stock grid: no commission, a negative quantity, then two cells.
TEST_P(OrderButtonsOnEngines, OkInStockModeSavesTheGridOrNothing)
{
    using StockGridShape::Rows;
    h.openNew(false, true);
    c().setText(u"SGlasC"_s, u"100001"_s);
    c().operatorEvent(ControlStore::Event::Exit, u"SGlasC"_s);
    c().setText(u"SDurchm"_s, u"65"_s);
    c().operatorEvent(ControlStore::Event::Change, u"SDurchm"_s);
    // +1.00 / 0.00 and -2.00 / 0.00
    const int first = (1400 - 100) / 25 + 1, second = (1400 + 200) / 25 + 1;
    c().setCellText(kGrid, first, 1, u"2"_s);
    c().setCellText(kGrid, second, 1, u"-1"_s);
    boxes();
    click(u"OK"_s);
    EXPECT_EQ(boxes(), QStringList{h.tr(u"INPUT_ERR20"_s) + u" | "_s + h.tr(u"INPUT_ERR41"_s)});

    c().setText(u"Kommnr"_s, u"K-9"_s);
    click(u"OK"_s);
    const QStringList refused = boxes();
    ASSERT_EQ(refused.size(), 1);
    EXPECT_TRUE(refused[0].contains(u"-2.00"_s)) << refused[0].toStdString();
    EXPECT_EQ(count(), 0);
    EXPECT_EQ(h.closeRequests, 0);
    EXPECT_EQ(c().cell(kGrid, first, 1).text, u"2"_s);

    c().setCellText(kGrid, second, 1, u"3"_s);
    click(u"OK"_s);
    EXPECT_EQ(boxes(), QStringList());
    EXPECT_EQ(count(), 2);
    EXPECT_EQ(count(u"RSPHAERE = 1 AND RZYLINDER = 0"_s), 1);
    EXPECT_EQ(count(u"RSPHAERE = -2 AND RZYLINDER = 0"_s), 1);
    EXPECT_EQ(h.closeRequests, 1);
    EXPECT_EQ(c().cell(kGrid, first, 1).text, QString());
    (void)Rows;
}

// "OK && Weiter": saved, then an empty new order in the same form; the
// next save makes another row. A copy saved so is a new order too.
TEST_P(OrderButtonsOnEngines, OkWeiterSavesAndEmptiesTheForm)
{
    typeNewOrder();
    click(u"OKWeiter"_s);
    EXPECT_EQ(boxes(), QStringList());
    EXPECT_EQ(count(), 1);
    EXPECT_EQ(h.closeRequests, 0);
    EXPECT_EQ(h.state().Modus, 0);
    EXPECT_EQ(c().text(u"kommtext"_s), QString());
    EXPECT_NE(c().text(u"RSphaere"_s), u"-2.00"_s);
    EXPECT_EQ(c().focusRequest(), u"kommtext"_s);

    // errors: nothing saved; a lens order stays on its page (it has no frame-catalogue page)
    typeNewOrder();
    Init::DptWarning = 100;
    c().setText(u"LSphaere"_s, u"-40.00"_s);
    click(u"OKWeiter"_s);
    EXPECT_EQ(boxes().size(), 1);
    EXPECT_EQ(c().activePage(u"AdvOfficePager1"_s), u"PGLens"_s);
    EXPECT_EQ(count(), 1);
    Init::DptWarning = 0.75;

    // a stored order copied and saved with "OK && Weiter"
    openStored(StoredOrder(40), u"AUFTRAEGE"_s, 2);
    click(u"CopyOrder"_s);
    ASSERT_EQ(h.state().Modus, 3);
    c().setText(u"FRPD_R"_s, u"32"_s);
    c().setText(u"FRPD_L"_s, u"32"_s);
    click(u"OKWeiter"_s);
    EXPECT_EQ(boxes(), QStringList());
    EXPECT_EQ(count(u"KOMMTEXT = 'Huber'"_s), 3);
    EXPECT_EQ(h.state().Modus, 0);
    EXPECT_EQ(row(40).value(u"ISDELETED"_s), u"0"_s);
}

// The validation button refreshes the fields and opens the validation
// window, also for an order with errors; nothing is checked or saved.
TEST_P(OrderButtonsOnEngines, ValidationOpensTheWindowAndSavesNothing)
{
    typeNewOrder();
    c().setText(u"LSphaere"_s, u"-40.00"_s);
    click(u"BTOnlineVali"_s);
    EXPECT_TRUE(dialogs().asked().contains(u"OnlineVali"_s));
    EXPECT_TRUE(dialogs().lastValidationRequest.contains(u"Huber"_s)) << dialogs().lastValidationRequest.toStdString();
    EXPECT_EQ(boxes(), QStringList());
    EXPECT_EQ(count(), 0);
}

// Delete marks the row of the table the order was opened from.
TEST_P(OrderButtonsOnEngines, DeleteMarksTheRowOfItsTable)
{
    h.catalogue.addOrder(StoredOrder(60));
    openStored(StoredOrder(60), u"ARCHIV"_s);
    click(u"Loeschen"_s);
    EXPECT_EQ(row(60, u"ARCHIV"_s).value(u"ISDELETED"_s), u"1"_s);
    EXPECT_EQ(row(60).value(u"ISDELETED"_s), u"0"_s);
    EXPECT_EQ(h.closeRequests, 1);
    EXPECT_EQ(h.reCalcs, 1);

    openStored(StoredOrder(61), u"AUFTRAEGE"_s);
    click(u"Loeschen"_s);
    EXPECT_EQ(row(61).value(u"ISDELETED"_s), u"1"_s);
    EXPECT_EQ(h.closeRequests, 2);

    // gone meanwhile: the message, the form open
    openStored(StoredOrder(62), u"AUFTRAEGE"_s);
    orders().exec(u"DELETE FROM AUFTRAEGE WHERE AUFTNR = 62"_s);
    boxes();
    click(u"Loeschen"_s);
    const QStringList shown = boxes();
    ASSERT_EQ(shown.size(), 1);
    EXPECT_TRUE(shown[0].contains(h.tr(u"INPUT_GONE"_s).arg(62))) << shown[0].toStdString();
    EXPECT_EQ(h.closeRequests, 2);
}

// Archive: only a row that is not open, not in the archive view, never a
// number twice; the copy equal in every column, the original marked.
TEST_P(OrderButtonsOnEngines, ArchiveCopiesAndMarksInOneStep)
{
    openStored(StoredOrder(70, u"O"_s), u"AUFTRAEGE"_s, 1);
    click(u"Archivieren"_s);
    EXPECT_EQ(count(u"1 = 1"_s, u"ARCHIV"_s), 0);
    EXPECT_EQ(h.closeRequests, 0);

    openStored(StoredOrder(71), u"ARCHIV"_s);
    click(u"Archivieren"_s);
    EXPECT_EQ(count(u"1 = 1"_s, u"ARCHIV"_s), 1);
    EXPECT_EQ(h.closeRequests, 0);

    openStored(StoredOrder(72), u"AUFTRAEGE"_s);
    const QMap<QString, QString> before = row(72);
    click(u"Archivieren"_s);
    EXPECT_EQ(boxes(), QStringList());
    EXPECT_EQ(row(72, u"ARCHIV"_s), before);
    EXPECT_EQ(row(72).value(u"ISDELETED"_s), u"1"_s);
    EXPECT_EQ(h.closeRequests, 1);
    EXPECT_EQ(h.reCalcs, 1);

    // a number already in the archive: refused, nothing changes
    h.catalogue.addOrder(With(StoredOrder(73), {{u"KOMMTEXT"_s, u"alt"_s}}), u"ARCHIV"_s);
    openStored(StoredOrder(73), u"AUFTRAEGE"_s);
    h.archive = false;
    click(u"Archivieren"_s);
    const QStringList shown = boxes();
    ASSERT_EQ(shown.size(), 1);
    EXPECT_TRUE(shown[0].contains(h.tr(u"INPUT_ARCHIVED"_s).arg(73))) << shown[0].toStdString();
    EXPECT_EQ(row(73).value(u"ISDELETED"_s), u"0"_s);
    EXPECT_EQ(row(73, u"ARCHIV"_s).value(u"KOMMTEXT"_s), u"alt"_s);
    EXPECT_EQ(h.closeRequests, 1);
}

// Copy: the shape question only with a shape, the complete-spectacles
// dialog's three answers, and no shape switch carried from an earlier copy.
TEST_P(OrderButtonsOnEngines, CopyTurnsTheFormIntoANewOrder)
{
    openStored(StoredOrder(80), u"AUFTRAEGE"_s);
    h.state().CurrentShape128 = u"shape"_s;
    h.box.queueAnswer(MessageBox::Yes);
    click(u"CopyOrder"_s);
    EXPECT_EQ(boxes(), QStringList{h.tr(u"INPUT_MSG11"_s) + u" | "_s + h.tr(u"INPUT_MSG21"_s)});
    EXPECT_TRUE(h.state().ShapeCopy);
    EXPECT_EQ(h.state().Modus, 3);
    EXPECT_TRUE(c().visible(u"OK"_s));
    EXPECT_FALSE(c().visible(u"CopyOrder"_s));
    EXPECT_EQ(count(), 1);

    // an order without a shape: no question, and the switch is off
    openStored(StoredOrder(81), u"AUFTRAEGE"_s);
    h.state().CurrentShape128.clear();
    h.state().CurrentOmaRecord.clear();
    click(u"CopyOrder"_s);
    EXPECT_EQ(boxes(), QStringList());
    EXPECT_FALSE(h.state().ShapeCopy);
    EXPECT_EQ(h.state().Modus, 3);
    EXPECT_FALSE(c().text(u"Auftnr"_s).isEmpty());

    // complete spectacles: cancel changes nothing, lenses only leaves the frame
    openStored(With(StoredOrder(82), {{u"SF6ID"_s, u"CF1"_s}, {u"KBNUMMER"_s, u"KB-1"_s}}), u"AUFTRAEGE"_s);
    h.state().CurrentShape128 = u"shape"_s;
    h.state().IsKomplettbrille = true;
    h.state().CFSF6id = u"CF1"_s;
    h.state().queries = OrderEntryState::Catalogue::CompleteFrame;
    click(u"CopyOrder"_s);
    EXPECT_EQ(h.state().Modus, 2);
    EXPECT_TRUE(h.state().IsKomplettbrille);
    dialogs().queueCopyKBMB(CopyKBMBAnswer::LensesOnly);
    click(u"CopyOrder"_s);
    EXPECT_EQ(h.state().Modus, 3);
    EXPECT_FALSE(h.state().IsKomplettbrille);
    EXPECT_EQ(h.state().CFSF6id, QString());
    EXPECT_EQ(h.state().queries, OrderEntryState::Catalogue::Lens);
    EXPECT_TRUE(h.state().ShapeCopy);
    EXPECT_FALSE(h.state().KBtoLensCopy);
    EXPECT_EQ(dialogs().asked().count(u"CopyKBMB"_s), 2);
}

// In the archive view a copy becomes a new row of the order table, and an
// open order opened from the archive is written back into its archive row.
TEST_P(OrderButtonsOnEngines, SavesFromTheArchiveView)
{
    openStored(StoredOrder(90), u"ARCHIV"_s, 2);
    click(u"CopyOrder"_s);
    ASSERT_EQ(h.state().Modus, 3);
    for (const QString &name : {u"FRPD_R"_s, u"FRPD_L"_s})
        c().setText(name, u"32"_s);
    click(u"OK"_s);
    EXPECT_EQ(boxes(), QStringList());
    EXPECT_EQ(count(u"KOMMTEXT = 'Huber' AND ISDELETED = 0"_s), 1);
    EXPECT_EQ(count(u"1 = 1"_s, u"ARCHIV"_s), 1);
    EXPECT_EQ(h.closeRequests, 1);

    openStored(StoredOrder(191, u"O"_s), u"ARCHIV"_s, 1);
    for (const QString &name : {u"FRPD_R"_s, u"FRPD_L"_s})
        c().setText(name, u"32"_s);
    c().setText(u"kommtext"_s, u"Huber neu"_s);
    click(u"OK"_s);
    EXPECT_EQ(boxes(), QStringList());
    EXPECT_EQ(row(191, u"ARCHIV"_s).value(u"KOMMTEXT"_s), u"Huber neu"_s);
    EXPECT_EQ(count(u"AUFTNR = 191 OR KOMMTEXT = 'Huber neu'"_s), 0);
    EXPECT_EQ(h.closeRequests, 2);
}

// Another workstation holds the database while the order is deleted or
// archived (SQLite: its write transaction on the file; MariaDB: its lock on
// the order's row, the wait for it cut short): the error shown, the form
// open, nothing changed.
TEST_P(OrderButtonsOnEngines, DeleteAndArchiveOnALockedDatabaseChangeNothing)
{
    openStored(StoredOrder(95), u"AUFTRAEGE"_s);
    std::unique_ptr<DbConnection> other = h.catalogue.scratch.open(u"ZK4CONNECT"_s);
    if (GetParam() == DbEngine::MySQL)
        orders().exec(u"SET SESSION innodb_lock_wait_timeout = 1"_s);
    const QMap<QString, QString> before = row(95);
    ASSERT_FALSE(before.isEmpty());
    {
        DbTransaction pending(*other, DbConnection::Transaction::Write);
        if (GetParam() == DbEngine::SQLite)
            InsertOrderWithNextNumber(*other, {{u"LIEFERANT"_s, u"WS2"_s}});
        else
            other->exec(u"SELECT AUFTNR FROM AUFTRAEGE WHERE AUFTNR = 95 FOR UPDATE"_s);
        boxes();
        click(u"Loeschen"_s);
        click(u"Archivieren"_s);
        const QStringList shown = boxes();
        ASSERT_EQ(shown.size(), 2);
        EXPECT_TRUE(shown[0].contains(h.tr(u"INPUT_DELFAIL"_s))) << shown[0].toStdString();
        EXPECT_TRUE(shown[1].contains(h.tr(u"INPUT_ARCHFAIL"_s))) << shown[1].toStdString();
        EXPECT_EQ(row(95), before);
        EXPECT_EQ(count(u"1 = 1"_s, u"ARCHIV"_s), 0);
    }
    EXPECT_EQ(row(95), before);
    EXPECT_EQ(count(u"1 = 1"_s, u"ARCHIV"_s), 0);
    EXPECT_EQ(h.closeRequests, 0);
    EXPECT_EQ(h.reCalcs, 0);
    EXPECT_EQ(c().text(u"kommtext"_s), u"Huber"_s);
    EXPECT_EQ(c().text(u"Kommnr"_s), u"K-95"_s);
    click(u"Archivieren"_s);
    EXPECT_EQ(boxes(), QStringList());
    EXPECT_EQ(row(95, u"ARCHIV"_s), before);
    EXPECT_EQ(row(95).value(u"ISDELETED"_s), u"1"_s);
    EXPECT_EQ(h.closeRequests, 1);
}

// The database goes away between the checks and the write of a save
// (MariaDB: the session killed by the server; SQLite: its folder frozen, so
// no journal can be made): the error shown, the form open with every entry,
// no row.
TEST_P(OrderButtonsOnEngines, ADatabaseGoneInMidSaveKeepsTheFormAndStoresNothing)
{
    typeNewOrder();
    c().setText(u"Bemerkung"_s, u"Bitte eilig"_s);
    const QStringList kept = {u"kommtext"_s, u"EndKundenName"_s, u"RGlascode"_s, u"LGlascode"_s, u"RDurchm"_s,
                              u"RSphaere"_s, u"LSphaere"_s, u"FRPD_R"_s, u"FRH_L"_s, u"Bemerkung"_s};
    std::unique_ptr<DbConnection> other = h.catalogue.scratch.open(u"ZK4CONNECT"_s);
    ImmutableFolder folder(QFileInfo(orders().settings().fileName).absolutePath());
    QString session;
    if (GetParam() == DbEngine::MySQL)
        session = scalar(orders(), u"SELECT CONNECTION_ID()"_s).toString();
    bool gone = false;
    QMap<QString, QString> entries;
    {
        // the remark's warning comes after the checks and before the write
        BoxHook hook(u"DFÜ Rabatt"_s, [&] {
            if (GetParam() == DbEngine::MySQL) {
                other->exec(u"KILL "_s + session);
                gone = true;
            } else {
                gone = folder.set();
            }
            for (const QString &name : kept)
                entries.insert(name, c().text(name));
        });
        boxes();
        click(u"OK"_s);
        ASSERT_TRUE(hook.ran());
    }
    if (!gone)
        GTEST_SKIP() << "the file system of the test folder has no immutable flag";
    const QStringList shown = boxes();
    ASSERT_EQ(shown.size(), 2) << shown.join(u"\n"_s).toStdString();
    EXPECT_TRUE(shown[0].contains(u"DFÜ Rabatt"_s));
    EXPECT_TRUE(shown[1].contains(h.tr(u"SAVEORDER_MSG04"_s))) << shown[1].toStdString();
    EXPECT_EQ(count(), 0);
    EXPECT_EQ(h.closeRequests, 0);
    for (const QString &name : kept)
        EXPECT_EQ(c().text(name), entries.value(name)) << name.toStdString();
    EXPECT_EQ(h.state().Modus, 0);
}

// The database gone before delete and archive (MariaDB: the session
// killed; SQLite: the folder frozen): each refused with its message, the
// form open with the order, the stored rows as they were.
TEST_P(OrderButtonsOnEngines, DeleteAndArchiveOnADatabaseGoneChangeNothing)
{
    openStored(StoredOrder(96), u"AUFTRAEGE"_s);
    const QMap<QString, QString> before = row(96);
    ASSERT_FALSE(before.isEmpty());
    ImmutableFolder folder(QFileInfo(orders().settings().fileName).absolutePath());
    if (GetParam() == DbEngine::MySQL) {
        std::unique_ptr<DbConnection> other = h.catalogue.scratch.open(u"ZK4CONNECT"_s);
        other->exec(u"KILL "_s + scalar(orders(), u"SELECT CONNECTION_ID()"_s).toString());
    } else if (!folder.set()) {
        GTEST_SKIP() << "the file system of the test folder has no immutable flag";
    }
    boxes();
    click(u"Loeschen"_s);
    click(u"Archivieren"_s);
    const QStringList shown = boxes();
    ASSERT_EQ(shown.size(), 2) << shown.join(u"\n"_s).toStdString();
    EXPECT_TRUE(shown[0].contains(h.tr(u"INPUT_DELFAIL"_s))) << shown[0].toStdString();
    EXPECT_TRUE(shown[1].contains(h.tr(u"INPUT_ARCHFAIL"_s))) << shown[1].toStdString();
    EXPECT_EQ(row(96), before);
    EXPECT_EQ(count(u"1 = 1"_s, u"ARCHIV"_s), 0);
    EXPECT_EQ(h.closeRequests, 0);
    EXPECT_EQ(h.reCalcs, 0);
    EXPECT_EQ(c().text(u"Kommnr"_s), u"K-96"_s);
}

// "OK && Weiter" on complete spectacles: saved with its data set, then the
// frame page again with no frame chosen, the frame list reloaded, the other
// pages locked and the lens look-ups still on the complete-frame catalogue.
TEST_P(OrderButtonsOnEngines, OkWeiterAfterCompleteSpectaclesWaitsForTheNextFrame)
{
    using namespace FormInventory;
    // a frame list of the day before in the cache: loaded without asking or fetching
    QDir().mkpath(h.dir.filePath(u"CFCache"_s));
    writeFileBytes(h.dir.filePath(u"CFCache/CFStructure.XML"_s),
                   R"(<?xml version="1.0"?><GetCFStructure TimeStamp="20261217120000"><brand name="Alpha">)"
                   R"(<line name="Classic"><frame><framecode>A1</framecode><framename>Anna</framename>)"
                   R"(<color>blau</color></frame></line></brand></GetCFStructure>)");
    h.openNew(true);
    ASSERT_TRUE(h.state().IsKomplettbrille);
    QDomDocument offer;
    offer.setContent(u"<glasing><id>G7</id><frameid>A1</frameid><SF6id>CF1</SF6id></glasing>"_s);
    h.state().CFGlasingNode = offer.documentElement();
    h.entry->frameChoice().BTContinueCFClick();
    ASSERT_EQ(h.state().CFSF6id, u"CF1"_s);
    ASSERT_TRUE(c().enabled(PGLens));
    typeLenses();
    h.frame().clearCalls();
    boxes();
    click(u"OKWeiter"_s);
    EXPECT_EQ(boxes(), QStringList());
    EXPECT_EQ(count(u"SF6ID = 'CF1' AND KOMMTEXT = 'Huber'"_s), 1);
    EXPECT_EQ(h.closeRequests, 0);
    EXPECT_EQ(h.state().Modus, 0);
    EXPECT_EQ(c().text(u"kommtext"_s), QString());
    // still complete spectacles, waiting for the next frame
    EXPECT_TRUE(h.state().IsKomplettbrille);
    EXPECT_EQ(h.state().CFSF6id, QString());
    EXPECT_EQ(h.state().CFFrameCode, QString());
    EXPECT_EQ(h.state().CFGlasingCode, QString());
    EXPECT_TRUE(h.state().CFGlasingNode.isNull());
    EXPECT_TRUE(h.state().CFFrameNode.isNull());
    EXPECT_TRUE(c().visible(PGKBFrame));
    EXPECT_EQ(c().activePage(Pager), PGKBFrame);
    for (const QString &page : {PGLens, PGCalculation, PGTracing})
        EXPECT_FALSE(c().enabled(page)) << page.toStdString();
    EXPECT_TRUE(h.frame().calls().contains(u"LoadCFList"_s)) << h.frame().calls().join(u", "_s).toStdString();
    EXPECT_TRUE(c().items(u"TreeView1"_s).join(u"|"_s).contains(u"Anna"_s))
        << c().items(u"TreeView1"_s).join(u"|"_s).toStdString();
    EXPECT_EQ(c().items(u"TreeView2"_s), QStringList());
    EXPECT_EQ(h.state().queries, OrderEntryState::Catalogue::CompleteFrame);
    EXPECT_EQ(c().focusRequest(), u"TreeView2"_s);
}

ZK_ON_BOTH_ENGINES(OrderButtonsOnEngines);

} // namespace
