#include "ControlHost.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// The shape128 text: box width, box height and bridge in hundredths, then
// 128 right radii of four characters each (all values below 10,000 here).
struct Shape128
{
    bool ok = false;
    int hbox = 0;
    int vbox = 0;
    int dbl = 0;
    QList<int> radii;
};

Shape128 parseShape128(const QString &text)
{
    Shape128 s;
    if (text.size() != 12 + 4 * 128)
        return s;
    bool ok[3] = {};
    s.hbox = text.mid(0, 4).toInt(&ok[0]);
    s.vbox = text.mid(4, 4).toInt(&ok[1]);
    s.dbl = text.mid(8, 4).toInt(&ok[2]);
    if (!ok[0] || !ok[1] || !ok[2])
        return s;
    for (int k = 0; k < 128; ++k) {
        bool good = false;
        s.radii << text.mid(12 + 4 * k, 4).trimmed().toInt(&good);
        if (!good)
            return s;
    }
    s.ok = true;
    return s;
}

double ellipseRadius(double a, double b, double angle)
{
    const double c = std::cos(angle), s = std::sin(angle);
    return a * b / std::sqrt((b * c) * (b * c) + (a * s) * (a * s));
}

// The 128 slots against the traced ellipse. A slot holds a radius of the
// driver's own series that lies up to one step of that series (1/400 of a
// turn for the coarsest tracer) away from the slot's angle; with
// lastOfSeries the last of that many radii in the slot, nearly a slot on.
void expectEllipse(const Shape128 &s, double a, double b, int lastOfSeries = 0)
{
    ASSERT_TRUE(s.ok);
    for (int k = 0; k < 128; ++k) {
        const double angle
            = lastOfSeries > 0 ? 2 * M_PI * ((lastOfSeries * (k + 1) - 1) / 128) / lastOfSeries : k * M_PI / 64;
        EXPECT_NEAR(s.radii[k], ellipseRadius(a, b, angle), 15) << "slot " << k;
    }
}

int le16(const QByteArray &b, int at)
{
    return int(static_cast<unsigned char>(b[at])) | int(static_cast<unsigned char>(b[at + 1])) << 8;
}

int be16(const QByteArray &b, int at)
{
    return int(static_cast<unsigned char>(b[at])) << 8 | int(static_cast<unsigned char>(b[at + 1]));
}

QByteArray unmasked(const QString &text)
{
    bool ok = false;
    const QByteArray bytes = unmaskHex(text, &ok);
    EXPECT_TRUE(ok) << "not position-masked hex: " << text.left(80).toStdString();
    return bytes;
}

QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class DataThroughTheControl : public ::testing::TestWithParam<DriverRow>
{
};

// After event 9 the host pulls the shape in every format it uses: the
// shape128 text twice alike and close to the traced ellipse, the raw bytes
// as the session kept them, the OMA record naming the tracer type, and the
// Nidek serial and LAN records with the same start radius.
TEST_P(DataThroughTheControl, GetDataAfterEventNineGivesEveryFormat)
{
    const DriverRow &row = GetParam();
    ControlHost host;
    ASSERT_TRUE(host.registerControl());
    TracerSim sim;
    QStringList setup;
    ASSERT_TRUE(host.startSim(sim, row, row.script(), &setup));
    if (row.flowCtrl != 0)
        setup << u"set FlowCtrl=%1"_s.arg(row.flowCtrl);
    QStringList script = startLines(row.tracerTyp, setup);
    script << u"call #10 0"_s << u"call #10 0"_s << u"call #10 1"_s << u"call #10 100"_s << u"call #10 10"_s
           << u"call #10 12"_s << u"call Stop"_s;
    const HostRun r = host.run(script);
    ASSERT_EQ(r.exitCode, 0) << r.dump();
    EXPECT_TRUE(sim.finish()) << sim.errors().toStdString();
    const QStringList data = r.values(u"GetData"_s);
    ASSERT_EQ(data.size(), 6) << r.dump();

    EXPECT_EQ(data[1], data[0]) << "a second call derives the same text";
    const Shape128 s = parseShape128(data[0]);
    ASSERT_TRUE(s.ok) << data[0].toStdString();
    expectEllipse(s, row.rightA, row.rightB, row.lastOfSeries);
    EXPECT_NEAR(s.hbox, 2 * row.rightA, 10);
    EXPECT_NEAR(s.vbox, 2 * row.rightB, 10);

    const QByteArray raw = unmasked(data[2]);
    EXPECT_FALSE(raw.isEmpty());
    EXPECT_EQ(raw, readFile(host.file(u"QintraIN.bin"_s))) << "format 1 is the session's raw bytes";

    const QByteArray oma = unmasked(data[3]);
    EXPECT_TRUE(oma.contains("REQ=FIL")) << oma.left(200).constData();
    EXPECT_TRUE(oma.contains("_QINTRAID=" + QByteArray::number(row.tracerTyp))) << oma.right(200).constData();

    const QByteArray serial = unmasked(data[4]);
    const QByteArray lan = unmasked(data[5]);
    ASSERT_EQ(serial.size(), 1152);
    ASSERT_EQ(lan.size(), 2072);
    EXPECT_EQ(be16(serial, 6), le16(lan, 6));
    EXPECT_NEAR(be16(serial, 6), row.rightA, 15);
}

INSTANTIATE_TEST_SUITE_P(DriverTypes, DataThroughTheControl, ::testing::ValuesIn(driverRows()),
    [](const ::testing::TestParamInfo<DriverRow> &info) { return std::string(info.param.name); });

// An off-centre trace of the Huvitz tracer is centred on its box for every
// GetData; calling again must not centre the centred points once more, so
// each call gives the same text in every format.
TEST(DataThroughTheControlOnce, HuvitzOffCentreShapeGivesTheSameTextOnEveryCall)
{
    auto side = [](int a, int b, int dx, int dy) {
        return QJsonObject { { "shape"_L1, QJsonObject { { "ellipse"_L1, QJsonArray { a, b } } } },
            { "offset"_L1, QJsonArray { dx, dy } } };
    };
    const SimScript script = deviceScenario(u"huvitz_device.py"_s,
        { { "record"_L1,
            QJsonObject {
                { "right"_L1, side(2600, 1800, 300, -150) }, { "left"_L1, side(2500, 1700, -420, 260) } } } });
    ControlHost host;
    ASSERT_TRUE(host.registerControl());
    TracerSim sim;
    ASSERT_TRUE(sim.startPty(script));
    host.setSerialLine(sim.hostDevice());
    QStringList lines = startLines(97, { u"set Port=5"_s, u"set Rate=9600"_s });
    for (const int format : { 0, 100, 12, 0, 100, 12, 0 })
        lines << u"call #10 %1"_s.arg(format);
    const HostRun r = host.run(lines << u"call Stop"_s);
    ASSERT_EQ(r.exitCode, 0) << r.dump();
    EXPECT_TRUE(sim.finish()) << sim.errors().toStdString();
    const QStringList data = r.values(u"GetData"_s);
    ASSERT_EQ(data.size(), 7);
    EXPECT_EQ(data[3], data[0]);
    EXPECT_EQ(data[6], data[0]);
    EXPECT_EQ(data[4], data[1]);
    EXPECT_EQ(data[5], data[2]);
    const Shape128 s = parseShape128(data[0]);
    expectEllipse(s, 2600, 1800);
    EXPECT_NEAR(s.hbox, 5200, 10);
    EXPECT_NEAR(s.vbox, 3600, 10);
}

// SetData by dispatch id with the raw bytes of a Nidek or Weco tracer as
// hex: the importer answers 0 and posts "Data imported.", and GetData then
// serves those bytes and their shape as after a session.
TEST(SetDataThroughTheControl, NidekAndWecoRecordsAreImported)
{
    struct Case
    {
        int format;
        const char *module;
        const char *kind;
        const char *options;
        double a;
        double b;
    };
    const Case cases[] = {
        { 10, "nidek_sim", "serial", R"({})", 2500, 1800 },
        { 20, "nidek_sim", "serial", R"({"shape": {"kind": "ellipse", "a": 2300, "b": 1700}})", 2300, 1700 },
        { 52, "nidek_sim", "serial", R"({"shape": {"kind": "ellipse", "a": 2700, "b": 1500}})", 2700, 1500 },
        { 50, "weco_sim", nullptr, R"({})", 2500, 1800 },
    };
    ControlHost host;
    ASSERT_TRUE(host.registerControl());
    for (const Case &c : cases) {
        SCOPED_TRACE(c.format);
        const QByteArray hex = simRecordHex(c.module, c.kind, QJsonDocument::fromJson(c.options).object());
        ASSERT_FALSE(hex.isEmpty());
        writeFileBytes(host.file(u"record.hex"_s), hex);
        const HostRun r = host.run({ u"call #14 %1 @record.hex"_s.arg(c.format), u"waitfor 9 %1"_s.arg(waitCeilingMs()), u"events"_s,
            u"call #10 0"_s, u"call #10 1"_s, u"call Stop"_s });
        ASSERT_EQ(r.exitCode, 0) << r.dump();
        EXPECT_EQ(r.value(u"SetData"_s), u"0"_s);
        EXPECT_TRUE(r.events().contains((HostEvent { 9, u"Data imported."_s }))) << r.dump();
        const QStringList data = r.values(u"GetData"_s);
        ASSERT_EQ(data.size(), 2);
        expectEllipse(parseShape128(data[0]), c.a, c.b);
        EXPECT_EQ(unmasked(data[1]), QByteArray::fromHex(hex));
    }
}

// A shape read out as a Nidek serial record and handed back through
// SetData(10) as the unmasked bytes in hex keeps its right radii: the record
// built again holds the same start radius and differences, and for a Nidek
// source the 128 slots are the same too.
TEST(RoundTrip, NidekSerialRecordThroughSetDataKeepsTheRightRadii)
{
    const struct
    {
        const char *name;
        bool sameSlots;
    } sources[] = { { "NidekSerial10", true }, { "Gt1000_41", false }, { "X92_32", false } };
    for (const auto &source : sources) {
        SCOPED_TRACE(source.name);
        const DriverRow *row = nullptr;
        for (const DriverRow &candidate : driverRows())
            if (QByteArray(candidate.name) == source.name)
                row = &candidate;
        ASSERT_TRUE(row);
        ControlHost host;
        ASSERT_TRUE(host.registerControl());
        TracerSim sim;
        QStringList setup;
        ASSERT_TRUE(host.startSim(sim, *row, row->script(), &setup));
        const HostRun traced
            = host.run(startLines(row->tracerTyp, setup) << u"call #10 0"_s << u"call #10 10"_s << u"call Stop"_s);
        ASSERT_EQ(traced.exitCode, 0) << traced.dump();
        EXPECT_TRUE(sim.finish()) << sim.errors().toStdString();
        const QStringList first = traced.values(u"GetData"_s);
        ASSERT_EQ(first.size(), 2);
        const QByteArray record = unmasked(first[1]);
        ASSERT_EQ(record.size(), 1152);

        writeFileBytes(host.file(u"record.hex"_s), record.toHex().toUpper());
        const HostRun imported = host.run(
            { u"call #14 10 @record.hex"_s, u"waitfor 9 %1"_s.arg(waitCeilingMs()), u"call #10 0"_s, u"call #10 10"_s, u"call Stop"_s });
        ASSERT_EQ(imported.exitCode, 0) << imported.dump();
        EXPECT_EQ(imported.value(u"SetData"_s), u"0"_s);
        const QStringList again = imported.values(u"GetData"_s);
        ASSERT_EQ(again.size(), 2);
        const QByteArray rebuilt = unmasked(again[1]);
        ASSERT_EQ(rebuilt.size(), 1152);
        // start radius and 999 differences
        EXPECT_EQ(rebuilt.mid(6, 1001).toHex(), record.mid(6, 1001).toHex());
        const Shape128 before = parseShape128(first[0]);
        const Shape128 after = parseShape128(again[0]);
        ASSERT_TRUE(before.ok && after.ok);
        if (source.sameSlots) {
            EXPECT_EQ(after.radii, before.radii);
            EXPECT_EQ(after.hbox, before.hbox);
            EXPECT_EQ(after.vbox, before.vbox);
        } else {
            expectEllipse(after, row->rightA, row->rightB);
        }
    }
}

// The Nidek LAN record the control writes, played by a LAN tracer as its
// second data message. Both layouts put the start radius at bytes 6-7 and
// the first difference at byte 8, but the writer means radius 1 minus
// radius 0 there and the reader adds it to the start to get radius 0. So the
// shape comes back one radius on (its last radius repeated), and the bridge,
// which the writer puts at byte 1030 and the reader takes from 1028-1029,
// falls back to the frame width minus the measured box.
TEST(RoundTrip, NidekLanRecordPlayedAsTheSecondMessageComesBackOneRadiusOn)
{
    ControlHost host;
    ASSERT_TRUE(host.registerControl());
    const DriverRow &serial = driverRows().front();
    ASSERT_EQ(serial.tracerTyp, 10);
    TracerSim first;
    QStringList setup;
    ASSERT_TRUE(host.startSim(first, serial, serial.script(), &setup));
    const HostRun traced = host.run(startLines(10, setup) << u"call #10 0"_s << u"call #10 12"_s << u"call Stop"_s);
    ASSERT_EQ(traced.exitCode, 0) << traced.dump();
    EXPECT_TRUE(first.finish()) << first.errors().toStdString();
    const QStringList before = traced.values(u"GetData"_s);
    ASSERT_EQ(before.size(), 2);
    const QByteArray written = unmasked(before[1]);
    ASSERT_EQ(written.size(), 2072);
    EXPECT_EQ(le16(written, 1028), 0) << "nothing where the reader looks for the bridge";
    EXPECT_EQ(le16(written, 1030), 1800);

    QJsonObject options { { "protocol"_L1, u"lan"_s }, { "delay"_L1, 0.3 },
        { "record"_L1, QString::fromLatin1(written.toHex().toUpper()) } };
    TracerSim second;
    ASSERT_TRUE(second.startPty(SimScript().device("nidek_sim", options)));
    host.setSerialLine(second.hostDevice());
    const HostRun played
        = host.run(startLines(14, setup) << u"events"_s << u"call #10 0"_s << u"call #10 12"_s << u"call Stop"_s);
    ASSERT_EQ(played.exitCode, 0) << played.dump();
    EXPECT_TRUE(second.finish()) << second.errors().toStdString();
    EXPECT_TRUE(played.events().contains((HostEvent { 35, u"Got 2075 / 2075 bytes."_s }))) << played.dump();
    const QStringList after = played.values(u"GetData"_s);
    ASSERT_EQ(after.size(), 2);
    const QByteArray read = unmasked(after[1]);
    ASSERT_EQ(read.size(), 2072);

    // radius 0 read back is radius 1 written
    EXPECT_EQ(le16(read, 6), le16(written, 6) + static_cast<signed char>(written[8]));
    EXPECT_EQ(read.mid(8, 998).toHex(), written.mid(9, 998).toHex());
    EXPECT_EQ(read[1006], 0) << "the last radius is the one before it again";

    const Shape128 a = parseShape128(before[0]);
    const Shape128 b = parseShape128(after[0]);
    ASSERT_TRUE(a.ok && b.ok);
    EXPECT_EQ(a.dbl, 1800);
    // the measured bridge: frame width (box width plus bridge) minus the
    // width measured from the radii read back
    EXPECT_NEAR(b.dbl, le16(written, 4) - b.hbox, 1);
    EXPECT_EQ(le16(read, 1030), b.dbl);
    expectEllipse(b, serial.rightA, serial.rightB);
}

} // namespace
