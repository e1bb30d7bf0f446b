/*
 * Checks how a working service address is picked from a list and how the FTP login is obtained
 * through it. GetCalcService() tries the entries from the front, takes the first whose CheckStatus
 * answers exactly OK, stores its position in Init::CalcServiceIndex and returns the proxy, or null
 * if none answers. LoadFtpAccess() takes a login forced in the ini file, or else asks the service
 * chosen that way. Addresses, index and login are globals in Init, so they have to be set before
 * each call that is tested.
 */
#include "CalcServiceFailover.h"
#include "ServiceTestSupport.h"
#include "SoapError.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Two stand-ins as entries 1 and 2 of the address list.
class CalcServiceFailoverTest : public ::testing::Test
{
protected:
    SupplierSim first;
    SupplierSim second;
    ProgramFolder folder {second};

    void SetUp() override
    {
        ASSERT_TRUE(first.isRunning());
        ASSERT_TRUE(second.isRunning());
        useAddresses(first.wsdlUrl(), second.wsdlUrl());
    }

    // Fills a list of eleven entries, 0 to 10, of which only 1 and 2 get a value. An empty text
    // leaves that entry unused.
    void useAddresses(const QString &one, const QString &two)
    {
        Init::CalcServiceUrls = QStringList(11);
        Init::CalcServiceUrls[1] = one;
        Init::CalcServiceUrls[2] = two;
        Init::CalcServiceIndex = 1;
    }

    // Puts known values into the globals, so that a test can tell a login that was replaced from
    // one that was kept.
    void setFtpAccess(const QString &host, const QString &user, const QString &password)
    {
        Init::FtpHost = host;
        Init::FtpUser = user;
        Init::FtpPassword = password;
    }

    void expectFtpAccess(const QString &host, const QString &user, const QString &password)
    {
        EXPECT_EQ(Init::FtpHost, host);
        EXPECT_EQ(Init::FtpUser, user);
        EXPECT_EQ(Init::FtpPassword, password);
    }
};

} // namespace

TEST_F(CalcServiceFailoverTest, SecondAddressAnswersWhenTheFirstRefuses)
{
    useAddresses(SupplierSim::refusingUrl(u"/cgi-bin/TQCalcServicedll.dll/wsdl/ITQCalcService"_s), second.wsdlUrl());
    const auto service = GetCalcService(0);
    ASSERT_NE(service, nullptr);
    EXPECT_EQ(Init::CalcServiceIndex, 2);
    // One CheckStatus is enough: the proxy is returned without being probed again.
    EXPECT_EQ(second.soapRequests(u"CheckStatus"_s).size(), 1);
    // the proxy that answered is the one handed out
    EXPECT_FALSE(service->GetTANlist(u"VEJK"_s, 1, u"pw"_s).isEmpty());
    EXPECT_EQ(second.soapRequests(u"GetTANlist"_s).size(), 1);
}

// The index of the last success is no starting point. Once entry 1 answers again it is used again,
// although entry 2 was chosen the time before.
TEST_F(CalcServiceFailoverTest, EveryCallStartsAgainAtTheFirstEntry)
{
    first.setBehaviour(u"ALL"_s, u"refuse"_s);
    ASSERT_NE(GetCalcService(0), nullptr);
    EXPECT_EQ(Init::CalcServiceIndex, 2);

    first.setBehaviour(u"ALL"_s, QString());
    second.clearRequests();
    ASSERT_NE(GetCalcService(0), nullptr);
    EXPECT_EQ(Init::CalcServiceIndex, 1);
    const QList<SimRequest> tried = first.requests();
    ASSERT_EQ(tried.size(), 3);
    EXPECT_EQ(tried[0].behaviour, u"refuse"_s);
    EXPECT_EQ(tried[2].operation, u"CheckStatus"_s);
    EXPECT_TRUE(second.requests().isEmpty());
}

// Every row spoils the first entry in another way and expects the second to be chosen. Case and
// surrounding blanks matter, so neither ok nor OK with a line end is accepted.
TEST_F(CalcServiceFailoverTest, OnlyExactlyOkCountsAsAnAnswer)
{
    // Keeps the row with the stalled answer short.
    const BaseReceiveTimeout shortWait(300);
    struct Case
    {
        const char *what;
        QString answer;
        QString behaviour;
    };
    const Case cases[] = {
        {"lower case", u"ok"_s, QString()},
        {"blank after", u"OK "_s, QString()},
        {"blank before", u" OK"_s, QString()},
        {"line end after", u"OK\r\n"_s, QString()},
        {"empty", u""_s, QString()},
        {"other text", u"MAINTENANCE"_s, QString()},
        {"fault", u"OK"_s, u"fault down"_s},
        {"not XML", u"OK"_s, u"garbage"_s},
        {"HTTP error", u"OK"_s, u"status 503"_s},
        {"no answer", u"OK"_s, u"stall"_s},
        {"no description", u"OK"_s, u"WSDL"_s},
    };
    for (const Case &c : cases) {
        first.setAnswer(u"CheckStatus"_s, c.answer);
        first.setBehaviour(u"ITQCalcService.CheckStatus"_s, c.behaviour == u"WSDL"_s ? QString() : c.behaviour);
        first.setBehaviour(u"ITQCalcService.WSDL"_s, c.behaviour == u"WSDL"_s ? u"status 404"_s : QString());
        // Set back to 1, so that the 2 expected below must come from this call and not from the
        // row before.
        Init::CalcServiceIndex = 1;
        EXPECT_NE(GetCalcService(0), nullptr) << c.what;
        EXPECT_EQ(Init::CalcServiceIndex, 2) << c.what;
    }
    // With the faults removed the first entry is taken again, which shows that the rows above
    // failed for their own reasons.
    first.setBehaviour(u"ITQCalcService.WSDL"_s, QString());
    first.setBehaviour(u"ITQCalcService.CheckStatus"_s, QString());
    first.setAnswer(u"CheckStatus"_s, u"OK"_s);
    EXPECT_NE(GetCalcService(0), nullptr);
    EXPECT_EQ(Init::CalcServiceIndex, 1);
}

TEST_F(CalcServiceFailoverTest, NoAddressAnswering)
{
    first.setBehaviour(u"ALL"_s, u"refuse"_s);
    second.setAnswer(u"CheckStatus"_s, u"NO"_s);
    // An index that neither entry has, so any write to it would be noticed.
    Init::CalcServiceIndex = 7;
    EXPECT_EQ(GetCalcService(0), nullptr);
    EXPECT_EQ(Init::CalcServiceIndex, 7) << "kept when no entry answers";

    // empty entries are skipped, later ones still tried
    Init::CalcServiceUrls = QStringList(11);
    // Only entry 4 is filled. The search passes over the empty ones and reports the position in
    // the list, not the number of addresses tried.
    Init::CalcServiceUrls[4] = second.wsdlUrl();
    second.setAnswer(u"CheckStatus"_s, u"OK"_s);
    EXPECT_NE(GetCalcService(0), nullptr);
    EXPECT_EQ(Init::CalcServiceIndex, 4);

    // A list without any entries gives null too.
    Init::CalcServiceUrls.clear();
    EXPECT_EQ(GetCalcService(0), nullptr);
}

// The argument is added to the basic receive timeout. With 300 the answer delayed by 2500 comes
// too late, with 300 + 4000 = 4300 it arrives in time.
TEST_F(CalcServiceFailoverTest, TimeoutIsTheExtraReceiveTimeoutOfEachAddress)
{
    const BaseReceiveTimeout shortWait(300);
    useAddresses(first.wsdlUrl(), QString());
    first.setBehaviour(u"ITQCalcService.CheckStatus"_s, u"delay 2500"_s);
    EXPECT_EQ(GetCalcService(0), nullptr);
    EXPECT_NE(GetCalcService(4000), nullptr);
}

// The ini value is split at semicolons into host, user and password. Further parts are ignored,
// blanks around a part are removed and missing parts become empty.
TEST_F(CalcServiceFailoverTest, ForcedFtpAccessAsksNoService)
{
    struct Case
    {
        QString forced;
        QString host, user, password;
    };
    const Case cases[] = {
        {u"ftp.forced;zk4user;pw;ignored"_s, u"ftp.forced"_s, u"zk4user"_s, u"pw"_s},
        {u"ftp.forced;zk4user"_s, u"ftp.forced"_s, u"zk4user"_s, u""_s},
        {u"ftp.forced"_s, u"ftp.forced"_s, u""_s, u""_s},
        {u" ftp.forced ; zk4user ; pw "_s, u"ftp.forced"_s, u"zk4user"_s, u"pw"_s},
    };
    for (const Case &c : cases) {
        Init::IniFile->WriteString(u"MAIN"_s, u"FORCEFTP"_s, c.forced);
        // Set anew for each row, to show that a missing part overwrites the old value with an
        // empty one instead of keeping it.
        setFtpAccess(u"built.in"_s, u"builtinusr"_s, u"builtin8"_s);
        EXPECT_TRUE(LoadFtpAccess()) << c.forced.toStdString();
        expectFtpAccess(c.host, c.user, c.password);
    }
    EXPECT_TRUE(first.requests().isEmpty());
    EXPECT_TRUE(second.requests().isEmpty());
}

// MAIN/CONFIG names the ini section from which customer number and password are read, and it also
// decides the manufacturer code. The first address refuses, so the request goes through the same
// failover as any other.
TEST_F(CalcServiceFailoverTest, FtpAccessFromTheService)
{
    Init::IniFile->WriteString(u"MAIN"_s, u"CONFIG"_s, u"BRAVIK"_s);
    Init::IniFile->WriteString(u"BRAVIK"_s, u"Kundennr"_s, u"0012345"_s);
    Init::IniFile->WriteString(u"BRAVIK"_s, u"KundenID"_s, u"kd-pass"_s);
    first.setBehaviour(u"ALL"_s, u"refuse"_s);
    second.setAnswerFor(u"GetConnectUpdates"_s, u"funckey"_s, u"INFO_FTPZK4C"_s, u"ftp.supplier;shop0815;s3cret"_s);
    setFtpAccess(u"built.in"_s, u"builtinusr"_s, u"builtin8"_s);

    EXPECT_TRUE(LoadFtpAccess());
    expectFtpAccess(u"ftp.supplier"_s, u"shop0815"_s, u"s3cret"_s);
    const QList<SimRequest> calls = second.soapRequests(u"GetConnectUpdates"_s);
    ASSERT_EQ(calls.size(), 1);
    EXPECT_EQ(calls[0].error, u""_s);
    EXPECT_EQ(calls[0].param(u"manufacturer"_s), u"VKQ"_s);
    // The number is sent without its leading zeros, 0012345 as 12345.
    EXPECT_EQ(calls[0].param(u"customerid"_s), u"12345"_s);
    EXPECT_EQ(calls[0].param(u"password"_s), u"kd-pass"_s);
    EXPECT_EQ(calls[0].param(u"funckey"_s), u"INFO_FTPZK4C"_s);
    EXPECT_EQ(calls[0].param(u"funcparms"_s), u""_s);

    // An empty answer is still an answer: the call succeeds and the login is emptied, unlike the
    // failures in the next test.
    second.setAnswerFor(u"GetConnectUpdates"_s, u"funckey"_s, u"INFO_FTPZK4C"_s, u""_s);
    EXPECT_TRUE(LoadFtpAccess());
    expectFtpAccess(u""_s, u""_s, u""_s);
}

// The login may only change after a successful answer. First the address is accepted and the
// request itself fails, then no address answers at all, and both times the old values stay.
TEST_F(CalcServiceFailoverTest, FtpAccessKeptWhenTheServiceCannotBeAsked)
{
    setFtpAccess(u"built.in"_s, u"builtinusr"_s, u"builtin8"_s);
    first.setBehaviour(u"ITQCalcService.GetConnectUpdates"_s, u"fault no access"_s);
    EXPECT_FALSE(LoadFtpAccess());
    expectFtpAccess(u"built.in"_s, u"builtinusr"_s, u"builtin8"_s);

    // configuration without brand section: service code and login empty
    const QList<SimRequest> calls = first.soapRequests(u"GetConnectUpdates"_s);
    ASSERT_EQ(calls.size(), 1);
    EXPECT_EQ(calls[0].param(u"manufacturer"_s), u"VEJK"_s) << "MAIN/CONFIG defaults to NORVA";
    // A customer number that is not set goes out as 0, not as an empty text.
    EXPECT_EQ(calls[0].param(u"customerid"_s), u"0"_s);
    EXPECT_EQ(calls[0].param(u"password"_s), u""_s);

    first.setBehaviour(u"ALL"_s, u"refuse"_s);
    second.setBehaviour(u"ALL"_s, u"refuse"_s);
    EXPECT_FALSE(LoadFtpAccess());
    expectFtpAccess(u"built.in"_s, u"builtinusr"_s, u"builtin8"_s);
}

// Init::ServiceTimeout is handed on as the extra time for finding the service. At 0 the delayed
// CheckStatus is missed and the load fails, at 4000 the same delay is covered.
TEST_F(CalcServiceFailoverTest, FtpAccessAsksWithTheServiceTimeout)
{
    const BaseReceiveTimeout shortWait(300);
    useAddresses(first.wsdlUrl(), QString());
    first.setBehaviour(u"ITQCalcService.CheckStatus"_s, u"delay 2500"_s);
    Init::ServiceTimeout = 0;
    EXPECT_FALSE(LoadFtpAccess()) << "no extra time before the TAN list was loaded";
    Init::ServiceTimeout = 4000;
    EXPECT_TRUE(LoadFtpAccess());
    expectFtpAccess(u"127.0.0.1"_s, u"zk4demo"_s, u"zk4demo"_s);
}
