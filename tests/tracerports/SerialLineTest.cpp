#include "SerialLine.h"

#include <gtest/gtest.h>

#include <cerrno>

namespace {

termios startingLine()
{
    // what a line may hold before the control sets it up
    termios t{};
    t.c_iflag = ICRNL | IXON | IXANY | ISTRIP;
    t.c_oflag = OPOST | ONLCR;
    t.c_cflag = CS7 | PARENB | CSTOPB | HUPCL;
    t.c_lflag = ECHO | ICANON | ISIG;
    t.c_cc[VMIN] = 1;
    return t;
}

struct LineCase
{
    int rate, bits, parity, stop, flow;
    speed_t speed;
    tcflag_t cflagSet; // of CSIZE, PARENB, PARODD, CMSPAR, CSTOPB, CRTSCTS
    tcflag_t iflagSet; // of INPCK, IXON, IXOFF
    bool dtrHandshake;
};

std::ostream &operator<<(std::ostream &os, const LineCase &c)
{
    return os << c.rate << " baud " << c.bits << " bits parity " << c.parity << " stop " << c.stop << " flow "
              << c.flow;
}

class SerialLineTest : public ::testing::TestWithParam<LineCase>
{
};

TEST_P(SerialLineTest, ComputedTermios)
{
    const LineCase c = GetParam();
    const SerialLineSetup s = ComputeSerialLine(startingLine(), c.rate, c.bits, std::uint8_t(c.parity),
        std::uint8_t(c.stop), std::uint8_t(c.flow));
    ASSERT_EQ(s.error, 0);
    const termios &t = s.settings;
    EXPECT_EQ(cfgetospeed(&t), c.speed);
    EXPECT_EQ(cfgetispeed(&t), c.speed);
    EXPECT_EQ(t.c_cflag & (CSIZE | PARENB | PARODD | CMSPAR | CSTOPB | CRTSCTS), c.cflagSet);
    EXPECT_EQ(t.c_iflag & (INPCK | IXON | IXOFF | IXANY | ISTRIP | ICRNL), c.iflagSet);
    EXPECT_EQ(s.dtrHandshakeWanted, c.dtrHandshake);
    // raw in every case: no echo, no line editing, no output processing
    EXPECT_EQ(t.c_lflag & (ECHO | ICANON | ISIG), 0u);
    EXPECT_EQ(t.c_oflag & OPOST, 0u);
    EXPECT_TRUE(t.c_cflag & CREAD);
    EXPECT_TRUE(t.c_cflag & CLOCAL);
    EXPECT_EQ(t.c_cc[VMIN], 0);
    if (c.flow & 7) {
        EXPECT_EQ(t.c_cc[VSTART], 0x11);
        EXPECT_EQ(t.c_cc[VSTOP], 0x13);
    }
}

INSTANTIATE_TEST_SUITE_P(Lines, SerialLineTest,
    ::testing::Values(
        // flow 0: DTR and RTS plainly raised, no handshake, no XON/XOFF
        LineCase{9600, 8, 0, 0, 0, B9600, CS8, 0, false},
        // flow 7: both handshakes and XON/XOFF
        LineCase{9600, 8, 0, 0, 7, B9600, CS8 | CRTSCTS, IXON | IXOFF, true},
        LineCase{9600, 8, 0, 0, 1, B9600, CS8, 0, true},
        LineCase{9600, 8, 0, 0, 2, B9600, CS8 | CRTSCTS, 0, false},
        LineCase{9600, 8, 0, 0, 4, B9600, CS8, IXON | IXOFF, false},
        // the high bits of the flow byte count for nothing
        LineCase{9600, 8, 0, 0, 0xF8, B9600, CS8, 0, false},
        // parity codes: none, odd, even, mark, space
        LineCase{4800, 7, 1, 0, 0, B4800, CS7 | PARENB | PARODD, INPCK, false},
        LineCase{4800, 7, 2, 0, 0, B4800, CS7 | PARENB, INPCK, false},
        LineCase{4800, 7, 3, 0, 0, B4800, CS7 | PARENB | PARODD | CMSPAR, INPCK, false},
        LineCase{4800, 7, 4, 0, 0, B4800, CS7 | PARENB | CMSPAR, INPCK, false},
        // stop codes: one, one and a half (two on Linux), two
        LineCase{19200, 8, 0, 1, 0, B19200, CS8 | CSTOPB, 0, false},
        LineCase{19200, 8, 0, 2, 0, B19200, CS8 | CSTOPB, 0, false},
        LineCase{115200, 5, 0, 0, 0, B115200, CS5, 0, false},
        LineCase{2400, 6, 2, 2, 3, B2400, CS6 | PARENB | CSTOPB | CRTSCTS, INPCK, true}));

TEST(SerialLineRefusal, ValuesTheLineCannotTake)
{
    struct Case
    {
        int rate, bits, parity, stop;
    };
    for (const Case c : {Case{9601, 8, 0, 0}, Case{9600, 9, 0, 0}, Case{9600, 4, 0, 0}, Case{9600, 8, 5, 0},
             Case{9600, 8, 0, 3}, Case{0, 8, 0, 0}}) {
        EXPECT_EQ(ComputeSerialLine(termios{}, c.rate, c.bits, std::uint8_t(c.parity), std::uint8_t(c.stop), 0).error,
            EINVAL)
            << c.rate << " " << c.bits << " " << c.parity << " " << c.stop;
    }
}

} // namespace
