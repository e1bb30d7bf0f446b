/*
 * Checks that Cancel, called from another thread, ends a read that is waiting for data. Each test
 * starts a simulator that stays silent, opens a port on it and hands both port and Outcome to
 * cancelDuringRead, which reads on a worker thread and cancels from the calling one. The tests
 * then look at the error and at the time between cancel and return.
 */
#include "PortFixture.h"
#include "TracerSim.h"

#include <QElapsedTimer>

#include <atomic>
#include <cerrno>
#include <thread>

namespace {

using CancelTest = PortFixture;

// The worker fills this in; the tests read the plain fields after cancelDuringRead has joined the
// thread, so these need no lock.
struct Outcome
{
    std::atomic<bool> done{false};
    QVBsioError error;
    int result = 0;
    qint64 afterCancelMs = -1;
};

// Reads from port on a worker thread and cancels it from this one after
// 300 ms; the read must end within 200 ms of the cancel.
void cancelDuringRead(QVBsio &port, Outcome &outcome)
{
    QElapsedTimer sinceCancel;
    std::atomic<bool> cancelled{false};
    std::thread worker([&] {
        char buffer[64];
        try {
            outcome.result = port.Read(buffer, 64);
        } catch (const QVBsioError &e) {
            outcome.error = e;
        }
        // The timer belongs to the other thread and is started before the flag is set. Waiting for
        // the flag keeps a read that ended early from using a timer not yet started.
        while (!cancelled)
            std::this_thread::yield();
        outcome.afterCancelMs = sinceCancel.elapsed();
        outcome.done = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    sinceCancel.start();
    cancelled = true;
    port.Cancel();
    worker.join();
}

TEST_F(CancelTest, CancelEndsASerialReadOfThirtySeconds)
{
    // At the fixture's scale of 0.05 the 30 seconds would shrink to 1.5.
    TracerTiming::setScale(1.0);
    TracerSim sim;
    ASSERT_TRUE(sim.startPty(SimScript().sleep(5)));
    auto port = openSerial(sim.hostDevice(), 1);
    port->SetTimeouts(0, 300);
    Outcome outcome;
    cancelDuringRead(*port, outcome);
    EXPECT_EQ(outcome.error, (QVBsioError{-ECANCELED, 3, 7}));
    EXPECT_LT(outcome.afterCancelMs, 200);
    // the port stays cancelled
    char b;
    EXPECT_THROW(port->Read(&b, 1), QVBsioError);
    EXPECT_THROW(port->Write("x", 1), QVBsioError);
}

TEST_F(CancelTest, CancelEndsAReadWithoutTotalLimit)
{
    TracerTiming::setScale(1.0);
    TracerSim sim;
    ASSERT_TRUE(sim.startPty(SimScript().sleep(5)));
    auto port = openSerial(sim.hostDevice());
    // A total of 0 means no limit, so no time-out of the port can end this read.
    port->SetTimeouts(0, 0);
    Outcome outcome;
    cancelDuringRead(*port, outcome);
    EXPECT_EQ(outcome.error.code, -ECANCELED);
    EXPECT_LT(outcome.afterCancelMs, 200);
}

TEST_F(CancelTest, CancelEndsATcpRead)
{
    TracerTiming::setScale(1.0);
    TracerSim sim;
    ASSERT_TRUE(sim.startListening(SimScript().sleep(5)));
    QVBsio port(99, 9600, 8, 0, 0, 0, 0x7F000001u, sim.port(), 1, 0, m_settings);
    port.SetTimeouts(0, 300);
    Outcome outcome;
    cancelDuringRead(port, outcome);
    // The error carries port number 98 although the port was opened as 99.
    EXPECT_EQ(outcome.error, (QVBsioError{-ECANCELED, 98, 7}));
    EXPECT_LT(outcome.afterCancelMs, 200);
}

} // namespace
