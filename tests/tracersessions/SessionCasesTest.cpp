/*
 * Runs the drivers through sessions that leave the usual course: shortened exchanges, refused or
 * damaged frames, cancelling, test mode, dump files, TCP and oversized messages. Cases with one
 * pty session mostly use the fixture's run(), which also sets m_simOk; the others start their own
 * TracerSim, bring the driver up with prepare() or by hand and call Trace() themselves. The event
 * sink belongs to the fixture and keeps collecting over the cases of a loop until clear() is
 * called. Result code, events, port state and GetShape() are checked side by side, because a
 * session's outcome shows in each of them.
 */
#include "BriotSFN2.h"
#include "BriotSrv.h"
#include "FR50.h"
#include "GENOMA.h"
#include "GT3000OMA.h"
#include "GT5000OMA.h"
#include "INDOOMA.h"
#include "PhiOMA.h"
#include "SessionFixture.h"
#include "WECOTRC3.h"
#include "eTess.h"

#include <QFile>

#include <functional>
#include <memory>

namespace {

using SessionCases = SessionFixture;

// Four radii for the right side alone. Index 1 is 2600 and index 3 is 2400, so a shifted or
// reversed array shows up in the shape checks below.
const QByteArray TraceAnswer = "ANS=TRC\r\nJOB=42\r\nTRCFMT=1;4;E;R;F\r\nR=2500;2600;2500;2400\r\n";

// The tracer skips the INI answer with its DEF record and goes straight from the INI request to
// the job request. The driver must not insist on the longer exchange.
TEST_F(SessionCases, BriotSfn2ThreeMessagesAndItsRepliesByteForByte)
{
    BriotSFN2 driver;
    SimScript script;
    script.sleep(0.3)
        .sendFrame("REQ=INI\r\n")
        .expectAck()
        .expectFrame("ANS=INI\r\nSTATUS=0\r\n")
        .sendFrame("REQ=TRC\r\nJOB=42\r\n")
        .expectAck()
        .expectFrame("ANS=TRC\r\nSTATUS=0\r\nJOB=42\r\nTRCFMT=1;512;E;B\r\nZFMT=1;512;E;B\r\n")
        .sendFrame(TraceAnswer)
        .expectAck()
        .expectFrame("ANS=TRC\r\nSTATUS=0\r\nJOB=42\r\n");
    EXPECT_EQ(run(driver, script, 71), 0);
    EXPECT_TRUE(m_simOk) << simErrors().toStdString();
    EXPECT_EQ(bufferText(driver), tracerFrame(TraceAnswer));
    EXPECT_TRUE(m_sink.has(99, QStringLiteral("Session startup...")));
    // Event 9 has to be the last one: nothing may be reported after the success message.
    EXPECT_EQ(m_sink.events().back().number, 9);
    const QString diff = compareWithGolden(m_sim.transcript(), QStringLiteral("tracer/oma-BriotSFN2-three.golden"));
    EXPECT_TRUE(diff.isEmpty()) << diff.toStdString();

    TraceShape shape;
    EXPECT_EQ(driver.GetShape(&shape), 0);
    EXPECT_EQ(shape.radiusCount, 4);
    EXPECT_EQ(shape.rightRadii[1], 2600);
    // Bit value 1 stands for the right side, the one side that TraceAnswer carries.
    EXPECT_EQ(shape.sidesPresent, 1);
}

// The first message has neither REQ nor ANS. It is acknowledged like any other frame, but the next
// frame from the driver must already be the reply to the trace answer, and the session has to go
// on waiting in between.
TEST_F(SessionCases, MessageWithoutRequestOrAnswerGetsNoReply)
{
    BriotSFN2 driver;
    SimScript script;
    script.sleep(0.3)
        .sendFrame("JOB=7\r\nHBOX=40\r\n")
        .expectAck()
        .sendFrame(TraceAnswer)
        .expectAck()
        .expectFrame("ANS=TRC\r\nSTATUS=0\r\nJOB=42\r\n");
    EXPECT_EQ(run(driver, script, 71), 0);
    EXPECT_TRUE(m_simOk) << simErrors().toStdString();
}

// Here the driver speaks first, so the script starts with an expected frame and no pause. An
// ANS=INI without a known DEF number is met with the description; once DEF=X;3 has arrived, the
// driver asks with REQ=3, and it does so again for a later ANS=INI that carries no DEF. The trace
// answer ends the session with an acknowledgement and no reply.
TEST_F(SessionCases, BriotSrvLeadsAsAnEdger)
{
    m_settings = TracerSettings::load(m_dir.path());
    QFile ini(folderFile(QStringLiteral("TqvQintra.ini")));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write("[TqvQintra]\r\nVendorWeb=www.example.com\r\n");
    ini.close();
    // Loaded again after the file is written, so that VendorWeb is in the settings that run()
    // copies to the driver. The same text is expected as MNAME in the description.
    m_settings = TracerSettings::load(m_dir.path());

    const QByteArray description = "ANS=INI\r\nDEV=EDG\r\nOMAV=3.00\r\nVEN=QVB\r\nMODEL=QINTRA\r\n"
                                   "MNAME=\"www.example.com\"\r\nSN=\"V 2.12\"\r\nTRCFMT=1;512;E;B\r\nZFMT=1;512;E;B\r\n"
                                   "DEF=\"Request\"\r\nD=CIRC;DBL;HBOX;VBOX;ZTILT;FCRV;FTYP;\r\nENDDEF=\"Request\"\r\n";
    BriotSrv driver;
    SimScript script;
    script.expectFrame("REQ=INI\r\n")
        .sendFrame("ANS=INI\r\n")
        .expectAck()
        .expectFrame(description)
        .sendFrame("ANS=INI\r\nDEF=X;3\r\n")
        .expectAck()
        .expectFrame("REQ=3\r\nJOB=1\r\n")
        .sendFrame("ANS=INI\r\n") // the DEF number stays known
        .expectAck()
        .expectFrame("REQ=3\r\nJOB=1\r\n")
        .sendFrame(TraceAnswer)
        .expectAck()
        .drain(0.3); // nothing may follow the acknowledgement
    EXPECT_EQ(run(driver, script, 75), 0);
    EXPECT_TRUE(m_simOk) << simErrors().toStdString();
    EXPECT_EQ(bufferText(driver), tracerFrame(TraceAnswer));
    // This driver uses numbers 10 to 13 for other texts than the drivers that wait for the tracer:
    // 12 is its own request for data here, not a received INI request.
    EXPECT_TRUE(m_sink.has(10, QStringLiteral("Sending ini-command.")));
    EXPECT_TRUE(m_sink.has(11, QStringLiteral("INI session")));
    EXPECT_TRUE(m_sink.has(12, QStringLiteral("REQ tracer data")));
    EXPECT_TRUE(m_sink.has(13, QStringLiteral("Working on JOB")));
    const QByteArray transcript = m_sim.transcript();
    // The transcript is written from the simulator's side, so rx 06 is the driver's ACK. As the
    // last entry it proves that nothing came during the drain.
    EXPECT_TRUE(transcript.endsWith("rx 06\n")) << transcript.constData();
    const QString diff = compareWithGolden(transcript, QStringLiteral("tracer/oma-BriotSrv.golden"));
    EXPECT_TRUE(diff.isEmpty()) << diff.toStdString();
}

// Both scripts end with a REQ from the tracer, which this driver cannot serve in its leading role:
// the frame is still acknowledged, then the session fails with -31. In the second script DEF
// number 0 must not lead to a request for data, and the simulator goes on without acknowledging
// the driver's frame.
TEST_F(SessionCases, BriotSrvFailures)
{
    struct Case
    {
        const char *name;
        SimScript script;
        int result;
    };
    const Case cases[] = {
        {"a REQ from the tracer", SimScript().expectFrame("REQ=INI\r\n").sendFrame("REQ=INI\r\n").expectAck(), -31},
        {"DEF number 0 gets the description",
            SimScript()
                .expectFrame("REQ=INI\r\n")
                .sendFrame("ANS=INI\r\nDEF=X;0\r\n")
                .expectAck()
                .expectFrame(QByteArray(), "none")
                .sendFrame("REQ=9\r\n")
                .expectAck(),
            -31},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TracerSim sim;
        ASSERT_TRUE(sim.startPty(c.script));
        BriotSrv driver;
        prepare(driver, sim, 76);
        EXPECT_EQ(driver.Trace(), c.result);
        EXPECT_TRUE(sim.finish()) << sim.errors().toStdString();
        EXPECT_TRUE(m_sink.has(c.result, QStringLiteral("Error in OMA prot %1").arg(c.result)));
        EXPECT_FALSE(driver.port());
        EXPECT_FALSE(driver.ShapeValid);
    }
    // The sink is not cleared between the two cases, so this looks at the events of both. The
    // second script is the one that sends an ANS=INI.
    EXPECT_TRUE(m_sink.has(11, QStringLiteral("INI session")));
}

// Each NAK makes the driver send the same reply again, up to five sends in all. After the fifth it
// gives the reply up without failing: it returns to receiving, takes the trace answer and ends
// with 0.
TEST_F(SessionCases, FiveNaksSendTheFrameFiveTimes)
{
    INDOOMA driver;
    SimScript script;
    script.sleep(0.3).sendFrame("REQ=INI\r\n").expectAck();
    for (int i = 0; i < 5; ++i)
        script.expectFrame("ANS=INI\r\nSTATUS=0\r\n", "NAK", "absent");
    // Follows the fifth NAK directly. A sixth send of the INI reply would reach the simulator
    // where it expects the ACK for this frame.
    script.sendFrame(TraceAnswer).expectAck().expectFrame("ANS=TRC\r\nSTATUS=0\r\nJOB=42\r\n", "ACK", "absent");
    EXPECT_EQ(run(driver, script, 21), 0);
    EXPECT_TRUE(m_simOk) << simErrors().toStdString();
    // One event 29 for each refused send, the last one included.
    EXPECT_EQ(m_sink.count(29), 5);
}

TEST_F(SessionCases, FsInPlaceOfAckStartsTheAnswer)
{
    BriotSFN2 driver;
    // the tracer answers the INI acknowledgement with its next frame at once
    const QByteArray rest = tracerFrame(TraceAnswer).mid(1);
    // The simulator has already put FS on the line in place of the ACK, so rest starts with the
    // second byte of the frame. Sending the whole frame would bring FS twice.
    SimScript script;
    script.sleep(0.3)
        .sendFrame("REQ=INI\r\n")
        .expectAck()
        .expectFrame("ANS=INI\r\nSTATUS=0\r\n", "FS")
        .send(rest)
        .expectAck()
        .expectFrame("ANS=TRC\r\nSTATUS=0\r\nJOB=42\r\n");
    EXPECT_EQ(run(driver, script, 71), 0);
    EXPECT_TRUE(m_simOk) << simErrors().toStdString();
    EXPECT_TRUE(m_sink.has(28, QStringLiteral("got: 0x1C")));
    // The FS was read while the driver waited for an ACK, yet the buffer must begin with it: the
    // byte has to be handed on to the receiving step and not be lost.
    EXPECT_EQ(bufferText(driver), tracerFrame(TraceAnswer));
}

TEST_F(SessionCases, ReceiveDropsJunkBeforeFsKeepsNulAndAcceptsAWrongCrc)
{
    // The junk contains GS and ACK, which must have no effect before an FS has been seen. The
    // message is built with an explicit length because QByteArray would otherwise stop at the NUL
    // inside it.
    FR50 driver;
    SimScript script;
    script.sleep(0.3)
        .send("junk\x1d\x06")
        .sendFrame(QByteArray("ANS=TRC\r\nJOB=1\r\nMID=a\0b\r\n", 26), "bad")
        .expectAck()
        .expectFrame("ANS=TRC\r\nSTATUS=0\r\nJOB=1\r\n");
    // The frame's CRC is wrong, but it is acknowledged, answered and accepted as the trace.
    EXPECT_EQ(run(driver, script, 60), 0);
    EXPECT_TRUE(m_simOk) << simErrors().toStdString();
    const QByteArray buffer = bufferText(driver);
    EXPECT_TRUE(buffer.startsWith("\x1c" "ANS=TRC")) << buffer.toHex().constData();
    // A received NUL is kept as the two bytes 0x1B 0x80. The literal is split before the b because
    // b is a hex digit and would otherwise be read as part of the escape.
    EXPECT_TRUE(buffer.contains(QByteArray("MID=a\x1b\x80" "b"))) << buffer.toHex().constData();
}

TEST_F(SessionCases, AnswerLengthLimit)
{
    struct Case
    {
        const char *name;
        QByteArray bytes;
        int result;
    };
    // Fourteen bytes including FS. The case sizes below subtract head.size(), so they stay right
    // if this text changes.
    const QByteArray head = "\x1c" "ANS=TRC\r\nREM=";
    // The limit applies to the stored length, not to the bytes on the line. The first case has 14
    // + 49982 + 3 = 49999 bytes and passes; the second reaches 50000 without a GS and fails. The
    // third sends just 25014 bytes, but its 25000 NULs are stored as two bytes each, which makes
    // 50014.
    const Case cases[] = {
        {"49,999 bytes ending in GS", head + QByteArray(49999 - head.size() - 3, 'x') + "\r\n\x1d", 0},
        {"50,000 bytes without GS", head + QByteArray(50000 - head.size(), 'x'), -99},
        {"NUL bytes count two", head + QByteArray(25000, '\0'), -99},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Without this, an event -99 from an earlier case would satisfy the check of a later one.
        m_sink.clear();
        TracerSim sim;
        SimScript script;
        script.sleep(0.3).send(c.bytes);
        if (c.result == 0)
            script.expectAck().expectFrame("ANS=TRC\r\nSTATUS=0\r\nJOB=\r\n");
        ASSERT_TRUE(sim.startPty(script));
        GT3000OMA driver;
        prepare(driver, sim, 43);
        EXPECT_EQ(driver.Trace(), c.result);
        sim.finish();
        if (c.result == -99) {
            EXPECT_TRUE(m_sink.has(-99, QStringLiteral("OMA Message length error")));
        } else {
            // The count includes FS and GS, the same bytes that the simulator sent.
            EXPECT_EQ(driver.BufferLength, 49999);
        }
        EXPECT_FALSE(driver.port());
    }
}

struct CancelCase
{
    const char *name;
    std::function<std::unique_ptr<TracerOMA>()> make;
    int tracerType;
    bool ownEvent; // reports -9 "Error in OMA prot -9" itself
};

// The maker of the other test source is in an unnamed namespace and cannot be reached from here,
// so this translation unit has its own.
template <class T>
std::function<std::unique_ptr<TracerOMA>()> maker()
{
    return [] { return std::make_unique<T>(); };
}

// Trace() runs on a worker thread because it blocks for as long as no FS arrives. The main thread
// waits for event 31, cancels, and joins the worker before it reads the result, so result needs no
// lock.
TEST_F(SessionCases, CancelDuringEachMembersWait)
{
    const CancelCase cases[] = {{"BriotSFN2", maker<BriotSFN2>(), 71, false}, {"eTess", maker<eTess>(), 36, false},
        {"FR50", maker<FR50>(), 60, true}, {"GENOMA", maker<GENOMA>(), 13, true},
        {"GT3000OMA", maker<GT3000OMA>(), 43, false}, {"GT5000OMA", maker<GT5000OMA>(), 45, false},
        {"INDOOMA", maker<INDOOMA>(), 21, true}, {"PhiOMA", maker<PhiOMA>(), 11, true},
        {"WECOTRC3", maker<WECOTRC3>(), 72, false}, {"BriotSrv", maker<BriotSrv>(), 75, true}};
    for (const CancelCase &c : cases) {
        SCOPED_TRACE(c.name);
        m_sink.clear();
        TracerSim sim;
        // an endless stream that never brings FS: dropped byte by byte
        ASSERT_TRUE(sim.startPty(SimScript().flood(1 << 20, 'N')));
        std::unique_ptr<TracerOMA> driver = c.make();
        // Done before the worker starts, because it writes the driver fields that Trace() works
        // with.
        prepare(*driver, sim, c.tracerType);
        int result = 0;
        std::thread worker([&] { result = driver->Trace(); });
        ASSERT_TRUE(m_sink.waitFor(31, 5000));
        // Gives the driver time to get from reporting the event into dropping the flood, so the
        // cancel meets it in the middle of receiving.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        // what Stop does
        driver->CancelRequested = true;
        // The flag is set before the port is closed. When the close ends the read, the driver
        // finds the cancel already requested and can return -9 for it.
        driver->ClosePort();
        worker.join();
        EXPECT_EQ(result, -9);
        // Checked in both directions: a driver with ownEvent false fails the test if it does
        // report the event.
        EXPECT_EQ(m_sink.has(-9, QStringLiteral("Error in OMA prot -9")), c.ownEvent);
        EXPECT_FALSE(driver->port());
        EXPECT_FALSE(driver->ShapeValid);
    }
}

// The simulator takes the INI reply without answering, waits and then sends a NAK. The flag is set
// during that gap, so the driver must end with -99 when the NAK arrives and not send the frame
// again.
TEST_F(SessionCases, CancelBetweenNakRetriesEndsWithTheSendText)
{
    const CancelCase cases[] = {{"BriotSFN2", maker<BriotSFN2>(), 71, false}, {"GENOMA", maker<GENOMA>(), 53, true}};
    for (const CancelCase &c : cases) {
        SCOPED_TRACE(c.name);
        m_sink.clear();
        std::unique_ptr<TracerOMA> driver = c.make();
        TracerSim sim;
        ASSERT_TRUE(sim.startPty(SimScript()
                                     .sleep(0.3)
                                     .sendFrame("REQ=INI\r\n")
                                     .expectAck()
                                     .expectFrame("ANS=INI\r\nSTATUS=0\r\n", "none")
                                     .sleep(0.4)
                                     .send("\x15")));
        prepare(*driver, sim, c.tracerType);
        int result = 0;
        std::thread worker([&] { result = driver->Trace(); });
        // Event 12 reports the INI request, so from here the driver is about to send its reply or
        // is waiting for the ACK to it.
        ASSERT_TRUE(m_sink.waitFor(12, 5000));
        driver->CancelRequested = true; // no port close: the NAK arrives
        worker.join();
        EXPECT_EQ(result, -99);
        EXPECT_TRUE(m_sink.has(-99, QStringLiteral("Send thread cancled")));
        EXPECT_FALSE(driver->port());
    }
}

// The question mark replaces the empty job in the first reply and is remembered: the trace answer
// has no JOB record, and the closing reply still says JOB=?.
TEST_F(SessionCases, EmptyJobIsAnsweredWithAQuestionMark)
{
    BriotSFN2 driver;
    SimScript script;
    script.sleep(0.3)
        .sendFrame("REQ=TRC\r\nJOB=\r\n")
        .expectAck()
        .expectFrame("ANS=TRC\r\nSTATUS=0\r\nJOB=?\r\nTRCFMT=1;512;E;B\r\nZFMT=1;512;E;B\r\n")
        .sendFrame("ANS=TRC\r\nTRCFMT=1;2;E;R\r\nR=2500;2500\r\n")
        .expectAck()
        .expectFrame("ANS=TRC\r\nSTATUS=0\r\nJOB=?\r\n");
    EXPECT_EQ(run(driver, script, 71), 0);
    EXPECT_TRUE(m_simOk) << simErrors().toStdString();
}

// Port number 0 selects test mode. prepare() is not used because it would set up port 5. GENOMA is
// absent from the list since it supports this mode, and ownEvent has no meaning here.
TEST_F(SessionCases, TestModeRefusals)
{
    const CancelCase refusing[] = {{"BriotSFN2", maker<BriotSFN2>(), 71, false}, {"eTess", maker<eTess>(), 36, false},
        {"FR50", maker<FR50>(), 60, false}, {"GT3000OMA", maker<GT3000OMA>(), 43, false},
        {"GT5000OMA", maker<GT5000OMA>(), 45, false}, {"INDOOMA", maker<INDOOMA>(), 21, false},
        {"PhiOMA", maker<PhiOMA>(), 11, false}, {"BriotSrv", maker<BriotSrv>(), 75, false}};
    for (const CancelCase &c : refusing) {
        SCOPED_TRACE(c.name);
        m_sink.clear();
        std::unique_ptr<TracerOMA> driver = c.make();
        driver->HostWindow = &m_sink;
        driver->TracerTyp = c.tracerType;
        driver->Setup(0, 9600, 8, 0, 0, 0, 0, 0);
        EXPECT_EQ(driver->Trace(), -3);
        ASSERT_FALSE(m_sink.events().empty());
        EXPECT_EQ(m_sink.events().back().number, -3);
        EXPECT_EQ(m_sink.events().back().text, QStringLiteral("Test mode not supported."));
        EXPECT_EQ(m_sink.count(5), 0); // no port opened
    }

    m_sink.clear();
    WECOTRC3 weco;
    weco.HostWindow = &m_sink;
    weco.TracerTyp = 72;
    weco.Setup(0, 9600, 8, 0, 0, 0, 0, 0);
    // WECOTRC3 reports the refusal as event -3 with its own wording but returns -99 and adds a
    // syntax error event, so the return value alone does not tell the two apart.
    EXPECT_EQ(weco.Trace(), -99);
    EXPECT_TRUE(m_sink.has(-3, QStringLiteral("Test modus not supported.")));
    EXPECT_TRUE(m_sink.has(-99, QStringLiteral("Syntax error -99 in OMA protokoll ...")));
    EXPECT_EQ(m_sink.count(5), 0);
}

TEST_F(SessionCases, GenomaTestModeReadsTestOma)
{
    // with the file, with the file behind a UTF-8 byte-order mark (which an
    // editor may put in front; it is no byte of the message), without it
    for (const int kind : {0, 1, 2}) {
        const bool withFile = kind < 2;
        SCOPED_TRACE(kind == 0 ? "with test.oma" : kind == 1 ? "with test.oma behind a mark" : "without test.oma");
        QTemporaryDir dir;
        TracerSettings settings = TracerSettings::load(dir.path());
        if (withFile) {
            // The spelling differs from the Test.oma in the event text, so the file has to be
            // found whatever the case of its name. The enclosing block closes the file, and so
            // flushes it, before the driver reads it.
            QFile file(QDir(dir.path()).filePath(QStringLiteral("Test.OMA")));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            // Eight bytes follow the frame, a NUL and seven letters. Reading must end at the NUL,
            // as the buffer is later compared with the bare frame; the same comparison shows that
            // the mark was removed.
            file.write((kind == 1 ? QByteArray("\xEF\xBB\xBF") : QByteArray()) + tracerFrame(TraceAnswer)
                + QByteArray("\0ignored", 8));
        }
        m_sink.clear();
        GENOMA driver;
        driver.Settings = settings;
        driver.HostWindow = &m_sink;
        driver.TracerTyp = 999;
        driver.Setup(0, 9600, 8, 0, 0, 0, 0, 0);
        const int result = driver.Trace();
        EXPECT_EQ(m_sink.count(5), 0);
        EXPECT_EQ(m_sink.count(8), 0);
        if (withFile) {
            EXPECT_EQ(result, 0);
            EXPECT_TRUE(m_sink.has(42, QStringLiteral("Read Test.oma ...")));
            EXPECT_TRUE(m_sink.has(9, QStringLiteral("Data successfully received.")));
            EXPECT_EQ(bufferText(driver), tracerFrame(TraceAnswer));
            TraceShape shape;
            EXPECT_EQ(driver.GetShape(&shape), 0);
            EXPECT_EQ(shape.rightRadii[3], 2400);
        } else {
            // A missing file ends as a failed session, and GetShape() then gives the code that a
            // GENOMA without any session gives.
            EXPECT_EQ(result, -30);
            EXPECT_TRUE(m_sink.has(-30, QStringLiteral("Error in OMA prot -30")));
            TraceShape shape;
            EXPECT_EQ(driver.GetShape(&shape), -92);
        }
    }
}

TEST_F(SessionCases, PhiOmaDumpsAboveDebugLevelThree)
{
    for (const int level : {4, 3}) {
        SCOPED_TRACE(level);
        QTemporaryDir root;
        // Set before prepare(), which copies the settings into the driver. Each level has its own
        // folder, so the files of level 4 cannot be mistaken for files of level 3.
        m_settings.setRootFolder(root.path());
        TracerSim sim;
        ASSERT_TRUE(sim.startPty(SimScript()
                                     .sleep(0.3)
                                     .sendFrame("REQ=INI\r\n")
                                     .expectAck()
                                     .expectFrame("ANS=INI\r\nSTATUS=0\r\n")
                                     .sendFrame(TraceAnswer)
                                     .expectAck()
                                     .expectFrame("ANS=TRC\r\nSTATUS=0\r\nJOB=42\r\n")));
        PhiOMA driver;
        prepare(driver, sim, 11, level);
        EXPECT_EQ(driver.Trace(), 0);
        EXPECT_TRUE(sim.finish()) << sim.errors().toStdString();
        const QDir dir(root.path());
        if (level == 4) {
            // One file for each received message, numbered from 1. The replies are not dumped:
            // number 2 is already the trace answer.
            QFile first(dir.filePath(QStringLiteral("OMA.001"))), second(dir.filePath(QStringLiteral("OMA.002")));
            ASSERT_TRUE(first.open(QIODevice::ReadOnly));
            ASSERT_TRUE(second.open(QIODevice::ReadOnly));
            EXPECT_EQ(first.readAll(), tracerFrame("REQ=INI\r\n"));
            EXPECT_EQ(second.readAll(), tracerFrame(TraceAnswer));
            // the answer log of the link, in the same root folder
            EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("QintraPlus.log"))));
        } else {
            EXPECT_TRUE(dir.entryList({QStringLiteral("OMA.*")}).isEmpty());
        }
    }
    // The number is padded to three digits and simply grows longer from 1000 on, so names stay
    // distinct.
    EXPECT_EQ(PhiOMA::dumpName(1), QStringLiteral("OMA.001"));
    EXPECT_EQ(PhiOMA::dumpName(999), QStringLiteral("OMA.999"));
    EXPECT_EQ(PhiOMA::dumpName(1000), QStringLiteral("OMA.1000"));
}

TEST_F(SessionCases, OverTcpAsClientAndAsServer)
{
    // Shared by both blocks: the exchange is the same whichever end opens the connection.
    const SimScript script = SimScript()
                                 .sleep(0.3)
                                 .sendFrame("REQ=INI\r\n")
                                 .expectAck()
                                 .expectFrame("ANS=INI\r\nSTATUS=0\r\n")
                                 .sendFrame(TraceAnswer)
                                 .expectAck()
                                 .expectFrame("ANS=TRC\r\nSTATUS=0\r\nJOB=42\r\n");
    {
        TracerSim sim;
        ASSERT_TRUE(sim.startListening(script));
        BriotSFN2 driver;
        driver.Settings = m_settings;
        driver.HostWindow = &m_sink;
        driver.TracerTyp = 71;
        // Port number 99 makes the driver connect to the given address, here the loopback address
        // and the port on which the simulator listens.
        driver.Setup(99, 9600, 8, 0, 0, 0, 0x7F000001u, sim.port());
        EXPECT_EQ(driver.Trace(), 0);
        EXPECT_TRUE(sim.finish()) << sim.errors().toStdString();
    }
    {
        const quint16 port = TracerSim::freePort();
        TracerSim sim;
        ASSERT_TRUE(sim.startConnecting(script, port));
        FR50 driver;
        driver.Settings = m_settings;
        driver.HostWindow = &m_sink;
        driver.TracerTyp = 60;
        // Port number 98 makes the driver listen, so it gets no address, just the port to which
        // the simulator connects.
        driver.Setup(98, 9600, 8, 0, 0, 0, 0, port);
        EXPECT_EQ(driver.Trace(), 0);
        EXPECT_TRUE(sim.finish()) << sim.errors().toStdString();
        EXPECT_EQ(bufferText(driver), tracerFrame(TraceAnswer));
    }
}

} // namespace

namespace {

TEST_F(SessionCases, CountsThatDoNotFitTheArraysFailTheSession)
{
    // a trace answer whose radii the data set refuses is no trace: the
    // session fails as for a message it cannot read, never with event 9
    GT3000OMA driver;
    // The first format announces 70000 radii. The refusal does not show on the line: the driver
    // acknowledges the frame and replies with STATUS=0, though with ANS and JOB empty.
    const QByteArray answer = "ANS=TRC\r\nTRCFMT=2;70000;E;R;F\r\nR=" + QByteArray(3000, 'A') + "\r\nZFMT=1;5000;E;R\r\n";
    SimScript script;
    script.sleep(0.3).sendFrame(answer).expectAck().expectFrame("ANS=\r\nSTATUS=0\r\nJOB=\r\n");
    EXPECT_EQ(run(driver, script, 43), -30);
    EXPECT_TRUE(m_simOk) << simErrors().toStdString();
    EXPECT_TRUE(m_sink.has(-30, QStringLiteral("Error in OMA prot -30")));
    EXPECT_FALSE(m_sink.has(9, QStringLiteral("Data successfully received.")));
    EXPECT_FALSE(driver.ShapeValid);
    // Nothing of the refused trace may stay behind as a usable count.
    EXPECT_EQ(driver.DataSet.radiusCount, 0);
    TraceShape shape;
    EXPECT_EQ(driver.GetShape(&shape), -99);
}

} // namespace
