// GetData and SetData of the tracer control through its dispatch ids: the
// output formats of a driver's shape, the importers of SetData, the file
// test mode of Start, and the driver lock around all of it.
#include "ControlFixture.h"
#include "TestSupport.h"

#include "DataExchange.h"
#include "OmaDataSet.h"
#include "OmaBuilders.h"
#include "ShapeStorage.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QRandomGenerator>

#include <cmath>
#include <cstring>
#include <condition_variable>
#include <cstdio>
#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <memory>

using namespace tracercontrol;

namespace {

// How many ShapeDrivers exist: a replaced driver must go once no one holds it.
std::atomic<int> liveDrivers{0};

// A driver whose session delivers a given shape and raw record, or fails
// GetShape with a given code. With holdUntilCancelled its session waits for
// Stop.
class ShapeDriver final : public TRACER
{
public:
    // A null shape is allowed together with a non-zero code, since GetShape then returns before it
    // reads the shape. With code 0 the shape must be there.
    ShapeDriver(std::shared_ptr<const TraceShape> shape, int code, QByteArray raw, bool holdUntilCancelled)
        : m_shape(std::move(shape)), m_code(code), m_raw(std::move(raw)), m_hold(holdUntilCancelled)
    {
        // Counted up here and down in the destructor, so after a Stop, a replacement or the
        // release of a control the tests can compare the count with 0 or 1.
        ++liveDrivers;
    }
    ~ShapeDriver() override { --liveDrivers; }
    // The code is looked at first: WithoutAShapeEveryFormatGivesTheDriversCode builds the driver
    // with a null shape and -99, and the copy below would dereference that null. On failure the
    // caller's shape stays untouched.
    int GetShape(TraceShape *shape) override
    {
        if (m_code != 0)
            return m_code;
        *shape = *m_shape;
        return 0;
    }
    // Stands in for a tracing session. Either it raises 5 and stays until it is cancelled, or it
    // fills the buffer and raises 9, the event on which the tests wait before they ask for data.
    int Trace() override
    {
        if (m_hold) {
            Message(5, "Waiting.");
            // Looks at the flag every 5 ms, so a cancelled session leaves this loop soon after the
            // request. Nothing has been put into Buffer on this path.
            while (!CancelRequested)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            return -9;
        }
        // The raw record must fit into Buffer, as its size is not compared with the capacity here.
        // The records used in these tests have 3 or 256 bytes.
        std::memcpy(Buffer.get(), m_raw.constData(), size_t(m_raw.size()));
        BufferLength = int(m_raw.size());
        // Agrees with what GetShape will answer: a driver made with a failure code still ends its
        // trace with event 9, but claims no valid shape.
        ShapeValid = m_code == 0;
        // Raised last, when bytes, length and flag are in place, because a test may call GetData
        // as soon as it has seen event 9.
        Message(9, "Data successfully received.");
        return 0;
    }

private:
    std::shared_ptr<const TraceShape> m_shape;
    int m_code;
    QByteArray m_raw;
    bool m_hold;
};

// The radius of an ellipse with half axes a and b at the polar angle t in radians. For a = 26 and
// b = 17.5, t = 0 gives a * b / b = 26, and a quarter turn gives a * b / a = 17.5. The expected
// 2600 and 1750 of the tests come from these two points.
double ellipseRadius(double a, double b, double t)
{
    return a * b / std::hypot(b * std::cos(t), a * std::sin(t));
}

// An oval frame of n radii a side, the right one 26 by 17.5 mm.
std::shared_ptr<TraceShape> ovalShape(int n = 400)
{
    // The radii are kept in hundredths of a millimetre, the boxes and the bridge in millimetres.
    // The slot loop relies on clear() having left the 128 slots at 0.
    auto s = std::make_shared<TraceShape>();
    s->clear();
    s->radiusCount = n;
    for (int i = 0; i < n; ++i) {
        const double t = 2 * M_PI * i / n;
        s->rightRadii[i] = int(std::lround(100 * ellipseRadius(26.0, 17.5, t)));
        s->leftRadii[i] = int(std::lround(100 * ellipseRadius(25.0, 18.0, t)));
        // Integer division sends several radii to one slot, and the test for 0 keeps the first of
        // them. With n = 400, i = 0 to 3 fall into slot 0 and i = 4 into slot 1 (512 / 400). Slot
        // 32 begins at i = 100, exactly 90 degrees, and so holds 1750. With fewer than 128 radii
        // some slots would stay 0.
        const int slot = 128 * i / n;
        if (s->right128[slot] == 0)
            s->right128[slot] = s->rightRadii[i];
    }
    // The boxes are not twice the radii (52.25 against 52.0, 38.5 against 35.0), so a text that
    // begins with 52253850 took these fields and did not work the box out from the radii. The
    // fractions are exact in binary, so cutting at hundredths loses nothing.
    s->hboxRight = 52.25f;
    s->vboxRight = 38.5f;
    s->hboxLeft = 50.0f;
    s->vboxLeft = 36.0f;
    s->dbl = 18.0f;
    s->circRight = 139.5f;
    s->circLeft = 135.25f;
    s->sidesPresent = 3;
    s->traceType = 0;
    // Differs from the 31 that FormattersThroughTheControl puts into TracerTyp. The number
    // expected in the MO1 trailer there is 31 + 42 = 73; this 13 would give 55.
    s->tracerType = 13;
    return s;
}

// Input for BuildOmaRecord: pairs of radius and angle, the radius in millimetres, not hundredths,
// and the angle in degrees from 0 up to just below 360. With n = 1000 the step is 0.36 degrees.
ShapeTable ellipseTable(int n, double a, double b)
{
    ShapeTable table(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        table[size_t(i)] = {ellipseRadius(a, b, 2 * M_PI * i / n), 360.0 * i / n};
    return table;
}

// Two upper-case digits a byte and no mask: the form in which SetData takes a record.
QString hexOf(const QByteArray &bytes)
{
    return QString::fromLatin1(bytes.toHex().toUpper());
}

// Takes the mask and the hex digits off a GetData text, which gives the bytes as the formatter
// built them. Format 101 is not masked and must not go through here.
QByteArray unmasked(const QString &text)
{
    return UnscrambleHex(text.toLatin1());
}

// Keeps the order of the events and drops their texts, for tests that care about the sequence
// alone.
QList<int> numbers(const Events &events)
{
    QList<int> out;
    for (const auto &e : events)
        out << e.first;
    return out;
}

// True when another thread can take the driver lock at once.
bool lockIsFree()
{
    // The attempt needs a thread of its own: the thread that holds a mutex would be let in again
    // if it is recursive, and has no defined answer if it is a plain one. std::launch::async is
    // needed as well, since a deferred task would run inside get() on the calling thread.
    return std::async(std::launch::async, [] {
        if (!qintra::driverLock().try_lock())
            return false;
        // Given back by the thread that took it, before the result is delivered, so the check
        // itself leaves the lock free.
        qintra::driverLock().unlock();
        return true;
    }).get();
}

// Wraps the two calls under test as a late-bound host makes them, through Invoke and its variants,
// and makes controls that already hold a finished session.
class DataExchange : public TracerControlWorker
{
protected:
    void TearDown() override
    {
        settle(50);
        TracerControlWorker::TearDown();
    }
    // Checks that the call itself went well and gave a string. Failures do not show there: "No
    // valid tracer object" or "Tracefunction stopped with error ..." arrive as an ordinary string
    // with S_OK, so callers have to compare the text.
    static QString getData(IDispatch *c, int format)
    {
        QVariantList args{QVariant::fromValue(short(format))};
        QVariant v;
        EXPECT_EQ(c->Invoke(qintra::dispid::GetData, 0, MethodCall, args, &v), S_OK);
        EXPECT_EQ(v.userType(), QMetaType::QString);
        return v.toString();
    }
    // The format comes first in the argument list, the text second. The importer's result, such as
    // -22 or -310, is the returned short; Invoke still answers S_OK.
    static int setData(IDispatch *c, int format, const QString &text)
    {
        QVariantList args{QVariant::fromValue(short(format)), text};
        QVariant v;
        EXPECT_EQ(c->Invoke(qintra::dispid::SetData, 0, MethodCall, args, &v), S_OK);
        EXPECT_EQ(v.userType(), QMetaType::Short);
        return v.toInt();
    }
    // A control whose session has delivered shape (or failed GetShape with
    // code) and raw; its events cleared.
    ComPtr<IDispatch> tracedControl(EventSink &sink, std::shared_ptr<const TraceShape> shape, int code = 0,
        const QByteArray &raw = "raw")
    {
        // The maker holds copies of the shape, the code and the bytes, so it outlives this call. A
        // later Start on the same control gets a new driver with the same data, which the tests
        // that run a second session count on.
        qintra::setTracerMaker([shape, code, raw](int) { return std::make_unique<ShapeDriver>(shape, code, raw, false); });
        ComPtr<IDispatch> c = localControl(sink);
        EXPECT_EQ(call(c.get(), qintra::dispid::Start), 0);
        EXPECT_TRUE(waitFor(sink, 9));
        settle(30);
        // Cleared after event 9 and a short wait, so that a comparison with the whole event list
        // sees nothing of the session that went before.
        sink.events.clear();
        return c;
    }
};

// Calls the formatter directly, without a control. The text is three fields of four digits (width,
// height, bridge) and then 128 radii of at least four characters: 12 + 128 * 4 = 524.
TEST(Shape128, BoxBridgeAndSlots)
{
    struct Case
    {
        const char *name;
        float hbox, vbox, dbl;
        int slot, radius;
        QByteArray head; // the first twelve characters
        QByteArray slotText; // the slot as written
        int length;
    };
    // Hundredths are cut, not rounded: 52.999 becomes 5299 and 17.999 becomes 1799. The boxes are
    // padded with zeros, the radii with blanks: 0.07 gives 0007, the radius 987 gives " 987". A
    // radius of five digits is written in full, so with 12345 in the last slot the text has 12 +
    // 127 * 4 + 5 = 525 characters.
    const Case cases[] = {
        {"box and bridge in hundredths", 52.25f, 38.5f, 18.0f, 0, 2600, "522538501800", "2600", 524},
        {"box cut, not rounded", 52.999f, 38.009f, 17.999f, 0, 2600, "529938001799", "2600", 524},
        {"small values keep four digits", 0.5f, 0.07f, 0.0f, 3, 987, "005000070000", " 987", 524},
        {"a radius of five digits widens the text", 52.25f, 38.5f, 18.0f, 127, 12345, "522538501800", "12345", 525},
        {"no number in the box gives zero", NAN, INFINITY, 18.0f, 0, 0, "000000001800", "   0", 524},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto s = std::make_unique<TraceShape>();
        s->clear();
        // Four digits in each slot, and a different number in each, so a shifted or swapped slot
        // shows: slot 1 must read 1001.
        for (int k = 0; k < TraceShape::Slots128; ++k)
            s->right128[k] = 1000 + k;
        s->hboxRight = c.hbox;
        s->vboxRight = c.vbox;
        s->dbl = c.dbl;
        s->hboxLeft = 99.0f; // only the right side appears
        s->right128[c.slot] = c.radius;
        const QByteArray text = qintra::shape128Text(*s);
        EXPECT_EQ(text.size(), c.length);
        EXPECT_EQ(text.left(12), c.head);
        // The offset 12 + 4 * slot holds as long as the slots in front have four characters. The
        // five-digit radius therefore stands in slot 127, with nothing behind it.
        EXPECT_EQ(text.mid(12 + 4 * c.slot, c.slotText.size()), c.slotText);
        // Looks at a slot the case did not change. A case that sets slot 1 itself has to skip
        // this.
        if (c.slot != 1) {
            EXPECT_EQ(text.mid(16, 4), "1001");
        }
    }
}

// Runs one traced control through formats that need no real formatter or end in an error, and
// compares the text as well as the exact events. The raw format and the 128-slot format raise
// none.
TEST_F(DataExchange, FormatsOfATracedShape)
{
    QByteArray ff(256, '\xff');
    struct Case
    {
        const char *name;
        int format;
        QByteArray raw;
        std::function<void(const QString &)> check;
        Events events;
    };
    const QString error2 = u"Tracefunction stopped with error -2!"_s;
    const std::vector<Case> cases{
        {"shape128", 0, "raw",
         [](const QString &t) {
             EXPECT_EQ(t.size(), 524);
             EXPECT_TRUE(t.startsWith(u"522538501800"_s)) << t.left(12).toStdString();
             EXPECT_EQ(t.mid(12, 4), u"2600"_s);
         },
         {}},
        {"raw bytes masked", 1, QByteArray("\x00\x01\x02", 3),
         [](const QString &t) { EXPECT_EQ(t, u"010301"_s); }, {}},
        {"mask of a position whose low byte is 0", 1, ff,
         [](const QString &t) {
             // The expected texts follow an exclusive or with the low byte of the position,
             // counted from 1. The bytes 00 01 02 become 01 03 01; FF at position 1 becomes FE; at
             // position 256 the low byte is 0 and FF stays FF.
             EXPECT_EQ(t.size(), 512);
             EXPECT_EQ(t.right(2), u"FF"_s);
             EXPECT_EQ(t.left(2), u"FE"_s);
         },
         {}},
        {"an unknown format", 2, "raw", [error2](const QString &t) { EXPECT_EQ(t, error2); },
         {{-2, u"Unsupported output type."_s}, {-998, error2}}},
        {"Weco output is empty", 50, "raw", [](const QString &t) { EXPECT_EQ(t, QString()); },
         {{50, u"Create virtual Weco tracer ..."_s}, {51, u"Building Weco data..."_s}}},
        {"test data", 102, "raw", [](const QString &t) { EXPECT_EQ(t, u"This is test data."_s); },
         {{99, u"Generating test data."_s}}},
    };
    const auto shape = ovalShape();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EventSink sink;
        ComPtr<IDispatch> control = tracedControl(sink, shape, 0, c.raw);
        const QString first = getData(control.get(), c.format);
        c.check(first);
        // Compared before the second GetData, which would add its own events to the sink.
        EXPECT_EQ(plain(sink), c.events);
        // nothing changes between two calls
        EXPECT_EQ(getData(control.get(), c.format), first);
        EXPECT_TRUE(lockIsFree());
        EXPECT_EQ(call(control.get(), qintra::dispid::Stop), 0);
    }
}

// Builds each record from the same oval and checks its size or its marks, not its whole content. A
// length of -1 means that the size is not checked.
TEST_F(DataExchange, FormattersThroughTheControl)
{
    struct Case
    {
        int format;
        bool masked;
        int length;
        std::function<void(const QByteArray &)> check;
    };
    const std::vector<Case> cases{
        {10, true, 1152, nullptr},
        {20, true, 1152, nullptr},
        {52, true, 1152, nullptr},
        {12, true, 2072, nullptr},
        {1024, true, 10299, nullptr},
        // the driver's tracer type in the MO1 trailer: 31 + 42
        {35, true, 4627, [](const QByteArray &b) {
             EXPECT_TRUE(b.endsWith("FIN"));
             // A field of 20 characters, blanks and then six digits, near the end of the 4627
             // bytes.
             EXPECT_EQ(b.mid(4561, 20), "              000073");
         }},
        {100, true, -1, [](const QByteArray &b) { EXPECT_TRUE(b.startsWith("REQ=FIL\r\n")); }},
        {101, false, -1, [](const QByteArray &b) { EXPECT_TRUE(b.startsWith("REQ=FIL\r\n")); }},
        {106, true, -1, [](const QByteArray &b) { EXPECT_TRUE(b.startsWith("REQ=FIL\r\n")); }},
    };
    const auto shape = ovalShape();
    QByteArray variants[3];
    for (const Case &c : cases) {
        SCOPED_TRACE(c.format);
        EventSink sink;
        // Not done with tracedControl, because TracerTyp has to be put between making the control
        // and Start.
        qintra::setTracerMaker([shape](int) { return std::make_unique<ShapeDriver>(shape, 0, "raw", false); });
        ComPtr<IDispatch> control = localControl(sink);
        put(control.get(), qintra::dispid::TracerTyp, 31);
        EXPECT_EQ(call(control.get(), qintra::dispid::Start), 0);
        ASSERT_TRUE(waitFor(sink, 9));
        settle(30);
        sink.events.clear();
        const QString text = getData(control.get(), c.format);
        // Format 101 comes as plain text, so its characters already are the record's bytes.
        const QByteArray bytes = c.masked ? unmasked(text) : text.toLatin1();
        if (c.masked) {
            EXPECT_EQ(text.size(), 2 * bytes.size());
        }
        if (c.length >= 0) {
            EXPECT_EQ(bytes.size(), c.length);
        }
        if (c.check)
            c.check(bytes);
        // the formatter reports its making and its building, then nothing
        const QList<int> got = numbers(plain(sink));
        EXPECT_EQ(got, (QList<int>{50, 51}));
        // Format 1024 passes this test too and lands in the third place. Format 106 stands later
        // in the table and overwrites it, so it must stay behind 1024 for the comparisons after
        // the loop to mean what they say.
        if (c.format >= 100)
            variants[c.format == 100 ? 0 : c.format == 101 ? 1 : 2] = bytes;
        EXPECT_EQ(call(control.get(), qintra::dispid::Stop), 0);
    }
    // three different records: 1000 points, 800 points, the points as traced
    EXPECT_NE(variants[0], variants[1]);
    EXPECT_NE(variants[0], variants[2]);
    EXPECT_NE(variants[1], variants[2]);
}

TEST_F(DataExchange, TheLargestRecordComesWholeThroughGetData)
{
    // 2048 radii and 2048 Z values a side, all of five and six characters:
    // the traced-points record passes the 50,000 bytes of a Buffer
    auto shape = std::make_shared<TraceShape>();
    shape->clear();
    shape->radiusCount = 2048;
    shape->zCount = 2048;
    // The digits alone make 4096 * 5 + 4096 * 6 = 45,056 characters, and about one separator a
    // value brings them above 53,000. The remainder of i / 100 lets values differ along the line;
    // the last index gives 47, hence 13047 and -10047 below.
    for (int i = 0; i < 2048; ++i) {
        shape->rightRadii[i] = 12000 + i % 100;
        shape->leftRadii[i] = 13000 + i % 100;
        shape->rightZ[i] = -10000 - i % 100;
        shape->leftZ[i] = -11000 - i % 100;
    }
    shape->sidesPresent = 3;
    shape->traceType = 1;
    shape->hboxRight = shape->hboxLeft = 240.0f;
    shape->vboxRight = shape->vboxLeft = 240.0f;
    // This marker file sets debug level 3, at which GetData also writes the unmasked record to
    // QintraOUT.bin. It is written before the control is made.
    writeFile(u"debugON.txt"_s, "");
    EventSink sink;
    ComPtr<IDispatch> control = tracedControl(sink, shape);
    const QString text = getData(control.get(), 106);
    const QByteArray record = unmasked(text);
    EXPECT_GT(record.size(), TRACER::BufferSize);
    EXPECT_EQ(text.size(), 2 * record.size());
    // The last line of the record is there, so nothing was cut off at the end. The comparison with
    // the dump file then shows that the masking did not change the content either.
    EXPECT_TRUE(record.endsWith("_QINTRAID=0\r\n")) << record.right(40).toStdString();
    QFile dump(file(u"QintraOUT.bin"_s));
    ASSERT_TRUE(dump.open(QIODevice::ReadOnly));
    EXPECT_EQ(dump.readAll(), record);
    // every value is there
    auto set = std::make_unique<OmaDataSet>();
    // GetData gives the record from REQ=FIL on, so the FS that opens an OMA packet is put in front
    // before the data set reads it.
    set->feed("\x1c" + record);
    // Stops the test when radii are missing, so that the last element is not judged in an array
    // that was not filled.
    ASSERT_EQ(set->radiusCount, 2048);
    EXPECT_EQ(set->leftRadii[2047], 13047);
    EXPECT_EQ(set->zCount, 2048);
    EXPECT_EQ(set->rightZ[2047], -10047);
    EXPECT_EQ(call(control.get(), qintra::dispid::Stop), 0);
}

// The session itself ends well with event 9; it is GetShape that fails with -99. The formats
// include an unsupported one (2), the raw bytes (1) and the test data (102), which do not need the
// shape for their output and still give the driver's code.
TEST_F(DataExchange, WithoutAShapeEveryFormatGivesTheDriversCode)
{
    const QString error = u"Tracefunction stopped with error -99!"_s;
    for (const int format : {0, 1, 2, 50, 100, 102, 1024}) {
        SCOPED_TRACE(format);
        EventSink sink;
        ComPtr<IDispatch> control = tracedControl(sink, nullptr, -99);
        EXPECT_EQ(getData(control.get(), format), error);
        // GetShape comes first: no formatter, no -2, no test data
        EXPECT_EQ(plain(sink), (Events{{-998, error}}));
        EXPECT_TRUE(lockIsFree());
        EXPECT_EQ(call(control.get(), qintra::dispid::Stop), 0);
        // after Stop there is no driver at all
        sink.events.clear();
        // Once Stop has run, the same call gives a different text and raises no event, so "no
        // driver" and "a driver without a shape" can be told apart.
        EXPECT_EQ(getData(control.get(), format), u"No valid tracer object"_s);
        EXPECT_TRUE(sink.events.isEmpty());
    }
}

// Level 3 writes QintraOUT.bin, level 4 also Qintra1024.csv, level 0 neither. The level comes from
// the marker file or from StopLength, where 40 gives 4.
TEST_F(DataExchange, DumpFilesAtTheirDebugLevels)
{
    struct Case
    {
        const char *name;
        bool marker; // debugON.txt: level 3
        int stopLength; // above 10: the tens are the level
        bool outWritten, csvWritten;
    };
    const Case cases[] = {
        {"level 0", false, 0, false, false},
        {"level 3", true, 0, true, false},
        {"level 4", false, 40, true, true},
    };
    const auto shape = ovalShape();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one directory. A file left by the case before would open and pass for
        // one written at this level.
        QFile::remove(file(u"debugON.txt"_s));
        QFile::remove(file(u"QintraOUT.bin"_s));
        QFile::remove(file(u"Qintra1024.csv"_s));
        if (c.marker)
            writeFile(u"debugON.txt"_s, "");
        EventSink sink;
        qintra::setTracerMaker([shape](int) { return std::make_unique<ShapeDriver>(shape, 0, "raw", false); });
        ComPtr<IDispatch> control = localControl(sink);
        put(control.get(), qintra::dispid::StopLength, c.stopLength);
        EXPECT_EQ(call(control.get(), qintra::dispid::Start), 0);
        ASSERT_TRUE(waitFor(sink, 9));
        for (const int format : {100, 101, 106}) {
            SCOPED_TRACE(format);
            // The file is read after each format and has to equal that one output, so a new
            // GetData replaces what the last one wrote and does not append to it.
            const QString text = getData(control.get(), format);
            QFile out(file(u"QintraOUT.bin"_s));
            EXPECT_EQ(out.open(QIODevice::ReadOnly), c.outWritten);
            if (c.outWritten) {
                // the output as built, not masked
                EXPECT_EQ(out.readAll(), format == 101 ? text.toLatin1() : unmasked(text));
            }
        }
        const QString text1024 = getData(control.get(), 1024);
        QFile csv(file(u"Qintra1024.csv"_s));
        EXPECT_EQ(csv.open(QIODevice::ReadOnly), c.csvWritten);
        if (c.csvWritten) {
            EXPECT_EQ(csv.readAll(), unmasked(text1024));
        }
        EXPECT_EQ(call(control.get(), qintra::dispid::Stop), 0);
    }
}

// Feeds a record built from two ellipses into SetData and follows it through the importer into
// three kinds of output. The OMA import is complete when the call returns, so no waiting is needed
// before GetData.
TEST_F(DataExchange, SetDataReadsAnOmaAnswerRecordAtOnce)
{
    const OmaBuildResult built = BuildOmaRecord(ellipseTable(1000, 26.0, 17.5), ellipseTable(1000, 25.0, 18.0));
    // The two cases that use mid(1) are meant to drop exactly this byte.
    ASSERT_TRUE(built.record.startsWith('\x1c'));
    struct Case
    {
        const char *name;
        int format;
        QByteArray record;
    };
    const Case cases[] = {
        {"as built", 100, built.record},
        {"without its leading FS", 100, built.record.mid(1)},
        {"another OMA format", 21, built.record},
        {"the last OMA format", 102, built.record.mid(1)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EventSink sink;
        ComPtr<IDispatch> control = localControl(sink);
        EXPECT_EQ(setData(control.get(), c.format, hexOf(c.record)), 0);
        // the events came during the call, in this order
        EXPECT_EQ(plain(sink), (Events{{301, u"Generate OMA Reader."_s}, {302, u"OMA Reader."_s},
                                       {303, u"Scanning OMA data ..."_s}, {9, u"Data successfully scanned."_s}}));
        EXPECT_TRUE(lockIsFree());
        const QString text = getData(control.get(), 0);
        ASSERT_EQ(text.size(), 524) << text.toStdString();
        // The box in the text is the builder's own box in hundredths, cut by int() as the
        // formatter cuts it.
        EXPECT_EQ(text.left(4).toInt(), int(built.boxWidth * 100));
        EXPECT_EQ(text.mid(4, 4).toInt(), int(built.boxHeight * 100));
        EXPECT_EQ(text.mid(12, 4), u"2600"_s);
        // Slot 32 of 128 lies at 32 * 360 / 128 = 90 degrees, where the right ellipse has its half
        // axis of 17.5 mm.
        EXPECT_EQ(text.mid(12 + 4 * 32, 4), u"1750"_s); // 90 degrees
        // the importer keeps the record's bytes as a session's driver would
        EXPECT_EQ(unmasked(getData(control.get(), 1)), built.record);
        // the imported shape goes on into the other formats, as a shape of
        // no tracer type (-1)
        const QByteArray oma = unmasked(getData(control.get(), 100));
        EXPECT_TRUE(oma.startsWith("REQ=FIL\r\n"));
        EXPECT_TRUE(oma.contains("\r\nMNAME=?\r\n"));
        EXPECT_TRUE(oma.contains("\r\n_QINTRAID=-1\r\n"));
        const QByteArray mo1 = unmasked(getData(control.get(), 35));
        EXPECT_EQ(mo1.size(), 4627);
        // -1 + 42 = 41, by the same sum that gives 73 for tracer type 31.
        EXPECT_EQ(mo1.mid(4561, 20), "              000041");
        EXPECT_EQ(call(control.get(), qintra::dispid::Stop), 0);
        EXPECT_TRUE(plain(sink).contains(qMakePair(98, u"Cleanup."_s)));
    }
}

// A refused format must leave the control as it was: the traced driver still answers with the same
// shape. The formats include some that GetData knows (0, 1, 35, 1024) but SetData does not import.
TEST_F(DataExchange, UnsupportedSetDataFormatsKeepTheDriverAndTheLockFree)
{
    const auto shape = ovalShape();
    for (const int format : {0, 1, 35, 1024, 999, -1}) {
        SCOPED_TRACE(format);
        EventSink sink;
        ComPtr<IDispatch> control = tracedControl(sink, shape);
        const QString before = getData(control.get(), 0);
        sink.events.clear();
        // The returned code and the event differ: -22 is the result, -2 the number the host sees
        // in the event.
        EXPECT_EQ(setData(control.get(), format, u"1C414E533D"_s), -22);
        EXPECT_EQ(plain(sink), (Events{{-2, u"Unsupported format type."_s}}));
        EXPECT_TRUE(lockIsFree());
        EXPECT_EQ(getData(control.get(), 0), before);
        // and the next session runs as always
        sink.events.clear();
        EXPECT_EQ(call(control.get(), qintra::dispid::Start), 0);
        EXPECT_TRUE(waitFor(sink, 9));
        EXPECT_EQ(getData(control.get(), 0), before);
        EXPECT_EQ(call(control.get(), qintra::dispid::Stop), 0);
    }
}

// Gives the OMA importer input that is cut, oversized, malformed or random, and checks the result,
// the events after the first three, and what GetData finds afterwards.
TEST_F(DataExchange, SetDataOfBadOmaInput)
{
    const OmaBuildResult built = BuildOmaRecord(ellipseTable(400, 26.0, 17.5), {});
    const QString good = hexOf(built.record);
    QByteArray noise(50000, 0);
    // A fixed seed gives the same noise on each run, so a failure can be repeated.
    QRandomGenerator random(42);
    for (char &b : noise)
        b = char(random.bounded(256));
    const QString syntax310 = u"Syntax error -310 in OMA protokoll ..."_s;
    struct Case
    {
        const char *name;
        QString text;
        // 0 does not promise a shape: a record without ANS returns 0 as well and reports its
        // trouble only through event -305. Whether a shape came is told by slot0.
        int result;
        Events events; // after 301, 302, 303
        QString slot0 = {}; // GetData(0)'s first radius, empty when it finds no shape
    };
    // The oversized texts raise -310 twice, once for the size and once as the syntax error that is
    // returned. 50,000 bytes of noise make exactly 100,000 digits and are refused like 100,001
    // characters. In the binary rows the bytes C4 09 are the first radius, low byte first: 0x09C4
    // = 2500. "\x1c" stands as a literal of its own before ANS, because the A would otherwise be
    // read as a further hex digit of the escape.
    const std::vector<Case> cases{
        {"empty text", QString(), 0, {{-305, u"RESPOND_PACKET expected ..."_s}}},
        {"odd length: the last digit stands alone", good.left(good.size() - 1), 0,
         {{9, u"Data successfully scanned."_s}}, u"2600"_s},
        {"characters that are no hex digits", u"1CZZ414E533D3F3F"_s, 0, {{-305, u"RESPOND_PACKET expected ..."_s}}},
        {"100,001 characters", QString(100001, u'A'), -310,
         {{-310, u"Input string ecxeeds expected size."_s}, {-310, syntax310}}},
        {"a record without ANS", hexOf("\x1cREQ=TRC\r\nJOB=1\r\n\x1e\x1d"), 0,
         {{-305, u"RESPOND_PACKET expected ..."_s}}},
        {"an answer that is no trace answer", hexOf("\x1c" "ANS=INI\r\nSTATUS=0\r\n\x1e\x1d"), 0,
         {{-304, u"ANS_JOB expected ..."_s}}},
        // a text count is what the lines hold; binary counts are checked
        {"a text count beyond its values", hexOf("\x1c" "ANS=TRC\r\nTRCFMT=1;5000;E;R;F\r\nR=2500;2600;2500\r\n\x1e\x1d"), 0,
         {{9, u"Data successfully scanned."_s}}, u"2500"_s},
        // values the data set refuses are no trace answer
        {"a binary count beyond the arrays", hexOf("\x1c" "ANS=TRC\r\nTRCFMT=3;5000;E;R;F\r\nR=\xc4\x09\x01\x01\r\n\x1e\x1d"), -30,
         {{-30, u"Syntax error -30 in OMA protokoll ..."_s}}},
        // the values up to the line's end, as a radius line cut short is read
        {"a binary count beyond its bytes", hexOf("\x1c" "ANS=TRC\r\nTRCFMT=2;3000;E;R;F\r\nR=\xc4\x09\x01\x01\r\n\x1e\x1d"), 0,
         {{9, u"Data successfully scanned."_s}}, u"2500"_s},
        {"a quoted text without its end", hexOf("\x1c" "ANS=TRC\r\nJOB=\"42\r\n\x1e\x1d"), 9876,
         {{9876, u"Syntax error 9876 in OMA protokoll ..."_s}}},
        {"50,000 bytes of noise", hexOf(noise), -310,
         {{-310, u"Input string ecxeeds expected size."_s}, {-310, syntax310}}},
        {"noise as text", QString::fromLatin1(noise.left(20000)), 0, {{-305, u"RESPOND_PACKET expected ..."_s}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EventSink sink;
        ComPtr<IDispatch> control = localControl(sink);
        EXPECT_EQ(setData(control.get(), 100, c.text), c.result);
        const Events events = plain(sink);
        ASSERT_GE(events.size(), 3);
        // The three opening events come for any of these inputs, even for a text that is then
        // refused for its size.
        EXPECT_EQ(numbers(events.mid(0, 3)), (QList<int>{301, 302, 303}));
        EXPECT_EQ(events.mid(3), c.events);
        EXPECT_TRUE(lockIsFree());
        // a failed import leaves the importer without a shape, and so does
        // a record whose radii did not fit
        sink.events.clear();
        const QString text = getData(control.get(), 0);
        if (!c.slot0.isEmpty()) {
            EXPECT_EQ(text.size(), 524);
            EXPECT_EQ(text.mid(12, 4), c.slot0);
        } else {
            // -99 and not "No valid tracer object": after a failed import the control still holds
            // a driver, the importer, which has no shape to give.
            EXPECT_EQ(text, u"Tracefunction stopped with error -99!"_s);
            EXPECT_EQ(numbers(plain(sink)), QList<int>{-998});
        }
    }
}

// Unlike the OMA import, these importers answer the call with 0 first, and event 9 follows through
// the event loop. A traced control supplies the record, so the export and the import are checked
// against each other.
TEST_F(DataExchange, NidekAndWecoImportsPostTheirEventAfterTheCall)
{
    // the Nidek record of the oval, as GetData(10) gives it (its 1000
    // radii fall into the 128 slots as the record's do)
    const auto shape = ovalShape(1000);
    EventSink source;
    ComPtr<IDispatch> traced = tracedControl(source, shape);
    const QByteArray nidek = unmasked(getData(traced.get(), 10));
    ASSERT_EQ(nidek.size(), 1152);
    // The 128 radii without the twelve digits of box and bridge, kept as the reference for the
    // imported shape.
    const QString slotTexts = getData(traced.get(), 0).mid(12);
    EXPECT_EQ(call(traced.get(), qintra::dispid::Stop), 0);
    // The maker is emptied before the imports, so ShapeDriver has no part in what follows.
    qintra::setTracerMaker({});

    for (const int format : {10, 20, 52}) {
        SCOPED_TRACE(format);
        EventSink sink;
        ComPtr<IDispatch> control = localControl(sink);
        EXPECT_EQ(setData(control.get(), format, hexOf(nidek)), 0);
        // posted: not yet there when the call returns
        EXPECT_TRUE(sink.events.isEmpty());
        ASSERT_TRUE(waitFor(sink, 9));
        EXPECT_EQ(plain(sink), (Events{{9, u"Data imported."_s}}));
        // the round trip keeps the right radii (within the record's hundredths)
        const QString text = getData(control.get(), 0);
        ASSERT_GE(text.size(), 524);
        // Each radius of the oval lies between 1750 and 2600 and takes exactly four characters, so
        // slot k starts at 4 * k. A difference of one hundredth is allowed for the rounding in the
        // record.
        for (int k = 0; k < 128; ++k)
            EXPECT_NEAR(text.mid(12 + 4 * k, 4).toInt(), slotTexts.mid(4 * k, 4).toInt(), 1) << k;
        // the Nidek record comes back as it went in
        EXPECT_EQ(unmasked(getData(control.get(), 1)), nidek);
    }
    struct Case
    {
        int format;
        QString text;
        int result;
        int event;
        bool shape; // the driver's GetShape takes the short record
    };
    const Case cases[] = {
        {50, u"0D0A"_s, 0, 9, false},
        // imported, but two bytes hold no record to decode
        {10, u"0102"_s, 0, 9, false},
        // a text Buffer cannot hold: the importer throws and SetData reports it
        {10, QString(100001, u'0'), -87, -87, false},
        {50, QString(100001, u'0'), -87, -87, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.format);
        EventSink sink;
        ComPtr<IDispatch> control = localControl(sink);
        EXPECT_EQ(setData(control.get(), c.format, c.text), c.result);
        if (c.event == -87) {
            // Checked before the event loop runs again: at this point -87 is the one event there.
            // The -310 awaited below arrives after the call.
            EXPECT_EQ(plain(sink), (Events{{-87, u"ERROR -87."_s}}));
        }
        EXPECT_TRUE(lockIsFree());
        // Both outcomes have a later event: -310 for the text that is too long, 9 for one that was
        // taken in, even if its bytes make no record.
        ASSERT_TRUE(waitFor(sink, c.event == -87 ? -310 : 9));
        // the driver's own answer to what it holds
        const QString text = getData(control.get(), 0);
        if (c.shape) {
            EXPECT_EQ(text.size(), 524);
        } else {
            EXPECT_TRUE(text.startsWith(u"Tracefunction stopped with error "_s)) << text.toStdString();
        }
    }
}

// An import replaces the control's driver. The count of live drivers shows that the old one is
// destroyed, first when its session is still running, then when it has already ended.
TEST_F(DataExchange, SetDataDuringASessionStopsItAndReleasesTheReplacedDriver)
{
    const auto shape = ovalShape();
    qintra::setTracerMaker([shape](int) { return std::make_unique<ShapeDriver>(shape, 0, "raw", true); });
    EventSink sink;
    ComPtr<IDispatch> control = localControl(sink);
    EXPECT_EQ(call(control.get(), qintra::dispid::Start), 0);
    // Event 5 is raised by Trace itself just before its waiting loop, so the session has surely
    // got that far when SetData is called.
    ASSERT_TRUE(waitFor(sink, 5));
    EXPECT_EQ(liveDrivers, 1);
    sink.events.clear();
    const OmaBuildResult built = BuildOmaRecord(ellipseTable(400, 26.0, 17.5), {});
    EXPECT_EQ(setData(control.get(), 100, hexOf(built.record)), 0);
    const Events events = plain(sink);
    // Four events for the end of the session and four for the import.
    ASSERT_GE(events.size(), 8);
    // the session ended as Stop ends it, then the import
    EXPECT_EQ(events.mid(0, 4), (Events{{98, u"Stop() called."_s}, {98, u"Thread ended."_s}, {98, u"Cleanup."_s},
                                        {-123, u"Tracer stopped ."_s}}));
    EXPECT_EQ(numbers(events.mid(4)), (QList<int>{301, 302, 303, 9}));
    EXPECT_TRUE(sessionThreadsGone());
    EXPECT_EQ(liveDrivers, 0);
    EXPECT_EQ(getData(control.get(), 0).mid(12, 4), u"2600"_s);

    // a finished session's driver goes when an import replaces it
    qintra::setTracerMaker([shape](int) { return std::make_unique<ShapeDriver>(shape, 0, "raw", false); });
    sink.events.clear();
    EXPECT_EQ(call(control.get(), qintra::dispid::Start), 0);
    ASSERT_TRUE(waitFor(sink, 9));
    // With the session's thread gone, the one driver still counted is not kept alive by that
    // thread.
    EXPECT_TRUE(sessionThreadsGone());
    EXPECT_EQ(liveDrivers, 1);
    sink.events.clear();
    EXPECT_EQ(setData(control.get(), 100, hexOf(built.record)), 0);
    // No 98 and no -123 this time: there is no running session to stop.
    EXPECT_EQ(numbers(plain(sink)), (QList<int>{301, 302, 303, 9}));
    EXPECT_EQ(liveDrivers, 0);
    EXPECT_EQ(call(control.get(), qintra::dispid::Stop), 0);
}

// A TracerTyp of 1000 and more makes Start read SetData.bin and import it instead of tracing. The
// format is what lies above 1000: 1010 imports as 10, 1100 as 100, and 1035 as 35, which SetData
// refuses.
TEST_F(DataExchange, FileTestModeOfStart)
{
    const auto shape = ovalShape();
    EventSink source;
    ComPtr<IDispatch> traced = tracedControl(source, shape);
    const QByteArray nidek = unmasked(getData(traced.get(), 10));
    EXPECT_EQ(call(traced.get(), qintra::dispid::Stop), 0);
    qintra::setTracerMaker({});
    const OmaBuildResult oma = BuildOmaRecord(ellipseTable(400, 26.0, 17.5), {});

    // The file holds UTF-16 text, so one record byte takes two hex digits and four file bytes. The
    // units are in the machine's own byte order, which has to be low byte first to agree with the
    // mark FF FE used in the table.
    auto utf16 = [](const QString &text) {
        return QByteArray(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
    };
    struct Case
    {
        const char *name;
        int tracerTyp;
        bool withFile;
        QByteArray file;
        Events direct; // raised during Start
        int posted; // event that follows, 0 for none
    };
    const std::vector<Case> cases{
        {"a Nidek record", 1010, true, utf16(hexOf(nidek)),
         {{0, u"Tracer started"_s}, {0, u"Shape from file."_s}}, 9},
        {"an OMA record, an odd last byte left out", 1100, true, utf16(hexOf(oma.record)) + 'X',
         {{0, u"Tracer started"_s}, {0, u"Shape from file."_s}, {301, u"Generate OMA Reader."_s},
          {302, u"OMA Reader."_s}, {303, u"Scanning OMA data ..."_s}, {9, u"Data successfully scanned."_s}},
         0},
        // a byte-order mark in front is no character of the record
        {"an OMA record behind a byte-order mark", 1100, true, QByteArray("\xFF\xFE", 2) + utf16(hexOf(oma.record)),
         {{0, u"Tracer started"_s}, {0, u"Shape from file."_s}, {301, u"Generate OMA Reader."_s},
          {302, u"OMA Reader."_s}, {303, u"Scanning OMA data ..."_s}, {9, u"Data successfully scanned."_s}},
         0},
        {"a Nidek record behind a byte-order mark", 1010, true, QByteArray("\xFF\xFE", 2) + utf16(hexOf(nidek)),
         {{0, u"Tracer started"_s}, {0, u"Shape from file."_s}}, 9},
        {"no file", 1010, false, {}, {{0, u"Tracer started"_s}}, 0},
        {"a format SetData refuses", 1035, true, utf16(hexOf(nidek)),
         {{0, u"Tracer started"_s}, {0, u"Shape from file."_s}, {-2, u"Unsupported format type."_s}}, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Needed for the "no file" case, which would otherwise find the file of the case before
        // it.
        QFile::remove(file(u"SetData.bin"_s));
        if (c.withFile)
            writeFile(u"SetData.bin"_s, c.file);
        EventSink sink;
        ComPtr<IDispatch> control = localControl(sink);
        put(control.get(), qintra::dispid::TracerTyp, c.tracerTyp);
        // Start returns 0 in each case, also without a file and with a refused format. The
        // difference shows in the events and in what GetData finds.
        EXPECT_EQ(call(control.get(), qintra::dispid::Start), 0);
        EXPECT_EQ(plain(sink), c.direct);
        // the file is read, never written
        if (c.withFile) {
            EXPECT_EQ(readFileBytes(file(u"SetData.bin"_s)), c.file);
        }
        // no session runs in this mode (the events hold no "Tracer-thread
        // created.", and no session thread is left)
        EXPECT_TRUE(sessionThreadsGone());
        if (c.posted) {
            ASSERT_TRUE(waitFor(sink, c.posted));
            EXPECT_EQ(plain(sink).last(), qMakePair(9, u"Data imported."_s));
        }
        const QString text = getData(control.get(), 0);
        // A shape is expected if event 9 came during Start (OMA) or was posted after it (Nidek).
        // The missing file and the refused format leave the control without a driver.
        if (c.direct.last().first == 9 || c.posted == 9)
            EXPECT_EQ(text.mid(12, 4), u"2600"_s) << text.toStdString();
        else
            EXPECT_EQ(text, u"No valid tracer object"_s);
    }
}

TEST_F(DataExchange, TwoControlsAndAWorkerNeverMeetInADriverReplacement)
{
    // Control A runs session after session; while its worker drops the last
    // driver and stores its own, the host asks A for the shape and lets
    // control B import and export (the controls refuse calls from other
    // threads, so the host's calls all come from this one). Every answer
    // must be whole, and ThreadSanitizer watches the drivers change hands.
    const auto shape = ovalShape();
    qintra::setTracerMaker([shape](int) { return std::make_unique<ShapeDriver>(shape, 0, "raw", false); });
    const OmaBuildResult built = BuildOmaRecord(ellipseTable(400, 26.0, 17.5), ellipseTable(400, 25.0, 18.0));
    const QString record = hexOf(built.record);

    EventSink sinkA, sinkB;
    ComPtr<IDispatch> a = localControl(sinkA);
    ComPtr<IDispatch> b = localControl(sinkB);
    ASSERT_EQ(call(a.get(), qintra::dispid::Start), 0);
    ASSERT_TRUE(waitFor(sinkA, 9));
    // The reference answers are taken while nothing else runs. In the loop a text has to equal its
    // reference, so a half-filled shape counts as wrong.
    const QString traced = getData(a.get(), 0);
    ASSERT_EQ(traced.size(), 524);
    EXPECT_EQ(call(a.get(), qintra::dispid::Stop), 0);
    ASSERT_EQ(setData(b.get(), 100, record), 0);
    const QString imported = getData(b.get(), 0);
    const QString importedMo1 = getData(b.get(), 35);
    ASSERT_EQ(imported.size(), 524);

    const QString none = u"No valid tracer object"_s;
    // The mismatches are counted and judged once at the end, so a failure does not print a message
    // for each of the 120 rounds.
    int wrong = 0;
    for (int session = 0; session < 40; ++session) {
        sinkA.events.clear();
        sinkB.events.clear();
        EXPECT_EQ(call(a.get(), qintra::dispid::Start), 0);
        // the worker may be between dropping the last driver and storing
        // its own: either no driver or a whole shape
        for (int k = 0; k < 3; ++k) {
            const QString text = getData(a.get(), 0);
            if (text != traced && text != none)
                ++wrong;
            // B gets a new importer in each round, and its shape, its MO1 record and its raw bytes
            // are read back at once, while A's worker may be changing its own driver.
            if (setData(b.get(), 100, record) != 0 || getData(b.get(), 0) != imported ||
                getData(b.get(), 35) != importedMo1 || unmasked(getData(b.get(), 1)) != built.record)
                ++wrong;
        }
        ASSERT_TRUE(waitFor(sinkA, 9));
        // After event 9 the answer "no driver" is no longer accepted: the new driver must be in
        // place.
        EXPECT_EQ(getData(a.get(), 0), traced);
        EXPECT_EQ(unmasked(getData(a.get(), 1)), "raw");
        // Every fourth session is stopped, so the next Start finds no driver; the others leave
        // theirs for the next session to replace. Both ways of changing drivers get their turn.
        if (session % 4 == 3) {
            EXPECT_EQ(call(a.get(), qintra::dispid::Stop), 0);
        }
    }
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(call(a.get(), qintra::dispid::Stop), 0);
    // The controls must let go of their drivers before the count can be 0.
    a.reset();
    b.reset();
    EXPECT_TRUE(sessionThreadsGone());
    EXPECT_EQ(liveDrivers, 0);
}

} // namespace

namespace {

// Ends the process with the case's name when a call has not returned within
// the ceiling: a host's thread that waits forever would otherwise leave
// only the suite's time-out.
class Watchdog
{
public:
    // The thread is started in the body, when the mutex, the condition and the flag it uses have
    // been constructed. From then on the time runs until the object is destroyed.
    Watchdog(std::string what, int ms) : m_what(std::move(what))
    {
        m_thread = std::thread([this, ms] {
            std::unique_lock<std::mutex> lock(m_mutex);
            // The predicate is tested before the first wait and after each wake-up. A call that
            // returns before this thread gets here is noticed, and a spurious wake-up does not end
            // the wait.
            if (!m_done.wait_for(lock, std::chrono::milliseconds(ms), [this] { return m_returned; })) {
                std::fprintf(stderr, "no return within %d ms: %s\n", ms, m_what.c_str());
                // A call stuck in a lock cannot be ended from outside, so the whole process goes.
                // The name printed before it tells which case hung.
                std::abort();
            }
        });
    }
    ~Watchdog()
    {
        {
            // The flag is set under the mutex, so the change cannot slip in between the thread's
            // test and its sleep and be missed. The block ends before join(), because the thread
            // needs the mutex to leave its wait.
            std::lock_guard<std::mutex> lock(m_mutex);
            m_returned = true;
        }
        m_done.notify_all();
        // Has to come before the members are destroyed: the thread still uses them, and destroying
        // a joinable std::thread ends the program.
        m_thread.join();
    }

private:
    std::string m_what;
    std::mutex m_mutex;
    std::condition_variable m_done;
    bool m_returned = false;
    std::thread m_thread;
};

} // namespace

// Runs 70 combinations: the 14 event positions of the six exchanges, each with the five calls a
// host's handler might make there. Each combination has a control of its own.
TEST_F(DataExchange, CallsFromInsideTheEventsOfAnExchangeReturn)
{
    // The host's handler of an event raised during GetData or SetData calls
    // the control again, while the exchange holds the driver lock. Every
    // such call returns, a Stop ends the session with its own events, and
    // the control runs the next session as always.
    const auto shape = ovalShape();
    const OmaBuildResult built = BuildOmaRecord(ellipseTable(400, 26.0, 17.5), ellipseTable(400, 25.0, 18.0));
    const QString record = hexOf(built.record);
    struct Exchange
    {
        const char *name;
        std::function<void(IDispatch *)> run;
        // Also the list of places at which the handler strikes: the loop below runs the exchange
        // once for each number and action.
        QList<int> events; // what the exchange raises during its call
    };
    const std::vector<Exchange> exchanges{
        {"GetData of OMA", [](IDispatch *c) { getData(c, 100); }, {50, 51}},
        {"GetData of test data", [](IDispatch *c) { getData(c, 102); }, {99}},
        {"GetData of an unknown format", [](IDispatch *c) { getData(c, 7); }, {-2, -998}},
        {"SetData of an OMA record", [&](IDispatch *c) { EXPECT_EQ(setData(c, 100, record), 0); }, {301, 302, 303, 9}},
        {"SetData of a record without ANS",
         [](IDispatch *c) { setData(c, 100, hexOf("\x1cREQ=TRC\r\nJOB=1\r\n\x1e\x1d")); }, {301, 302, 303, -305}},
        {"SetData of an unknown format", [](IDispatch *c) { EXPECT_EQ(setData(c, 35, u"00"_s), -22); }, {-2}},
    };
    struct Action
    {
        const char *name;
        std::function<void(IDispatch *)> call;
        // True when the action ends in a Stop, whose own events are then looked for.
        bool stops;
    };
    const std::vector<Action> actions{
        {"Stop", [](IDispatch *c) { EXPECT_EQ(call(c, qintra::dispid::Stop), 0); }, true},
        {"Start", [](IDispatch *c) { EXPECT_EQ(call(c, qintra::dispid::Start), 0); }, false},
        {"Start and Stop",
         [](IDispatch *c) {
             EXPECT_EQ(call(c, qintra::dispid::Start), 0);
             EXPECT_EQ(call(c, qintra::dispid::Stop), 0);
         },
         true},
        // the driver the call finds may be an importer half-way through
        {"GetData", [](IDispatch *c) { EXPECT_FALSE(getData(c, 0).isEmpty()); }, false},
        {"SetData", [&](IDispatch *c) { EXPECT_EQ(setData(c, 100, record), 0); }, false},
    };
    const int ceiling = waitCeilingMs(60000);
    for (const Exchange &exchange : exchanges) {
        for (const int event : exchange.events) {
            for (const Action &action : actions) {
                const std::string what =
                    std::string(action.name) + " from event " + std::to_string(event) + " of " + exchange.name;
                SCOPED_TRACE(what);
                EventSink sink;
                ComPtr<IDispatch> control = tracedControl(sink, shape);
                IDispatch *c = control.get();
                // The handler acts once. A SetData made from event 301 raises 301 again, and
                // without this flag it would call itself without end; the flag is therefore set
                // before the action runs.
                bool called = false;
                sink.onEvent = [&](int number) {
                    if (number != event || called)
                        return;
                    called = true;
                    action.call(c);
                };
                {
                    // Watches the exchange alone. It is destroyed at the end of the block, so the
                    // waits further down do not count against its time.
                    const Watchdog watchdog(what, ceiling);
                    exchange.run(c);
                }
                // The handler refers to locals of this pass, and the checks that follow start
                // another session, whose events it should not answer.
                sink.onEvent = {};
                // If the event had never come, the action would not have run and the pass would
                // have proved nothing.
                EXPECT_TRUE(called);
                const Events seen = plain(sink);
                if (action.stops) {
                    EXPECT_TRUE(seen.contains(qMakePair(98, u"Stop() called."_s)));
                    EXPECT_TRUE(seen.contains(qMakePair(-123, u"Tracer stopped ."_s)));
                    // Stop must not give up on the session's thread and report it as still
                    // running.
                    EXPECT_FALSE(seen.contains(qMakePair(98, u"Thread still active."_s)));
                }
                // a session begun inside the handler runs once the exchange
                // has let the lock go, unless a Stop came after it
                const auto sessionEnded = [&] {
                    QElapsedTimer waited;
                    waited.start();
                    while (waited.elapsed() < ceiling) {
                        // The text is compared, not just the number: an OMA import also ends with
                        // event 9, but with "Data successfully scanned.". Events are processed
                        // between the looks, so what is posted to this thread can reach the sink.
                        if (plain(sink).contains(qMakePair(9, u"Data successfully received."_s)) &&
                            !qintra::sessionRunning())
                            return true;
                        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
                    }
                    return false;
                };
                // Compared as a std::string, since == on two const char pointers would compare
                // addresses. "Start and Stop" is left out because its session may be stopped
                // before it delivers anything.
                if (action.name == std::string("Start")) {
                    EXPECT_TRUE(sessionEnded());
                }
                EXPECT_TRUE(lockIsFree());
                // Without this a 9 from the session begun in the handler would satisfy the next
                // wait before the new session has delivered.
                sink.events.clear();
                EXPECT_EQ(call(c, qintra::dispid::Start), 0);
                EXPECT_TRUE(sessionEnded());
                EXPECT_EQ(getData(c, 0).size(), 524);
                EXPECT_EQ(call(c, qintra::dispid::Stop), 0);
                // Released inside the loop, so the check that no session thread is left covers
                // this control before the next one is made.
                control.reset();
                EXPECT_TRUE(sessionThreadsGone());
            }
        }
    }
}
