/*
 * Pins how OmaDataSet turns OMA records into fields, from single labels up to the ASCII, binary,
 * difference and packed trace formats. Most tests wrap their lines with omaAnswer, feed them to a
 * fresh data set and inspect it; others call feed, processRecord or DecodePackedBinary directly to
 * see the return value. Order matters within an answer: a TRCFMT or ZFMT line sets the format and
 * side for the R or Z lines after it, and an ANS line changes how later format lines are read. The
 * last test shows which fields survive reset.
 */
#include "OmaDataSet.h"
#include "OmaFixtures.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// Sets the answer mode before feeding, since format lines are read according to it; an ANS line
// among the lines can still change it. The result of feed is dropped, so tests that need it call
// feed themselves.
std::unique_ptr<OmaDataSet> fed(const QList<QByteArray> &lines, int answerMode = 0)
{
    auto set = std::make_unique<OmaDataSet>();
    set->answerMode = answerMode;
    set->feed(omaAnswer(lines));
    return set;
}

// Copies the first count entries so that they compare and print as a list. The array must hold at
// least that many, as the index is not checked.
QList<int> values(const std::vector<std::int32_t> &array, int count)
{
    QList<int> out;
    for (int i = 0; i < count; ++i)
        out.append(array[size_t(i)]);
    return out;
}

struct EdgeCase
{
    const char *name;
    QList<QByteArray> lines;
    std::function<void(const OmaDataSet &)> check;
};

TEST(OmaDataSetRecords, EdgeCasesOfTheLabels)
{
    const EdgeCase cases[] = {
        {"HBOX=250;250 divides both", {"HBOX=250;250"},
            [](const OmaDataSet &s) {
                // In a pair, a value above 100 is divided by 5: 250 becomes 50 on each side.
                EXPECT_FLOAT_EQ(s.hboxRight, 50);
                EXPECT_FLOAT_EQ(s.hboxLeft, 50);
            }},
        {"HBOX=250 alone is taken as it is for both", {"HBOX=250"},
            [](const OmaDataSet &s) {
                // A single value skips the division, so the same 250 stays 250 and fills both
                // sides.
                EXPECT_FLOAT_EQ(s.hboxRight, 250);
                EXPECT_FLOAT_EQ(s.hboxLeft, 250);
            }},
        {"VBOX=45.5;120 divides only the value above 100", {"VBOX=45.5;120"},
            [](const OmaDataSet &s) {
                // The rule applies to each value of the pair by itself: 45.5 stays, while 120 / 5
                // gives 24.
                EXPECT_FLOAT_EQ(s.vboxRight, 45.5f);
                EXPECT_FLOAT_EQ(s.vboxLeft, 24);
            }},
        {"SWIDTH is read as VBOX", {"VBOX=30;31", "SWIDTH=12"},
            [](const OmaDataSet &s) {
                // The later SWIDTH line overwrites both VBOX values, because it is a single value
                // for the same fields.
                EXPECT_FLOAT_EQ(s.vboxRight, 12);
                EXPECT_FLOAT_EQ(s.vboxLeft, 12);
            }},
        {"an empty JOB becomes ?", {"JOB="}, [](const OmaDataSet &s) { EXPECT_EQ(s.JOB, QByteArray("?")); }},
        {"quoted JOB keeps its quotes", {"JOB=\"12 34\""},
            [](const OmaDataSet &s) { EXPECT_EQ(s.JOB, QByteArray("\"12 34\"")); }},
        {"ASCII radius 0 is read but does not advance", {"TRCFMT=1;3;E;R", "R=1234;0;1250"},
            [](const OmaDataSet &s) {
                // The 0 leaves the index at 1, so 1250 lands right behind 1234 and the count is 2,
                // not the 3 that the format announced.
                EXPECT_EQ(s.radiusCount, 2);
                EXPECT_EQ(values(s.rightRadii, 2), (QList<int>{1234, 1250}));
                EXPECT_TRUE(s.rightPresent);
                EXPECT_FALSE(s.leftPresent);
            }},
        {"several R records continue one sequence; L fills the left side",
            {"TRCFMT=1;4;E;L", "R=2000;2001", "R=2002;2003"},
            [](const OmaDataSet &s) {
                // The index runs on from one R line to the next, so the second line fills entries
                // 2 and 3. The side comes from the format line, not from the label R.
                EXPECT_EQ(s.radiusCount, 4);
                EXPECT_EQ(values(s.leftRadii, 4), (QList<int>{2000, 2001, 2002, 2003}));
                EXPECT_TRUE(s.leftPresent);
                EXPECT_EQ(s.rightRadii[0], 0);
            }},
        {"Z values: 0 is kept out, negatives advance", {"ZFMT=1;3;E;R", "Z=-5;0;7"},
            [](const OmaDataSet &s) {
                // -5 and 7 end up side by side at indexes 0 and 1. Z values do not mark a side as
                // present; only radii do in these cases.
                EXPECT_EQ(s.zCount, 2);
                EXPECT_EQ(values(s.rightZ, 2), (QList<int>{-5, 7}));
                EXPECT_FALSE(s.rightPresent);
            }},
        {"FCRV and CIRC: one value for both sides", {"FCRV=4.5", "CIRC=150.2;151"},
            [](const OmaDataSet &s) {
                EXPECT_FLOAT_EQ(s.fcrvRight, 4.5f);
                EXPECT_FLOAT_EQ(s.fcrvLeft, 4.5f);
                EXPECT_FLOAT_EQ(s.circRight, 150.2f);
                EXPECT_FLOAT_EQ(s.circLeft, 151);
            }},
        {"BEVC is read as FCRV; CIRC3D", {"BEVC=3.25;3.5", "CIRC3D=45.1;45.3"},
            [](const OmaDataSet &s) {
                EXPECT_FLOAT_EQ(s.fcrvLeft, 3.5f);
                EXPECT_FLOAT_EQ(s.circ3dRight, 45.1f);
                EXPECT_FLOAT_EQ(s.circ3dLeft, 45.3f);
            }},
        {"a single ZTILT leaves the left value", {"ZTILT=1;2", "ZTILT=5"},
            [](const OmaDataSet &s) {
                // Unlike HBOX or FCRV, a lone ZTILT value sets the right side only, so the 2 from
                // the earlier line stays.
                EXPECT_FLOAT_EQ(s.ztiltRight, 5);
                EXPECT_FLOAT_EQ(s.ztiltLeft, 2);
            }},
        {"FTYP only 1 to 3", {"FTYP=2", "FTYP=4", "FTYP=x"}, [](const OmaDataSet &s) { EXPECT_EQ(s.ftyp, 2); }},
        {"DEF with its number; DBL", {"DEF=ABC;5", "DBL=18.5"},
            [](const OmaDataSet &s) {
                EXPECT_EQ(s.DEF, QByteArray("ABC"));
                EXPECT_EQ(s.defNumber, 5);
                EXPECT_FLOAT_EQ(s.dbl, 18.5f);
            }},
        {"device texts and kinds", {"DEV=TRC", "VEN=VIS", "MODEL=X 1", "OMAV=3.06", "MNAME=web", "MID=77"},
            [](const OmaDataSet &s) {
                // MODEL is cut at the blank, so "X 1" is kept as "X".
                EXPECT_EQ(s.deviceKind, 1);
                EXPECT_EQ(s.VEN, QByteArray("VIS"));
                EXPECT_EQ(s.MODEL, QByteArray("X"));
                EXPECT_EQ(s.OMAV, QByteArray("3.06"));
                EXPECT_EQ(s.MNAME, QByteArray("web"));
                EXPECT_EQ(s.MID, QByteArray("77"));
            }},
        {"REQ=INI and a numbered request", {"REQ=INI"},
            [](const OmaDataSet &s) {
                EXPECT_EQ(s.requestKind, 1);
                EXPECT_EQ(s.requestText, QByteArray("INI"));
            }},
        {"DRILL lines collect, each at most 80 bytes",
            {"DRILL=R;CR;1;2", "DRILLE=L;" + QByteArray(100, 'x')},
            [](const OmaDataSet &s) {
                // The limit of 80 bytes counts from behind the equals sign: "L;" and 78 of the 100
                // x make 80, and the label and the CR LF come on top.
                EXPECT_EQ(s.drillText, "DRILL=R;CR;1;2\r\nDRILLE=L;" + QByteArray(78, 'x') + "\r\n");
            }},
        {"unknown labels and the CRC line are skipped", {"FOO=1;2;3", "HBOX=40;41", "CRC=1"},
            [](const OmaDataSet &s) { EXPECT_FLOAT_EQ(s.hboxLeft, 41); }},
    };
    for (const EdgeCase &c : cases) {
        SCOPED_TRACE(c.name);
        // The temporary data set lives until the end of this statement, so the reference handed to
        // the check stays valid while it runs.
        c.check(*fed(c.lines));
    }
}

TEST(OmaDataSetRecords, AnswerEndingWithRsCrcLineAndGsIsReadWhole)
{
    OmaDataSet s;
    // The literals are split because a hex escape takes in every hex digit that follows: the A of
    // ANS and the C of CRC would otherwise become part of the byte before them.
    const QByteArray answer = "\x1c" "ANS=TRC\r\nJOB=12\r\nHBOX=44\r\n\x1e" "CRC=4711\r\n\x1d";
    EXPECT_EQ(s.feed(answer), 3);
    EXPECT_EQ(s.JOB, QByteArray("12"));
    EXPECT_FLOAT_EQ(s.hboxRight, 44);
    EXPECT_FLOAT_EQ(s.hboxLeft, 44);
}

// feed gives 1 when the last request or answer record was REQ, 3 when it was ANS, 99 when there
// was neither, and -1 when the first byte is not FS, which includes empty data.
TEST(OmaDataSetFeed, ResultsOfTheRecordLoop)
{
    struct Case
    {
        QByteArray data;
        int result;
    };
    const Case cases[] = {
        {"REQ=INI\r\n", -1},
        {"\x1c" "REQ=INI\r\n\x1e\x1d", 1},
        {"\x1c" "ANS=INI\r\n\x1e\x1d", 3},
        {"\x1c" "REQ=INI\r\nANS=TRC\r\n\x1e\x1d", 3},
        {"\x1c" "ANS=TRC\r\nREQ=TRC\r\n\x1e\x1d", 1},
        {"\x1c" "JOB=1\r\n\x1e\x1d", 99},
        {"\x1c", 99},
        {"", -1},
        {"\x1d" "ANS=TRC\r\n", -1},
        // GS before any record ends the loop; the one record read after it still counts
        {"\x1c\x1d" "ANS=TRC\r\n", 3},
        {"\x1c\x1c" "ANS=TRC\r\n\x1e\x1d", 3}, // a stray FS is passed over
    };
    for (const Case &c : cases) {
        OmaDataSet s;
        EXPECT_EQ(s.feed(c.data), c.result) << c.data.toHex().constData();
    }
}

// Hands single records straight to the reader, without FS or line ends, to see the code for each
// kind. ANS gives 2 here although feed reports 3 for it, so the two sets of numbers must not be
// mixed. 9999 covers HBOX as well as unknown labels, 9998 a record without a label, and -1 a known
// label with a missing equals sign or too few fields, such as TRCFMT without its side.
TEST(OmaDataSetFeed, ProcessRecordResultsPerKind)
{
    struct Case
    {
        QByteArray record;
        int result;
    };
    const Case cases[] = {{"REQ=INI", 1}, {"ANS=TRC", 2}, {"DEV=TRC", 3}, {"VEN=V", 4}, {"MODEL=M", 5},
        {"OMAV=1", 6}, {"MNAME=N", 7}, {"MID=I", 8}, {"TRCFMT=1;400;E;R;F", 9}, {"ZFMT=1;400;E;R", 10},
        {"DEF=A;1", 11}, {"JOB=1", 12}, {"HBOX=1", 9999}, {"XYZ=1", 9999}, {"XYZ 1", 9999}, {"\r", 9998},
        {";", 9998}, {"ANS INI", -1}, {"HBOX;1", -1}, {"TRCFMT=1", -1}, {"TRCFMT=1;400;E", -1},
        {"ZFMT=1;400", -1}};
    for (const Case &c : cases) {
        OmaDataSet s;
        s.reader.setData(c.record);
        EXPECT_EQ(s.processRecord(), c.result) << c.record.constData();
    }
}

// The first two lines each give -1 from processRecord; the loop must pass over them and still read
// HBOX and JOB.
TEST(OmaDataSetFeed, LoopGoesOnAfterABadRecord)
{
    auto s = fed({"ANS INI", "TRCFMT=1", "HBOX=41", "JOB=7"});
    EXPECT_FLOAT_EQ(s->hboxRight, 41);
    EXPECT_EQ(s->JOB, QByteArray("7"));
}

TEST(OmaDataSetFormats, TraceFormatRecords)
{
    // the fifth field only in answer mode 2
    auto plain = fed({"TRCFMT=1;400;E;L;P"});
    ASSERT_NE(plain->currentFormat(), nullptr);
    EXPECT_EQ(plain->currentFormat()->traceType, 0);
    // For L the format holds side 2 while currentSide is 1, so the two numberings are not
    // interchangeable.
    EXPECT_EQ(plain->currentFormat()->side, 2);
    EXPECT_EQ(plain->currentSide, 1);

    // ANS=TRC comes first because it sets answer mode 2, in which the fifth field counts: P gives
    // trace type 2, D gives 3 and a missing field 1.
    auto answer = fed({"ANS=TRC", "TRCFMT=2;100;U;B;P", "TRCFMT=1;400;E;R", "ZFMT=4;50;E;L;D", "ZFMT=1;5;E;R"});
    EXPECT_EQ(answer->traceFormats.size(), 4u);
    EXPECT_EQ(answer->traceFormats[0].traceType, 2);
    EXPECT_EQ(answer->traceFormats[0].side, 3);
    EXPECT_EQ(answer->traceFormats[1].traceType, 1); // no field: frame
    EXPECT_EQ(answer->traceFormats[2].traceType, 3);
    EXPECT_EQ(answer->largestTrcfmtCount, 400);
    // The largest count and the largest format number are tracked separately: 400 comes from the
    // format 1 line, while 2 comes from the line with count 100.
    EXPECT_EQ(answer->largestTrcfmtFormat, 2);
    EXPECT_EQ(answer->largestZfmtCount, 50);
    EXPECT_EQ(answer->largestZfmtFormat, 4);
    EXPECT_EQ(answer->currentFormat()->kind, 2);
    EXPECT_EQ(answer->answerMode, 2);
}

TEST(OmaDataSetFormats, BinaryRadii)
{
    // 16-bit little-endian, a 0 not advancing; one byte pair holds a CR
    const QByteArray data = escapeRaw(le16({2500, 0, 0x0D0D, 2600}));
    // The CR bytes of 0x0D0D travel escaped, or the field would end there. Of the four values the
    // 0 is skipped, and the format's own count drops from 4 to 3 to match.
    auto s = fed({"TRCFMT=2;4;E;R", "R=" + data});
    EXPECT_EQ(s->radiusCount, 3);
    EXPECT_EQ(values(s->rightRadii, 3), (QList<int>{2500, 0x0D0D, 2600}));
    EXPECT_EQ(s->currentFormat()->count, 3);

    // Binary Z differs from ASCII Z: a 0 counts as a value, and 65535 is read as unsigned and not
    // as -1.
    auto z = fed({"ZFMT=2;2;E;L", "Z=" + escapeRaw(le16({0, 65535}))});
    EXPECT_EQ(z->zCount, 2);
    EXPECT_EQ(values(z->leftZ, 2), (QList<int>{0, 65535}));
}

// The first radius takes 16 bits and each later one a signed byte added to the radius before it:
// 2500 + 3 = 2503, - 2 = 2501, + 127 = 2628, - 128 = 2500, + 0 = 2500.
TEST(OmaDataSetFormats, BinaryDifferences)
{
    QByteArray raw = le16({2500});
    for (const int d : {3, -2, 127, -128, 0})
        raw += char(d);
    auto s = fed({"TRCFMT=3;6;E;R", "R=" + escapeRaw(raw)});
    EXPECT_EQ(s->radiusCount, 6);
    EXPECT_EQ(values(s->rightRadii, 6), (QList<int>{2500, 2503, 2501, 2628, 2500, 2500}));
}

// Encodes the same nine radii twice, once as plain 16-bit items and once passing through all three
// item sizes, and expects equal results. An 8-bit item is a difference to the last radius; a 4-bit
// item changes that difference, which is then added. The five 4-bit items are an odd number of
// nibbles, so the items after them straddle byte borders.
TEST(OmaDataSetFormats, PackedLineThroughFourBitModeEqualsItsSixteenBitForm)
{
    const QList<int> expected{2500, 2503, 2507, 2510, 2512, 2513, 2600, 2400, 2401};
    PackedWriter wide;
    for (const int v : expected)
        wide.item16(v);

    PackedWriter mixed;
    mixed.item16(2500);
    mixed.item16(-32768); // to 8-bit
    mixed.item8(3); // 2503, d 3
    mixed.item8(-128); // to 4-bit
    mixed.item4(1); // d 4: 2507
    mixed.item4(-1); // d 3: 2510
    mixed.item4(-1); // d 2: 2512
    mixed.item4(-1); // d 1: 2513
    mixed.item4(-8); // to 8-bit
    mixed.item8(87); // 2600
    mixed.item8(-127); // to 16-bit
    mixed.item16(2400);
    mixed.item16(2401);

    for (const QByteArray &line : {wide.bytes(), mixed.bytes()}) {
        auto s = fed({"TRCFMT=4;9;E;R", "R=" + escapeRaw(line)});
        EXPECT_EQ(s->radiusCount, 9) << line.toHex().constData();
        EXPECT_EQ(values(s->rightRadii, 9), expected) << line.toHex().constData();
        EXPECT_EQ(s->currentFormat()->count, 9);
    }
}

// All five items count towards the announced 5 while decoding; the zeros are taken out afterwards,
// and both the radius count and the format's count become 3.
TEST(OmaDataSetFormats, PackedZerosAreRemoved)
{
    PackedWriter w;
    for (const int v : {2500, 0, 0, 2510, 2520})
        w.item16(v);
    auto s = fed({"TRCFMT=4;5;E;R", "R=" + escapeRaw(w.bytes())});
    EXPECT_EQ(s->radiusCount, 3);
    EXPECT_EQ(values(s->rightRadii, 3), (QList<int>{2500, 2510, 2520}));
    EXPECT_EQ(s->currentFormat()->count, 3);
}

TEST(OmaDataSetFormats, PackedDecoderRunningDifferenceIsSixteenBit)
{
    // in 4-bit mode an item adds to the running difference
    PackedWriter w;
    w.item16(0);
    w.item16(-32768);
    w.item8(127); // 127, d 127
    w.item8(-128);
    // A difference kept in a signed byte would wrap from 127 + 1 to -128 and give -1 here instead
    // of 255.
    w.item4(1); // d 128: 255
    const QByteArray line = w.bytes();
    std::int32_t out[3] = {};
    const int consumed = DecodePackedBinary(reinterpret_cast<const unsigned char *>(line.constData()),
        int(line.size()), 3, out);
    EXPECT_EQ(consumed, line.size());
    EXPECT_EQ(out[0], 0);
    EXPECT_EQ(out[1], 127);
    EXPECT_EQ(out[2], 255);
    // too few nibbles for the count (the pad nibble makes a fourth value)
    std::int32_t more[5] = {};
    // The 13 nibbles are padded to 7 bytes. The pad nibble repeats the difference 128 and gives
    // 383 as the fourth value, but nothing is left for the fifth, so the call fails.
    EXPECT_EQ(DecodePackedBinary(reinterpret_cast<const unsigned char *>(line.constData()), int(line.size()), 5, more),
        -1);
}

// reset clears the job, the boxes, the radii and the formats, and puts the kinds back to 99 and
// the def number and current side to -1. The answer mode, the CIRC3D values and the collected
// drill text stay, so a caller that reuses a data set carries them into the next answer.
TEST(OmaDataSetReset, WhatResetTouches)
{
    auto s = fed({"ANS=TRC", "CIRC3D=45;46", "DRILL=R;1", "JOB=5", "HBOX=40", "TRCFMT=1;2;E;R", "R=100;200"});
    s->reset();
    EXPECT_EQ(s->answerMode, 2);
    EXPECT_FLOAT_EQ(s->circ3dRight, 45);
    EXPECT_EQ(s->drillText, QByteArray("DRILL=R;1\r\n"));
    EXPECT_EQ(s->JOB, QByteArray());
    EXPECT_FLOAT_EQ(s->hboxRight, 0);
    EXPECT_EQ(s->radiusCount, 0);
    EXPECT_EQ(s->rightRadii[0], 0);
    EXPECT_FALSE(s->rightPresent);
    EXPECT_EQ(s->currentFormat(), nullptr);
    EXPECT_EQ(s->requestKind, 99);
    EXPECT_EQ(s->deviceKind, 99);
    EXPECT_EQ(s->defNumber, -1);
    EXPECT_EQ(s->currentSide, -1);
}

} // namespace
