#pragma once

#include "OmaDataSet.h"
#include "TRACER.h"

#include <QByteArray>

// The host side of the OMA (VCA) link for every OMA driver: frames a request
// (FS, text, RS, an optional CRC line, GS) and retries on NAK, collects and
// acknowledges the tracer's answer, and turns the parsed answer into a
// TraceShape, mirroring a missing side and measuring what the tracer did not
// send. Tracer type 46 (a tracer on its USB connection) XORs every byte on
// the wire with 0x48, both ways.
class TracerOMA : public TRACER
{
public:
    static constexpr unsigned char FS = 0x1C, GS = 0x1D, RS = 0x1E, ACK = 0x06, NAK = 0x15, ESC = 0x1B;
    static constexpr unsigned char WireXor = 0x48;
    static constexpr int MaxAnswer = 50000;
    static constexpr int MaxAttempts = 5;

    TracerOMA() = default;

    // 0, or -99 when there is no valid shape or the data set holds no trace
    // answer.
    int GetShape(TraceShape *shape) override;

    // Frames and sends one message; never fails by its result. Throws the
    // text "Send thread cancled" when cancelled between NAK retries.
    virtual void Send(QByteArray message);
    // One complete answer from its FS to its GS. Throws the int -9 when
    // cancelled and the text "OMA Message length error" at 50,000 bytes.
    virtual QByteArray Receive();
    virtual QByteArray AppendLabel(QByteArray &text, QByteArray label, QByteArray value);

    OmaDataSet DataSet;
    bool CrcLineWanted = true;

    // The first count values of a side as the record holds them: a trace of
    // more than 2048 points is resampled to 2048 equal-angle points
    // (linearly), never cut.
    static std::vector<std::int32_t> fitted(const std::vector<std::int32_t> &values, int count, int &fittedCount);

protected:
    bool wireXor() const { return TracerTyp == 46; }
    void writeWire(const QByteArray &bytes);
    // One byte from the port (decoded for type 46); false when none came.
    // On TCP a read takes what the socket holds and the bytes are handed out
    // from there: a poll and a receive for every byte would take longer
    // than the answer takes to arrive.
    bool readWire(unsigned char &byte);
    void logAnswer(const QByteArray &answer);

private:
    bool m_hasSavedReply = false;
    unsigned char m_savedReply = 0;
    QByteArray m_readAhead; // bytes read from the socket, not yet handed out
    qsizetype m_readAheadAt = 0;
    const QVBsio *m_readAheadPort = nullptr; // the port they came from
};
