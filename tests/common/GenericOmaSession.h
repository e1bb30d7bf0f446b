#pragma once

// A generic OMA tracer's session for the simulator: its questions, any
// answers of the control, and a trace of one side.

#include "TestSupport.h"
#include "TracerSim.h"

#include <QByteArray>

#include <cmath>

// A trace of one side: n radii of a 50 x 40 mm oval in 1/100 mm, ten to an R= line.
inline QByteArray OvalTrace(int n = 400)
{
    QByteArray text = "ANS=TRC\r\nJOB=42\r\nTRCFMT=1;" + QByteArray::number(n) + ";E;R;F\r\n";
    for (int i = 0; i < n; ++i) {
        const double a = i * 2 * M_PI / n;
        const double r = 1.0 / std::sqrt(std::pow(std::cos(a) / 25.0, 2) + std::pow(std::sin(a) / 20.0, 2));
        text += (i % 10 == 0 ? "R=" : ";") + QByteArray::number(int(std::lround(r * 100)));
        if (i % 10 == 9 || i == n - 1)
            text += "\r\n";
    }
    return text;
}

// goFile: the tracer speaks first once the test makes that file (on a pty the
// host's open of the line may drop what was sent before it); empty: at once.
inline SimScript GenericOmaSession(const QString &goFile = {})
{
    SimScript script;
    if (!goFile.isEmpty())
        script.waitFile(goFile, waitCeilingMs(60000) / 1000.0);
    script.sendFrame("REQ=INI\r\n")
        .expectAck()
        .expectFrame({}, "ACK", "any")
        .sendFrame("ANS=INI\r\nDEF=ABC;5\r\n")
        .expectAck()
        .expectFrame({}, "ACK", "any")
        .sendFrame("REQ=TRC\r\nJOB=42\r\nTRCFMT=1;400;E;R;F\r\n")
        .expectAck()
        .expectFrame({}, "ACK", "any")
        .sendFrame(OvalTrace())
        .expectAck()
        .expectFrame({}, "ACK", "any");
    return script;
}
