#pragma once

#include <QByteArray>

// The storage form of shape records: byte k (counted from 1) of the record
// written as the two upper-case hexadecimal digits of (byte XOR (k mod 256)).
// It keeps binary radius data safe in text columns, XML and strings.

QByteArray ScrambleToHex(const QByteArray &bytes);

// Reads the storage form back. Pairs are taken from the first character on; a
// pair that begins with CR or LF is skipped whole, so a CR LF between two pairs
// does no harm. A pair that is not hexadecimal reads as 0 and a single last
// digit is read alone. Never fails.
QByteArray UnscrambleHex(const QByteArray &text);
