/*
 * Decodes OMA messages in a dialect that can send angles beside the radii, both as differences.
 * feed() gives the message to the reader, and FeedOmaRecords calls processRecord() for one record
 * after another. A single trace format is held: TRCFMT or ZFMT replaces it, restarts the matching
 * indexes and picks the side, and the A, R and Z lines behind it are read by it. Value lines that
 * come before a format and side are known store nothing. Arrays and indexes carry on from one feed
 * to the next until reset().
 */
#include "OmaDataSetHuvitz.h"

#include "OmaLabels.h"

#include <algorithm>
#include <climits>
#include <cstdlib>

OmaDataSetHuvitz::OmaDataSetHuvitz()
{
    reset();
}

void OmaDataSetHuvitz::reset()
{
    currentSide = -1;
    radiusIndex = angleIndex = zIndex = 0;
    // With no format held, the A, R and Z readers return at once, so values need a new TRCFMT or
    // ZFMT after a reset.
    m_format.reset();
    requestKind = 99;
    requestText.clear();
    for (QByteArray *text : {&VEN, &MODEL, &OMAV, &MNAME, &MID, &DEF, &JOB})
        text->clear();
    deviceKind = 99;
    circRight = circLeft = 0;
    wrapRight = wrapLeft = 0;
    layout = 0;
    fpd = 0;
    fcRight = fcLeft = 0;
    ftype = 0;
    hboxRight = hboxLeft = 0;
    vboxRight = vboxLeft = 0;
    rightPresent = leftPresent = false;
    // The readers store by index up to MaxValues and never grow the arrays, so they rely on this
    // size.
    for (auto *values : {&rightRadii, &leftRadii, &rightAngles, &leftAngles, &rightZ, &leftZ})
        values->assign(MaxValues, 0);
    radiusCount = 0;
    zCount = 0;
}

int OmaDataSetHuvitz::feed(const QByteArray &text)
{
    reader.setData(text);
    return FeedOmaRecords(reader, [this] { return processRecord(); });
}

// The old format is gone even when the new record breaks off at a missing semicolon. A ZFMT also
// displaces the TRCFMT, so A and R lines have to come before it to be read by their own format.
int OmaDataSetHuvitz::readTraceFormat(int kind)
{
    m_format = OmaTraceFormat{};
    OmaTraceFormat &f = *m_format;
    f.kind = kind;
    if (kind == 1)
        radiusIndex = angleIndex = 0;
    else
        zIndex = 0;
    f.format = reader.readInteger();
    if (!reader.expect(OmaReader::Semicolon))
        return -1;
    f.count = reader.readInteger();
    if (!reader.expect(OmaReader::Semicolon))
        return -1;
    reader.readText();
    if (!reader.expect(OmaReader::Semicolon))
        return -1;
    const QByteArray side = reader.readText();
    if (side == "R" || side == "B") {
        f.side = side == "R" ? 1 : 3;
        currentSide = 0;
        // TRCFMT itself marks the side as present, before a radius is read. A B trace counts as
        // right only.
        if (kind == 1)
            rightPresent = true;
    } else if (side == "L") {
        f.side = 2;
        currentSide = 1;
        if (kind == 1)
            leftPresent = true;
    }
    // The type is read only after an ANS other than INI; a missing one counts as F and an unknown
    // one gives 0.
    if (answerMode == 2) {
        if (reader.expect(OmaReader::Semicolon)) {
            const QByteArray type = reader.readText();
            f.traceType = type == "F" ? 1 : type == "P" ? 2 : type == "D" ? 3 : 0;
        } else {
            f.traceType = 1;
        }
    }
    return kind == 1 ? 9 : 10;
}

// The first number of a line is an angle, later ones are subtracted from the angle before: short
// of a full turn, 100;-50;-50 gives 100, 150, 200. Storing continues at angleIndex, but each A
// line starts with an angle of its own.
void OmaDataSetHuvitz::readAngles()
{
    if (!m_format || m_format->format != 5 || currentSide < 0)
        return;
    std::vector<std::int32_t> &angles = currentSide == 1 ? leftAngles : rightAngles;
    bool first = true;
    std::int64_t previous = 0;
    while (angleIndex < MaxValues) {
        const std::int32_t v = reader.readInteger();
        if (v == OmaReader::NoInteger)
            return;
        // Worked out in 64 bits, because the subtraction can leave the 32-bit range.
        std::int64_t angle = first ? v : previous - v;
        // FullTurn itself is kept and FullTurn + 1 becomes 1. At most one turn is taken off, and
        // results below 0 are not wrapped.
        if (angle >= FullTurn + 1)
            angle -= FullTurn;
        angle = std::clamp<std::int64_t>(angle, INT32_MIN + 1, INT32_MAX);
        angles[size_t(angleIndex++)] = std::int32_t(angle);
        // Takes the wrapped and clamped angle, so the next difference starts from what was stored.
        previous = angle;
        first = false;
        if (!reader.expect(OmaReader::Semicolon))
            return;
    }
}

void OmaDataSetHuvitz::readRadii()
{
    if (!m_format || currentSide < 0)
        return;
    std::vector<std::int32_t> &radii = currentSide == 1 ? leftRadii : rightRadii;
    if (m_format->format == 1) {
        // ASCII radii are stored as they come, zeros included; the array size limits them, not the
        // announced count.
        while (radiusIndex < MaxValues) {
            radii[size_t(radiusIndex++)] = reader.readInteger();
            if (!reader.expect(OmaReader::Semicolon))
                break;
        }
        radiusCount = radiusIndex;
    } else if (m_format->format == 5) {
        while (radiusIndex < MaxValues) {
            const std::int32_t v = reader.readInteger();
            if (v == OmaReader::NoInteger)
                break;
            // Read back from the array, so differences run on over several R lines, unlike the
            // angles.
            const std::int64_t previous = radiusIndex > 0 ? radii[size_t(radiusIndex - 1)] : 0;
            // A number above 4999 in size is a radius, a smaller one is subtracted from the radius
            // before: 6000;-5;10 gives 6000, 6005, 5995. For the first radius of a trace the one
            // before is 0, so 40 gives -40.
            const std::int64_t radius = std::llabs(v) > 4999 ? v : previous - v;
            radii[size_t(radiusIndex++)] = std::int32_t(std::clamp<std::int64_t>(radius, INT32_MIN + 1, INT32_MAX));
            if (!reader.expect(OmaReader::Semicolon))
                break;
        }
        radiusCount = radiusIndex;
    }
}

void OmaDataSetHuvitz::readZ()
{
    if (!m_format || currentSide < 0)
        return;
    std::vector<std::int32_t> &z = currentSide == 1 ? leftZ : rightZ;
    if (m_format->format == 1) {
        while (zIndex < MaxValues) {
            z[size_t(zIndex++)] = reader.readInteger();
            if (!reader.expect(OmaReader::Semicolon))
                break;
        }
        zCount = zIndex;
    } else if (m_format->format == 2) {
        const int count = m_format->count;
        // Measured against the slots left after zIndex, which bounds both the buffer and the
        // stores below.
        if (count < 0 || count > MaxValues - zIndex)
            return;
        std::vector<unsigned char> raw(static_cast<size_t>(2 * count));
        int n = 2 * count;
        // An incomplete block stores nothing, and zIndex and zCount stay as they were.
        if (reader.readRaw(raw.data(), n) != OmaReader::RawFull)
            return;
        // The low byte comes first: 2C 01 gives 300.
        for (int k = 0; k + 1 < n; k += 2)
            z[size_t(zIndex++)] = raw[size_t(k)] | (raw[size_t(k + 1)] << 8);
        zCount = zIndex;
    }
}

// Of two values, each one over 100 is divided by 5 on its own: 250;48 gives 50 and 48. A lone
// value sets only right, undivided, and left keeps what it had.
void OmaDataSetHuvitz::readBox(float &right, float &left)
{
    right = reader.readReal();
    if (reader.expect(OmaReader::Semicolon)) {
        left = reader.readReal();
        if (right > 100)
            right /= 5;
        if (left > 100)
            left /= 5;
    }
}

int OmaDataSetHuvitz::processRecord()
{
    const OmaToken label = reader.readLabel();
    if (label.separator || label.code == OmaToken::End)
        return OmaToken::End;
    // Labels missing here are skipped as whole lines, so a label added to the switch below must be
    // listed here too.
    switch (label.code) {
    case OmaLabel::ANS: case OmaLabel::DEV: case OmaLabel::MID: case OmaLabel::MNAME: case OmaLabel::MODEL:
    case OmaLabel::OMAV: case OmaLabel::REQ: case OmaLabel::VEN: case OmaLabel::DEF: case OmaLabel::JOB:
    case OmaLabel::TRCFMT: case OmaLabel::ZFMT: case OmaLabel::A: case OmaLabel::R: case OmaLabel::Z:
    case OmaLabel::BEVC: case OmaLabel::P_R_FC: case OmaLabel::P_L_FC: case OmaLabel::P_R_CIR:
    case OmaLabel::P_L_CIR: case OmaLabel::P_R_3D_ANGLE: case OmaLabel::P_L_3D_ANGLE: case OmaLabel::P_FPD:
    case OmaLabel::FTYPE: case OmaLabel::HBOX: case OmaLabel::VBOX: case OmaLabel::LAYOUT:
        break;
    default:
        reader.skipLine();
        return OmaToken::Unknown;
    }
    if (!reader.expect(OmaReader::Equals))
        return -1;

    switch (label.code) {
    case OmaLabel::ANS:
        // Any text but INI gives 2, which makes readTraceFormat() look for the trace type.
        answerMode = reader.readText() == "INI" ? 1 : 2;
        return 2;
    case OmaLabel::DEV:
        if (reader.readDevValue() == OmaLabel::DevTRC)
            deviceKind = 1;
        return 3;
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
    case OmaLabel::DEF: DEF = reader.readText(); return 11;
    case OmaLabel::JOB: JOB = reader.readText(); return 12;
    case OmaLabel::TRCFMT: return readTraceFormat(1);
    case OmaLabel::ZFMT: return readTraceFormat(2);
    case OmaLabel::A: readAngles(); break;
    case OmaLabel::R: readRadii(); break;
    case OmaLabel::Z: readZ(); break;
    // BEVC shares the right side's field and scale, so the later record wins; 5500 gives 5.5.
    case OmaLabel::BEVC:
    case OmaLabel::P_R_FC: fcRight = reader.readReal() / 1000; break;
    case OmaLabel::P_L_FC: fcLeft = reader.readReal() / 1000; break;
    case OmaLabel::P_R_CIR: circRight = reader.readReal() / 1000; break;
    case OmaLabel::P_L_CIR: circLeft = reader.readReal() / 1000; break;
    // These two are divided by 20, not 1000: 9000 gives 450.
    case OmaLabel::P_R_3D_ANGLE: wrapRight = reader.readReal() / 20; break;
    case OmaLabel::P_L_3D_ANGLE: wrapLeft = reader.readReal() / 20; break;
    case OmaLabel::P_FPD: fpd = reader.readReal(); break;
    case OmaLabel::FTYPE: {
        const QByteArray v = reader.readText();
        // Only the first character counts, so 3 and 3A both give 3; outside 1 to 5, ftype stays as
        // it was.
        if (!v.isEmpty() && v[0] >= '1' && v[0] <= '5')
            ftype = v[0] - '0';
        break;
    }
    case OmaLabel::HBOX: readBox(hboxRight, hboxLeft); break;
    case OmaLabel::VBOX: readBox(vboxRight, vboxLeft); break;
    case OmaLabel::LAYOUT:
        // once a layout of 1 or more is known, later ones are passed over
        if (layout < 1)
            layout = reader.readReal();
        // Drops the rest of the line, whether or not a value was taken from it, so that the next
        // label starts on a new line.
        reader.skipLine();
        break;
    }
    return OmaToken::Unknown;
}
