/*
 * Checks how tracer announcements received over UDP become one list of code:ip:port entries joined
 * by semicolons. The announcement tests pass text straight to ExamineAnnouncement, which edits the
 * caller's list in place. The listening tests run ListenForTracers on real sockets and in real
 * time, so they take several seconds, with an Announcer sending from a second thread where traffic
 * is needed. A Recorder gathers the events in the order they arrive, so that the returned text and
 * the reported progress can both be compared.
 */
#include "TracerDiscovery.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QList>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace TracerDiscovery;

namespace {

struct Event
{
    int code;
    QByteArray text;
    friend bool operator==(const Event &, const Event &) = default;
};

struct Recorder
{
    std::vector<Event> events;
    EventSink sink()
    {
        // The lambda keeps a pointer to this Recorder, so the object must stay in place while the
        // sink can be called. push_back takes no lock, so calls must not overlap.
        return [this](int code, const QByteArray &text) { events.push_back({code, text}); };
    }
    int count(int code) const
    {
        return int(std::count_if(events.begin(), events.end(), [code](const Event &e) { return e.code == code; }));
    }
};

struct AnnouncementCase
{
    const char *name;
    QByteArray datagram;
    QByteArray list; // before
    QByteArray expected; // after
    // Expected number of -211 events, one for each absent field. The entry is listed all the same,
    // with that part left empty.
    int missingFields;
};

// The size is passed because a QByteArray built from a bare literal stops at the first NUL. For
// the junk case it is 8 + 10 + 1 + 5 + 7 = 31, without the literal's own terminator.
QByteArray bytes(const char *text, int size)
{
    return QByteArray(text, size);
}

// A free UDP port of the loopback, for the tests that need no fixed one.
std::uint16_t freeUdpPort()
{
    const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
    // A zero sin_port lets the kernel choose the port, and getsockname reads the choice back.
    // Closing the socket ends the reservation, so callers should bind the number soon.
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr);
    socklen_t len = sizeof addr;
    ::getsockname(fd, reinterpret_cast<sockaddr *>(&addr), &len);
    ::close(fd);
    return ntohs(addr.sin_port);
}

class Announcer
{
public:
    explicit Announcer(std::uint16_t port)
        : m_fd(::socket(AF_INET, SOCK_DGRAM, 0))
    {
        m_to.sin_family = AF_INET;
        m_to.sin_port = htons(port);
        m_to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    }
    ~Announcer() { ::close(m_fd); }
    void send(const QByteArray &datagram) const
    {
        ::sendto(m_fd, datagram.constData(), size_t(datagram.size()), 0, reinterpret_cast<const sockaddr *>(&m_to),
            sizeof m_to);
    }

private:
    int m_fd;
    sockaddr_in m_to{};
};

} // namespace

TEST(DiscoveryAnnouncement, EntriesByTheTable)
{
    const AnnouncementCase cases[] = {
        {"port line before ip line", "DEV=TRC\r\nNAME=E-TESS 2\r\nPORT=4000\r\nIP=192.168.1.20\r\n", "",
            "36:192.168.1.20:4000", 0},
        {"ip line before port line", "DEV=TRC\r\nNAME=E-TESS 2\r\nIP=192.168.1.20\r\nPORT=4000\r\n", "",
            "36:192.168.1.20:4000", 0},
        {"nearest end wins over a later CR", "DEV=TRC\nIP=10.0.0.5\nPORT=81\nX\r\n", "", "00:10.0.0.5:81", 0},
        {"fields separated by 0x1D only", "DEV=TRC\x1dTESS\x1dIP=10.1.2.3\x1dPORT=5000", "", "37:10.1.2.3:5000", 0},
        {"0x1E ends a value", "DEV=TRC\x1eIP=10.1.2.4\x1ePORT=5001\x1e", "", "00:10.1.2.4:5001", 0},
        {"value up to the end", "DEV=TRC BLUE IP=1.2.3.4 PORT=7", "", "38:1.2.3.4 PORT=7:7", 0},
        {"TESS not E-TESS", "DEV=TRC TESS\rIP=1.1.1.1\rPORT=1\r", "", "37:1.1.1.1:1", 0},
        {"BLUE alone", "DEV=TRC BLUE\rIP=1.1.1.1\rPORT=1\r", "", "38:1.1.1.1:1", 0},
        {"E-TESS before BLUE", "DEV=TRC BLUE E-TESS\rIP=1.1.1.1\rPORT=1\r", "", "36:1.1.1.1:1", 0},
        {"no device name", "DEV=TRC\rIP=1.1.1.1\rPORT=1\r", "", "00:1.1.1.1:1", 0},
        {"no IP field", "DEV=TRC\rPORT=1\r", "", "00::1", 1},
        {"no PORT field", "DEV=TRC\rIP=1.1.1.1\r", "", "00:1.1.1.1:", 1},
        {"neither field", "DEV=TRC", "", "00::", 2},
        {"without DEV=TRC", "DEV=XYZ\rIP=1.1.1.1\rPORT=1\r", "", "", 0},
        {"appended after ;", "DEV=TRC\rIP=2.2.2.2\rPORT=2\r", "00:1.1.1.1:1", "00:1.1.1.1:1;00:2.2.2.2:2", 0},
        {"same entry once", "DEV=TRC\rIP=1.1.1.1\rPORT=1\r", "00:1.1.1.1:1", "00:1.1.1.1:1", 0},
        {"part of a listed entry is its own entry", "DEV=TRC E-TESS\rIP=10.0.0.1\rPORT=80\r", "36:10.0.0.1:8080",
            "36:10.0.0.1:8080;36:10.0.0.1:80", 0},
        {"NUL ends a value, text after it still read", bytes("DEV=TRC\rIP=9.9.9.9\0junk\rPORT=3\r", 31), "",
            "00:9.9.9.9:3", 0},
        {"DEV=TRC after a NUL", bytes("\0DEV=TRC\rIP=9.9.9.8\rPORT=4\r", 27), "", "00:9.9.9.8:4", 0},
    };
    for (const AnnouncementCase &c : cases) {
        Recorder r;
        QByteArray list = c.list;
        ExamineAnnouncement(c.datagram, list, r.sink());
        EXPECT_EQ(list, c.expected) << c.name;
        EXPECT_EQ(r.count(-211), c.missingFields) << c.name;
        // The total is compared too, so an event with another code fails the case.
        EXPECT_EQ(int(r.events.size()), c.missingFields) << c.name;
        if (c.missingFields > 0) {
            EXPECT_EQ(r.events.front(), (Event{-211, "Error 211"})) << c.name;
        }
    }
}

TEST(DiscoveryAnnouncement, LimitsDropWholeEntries)
{
    // an entry of 1024 characters fits, one of 1025 does not
    const QByteArray ip1018(1018, '1'); // "00:" + 1018 + ":" + "12" = 1024
    QByteArray list;
    ExamineAnnouncement("DEV=TRC\rIP=" + ip1018 + "\rPORT=12\r", list, {});
    EXPECT_EQ(list.size(), 1024);
    list.clear();
    ExamineAnnouncement("DEV=TRC\rIP=" + ip1018 + "\rPORT=123\r", list, {});
    EXPECT_TRUE(list.isEmpty());

    // a list that would pass 1024 characters keeps what it had
    list = QByteArray(1010, 'x');
    ExamineAnnouncement("DEV=TRC\rIP=1.2.3.4\rPORT=1\r", list, {}); // ";00:1.2.3.4:1" = 13 -> 1023
    EXPECT_EQ(list.size(), 1023);
    // Another 13 characters would make 1036, so the list stays as it was.
    ExamineAnnouncement("DEV=TRC\rIP=1.2.3.5\rPORT=1\r", list, {});
    EXPECT_EQ(list.size(), 1023);
    EXPECT_TRUE(list.endsWith(";00:1.2.3.4:1"));
}

TEST(DiscoveryAnnouncement, TenThousandAnnouncersStayWithinTheLimit)
{
    // With their separators the first ten entries take 169 characters and the next ones 18 each.
    // After 57 entries the list holds 1015; one more would make 1033, and even the shortest later
    // entry needs 17, so the rest are dropped.
    QByteArray list;
    for (int i = 0; i < 10000; ++i)
        ExamineAnnouncement("DEV=TRC\rIP=10.0." + QByteArray::number(i / 256) + '.' + QByteArray::number(i % 256)
                + "\rPORT=4000\r",
            list, {});
    EXPECT_LE(list.size(), MaxText);
    const QList<QByteArray> entries = list.split(';');
    EXPECT_EQ(entries.first(), QByteArray("00:10.0.0.0:4000"));
    for (const QByteArray &e : entries)
        EXPECT_TRUE(e.startsWith("00:10.0.") && e.endsWith(":4000")) << e.constData();
    // the entries only grow longer (at most 19 characters), so the list stops
    // only when the next one no longer fits
    EXPECT_GT(list.size(), MaxText - 20);
}

TEST(DiscoveryListen, PortAlreadyBoundGivesBindFailed)
{
    const std::uint16_t port = freeUdpPort();
    const int holder = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(port);
    addr.sin_addr.s_addr = htonl(INADDR_ANY);
    ASSERT_EQ(::bind(holder, reinterpret_cast<sockaddr *>(&addr), sizeof addr), 0);
    Recorder r;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(ListenForTracers(r.sink(), port, 7000), QByteArray("err 204"));
    // Far less than the 7 second window passed in: a failed bind must end the call at once, with
    // the error text returned in place of a list.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
    EXPECT_EQ(r.events, (std::vector<Event>{{200, "GetIPAddress started."}, {-204, "bind failed"}}));
    ::close(holder);
}

TEST(DiscoveryListen, NoAnnouncementOnTheAnnouncementPortGivesAnEmptyListAfterTheWindow)
{
    Recorder r;
    const auto start = std::chrono::steady_clock::now();
    // Uses the default port and window, so a real device announcing itself there, or a program
    // holding the port, makes this test fail.
    const QByteArray list = ListenForTracers(r.sink());
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(list, QByteArray());
    EXPECT_EQ(r.events, (std::vector<Event>{{200, "GetIPAddress started."}, {202, "Finished receiving"}}));
    EXPECT_GE(took, std::chrono::milliseconds(6990));
    EXPECT_LT(took, std::chrono::milliseconds(7500));
}

TEST(DiscoveryListen, TwoAnnouncersEverySecondAreListedOnceInTheOrderHeard)
{
    const std::uint16_t port = freeUdpPort();
    std::atomic<bool> done{false};
    std::thread peers([&] {
        Announcer a(port);
        // Lets the listener bind first. If it bound between the two sends below, it would hear
        // BLUE first and the expected order would be reversed.
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        for (int second = 0; second < 10 && !done; ++second) {
            a.send("DEV=TRC\r\nNAME=E-TESS\r\nIP=127.0.0.2\r\nPORT=4000\r\n");
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            // The literal is split because a hex escape takes in every hex digit that follows, so
            // the B of BLUE would become part of it.
            a.send("DEV=TRC\x1d" "BLUE\x1dIP=127.0.0.3\x1dPORT=4001");
            a.send("DEV=OTHER\r\nIP=127.0.0.4\r\nPORT=1\r\n");
            for (int i = 0; i < 9 && !done; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    });
    Recorder r;
    const auto start = std::chrono::steady_clock::now();
    const QByteArray list = ListenForTracers(r.sink(), port);
    const auto took = std::chrono::steady_clock::now() - start;
    done = true;
    peers.join();
    EXPECT_EQ(list, QByteArray("36:127.0.0.2:4000;38:127.0.0.3:4001"));
    EXPECT_EQ(r.events, (std::vector<Event>{{200, "GetIPAddress started."}, {202, "Finished receiving"}}));
    EXPECT_GE(took, std::chrono::milliseconds(6990));
    EXPECT_LT(took, std::chrono::milliseconds(7500));
}

TEST(DiscoveryListen, FloodOfBadDatagramsDoesNotStretchTheWindow)
{
    const std::uint16_t port = freeUdpPort();
    std::atomic<bool> done{false};
    std::thread flood([&] {
        Announcer a(port);
        const QByteArray tooLong = "DEV=TRC\rIP=6.6.6.6\rPORT=6\r" + QByteArray(1000, 'z'); // 1026 bytes
        const QByteArray noFields = QByteArray("DEV=TRC") + QByteArray(1017, '\0'); // 1024 bytes
        while (!done) {
            a.send(tooLong);
            a.send(noFields);
            a.send("DEV=TRC\rIP=5.5.5.5\rPORT=5\r");
        }
    });
    Recorder r;
    const auto start = std::chrono::steady_clock::now();
    const QByteArray list = ListenForTracers(r.sink(), port, 1500);
    const auto took = std::chrono::steady_clock::now() - start;
    // The sending loop has no other end, so join would never return without this.
    done = true;
    flood.join();
    // which of the two the listener hears first depends on when it bound
    QList<QByteArray> entries = list.split(';');
    std::sort(entries.begin(), entries.end());
    // Both entries are heard many times but listed once. '5' sorts before ':', which puts the
    // address first.
    EXPECT_EQ(entries, (QList<QByteArray>{"00:5.5.5.5:5", "00::"})) << list.constData();
    EXPECT_GT(r.count(-211), 0);
    EXPECT_EQ(r.events.back(), (Event{202, "Finished receiving"}));
    EXPECT_LT(took, std::chrono::milliseconds(2000));
}
