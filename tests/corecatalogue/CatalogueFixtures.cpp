/*
 * Builds the input of the catalogue tests and reads back what they stored. Lines are composed as
 * Windows-1252 bytes at fixed columns, joined into named table files and packed by libzip into the
 * archive an import reads. CatalogueDatabases makes the two databases such an import or lookup
 * works on, and cliRows queries them through a separate client process, so a check does not depend
 * on the connection under test. Failures of libzip or the client are thrown as std::runtime_error.
 */
#include "CatalogueFixtures.h"

#include "Schema.h"
#include "SchemaStatements.h"
#include "TestPeers.h"

#include <QFile>
#include <QProcess>

#include <zip.h>

#include <stdexcept>

using namespace Qt::StringLiterals;

// Positions count bytes, which equals characters in Windows-1252 but would not in UTF-8. The line
// ends with its last field and gets no blanks up to a full record width.
QByteArray fixedLine(std::initializer_list<std::pair<int, QByteArray>> fields)
{
    QByteArray line;
    for (const auto &[position, text] : fields) {
        // Pads only up to the column before the field. For {1, "000457"}, {7, "Sport Sonne"}, {63,
        // "4"} the line is 17 long before the last field, so 45 blanks are added and "4" lands at
        // index 62.
        if (line.size() < position - 1)
            line.append(QByteArray(position - 1 - line.size(), ' '));
        // Overwrites in place and keeps what lies behind the text, so fields may come in any order
        // and a later one wins where two overlap.
        line = line.left(position - 1) + text + line.mid(position - 1 + text.size());
    }
    return line;
}

void writeZip(const QString &path, const ZipEntries &entries)
{
    int code = 0;
    // ZIP_TRUNCATE drops the contents of an existing archive, so a test can write the same path
    // again.
    zip_t *archive = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (!archive)
        throw std::runtime_error("cannot create " + path.toStdString());
    // libzip reads the contents only in zip_close; entries keeps them until then
    for (const auto &[name, content] : entries) {
        // The last argument 0 leaves the buffer with its owner: libzip neither copies nor frees
        // it.
        zip_source_t *source = zip_source_buffer(archive, content.constData(), zip_uint64_t(content.size()), 0);
        // Without ZIP_FL_OVERWRITE a second entry of the same name is refused, so duplicate names
        // end in the exception below.
        if (!source || zip_file_add(archive, name.constData(), source, ZIP_FL_ENC_RAW) < 0) {
            // Only a successful zip_file_add takes over the source; after a failure it still
            // belongs to the caller. A null source is ignored here.
            zip_source_free(source);
            zip_discard(archive);
            throw std::runtime_error("cannot add " + name.toStdString());
        }
    }
    if (zip_close(archive) < 0) {
        // A failed zip_close leaves the archive open, so it has to be discarded to release it.
        zip_discard(archive);
        throw std::runtime_error("cannot write " + path.toStdString());
    }
}

namespace {

// Each line gets its CR LF, the last one too.
QByteArray lines(std::initializer_list<QByteArray> items)
{
    QByteArray text;
    for (const QByteArray &item : items)
        text += item + "\r\n";
    return text;
}

} // namespace

ZipEntries fixtureCatalogue()
{
    ZipEntries entries;
    // A \x escape takes in every hex digit that follows it, so the next character must not be one:
    // the h after \xFC ends the escape here, as r, P and a blank do in the lines below.
    entries.append({"HEAD.DAT", lines({fixedLine({{1, "Software-id"}, {31, "ZK4-STD"}}),
                                       fixedLine({{1, "Katalog"}, {31, "Fr\xFChjahr 2026"}})})});
    entries.append(
        {"LENSTYPE.DAT",
         lines({// a code of three blanks and 123, a name with an umlaut and the euro sign, all columns
                fixedLine({{1, "   123"}, {7, "Einst\xE4rken Kunststoff \x80 Aktion"}, {47, "20260101"},
                           {63, "1"}, {73, "01500"}, {115, "010"}, {118, "EK 1.5"}, {137, "2"}, {142, "9"}}),
                // a low single quotation mark and a quote; the line ends after column 132
                fixedLine({{1, "000456"}, {7, "Gleitsicht\x82Plus O'Neil"}, {63, "3"}, {118, "GS"}}),
                "   ", // blank lines are skipped
                fixedLine({{1, "000457"}, {7, "Sport Sonne"}, {63, "4"}})})});
    entries.append({"LENSRANGE.DAT",
                    lines({fixedLine({{1, "   123"}, {7, "65"}, {12, "-0600"}, {17, "+0400"}, {22, "0000"},
                                      {26, "0400"}, {30, "000"}, {33, "000"}, {96, "1"}}),
                           fixedLine({{1, "000456"}, {7, "70"}, {12, "-0800"}, {17, "+0600"}, {96, "0"}})})});
    entries.append({"LENSGEO.DAT", lines({fixedLine({{1, "   123"}, {7, "65"}, {31, "00250"}, {36, "00200"},
                                                     {64, "0000"}, {76, "0400"}})})});
    entries.append({"LENSPRICE.DAT", lines({fixedLine({{1, "   123"}, {7, "65"}, {12, "01"}, {14, "01"},
                                                       {16, "001"}, {19, "0004500"}, {26, "0004600"},
                                                       {33, "0004700"}, {40, "0004800"}, {47, "0004900"}})})});
    // characters 117-119 (SORTIERUNG) blank
    entries.append({"OPTIONS.DAT", lines({fixedLine({{1, "   123"}, {7, "Hartschicht"}, {71, "1"},
                                                     {120, "HC"}, {140, "Veredelung"}, {180, "0"}})})});
    entries.append({"OPTIONSCOLOR.DAT", lines({fixedLine({{1, "B01"}, {4, "000777"}, {10, "Braun"},
                                                          {50, "75"}, {52, "25"}})})});
    // Columns 26 to 46 stay blank between the two amounts, unlike LENSPRICE.DAT above, where the
    // five amounts adjoin.
    entries.append({"OPTIONSPRICE.DAT", lines({fixedLine({{1, "000777"}, {7, "000123"}, {13, "1"},
                                                          {19, "0001000"}, {47, "0001500"}})})});
    // The last three lines each differ from the first, apart from their code, in one field:
    // "******" at 8, "***" at 26 and "0" at 7.
    entries.append({"COMBINATION.DAT", lines({
                                           fixedLine({{1, "000123"}, {7, "1"}, {8, "HC0001"}, {26, "B01"}}),
                                           fixedLine({{1, "   124"}, {7, "1"}, {8, "******"}, {26, "B01"}}),
                                           fixedLine({{1, "000125"}, {7, "1"}, {8, "HC0001"}, {26, "***"}}),
                                           fixedLine({{1, "000126"}, {7, "0"}, {8, "HC0001"}, {26, "B01"}}),
                                       })});
    entries.append({"INFORMATION.DAT", lines({fixedLine({{1, "0"}, {2, "000123"}, {8, "81"}, {10, "001"}, {13, "O"}}),
                                              fixedLine({{1, "0"}, {2, "000457"}, {8, "82"}, {10, "001"},
                                                         {13, "Sportglas"}})})});
    entries.append({"OECODES.DAT", lines({fixedLine({{1, "0"}, {2, "000123"}, {8, "1"}, {9, "OE-123"}})})});
    entries.append({"ORDEROPTIONS.DAT", lines({fixedLine({{1, "0"}, {2, "000123"}, {8, "  65"}, {12, "5"}})})});
    entries.append({"PRODUCTGROUP.DAT", lines({fixedLine({{1, "0"}, {2, "000123"}, {8, "Einst\xE4rken"}})})});
    entries.append({"CODESUBSTITUTION.DAT",
                    lines({fixedLine({{1, "0"}, {2, "000099"}, {8, "1"}, {9, "000123"}})})});
    entries.append({"BASECURVE.DAT", lines({fixedLine({{1, "000123"}, {7, "65"}, {11, "0"}, {12, "-0600"},
                                                       {17, "+0400"}, {36, "0400"}})})});
    // The leading blanks belong to the texts: they right-align the numbers in fields of 4 and 8
    // characters.
    entries.append({"ORDEROPTIONSRANGE.DAT", lines({fixedLine({{1, "0"}, {2, "000123"}, {8, "  65"},
                                                               {12, "       0"}, {20, "     500"},
                                                               {28, "      10"}})})});
    entries.append({"ORDEROPTIONSNAMES.DAT", lines({fixedLine({{1, "  65"}, {5, "INS"}, {20, "Inset"}})})});
    entries.append({"README.TXT", QByteArray("not a table\r\n")});
    return entries;
}

// Takes the list by value, so the caller's entries stay as they were. Names are compared with
// regard to case; a replaced file keeps its place and an unknown name is appended. As empty
// content removes the file, an empty file cannot be made this way.
ZipEntries withFile(ZipEntries entries, const QByteArray &name, const QByteArray &content)
{
    for (qsizetype i = 0; i < entries.size(); ++i) {
        if (entries[i].first == name) {
            if (content.isEmpty())
                entries.removeAt(i);
            else
                entries[i].second = content;
            return entries;
        }
    }
    if (!content.isEmpty())
        entries.append(qMakePair(name, content));
    return entries;
}

CatalogueDatabases::CatalogueDatabases(DbEngine engine, const QStringList &lensTables,
                                       const QStringList &frameTables)
    : scratch(engine)
{
    // The connections are declared after scratch in the class, so they are destroyed before the
    // databases they were opened from.
    lens = scratch.open(u"LENSDATA6"_s);
    frame = scratch.open(u"LENSDATAKB6"_s);
    // The same table name may have other columns in the other database, so each list is paired
    // with its own schema. An empty list leaves that database without tables.
    for (const QString &table : lensTables)
        lens->exec(CreateTableStatement(engine, table, Schema::Columns(SchemaDatabase::LensCatalogue, table)));
    for (const QString &table : frameTables)
        frame->exec(CreateTableStatement(engine, table, Schema::Columns(SchemaDatabase::CompleteFrame, table)));
}

// The client is a process of its own and sees only committed rows. A stored text "NULL" looks the
// same as a null value in the result.
QStringList CatalogueDatabases::cliRows(const QString &database, const QString &sql) const
{
    QProcess client;
    if (scratch.engine() == DbEngine::SQLite) {
        client.start(u"sqlite3"_s, {u"-batch"_s, u"-noheader"_s, u"-separator"_s, u"|"_s, u"-nullvalue"_s, u"NULL"_s,
                                     scratch.folder() + u'/' + database + u".SQB"_s, sql});
    } else {
        // The mariadb client accepts --no-defaults only as its first argument. -N leaves out the
        // column names and -B separates the fields by tabs.
        client.start(u"mariadb"_s, {u"--no-defaults"_s, u"--socket="_s + TestPeers::mysqlSocket(), u"-uroot"_s,
                                     u"-N"_s, u"-B"_s, u"--default-character-set=utf8mb4"_s, u"-e"_s, sql,
                                     scratch.prefix() + database});
    }
    // waitForFinished is also false when the client could not be started or takes longer than 30
    // seconds.
    if (!client.waitForFinished(30000) || client.exitCode() != 0)
        throw std::runtime_error("client failed: " + client.readAllStandardError().toStdString());
    QString out = QString::fromUtf8(client.readAllStandardOutput());
    // Brings the tabs of mariadb to the separator sqlite3 was given, so one expected text serves
    // both engines.
    out.replace(u'\t', u'|');
    // Drops the empty piece after the last line end, and with it any row whose only field is an
    // empty text.
    return out.split(u'\n', Qt::SkipEmptyParts);
}
