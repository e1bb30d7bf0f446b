/*
 * Feeds the driver damaged, shortened or oddly written tracer answers and checks how decoding them
 * ends. Each row of one table pairs a simulator script with the expected result, events and, where
 * given, a check on the decoded shape. The exchange itself must succeed in every row; the damage
 * shows only when shape() decodes the stored answer. The loop therefore runs the session first,
 * then decodes, then takes the events that decoding raised.
 */
#include "X92Fixture.h"

#include <functional>

namespace {

using X92Malformed = X92Test;

// Keys in changes replace those of the record and the others are kept; the record is taken by
// value, so base can serve many rows.
QJsonObject with(QJsonObject record, const QJsonObject &changes)
{
    for (auto it = changes.begin(); it != changes.end(); ++it)
        record.insert(it.key(), it.value());
    return record;
}

// One change for the simulator, as a byte offset and the new bytes in hex: patch(3, "FIN") gives
// [[3, "46494e"]].
QJsonArray patch(int offset, const QByteArray &bytes)
{
    return QJsonArray{QJsonArray{offset, QString::fromLatin1(bytes.toHex())}};
}

// The lead, group 00 of mode 1 and group 02 without key 12: where the first
// trace begins in a record of the simulator.
constexpr int Lead = 17;
constexpr int FieldsOfMode1 = 18 + 52;

struct BadInput
{
    const char *name;
    SimScript script;
    int result; // of GetShape
    // The text shows the code with its sign turned, at least two places wide: -3 gives "Error  3",
    // -276 gives "Error 276" and 4321 gives "Error -4321".
    QList<X92Event> events;
    // May be null, as the loop tests it before the call.
    std::function<void(const TraceShape &)> check;
};

// Device input that does not hold what it should: each ends with the event
// and code of the failure or a refusal, reads nothing past the answer, and
// leaves finite numbers only; the port is closed after every session.
TEST_F(X92Malformed, DeviceInputTable)
{
    const QJsonObject base = twoSidedRecord();
    QJsonObject mode1 = with(base, {{QStringLiteral("mode"), QStringLiteral("1")}});
    mode1.remove(QStringLiteral("dbl"));
    QJsonObject rightOnly = mode1;
    rightOnly.insert(QStringLiteral("right"), ellipse(2265, 1510));
    // 17 + 70 + 5 = 92 is the offset of the first trace byte. The cut at 92 + 900 falls inside the
    // 1806 bytes that the last row overwrites from the same offset.
    const int traceStart = Lead + FieldsOfMode1 + 5;
    auto answerScript = [](const QJsonObject &record) { return x92Session(record); };
    // These bytes go out as written, so each answer must bring its own closing 0x19, and also
    // BINAIRE, without which the host would ask for a second answer that this script does not
    // send.
    auto rawScript = [](const QByteArray &answer) {
        return SimScript().step(x92Expect("request")).send(answer).expect("\x06").step(x92Expect("closing"));
    };
    const QByteArray fin("FIN\n\r");

    const BadInput cases[] = {
        {"EM inside an escape pair ends the answer there",
            answerScript(with(base, {{QStringLiteral("cut"), 1000}, {QStringLiteral("tail"), QStringLiteral("1b")}})), -276,
            {{-276, QStringLiteral("Error 276 in Data.")}}, nullptr},
        {"an escape as the last byte of the working copy is dropped",
            answerScript(with(base, {{QStringLiteral("pad_to"), EssX92::WorkingCopySize - 1}, {QStringLiteral("tail"), QStringLiteral("1b9c")}})), 0, {},
            [](const TraceShape &s) { EXPECT_NEAR(s.hboxRight, 45.30, 1e-4); }},
        {"bytes changed inside fields are read as they came (no CRC on answers)",
            answerScript(with(base, {{QStringLiteral("patch"), QJsonArray{QJsonArray{49, QStringLiteral("3f")}, QJsonArray{41, QStringLiteral("58")}}}})), 0,
            {},
            [](const TraceShape &s) {
                // "4?.30" and "1X.23" are no numbers: the right side takes the left's
                EXPECT_NEAR(s.hboxRight, 45.10, 1e-4);
                EXPECT_NEAR(s.circRight, 151.9, 1e-4);
            }},
        {"group lines ended by CR LF", answerScript(with(base, {{QStringLiteral("line_end"), QStringLiteral("0d0a")}})), -3,
            {{-3, QStringLiteral("Error  3 in Data.")}},
            [](const TraceShape &s) {
                // The mode in group 00 is still read and gives both sides; the outcome is
                // otherwise that of an answer without group 02.
                EXPECT_EQ(s.sidesPresent, 3);
                EXPECT_EQ(s.hboxRight, 0);
            }},
        {"the mode key only in a later line",
            rawScript("0000000000000000 00|01BINAIRE\n\r02|023|0545.30\n\rFIN\n\r\x19"), 4321,
            {{4321, QStringLiteral("Error -4321 in Data.")}}, nullptr},
        {"no group 02 at all", rawScript("0000000000000000 00|01BINAIRE|023\n\rFIN\n\r\x19"), -3,
            {{-3, QStringLiteral("Error  3 in Data.")}}, [](const TraceShape &s) { EXPECT_EQ(s.hboxRight, 0); }},
        {"a binary trace cut short",
            answerScript(with(rightOnly, {{QStringLiteral("cut"), traceStart + 900}, {QStringLiteral("tail"), QString::fromLatin1(fin.toHex())}})), -5,
            {{-5, QStringLiteral("Error  5 in Data.")}},
            [](const TraceShape &s) {
                // The mode was read before the trace failed, so the side is noted although no
                // radii are counted.
                EXPECT_EQ(s.sidesPresent, 1);
                EXPECT_EQ(s.radiusCount, 0);
            }},
        {"a trace starting near the end of the working copy",
            answerScript(with(rightOnly,
                {{QStringLiteral("lead"), QString::fromLatin1(QByteArray(28800, 'B').toHex())},
                    {QStringLiteral("patch"), patch(28800 + FieldsOfMode1 + 5 + 10, "FIN")}})),
            -5, {{-5, QStringLiteral("Error  5 in Data.")}}, nullptr},
        {"mode 4", answerScript(with(base, {{QStringLiteral("mode"), QStringLiteral("4")}})), -99, {},
            [](const TraceShape &s) {
                EXPECT_EQ(s.sidesPresent, 0);
                EXPECT_EQ(s.radiusCount, 0);
                EXPECT_EQ(s.rightRadii[0], 0);
            }},
        {"mode A", answerScript(with(base, {{QStringLiteral("mode"), QStringLiteral("A")}})), -99, {}, nullptr},
        {"the mode key beyond FIN", rawScript("00|01BINAIRE FIN|023\x19"), -5, {{-5, QStringLiteral("Error  5 in Data.")}}, nullptr},
        {"FIN right after the mode key", rawScript("00|01BINAIRE|02FIN\x19"), -99, {}, nullptr},
        {"differences at their extremes",
            answerScript(with(rightOnly, {{QStringLiteral("patch"), patch(traceStart, QByteArray(1806, '\x7f'))}})), 0, {},
            [](const TraceShape &s) { EXPECT_EQ(s.zCount, 1024); }},
    };
    for (const BadInput &c : cases) {
        SCOPED_TRACE(c.name);
        const X92Outcome outcome = run(c.script, 0, 8000);
        EXPECT_TRUE(outcome.simOk) << outcome.simErrors.toStdString();
        EXPECT_EQ(outcome.result, 0);
        EXPECT_TRUE(outcome.portClosed);
        auto s = std::make_unique<TraceShape>();
        const int result = shape(*s);
        // Empty for the rows that end in -99, a refusal that comes without an event.
        const QList<X92Event> events = m_sink.take();
        if (QByteArray(c.name) == "differences at their extremes") {
            // the contour spirals off: a shape of large radii or a refusal
            EXPECT_TRUE(result == 0 || result == -88) << result;
        } else {
            EXPECT_EQ(result, c.result);
            EXPECT_EQ(events, c.events);
        }
        EXPECT_TRUE(allFinite(*s));
        // In the row of extremes c.result is 0, so a refusal with -88 skips the check.
        if (c.check && result == c.result)
            c.check(*s);
    }
}

} // namespace
