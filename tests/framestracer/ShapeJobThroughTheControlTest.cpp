#include "ControlHost.h"
#include "FrameTestShapes.h"
#include "ShapeFileImport.h"
#include "ShapeStorage.h"
#include "TestSupport.h"

using namespace Qt::StringLiterals;

namespace {

// The control's 128-radius text read by its positions: four digits each of
// box width, box height and bridge, then 128 radii of four characters, all
// in 1/100 mm.
struct ControlShape
{
    bool ok = false;
    double width = 0, height = 0, bridge = 0;
    QList<double> radii;
};

ControlShape readControlShape(const QString &text)
{
    ControlShape s;
    if (text.size() != 12 + 4 * 128)
        return s;
    bool ok[3] = {};
    s.width = text.mid(0, 4).toInt(&ok[0]) / 100.0;
    s.height = text.mid(4, 4).toInt(&ok[1]) / 100.0;
    s.bridge = text.mid(8, 4).toInt(&ok[2]) / 100.0;
    for (int k = 0; k < 128; ++k) {
        bool good = false;
        s.radii << text.mid(12 + 4 * k, 4).trimmed().toInt(&good) / 100.0;
        if (!good)
            return s;
    }
    s.ok = ok[0] && ok[1] && ok[2];
    return s;
}

} // namespace

// The record built from a job of another system's file, handed to the
// tracer control as an OMA answer (SetData 100) and read back as its
// 128-radius text: the box the import measured on the built shape and the
// job's own outline.
TEST(ShapeJobThroughTheControl, TheBuiltRecordReadsBackAsTheJobsShapeAndBox)
{
    const struct
    {
        int points;
        double a, b, bridge;
    } cases[] = {
        {1000, 26.0, 17.0, 18.0},
        {400, 24.5, 19.0, 16.5}, // resampled to 1000 points a side
        {1201, 27.0, 15.5, 20.0},
    };
    ControlHost host;
    ASSERT_TRUE(host.registerControl());
    for (const auto &c : cases) {
        SCOPED_TRACE(c.points);
        ShapeJobList jobs;
        jobs.jobs.push_back({u"J1"_s, EllipseRadiusString(c.points, c.a, c.b), u"NIDEK"_s, 0, 0, c.bridge, {}});
        const ShapeFileResult built = ShapeFromJob(jobs, u"J1"_s);
        ASSERT_FALSE(built.ShapeDataOMA.isEmpty());
        EXPECT_NEAR(built.BoxingA, 2 * c.a, 0.1);
        EXPECT_NEAR(built.BoxingB, 2 * c.b, 0.1);

        // the record's bytes as hex, without the storage form's mask
        const QByteArray record = UnscrambleHex(built.ShapeDataOMA.toLatin1());
        writeFileBytes(host.file(u"record.hex"_s), record.toHex().toUpper());
        const HostRun r = host.run({u"call #14 100 @record.hex"_s, u"events"_s, u"call #10 0"_s, u"call Stop"_s});
        ASSERT_EQ(r.exitCode, 0) << r.dump();
        EXPECT_EQ(r.value(u"SetData"_s), u"0"_s) << r.dump();
        EXPECT_TRUE(r.events().contains((HostEvent{9, u"Data successfully scanned."_s}))) << r.dump();
        const ControlShape shape = readControlShape(r.value(u"GetData"_s));
        ASSERT_TRUE(shape.ok) << r.dump();
        EXPECT_NEAR(shape.width, built.BoxingA, 0.1);
        EXPECT_NEAR(shape.height, built.BoxingB, 0.1);
        EXPECT_NEAR(shape.bridge, c.bridge, 0.01);
        for (int k = 0; k < 128; ++k)
            EXPECT_NEAR(shape.radii[k], EllipseRadius(c.a, c.b, k * 360.0 / 128), 0.1) << "radius " << k;
    }
}
