/*
 * Imports zipped lens data into test databases and compares rows, folder contents and log with
 * what is expected. The shared fixture seeds two data sets, SET1 and OTHER, and makes a temporary
 * folder the program folder; a test then writes SET1.ZIP, calls ImportLensDataZip and reads the
 * tables back. Failure cases take a snapshot of the rows first and compare it afterwards. A
 * successful import deletes its archive, so the zip is written anew before the next one. Two
 * further suites cover what belongs to one engine: the indexes on SQLite and the insert batches on
 * MySQL.
 */
#include "CatalogueFixtures.h"
#include "EnginesParam.h"
#include "Init.h"
#include "LensDataImport.h"
#include "LensDataLines.h"
#include "Schema.h"
#include "SchemaStatements.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;

namespace {

// The last item gets its CRLF too, and an empty list gives an empty file, not one blank line.
QByteArray crlfLines(const QList<QByteArray> &items)
{
    QByteArray text;
    for (const QByteArray &item : items)
        text += item + "\r\n";
    return text;
}

} // namespace

class LensDataImport : public ::testing::TestWithParam<DbEngine>
{
protected:
    // The lens database gets no tables here, the frame database the complete frame schema. The
    // failure test needs the empty one to make the first statement fail.
    CatalogueDatabases dbs{GetParam(), {}, Schema::Tables(SchemaDatabase::CompleteFrame)};
    QTemporaryDir program;
    QString cache;
    QString archive;

    void SetUp() override
    {
        // The log is written below this folder, so it must be set before the first import for
        // log() and files() to see what happened.
        Init::ProgramDir = program.path();
        Init::DebugMode = false;
        cache = program.filePath(u"CFCache"_s);
        QDir().mkpath(cache);
        archive = cache + u"/SET1.ZIP"_s;
        // the data set as an earlier import left it, and another data set
        insert(u"LENSTYPE"_s, {u"CODEGRUNDGLAS"_s, u"BEZEICHNUNG"_s}, {u"000999"_s, u"Altes Glas"_s}, u"SET1"_s);
        // The fixture's catalogue lacks this code: finding 000998 later means the old rows
        // survived, finding 000123 means they were replaced.
        insert(u"BASECURVE"_s, {u"CODEGRUNDGLAS"_s, u"BASISKURVE"_s}, {u"000998"_s, 400}, u"SET1"_s);
        insert(u"HEAD"_s, {u"FELDNAME"_s, u"FELDWERT"_s}, {u"Software-id"_s, u"ALT"_s}, u"SET1"_s);
        // SET1 gets the same code from the archive, so a delete matched by code alone, without
        // SF6ID, would show here.
        insert(u"LENSTYPE"_s, {u"CODEGRUNDGLAS"_s, u"BEZEICHNUNG"_s}, {u"000123"_s, u"Fremd"_s}, u"OTHER"_s);
        insert(u"COMBINATION"_s, {u"CODEGRUNDGLAS"_s, u"LIEFERBARKEIT"_s}, {u"000123"_s, 1}, u"OTHER"_s);
    }
    void TearDown() override { Init::ProgramDir.clear(); }

    void insert(const QString &table, const QStringList &columns, QVariantList values, const QString &sf6Id)
    {
        // The id is appended before the placeholders are counted: two columns give three values
        // and so (?,?,?), matching the column list that ends in SF6ID.
        values.append(sf6Id);
        dbs.frame->exec(u"INSERT INTO %1 (%2, SF6ID) VALUES (%3)"_s.arg(table, columns.join(u", "_s),
                                                                       QStringList(values.size(), u"?"_s).join(u',')),
                        values);
    }

    QStringList rows(const QString &sql) const { return dbs.cliRows(u"LENSDATAKB6"_s, sql); }

    // Every row of every catalogue table, to tell whether anything changed.
    QStringList everything() const
    {
        QStringList all;
        for (const LensDataTable &table : LensDataTables()) {
            QSqlQuery query = dbs.frame->exec(u"SELECT * FROM "_s + table.name);
            while (query.next()) {
                QStringList fields;
                for (int i = 0; i < query.record().count(); ++i)
                    fields.append(query.value(i).toString());
                all.append(table.name + u": "_s + fields.join(u'|'));
            }
        }
        // The queries have no ORDER BY, so the same rows may come back in another order; sorting
        // makes two snapshots comparable.
        all.sort();
        return all;
    }

    // The files below the program folder, the log left out.
    QStringList files() const
    {
        QStringList names;
        QDirIterator it(program.path(), QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString name = QDir(program.path()).relativeFilePath(it.next());
            // A failed import writes to the log, which would make the lists before and after
            // differ. The path is relative, so only a log directly in the program folder is
            // skipped.
            if (name != u"ZK4.LOG"_s)
                names.append(name);
        }
        names.sort();
        return names;
    }

    QString log() const { return QString::fromLatin1(readFileBytes(Init::LogPath())); }
};

TEST_P(LensDataImport, ReplacesTheDataSetAndKeepsTheOthers)
{
    writeZip(archive, fixtureCatalogue());
    QString error;
    ASSERT_TRUE(ImportLensDataZip(archive, *dbs.frame, u"SET1"_s, &error)) << error.toStdString();
    EXPECT_FALSE(QFile::exists(archive));
    EXPECT_TRUE(files() == QStringList{u"CFCache"_s}) << files().join(u' ').toStdString();

    // Missing numbers of 000456 and 000457 must arrive as NULL, not 0. The umlaut, the euro sign
    // and the apostrophe show that decoding and binding keep the text intact.
    EXPECT_EQ(rows(u"SELECT CODEGRUNDGLAS, BEZEICHNUNG, BRECHUNGSINDEX, SORTIERUNG, FILTERKATEGORIE_BEL, WAVEOPT "
                   u"FROM LENSTYPE WHERE SF6ID = 'SET1' ORDER BY CODEGRUNDGLAS"_s),
              (QStringList{u"000123|Einstärken Kunststoff € Aktion|1500|10|2|9"_s,
                           u"000456|Gleitsicht Plus O'Neil|NULL|NULL|NULL|NULL"_s,
                           u"000457|Sport Sonne|NULL|NULL|NULL|NULL"_s}));
    EXPECT_EQ(rows(u"SELECT CODEGRUNDGLAS, BEZEICHNUNG FROM LENSTYPE WHERE SF6ID = 'OTHER'"_s),
              QStringList{u"000123|Fremd"_s});
    // Availability is partly computed: 000123 names one coating and one colour and gets 2,
    // asterisks as coating or colour leave 000124 and 000125 at 1, and 000126 stays at 0.
    EXPECT_EQ(rows(u"SELECT CODEGRUNDGLAS, LIEFERBARKEIT, CODESCH1, CODEFARBE FROM COMBINATION "
                   u"WHERE SF6ID = 'SET1' ORDER BY CODEGRUNDGLAS"_s),
              (QStringList{u"000123|2|HC0001|B01"_s, u"000124|1|******|B01"_s, u"000125|1|HC0001|***"_s,
                           u"000126|0|HC0001|B01"_s}));
    EXPECT_EQ(rows(u"SELECT COUNT(*) FROM COMBINATION WHERE SF6ID = 'OTHER'"_s), QStringList{u"1"_s});
    EXPECT_EQ(rows(u"SELECT CODEGRUNDGLAS, DURCHMESSER, STHS_VON, STHS_BIS, LAGERGLAS FROM LENSRANGE "
                   u"WHERE SF6ID = 'SET1' ORDER BY CODEGRUNDGLAS"_s),
              (QStringList{u"000123|65|-600|400|1"_s, u"000456|70|-800|600|0"_s}));
    EXPECT_EQ(rows(u"SELECT CODESCHICHT, SORTIERUNG, GRUPPENNAME FROM OPTIONS WHERE SF6ID = 'SET1'"_s),
              QStringList{u"123|0|Veredelung"_s});
    EXPECT_EQ(rows(u"SELECT CODEFARBE, CODESCHICHT, UVKANTE, UVATRANS FROM OPTIONSCOLOR WHERE SF6ID = 'SET1'"_s),
              QStringList{u"B01|000777|0|0"_s});
    EXPECT_EQ(rows(u"SELECT FELDNAME, FELDWERT FROM HEAD WHERE SF6ID = 'SET1' ORDER BY FELDNAME"_s),
              (QStringList{u"Katalog|Frühjahr 2026"_s, u"Software-id|ZK4-STD"_s}));
    EXPECT_EQ(rows(u"SELECT PRODUKTGRUPPENNAME FROM PRODUCTGROUP WHERE SF6ID = 'SET1'"_s),
              QStringList{u"Einstärken"_s});
    EXPECT_EQ(rows(u"SELECT FELDTYP, MIN, MAX, STUFE FROM ORDEROPTIONSRANGE WHERE SF6ID = 'SET1'"_s),
              QStringList{u"65|0|500|10"_s});
    // the older rows of the data set are gone in every table the archive holds
    EXPECT_EQ(rows(u"SELECT CODEGRUNDGLAS FROM BASECURVE WHERE SF6ID = 'SET1'"_s), QStringList{u"000123"_s});
    for (const LensDataTable &table : LensDataTables())
        EXPECT_NE(rows(u"SELECT COUNT(*) FROM %1 WHERE SF6ID = 'SET1'"_s.arg(table.name)), QStringList{u"0"_s})
            << table.name.toStdString();

    // importing again replaces, it does not add
    writeZip(archive, withFile(fixtureCatalogue(), "LENSTYPE.DAT", fixedLine({{1, "000777"}, {7, "Neu"}}) + "\r\n"));
    ASSERT_TRUE(ImportLensDataZip(archive, *dbs.frame, u"SET1"_s, &error)) << error.toStdString();
    // The query spans both data sets: the three lens types of SET1 gave way to one, and OTHER
    // sorts first with its row unchanged.
    EXPECT_EQ(rows(u"SELECT CODEGRUNDGLAS, BEZEICHNUNG FROM LENSTYPE ORDER BY SF6ID, CODEGRUNDGLAS"_s),
              (QStringList{u"000123|Fremd"_s, u"000777|Neu"_s}));
}

// Empty contents make withFile leave the file out of the archive. BASECURVE is optional, so the
// import succeeds and clears old rows just in the tables it found.
TEST_P(LensDataImport, AMissingOptionalTableKeepsItsRows)
{
    writeZip(archive, withFile(fixtureCatalogue(), "BASECURVE.DAT", {}));
    ASSERT_TRUE(ImportLensDataZip(archive, *dbs.frame, u"SET1"_s));
    EXPECT_EQ(rows(u"SELECT CODEGRUNDGLAS, BASISKURVE FROM BASECURVE WHERE SF6ID = 'SET1'"_s),
              QStringList{u"000998|400"_s});
    EXPECT_EQ(rows(u"SELECT COUNT(*) FROM LENSTYPE WHERE SF6ID = 'SET1'"_s), QStringList{u"3"_s});
}

// Whatever stops the import, the old catalogue stays as it was, the archive
// stays for another try, nothing is written outside the extraction folder
// and the log says why.
TEST_P(LensDataImport, AFailedImportKeepsTheOldCatalogue)
{
    // The process id keeps parallel runs from finding each other's file. The path lies outside the
    // program folder, where files() would not see it, hence the separate check in the loop.
    const QByteArray absolute = QFile::encodeName(QDir::tempPath()) + "/zk-abs-"
        + QByteArray::number(QCoreApplication::applicationPid());
    const ZipEntries good = fixtureCatalogue();
    const QByteArray lensTypes = good[1].second;
    const struct
    {
        const char *what;
        ZipEntries entries;
        const char16_t *reason;
    } cases[] = {
        {"a required table missing", withFile(good, "CODESUBSTITUTION.DAT", {}), u"lacks CODESUBSTITUTION.DAT"},
        {"a bad number in the last table",
         withFile(good, "ORDEROPTIONSNAMES.DAT", crlfLines({fixedLine({{1, "  x5"}, {5, "INS"}})})),
         u"ORDEROPTIONSNAMES.DAT line 1: the field FELDTYP"},
        {"a byte that is no text",
         withFile(good, "LENSTYPE.DAT", lensTypes + fixedLine({{1, "000458"}, {7, "Glas \x8D"}}) + "\r\n"),
         u"LENSTYPE.DAT line 5: the field BEZEICHNUNG"},
        {"a line cut inside its code", withFile(good, "COMBINATION.DAT", "000123100\r\n0001\r\n"),
         u"COMBINATION.DAT line 2: the line ends after 4 characters"},
        {"an entry above the folder", withFile(good, "../x", "escaped\r\n"), u"\"../x\", which is not a plain file name"},
        {"an entry in a folder", withFile(good, "sub/x", "inside\r\n"), u"\"sub/x\""},
        {"an absolute entry", withFile(good, absolute, "escaped\r\n"), u"which is not a plain file name"},
        {"a table twice", withFile(good, "head.dat", "Software-id\r\n"), u"\"head.dat\" twice"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const QStringList before = everything();
        writeZip(archive, c.entries);
        // Taken after the archive is written, so equality later means the archive is still there
        // and nothing was left beside it.
        const QStringList filesBefore = files();
        QString error;
        EXPECT_FALSE(ImportLensDataZip(archive, *dbs.frame, u"SET1"_s, &error));
        EXPECT_TRUE(error.contains(QString::fromUtf16(c.reason))) << error.toStdString();
        EXPECT_TRUE(log().contains(u"[ImportLensDataZip] "_s + error)) << log().toStdString();
        EXPECT_EQ(everything(), before);
        EXPECT_EQ(files(), filesBefore);
        EXPECT_FALSE(QFile::exists(QString::fromLocal8Bit(absolute)));
    }

    // the last entry's data is long and random, so that a byte changed in
    // its middle fails its check sum
    QByteArray noise;
    // The fixed seed gives the same bytes in each run. The product wraps at 32 bits, and the top
    // byte is used because the low bits of such a generator repeat quickly. Bytes like these
    // hardly compress, so about 4000 of them end up in the archive.
    quint32 seed = 12345;
    for (int i = 0; i < 4000; ++i) {
        seed = seed * 1103515245u + 12345u;
        noise.append(char(seed >> 24));
    }
    writeZip(archive, withFile(good, "NOISE.BIN", noise));
    const QByteArray zip = readFileBytes(archive);
    // PK 01 02 opens a record of the zip's central directory, and the last one belongs to the last
    // entry. Going back 2000 bytes passes the records of the earlier entries and still lands
    // inside the noise, which lies just before the directory.
    const qsizetype middle = zip.lastIndexOf("PK\x01\x02") - 2000;
    const QStringList before = everything();
    // Half a zip has lost the directory at its end, and the second case has no more than a local
    // header's signature, so both fail on opening. XOR with 0x55 surely changes the byte but
    // leaves the directory readable, so the third fails only while unpacking.
    const struct
    {
        const char *what;
        QByteArray bytes;
        const char16_t *reason;
    } damaged[] = {
        {"a truncated archive", zip.left(zip.size() / 2), u"cannot be opened"},
        {"not an archive", "PK\x03\x04 and nothing else", u"cannot be opened"},
        // a byte of the last entry's data changed: its check sum fails
        {"a damaged entry", zip.left(middle) + char(zip[middle] ^ 0x55) + zip.mid(middle + 1), u"cannot be extracted"},
    };
    for (const auto &c : damaged) {
        SCOPED_TRACE(c.what);
        writeFileBytes(archive, c.bytes);
        QString error;
        EXPECT_FALSE(ImportLensDataZip(archive, *dbs.frame, u"SET1"_s, &error));
        EXPECT_TRUE(error.contains(QString::fromUtf16(c.reason))) << error.toStdString();
        EXPECT_EQ(everything(), before);
        // Even when the failure comes in the middle of unpacking, the extracted files must be gone
        // and the archive kept.
        EXPECT_EQ(files(), QStringList({u"CFCache"_s, u"CFCache/SET1.ZIP"_s}));
    }
    // a database without the catalogue's tables: the first statement fails
    writeZip(archive, good);
    QString error;
    EXPECT_FALSE(ImportLensDataZip(archive, *dbs.lens, u"SET1"_s, &error));
    EXPECT_TRUE(error.contains(u"LENSDATA6"_s)) << error.toStdString();
    EXPECT_TRUE(QFile::exists(archive));
    // The connection is used on after a failure, so the import has to end the transaction it
    // began.
    EXPECT_FALSE(dbs.lens->inTransaction());
    EXPECT_FALSE(ImportLensDataZip(cache + u"/NONE.ZIP"_s, *dbs.frame, u"SET1"_s));
    // The archive is present and good, so the blank data set id alone makes this call fail.
    EXPECT_FALSE(ImportLensDataZip(archive, *dbs.frame, u" "_s));
}

ZK_ON_BOTH_ENGINES(LensDataImport);

// The lens catalogue replaced whole on SQLite: its look-up indexes stay,
// also after a failed import.
TEST(LensDataImportIndexes, TheLensCatalogueKeepsItsIndexes)
{
    CatalogueDatabases dbs{DbEngine::SQLite, Schema::Tables(SchemaDatabase::LensCatalogue), {}};
    QTemporaryDir program;
    Init::ProgramDir = program.path();
    for (const TIndexDBRecord &index : Schema::CatalogueIndexes(SchemaDatabase::LensCatalogue))
        dbs.lens->exec(CreateIndexStatement(DbEngine::SQLite, index));
    const auto indexes = [&] {
        QStringList names;
        QSqlQuery query = dbs.lens->exec(u"SELECT name FROM sqlite_master WHERE type = 'index' ORDER BY name"_s);
        while (query.next())
            names.append(query.value(0).toString());
        return names;
    };
    const QStringList before = indexes();
    // SQLite would also list indexes it makes itself for unique or primary keys, so equal sizes
    // mean the list holds just those created above.
    ASSERT_EQ(before.size(), Schema::CatalogueIndexes(SchemaDatabase::LensCatalogue).size());

    const QString archive = program.filePath(u"LENS.ZIP"_s);
    writeZip(archive, fixtureCatalogue());
    QString error;
    // Default options take the place of a data set id: the tables are replaced whole and the rows
    // carry no SF6ID.
    ASSERT_TRUE(ImportLensDataZip(archive, *dbs.lens, LensDataImportOptions{}, &error)) << error.toStdString();
    EXPECT_EQ(indexes(), before);
    EXPECT_EQ(dbs.cliRows(u"LENSDATA6"_s, u"SELECT CODEGRUNDGLAS FROM LENSRANGE ORDER BY CODEGRUNDGLAS"_s),
              (QStringList{u"000123"_s, u"000456"_s}));

    // the last table fails after every other table was replaced
    writeZip(archive, withFile(fixtureCatalogue(), "ORDEROPTIONSNAMES.DAT",
                               crlfLines({fixedLine({{1, "  x5"}, {5, "INS"}})})));
    EXPECT_FALSE(ImportLensDataZip(archive, *dbs.lens, LensDataImportOptions{}, &error));
    // Should the import drop indexes while it fills the tables, the failure path has to bring them
    // back as well.
    EXPECT_EQ(indexes(), before);
    Init::ProgramDir.clear();
}

// MySQL gets the rows of a table in multi-row inserts of at most 100 rows.
class LensDataImportMySql : public LensDataImport
{
protected:
    // Reads how many prepared statements this session has executed, deletes included, so callers
    // work with differences. The counter belongs to the session, hence the read through the
    // connection the import uses. Gives -1 if no row comes back.
    qint64 insertsSent() const
    {
        QSqlQuery status = dbs.frame->exec(u"SHOW SESSION STATUS LIKE 'Com_stmt_execute'"_s);
        return status.next() ? status.value(1).toLongLong() : -1;
    }
};

TEST_P(LensDataImportMySql, SendsRowsInBatchesOfAHundred)
{
    // An empty file for each table satisfies the check for required tables without sending rows,
    // so the inserts counted are those of LENSTYPE alone.
    ZipEntries empty;
    for (const LensDataTable &table : LensDataTables())
        empty.append({table.fileName.toLatin1(), QByteArray()});
    // Returns the inserts of one import. With 17 tables and 250 lines the counter rises by 20, and
    // taking off the 17 deletes leaves 3.
    const auto import = [&](const QByteArray &lensTypes) {
        ZipEntries entries = empty;
        // Entry 1 is LENSTYPE, since the entries follow the order of LensDataTables, where HEAD
        // comes first.
        entries[1].second = lensTypes;
        writeZip(archive, entries);
        const qint64 before = insertsSent();
        EXPECT_TRUE(ImportLensDataZip(archive, *dbs.frame, u"SET1"_s));
        // one delete per table; HEAD is empty
        return insertsSent() - before - LensDataTables().size();
    };
    const auto lensTypes = [](int count) {
        QList<QByteArray> lines;
        for (int i = 1; i <= count; ++i)
            lines.append(fixedLine({{1, QByteArray::number(i).rightJustified(6, '0')}, {7, "Glas"}}));
        return crlfLines(lines);
    };
    // Lines and expected inserts: 250 splits into 100, 100 and 50; 200 fills two batches exactly
    // and must not send an empty third; 201 needs a third for a single row.
    const std::pair<int, int> cases[] = {{250, 3}, {200, 2}, {201, 3}, {1, 1}};
    for (const auto &[lines, inserts] : cases) {
        EXPECT_EQ(import(lensTypes(lines)), inserts) << lines << " lines";
        EXPECT_EQ(rows(u"SELECT COUNT(*) FROM LENSTYPE WHERE SF6ID = 'SET1'"_s), QStringList{QString::number(lines)});
    }
    // Blank lines are skipped, so nothing is inserted, yet the old rows are still deleted, as the
    // next check shows.
    EXPECT_EQ(import("\r\n   \r\n"), 0) << "no empty batch";
    EXPECT_EQ(rows(u"SELECT COUNT(*) FROM LENSTYPE WHERE SF6ID = 'SET1'"_s), QStringList{u"0"_s});
}

// A derived suite needs its own instantiation and runs just the test declared for it, not those of
// LensDataImport. The statement counter is MySQL's, so no other engine is given.
INSTANTIATE_TEST_SUITE_P(Engines, LensDataImportMySql, ::testing::Values(DbEngine::MySQL),
                         [](const ::testing::TestParamInfo<DbEngine> &) { return std::string("MySQL"); });
