// The b2bRezod order import at a large file's size: one document of 1,000
// pair items (the sending run's style with OMA3.02 tracer data, and other
// programs' style with first and last name, "base", "dm", NIDEK traces and
// explicit points) read, turned into rows and stored in one transaction
// into an empty SQLite orders database, beside `xmllint --stream --noout`
// of the same file in the same run. File, databases and INI on tmpfs
// (/dev/shm) when there is one.
//
//   build/ci/bench/orderimport/order_import_bench

#include "DataHelpers.h"
#include "DbConnection.h"
#include "Helpers.h"
#include "ImportedOrderItem.h"
#include "OmaBuilders.h"
#include "OmaExports.h"
#include "OrderDocumentFile.h"
#include "Schema.h"
#include "SchemaStatements.h"
#include "TIniFile.h"
#include "XmlLimits.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <cmath>
#include <memory>
#include <stdexcept>

using namespace Qt::StringLiterals;

namespace {

// document() writes this many items, and BM_ImportDocument compares its stored count with the same
// constant and derives items/s from it, so one change here keeps all three in step.
constexpr int kItems = 1000;

QString scratchRoot()
{
    // On a system without /dev/shm the temporary folder is used, and the speed of its disk then
    // enters the timings.
    return QDir(u"/dev/shm"_s).exists() ? u"/dev/shm"_s : QDir::tempPath();
}

QString hexOf(const QByteArray &bytes)
{
    // Latin-1 maps each byte to the one character of the same value, so binary trace bytes reach
    // the hex coding unchanged; a UTF-8 decode would replace invalid sequences.
    return TextToHex(QString::fromLatin1(bytes));
}

QString omaUpload()
{
    // Both sides share one point-symmetric outline with a radius of 24 + 3·cos(2a): 27 at 0 and
    // 180 degrees, 21 at 90 and 270. That makes a box of 54 by 42, which agrees with the boxWidth
    // and boxHeight that document() writes; the 18.0 below likewise matches its
    // distanceBetweenLenses.
    ShapeTable right = MakeShapeTable(360), left = MakeShapeTable(360);
    for (int i = 0; i < 360; ++i)
        right[i] = left[i] = { 24.0 + 3.0 * std::cos(2 * i * 3.14159265358979 / 180), double(i) };
    // The drill line is joined on before the hex coding, so it travels inside the upload. Items
    // with OMA data get no drillHoles element in document(), which makes this their only hole.
    return hexOf(BuildOmaUpload(BuildOmaRecord(right, left).record, 18.0) + "DRILL=R;21.5;3.5;1.4\r\n");
}

QString nidekTrace()
{
    QFile file(QStringLiteral(ZK_NIDEK_TRACE));
    // A missing trace stops the run; otherwise a third of the items would carry empty binaries and
    // the timing would look better than it is.
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("the NIDEK trace is missing");
    return hexOf(file.readAll());
}

QString explicitPoints(const QString &side)
{
    QString xml = u"<explicit side=\""_s + side + u"\"><points>"_s;
    // The same outline as in omaUpload(), written as 360 point elements with two decimals. An item
    // with explicit points holds both sides, 720 points in all.
    for (int a = 0; a < 360; ++a)
        xml += u"<point><angle>%1</angle><radius>%2</radius></point>"_s.arg(a).arg(
            24.0 + 3.0 * std::cos(2 * a * 3.14159265358979 / 180), 0, 'f', 2);
    return xml + u"</points></explicit>"_s;
}

QString lens(const QString &side, int k, bool otherStyle)
{
    // Only the element's name differs between the two styles. %2 stands in the opening and the
    // closing tag below, and a single arg call fills both.
    const QString axis = otherStyle ? u"base"_s : u"axis"_s;
    // Each arg call binds to the literal right before it, so the numbering starts again at %1 in
    // the next part. The codes run from 100001 to 100020, all of which Scratch puts into the
    // catalogue, as it does diameter 65, colour G15 and the options ET01 and HC01. The sphere runs
    // from -2.00 to +1.75 in quarter steps, and the axis from 0 to 179.
    return u"<lens side=\""_s + side + u"\" quantity=\"1\"><commercialCode>%1</commercialCode>"_s.arg(100001 + k % 20)
        + u"<rxData><sphere>%1</sphere><cylinder><power>-0.50</power><%2>%3</%2></cylinder><addition>1.5</addition>"
          u"<prism><power>1</power><base>90</base></prism></rxData>"_s.arg(-2.0 + (k % 16) * 0.25)
              .arg(axis)
              .arg(k % 180)
        + u"<coating coatingType=\"COLOR\"><commercialCode>G15</commercialCode></coating>"
          u"<coating coatingType=\"OTHER\"><commercialCode>ET01</commercialCode></coating>"
          u"<coating coatingType=\"OTHER\"><commercialCode>HC01</commercialCode></coating>"
          u"<centration><monocularCentrationDistance reference=\"FAR\">32.5</monocularCentrationDistance>"
          u"<height reference=\"FAR\">21</height><backVertexDistance>13.5</backVertexDistance></centration>"
          u"<geometry><diameter><physical>65</physical></diameter><thickness reference=\"EDGE\">1.2</thickness>"
          u"<curve><baseCurve>4.5</baseCurve></curve></geometry><engraving>EM</engraving></lens>"_s;
}

QString document()
{
    // The traces are built once and pasted into each item that uses them, so items of one form
    // share identical shape data.
    const QString oma = omaUpload();
    const QString nidek = nidekTrace();
    const QString points = explicitPoints(u"RIGHT"_s) + explicitPoints(u"LEFT"_s);
    QString xml = u"<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<b2bRezod><header>"
                  u"<software typeOf=\"ORIGINATOR\"><name>Shop7</name></software>"
                  u"<orderParties role=\"SHIPTO\"><id>555</id></orderParties></header><items>\n"_s;
    for (int k = 0; k < kItems; ++k) {
        // The forms rotate: 0 is the sending run's style with OMA data, 1 the other style with a
        // NIDEK trace, 2 the other style with explicit points. With 1,000 items that gives 334,
        // 333 and 333.
        const int form = k % 3;
        const bool otherStyle = form != 0;
        xml += u"<item><referenceNo>K-%1</referenceNo><referenceText>Kunde %1</referenceText><pair><patient>"_s.arg(k);
        xml += otherStyle ? u"<lastName>Muster</lastName><firstName>Eva</firstName>"_s : u"<name>Eva Muster</name>"_s;
        xml += u"<nearObjectDistance>400</nearObjectDistance></patient>"_s;
        // The left lens is built from k + 1, so the two lenses of a pair differ. Item 0 has sphere
        // -2.00 at axis 0 on the right and -1.75 at axis 1 on the left.
        xml += lens(u"RIGHT"_s, k, otherStyle) + lens(u"LEFT"_s, k + 1, otherStyle);
        xml += u"<frame quantity=\"0\"><material>DRILLED</material><shape>"_s;
        if (form == 0)
            xml += u"<tracerData><binaries format=\"OMA3.02\">"_s + oma + u"</binaries></tracerData>"_s;
        else if (form == 1)
            xml += u"<tracerData><binaries format=\"NIDEK\">"_s + nidek + u"</binaries></tracerData>"_s;
        else
            xml += points;
        xml += u"</shape><boxWidth>54</boxWidth><boxHeight>42</boxHeight><distanceBetweenLenses>18</distanceBetweenLenses>"_s;
        // These two holes cover both shapes of the element: one with a single point and one with
        // two points.
        if (form != 0) {
            xml += u"<drillHoles "
                   u"side=\"RIGHT\"><cDrillHole><point><x>21.5</x><y>3.5</y></point><dm>1.4</dm></cDrillHole>"
                   u"<cDrillHole><point><x>-20</x><y>-2</y></point><point><x>-22.5</x><y>-2.5</y></point><dm>1.2</dm>"
                   u"</cDrillHole></drillHoles>"_s;
        }
        xml += u"<pantoscopicAngle>8</pantoscopicAngle></frame><edging edgingType=\"ONSHAPE\"><polish>true</polish>"
               u"</edging></pair></item>\n"_s;
    }
    return xml + u"</items></b2bRezod>\n"_s;
}

// The file's characters as the import run decodes an order file. The run's
// size limit is left aside: the benchmark's file is larger than any real
// order document.
QString decodedDocument(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("the document is gone");
    QString text, error;
    if (!DecodeXmlText(file.readAll(), &text, &error))
        throw std::runtime_error("the document does not decode");
    return text;
}

// The file read as the import run reads it: the whole text checked, then
// an item's tree at a time.
void readDocument(const QString &path, OrderDocumentItems &document)
{
    QString error;
    // The checks run from left to right, so header and items are looked at only after a successful
    // read. A document without items is refused as well, because the loops over it would then
    // measure nothing.
    if (!document.read(decodedDocument(path), &error) || document.header().isNull() || !document.hasItems())
        throw std::runtime_error("the document does not parse");
}

// The whole document in one tree (the limited parse).
void readWholeTree(const QString &path, QDomDocument &doc)
{
    QString error;
    if (!ParseXmlLimited(decodedDocument(path), doc, XmlNamespaces::Ignored, &error))
        throw std::runtime_error("the document does not parse");
}

struct Scratch
{
    // Declared first and therefore destroyed last: the catalogue connection is closed before the
    // folder with its file is removed.
    QTemporaryDir dir { scratchRoot() + u"/zk-import-bench-XXXXXX"_s };
    QString file;
    std::unique_ptr<DbConnection> catalogue;

    Scratch()
    {
        file = dir.filePath(u"orders.xml"_s);
        QFile out(file);
        // The file object closes, and writes out what it still buffers, when the constructor ends.
        // Nothing may read orders.xml before that.
        if (!out.open(QIODevice::WriteOnly) || out.write(document().toUtf8()) < 0)
            throw std::runtime_error("the document could not be written");
        DbSettings s;
        s.engine = DbEngine::SQLite;
        s.fileName = dir.filePath(u"LENSDATA6.SQB"_s);
        catalogue = std::make_unique<DbConnection>(s);
        catalogue->open();
        for (const QString &table : Schema::Tables(SchemaDatabase::LensCatalogue))
            catalogue->exec(
                CreateTableStatement(DbEngine::SQLite, table, Schema::Columns(SchemaDatabase::LensCatalogue, table)));
        for (const TIndexDBRecord &index : Schema::CatalogueIndexes(SchemaDatabase::LensCatalogue))
            catalogue->exec(CreateIndexStatement(DbEngine::SQLite, index));
        // One transaction holds all 10,007 inserts: 2,000 lenses, 8,000 ranges, six options and
        // one colour. Without it SQLite would commit after each single row.
        DbTransaction fill(*catalogue);
        // The document orders only the first 20 of these lenses; the others give the look-ups a
        // catalogue of some size to search.
        for (int k = 0; k < 2000; ++k) {
            const QString code = QString::number(100001 + k);
            catalogue->exec(u"INSERT INTO LENSTYPE (CODEGRUNDGLAS, BEZEICHNUNG, MATERIAL) VALUES (?, ?, ?)"_s,
                { code, u"Lens %1"_s.arg(k), k % 2 + 1 });
            for (const QString &d : { u"60"_s, u"65"_s, u"70"_s, u"75"_s })
                catalogue->exec(u"INSERT INTO LENSRANGE (CODEGRUNDGLAS, DURCHMESSER) VALUES (?, ?)"_s, { code, d });
        }
        for (const QString &o : { u"ET01"_s, u"HC01"_s, u"1T01"_s, u"2T01"_s, u"1C01"_s, u"2C01"_s })
            catalogue->exec(u"INSERT INTO OPTIONS (CODESCHICHT, BEZEICHNUNG) VALUES (?, ?)"_s, { o, u"Option "_s + o });
        catalogue->exec(u"INSERT INTO OPTIONSCOLOR (CODEFARBE, BEZEICHNUNG) VALUES ('G15', 'Grau 15')"_s);
        fill.commit();
    }
};

Scratch &scratch()
{
    // Built on the first call and kept until the program ends. The library may call a benchmark
    // function several times while it looks for an iteration count, and each benchmark fetches
    // this before its timed loop, so the set-up is in no result.
    static Scratch s;
    return s;
}

// An empty orders database with its tables and indexes.
std::unique_ptr<DbConnection> emptyOrders(const QString &path)
{
    // BM_ImportDocument numbers its files from 1 again on each call, so a name can come back; the
    // tables must be created in a new file.
    QFile::remove(path);
    DbSettings s;
    s.engine = DbEngine::SQLite;
    s.fileName = path;
    auto orders = std::make_unique<DbConnection>(s);
    orders->open();
    for (const QString &table : Schema::Tables(SchemaDatabase::Orders))
        orders->exec(CreateTableStatement(DbEngine::SQLite, table, Schema::Columns(SchemaDatabase::Orders, table)));
    // The indexes exist before the first row is stored, so the import's time includes keeping them
    // up to date.
    for (const TIndexDBRecord &index : Schema::OrderIndexes())
        orders->exec(CreateIndexStatement(DbEngine::SQLite, index));
    return orders;
}

void BM_ImportDocument(benchmark::State &state)
{
    Scratch &s = scratch();
    ImportedItemSettings settings;
    settings.configName = u"NORVA"_s;
    settings.activeSupplier = u"NORVA"_s;
    settings.nameOrder = u"0"_s;
    // Texts come back as their own keys, so no language database is needed.
    settings.tr = [](const QString &key) { return key; };
    int run = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const QString path = s.dir.filePath(u"ZK4CONNECT%1.SQB"_s.arg(++run));
        std::unique_ptr<DbConnection> orders = emptyOrders(path);
        TIniFile ini(s.dir.filePath(u"ZK4.INI"_s));
        // A new cache for each iteration: look-ups kept from the previous run would make later
        // imports cheaper than the first.
        settings.lookups = std::make_shared<ImportedLookupCache>();
        state.ResumeTiming();

        OrderDocumentItems doc;
        readDocument(s.file, doc);
        const ImportedDocumentHeader header = ReadImportedDocumentHeader(doc.header());
        int stored = 0;
        ImportedSettingsWrites written;
        {
            // The block ends the transaction before the INI file is written. If an item throws,
            // commit is not reached and neither is writeTo, so the settings gathered in "written"
            // do not get to the file.
            DbTransaction transaction(*orders);
            for (int i = 0; i < doc.itemCount(); ++i) {
                const OrderDocumentItems::Item item = doc.item(i);
                const ImportedItemRows rows = ImportOrderItemRows(
                    item.node.toElement(), i + 1, header, *s.catalogue, CompleteFrameResult {}, settings);
                // A pair counts as one stored entry, not one per lens, which is why the sum is
                // compared with kItems further down.
                stored += int(StoreImportedOrderRows(*orders, rows, written, ImportedItemSink {}).size());
            }
            transaction.commit();
        }
        written.writeTo(ini);
        if (stored != kItems)
            throw std::runtime_error("not every item was stored");

        state.PauseTiming();
        // The connection has to go before its file is removed. The document's own clean-up happens
        // at the end of the loop body, after timing has resumed, and is counted.
        orders.reset();
        QFile::remove(path);
        state.ResumeTiming();
    }
    state.counters["items/s"]
        = benchmark::Counter(double(kItems) * double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["MB"] = double(QFileInfo(s.file).size()) / 1e6;
}

// The document read alone (as the import run reads it: checked, then each
// item's tree built and dropped), the part of the import that the item step
// does not own.
void BM_ParseDocument(benchmark::State &state)
{
    Scratch &s = scratch();
    for (auto _ : state) {
        OrderDocumentItems doc;
        readDocument(s.file, doc);
        for (int i = 0; i < doc.itemCount(); ++i)
            benchmark::DoNotOptimize(doc.item(i));
    }
}

// The rows of every item, nothing stored.
void BM_ItemRowsOnly(benchmark::State &state)
{
    Scratch &s = scratch();
    QDomDocument doc;
    // Parsed once outside the loop, so the timed part holds the making of the rows and the
    // look-ups in the catalogue, but no XML reading.
    readWholeTree(s.file, doc);
    const QDomElement root = doc.documentElement();
    ImportedItemSettings settings;
    settings.tr = [](const QString &key) { return key; };
    const ImportedDocumentHeader header = ReadImportedDocumentHeader(FindNodeByName(root, u"header"_s));
    for (auto _ : state) {
        settings.lookups = std::make_shared<ImportedLookupCache>();
        int position = 0;
        // The walk steps over elements only, so the line breaks between items do not disturb the
        // positions, which start at 1 as in the import.
        for (QDomElement item = FindNodeByName(root, u"items"_s).firstChildElement(); !item.isNull();
             item = item.nextSiblingElement())
            benchmark::DoNotOptimize(
                ImportOrderItemRows(item, ++position, header, *s.catalogue, CompleteFrameResult {}, settings));
    }
}

void BM_XmllintStream(benchmark::State &state)
{
    Scratch &s = scratch();
    for (auto _ : state) {
        QProcess lint;
        lint.start(u"xmllint"_s, { u"--stream"_s, u"--noout"_s, s.file });
        // The limit is ten minutes. The wait also fails when xmllint cannot be started, and the
        // exit code is read only after the process has finished. The work is done in another
        // process, so it shows in the elapsed time and not in this process's CPU time.
        if (!lint.waitForFinished(600000) || lint.exitCode() != 0)
            throw std::runtime_error("xmllint failed");
    }
}

} // namespace

// Benchmarks run in the order of registration, so the reference comes first. MinTime is in
// seconds.
BENCHMARK(BM_XmllintStream)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_ParseDocument)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_ItemRowsOnly)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_ImportDocument)->Unit(benchmark::kMillisecond)->MinTime(2.0);

int main(int argc, char **argv)
{
    // No event loop is entered; QProcess's blocking wait does not need one. Exceptions are not
    // caught here either, so a failed set-up or a wrong count ends the program instead of printing
    // a figure.
    QCoreApplication app(argc, argv);
    // Takes the library's own options out of argc and argv before the runs.
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
