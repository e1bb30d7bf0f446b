/*
 * Runs whole sessions of the driver against a simulated tracer and checks the exchange itself: the
 * order of bytes and events, the result code and the closing of the port. A session sends the
 * request, stores the answer up to EM or a limit, acknowledges it, reads a second answer if the
 * first held no BINAIRE, and closes. Some tests disturb this path by a stop, a cancel flag, a
 * missing line or a missing EM. shape() decodes what the last session left in the buffer, so it
 * must follow that session.
 */
#include "X92Fixture.h"

#include <QFile>

#include <cerrno>

namespace {

using X92Session = X92Test;

// Event numbers of a session with one answer, in order; a second answer puts 32 between 31 and 9.
const QList<int> OneAnswer{5, 11, 31, 9};

TEST_F(X92Session, TwoSidedExchangeEqualsItsGoldenFile)
{
    const X92Outcome first = run(x92Session(twoSidedRecord()));
    ASSERT_TRUE(first.simOk) << first.simErrors.toStdString();
    EXPECT_EQ(first.result, 0);
    QList<int> numbers;
    for (const X92Event &e : first.events)
        numbers.append(e.number);
    EXPECT_EQ(numbers, OneAnswer);
    EXPECT_EQ(first.events.value(1).text, QStringLiteral("Sending read-command."));
    EXPECT_EQ(first.events.value(2).text, QStringLiteral("Get answer from tracer"));
    EXPECT_EQ(first.events.value(3).text, QStringLiteral("Data successfully received."));
    EXPECT_TRUE(first.portClosed);
    EXPECT_TRUE(m_driver->ShapeValid);

    // host: FS, the request, EM; tracer: the answer; host: ACK, ETB, the
    // closing message, EM
    const QList<QByteArray> lines = first.transcript.trimmed().split('\n');
    // A line gathers the bytes of one direction until the other side sends, so the ACK and the
    // closing message share the third line.
    ASSERT_EQ(lines.size(), 3) << first.transcript.constData();
    EXPECT_TRUE(lines[0].startsWith("rx 1C")) << lines[0].constData();
    EXPECT_TRUE(lines[0].endsWith("19"));
    EXPECT_TRUE(lines[1].startsWith("tx ") && lines[1].endsWith("19"));
    EXPECT_TRUE(lines[2].startsWith("rx 0617")) << lines[2].constData();

    // A second run must give the same bytes, or the golden comparison would depend on the run.
    const X92Outcome second = run(x92Session(twoSidedRecord()));
    EXPECT_EQ(second.transcript, first.transcript);
    const QString diff = compareWithGolden(first.transcript, QStringLiteral("tracer/x92-two-sided.golden"));
    EXPECT_TRUE(diff.isEmpty()) << diff.toStdString();
}

TEST_F(X92Session, SecondAnswerIsReadWhenTheFirstHoldsNoBinaryData)
{
    QJsonObject record = twoSidedRecord();
    const X92Outcome outcome = run(SimScript()
            .step(x92Expect("request"))
            .send(QByteArray("0000000000000000 00|01ATTENTE\n\rFIN\n\r\x19"))
            .expect("\x06")
            .step(x92Answer(record))
            .expect("\x06")
            .step(x92Expect("closing")));
    ASSERT_TRUE(outcome.simOk) << outcome.simErrors.toStdString();
    EXPECT_EQ(outcome.result, 0);
    QList<int> numbers;
    for (const X92Event &e : outcome.events)
        numbers.append(e.number);
    EXPECT_EQ(numbers, (QList<int>{5, 11, 31, 32, 9}));
    // the buffer keeps the second answer only
    TraceShape s;
    EXPECT_EQ(shape(s), 0);
    // 45.30 can come from the second answer only, as the first has no group 02.
    EXPECT_NEAR(s.hboxRight, 45.30, 1e-4);
    EXPECT_EQ(s.sidesPresent, 3);
}

TEST_F(X92Session, FirstAnswerWithBinaryDataIsTheData)
{
    // the simulator takes the closing message right after the first ACK: a
    // host that waited for a second answer would fail the exchange
    const X92Outcome outcome = run(x92Session(twoSidedRecord()), 0, 4000);
    ASSERT_TRUE(outcome.simOk) << outcome.simErrors.toStdString();
    EXPECT_EQ(outcome.result, 0);
    for (const X92Event &e : outcome.events)
        EXPECT_NE(e.number, 32);
}

TEST_F(X92Session, TestModeRefusesWithoutOpeningAPort)
{
    m_driver->Setup(0, 9600, 8, 0, 0, 0, 0, 0);
    EXPECT_EQ(m_driver->Trace(), -3);
    // The list holds the refusal alone: event 5, which is raised even when the port then fails to
    // open, is absent.
    EXPECT_EQ(m_sink.take(), (QList<X92Event>{{-3, QStringLiteral("Test modus not supported.")}}));
    EXPECT_FALSE(m_driver->ShapeValid);
}

TEST_F(X92Session, DebugLevelKeepsTheStoredAnswerInTheDataFolder)
{
    const QString dump = m_dir.filePath(QStringLiteral("X92.bin"));
    // The run at level 0 comes first, since a file left by the run at level 1 would spoil the
    // check that none exists.
    const X92Outcome quiet = run(x92Session(twoSidedRecord()), 0);
    ASSERT_EQ(quiet.result, 0);
    EXPECT_FALSE(QFile::exists(dump));

    const X92Outcome logged = run(x92Session(twoSidedRecord()), 1);
    ASSERT_EQ(logged.result, 0);
    QFile file(dump);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    EXPECT_EQ(bytes.size(), m_driver->BufferLength);
    EXPECT_TRUE(bytes.endsWith('\x19'));
    // what the tracer sent is what was stored
    EXPECT_EQ("tx " + bytes.toHex().toUpper(), logged.transcript.split('\n').value(1));
}

TEST_F(X92Session, StopDuringTheAnswerCancelsAndClosesThePort)
{
    // half an answer, then silence: only Stop ends the answer loop
    const X92Outcome outcome = run(SimScript()
            .step(x92Expect("request"))
            .send("0000000000000000 00|01BINAIRE|023\n\r")
            .drain(2),
        0, 600);
    // the closed port ends the blocked read: a port error, as any other
    EXPECT_EQ(outcome.result, -ECANCELED);
    ASSERT_FALSE(outcome.events.isEmpty());
    EXPECT_EQ(outcome.events.last(), (X92Event{-ECANCELED, QStringLiteral("Sio Error %1").arg(-ECANCELED)}));
    EXPECT_TRUE(outcome.portClosed);
    EXPECT_FALSE(m_driver->ShapeValid);
    TraceShape s;
    EXPECT_EQ(shape(s), -99);
}

TEST_F(X92Session, CancelBetweenBytesEndsTheSession)
{
    // the tracer keeps sending, slowly, so no read blocks when the flag is set
    SimScript script;
    script.step(x92Expect("request")).pace(2000).flood(2000, 'A').drain(1);
    TracerSim sim;
    ASSERT_TRUE(sim.startPty(script));
    m_driver->Settings.setComDevice(3, sim.hostDevice());
    // The flag is set from a second thread, as Trace() below holds this one until the session
    // ends.
    std::thread stopper([this] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        m_driver->CancelRequested = true;
    });
    const int result = m_driver->Trace();
    // A std::thread that is still joinable when destroyed ends the program, so it is joined before
    // the checks.
    stopper.join();
    EXPECT_EQ(result, -99);
    EXPECT_EQ(m_sink.take().last(), (X92Event{-99, QStringLiteral("Missing expected data -99")}));
    // Fewer than the 2000 bytes of the flood: the flag ended the session, not the end of the
    // sending.
    EXPECT_LT(m_driver->BufferLength, 2000);
    EXPECT_EQ(m_driver->port(), nullptr);
}

TEST_F(X92Session, PortErrorIsReportedWithItsCode)
{
    m_driver->Settings.setComDevice(3, m_dir.filePath(QStringLiteral("no-such-line")));
    const int result = m_driver->Trace();
    // The code depends on the system, so only its sign is checked here; the event must then repeat
    // the same code.
    EXPECT_LT(result, 0);
    const QList<X92Event> events = m_sink.take();
    ASSERT_EQ(events.size(), 2);
    EXPECT_EQ(events[0].number, 5);
    EXPECT_EQ(events[1], (X92Event{result, QStringLiteral("Sio Error %1").arg(result)}));
    EXPECT_FALSE(m_driver->ShapeValid);
}

TEST_F(X92Session, AnswerWithoutEmEndsAtItsLimit)
{
    // 33,000 bytes and no EM: the host stops there, acknowledges, and asks
    // for the second answer, since no BINAIRE came
    const X92Outcome outcome = run(SimScript()
            .step(x92Expect("request"))
            .flood(EssX92::AnswerLimit, 'A')
            .expect("\x06")
            .step(x92Answer(twoSidedRecord()))
            .expect("\x06")
            .step(x92Expect("closing")),
        0, 20000);
    ASSERT_TRUE(outcome.simOk) << outcome.simErrors.toStdString();
    EXPECT_EQ(outcome.result, 0);
    TraceShape s;
    EXPECT_EQ(shape(s), 0);

    // Two answers without BINAIRE: the host acknowledges the second as well and closes without
    // asking for a third. Trace() still gives 0, as it does not judge the content.
    const X92Outcome flood = run(SimScript()
            .step(x92Expect("request"))
            .flood(EssX92::AnswerLimit, 'A')
            .expect("\x06")
            .flood(EssX92::AnswerLimit, 'B')
            .expect("\x06")
            .step(x92Expect("closing")),
        0, 20000);
    ASSERT_TRUE(flood.simOk) << flood.simErrors.toStdString();
    EXPECT_EQ(flood.result, 0);
    // The limit once, not twice: the second answer replaces the first in the buffer.
    EXPECT_EQ(m_driver->BufferLength, EssX92::AnswerLimit);
    m_sink.take();
    // The stored bytes are all B, so both 00| and FIN are missing; the code given is the one for
    // the missing 00|.
    EXPECT_EQ(shape(s), -176);
    EXPECT_EQ(m_sink.take(), (QList<X92Event>{{-176, QStringLiteral("Error 176 in Data.")}}));
}

} // namespace
