/*
 * Feeds broken, cut-off and oversized OMA answers to OmaDataSet and OmaDataSetHuvitz and pins what
 * comes back: the result of feed and the fields left behind. One table drives the plain data set,
 * each row pairing an answer with a result and a check that runs afterwards. Rows with a refused
 * binary, difference or packed count load a good three-radius trace first, so that damage to it
 * shows. An unclosed quote is tested apart, because feed then throws an int instead of returning.
 */
#include "OmaDataSet.h"
#include "OmaDataSetHuvitz.h"
#include "OmaFixtures.h"

#include <gtest/gtest.h>

#include <QRandomGenerator>

#include <functional>
#include <memory>

namespace {

// The values cycle through seven neighbours, so a stored value tells which position it came from
// modulo 7. A start of -3 runs from -3 to 3 and so includes 0, which ASCII records do not count.
QByteArray joined(int count, int value)
{
    QByteArray out;
    for (int i = 0; i < count; ++i)
        out += (i ? ";" : "") + QByteArray::number(value + i % 7);
    return out;
}

// A first trace of three ASCII radii that a bad record must leave alone.
const QList<QByteArray> kFirstTrace{"TRCFMT=1;3;E;R", "R=2501;2502;2503"};

void expectFirstTraceKept(const OmaDataSet &s)
{
    EXPECT_EQ(s.radiusCount, 3);
    EXPECT_EQ(s.rightRadii[0], 2501);
    EXPECT_EQ(s.rightRadii[2], 2503);
}

// One row of the table. A result of -2 means that the return value is not compared; the check runs
// in either case.
struct Malformed
{
    const char *name;
    QByteArray answer;
    int result; // of feed
    std::function<void(const OmaDataSet &)> check;
};

TEST(MalformedAnswers, EachGivesItsResultOrACleanRefusal)
{
    // The fixed seed gives the same noise on every run, so a failure can be repeated.
    QRandomGenerator random(4711);
    QByteArray noise(1 << 20, Qt::Uninitialized);
    for (char &c : noise) {
        c = char(random.bounded(256));
        if (c == '"')
            c = '\''; // an open quote would end the read at once (its own case below)
    }
    // Without FS as the first byte feed would answer -1 at once and the noise would never reach
    // the record loop.
    noise[0] = '\x1c';

    QByteArray manyDrills;
    for (int i = 0; i < 10000; ++i)
        manyDrills += "DRILL=R;CR;" + QByteArray::number(i) + ";1.5;2.5\r\n";

    // Puts the good trace ahead of the bad lines within one answer, so both go through the same
    // feed call.
    auto with = [](const QList<QByteArray> &tail) {
        QList<QByteArray> lines = kFirstTrace;
        lines += tail;
        return omaAnswer(lines);
    };
    // 8194 bytes are exactly 4097 16-bit values, so the binary count 4097 is turned down for its
    // size and not for lack of data. The filler byte is no control byte and needs no escaping.
    const QByteArray big8194(8194, '\x41');

    const Malformed cases[] = {
        {"no FS", "ANS=TRC\r\nR=1\r\n\x1e\x1d", -1, [](const OmaDataSet &s) { EXPECT_EQ(s.answerMode, 0); }},
        {"FS only", "\x1c", 99, [](const OmaDataSet &s) { EXPECT_EQ(s.radiusCount, 0); }},
        {"GS before any record", "\x1c\x1d\x1d", 99, [](const OmaDataSet &) {}},
        {"binary R cut by a CR inside its data",
            omaAnswer({"TRCFMT=2;4;E;R", "R=" + le16({2500, 0x0D41, 2600, 2700}), "HBOX=40"}), 99,
            [](const OmaDataSet &s) {
                // le16 writes 0x0D41 as 41 0D and the bytes are not escaped here, so the field
                // ends at the CR after three bytes. Only 2500 is complete; the lone 41 gives no
                // radius.
                EXPECT_EQ(s.radiusCount, 1);
                EXPECT_EQ(s.rightRadii[0], 2500);
            }},
        {"binary R ending early", "\x1cTRCFMT=2;400;E;R\r\nR=" + le16({2500, 2900}), 99,
            [](const OmaDataSet &s) { EXPECT_EQ(s.radiusCount, 2); }},
        {"binary count 4097", with({"TRCFMT=2;4097;E;R", "R=" + big8194}), 99, expectFirstTraceKept},
        {"binary count 70000", with({"TRCFMT=2;70000;E;R", "R=" + big8194}), 99, expectFirstTraceKept},
        {"binary count -1", with({"TRCFMT=2;-1;E;R", "R=AAAA"}), 99, expectFirstTraceKept},
        {"differences count 0", with({"TRCFMT=3;0;E;R", "R=AAAA"}), 99, expectFirstTraceKept},
        {"differences count 4097", with({"TRCFMT=3;4097;E;R", "R=" + big8194}), 99, expectFirstTraceKept},
        {"differences count -5", with({"TRCFMT=3;-5;E;R", "R=AAAA"}), 99, expectFirstTraceKept},
        {"packed count 4097", with({"TRCFMT=4;4097;E;R", "R=" + big8194}), 99,
            [](const OmaDataSet &s) {
                // Looser than expectFirstTraceKept: after a refused packed count only the first
                // radius and an upper bound on the count are pinned.
                EXPECT_EQ(s.rightRadii[0], 2501);
                EXPECT_LE(s.radiusCount, 3);
            }},
        {"packed count 70000", with({"TRCFMT=4;70000;E;R", "R=" + big8194}), 99,
            [](const OmaDataSet &s) { EXPECT_EQ(s.rightRadii[0], 2501); }},
        {"packed count -1", with({"TRCFMT=4;-1;E;R", "R=AAAA"}), 99,
            [](const OmaDataSet &s) { EXPECT_EQ(s.rightRadii[0], 2501); }},
        {"5000 ASCII values", omaAnswer({"TRCFMT=1;5000;E;R", "R=" + joined(5000, 2000)}), 99,
            [](const OmaDataSet &s) {
                // Reading stops at 4095 radii, so index 4094 is the last one filled; 4094 % 7 is
                // 6, which makes it 2006.
                EXPECT_EQ(s.radiusCount, 4095);
                EXPECT_EQ(s.rightRadii[4094], 2000 + 4094 % 7);
            }},
        {"5000 ASCII Z values", omaAnswer({"ZFMT=1;5000;E;L", "Z=" + joined(5000, -3)}), 99,
            [](const OmaDataSet &s) { EXPECT_LE(s.zCount, 4095); }},
        {"R without any trace format", omaAnswer({"R=2500;2600", "HBOX=40"}), 99,
            [](const OmaDataSet &s) {
                // With no format to say where they belong the radii are dropped, yet the HBOX line
                // after them is still read.
                EXPECT_EQ(s.radiusCount, 0);
                EXPECT_FLOAT_EQ(s.hboxRight, 40);
            }},
        {"ESC as the last byte", "\x1cTRCFMT=2;4;E;R\r\nR=\x1b", 99,
            [](const OmaDataSet &s) { EXPECT_LE(s.radiusCount, 4); }},
        {"bytes 0x80-0xFF in labels and values", omaAnswer({"\xe4\xf6\xfc=1", "JOB=\xff\xfe\x80", "HBOX=\xb0"}), 99,
            [](const OmaDataSet &s) {
                EXPECT_EQ(s.JOB, QByteArray("\xff\xfe\x80"));
                EXPECT_FLOAT_EQ(s.hboxRight, 0);
            }},
        {"1 MB of noise", noise, -2, [](const OmaDataSet &s) {
             EXPECT_GE(s.radiusCount, 0);
             EXPECT_LE(s.radiusCount, 4096);
             EXPECT_LE(s.zCount, 4096);
         }},
        {"10,000 DRILL lines", "\x1c" + manyDrills + "\x1e\x1d", 99,
            [](const OmaDataSet &s) {
                EXPECT_EQ(s.drillText.count("DRILL="), 10000);
                EXPECT_TRUE(s.drillText.endsWith("DRILL=R;CR;9999;1.5;2.5\r\n"));
            }},
    };
    for (const Malformed &c : cases) {
        SCOPED_TRACE(c.name);
        OmaDataSet s;
        // If feed throws, result keeps -2 and the throw is recorded as a failure; the check still
        // runs and the loop goes on to the next case.
        int result = -2;
        try {
            result = s.feed(c.answer);
        } catch (int code) {
            ADD_FAILURE() << "threw " << code;
        }
        if (c.result != -2) {
            EXPECT_EQ(result, c.result);
        }
        c.check(s);
    }
}

TEST(MalformedAnswers, UnterminatedQuoteReachesTheCallerAsAnInteger)
{
    OmaDataSet s;
    try {
        s.feed(QByteArray("\x1cJOB=\"12\r\nHBOX=40\r\n"));
        FAIL() << "no throw";
    } catch (int code) {
        EXPECT_EQ(code, 9876);
    }
    // the data set is usable afterwards
    EXPECT_EQ(s.feed(omaAnswer({"ANS=TRC"})), 3);
}

// The Huvitz reader stops at 4096 values, one more than the ASCII radius limit of the plain data
// set. Radii and angles are counted separately, by radiusCount and angleIndex, and both must stop
// at the limit.
TEST(MalformedAnswers, HuvitzRecordsOfFiveThousandValues)
{
    OmaDataSetHuvitz h;
    h.feed(omaAnswer({"ANS=TRC", "TRCFMT=5;5000;E;R", "R=" + joined(5000, 25000), "A=" + joined(5000, 10),
        "ZFMT=1;5000;E;R", "Z=" + joined(5000, 1)}));
    EXPECT_EQ(h.radiusCount, 4096);
    EXPECT_EQ(h.angleIndex, 4096);
    EXPECT_EQ(h.zCount, 4096);

    // A binary Z count that is too large or negative stores nothing, so zCount stays 0 through
    // both pairs of lines.
    OmaDataSetHuvitz binary;
    binary.feed(omaAnswer({"ZFMT=2;70000;E;R", "Z=AAAA", "ZFMT=2;-3;E;R", "Z=AAAA"}));
    EXPECT_EQ(binary.zCount, 0);
}

} // namespace
