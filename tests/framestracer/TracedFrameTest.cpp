/*
 * Runs a whole trace against a simulated device and follows its result into the drawing. The
 * control host gets the shape text and the masked record from one run, and both go into a frame
 * item that is stored and loaded again. The loaded item is then drawn twice, once from the shape
 * text and once with the record added, and single pixels tell whether the outline has the right
 * height.
 */
#include "ControlHost.h"
#include "FrameDrawing.h"
#include "FrameStore.h"
#include "Helpers.h"
#include "OmaNormalize.h"
#include "Shape128Text.h"
#include "TestSupport.h"

#include <QJsonArray>
#include <QJsonObject>

using namespace Qt::StringLiterals;

// A frame traced on the tracer (right 52 x 36 mm, left 50 x 34 mm), its
// shape text and OMA record fetched from the control, stored as the
// tracing path stores it, read back and drawn.
TEST(TracedFrame, ShapeTextAndRecordOfTheControlAreStoredReadBackAndDrawn)
{
    // The two numbers are half axes in 1/100 mm: 2600 and 1800 make the side of 52 x 36 mm.
    auto side = [](int a, int b) {
        return QJsonObject{{"shape"_L1, QJsonObject{{"ellipse"_L1, QJsonArray{a, b}}}}};
    };
    const SimScript script = deviceScenario(
        u"huvitz_device.py"_s,
        {{"record"_L1, QJsonObject{{"right"_L1, side(2600, 1800)}, {"left"_L1, side(2500, 1700)}}}});
    ControlHost host;
    ASSERT_TRUE(host.registerControl());
    TracerSim sim;
    // The simulator's line is opened before its device name is handed to the host.
    ASSERT_TRUE(sim.startPty(script));
    host.setSerialLine(sim.hostDevice());
    QStringList lines = startLines(97, {u"set Port=5"_s, u"set Rate=9600"_s});
    // GetData is called twice before Stop, and the order matters below: data[0] is the answer to
    // 0, the shape text, and data[1] the answer to 100, the masked record.
    lines << u"call #10 0"_s << u"call #10 100"_s << u"call Stop"_s;
    const HostRun r = host.run(lines);
    ASSERT_EQ(r.exitCode, 0) << r.dump();
    EXPECT_TRUE(sim.finish()) << sim.errors().toStdString();
    const QStringList data = r.values(u"GetData"_s);
    ASSERT_EQ(data.size(), 2) << r.dump();

    const Shape128 shape = ReadShape128(data[0].toLatin1());
    EXPECT_NEAR(shape.boxWidth, 52.0, 0.1);
    EXPECT_NEAR(shape.boxHeight, 36.0, 0.1);
    EXPECT_NEAR(shape.radii[0], 26.0, 0.1);
    // 128 radii make a full turn, so index 32 is a quarter of it and holds half the box height.
    EXPECT_NEAR(shape.radii[32], 18.0, 0.1) << "90 degrees";

    bool ok = false;
    const QByteArray record = unmaskHex(data[1], &ok);
    ASSERT_TRUE(ok);
    FrameItem item;
    item.framename = u"Traced"_s;
    item.shape128 = data[0];
    item.binaries = QString::fromLatin1(NormalizeTracerRecord(record));
    item.boxingA = FloatToStrFixed(shape.boxWidth, 6, 2);
    item.boxingB = FloatToStrFixed(shape.boxHeight, 6, 2);
    item.steg = FloatToStrFixed(18, 6, 2);
    FrameStore store(host.file(u"FrameDB_KD.xml"_s), host.file(u"NORVA/FrameDB_SUP.xml"_s));
    ASSERT_TRUE(store.append(item)) << store.lastError().toStdString();
    store.load();
    const FrameItem back = store.customerItem(0);
    EXPECT_EQ(back.shape128, item.shape128);
    EXPECT_EQ(back.binaries, item.binaries);
    // The text is padded to six characters, hence the blank before 52.00.
    EXPECT_EQ(back.boxingA, u" 52.00"_s);

    // both drawings put the right outline's top 18 mm above the side centre
    FrameDrawingInput in;
    in.boxingA = back.boxingA;
    in.steg = back.steg;
    in.shapeData = back.shape128;
    const FrameSideCentres c = FrameDrawingCentres(52, 18, FrameDrawingScale(5));
    QImage image = Rechnen(in);
    image.save(artifactPath(u"traced-frame-shape128.png"_s));
    // 18 mm are 45 pixels here, that is 2.5 pixels to the millimetre; y grows downwards, so the
    // top is at yR - 45.
    EXPECT_EQ(image.pixel(c.xR, c.yR - 45), qRgb(0, 0, 0));
    // The shape text stays set, yet the outline is now expected in green instead of black, which
    // shows that the record was drawn.
    in.shapeDataOma = back.binaries;
    image = Rechnen(in);
    image.save(artifactPath(u"traced-frame-record.png"_s));
    // One row of play to either side, because the outline drawn from the record may round to a
    // neighbouring pixel.
    const bool top = image.pixel(c.xR, c.yR - 45) == qRgb(0, 255, 0) ||
                     image.pixel(c.xR, c.yR - 44) == qRgb(0, 255, 0) ||
                     image.pixel(c.xR, c.yR - 46) == qRgb(0, 255, 0);
    EXPECT_TRUE(top);
    // 17 mm are 42.5 pixels, so row 42 and its two neighbours are accepted.
    const bool leftTop = image.pixel(c.xL, c.yL - 42) == qRgb(0, 255, 0) ||
                         image.pixel(c.xL, c.yL - 43) == qRgb(0, 255, 0) ||
                         image.pixel(c.xL, c.yL - 41) == qRgb(0, 255, 0);
    EXPECT_TRUE(leftTop) << "the left side: 17 mm";
}
