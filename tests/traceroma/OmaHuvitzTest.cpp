/*
 * Feeds short answers to an OmaDataSetHuvitz and checks the fields they leave behind. Most tests
 * go through fed, which frames the lines with omaAnswer and returns a fresh set, so nothing
 * carries over from one call to the next. Within an answer the order counts: a TRCFMT or ZFMT line
 * sets the format by which the R, A or Z lines after it are read.
 */
#include "OmaDataSetHuvitz.h"
#include "OmaFixtures.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

std::unique_ptr<OmaDataSetHuvitz> fed(const QList<QByteArray> &lines)
{
    auto set = std::make_unique<OmaDataSetHuvitz>();
    set->feed(omaAnswer(lines));
    return set;
}

TEST(OmaHuvitz, FormatFiveRadiiAndAngles)
{
    // Format 5 gives the first value whole and then differences, which are subtracted: 25000,
    // 25000 - 10 = 24990, 24990 + 20 = 25010. The angles run the same way to -100 and -200.
    auto s = fed({"ANS=TRC", "TRCFMT=5;3;E;R;F", "R=25000;10;-20", "A=0;100;100"});
    EXPECT_EQ(s->radiusCount, 3);
    EXPECT_EQ(s->rightRadii[0], 25000);
    EXPECT_EQ(s->rightRadii[1], 24990);
    EXPECT_EQ(s->rightRadii[2], 25010);
    EXPECT_EQ(s->rightAngles[0], 0);
    EXPECT_EQ(s->rightAngles[1], -100);
    EXPECT_EQ(s->rightAngles[2], -200);
    EXPECT_TRUE(s->rightPresent);
    EXPECT_FALSE(s->leftPresent);

    // 62900 lies past the full turn of 62832 and wraps to 68; subtracting -10 then gives 78. The
    // second A line goes on at index 2 and starts with a whole value again.
    auto turn = fed({"TRCFMT=5;2;E;L", "A=62900;-10", "A=62832"});
    EXPECT_EQ(turn->leftAngles[0], 68);
    EXPECT_EQ(turn->leftAngles[1], 78);
    EXPECT_EQ(turn->leftAngles[2], 62832); // a full turn itself stays
    EXPECT_TRUE(turn->leftPresent);
}

TEST(OmaHuvitz, FormatOneCountsEveryValueAndOtherFormatsReadNothing)
{
    auto s = fed({"TRCFMT=1;3;E;R", "R=2500;x;2600"});
    EXPECT_EQ(s->radiusCount, 2); // the word stops the record: 2500 and one unreadable value
    EXPECT_EQ(s->rightRadii[1], INT32_MIN);

    auto none = fed({"TRCFMT=3;3;E;R", "R=2500;2600", "HBOX=260"});
    EXPECT_EQ(none->radiusCount, 0);
    EXPECT_FLOAT_EQ(none->hboxRight, 260);
    EXPECT_FLOAT_EQ(none->hboxLeft, 0);
}

TEST(OmaHuvitz, TraceFormatReplacesThePreviousAndZfmtMarksNoSide)
{
    // The set has one current format, so ZFMT takes the place of TRCFMT, while the side that
    // TRCFMT marked stays marked.
    auto s = fed({"TRCFMT=1;2;E;R", "R=2500;2600", "ZFMT=2;2;E;L", "Z=" + escapeRaw(le16({7, 9}))});
    ASSERT_NE(s->currentFormat(), nullptr);
    EXPECT_EQ(s->currentFormat()->kind, 2);
    EXPECT_TRUE(s->rightPresent);
    EXPECT_FALSE(s->leftPresent);
    EXPECT_EQ(s->zCount, 2);
    EXPECT_EQ(s->leftZ[1], 9);
}

TEST(OmaHuvitz, ScaledPrivateLabels)
{
    // Circumferences and FC values are divided by 1000, angles by 20. A box given as a pair is
    // divided by 5, but a single box value is stored as it stands.
    auto s = fed({"P_R_CIR=150200", "P_L_CIR=151000", "P_R_FC=4500", "P_L_FC=5000", "P_R_3D_ANGLE=100",
        "P_L_3D_ANGLE=50", "P_FPD=66.5", "FTYPE=4x", "HBOX=260;250", "VBOX=30", "DEF=ABC;5", "JOB="});
    EXPECT_FLOAT_EQ(s->circRight, 150.2f);
    EXPECT_FLOAT_EQ(s->circLeft, 151);
    EXPECT_FLOAT_EQ(s->fcRight, 4.5f);
    EXPECT_FLOAT_EQ(s->fcLeft, 5);
    EXPECT_FLOAT_EQ(s->wrapRight, 5);
    EXPECT_FLOAT_EQ(s->wrapLeft, 2.5f);
    EXPECT_FLOAT_EQ(s->fpd, 66.5f);
    EXPECT_EQ(s->ftype, 4);
    EXPECT_FLOAT_EQ(s->hboxRight, 52);
    EXPECT_FLOAT_EQ(s->hboxLeft, 50);
    EXPECT_FLOAT_EQ(s->vboxRight, 30);
    EXPECT_FLOAT_EQ(s->vboxLeft, 0); // one value leaves left
    EXPECT_EQ(s->DEF, QByteArray("ABC"));
    EXPECT_EQ(s->JOB, QByteArray()); // stays empty
    auto bevc = fed({"BEVC=3000", "CIRC=150", "DBL=18"});
    EXPECT_FLOAT_EQ(bevc->fcRight, 3);
    EXPECT_FLOAT_EQ(bevc->circRight, 0); // not a label of this dialect
}

TEST(OmaHuvitz, LayoutIsKeptOnceItIsOneOrMore)
{
    // 0.5 is below 1 and gives way to 2; from then on 3 is ignored.
    auto s = fed({"LAYOUT=0.5", "LAYOUT=2;9", "LAYOUT=3", "HBOX=40"});
    EXPECT_FLOAT_EQ(s->layout, 2);
    EXPECT_FLOAT_EQ(s->hboxRight, 40);
}

TEST(OmaHuvitz, FeedResultsAndNothingAppended)
{
    OmaDataSetHuvitz s;
    EXPECT_EQ(s.feed("ANS=TRC\r\n"), -1);
    EXPECT_EQ(s.feed(omaAnswer({"REQ=INI"})), 1);
    EXPECT_EQ(s.feed(omaAnswer({"ANS=INI"})), 3);
    EXPECT_EQ(s.answerMode, 1);
    EXPECT_EQ(s.feed("\x1cHBOX=41"), 99); // no line end: the last byte ends the word untaken
    EXPECT_FLOAT_EQ(s.hboxRight, 4);
}

} // namespace
