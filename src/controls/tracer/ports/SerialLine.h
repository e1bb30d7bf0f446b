#pragma once

#include <cstdint>
#include <termios.h>

// The serial line settings of a tracer (baud rate, data bits, parity code,
// stop-bit code and flow-control bits as the control's properties give them)
// as termios settings.
//
// Parity codes: 0 none, 1 odd, 2 even, 3 mark, 4 space (mark and space through
// CMSPAR); parity checking of input is on for every code but 0. Stop-bit
// codes: 0 one, 1 one and a half, 2 two; termios has no one and a half, so 1
// gives two. Flow-control bits: bit 0 DSR/DTR handshake, which termios lacks
// (DTR is raised and stays up, the caller logs it), bit 1 CTS/RTS handshake
// (CRTSCTS), bit 2 XON/XOFF both ways with the characters 0x11 and 0x13.
// The line is raw: no echo, no line editing, no character translation, no
// signals; reads return at once (VMIN 0, VTIME 0) and the port waits itself.
struct SerialLineSetup
{
    termios settings{};
    bool dtrHandshakeWanted = false; // flow bit 0
    int error = 0; // EINVAL when the baud rate, data bits or a code is not one the line can take
};

SerialLineSetup ComputeSerialLine(const termios &current, int rate, int charLength, std::uint8_t parity,
    std::uint8_t stopCode, std::uint8_t flowCtrl);

// The termios speed for a baud rate, or B0 when termios has none for it.
speed_t BaudConstant(int rate);
