/*
 * Runs the exchange with the host asking first: exchange sends REQ INI, then answers each complete
 * data set until one arrives with answerMode 2, which is returned as the trace. DataSet is kept
 * between messages, so each reply follows from what has been fed so far.
 */
#include "BriotSrv.h"

#include "Cp1252.h"

QByteArray BriotSrv::deviceDescription()
{
    QByteArray text;
    AppendLabel(text, "ANS", "INI");
    AppendLabel(text, "DEV", "EDG");
    AppendLabel(text, "OMAV", "3.00");
    AppendLabel(text, "VEN", "QVB");
    AppendLabel(text, "MODEL", "QINTRA");
    AppendLabel(text, "MNAME", '"' + Cp1252::encode(Settings.vendorWeb()) + '"');
    AppendLabel(text, "SN", "\"V 2.12\"");
    AppendLabel(text, "TRCFMT", "1;512;E;B");
    AppendLabel(text, "ZFMT", "1;512;E;B");
    AppendLabel(text, "DEF", "\"Request\"");
    AppendLabel(text, "D", "CIRC;DBL;HBOX;VBOX;ZTILT;FCRV;FTYP;");
    AppendLabel(text, "ENDDEF", "\"Request\"");
    return text;
}

QByteArray BriotSrv::exchange()
{
    Message(10, "Sending ini-command.");
    QByteArray request;
    Send(AppendLabel(request, "REQ", "INI"));
    for (;;) {
        const QByteArray message = Receive();
        QByteArray reply;
        const int result = DataSet.feed(message);
        if (result == -1)
            throw -30;
        // Result 1 is a request from the tracer, which the base session would answer; here the
        // host does the asking, so it ends the session.
        if (result == 1)
            throw -31;
        if (result != 3)
            continue;
        if (DataSet.answerMode == 2) {
            Message(13, "Working on JOB");
            return message;
        }
        // A defNumber above zero is sent back as the REQ value: 5 gives REQ 5 for JOB 1.
        if (DataSet.defNumber > 0) {
            Message(12, "REQ tracer data");
            AppendLabel(reply, "REQ", QByteArray::number(DataSet.defNumber));
            AppendLabel(reply, "JOB", "1");
        } else {
            Message(11, "INI session");
            reply = deviceDescription();
        }
        Send(reply);
    }
}
