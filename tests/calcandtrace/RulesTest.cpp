/*
 * Checks which ids select German texts and how settings are read from install.ini in the folder
 * named by ZK4_PROGRAM_DIR. The settings test has to set that variable and write the file before
 * its first lookup.
 */
#include "ControlSettings.h"
#include "ErrorInfo.h"
#include "LanguageRule.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

using namespace calcandtrace;
using namespace Qt::StringLiterals;

TEST(LanguageRule, GermanForATDEAndEmptyEnglishForEverythingElse)
{
    const struct
    {
        const char *id;
        // The match is exact: lower case, a blank before or after, or a longer code such as DEU
        // gives English, while the empty id counts as German.
        bool german;
    } cases[] = {{"AT", true}, {"DE", true}, {"", true},    {"at", false}, {"de", false}, {"EN", false},
                 {"CH", false}, {"DE ", false}, {" AT", false}, {"DEU", false}, {"NL", false}};
    for (const auto &c : cases) {
        EXPECT_EQ(UsesGermanTexts(QString::fromLatin1(c.id)), c.german) << '"' << c.id << '"';
        EXPECT_EQ(ControlText(QString::fromLatin1(c.id), u"Fehler"_s, u"error"_s), c.german ? u"Fehler"_s : u"error"_s);
    }
}

TEST(ControlSettings, ComeFromInstallIniOfTheProgramFolderAndAMissingOneSaysSo)
{
    QTemporaryDir dir;
    // The environment belongs to the whole process, so the former value is kept for the last line.
    const QByteArray previous = qgetenv("ZK4_PROGRAM_DIR");
    qputenv("ZK4_PROGRAM_DIR", dir.path().toLocal8Bit());
    writeFileBytes(dir.filePath(u"install.ini"_s),
                   "[Install]\r\nCalcServiceHost1=calc.example:8080\r\nTracePdfManufacturer=VKQ\r\n"
                   "TracePdfPassword=geheim42\r\n");
    EXPECT_EQ(ControlSettings::value(ControlSettings::CalcServiceHost), u"calc.example:8080"_s);
    EXPECT_EQ(ControlSettings::required(ControlSettings::TracePdfPassword), u"geheim42"_s);
    // value() answers a missing key with an empty string; required() throws for the same key.
    EXPECT_EQ(ControlSettings::value(ControlSettings::TracePdfCustomerId), QString());
    try {
        ControlSettings::required(ControlSettings::TracePdfCustomerId);
        ADD_FAILURE() << "a missing value must fail";
    } catch (const com::ComError &e) {
        EXPECT_TRUE(e.message().startsWith(u"installation not configured"_s));
        EXPECT_TRUE(e.message().contains(u"TracePdfCustomerId"_s));
        // The message names the missing key but must not quote other settings from the file.
        EXPECT_FALSE(e.message().contains(u"geheim42"_s));
    }
    qputenv("ZK4_PROGRAM_DIR", previous);
}
