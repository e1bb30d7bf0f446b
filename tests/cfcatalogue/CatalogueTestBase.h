#pragma once

#include "CompleteFrameCatalogue.h"
#include "FixedClock.h"
#include "HttpTestServer.h"
#include "Init.h"
#include "OrderEntryHarness.h"
#include "SupplierSim.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

// The catalogue's surroundings in a test: the program folder in the
// harness's folder (with the order-entry test catalogue on the engine),
// the supplier stand-in as the calculation service, the HTTP test server
// serving files of its own folder and a fixed clock.
class CatalogueTestBase : public ::testing::Test
{
protected:
    CatalogueTestBase(DbEngine engine, const QDateTime &now)
        : h(engine)
        , clock(now)
    {
    }

    SupplierSim sim;
    QTemporaryDir files;
    HttpTestServer server{files.path()};
    OrderEntryHarness h;
    FixedClock clock;
    QString savedProgramDir;

    void SetUp() override
    {
        ASSERT_TRUE(sim.isRunning());
        ASSERT_TRUE(server.isRunning());
        savedProgramDir = Init::ProgramDir;
        Init::ProgramDir = h.dir.path();
        Init::CalcServiceUrls = QStringList(11);
        Init::CalcServiceUrls[1] = sim.wsdlUrl();
        Init::ServiceTimeout = 150;
        sim.setAnswer(QStringLiteral("CheckStatus"), QStringLiteral("OK"));
    }
    void TearDown() override
    {
        Init::CalcServiceUrls.clear();
        Init::ServiceTimeout = 0;
        Init::ProgramDir = savedProgramDir;
    }
    // The catalogue on the harness's INI and complete-frame catalogue, its
    // texts and a login with a password.
    CompleteFrameCatalogue::Context context()
    {
        CompleteFrameCatalogue::Context c;
        c.ini = h.ini.get();
        c.completeFrame = h.catalogue.frame.get();
        c.translate = [this](const QString &key) { return h.tr(key); };
        c.login = [] {
            return CompleteFrameCatalogue::Login{QStringLiteral("VEJK"), 4711, QStringLiteral("geheim")};
        };
        return c;
    }
    // The downloads through the test server as proxy, which records every
    // request it serves (counted by downloads()).
    void downloadThroughTheServer()
    {
        h.setIni(QStringLiteral("MAIN"), QStringLiteral("ProxyServer"), QStringLiteral("127.0.0.1"));
        h.setIni(QStringLiteral("MAIN"), QStringLiteral("ProxyPort"), QString::number(server.port()));
        h.setIni(QStringLiteral("MAIN"), QStringLiteral("ProxyUsername"), QStringLiteral("u"));
        h.setIni(QStringLiteral("MAIN"), QStringLiteral("ProxyPassword"), QStringLiteral("p"));
        h.setIni(QStringLiteral("MAIN"), QStringLiteral("BasicAuthentication"), QStringLiteral("True"));
    }
    int downloads() const { return int(readFileBytes(server.recordFile()).count('\n')); }
    QString cache(const QString &name = {}) const { return Init::ProgramDir + QStringLiteral("/CFCache/") + name; }
};
