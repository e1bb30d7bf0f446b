/*
 * Checks the USB port class, and QVBsio on top of it, against a controllable library that records
 * what it is asked. A test sets the library's behaviour through m_fake, opens a port on the same
 * library, makes calls and compares the port's results with the library's counters. That works
 * because both sides load the same file and so share its state, which each table case starts
 * afresh with reset(). The fixture also makes this library the default, since the QVBsio objects
 * here are given no library name. One test uses the shipped library instead and expects to find no
 * device.
 */
#include "UsbFixture.h"

#include "QVBsio.h"
#include "UsbLibraryPort.h"

#include <cerrno>
#include <chrono>
#include <thread>

#include <dlfcn.h>

namespace {

// The controls of the stand-in library, reached through the same handle the
// port gets when it loads it.
struct FakeLibrary
{
    // dlopen gives the already loaded object for the same file and counts the references. This one
    // is held for the whole test, so the counters stay readable after a port has let go of its
    // own.
    void *handle = ::dlopen(FAKE_GT3_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    template <typename F>
    F fn(const char *name) const
    {
        return reinterpret_cast<F>(::dlsym(handle, name));
    }
    void reset(int openResult) const { fn<void (*)(int)>("FakeGt3_Reset")(openResult); }
    void send(const QByteArray &bytes, int perCall) const
    {
        fn<void (*)(const char *, int, int)>("FakeGt3_Send")(bytes.constData(), int(bytes.size()), perCall);
    }
    void unplug() const { fn<void (*)()>("FakeGt3_Unplug")(); }
    void shutdownAnswerAfter(int reads) const { fn<void (*)(int)>("FakeGt3_ShutdownAnswerAfter")(reads); }
    int readCalls() const { return fn<int (*)()>("FakeGt3_ReadCalls")(); }
    int resets() const { return fn<int (*)()>("FakeGt3_Resets")(); }
    QList<QByteArray> writes() const
    {
        QList<QByteArray> out;
        const int n = fn<int (*)()>("FakeGt3_Writes")();
        for (int i = 0; i < n; ++i) {
            char buffer[4096];
            const int size = fn<int (*)(int, char *, int)>("FakeGt3_Write")(i, buffer, int(sizeof buffer));
            out.append(QByteArray(buffer, std::min(size, int(sizeof buffer))));
        }
        return out;
    }
};

class LibraryPortTest : public UsbFixture
{
protected:
    void SetUp() override
    {
        UsbFixture::SetUp();
        ASSERT_NE(m_fake.handle, nullptr) << ::dlerror();
        m_fake.reset(0);
        OMAGT3USB::setDefaultLibrary(FAKE_GT3_LIBRARY);
    }
    void TearDown() override
    {
        OMAGT3USB::setDefaultLibrary("libGT3_USB.so");
        UsbFixture::TearDown();
    }

    std::uint16_t write(OMAGT3USB &port, const QByteArray &bytes)
    {
        return port.UsbWrite(reinterpret_cast<const unsigned char *>(bytes.constData()), std::uint16_t(bytes.size()));
    }

    FakeLibrary m_fake;
};

struct OpenCase
{
    const char *library;
    int openResult;
    const char *text; // nullptr: opened
};

} // namespace

TEST_F(LibraryPortTest, OpenFailuresReportTheirTexts)
{
    // The first two rows fail although the open result is 0, so the library itself decides there.
    // Of the negative results, -1 to -4 have a text each, while -5 and -1000 share the general
    // one; 7 opens just like 0.
    const OpenCase cases[] = {
        {"/nonexistent/libGT3_USB.so", 0, "GT3_USB.DLL not found"},
        {FAKE_GT3_NORESET_LIBRARY, 0, "GT3_USB.DLL init failed"},
        {FAKE_GT3_LIBRARY, -4, "Can not open specified USB device"},
        {FAKE_GT3_LIBRARY, -3, "Can not find specified USB device"},
        {FAKE_GT3_LIBRARY, -2, "Windriver version is incorrect"},
        {FAKE_GT3_LIBRARY, -1, "Can not open Windriver"},
        {FAKE_GT3_LIBRARY, -5, "general USB open error"},
        {FAKE_GT3_LIBRARY, -1000, "general USB open error"},
        {FAKE_GT3_LIBRARY, 0, nullptr},
        {FAKE_GT3_LIBRARY, 7, nullptr},
    };
    for (const OpenCase &c : cases) {
        QFile::remove(QDir(m_dir.path()).filePath(QStringLiteral("USB_LastError.log")));
        m_fake.reset(c.openResult);
        {
            OMAGT3USB port(m_settings, c.library);
            EXPECT_EQ(port.openSucceeded(), c.text == nullptr) << c.openResult;
            EXPECT_EQ(port.isOpened(), c.text == nullptr) << c.openResult;
            // For an opened port c.text is null, which gives a null QByteArray, and that equals an
            // empty one.
            EXPECT_EQ(port.lastError(), QByteArray(c.text)) << c.openResult;
            EXPECT_EQ(dataFile("USB_LastError.log"), c.text ? QByteArray(c.text) + "\r\n" : QByteArray("<none>"));
        }
        // QVBsio throws the same text and keeps nothing open
        OMAGT3USB::setDefaultLibrary(c.library);
        try {
            QVBsio qv(93, 9600, 8, 0, 0, 0, 0, 0, 16, 0, m_settings);
            EXPECT_EQ(c.text, nullptr) << "opened with " << c.openResult;
            EXPECT_TRUE(qv.isUsb());
            EXPECT_TRUE(qv.isConnected());
        } catch (const TracerText &e) {
            // <opened> matches no text of the table, so a throw in a case that should open fails
            // here.
            EXPECT_EQ(e.text, QByteArray(c.text ? c.text : "<opened>"));
        }
    }
}

TEST_F(LibraryPortTest, RecordComesZeroedAndTheRightIdsArePassed)
{
    // the stand-in refuses a record that is not zeroed (-99) and other ids (-3)
    OMAGT3USB port(m_settings, FAKE_GT3_LIBRARY);
    EXPECT_TRUE(port.openSucceeded()) << port.lastError().constData();
}

TEST_F(LibraryPortTest, FramePiecesBecomeOneTransfer)
{
    struct Case
    {
        const char *name;
        QList<QByteArray> pieces;
        QList<std::uint16_t> results; // the write that ends a frame gives the whole transfer's count
        QList<QByteArray> transfers;
    };
    // The counts show when bytes leave: 1 and 8 for the pieces held back, then 1 + 8 + 1 = 10 when
    // GS sends the frame. Without a leading FS nothing is held, so ABC and GS go out separately.
    // Some literals are split after \x1c because the hex escape would take a following A as
    // another digit.
    const Case cases[] = {
        {"FS, text, GS", {"\x1c", "REQ=INI\r", "\x1d"}, {1, 8, 10}, {"\x1cREQ=INI\r\x1d"}},
        {"FS, text, CRC line, GS", {"\x1c", "ANS=TRC\r", "12345\r", "\x1d"}, {1, 8, 6, 16},
            {"\x1c" "ANS=TRC\r12345\r\x1d"}},
        {"lone ACK", {"\x06"}, {1}, {"\x06"}},
        {"whole frame in one write", {"\x1cX\x1d"}, {3}, {"\x1cX\x1d"}},
        {"no FS first", {"ABC", "\x1d"}, {3, 1}, {"ABC", "\x1d"}},
        {"frame then ACK", {"\x1c", "A", "\x1d", "\x06"}, {1, 1, 3, 1}, {"\x1c" "A\x1d", "\x06"}},
    };
    for (const Case &c : cases) {
        m_fake.reset(0);
        OMAGT3USB port(m_settings, FAKE_GT3_LIBRARY);
        ASSERT_TRUE(port.openSucceeded());
        QList<std::uint16_t> results;
        for (const QByteArray &piece : c.pieces)
            results.append(write(port, piece));
        EXPECT_EQ(results, c.results) << c.name;
        EXPECT_EQ(m_fake.writes(), c.transfers) << c.name;
        EXPECT_FALSE(port.hasPendingFrame()) << c.name;
    }
}

TEST_F(LibraryPortTest, ReadsCompleteOrGiveNothing)
{
    struct Case
    {
        const char *name;
        QByteArray sent;
        int perCall;
        int asked;
        int result;
        int calls;
    };
    // A read makes at most twelve library calls and is all or nothing. ABCDE at two bytes per call
    // takes 2 + 2 + 1, three calls; thirteen bytes at one per call are still one short after
    // twelve, so the result is 0 and not 12.
    const Case cases[] = {
        {"all at once", "ABCDE", 100, 5, 5, 1},
        {"two bytes per call", "ABCDE", 2, 5, 5, 3},
        {"one byte per call, twelve calls", "ABCDEFGHIJKL", 1, 12, 12, 12},
        {"3 of 5 within the twelve calls", "ABC", 1, 5, 0, 12},
        {"nothing", "", 1, 5, 0, 12},
        {"thirteen bytes one per call", "ABCDEFGHIJKLM", 1, 13, 0, 12},
    };
    for (const Case &c : cases) {
        m_fake.reset(0);
        OMAGT3USB port(m_settings, FAKE_GT3_LIBRARY);
        m_fake.send(c.sent, c.perCall);
        unsigned char buffer[64] = {};
        EXPECT_EQ(port.UsbRead(buffer, std::uint16_t(c.asked)), c.result) << c.name;
        EXPECT_EQ(m_fake.readCalls(), c.calls) << c.name;
        if (c.result > 0) {
            EXPECT_EQ(QByteArray(reinterpret_cast<char *>(buffer), c.result), c.sent.left(c.result)) << c.name;
        }
    }
}

TEST_F(LibraryPortTest, ShutdownResetsSendsCAndWaitsBoundedForTheAnswer)
{
    // An answer after 0 empty reads ends the wait with the first read, after 3 with the fourth.
    // With -1 none comes and the wait gives up after 21 reads.
    for (const auto &[answerAfter, reads] : {std::pair{0, 1}, {3, 4}, {-1, 21}}) {
        m_fake.reset(0);
        OMAGT3USB port(m_settings, FAKE_GT3_LIBRARY);
        m_fake.shutdownAnswerAfter(answerAfter);
        port.Shutdown();
        EXPECT_EQ(m_fake.resets(), 1);
        EXPECT_EQ(m_fake.writes(), QList<QByteArray>{"C"});
        EXPECT_EQ(m_fake.readCalls(), reads) << answerAfter;
    }
}

TEST_F(LibraryPortTest, QVBsioPassesFramesAndReadsThroughTheByteLog)
{
    {
        QVBsio qv(93, 9600, 8, 0, 0, 0, 0, 0, 16, 1, m_settings);
        EXPECT_EQ(qv.Write("\x1c", 1), 1);
        EXPECT_EQ(qv.WriteString("REQ=INI\r"), 8);
        EXPECT_EQ(qv.Write("\x1d", 1), 10);
        EXPECT_EQ(m_fake.writes(), QList<QByteArray>{"\x1cREQ=INI\r\x1d"});
        m_fake.send("\x06", 1);
        unsigned char b = 0;
        EXPECT_EQ(qv.ReadByte(&b), 1);
        EXPECT_EQ(b, 0x06);
        EXPECT_EQ(qv.ReadByte(&b), -1);
        EXPECT_TRUE(qv.SetTimeouts(0, 10));
    }
    EXPECT_EQ(m_fake.resets(), 1); // shut down when the port went
    // The log holds the bytes of both directions in one run, without marks: the frame written,
    // then the 0x06 read. The read that gave -1 adds nothing.
    EXPECT_EQ(onlyByteLog(), QByteArray("QVBsio open\r\n\x1cREQ=INI\r\x1d\x06\r\nClose QVBSio"));
}

TEST_F(LibraryPortTest, DeviceUnpluggedMidSessionIsAReadError)
{
    QVBsio qv(93, 9600, 8, 0, 0, 0, 0, 0, 16, 0, m_settings);
    m_fake.send("AB", 100);
    char buffer[4];
    EXPECT_EQ(qv.Read(buffer, 2), 2);
    m_fake.unplug();
    try {
        qv.Read(buffer, 2);
        FAIL() << "read went on without a device";
    } catch (const QVBsioError &e) {
        // The error carries the negative errno, the port number given to the constructor and a
        // kind, which is 7 for reads and 6 for writes.
        EXPECT_EQ(e, (QVBsioError{-ENODEV, 93, 7}));
    }
    EXPECT_EQ(dataFile("USB_LastError.log"), QByteArray("Can not find specified USB device\r\n"));
}

TEST_F(LibraryPortTest, CancelledPortRefusesFurtherCalls)
{
    QVBsio qv(93, 9600, 8, 0, 0, 0, 0, 0, 16, 0, m_settings);
    qv.Cancel();
    char buffer[2];
    for (int i = 0; i < 2; ++i) {
        // Each call has its own try, so the write is made even though the read has thrown. That
        // shows the cancel is lasting and not used up by the first refused call.
        try {
            if (i == 0)
                qv.Read(buffer, 1);
            else
                qv.Write("x", 1);
            ADD_FAILURE() << "call " << i << " after Cancel";
        } catch (const QVBsioError &e) {
            EXPECT_EQ(e.code, -ECANCELED);
            EXPECT_EQ(e.kind, i == 0 ? 7 : 6);
        }
    }
}

TEST_F(UsbFixture, ShippedLibraryWithoutADeviceFindsNone)
{
    // No USB tracer on this machine: the shipped library says so through the
    // port's texts (libusb cannot start at all where there is no USB).
    OMAGT3USB port(m_settings, SHIPPED_GT3_LIBRARY);
    EXPECT_FALSE(port.openSucceeded());
    EXPECT_TRUE(port.lastError() == "Can not find specified USB device" || port.lastError() == "Can not open Windriver")
        << port.lastError().constData();
    unsigned char b = 0;
    EXPECT_EQ(port.UsbRead(&b, 1), 0);
    EXPECT_EQ(port.UsbWrite(&b, 1), 0);
}

TEST_F(LibraryPortTest, CancelFromAnotherThreadEndsAWaitingRead)
{
    // At the fixture's scale of 0.05 the wait would be 55 ms and over before the cancel at 150 ms.
    TracerTiming::setScale(1.0); // the read would wait 1.1 s
    QVBsio qv(93, 9600, 8, 0, 0, 0, 0, 0, 16, 0, m_settings);
    std::thread stopper([&qv] {
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
        qv.Cancel();
    });
    const auto start = std::chrono::steady_clock::now();
    char buffer[5];
    try {
        qv.Read(buffer, 5);
        // ADD_FAILURE goes on where FAIL would return: leaving before the join would destroy a
        // joinable std::thread, which ends the program.
        ADD_FAILURE() << "read not cancelled";
    } catch (const QVBsioError &e) {
        EXPECT_EQ(e, (QVBsioError{-ECANCELED, 93, 7}));
    }
    // The cancel comes after about 150 ms, so 500 ms leaves room for a slow machine and is still
    // well under the full 1.1 s.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(500));
    stopper.join();
}
