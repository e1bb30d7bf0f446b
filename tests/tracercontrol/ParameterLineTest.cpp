/*
 * Pins down the text and table helpers around a tracer session: parsing a comma-separated
 * parameter line into ConnectionValues, printing such values as a settings line, looking up tracer
 * types and appending to the event log. The tests call the free functions directly, without
 * running a session. The parser cases share one table, in which a field the parser did not reach
 * must keep the value it had before the call.
 */
#include "QintraSession.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

using namespace qintra;

namespace {

struct LineCase
{
    const char *line;
    // Return value expected from readParameterLine: how many leading numbers were accepted before
    // parsing stopped. For "13,5,3000000000" that is 2, and rate stays at 19200. The fourth to
    // sixth numbers count too, although no column here checks them.
    int read;
    std::int16_t tracerTyp, port;
    std::int32_t rate;
    std::int16_t flowCtrl;
    std::int32_t debug;
    std::uint32_t ipAddress, ipPort;
};

TEST(ParameterLine, ReadsTheLeadingFieldsThatFit)
{
    const LineCase cases[] = {
        {"52,3", 2, 52, 3, 19200, 0, 7, 0, 0},
        {"13,5,9600,8,0,0,4,1,3232235777,4000\r\n", 10, 13, 5, 9600, 4, 1, 3232235777u, 4000},
        {"010,020", 2, 10, 20, 19200, 0, 7, 0, 0},                             // decimal, never octal
        {"13, 5 ,9600", 2, 13, 5, 19200, 0, 7, 0, 0},                          // no blank before a comma
        {"40000,5", 0, 10, 1, 19200, 0, 7, 0, 0},                              // beyond a short: nothing
        {"13,5,3000000000", 2, 13, 5, 19200, 0, 7, 0, 0},                      // beyond int32
        {"13,5,9600,8,0,0,0,2,-1,-2", 10, 13, 5, 9600, 0, 2, 0xFFFFFFFFu, 0xFFFFFFFEu},
        {"13,5,9600,8,0,0,0,2,4294967296", 8, 13, 5, 9600, 0, 2, 0, 0},        // beyond 32 bits
        {"abc", 0, 10, 1, 19200, 0, 7, 0, 0},
        {"13;5", 1, 13, 1, 19200, 0, 7, 0, 0},
        {"", 0, 10, 1, 19200, 0, 7, 0, 0},
        {"13,5,9600,8,0,0,0,2,1,2,99,99", 10, 13, 5, 9600, 0, 2, 1, 2},      // extra numbers ignored
        {"99999999999999999999999999,1", 0, 10, 1, 19200, 0, 7, 0, 0},
    };
    for (const LineCase &c : cases) {
        SCOPED_TRACE(c.line);
        ConnectionValues v;
        // Starts at 7, a value that no line in the table supplies for debug, so an expected 7
        // shows that the parser left it alone.
        std::int32_t debug = 7;
        EXPECT_EQ(readParameterLine(c.line, v, debug), c.read);
        EXPECT_EQ(v.tracerTyp, c.tracerTyp);
        EXPECT_EQ(v.port, c.port);
        EXPECT_EQ(v.rate, c.rate);
        EXPECT_EQ(v.flowCtrl, c.flowCtrl);
        EXPECT_EQ(debug, c.debug);
        EXPECT_EQ(v.ipAddress, c.ipAddress);
        EXPECT_EQ(v.ipPort, c.ipPort);
    }
}

TEST(ParameterLine, OneMegabyteOnOneLine)
{
    QByteArray line = "13,";
    line += QByteArray(1 << 20, '7');
    ConnectionValues v;
    std::int32_t debug = 0;
    // The run of sevens overflows a short, so only the 13 counts and port keeps its default of 1.
    EXPECT_EQ(readParameterLine(line, v, debug), 1);
    EXPECT_EQ(v.tracerTyp, 13);
    EXPECT_EQ(v.port, 1);
}

TEST(SettingsLine, ThreeForms)
{
    ConnectionValues v;
    EXPECT_EQ(settingsLine(v, 0), QStringLiteral("10 COM1,19200,8,0,0,0 ver:4.42 TQV debug=0"));
    v.port = 99;
    v.tracerTyp = 75;
    v.ipAddress = 0xC0A80102u;
    v.ipPort = 4000;
    EXPECT_EQ(settingsLine(v, 3), QStringLiteral("75 TCPIP,192.168.1.2,4000 ver:4.42 debug=3"));
    v.port = 98;
    v.ipPort = 4294967295u;
    EXPECT_EQ(settingsLine(v, 1), QStringLiteral("75 TCPIP PAS,4294967295 ver:4.42 debug=1"));
}

TEST(TracerTypes, DriversAndSetUps)
{
    for (int t : {10, 52, 20, 14, 11, 12, 31, 33, 13, 53, 80, 100, 21, 32, 34, 36, 37, 38, 39, 96, 136, 43, 44, 45,
                  46, 50, 51, 72, 73, 74, 60, 71, 75, 76, 77, 999, 41, 42, 90, 95, 97})
        EXPECT_TRUE(createTracer(t)) << t;
    // no row at all
    for (int t : {15, 0, -1, 1000})
        EXPECT_FALSE(createTracer(t)) << t;
    EXPECT_TRUE(tracerTypeRow(20).flowCtrlZero);
    EXPECT_TRUE(tracerTypeRow(21).flowCtrlZero);
    EXPECT_FALSE(tracerTypeRow(10).flowCtrlZero);
    for (int t : {13, 53, 80, 100, 51})
        EXPECT_TRUE(tracerTypeRow(t).crcLineByMarker) << t;
    EXPECT_FALSE(tracerTypeRow(72).crcLineByMarker);
    EXPECT_TRUE(tracerTypeRow(999).testMode);
    EXPECT_FALSE(tracerTypeRow(13).testMode);
}

TEST(EventLog, OneLinePerEventInWindows1252)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("QintraPlus.log"));
    appendEventLog(path, 99, QStringLiteral("Größe ok"));
    appendEventLog(path, -123, QStringLiteral("Tracer stopped ."));
    QFile log(path);
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = log.readAll().split('\n');
    ASSERT_EQ(lines.size(), 3);
    // The first 14 characters of each line are skipped, not checked. The literal is split after
    // \xDF because the hex escape would otherwise take in the following e as another digit.
    EXPECT_EQ(lines[0].mid(14), QByteArray(" : 99 : Gr\xF6\xDF" "e ok\r"));
    EXPECT_EQ(lines[1].mid(14), QByteArray(" : -123 : Tracer stopped .\r"));
    EXPECT_TRUE(lines[2].isEmpty());
    // a folder that is not there: nothing written, no failure
    appendEventLog(dir.filePath(QStringLiteral("gone/QintraPlus.log")), 1, QStringLiteral("x"));
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("gone"))));
}

} // namespace
