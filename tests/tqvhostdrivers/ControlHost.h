#pragma once

#include "TracerSim.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <ostream>
#include <vector>

// The tracer control driven by the tqvhost program, as a host drives it:
// registered in a scratch registry, its program folder (TqvQintra.ini with
// the serial lines, the data files it writes) a scratch folder, every call
// by name or dispatch id from a script.

struct HostEvent
{
    int number;
    QString text;
    friend bool operator==(const HostEvent &, const HostEvent &) = default;
};

inline void PrintTo(const HostEvent &e, std::ostream *os)
{
    *os << "{" << e.number << ", \"" << e.text.toStdString() << "\"}";
}

using HostEvents = QList<HostEvent>;

struct HostRun
{
    int exitCode = -1;
    QStringList out;
    QString err;

    // The TraceEvent lines, in the order the host saw them.
    HostEvents events() const;
    // The value printed for "NAME = VALUE" (the first such line at or after
    // line from), without quotes and escapes for a text; empty when none.
    QString value(const QString &name, qsizetype from = 0) const;
    // Every value printed for NAME, in order.
    QStringList values(const QString &name) const;
    std::string dump() const;
};

enum class Line { Pty, TcpClient, TcpServer };

// One tracer type against its simulator.
struct DriverRow
{
    const char *name;
    int tracerTyp;
    Line line;
    SimScript (*script)();
    const char *golden; // tests/data/tracer/..., or null
    const char *doneText; // the text of the driver's event 9
    int flowCtrl = 0; // set before Start
    int flowAfter = 0; // what the control holds after the session
    // the right side the simulator traces: an ellipse of half axes a (at 0
    // degrees) and b, in hundredths of a millimetre
    double rightA = 0;
    double rightB = 0;
    // a driver whose 128 slots each keep the last of this many equal-angle
    // radii that fall into it (0: a radius near the slot's own angle)
    int lastOfSeries = 0;
};

inline std::ostream &operator<<(std::ostream &os, const DriverRow &row)
{
    return os << row.name;
}

// The scenario a device module of tools/tracer-sim writes for a
// configuration (gt1000_device.py, fd80_device.py, huvitz_device.py).
SimScript deviceScenario(const QString &module, const QJsonObject &config);

// The sessions of the driver tests whose exchanges are the golden files.
SimScript nidekSerialScript();
SimScript nidekLanScript();
SimScript wecoScript();
SimScript x92Script();
SimScript gt1000Script();
SimScript fd80Script();
SimScript huvitzScript();

// The hexadecimal text of a record the simulator builds for options:
// module nidek_sim (kind "serial" or "lan") or weco_sim (kind null).
QByteArray simRecordHex(const char *module, const char *kind, const QJsonObject &options);

// Every tracer type of the serial and network drivers with its simulator.
const std::vector<DriverRow> &driverRows();

// Removes the position mask of the control's hexadecimal output (byte i
// XOR the low byte of i + 1); empty with *ok false for text that is not
// pairs of hexadecimal digits.
QByteArray unmaskHex(const QString &text, bool *ok);

class ControlHost
{
public:
    ControlHost();

    bool registerControl();
    // Points COM5 of the control's settings at device.
    void setSerialLine(const QString &device);
    // timeoutMs 0: the scaled ceiling for a whole session
    HostRun run(const QStringList &script, int timeoutMs = 0);
    QString file(const QString &name) const { return m_dir.filePath(name); }

    // Starts the simulator on the row's line; the script lines that set the
    // control's line up for it (port, rate, addresses).
    bool startSim(TracerSim &sim, const DriverRow &row, const SimScript &script, QStringList *setup);

private:
    QTemporaryDir m_dir;
};

// "set NAME=VALUE" lines and the start of a session to its event 9.
QStringList startLines(int tracerTyp, const QStringList &setup);
// The settings line of Start (event 99) for the row and the setup lines.
QString settingsLine(const DriverRow &row, const QStringList &setup);
