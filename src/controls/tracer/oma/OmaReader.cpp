/*
 * Turns the bytes of an OMA answer into tokens and typed values with one forward cursor, m_pos,
 * over a private copy of the data. nextToken does the cutting; the typed readers call it and put
 * the cursor back when a token of the wrong kind comes, so a caller can try something else at the
 * same place. The raw readers bypass tokens and move the same cursor byte by byte. Words become
 * codes through dictionaries that all readers share. setData must come first, since it loads the
 * data and rewinds the cursor.
 */
#include "OmaReader.h"

#include "OmaLabels.h"

#include <QHash>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace {

constexpr unsigned char EscByte = 0x1B;

struct Dictionaries
{
    QHash<QByteArray, int> standard;
    QHash<QByteArray, int> huvitz;
    QHash<QByteArray, int> dev;
    QHash<QByteArray, int> req;
};

// A code is the label's place in its list plus the list's first code, so the lists must keep their
// order and agree with the constants in OmaLabels.h. A label added in the middle would shift the
// codes behind it.
Dictionaries makeDictionaries()
{
    Dictionaries d;
    const char *fixed[] = {"ANS", "CRC", "D", "DEF", "DEV", "DO", "ENDDEF", "HID", "INFO", "JOB", "MESG", "MID",
        "MNAME", "MODEL", "MSL", "OMAV", "OPERID", "REM", "REQ", "SN", "STATUS", "TIMEOUT", "TRCFMT", "VEN", "ZFMT"};
    int code = 1;
    for (const char *label : fixed)
        d.standard.insert(label, code++);
    d.standard.insert("DRILL", 237);
    d.standard.insert("DRILLE", 238);
    d.standard.insert("CIRC3D", 239);

    // The order is not strictly alphabetical (CTHICK follows LSIZ, CLIENT follows PADTHK), so
    // sorting would change codes. A is 100, BEVC at index 14 is 114, and SWIDTH ends the list at
    // 233.
    const char *lens[] = {"A", "ACCN", "ACOAT", "ADD", "ADD2", "AVAL", "AX", "BACK", "BCOCIN", "BCOCUP", "BCSGIN",
        "BCSGUP", "BCTHK", "BETHK", "BEVC", "BEVP", "BLKB", "BLKCMP", "BLKD", "BLKTYP", "BPRVA", "BPRVM", "BRGSIZ",
        "BSIZ", "CIRC", "COLR", "CPRVA", "CPRVM", "CRIB", "CSIZ", "CYL", "DBL", "DIA", "EECMP", "ELLH", "ETYP",
        "EYESIZ", "FBFCUP", "FBFCIN", "FBOCUP", "FBOCIN", "FBSGUP", "FBSGIN", "FCOAT", "FCOCIN", "FCOCUP", "FCOL",
        "FCRV", "FCSGIN", "FCSGUP", "FINCMP", "FLATA", "FLATB", "FMAT", "FMFR", "FRAM", "FRNT", "FTTHK", "FTYP",
        "GAX", "GBASE", "GBASEX", "GCROS", "GCROSX", "GPRVA", "GPRVM", "GTHK", "HBOX", "IFRNT", "IPD", "KPRVA",
        "KPRVM", "LAPBAS", "LAPBASX", "LAPCRS", "LAPCRSX", "LAPM", "LAPPRB", "LENPRB", "LIND", "LMATID", "LMATNAME",
        "LMATTYPE", "LMFR", "LNAM", "LSIZ", "CTHICK", "LTYP", "MBASE", "MBD", "NPD", "OCHT", "OPC", "OPCF", "OPCB",
        "OTHK", "PADTHK", "CLIENT", "PINB", "PIND", "POLISH", "PREEDGE", "PRVA", "PRVM", "R", "RNGCMP", "RNGD",
        "RNGH", "RPRVA", "RPRVM", "RXNM", "SAGBD", "SAGCD", "SAGRD", "SBBCUP", "SBBCIN", "SBEV", "SBFCUP", "SBFCIN",
        "SBOCUP", "SBOCIN", "SBSGUP", "SBSGIN", "SDEPTH", "SEGHT", "SGOCIN", "SGOCUP", "SLBP", "SLHT", "SLDRP",
        "SPEED", "SPH", "SVAL", "SWIDTH"};
    code = 100;
    for (const char *label : lens)
        d.standard.insert(label, code++);
    // ten more labels on the codes of SEGHT to SWIDTH
    const char *shared[] = {"THKA", "THKCMP", "THKP", "THNA", "THNP", "TIND", "TINT", "TPSIZ", "TPTYP", "VBOX"};
    code = 224;
    for (const char *label : shared)
        d.standard.insert(label, code++);
    d.standard.insert("Z", 234);
    d.standard.insert("ZA", 235);
    d.standard.insert("ZTILT", 236);

    // Copied once the standard table is complete, so the dialect inherits its labels. The removed
    // ones then read as Unknown: CIRC is 124 in the standard dialect but 9999 here, where P_R_CIR
    // carries 124 instead.
    d.huvitz = d.standard;
    for (const char *gone : {"DRILL", "DRILLE", "CIRC3D", "CIRC", "DBL", "FCRV", "FTYP", "ZTILT"})
        d.huvitz.remove(gone);
    d.huvitz.insert("P_R_CIR", OmaLabel::P_R_CIR);
    d.huvitz.insert("P_FPD", OmaLabel::P_FPD);
    d.huvitz.insert("P_R_FC", OmaLabel::P_R_FC);
    d.huvitz.insert("FTYPE", OmaLabel::FTYPE);
    d.huvitz.insert("P_R_3D_ANGLE", OmaLabel::P_R_3D_ANGLE);
    d.huvitz.insert("P_L_CIR", OmaLabel::P_L_CIR);
    d.huvitz.insert("P_L_FC", OmaLabel::P_L_FC);
    d.huvitz.insert("P_L_3D_ANGLE", OmaLabel::P_L_3D_ANGLE);
    d.huvitz.insert("LAYOUT", OmaLabel::LAYOUT);

    code = 39;
    for (const char *v : {"TRC", "PTG", "EDG", "SBK", "FBK", "GEN", "AGN", "UPL", "DNL"})
        d.dev.insert(v, code++);
    code = 26;
    for (const char *v : {"INI", "TRC", "PTG", "EDG", "SBK", "FBK", "AGN", "GEN", "UPL", "DNL", "MNT", "ERR", "INF"})
        d.req.insert(v, code++);
    return d;
}

const Dictionaries &dictionaries()
{
    static const Dictionaries d = makeDictionaries();
    return d;
}

// The longest decimal number at the start of word, as "%i" without its octal
// and hexadecimal forms; false when there is none.
bool decimalPrefix(QByteArrayView word, std::int32_t &value)
{
    qsizetype i = 0;
    bool negative = false;
    if (i < word.size() && (word[i] == '+' || word[i] == '-'))
        negative = word[i++] == '-';
    const qsizetype digits = i;
    long long v = 0;
    while (i < word.size() && word[i] >= '0' && word[i] <= '9') {
        // Digits beyond the 32-bit range are passed over but no longer added, so v cannot overflow
        // however long the word is. 99999999999 stops growing at 9999999999 and is clamped to
        // 2147483647.
        if (v <= 2147483648LL)
            v = v * 10 + (word[i] - '0');
        ++i;
    }
    if (i == digits)
        return false;
    if (negative)
        v = -v;
    value = std::int32_t(std::clamp<long long>(v, std::numeric_limits<std::int32_t>::min(),
        std::numeric_limits<std::int32_t>::max()));
    return true;
}

// The longest real number at the start of word, as "%f" reads it (without
// infinities and NaN); false when there is none or it does not fit a float.
bool realPrefix(QByteArrayView word, float &value)
{
    qsizetype i = 0;
    if (i < word.size() && (word[i] == '+' || word[i] == '-'))
        ++i;
    qsizetype mantissa = 0;
    while (i < word.size() && word[i] >= '0' && word[i] <= '9')
        ++i, ++mantissa;
    if (i < word.size() && word[i] == '.') {
        ++i;
        while (i < word.size() && word[i] >= '0' && word[i] <= '9')
            ++i, ++mantissa;
    }
    if (mantissa == 0)
        return false;
    if (i < word.size() && (word[i] == 'e' || word[i] == 'E')) {
        // The exponent counts only when it has digits: "1.5e3" is taken whole, but "1.5e" and
        // "1.5e+" stop before the e and give 1.5.
        qsizetype j = i + 1;
        if (j < word.size() && (word[j] == '+' || word[j] == '-'))
            ++j;
        const qsizetype expDigits = j;
        while (j < word.size() && word[j] >= '0' && word[j] <= '9')
            ++j;
        if (j > expDigits)
            i = j;
    }
    bool ok = false;
    const double d = QByteArray(word.first(i).data(), i).toDouble(&ok);
    if (!ok || !std::isfinite(d) || std::fabs(d) > std::numeric_limits<float>::max())
        return false;
    value = float(d);
    return true;
}

} // namespace

OmaReader::OmaReader(Dialect dialect)
    : m_dialect(dialect)
{
}

void OmaReader::setData(const char *bytes, qsizetype length)
{
    // A negative length becomes 0 here; QByteArray would take it as a request to measure the text
    // up to a zero byte.
    m_data = QByteArray(bytes, std::max<qsizetype>(length, 0));
    // The added tail makes GS the last byte, so nextToken, which does not take a final word byte,
    // cannot cut the last word of a standard answer.
    if (m_dialect == Dialect::Standard)
        m_data.append("\r\n\x1e\x1d", 4);
    m_pos = 0;
}

void OmaReader::setData(const QByteArray &bytes)
{
    setData(bytes.constData(), bytes.size());
}

int OmaReader::separatorCode(unsigned char byte)
{
    switch (byte) {
    case 0x1C: return FS;
    case 0x1D: return GS;
    case 0x11: return DC1;
    case 0x13: return DC3;
    case 0x06: return ACK;
    case 0x15: return NAK;
    case 0x1B: return ESC;
    case 0x1E: return RS;
    case 0x1A: return SUB;
    case 0x0D: return CR;
    case 0x0A: return LF;
    case ';': return Semicolon;
    case '=': return Equals;
    case '@': return At;
    case ',': return Comma;
    case '*': return Star;
    case '?': return Question;
    default: return 0;
    }
}

int OmaReader::labelCode(QByteArrayView word, Dialect dialect)
{
    const auto &table = dialect == Dialect::Standard ? dictionaries().standard : dictionaries().huvitz;
    return table.value(word.toByteArray(), OmaToken::Unknown);
}

int OmaReader::devValueCode(QByteArrayView word)
{
    return dictionaries().dev.value(word.toByteArray(), OmaToken::Unknown);
}

// A word outside the table still counts as a request and gives ReqAny (400); only an empty word
// gives Unknown.
int OmaReader::reqValueCode(QByteArrayView word)
{
    if (word.isEmpty())
        return OmaToken::Unknown;
    return dictionaries().req.value(word.toByteArray(), OmaLabel::ReqAny);
}

// LF is blank whatever crIsBlank says, so nextToken skips it and does not return the LF code. CR
// is a separator unless the caller asks for it to be blank.
bool OmaReader::isBlank(unsigned char byte, bool crIsBlank) const
{
    return byte == '\t' || byte == '\n' || byte == ' ' || (crIsBlank && byte == '\r');
}

// Skips blanks, then tries separator, quoted word and plain word in that order. A word comes back
// with the code Unknown, since the lookup is left to the callers that know which dictionary
// applies.
OmaToken OmaReader::nextToken(bool crIsBlank)
{
    const qsizetype n = m_data.size();
    const auto *d = reinterpret_cast<const unsigned char *>(m_data.constData());
    while (m_pos < n && isBlank(d[m_pos], crIsBlank))
        ++m_pos;
    OmaToken t;
    if (m_pos >= n) {
        t.code = OmaToken::End;
        return t;
    }
    if (const int code = separatorCode(d[m_pos])) {
        t.text = QByteArray(1, char(d[m_pos]));
        t.code = code;
        t.separator = true;
        ++m_pos;
        return t;
    }
    const qsizetype start = m_pos;
    if (d[m_pos] == '"') {
        const char *close = static_cast<const char *>(std::memchr(d + m_pos + 1, '"', size_t(n - m_pos - 1)));
        if (!close)
            throw int(UnterminatedQuote);
        m_pos = close - m_data.constData() + 1;
        // Both quotes stay in the text, and blanks and separators between them are ordinary text.
        t.text = m_data.mid(start, m_pos - start);
        return t;
    }
    // the last byte of the data ends a word without being taken
    while (m_pos < n - 1 && !isBlank(d[m_pos], true) && !separatorCode(d[m_pos]))
        ++m_pos;
    // With the three bytes ABC and no tail, the first call gives AB and stops on C; the next call
    // lands here and reports the end.
    if (m_pos == start) {
        // a lone word byte at the very end: nothing more to read
        m_pos = n;
        t.code = OmaToken::End;
        return t;
    }
    t.text = m_data.mid(start, m_pos - start);
    return t;
}

OmaToken OmaReader::peek()
{
    const qsizetype saved = m_pos;
    OmaToken t = nextToken(false);
    if (!t.separator && t.code != OmaToken::End)
        m_pos = saved;
    return t;
}

bool OmaReader::expect(int code)
{
    const qsizetype saved = m_pos;
    const OmaToken t = nextToken(false);
    if (t.separator && t.code == code)
        return true;
    m_pos = saved;
    return false;
}

// CR counts as blank here, so line ends and empty lines ahead of the label are passed over.
OmaToken OmaReader::readLabel()
{
    const qsizetype saved = m_pos;
    OmaToken t = nextToken(true);
    if (t.separator) {
        m_pos = saved;
        return t;
    }
    if (t.code != OmaToken::End)
        t.code = labelCode(t.text, m_dialect);
    return t;
}

QByteArray OmaReader::readText()
{
    const qsizetype saved = m_pos;
    const OmaToken t = nextToken(false);
    if (t.code == OmaToken::End)
        return {};
    if (!t.separator)
        return t.text;
    // In the standard dialect a question mark is a value of its own and is consumed. Another
    // separator means an empty field: with ";5" ahead, the result is empty and the semicolon stays
    // for the caller's expect.
    if (t.code == Question && m_dialect == Dialect::Standard)
        return t.text;
    m_pos = saved;
    return {};
}

std::int32_t OmaReader::readInteger()
{
    const std::int32_t failed = m_dialect == Dialect::Standard ? 0 : NoInteger;
    const qsizetype saved = m_pos;
    const OmaToken t = nextToken(false);
    std::int32_t value = 0;
    if (t.code == OmaToken::End)
        return failed;
    // A number followed by other characters passes, and the whole word is consumed: "12mm" gives
    // 12. Unlike in readReal, a question mark is given back in both dialects.
    if (t.separator || !decimalPrefix(t.text, value)) {
        m_pos = saved;
        return failed;
    }
    return value;
}

float OmaReader::readReal()
{
    const qsizetype saved = m_pos;
    const OmaToken t = nextToken(false);
    float value = 0;
    if (t.code == OmaToken::End)
        return 0;
    if (t.separator) {
        if (!(t.code == Question && m_dialect == Dialect::Standard))
            m_pos = saved;
        return 0;
    }
    if (!realPrefix(t.text, value)) {
        m_pos = saved;
        return 0;
    }
    return value;
}

int OmaReader::readDevValue(QByteArray *text)
{
    const qsizetype saved = m_pos;
    const OmaToken t = nextToken(false);
    if (t.separator || t.code == OmaToken::End) {
        if (t.separator)
            m_pos = saved;
        if (text)
            text->clear();
        return OmaToken::Unknown;
    }
    if (text)
        *text = t.text;
    return devValueCode(t.text);
}

int OmaReader::readReqValue(QByteArray *text)
{
    const qsizetype saved = m_pos;
    const OmaToken t = nextToken(false);
    if (t.separator || t.code == OmaToken::End) {
        if (t.separator)
            m_pos = saved;
        if (text)
            text->clear();
        return OmaToken::Unknown;
    }
    if (text)
        *text = t.text;
    return reqValueCode(t.text);
}

// Works on bytes, not tokens, so leading blanks, separators and quotes stay in the result. A line
// longer than maxBytes leaves its remainder unread.
QByteArray OmaReader::readRestOfLine(int maxBytes)
{
    const qsizetype start = m_pos;
    while (m_pos < m_data.size() && m_pos - start < maxBytes && m_data[m_pos] != '\r' && m_data[m_pos] != '\n')
        ++m_pos;
    return m_data.mid(start, m_pos - start);
}

// buffer must have room for the count passed in. On RawFull the cursor stands right behind the
// last byte delivered, so a line end that follows is still unread.
OmaReader::RawResult OmaReader::readRaw(unsigned char *buffer, int &count)
{
    const int wanted = std::max(count, 0);
    const auto *d = reinterpret_cast<const unsigned char *>(m_data.constData());
    int got = 0;
    RawResult result = RawFull;
    while (got < wanted) {
        if (m_pos >= m_data.size()) {
            result = RawEnd;
            break;
        }
        const unsigned char b = d[m_pos];
        if (b == EscByte) {
            if (m_pos + 1 >= m_data.size()) {
                m_pos = m_data.size();
                result = RawEnd;
                break;
            }
            // The mask lets an escaped pair carry a byte that would otherwise end the read: ESC
            // 0x8D yields 0x0D, and ESC 0x80, the form in which TracerOMA::Receive stores a zero
            // byte, yields 0.
            buffer[got++] = d[m_pos + 1] & 0x7F;
            m_pos += 2;
            continue;
        }
        if (b == '\r') {
            ++m_pos;
            result = RawCr;
            break;
        }
        // Only control bytes end the data here; a comma or semicolon has a separator code too, but
        // is an ordinary value in raw data.
        if (b < 0x20 && separatorCode(b)) {
            result = RawControl;
            break;
        }
        buffer[got++] = b;
        ++m_pos;
    }
    count = got;
    return result;
}

int OmaReader::readRawLine(unsigned char *buffer, int limit)
{
    const auto *d = reinterpret_cast<const unsigned char *>(m_data.constData());
    int got = 0;
    for (;;) {
        if (m_pos >= m_data.size())
            return 0;
        const unsigned char b = d[m_pos];
        // The line end is tested before the limit, so a line of exactly limit bytes is accepted.
        // An empty line also gives 0, and after a failure the cursor is not moved back.
        if (b == '\r' || b == '\n')
            return got;
        if (got >= limit)
            return 0;
        if (b == EscByte) {
            if (m_pos + 1 >= m_data.size()) {
                m_pos = m_data.size();
                return 0;
            }
            buffer[got++] = d[m_pos + 1] & 0x7F;
            m_pos += 2;
            continue;
        }
        buffer[got++] = b;
        ++m_pos;
    }
}

// Stops behind the first CR or LF. Of a CR LF pair the LF remains; nextToken skips it as a blank,
// but the raw readers would meet it.
void OmaReader::skipLine()
{
    while (m_pos < m_data.size()) {
        const char b = m_data[m_pos++];
        if (b == '\r' || b == '\n')
            return;
    }
}
