/*
 * Tests the writing of the order document's header and the lookups that feed it: folder path, INI
 * settings, catalogue release and tracer type. The writing tests run WriteOrderHeader with a fixed
 * clock and fixed input into a temporary folder, then compare the bytes on disk and the calls
 * logged by a recording view. Two further tests make the save fail, once in the middle of writing
 * and once through a folder that takes no new files, and expect the previous file unchanged. The
 * lookup tests first put down a small INI file, catalogue row or table and then read through the
 * function under test.
 */
#include "EnginesParam.h"
#include "FixedClock.h"
#include "IoError.h"
#include "OrderDocumentHeader.h"
#include "OrderEntryCatalogue.h"
#include "SchemaCheck.h"
#include "OrderItemWriter.h"
#include "TIniFile.h"
#include "TracerModels.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

class RecordingView final : public OrderDocumentView
{
public:
    // Progress steps and memo lines share one list, so comparing it also checks the order in which
    // the two kinds of call arrive.
    void setProgress(int step) override { log.append(u"progress %1"_s.arg(step)); }
    void addMemoLine(const QString &text) override { log.append(u"memo "_s + text); }
    QStringList log;
};

OrderHeaderInput FixedInput(const QString &path)
{
    OrderHeaderInput input;
    input.settings.customerNumber = u"4711"_s;
    input.settings.customerGroup = u"G1"_s;
    input.settings.buildDate = u"01.12.2026"_s;
    input.catalogueRelease = u"20261201 (G1)"_s;
    // The empty client name has to come out as an element with nothing in it, and the user name
    // has to be escaped: & and <co> become &amp; and &lt;co&gt;.
    input.environment = {u"KASSE1"_s, u""_s, u"optik & <co>"_s};
    input.path = path;
    input.savedText = u"The order file has been written."_s;
    return input;
}

TEST(OrderDocumentHeaderTest, TheHeaderAndEnvironmentAreWrittenAndTheFileSaved)
{
    FixedClock clock(QDateTime(QDate(2026, 12, 18), QTime(9, 5, 7)));
    QTemporaryDir dir;
    const QString path = dir.filePath(u"b2boptic.xml"_s);
    B2bRezod::Document document;
    RecordingView view;
    WriteOrderHeader(document, FixedInput(path), view);

    // Compared byte for byte, so the indentation, the short form of the empty items element and
    // the final line break all count.
    const QByteArray expected = R"(<?xml version="1.0" encoding="utf-8"?>
<b2bRezod>
    <header msgType="ORDER" msgState="NEW" testIndicator="false">
        <customersOrderId>4711</customersOrderId>
        <distributorsOrderId>4711</distributorsOrderId>
        <timeStamps>
            <dateTime step="CREATE">2026-12-18T09:05:07.0Z</dateTime>
        </timeStamps>
        <orderParties role="ORIGINATOR">
            <id>4711</id>
        </orderParties>
        <software typeOf="ORIGINATOR">
            <name>ZK4Connect</name>
            <version>01.12.2026</version>
        </software>
        <software typeOf="SENDER">
            <name>ZK4Connect</name>
            <version>01.12.2026</version>
        </software>
        <productCatalog>
            <name>sf6</name>
            <release>20261201 (G1)</release>
        </productCatalog>
        <portalOrderId>4711</portalOrderId>
    </header>
    <items/>
    <experimental>
        <environment>
            <COMPUTERNAME>KASSE1</COMPUTERNAME>
            <CLIENTNAME></CLIENTNAME>
            <USERNAME>optik &amp; &lt;co&gt;</USERNAME>
        </environment>
    </experimental>
</b2bRezod>
)";
    const QByteArray written = readFileBytes(path);
    EXPECT_EQ(written.toStdString(), expected.toStdString());
    const SchemaVerdict verdict = CheckAgainstSchema(written);
    EXPECT_TRUE(verdict.valid) << verdict.errors.toStdString();
    EXPECT_EQ(view.log, QStringList({u"progress 3"_s, u"progress 4"_s, u"progress 5"_s,
                                     u"memo The order file has been written."_s}));
    // nothing but the document is left in the folder
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList({u"b2boptic.xml"_s}));
}

TEST(OrderDocumentHeaderTest, AWriterFailingHalfwayLeavesThePreviousFileWhole)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"b2boptic.xml"_s);
    const QByteArray before = "<b2bRezod><items><item/></items></b2bRezod>\n";
    writeFileBytes(path, before);
    // The callback throws after writing a first piece, so the error has to pass through
    // SaveFileWhole to the caller while the target keeps its old bytes.
    EXPECT_THROW(SaveFileWhole(path,
                               [](QIODevice &file) {
                                   file.write("<?xml version=\"1.0\"?>\n<b2bRezod><header>");
                                   throw IoError(u"the document could not be completed"_s);
                               }),
                 IoError);
    EXPECT_EQ(readFileBytes(path), before);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList({u"b2boptic.xml"_s}));
}

// A folder that refuses new files (immutable even for the administrator):
// the save reports the file and the previous document stays.
TEST(OrderDocumentHeaderTest, AFolderRefusingTheSaveIsReportedAndKeepsThePreviousFile)
{
    FixedClock clock(QDateTime(QDate(2026, 12, 18), QTime(9, 5, 7)));
    QTemporaryDir dir;
    const QString folder = dir.filePath(u"NORVA"_s);
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString path = folder + u"/b2boptic.xml"_s;
    const QByteArray before = "<b2bRezod/>\n";
    writeFileBytes(path, before);
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    // Permission bits do not stop an administrator's account, hence the immutable flag as a second
    // means. QProcess::execute returns a negative value when chattr cannot be started, which
    // counts as not immutable.
    const bool immutable = QProcess::execute(u"chattr"_s, {u"+i"_s, folder}) == 0;
    // Trying to create a file decides whether the folder refuses, whichever of the two means took
    // effect.
    const bool refuses = !QFile(folder + u"/probe"_s).open(QIODevice::WriteOnly);
    B2bRezod::Document document;
    RecordingView view;
    bool threw = false;
    QString message;
    // The outcome is only noted here; the checks wait until the folder has been made writable
    // again.
    if (refuses) {
        try {
            WriteOrderHeader(document, FixedInput(path), view);
        } catch (const IoError &e) {
            threw = true;
            message = e.message();
        }
    }
    // Undone before GTEST_SKIP, which leaves the test at once; otherwise the temporary folder
    // could not be removed. The flag goes first because an immutable folder rejects a change of
    // permissions.
    if (immutable)
        QProcess::execute(u"chattr"_s, {u"-i"_s, folder});
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    if (!refuses)
        GTEST_SKIP() << "the folder cannot be made to refuse new files here";
    EXPECT_TRUE(threw);
    EXPECT_TRUE(message.contains(u"b2boptic.xml"_s)) << message.toStdString();
    EXPECT_EQ(readFileBytes(path), before);
    // Step 5 and the memo line belong to a finished save: the successful test logs them, a refused
    // save stops after step 4.
    EXPECT_EQ(view.log, QStringList({u"progress 3"_s, u"progress 4"_s}));
}

TEST(OrderDocumentHeaderTest, TheDocumentGoesIntoTheSuppliersFolderOnly)
{
    EXPECT_EQ(OrderDocumentPath(u"/opt/zk"_s, u"NORVA"_s), u"/opt/zk/NORVA/b2boptic.xml"_s);
    // The empty name and the single dot would mean the base folder itself, two dots its parent;
    // the others carry a separator, and the backslash counts as one too.
    for (const QString &bad : {u""_s, u"."_s, u".."_s, u"../etc"_s, u"a/b"_s, u"a\\b"_s})
        EXPECT_THROW(OrderDocumentPath(u"/opt/zk"_s, bad), IoError) << bad.toStdString();
}

TEST(OrderDocumentHeaderTest, SettingsComeFromTheConfigurationsSectionWithTheirDefaults)
{
    QTemporaryDir dir;
    const QString iniPath = dir.filePath(u"ZK4.INI"_s);
    // The second section exists but holds neither key, so its defaults come from missing keys and
    // not from a missing section.
    writeFileBytes(iniPath, "[SHOP]\nKundennr=123456\nKundengruppencode=G7\n[EMPTY]\nX=1\n");
    TIniFile ini(iniPath);
    const OrderHeaderSettings shop = ReadOrderHeaderSettings(ini, u"SHOP"_s, u"01.12.2026"_s);
    EXPECT_EQ(shop.customerNumber, u"123456"_s);
    EXPECT_EQ(shop.customerGroup, u"G7"_s);
    EXPECT_EQ(shop.buildDate, u"01.12.2026"_s);
    const OrderHeaderSettings none = ReadOrderHeaderSettings(ini, u"EMPTY"_s, u"01.12.2026"_s);
    EXPECT_EQ(none.customerNumber, u"999999"_s);
    EXPECT_EQ(none.customerGroup, u"00000000"_s);
}

class CatalogueReleaseTest : public ::testing::TestWithParam<DbEngine>
{
};

TEST_P(CatalogueReleaseTest, TheReleaseIsTheValidFromDateWithTheCustomerGroup)
{
    OrderEntryCatalogue catalogue(GetParam(), OrderEntryCatalogue::Kind::ZK4);
    // a catalogue without the date: the group alone follows the empty text
    EXPECT_EQ(CatalogueRelease(*catalogue.lens, u"00000000"_s), QString());
    OrderEntryCatalogue::insert(*catalogue.lens, u"HEAD"_s,
                                {{u"FELDNAME"_s, u"Valid-from"_s}, {u"FELDWERT"_s, u"20261201"_s}});
    // The group follows in brackets unless it is empty or exactly eight zeros. 00000001 is still
    // appended, so leading zeros alone do not suppress it.
    const struct
    {
        const char16_t *group;
        const char16_t *release;
    } cases[] = {{u"00000000", u"20261201"}, {u"", u"20261201"}, {u"G1", u"20261201 (G1)"},
                 {u"00000001", u"20261201 (00000001)"}};
    for (const auto &c : cases)
        EXPECT_EQ(CatalogueRelease(*catalogue.lens, QString::fromUtf16(c.group)), QString::fromUtf16(c.release));
}

ZK_ON_BOTH_ENGINES(CatalogueReleaseTest);

} // namespace

namespace {

// The tracer type: the last slot of the table with the workstation's
// number wins; a number no slot has is "Unknown".
TEST(OrderDocumentTracerTest, TheWorkstationsTracerNamesTheTracerType)
{
    FillTracerTable();
    auto expected = [](int number) {
        QString name = u"Unknown"_s;
        for (const TracerRecord &t : Init::TracerTable) {
            if (t.TracerNr == number)
                name = t.TracerNameXML;
        }
        return name;
    };
    // The number is taken from the filled table instead of being fixed here; it must be positive
    // and lead to a name other than Unknown, or the comparison with KASSE1 would prove little.
    int known = -1;
    for (const TracerRecord &t : Init::TracerTable) {
        if (t.TracerNr > 0 && expected(t.TracerNr) != u"Unknown"_s)
            known = t.TracerNr;
    }
    ASSERT_GT(known, 0);
    QTemporaryDir dir;
    const QString iniPath = dir.filePath(u"ZK4.INI"_s);
    writeFileBytes(iniPath, u"[KASSE1]\nTracerModell=%1\n[KASSE2]\nTracerModell=9999\n"_s.arg(known).toUtf8());
    TIniFile ini(iniPath);
    EXPECT_EQ(WorkstationTracerType(ini, u"KASSE1"_s), expected(known));
    EXPECT_NE(WorkstationTracerType(ini, u"KASSE1"_s), u"Unknown"_s);
    EXPECT_EQ(WorkstationTracerType(ini, u"KASSE2"_s), u"Unknown"_s);
    // KASSE3 has no section in the file. Its number then counts as 0, so the result is whatever
    // the table gives for 0, be it a name or Unknown.
    EXPECT_EQ(WorkstationTracerType(ini, u"KASSE3"_s), expected(0));
}

} // namespace
