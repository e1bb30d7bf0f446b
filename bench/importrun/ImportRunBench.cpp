// The b2bRezod import at the size of a busy integration: 10,000 one-order
// documents (half in the form this program's sending run writes, half in
// the style of another shop program: Windows-1252, indented, comments, a
// stock lens) imported by one run into an empty SQLite orders database,
// each file in its own transaction and renamed, files and database on
// tmpfs (/dev/shm); beside it one `xmllint --stream --noout` over the same
// 10,000 files in the same run, the yardstick of reading them at all.
//
//   build/ci/bin/importrun_bench
//
// Counters: import_s and xmllint_s (seconds), ratio (import / xmllint).
#include "B2bImportRun.h"
#include "Cp1252.h"
#include "DbConnection.h"
#include "Schema.h"
#include "SchemaStatements.h"
#include "TIniFile.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Times one import run over a folder of generated order documents and sets it beside an xmllint
// pass over the same files. Everything is prepared with the benchmark's timing paused: the
// documents, an orders database, a small lens catalogue and the settings file. xmllint goes first,
// on a clock of its own, then the import runs with timing resumed. The result counts only if every
// document was found and stored.
constexpr int Documents = 10000;

QByteArray otherProgramsDocument(int n)
{
    const QString xml = uR"(<?xml version="1.0" encoding="windows-1252"?>
<!-- written by the shop's cash register -->
<b2bRezod>
  <header>
    <software typeOf="ORIGINATOR"><name>Kasse 3</name><version>7.1</version></software>
    <orderParties role="SHIPTO"><id>90004</id></orderParties>
  </header>
  <items>
    <item>
      <referenceNo>B-%1</referenceNo>
      <referenceText>Jürgen Größer</referenceText>
      <stockLens quantity="2" side="UNDEFINED">
        <commercialCode>100002</commercialCode>
        <rxData><sphere>-1.25</sphere><cylinder><power>-0.5</power><axis>90</axis></cylinder></rxData>
        <diameter><physical>65</physical></diameter>
      </stockLens>
    </item>
  </items>
</b2bRezod>
)"_s.arg(n);
    // Line ends become CR LF first, then the text is encoded in the code page its XML declaration
    // names, so the umlauts take one byte each.
    return Cp1252::encode(QString(xml).replace(u"\n"_s, u"\r\n"_s));
}

void createTables(DbConnection &db, SchemaDatabase database)
{
    for (const QString &table : Schema::Tables(database))
        db.exec(CreateTableStatement(db.engine(), table, Schema::Columns(database, table)));
}

void BM_ImportRunBesideXmllint(benchmark::State &state)
{
    QFile writer(QStringLiteral(ZK_WRITER_DOCUMENT));
    if (!writer.open(QIODevice::ReadOnly)) {
        state.SkipWithError("the writer's document is missing");
        return;
    }
    // Read once and kept as a template from which each document of this form is derived.
    const QByteArray writerForm = writer.readAll();
    for (auto _ : state) {
        state.PauseTiming();
        // A new folder for each iteration, removed with everything in it when the object goes out
        // of scope.
        QTemporaryDir scratch(u"/dev/shm/zk-importrun-XXXXXX"_s);
        const QDir dir(scratch.path());
        dir.mkdir(u"in"_s);
        QStringList paths;
        for (int i = 0; i < Documents; ++i) {
            // Pads the number to five digits, so 42 becomes order00042.xml.
            const QString path = dir.filePath(u"in/order%1.xml"_s.arg(i, 5, 10, QChar(u'0')));
            QFile file(path);
            file.open(QIODevice::WriteOnly);
            // Odd numbers take the other program's style, even ones the writer's form, 5,000 of
            // each. The replacement puts the number into the reference, so that orders of the
            // writer's form differ from one another; document 42 begins with W-42.
            file.write(i % 2 ? otherProgramsDocument(i)
                             : QByteArray(writerForm).replace("<referenceNo>Müller", "<referenceNo>W-" + QByteArray::number(i)));
            paths.append(path);
        }
        DbSettings orderSettings;
        orderSettings.fileName = dir.filePath(u"ZK4CONNECT.SQB"_s);
        DbConnection orders(orderSettings);
        orders.open();
        createTables(orders, SchemaDatabase::Orders);
        // the indexes the program's structure check makes
        for (const TIndexDBRecord &index : Schema::OrderIndexes())
            orders.exec(CreateIndexStatement(orders.engine(), index));
        DbSettings lensSettings;
        lensSettings.fileName = dir.filePath(u"LENSDATA6.SQB"_s);
        DbConnection lens(lensSettings);
        lens.open();
        createTables(lens, SchemaDatabase::LensCatalogue);
        // The other program's documents order lens 100002 in diameter 65, so the catalogue holds
        // exactly this lens and range.
        lens.exec(u"INSERT INTO LENSTYPE (CODEGRUNDGLAS, BEZEICHNUNG, MATERIAL) VALUES ('100002', 'Einstärken 1.6', 1)"_s);
        lens.exec(u"INSERT INTO LENSRANGE (CODEGRUNDGLAS, DURCHMESSER) VALUES ('100002', '65')"_s);
        TIniFile ini(dir.filePath(u"ZK4.INI"_s));

        QElapsedTimer clock;
        clock.start();
        QProcess xmllint;
        // Must come before the import, which renames the files while these paths still carry the
        // old names. A single process reads all of them, so its start-up counts once.
        xmllint.start(u"xmllint"_s, QStringList{u"--stream"_s, u"--noout"_s} + paths);
        xmllint.waitForFinished(-1);
        const double xmllintSeconds = clock.nsecsElapsed() / 1e9;
        if (xmllint.exitCode() != 0)
            state.SkipWithError("xmllint refused a document");

        state.ResumeTiming();
        clock.restart();
        B2bImportRun::Context context;
        context.orders = &orders;
        context.lensCatalogue = &lens;
        context.ini = &ini;
        context.modus = 1;
        // The pattern matches every document written above, so a single run takes them all.
        context.arguments = {dir.filePath(u"in/*.xml"_s)};
        context.itemSettings.configName = u"NORVA"_s;
        context.itemSettings.today = u"27.12.2026"_s;
        context.itemSettings.tr = [](const QString &key) { return key; };
        const B2bImportRun::Result result = B2bImportRun(context).run();
        const double importSeconds = clock.nsecsElapsed() / 1e9;
        state.PauseTiming();
        // Checks files found, rows stored and the failure mark together, as a run that left
        // documents out would look faster than it is.
        if (result.filesFound != Documents || result.rowsStored != Documents || result.failureMark)
            state.SkipWithError("not every document was imported");
        state.counters["import_s"] = importSeconds;
        state.counters["xmllint_s"] = xmllintSeconds;
        // A ratio of 3 means that the import took three times as long as xmllint needed to read
        // the files.
        state.counters["ratio"] = importSeconds / xmllintSeconds;
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ImportRunBesideXmllint)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
