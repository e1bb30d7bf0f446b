/*
 * Translates the numeric line settings of a tracer into a termios structure, without opening or
 * changing a device. ComputeSerialLine looks the rate up through BaudConstant and checks every
 * code before it touches a flag. It then clears the groups of flags it owns and sets the wanted
 * ones. The caller gets the result by value and must look at its error field before using the
 * settings.
 */
#include "SerialLine.h"

#include <cerrno>
#include <utility>

speed_t BaudConstant(int rate)
{
    static constexpr std::pair<int, speed_t> rates[] = {
        {50, B50}, {75, B75}, {110, B110}, {134, B134}, {150, B150}, {200, B200}, {300, B300}, {600, B600},
        {1200, B1200}, {1800, B1800}, {2400, B2400}, {4800, B4800}, {9600, B9600}, {19200, B19200},
        {38400, B38400}, {57600, B57600}, {115200, B115200}, {230400, B230400}, {460800, B460800},
        {500000, B500000}, {576000, B576000}, {921600, B921600}, {1000000, B1000000}, {1152000, B1152000},
        {1500000, B1500000}, {2000000, B2000000}, {2500000, B2500000}, {3000000, B3000000},
        {3500000, B3500000}, {4000000, B4000000}};
    for (const auto &[value, constant] : rates)
        if (value == rate)
            return constant;
    return B0;
}

SerialLineSetup ComputeSerialLine(const termios &current, int rate, int charLength, std::uint8_t parity,
    std::uint8_t stopCode, std::uint8_t flowCtrl)
{
    SerialLineSetup r;
    termios &t = r.settings;
    // Flags and control characters not named below keep the line's current values; after an error
    // the settings are this copy, unchanged.
    t = current;

    const speed_t speed = BaudConstant(rate);
    tcflag_t size = 0;
    switch (charLength) {
    case 5: size = CS5; break;
    case 6: size = CS6; break;
    case 7: size = CS7; break;
    case 8: size = CS8; break;
    default: r.error = EINVAL;
    }
    // B0 marks an unknown rate here; set on a line it would mean hang up, so it must not get
    // through.
    if (speed == B0 || parity > 4 || stopCode > 2)
        r.error = EINVAL;
    if (r.error)
        return r;

    // raw line
    t.c_iflag &= ~tcflag_t(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON | IXOFF | IXANY
        | IGNPAR | INPCK | IUCLC | IMAXBEL);
    t.c_oflag &= ~tcflag_t(OPOST);
    t.c_lflag &= ~tcflag_t(ECHO | ECHONL | ECHOE | ECHOK | ICANON | ISIG | IEXTEN);
    // The size bits must be cleared before the new ones go in: CS6 ORed into a leftover CS7 would
    // read as CS8.
    t.c_cflag &= ~tcflag_t(CSIZE | PARENB | PARODD | CMSPAR | CSTOPB | CRTSCTS);
    t.c_cflag |= size | CREAD | CLOCAL;
    t.c_cc[VMIN] = 0;
    t.c_cc[VTIME] = 0;
    cfsetispeed(&t, speed);
    cfsetospeed(&t, speed);

    switch (parity) {
    case 1: t.c_cflag |= PARENB | PARODD; break;
    case 2: t.c_cflag |= PARENB; break;
    case 3: t.c_cflag |= PARENB | CMSPAR | PARODD; break;
    case 4: t.c_cflag |= PARENB | CMSPAR; break;
    default: break;
    }
    // IGNPAR and PARMRK stay cleared, so a byte with a parity error is read as a NUL byte.
    if (parity != 0)
        t.c_iflag |= INPCK;

    if (stopCode != 0)
        t.c_cflag |= CSTOPB;

    r.dtrHandshakeWanted = flowCtrl & 1;
    if (flowCtrl & 2)
        t.c_cflag |= CRTSCTS;
    if (flowCtrl & 4)
        t.c_iflag |= IXON | IXOFF;
    if (flowCtrl & 7) {
        t.c_cc[VSTART] = 0x11;
        t.c_cc[VSTOP] = 0x13;
    }
    return r;
}
