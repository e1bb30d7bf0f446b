/*
 * Checks how service addresses and FTP access are put together from install.ini, and how the
 * UseServiceNr setting orders the two hosts. FillCalcServiceUrls and SetBuiltInFtpAccess take no
 * arguments and leave their results in static members of Init, so the fixture sets the folder and
 * the INI object there before each test and takes them out afterwards.
 */
#include "Init.h"
#include "ServiceAccess.h"
#include "TIniFile.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

using namespace Qt::StringLiterals;

class ServiceAccessTest : public ::testing::Test
{
protected:
    QTemporaryDir dir;

    void SetUp() override
    {
        Init::ProgramDir = dir.path();
        Init::IniFile = std::make_unique<TIniFile>(dir.filePath(u"ZK4.INI"_s));
        writeFileBytes(dir.filePath(u"install.ini"_s),
                       "[Install]\r\nCalcServiceHost1=primary.example:8080\r\nCalcServiceHost2=secondary.example\r\n"
                       "UpdateFtpHost=ftp.example\r\nUpdateFtpUser=abcde12345\r\nUpdateFtpPassword=pw345678\r\n");
    }
    void TearDown() override
    {
        // dir is removed only after TearDown, so the INI object goes while its folder still
        // exists.
        Init::IniFile.reset();
        Init::ProgramDir.clear();
    }
};

TEST_F(ServiceAccessTest, AddressListHoldsBothHostsInTheOrderOfUseServiceNr)
{
    const QString primary = u"http://primary.example:8080/cgi-bin/TQCalcServicedll.dll/wsdl/ITQCalcService"_s;
    const QString secondary = u"http://secondary.example/cgi-bin/TQCalcServicedll.dll/wsdl/ITQCalcService"_s;
    struct Case
    {
        QString useServiceNr;
        QString first;
        QString second;
    };
    // A missing key counts as 1, which puts the first host in front; 0 and 2 both put the second
    // one there.
    const Case cases[] = {
        {QString(), primary, secondary},
        {u"1"_s, primary, secondary},
        {u"0"_s, secondary, primary},
        {u"2"_s, secondary, primary},
    };
    for (const Case &c : cases) {
        if (c.useServiceNr.isEmpty())
            Init::IniFile->DeleteKey(u"MAIN"_s, u"USESERVICENR"_s);
        else
            Init::IniFile->WriteString(u"MAIN"_s, u"UseServiceNr"_s, c.useServiceNr);
        // A value other than 1, so that the reset done by FillCalcServiceUrls can be seen.
        Init::CalcServiceIndex = 7;
        FillCalcServiceUrls();
        // The addresses are numbered from 1 to 10, hence eleven entries; of these ten only 1 and 2
        // are filled.
        ASSERT_EQ(Init::CalcServiceUrls.size(), 11);
        EXPECT_EQ(Init::CalcServiceUrls[1], c.first) << c.useServiceNr.toStdString();
        EXPECT_EQ(Init::CalcServiceUrls[2], c.second) << c.useServiceNr.toStdString();
        for (int i = 3; i <= 10; ++i)
            EXPECT_TRUE(Init::CalcServiceUrls[i].isEmpty());
        EXPECT_EQ(Init::CalcServiceIndex, 1);
    }
}

TEST_F(ServiceAccessTest, BuiltInFtpAccessComesFromTheInstallation)
{
    SetBuiltInFtpAccess();
    EXPECT_EQ(Init::FtpHost, u"ftp.example"_s);
    EXPECT_EQ(Init::FtpUser, u"abcde12345"_s);
    EXPECT_EQ(Init::FtpPassword, u"pw345678"_s);
}

TEST(SupplierShortCode, ComparesTheConfigurationNameExactly)
{
    EXPECT_EQ(GetSupplierShortCode(u"NORVA"_s), u"VEJK"_s);
    EXPECT_EQ(GetSupplierShortCode(u"BRAVIK"_s), u"VKQ"_s);
    EXPECT_EQ(GetSupplierShortCode(u"TOLMIK"_s), u"KWJ"_s);
    // Case matters, and a name without a code gives an empty string rather than an error.
    EXPECT_EQ(GetSupplierShortCode(u"norva"_s), u""_s);
    EXPECT_EQ(GetSupplierShortCode(u""_s), u""_s);
}
