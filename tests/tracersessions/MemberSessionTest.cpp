/*
 * Plays one complete tracer session against each row of a table of drivers and checks the replies,
 * the received buffer, the events and the byte transcript. A row holds the driver's factory, its
 * tracer type and the parts of the replies that differ between drivers. The test builds the
 * simulator's script from the row, runs the driver through the fixture's run() and then reads the
 * driver, the event sink and the simulator. The last check compares the transcript with a golden
 * file named after the row, so renaming a row means renaming its file too.
 */
#include "BriotSFN2.h"
#include "FR50.h"
#include "GENOMA.h"
#include "GT3000OMA.h"
#include "GT5000OMA.h"
#include "INDOOMA.h"
#include "PhiOMA.h"
#include "SessionFixture.h"
#include "WECOTRC3.h"
#include "eTess.h"

#include <functional>
#include <memory>

namespace {

// The tracer's four messages: an INI request, an INI-session answer with a
// DEF record, a job request and the trace answer.
const QByteArray M1 = "REQ=INI\r\n";
const QByteArray M2 = "ANS=INI\r\nDEF=ABC;5\r\n";
const QByteArray M3 = "REQ=TRC\r\nJOB=42\r\nTRCFMT=1;400;E;R;F\r\n";
const QByteArray M4 = "ANS=TRC\r\nJOB=42\r\nTRCFMT=1;4;E;R;F\r\nR=2500;2600;2500;2400\r\n";

struct MemberCase
{
    const char *name;
    // Called when the test runs, so each test gets a new driver and the table itself holds none.
    std::function<std::unique_ptr<TracerOMA>()> make;
    int tracerType;
    QByteArray iniAns, iniFormats, jobAns, jobFormats, closingAns;
    const char *crc = "required";
    bool wireXor = false;
    // Added to event numbers 10 to 13 but not to event 9: with offset 1 the INI request is
    // expected as event 13 instead of 12.
    int eventOffset = 0;
    // Appended to M3 before it is framed, so the extra records travel in the same message.
    QByteArray m3Extra;
    bool noCrcFile = false;
};

MemberCase row(const char *name, std::function<std::unique_ptr<TracerOMA>()> make, int tracerType, QByteArray iniAns,
    QByteArray iniFormats, QByteArray jobAns, QByteArray jobFormats, QByteArray closingAns, const char *crc = "required",
    bool wireXor = false, int eventOffset = 0, QByteArray m3Extra = {}, bool noCrcFile = false)
{
    MemberCase c;
    c.name = name;
    c.make = std::move(make);
    c.tracerType = tracerType;
    c.iniAns = iniAns;
    c.iniFormats = iniFormats;
    c.jobAns = jobAns;
    c.jobFormats = jobFormats;
    c.closingAns = closingAns;
    c.crc = crc;
    c.wireXor = wireXor;
    c.eventOffset = eventOffset;
    c.m3Extra = m3Extra;
    c.noCrcFile = noCrcFile;
    return c;
}

template <class T>
std::function<std::unique_ptr<TracerOMA>()> maker()
{
    return [] { return std::make_unique<T>(); };
}

// GoogleTest finds this operator through the namespace of the parameter type and prints the row's
// name in a failure instead of a dump of the object's bytes.
std::ostream &operator<<(std::ostream &os, const MemberCase &c)
{
    return os << c.name;
}

// WithParamInterface adds the parameter to a fixture that already derives from testing::Test;
// TestWithParam would bring in a second Test base.
class MemberSessionTest : public SessionFixture, public ::testing::WithParamInterface<MemberCase>
{
};

TEST_P(MemberSessionTest, FourMessagesGetTheMembersReplies)
{
    const MemberCase c = GetParam();
    // The marker has to exist before run() starts the session. It stays empty, so its presence
    // alone must make the driver leave out the CRC.
    if (c.noCrcFile) {
        QFile marker(folderFile(QStringLiteral("noCRC.txt"))); // the Windows spellings name one file
        ASSERT_TRUE(marker.open(QIODevice::WriteOnly));
    }
    const char *crc = c.crc;
    SimScript script;
    // the operator presses the key once the control has opened its line
    script.sleep(0.3)
        .xorWire(c.wireXor)
        .sendFrame(M1)
        .expectAck()
        .expectFrame("ANS=INI\r\nSTATUS=0\r\n", "ACK", crc)
        .sendFrame(M2)
        .expectAck()
        .expectFrame("ANS=" + c.iniAns + "\r\nSTATUS=0\r\nDEF=ABC;1234\r\n" + c.iniFormats, "ACK", crc)
        .sendFrame(M3 + c.m3Extra)
        .expectAck()
        .expectFrame("ANS=" + c.jobAns + "\r\nSTATUS=0\r\nJOB=42\r\n" + c.jobFormats, "ACK", crc)
        .sendFrame(M4)
        .expectAck()
        .expectFrame("ANS=" + c.closingAns + "\r\nSTATUS=0\r\nJOB=42\r\n", "ACK", crc);

    std::unique_ptr<TracerOMA> driver = c.make();
    EXPECT_EQ(run(*driver, script, c.tracerType), 0);
    EXPECT_TRUE(m_simOk) << simErrors().toStdString();
    // The buffer is expected as a plain frame from FS to GS even for the row with wireXor, so the
    // driver has to undo the wire coding before it stores the bytes.
    EXPECT_EQ(bufferText(*driver), tracerFrame(M4));
    EXPECT_TRUE(driver->ShapeValid);
    EXPECT_FALSE(driver->port());

    const int off = c.eventOffset;
    EXPECT_TRUE(m_sink.has(12 + off, QStringLiteral("INI requested")));
    EXPECT_TRUE(m_sink.has(10 + off, QStringLiteral("INI session")));
    EXPECT_TRUE(m_sink.has(13 + off, QStringLiteral("JOB requested")));
    EXPECT_TRUE(m_sink.has(11 + off, QStringLiteral("Working on JOB")));
    EXPECT_TRUE(m_sink.has(9, QStringLiteral("Data successfully received.")));
    // The conditional binds more loosely than ||, so types 36, 38 and 39 must begin with event 199
    // and the other types with 5.
    EXPECT_EQ(m_sink.events().front().number, c.tracerType == 36 || c.tracerType == 38 || c.tracerType == 39 ? 199 : 5);

    // type 46 puts 0x54 on the wire where the others put FS
    const QByteArray transcript = m_sim.transcript();
    EXPECT_TRUE(transcript.startsWith(c.wireXor ? "tx 54" : "tx 1C")) << transcript.left(20).constData();

    const QString diff = compareWithGolden(m_sim.transcript(), QStringLiteral("tracer/oma-%1.golden").arg(QLatin1StringView(c.name)));
    EXPECT_TRUE(diff.isEmpty()) << diff.toStdString();
}

const QByteArray Briot512 = "TRCFMT=1;512;E;B\r\nZFMT=1;512;E;B\r\n";
const QByteArray Three512 = "TRCFMT=3;512;E;B\r\nZFMT=3;512;E;B\r\n";

// eTess has three rows because the type number picks the formats: 36 offers 4;800, 38 adds
// DRLFMT=C and 39 offers 1;800. In the second GENOMA row M3 asks for 1;400 on the right and 2;100
// on the left, and the single reply for both sides carries the higher of each number, 2;400. The
// job reply of WECOTRC3 has no format lines.
INSTANTIATE_TEST_SUITE_P(Members, MemberSessionTest,
    ::testing::Values(
        row("BriotSFN2", maker<BriotSFN2>(), 71, "INI", Three512, "TRC", Briot512, "TRC"),
        row("eTess36", maker<eTess>(), 36, "INI", "TRCFMT=4;800;E;B\r\nZFMT=4;200;E;B\r\n", "TRC",
            "TRCFMT=4;800;E;B\r\nZFMT=4;200;E;B\r\n", ""),
        row("eTess38", maker<eTess>(), 38, "INI", "TRCFMT=4;800;E;B\r\nZFMT=4;200;E;B\r\nDRLFMT=C\r\n", "TRC",
            "TRCFMT=4;800;E;B\r\nZFMT=4;200;E;B\r\nDRLFMT=C\r\n", ""),
        row("eTess39", maker<eTess>(), 39, "INI", "TRCFMT=1;800;E;B\r\nZFMT=1;200;E;B\r\n", "TRC",
            "TRCFMT=1;800;E;B\r\nZFMT=1;200;E;B\r\n", ""),
        row("FR50", maker<FR50>(), 60, "INI", "TRCFMT=1;1000;E;B\r\nZFMT=1;250;E;B\r\n", "TRC",
            "TRCFMT=1;1000;E;B\r\nZFMT=1;250;E;B\r\n", "TRC"),
        row("GENOMA", maker<GENOMA>(), 13, "INI", "TRCFMT=0;0;E;B\r\n", "TRC", "TRCFMT=1;400;E;B\r\n", "TRC"),
        row("GENOMA-zfmt-nocrc", maker<GENOMA>(), 100, "INI", "TRCFMT=0;0;E;B\r\n", "TRC",
            "TRCFMT=2;400;E;B\r\nZFMT=4;250;E;B\r\n", "TRC", "absent", false, 0,
            "TRCFMT=2;100;E;L\r\nZFMT=4;250;E;R\r\nZFMT=1;50;E;L\r\n", true),
        row("GT3000OMA", maker<GT3000OMA>(), 43, "INI", "TRCFMT=3;1000;E;B\r\nZFMT=3;250;E;B\r\n", "TRC",
            "TRCFMT=3;1000;E;B\r\nZFMT=3;250;E;B\r\n", "TRC"),
        row("GT5000OMA", maker<GT5000OMA>(), 45, "INI", Three512 + "TIMEOUT=30;30;6\r\n", "TRC", Briot512,
            "TRC"),
        row("GT5000OMA-usb", maker<GT5000OMA>(), 46, "INI", Three512 + "TIMEOUT=30;30;6\r\n", "TRC", Briot512,
            "TRC", "required", true),
        row("INDOOMA", maker<INDOOMA>(), 21, "INI", "TRCFMT=1;1000;E;B\r\nZFMT=1;1000;E;B\r\n", "TRC",
            "TRCFMT=1;1000;E;B\r\nZFMT=1;1000;E;B\r\n", "TRC", "absent"),
        row("PhiOMA", maker<PhiOMA>(), 11, "INI", "TRCFMT=1;800;E;B\r\nZFMT=1;200;E;B\r\n", "TRC",
            "TRCFMT=1;800;E;B\r\nZFMT=1;200;E;B\r\n", "TRC"),
        row("WECOTRC3", maker<WECOTRC3>(), 72, "INI", Three512, "TRC", "", "TRC", "required", false, 1)),
    [](const ::testing::TestParamInfo<MemberCase> &info) {
        std::string name = info.param.name;
        // GoogleTest accepts letters, digits and underscores in a parameter name, so GT5000OMA-usb
        // becomes GT5000OMA_usb here, while its golden file keeps the hyphen.
        std::replace(name.begin(), name.end(), '-', '_');
        return name;
    });

} // namespace
