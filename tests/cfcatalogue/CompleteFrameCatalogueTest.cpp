#include "CatalogueFixtures.h"
#include "CatalogueTestBase.h"
#include "CompleteFrameCatalogue.h"
#include "EnginesParam.h"
#include "Helpers.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;

namespace {

QString zippedAnswer(const QByteArray &archive, const QString &fileName)
{
    return u"<GetCFStructureZIPPED><B64Content>"_s + QString::fromLatin1(archive.toBase64()) +
           u"</B64Content><Filename>"_s + fileName + u"</Filename></GetCFStructureZIPPED>"_s;
}

QByteArray zipBytes(const ZipEntries &entries)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"a.zip"_s);
    writeZip(path, entries);
    return readFileBytes(path);
}

QString structureXml(const QString &stampAttribute)
{
    return u"<GetCFStructure"_s + stampAttribute + uR"(><brand name="A"><line name="L">)"
           R"(<item frameid="F-1" framecode="KB-1" EAN13="4000000000011"><framecode>KB-1</framecode></item>)"
           R"(<item frameid="F-2" framecode="F-1" EAN13="KB-1"><framecode>F-1</framecode></item>)"
           R"(<item frameid="F-3" framecode="KB-3" EAN13="4000000000035"><framecode>KB-3</framecode></item>)"
           R"(</line></brand></GetCFStructure>)"_s;
}

// The catalogue on a fixed clock of 20 March 2026; the wait window's
// titles recorded.
class CatalogueTest : public CatalogueTestBase
{
protected:
    explicit CatalogueTest(DbEngine engine = DbEngine::SQLite)
        : CatalogueTestBase(engine, QDateTime(QDate(2026, 3, 20), QTime(10, 0)))
    {
    }

    QStringList waits;
    std::unique_ptr<CompleteFrameCatalogue> cat;

    void SetUp() override
    {
        CatalogueTestBase::SetUp();
        CompleteFrameCatalogue::Context c = context();
        c.showWait = [this](const QString &line1, const QString &) { waits.append(line1); };
        cat = std::make_unique<CompleteFrameCatalogue>(std::move(c));
    }
    QStringList programFiles() const { return ProgramFilesButIniAndLog(); }
    int fetches() const { return int(sim.soapRequests(u"GetCFStructureZIPPED"_s).size()); }
    QString tag(const char *name) const { return h.tr(u"INPUT_KBMSG01"_s) + u" ("_s + QString::fromLatin1(name) + u')'; }
};

} // namespace

// The ages of a cached structure for the three callers around a structure
// of 1 March 2026: the dialog asks after 30 days and never forces a fetch,
// the order entry asks after 7 and fetches after 14, the import never asks.
TEST(CatalogueAges, EachCallerHasItsOwnAges)
{
    using A = CompleteFrameCatalogue::Age;
    const QDate day(2026, 3, 1);
    const struct
    {
        int daysLater;
        A dialog, entry, import;
    } cases[] = {
        {7, A::Use, A::Use, A::Use},        {8, A::Use, A::Ask, A::Use},
        {15, A::Use, A::Refetch, A::Refetch}, {30, A::Use, A::Refetch, A::Refetch},
        {31, A::Ask, A::Refetch, A::Refetch}, {400, A::Ask, A::Refetch, A::Refetch},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.daysLater);
        const QDateTime now(day.addDays(c.daysLater), QTime(0, 0));
        EXPECT_EQ(CompleteFrameCatalogue::StructureAge(day, now, CompleteFrameCatalogue::DialogAges), c.dialog);
        EXPECT_EQ(CompleteFrameCatalogue::StructureAge(day, now, CompleteFrameCatalogue::OrderEntryAges), c.entry);
        EXPECT_EQ(CompleteFrameCatalogue::StructureAge(day, now, CompleteFrameCatalogue::ImportAges), c.import);
    }
    // a structure without a readable date counts as expired
    const QDateTime now(day, QTime(12, 0));
    EXPECT_EQ(CompleteFrameCatalogue::StructureAge(QDate(), now, CompleteFrameCatalogue::DialogAges), A::Ask);
    EXPECT_EQ(CompleteFrameCatalogue::StructureAge(QDate(), now, CompleteFrameCatalogue::ImportAges), A::Refetch);
}

// TimeStamps of structure and configuration: the first eight characters
// are the day; a missing one gives the fixed old days, one that is no date
// gives none, so the file counts as expired.
TEST(CatalogueAges, TimeStampsAreReadByPosition)
{
    const struct
    {
        const char *attribute;
        std::optional<QDate> structure, configuration;
    } cases[] = {
        {R"( TimeStamp="20260301")", QDate(2026, 3, 1), QDate(2026, 3, 1)},
        {R"( TimeStamp="20260301123000")", QDate(2026, 3, 1), QDate(2026, 3, 1)},
        {"", QDate(2015, 9, 30), QDate(2015, 1, 1)},
        {R"( TimeStamp="gestern")", std::nullopt, std::nullopt},
        {R"( TimeStamp="20261345")", std::nullopt, std::nullopt},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.attribute);
        QDomDocument s, k;
        s.setContent(u"<GetCFStructure"_s + QString::fromLatin1(c.attribute) + u"/>"_s);
        k.setContent(u"<a><GetCFConfiguration"_s + QString::fromLatin1(c.attribute) + u"/></a>"_s);
        EXPECT_EQ(CompleteFrameCatalogue::StructureDate(s), c.structure);
        EXPECT_EQ(CompleteFrameCatalogue::ConfigurationDate(k), c.configuration);
        const QDateTime now(QDate(2026, 3, 20), QTime(10, 0));
        EXPECT_EQ(CompleteFrameCatalogue::ConfigurationOutdated(k, now, 30),
                  !c.configuration || *c.configuration < QDate(2026, 2, 18));
    }
}

// The frame item by frame id first, then by frame code, then by EAN13,
// whichever item comes first in the document for the later rules; the
// found item's frameid is handed back.
TEST(CatalogueItems, TheFrameItemIsFoundByIdCodeOrEan)
{
    QDomDocument doc;
    ASSERT_TRUE(doc.setContent(structureXml({})));
    const struct
    {
        QString id, frameId;
    } cases[] = {
        {u"F-1"_s, u"F-1"_s},           // the frame id wins over the second item's code
        {u"KB-1"_s, u"F-1"_s},          // a code before the EAN13 of the second item
        {u"KB-3"_s, u"F-3"_s},          {u"4000000000035"_s, u"F-3"_s},
        {u"unbekannt"_s, QString()},    {QString(), QString()},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.id.toStdString());
        QString frameId = u"vorher"_s;
        const QDomElement item = CompleteFrameCatalogue::FindFrameItem(doc, c.id, &frameId);
        EXPECT_EQ(item.attribute(u"frameid"_s), c.frameId);
        EXPECT_EQ(item.isNull(), c.frameId.isEmpty());
        if (!item.isNull()) {
            EXPECT_EQ(frameId, c.frameId);
        }
    }
}

TEST(CatalogueNames, OutsideNamesAreUsedOnlyAsBareFileNames)
{
    for (const QString &name : {u"KB-314"_s, u"CF1"_s, u"bild.png"_s})
        EXPECT_TRUE(CompleteFrameCatalogue::IsBareName(name)) << name.toStdString();
    for (const QString &name : {QString(), u"."_s, u".."_s, u"a/b"_s, u"a\\b"_s, u"../x"_s, u"C:x"_s, u"/etc"_s,
                                u"a..b"_s, u"a\nb"_s})
        EXPECT_FALSE(CompleteFrameCatalogue::IsBareName(name)) << name.toStdString();
    QDomDocument doc;
    doc.setContent(u"<item><pictureurl>http://h/p/..</pictureurl></item>"_s);
    EXPECT_TRUE(CompleteFrameCatalogue::PictureFile(doc.documentElement()).isEmpty());
    EXPECT_TRUE(CompleteFrameCatalogue::ConfigurationFile(u"../KB"_s).isEmpty());
    EXPECT_TRUE(CompleteFrameCatalogue::ArchiveFile(u"CF/1"_s).isEmpty());
    EXPECT_EQ(CompleteFrameCatalogue::ArchiveAddress(u"http://h/sets\\"_s, u"CF1"_s), u"http://h/sets/CF1.ZIP"_s);
    EXPECT_EQ(CompleteFrameCatalogue::ArchiveAddress(u"http://h/sets"_s, u"CF1"_s), u"http://h/sets/CF1.ZIP"_s);
}

// A good answer replaces the old structure (and leaves nothing else
// behind); every bad answer keeps it, says why and writes nothing else.
TEST_F(CatalogueTest, OnlyAStructureThatArrivedWholeReplacesTheOldOne)
{
    const QString good = structureXml(uR"( TimeStamp="20260320")"_s);
    const QByteArray old = structureXml(uR"( TimeStamp="20260101")"_s).toUtf8();
    const struct
    {
        const char *name;
        QString answer;
        bool replaced;
    } cases[] = {
        {"a good archive", zippedAnswer(zipBytes({{"S.XML", good.toUtf8()}}), u"S.XML"_s), true},
        {"an answer without archive", u"<GetCFStructureZIPPED><errorcode>3</errorcode></GetCFStructureZIPPED>"_s,
         false},
        {"text that is no Base64", u"<a><B64Content>%%%</B64Content><Filename>S.XML</Filename></a>"_s, false},
        {"an archive that is no ZIP",
         u"<a><B64Content>"_s + QString::fromLatin1(QByteArray("no zip at all").toBase64()) +
             u"</B64Content><Filename>S.XML</Filename></a>"_s,
         false},
        {"an entry with ..", zippedAnswer(zipBytes({{"../S.XML", good.toUtf8()}}), u"S.XML"_s), false},
        {"an absolute entry", zippedAnswer(zipBytes({{"/tmp/S.XML", good.toUtf8()}}), u"S.XML"_s), false},
        {"an entry in a sub-folder", zippedAnswer(zipBytes({{"sub/S.XML", good.toUtf8()}}), u"S.XML"_s), false},
        {"an archive without the named file", zippedAnswer(zipBytes({{"X.XML", good.toUtf8()}}), u"S.XML"_s), false},
        {"a file name with a path", zippedAnswer(zipBytes({{"S.XML", good.toUtf8()}}), u"../S.XML"_s), false},
        {"a named file that is no structure", zippedAnswer(zipBytes({{"S.XML", "<x/>"}}), u"S.XML"_s), false},
        {"an answer that is no XML", u"<<<"_s, false},
        {"an answer with a DTD", u"<!DOCTYPE a [<!ENTITY e \"x\">]><a>&e;</a>"_s, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QDir(cache()).removeRecursively();
        QDir().mkpath(cache());
        writeFileBytes(CompleteFrameCatalogue::StructureFile(), old);
        sim.setAnswer(u"GetCFStructureZIPPED"_s, c.answer);
        QString error;
        // 80 days old: the dialog asks, and the answer is Yes
        clock.set(QDateTime(QDate(2026, 3, 22), QTime(10, 0)));
        const auto fetch = cat->EnsureStructure(CompleteFrameCatalogue::DialogAges, [] { return true; },
                                                u"Titel"_s, &error);
        EXPECT_EQ(fetch, c.replaced ? CompleteFrameCatalogue::Fetch::Replaced : CompleteFrameCatalogue::Fetch::Failed);
        EXPECT_EQ(readFileBytes(CompleteFrameCatalogue::StructureFile()), c.replaced ? good.toUtf8() : old);
        EXPECT_EQ(error.isEmpty(), c.replaced);
        EXPECT_EQ(programFiles(), QStringList{u"CFCache/CFStructure.XML"_s});
        EXPECT_FALSE(QFile::exists(QDir::tempPath() + u"/S.XML"_s));
    }
}

// Whether the structure is fetched: a young one is used, an old one only
// when the operator agrees (the dialog) or always (the import, which asks
// nobody), a missing one always; a stalled service fails after its
// time-out and keeps the old file.
TEST_F(CatalogueTest, TheStructureIsFetchedByItsAgeAndTheCallersRule)
{
    const QString good = structureXml(uR"( TimeStamp="20260320")"_s);
    sim.setAnswer(u"GetCFStructureZIPPED"_s, zippedAnswer(zipBytes({{"S.XML", good.toUtf8()}}), u"S.XML"_s));
    const auto run = [&](const QString &stamp, const CompleteFrameCatalogue::AgeRule &rule, bool answer,
                         int *asked) {
        QDir(cache()).removeRecursively();
        if (!stamp.isNull()) {
            QDir().mkpath(cache());
            writeFileBytes(CompleteFrameCatalogue::StructureFile(), structureXml(stamp).toUtf8());
        }
        sim.clearRequests();
        QString error;
        return cat->EnsureStructure(rule, [&] { ++*asked; return answer; }, u"T"_s, &error);
    };
    using F = CompleteFrameCatalogue::Fetch;
    const struct
    {
        const char *name;
        QString stamp; // null: no file
        CompleteFrameCatalogue::AgeRule rule;
        bool answer;
        F fetch;
        int asked;
    } cases[] = {
        {"dialog, 19 days", uR"( TimeStamp="20260301")"_s, CompleteFrameCatalogue::DialogAges, true, F::NotNeeded, 0},
        {"dialog, 50 days, No", uR"( TimeStamp="20260129")"_s, CompleteFrameCatalogue::DialogAges, false,
         F::NotNeeded, 1},
        {"dialog, 50 days, Yes", uR"( TimeStamp="20260129")"_s, CompleteFrameCatalogue::DialogAges, true,
         F::Replaced, 1},
        {"dialog, no TimeStamp", u""_s, CompleteFrameCatalogue::DialogAges, false, F::NotNeeded, 1},
        {"dialog, TimeStamp no date", uR"( TimeStamp="xx")"_s, CompleteFrameCatalogue::DialogAges, true,
         F::Replaced, 1},
        {"import, 10 days", uR"( TimeStamp="20260310")"_s, CompleteFrameCatalogue::ImportAges, true, F::NotNeeded, 0},
        {"import, 19 days", uR"( TimeStamp="20260301")"_s, CompleteFrameCatalogue::ImportAges, true, F::Replaced, 0},
        {"no file", QString(), CompleteFrameCatalogue::DialogAges, true, F::Replaced, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        int asked = 0;
        EXPECT_EQ(run(c.stamp, c.rule, c.answer, &asked), c.fetch);
        EXPECT_EQ(asked, c.asked);
        EXPECT_EQ(fetches(), c.fetch == F::NotNeeded ? 0 : 1);
    }
    // MAIN/CFUPDATEWARNING "NEIN": never asked
    h.setIni(u"MAIN"_s, u"CFUPDATEWARNING"_s, u"NEIN"_s);
    int asked = 0;
    EXPECT_EQ(run(uR"( TimeStamp="20260129")"_s, CompleteFrameCatalogue::DialogAges, true, &asked), F::NotNeeded);
    EXPECT_EQ(asked, 0);
    // the wait window's title names the step
    waits.clear();
    run(QString(), CompleteFrameCatalogue::DialogAges, true, &asked);
    EXPECT_EQ(waits, (QStringList{u"T"_s, u"T"_s}));
}

// A configuration is written only when the answer is XML without document
// type; the call gives the frame code and the language "DE".
TEST_F(CatalogueTest, OnlyAReadableConfigurationIsCached)
{
    const QString file = CompleteFrameCatalogue::ConfigurationFile(u"KB-1"_s);
    const struct
    {
        const char *name;
        QString answer;
        bool written;
    } cases[] = {
        {"a configuration", uR"(<GetCFConfiguration TimeStamp="20260320"><g name="x"/></GetCFConfiguration>)"_s, true},
        {"no XML", u"Fehler 500"_s, false},
        {"a DTD", u"<!DOCTYPE GetCFConfiguration SYSTEM \"http://x/y.dtd\"><GetCFConfiguration/>"_s, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QDir(cache()).removeRecursively();
        sim.clearRequests();
        sim.setAnswer(u"GetCFConfiguration"_s, c.answer);
        EXPECT_EQ(cat->FetchConfiguration(u"KB-1"_s, file), c.written);
        EXPECT_EQ(QFile::exists(file), c.written);
        if (c.written) {
            EXPECT_EQ(readFileBytes(file), c.answer.toUtf8() + "\r\n");
        }
        const QList<SimRequest> asked = sim.soapRequests(u"GetCFConfiguration"_s);
        ASSERT_EQ(asked.size(), 1);
        EXPECT_EQ(asked[0].param(u"framecode"_s), u"KB-1"_s);
        EXPECT_EQ(asked[0].param(u"languageid"_s), u"DE"_s);
    }
    // the service gone: nothing written
    Init::CalcServiceUrls[1] = SupplierSim::refusingUrl(u"/wsdl"_s);
    QDir(cache()).removeRecursively();
    EXPECT_FALSE(cat->FetchConfiguration(u"KB-1"_s, file));
    EXPECT_FALSE(QFile::exists(file));
}

namespace {

ZipEntries dataSet(const QByteArray &lensCode)
{
    return withFile(fixtureCatalogue(), "LENSTYPE.DAT", fixedLine({{1, lensCode}, {7, "Neu"}}) + "\r\n");
}

class CatalogueDataSets : public CatalogueTest, public ::testing::WithParamInterface<DbEngine>
{
protected:
    CatalogueDataSets()
        : CatalogueTest(GetParam())
    {
    }
    void SetUp() override
    {
        CatalogueTest::SetUp();
        downloadThroughTheServer();
    }
    QString url() const { return u"http://sets.example/files/"_s; }
};

} // namespace

// A missing data set is downloaded and imported once; the next check finds
// it in the catalogue and fetches nothing; an archive left in the cache is
// imported even for a data set the catalogue holds; a broken or missing
// archive leaves the data set as it was.
TEST_P(CatalogueDataSets, EachDataSetIsFetchedAndImportedOnce)
{
    writeZip(files.filePath(u"CF7.ZIP"_s), dataSet("777777"));
    writeFileBytes(files.filePath(u"BAD.ZIP"_s), "no zip");
    EXPECT_FALSE(cat->DataSetPresent(u"CF7"_s));
    cat->EnsureDataSet(u"CF7"_s, url());
    EXPECT_EQ(waits, (QStringList{tag("CFSF6"), tag("ImpSF6")}));
    EXPECT_TRUE(cat->DataSetPresent(u"CF7"_s));
    EXPECT_TRUE(cat->DataSetHoldsLens(u"CF7"_s, u"777777"_s));
    EXPECT_FALSE(cat->DataSetHoldsLens(u"CF7"_s, u"100002"_s));
    EXPECT_EQ(downloads(), 1);
    EXPECT_EQ(programFiles(), QStringList{});

    waits.clear();
    cat->EnsureDataSet(u"CF7"_s, url());
    EXPECT_TRUE(waits.isEmpty());
    EXPECT_EQ(downloads(), 1);

    // an archive in the cache replaces the data set without a download
    QDir().mkpath(cache());
    writeZip(cache(u"CF7.ZIP"_s), dataSet("888888"));
    cat->EnsureDataSet(u"CF7"_s, url());
    EXPECT_EQ(waits, QStringList{tag("ImpSF6")});
    EXPECT_TRUE(cat->DataSetHoldsLens(u"CF7"_s, u"888888"_s));
    EXPECT_FALSE(QFile::exists(cache(u"CF7.ZIP"_s)));
    EXPECT_EQ(downloads(), 1);

    // a broken cached archive keeps the old data set and is removed
    writeFileBytes(cache(u"CF7.ZIP"_s), "broken");
    cat->EnsureDataSet(u"CF7"_s, url());
    EXPECT_TRUE(cat->DataSetHoldsLens(u"CF7"_s, u"888888"_s));
    EXPECT_FALSE(QFile::exists(cache(u"CF7.ZIP"_s)));

    // downloads that fail: 404, not an archive, not http, a stalled server
    for (const auto &[id, base] : {std::pair{u"CF8"_s, url()}, std::pair{u"BAD"_s, url()},
                                   std::pair{u"CF7X"_s, u"file:///etc/"_s}}) {
        SCOPED_TRACE(id.toStdString());
        cat->EnsureDataSet(id, base);
        EXPECT_FALSE(cat->DataSetPresent(id));
        EXPECT_EQ(programFiles(), QStringList{});
    }
    EXPECT_TRUE(cat->DataSetHoldsLens(u"CF7"_s, u"888888"_s));
    // a data-set id with a path is never used
    const int before = downloads();
    cat->EnsureDataSet(u"../CF7"_s, url());
    EXPECT_EQ(downloads(), before);
}

ZK_ON_BOTH_ENGINES(CatalogueDataSets);
