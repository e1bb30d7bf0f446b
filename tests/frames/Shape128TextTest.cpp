/*
 * Checks the reading of the fixed-width shape text: four-character groups in hundredths, with box
 * width, box height and bridge first, then 128 radii. A group that cannot be read gives 0 and
 * leaves the others alone.
 */
#include "Shape128Text.h"

#include <QByteArray>

#include <gtest/gtest.h>

namespace {

QByteArray group(int value)
{
    return QByteArray::number(value).rightJustified(4, ' ');
}

} // namespace

TEST(Shape128Text, ReadsBoxBridgeAndRadiiInHundredths)
{
    QByteArray text = "524040501820";
    for (int k = 0; k < Shape128Radii; ++k)
        text += group(2000 + k);
    // 3 box groups and 128 radii of 4 characters make 524; the last radius, 2127, reads as 21.27.
    ASSERT_EQ(text.size(), Shape128Length);
    const Shape128 shape = ReadShape128(text);
    EXPECT_DOUBLE_EQ(shape.boxWidth, 52.40);
    EXPECT_DOUBLE_EQ(shape.boxHeight, 40.50);
    EXPECT_DOUBLE_EQ(shape.bridge, 18.20);
    EXPECT_DOUBLE_EQ(shape.radii[0], 20.00);
    EXPECT_DOUBLE_EQ(shape.radii[127], 21.27);
}

TEST(Shape128Text, UnreadableGroupsCountZero)
{
    // A group cut short is read from the digits left, so 12 stays 12 and is not padded to 1200.
    // Index 131 starts at character 524, behind the text.
    const struct
    {
        const char *what;
        QByteArray text;
        int index;   // group from 0, the box width first
        int value;
    } cases[] = {
        {"blank group", "524040501820    2000", 3, 0},
        {"group after a blank one", "524040501820    2000", 4, 2000},
        {"letters in a group", "5240405018201a34", 3, 0},
        {"text cut inside a group", "52404050182012", 3, 12},
        {"text cut before a group", "524040501820", 3, 0},
        {"empty text", "", 0, 0},
        {"sign inside blanks", "  -5", 0, -5},
        {"beyond the last group", QByteArray(Shape128Length, '1'), 131, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Shape128Group(c.text, c.index), c.value);
    }
    const Shape128 shortShape = ReadShape128("52");
    EXPECT_DOUBLE_EQ(shortShape.boxWidth, 0.52);
    EXPECT_DOUBLE_EQ(shortShape.radii[127], 0);
}
