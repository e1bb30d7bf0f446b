#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <cstdint>

// One token of an OMA answer: a word (with its label code when it is a known
// label, else 9999), a one-byte separator with its code, or the end of the
// data (code 9998).
struct OmaToken
{
    static constexpr int Unknown = 9999;
    static constexpr int End = 9998;

    QByteArray text;
    int code = Unknown;
    bool separator = false;
};

// Cuts an OMA answer (FS, LABEL=value;value lines, RS, an optional CRC line,
// GS) into tokens and reads typed fields from it. Every read stays inside the
// data; numbers are decimal, whatever the locale ("010" is ten).
//
// The Huvitz dialect appends nothing to the data, reads an unreadable integer
// as the lowest 32-bit integer, gives every separator back from its text and
// real readers, and has a label dictionary of its own.
class OmaReader
{
public:
    enum class Dialect { Standard, Huvitz };

    // Separator codes
    static constexpr int FS = 1000, GS = 1001, DC1 = 1002, DC3 = 1003, ACK = 1004, NAK = 1005, ESC = 1006,
                         RS = 1007, SUB = 1008, CR = 1009, LF = 1010, Semicolon = 1011, Equals = 1012, At = 1013,
                         Comma = 1014, Star = 1015, Question = 1016;
    static constexpr int NoInteger = INT32_MIN;
    // Thrown (as an int) for a quoted word without its closing quote.
    static constexpr int UnterminatedQuote = 9876;

    explicit OmaReader(Dialect dialect = Dialect::Standard);

    // Copies the data; the standard dialect appends CR, LF, RS, GS.
    void setData(const char *bytes, qsizetype length);
    void setData(const QByteArray &bytes);

    OmaToken nextToken(bool crIsBlank);
    // A word is given back, a separator (or the end) consumed.
    OmaToken peek();
    // True, and consumed, when the next token is the separator with code.
    bool expect(int code);
    // A word with its dictionary code; a separator is given back.
    OmaToken readLabel();
    QByteArray readText();
    // 0 (Huvitz: NoInteger) with the token given back when it is no number.
    std::int32_t readInteger();
    float readReal();
    // The value codes of a DEV or REQ value; text receives the word.
    int readDevValue(QByteArray *text = nullptr);
    int readReqValue(QByteArray *text = nullptr);
    // Up to maxBytes bytes up to CR or LF (not taken).
    QByteArray readRestOfLine(int maxBytes);

    enum RawResult { RawFull = 0, RawEnd = 1, RawControl = 2, RawCr = 3 };
    // Up to count bytes: ESC takes the next byte less its high bit; CR is
    // taken and ends the read (RawCr); another control byte of the separator
    // table ends it untaken (RawControl); the end of the data gives RawEnd.
    // count becomes the number of bytes delivered.
    RawResult readRaw(unsigned char *buffer, int &count);
    // Bytes up to CR or LF (not taken), ESC as in readRaw; 0 when limit bytes
    // or the end come first.
    int readRawLine(unsigned char *buffer, int limit);
    void skipLine();

    qsizetype position() const { return m_pos; }
    qsizetype length() const { return m_data.size(); }
    bool atEnd() const { return m_pos >= m_data.size(); }
    Dialect dialect() const { return m_dialect; }

    // The separator code of a byte, 0 for none.
    static int separatorCode(unsigned char byte);
    static int labelCode(QByteArrayView word, Dialect dialect = Dialect::Standard);
    static int devValueCode(QByteArrayView word);
    static int reqValueCode(QByteArrayView word);

private:
    bool isBlank(unsigned char byte, bool crIsBlank) const;

    Dialect m_dialect;
    QByteArray m_data;
    qsizetype m_pos = 0;
};
