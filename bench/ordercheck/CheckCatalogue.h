/*
 * Supplies the test data and the yardstick for timing order checks. fillCatalogue writes lenses,
 * ranges, combinations and options in one transaction into tables that must already exist.
 * ReferenceLookups then prepares its statements on a connection and replays them for one order
 * line at a time. It adds up what it reads, so the work has a result the caller can use.
 */
#pragma once

// The indexed lens catalogue of the order-check benchmarks (2,000 lenses of
// 100 delivery ranges each, written straight into the SQLite file) and the
// reference: the look-ups a check of one lens line makes, as plain
// statements of the sqlite3 C API prepared once, without program logic.

#include "SqliteFill.h"

#include <QString>

#include <sqlite3.h>

#include <iterator>
#include <vector>

namespace checkbench {

inline constexpr int kLenses = 2000;
inline constexpr int kRangesPerLens = 100;

// The position decides the stored properties: fillCatalogue gives HARTSCHICHT 1 to the first code
// only.
inline const char *const kOptions[] = { "HC0001", "AR0001", "AR0002", "CL0001", "UV0001", "TI0001", "ED0001", "SP0001" };

inline QString lensCode(int lens)
{
    return QString::number(100000 + lens);
}

// The catalogue, written straight into the file.
inline void fillCatalogue(sqlite3 *db)
{
    // Holds all rows in one transaction, which spares SQLite a commit for each insert.
    exec(db, "BEGIN");
    exec(db, "INSERT INTO HEAD (FELDNAME, FELDWERT) VALUES ('Software-id', 'ZK4-STD')");
    Insert type(db, "INSERT INTO LENSTYPE (CODEGRUNDGLAS, BEZEICHNUNG, MATERIAL) VALUES (?, ?, 2)");
    Insert range(db,
        "INSERT INTO LENSRANGE (CODEGRUNDGLAS, DURCHMESSER, STHS_VON, STHS_BIS, ZYLWIRK_VON, "
        "ZYLWIRK_BIS, ZYL_VON, ZYL_BIS, ADD_VON, ADD_BIS, SPH_STUFE, ZYL_STUFE, LAGERGLAS) "
        "VALUES (?, ?, ?, ?, 0, 50, 0, ?, 0, 0, 4, 4, 0)");
    Insert combination(db,
        "INSERT INTO COMBINATION (CODEGRUNDGLAS, LIEFERBARKEIT, CODESCH1, CODESCH2, CODESCH3, "
        "CODEFARBE) VALUES (?, ?, ?, ?, '******', '***')");
    // Stores type 81 for every lens, while the reference asks for type 82, so that look-up runs
    // without finding a row.
    Insert information(db,
        "INSERT INTO INFORMATION (PRODUKTTYP, CODEGRUNDGLAS, INFOTYP, ZEILENNUMMER, INFORMATION) "
        "VALUES (0, ?, 81, 1, 'O')");
    for (int lens = 0; lens < kLenses; ++lens) {
        const QByteArray code = lensCode(lens).toLatin1();
        type.text(1, code).text(2, "Einstaerken " + code).run();
        information.text(1, code).run();
        for (int i = 0; i < kRangesPerLens; ++i) {
            // ten diameters, each with ten sphere windows
            const int window = i % 10;
            // For i = 99 the window is 9 and the diameter 50 + 5 * 9 = 95, with STHS from 600 to
            // 1000 and ZYL_BIS 650.
            range.text(1, code)
                .text(2, QByteArray::number(50 + 5 * (i / 10)))
                .number(3, -1200 + 200 * window)
                .number(4, -800 + 200 * window)
                .number(5, 200 + 50 * window)
                .run();
        }
        // Eight rows with LIEFERBARKEIT 1, one for each option, and the two below with 0 for a
        // pair of options give ten combination rows per lens.
        for (int o = 0; o < 8; ++o)
            combination.text(1, code).number(2, 1).text(3, kOptions[o]).text(4, "******").run();
        combination.text(1, code).number(2, 0).text(3, "AR0002").text(4, "HC0001").run();
        combination.text(1, code).number(2, 0).text(3, "UV0001").text(4, "TI0001").run();
    }
    Insert option(db,
        "INSERT INTO OPTIONS (CODESCHICHT, BEZEICHNUNG, SILIKAT, KUNSTSTOFF, POLYCARBONAT, TRIVEX, "
        "ET, FARBE, HARTSCHICHT, CLEANSCHICHT, UVSCHICHT, VERSPIEGELUNG, ENDRANDUNG, BASENAENDERUNG, "
        "GRUPPENNAME) VALUES (?, ?, 1, 1, 1, 1, 0, 0, ?, 0, 0, 0, 0, 0, '')");
    for (int o = 0; o < 8; ++o)
        option.text(1, kOptions[o]).text(2, QByteArray("Zusatz ") + kOptions[o]).number(3, o == 0).run();
    // Forty further options under codes X10000 to X10039 bring the table to 48 rows, so that a
    // look-up has to choose among more than the codes in use.
    for (int o = 0; o < 40; ++o)
        option.text(1, "X" + QByteArray::number(10000 + o)).text(2, "Weitere").number(3, 0).run();
    exec(db, "COMMIT");
}

// The same look-ups as the check makes for a line, prepared once.
class ReferenceLookups
{
public:
    explicit ReferenceLookups(sqlite3 *db)
    {
        const char *const sql[] = {
            "SELECT FELDWERT FROM HEAD WHERE FELDNAME = 'Software-id'",
            "SELECT DURCHMESSER, STHS_VON, STHS_BIS, ZYLWIRK_VON, ZYLWIRK_BIS, ZYL_VON, ZYL_BIS, ADD_VON, ADD_BIS, "
            "SPH_STUFE, ZYL_STUFE FROM LENSRANGE WHERE CODEGRUNDGLAS = ?1 ORDER BY rowid",
            "SELECT BEZEICHNUNG FROM LENSTYPE WHERE CODEGRUNDGLAS = ?1",
            "SELECT INFOTYP FROM INFORMATION WHERE INFOTYP = 82 AND PRODUKTTYP = 0 AND CODEGRUNDGLAS = ?1",
            "SELECT MATERIAL FROM LENSTYPE WHERE CODEGRUNDGLAS = ?1 ORDER BY rowid",
            "SELECT LIEFERBARKEIT, CODESCH1, CODESCH2, CODESCH3, CODEFARBE FROM COMBINATION WHERE CODEGRUNDGLAS = ?1 "
            "ORDER BY rowid",
            "SELECT FELDTYP FROM ORDEROPTIONS WHERE PRODUKTTYP = 0 AND CODEGRUNDGLAS = ?1",
        };
        // Seven statements that run once for each line with the lens code; the first one has no
        // parameter and reads the same row each time.
        for (const char *text : sql) {
            sqlite3_stmt *statement = nullptr;
            sqlite3_prepare_v3(db, text, -1, SQLITE_PREPARE_PERSISTENT, &statement, nullptr);
            m_statements.push_back(statement);
        }
        // Kept apart from the others because it is bound to an option code and runs twice for each
        // line.
        sqlite3_prepare_v3(db,
            "SELECT BEZEICHNUNG, GRUPPENNAME, FARBE, CLEANSCHICHT, UVSCHICHT, VERSPIEGELUNG, "
            "ENDRANDUNG, ET, HARTSCHICHT FROM OPTIONS WHERE CODESCHICHT = ?1 ORDER BY rowid",
            -1, SQLITE_PREPARE_PERSISTENT, &m_option, nullptr);
    }
    ~ReferenceLookups()
    {
        // SQLite does not fully close a connection that still has open statements, so this object
        // has to go before its connection is closed.
        for (sqlite3_stmt *statement : m_statements)
            sqlite3_finalize(statement);
        sqlite3_finalize(m_option);
    }
    // A copy would finalize the same statements a second time.
    ReferenceLookups(const ReferenceLookups &) = delete;
    ReferenceLookups &operator=(const ReferenceLookups &) = delete;

    // The seven statements of the list plus the option look-up run for two options; change it
    // together with the list and with run.
    static int statementsPerLine() { return 7 + 2; }

    // The look-ups of one line: its lens code and its first two options.
    long long run(const QString &lensCode, const QString &option1, const QString &option2)
    {
        long long sum = 0;
        // Only the first six characters form the key, so "101234AB" is looked up as "101234".
        const QByteArray code = lensCode.left(6).toUtf8();
        for (sqlite3_stmt *statement : m_statements) {
            // The bytes are not copied; code outlives the loop, so they stay valid while each
            // statement is stepped.
            sqlite3_bind_text(statement, 1, code.constData(), int(code.size()), SQLITE_STATIC);
            sum += drain(statement);
        }
        for (const QString &entry : {option1, option2}) {
            const QByteArray bytes = entry.toUtf8();
            sqlite3_bind_text(m_option, 1, bytes.constData(), int(bytes.size()), SQLITE_STATIC);
            sum += drain(m_option);
        }
        return sum;
    }

private:
    static long long drain(sqlite3_stmt *statement)
    {
        long long sum = 0;
        while (sqlite3_step(statement) == SQLITE_ROW) {
            // Touching each column in two forms makes SQLite deliver the values instead of merely
            // advancing over the rows.
            for (int c = 0; c < sqlite3_column_count(statement); ++c)
                sum += sqlite3_column_bytes(statement, c) + sqlite3_column_int(statement, c);
        }
        // A statement must be reset before it can be bound to the next code.
        sqlite3_reset(statement);
        return sum;
    }

    std::vector<sqlite3_stmt *> m_statements;
    sqlite3_stmt *m_option = nullptr;
};

} // namespace checkbench
