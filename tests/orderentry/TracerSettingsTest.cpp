/*
 * Checks how the workstation's settings reach the tracer control: which properties are written,
 * with which values, and which are left alone. The first test fills section WS1 from a table,
 * gives the properties a known value and calls applyTracerSettings() directly. The second opens a
 * new order instead and looks at the driver type and the caption of the Trace button.
 */
#include "DataHelpers.h"
#include "FormSetup.h"
#include "OrderEntryHarness.h"
#include "TracerControl.h"
#include "TracerModels.h"

#include <gtest/gtest.h>

#include <optional>

using namespace Qt::StringLiterals;

namespace {

using P = TracerProperty;

// One row of the table: the keys to store and, for each property, the value expected afterwards.
struct TracerCase
{
    const char *name;
    QList<std::pair<QString, QString>> keys; // of the workstation's section
    // expected values; nullopt: not written (the control keeps 5, set before)
    std::optional<qint64> port, rate, charLength, parity, stopLength, flowCtrl, ipAddress, ipPort;
};

// Short form for the table below, where it stands for a property that must not be written.
const std::nullopt_t no = std::nullopt;

// The workstation's keys as the tracer control gets them. Parity and flow
// control hold the caption of the language that was in use when they were
// stored, and match in any language (the harness speaks German).
TEST(TracerSettings, WorkstationKeysReachTheTracerControl)
{
    const TracerCase cases[] = {
        {"serial, every key", {{u"TracerPort"_s, u"COM3"_s}, {u"TracerDataRate"_s, u"19200"_s},
                               {u"TracerCharlength"_s, u"7"_s}, {u"TracerParity"_s, u"Gerade"_s},
                               {u"TracerStopBits"_s, u"1,5"_s}, {u"TracerFlowControl"_s, u"XON/XOFF"_s}},
         3, 19200, 7, 2, 1, 4, no, no},
        {"no keys: fallbacks, port kept", {}, no, 9600, 8, 0, 0, 0, no, no},
        {"texts matching nothing", {{u"TracerPort"_s, u"COM10"_s}, {u"TracerDataRate"_s, u"4800"_s},
                                    {u"TracerCharlength"_s, u"9"_s}, {u"TracerParity"_s, u"seltsam"_s},
                                    {u"TracerStopBits"_s, u"1.5"_s}, {u"TracerFlowControl"_s, u"Hardware"_s}},
         no, 9600, 8, 0, 0, 0, no, no},
        {"captions stored in English", {{u"TracerPort"_s, u"USB GT5000"_s}, {u"TracerParity"_s, u"Odd"_s},
                                        {u"TracerFlowControl"_s, u"RTS/CTS"_s}, {u"TracerStopBits"_s, u"2"_s}},
         95, 9600, 8, 1, 2, 2, no, no},
        {"other USB tracer", {{u"TracerPort"_s, u"USB GT3000"_s}, {u"TracerFlowControl"_s, u"DTR/DSR"_s}},
         93, 9600, 8, 0, 0, 1, no, no},
        {"network, waiting", {{u"TracerPort"_s, u"TCPIP Passive"_s}, {u"TracerDataRate"_s, u"19200"_s}},
         98, no, no, no, no, no, IPAddressToInt(u"192.0.0.1"_s), 50000},
        {"network, connecting", {{u"TracerPort"_s, u"TCPIP"_s}, {u"TracerIPAddress"_s, u"10.1.2.3"_s},
                                 {u"TracerIPPort"_s, u"4000"_s}},
         99, no, no, no, no, no, (10LL << 24) + (1 << 16) + (2 << 8) + 3, 4000},
        {"network of another kind keeps the port", {{u"TracerPort"_s, u"TCPIP2"_s}},
         no, no, no, no, no, no, IPAddressToInt(u"192.0.0.1"_s), 50000},
        {"lower case is no network", {{u"TracerPort"_s, u"tcpip"_s}}, no, 9600, 8, 0, 0, 0, no, no},
    };
    // Pairs each property with the member holding its expectation, so one loop can preset and
    // check them all.
    const std::pair<P, std::optional<qint64> TracerCase::*> properties[] = {
        {P::Port, &TracerCase::port},           {P::Rate, &TracerCase::rate},
        {P::CharLength, &TracerCase::charLength}, {P::Parity, &TracerCase::parity},
        {P::StopLength, &TracerCase::stopLength}, {P::FlowCtrl, &TracerCase::flowCtrl},
        {P::IPAddress, &TracerCase::ipAddress}, {P::IPPort, &TracerCase::ipPort},
    };
    for (const TracerCase &tc : cases) {
        SCOPED_TRACE(tc.name);
        OrderEntryHarness h;
        for (const auto &[key, value] : tc.keys)
            h.setIni(u"WS1"_s, key, value);
        // No expected value in the table is 5, so a property still at 5 was not given a new value.
        for (const auto &[property, member] : properties)
            h.tracer().setProperty(property, 5);
        // The presets count as writes too; without clearing them, written() would be true for
        // every property.
        h.tracer().clearWrites();
        h.entry->setup().applyTracerSettings();
        for (const auto &[property, member] : properties) {
            const std::optional<qint64> expected = tc.*member;
            // The value and the write are checked separately: a property that should stay alone
            // must neither change nor be written again with the same value.
            EXPECT_EQ(h.tracer().property(property), expected.value_or(5)) << "property " << int(property);
            EXPECT_EQ(h.tracer().written(property), expected.has_value()) << "property " << int(property);
        }
        // The driver type is written in every case, with serial, network and unknown ports alike.
        EXPECT_TRUE(h.tracer().written(P::TracerTyp));
    }
}

// A known model sets the type and adds its name as a second line to the caption; an unknown one
// gives type 0 and no second line. Two harnesses keep the first model's caption out of the second
// check.
TEST(TracerSettings, ModelSetsTheDriverTypeAndTheTraceCaption)
{
    OrderEntryHarness h;
    h.setIni(u"WS1"_s, u"TracerModell"_s, u"11"_s);
    h.openNew();
    EXPECT_EQ(h.tracer().property(P::TracerTyp), GetTracerDriverModel(11));
    EXPECT_EQ(h.c().text(u"Trace"_s), h.tr(u"INPUT_BT11"_s) + u"\r\nNidek (OMA Mode)"_s);

    OrderEntryHarness unknown;
    unknown.setIni(u"WS1"_s, u"TracerModell"_s, u"998"_s);
    unknown.openNew();
    EXPECT_EQ(unknown.tracer().property(P::TracerTyp), 0);
    // the caption stays as the form's texts left it
    EXPECT_EQ(unknown.c().text(u"Trace"_s), unknown.tr(u"INPUT_BT11"_s));
}

} // namespace
