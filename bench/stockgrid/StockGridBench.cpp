// The stock grid of a lens with 100 delivery ranges drawn by the order
// entry (the ranges read, every data cell tested and written into the
// form's state), beside a reference that reads the same rows through the
// sqlite3 C API and tests the data cells in a plain loop; and the binder's
// update of an offscreen grid with every drawing, as it runs on each key
// typed into the code field.
//
//   build/ci/bin/stock_grid_bench

#include "ControlBinder.h"
#include "DbConnection.h"
#include "OrderEntry.h"
#include "Schema.h"
#include "SchemaStatements.h"
#include "SqliteFill.h"
#include "StartupLists.h"
#include "StockGrid.h"
#include "TIniFile.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTableWidget>
#include <QTemporaryDir>

#include <array>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Both the number of rows written for each diameter and the capacity of the reference's range
// array, so a change here keeps the two in step.
constexpr int kRanges = 100;

void fillCatalogue(sqlite3 *db)
{
    // One transaction around all the inserts; without it SQLite would commit each of the 301 rows
    // on its own.
    exec(db, "BEGIN");
    exec(db, "INSERT INTO LENSTYPE (CODEGRUNDGLAS, BEZEICHNUNG, MATERIAL) VALUES ('100001', 'Lager 1.5', 2)");
    Insert range(db, "INSERT INTO LENSRANGE (CODEGRUNDGLAS, DURCHMESSER, STHS_VON, STHS_BIS, ZYLWIRK_VON, "
                     "ZYLWIRK_BIS, ZYL_VON, ZYL_BIS, LAGERGLAS) VALUES ('100001', ?, ?, ?, ?, ?, ?, ?, 1)");
    // 100 ranges of 65 mm, the other diameters so that the look-up must choose
    for (const char *diameter : {"60", "65", "70"}) {
        for (int i = 0; i < kRanges; ++i) {
            // Twenty sphere windows, each used by five rows that differ in their factors or
            // cylinder limits. For i = 27 the window is 7, which gives spheres -700 to -160,
            // factors 9 and 51, and cylinders 75 to 275. The lower sphere is below the upper one
            // for every window, from -1400/-1000 up to 500/1280.
            const int window = i % 20;
            range.text(1, diameter)
                .number(2, -1400 + 100 * window)
                .number(3, -1000 + 120 * window)
                .number(4, (i * 7) % 60)
                .number(5, (i * 13) % 100)
                .number(6, 25 * (i % 4))
                .number(7, 200 + 25 * (i % 8))
                .run();
        }
    }
    exec(db, "COMMIT");
}

// The member order matters: the connections and the ini file take their paths from dir, so dir
// must be constructed first. The entry comes last and is therefore destroyed first, while the
// databases and the ini file it was given pointers to still exist.
struct Fixture
{
    QTemporaryDir dir;
    DbConnection lens {settings(u"LENSDATA6.SQB"_s)};
    DbConnection frame {settings(u"LENSDATAKB6.SQB"_s)};
    DbConnection orders {settings(u"ZK4.SQB"_s)};
    TIniFile ini {dir.filePath(u"ZK4.INI"_s)};
    std::unique_ptr<OrderEntry> entry;

    DbSettings settings(const QString &name) const
    {
        DbSettings s;
        s.fileName = dir.filePath(name);
        return s;
    }

    Fixture()
    {
        for (DbConnection *db : {&lens, &frame, &orders})
            db->open();
        for (const QString &table : Schema::Tables(SchemaDatabase::LensCatalogue))
            lens.exec(CreateTableStatement(DbEngine::SQLite, table, Schema::Columns(SchemaDatabase::LensCatalogue, table)));
        for (const QString &table : Schema::Tables(SchemaDatabase::CompleteFrame))
            frame.exec(CreateTableStatement(DbEngine::SQLite, table, Schema::Columns(SchemaDatabase::CompleteFrame, table)));
        for (const QString &table : Schema::Tables(SchemaDatabase::Orders))
            orders.exec(CreateTableStatement(DbEngine::SQLite, table, Schema::Columns(SchemaDatabase::Orders, table)));
        // The rows go in before the indexes are created, so the inserts have no index to maintain.
        fillCatalogue(handleOf(lens));
        for (const TIndexDBRecord &index : Schema::CatalogueIndexes(SchemaDatabase::LensCatalogue))
            lens.exec(CreateIndexStatement(DbEngine::SQLite, index));
        OrderEntryContext context;
        context.orders = &orders;
        context.lensCatalogue = &lens;
        context.completeFrame = &frame;
        context.ini = &ini;
        // Both look-ups hand the key straight back, so no translation table is needed.
        context.translate = [](const QString &key) { return key; };
        context.translationsOfKey = [](const QString &key) { return QStringList {key}; };
        entry = std::make_unique<OrderEntry>(std::move(context));
        ControlStore &c = entry->controls();
        // Code and diameter must match rows of fillCatalogue and the values bound in the
        // reference, otherwise the two benchmarks would work on different ranges.
        c.setText(u"SGlasC"_s, u"100001"_s);
        c.setText(u"SDurchm"_s, u"65"_s);
    }
};

// Built on the first call and shared by the benchmarks. They call it ahead of their timed loops,
// so filling the databases is not measured.
Fixture &fixture()
{
    static Fixture f;
    return f;
}

// Counts the editable cells of the grid's state, for comparison with the counter of the same name
// in the reference.
int limeCells(const ControlStore &c)
{
    int lime = 0;
    for (const GridCell &cell : c.entry(u"AdvStringGrid1"_s).cells)
        lime += cell.editable ? 1 : 0;
    return lime;
}

void BM_DrawStockGrid(benchmark::State &state)
{
    Fixture &f = fixture();
    for (auto _ : state)
        f.entry->stockGrid().DrawStockGrid();
    state.counters["lime_cells"] = limeCells(f.entry->controls());
}

// The same rows through a prepared statement and the same test of every
// data cell, into a plain array.
void BM_ReferenceRangesAndCells(benchmark::State &state)
{
    Fixture &f = fixture();
    sqlite3 *db = handleOf(f.lens);
    sqlite3_stmt *statement = nullptr;
    // Prepared once outside the loop, so the timing covers binding, stepping and reading but not
    // parsing the SQL.
    sqlite3_prepare_v2(db,
                       "SELECT STHS_VON, STHS_BIS, ZYL_VON, ZYL_BIS, ZYLWIRK_VON, ZYLWIRK_BIS FROM LENSRANGE "
                       "WHERE CODEGRUNDGLAS = ?1 AND DURCHMESSER = ?2 ORDER BY rowid",
                       -1, &statement, nullptr);
    struct Range
    {
        int upper, upperFactor, lower, lowerFactor, from, to;
    };
    std::array<bool, 113 * 17> inRange {};
    int lime = 0;
    for (auto _ : state) {
        std::array<Range, kRanges> ranges;
        int count = 0;
        sqlite3_bind_text(statement, 1, "100001", -1, SQLITE_STATIC);
        sqlite3_bind_text(statement, 2, "65", -1, SQLITE_STATIC);
        // The count is tested first, so with 100 matching rows the loop ends without stepping to
        // the end of the result. The reset below is then what allows the next iteration to bind
        // again.
        while (count < kRanges && sqlite3_step(statement) == SQLITE_ROW) {
            const int von = sqlite3_column_int(statement, 0), bis = sqlite3_column_int(statement, 1);
            const int fv = sqlite3_column_int(statement, 4), fb = sqlite3_column_int(statement, 5);
            // Orders the two sphere limits by size and keeps each factor with its own limit: -1400
            // and -1000 become lower -1400 and upper -1000.
            ranges[size_t(count++)] = bis < von ? Range {von, fv, bis, fb, sqlite3_column_int(statement, 2),
                                                         sqlite3_column_int(statement, 3)}
                                                : Range {bis, fb, von, fv, sqlite3_column_int(statement, 2),
                                                         sqlite3_column_int(statement, 3)};
        }
        sqlite3_reset(statement);
        lime = 0;
        for (int row = 0; row < 113; ++row) {
            for (int column = 0; column < 17; ++column) {
                // Values are in hundredths: rows run from sphere 1400 down to -1400 and columns
                // from cylinder 0 to 400, in steps of 25.
                const int sphere = 1400 - row * 25, cylinder = column * 25;
                bool in = false;
                // Stops at the first range that holds the cell, so a cell covered by several
                // ranges counts once.
                for (int k = 0; k < count && !in; ++k) {
                    const Range &r = ranges[size_t(k)];
                    // Both sphere limits move down by their factor in percent of the cylinder
                    // above the range's start. With limits -1300 and -880, factors 7 and 13 and a
                    // start of 25, cylinder 125 is 100 above and the limits become -1307 and -893.
                    // The double keeps fractions that integer division would drop.
                    const double above = cylinder - r.from;
                    in = cylinder >= r.from && cylinder <= r.to && r.lower - above * r.lowerFactor / 100 <= sphere
                         && sphere <= r.upper - above * r.upperFactor / 100;
                }
                inRange[size_t(row * 17 + column)] = in;
                lime += in ? 1 : 0;
            }
        }
        // Makes the compiler keep the cell results, which nothing else reads.
        benchmark::DoNotOptimize(inRange);
    }
    sqlite3_finalize(statement);
    state.counters["lime_cells"] = lime;
}

// Every drawing mirrored into an offscreen table by the binder; the
// notation switches each time, so that headers and cells change.
void BM_DrawStockGridWithTheBinder(benchmark::State &state)
{
    Fixture &f = fixture();
    ControlStore &c = f.entry->controls();
    QTableWidget table;
    ControlBinder binder(c);
    binder.bind(u"AdvStringGrid1"_s, &table);
    // Fills the table once before the timing, so the loop measures updates of an existing grid.
    binder.applyAll();
    int notation = 0;
    for (auto _ : state) {
        notation = 1 - notation;
        c.setIndex(u"RadioGroup1"_s, notation); // runs the drawing
    }
    // Puts the shared fixture back to notation 0, so that the next run starts from the same state
    // and its first switch to 1 is a real change.
    c.setIndex(u"RadioGroup1"_s, 0);
    state.counters["columns"] = table.columnCount();
}

BENCHMARK(BM_DrawStockGrid)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ReferenceRangesAndCells)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DrawStockGridWithTheBinder)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    // Must be set before the QApplication is constructed, since that is when Qt picks its platform
    // plugin; it lets the table widget work without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
