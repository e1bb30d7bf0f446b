/*
 * Tests the byte rules of the X92 exchange by direct calls, with no port, simulator or state
 * shared between tests. On the way out a message gets a two-byte CRC, then both are stuffed so
 * that no control byte travels bare; unstuffing turns that back. In an answer, FindX92Field gives
 * the position of a value or throws an int code, and X92FieldNumber reads the number at a
 * position. The last tests create drivers and ask one for a shape too early.
 */
#include "X92Protocol.h"
#include "X92Tracer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

QByteArray unstuff(const QByteArray &bytes)
{
    return UnstuffX92(reinterpret_cast<const unsigned char *>(bytes.constData()), int(bytes.size()));
}

TEST(X92Framing, HostMessagesHaveTheirLengthsAndFields)
{
    const QByteArray request = X92::JobRequest();
    // 17 characters, one zero byte and 32 characters make 50. A failure must stop the test here,
    // since at(17) below needs the full length.
    ASSERT_EQ(request.size(), 50);
    EXPECT_EQ(request.left(17), QByteArray("0000000000000000 "));
    EXPECT_EQ(request.at(17), '\0');
    EXPECT_EQ(request.mid(18), QByteArray("USER_DEMANDE_LAST_JOB|0102|99FIN"));
    EXPECT_EQ(X92::ClosingMessage(), QByteArray(16, '0') + QByteArray(2, '\0'));
}

TEST(X92Framing, FrameCarriesTheCrcLowByteFirstAndStuffsEveryControlByte)
{
    const QByteArray controls("\x06\x11\x13\x15\x16\x17\x18\x19\x1b\x1c", 10);
    const QByteArray message = "A" + controls + QByteArray("\x00\x7f\x80\xff", 4) + "Z";
    const QByteArray framed = FrameX92Message(message);
    // nothing of the control set stands alone in a frame
    for (int i = 0; i < framed.size(); ++i) {
        const auto b = static_cast<unsigned char>(framed[i]);
        // 0x1B belongs to the control set itself, so in a frame it can only open a pair, whose
        // second byte is the original plus 0x80: 0x06 goes out as 1B 86.
        if (b == 0x1b) {
            ASSERT_LT(i + 1, framed.size());
            EXPECT_TRUE(controls.contains(char(static_cast<unsigned char>(framed[i + 1]) - 0x80))) << i;
            ++i;
        } else {
            EXPECT_FALSE(controls.contains(char(b))) << "unstuffed control byte at " << i;
        }
    }
    const QByteArray plain = unstuff(framed);
    ASSERT_EQ(plain.size(), message.size() + 2);
    EXPECT_EQ(plain.left(message.size()), message);
    const std::uint16_t crc
        = TRACER::Crc16(int(message.size()), 0, reinterpret_cast<const unsigned char *>(message.constData()));
    // A CRC of 0x1234 leaves as 34 12. The casts keep bytes from 0x80 up from turning negative
    // where char is signed, which would break the comparison.
    EXPECT_EQ(static_cast<unsigned char>(plain[plain.size() - 2]), crc & 0xff);
    EXPECT_EQ(static_cast<unsigned char>(plain[plain.size() - 1]), crc >> 8);
}

TEST(X92Framing, EmInsideAMessageGoesOutAsEscapePair)
{
    // Split into two literals because a hex escape takes in every hex digit that follows, so the
    // last 0 would become part of it.
    const QByteArray framed = FrameX92Message(QByteArray("0\x19" "0"));
    EXPECT_TRUE(framed.startsWith(QByteArray("0\x1b\x99" "0"))) << framed.toHex().constData();
    // the CRC bytes are stuffed as well: find a message whose CRC holds 0x19
    for (int v = 0; v < 65536; ++v) {
        const QByteArray m("\x00\x00", 2);
        QByteArray message = m;
        message[0] = char(v & 0xff);
        message[1] = char(v >> 8);
        const std::uint16_t crc = TRACER::Crc16(2, 0, reinterpret_cast<const unsigned char *>(message.constData()));
        if ((crc & 0xff) != 0x19)
            continue;
        const QByteArray f = FrameX92Message(message);
        EXPECT_FALSE(f.contains('\x19')) << message.toHex().constData();
        EXPECT_TRUE(f.contains(QByteArray("\x1b\x99"))) << message.toHex().constData();
        break;
    }
}

TEST(X92Framing, UnstuffTable)
{
    struct Case
    {
        const char *name;
        QByteArray in;
        QByteArray out;
    };
    // The byte after 1B loses 0x80 modulo 256, whatever it is: 9C gives 1C, 19 wraps to 99, and a
    // second 1B gives 9B instead of opening a new pair.
    const Case cases[] = {
        {"plain bytes pass", QByteArray("AB\x00\xff", 4), QByteArray("AB\x00\xff", 4)},
        {"1B 9C gives FS", QByteArray("\x1b\x9c"), QByteArray("\x1c")},
        {"1B 99 gives EM", QByteArray("x\x1b\x99y"), QByteArray("x\x19y")},
        {"escape before a low byte wraps", QByteArray("\x1b\x19"), QByteArray("\x99")},
        {"escape as last byte is dropped", QByteArray("AB\x1b"), QByteArray("AB")},
        {"two escapes: the second is the value", QByteArray("\x1b\x1b"), QByteArray("\x9b")},
        {"empty", QByteArray(), QByteArray()},
    };
    for (const Case &c : cases)
        EXPECT_EQ(unstuff(c.in).toHex(), c.out.toHex()) << c.name;
}

TEST(X92Fields, NumbersOfBothFormsAndTheirFailures)
{
    struct Case
    {
        const char *field;
        int divisor;
        double value;
    };
    // Up to five characters are taken, their points dropped and the digits divided by the divisor,
    // so the place of the point has no effect: 4.530 and 45.30 both become 4530 and give 45.30
    // with 100.
    const Case cases[] = {
        {"45.30|06", 100, 45.30},
        {"4.530|06", 100, 45.30}, // the compacted digits are always hundredths
        {"2000|06", 100, 20.00}, // a short value takes the bar into its five characters
        {"05.20", 100, 5.20},
        {"152.3", 10, 152.3},
        {"15.23", 10, 152.3},
        {"4A.30", 100, 0}, // a letter: no number
        {"*", 100, 0},
        {"", 100, 0},
        {"12", 100, 0.12}, // the answer ends inside the field
        {"-12.5", 100, -1.25},
        {"....9", 100, 0.09},
    };
    for (const Case &c : cases) {
        const QByteArray answer = QByteArray("xx") + c.field;
        EXPECT_NEAR(X92FieldNumber(answer, 2, c.divisor), c.value, 1e-9) << c.field;
    }
    EXPECT_EQ(CompactDecimal("4.530"), QByteArray("4530 "));
    EXPECT_EQ(CompactDecimal("1.2.3"), QByteArray("123  "));
    EXPECT_EQ(X92FieldNumber("45.30", 99, 100), 0); // a position past the answer
}

// The checks run in order: the start of the fields, the end mark, the group
// line, the key within that line.
TEST(X92Fields, FindFieldThrowsTheCodeOfTheFirstFailingCheck)
{
    const QByteArray good("HDR00|01X|023\n\r02|0545.30|06xx\n\r90|03....\n\rFIN\n\r");
    struct Case
    {
        const char *name;
        QByteArray answer;
        const char *group;
        const char *key;
        int expected; // a position, or the thrown code
        // Positions and codes overlap, so the number alone can't tell them apart: one row returns
        // 5 and others throw 5.
        bool thrown;
    };
    // Thrown codes: 176 when no 00| stands before the first zero byte, 276 without FIN, 3 when the
    // group opens no line before FIN, -4321 when the key comes only after the group's line, 5 when
    // it isn't found before FIN. A returned position lies just behind the key: in good, |05 starts
    // at 17, so its value is at 20.
    const Case cases[] = {
        {"mode", good, "00", "02", int(good.indexOf("|02")) + 3, false},
        {"group 02 key 05", good, "02", "05", int(good.indexOf("|05")) + 3, false},
        {"binary key", good, "90", "03", int(good.indexOf("90|03")) + 5, false},
        {"no start", QByteArray("HDR01|023\n\rFIN"), "00", "02", 176, true},
        {"zero byte before the start", QByteArray("H\0DR00|023\n\rFIN", 15), "00", "02", 176, true},
        {"zero before start wins over a missing FIN", QByteArray("H\0DR00|023\n\r", 12), "00", "02", 176, true},
        {"zero byte after the start is fine", QByteArray("00|023\n\r\0FIN", 12), "00", "02", 5, false},
        {"no FIN", QByteArray("00|023\n\r02|0545.30\n\r"), "00", "02", 276, true},
        {"group missing", good, "91", "03", 3, true},
        {"group after FIN", QByteArray("00|023\n\rFIN\n\r91|03"), "91", "03", 3, true},
        {"lines end in CR LF", QByteArray("00|023\r\n02|0545.30\r\nFIN"), "02", "05", 3, true},
        {"key in a later line", QByteArray("00|01\n\r02|023\n\rFIN"), "00", "02", -4321, true},
        {"key missing", good, "02", "12", 5, true},
        {"key beyond FIN", QByteArray("00|01\n\r02|05\n\rFIN|12"), "02", "12", 5, true},
        {"last line without end", QByteArray("00|01\n\r02|0545.30FIN"), "02", "05", 12, false},
    };
    for (const Case &c : cases) {
        const int expected = c.expected;
        try {
            const int pos = FindX92Field(c.answer, c.group, c.key);
            EXPECT_FALSE(c.thrown) << c.name << ": returned " << pos;
            EXPECT_EQ(pos, expected) << c.name;
        } catch (int code) {
            EXPECT_TRUE(c.thrown) << c.name << ": threw " << code;
            EXPECT_EQ(code, expected) << c.name;
        }
    }
}

TEST(X92Driver, CreatedForItsTwoTracerTypesOnly)
{
    for (int type : {32, 34}) {
        const auto driver = CreateX92Tracer(type);
        // dynamic_cast gives null for a null pointer as well as for another type, so one check
        // covers both and guards the lines below.
        ASSERT_NE(dynamic_cast<EssX92 *>(driver.get()), nullptr) << type;
        EXPECT_EQ(driver->TracerTyp, type);
        EXPECT_FALSE(driver->ShapeValid);
    }
    for (int type : {0, 31, 33, 35, -1})
        EXPECT_EQ(CreateX92Tracer(type), nullptr) << type;
}

TEST(X92Driver, NoShapeBeforeASessionAndTheRecordStaysUntouched)
{
    EssX92 driver;
    // leftovers of a session that failed must not be decoded
    const QByteArray stale("00|023\n\rFIN\n\r");
    // The copied answer has a start and a FIN, so the refusal can't be put down to an empty
    // buffer.
    std::memcpy(driver.Buffer.get(), stale.constData(), size_t(stale.size()));
    driver.BufferLength = int(stale.size());
    auto shape = std::make_unique<TraceShape>();
    // A fill pattern other than zero also exposes a mere clearing of the record.
    std::memset(static_cast<void *>(shape.get()), 0x5a, sizeof(TraceShape));
    EXPECT_EQ(driver.GetShape(shape.get()), -99);
    const auto *bytes = reinterpret_cast<const unsigned char *>(shape.get());
    EXPECT_TRUE(std::all_of(bytes, bytes + sizeof(TraceShape), [](unsigned char b) { return b == 0x5a; }));
}

} // namespace
