/*
 * Checks what the frame drawing reads from the order entry's controls: the progression length, the
 * engraving angle and the drill holes, and that a recalculation paints a hole at the right pixel.
 * The first two depend on which lens sheets are shown, so a helper brings a sheet to the front
 * before the reading functions run. The last test goes the whole way from the shape text and edit
 * fields through the recalculation to the image.
 */
#include "ControlNames.h"
#include "FrameMarks.h"
#include "FramePage.h"
#include "IndividualTabInventory.h"
#include "OrderEntryHarness.h"

#include <gtest/gtest.h>

#include <functional>

using namespace Qt::StringLiterals;

namespace {

// Makes both the page control and the sheet visible and then the sheet active. The other side is
// left alone, so a right and a left sheet can be shown together.
void showSheet(ControlStore &c, Side side, int sheet)
{
    const QString pages = IndividualTabs::PageControlName(side);
    c.setVisible(pages, true);
    c.setVisible(SheetName(side, sheet), true);
    c.setActivePage(pages, SheetName(side, sheet));
}

} // namespace

TEST(FrameMarks, ProgressionLengthSourcesInTheirOrder)
{
    struct Case
    {
        const char *what;
        std::function<void(ControlStore &)> arrange;
        double pl;
    };
    // Later sources override earlier ones: right sheet, left sheet, option name, lens name. With
    // 17 on the right sheet and 19,5 on the left the result is 19.5; an option "PL 14mm" over a
    // sheet with 17 gives 14. A comma is accepted as decimal sign, and the unit behind the
    // option's number is ignored.
    const Case cases[] = {
        {"none", {}, 0},
        {"right sheet 3", [](ControlStore &c) {
             showSheet(c, Side::R, 3);
             c.setText(u"RH3"_s, u"17"_s);
         },
         17},
        {"a sheet without a progression length", [](ControlStore &c) {
             showSheet(c, Side::R, 7);
             c.setText(u"RH3"_s, u"17"_s);
         },
         0},
        {"the left sheet after the right", [](ControlStore &c) {
             showSheet(c, Side::R, 3);
             c.setText(u"RH3"_s, u"17"_s);
             showSheet(c, Side::L, 24);
             c.setText(u"LH24"_s, u"19,5"_s);
         },
         19.5},
        {"sheet 99 only with its panel", [](ControlStore &c) {
             showSheet(c, Side::R, 99);
             c.setText(u"ED_R_PL_99"_s, u"15"_s);
             c.setVisible(u"PA_R_PL_99"_s, false);
         },
         0},
        {"sheet 99 with its panel", [](ControlStore &c) {
             showSheet(c, Side::R, 99);
             c.setText(u"ED_R_PL_99"_s, u"15"_s);
             c.setVisible(u"PA_R_PL_99"_s, true);
         },
         15},
        {"an option's name over a sheet", [](ControlStore &c) {
             showSheet(c, Side::R, 3);
             c.setText(u"RH3"_s, u"17"_s);
             c.setText(u"LZu4"_s, u"PL 14mm"_s);
         },
         14},
        {"an option name without \"PL \"", [](ControlStore &c) { c.setText(u"RZu1"_s, u"PL14mm"_s); }, 0},
        {"the lens name over everything", [](ControlStore &c) {
             c.setText(u"RZu1"_s, u"PL 14mm"_s);
             c.setText(u"RGlascode"_s, u"Progressiv Regular"_s);
         },
         18},
        {"Medium after tab 3", [](ControlStore &c) {
             showSheet(c, Side::R, 3);
             c.setText(u"RH3"_s, u"17"_s);
             c.setText(u"RGlascode"_s, u"Progressiv Medium"_s);
         },
         16},
        {"Short beats Reg in one name; the left name comes last", [](ControlStore &c) {
             c.setText(u"RGlascode"_s, u"Reg Sho"_s);
             c.setText(u"LGlascode"_s, u"Med"_s);
         },
         16},
        {"case counts", [](ControlStore &c) { c.setText(u"RGlascode"_s, u"progressiv regular"_s); }, 0},
    };
    for (const Case &c : cases) {
        // A fresh harness for each case, so no text or visible sheet carries over from the case
        // before.
        OrderEntryHarness h;
        h.openNew();
        // The first case has an empty function, and calling that would throw.
        if (c.arrange)
            c.arrange(h.c());
        EXPECT_DOUBLE_EQ(ReadProgressionLength(h.c()), c.pl) << c.what;
    }
}

TEST(FrameMarks, EngravingAngleOfTheSheetShownAndHoleFields)
{
    OrderEntryHarness h;
    h.openNew();
    ControlStore &c = h.c();
    c.setText(u"RGravAng7"_s, u"25"_s);
    c.setText(u"RGravAng8"_s, u"40"_s);
    // Both edits are filled, but without a sheet shown neither counts.
    EXPECT_EQ(ReadEngravingAngle(c), 0);
    showSheet(c, Side::L, 7);
    EXPECT_EQ(ReadEngravingAngle(c), 25) << "the right edit for the left sheet";
    // The left sheet 7 is still shown, yet the right sheet 8 now decides.
    showSheet(c, Side::R, 8);
    EXPECT_EQ(ReadEngravingAngle(c), 40);

    c.setText(u"DP2_L_X"_s, u"-24,5"_s);
    c.setText(u"DP2_L_Y"_s, u"abc"_s);
    c.setText(u"DP2_L_DM"_s, u"2.2"_s);
    c.setText(u"DP2_L_X1"_s, u"3"_s);
    c.setChecked(u"MarkL2"_s, true);
    // The flag chooses the side, false being the left. Holes are counted from 0 here, so DP2 and
    // MarkL2 land in entry 1.
    const auto holes = ReadFrameHoles(c, false);
    EXPECT_DOUBLE_EQ(holes[1].x, -24.5);
    EXPECT_DOUBLE_EQ(holes[1].y, 0) << "text reads 0";
    EXPECT_DOUBLE_EQ(holes[1].dm, 2.2);
    EXPECT_DOUBLE_EQ(holes[1].x1, 3);
    EXPECT_TRUE(holes[1].marked);
    // The right side's hole 2 stays unmarked: the marks are kept per side.
    EXPECT_FALSE(ReadFrameHoles(c, true)[1].marked);
}

TEST(FrameMarks, TheRecalculationDrawsTheHoles)
{
    OrderEntryHarness h;
    h.openNew();
    ControlStore &c = h.c();
    // box 50 x 40, bridge 20, a circle of 20 mm
    QString shape = u"500040002000"_s;
    // 128 radii of four characters in hundredths of a millimetre follow the 12 characters of box
    // and bridge, 524 characters in all.
    for (int i = 0; i < 128; ++i)
        shape += u"2000"_s;
    h.state().CurrentShape128 = shape;
    c.setText(u"Edit1"_s, u"50"_s);
    c.setText(u"Edit2"_s, u"40"_s);
    c.setText(u"Edit3"_s, u"20"_s);
    for (const QString &f : {u"FRPD_R"_s, u"FRPD_L"_s, u"FRH_R"_s, u"FRH_L"_s})
        c.setText(f, u"20"_s);
    c.setText(u"DP1_R_X"_s, u"10"_s);
    c.setText(u"DP1_R_DM"_s, u"4"_s);
    FramePage &page = h.entry->framePage();
    // Set before the recalculation, because the expected pixels rest on a 400 x 300 image with its
    // middle at (200, 150).
    page.setDrawingSize({400, 300});
    h.entry->frame().Rechnen();
    const QImage &image = page.drawing();
    // zoom 46/12: the right box centre 35 mm right of the middle, the hole
    // 10 mm further; radius round(2 * 3.83) = 8
    const double s = 46.0 / 12;
    // Each distance is rounded by itself before adding: 35 mm give 134 pixels and 10 mm give 38,
    // so the hole's centre is at (372, 150). Rounding the sum of 45 mm could land a pixel off.
    const QPoint centre(200 + int(std::nearbyint(35 * s)) + int(std::nearbyint(10 * s)), 150);
    EXPECT_EQ(image.pixel(centre), qRgb(255, 255, 255));
    bool ring = false;
    // The ring is looked for at 7, 8 and 9 pixels from the centre, which allows for one pixel of
    // rounding in the circle drawing.
    for (int d = -1; d <= 1; ++d)
        ring = ring || image.pixel(centre + QPoint(8 + d, 0)) == qRgb(0, 0, 255);
    EXPECT_TRUE(ring);
}
