// The OMA record of GetData(100) and GetData(106) after a real session with
// the simulated tracer, read by readers that are not the formatter: the
// program's own shape-record routines and the control's OMA data set.
#include "ControlFixture.h"

#include "OmaBuilders.h"
#include "OmaDataSet.h"
#include "OmaNormalize.h"
#include "ShapeStorage.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

using namespace tracercontrol;

namespace {

constexpr int N = 400;

int radiusAt(double a, double b, int i, int n)
{
    const double t = 2 * M_PI * i / n;
    return int(std::lround(100 * a * b / std::hypot(b * std::cos(t), a * std::sin(t))));
}

// Semicolon lists of ten values a line under label.
QByteArray valueLines(const char *label, const std::vector<int> &values)
{
    QByteArray out;
    for (size_t k = 0; k < values.size(); k += 10) {
        out += label;
        out += '=';
        for (size_t j = k; j < std::min(values.size(), k + 10); ++j)
            out += (j > k ? ";" : "") + QByteArray::number(values[j]);
        out += "\r\n";
    }
    return out;
}

struct TracedPair
{
    std::vector<int> right, left, rightZ, leftZ;
    QByteArray answer;
};

TracedPair tracedPair()
{
    TracedPair p;
    for (int i = 0; i < N; ++i) {
        p.right.push_back(radiusAt(26.0, 17.5, i, N));
        p.left.push_back(radiusAt(25.0, 18.0, i, N));
        p.rightZ.push_back(120 + (i % 50));
        p.leftZ.push_back(-300 + (i % 70));
    }
    // this driver delivers what the tracer sent and measures nothing
    p.answer = "ANS=TRC\r\nJOB=42\r\nDBL=18.00\r\nHBOX=52.00;50.00\r\nVBOX=35.00;36.00\r\nTRCFMT=1;400;E;R;F\r\n" +
        valueLines("R", p.right) + "ZFMT=1;400;E;R;F\r\n" + valueLines("Z", p.rightZ) + "TRCFMT=1;400;E;L;F\r\n" +
        valueLines("R", p.left) + "ZFMT=1;400;E;L;F\r\n" + valueLines("Z", p.leftZ);
    return p;
}

using SessionRecord = TracerControlSession;

TEST_F(SessionRecord, ReadersOfTheOmaOutputFindTheTracedShape)
{
    const TracedPair traced = tracedPair();
    SimScript script;
    script.sleep(0.3)
        .sendFrame("REQ=INI\r\n")
        .expectAck()
        .expectFrame("ANS=INI\r\nSTATUS=0\r\n")
        .sendFrame("ANS=INI\r\nDEF=ABC;5\r\n")
        .expectAck()
        .expectFrame("ANS=INI\r\nSTATUS=0\r\nDEF=ABC;1234\r\nTRCFMT=0;0;E;B\r\n")
        .sendFrame("REQ=TRC\r\nJOB=42\r\nTRCFMT=1;400;E;B;F\r\n")
        .expectAck()
        .expectFrame("ANS=TRC\r\nSTATUS=0\r\nJOB=42\r\nTRCFMT=1;400;E;B\r\n")
        .sendFrame(traced.answer)
        .expectAck()
        .expectFrame("ANS=TRC\r\nSTATUS=0\r\nJOB=42\r\n");
    ASSERT_TRUE(startSim(script));
    EventSink sink;
    ComPtr<IDispatch> c = sessionControl(sink, 13);
    EXPECT_EQ(call(c.get(), qintra::dispid::Start), 0);
    ASSERT_TRUE(waitFor(sink, 9, 20000)) << m_sim.errors().toStdString();
    EXPECT_TRUE(m_sim.finish()) << m_sim.errors().toStdString();

    auto getData = [&](int format) {
        QVariantList args{QVariant::fromValue(short(format))};
        QVariant v;
        EXPECT_EQ(c->Invoke(qintra::dispid::GetData, 0, MethodCall, args, &v), S_OK);
        return v.toString();
    };
    const QString shape128 = getData(0);
    ASSERT_EQ(shape128.size(), 524) << shape128.toStdString();
    const double boxWidth = shape128.left(4).toInt() / 100.0;
    const double boxHeight = shape128.mid(4, 4).toInt() / 100.0;
    EXPECT_NEAR(boxWidth, 52.0, 0.02);
    EXPECT_NEAR(boxHeight, 35.0, 0.02);
    EXPECT_EQ(shape128.mid(8, 4), u"1800"_s);

    // GetData(100), unmasked, through the program's shape-record routines:
    // 1000 spline points along the traced ellipse, box and bridge as traced
    const QByteArray record100 = UnscrambleHex(getData(100).toLatin1());
    ASSERT_TRUE(record100.startsWith("REQ=FIL\r\n"));
    const QByteArray normalized = NormalizeTracerRecord(record100);
    ASSERT_FALSE(normalized.isEmpty());
    const ParsedTracerRecord parsed = ParseTracerRecord(record100);
    ASSERT_FALSE(parsed.storage.isEmpty());
    // the routine measures the box over both sides' points
    EXPECT_NEAR(parsed.boxWidth, 52.0, 0.02);
    EXPECT_NEAR(parsed.boxHeight, 36.0, 0.02);
    EXPECT_NEAR(parsed.dbl, 18.0, 0.01);
    for (const char side : {'R', 'L'}) {
        SCOPED_TRACE(side);
        const DecodedSide decoded = DecodeTracerSide(parsed.storage, side);
        ASSERT_EQ(decoded.points, 1000);
        for (int k = 0; k < 1000; ++k) {
            const double expected = side == 'R' ? radiusAt(26.0, 17.5, k, 1000) : radiusAt(25.0, 18.0, k, 1000);
            ASSERT_NEAR(decoded.table[size_t(k)].Radius * 100, expected, 2.0) << k;
        }
    }

    // the control's own data set reads the same text (a REQ=FIL record,
    // so FS goes in front as SetData's importer puts it)
    auto set = std::make_unique<OmaDataSet>();
    EXPECT_EQ(set->feed("\x1c" + record100), 1);
    EXPECT_EQ(set->radiusCount, 1000);
    EXPECT_TRUE(set->rightPresent && set->leftPresent);
    const DecodedSide right = DecodeTracerSide(parsed.storage, 'R');
    for (int k = 0; k < 1000; ++k)
        ASSERT_NEAR(set->rightRadii[size_t(k)], right.table[size_t(k)].Radius * 100, 0.6) << k;

    // GetData(106): the points as traced, radii and Z values one for one
    const QByteArray record106 = UnscrambleHex(getData(106).toLatin1());
    auto traced106 = std::make_unique<OmaDataSet>();
    traced106->feed("\x1c" + record106);
    ASSERT_EQ(traced106->radiusCount, N);
    for (int k = 0; k < N; ++k) {
        ASSERT_EQ(traced106->rightRadii[size_t(k)], traced.right[size_t(k)]) << k;
        ASSERT_EQ(traced106->leftRadii[size_t(k)], traced.left[size_t(k)]) << k;
    }
    ASSERT_EQ(traced106->zCount, N);
    for (int k = 0; k < N; ++k) {
        ASSERT_EQ(traced106->rightZ[size_t(k)], traced.rightZ[size_t(k)]) << k;
        ASSERT_EQ(traced106->leftZ[size_t(k)], traced.leftZ[size_t(k)]) << k;
    }

    // handed back to SetData, the record is a request, not an answer
    sink.events.clear();
    QVariantList args{QVariant::fromValue(short(100)), QString::fromLatin1(record100.toHex())};
    QVariant result;
    EXPECT_EQ(c->Invoke(qintra::dispid::SetData, 0, MethodCall, args, &result), S_OK);
    EXPECT_EQ(result.toInt(), 0);
    EXPECT_EQ(plain(sink).last(), qMakePair(-305, u"RESPOND_PACKET expected ..."_s));
    EXPECT_EQ(getData(0), u"Tracefunction stopped with error -99!"_s);
    EXPECT_EQ(call(c.get(), qintra::dispid::Stop), 0);
}

} // namespace
