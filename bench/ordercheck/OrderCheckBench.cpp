// The catalogue check of the sending run: both lenses of 1,000 stored
// order lines checked quietly against an SQLite lens catalogue of 200,000
// delivery ranges (2,000 lenses of 100 ranges), beside a reference that
// runs the same look-ups as plain prepared statements through the sqlite3
// C API, without any program logic.
//
//   build/release/bench/ordercheck/order_check_bench
//
// Statements per check are counted on the connection's own handle. The
// catalogue carries the look-up indexes the structure check makes; the
// reference runs on the same indexed tables.

#include "CheckOrder.h"
#include "DbConnection.h"
#include "CheckCatalogue.h"
#include "Init.h"
#include "Schema.h"
#include "SchemaStatements.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QSqlDriver>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <stdexcept>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

using namespace checkbench;

constexpr int kLines = 1000;

// The stored lines: a lens, a diameter of it, a prescription on the grid
// and two options; every tenth line is outside its diameter's ranges.
std::vector<OrderLineInput> orderLines()
{
    std::vector<OrderLineInput> lines;
    for (int k = 0; k < kLines * 2; ++k) {
        OrderLineInput line;
        line.lensCode = lensCode((k * 7919) % kLenses);
        line.diameter = QString::number(50 + 5 * (k % 10));
        line.sphere = k % 10 == 9 ? u"+12.00"_s : QString::number(-4.0 + 0.25 * (k % 33), 'f', 2);
        line.cylinder = QString::number(-0.25 * (k % 7), 'f', 2);
        line.addition = u"0"_s;
        line.options = { QString::fromLatin1(kOptions[k % 8]), QString::fromLatin1(kOptions[(k + 3) % 8]) };
        line.honourSupplierSwitch = false;
        line.checkIndividualValues = true;
        line.inset = line.objectDistance = -1;
        line.framePupilDistance = 32;
        line.fittingHeight = 20;
        line.quiet = true;
        lines.push_back(line);
    }
    return lines;
}

struct Fixture
{
    QTemporaryDir dir;
    DbConnection lens { settings(u"LENSDATA6.SQB"_s) };
    DbConnection frame { settings(u"LENSDATAKB6.SQB"_s) };
    std::vector<OrderLineInput> lines = orderLines();

    DbSettings settings(const QString &name) const
    {
        DbSettings s;
        s.fileName = dir.filePath(name);
        return s;
    }

    Fixture()
    {
        lens.open();
        frame.open();
        for (const QString &table : Schema::Tables(SchemaDatabase::LensCatalogue)) {
            lens.exec(
                CreateTableStatement(DbEngine::SQLite, table, Schema::Columns(SchemaDatabase::LensCatalogue, table)));
            frame.exec(
                CreateTableStatement(DbEngine::SQLite, table, Schema::Columns(SchemaDatabase::CompleteFrame, table)));
        }
        fillCatalogue(handleOf(lens));
        for (const TIndexDBRecord &index : Schema::CatalogueIndexes(SchemaDatabase::LensCatalogue))
            lens.exec(CreateIndexStatement(DbEngine::SQLite, index));
        for (const TIndexDBRecord &index : Schema::CatalogueIndexes(SchemaDatabase::CompleteFrame))
            frame.exec(CreateIndexStatement(DbEngine::SQLite, index));
    }
};

Fixture &fixture()
{
    static Fixture f;
    return f;
}

int traced = 0;

int countStatement(unsigned, void *, void *, void *)
{
    ++traced;
    return 0;
}

void BM_CheckOrderBothLenses(benchmark::State &state)
{
    Fixture &f = fixture();
    sqlite3 *db = handleOf(f.lens);
    int findings = 0;
    traced = 0;
    sqlite3_trace_v2(db, SQLITE_TRACE_STMT, countStatement, nullptr);
    for (auto _ : state) {
        for (const OrderLineInput &line : f.lines) {
            const OrderCheckResult result = CheckOrder(line, { f.lens, f.frame });
            findings += result.messages.isEmpty() ? 0 : 1;
        }
    }
    sqlite3_trace_v2(db, 0, nullptr, nullptr);
    const double checks = double(f.lines.size()) * double(state.iterations());
    state.counters["checks"] = double(f.lines.size());
    state.counters["with_findings"] = findings / double(state.iterations());
    state.counters["statements_per_check"] = traced / checks;
    state.counters["per_check_us"]
        = benchmark::Counter(checks, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// The same look-ups as the check makes for these lines, prepared once.
void BM_ReferenceLookups(benchmark::State &state)
{
    Fixture &f = fixture();
    ReferenceLookups reference(handleOf(f.lens));
    long long sum = 0;
    for (auto _ : state) {
        for (const OrderLineInput &line : f.lines)
            sum += reference.run(line.lensCode, line.options[0], line.options[1]);
    }
    benchmark::DoNotOptimize(sum);
    const double checks = double(f.lines.size()) * double(state.iterations());
    state.counters["checks"] = double(f.lines.size());
    state.counters["statements_per_check"] = double(ReferenceLookups::statementsPerLine());
    state.counters["per_check_us"]
        = benchmark::Counter(checks, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

} // namespace

BENCHMARK(BM_CheckOrderBothLenses)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_ReferenceLookups)->Unit(benchmark::kMillisecond)->Iterations(2);

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    Init::UseOrderOptionsTable = true;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
