/*
 * Checks that a frame's box survives the way from a traced record through the frame store to the
 * trace control. Ellipses of known size are written as ASCII records, normalized, appended to the
 * store with their box as text, and loaded again. The control then measures the stored outline by
 * itself, and its result is held against the stored box.
 */
#include "CalcAndTraceFixture.h"
#include "CalcAndTraceSites.h"
#include "FrameStore.h"
#include "Helpers.h"
#include "OmaNormalize.h"

#include <QByteArray>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// A traced right side in ASCII form: an ellipse of the given box, ten radii
// to a line, in 1/100 mm
QByteArray ellipseRecord(double a, double b, int points = 360)
{
    QByteArray record = "JOB=\"7\"\rDO=R\rTRCFMT=1;" + QByteArray::number(points) + ";E;R;F\r";
    for (int i = 0; i < points; ++i) {
        const double t = 2 * M_PI * i / points;
        // Polar form of an ellipse with the half axes a/2 and b/2: for a box of 50 x 40 the radius
        // is 25 at t = 0 and 20 at a quarter turn, written as 2500 and 2000.
        const double r = 1.0 / std::sqrt(std::pow(std::cos(t) / (a / 2), 2) + std::pow(std::sin(t) / (b / 2), 2));
        record += (i % 10 == 0 ? "R=" : ";") + QByteArray::number(qRound(r * 100));
        // The line is ended after its tenth radius, so points has to be a multiple of ten;
        // otherwise DBL would run on from the last radii.
        if (i % 10 == 9)
            record += '\r';
    }
    return record + "DBL=18.00\r";
}

class StoredFrameTrace : public CalcAndTraceFixture
{
};

} // namespace

TEST_F(StoredFrameTrace, TheTraceControlMeasuresTheStoredBoxOfAnAppendedRecord)
{
    const struct
    {
        double a, b;
    } frames[] = {{50.0, 40.0}, {58.5, 31.25}};
    FrameStore store(m_dir.filePath(u"FrameDB_KD.xml"_s), m_dir.filePath(u"NORVA/FrameDB_SUP.xml"_s));
    for (const auto &f : frames) {
        FrameItem item;
        item.framename = u"Traced %1"_s.arg(f.a);
        item.binaries = QString::fromLatin1(NormalizeTracerRecord(ellipseRecord(f.a, f.b)));
        item.boxingA = FloatToStrFixed(f.a, 6, 2);
        item.boxingB = FloatToStrFixed(f.b, 6, 2);
        item.steg = FloatToStrFixed(18, 6, 2);
        ASSERT_FALSE(item.binaries.isEmpty());
        ASSERT_TRUE(store.append(item)) << store.lastError().toStdString();
    }
    store.load();
    ASSERT_EQ(store.customerCount(), 2);
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        const FrameItem item = store.customerItem(i);
        calcandtrace::TQVTraceSite trace;
        trace.createControl();
        trace.setTracerBinary(item.binaries);
        trace.DrawShape();
        // The tolerance of 0.1 mm leaves room for radii rounded to 1/100 mm and for a box taken
        // from 360 separate points.
        EXPECT_NEAR(trace.BoxingA(), StrToFloatSafe(item.boxingA), 0.1);
        EXPECT_NEAR(trace.BoxingB(), StrToFloatSafe(item.boxingB), 0.1);
    }
}
