#include "CatalogueFixtures.h"
#include "ExtractionFolder.h"
#include "Init.h"
#include "LensDataImport.h"
#include "Schema.h"
#include "TestSupport.h"
#include "ZipArchive.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QLockFile>
#include <QProcess>
#include <QTemporaryDir>

#include <sys/wait.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

// Catalogue archives that would fill the disk or the memory, and the
// extraction folders that a killed import leaves behind.

namespace {

const char *const kTableFiles[] = { "HEAD.DAT", "LENSTYPE.DAT", "LENSRANGE.DAT", "LENSGEO.DAT", "LENSPRICE.DAT",
    "OPTIONS.DAT", "OPTIONSCOLOR.DAT", "OPTIONSPRICE.DAT", "COMBINATION.DAT", "INFORMATION.DAT", "OECODES.DAT",
    "ORDEROPTIONS.DAT", "PRODUCTGROUP.DAT", "CODESUBSTITUTION.DAT", "BASECURVE.DAT", "ORDEROPTIONSRANGE.DAT",
    "ORDEROPTIONSNAMES.DAT" };

// The seventeen table files, HEAD.DAT holding megabytes of "0" without a line
// end and the others empty, written by Python's zipfile as the delivery tools
// write archives (libzip of the fixtures keeps whole entries in memory).
void writeLineBomb(const QString &path, int megabytes)
{
    QStringList names;
    for (const char *name : kTableFiles)
        names.append(QString::fromLatin1(name));
    const QString script = uR"(
import sys, zipfile
path, mb, names = sys.argv[1], int(sys.argv[2]), sys.argv[3:]
with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED, compresslevel=1) as z:
    for n in names:
        if n == "HEAD.DAT":
            with z.open(n, "w", force_zip64=True) as w:
                for _ in range(mb):
                    w.write(b"0" * (1 << 20))
        else:
            z.writestr(n, b"")
)"_s;
    QProcess python;
    python.start(u"python3"_s, QStringList { u"-c"_s, script, path, QString::number(megabytes) } + names);
    ASSERT_TRUE(python.waitForFinished(120000)) << "python3 did not finish";
    ASSERT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
}

// Sets the uncompressed size that the local header and the central directory
// of the archive's only entry declare.
void declareSize(QByteArray &zip, quint32 size)
{
    const auto put = [&](qsizetype at) {
        for (int i = 0; i < 4; ++i)
            zip[at + i] = char((size >> (8 * i)) & 0xFF);
    };
    const qsizetype local = zip.indexOf("PK\x03\x04");
    const qsizetype central = zip.indexOf("PK\x01\x02");
    ASSERT_GE(local, 0);
    ASSERT_GT(central, local);
    put(local + 22);
    put(central + 24);
}

QStringList foldersIn(const QString &path)
{
    QStringList names = QDir(path).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    names.removeAll(u"ZK4.LOG"_s);
    names.sort();
    return names;
}

} // namespace

class ArchiveBounds : public ::testing::Test
{
protected:
    CatalogueDatabases dbs { DbEngine::SQLite, {}, Schema::Tables(SchemaDatabase::CompleteFrame) };
    QTemporaryDir program;
    QString cache = program.filePath(u"CFCache"_s);
    QString archive = cache + u"/SET1.ZIP"_s;

    void SetUp() override
    {
        Init::ProgramDir = program.path();
        Init::DebugMode = false;
        QDir().mkpath(cache);
        writeZip(archive, fixtureCatalogue());
        QString error;
        ASSERT_TRUE(ImportLensDataZip(archive, *dbs.frame, u"SET1"_s, &error)) << error.toStdString();
    }
    void TearDown() override { Init::ProgramDir.clear(); }

    QStringList lensTypes() const
    {
        return dbs.cliRows(u"LENSDATAKB6"_s, u"SELECT CODEGRUNDGLAS FROM LENSTYPE ORDER BY 1"_s);
    }

    // The import fails with its message naming the reason, keeps the old
    // data set and the archive, and leaves no extraction folder.
    void expectRefused(const QString &reason)
    {
        const QStringList before = lensTypes();
        ASSERT_FALSE(before.isEmpty());
        QString error;
        EXPECT_FALSE(ImportLensDataZip(archive, *dbs.frame, u"SET1"_s, &error));
        EXPECT_TRUE(error.contains(reason)) << error.toStdString();
        EXPECT_TRUE(error.contains(u"data set SET1"_s)) << error.toStdString();
        EXPECT_EQ(lensTypes(), before);
        EXPECT_EQ(foldersIn(cache), QStringList { u"SET1.ZIP"_s });
    }
};

// 1 GiB in one entry of a 1 MB archive: refused by its declared size before
// anything is extracted.
TEST_F(ArchiveBounds, AGigabyteEntryIsRefusedBeforeExtraction)
{
    writeLineBomb(archive, 1024);
    ASSERT_LT(QFileInfo(archive).size(), 8 << 20);
    expectRefused(u"is larger than 256 MB; nothing was extracted"_s);
}

// Within the entry limit, a file without line ends ends the import at its
// first line instead of being read whole.
TEST_F(ArchiveBounds, ALineLongerThanAnyTableLineIsRefused)
{
    writeLineBomb(archive, 64);
    expectRefused(u"HEAD.DAT: a line is longer than 4096 characters"_s);
    // the widest line of the tables and more still read
    ZipEntries entries = withFile(fixtureCatalogue(), "HEAD.DAT",
        fixedLine({ { 1, "Software-id" }, { 31, "ZK4-STD" } }) + QByteArray(4000, ' ') + "\r\n");
    writeZip(archive, entries);
    QString error;
    EXPECT_TRUE(ImportLensDataZip(archive, *dbs.frame, u"SET1"_s, &error)) << error.toStdString();
}

TEST_F(ArchiveBounds, AnEntryThatInflatesBeyondItsDeclaredSizeIsRefused)
{
    // written by libzip, then its declared size made smaller than its data
    ZipEntries entries;
    entries.append({ "HEAD.DAT", QByteArray(1 << 20, '0') });
    writeZip(archive, entries);
    QByteArray zip = readFileBytes(archive);
    declareSize(zip, 100);
    writeFileBytes(archive, zip);
    expectRefused(u"it holds more than the 100 bytes it declares"_s);
}

TEST(ZipLimits, TheSumOfTheEntriesIsBoundedToo)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"A.ZIP"_s);
    writeZip(path, { { "A.DAT", QByteArray(600, 'a') }, { "B.DAT", QByteArray(600, 'b') } });
    QDir().mkpath(dir.filePath(u"out"_s));
    QString error;
    EXPECT_FALSE(ExtractZipArchive(path, dir.filePath(u"out"_s), nullptr, &error, { 1000, 1000 }));
    EXPECT_TRUE(error.contains(u"holds more than 0 MB; nothing was extracted"_s)) << error.toStdString();
    EXPECT_TRUE(QDir(dir.filePath(u"out"_s)).isEmpty());
    QStringList names;
    EXPECT_TRUE(ExtractZipArchive(path, dir.filePath(u"out"_s), &names, &error, { 600, 1200 }))
        << error.toStdString();
    EXPECT_EQ(names, (QStringList { u"A.DAT"_s, u"B.DAT"_s }));
}

// An import killed at any point leaves its folder and lock; the next import
// removes them, and every folder that a living import holds stays.
TEST_F(ArchiveBounds, TheNextImportRemovesWhatAKilledImportLeft)
{
    // a killed import: a child process makes its folder and ends without
    // cleaning up, as kill -9 would end it
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        auto *left = new ExtractionFolder(cache, u"TEMP-"_s);
        const bool ok = left->isValid()
            && QFile(left->path() + u"/HEAD.DAT"_s).open(QIODevice::WriteOnly | QIODevice::NewOnly);
        _exit(ok ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    QStringList killed = foldersIn(cache).filter(u"TEMP-"_s);
    ASSERT_EQ(killed.size(), 2) << killed.join(u' ').toStdString(); // the folder and its lock

    // a folder without a lock (an import of an older version), one a living
    // import holds, and folders of other names
    QDir(cache).mkpath(u"TEMP-old123/sub"_s);
    QDir(cache).mkpath(u"TEMP-held12"_s);
    QLockFile held(cache + u"/TEMP-held12.lock"_s);
    held.setStaleLockTime(0);
    ASSERT_TRUE(held.tryLock(0));
    for (const QString &other : { u"TEMP-toolong1"_s, u"TEMPLATES"_s, u"temp-abc123"_s })
        QDir(cache).mkpath(other);

    writeZip(archive, fixtureCatalogue());
    QString error;
    ASSERT_TRUE(ImportLensDataZip(archive, *dbs.frame, u"SET1"_s, &error)) << error.toStdString();
    QStringList kept { u"TEMP-held12"_s, u"TEMP-held12.lock"_s, u"TEMP-toolong1"_s, u"TEMPLATES"_s,
        u"temp-abc123"_s };
    kept.sort();
    EXPECT_EQ(foldersIn(cache), kept);
    held.unlock();
    EXPECT_EQ(ExtractionFolder::RemoveStale(cache, u"TEMP-"_s), 1);
    EXPECT_FALSE(QFileInfo::exists(cache + u"/TEMP-held12"_s));
}

// The catalogue update keeps a HEAD value as it stands on the line; the
// import of complete-frame data sets trims it.
TEST_F(ArchiveBounds, HeadValuesAsTheyStand)
{
    const QByteArray head = fixedLine({ { 1, "Katalog" }, { 31, "Herbst 2026" } }) + "   \r\n"
        + fixedLine({ { 1, "Short" } }) + "\r\n" + fixedLine({ { 1, "Wide" }, { 31, QByteArray(205, 'x') } })
        + "\r\n";
    const QString heads = u"SELECT FELDNAME, FELDWERT FROM HEAD WHERE SF6ID = 'SET1' ORDER BY FELDNAME"_s;
    writeZip(archive, withFile(fixtureCatalogue(), "HEAD.DAT", head));
    QString error;
    ASSERT_TRUE(ImportLensDataZip(archive, *dbs.frame, u"SET1"_s, &error)) << error.toStdString();
    EXPECT_EQ(dbs.cliRows(u"LENSDATAKB6"_s, heads),
        (QStringList { u"Katalog|Herbst 2026"_s, u"Short|NULL"_s, u"Wide|"_s + QString(200, u'x') }));

    writeZip(archive, withFile(fixtureCatalogue(), "HEAD.DAT", head));
    LensDataImportOptions options;
    options.sf6Id = u"SET1"_s;
    options.headValuesAsTheyStand = true;
    ASSERT_TRUE(ImportLensDataZip(archive, *dbs.frame, options, &error)) << error.toStdString();
    EXPECT_EQ(dbs.cliRows(u"LENSDATAKB6"_s, heads),
        (QStringList { u"Katalog|Herbst 2026   "_s, u"Short|NULL"_s, u"Wide|"_s + QString(200, u'x') }));
}
