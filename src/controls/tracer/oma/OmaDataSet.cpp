/*
 * Turns OMA messages from a tracer into texts, measurements and value arrays. feed() gives the
 * message to the reader and lets FeedOmaRecords call processRecord() for one record after another,
 * which branches on the label. A TRCFMT or ZFMT record sets the current format, side and start
 * index, and readValues() decodes the R or Z lines behind it by these, so the order of records
 * matters. Results build up over several feeds; reset() empties the formats and arrays. Value
 * lines that do not fit set valuesRefused for the message.
 */
#include "OmaDataSet.h"

#include "OmaLabels.h"

#include <algorithm>

// Values come as 16-bit items, 8-bit differences or 4-bit changes to the last difference; reserved
// items switch the width and give no value. Example: 16-bit 1000, then 8-bit 5 gives 1005, then
// 4-bit 1 makes the difference 6 and gives 1011. Returns -1 when the nibbles run out before count
// values are made.
int DecodePackedBinary(const unsigned char *line, int length, int count, std::int32_t *values)
{
    const int total = std::max(length, 0) * 2;
    int nibble = 0;
    // Takes k nibbles, the high half of a byte first. Items are not byte-aligned: after an odd
    // number of 4-bit items the next one starts in mid-byte.
    auto take = [&](int k, int &out) {
        if (nibble + k > total)
            return false;
        out = 0;
        for (int i = 0; i < k; ++i, ++nibble) {
            const unsigned char b = line[nibble / 2];
            out = (out << 4) | ((nibble % 2 == 0) ? (b >> 4) : (b & 0x0F));
        }
        return true;
    };
    enum { Mode16, Mode8, Mode4 } mode = Mode16;
    std::int32_t previous = 0;
    std::int16_t d = 0;
    int produced = 0;
    while (produced < count) {
        int raw = 0;
        std::int32_t value = 0;
        if (mode == Mode16) {
            if (!take(4, raw))
                return -1;
            // four nibbles: the low byte first, each byte high half first
            const int low = raw >> 8, high = raw & 0xFF;
            // Bytes 34 12 arrive as raw 0x3412 and become 0x1234, which is 4660.
            const std::int16_t item = std::int16_t(std::uint16_t(low | (high << 8)));
            if (item == -32768) {
                mode = Mode8;
                continue;
            }
            value = item;
            // 16-bit items do not use the difference themselves, but a later 4-bit item adds to
            // the last one, whichever width set it.
            d = std::int16_t(value - previous);
        } else if (mode == Mode8) {
            if (!take(2, raw))
                return -1;
            const std::int8_t item = std::int8_t(std::uint8_t(raw));
            // -128 narrows to 4 bits and -127 goes back to 16, so real differences run from -126
            // to 127.
            if (item == -128) {
                mode = Mode4;
                continue;
            }
            if (item == -127) {
                mode = Mode16;
                continue;
            }
            d = item;
            value = previous + d;
        } else {
            if (!take(1, raw))
                return -1;
            // Sign-extends the nibble: 15 becomes -1, and 8 becomes -8, the way back to 8-bit
            // items.
            const int item = raw >= 8 ? raw - 16 : raw;
            if (item == -8) {
                mode = Mode8;
                continue;
            }
            d = std::int16_t(d + item);
            value = previous + d;
        }
        values[produced++] = value;
        previous = value;
    }
    // A half-used byte counts as used: 5 nibbles give 3 bytes.
    return (nibble + 1) / 2;
}

OmaDataSet::OmaDataSet()
{
    reset();
}

void OmaDataSet::reset()
{
    currentSide = -1;
    radiusIndex = 0;
    zIndex = 0;
    m_current = -1;
    requestKind = 99;
    requestText.clear();
    for (QByteArray *text : {&VEN, &MODEL, &OMAV, &MNAME, &MID, &DEF, &JOB})
        text->clear();
    traceFormats.clear();
    deviceKind = 99;
    defNumber = -1;
    circRight = circLeft = 0;
    ztiltRight = ztiltLeft = 0;
    dbl = 0;
    fcrvRight = fcrvLeft = 0;
    ftyp = 0;
    hboxRight = hboxLeft = 0;
    vboxRight = vboxLeft = 0;
    rightPresent = leftPresent = false;
    // readValues() writes by index and never grows the arrays, so they must keep this full size.
    for (auto *values : {&rightRadii, &leftRadii, &rightZ, &leftZ})
        values->assign(MaxValues, 0);
    radiusCount = 0;
    zCount = 0;
    largestTrcfmtCount = largestZfmtCount = largestTrcfmtFormat = largestZfmtFormat = 0;
}

// The pointer goes into traceFormats, so it must not be held across the next TRCFMT or ZFMT
// record, which appends there.
const OmaTraceFormat *OmaDataSet::currentFormat() const
{
    return m_current >= 0 ? &traceFormats[size_t(m_current)] : nullptr;
}

int OmaDataSet::feed(const QByteArray &text)
{
    return feed(text.constData(), text.size());
}

int OmaDataSet::feed(const char *bytes, qsizetype length)
{
    reader.setData(bytes, length);
    // Cleared for each message, while arrays and indexes carry on from the feed before.
    valuesRefused = false;
    return FeedOmaRecords(reader, [this] { return processRecord(); });
}

std::vector<std::int32_t> &OmaDataSet::sideArray(bool radii)
{
    if (radii)
        return currentSide == 1 ? leftRadii : rightRadii;
    return currentSide == 1 ? leftZ : rightZ;
}

// A lone value stands for both sides: 135.5 sets both, 135.5;136 sets them apart.
void OmaDataSet::readPair(float &right, float &left)
{
    right = reader.readReal();
    left = reader.expect(OmaReader::Semicolon) ? reader.readReal() : right;
}

// Of two values, each one over 100 is divided by 5 on its own, so 250;48 gives 50 and 48. A lone
// value goes to both sides undivided.
void OmaDataSet::readBox(float &right, float &left)
{
    right = reader.readReal();
    if (reader.expect(OmaReader::Semicolon)) {
        left = reader.readReal();
        if (right > 100)
            right /= 5;
        if (left > 100)
            left /= 5;
    } else {
        left = right;
    }
}

// The new format becomes current before it is parsed, so a record that breaks off at a missing
// semicolon still leaves one with the fields read so far. The matching index returns to 0, and
// later values overwrite the array from its start.
int OmaDataSet::readTraceFormat(int kind)
{
    if (kind == 1)
        radiusIndex = 0;
    else
        zIndex = 0;
    OmaTraceFormat f;
    f.kind = kind;
    traceFormats.push_back(f);
    m_current = int(traceFormats.size()) - 1;
    OmaTraceFormat &cur = traceFormats.back();
    int &largestFormat = kind == 1 ? largestTrcfmtFormat : largestZfmtFormat;
    int &largestCount = kind == 1 ? largestTrcfmtCount : largestZfmtCount;

    cur.format = reader.readInteger();
    largestFormat = std::max(largestFormat, cur.format);
    if (!reader.expect(OmaReader::Semicolon))
        return -1;
    cur.count = reader.readInteger();
    largestCount = std::max(largestCount, cur.count);
    if (!reader.expect(OmaReader::Semicolon))
        return -1;
    reader.readText(); // sampling, E or U
    if (!reader.expect(OmaReader::Semicolon))
        return -1;
    // B stores its values in the right arrays. Any other text leaves currentSide as an earlier
    // format set it.
    const QByteArray side = reader.readText();
    if (side == "R") {
        cur.side = 1;
        currentSide = 0;
    } else if (side == "L") {
        cur.side = 2;
        currentSide = 1;
    } else if (side == "B") {
        cur.side = 3;
        currentSide = 0;
    }
    // The type is read only after an ANS other than INI. A missing one counts as F, an unknown one
    // gives 0.
    if (answerMode == 2) {
        if (reader.expect(OmaReader::Semicolon)) {
            const QByteArray type = reader.readText();
            cur.traceType = type == "F" ? 1 : type == "P" ? 2 : type == "D" ? 3 : 0;
        } else {
            cur.traceType = 1;
        }
    }
    return kind == 1 ? 9 : 10;
}

void OmaDataSet::readValues(bool radii)
{
    if (m_current < 0 || currentSide < 0) {
        // values without a trace format to say how they are written
        reader.skipLine();
        return;
    }
    // Only radii mark a side as present; Z lines leave the flags alone.
    if (radii)
        (currentSide == 1 ? leftPresent : rightPresent) = true;
    OmaTraceFormat &format = traceFormats[size_t(m_current)];
    std::vector<std::int32_t> &values = sideArray(radii);
    int &index = radii ? radiusIndex : zIndex;
    int &count = radii ? radiusCount : zCount;
    // A value that fails this test is written but does not move the index, so the next one
    // overwrites it.
    auto advances = [radii](std::int32_t v) { return radii ? v > 0 : v != 0; };

    switch (format.format) {
    case 1: { // ASCII
        // A binary line can have filled the array and left the index at 4096.
        if (index > MaxValues - 1)
            return;
        for (;;) {
            const std::int32_t v = reader.readInteger();
            values[size_t(index)] = v;
            // Zeros drop out: 2500;0;2510 is kept as 2500, 2510 with a count of 2. The index stops
            // at slot 4095, so surplus values overwrite that slot instead of running past the end.
            if (advances(v) && index < MaxValues - 1)
                ++index;
            if (!reader.expect(OmaReader::Semicolon))
                break;
        }
        count = index;
        return;
    }
    case 2: // binary, 16-bit little-endian
    case 3: { // a 16-bit start value, then 8-bit differences
        const bool differences = format.format == 3;
        // The count comes from the device and sizes the buffer below, so it is checked first.
        // Differences need at least 1, the start value.
        if (format.count < (differences ? 1 : 0) || format.count > MaxValues) {
            valuesRefused = true;
            reader.skipLine();
            return;
        }
        // Differences take 2 bytes for the start and 1 for each further value, so a count of 3
        // reads 4 bytes, where plain binary reads 6.
        int n = differences ? format.count + 1 : 2 * format.count;
        std::vector<unsigned char> raw(static_cast<size_t>(n));
        const OmaReader::RawResult result = reader.readRaw(raw.data(), n);
        const bool usable = result == OmaReader::RawFull || (result == OmaReader::RawCr && (radii || differences));
        if (!usable) {
            valuesRefused = true;
            return;
        }
        std::vector<std::int32_t> decoded;
        if (differences) {
            if (n < 2)
                return;
            // The low byte comes first: C4 09 05 FE gives 2500, then 2505 and 2503.
            std::int32_t v = raw[0] | (raw[1] << 8);
            decoded.push_back(v);
            for (int k = 2; k < n; ++k) {
                v += std::int8_t(raw[size_t(k)]);
                decoded.push_back(v);
            }
        } else {
            for (int k = 0; k + 1 < n; k += 2)
                decoded.push_back(raw[size_t(k)] | (raw[size_t(k + 1)] << 8));
        }
        // Tested for the whole line before the first store, so a line that does not fit leaves the
        // array untouched.
        if (index + int(decoded.size()) > MaxValues) {
            valuesRefused = true;
            return;
        }
        for (const std::int32_t v : decoded) {
            values[size_t(index)] = v;
            // Z keeps its zeros here, unlike in ASCII; radii still drop values that are not above
            // 0.
            if (!radii || advances(v))
                ++index;
        }
        count = index;
        // The announced count gives way to the number of values held.
        format.count = index;
        return;
    }
    case 4: { // packed binary
        std::vector<unsigned char> line(3000);
        const int length = reader.readRawLine(line.data(), 3000);
        bool decodedAll = false;
        if (length > 0 && format.count >= 0 && format.count <= MaxValues) {
            // Decoded into a scratch array, so that a line which fails halfway does not touch the
            // side's values.
            std::vector<std::int32_t> decoded(size_t(format.count));
            const int consumed = DecodePackedBinary(line.data(), length, format.count, decoded.data());
            // The count must use up the line exactly; bytes left over mean that the two do not
            // agree.
            if (consumed == length) {
                // Written from slot 0 whatever the index, so a packed line replaces values instead
                // of adding to them.
                std::copy(decoded.begin(), decoded.end(), values.begin());
                decodedAll = true;
            }
        }
        if (!decodedAll)
            valuesRefused = true;
        if (decodedAll) {
            index = format.count;
            count = format.count;
        } else {
            index = 0;
        }
        // Closes the gaps left by zeros and pads the end: 2500, 0, 2510, 2520, 0 becomes 2500,
        // 2510, 2520, 0, 0 with a count of 3.
        const auto end = std::remove(values.begin(), values.begin() + std::clamp(count, 0, MaxValues), 0);
        const int kept = int(end - values.begin());
        std::fill(end, values.begin() + std::clamp(count, 0, MaxValues), 0);
        count = kept;
        format.count = count;
        return;
    }
    default:
        reader.skipLine();
        return;
    }
}

int OmaDataSet::processRecord()
{
    const OmaToken label = reader.readLabel();
    if (label.separator || label.code == OmaToken::End)
        return OmaToken::End;
    // Labels not listed are skipped as whole lines before an equals sign is asked for, so a label
    // added to the switch below must be added here too.
    switch (label.code) {
    case OmaLabel::ANS: case OmaLabel::DEF: case OmaLabel::DEV: case OmaLabel::JOB: case OmaLabel::MID: case OmaLabel::MNAME: case OmaLabel::MODEL: case OmaLabel::OMAV: case OmaLabel::VEN: case OmaLabel::REQ:
    case OmaLabel::TRCFMT: case OmaLabel::ZFMT: case OmaLabel::BEVC: case OmaLabel::FCRV: case OmaLabel::CIRC: case OmaLabel::CIRC3D: case OmaLabel::DBL: case OmaLabel::FTYP: case OmaLabel::HBOX:
    case OmaLabel::VBOX: case OmaLabel::ZTILT: case OmaLabel::R: case OmaLabel::Z: case OmaLabel::DRILL: case OmaLabel::DRILLE:
        break;
    default:
        reader.skipLine();
        return OmaToken::Unknown;
    }
    if (!reader.expect(OmaReader::Equals))
        return -1;

    switch (label.code) {
    case OmaLabel::ANS:
        answerMode = reader.readText() == "INI" ? 1 : 2;
        return 2;
    case OmaLabel::DEF:
        DEF = reader.readText();
        if (reader.expect(OmaReader::Semicolon))
            defNumber = reader.readInteger();
        return 11;
    case OmaLabel::DEV:
        if (reader.readDevValue() == OmaLabel::DevTRC)
            deviceKind = 1;
        return 3;
    case OmaLabel::JOB:
        JOB = reader.readText();
        // An empty JOB is stored as a question mark, so empty text means that none has come since
        // reset().
        if (JOB.isEmpty())
            JOB = "?";
        return 12;
    case OmaLabel::MID: MID = reader.readText(); return 8;
    case OmaLabel::MNAME: MNAME = reader.readText(); return 7;
    case OmaLabel::MODEL: MODEL = reader.readText(); return 5;
    case OmaLabel::OMAV: OMAV = reader.readText(); return 6;
    case OmaLabel::VEN: VEN = reader.readText(); return 4;
    case OmaLabel::REQ: {
        QByteArray text;
        const int value = reader.readReqValue(&text);
        requestText = text;
        requestKind = value == OmaLabel::ReqINI ? 1 : 2;
        return 1;
    }
    case OmaLabel::TRCFMT: return readTraceFormat(1);
    case OmaLabel::ZFMT: return readTraceFormat(2);
    // Both labels fill the same fields, so the later record wins.
    case OmaLabel::BEVC:
    case OmaLabel::FCRV: readPair(fcrvRight, fcrvLeft); break;
    case OmaLabel::CIRC: readPair(circRight, circLeft); break;
    case OmaLabel::CIRC3D: readPair(circ3dRight, circ3dLeft); break;
    case OmaLabel::DBL: dbl = reader.readReal(); break;
    case OmaLabel::FTYP: {
        const QByteArray v = reader.readText();
        if (v == "1" || v == "2" || v == "3")
            ftyp = v.toInt();
        break;
    }
    case OmaLabel::HBOX: readBox(hboxRight, hboxLeft); break;
    case OmaLabel::VBOX: readBox(vboxRight, vboxLeft); break;
    case OmaLabel::ZTILT:
        ztiltRight = reader.readReal();
        // Unlike in readPair(), a lone value leaves the left side unchanged.
        if (reader.expect(OmaReader::Semicolon))
            ztiltLeft = reader.readReal();
        break;
    case OmaLabel::R: readValues(true); break;
    case OmaLabel::Z: readValues(false); break;
    case OmaLabel::DRILL:
    case OmaLabel::DRILLE:
        // Label and line end are put back, so drillText holds complete lines in the order they
        // came.
        drillText += (label.code == OmaLabel::DRILL ? "DRILL=" : "DRILLE=") + reader.readRestOfLine(80) + "\r\n";
        break;
    }
    // Feeding goes on after this result and after -1; only End can stop the loop early.
    return OmaToken::Unknown;
}
