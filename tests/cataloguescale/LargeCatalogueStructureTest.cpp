/*
 * Builds two catalogues of 200,000 LENSRANGE rows each, runs the structure check on them, and
 * compares what the engines' command-line clients report before and after. fill makes tables and
 * rows through the program's own connections, while the row and index lists come from separate
 * client processes, so the check is not judged by its own code. The order matters: fill both
 * catalogues, take the dumps, check, compare, then check once more for idempotence. On MySQL a
 * last step logs the statements of one order check and explains each of them, which adds rows and
 * therefore has to follow the comparisons.
 */
#include "CheckOrder.h"
#include "DbStructure.h"
#include "DbTestSupport.h"
#include "StructureCheckFixture.h"
#include "EnginesParam.h"
#include "Init.h"
#include "Schema.h"
#include "SchemaStatements.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QSet>
#include <QSqlQuery>

using namespace Qt::StringLiterals;

namespace {

// Must be a multiple of kRowsPerStatement, because fill writes whole batches: 200000 / 500 gives
// 400 statements. With 200,100 the last batch would run on to 200,500 rows and the row counts in
// the test would no longer match.
constexpr int kRanges = 200000;
constexpr int kRowsPerStatement = 500;

// What a command-line client prints; the test fails when it cannot run.
QByteArray clientOutput(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    const int ceiling = waitCeilingMs(120000);
    // waitForFinished also returns false when the program could not be started, so a client that
    // is not installed ends up here too, under the same message. The second wait after kill lets
    // the process end before the QProcess object is destroyed.
    if (!process.waitForFinished(ceiling)) {
        process.kill();
        process.waitForFinished();
        // A non-fatal failure, because gtest's fatal macros need a function returning void. The
        // empty result then makes the callers' row counts fail as well.
        ADD_FAILURE() << program.toStdString() << " did not end within " << ceiling << " ms";
        return {};
    }
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process.exitCode(), 0) << program.toStdString() << ": " << process.readAllStandardError().toStdString();
    return process.readAllStandardOutput();
}

// The clients reach the test server on the socket its peer script made.
QString socketOption()
{
    return u"--socket="_s + qEnvironmentVariable("MYSQL_UNIX_PORT");
}

QList<QByteArray> linesStartingWith(const QByteArray &text, const QByteArray &start)
{
    // Keeps the lines in the order of the text, so comparing two results also shows rows that
    // moved. Everything else in a dump is dropped, including the CREATE INDEX lines that a SQLite
    // dump gains through the check.
    QList<QByteArray> lines;
    for (const QByteArray &line : text.split('\n')) {
        if (line.startsWith(start))
            lines.append(line);
    }
    return lines;
}

} // namespace

// Catalogues as earlier releases made them, at the size a supplier
// delivers: 200,000 delivery ranges in each, no index. The structure check
// makes the look-up indexes (as the engines' own clients list them), every
// row stays as it was (the clients' dumps before and after), and the next
// start makes nothing.
class LargeCatalogueStructureCheck : public StructureCheckDatabases
{
protected:
    // The layout earlier releases made: every table, MySQL's lens catalogue
    // with its id, the ranges of 2,000 lenses in the order a supplier's file
    // gives them.
    void fill(DbConnection &connection, SchemaDatabase database)
    {
        for (const QString &table : Schema::Tables(database)) {
            connection.exec(CreateTableStatement(engine(), table, Schema::Columns(database, table)));
            if (engine() == DbEngine::MySQL && database == SchemaDatabase::LensCatalogue)
                connection.exec(u"alter table "_s + table + u" ADD COLUMN id INT AUTO_INCREMENT PRIMARY KEY FIRST"_s);
        }
        // Stands for the SF6ID column of the complete-frame table, not for the auto-increment id
        // added above.
        const bool withId = database == SchemaDatabase::CompleteFrame;
        const QString row = withId ? u"(?, ?, ?, ?, ?, ?)"_s : u"(?, ?, ?, ?, ?)"_s;
        // Opened only after the tables exist, since MySQL commits implicitly at every CREATE or
        // ALTER TABLE. The 400 inserts then share one commit.
        connection.beginTransaction();
        for (int first = 0; first < kRanges; first += kRowsPerStatement) {
            // The id column is not named, so MySQL numbers the lens rows in the order they are
            // inserted; dumpedRows later sorts by that key.
            QString sql = withId
                ? u"insert into LENSRANGE (CODEGRUNDGLAS, DURCHMESSER, STHS_VON, STHS_BIS, ZYL_BIS, SF6ID) values "_s
                : u"insert into LENSRANGE (CODEGRUNDGLAS, DURCHMESSER, STHS_VON, STHS_BIS, ZYL_BIS) values "_s;
            QVariantList values;
            for (int n = first; n < first + kRowsPerStatement; ++n) {
                if (n > first)
                    sql += u", "_s;
                sql += row;
                // lenses out of order, some codes differing only in case
                const int lensNumber = (n * 7919) % 2000;
                // 7919 and 2000 have no common factor, so 2,000 consecutive n meet each lens
                // number once and every lens gets 100 ranges. n = 0 gives a10000, 50, -1200, 0, 0
                // and n = 1 gives A11919, 55, -1199, 1, 1. The letter depends on the lens number
                // alone, so a lens is spelt the same in all its ranges. The largest product,
                // 199999 * 7919 = 1,583,792,081, still fits an int.
                values << (lensNumber % 13 == 0 ? u"a%1"_s : u"A%1"_s).arg(10000 + lensNumber)
                       << QString::number(50 + 5 * (n % 10)) << -1200 + n % 400 << n % 1600 << n % 600;
                if (withId)
                    values << u"CF%1"_s.arg(n % 5);
            }
            connection.exec(sql, values);
        }
        connection.commit();
    }

    void everyStatementOfACheckUsesAnIndex();

    QString sqliteFile(const QString &name) const { return scratch.folder() + u'/' + name + u".SQB"_s; }
    QString mysqlName(const QString &name) const { return scratch.prefix() + name; }

    // The rows of LENSRANGE as the engine's client dumps them.
    QList<QByteArray> dumpedRows(const QString &name)
    {
        // Read-only, so that looking at the file cannot change it between the two dumps.
        if (engine() == DbEngine::SQLite)
            return linesStartingWith(
                clientOutput(u"sqlite3"_s, { u"-readonly"_s, sqliteFile(name), u".dump LENSRANGE"_s }), "INSERT INTO");
        // One INSERT per row is needed for lines to equal rows, hence no extended inserts. Sorting
        // by the primary key makes the dumps before and after comparable; the lens catalogue has
        // that key from fill on.
        return linesStartingWith(
            clientOutput(u"mariadb-dump"_s,
                { u"-uroot"_s, socketOption(), u"--no-create-info"_s, u"--compact"_s, u"--skip-extended-insert"_s,
                    u"--order-by-primary"_s, mysqlName(name), u"LENSRANGE"_s }),
            "INSERT INTO");
    }

    // The rows of the complete-frame LENSRANGE without the id the check
    // gives it on MySQL, in their delivery order, as the client prints them.
    QByteArray frameRows(bool ordered)
    {
        // The columns are named one by one so that an id added by the check does not show up as a
        // difference.
        const QString columns = u"CODEGRUNDGLAS, DURCHMESSER, STHS_VON, STHS_BIS, ZYL_BIS, SF6ID"_s;
        if (engine() == DbEngine::SQLite)
            return clientOutput(u"sqlite3"_s,
                { u"-readonly"_s, sqliteFile(u"LENSDATAKB6"_s),
                    u"select "_s + columns + u" from LENSRANGE order by rowid"_s });
        // Without headings and with one line per row, the number of line ends is the number of
        // rows. Before the check there is no id to sort by, so the caller passes false and takes
        // the rows as the server scans them; afterwards it passes true.
        return clientOutput(u"mariadb"_s,
            { u"-uroot"_s, socketOption(), u"-B"_s, u"-N"_s, mysqlName(u"LENSDATAKB6"_s), u"-e"_s,
                u"select "_s + columns + u" from LENSRANGE"_s + (ordered ? u" order by id"_s : QString()) });
    }

    // The index names of LENSRANGE as the engine's client lists them.
    QStringList listedIndexes(const QString &name)
    {
        QStringList names;
        if (engine() == DbEngine::SQLite) {
            const QByteArray out
                = clientOutput(u"sqlite3"_s, { u"-readonly"_s, sqliteFile(name), u".indexes LENSRANGE"_s });
            // The client may print several names on a line, padded with blanks; simplified reduces
            // any run of white space to one blank before the split.
            for (const QByteArray &word : out.simplified().split(' '))
                names.append(QString::fromLatin1(word));
        } else {
            const QByteArray out = clientOutput(u"mariadb"_s,
                { u"-uroot"_s, socketOption(), u"-B"_s, u"-N"_s, mysqlName(name), u"-e"_s,
                    u"SHOW INDEX FROM LENSRANGE"_s });
            for (const QByteArray &line : out.split('\n')) {
                const QList<QByteArray> fields = line.split('\t');
                // SHOW INDEX prints one line per indexed column with the index name in the third
                // field, so an index over three columns comes three times and is taken once. The
                // empty piece after the last line end has a single field and is skipped.
                if (fields.size() > 2 && !names.contains(QString::fromLatin1(fields[2])))
                    names.append(QString::fromLatin1(fields[2]));
            }
        }
        // Splitting an empty client output yields one empty word, which would otherwise count as
        // an index. Sorting matches the order expectedListed gives.
        names.removeAll(QString());
        names.sort();
        return names;
    }
};

TEST_P(LargeCatalogueStructureCheck, GainsItsIndexesAndKeepsEveryRow)
{
    fill(*lens, SchemaDatabase::LensCatalogue);
    fill(*frame, SchemaDatabase::CompleteFrame);
    const QList<QByteArray> lensBefore = dumpedRows(u"LENSDATA6"_s);
    // Without this, two empty or cut-off dumps would compare as equal further down.
    ASSERT_EQ(lensBefore.size(), kRanges);
    const QByteArray frameBefore = frameRows(false);
    ASSERT_EQ(frameBefore.count('\n'), kRanges);
    // Only names with IDX_ are looked for, because MySQL already lists PRIMARY for the lens
    // catalogue here.
    EXPECT_TRUE(listedIndexes(u"LENSDATA6"_s).filter(u"IDX_"_s).isEmpty());

    check();

    for (const TIndexDBRecord &index : Schema::CatalogueIndexes(SchemaDatabase::LensCatalogue))
        EXPECT_TRUE(hasIndex(*lens, index.Tablename, index.IndexName)) << index.IndexName.toStdString();
    for (const TIndexDBRecord &index : Schema::CatalogueIndexes(SchemaDatabase::CompleteFrame))
        EXPECT_TRUE(hasIndex(*frame, index.Tablename, index.IndexName)) << index.IndexName.toStdString();
    const auto expectedListed = [&](SchemaDatabase database) {
        QStringList names;
        for (const TIndexDBRecord &index : Schema::CatalogueIndexes(database)) {
            if (index.Tablename.compare(u"LENSRANGE"_s, Qt::CaseInsensitive) == 0)
                names.append(index.IndexName);
        }
        // Both MySQL catalogues end up with a primary key: the lens catalogue from fill, the
        // complete-frame one from the id the check adds.
        if (engine() == DbEngine::MySQL)
            names.append(u"PRIMARY"_s);
        names.sort();
        return names;
    };
    EXPECT_EQ(listedIndexes(u"LENSDATA6"_s), expectedListed(SchemaDatabase::LensCatalogue));
    EXPECT_EQ(listedIndexes(u"LENSDATAKB6"_s), expectedListed(SchemaDatabase::CompleteFrame));

    const QList<QByteArray> lensAfter = dumpedRows(u"LENSDATA6"_s);
    EXPECT_EQ(lensAfter.size(), lensBefore.size());
    // Compared inside EXPECT_TRUE so that a failure does not make gtest print both lists with
    // 200,000 rows each.
    EXPECT_TRUE(lensAfter == lensBefore) << "the lens catalogue's rows changed";
    const QByteArray frameAfter = frameRows(true);
    EXPECT_EQ(frameAfter.count('\n'), kRanges);
    EXPECT_TRUE(frameAfter == frameBefore) << "the complete-frame catalogue's rows changed or moved";

    // Taken between the two checks, so the comparison below covers just what the second one does.
    const QStringList lensIndexes = catalogueIndexNames(*lens);
    const QStringList frameIndexes = catalogueIndexNames(*frame);
    EXPECT_FALSE(check());
    EXPECT_EQ(catalogueIndexNames(*lens), lensIndexes) << "nothing is made at the next start";
    EXPECT_EQ(catalogueIndexNames(*frame), frameIndexes);

    if (engine() == DbEngine::MySQL)
        everyStatementOfACheckUsesAnIndex();
}

// The statements one catalogue check of an order line runs, as the
// server's general log records them (the values in place), each explained:
// every table of every statement is read through an index.
void LargeCatalogueStructureCheck::everyStatementOfACheckUsesAnIndex()
{
    lens->exec(u"insert into HEAD (FELDNAME, FELDWERT) values ('Software-id', 'ZK4-STD')"_s);
    // fill puts rows into LENSRANGE alone, so the other tables the order check reads get some
    // here. The order line below uses lens A10001, the row of n = 1, with option HC0001.
    for (int n = 0; n < 50; ++n) {
        const QString code = u"A%1"_s.arg(10000 + n);
        lens->exec(
            u"insert into LENSTYPE (CODEGRUNDGLAS, BEZEICHNUNG, MATERIAL) values (?, 'Einstaerken', 2)"_s, { code });
        lens->exec(u"insert into COMBINATION (CODEGRUNDGLAS, LIEFERBARKEIT, CODESCH1, CODESCH2, CODESCH3, CODEFARBE) "
                   u"values (?, 1, 'HC0001', '******', '******', '***')"_s,
            { code });
        lens->exec(u"insert into INFORMATION (PRODUKTTYP, CODEGRUNDGLAS, INFOTYP, ZEILENNUMMER, INFORMATION) "
                   u"values (0, ?, 81, 1, 'O')"_s,
            { code });
        lens->exec(u"insert into OPTIONS (CODESCHICHT, BEZEICHNUNG, HARTSCHICHT) values (?, 'Zusatz', 0)"_s,
            { u"X%1"_s.arg(10000 + n) });
    }
    lens->exec(u"insert into OPTIONS (CODESCHICHT, BEZEICHNUNG, HARTSCHICHT) values ('HC0001', 'Hartschicht', 1)"_s);

    DbConnection server(mysqlServerSettings());
    server.open();
    // The log is later filtered by this id, so it must be the id of the connection whose look-ups
    // are examined; the statements that the server connection issues stay out.
    const int session = scalar(*lens, u"select connection_id()"_s).toInt();
    // the server's settings as they were, whatever the test's outcome
    struct GeneralLog
    {
        // Members are initialised in this order, so the connection is bound before the two old
        // values are read through it. The object is declared after the connection and so destroyed
        // first, while the connection can still take the two statements.
        DbConnection &server;
        QVariant wasOn = scalar(server, u"select @@global.general_log"_s);
        QVariant output = scalar(server, u"select @@global.log_output"_s);
        ~GeneralLog()
        {
            server.exec(u"set global general_log = ?"_s, { wasOn });
            server.exec(u"set global log_output = ?"_s, { output });
        }
    } restore { server };
    // The log is directed to a table before it is switched on, because the statements are read
    // back with a select from mysql.general_log.
    server.exec(u"set global log_output = 'TABLE'"_s);
    server.exec(u"set global general_log = 1"_s);

    const bool useOrderOptions = Init::UseOrderOptionsTable;
    Init::UseOrderOptionsTable = true;
    OrderLineInput line;
    line.lensCode = u"A10001"_s;
    line.diameter = u"55"_s;
    line.sphere = u"-2.00"_s;
    line.cylinder = u"-0.50"_s;
    line.addition = u"0"_s;
    line.options = { u"HC0001"_s };
    line.honourSupplierSwitch = false;
    line.checkIndividualValues = true;
    line.inset = line.objectDistance = -1;
    line.framePupilDistance = 32;
    line.fittingHeight = 20;
    line.quiet = true;
    CheckOrder(line, { *lens, *frame });
    Init::UseOrderOptionsTable = useOrderOptions;
    // Switched off before the log is read, so reading and explaining do not add to it.
    server.exec(u"set global general_log = 0"_s);

    // Prepared statements appear under Execute with their values filled in. The Prepare entries
    // still hold placeholders, which EXPLAIN could not run, and are left out.
    QSqlQuery logged = server.exec(u"select argument from mysql.general_log where thread_id = ? and command_type in "
                                   u"('Query', 'Execute') order by event_time"_s,
        { session });
    QStringList statements;
    while (logged.next()) {
        const QString text = QString::fromUtf8(logged.value(0).toByteArray()).simplified();
        // the check's look-ups, not the probe of a table's columns
        if (text.startsWith(u"SELECT"_s, Qt::CaseInsensitive) && !text.contains(u"LIMIT 0"_s)
            && !text.contains(u"connection_id"_s, Qt::CaseInsensitive))
            statements.append(text);
    }
    // A lower bound, so that an empty or nearly empty log cannot pass the loop below unnoticed.
    EXPECT_GE(statements.size(), 8) << statements.join(u'\n').toStdString();
    QSet<QString> tables;
    for (const QString &statement : std::as_const(statements)) {
        QSqlQuery plan = lens->exec(u"explain "_s + statement);
        while (plan.next()) {
            tables.insert(plan.value(u"table"_s).toString().toUpper());
            // EXPLAIN gives one row per table, and key is null when no index was chosen; a null
            // value turns into an empty string here.
            EXPECT_FALSE(plan.value(u"key"_s).toString().isEmpty())
                << statement.toStdString() << ": table " << plan.value(u"table"_s).toString().toStdString()
                << " read without an index";
        }
    }
    // Shows that the plans really covered these tables; a table the check never read would
    // otherwise raise no complaint.
    for (const QString &table : { u"HEAD"_s, u"LENSRANGE"_s, u"LENSTYPE"_s, u"INFORMATION"_s, u"COMBINATION"_s,
             u"ORDEROPTIONS"_s, u"OPTIONS"_s })
        EXPECT_TRUE(tables.contains(table)) << table.toStdString() << " is not among the statements";
}

ZK_ON_BOTH_ENGINES(LargeCatalogueStructureCheck);
