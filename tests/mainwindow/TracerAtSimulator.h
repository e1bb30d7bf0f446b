#pragma once

#include "GenericOmaSession.h"
#include "TIniFile.h"
#include "TracerSim.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

// The tracer of the workstation KASSE1, a generic OMA tracer on COM5, at the
// simulator's line, the simulator's session started: the settings of the
// program folder's ZK4.INI and TqvQintra.ini.
inline void PointTracerAtSimulator(TracerSim &sim, const QString &programDir)
{
    using namespace Qt::StringLiterals;
    ASSERT_TRUE(sim.startPty(GenericOmaSession(sim.goFile())));
    QFile ini(QDir(programDir).filePath(u"TqvQintra.ini"_s));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ini.write("[TqvQintra]\r\nCOM5=" + sim.hostDevice().toLocal8Bit() + "\r\n");
    TIniFile settings(QDir(programDir).filePath(u"ZK4.INI"_s));
    settings.WriteString(u"KASSE1"_s, u"TracerModell"_s, u"100"_s);
    settings.WriteString(u"KASSE1"_s, u"TracerPort"_s, u"COM5"_s);
}
