/*
 * Prepares a temporary program folder, runs the conversion on it and reads the results back. SetUp
 * points the settings globals at the folder and opens the translations; a test then writes its
 * dBASE and text files, calls runConversion, and compares the recorded signals and the stored
 * rows. The globals are shared by the whole process, so TearDown clears what would otherwise reach
 * into the next test. The free functions at the end build the input.
 */
#include "ConversionFixture.h"

#include "Cp1252.h"
#include "Init.h"
#include "OldDataConversion.h"
#include "TestSupport.h"
#include "Translations.h"

#include <QProcess>
#include <QSqlQuery>
#include <QSqlRecord>

#include <stdexcept>

using namespace Qt::StringLiterals;

void ConversionTest::SetUp()
{
    ASSERT_TRUE(dir.isValid());
    Init::ProgramDir = dir.path();
    Init::ConfigName = u"NORVA"_s;
    Init::LanguageId = u"AT"_s;
    DbSettings settings;
    settings.fileName = qEnvironmentVariable("ZK_TEST_BINARY_DIR") + u"/data/LANGUAGE.SQB"_s;
    // With this off, a wrong ZK_TEST_BINARY_DIR is not covered up by a new, empty language file.
    settings.createIfMissing = false;
    Init::LanguageConnection = std::make_unique<DbConnection>(settings);
    Init::LanguageConnection->open();
    ClearTranslationCache();
}

// GoogleTest calls this even when an assertion in SetUp failed, so the connection may still be
// null; resetting a null unique_ptr does nothing.
void ConversionTest::TearDown()
{
    ClearTranslationCache();
    Init::LanguageConnection.reset();
    Init::ProgramDir.clear();
    Init::ConfigName.clear();
}

// The comparison is exact: ZK4CONNECT.SQB lies in the program folder, and any other name, such as
// LENSDATA.SQB, is looked up under NORVA/.
QString ConversionTest::databaseFile(const QString &name) const
{
    return name == u"ZK4CONNECT.SQB"_s ? programFile(name) : brandFile(name);
}

ConversionTest::Run ConversionTest::runConversion()
{
    Run run;
    OldDataConversion conversion(Init::ProgramDir, Init::ConfigName);
    // The lambdas write into the local run by reference. They are called directly while
    // conversion.run() executes, so the lists are complete when it returns.
    QObject::connect(&conversion, &OldDataConversion::memoLine, [&](const QString &line) { run.lines.append(line); });
    QObject::connect(&conversion, &OldDataConversion::overallProgress, [&](int step) { run.overall.append(step); });
    QObject::connect(&conversion, &OldDataConversion::rowsStarted, [&](int count) { run.rowCounts.append(count); });
    QObject::connect(&conversion, &OldDataConversion::rowDone, [&](int) { ++run.rowsDone; });
    run.complete = conversion.run();
    return run;
}

QString ConversionTest::text(const QString &key)
{
    return GetTranslation(key);
}

QList<QVariantMap> ConversionTest::rows(const QString &database, const QString &table, const QString &orderBy)
{
    // Each call opens its own connection, so the rows come from the file as the run left it. The
    // table name and the sort expression go into the SQL unchanged, which also lets a caller sort
    // by rowid.
    DbSettings settings;
    settings.fileName = databaseFile(database);
    settings.createIfMissing = false;
    DbConnection connection(settings);
    connection.open();
    QSqlQuery query
        = connection.exec(u"SELECT * FROM "_s + table + (orderBy.isEmpty() ? QString() : u" ORDER BY "_s + orderBy));
    QList<QVariantMap> result;
    while (query.next()) {
        QVariantMap row;
        const QSqlRecord record = query.record();
        for (int i = 0; i < record.count(); ++i)
            row.insert(record.fieldName(i), record.value(i));
        result.append(row);
    }
    return result;
}

// Sorting by AUFTNR makes the result independent of the insertion order; an order stored twice
// would appear twice.
QList<qint64> ConversionTest::orderNumbers(const QString &table)
{
    QList<qint64> numbers;
    for (const QVariantMap &row : rows(u"ZK4CONNECT.SQB"_s, table, u"AUFTNR"_s))
        numbers.append(row.value(u"AUFTNR"_s).toLongLong());
    return numbers;
}

QString ConversionTest::sqliteOutput(const QString &file, const QString &command)
{
    QProcess sqlite;
    sqlite.start(u"sqlite3"_s, { file, command });
    // waitForFinished also returns false when the tool could not be started. The exit code means
    // something only after the process has finished, so it is tested second.
    if (!sqlite.waitForFinished(30000) || sqlite.exitCode() != 0)
        throw std::runtime_error("sqlite3 failed: " + sqlite.readAllStandardError().toStdString());
    return QString::fromUtf8(sqlite.readAllStandardOutput());
}

void writeTextFile(const QString &path, const QStringList &lines)
{
    QByteArray bytes;
    for (const QString &line : lines)
        bytes += Cp1252::encode(line) + "\r\n";
    writeFileBytes(path, bytes);
}

// For example { "Metall", 20 } gives the word and 14 blanks, so the next value starts at offset
// 20.
QString columns(const QList<std::pair<QString, int>> &values)
{
    QString line;
    for (const auto &[value, width] : values)
        line += value.leftJustified(width, u' ', true);
    return line;
}

DbfFixtureTable orderTable(const QList<QVariantMap> &orders, char datumType)
{
    DbfFixtureTable table;
    table.fields = { { u"AUFTNR"_s, 'N', 8 }, { u"LIEFERANT"_s, 'C', 12 }, { u"KOMMNR"_s, 'C', 20 },
        { u"KOMMTEXT"_s, 'C', 30 } };
    for (const QString &side : { u"R"_s, u"L"_s }) {
        table.fields += QList<DbfFixtureField> {
            { side + u"GLASCODE"_s, 'C', 6 },
            { side + u"GLASBEZ"_s, 'C', 25 },
            { side + u"DURCHM"_s, 'C', 5 },
            { side + u"SPHAERE"_s, 'N', 6, 2 },
            { side + u"ZYLINDER"_s, 'N', 6, 2 },
            { side + u"ADDITION"_s, 'N', 5, 2 },
            { side + u"ACHSE"_s, 'N', 3 },
            { side + u"FARBCODE"_s, 'C', 4 },
            { side + u"FARBZUSAT"_s, 'C', 14 },
            { side + u"DURCHM2"_s, 'C', 4 },
            { side + u"P1_CODE"_s, 'C', 1 },
            { side + u"P1_WERT"_s, 'N', 5, 2 },
            { side + u"P1_ACHSE"_s, 'N', 3 },
            { side + u"P2_CODE"_s, 'C', 1 },
            { side + u"P2_WERT"_s, 'N', 5, 2 },
            { side + u"P2_ACHSE"_s, 'N', 3 },
            { side + u"RANDDICKE"_s, 'N', 5, 1 },
            { side + u"MITTENDIC"_s, 'N', 5, 1 },
        };
        // These twelve fields follow the eighteen above, so with both sides the table has 4 + 2 *
        // 30 + 9 = 73 fields.
        for (int i = 1; i <= 6; ++i)
            table.fields += QList<DbfFixtureField> { { side + u"ZU%1"_s.arg(i), 'C', 6 },
                { side + u"ZU%1BEZ"_s.arg(i), 'C', 25 } };
    }
    // A dBASE date field is eight digits, as in 20040701; the text form needs ten characters for
    // 12.03.2005.
    table.fields += QList<DbfFixtureField> {
        { u"DATUM"_s, datumType, datumType == 'D' ? 8 : 10 },
        { u"STATUS"_s, 'C', 1 },
        { u"PD_R"_s, 'N', 5, 1 },
        { u"PD_L"_s, 'N', 5, 1 },
        { u"H_R"_s, 'N', 5, 1 },
        { u"H_L"_s, 'N', 5, 1 },
        { u"BOX_A"_s, 'N', 5, 1 },
        { u"BOX_B"_s, 'N', 5, 1 },
        { u"BOX_STEG"_s, 'N', 5, 1 },
    };
    for (const QVariantMap &order : orders) {
        QStringList record;
        // Values are taken in field order, as the record needs them. A field the order does not
        // name gives an empty string, and a key that matches no field is ignored.
        for (const DbfFixtureField &field : table.fields)
            record.append(order.value(field.name).toString());
        table.records.append(record);
    }
    return table;
}
