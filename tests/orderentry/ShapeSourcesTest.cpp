// The frame page's shape sources: tracing sessions through a scripted
// tracer, the ESSIBOX file, and the dialog sources with their answers.

#include "FrameTestShapes.h"
#include "Helpers.h"
#include "Init.h"
#include "MessageBox.h"
#include "OmaBuilders.h"
#include "OmaExports.h"
#include "OmaNormalize.h"
#include "OrderEntryDialogs.h"
#include "OrderEntryHarness.h"
#include "ShapeSources.h"
#include "ShapeStorage.h"
#include "TracerControl.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <cmath>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

// A 128-radius text: the box and bridge in its header, radius r (mm) at every angle.
QString text128(int a, int b, int bridge, double r)
{
    // Three header fields of four digits in hundredths of a millimetre, so 5000 is 50.00 mm. With
    // 128 radii of four characters each the text is 12 + 512 = 524 characters long.
    QString text = QString::asprintf("%04d%04d%04d", a, b, bridge);
    // Radii are rounded to hundredths and padded to four characters, so 25 mm becomes 2500. The
    // index is not used, which makes the shape a circle.
    for (int i = 0; i < 128; ++i)
        text += QString::asprintf("%4d", int(std::lround(r * 100)));
    return text;
}

// A traced record of both sides (or the right only), in storage form.
QString tracedRecord(bool bothSides = true, const QByteArray &moreLines = {})
{
    // Eight radii in hundredths, from 25 to 27 mm. Expected results rely on this record arriving
    // in format 1 with 8 points, since the order stores it in another format.
    QByteArray record = "TRCFMT=1;8;E;R;F\r\nR=2500;2600;2700;2600;2500;2600;2700;2600\r\n";
    if (bothSides)
        record += "TRCFMT=1;8;E;L;F\r\nR=2500;2600;2700;2600;2500;2600;2700;2600\r\n";
    // Extra lines go after the sides and are scrambled together with them, so they travel as part
    // of the same record.
    record += moreLines;
    return QString::fromLatin1(ScrambleToHex(record));
}

// A successful read: the text is filled, exception class and message stay empty.
TracerData ok(const QString &text)
{
    return {true, text, {}, {}};
}

// A read that failed with an exception inside the control: no text, but the class and message that
// the user's message box quotes.
TracerData raised(const QString &cls, const QString &message)
{
    return {false, {}, cls, message};
}

// A file that is missing or cannot be opened reads as empty, so an empty log and no log at all
// look the same to the tests.
QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Truncates, so a shorter content leaves no rest of an older file. ASSERT_TRUE needs a function
// that returns void, and its failure leaves only this helper, not the calling test.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// Opens a fresh order form for each test and points the program's directory at the harness's
// temporary one. The globals it changes are put back afterwards, because other tests in the same
// process read them too.
class ShapeSourcesTest : public ::testing::Test
{
protected:
    OrderEntryHarness h;
    // Both old values are taken when the fixture is constructed, which is before SetUp()
    // overwrites them.
    QString previousProgramDir = Init::ProgramDir;
    bool previousDebug = Init::DebugMode;

    void SetUp() override
    {
        // The replacement files SHAPEDATA0.TXT and SHAPEDATA.TXT are looked for here, so a test
        // decides by writing them whether they exist.
        Init::ProgramDir = h.dir.path();
        Init::DebugMode = true;
        h.openNew();
        // Opening the form comes first; the memo is emptied after it so that comparisons start
        // from nothing.
        h.c().setText(u"Memo1"_s, {});
    }
    void TearDown() override
    {
        Init::ProgramDir = previousProgramDir;
        Init::DebugMode = previousDebug;
    }

    TracerControlStandIn &tracer() { return h.tracer(); }
    OrderEntryDialogsStandIn &dialogs() { return *h.entry->dialogsStandIn(); }
    ShapeSources &sources() { return h.entry->shapeSources(); }
    QByteArray log() const { return readFile(Init::LogPath()); }

    // A press on Trace, then the session's events as the control raises them.
    void session(const QList<std::pair<int, QString>> &events)
    {
        // The press empties the order's shape, then the events arrive directly, without a thread.
        // An event that reads data does so inside TraceEvent(), so the answers must be queued
        // before session() is called.
        h.c().run(u"TraceClick"_s);
        for (const auto &[n, text] : events)
            tracer().TraceEvent(n, text);
    }
};

TEST_F(ShapeSourcesTest, WhichEventsReachTheMemoAndTheLogAndWhichReadTheData)
{
    // The memo line is cut to 255 characters after the number has been added, so with 300
    // characters of text the number is lost as well.
    const QString longText(300, u'x');
    // Each row is one event. Number 9 reads the data whatever its text says, while 15 does so only
    // when the text contains the word successfully; the same word with number 10 does nothing.
    const struct
    {
        int number;
        QString text;
        std::optional<QString> memo; // none: the memo stays empty
        bool reads;
    } cases[] = {
        {1, u"Tracer-thread created."_s, u"Tracer-thread created. ( 1 ) "_s, false},
        {9, u"Data successfully received."_s, u"Data successfully received. ( 9 ) "_s, true},
        {9, u"anything"_s, u"anything ( 9 ) "_s, true},
        {15, u"Data successfully scanned."_s, u"Data successfully scanned. ( 15 ) "_s, true},
        {15, u"Data scanned."_s, u"Data scanned. ( 15 ) "_s, false},
        {-9, u"Tracefunction cancled!"_s, u"Tracefunction cancled! ( -9 ) "_s, false},
        {-123, u"Tracer stopped ."_s, u"Tracer stopped . ( -123 ) "_s, false},
        {4711, {}, u" ( 4711 ) "_s, false},
        {77, longText, longText.left(255), false},
        {5, u"Opening serial port."_s, std::nullopt, false},
        {10, u"successfully"_s, std::nullopt, false},
        {12, u"Checksum"_s, std::nullopt, false},
        {20, u"Answer"_s, std::nullopt, false},
        {31, u"Ack"_s, std::nullopt, false},
        {199, u"trace text"_s, std::nullopt, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.number);
        h.c().setText(u"Memo1"_s, {});
        // Without this the log would still hold the lines of earlier rows, and the checks for an
        // empty log would fail.
        QFile::remove(Init::LogPath());
        // The list of reads grows over the whole test, so each row looks at the difference.
        const int readsBefore = int(tracer().reads().size());
        tracer().TraceEvent(c.number, c.text);
        EXPECT_EQ(h.c().text(u"Memo1"_s), c.memo.value_or(QString()));
        if (c.memo) {
            EXPECT_TRUE(log().contains((u"[Tracing] "_s + *c.memo).toUtf8())) << log().toStdString();
        } else if (!c.reads) {
            EXPECT_TRUE(log().isEmpty()) << log().toStdString();
        }
        // A reading event fetches twice: the 128-radius text with GetData(0) and the record with
        // GetData(100).
        EXPECT_EQ(tracer().reads().size() - readsBefore, c.reads ? 2 : 0);
    }
    // lines follow each other in the memo
    h.c().setText(u"Memo1"_s, {});
    // Lines are separated by a line break and each ends with the blank after the bracket; no break
    // follows the last one.
    tracer().TraceEvent(1, u"a"_s);
    tracer().TraceEvent(2, u"b"_s);
    EXPECT_EQ(h.c().text(u"Memo1"_s), u"a ( 1 ) \nb ( 2 ) "_s);
}

// One row of the data path: what the control gives, the settings, and the order state after.
struct DataCase
{
    const char *name;
    // Answers to GetData(0), the 128-radius text with the box in its header, and to GetData(100),
    // the record in storage form.
    TracerData data0, data100;
    bool completeFrame = false;
    // JA in the first leaves PD and height alone; JA in the second ticks the thickness
    // optimisation box RMDM.
    QString noPdAuto = u"NEIN"_s, autoMdr = u"NEIN"_s;
    QString presetPdR; // FRPD_R before the trace
    // expected
    bool shape = true; // false: a failed trace, nothing else changed
    // Width, height and bridge of the box, then PD and height of the right side. The first three
    // are compared as text, padded with blanks to six characters; the other two as numbers.
    QString edit1, edit2, edit3, pdR, hR;
    QString message; // the box's text, "" for none
};

TEST_F(ShapeSourcesTest, TheDataPathSetsTheOrderFromWhatTheControlGives)
{
    const QString record = tracedRecord();
    const QString stoppedBox = h.tr(u"INPUT_ERR34"_s) + u" : OMA meldet <stopped>"_s;
    const QString emptyBox = h.tr(u"INPUT_ERR34"_s) + u" : leere OMA Daten"_s;
    // The PD is half the width plus half the bridge, the height is half the box height: 50, 40 and
    // 18 give 25 + 9 = 34 and 20. A zero width in the header makes both box sizes come from the
    // radii, so the header's 40 is ignored and 2 x 25 = 50 is used, giving 25 + 8 = 33 and 25. A
    // complete frame keeps the bridge of 20 already in the form, hence 25 + 10 = 35. An unusable
    // 128-radius text costs only the measures, an unusable record costs the whole trace.
    const DataCase cases[] = {
        {"box from the header", ok(text128(5000, 4000, 1800, 25)), ok(record), false, u"NEIN"_s, u"NEIN"_s, {},
         true, u" 50.00"_s, u" 40.00"_s, u" 18.00"_s, u" 34.00"_s, u" 20.00"_s, {}},
        {"box measured from the radii", ok(text128(0, 4000, 1600, 25)), ok(record), false, u"NEIN"_s, u"NEIN"_s, {},
         true, u" 50.00"_s, u" 50.00"_s, u" 16.00"_s, u" 33.00"_s, u" 25.00"_s, {}},
        {"no 128-radius text", ok({}), ok(record), false, u"NEIN"_s, u"NEIN"_s, {}, true, u"  0.00"_s, u"  0.00"_s,
         u"  0.00"_s, u"  0.00"_s, u"  0.00"_s, {}},
        {"no automatic PD", ok(text128(5000, 4000, 1800, 25)), ok(record), false, u"JA"_s, u"NEIN"_s, {}, true,
         u" 50.00"_s, u" 40.00"_s, u" 18.00"_s, u"0.00"_s, u"0.00"_s, {}},
        {"a PD typed in stays", ok(text128(5000, 4000, 1800, 25)), ok(record), false, u"NEIN"_s, u"NEIN"_s,
         u"31.5"_s, true, u" 50.00"_s, u" 40.00"_s, u" 18.00"_s, u"31.5"_s, u" 20.00"_s, {}},
        {"complete frame keeps its bridge", ok(text128(5000, 4000, 1800, 25)), ok(record), true, u"NEIN"_s,
         u"NEIN"_s, {}, true, u" 50.00"_s, u" 40.00"_s, u" 20.00"_s, u" 35.00"_s, u" 20.00"_s, {}},
        {"thickness optimisation", ok(text128(5000, 4000, 1800, 25)), ok(record), false, u"NEIN"_s, u"JA"_s, {},
         true, u" 50.00"_s, u" 40.00"_s, u" 18.00"_s, u" 34.00"_s, u" 20.00"_s, {}},
        {"stopped", ok(u"Tracefunction stopped with error 3!"_s), ok(u"Tracefunction stopped with error 3!"_s),
         false, u"NEIN"_s, u"NEIN"_s, {}, false, {}, {}, {}, {}, {}, stoppedBox},
        {"empty record", ok(text128(5000, 4000, 1800, 25)), ok({}), false, u"NEIN"_s, u"NEIN"_s, {}, false, {}, {},
         {}, {}, {}, emptyBox},
        {"unsupported output type", ok(text128(5000, 4000, 1800, 25)), ok(u"Unsupported output type"_s), false,
         u"NEIN"_s, u"NEIN"_s, {}, false, {}, {}, {}, {}, {}, h.tr(u"INPUT_ERR34"_s) + u" : Unsupported output type"_s},
        {"garbage record", ok(text128(5000, 4000, 1800, 25)), ok(u"ZZ!?1"_s), false, u"NEIN"_s, u"NEIN"_s, {}, false,
         {}, {}, {}, {}, {}, emptyBox},
        {"GetData(0) raises", raised(u"EOleException"_s, u"broken"_s), ok(record), false, u"NEIN"_s, u"NEIN"_s, {},
         false, {}, {}, {}, {}, {}, u"GetData(0) : Exception class name = EOleException Message :broken"_s},
        {"GetData(100) raises", ok(text128(5000, 4000, 1800, 25)), raised(u"EAccessViolation"_s, u"bad"_s), false,
         u"NEIN"_s, u"NEIN"_s, {}, false, {}, {}, {}, {}, {},
         u"GetData(100) : Exception class name = EAccessViolation Message :bad"_s},
    };
    for (const DataCase &c : cases) {
        SCOPED_TRACE(c.name);
        OrderEntryHarness &t = h;
        // A new order for each row, so nothing of the previous shape can satisfy the checks.
        t.openNew(c.completeFrame);
        t.state().IsKomplettbrille = c.completeFrame;
        t.setIni(u"MAIN"_s, u"NOPDAUTO"_s, c.noPdAuto);
        t.setIni(u"MAIN"_s, u"AUTOMDRSHAPE"_s, c.autoMdr);
        // 11 matches no expected width, so finding it afterwards proves that a failed trace wrote
        // nothing into the box fields.
        t.c().setText(u"Edit1"_s, u"11"_s);
        // The bridge that a complete frame keeps; for other orders the trace replaces it with the
        // header's value.
        t.c().setText(u"Edit3"_s, u"20.00"_s);
        t.c().setText(u"FRPD_R"_s, c.presetPdR);
        t.c().setText(u"FRH_R"_s, {});
        // A hole position from before the trace: it is kept in an ordinary order and reset to 0 in
        // a complete frame.
        t.c().setText(DrillHoles::Field(1, Side::R, u"X"_s), u"12.00"_s);
        t.c().setVisible(u"RMDM"_s, true);
        // Starts unticked, so a tick afterwards can only come from the AUTOMDRSHAPE setting.
        t.c().setChecked(u"RMDM"_s, false);
        t.c().setChecked(u"CBEdging"_s, false);
        t.state().Fassungsname = u"Alt"_s;
        t.state().NewTrace = false;
        t.box.clear();
        tracer().queueData(0, c.data0);
        tracer().queueData(100, c.data100);
        session({{1, u"Tracer-thread created."_s}, {9, u"Data successfully received."_s}});

        if (c.message.isEmpty())
            EXPECT_TRUE(t.box.shown().isEmpty()) << t.box.shown().value(0).text.toStdString();
        else {
            // Fatal on purpose: the next line indexes the first message.
            ASSERT_EQ(t.box.shown().size(), 1);
            EXPECT_EQ(t.box.shown()[0].text, c.message);
        }
        if (!c.shape) {
            // The two shape fields are empty because pressing Trace has already cleared them; a
            // failure does not bring the old shape back. The name, the fields and the flag below
            // keep their values from before.
            EXPECT_TRUE(t.state().CurrentShape128.isEmpty());
            EXPECT_TRUE(t.state().CurrentOmaRecord.isEmpty());
            EXPECT_EQ(t.state().Fassungsname, u"Alt"_s);
            EXPECT_FALSE(t.state().NewTrace);
            EXPECT_EQ(t.c().text(u"Edit1"_s), u"11"_s);
            EXPECT_FALSE(t.c().checked(u"CBEdging"_s));
            continue;
        }
        EXPECT_EQ(t.c().text(u"Edit1"_s), c.edit1);
        EXPECT_EQ(t.c().text(u"Edit2"_s), c.edit2);
        EXPECT_EQ(t.c().text(u"Edit3"_s), c.edit3);
        EXPECT_DOUBLE_EQ(t.state().Boxing_A, StrToFloatSafe(c.edit1));
        // the recalculation writes the numbers in its own form
        EXPECT_DOUBLE_EQ(StrToFloatSafe(t.c().text(u"FRPD_R"_s)), StrToFloatSafe(c.pdR));
        EXPECT_DOUBLE_EQ(StrToFloatSafe(t.c().text(u"FRH_R"_s)), StrToFloatSafe(c.hR));
        // With a PD typed in beforehand only FRPD_R is checked; RPD3 has to follow the computed PD
        // only when the field was empty.
        if (c.presetPdR.isEmpty()) {
            EXPECT_DOUBLE_EQ(StrToFloatSafe(t.c().text(u"RPD3"_s)), StrToFloatSafe(c.pdR));
        }
        EXPECT_EQ(t.state().Fassungsname, u"FromTracer"_s);
        EXPECT_TRUE(t.state().NewTrace);
        EXPECT_FALSE(t.state().DigiShape);
        // the stored record: both sides of 1000 points
        const QByteArray plain = UnscrambleHex(t.state().CurrentOmaRecord.toLatin1());
        EXPECT_TRUE(plain.contains("TRCFMT=3;1000;E;R;F")) << plain.left(80).toStdString();
        EXPECT_TRUE(plain.contains("TRCFMT=3;1000;E;L;F"));
        // An empty items element would mean that the side's shape was written without a single
        // point.
        EXPECT_FALSE(t.state().DigiShapeXML_R.contains(u"<items/>"_s));
        EXPECT_FALSE(t.state().DigiShapeXML_L.contains(u"<items/>"_s));
        // A traced shape switches edging on, except for a complete frame.
        EXPECT_EQ(t.c().checked(u"CBEdging"_s), !c.completeFrame);
        EXPECT_DOUBLE_EQ(StrToFloatSafe(t.c().text(DrillHoles::Field(1, Side::R, u"X"_s))), c.completeFrame ? 0 : 12);
        EXPECT_EQ(t.c().checked(u"RMDM"_s), c.autoMdr == u"JA");
    }
}

TEST_F(ShapeSourcesTest, ARecordOfOneSideGetsTheOtherMirrored)
{
    tracer().queueData(0, ok(text128(5000, 4000, 1800, 25)));
    // This record has the right side only, so whatever appears for the left must have been made
    // from it.
    tracer().queueData(100, ok(tracedRecord(false)));
    session({{9, u"Data imported."_s}});
    const QByteArray plain = UnscrambleHex(h.state().CurrentOmaRecord.toLatin1());
    EXPECT_TRUE(plain.contains("TRCFMT=3;1000;E;L;F"));
    EXPECT_FALSE(h.state().DigiShapeXML_L.contains(u"<items/>"_s));
    // the left side is the right one mirrored: the same radii
    EXPECT_EQ(h.state().DigiShapeXML_L.count(u"<item>"_s), 360);
}

TEST_F(ShapeSourcesTest, AVeryLongRecordIsTakenWhole)
{
    // The END after the long run of letters shows whether the record's last characters survived; a
    // cut anywhere before it would lose the word.
    const QByteArray tail = "_X=" + QByteArray(40000, 'A') + "END\r\n";
    const QString record = tracedRecord(true, tail);
    // Makes sure the text really is long enough for the test to mean something, even if the helper
    // that builds it changes.
    ASSERT_GT(record.size(), 50000);
    tracer().queueData(0, ok(text128(5000, 4000, 1800, 25)));
    tracer().queueData(100, ok(record));
    session({{9, u"x"_s}});
    EXPECT_TRUE(UnscrambleHex(h.state().CurrentOmaRecord.toLatin1()).contains(QByteArray(40000, 'A') + "END"));
    // Compares the last 40 characters of the record, so a log line that was cut short would fail.
    EXPECT_TRUE(log().contains(record.right(40).toLatin1())); // logged whole
}

TEST_F(ShapeSourcesTest, MegabytesOfGarbageGiveTheEmptyRecordMessage)
{
    // Neither text has a usable form: the first has no digits at all, the second is made of hex
    // digits but has an odd length, so it cannot be split into whole pairs.
    tracer().queueData(0, ok(QString(3'000'000, u'?')));
    tracer().queueData(100, ok(QString(3'000'001, u'7')));
    session({{9, u"x"_s}});
    // Two bad answers still lead to one message.
    ASSERT_EQ(h.box.shown().size(), 1);
    EXPECT_TRUE(h.state().CurrentOmaRecord.isEmpty());
    EXPECT_TRUE(h.state().CurrentShape128.isEmpty());
}

TEST_F(ShapeSourcesTest, TheTestFilesReplaceTheTraceOnlyInDebugMode)
{
    // 60 x 30 with bridge 20 differs from the traced 50 x 40 with bridge 18 in each measure, so
    // the result shows which source was used.
    const QString file128 = text128(6000, 3000, 2000, 25);
    const QString fileOma = tracedRecord(false);
    // The text is broken after 60 characters to show that line breaks in the file are dropped: the
    // order has to end up with the unbroken text.
    writeFile(QDir(h.dir.path()).filePath(u"SHAPEDATA0.TXT"_s), file128.left(60).toLatin1() + "\r\n"
                                                                   + file128.mid(60).toLatin1() + "\r\n");
    writeFile(QDir(h.dir.path()).filePath(u"SHAPEDATA.TXT"_s), fileOma.toLatin1() + "\r\n");
    for (const bool debug : {true, false}) {
        SCOPED_TRACE(debug);
        // The files stay in place for both rounds; the flag alone decides whether they replace the
        // traced data.
        Init::DebugMode = debug;
        // A PD already in the field would be kept, so it is cleared for each round.
        h.c().setText(u"FRPD_R"_s, {});
        tracer().queueData(0, ok(text128(5000, 4000, 1800, 25)));
        tracer().queueData(100, ok(tracedRecord()));
        session({{9, u"x"_s}});
        EXPECT_EQ(h.state().CurrentShape128, debug ? file128 : text128(5000, 4000, 1800, 25));
        EXPECT_EQ(h.c().text(u"Edit1"_s), debug ? u" 60.00"_s : u" 50.00"_s);
        // Holds for either source: a record from the file is converted to the stored format just
        // like a traced one.
        EXPECT_EQ(UnscrambleHex(h.state().CurrentOmaRecord.toLatin1()).contains("TRCFMT=1"), false);
    }
    Init::DebugMode = true;
    EXPECT_TRUE(log().contains("SHAPEDATA.TXT replaces the traced data."));
    // a failed trace is not rescued by the files
    tracer().queueData(0, ok(u"Tracefunction stopped with error 2!"_s));
    // Debug mode is on again and both files still exist, so an empty shape below shows that the
    // trace's own result is judged first.
    tracer().queueData(100, ok(u"Tracefunction stopped with error 2!"_s));
    session({{9, u"x"_s}});
    EXPECT_TRUE(h.state().CurrentOmaRecord.isEmpty());
    EXPECT_TRUE(h.state().CurrentShape128.isEmpty());
}

TEST_F(ShapeSourcesTest, TraceEmptiesTheShapeAndStartsTheSession)
{
    // Placeholders that have to disappear with the press itself; no event follows, so no data
    // could have replaced them.
    h.state().CurrentShape128 = u"old"_s;
    h.state().CurrentOmaRecord = u"old"_s;
    h.c().run(u"TraceClick"_s);
    EXPECT_EQ(tracer().starts(), 1);
    EXPECT_TRUE(h.state().CurrentShape128.isEmpty());
    EXPECT_TRUE(h.state().CurrentOmaRecord.isEmpty());
    // The ordinary tracer type goes straight to the control. Only the type used in the ESSIBOX
    // tests asks for a file.
    EXPECT_TRUE(dialogs().asked().isEmpty());
}

// A tracer control that is not there.
class MissingTracer final : public TracerControl
{
public:
    void setProperty(TracerProperty, qint64) override {}
    qint64 property(TracerProperty) const override { return 0; }
    // The answer that keeps Trace from going further: the order's shape is left alone and Start()
    // is not reached.
    bool installed() const override { return false; }
    QString unavailableReason() const override { return u"class not registered"_s; }
    QString Start() override
    {
        // Counted so that the test can prove Start() was not called, rather than called and
        // refused.
        ++starts;
        return u"class not registered"_s;
    }
    TracerData GetData(int) override { return raised(u"ComError"_s, u"none"_s); }
    int starts = 0;
};

TEST_F(ShapeSourcesTest, WithoutATracerControlTraceSaysSoAndChangesNothing)
{
    // Declared before the order entry that holds its address, so it is destroyed after it.
    MissingTracer missing;
    // Takes the harness's surroundings, including its message box, and swaps only the tracer; the
    // message therefore shows up in h.box.
    OrderEntryContext context = h.makeContext();
    context.tracer = &missing;
    OrderEntry entry(context);
    // Trace normally empties this field at once, so its survival shows that the missing control is
    // noticed before anything is cleared.
    entry.state().CurrentOmaRecord = u"kept"_s;
    entry.controls().run(u"TraceClick"_s);
    EXPECT_EQ(missing.starts, 0);
    EXPECT_EQ(entry.state().CurrentOmaRecord, u"kept"_s);
    ASSERT_EQ(h.box.shown().size(), 1);
    EXPECT_EQ(h.box.shown()[0].text, h.tr(u"INPUT_SHAPE_ERR01"_s));
}

// --- the ESSIBOX file ---------------------------------------------------------------

QByteArray essiboxFile()
{
    // The tables have 1001 entries but only the first 1000 are filled and handed over, as the
    // spans below say.
    ShapeTable right = MakeShapeTable(1001), left = MakeShapeTable(1001);
    for (int i = 0; i < 1000; ++i) {
        // 1000 steps of 0.36 degrees make the full turn, the last point lying at 359.64. The
        // constant radius of 25 mm gives a box of 50 x 50.
        right[i] = {25.0, i * 0.36};
        left[i] = right[i];
    }
    // Zero-initialised, so the one hole set below is the only one in the file.
    DrillHoleTable holes{};
    holes[0].X = 20;
    holes[0].Y = 5;
    holes[0].Diameter = 2.2;
    const OmaBuildResult built = BuildOmaRecord(std::span(right.data(), 1000), std::span(left.data(), 1000));
    return BuildOmaFrameFile(built.record, 17.5, holes);
}

TEST_F(ShapeSourcesTest, AnEssiboxFileWithDrillHolesBecomesTheShape)
{
    // This type makes the Trace button ask for an ESSIBOX file instead of starting the control.
    tracer().setProperty(TracerProperty::TracerTyp, 999);
    const QString folder = QDir(h.dir.path()).filePath(u"essibox"_s);
    QDir().mkpath(folder);
    const QString path = QDir(folder).filePath(u"frame.oma"_s);
    writeFile(path, essiboxFile());
    // The folder is remembered under the computer's name. The dialog must be offered this value,
    // and afterwards the entry must hold the folder of the chosen file, ending in a slash.
    h.setIni(Init::ComputerName, u"ESSIBOXPath"_s, u"/remembered/"_s);
    dialogs().queueOpenESSIBOX(path);
    h.c().run(u"TraceClick"_s);

    EXPECT_EQ(tracer().starts(), 0);
    EXPECT_EQ(dialogs().lastEssiboxFolder, u"/remembered/"_s);
    EXPECT_EQ(h.ini->ReadString(Init::ComputerName, u"ESSIBOXPath"_s, {}), folder + u"/"_s);
    EXPECT_TRUE(h.box.shown().isEmpty());
    EXPECT_FALSE(h.state().CurrentOmaRecord.isEmpty());
    // The file carries no 128-radius text, so the field stays as the press on Trace left it:
    // empty. The box is taken from the record, 2 x 25 = 50.
    EXPECT_TRUE(h.state().CurrentShape128.isEmpty());
    EXPECT_EQ(h.state().Fassungsname, u"FromESSIBox"_s);
    EXPECT_TRUE(h.state().NewTrace);
    EXPECT_EQ(h.c().text(u"Edit1"_s), u" 50.00"_s);
    EXPECT_EQ(h.c().text(u"Edit3"_s), u" 17.50"_s);
    EXPECT_DOUBLE_EQ(StrToFloatSafe(h.c().text(DrillHoles::Field(1, Side::R, u"DM"_s))), 2.2);
    // Only checked against 0: what matters here is that the hole arrived on both sides, not its
    // exact position.
    EXPECT_NE(StrToFloatSafe(h.c().text(DrillHoles::Field(1, Side::R, u"X"_s))), 0);
    EXPECT_NE(StrToFloatSafe(h.c().text(DrillHoles::Field(1, Side::L, u"X"_s))), 0);
    EXPECT_EQ(h.c().text(u"FRPD_R"_s), h.c().text(u"ED_R_PD_99"_s));
    EXPECT_TRUE(h.c().checked(u"CBEdging"_s));
    EXPECT_FALSE(h.state().DigiShapeXML_R.contains(u"<items/>"_s));
}

TEST_F(ShapeSourcesTest, EssiboxCancelledOrUnreadableLeavesTheShapeEmpty)
{
    tracer().setProperty(TracerProperty::TracerTyp, 999);
    const QString path = QDir(h.dir.path()).filePath(u"bad.oma"_s);
    // A missing content means the dialog is cancelled. The content - is a marker of its own: the
    // dialog names the path, but no file is written there.
    const struct
    {
        const char *name;
        std::optional<QByteArray> content; // none: cancelled
    } cases[] = {
        {"cancelled", std::nullopt},
        {"empty", QByteArray()},
        {"binary", QByteArray("\x00\x01\xff\xfe\x1c\x1d", 6).repeated(100)},
        {"not OMA", QByteArray("Hello, this is a letter.\r\nRegards\r\n")},
        {"huge", QByteArray(5 * 1024 * 1024, 'R')},
        {"missing", QByteArray("-")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        h.box.clear();
        h.state().CurrentOmaRecord = u"old"_s;
        h.state().Fassungsname = u"Alt"_s;
        // The file of the previous row would otherwise turn the missing case into a readable one.
        QFile::remove(path);
        if (c.content && *c.content != "-")
            writeFile(path, *c.content);
        if (c.content)
            dialogs().queueOpenESSIBOX(path);
        h.c().run(u"TraceClick"_s);
        // Trace empties the old record before it asks for the file, so it is gone even after a
        // cancelled dialog, while the frame name is kept.
        EXPECT_TRUE(h.state().CurrentOmaRecord.isEmpty());
        EXPECT_EQ(h.state().Fassungsname, u"Alt"_s);
        // Cancelling is silent; an unusable or missing file brings exactly one message.
        EXPECT_EQ(h.box.shown().size(), c.content ? 1 : 0);
    }
}

// --- the dialog sources ------------------------------------------------------------

// A stored record whose right side is a circle of radius r and left side of radius l (mm).
QString twoCircles(double r, double l)
{
    // Both sides use the key R= for their radii; the side is named by the letter in the TRCFMT
    // line before it. Eight equal values in hundredths describe the circle, so 25 mm is 2500.
    QByteArray record;
    for (const auto &[side, radius] : {std::pair{'R', r}, std::pair{'L', l}}) {
        record += QByteArray("TRCFMT=1;8;E;") + side + ";F\r\nR=";
        QByteArrayList radii;
        for (int i = 0; i < 8; ++i)
            radii << QByteArray::number(int(std::lround(radius * 100)));
        record += radii.join(';') + "\r\n";
    }
    // Normalised to the form the order stores, which lets tests compare the whole text with
    // CurrentOmaRecord.
    return QString::fromLatin1(NormalizeTracerRecord(record));
}

// One radius is enough to recognise a side made by twoCircles() or drawnCircle(), since all its
// points lie equally far out.
double firstRadius(const QString &storage, char side)
{
    return DecodeTracerSide(storage.toLatin1(), side).table[0].Radius;
}

// An accepted drawing with the same circle on both sides. PD and height differ between right and
// left, so mixed-up sides would show in the form.
DrawnShapeResult drawnCircle(double radius)
{
    DrawnShapeResult shape;
    shape.accepted = true;
    shape.hasShape = true;
    for (int i = 0; i < 1000; ++i) {
        shape.Shape_R[i] = {radius, i * 0.36};
        shape.Shape_L[i] = {radius, i * 0.36};
    }
    // The box of a circle is its diameter in both directions: radius 22 gives 44 x 44.
    shape.Boxing_A = 2 * radius;
    shape.Boxing_B = 2 * radius;
    shape.Boxing_Steg = 19;
    shape.R_PD = 31;
    shape.L_PD = 30.5;
    shape.R_H = 21;
    shape.L_H = 20;
    shape.ShapeName = u"Oval 3"_s;
    return shape;
}

TEST_F(ShapeSourcesTest, CancelledDialogsLeaveTheOrder)
{
    // Opening the frame database drops the frame name even when it is cancelled; the other four
    // dialogs leave it.
    const struct
    {
        const char *handler;
        const char *asked;
        QString fassungsname; // after
    } cases[] = {
        {"LadenFormClick", "FrameDB(1)", {}},
        {"LadenStandardClick", "ShapeDB", u"Alt"_s},
        {"LadenTablettClick", "Digitize", u"Alt"_s},
        {"ImportShapeClick", "ImportShapeFile", u"Alt"_s},
        {"BTSizeShapeClick", "ShapeModi", u"Alt"_s},
    };
    const QString record = twoCircles(25, 25);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.handler);
        h.state().CurrentOmaRecord = record;
        h.state().CurrentShape128 = u"128"_s;
        h.state().Fassungsname = u"Alt"_s;
        h.state().NewTrace = false;
        h.c().setText(u"Edit1"_s, u" 50.00"_s);
        h.c().run(QString::fromLatin1(c.handler));
        // Proves that the button opened its dialog; otherwise an unconnected button would pass as
        // a cancelled one.
        EXPECT_EQ(dialogs().asked().last(), QString::fromLatin1(c.asked));
        EXPECT_EQ(h.state().CurrentOmaRecord, record);
        EXPECT_EQ(h.state().CurrentShape128, u"128"_s);
        EXPECT_EQ(h.state().Fassungsname, c.fassungsname);
        EXPECT_FALSE(h.state().NewTrace);
        EXPECT_EQ(h.c().text(u"Edit1"_s), u" 50.00"_s);
        EXPECT_TRUE(h.box.shown().isEmpty());
    }
    // the frame database saying OK without a shape empties only the frame name
    h.state().Fassungsname = u"Alt"_s;
    // Accepted and named, but without shape data: the name X must not reach the order either.
    FrameDBResult none;
    none.accepted = true;
    none.Fassungsname = u"X"_s;
    dialogs().queueFrameDB(none);
    h.c().run(u"LadenFormClick"_s);
    EXPECT_TRUE(h.state().Fassungsname.isEmpty());
    EXPECT_EQ(h.state().CurrentOmaRecord, record);
}

TEST_F(ShapeSourcesTest, AFrameOfTheFrameDatabaseBecomesTheOrdersFrame)
{
    FrameDBResult frame;
    frame.accepted = true;
    frame.ShapeDataOMA = twoCircles(24, 24);
    frame.ShapeData = text128(4800, 4800, 1700, 24);
    frame.Boxing_A = u"48.00"_s;
    // Text that is no number counts as 0 and does not keep the remaining values from being taken
    // over.
    frame.Boxing_B = u"nonsense"_s;
    frame.Steg = u"17.00"_s;
    frame.FrameMaterial = h.tr(u"INPUT_CB0101"_s);
    frame.Fassungsname = u"Modell 7"_s;
    frame.DrillGrooved = true;
    frame.drillEdits.insert(u"DP1_R_X"_s, u"19.00"_s);
    frame.drillEdits.insert(u"DP1_R_Y"_s, u"4.00"_s);
    frame.slotSwitches.insert(u"FR1"_s, true);
    // A hole the frame does not have. It must be reset, since leftovers of the old shape would be
    // drilled into the new one.
    h.c().setText(u"DP2_L_X"_s, u"7.00"_s);
    dialogs().queueFrameDB(frame);
    h.c().run(u"LadenFormClick"_s);

    // Mode 1 loads a frame, mode 2, used by the save button, stores one.
    EXPECT_EQ(dialogs().lastFrameDB.Modus, 1);
    EXPECT_FALSE(dialogs().lastFrameDB.ForKomplettbrille);
    EXPECT_EQ(h.state().CurrentOmaRecord, frame.ShapeDataOMA);
    EXPECT_EQ(h.state().CurrentShape128, frame.ShapeData);
    EXPECT_DOUBLE_EQ(h.state().Boxing_A, 48);
    EXPECT_DOUBLE_EQ(h.state().Boxing_B, 0);
    EXPECT_DOUBLE_EQ(StrToFloatSafe(h.c().text(u"Edit3"_s)), 17);
    EXPECT_TRUE(h.state().DrillGrooved);
    EXPECT_EQ(h.c().text(u"FrameMaterial"_s), h.tr(u"INPUT_CB0101"_s));
    EXPECT_DOUBLE_EQ(StrToFloatSafe(h.c().text(u"DP1_R_X"_s)), 19);
    EXPECT_DOUBLE_EQ(StrToFloatSafe(h.c().text(u"DP2_L_X"_s)), 0) << "every hole comes from the frame";
    EXPECT_TRUE(h.c().checked(u"FR1"_s));
    // Half of width 48 plus half of bridge 17 gives 24 + 8.5 = 32.5.
    EXPECT_DOUBLE_EQ(StrToFloatSafe(h.c().text(u"FRPD_R"_s)), 48 / 2.0 + 17 / 2.0);
    EXPECT_TRUE(h.c().checked(u"CBEdging"_s));
    EXPECT_EQ(h.state().Fassungsname, u"Modell 7"_s);
    EXPECT_TRUE(h.state().NewTrace);
    EXPECT_FALSE(h.state().DigiShape);

    // a complete frame of a drilled material asks with its material and frame name, and keeps its bridge
    h.state().IsKomplettbrille = true;
    // Differs from the frame's bridge of 17, so finding 21 afterwards shows that a complete frame
    // keeps its own.
    h.c().setText(u"Edit3"_s, u"21.00"_s);
    dialogs().queueFrameDB(frame);
    h.c().run(u"LadenFormClick"_s);
    const FrameDBRequest &asked = dialogs().lastFrameDB;
    EXPECT_TRUE(asked.ForKomplettbrille);
    EXPECT_EQ(asked.FrameMaterial, h.tr(u"INPUT_CB0101"_s));
    // For a complete frame the dialog's choice is fixed: material and frame name are preset and
    // cannot be changed there.
    EXPECT_FALSE(asked.FrameMaterialEnabled);
    EXPECT_TRUE(asked.setFassungsname);
    EXPECT_EQ(asked.CBFassungsname, u"KERLUDO"_s);
    EXPECT_FALSE(asked.CBFassungsnameEnabled);
    EXPECT_DOUBLE_EQ(StrToFloatSafe(h.c().text(u"Edit3"_s)), 21);
}

TEST_F(ShapeSourcesTest, SavingTheShapeAsAFrameHandsTheOrdersShapeOver)
{
    // nothing without a shape or with a drawn one
    h.c().run(u"SpeichernFormClick"_s);
    h.state().CurrentOmaRecord = twoCircles(25, 25);
    // A drawn shape counts as unsaveable here even though a record exists, so the dialog must not
    // open.
    h.state().DigiShape = true;
    h.c().run(u"SpeichernFormClick"_s);
    EXPECT_TRUE(dialogs().asked().isEmpty());

    h.state().DigiShape = false;
    h.state().CurrentShape128 = u"128"_s;
    h.c().setText(u"Edit1"_s, u"50.00"_s);
    h.c().setText(u"Edit3"_s, u"18.00"_s);
    h.c().setText(u"FrameMaterial"_s, h.tr(u"INPUT_CB0102"_s));
    h.c().setText(u"DP3_L_Y"_s, u"-2.50"_s);
    h.c().setChecked(u"FL3"_s, true);
    const QString before = h.state().CurrentOmaRecord;
    FrameDBResult answer;
    answer.accepted = true;
    // The dialog's answer carries a different record on purpose; saving must not write it back
    // into the order.
    answer.ShapeDataOMA = u"other"_s;
    dialogs().queueFrameDB(answer);
    h.c().run(u"SpeichernFormClick"_s);
    const FrameDBRequest &asked = dialogs().lastFrameDB;
    EXPECT_EQ(asked.Modus, 2);
    // The dialog gets the order's record, the 128-radius text and the form's own texts unchanged,
    // blanks and decimals as typed.
    EXPECT_EQ(asked.ShapeDataOMA, before);
    EXPECT_EQ(asked.ShapeData, u"128"_s);
    EXPECT_EQ(asked.Boxing_A, u"50.00"_s);
    EXPECT_EQ(asked.Steg, u"18.00"_s);
    EXPECT_EQ(asked.FrameMaterial, h.tr(u"INPUT_CB0102"_s));
    EXPECT_EQ(asked.drillEdits.value(u"DP3_L_Y"_s), u"-2.50"_s);
    EXPECT_TRUE(asked.slotSwitches.value(u"FL3"_s));
    // The full set of hole fields is sent, not just the one filled above.
    EXPECT_EQ(asked.drillEdits.size(), 60);
    EXPECT_EQ(h.state().CurrentOmaRecord, before) << "the order does not change";
}

TEST_F(ShapeSourcesTest, StandardShapesAndTheDigitizerBuildTheRecord)
{
    for (const bool digitizer : {false, true}) {
        SCOPED_TRACE(digitizer);
        // A PD that neither source delivers. Standard shapes must leave it, the digitizer replaces
        // it with its own 31.
        h.c().setText(u"FRPD_R"_s, u"33.00"_s);
        h.state().CurrentShape128 = u"old 128"_s;
        h.state().DigiShape = false;
        // Set beforehand because both sources have to reset it.
        h.state().DrillGrooved = true;
        const DrawnShapeResult shape = drawnCircle(22);
        digitizer ? dialogs().queueDigitize(shape) : dialogs().queueShapeDB(shape);
        h.c().run(digitizer ? u"LadenTablettClick"_s : u"LadenStandardClick"_s);

        const QByteArray plain = UnscrambleHex(h.state().CurrentOmaRecord.toLatin1());
        // The shape's name is written into the record only for a standard shape, although the
        // digitizer's answer carries one too.
        EXPECT_EQ(plain.contains("FRAM=Oval 3"), !digitizer) << plain.left(120).toStdString();
        EXPECT_NEAR(firstRadius(h.state().CurrentOmaRecord, 'R'), 22, 0.01);
        // Both sources supply only the record; the old 128-radius text is neither replaced nor
        // cleared.
        EXPECT_EQ(h.state().CurrentShape128, u"old 128"_s);
        EXPECT_DOUBLE_EQ(h.state().Boxing_A, 44);
        EXPECT_DOUBLE_EQ(StrToFloatSafe(h.c().text(u"Edit3"_s)), 19);
        EXPECT_FALSE(h.state().DrillGrooved);
        EXPECT_TRUE(h.state().DigiShape);
        EXPECT_EQ(h.c().text(u"EdgingType"_s), h.tr(u"INPUT_CB0201"_s));
        EXPECT_EQ(h.c().text(u"EdgingChamfer"_s), h.tr(u"INPUT_CB0301"_s));
        // the digitizer's PD always, the standard shape's never
        EXPECT_DOUBLE_EQ(StrToFloatSafe(h.c().text(u"FRPD_R"_s)), digitizer ? 31 : 33);
        EXPECT_EQ(h.state().Fassungsname, digitizer ? u"FromDigitizer"_s : u"FromStandardShape"_s);
        EXPECT_TRUE(h.state().NewTrace);
    }
    // a standard shape without its shape flag, or with points that are no numbers, changes nothing
    DrawnShapeResult none = drawnCircle(22);
    // The answer is still accepted; the missing shape flag alone must make it count as nothing.
    none.hasShape = false;
    dialogs().queueShapeDB(none);
    DrawnShapeResult broken = drawnCircle(22);
    // One bad point among 1000 is enough to refuse the whole drawing.
    broken.Shape_R[10].Radius = std::nan("");
    h.state().Fassungsname = u"Alt"_s;
    h.c().run(u"LadenStandardClick"_s);
    dialogs().queueDigitize(broken);
    h.c().run(u"LadenTablettClick"_s);
    EXPECT_EQ(h.state().Fassungsname, u"Alt"_s);
}

TEST_F(ShapeSourcesTest, AShapeFileSetsTheMaterialByItsFrameTypeAndHoles)
{
    // Holes win over the frame type: type 2 gives INPUT_CB0102 without holes and INPUT_CB0101 with
    // them. For type 3 the edge type decides, 2 giving INPUT_CB0101 and 3 giving INPUT_CB0103.
    // Combinations outside the table's known ones clear the material.
    const struct
    {
        bool holes;
        int ftyp, etyp;
        const char *material; // "" for none
    } cases[] = {
        {false, 1, 0, "INPUT_CB0105"}, {false, 2, 0, "INPUT_CB0102"}, {false, 3, 2, "INPUT_CB0101"},
        {false, 3, 3, "INPUT_CB0103"}, {false, 4, 0, "INPUT_CB0104"}, {false, 3, 1, ""},
        {false, 0, 0, ""},             {true, 2, 0, "INPUT_CB0101"},  {false, -7, 99, ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.holes << " " << c.ftyp << " " << c.etyp);
        // A material is set beforehand so that rows expecting none prove it was cleared, not just
        // never filled.
        h.c().setText(u"FrameMaterial"_s, h.tr(u"INPUT_CB0105"_s));
        h.state().DigiShape = false;
        ImportShapeResult file;
        file.ShapeDataOMA = twoCircles(23, 23);
        file.BoxingA = 46;
        file.BoxingB = 40.5;
        file.Stegbreite = 16;
        file.HasHoles = c.holes;
        file.OMA_FTyp = c.ftyp;
        file.OMA_ETyp = c.etyp;
        // The hole is supplied in each row, even where HasHoles is false: its position has to
        // arrive whatever material is chosen.
        file.R_Drillholes[0].X = -18;
        file.R_Drillholes[0].Y = 3;
        file.R_Drillholes[0].Diameter = 2;
        dialogs().queueImportShapeFile(file);
        h.c().run(u"ImportShapeClick"_s);
        // An empty entry is not looked up as a message; it stands for an empty field.
        const QString material = *c.material ? h.tr(QString::fromLatin1(c.material)) : QString();
        EXPECT_EQ(h.c().text(u"FrameMaterial"_s), material);
        EXPECT_EQ(h.state().CurrentOmaRecord, file.ShapeDataOMA);
        EXPECT_DOUBLE_EQ(h.state().Boxing_B, 40.5);
        EXPECT_DOUBLE_EQ(StrToFloatSafe(h.c().text(u"Edit3"_s)), 16);
        EXPECT_DOUBLE_EQ(StrToFloatSafe(h.c().text(u"DP1_R_X"_s)), -18) << "the holes survive the material";
        EXPECT_EQ(h.state().Fassungsname, u"FromImported"_s);
        EXPECT_TRUE(h.state().NewTrace);
        EXPECT_FALSE(h.state().DigiShape);
    }
}

TEST_F(ShapeSourcesTest, AConfirmedShapeModificationMovesTheHolesOfADrilledFrame)
{
    // Holes move only for material INPUT_CB0101 and only with sizing modes 1 to 3. The shape
    // itself is taken over in each row.
    const struct
    {
        const char *material;
        int mode;
        bool moves;
    } cases[] = {
        {"INPUT_CB0101", 1, true},  {"INPUT_CB0101", 2, true},  {"INPUT_CB0101", 3, true},
        {"INPUT_CB0101", 4, false}, {"INPUT_CB0101", 5, false}, {"INPUT_CB0102", 2, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.material << " " << c.mode);
        // Set before the hole fields are filled, so that a change of material cannot disturb the
        // positions typed in below.
        h.c().setText(u"FrameMaterial"_s, h.tr(QString::fromLatin1(c.material)));
        h.state().CurrentOmaRecord = twoCircles(25, 25);
        h.state().Fassungsname = u"Modell 7"_s;
        h.state().NewTrace = false;
        h.c().setText(u"Edit1"_s, u"50.00"_s);
        h.c().setText(u"Edit2"_s, u"50.00"_s);
        // a hole on the nasal side, one on the temporal side with a slot, one on the middle line
        h.c().setText(u"DP1_R_X"_s, u"-20.00"_s);
        h.c().setText(u"DP1_R_Y"_s, u"5.00"_s);
        h.c().setText(u"DP2_L_X"_s, u"18.00"_s);
        h.c().setText(u"DP2_L_Y"_s, u"-4.00"_s);
        // Switches the second hole to a slot, whose other end is held in X1 and Y1 and has to move
        // along with the first.
        h.c().setChecked(u"FL2"_s, true);
        h.c().setText(u"DP2_L_X1"_s, u"19.00"_s);
        h.c().setText(u"DP2_L_Y1"_s, u"-4.00"_s);
        h.c().setText(u"DP3_R_X"_s, u"0.00"_s);
        h.c().setText(u"DP3_R_Y"_s, u"6.00"_s);
        h.box.clear();
        ShapeModiResult changed;
        changed.accepted = true;
        changed.ShapeDataOMA = twoCircles(26, 26);
        changed.BoxingA = 52;
        changed.BoxingB = 51;
        changed.SizingMode = c.mode;
        // 1 mm on the nasal and temporal sides makes the width 50 + 2 = 52, and 0.5 mm above and
        // below makes the height 50 + 1 = 51.
        changed.NewSizeNasahl = changed.NewSizeTemporal = 1;
        changed.NewSizeUpper = changed.NewSizeLower = 0.5;
        dialogs().queueShapeModi(changed);
        h.c().run(u"BTSizeShapeClick"_s);

        // The dialog is given the width from the form field, not one measured from the record.
        EXPECT_DOUBLE_EQ(dialogs().lastShapeModi.BoxingA, 50);
        EXPECT_EQ(h.state().CurrentOmaRecord, changed.ShapeDataOMA);
        EXPECT_DOUBLE_EQ(h.state().Boxing_A, 52);
        EXPECT_DOUBLE_EQ(h.state().Boxing_B, 51);
        // The suffix marks the frame as modified, so it no longer passes for the one from the
        // database.
        EXPECT_EQ(h.state().Fassungsname, u"Modell 7 (m)"_s);
        EXPECT_TRUE(h.state().NewTrace);
        const auto num = [&](const char *name) { return StrToFloatSafe(h.c().text(QString::fromLatin1(name))); };
        // The X position moves away from the middle by the 1 mm of its side: -20 becomes -21 and
        // 18 becomes 19. The slot's second end goes the same way, from 19 to 20.
        EXPECT_DOUBLE_EQ(num("DP1_R_X"), c.moves ? -21 : -20);
        EXPECT_DOUBLE_EQ(num("DP1_R_Y"), c.moves ? 5.5 : 5);
        EXPECT_DOUBLE_EQ(num("DP2_L_X"), c.moves ? 19 : 18);
        EXPECT_DOUBLE_EQ(num("DP2_L_Y"), c.moves ? -3.5 : -4);
        EXPECT_DOUBLE_EQ(num("DP2_L_X1"), c.moves ? 20 : 19);
        EXPECT_DOUBLE_EQ(num("DP3_R_Y"), 6) << "a hole with X = 0 stays";
        // The notice appears after each confirmed change, also in the rows where no hole moved.
        ASSERT_EQ(h.box.shown().size(), 1);
        EXPECT_EQ(h.box.shown()[0].caption, h.tr(u"INPUT_MSG35"_s));
        EXPECT_EQ(h.box.shown()[0].text, h.tr(u"INPUT_MSG36"_s));
    }
    // nothing without a record, and a changed record without points counts as cancelled
    h.state().CurrentOmaRecord.clear();
    h.c().run(u"BTSizeShapeClick"_s);
    // Six from the loop above; the press without a record has added none.
    EXPECT_EQ(dialogs().asked().count(u"ShapeModi"_s), 6);
    h.state().CurrentOmaRecord = twoCircles(25, 25);
    ShapeModiResult garbage;
    garbage.accepted = true;
    // Accepted, but its record holds no points and its width is no number, so the order must keep
    // its old record.
    garbage.ShapeDataOMA = u"00"_s;
    garbage.BoxingA = std::nan("");
    dialogs().queueShapeModi(garbage);
    h.c().run(u"BTSizeShapeClick"_s);
    EXPECT_EQ(h.state().CurrentOmaRecord, twoCircles(25, 25));
}

TEST_F(ShapeSourcesTest, TheMirrorButtonsMakeOneSideTheImageOfTheOther)
{
    // The handler names the direction: left to right gives both sides the left radius of 20, right
    // to left gives both the right one of 25. Answering No leaves 25 and 20.
    const struct
    {
        const char *handler;
        const char *question;
        int answer;
        double right, left; // first radii after
    } cases[] = {
        {"BTLtoRClick", "INPUT_MSG40", MessageBox::Yes, 20, 20},
        {"BTLtoRClick", "INPUT_MSG40", MessageBox::No, 25, 20},
        {"BTRtoLClick", "INPUT_MSG39", MessageBox::Yes, 25, 25},
        {"BTRtoLClick", "INPUT_MSG39", MessageBox::No, 25, 20},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.handler << " " << c.answer);
        h.state().CurrentOmaRecord = twoCircles(25, 20);
        h.state().NewTrace = false;
        h.c().setText(u"Edit1"_s, u"50.00"_s);
        h.box.clear();
        // Queued before the press, because the handler asks its question and acts on the answer
        // within the same call.
        h.box.queueAnswer(c.answer);
        h.c().run(QString::fromLatin1(c.handler));
        ASSERT_EQ(h.box.shown().size(), 1);
        EXPECT_TRUE(h.box.shown()[0].caption.isEmpty());
        EXPECT_EQ(h.box.shown()[0].text, h.tr(QString::fromLatin1(c.question)));
        EXPECT_NEAR(firstRadius(h.state().CurrentOmaRecord, 'R'), c.right, 0.01);
        EXPECT_NEAR(firstRadius(h.state().CurrentOmaRecord, 'L'), c.left, 0.01);
        // Mirroring changes the record only: it does not count as a new trace, and the width field
        // stays at 50 even when the right side has shrunk to a radius of 20.
        EXPECT_FALSE(h.state().NewTrace);
        EXPECT_DOUBLE_EQ(StrToFloatSafe(h.c().text(u"Edit1"_s)), 50);
    }
}

} // namespace
