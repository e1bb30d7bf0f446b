/*
 * Writes a command script for tqvhost, runs it, and checks the text it prints and the image it
 * renders. The script resets a few properties, passes a scrambled tracer record of two circles,
 * adds drill holes, draws, and then reads values back. The reads stand after DrawShape, since the
 * expected box, distances and height are derived from the record and the settings before it.
 */
#include "CalcAndTraceFixture.h"
#include "RadiusBytes.h"
#include "ShapeStorage.h"
#include "TQVCalcAndTraceInterfaces.h"
#include "TestSupport.h"

#include <QImage>

using namespace Qt::StringLiterals;

namespace {

class TraceHost : public CalcAndTraceFixture
{
};

} // namespace

// The order-info window's sequence, by dispatch id, on the built library.
TEST_F(TraceHost, TheOrderInfoSequenceDrawsTheRecordThroughTqvhost)
{
    // 72 radii of 22 make a circle in steps of 5 degrees, hence the 44 expected for both box
    // sides.
    const std::vector<double> radii(72, 22.0);
    const QByteArray side = "R=" + EncodeDifferentialData(radii) + "\r";
    const QString record = QString::fromLatin1(
        ScrambleToHex("TRCFMT=3;72;E;R;F\r" + side + "TRCFMT=3;72;E;L;F\r" + side + "FCRV=4.25;4.50\r"));
    QStringList lines{u"set #233=0"_s, u"set #234=0"_s, u"set #228=\"\""_s, u"set #231=18"_s,
                      u"set #228=\""_s + record + u"\""_s};
    for (const char *s : {"R", "L"}) {
        for (int nr = 1; nr <= 6; ++nr)
            lines << u"call SetDrillhole \"%1\" %2 %3 2 2 0 0"_s.arg(QString::fromLatin1(s)).arg(nr).arg(nr == 1 ? -19 : 0);
    }
    lines << u"set #231=18"_s << u"set #238=0"_s << u"set #239=31"_s << u"set #240=0"_s << u"set #241=20"_s
          << u"set #242=\"70\""_s << u"set #243=\"\""_s << u"set #232=3"_s << u"set #236=1"_s << u"set #237=1"_s
          << u"set #252=0"_s << u"call DrawShape"_s << u"get BoxingA"_s << u"get BoxingB"_s << u"get R_PD"_s
          << u"get R_H"_s << u"get L_PD"_s << u"get R_curve"_s << u"get drillpivotdistance"_s
          << u"render "_s + artifactPath(u"tqvhost-trace-order-info.png"_s);
    const QString script = m_dir.filePath(u"trace.txt"_s);
    writeFileBytes(script, lines.join(u'\n').toUtf8() + '\n');
    const auto r = tqvhost({u"run"_s, QString::fromLatin1(calcandtrace::TQVTraceProgId), u"--script"_s, script});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    // The last line belongs to the render command, so the eight before it are DrawShape and the
    // seven reads, in script order.
    const QStringList tail = r.out.mid(r.out.size() - 9, 8);
    // box 44 x 44, right PD and height defaulted, pivot distance (22 + 9 - 19) * 2
    EXPECT_EQ(tail, (QStringList{u"DrawShape = empty"_s, u"BoxingA = 44"_s, u"BoxingB = 44"_s, u"R_PD = 31"_s,
                                 u"R_H = 22"_s, u"L_PD = 31"_s, u"R_curve = 4.25"_s, u"drillpivotdistance = 24"_s}))
        << r.out.join(u'|').toStdString();
    EXPECT_FALSE(QImage(artifactPath(u"tqvhost-trace-order-info.png"_s)).isNull());
}
