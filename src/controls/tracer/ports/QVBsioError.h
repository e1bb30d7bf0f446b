#pragma once

#include <QByteArray>

// What a tracer port throws when it fails. Thrown and caught by value.
//
// code: a negative number for every failure (a system error number e is
// passed on as -e), so that a driver that fires it as an event never makes it
// look like a progress event.
// where: the port number for serial errors; for network errors the step:
// 99 client, send and receive, 98 server set-up and waiting, 97 completion of
// a receive, 96 re-arming the receive wait.
// kind: 1 opening or connecting, 2 reading the line settings, 3 setting the
// line up, 6 writing, 7 reading.
struct QVBsioError
{
    int code = 0;
    int where = 0;
    int kind = 0;

    friend bool operator==(const QVBsioError &, const QVBsioError &) = default;
};

// A failure text thrown by a port or a driver, in the control's 8-bit code
// page. Thrown and caught by value.
struct TracerText
{
    QByteArray text;
};
