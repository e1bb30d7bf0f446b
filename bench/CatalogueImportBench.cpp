// Importing a catalogue archive of 200,000 table lines into an SQLite
// complete-frame catalogue, against the sqlite3 command-line tool's .import
// of the same rows (already cut into CSV fields) as the reference.
//
//   build/release/bench/catalogue_import_bench
//
// Both runs start from an empty database file with the table in place and
// write in one transaction; the time of ours includes extracting the
// archive and cutting the fixed-width lines.

#include "Cp1252.h"
#include "DbConnection.h"
#include "LensDataImport.h"
#include "LensDataLines.h"
#include "Schema.h"
#include "SchemaStatements.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <zip.h>

using namespace Qt::StringLiterals;

namespace {

constexpr int kLines = 200000;

// A LENSRANGE line of every column, as the supplier writes them.
QByteArray rangeLine(int i)
{
    QByteArray line(116, ' ');
    const auto put = [&](int position, const QByteArray &text) { line.replace(position - 1, text.size(), text); };
    put(1, QByteArray::number(100000 + i % 900000).right(6));
    put(7, i % 2 ? "65  " : "70  ");
    put(11, "0");
    put(12, "-0800");
    put(17, "+0600");
    put(22, "0000");
    put(26, "0400");
    put(30, "100");
    put(33, "100");
    put(36, "0500");
    put(40, "0075");
    put(44, "0350");
    put(48, "1");
    put(49, "HC0001");
    put(55, "AR0002");
    put(79, "1");
    put(80, "20260101");
    put(88, "20991231");
    put(96, QByteArray::number(i % 2));
    put(97, "005");
    put(101, "1");
    put(102, "0");
    put(103, "1");
    put(104, "001");
    put(107, "55  ");
    put(111, "05");
    put(113, "1");
    put(114, "1");
    put(115, "00");
    return line;
}

QByteArray tableFile(int lines)
{
    QByteArray text;
    text.reserve(qsizetype(lines) * 118);
    for (int i = 0; i < lines; ++i)
        text += rangeLine(i) + "\r\n";
    return text;
}

// The same rows as CSV, each field as the import cuts it, the data-set id last.
QByteArray csvFile(const QByteArray &table)
{
    QByteArray csv;
    for (const QByteArray &line : table.split('\n')) {
        if (line.trimmed().isEmpty())
            continue;
        const LensDataRows rows =
            LensDataLineToValues(u"LENSRANGE"_s, u"SET1"_s, QString(), Cp1252::decode(line.trimmed()));
        QStringList fields;
        for (const QVariant &value : rows.values)
            fields.append(value.toString());
        csv += fields.join(u',').toUtf8() + '\n';
    }
    return csv;
}

void writeArchive(const QString &path, const QByteArray &ranges)
{
    int code = 0;
    zip_t *archive = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    for (const LensDataTable &table : LensDataTables()) {
        const QByteArray content = table.name == u"LENSRANGE"_s ? ranges : QByteArray();
        zip_source_t *source = zip_source_buffer(archive, content.constData(), zip_uint64_t(content.size()), 0);
        zip_file_add(archive, table.fileName.toLatin1().constData(), source, 0);
    }
    zip_close(archive);
}

struct Fixture
{
    QTemporaryDir dir;
    QByteArray ranges = tableFile(kLines);
    QByteArray archive;
    QString csvPath;

    Fixture()
    {
        writeArchive(dir.filePath(u"master.zip"_s), ranges);
        QFile file(dir.filePath(u"master.zip"_s));
        file.open(QIODevice::ReadOnly);
        archive = file.readAll();
        csvPath = dir.filePath(u"ranges.csv"_s);
        QFile csv(csvPath);
        csv.open(QIODevice::WriteOnly);
        csv.write(csvFile(ranges));
    }

    // An empty catalogue file with the tables of the complete-frame catalogue.
    QString freshDatabase(const QString &name) const
    {
        const QString path = dir.filePath(name);
        QFile::remove(path);
        DbSettings settings;
        settings.fileName = path;
        DbConnection db(settings);
        db.open();
        for (const QString &table : Schema::Tables(SchemaDatabase::CompleteFrame))
            db.exec(CreateTableStatement(DbEngine::SQLite, table, Schema::Columns(SchemaDatabase::CompleteFrame, table)));
        return path;
    }
};

Fixture &fixture()
{
    static Fixture data;
    return data;
}

void BM_ImportLensDataZip(benchmark::State &state)
{
    Fixture &f = fixture();
    for (auto _ : state) {
        DbSettings settings;
        settings.fileName = f.freshDatabase(u"ours.SQB"_s);
        DbConnection db(settings);
        db.open();
        const QString archive = f.dir.filePath(u"CFCache/SET1.ZIP"_s);
        QDir().mkpath(f.dir.filePath(u"CFCache"_s));
        QFile out(archive);
        out.open(QIODevice::WriteOnly);
        out.write(f.archive);
        out.close();

        QElapsedTimer timer;
        timer.start();
        QString error;
        if (!ImportLensDataZip(archive, db, u"SET1"_s, &error))
            state.SkipWithError(error.toStdString().c_str());
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
    }
    state.SetItemsProcessed(state.iterations() * kLines);
}

void BM_Sqlite3CliImport(benchmark::State &state)
{
    Fixture &f = fixture();
    for (auto _ : state) {
        const QString database = f.freshDatabase(u"cli.SQB"_s);
        QElapsedTimer timer;
        timer.start();
        QProcess sqlite;
        sqlite.start(u"sqlite3"_s, {database, u".mode csv"_s, u".import '%1' LENSRANGE"_s.arg(f.csvPath)});
        if (!sqlite.waitForFinished(-1) || sqlite.exitCode() != 0)
            state.SkipWithError(sqlite.readAllStandardError().constData());
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
    }
    state.SetItemsProcessed(state.iterations() * kLines);
}

// The share of the import's time that goes into cutting the lines.
void BM_CutLines(benchmark::State &state)
{
    const QList<QByteArray> lines = fixture().ranges.split('\n');
    for (auto _ : state) {
        for (const QByteArray &line : lines)
            benchmark::DoNotOptimize(LensDataLineToValues(u"LENSRANGE"_s, u"SET1"_s, QString(), Cp1252::decode(line)));
    }
    state.SetItemsProcessed(state.iterations() * kLines);
}

} // namespace

BENCHMARK(BM_ImportLensDataZip)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_Sqlite3CliImport)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_CutLines)->Unit(benchmark::kMillisecond)->Iterations(3);

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
