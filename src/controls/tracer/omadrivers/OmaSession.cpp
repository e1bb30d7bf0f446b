/*
 * Drives one session from opening the port to the stored answer: Trace prepares the port, exchange
 * feeds each message to DataSet and sends the reply its result calls for, and the message with the
 * traced shape ends the loop. Codes and texts thrown on the way are caught in Trace, which turns
 * them into an event and a return value.
 */
#include "OmaSession.h"

#include <algorithm>
#include <cstring>

OmaSession::OmaSession(const OmaMemberRules &rules)
    : m_rules(rules)
{
}

QByteArray OmaSession::failureText(int code) const
{
    if (m_rules.protocolTexts)
        return "Syntax error " + QByteArray::number(code) + " in OMA protokoll ...";
    return "Error in OMA prot " + QByteArray::number(code);
}

int OmaSession::Trace()
{
    beforeFrame();
    if (TestMode && m_rules.refusesTestMode) {
        Message(-3, "Test mode not supported.");
        ShapeValid = false;
        return -3;
    }
    try {
        if (!TestMode) {
            OpenPort();
            // Has to follow the open, because opening a serial port sets its own limit of ten
            // seconds per read.
            if (const auto p = port())
                p->SetTimeouts(0, m_rules.readTotalTenths);
        }
        // Runs in test mode too, where no port was opened.
        afterPortSetup();
        const QByteArray answer = exchange();
        // a trace answer whose values do not decode would give no shape:
        // the session fails as for a message it cannot read
        if (DataSet.valuesRefused)
            throw m_rules.notFsCode;
        afterExchange();
        // An answer longer than Buffer is cut here, but DataSet has already been fed the whole
        // message.
        const int length = int(std::min<qsizetype>(answer.size(), BufferSize));
        std::memcpy(Buffer.get(), answer.constData(), size_t(length));
        BufferLength = length;
        ShapeValid = true;
        Message(9, "Data successfully received.");
        ClosePort();
        return 0;
    } catch (int code) {
        if (!(code == -9 && m_rules.quietCancel))
            Message(code, failureText(code));
        ClosePort();
        return code;
    } catch (const QVBsioError &e) {
        Message(e.code, "Sio Error " + QByteArray::number(e.code));
        ClosePort();
        return e.code;
    } catch (const TracerText &t) {
        Message(-99, t.text);
        ClosePort();
        return -99;
    }
}

QByteArray OmaSession::nextMessage()
{
    return Receive();
}

QByteArray OmaSession::exchange()
{
    startExchange();
    if (promptWanted())
        Message(8, m_rules.prompt);
    // With an offset of 1 the events 10 to 13 go out as 11 to 14.
    const int off = m_rules.eventOffset;
    for (;;) {
        beforeReceive();
        const QByteArray message = nextMessage();
        afterReceive(message);
        QByteArray reply;
        // A cancel that came in during the read ends the session before the message is parsed or
        // answered.
        if (m_rules.quietCancel && CancelRequested)
            throw -9;
        beforeFeed();
        // -1 is a message that cannot be read, 1 a request and 3 a complete answer; on other
        // results nothing is sent and the loop reads on.
        const int result = DataSet.feed(message);
        if (result == -1) {
            onSyntaxError();
            throw m_rules.notFsCode;
        }
        if (result == 1) {
            if (DataSet.requestKind == 1) {
                Message(12 + off, "INI requested");
                AppendLabel(reply, "ANS", "INI");
                AppendLabel(reply, "STATUS", "0");
            } else {
                Message(13 + off, "JOB requested");
                AppendLabel(reply, "ANS", jobAns());
                AppendLabel(reply, "STATUS", "0");
                AppendLabel(reply, "JOB", DataSet.JOB);
                for (const auto &[label, value] : jobFormats())
                    AppendLabel(reply, label, value);
                // The reply is already built, so a hook that clears parts of DataSet does not
                // change it.
                beforeJobAnswer();
            }
            Send(reply);
        } else if (result == 3) {
            if (DataSet.answerMode == 1) {
                Message(10 + off, "INI session");
                AppendLabel(reply, "ANS", iniSessionAns());
                AppendLabel(reply, "STATUS", "0");
                AppendLabel(reply, "DEF", DataSet.DEF + ";1234");
                for (const auto &[label, value] : iniFormats())
                    AppendLabel(reply, label, value);
                Send(reply);
            } else {
                Message(11 + off, "Working on JOB");
                AppendLabel(reply, "ANS", closingAns());
                AppendLabel(reply, "STATUS", "0");
                AppendLabel(reply, "JOB", DataSet.JOB);
                // Sent before the message is returned, so a Send that throws fails the session
                // although the shape was parsed.
                Send(reply);
                onReady();
                return message;
            }
        }
        // Without this GENOMA's test mode could read the same file again on every pass.
        if (endsAfterEveryMessage())
            return message;
    }
}
