/*
 * Draws the marks of a spectacle frame onto a white image and probes single pixels for the
 * expected colours. Marks supplies an input with both sides in use; a test changes some values,
 * calls draw(), and looks at the returned image with near() or by exact pixel. Expected positions
 * follow from the scale: millimetres times pixels per millimetre, added to the box centre or the
 * pupil, with y growing downward in the image. Each drawing is also saved as an artifact for
 * viewing.
 */
#include "FrameMarks.h"
#include "FramePageDrawing.h"
#include "FrameTestShapes.h"
#include "TestSupport.h"

#include <QPainter>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

using namespace Qt::StringLiterals;

namespace {

const QRgb White = qRgb(255, 255, 255);
const QRgb Black = qRgb(0, 0, 0);
const QRgb Red = qRgb(255, 0, 0);
const QRgb Blue = qRgb(0, 0, 255);
const QRgb Orange = qRgb(255, 128, 0);
const QRgb Grey = qRgb(128, 128, 128);

// Right box centre at (400, 150), left at (200, 150), pupils 20 px lower;
// 4 pixels per millimetre.
struct Marks
{
    FrameMarksInput in;
    double scale = 4;
    bool mirrored = false;

    Marks()
    {
        in.right = {true, {400, 150}, {400, 170}, {}};
        in.left = {true, {200, 150}, {200, 170}, {}};
    }
    QImage draw(const QString &artefact) const
    {
        QImage image(600, 400, QImage::Format_RGB32);
        image.fill(White);
        {
            // The inner block ends the painter before the image is saved and returned.
            QPainter p(&image);
            // Smoothed edges would mix colours, and the probes compare exact values.
            p.setRenderHint(QPainter::Antialiasing, false);
            const FramePixelMap map(image.size(), scale, mirrored);
            DrawFrameMarks(p, map, in);
        }
        image.save(artifactPath(u"frame-marks-"_s + artefact + u".png"_s));
        return image;
    }
};

// True if a pixel of exactly this colour lies in the square of reach pixels around p; reach 0
// tests p alone. Points outside the image are skipped.
bool near(const QImage &image, QPoint p, QRgb colour, int reach = 1)
{
    for (int dy = -reach; dy <= reach; ++dy)
        for (int dx = -reach; dx <= reach; ++dx)
            if (image.rect().contains(p + QPoint(dx, dy)) && image.pixel(p + QPoint(dx, dy)) == colour)
                return true;
    return false;
}

} // namespace

TEST(FrameMarksDrawing, HolesSlotsAndMarkedHoles)
{
    struct Probe
    {
        QPoint at;
        QRgb colour;
    };
    struct Case
    {
        const char *name;
        std::function<void(Marks &)> arrange;
        QList<Probe> on;       // the colour within a pixel
        QList<Probe> exactly;  // the colour at the pixel
        QRgb absent = 0;       // a colour nowhere (0: not checked)
    };
    // A hole starts with x, y and diameter in millimetres from the box centre, y upward; a
    // non-zero fourth value makes it a slot, whose end is given by the fourth and fifth. For the
    // slot below, 14 and 0 lead to 400 + 14 * 4 = 456 and 150.
    const Case cases[] = {
        // centre (400 + 40, 150 - 20), radius 4; filled white
        {"hole", [](Marks &m) { m.in.right.holes[0] = {10, 5, 2, 0, 0, false}; },
         {{{436, 130}, Blue}, {{444, 130}, Blue}, {{440, 126}, Blue}, {{440, 134}, Blue}},
         {{{440, 130}, White}}},
        {"marked hole", [](Marks &m) { m.in.right.holes[2] = {10, 5, 2, 0, 0, true}; },
         {{{436, 130}, Orange}}, {}, Blue},
        {"a hole at x 0 is not drawn", [](Marks &m) { m.in.right.holes[0] = {0, 5, 2.2, 0, 0, false}; }, {}, {},
         Blue},
        // -24.5 mm: 98 px toward the bridge, radius round(4.4) = 4
        {"a hole at x -24.5", [](Marks &m) { m.in.right.holes[5] = {-24.5, 0, 2.2, 0, 0, false}; },
         {{{298, 150}, Blue}, {{306, 150}, Blue}}, {{{302, 150}, White}}},
        {"a hole of diameter 0 is not drawn", [](Marks &m) { m.in.left.holes[0] = {5, 0, 0, 0, 0, false}; }, {}, {},
         Blue},
        // slot from (440, 130) to (456, 150): the wide line fills between
        {"slot", [](Marks &m) { m.in.right.holes[0] = {10, 5, 2, 14, 0, false}; },
         {{{436, 130}, Red}, {{460, 150}, Red}}, {{{448, 140}, Red}, {{440, 130}, Red}}, Blue},
        {"marked slot", [](Marks &m) { m.in.right.holes[0] = {10, 5, 2, 14, 0, true}; }, {{{460, 150}, Orange}},
         {{{448, 140}, Orange}}, Red},
        // the same rule on the left: x counts in the drawing's direction
        {"left hole", [](Marks &m) { m.in.left.holes[0] = {10, 5, 2, 0, 0, false}; }, {{{236, 130}, Blue}},
         {{{240, 130}, White}}},
        {"mirrored", [](Marks &m) {
             // The box centre stays at 200 but x now counts to the left: 200 - 10 * 4 = 160. The
             // probe at 164 is the right edge of the ring.
             m.mirrored = true;
             m.in.left.holes[0] = {10, 5, 2, 0, 0, false};
         },
         {{{164, 130}, Blue}}, {{{160, 130}, White}}},
        {"a side not in use", [](Marks &m) {
             m.in.left.inUse = false;
             // The same hole as in the left hole case, so its absence comes from inUse alone.
             m.in.left.holes[0] = {10, 5, 2, 0, 0, false};
         },
         {}, {}, Blue},
    };
    for (const Case &c : cases) {
        // A fresh input for each case, so no hole carries over.
        Marks m;
        if (c.arrange)
            c.arrange(m);
        const QImage image = m.draw(QString::fromLatin1(c.name).replace(u' ', u'-'));
        for (const Probe &p : c.on)
            EXPECT_TRUE(near(image, p.at, p.colour)) << c.name << " at " << p.at.x() << "," << p.at.y();
        for (const Probe &p : c.exactly)
            EXPECT_EQ(image.pixel(p.at), p.colour) << c.name << " at " << p.at.x() << "," << p.at.y();
        // qRgb() sets the alpha to 255, so even black is not 0 and 0 is free to mean unchecked.
        if (c.absent) {
            EXPECT_EQ(PixelsOfColour(image, c.absent), 0) << c.name;
        }
    }
}

TEST(FrameMarksDrawing, EngravingLineOfSixtyMillimetres)
{
    Marks m;
    // At 4 pixels per millimetre the line would run 217 pixels across and leave the 600 pixel wide
    // image.
    m.scale = 2;
    m.in.engravingAngle = 25;
    const QImage image = m.draw(u"engraving"_s);
    // cut toward zero: 108.76 -> 108 across, 50.71 -> 50 up
    for (double t : {0.1, 0.5, 0.9, 1.0}) {
        // Both lines start at their box centre and rise outward, the right one to the right and
        // the left one to the left; t walks along them.
        const QPoint right(400 + int(108 * t), 150 - int(50 * t));
        const QPoint left(200 - int(108 * t), 150 - int(50 * t));
        EXPECT_TRUE(near(image, right, Blue, 2)) << t;
        EXPECT_TRUE(near(image, left, Blue, 2)) << t;
    }
    // This point lies on the extension of the line, 4 pixels past its end.
    EXPECT_FALSE(near(image, {400 + 112, 150 - 52}, Blue, 1)) << "no longer than 60 mm";
    EXPECT_FALSE(near(image, {400 - 50, 150 - 23}, Blue, 2)) << "pointing away from the bridge";
    // dotted: not every pixel of the line is set
    int set = 0;
    // Takes one sample for each of the 108 columns, on the line itself with reach 0; a solid line
    // would come close to 108 hits.
    for (int x = 400; x < 508; ++x)
        set += near(image, {x, 150 - int(std::lround((x - 400) * 50.0 / 108))}, Blue, 0);
    EXPECT_LT(set, 90);
}

TEST(FrameMarksDrawing, NearZoneStampAndNearPoint)
{
    // near zone 14 to 18 mm below the pupil, 2.5 mm toward the bridge:
    // right axis at 400 - 10, left at 200 + 10
    Marks m;
    // The same input is changed step by step through this test, so the order of the drawings
    // matters.
    m.in.progressive = true;
    m.in.nearMin = 14;
    m.in.nearMax = 18;
    m.in.inset = 2.5;
    m.in.showMarks = true;
    const QImage zone = m.draw(u"near-zone"_s);
    for (int axis : {390, 210}) {
        // The ticks stand 4 pixels apart, one per millimetre below the pupil at 170: 14 mm gives
        // 226 and 18 mm gives 242.
        for (int k = 14; k <= 18; ++k)
            EXPECT_EQ(zone.pixel(axis - 8, 170 + 4 * k), Grey) << axis << " tick " << k;
        EXPECT_EQ(zone.pixel(axis - 8, 170 + 4 * 14 + 2), White) << "between ticks";
        // upper half at 14 mm (radius 14), lower half at 18 mm
        EXPECT_TRUE(near(zone, {axis, 226 - 14}, Grey)) << axis;
        EXPECT_FALSE(near(zone, {axis, 226 + 14}, Grey)) << axis;
        EXPECT_TRUE(near(zone, {axis, 242 + 14}, Grey)) << axis;
        EXPECT_FALSE(near(zone, {axis, 242 - 14}, Grey)) << axis;
    }
    // the stamp circle of 4.5 mm around the pupil, open at the bottom
    for (int pupil : {400, 200}) {
        // 4.5 mm are 18 pixels, so the circle is probed at the top and the right and must be
        // missing at the bottom.
        EXPECT_TRUE(near(zone, {pupil, 170 - 18}, Grey)) << pupil;
        EXPECT_TRUE(near(zone, {pupil + 18, 170}, Grey)) << pupil;
        EXPECT_FALSE(near(zone, {pupil, 170 + 18}, Grey)) << pupil;
    }
    EXPECT_EQ(PixelsOfColour(zone, Red), 0) << "no progression length, no near point";

    // the near point at 16 mm: filled white hides the tick at 17 mm inside
    m.in.progressionLength = 16;
    m.in.showMarks = false;
    const QImage filled = m.draw(u"near-point-filled"_s);
    for (int axis : {390, 210}) {
        EXPECT_TRUE(near(filled, {axis + 14, 234}, Red)) << axis;
        EXPECT_EQ(filled.pixel(axis, 234), Red) << "the cross";
        EXPECT_EQ(filled.pixel(axis - 5, 238), White) << "filled";
    }
    m.in.nearType = 1;
    const QImage hollow = m.draw(u"near-point-hollow"_s);
    for (int axis : {390, 210})
        EXPECT_EQ(hollow.pixel(axis - 5, 238), Black) << "hollow: the tick shows";
    // a single-vision lens draws none of it
    m.in.progressive = false;
    const QImage none = m.draw(u"single-vision"_s);
    EXPECT_EQ(PixelsOfColour(none, White), none.width() * none.height());
}
