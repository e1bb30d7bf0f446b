/*
 * These tests run the ageing and archiving of old orders on real databases, once for each engine.
 * Ageing marks orders of one status as deleted, while archiving copies orders of another status to
 * ARCHIV and then takes them out of AUFTRAEGE. RunAgeingAndArchiving performs both steps from a
 * set of rules, and AgeOrders and ArchiveOrders perform one each. The engines differ in how
 * archiving removes the source rows, so some expectations branch on the engine. The current day is
 * passed in, which keeps the cut-off dates fixed.
 */
#include "DbError.h"
#include "EnginesParam.h"
#include "Init.h"
#include "OrderAgeing.h"
#include "OrdersFixture.h"
#include "TIniFile.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

using namespace Qt::StringLiterals;

namespace {

// Counting back from this day, 14 days give the cut-off 1 March 2024 and 45 days give 30 January
// 2024, because February has 29 days in that year. The dates in the tests are placed around these
// two.
const QDate kToday(2024, 3, 15);

} // namespace

class Ageing : public ::testing::TestWithParam<DbEngine>
{
protected:
    // GoogleTest builds a new fixture object for each test, so the order numbers start at 1 again
    // and the expected rows can name them.
    OrdersDatabase db{GetParam()};

    void SetUp() override
    {
        Init::ProgramDir = db.folder();
        Init::DebugMode = false;
    }
    void TearDown() override { Init::ProgramDir.clear(); }

    // Inserts one order and puts its date into KOMMTEXT, so that a row in ARCHIV can be traced
    // back to the order it came from.
    int order(const QString &status, const QString &date, int deleted = 0)
    {
        return db.insert({{u"STATUS"_s, status}, {u"DATUM"_s, date}, {u"ISDELETED"_s, deleted},
                          {u"KOMMTEXT"_s, u"Kunde %1"_s.arg(date)}});
    }
    // Each row comes back as one string with its columns joined by "|", so "2|X|1" is order 2 with
    // status X, marked deleted.
    QStringList orders() { return db.rows(u"select AUFTNR, STATUS, ISDELETED from AUFTRAEGE order by AUFTNR"_s); }
    QStringList archive() { return db.rows(u"select AUFTNR, STATUS, KOMMTEXT from ARCHIV order by AUFTNR"_s); }
};

TEST_P(Ageing, MarksOrdersOfTheStatusDatedBeforeTheCutOff)
{
    order(u"X"_s, u"01.03.2024"_s); // exactly the cut-off day: stays
    order(u"X"_s, u"29.02.2024"_s); // a day earlier: aged
    order(u"X"_s, u"01/02/2024"_s); // slashes are read as well
    order(u"S"_s, u"01.01.2023"_s); // another status
    order(u"X"_s, u"01.01.2023"_s, 1); // already marked
    order(u"X"_s, u"15.03.2024"_s);
    // Orders 2 and 3 are counted. Order 5 is old enough too but was marked before, so it doesn't
    // add to the result.
    EXPECT_EQ(AgeOrders(db.orders(), 14, u"X"_s, kToday), 2);
    EXPECT_EQ(orders(), QStringList({u"1|X|0"_s, u"2|X|1"_s, u"3|X|1"_s, u"4|S|0"_s, u"5|X|1"_s, u"6|X|0"_s}));
    EXPECT_EQ(AgeOrders(db.orders(), 14, u"X"_s, kToday), 0) << "a second start finds nothing new";
}

TEST_P(Ageing, ZeroDaysSwitchTheStepsOffAndNegativeDaysTakeEveryOrderOfTheStatus)
{
    order(u"X"_s, u"15.03.2024"_s);
    order(u"X"_s, u"01.01.2020"_s);
    order(u"S"_s, u"01.01.2020"_s);
    // The rules stand in the order age days, age status, archive days, archive status. Zero days
    // counted as a date would give today as the cut-off and catch the order from 2020, so the
    // unchanged rows show that both steps are skipped.
    RunAgeingAndArchiving(db.orders(), {0, u"X"_s, 0, u"X"_s}, kToday);
    EXPECT_EQ(orders(), QStringList({u"1|X|0"_s, u"2|X|0"_s, u"3|S|0"_s}));
    EXPECT_TRUE(archive().isEmpty());

    // A negative count isn't treated like zero: with -1 even the order dated today is marked,
    // while status S stays as it is.
    RunAgeingAndArchiving(db.orders(), {-1, u"X"_s, 0, u"X"_s}, kToday);
    EXPECT_EQ(orders(), QStringList({u"1|X|1"_s, u"2|X|1"_s, u"3|S|0"_s}));
}

TEST_P(Ageing, ArchivingMovesTheOldOrdersOfItsOwnStatus)
{
    order(u"S"_s, u"30.01.2024"_s); // the cut-off day: stays
    order(u"S"_s, u"29.01.2024"_s); // moved
    order(u"X"_s, u"01.01.2024"_s); // another status
    order(u"S"_s, u"01.12.2023"_s, 1); // marked deleted
    order(u"S"_s, u"15.03.2024"_s);
    // Age days of 0 keep the first step out of the way, so every change below comes from
    // archiving.
    RunAgeingAndArchiving(db.orders(), {0, u"X"_s, 45, u"S"_s}, kToday);
    if (GetParam() == DbEngine::SQLite) {
        // every old row of the status is copied and then deleted for good
        EXPECT_EQ(orders(), QStringList({u"1|S|0"_s, u"3|X|0"_s, u"5|S|0"_s}));
        EXPECT_EQ(archive(), QStringList({u"2|S|Kunde 29.01.2024"_s, u"4|S|Kunde 01.12.2023"_s}));
    } else {
        // only rows not marked deleted are copied; they stay marked deleted
        EXPECT_EQ(orders(), QStringList({u"1|S|0"_s, u"2|S|1"_s, u"3|X|0"_s, u"4|S|1"_s, u"5|S|0"_s}));
        EXPECT_EQ(archive(), QStringList({u"2|S|Kunde 29.01.2024"_s}));
    }
}

TEST_P(Ageing, AgeingAndArchivingEachWorkOnTheirOwnStatus)
{
    order(u"X"_s, u"01.01.2024"_s);
    order(u"S"_s, u"01.01.2024"_s);
    order(u"P"_s, u"01.01.2024"_s);
    // Order 1 has status X and goes to the archive, order 3 has status P and is marked by ageing,
    // and order 2 matches neither rule. All three are old enough for both cut-offs, so the status
    // alone separates them.
    RunAgeingAndArchiving(db.orders(), {14, u"P"_s, 45, u"X"_s}, kToday);
    if (GetParam() == DbEngine::SQLite)
        EXPECT_EQ(orders(), QStringList({u"2|S|0"_s, u"3|P|1"_s}));
    else
        EXPECT_EQ(orders(), QStringList({u"1|X|1"_s, u"2|S|0"_s, u"3|P|1"_s}));
    EXPECT_EQ(archive(), QStringList({u"1|X|Kunde 01.01.2024"_s}));
}

TEST_P(Ageing, AFailedRemovalUndoesTheCopy)
{
    order(u"X"_s, u"01.01.2024"_s);
    // The trigger has to block the statement that removes the source row, which is a DELETE on
    // SQLite and an UPDATE of ISDELETED on the other engine. The copy into ARCHIV comes first and
    // succeeds, so there is something to roll back.
    if (GetParam() == DbEngine::SQLite)
        db.orders().exec(u"CREATE TRIGGER keep BEFORE DELETE ON AUFTRAEGE BEGIN SELECT RAISE(ABORT, 'locked'); END"_s);
    else
        db.orders().exec(u"CREATE TRIGGER keep BEFORE UPDATE ON AUFTRAEGE FOR EACH ROW "
                         u"SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'locked'"_s);
    EXPECT_THROW(ArchiveOrders(db.orders(), 45, u"X"_s, kToday), DbError);
    // A transaction left open here would swallow the later statements on the same connection.
    EXPECT_FALSE(db.orders().inTransaction());
    EXPECT_EQ(orders(), QStringList({u"1|X|0"_s}));
    EXPECT_TRUE(archive().isEmpty()) << "the copy was rolled back with the removal";

    // the start-up goes on and the next start tries again
    RunAgeingAndArchiving(db.orders(), {0, u"X"_s, 45, u"X"_s}, kToday);
    // Unlike ArchiveOrders, the start-up function keeps the database error to itself, so this line
    // is reached with the trigger still in place.
    EXPECT_TRUE(archive().isEmpty());
    db.orders().exec(u"DROP TRIGGER keep"_s);
    RunAgeingAndArchiving(db.orders(), {0, u"X"_s, 45, u"X"_s}, kToday);
    EXPECT_EQ(archive(), QStringList({u"1|X|Kunde 01.01.2024"_s}));
}

TEST_P(Ageing, RowsAreCopiedByColumnName)
{
    // an archive table whose columns stand in another order than those of
    // AUFTRAEGE (an older database extended by the structure check)
    db.orders().exec(u"DROP TABLE ARCHIV"_s);
    // Copying by position would put the order number into KOMMTEXT. The table also has far fewer
    // columns than AUFTRAEGE, so the copy has to limit itself to the names both tables share.
    db.orders().exec(u"CREATE TABLE ARCHIV (KOMMTEXT VARCHAR(50), STATUS VARCHAR(1), DATUM VARCHAR(12), "
                     u"ISDELETED INTEGER DEFAULT 0, AUFTNR INTEGER)"_s);
    order(u"X"_s, u"01.01.2024"_s);
    EXPECT_EQ(ArchiveOrders(db.orders(), 45, u"X"_s, kToday), 1);
    EXPECT_EQ(archive(), QStringList({u"1|X|Kunde 01.01.2024"_s}));
}

// Supplies the engines that GetParam returns. The TEST_P bodies don't run without such an
// instantiation.
ZK_ON_BOTH_ENGINES(Ageing);

TEST(AgeingRules, DefaultsAndIniValues)
{
    QTemporaryDir dir;
    TIniFile ini(dir.filePath(u"ZK4.INI"_s));
    // The INI file has no entries yet, so these are the built-in defaults: both steps are on, and
    // both work on status X.
    AgeingRules rules = ReadAgeingRules(ini);
    EXPECT_EQ(rules.ageDays, 14);
    EXPECT_EQ(rules.ageStatus, u"X"_s);
    EXPECT_EQ(rules.archiveDays, 45);
    EXPECT_EQ(rules.archiveStatus, u"X"_s);

    // A negative number must come through unchanged, because it has its own meaning for ageing.
    // "viele" falls back to 45 and not to 0, which would switch archiving off.
    ini.WriteString(u"MAIN"_s, u"Alter"_s, u"-3"_s);
    ini.WriteString(u"MAIN"_s, u"AlterStatus"_s, u"S"_s);
    ini.WriteString(u"MAIN"_s, u"Archiv"_s, u"viele"_s);
    ini.WriteString(u"MAIN"_s, u"ArchivStatus"_s, u"P"_s);
    rules = ReadAgeingRules(ini);
    EXPECT_EQ(rules.ageDays, -3);
    EXPECT_EQ(rules.ageStatus, u"S"_s);
    EXPECT_EQ(rules.archiveDays, 45) << "a value that is no number reads as the default";
    EXPECT_EQ(rules.archiveStatus, u"P"_s);
}
