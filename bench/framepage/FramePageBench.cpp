// One recalculation of the frame page for a full order: two progressive
// lenses, twelve options, a record of 1,000 radii a side and an elliptical
// blank, on an SQLite lens catalogue of 200,000 delivery ranges (2,000
// lenses of 100 ranges), beside a reference that runs the same look-ups as
// plain statements prepared once through the sqlite3 C API.
//
//   build/release/bench/framepage/frame_page_bench
//
// The program ends with a failure when the recalculation takes more than
// twice the reference's time. The catalogue has no index, as the catalogue
// import leaves it: every look-up by lens code reads its table through.

#include "DbConnection.h"
#include "SqliteFill.h"
#include "FramePage.h"
#include "FramePageOps.h"
#include "Init.h"
#include "OrderEntry.h"
#include "RadiusBytes.h"
#include "Schema.h"
#include "SchemaStatements.h"
#include "ShapeStorage.h"
#include "StartupLists.h"
#include "TIniFile.h"

#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QSqlDriver>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <cmath>
#include <numbers>
#include <cstdio>
#include <stdexcept>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// Measures one recalculation of the frame page against the bare SQLite look-ups it needs, and
// turns the ratio into the exit code. A shared fixture fills a catalogue file, then sets up an
// order entry whose controls and frame record describe a complete order. Both benchmarks read
// through the same catalogue connection. The reporter stores their times in two globals, which
// main divides once all benchmarks have run.
constexpr int kLenses = 2000;
constexpr int kRangesPerLens = 100;
// All six codes are entered for each side, which makes the twelve options of the order. Their
// positions matter, because the last one is stored with FORMAENDERUNG 1.
const char *const kOptions[] = {"HC0001", "AR0001", "AR0002", "CL0001", "UV0001", "TI0001"};

QString lensCode(int lens)
{
    // Gives six digits for every lens of the catalogue: 77 becomes "100077" and 1234 becomes
    // "101234".
    return QString::number(100000 + lens);
}

void fillCatalogue(sqlite3 *db)
{
    // One transaction spans all the inserts; without it SQLite would commit each of the 200,000
    // ranges separately.
    exec(db, "BEGIN");
    Insert type(db, "INSERT INTO LENSTYPE (CODEGRUNDGLAS, BEZEICHNUNG, EINMEHRSTAERKEN, MATERIAL) VALUES (?, ?, 3, 2)");
    Insert geo(db, "INSERT INTO LENSGEO (CODEGRUNDGLAS, ABST_VERT_NAH_MIN, ABST_VERT_NAH_MAX, ABST_VERT_Z_FERN) "
                   "VALUES (?, 1400, 1800, 400)");
    Insert range(db,
        "INSERT INTO LENSRANGE (CODEGRUNDGLAS, DURCHMESSER, STHS_VON, STHS_BIS, ZYLWIRK_VON, "
        "ZYLWIRK_BIS, ZYL_VON, ZYL_BIS, ADD_VON, ADD_BIS, SPH_STUFE, ZYL_STUFE, LAGERGLAS) "
        "VALUES (?, ?, ?, ?, 0, 50, 0, ?, 75, 350, 25, 25, 0)");
    for (int lens = 0; lens < kLenses; ++lens) {
        const QByteArray code = lensCode(lens).toLatin1();
        type.text(1, code).text(2, "Gleitsicht " + code).run();
        geo.text(1, code).run();
        for (int i = 0; i < kRangesPerLens; ++i) {
            // The remainder picks one of ten sphere windows and the quotient one of ten diameters.
            // For i = 37 the window is 7 and the diameter 50 + 5 * 3 = 65, with STHS from 200 to
            // 600 and ZYL_BIS 550. Neighbouring windows overlap by half their width.
            const int window = i % 10;
            range.text(1, code)
                .text(2, QByteArray::number(50 + 5 * (i / 10)))
                .number(3, -1200 + 200 * window)
                .number(4, -800 + 200 * window)
                .number(5, 200 + 50 * window)
                .run();
        }
    }
    Insert option(db, "INSERT INTO OPTIONS (CODESCHICHT, BEZEICHNUNG, FORMAENDERUNG) VALUES (?, ?, ?)");
    for (int o = 0; o < 6; ++o)
        option.text(1, kOptions[o]).text(2, QByteArray("Zusatz ") + kOptions[o]).number(3, o == 5 ? 1 : 0).run();
    exec(db, "COMMIT");
}

// Both sides: an ellipse of 26 x 19 mm half-axes in 1,000 radii.
QString record()
{
    std::vector<double> radii;
    for (int i = 0; i < 1000; ++i) {
        const double t = 2 * std::numbers::pi * i / 1000;
        // The polar radius of an ellipse about its centre: index 0 gives 26, and index 250, a
        // quarter turn on, gives 19.
        radii.push_back(1 / std::hypot(std::cos(t) / 26, std::sin(t) / 19));
    }
    QByteArray text;
    // Each side gets its own header and radii, parted by carriage returns; the FCRV line after the
    // loop holds the values of both sides.
    for (char side : {'R', 'L'})
        text += QByteArray("TRCFMT=3;1000;E;") + side + ";F\rR=" + EncodeDifferentialData(radii) + "\r";
    text += "FCRV=5.25;4.75\r";
    return QString::fromLatin1(ScrambleToHex(text));
}

struct Fixture
{
    // Must stay the first member, because the initializers of lens and ini take their paths from
    // it.
    QTemporaryDir dir;
    DbConnection lens{settings(u"LENSDATA6.SQB"_s)};
    TIniFile ini{dir.filePath(u"ZK4.INI"_s)};
    // Works with pointers to lens and ini. Being declared after them, it is destroyed before them.
    std::unique_ptr<OrderEntry> entry;
    QString lensR = lensCode(1234), lensL = lensCode(77);

    DbSettings settings(const QString &name) const
    {
        DbSettings s;
        s.fileName = dir.filePath(name);
        return s;
    }

    Fixture()
    {
        lens.open();
        for (const QString &table : Schema::Tables(SchemaDatabase::LensCatalogue))
            lens.exec(
                CreateTableStatement(DbEngine::SQLite, table, Schema::Columns(SchemaDatabase::LensCatalogue, table)));
        // Fills the tables through the raw handle of the connection that just created them, so no
        // second connection to the file is involved.
        fillCatalogue(handleOf(lens));

        OrderEntryContext context;
        context.lensCatalogue = &lens;
        context.ini = &ini;
        context.translate = [](const QString &key) { return key; };
        entry = std::make_unique<OrderEntry>(context);
        // A global list that holds only the right lens. The benchmark later checks that the run
        // did find an elliptical blank.
        Init::EllipticalCodes = {lensR};
        OrderEntryState &s = entry->state();
        ControlStore &c = entry->controls();
        s.CurrentOmaRecord = record();
        s.ShapeZoom = 46.0 / 12;
        c.setText(u"Edit1"_s, u" 52.00"_s);
        c.setText(u"Edit2"_s, u" 38.00"_s);
        c.setText(u"Edit3"_s, u" 18.00"_s);
        // Both sides get the same prescription but different lenses, so a recalculation has to
        // look up two lens codes.
        for (const QString &side : {u"R"_s, u"L"_s}) {
            c.setText(u"FRPD_"_s + side, u"32.00"_s);
            c.setText(u"FRH_"_s + side, u"22.00"_s);
            c.setText(side + u"GlasC"_s, side == u"R" ? lensR : lensL);
            c.setText(side + u"Sphaere"_s, u"1,00"_s);
            c.setText(side + u"Zylinder"_s, u"-0,50"_s);
            c.setText(side + u"Addition"_s, u"2,00"_s);
            for (int o = 0; o < 6; ++o)
                c.setText(side + u"ZuC"_s + QString::number(o + 1), QString::fromLatin1(kOptions[o]));
        }
        entry->framePage().setDrawingSize({420, 300});
    }
};

Fixture &fixture()
{
    static Fixture f;
    return f;
}

// Zero means that no time was reported; main relies on this before it divides.
double rechnenSeconds = 0, referenceSeconds = 0;

void BM_RechnenFullOrder(benchmark::State &state)
{
    Fixture &f = fixture();
    ControlStore &c = f.entry->controls();
    for (auto _ : state) {
        // Clears the diameters proposed by the previous iteration, so that each run has to work
        // them out again.
        c.setText(u"RDurchm"_s, {});
        c.setText(u"LDurchm"_s, {});
        f.entry->frame().Rechnen();
    }
    // Confirms that the timed run did its full work, because a recalculation that stopped early
    // would look fast.
    if (c.text(u"RDurchm"_s).isEmpty() || !f.entry->framePage().lensData().elliptical)
        state.SkipWithError("the run proposed no diameter or found no elliptical blank");
    state.counters["DM_R"] = c.text(u"DM_R"_s).toDouble();
}

// The look-ups of one run as plain prepared statements: the lens type and
// its near zone, twelve options and the delivery ranges of both lenses.
void BM_ReferenceLookups(benchmark::State &state)
{
    Fixture &f = fixture();
    sqlite3 *db = handleOf(f.lens);
    const auto prepare = [db](const char *sql) {
        sqlite3_stmt *statement = nullptr;
        // Prepared once before the loop. The persistent flag tells SQLite that the statement will
        // be kept and used many times.
        sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &statement, nullptr);
        return statement;
    };
    sqlite3_stmt *type = prepare("SELECT EINMEHRSTAERKEN FROM LENSTYPE WHERE CODEGRUNDGLAS = ?1");
    sqlite3_stmt *geo = prepare(
        "SELECT ABST_VERT_NAH_MIN, ABST_VERT_NAH_MAX, ABST_VERT_Z_FERN FROM LENSGEO WHERE CODEGRUNDGLAS = ?1");
    sqlite3_stmt *option = prepare("SELECT FORMAENDERUNG FROM OPTIONS WHERE CODESCHICHT = ?1");
    sqlite3_stmt *ranges = prepare(
        "SELECT DURCHMESSER, STHS_VON, STHS_BIS, ZYLWIRK_VON, ZYLWIRK_BIS, ZYL_VON, ZYL_BIS, ADD_VON, ADD_BIS, "
        "SPH_STUFE, ZYL_STUFE FROM LENSRANGE WHERE CODEGRUNDGLAS = ?1 ORDER BY rowid");
    const auto run = [](sqlite3_stmt *statement, const QByteArray &value) {
        // SQLITE_STATIC makes SQLite use the caller's bytes without a copy, so they must live
        // until the stepping is done. The temporary made from an option code lasts to the end of
        // the calling expression, which is long enough.
        sqlite3_bind_text(statement, 1, value.constData(), int(value.size()), SQLITE_STATIC);
        long long sum = 0;
        while (sqlite3_step(statement) == SQLITE_ROW) {
            for (int col = 0; col < sqlite3_column_count(statement); ++col)
                sum += sqlite3_column_bytes(statement, col) + sqlite3_column_int(statement, col);
        }
        sqlite3_reset(statement);
        return sum;
    };
    const QByteArray right = f.lensR.toLatin1(), left = f.lensL.toLatin1();
    long long sum = 0;
    for (auto _ : state) {
        // The type and the near zone are looked up for the right lens only, the options and ranges
        // for both sides: 2 + 12 + 2 statements per iteration.
        sum += run(type, right) + run(geo, right);
        for (int side = 0; side < 2; ++side)
            for (const char *code : kOptions)
                sum += run(option, code);
        sum += run(ranges, right) + run(ranges, left);
    }
    benchmark::DoNotOptimize(sum);
    for (sqlite3_stmt *statement : {type, geo, option, ranges})
        sqlite3_finalize(statement);
}

// Keeps the real time of each benchmark for the ratio.
class RatioReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &run : runs) {
            const double perIteration = run.GetAdjustedRealTime();
            // Compares the start of the name only, as the library appends the iteration count to
            // it.
            if (run.benchmark_name().find("BM_RechnenFullOrder") == 0)
                rechnenSeconds = perIteration;
            else if (run.benchmark_name().find("BM_ReferenceLookups") == 0)
                referenceSeconds = perIteration;
        }
        ConsoleReporter::ReportRuns(runs);
    }
};

} // namespace

// Both benchmarks must keep the same time unit, since the reporter stores the adjusted times and
// main divides them as they are.
BENCHMARK(BM_RechnenFullOrder)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_ReferenceLookups)->Unit(benchmark::kMillisecond)->Iterations(20);

int main(int argc, char **argv)
{
    // the drawing's letters need a GUI application; no window is shown
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    // Catches a filter on the command line that leaves out one of the two, and keeps the division
    // below from meeting a zero.
    if (referenceSeconds <= 0 || rechnenSeconds <= 0) {
        std::fprintf(stderr, "a benchmark did not run\n");
        return 1;
    }
    const double ratio = rechnenSeconds / referenceSeconds;
    std::printf("Rechnen / reference: %.2f\n", ratio);
    // Exactly 2.0 still passes: 30 ms against 20 ms gives 1.5 and exit code 0, 50 ms against 20 ms
    // gives 2.5 and exit code 1.
    if (ratio > 2.0) {
        std::fprintf(stderr, "FAILED: one recalculation takes %.2f times the reference (at most 2)\n", ratio);
        return 1;
    }
    return 0;
}
