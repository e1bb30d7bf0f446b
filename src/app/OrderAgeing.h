#pragma once

#include <QDate>
#include <QString>
#include <QStringList>

class DbConnection;
class TIniFile;

// The start-up's ageing and archiving of old orders. An order's date is
// its DATUM, written dd.mm.yyyy (on MySQL dd/mm/yyyy is read too); an
// order counts as old when that date lies before today minus the rule's
// days, so an order dated exactly on the cut-off day stays. A rule of 0
// days is off; a negative value puts the cut-off into the future.
struct AgeingRules
{
    int ageDays = 14;            // MAIN/Alter
    QString ageStatus = QStringLiteral("X"); // MAIN/AlterStatus
    int archiveDays = 45;        // MAIN/Archiv
    QString archiveStatus = QStringLiteral("X"); // MAIN/ArchivStatus
};

AgeingRules ReadAgeingRules(const TIniFile &ini);

// Marks the old orders of the status in AUFTRAEGE deleted (ISDELETED 1)
// when they are not yet; returns how many. Throws DbError.
int AgeOrders(DbConnection &orders, int days, const QString &status, const QDate &today);

// Moves the old orders of the status from AUFTRAEGE into ARCHIV: the copy
// and the removal run in one transaction, so a failure leaves both tables
// as they were (and throws DbError). On SQLite every such row is copied
// (also rows marked deleted) and then deleted; on MySQL only rows not
// marked deleted are copied and then marked deleted. Returns the number
// of rows copied.
int ArchiveOrders(DbConnection &orders, int days, const QString &status, const QDate &today);

// Both steps by the rules, each skipped when its days are 0; a failing
// step is logged and the start-up goes on.
void RunAgeingAndArchiving(DbConnection &orders, const AgeingRules &rules, const QDate &today);

// The columns that AUFTRAEGE and ARCHIV share, in the order of AUFTRAEGE,
// without MySQL's auto-increment column "id": the column list by which
// rows are copied from one table to the other.
QStringList SharedOrderColumns(DbConnection &orders);
