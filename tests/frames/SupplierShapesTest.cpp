/*
 * Checks the supplier shape functions: which stored frames they list, the presets from the box,
 * the zoom factor, the drawing and the take-over into polar points. The listing test writes a
 * small frame file through one FrameStore and reads it back through another as the supplier file.
 * Drawing and take-over both start from the record that ellipseStorage() builds, an ellipse with
 * half axes 25 and 20, so the expected pixels and radii can be worked out by hand.
 */
#include "SupplierShapes.h"

#include "FrameStore.h"
#include "ShapeFileImport.h"
#include "ShapeGeometry.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

using namespace Qt::StringLiterals;

namespace {

// A stored record of both sides of a 50 by 40 ellipse, built from a radius
// string of 1000 points.
QString ellipseStorage()
{
    const auto radius = [](double degrees) {
        const double t = degrees * std::numbers::pi / 180.0;
        return 25.0 * 20.0 / std::hypot(20.0 * std::cos(t), 25.0 * std::sin(t));
    };
    // The first radius is written whole, as four hex digits in hundredths: 25.00 becomes 2500, or
    // 09c4.
    int previous = int(std::lround(radius(0) * 100));
    QString hex = u"%1"_s.arg(previous, 4, 16, QChar(u'0'));
    for (int i = 1; i < 1000; ++i) {
        const int r = int(std::lround(radius(0.36 * i) * 100));
        // Later radii are stored as the change from the one before, cut to one byte: a drop of 2
        // becomes fe. The radius falls by 500 hundredths over the first 250 steps, about 2 a step,
        // so a signed byte is wide enough. The change is taken between rounded values, so rounding
        // errors do not add up.
        hex += u"%1"_s.arg((r - previous) & 0xFF, 2, 16, QChar(u'0'));
        previous = r;
    }
    ShapeJobList list;
    list.jobs.push_back({ u"1"_s, hex, u"NIDEK"_s, 0, 0, 18, {} });
    return ShapeFromJob(list, u"1"_s).ShapeDataOMA;
}

TEST(SupplierShapes, OnlyPureShapesAreListedWithTheirPositions)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(u"FrameDB_SUP.xml"_s);
    {
        // append() writes to the store's first file, so the file that is read as the supplier file
        // below goes in as the first one here.
        FrameStore writer(file, dir.filePath(u"none.xml"_s));
        const struct
        {
            // The material decides, case included: "calc" must stay out. Positions count all
            // stored items from 0, listed or not, so Round gets 3 although it is the second line.
            const char *name, *material;
        } items[] = { { "Frame", "Metall" }, { "Oval", "CALC" }, { "Lower", "calc" }, { "Round", "CALC" } };
        for (const auto &i : items) {
            FrameItem item;
            item.framename = QString::fromLatin1(i.name);
            item.framemodel = u"M"_s;
            item.comment = u"c"_s;
            item.framematerial = QString::fromLatin1(i.material);
            ASSERT_TRUE(writer.append(item));
        }
    }
    FrameStore store(dir.filePath(u"kd.xml"_s), file);
    store.load();
    const QStringList lines = SupplierShapeLines(store);
    EXPECT_EQ(lines, QStringList({ u"Oval | M | c | 00001"_s, u"Round | M | c | 00003"_s }));
    EXPECT_EQ(SupplierShapePosition(lines.value(1)), 3);
    // a missing file lists nothing
    FrameStore missing(dir.filePath(u"kd.xml"_s), dir.filePath(u"gone.xml"_s));
    missing.load();
    EXPECT_TRUE(SupplierShapeLines(missing).isEmpty());
}

TEST(SupplierShapes, PresetsFollowTheBoxUnlessSwitchedOff)
{
    const ShapePresets kept{ 1, 2, 3, 4 };
    const ShapePresets automatic = SupplierShapePresets(50, 40, 18, false, kept);
    // Half the box plus half the bridge: 50 / 2 + 18 / 2 = 34. The height is half of 40.
    EXPECT_DOUBLE_EQ(automatic.R_PD, 34);
    EXPECT_DOUBLE_EQ(automatic.L_PD, 34);
    EXPECT_DOUBLE_EQ(automatic.R_H, 20);
    EXPECT_DOUBLE_EQ(automatic.L_H, 20);
    const ShapePresets off = SupplierShapePresets(50, 40, 18, true, kept);
    EXPECT_DOUBLE_EQ(off.R_PD, 1);
    EXPECT_DOUBLE_EQ(off.L_H, 4);
}

TEST(SupplierShapes, ZoomPositions)
{
    const std::pair<int, double> cases[] = { { 5, 2.5 }, { 4, 2.0 }, { 0, 0.0 }, { 8, 4.0 } };
    for (const auto &[zoom, f] : cases)
        EXPECT_DOUBLE_EQ(SupplierShapeScale(zoom), f) << zoom;
}

// Counts the dark pixels (grey below 128) in a square of side 2 * radius + 1 about a point,
// leaving out those beyond the image edge.
int blackNear(const QImage &image, int x, int y, int radius = 2)
{
    int n = 0;
    for (int dy = -radius; dy <= radius; ++dy)
        for (int dx = -radius; dx <= radius; ++dx)
            if (image.rect().contains(x + dx, y + dy) && qGray(image.pixel(x + dx, y + dy)) < 128)
                ++n;
    return n;
}

TEST(SupplierShapes, TheDrawingPutsEachSideAboutItsCentre)
{
    const QString storage = ellipseStorage();
    QImage image(400, 300, QImage::Format_RGB32);
    DrawSupplierShape(image, storage, 50, 40, 18, 5);
    // f = 2.5: centres 200 +- (22 + 62); the ellipse 62.5 by 50 pixels about them
    for (const int cx : { 284, 116 }) {
        EXPECT_EQ(blackNear(image, cx, 150, 5), 0) << cx;
        EXPECT_GT(blackNear(image, cx, 100), 0) << cx;
        EXPECT_GT(blackNear(image, cx, 200), 0) << cx;
        EXPECT_GT(blackNear(image, cx - 62, 150), 0) << cx;
        EXPECT_GT(blackNear(image, cx + 62, 150), 0) << cx;
    }
    // The inner edges lie at 284 - 62 = 222 and 116 + 62 = 178, so the strip from 190 to 210 must
    // be free.
    EXPECT_EQ(blackNear(image, 200, 150, 10), 0);

    // position 0: nothing away from the centres
    DrawSupplierShape(image, storage, 50, 40, 18, 0);
    // With a scale of 0 both centres fall on 200, 150. The image is reused, so outlines left over
    // from the drawing before would be counted here.
    int away = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qGray(image.pixel(x, y)) < 128 && std::abs(x - 200) + std::abs(y - 150) > 4)
                ++away;
    EXPECT_EQ(away, 0);

    DrawSupplierShape(image, QString(), 50, 40, 18, 5);
    EXPECT_EQ(blackNear(image, 284, 100, 60), 0);
}

TEST(SupplierShapes, TakeOverScalesToTheEnteredBox)
{
    const QString storage = ellipseStorage();
    const SupplierShapeTakeOver same = TakeOverSupplierShape(storage, 50, 40, 50, 40);
    ASSERT_TRUE(same.error.isEmpty());
    EXPECT_NEAR(same.Shape_R[0].Radius, 25.0, 0.02);
    EXPECT_NEAR(same.Shape_R[90].Radius, 20.0, 0.02);
    EXPECT_NEAR(same.Shape_R[90].Angle, 90.0, 1e-6);
    // Points are indexed by whole degree; -1 marks the entries past the last one, 359.
    EXPECT_EQ(same.Shape_R[360].Radius, -1.0);
    EXPECT_EQ(same.Shape_L[1000].Angle, -1.0);

    const SupplierShapeTakeOver wider = TakeOverSupplierShape(storage, 50, 40, 60, 40);
    ASSERT_TRUE(wider.error.isEmpty());
    // 60 / 50 = 1.2 stretches the horizontal only: 25 becomes 30 at 0 and 180 degrees, while 20 at
    // 90 degrees stays.
    EXPECT_NEAR(wider.Shape_R[0].Radius, 30.0, 0.05);
    EXPECT_NEAR(wider.Shape_L[180].Radius, 30.0, 0.05);
    EXPECT_NEAR(wider.Shape_R[90].Radius, 20.0, 0.05);

    // A zero in any of the four box sizes, stored or entered, is refused with an error text and
    // leaves the first point at -1.
    for (const auto &[a, b, na, nb] : { std::tuple(0.0, 40.0, 50.0, 40.0), std::tuple(50.0, 0.0, 50.0, 40.0),
             std::tuple(50.0, 40.0, 0.0, 40.0), std::tuple(50.0, 40.0, 50.0, 0.0) }) {
        const SupplierShapeTakeOver refused = TakeOverSupplierShape(storage, a, b, na, nb);
        EXPECT_FALSE(refused.error.isEmpty());
        EXPECT_EQ(refused.Shape_R[0].Radius, -1.0);
    }
}

} // namespace
