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
#include "SqliteFill.h"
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

constexpr int kLenses = 2000;
constexpr int kRangesPerLens = 100;
constexpr int kLines = 1000;

const char *const kOptions[] = { "HC0001", "AR0001", "AR0002", "CL0001", "UV0001", "TI0001", "ED0001", "SP0001" };

QString lensCode(int lens)
{
    return QString::number(100000 + lens);
}

// The catalogue, written straight into the file.
void fillCatalogue(sqlite3 *db)
{
    exec(db, "BEGIN");
    exec(db, "INSERT INTO HEAD (FELDNAME, FELDWERT) VALUES ('Software-id', 'ZK4-STD')");
    Insert type(db, "INSERT INTO LENSTYPE (CODEGRUNDGLAS, BEZEICHNUNG, MATERIAL) VALUES (?, ?, 2)");
    Insert range(db,
        "INSERT INTO LENSRANGE (CODEGRUNDGLAS, DURCHMESSER, STHS_VON, STHS_BIS, ZYLWIRK_VON, "
        "ZYLWIRK_BIS, ZYL_VON, ZYL_BIS, ADD_VON, ADD_BIS, SPH_STUFE, ZYL_STUFE, LAGERGLAS) "
        "VALUES (?, ?, ?, ?, 0, 50, 0, ?, 0, 0, 4, 4, 0)");
    Insert combination(db,
        "INSERT INTO COMBINATION (CODEGRUNDGLAS, LIEFERBARKEIT, CODESCH1, CODESCH2, CODESCH3, "
        "CODEFARBE) VALUES (?, ?, ?, ?, '******', '***')");
    Insert information(db,
        "INSERT INTO INFORMATION (PRODUKTTYP, CODEGRUNDGLAS, INFOTYP, ZEILENNUMMER, INFORMATION) "
        "VALUES (0, ?, 81, 1, 'O')");
    for (int lens = 0; lens < kLenses; ++lens) {
        const QByteArray code = lensCode(lens).toLatin1();
        type.text(1, code).text(2, "Einstaerken " + code).run();
        information.text(1, code).run();
        for (int i = 0; i < kRangesPerLens; ++i) {
            // ten diameters, each with ten sphere windows
            const int window = i % 10;
            range.text(1, code)
                .text(2, QByteArray::number(50 + 5 * (i / 10)))
                .number(3, -1200 + 200 * window)
                .number(4, -800 + 200 * window)
                .number(5, 200 + 50 * window)
                .run();
        }
        for (int o = 0; o < 8; ++o)
            combination.text(1, code).number(2, 1).text(3, kOptions[o]).text(4, "******").run();
        combination.text(1, code).number(2, 0).text(3, "AR0002").text(4, "HC0001").run();
        combination.text(1, code).number(2, 0).text(3, "UV0001").text(4, "TI0001").run();
    }
    Insert option(db,
        "INSERT INTO OPTIONS (CODESCHICHT, BEZEICHNUNG, SILIKAT, KUNSTSTOFF, POLYCARBONAT, TRIVEX, "
        "ET, FARBE, HARTSCHICHT, CLEANSCHICHT, UVSCHICHT, VERSPIEGELUNG, ENDRANDUNG, BASENAENDERUNG, "
        "GRUPPENNAME) VALUES (?, ?, 1, 1, 1, 1, 0, 0, ?, 0, 0, 0, 0, 0, '')");
    for (int o = 0; o < 8; ++o)
        option.text(1, kOptions[o]).text(2, QByteArray("Zusatz ") + kOptions[o]).number(3, o == 0).run();
    for (int o = 0; o < 40; ++o)
        option.text(1, "X" + QByteArray::number(10000 + o)).text(2, "Weitere").number(3, 0).run();
    exec(db, "COMMIT");
}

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
    sqlite3 *db = handleOf(f.lens);
    const char *const sql[] = {
        "SELECT FELDWERT FROM HEAD WHERE FELDNAME = 'Software-id'",
        "SELECT DURCHMESSER, STHS_VON, STHS_BIS, ZYLWIRK_VON, ZYLWIRK_BIS, ZYL_VON, ZYL_BIS, ADD_VON, ADD_BIS, "
        "SPH_STUFE, ZYL_STUFE FROM LENSRANGE WHERE CODEGRUNDGLAS = ?1 ORDER BY rowid",
        "SELECT BEZEICHNUNG FROM LENSTYPE WHERE CODEGRUNDGLAS = ?1",
        "SELECT INFOTYP FROM INFORMATION WHERE INFOTYP = 82 AND PRODUKTTYP = 0 AND CODEGRUNDGLAS = ?1",
        "SELECT MATERIAL FROM LENSTYPE WHERE CODEGRUNDGLAS = ?1 ORDER BY rowid",
        "SELECT LIEFERBARKEIT, CODESCH1, CODESCH2, CODESCH3, CODEFARBE FROM COMBINATION WHERE CODEGRUNDGLAS = ?1 "
        "ORDER BY rowid",
        "SELECT FELDTYP FROM ORDEROPTIONS WHERE PRODUKTTYP = 0 AND CODEGRUNDGLAS = ?1",
    };
    const char *optionSql = "SELECT BEZEICHNUNG, GRUPPENNAME, FARBE, CLEANSCHICHT, UVSCHICHT, VERSPIEGELUNG, "
                            "ENDRANDUNG, ET, HARTSCHICHT FROM OPTIONS WHERE CODESCHICHT = ?1 ORDER BY rowid";
    std::vector<sqlite3_stmt *> statements;
    for (const char *text : sql) {
        sqlite3_stmt *statement = nullptr;
        sqlite3_prepare_v3(db, text, -1, SQLITE_PREPARE_PERSISTENT, &statement, nullptr);
        statements.push_back(statement);
    }
    sqlite3_stmt *option = nullptr;
    sqlite3_prepare_v3(db, optionSql, -1, SQLITE_PREPARE_PERSISTENT, &option, nullptr);
    const auto drain = [](sqlite3_stmt *statement) {
        long long sum = 0;
        while (sqlite3_step(statement) == SQLITE_ROW) {
            for (int c = 0; c < sqlite3_column_count(statement); ++c)
                sum += sqlite3_column_bytes(statement, c) + sqlite3_column_int(statement, c);
        }
        sqlite3_reset(statement);
        return sum;
    };
    long long sum = 0;
    for (auto _ : state) {
        for (const OrderLineInput &line : f.lines) {
            const QByteArray code = line.lensCode.left(6).toUtf8();
            for (sqlite3_stmt *statement : statements) {
                sqlite3_bind_text(statement, 1, code.constData(), int(code.size()), SQLITE_STATIC);
                sum += drain(statement);
            }
            for (const QString &entry : { line.options[0], line.options[1] }) {
                const QByteArray bytes = entry.toUtf8();
                sqlite3_bind_text(option, 1, bytes.constData(), int(bytes.size()), SQLITE_STATIC);
                sum += drain(option);
            }
        }
    }
    benchmark::DoNotOptimize(sum);
    for (sqlite3_stmt *statement : statements)
        sqlite3_finalize(statement);
    sqlite3_finalize(option);
    const double checks = double(f.lines.size()) * double(state.iterations());
    state.counters["checks"] = double(f.lines.size());
    state.counters["statements_per_check"] = double(std::size(sql) + 2);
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
