#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <span>

// Radius values inside binary R= lines: little-endian integers in 1/100 mm.
// Every byte after the first of a two-byte value, and the only byte of a
// one-byte value, is sent as ESC (0x1B) and byte + 0x80 when it is 0x7F or
// less, so that CR, LF and the record framing bytes cannot occur in the data
// (apart from the low byte of the first radius).

inline constexpr char OmaEsc = '\x1B';

// The escaped bytes of the value (byte count 1 or 2). A two-byte unsigned
// value whose low byte would be CR is written 1/100 mm larger, so that the
// line is not cut there. Values outside the range of the byte count are held
// at its ends (one byte signed: -128 to 127; two bytes unsigned: 0 to 65535).
QByteArray EncodeRadiusBytes(int value, bool isSigned, int byteCount);

// The same encoding without the CR guard.
QByteArray EncodeEscapedInt(int value, bool isSigned, int byteCount);

// Reads one value from the start of the text; escapes receives the number of
// escape pairs it used, so the value took byteCount + escapes characters. An
// ESC followed by ESC is the byte 0x1B itself. A text that ends inside the
// value gives the bytes that are there.
int DecodeRadiusBytes(QByteArrayView text, int byteCount, int &escapes, bool isSigned);

// Walks the data of a binary R= line value by value.
class RadiusReader
{
public:
    explicit RadiusReader(QByteArrayView data)
        : m_data(data)
    {
    }

    bool atEnd() const { return m_pos >= m_data.size(); }
    qsizetype position() const { return m_pos; }

    int read(int byteCount, bool isSigned);
    // The first radius and the absolute radii of TRCFMT 2: two bytes unsigned.
    int readAbsolute() { return read(2, false); }
    // The differences of TRCFMT 3: one byte signed.
    int readDifference() { return read(1, true); }

private:
    QByteArrayView m_data;
    qsizetype m_pos = 0;
};

// Binary-differential data of a side (TRCFMT 3): the first radius as two
// bytes, then one signed byte per further point. Each difference is taken
// against the radius a reader will have decoded up to there, so the rounding
// of single steps does not add up along the shape; a step beyond one byte is
// carried on to the following points. Radii are held within 0 to 655.35 mm.
QByteArray EncodeDifferentialData(std::span<const double> radiiMm);
