// Importing a catalogue archive of 200,000 table lines into a complete-frame
// catalogue, on each engine beside the engine's own bulk load of the same
// rows (already cut into CSV fields) as the reference: the sqlite3
// command-line tool's .import, and MariaDB's LOAD DATA LOCAL INFILE through
// the mariadb client on a server of the benchmark's own (started with the
// test peer's script when MariaDB is installed).
//
//   build/ci/bench/catalogue_import_bench
//
// Each run starts from an empty table with the look-up indexes the structure
// check makes (the references load into the same indexed tables); the time
// of ours includes extracting the archive and cutting the fixed-width lines.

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
#include <QStandardPaths>
#include <QTemporaryDir>

#include <zip.h>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Compares the program's archive import with each engine's own bulk load, on synthetic range
// lines. A fixture built on first use holds the table text, the zipped archive and two CSV
// renderings of the same rows. Each timed import or load begins with a freshly made database, and
// only the load itself lies between the timer's start and the manual time handed to the library.
// One more benchmark measures decoding and cutting alone. The MariaDB server is started by the
// first benchmark that asks for it and must be stopped by main while the application object still
// exists.
constexpr int kLines = 200000;

// A LENSRANGE line of every column, as the supplier writes them.
QByteArray rangeLine(int i)
{
    // The 116 blanks fix the line length. Every put overwrites exactly as many bytes as its text
    // has, so later columns never shift, and positions without a put stay blank.
    QByteArray line(116, ' ');
    // Positions count from 1 as in a record description, so position 115 with two characters fills
    // the bytes at index 114 and 115, the end of the line.
    const auto put = [&](int position, const QByteArray &text) { line.replace(position - 1, text.size(), text); };
    // The remainder keeps the number between 100000 and 999999, so it has six digits for any
    // non-negative i. With 200,000 lines the codes run from 100000 to 299999 without a repeat.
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
    // A line takes 116 bytes plus the two of the line end, so 200,000 lines reserve 23,600,000
    // bytes at once. The cast widens the count before the multiplication.
    text.reserve(qsizetype(lines) * 118);
    for (int i = 0; i < lines; ++i)
        text += rangeLine(i) + "\r\n";
    return text;
}

// The same rows as CSV, each field as the import cuts it, the data-set id
// last; nullText stands for a null (an empty whole number).
QByteArray csvFile(const QByteArray &table, const QString &nullText)
{
    QByteArray csv;
    // The split leaves a carriage return on each line and one empty element after the last line
    // end; the check below drops that element.
    for (const QByteArray &line : table.split('\n')) {
        if (line.trimmed().isEmpty())
            continue;
        // Trimming removes just the carriage return here: a generated line starts with a digit and
        // ends in "00", so no column moves.
        const LensDataRows rows =
            LensDataLineToValues(u"LENSRANGE"_s, u"SET1"_s, QString(), Cp1252::decode(line.trimmed()));
        QStringList fields;
        // Fields are joined without quotes or escapes, which works only while no cut value
        // contains a comma or a line break.
        for (const QVariant &value : rows.values)
            fields.append(value.isNull() ? nullText : value.toString());
        csv += fields.join(u',').toUtf8() + '\n';
    }
    return csv;
}

// The column names of the insert, in the order of the CSV fields.
QString insertColumns()
{
    // Takes the text between the first opening and the first closing bracket of the insert head.
    // For "T (A,B)" the brackets are at 2 and 6, so mid(3, 3) yields "A,B". The list is needed for
    // MariaDB, whose tables get an extra id column in front that the CSV does not carry.
    const QString head = GetLensDataInsertHead(u"LENSRANGE"_s, u"SET1"_s);
    const qsizetype open = head.indexOf(u'(');
    return head.mid(open + 1, head.indexOf(u')') - open - 1);
}

void writeArchive(const QString &path, const QByteArray &ranges)
{
    int code = 0;
    zip_t *archive = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    // Every known table gets an entry in the archive, but only LENSRANGE has content; the others
    // are files of zero bytes.
    for (const LensDataTable &table : LensDataTables()) {
        const QByteArray content = table.name == u"LENSRANGE"_s ? ranges : QByteArray();
        // libzip neither copies nor frees this buffer (last argument 0) and reads it only in
        // zip_close. The local content may go out of scope before that, because it shares its
        // bytes with ranges, which the caller keeps alive.
        zip_source_t *source = zip_source_buffer(archive, content.constData(), zip_uint64_t(content.size()), 0);
        zip_file_add(archive, table.fileName.toLatin1().constData(), source, 0);
    }
    zip_close(archive);
}

struct Fixture
{
    QTemporaryDir dir;
    // Filled by the member initializer, so the text is ready when the constructor body zips it and
    // turns it into CSV.
    QByteArray ranges = tableFile(kLines);
    QByteArray archive;
    QString csvPath;
    QString mysqlCsvPath;

    Fixture()
    {
        // The archive is built once on disk and then kept in memory, so that each run can be given
        // a new copy without compressing again.
        writeArchive(dir.filePath(u"master.zip"_s), ranges);
        QFile file(dir.filePath(u"master.zip"_s));
        file.open(QIODevice::ReadOnly);
        archive = file.readAll();
        csvPath = dir.filePath(u"ranges.csv"_s);
        // Both CSV files are closed, and so flushed, when the constructor ends, which is before a
        // client process can open them.
        QFile csv(csvPath);
        csv.open(QIODevice::WriteOnly);
        csv.write(csvFile(ranges, QString()));
        mysqlCsvPath = dir.filePath(u"ranges-mysql.csv"_s);
        QFile mysqlCsv(mysqlCsvPath);
        mysqlCsv.open(QIODevice::WriteOnly);
        // LOAD DATA reads \N as NULL, whereas an empty field would not be one; hence the second
        // file.
        mysqlCsv.write(csvFile(ranges, u"\\N"_s));
    }

    // Writes the archive where the import expects it, as it is deleted
    // after each import.
    QString archiveCopy() const
    {
        const QString path = dir.filePath(u"CFCache/SET1.ZIP"_s);
        QDir().mkpath(dir.filePath(u"CFCache"_s));
        QFile out(path);
        out.open(QIODevice::WriteOnly);
        out.write(archive);
        return path;
    }

    // An empty catalogue file with the tables of the complete-frame catalogue.
    QString freshDatabase(const QString &name) const
    {
        const QString path = dir.filePath(name);
        // Removing the file left by the previous iteration makes the table statements below start
        // from nothing.
        QFile::remove(path);
        DbSettings settings;
        settings.fileName = path;
        DbConnection db(settings);
        db.open();
        for (const QString &table : Schema::Tables(SchemaDatabase::CompleteFrame))
            db.exec(CreateTableStatement(DbEngine::SQLite, table, Schema::Columns(SchemaDatabase::CompleteFrame, table)));
        // The indexes exist before the first row arrives, so the timed load also pays for keeping
        // them up to date.
        for (const TIndexDBRecord &index : Schema::CatalogueIndexes(SchemaDatabase::CompleteFrame))
            db.exec(CreateIndexStatement(DbEngine::SQLite, index));
        return path;
    }
};

Fixture &fixture()
{
    // Built on the first call and shared by all benchmarks of the run. That first call comes
    // before any timer starts, so the preparation is not measured.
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
        const QString archive = f.archiveCopy();

        // Starts after the database and the archive copy are in place, leaving only the import
        // inside the measurement.
        QElapsedTimer timer;
        timer.start();
        QString error;
        if (!ImportLensDataZip(archive, db, u"SET1"_s, &error))
            state.SkipWithError(error.toStdString().c_str());
        // The library expects seconds: 1,500,000,000 ns are passed as 1.5.
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
    }
    state.SetItemsProcessed(state.iterations() * kLines);
}

void BM_Sqlite3CliImport(benchmark::State &state)
{
    Fixture &f = fixture();
    for (auto _ : state) {
        const QString database = f.freshDatabase(u"cli.SQB"_s);
        // The reference's time includes starting the command-line tool, as the process is launched
        // after this point.
        QElapsedTimer timer;
        timer.start();
        QProcess sqlite;
        // The tool carries out its arguments in order, so csv mode has to be set before .import,
        // which would otherwise split at another separator. As the table already exists, the first
        // line of the file is taken as data, not as column names.
        sqlite.start(u"sqlite3"_s, {database, u".mode csv"_s, u".import '%1' LENSRANGE"_s.arg(f.csvPath)});
        if (!sqlite.waitForFinished(-1) || sqlite.exitCode() != 0)
            state.SkipWithError(sqlite.readAllStandardError().constData());
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
    }
    state.SetItemsProcessed(state.iterations() * kLines);
}

// The share of the import's time that goes into decoding and cutting the lines.
void BM_CutLines(benchmark::State &state)
{
    const QList<QByteArray> lines = fixture().ranges.split('\n');
    // One cutter serves all lines and is made outside the loop, as is the split, so neither counts
    // towards the measured time.
    LensDataLineCutter cutter(*FindLensDataTable(u"LENSRANGE"_s), QString());
    QString error;
    for (auto _ : state) {
        for (const QByteArray &line : lines) {
            const QString text = Cp1252::decode(line);
            // Keeps the compiler from dropping a result that nothing reads.
            benchmark::DoNotOptimize(cutter.cut(text, &error));
        }
    }
    state.SetItemsProcessed(state.iterations() * kLines);
}

// A MariaDB server of the benchmark's own, on a unix socket in a scratch
// folder; stopped when the benchmark ends.
class MariaDbServer
{
public:
    MariaDbServer()
    {
        // Given a list of folders, the search looks in those alone and not in PATH. Without the
        // server the object stays not ready, and the MariaDB benchmarks report themselves as
        // skipped.
        if (QStandardPaths::findExecutable(u"mariadbd"_s, {u"/usr/sbin"_s, u"/usr/bin"_s}).isEmpty())
            return;
        m_folder = m_scratch.filePath(u"mariadb"_s);
        if (run({u"start"_s, m_folder}) != 0)
            return;
        // The client library takes its default socket for localhost from this variable. The
        // settings below name no socket, so it must be set before the first connection is opened.
        qputenv("MYSQL_UNIX_PORT", QFile::encodeName(socket()));
        m_ready = true;
    }
    ~MariaDbServer()
    {
        // The members are destroyed after this body, so the server has stopped before its scratch
        // folder is deleted. A server that never became ready is not stopped.
        if (m_ready)
            run({u"stop"_s, m_folder});
    }
    bool ready() const { return m_ready; }
    QString socket() const { return m_folder + u"/mysqld.sock"_s; }

    // Builds the connection settings without touching the server. It serves for counting rows
    // after a load, where freshDatabase would drop the very rows to be counted.
    DbSettings freshSettings() const
    {
        DbSettings settings;
        settings.engine = DbEngine::MySQL;
        settings.hostName = u"localhost"_s;
        settings.userName = u"zk"_s;
        settings.password = u"zk-test-pass"_s;
        settings.databaseName = u"BENCH_LENSDATAKB6"_s;
        return settings;
    }

    // A fresh database with the complete-frame catalogue's LENSRANGE table.
    DbSettings freshDatabase() const
    {
        DbSettings settings;
        settings.engine = DbEngine::MySQL;
        settings.hostName = u"localhost"_s;
        settings.userName = u"zk"_s;
        settings.password = u"zk-test-pass"_s;
        settings.databaseName = u"BENCH_LENSDATAKB6"_s;
        {
            DbSettings server = settings;
            // The first connection names no database, since the one wanted may not exist yet; the
            // second, below, opens the newly created one.
            server.databaseName.clear();
            DbConnection db(server);
            db.open();
            db.exec(u"DROP DATABASE IF EXISTS BENCH_LENSDATAKB6"_s);
            db.exec(u"CREATE DATABASE BENCH_LENSDATAKB6"_s);
        }
        DbConnection db(settings);
        db.open();
        // as the structure check leaves them: the id of the delivery order
        // and the look-up indexes
        for (const QString &table : Schema::Tables(SchemaDatabase::CompleteFrame)) {
            db.exec(CreateTableStatement(DbEngine::MySQL, table,
                                         Schema::Columns(SchemaDatabase::CompleteFrame, table)));
            // The id comes first in the table, so rows can no longer be loaded by position alone;
            // LOAD DATA therefore names its columns.
            db.exec(u"ALTER TABLE "_s + table + u" ADD COLUMN id INT AUTO_INCREMENT PRIMARY KEY FIRST"_s);
        }
        for (const TIndexDBRecord &index : Schema::CatalogueIndexes(SchemaDatabase::CompleteFrame))
            db.exec(CreateIndexStatement(DbEngine::MySQL, index));
        return settings;
    }

private:
    static int run(const QStringList &arguments)
    {
        QProcess script;
        script.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        script.start(u"bash"_s, QStringList{QStringLiteral(ZK_MARIADB_PEER_SCRIPT)} + arguments);
        script.waitForFinished(-1);
        // A crashed script yields -1, so callers need only compare with 0.
        return script.exitStatus() == QProcess::NormalExit ? script.exitCode() : -1;
    }

    QTemporaryDir m_scratch;
    QString m_folder;
    bool m_ready = false;
};

qint64 storedRows(const DbSettings &settings)
{
    DbConnection db(settings);
    db.open();
    QSqlQuery count = db.exec(u"SELECT COUNT(*) FROM LENSRANGE"_s);
    // Without a result row the count is -1, which can never equal the expected number of rows.
    return count.next() ? count.value(0).toLongLong() : -1;
}

std::unique_ptr<MariaDbServer> &mariaDbHolder()
{
    // Held by a pointer rather than as a plain static object, so that main can destroy the server
    // at a moment of its choosing.
    static std::unique_ptr<MariaDbServer> server;
    return server;
}

MariaDbServer &mariaDb()
{
    // A server that failed to start stays in the holder as not ready, so the second MariaDB
    // benchmark does not try again.
    if (!mariaDbHolder())
        mariaDbHolder() = std::make_unique<MariaDbServer>();
    return *mariaDbHolder();
}

void BM_ImportLensDataZipMySql(benchmark::State &state)
{
    Fixture &f = fixture();
    if (!mariaDb().ready()) {
        state.SkipWithError("no MariaDB server");
        return;
    }
    for (auto _ : state) {
        DbConnection db(mariaDb().freshDatabase());
        db.open();
        const QString archive = f.archiveCopy();
        QElapsedTimer timer;
        timer.start();
        QString error;
        if (!ImportLensDataZip(archive, db, u"SET1"_s, &error))
            state.SkipWithError(error.toStdString().c_str());
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
        // Counted over a separate connection after the time has been recorded, so the check costs
        // the result nothing.
        if (storedRows(db.settings()) != kLines)
            state.SkipWithError("the import did not store every row");
    }
    state.SetItemsProcessed(state.iterations() * kLines);
}

void BM_LoadDataLocalInfile(benchmark::State &state)
{
    Fixture &f = fixture();
    if (!mariaDb().ready()) {
        state.SkipWithError("no MariaDB server");
        return;
    }
    // The doubled backslash leaves \n in the SQL text for the server to interpret. The two
    // placeholders take the CSV path and the column list.
    const QString statement = u"LOAD DATA LOCAL INFILE '%1' INTO TABLE LENSRANGE CHARACTER SET utf8mb4 "
                              u"FIELDS TERMINATED BY ',' LINES TERMINATED BY '\\n' (%2)"_s
                                  .arg(f.mysqlCsvPath, insertColumns());
    for (auto _ : state) {
        mariaDb().freshDatabase();
        QElapsedTimer timer;
        timer.start();
        QProcess client;
        // --no-defaults has to be the first option for the client to honour it, and
        // --local-infile=1 lets it send a file from its own side.
        client.start(u"mariadb"_s, {u"--no-defaults"_s, u"--local-infile=1"_s, u"--socket="_s + mariaDb().socket(),
                                    u"-uzk"_s, u"-pzk-test-pass"_s, u"BENCH_LENSDATAKB6"_s, u"-e"_s, statement});
        if (!client.waitForFinished(-1) || client.exitCode() != 0)
            state.SkipWithError(client.readAllStandardError().constData());
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
        if (storedRows(mariaDb().freshSettings()) != kLines)
            state.SkipWithError("LOAD DATA did not store every row");
    }
    state.SetItemsProcessed(state.iterations() * kLines);
}

} // namespace

// UseManualTime makes the library report the seconds set in the loop, leaving out the making of
// the database.
BENCHMARK(BM_ImportLensDataZip)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_Sqlite3CliImport)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_CutLines)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ImportLensDataZipMySql)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_LoadDataLocalInfile)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Stopping the server runs a QProcess, so it is done here, while app still exists, rather than
    // during static destruction after main.
    mariaDbHolder().reset();
    return 0;
}
