#pragma once

#include "OmaReader.h"

#include <QByteArray>

#include <cstdint>
#include <vector>

// Reads the message that reader holds, record by record, with processRecord
// (a data set's, returning 1 for a REQ, 2 for an ANS and OmaToken::End at a
// separator) up to its GS, then the record behind RS (the CRC line), which
// is passed over. -1 when the message does not start with FS; else 1 when
// the last REQ/ANS record was a REQ, 3 when it was an ANS, 99 when there was
// none.
template <class ProcessRecord>
int FeedOmaRecords(OmaReader &reader, ProcessRecord processRecord)
{
    const OmaToken first = reader.peek();
    if (!(first.separator && first.code == OmaReader::FS))
        return -1;
    int remembered = 99;
    auto note = [&](int result) {
        if (result == 1)
            remembered = 1;
        else if (result == 2)
            remembered = 3;
    };
    while (!reader.atEnd()) {
        const int result = processRecord();
        note(result);
        if (result == OmaToken::End) {
            const OmaToken stop = reader.peek();
            if (stop.code == OmaReader::GS || stop.code == OmaReader::RS || stop.code == OmaToken::End)
                break;
        }
    }
    note(processRecord());
    reader.peek();
    return remembered;
}

// One TRCFMT or ZFMT record.
struct OmaTraceFormat
{
    int kind = 0; // 1 TRCFMT, 2 ZFMT
    int format = 0; // 1 ASCII, 2 binary, 3 binary differences, 4 packed binary (Huvitz: 5 differences with angles)
    int count = 0;
    int side = 0; // 1 R, 2 L, 3 B
    int traceType = 0; // 1 F, 2 P, 3 D; 0 when not read
};

// Decodes count values from a packed-binary line into values (which holds at
// least count); returns the number of bytes the decoding consumed.
int DecodePackedBinary(const unsigned char *line, int length, int count, std::int32_t *values);

// What the tracer control keeps of the OMA answers of a session: request and
// answer kinds, the device's texts, trace formats, both sides' radii and Z
// values, the measurements and the drill-hole lines.
//
// Device data is bounded: a count, index or length that does not fit the
// 4096-value arrays (or the data present) leaves the arrays and counts as
// they were, as a record that does not decode.
class OmaDataSet
{
public:
    static constexpr int MaxValues = 4096;

    OmaDataSet();

    void reset();
    // -1 when the data does not start with FS; else 1 when the last REQ/ANS
    // record was a REQ, 3 when it was an ANS, 99 when there was none.
    // Throws the int 9876 for a quoted word without its closing quote.
    int feed(const char *bytes, qsizetype length);
    int feed(const QByteArray &text);
    // 1 REQ, 2 ANS, 3 DEV, 4 VEN, 5 MODEL, 6 OMAV, 7 MNAME, 8 MID, 9 TRCFMT,
    // 10 ZFMT, 11 DEF, 12 JOB, 9999 any other label, 9998 a separator comes
    // next, -1 a record without its "=" or a trace format missing a ";".
    int processRecord();

    // The trace format of the last TRCFMT or ZFMT record, or null.
    const OmaTraceFormat *currentFormat() const;

    int currentSide = -1; // 0 right, 1 left
    int radiusIndex = 0;
    int zIndex = 0;
    OmaReader reader;
    int requestKind = 99;
    int answerMode = 0;
    QByteArray requestText;
    QByteArray VEN, MODEL, OMAV, MNAME, MID, DEF, JOB;
    QByteArray drillText;
    std::vector<OmaTraceFormat> traceFormats;
    int deviceKind = 99;
    int defNumber = -1;
    float circRight = 0, circLeft = 0;
    float circ3dRight = 0, circ3dLeft = 0;
    float ztiltRight = 0, ztiltLeft = 0;
    float dbl = 0;
    float fcrvRight = 0, fcrvLeft = 0;
    int ftyp = 0;
    float hboxRight = 0, hboxLeft = 0;
    float vboxRight = 0, vboxLeft = 0;
    bool rightPresent = false, leftPresent = false;
    std::vector<std::int32_t> rightRadii, leftRadii;
    int radiusCount = 0;
    std::vector<std::int32_t> rightZ, leftZ;
    int zCount = 0;
    int largestTrcfmtCount = 0, largestZfmtCount = 0, largestTrcfmtFormat = 0, largestZfmtFormat = 0;
    // Set by feed when a line of values in the message was left unread
    // because its count or length did not fit the arrays or the data present:
    // the message does not decode.
    bool valuesRefused = false;

private:
    int readTraceFormat(int kind);
    void readValues(bool radii);
    void readPair(float &right, float &left);
    void readBox(float &right, float &left);
    std::vector<std::int32_t> &sideArray(bool radii);

    int m_current = -1; // index into traceFormats
};
