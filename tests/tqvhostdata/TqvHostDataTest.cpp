// tqvhost drives the tracer control by dispatch ids: GetData (#10) of a
// simulated session's shape, SetData (#14) of good and bad records, the
// Nidek round trip and the file test mode of Start (#8).
#include "OmaBuilders.h"
#include "ShapeStorage.h"
#include "TestSupport.h"
#include "TracerSim.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

constexpr char ControlClass[] = "TqvQintra.QintraCtrl.1";

struct HostRun
{
    // Holds a value other than 0 until a run has ended, so the checks for success cannot pass on a
    // result that was never filled in.
    int exitCode = -1;
    QStringList out;
    QString err;

    // The results of one member, in the order the script called it.
    QStringList results(const QString &member) const
    {
        QStringList found;
        // The name must stand at the start of the line and be followed by " = ", so event lines
        // and calls of other members do not match. "SetData = -22" gives "-22" for SetData.
        const QString head = member + u" = "_s;
        for (const QString &line : out)
            if (line.startsWith(head))
                found << line.mid(head.size());
        return found;
    }
    // The text of a quoted result.
    static QString text(const QString &result)
    {
        // A failed check here does not stop the test: the first and last characters are cut off
        // regardless, and the comparison that follows then fails as well.
        EXPECT_TRUE(result.startsWith(u'"') && result.endsWith(u'"')) << result.left(80).toStdString();
        QString t = result.mid(1, result.size() - 2);
        return t.replace(u"\\\""_s, u"\""_s).replace(u"\\r"_s, u"\r"_s).replace(u"\\n"_s, u"\n"_s).replace(u"\\\\"_s, u"\\"_s);
    }
    // The event lines "event TraceEvent #1(n, "text")" as number and text.
    QList<QPair<int, QString>> events() const
    {
        // For event -2 the part between the brackets is the number, a comma with a space, and the
        // quoted text. The cut is made at the first such comma, and since a number holds none,
        // commas inside the text stay in the text.
        QList<QPair<int, QString>> found;
        const QString head = u"event TraceEvent #1("_s;
        for (const QString &line : out) {
            if (!line.startsWith(head) || !line.endsWith(u')'))
                continue;
            const QString inner = line.mid(head.size(), line.size() - head.size() - 1);
            const qsizetype comma = inner.indexOf(u", "_s);
            found.append({inner.left(comma).toInt(), text(inner.mid(comma + 2))});
        }
        return found;
    }
};

// The host's wait for the next event numbered number, with a ceiling that a
// loaded machine never reaches.
QString waitForEvent(int number)
{
    return u"waitfor %1 %2"_s.arg(number).arg(waitCeilingMs(60000));
}

// Keeps the order and the repeats, so a whole sequence of events can be compared without spelling
// out the texts.
QList<int> numbers(const QList<QPair<int, QString>> &events)
{
    QList<int> out;
    for (const auto &e : events)
        out << e.first;
    return out;
}

// The polar form of an ellipse with half axes a and b, with t in radians. With 26 and 17.5 it
// gives 26 at t = 0 and 17.5 at a quarter turn.
double ellipseRadius(double a, double b, double t)
{
    return a * b / std::hypot(b * std::cos(t), a * std::sin(t));
}

// The points are evenly spaced from angle 0, and the end point at 360 degrees is left out because
// it would repeat the first. With n = 400 the step is 0.9 degrees and the last angle is 359.1. The
// table holds degrees, while the radius is computed from radians.
ShapeTable ellipseTable(int n, double a, double b)
{
    ShapeTable table(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        table[size_t(i)] = {ellipseRadius(a, b, 2 * M_PI * i / n), 360.0 * i / n};
    return table;
}

// The control registered in a scratch registry; its program folder (and so
// its data folder) is a scratch folder too.
class TqvHostData : public ::testing::Test
{
protected:
    // The registration lands in the scratch registry file that each later run of the test names
    // again, so the control can be created by its class name there. If it fails, the fatal
    // assertion keeps the test body from running.
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        writeIni({});
        const HostRun registered = tqvhost({u"register"_s, QString::fromLocal8Bit(ZK_QINTRA_LIBRARY)});
        ASSERT_EQ(registered.exitCode, 0) << registered.err.toStdString();
    }

    QString file(const QString &name) const { return m_dir.filePath(name); }
    void writeFile(const QString &name, const QByteArray &bytes)
    {
        QFile f(file(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }
    // Replaces the whole ini file, so the COM1 entry is written again each time. It names a path
    // in the scratch folder that no test creates, which means a session on COM1 fails to open its
    // line. Further entries must come as complete lines with their own line ends.
    void writeIni(const QString &lines)
    {
        writeFile(u"TqvQintra.ini"_s, "[TqvQintra]\r\nCOM1=" + file(u"no-such-line"_s).toLocal8Bit() + "\r\n" +
                                          lines.toLocal8Bit());
    }
    // Each call is a process of its own: a driver or shape held by the control is gone afterwards,
    // and only the files in the scratch folder carry over to the next run.
    HostRun tqvhost(QStringList args)
    {
        // The two are put in front in reverse order, so that the command line begins with
        // --registry and then the file, ahead of the command itself.
        args.prepend(file(u"com-registry.ini"_s));
        args.prepend(u"--registry"_s);
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(u"ZK4_PROGRAM_DIR"_s, m_dir.path());
        p.setProcessEnvironment(env);
        p.setWorkingDirectory(m_dir.path());
        p.start(QString::fromLocal8Bit(ZK_TQVHOST), args);
        EXPECT_TRUE(p.waitForFinished(waitCeilingMs(180000)));
        HostRun r;
        r.exitCode = p.exitCode();
        r.out = QString::fromUtf8(p.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
        r.err = QString::fromUtf8(p.readAllStandardError());
        return r;
    }
    // The control's script, one command a line.
    HostRun script(const QStringList &lines)
    {
        // The same file is overwritten by each script, which works because tqvhost() returns only
        // after waiting for the process.
        writeFile(u"script.txt"_s, lines.join(u'\n').toUtf8());
        return tqvhost({u"run"_s, QString::fromLatin1(ControlClass), u"--script"_s, file(u"script.txt"_s)});
    }

    // googletest builds a new fixture for each test, so registry, ini and data files are not
    // shared between tests, and the folder goes when the fixture does.
    QTemporaryDir m_dir;
};

// Writes the radii in hundredths, ten to a line, each line repeating the label. With n = 360 that
// makes 36 lines, and the first value for a = 26 is 2600. If n is no multiple of ten, the last
// line is shorter.
QByteArray valueLines(const char *label, int n, double a, double b)
{
    QByteArray out;
    for (int k = 0; k < n; k += 10) {
        out += label;
        out += '=';
        for (int j = k; j < std::min(n, k + 10); ++j)
            out += (j > k ? ";" : "") + QByteArray::number(std::lround(100 * ellipseRadius(a, b, 2 * M_PI * j / n)));
        out += "\r\n";
    }
    return out;
}

TEST_F(TqvHostData, GetDataOfASimulatedSessionByDispatchId)
{
    const QByteArray answer = "ANS=TRC\r\nJOB=7\r\nDBL=17.50\r\nHBOX=52.00;52.00\r\nVBOX=35.00;35.00\r\n"
                              "TRCFMT=1;360;E;R;F\r\n" + valueLines("R", 360, 26.0, 17.5);
    // The tracer opens each of the exchanges: it sends a frame, waits for the acknowledgement and
    // then for the host's own answer, which is compared with the text given here. The last answer
    // confirms job 7 after the shape was sent.
    SimScript sim;
    sim.sleep(0.3)
        .sendFrame("REQ=INI\r\n")
        .expectAck()
        .expectFrame("ANS=INI\r\nSTATUS=0\r\n")
        .sendFrame("ANS=INI\r\nDEF=ABC;5\r\n")
        .expectAck()
        .expectFrame("ANS=INI\r\nSTATUS=0\r\nDEF=ABC;1234\r\nTRCFMT=0;0;E;B\r\n")
        .sendFrame("REQ=TRC\r\nJOB=7\r\nTRCFMT=1;360;E;R;F\r\n")
        .expectAck()
        .expectFrame("ANS=TRC\r\nSTATUS=0\r\nJOB=7\r\nTRCFMT=1;360;E;B\r\n")
        .sendFrame(answer)
        .expectAck()
        .expectFrame("ANS=TRC\r\nSTATUS=0\r\nJOB=7\r\n");
    // The simulator has to run before the ini is written, since its device name is known only
    // then, and the ini has to be in place before the host process starts. The COM5 entry belongs
    // to the port number 5 that the script sets as #7.
    TracerSim tracer;
    ASSERT_TRUE(tracer.startPty(sim));
    writeIni(u"COM5="_s + tracer.hostDevice() + u"\r\n"_s);
    const HostRun run = script({
        // a refused import leaves the lock free and the session runs as always
        u"call #14 35 \"1C41\""_s,
        u"call #10 0"_s,
        u"set #1=13"_s, u"set #7=5"_s, u"set #4=9600"_s,
        u"call #8"_s,
        // the session's end: its event 9, however long a busy machine takes
        waitForEvent(9),
        u"events"_s,
        u"call #10 0"_s, u"call #10 0"_s, u"call #10 1"_s, u"call #10 100"_s, u"call #10 2"_s,
        u"call #10 102"_s, u"call #10 50"_s,
        u"events"_s,
        u"call #9"_s,
    });
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_TRUE(tracer.finish()) << tracer.errors().toStdString();
    EXPECT_EQ(run.results(u"SetData"_s), QStringList{u"-22"_s});
    // The results stand in script order: index 0 is the call before the session, 1 and 2 are the
    // two calls with format 0, and 3 to 7 belong to the formats 1, 100, 2, 102 and 50.
    const QStringList got = run.results(u"GetData"_s);
    ASSERT_EQ(got.size(), 8);
    EXPECT_EQ(HostRun::text(got[0]), u"No valid tracer object"_s);

    const QString shape128 = HostRun::text(got[1]);
    // The text is a head of three four-digit numbers and 128 radii of four digits: 12 + 128 * 4 =
    // 524. The head holds the box width 52.00, the box height 35.00 and the DBL 17.50 in
    // hundredths, and the first radius is 26.00.
    ASSERT_EQ(shape128.size(), 524) << shape128.toStdString();
    EXPECT_EQ(shape128.left(12), u"520035001750"_s);
    EXPECT_EQ(shape128.mid(12, 4), u"2600"_s);
    EXPECT_EQ(got[2], got[1]); // twice the same text

    // format 1: the tracer's answer as received, masked
    const QByteArray raw = UnscrambleHex(HostRun::text(got[3]).toLatin1());
    EXPECT_TRUE(raw.contains(answer)) << raw.left(100).toStdString();
    // format 100: an OMA record the program's shape routines read
    const QByteArray record = UnscrambleHex(HostRun::text(got[4]).toLatin1());
    const ParsedTracerRecord parsed = ParseTracerRecord(record);
    ASSERT_FALSE(parsed.storage.isEmpty()) << record.left(200).toStdString();
    EXPECT_NEAR(parsed.dbl, 17.5, 0.01);
    const DecodedSide right = DecodeTracerSide(parsed.storage, 'R');
    // The session delivered 360 radii but the exported record has 1000, so the values lie between
    // the original points. They are therefore compared with the ellipse itself within a small
    // tolerance, at every fiftieth point.
    ASSERT_EQ(right.points, 1000);
    for (int k = 0; k < 1000; k += 50)
        EXPECT_NEAR(right.table[size_t(k)].Radius, ellipseRadius(26.0, 17.5, 2 * M_PI * k / 1000), 0.02) << k;

    EXPECT_EQ(HostRun::text(got[5]), u"Tracefunction stopped with error -2!"_s);
    EXPECT_EQ(HostRun::text(got[6]), u"This is test data."_s);
    EXPECT_EQ(HostRun::text(got[7]), QString());
    // the events of the calls after the session, in order
    const QList<QPair<int, QString>> events = run.events();
    // If event 9 were missing, the index would be -1 and the part cut off below would be the whole
    // list, hence the fatal check before it.
    const qsizetype received = events.indexOf(qMakePair(9, u"Data successfully received."_s));
    ASSERT_GE(received, 0);
    const QList<QPair<int, QString>> afterwards = events.mid(received + 1);
    // The exact comparison depends on the second "events" command printing only what came after
    // the first one. Format 100 accounts for the first 50 and 51, and the unsupported format 2 for
    // -2 followed by -998.
    QList<int> expected{50, 51, -2, -998, 99, 50, 51};
    EXPECT_EQ(numbers(afterwards), expected);
    EXPECT_TRUE(afterwards.contains(qMakePair(-2, u"Unsupported output type."_s)));
    EXPECT_TRUE(afterwards.contains(qMakePair(99, u"Generating test data."_s)));
    // the refused import came first of all
    EXPECT_EQ(events.first(), qMakePair(-2, u"Unsupported format type."_s));
}

// Every case gets its own host process, so it starts with a control that has no driver, and the
// shape read afterwards can only come from that case's import.
TEST_F(TqvHostData, SetDataOfGoodAndBadRecordsByDispatchId)
{
    const OmaBuildResult built = BuildOmaRecord(ellipseTable(400, 26.0, 17.5), {});
    const QByteArray hex = built.record.toHex().toUpper();
    QByteArray noise(50000, 0);
    // The fixed seed gives the same bytes on each run, so a failure can be repeated. As hex they
    // make 100,000 characters.
    QRandomGenerator random(7);
    for (char &b : noise)
        b = char(random.bounded(256));
    struct Case
    {
        const char *name;
        int format;
        QByteArray text;
        // What SetData returns, which alone does not tell whether the record was usable: an empty
        // text returns 0, and only event -305 reports the failure.
        int result;
        // The events of the import itself, compared with the beginning of the list only, because
        // the GetData calls that follow may add their own.
        QList<int> events;
        QString shapeStart; // GetData(0) afterwards
    };
    // This answer means that a driver exists but has no shape to give. A refused format such as
    // 1024 leaves no driver at all, and GetData then answers "No valid tracer object" instead.
    const QString noShape = u"Tracefunction stopped with error -99!"_s;
    const std::vector<Case> cases{
        {"an answer record", 100, hex, 0, {301, 302, 303, 9}, u"5200"_s},
        {"hex without the leading FS", 77, hex.mid(2), 0, {301, 302, 303, 9}, u"5200"_s},
        {"odd length", 100, hex.left(hex.size() - 1), 0, {301, 302, 303, 9}, u"5200"_s},
        {"characters that are no hex digits", 100, "1CXY414E53", 0, {301, 302, 303, -305}, noShape},
        {"100,001 characters", 100, QByteArray(100001, '1'), -310, {301, 302, 303, -310, -310}, noShape},
        {"an empty text", 100, "", 0, {301, 302, 303, -305}, noShape},
        {"a record without ANS", 100, QByteArray("\x1cREQ=TRC\r\n\x1e\x1d").toHex(), 0, {301, 302, 303, -305}, noShape},
        {"50,000 bytes of noise", 100, noise.toHex(), -310, {301, 302, 303, -310, -310}, noShape},
        {"an unsupported format", 1024, hex, -22, {-2}, u"No valid tracer object"_s},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The data goes through a file, named with @ in the script, so that texts of up to 100,001
        // characters, or none, need not stand in a command line of the script.
        writeFile(u"data.txt"_s, c.text);
        const HostRun run = script({u"call #14 %1 @%2"_s.arg(c.format).arg(file(u"data.txt"_s)), u"events"_s,
                                    u"call #10 0"_s, u"call #10 0"_s, u"events"_s});
        ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
        EXPECT_EQ(run.results(u"SetData"_s), QStringList{QString::number(c.result)});
        const QList<QPair<int, QString>> events = run.events();
        const QList<int> got = numbers(events);
        EXPECT_EQ(got.mid(0, c.events.size()), c.events);
        const QStringList shapes = run.results(u"GetData"_s);
        ASSERT_EQ(shapes.size(), 2);
        EXPECT_TRUE(HostRun::text(shapes[0]).startsWith(c.shapeStart)) << shapes[0].left(60).toStdString();
        // Reading the shape must not change it, nor turn a failure into another one.
        EXPECT_EQ(shapes[0], shapes[1]);
        // Each of the two failed GetData calls posts one -998. Here the rest of the list is
        // compared in full, so one event more or less fails the case.
        if (c.shapeStart == noShape) {
            EXPECT_EQ(got.mid(c.events.size()), (QList<int>{-998, -998}));
        }
    }
}

TEST_F(TqvHostData, NidekRecordRoundTripAndFileTestModeByDispatchId)
{
    const OmaBuildResult built = BuildOmaRecord(ellipseTable(1000, 26.0, 17.5), {});
    writeFile(u"oma.txt"_s, built.record.toHex());
    const HostRun first = script({u"call #14 100 @"_s + file(u"oma.txt"_s), u"call #10 0"_s, u"call #10 10"_s});
    ASSERT_EQ(first.exitCode, 0) << first.err.toStdString();
    const QStringList exported = first.results(u"GetData"_s);
    ASSERT_EQ(exported.size(), 2);
    // Skips the twelve digits of box and DBL values, leaving the 128 radii of four digits each.
    const QString slotTexts = HostRun::text(exported[0]).mid(12);
    // GetData returns the record masked, while the import below takes plain hex, so the mask has
    // to come off before the bytes are written out again.
    const QByteArray nidek = UnscrambleHex(HostRun::text(exported[1]).toLatin1());
    ASSERT_EQ(nidek.size(), 1152);

    // SetData(10) imports into a new Nidek driver and posts its event
    writeFile(u"nidek.txt"_s, nidek.toHex());
    // The event is posted and may come after SetData has returned, so the script waits for it
    // before it lists the events.
    const HostRun second = script({u"call #14 10 @"_s + file(u"nidek.txt"_s), waitForEvent(9), u"events"_s,
                                   u"call #10 0"_s});
    ASSERT_EQ(second.exitCode, 0) << second.err.toStdString();
    EXPECT_EQ(second.results(u"SetData"_s), QStringList{u"0"_s});
    EXPECT_EQ(second.events(), (QList<QPair<int, QString>>{{9, u"Data imported."_s}}));
    // value(0) yields an empty string when the result is missing, so the size check below fails
    // instead of an index running out of range.
    const QString back = HostRun::text(second.results(u"GetData"_s).value(0)).mid(12);
    ASSERT_EQ(back.size(), slotTexts.size());
    // The radii were rounded to hundredths on the way through the Nidek record, so each may differ
    // by one unit in its last digit.
    for (int k = 0; k < 128; ++k)
        EXPECT_NEAR(back.mid(4 * k, 4).toInt(), slotTexts.mid(4 * k, 4).toInt(), 1) << k;

    // the file test mode: SetData.bin in UTF-16 through SetData(1010 - 1000)
    const QString text = QString::fromLatin1(nidek.toHex());
    // The 1152 bytes become 2304 hex digits and, at two bytes a digit, a file of 4608 bytes in the
    // machine's byte order, without a byte order mark or a closing zero.
    writeFile(u"SetData.bin"_s, QByteArray(reinterpret_cast<const char *>(text.utf16()), text.size() * 2));
    const HostRun fromFile = script({u"set #1=1010"_s, u"call #8"_s, waitForEvent(9), u"events"_s, u"call #10 0"_s});
    ASSERT_EQ(fromFile.exitCode, 0) << fromFile.err.toStdString();
    EXPECT_EQ(fromFile.results(u"Start"_s), QStringList{u"0"_s});
    EXPECT_EQ(fromFile.events(), (QList<QPair<int, QString>>{{0, u"Tracer started"_s}, {0, u"Shape from file."_s},
                                                             {9, u"Data imported."_s}}));
    // The same bytes go through the same import here, so the radii must match exactly, with no
    // tolerance.
    EXPECT_EQ(HostRun::text(fromFile.results(u"GetData"_s).value(0)).mid(12), back);

    // The scratch folder outlives a single run, so a file left here would be imported again by the
    // next Start.
    QFile::remove(file(u"SetData.bin"_s));
    // without the file nothing is posted: the events are those of the call
    const HostRun withoutFile = script({u"set #1=1010"_s, u"call #8"_s, u"events"_s, u"call #10 0"_s});
    EXPECT_EQ(withoutFile.events(), (QList<QPair<int, QString>>{{0, u"Tracer started"_s}}));
    EXPECT_EQ(HostRun::text(withoutFile.results(u"GetData"_s).value(0)), u"No valid tracer object"_s);
}

} // namespace

namespace {

// Eight events and five actions make 40 host runs, each with a single event number that has
// handlers.
TEST_F(TqvHostData, CallsFromInsideTheEventsOfAnExchangeReturn)
{
    // The host's handler of an event raised during GetData or SetData calls
    // the control again ("on NUMBER COMMAND"), while the exchange holds the
    // control's driver lock. The host's script runs to its end: every call
    // returned, and a Stop ended the session with its own events.
    const OmaBuildResult built = BuildOmaRecord(ellipseTable(400, 26.0, 17.5), {});
    writeFile(u"record.hex"_s, built.record.toHex().toUpper());
    const QString import = u"call #14 100 @"_s + file(u"record.hex"_s);
    struct Exchange
    {
        const char *name;
        QStringList before; // what gives the control a driver first
        QString call;
        QList<int> events;
    };
    const QList<Exchange> exchanges{
        {"SetData of an OMA record", {}, import, {301, 302, 303, 9}},
        {"GetData of OMA", {import}, u"call #10 100"_s, {50, 51}},
        {"GetData of an unknown format", {import}, u"call #10 7"_s, {-2, -998}},
    };
    struct Action
    {
        const char *name;
        QStringList calls;
        // Whether the calls include a Stop, in which case its events 98 and -123 must show up.
        bool stops;
    };
    const QList<Action> actions{
        {"Stop", {u"call Stop"_s}, true},
        {"Start", {u"call Start"_s}, false},
        {"Start and Stop", {u"call Start"_s, u"call Stop"_s}, true},
        {"GetData", {u"call #10 0"_s}, false},
        {"SetData", {import}, false},
    };
    for (const Exchange &exchange : exchanges) {
        for (const int event : exchange.events) {
            for (const Action &action : actions) {
                SCOPED_TRACE(std::string(action.name) + " from event " + std::to_string(event) + " of " +
                             exchange.name);
                // The preparing import stands ahead of the "on" lines, so its own events set off
                // no handler. The "on" lines in turn must precede the exchange, or its events
                // would pass unhandled.
                QStringList lines = exchange.before;
                for (const QString &call : action.calls)
                    lines << u"on %1 %2"_s.arg(event).arg(call);
                lines << exchange.call;
                // a session begun in the handler (on COM1, a line that does
                // not exist) ends with its failure
                if (action.name == std::string("Start"))
                    lines << waitForEvent(-999);
                // The closing Stop follows the listing of the events, so a Stop found in that
                // listing was called by a handler.
                lines << u"events"_s << u"call Stop"_s;
                const HostRun run = script(lines);
                ASSERT_EQ(run.exitCode, 0) << run.err.toStdString() << run.out.join(u'\n').toStdString();
                for (const QString &call : action.calls) {
                    // The host prints this line for a call made in a handler; a call that blocked
                    // on the driver lock would leave it out.
                    EXPECT_TRUE(run.out.contains(u"in event %1: %2"_s.arg(event).arg(call)))
                        << run.out.join(u'\n').toStdString();
                }
                EXPECT_FALSE(run.out.join(u'\n').contains(u"in event %1: error"_s.arg(event)));
                const QList<QPair<int, QString>> events = run.events();
                if (action.stops) {
                    const qsizetype stopped = events.indexOf(qMakePair(98, u"Stop() called."_s));
                    EXPECT_GE(stopped, 0);
                    // A Stop made inside the handler has to end the session properly, with -123
                    // coming after its 98, and must not give up on a thread that is still running.
                    EXPECT_FALSE(events.contains(qMakePair(98, u"Thread still active."_s)));
                    EXPECT_TRUE(events.mid(stopped).contains(qMakePair(-123, u"Tracer stopped ."_s)));
                }
            }
        }
    }
}

} // namespace
