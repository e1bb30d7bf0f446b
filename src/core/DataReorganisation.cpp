/*
 * Runs the chosen maintenance steps in a fixed order after checking the typed day counts. The
 * archive steps turn a day count into a cut-off date, build one SQL condition from it, and either
 * clear the stored calculations or delete the rows. A VACUUM follows each archive step, because
 * SQLite keeps freed pages in the file until then.
 */
#include "DataReorganisation.h"

#include "Clock.h"
#include "DbConnection.h"
#include "DbError.h"
#include "Helpers.h"
#include "Init.h"
#include "Schema.h"

#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace {

const QString LogTag = u"DataReorg"_s;

// The name must be one of Schema::OrderColumns(); a debug build stops at any other.
QString column(const QString &name)
{
    const TStrucDBRecord *record = Schema::FindColumn(Schema::OrderColumns(), name);
    Q_ASSERT(record);
    return record->Feldname;
}

// VACUUM cannot run inside a transaction and may fail on a busy file; the
// data stays as it was then, so the failure is only logged.
void compact(DbConnection &connection)
{
    try {
        connection.exec(u"VACUUM"_s);
    } catch (const DbError &error) {
        WriteLog(LogTag, u"Compaction skipped: "_s + error.message());
    }
}

// The archived orders dated before the cut-off. DATUM is dd.MM.yyyy; a
// value of another form gives no date and the row is left alone.
QString oldArchiveRows(const DbConnection &orders)
{
    const QString datum = orders.sqlName(column(u"DATUM"_s));
    // Rearranges the text so that 31.12.yyyy becomes yyyy-12-31, a form strftime can read.
    const QString isoDate = u"substr(%1,7,4) || '-' || substr(%1,4,2) || '-' || substr(%1,1,2)"_s.arg(datum);
    // The difference is in seconds: an order of the day before the cut-off gives 86400 and
    // matches, one of the cut-off day gives 0 and stays. An impossible date makes strftime NULL,
    // so the row does not match. The single ? takes the cut-off date.
    return u"substr(%1,3,1) = '.' AND substr(%1,6,1) = '.' AND strftime('%s', ?) - strftime('%s', %2) > 0"_s.arg(
        datum, isoDate);
}

void thinOutArchive(DbConnection &orders, const QString &daysText, int defaultDays, bool deleteRows)
{
    const int days = ReorgDayCount(daysText, defaultDays).value_or(defaultDays);
    const QString cutOff = ReorgCutOffDate(days).toString(u"yyyy-MM-dd"_s);
    const QString table = orders.sqlName(u'[' + Schema::ArchiveTable + u']');
    const QString where = oldArchiveRows(orders);
    QSqlQuery query = deleteRows ? orders.exec(u"DELETE FROM %1 WHERE %2"_s.arg(table, where), { cutOff })
                                 : orders.exec(u"UPDATE %1 SET %2 = NULL, %3 = NULL WHERE %4"_s.arg(table,
                                                   orders.sqlName(column(u"CALCRESULTXML0"_s)),
                                                   orders.sqlName(column(u"CALCRESULTXML1"_s)), where),
                                     { cutOff });
    WriteLog(LogTag,
        u"%1 archived orders dated before %2: %3"_s.arg(deleteRows ? u"Deleted"_s : u"Calculations dropped of"_s,
            cutOff, QString::number(query.numRowsAffected())));
}

} // namespace

std::optional<int> ReorgDayCount(const QString &text, int defaultDays)
{
    // Nine digits at most keep the number within an int. "-5" passes and ends as the default,
    // while "30 days" gives no count.
    static const QRegularExpression wholeNumber(u"^\\s*[+-]?\\d{1,9}\\s*$"_s);
    if (!TrimControl(text).isEmpty() && !wholeNumber.match(text).hasMatch())
        return std::nullopt;
    const int days = StrToIntSafe(TrimControl(text));
    return days < 1 ? defaultDays : days;
}

bool ReorgDatabaseStepsAvailable(DbEngine engine)
{
    return engine == DbEngine::SQLite;
}

int InvalidReorgDayCount(const DataReorgOptions &options, DbEngine ordersEngine)
{
    if (!ReorgDatabaseStepsAvailable(ordersEngine))
        return 0;
    if (options.dropOldCalculations && !ReorgDayCount(options.calculationDays, DefaultCalculationDays))
        return 1;
    if (options.deleteOldArchive && !ReorgDayCount(options.archiveDays, DefaultArchiveDays))
        return 2;
    return 0;
}

QDate ReorgCutOffDate(int days)
{
    // Uses Clock, so an installed clock also decides which orders are old.
    return Clock::now().date().addDays(-days);
}

bool RunDataReorganisation(
    const DataReorgOptions &options, DbConnection &orders, DbConnection &catalogue, DbConnection &completeFrame)
{
    // Checked before any step, so a mistyped count leaves even the sent order files in place.
    if (InvalidReorgDayCount(options, orders.engine()) != 0)
        return false;
    if (options.deleteSentOrderFiles)
        DeleteFilesByMask(Init::ProgramDir + u'/' + Init::ConfigName + u"/b2boptic_*.xml"_s);
    if (options.compactCatalogue && ReorgDatabaseStepsAvailable(catalogue.engine()))
        compact(catalogue);
    if (options.compactCompleteFrame && ReorgDatabaseStepsAvailable(completeFrame.engine()))
        compact(completeFrame);
    if (ReorgDatabaseStepsAvailable(orders.engine())) {
        // With the default counts, an order 100 days old loses only its calculations, while one
        // 200 days old loses them here and is then deleted below.
        if (options.dropOldCalculations) {
            thinOutArchive(orders, options.calculationDays, DefaultCalculationDays, false);
            compact(orders);
        }
        if (options.deleteOldArchive) {
            thinOutArchive(orders, options.archiveDays, DefaultArchiveDays, true);
            compact(orders);
        }
    }
    return true;
}
