/*
 * Plays traces through the event handler and checks what comes out: the frame in the store, the
 * OMA file on disk and the messages to the operator. The fixture queues the control's answers and
 * fires an event; the handler then pulls the data through the control and asks for the rest
 * through the hooks. Event 9 is the one that reads data here, first index 0 for the shape text,
 * then index 100 for the tracer record. The answer of the data dialog decides whether a frame, a
 * file, both or neither is written.
 */
#include "FrameTestShapes.h"
#include "FrameTrace.h"
#include "ShapeStorage.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Four characters a group: three box values and 128 radii make 131 groups or 524 characters, in
// hundredths of a millimetre, so 4400 stands for 44.00. Values must stay below 10000, because
// rightJustified does not cut a longer number and the groups after it would shift.
QString shape128(int width, int height, int bridge, int radius)
{
    QString text = QString::number(width).rightJustified(4, u'0') + QString::number(height).rightJustified(4, u'0')
                   + QString::number(bridge).rightJustified(4, u'0');
    for (int i = 0; i < 128; ++i)
        text += QString::number(radius).rightJustified(4, u' ');
    return text;
}

// The handler with a stand-in control, a scratch customer file and hooks
// that record what the operator would see.
class FrameTraceTest : public ::testing::Test
{
protected:
    // Declared before the store, whose two file paths are built from it in the member
    // initialisers.
    QTemporaryDir dir;
    TracerControlStandIn tracer;
    FrameStore store{dir.filePath(u"FrameDB_KD.xml"_s), dir.filePath(u"SUP.xml"_s)};
    QStringList memo, messages, logs;
    int reloads = 0;
    // Empty means the operator cancelled the dialog.
    std::optional<FrameDataAnswer> answer;
    // Declared last and so destroyed first, while the control, the store and the lists its hooks
    // write to still exist.
    std::unique_ptr<FrameTrace> trace;

    void SetUp() override
    {
        // The folder has to exist beforehand: a missing one is answered with FRAMEDB_MSG12 instead
        // of a file.
        QDir(dir.path()).mkpath(u"oma"_s);
        FrameDataAnswer a;
        a.Fassungsname = u"Kreis"_s;
        a.Fassungsmodell = u"K1"_s;
        a.Groesse = u"44"_s;
        a.FrameMaterial = u"Metall"_s;
        a.OMAPath = dir.filePath(u"oma"_s);
        a.toDatabase = true;
        a.toOmaFile = true;
        answer = a;
        FrameTrace::Hooks hooks;
        hooks.memo = [this](const QString &line) { memo.append(line); };
        hooks.message = [this](const QString &caption, const QString &text) { messages.append(caption + u": "_s + text); };
        hooks.tr = [](const QString &key) { return key; };
        // Reads the member at call time, which lets a test change the dialog's answer after SetUp.
        hooks.askFrameData = [this] { return answer; };
        hooks.drillHoles = [] {
            FrameDrillSide right, left;
            right[0].x = u"-18.5"_s;
            return std::pair{right, left};
        };
        hooks.reload = [this] { ++reloads; };
        hooks.log = [this](const QString &line) { logs.append(line); };
        trace = std::make_unique<FrameTrace>(tracer, store, hooks);
    }
    void traced(const QString &record, const QString &shape = shape128(4400, 4400, 1800, 2200))
    {
        // Both answers must be queued before the event, since the handler reads them while
        // TraceEvent runs.
        tracer.queueData(0, {true, shape, {}, {}});
        tracer.queueData(100, {true, record, {}, {}});
        trace->TraceEvent(9, u"Data received"_s);
    }
    QString omaFile() const { return dir.filePath(u"oma/Kreis K1.OMA"_s); }
    int storedCount()
    {
        store.load();
        return store.customerCount();
    }
};

TEST_F(FrameTraceTest, AShapeIsStoredAsFrameAndOmaFileAndASecondTraceExtendsTheFile)
{
    trace->TraceEvent(1, u"Tracing"_s);
    traced(CircleRecordStorage(22));
    EXPECT_EQ(memo, (QStringList{u"Tracing ( 1 ) "_s, u"Data received ( 9 ) "_s}));
    EXPECT_EQ(tracer.reads(), (QList<int>{0, 100}));
    EXPECT_EQ(messages, QStringList{u"FRAMEDB_MSG01: FRAMEDB_MSG02"_s});
    EXPECT_EQ(reloads, 1);
    ASSERT_EQ(storedCount(), 1);
    const FrameItem item = store.customerItem(0);
    EXPECT_EQ(item.framename, u"Kreis"_s);
    EXPECT_EQ(item.framematerial, u"Metall"_s);
    EXPECT_EQ(item.shape128, shape128(4400, 4400, 1800, 2200));
    EXPECT_EQ(item.boxingA, u" 44.00"_s);
    EXPECT_EQ(item.steg, u" 18.00"_s);
    EXPECT_EQ(item.right[0].x, u"-18.5"_s);
    // The stored record is scrambled hex, so the header can be searched only after unscrambling.
    const QByteArray stored = UnscrambleHex(item.binaries.toLatin1());
    EXPECT_TRUE(stored.contains("TRCFMT=3;1000;E;R;F")) << stored.left(80).toStdString();
    EXPECT_TRUE(logs.first().startsWith(u"OMA Tracerdata 0   :"_s));

    QFile file(omaFile());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray first = file.readAll();
    file.close();
    EXPECT_TRUE(first.startsWith("FMFR=ZK4 Connect\r\nFRAM=Kreis\r\nEYESIZ=44")) << first.left(60).toStdString();
    EXPECT_TRUE(first.contains("DBL=18")) << first.toStdString();

    // Same name and model again: the file grows by a second FMFR= block, and the store gets a
    // second frame instead of replacing the first.
    traced(CircleRecordStorage(21));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray both = file.readAll();
    EXPECT_TRUE(both.startsWith(first)) << "extended, not replaced";
    EXPECT_EQ(both.count("FMFR="), 2);
    EXPECT_EQ(storedCount(), 2);
}

TEST_F(FrameTraceTest, FailedOrRefusedTracesStoreNothing)
{
    struct Case
    {
        const char *what;
        TracerData record;
        bool cancelled, database, omaFile;
        QString message;
    };
    // The operator gets this one text for three different causes; neither the error number nor the
    // call's own error text shows up in it.
    const QString failed = u"INPUT_ERR20: INPUT_ERR34 : OMA meldet <stopped>"_s;
    const Case cases[] = {
        {"a session that stopped with an error", {true, u"Tracefunction stopped with error -5!"_s, {}, {}},
         false, true, true, failed},
        {"any other failure text", {true, u"Tracefunction cancled!"_s, {}, {}}, false, true, true, failed},
        {"a failing call", {false, {}, u"E_FAIL"_s, u"no driver"_s}, false, true, true, failed},
        {"empty data", {true, {}, {}, {}}, false, true, true, u"INPUT_ERR20: INPUT_ERR34 : leere OMA Daten"_s},
        {"the data dialog cancelled", {true, CircleRecordStorage(22), {}, {}}, true, true, true,
         u"FRAMEDB_MSG03: FRAMEDB_MSG04"_s},
        {"both boxes off", {true, CircleRecordStorage(22), {}, {}}, false, false, false,
         u"FRAMEDB_MSG05: FRAMEDB_MSG11"_s},
    };
    for (const Case &c : cases) {
        messages.clear();
        answer->toDatabase = c.database;
        answer->toOmaFile = c.omaFile;
        // Copied before the reset below and put back after the event, because the next round
        // writes through answer-> and needs a value there.
        const std::optional<FrameDataAnswer> kept = answer;
        if (c.cancelled)
            answer.reset();
        tracer.queueData(0, {true, shape128(4400, 4400, 1800, 2200), {}, {}});
        tracer.queueData(100, c.record);
        trace->TraceEvent(9, u"Data received"_s);
        answer = kept;
        EXPECT_EQ(messages, QStringList{c.message}) << c.what;
        EXPECT_EQ(storedCount(), 0) << c.what;
        EXPECT_FALSE(QFile::exists(omaFile())) << c.what;
        if (c.message == failed) {
            EXPECT_TRUE(trace->ShapeDataOMA.isEmpty() && trace->ShapeData.isEmpty()) << c.what;
        }
    }
}

TEST_F(FrameTraceTest, BadOmaNamesAndFoldersAreToldAndTheDatabaseStillGetsTheFrame)
{
    struct Case
    {
        QString name, model, folder, message;
    };
    QDir(dir.path()).mkpath(u"oma/Block K1.OMA"_s); // a folder where the file would go
    const Case cases[] = {
        {u"../up"_s, u"K1"_s, dir.filePath(u"oma"_s), u"FRAMEDB_MSG13"_s},
        {u"a/b"_s, u""_s, dir.filePath(u"oma"_s), u"FRAMEDB_MSG13"_s},
        {u"Kreis"_s, u"x\\y"_s, dir.filePath(u"oma"_s), u"FRAMEDB_MSG13"_s},
        {u"   "_s, u" "_s, dir.filePath(u"oma"_s), u"FRAMEDB_MSG13"_s},
        {u"Kreis"_s, u"K1"_s, u""_s, u"FRAMEDB_MSG12"_s},
        {u"Kreis"_s, u"K1"_s, dir.filePath(u"missing"_s), u"FRAMEDB_MSG12"_s},
        {u"Block"_s, u"K1"_s, dir.filePath(u"oma"_s), u"FRAMEDB_MSG14 "_s + dir.filePath(u"oma/Block K1.OMA"_s)},
    };
    // The store is not emptied between the cases, so the expected count rises by one each round.
    int stored = 0;
    for (const Case &c : cases) {
        messages.clear();
        answer->Fassungsname = c.name;
        answer->Fassungsmodell = c.model;
        answer->OMAPath = c.folder;
        traced(CircleRecordStorage(22));
        ++stored;
        // The complaint about the OMA file comes first and does not stop the database part, which
        // reports its success second.
        EXPECT_EQ(messages, (QStringList{u"FRAMEDB_MSG05: "_s + c.message, u"FRAMEDB_MSG01: FRAMEDB_MSG02"_s}))
            << c.name.toStdString();
        EXPECT_EQ(storedCount(), stored);
    }
    EXPECT_EQ(QDir(dir.filePath(u"oma"_s)).entryList(QDir::Files), QStringList{}) << "no file written anywhere";
    EXPECT_FALSE(QFile::exists(dir.filePath(u"up K1.OMA"_s)));
}

TEST_F(FrameTraceTest, ABoxOfZeroIsMeasuredFromTheRadiiAndLongTextsAreCut)
{
    // A width of 0 discards the stated height as well: b is twice the radius 2200, so 44.00, and
    // not the 40.00 of the text. The bridge is still read.
    const FrameBox measured = FrameBoxOfShape128(shape128(0, 4000, 1750, 2200));
    EXPECT_EQ(measured.a, u" 44.00"_s);
    EXPECT_EQ(measured.b, u" 44.00"_s);
    EXPECT_EQ(measured.steg, u" 17.50"_s);
    // With a width given, both sides are taken as stated, although the radii would again measure
    // 44.00.
    const FrameBox read = FrameBoxOfShape128(shape128(5210, 4000, 1750, 2200));
    EXPECT_EQ(read.a, u" 52.10"_s);
    EXPECT_EQ(read.b, u" 40.00"_s);

    trace->TraceEvent(-5, QString(10000, u'x'));
    ASSERT_EQ(memo.size(), 1);
    EXPECT_EQ(memo[0].size(), 255);
    EXPECT_TRUE(tracer.reads().isEmpty()) << "only the shape event reads data";
}

} // namespace
