#pragma once

#include "OmaSession.h"

#include <QFile>

// Tracer types 11, 12, 31 and 33. Above debug level 3 every received
// message is kept in OMA.001, OMA.002, ... in the control's root folder.
class PhiOMA : public OmaSession
{
public:
    PhiOMA()
        : OmaSession({})
    {
    }

    // OMA.001 to OMA.999, then OMA.1000 and on: nothing is overwritten.
    static QString dumpName(int number)
    {
        return QStringLiteral("OMA.%1").arg(number, 3, 10, QLatin1Char('0'));
    }

protected:
    void startExchange() override
    {
        TestMode = false;
        m_messages = 0;
    }
    void afterReceive(const QByteArray &message) override
    {
        ++m_messages;
        if (DebugLevel <= 3)
            return;
        QFile dump(Settings.rootFile(dumpName(m_messages)));
        if (dump.open(QIODevice::WriteOnly | QIODevice::Truncate))
            dump.write(message);
    }
    Lines jobFormats() const override { return {{"TRCFMT", "1;800;E;B"}, {"ZFMT", "1;200;E;B"}}; }
    Lines iniFormats() const override { return jobFormats(); }

private:
    int m_messages = 0;
};
