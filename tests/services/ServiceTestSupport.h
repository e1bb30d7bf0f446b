#pragma once

#include "Init.h"
#include "SoapTransport.h"
#include "SupplierSim.h"
#include "TIniFile.h"
#include "TestSupport.h"

#include <QTemporaryDir>

#include <memory>

// A program folder for one test: install.ini names the stand-in as every
// service host, ZK4.INI starts empty; the settings globals are put back
// afterwards.
class ProgramFolder
{
public:
    explicit ProgramFolder(const SupplierSim &sim)
    {
        Init::ProgramDir = m_dir.path();
        writeFileBytes(m_dir.filePath(QStringLiteral("install.ini")), "[Install]\r\n" + sim.installIniEntries());
        Init::IniFile = std::make_unique<TIniFile>(m_dir.filePath(QStringLiteral("ZK4.INI")));
    }
    ~ProgramFolder()
    {
        Init::IniFile.reset();
        Init::ProgramDir.clear();
        Init::CalcServiceUrls.clear();
        Init::CalcServiceIndex = 1;
        Init::ServiceTimeout = 0;
        Init::FtpHost.clear();
        Init::FtpUser.clear();
        Init::FtpPassword.clear();
        Init::DebugMode = false;
    }
    QString path() const { return m_dir.path(); }

private:
    QTemporaryDir m_dir;
};

// Proxies made without a transport get an HTTP transport with this receive
// time-out, for the life of the object, so that a stalled answer ends soon.
class BaseReceiveTimeout
{
public:
    explicit BaseReceiveTimeout(int milliseconds)
    {
        m_previous = SetSoapTransportFactory([milliseconds] {
            auto transport = std::make_unique<HttpSoapTransport>();
            transport->setReceiveTimeoutMs(int(milliseconds * testTimeoutScale()));
            return transport;
        });
    }
    ~BaseReceiveTimeout() { SetSoapTransportFactory(m_previous); }

private:
    SoapTransportFactory m_previous;
};
