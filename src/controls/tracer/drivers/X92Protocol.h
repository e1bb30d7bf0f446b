#pragma once

#include <QByteArray>

// The framing and the answer fields of the X92 tracer protocol: plain
// routines, shared by the driver and its tests.
namespace X92 {

inline constexpr char FS = 0x1c;
inline constexpr char EM = 0x19;
inline constexpr char ACK = 0x06;
inline constexpr char ETB = 0x17;
inline constexpr char Escape = 0x1b;

// The host's two messages before framing: the job request (50 bytes) and the
// closing message (18 bytes).
QByteArray JobRequest();
QByteArray ClosingMessage();

} // namespace X92

// The message, its CRC-16 (start value 0) low byte first, and then every
// byte of the link's control set (0x06, 0x11, 0x13, 0x15 to 0x19, 0x1B, 0x1C)
// replaced by 0x1B and the byte OR 0x80.
QByteArray FrameX92Message(const QByteArray &message);

// Undoes the stuffing: every 0x1B is dropped and the byte after it loses
// 0x80. A 0x1B as the last byte is dropped with nothing after it.
QByteArray UnstuffX92(const unsigned char *bytes, int count);

// The first five characters of a numeric field with its points removed and
// the rest moved to the front, padded with blanks to five. A field shorter
// than five characters is padded too.
QByteArray CompactDecimal(const QByteArray &field);

// The value of a numeric field starting at pos of the answer: its first
// four characters after CompactDecimal read as a decimal number, divided by
// divisor; characters that are no number read as 0.
double X92FieldNumber(const QByteArray &answer, int pos, int divisor);

// Where the value of field key of group lies in the unstuffed answer. Thrown
// ints, in the order of the checks: 176 no "00|" before the first zero byte,
// 276 no "FIN", 3 no line of the group, -4321 the key only beyond the group's
// line, 5 no key.
int FindX92Field(const QByteArray &answer, const char *group, const char *key);
