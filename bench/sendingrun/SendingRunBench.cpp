// The sending run over 2,000 open lens orders with the pair check on,
// against the supplier stand-in on loopback: the whole run (check pass,
// document, transfer, marks) and, beside it, the reference look-ups of the
// order-check benchmark for the same 4,000 lens lines on the same indexed
// catalogue (sqlite3 C API, prepared once).
//
//   build/release/bench/sendingrun/sending_run_bench
//
// The check pass is timed inside the run, from the order bar's start to
// the first step of the document after it; it reads each row fresh by its
// number, checks both lenses and the pair and writes the row's item.

#include "CheckCatalogue.h"
#include "DbConnection.h"
#include "Init.h"
#include "MessageBox.h"
#include "Schema.h"
#include "SchemaStatements.h"
#include "SendingRun.h"
#include "ServiceAccess.h"
#include "SupplierSim.h"
#include "TIniFile.h"
#include "TestSupport.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <memory>

using namespace Qt::StringLiterals;
using namespace checkbench;

namespace {

constexpr int kOrders = 2000;

// Every question answered Yes: the run goes out despite findings.
class AnswerYes final : public MessageBox
{
public:
    int ask(Icon, const QString &, const QString &, int buttons, int) override
    {
        return buttons & Yes ? Yes : Ok;
    }
};

// Times the check pass: from the order bar's start to the next step.
struct TimingView final : SendingRunView
{
    QElapsedTimer clock;
    qint64 checkStart = -1;
    qint64 checkNanoseconds = 0;

    void setProgress(int) override
    {
        if (checkStart >= 0 && checkNanoseconds == 0)
            checkNanoseconds = clock.nsecsElapsed() - checkStart;
    }
    void setOrderProgress(int, int) override
    {
        if (checkStart < 0)
            checkStart = clock.nsecsElapsed();
    }
    void stepOrderProgress() override { }
    void addMemoLine(const QString &) override { }
    void addMemoText(const QString &) override { }
    void clearMemo() override { }
    void refreshOrderList() override { }
};

struct Host final : SendingRunHost
{
    QList<qint64> sequence;
    QList<qint64> orderSequence() const override { return sequence; }
};

struct Fixture
{
    SupplierSim sim;
    QTemporaryDir dir;
    std::unique_ptr<DbConnection> orders;
    std::unique_ptr<DbConnection> lens;
    std::unique_ptr<DbConnection> frame;
    Host host;

    DbSettings settings(const QString &name) const
    {
        DbSettings s;
        s.fileName = dir.filePath(name);
        return s;
    }

    Fixture()
    {
        Init::ProgramDir = dir.path();
        writeFileBytes(dir.filePath(u"install.ini"_s), "[Install]\r\n" + sim.installIniEntries());
        Init::IniFile = std::make_unique<TIniFile>(dir.filePath(u"ZK4.INI"_s));
        Init::ConfigName = Init::ActiveSupplier = u"NORVA"_s;
        Init::UseOrderOptionsTable = true;
        for (const auto &[section, key, value] :
            {std::tuple {u"NORVA"_s, u"Kundennr"_s, u"1234567"_s}, {u"NORVA"_s, u"KundenID"_s, u"geheim"_s},
                {u"NORVA"_s, u"TransferMode"_s, u"SOAP"_s}, {u"MAIN"_s, u"EXPORTPAIRCHECK"_s, u"JA"_s},
                {u"MAIN"_s, u"ALLOWDIRTYSENDING"_s, u"JA"_s}, {u"MAIN"_s, u"NOSTATIMP"_s, u"1"_s}})
            Init::IniFile->WriteString(section, key, value);
        FillCalcServiceUrls();
        QDir(dir.path()).mkpath(u"NORVA"_s);

        lens = std::make_unique<DbConnection>(settings(u"LENSDATA6.SQB"_s));
        frame = std::make_unique<DbConnection>(settings(u"LENSDATAKB6.SQB"_s));
        orders = std::make_unique<DbConnection>(settings(u"ZK4CONNECT.SQB"_s));
        lens->open();
        frame->open();
        orders->open();
        for (const QString &table : Schema::Tables(SchemaDatabase::LensCatalogue)) {
            lens->exec(
                CreateTableStatement(DbEngine::SQLite, table, Schema::Columns(SchemaDatabase::LensCatalogue, table)));
            frame->exec(
                CreateTableStatement(DbEngine::SQLite, table, Schema::Columns(SchemaDatabase::CompleteFrame, table)));
        }
        fillCatalogue(handleOf(*lens));
        for (const TIndexDBRecord &index : Schema::CatalogueIndexes(SchemaDatabase::LensCatalogue))
            lens->exec(CreateIndexStatement(DbEngine::SQLite, index));
        for (const TIndexDBRecord &index : Schema::CatalogueIndexes(SchemaDatabase::CompleteFrame))
            frame->exec(CreateIndexStatement(DbEngine::SQLite, index));
        orders->exec(CreateTableStatement(DbEngine::SQLite, Schema::OrdersTable, Schema::OrderColumns()));
        // the indexes the structure check gives the order table
        for (const TIndexDBRecord &index : Schema::OrderIndexes())
            if (index.Tablename == Schema::OrdersTable)
                orders->exec(CreateIndexStatement(DbEngine::SQLite, index));
        fillOrders();
    }

    // The order lines of the order-check benchmark, two to an order; every
    // tenth line outside its diameter's ranges.
    void fillOrders()
    {
        sqlite3 *db = handleOf(*orders);
        exec(db, "BEGIN");
        Insert order(db,
            "INSERT INTO AUFTRAEGE (AUFTNR, LIEFERANT, STATUS, ISDELETED, KOMMNR, RGLASCODE, RDURCHM, RSPHAERE, "
            "RZYLINDER, RADDITION, RZU1, RZU2, PD_R, H_R, LGLASCODE, LDURCHM, LSPHAERE, LZYLINDER, LADDITION, LZU1, "
            "LZU2, PD_L, H_L) VALUES (?, 'NORVA', 'O', 0, ?, ?, ?, ?, ?, 0, ?, ?, 32, 20, ?, ?, ?, ?, 0, ?, ?, 32, 20)");
        for (int n = 1; n <= kOrders; ++n) {
            order.number(1, n).text(2, "K-" + QByteArray::number(n));
            for (int side = 0; side < 2; ++side) {
                const int k = 2 * (n - 1) + side;
                const int at = 3 + side * 7;
                order.text(at, lensCode((k * 7919) % kLenses).toLatin1())
                    .text(at + 1, QByteArray::number(50 + 5 * (k % 10)))
                    .text(at + 2, k % 10 == 9 ? "12" : QByteArray::number(-4.0 + 0.25 * (k % 33), 'f', 2))
                    .text(at + 3, QByteArray::number(-0.25 * (k % 7), 'f', 2))
                    .text(at + 4, kOptions[k % 8])
                    .text(at + 5, kOptions[(k + 3) % 8]);
            }
            order.run();
            host.sequence.append(n);
        }
        exec(db, "COMMIT");
    }
    void reopen() { orders->exec(u"UPDATE AUFTRAEGE SET STATUS = 'O', SENDEDATEI = NULL"_s); }

    // The lens lines as the orders hold them.
    QList<std::array<QString, 3>> lines()
    {
        QList<std::array<QString, 3>> list;
        QSqlQuery q = orders->exec(
            u"SELECT RGLASCODE, RZU1, RZU2, LGLASCODE, LZU1, LZU2 FROM AUFTRAEGE ORDER BY AUFTNR"_s);
        while (q.next()) {
            list.append({q.value(0).toString(), q.value(1).toString(), q.value(2).toString()});
            list.append({q.value(3).toString(), q.value(4).toString(), q.value(5).toString()});
        }
        return list;
    }
};

Fixture &fixture()
{
    static Fixture f;
    return f;
}

void BM_SendingRun(benchmark::State &state)
{
    Fixture &f = fixture();
    AnswerYes yes;
    MessageBox::install(&yes);
    double checkSeconds = 0;
    int items = 0;
    bool accepted = true;
    for (auto _ : state) {
        state.PauseTiming();
        f.reopen();
        TimingView view;
        view.clock.start();
        SendingRun run({*f.orders, *f.lens, *f.frame}, view, f.host);
        state.ResumeTiming();
        const SendingRun::Result result = run.Run();
        checkSeconds += double(view.checkNanoseconds) / 1e9;
        items = result.items;
        accepted = accepted && result.transfer.accepted();
    }
    MessageBox::install(nullptr);
    if (!accepted)
        state.SkipWithError("the stand-in did not accept the document");
    state.counters["orders"] = kOrders;
    state.counters["items"] = items;
    state.counters["check_pass_ms"] = checkSeconds * 1000 / double(state.iterations());
    state.counters["check_per_order_us"] = checkSeconds * 1e6 / double(state.iterations()) / kOrders;
}

// The reference: the look-ups of both lenses of every order, prepared once.
void BM_ReferenceLookups(benchmark::State &state)
{
    Fixture &f = fixture();
    const QList<std::array<QString, 3>> lines = f.lines();
    ReferenceLookups reference(handleOf(*f.lens));
    long long sum = 0;
    for (auto _ : state) {
        for (const auto &line : lines)
            sum += reference.run(line[0], line[1], line[2]);
    }
    benchmark::DoNotOptimize(sum);
    state.counters["orders"] = kOrders;
    state.counters["per_order_us"] = benchmark::Counter(
        double(kOrders) * double(state.iterations()), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

} // namespace

BENCHMARK(BM_SendingRun)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_ReferenceLookups)->Unit(benchmark::kMillisecond)->Iterations(2);

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // the stand-in's script in the source tree
    if (qEnvironmentVariableIsEmpty("ZK_TEST_SOURCE_DIR"))
        qputenv("ZK_TEST_SOURCE_DIR", ZK_SOURCE_DIR);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
