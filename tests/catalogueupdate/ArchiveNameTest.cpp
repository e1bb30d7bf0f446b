/*
 * Checks how the name of a catalogue archive is found in a server listing, taken apart into
 * catalogue data, and shown to the operator. The cases follow that path: picking a name from the
 * listing lines, parsing its parts, formatting its date, and last replacing code and name from
 * install.ini. The functions are called directly, without server or database; only the last test
 * writes a file and sets the global program folder.
 */
#include "CatalogueArchiveName.h"
#include "Init.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

using namespace Qt::StringLiterals;

TEST(CatalogueArchiveName, ListingGivesTheLastCatalogueName)
{
    struct Case
    {
        const char *what;
        QStringList lines;
        // The expected name, empty when no line counts as a catalogue.
        QString archive;
        // The entry that makes the whole listing fail, even when a good name stands beside it;
        // empty when nothing is refused.
        QString refused;
    };
    const Case cases[] = {
        { "a name listing", { u"DFRSPERRE.TXT"_s, u"VEJK-SF6-STD-DE-20240315.ZIP"_s, u"DRILLHOLES.ZI2"_s },
            u"VEJK-SF6-STD-DE-20240315.ZIP"_s, {} },
        { "the later of two", { u"VEJK-SF6-STD-DE-20240101.ZIP"_s, u"VEJK-SF6-STD-DE-20240315.ZIP"_s },
            u"VEJK-SF6-STD-DE-20240315.ZIP"_s, {} },
        { "four parts are no catalogue", { u"VEJK-SF6-DE-20240315.ZIP"_s }, {}, {} },
        { "a later short name does not replace", { u"VEJK-SF6-STD-DE-20240315.ZIP"_s, u"A-B-C.ZIP"_s },
            u"VEJK-SF6-STD-DE-20240315.ZIP"_s, {} },
        { "lower-case .zip is not looked at", { u"VEJK-SF6-STD-DE-20240315.zip"_s }, {}, {} },
        { "the last word of a long listing line",
            { u"-rw-r--r--   1 ftp ftp   123456 Mar 15 10:00 VEJK-SF6-STD-DE-20240315.ZIP"_s },
            u"VEJK-SF6-STD-DE-20240315.ZIP"_s, {} },
        { "after the last semicolon of a fact line",
            { u"type=file;size=123456;modify=20240315100000; VEJK-SF6-STD-DE-20240315.ZIP"_s },
            u"VEJK-SF6-STD-DE-20240315.ZIP"_s, {} },
        { "an empty last part does not count", { u"VEJK-SF6-STD-.ZIP-"_s }, {}, {} },
        { "a path refuses the listing", { u"VEJK-SF6-STD-DE-20240315.ZIP"_s, u"../../VEJK-SF6-STD-DE-20240401.ZIP"_s },
            {}, u"../../VEJK-SF6-STD-DE-20240401.ZIP"_s },
        { "a backslash path", { u"..\\VEJK-SF6-STD-DE-20240401.ZIP"_s }, {}, u"..\\VEJK-SF6-STD-DE-20240401.ZIP"_s },
        { "a sub-folder", { u"old/VEJK-SF6-STD-DE-20240401.ZIP"_s }, {}, u"old/VEJK-SF6-STD-DE-20240401.ZIP"_s },
        { "a drive", { u"C:VEJK-SF6-STD-DE-20240401.ZIP"_s }, {}, u"C:VEJK-SF6-STD-DE-20240401.ZIP"_s },
        { "nothing", {}, {}, {} },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Fresh for every case, so an entry refused earlier cannot satisfy a later expectation.
        QString refused;
        EXPECT_EQ(ArchiveNameFromListing(c.lines, &refused), c.archive);
        EXPECT_EQ(refused, c.refused);
    }
}

TEST(CatalogueArchiveName, NameShowsCodeCountryAndDate)
{
    CatalogueInfo info;
    // The fourth part becomes the country and the last one the date: 20240315 is shown as
    // 15.03.2024.
    ASSERT_TRUE(ParseCatalogueName(u"VEJK-SF6-STD-AT-20240315.ZIP"_s, u"NORVA"_s, &info));
    EXPECT_EQ(info.version, u"6.10.3"_s);
    EXPECT_EQ(info.validFrom, u"15.03.2024"_s);
    EXPECT_EQ(info.country, u"AT"_s);
    EXPECT_EQ(info.code, u"VEJK"_s);
    EXPECT_EQ(info.name, u"NORVA"_s);
    // blanks around the parts are trimmed
    ASSERT_TRUE(ParseCatalogueName(u" VEJK - SF6 - STD - DE - 20240101 .ZIP"_s, u"NORVA"_s, &info));
    EXPECT_EQ(info.code, u"VEJK"_s);
    EXPECT_EQ(info.validFrom, u"01.01.2024"_s);
    EXPECT_FALSE(ParseCatalogueName(u"VEJK-SF6-STD-20240315.ZIP"_s, u"NORVA"_s, &info));
    EXPECT_EQ(FormatCatalogueDate(u"20231231"_s), u"31.12.2023"_s);
    EXPECT_EQ(FormatCatalogueDate(QString()), QString()) << "a catalogue without date";
}

TEST(CatalogueArchiveName, ADateInAnotherFormIsNoDate)
{
    // Eight characters alone do not make a date: 20241301 has month 13, 20240230 names a day
    // February lacks, and 2O240101 contains a letter. The name around it is still accepted, just
    // without a date.
    for (const QString &odd : { u"01.01.2024"_s, u"2024-3-1"_s, u"2024013"_s, u"20241301"_s, u"20240230"_s,
             u"2O240101"_s, u"        "_s, u"-2024010"_s }) {
        EXPECT_EQ(FormatCatalogueDate(odd), QString()) << odd.toStdString();
        CatalogueInfo info;
        ASSERT_TRUE(ParseCatalogueName(u"VEJK-SF6-STD-DE-"_s + odd + u".ZIP"_s, u"NORVA"_s, &info));
        EXPECT_EQ(info.validFrom, QString()) << odd.toStdString();
    }
    // The first eight characters count and the rest is ignored; 29 February is valid because 2024
    // is a leap year.
    EXPECT_EQ(FormatCatalogueDate(u"20240229.ZIP"_s), u"29.02.2024"_s);
}

TEST(CatalogueArchiveName, DisplayTableOfTheInstallation)
{
    QTemporaryDir dir;
    Init::ProgramDir = dir.path();
    writeFileBytes(dir.filePath(u"install.ini"_s),
        "[Install]\r\nCatalogueDisplaySubConfig=PARTNER\r\n"
        "CatalogueDisplay1=VEJK;NV;Norva Optik GmbH\r\n"
        "CatalogueDisplay2=VKQ;BV;Bravik Linsen\r\n");
    // Returns code and name in one string, so a single comparison shows whether either was
    // replaced.
    const auto shown = [](const QString &subConfig, const QString &code) {
        CatalogueInfo info;
        info.code = code;
        info.name = u"NORVA"_s;
        ApplyCatalogueDisplayTable(subConfig, &info);
        return info.code + u'|' + info.name;
    };
    // The first field of an entry is the code looked up, the second the code shown, the third the
    // name shown. VKQ thus becomes BV, while a code without an entry keeps both values.
    EXPECT_EQ(shown(u"PARTNER"_s, u"VKQ"_s), u"BV|Bravik Linsen"_s);
    EXPECT_EQ(shown(u"PARTNER"_s, u"KWJ"_s), u"KWJ|NORVA"_s);
    EXPECT_EQ(shown(QString(), u"VEJK"_s), u"VEJK|NORVA"_s) << "only for the one sub-configuration";
    // The folder is a global setting and its directory vanishes with this test, so it must not
    // stay behind for the next one.
    Init::ProgramDir.clear();
}
