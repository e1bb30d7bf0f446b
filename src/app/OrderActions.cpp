/*
 * Runs the popup actions on one order by its number, going back to the database for the row
 * instead of relying on what the list showed. The view picks the table, and the order is looked up
 * among rows with ISDELETED = 0, so deleting sets a flag and the row remains. copy, multiCopy and
 * exportShape fetch the whole row through readRow, and the two copy actions hand it on to
 * insertCopy. archive has two writes that must succeed together and wraps them in a transaction.
 * Results come back as an Outcome or an optional, with any message already shown.
 */
#include "OrderActions.h"

#include "Clock.h"
#include "DbConnection.h"
#include "Helpers.h"
#include "Init.h"
#include "MessageBox.h"
#include "OmaExports.h"
#include "OmaBuilders.h"
#include "OmaSides.h"
#include "OrderNumbers.h"
#include "Paths.h"
#include "Schema.h"
#include "ShapeGeometry.h"
#include "SafeXml.h"
#include "ShapeStorage.h"

#include <QDir>
#include <QDomDocument>
#include <QFileInfo>
#include <QSaveFile>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>

using namespace Qt::StringLiterals;

namespace {

const QString kDeleteTag = u"DeleteOrder"_s;
const QString kArchiveTag = u"ArchiveOrder"_s;
// insertCopy writes the same wording for single and multiple copies, so only these two tags tell
// them apart in the log.
const QString kCopyTag = u"CopyOrder"_s;
const QString kMultiCopyTag = u"MultiCopyOrder"_s;

// NULL and a column the record does not have both give an empty string: QSqlRecord::value returns
// an invalid QVariant for an unknown name, and that counts as null.
QString text(const QSqlRecord &record, const QString &column)
{
    const QVariant value = record.value(column);
    return value.isNull() ? QString() : value.toString();
}

} // namespace

OrderActions::OrderActions(DbConnection &orders, Hooks hooks) : m_orders(orders), m_hooks(std::move(hooks)) {}

// A table name cannot be bound to a ? placeholder, so the queries put this result into the SQL
// text itself; it is one of two constants.
QString OrderActions::tableOf(bool archiveView)
{
    return archiveView ? Schema::ArchiveTable : Schema::OrdersTable;
}

// Without a translate hook the key itself becomes the text.
QString OrderActions::tr(const QString &key) const
{
    return m_hooks.translate ? m_hooks.translate(key) : key;
}

void OrderActions::showGone(int auftnr)
{
    MessageBox::warning(QString(), tr(u"ORDERACT_MSG_GONE"_s).arg(auftnr));
}

bool OrderActions::stillThere(bool archiveView, int auftnr)
{
    QSqlQuery query = m_orders.exec(
        m_orders.sqlName(u"select [AUFTNR] from [%1] where [AUFTNR] = ? and [ISDELETED] = 0"_s.arg(tableOf(archiveView))),
        {auftnr});
    if (query.next())
        return true;
    showGone(auftnr);
    return false;
}

std::optional<OrderActions::EditTarget> OrderActions::editTarget(bool archiveView, int auftnr)
{
    const QString table = tableOf(archiveView);
    QSqlQuery query = m_orders.exec(
        m_orders.sqlName(u"select [ORDERTYP], [GOODSPARTS] from [%1] where [AUFTNR] = ? and [ISDELETED] = 0"_s.arg(table)),
        {auftnr});
    if (!query.next()) {
        showGone(auftnr);
        return std::nullopt;
    }
    // Trimmed first, so that padding around the stored word does not make a goods order look like
    // a lens order.
    const bool goods = query.value(0).toString().trimmed() == u"GOODS"_s;
    if (goods) {
        const QString parts = query.value(1).toString();
        QDomDocument document;
        // An empty goods list passes; only text that is present and fails to parse stops the edit.
        // The parsed document is not kept, as the parse serves purely as a check.
        if (!parts.trimmed().isEmpty() && !ParseXmlSafely(parts.toUtf8(), document, nullptr)) {
            MessageBox::error(QString(), tr(u"ORDERACT_MSG_GOODSXML"_s).arg(auftnr));
            return std::nullopt;
        }
    }
    return EditTarget{table, auftnr, goods};
}

OrderActions::Outcome OrderActions::deleteOrder(bool archiveView, int auftnr)
{
    if (!MessageBox::question(QString(), tr(u"DELETE_CONFIRM"_s), false))
        return Outcome::Cancelled;
    const QString table = tableOf(archiveView);
    // The ISDELETED condition makes the update its own check: when another workstation was first,
    // 0 rows change, the operator gets the message and no log line is written.
    QSqlQuery update = m_orders.exec(
        m_orders.sqlName(u"update [%1] set [ISDELETED] = 1 where [AUFTNR] = ? and [ISDELETED] = 0"_s.arg(table)),
        {auftnr});
    if (update.numRowsAffected() < 1) {
        showGone(auftnr);
        return Outcome::Gone;
    }
    WriteLogAlways(kDeleteTag,
                   (archiveView ? u"Deleting order from archive table : "_s : u"Deleting order from order table : "_s)
                       + QString::number(auftnr) + u" (Set isdeleted=1)"_s);
    return Outcome::Done;
}

OrderActions::Outcome OrderActions::toggleParking(bool archiveView, int auftnr)
{
    if (archiveView)
        return Outcome::NotApplicable;
    QSqlQuery query = m_orders.exec(
        m_orders.sqlName(u"select [STATUS] from [AUFTRAEGE] where [AUFTNR] = ? and [ISDELETED] = 0"_s), {auftnr});
    if (!query.next()) {
        showGone(auftnr);
        return Outcome::Gone;
    }
    // P becomes O and O becomes P, while S, D or an empty status leaves the row untouched.
    const QString status = query.value(0).toString().trimmed();
    QString next;
    if (status == u"O"_s)
        next = u"P"_s;
    else if (status == u"P"_s)
        next = u"O"_s;
    else
        return Outcome::NotApplicable;
    // The ISDELETED test is repeated because the order can be deleted between the read and this
    // write; a deleted row then keeps its status.
    m_orders.exec(m_orders.sqlName(u"update [AUFTRAEGE] set [STATUS] = ? where [AUFTNR] = ? and [ISDELETED] = 0"_s),
                  {next, auftnr});
    return Outcome::Done;
}

OrderActions::Outcome OrderActions::archive(bool archiveView, int auftnr)
{
    if (archiveView)
        return Outcome::NotApplicable;
    // the messages come after the transaction: a box left open must not
    // hold the database's write lock
    const Outcome outcome = [&] {
        // Opened before the first read, so that the checks and the writes belong together. The
        // returns ahead of the insert have written nothing and therefore need no commit.
        DbTransaction transaction(m_orders, DbConnection::Transaction::Write);
        QSqlQuery source = m_orders.exec(
            m_orders.sqlName(u"select * from [AUFTRAEGE] where [AUFTNR] = ? and [ISDELETED] = 0"_s), {auftnr});
        if (!source.next())
            return Outcome::Gone;
        // The record holds its own copy of the names and values, so it stays usable after finish()
        // has closed the read.
        const QSqlRecord record = source.record();
        source.finish();
        if (text(record, u"STATUS"_s).trimmed() != u"S"_s)
            return Outcome::NotApplicable;
        // Rows marked deleted in ARCHIV count as well, so a number whose archived row was deleted
        // later is still refused.
        QSqlQuery archived =
            m_orders.exec(m_orders.sqlName(u"select count(*) from [ARCHIV] where [AUFTNR] = ?"_s), {auftnr});
        if (archived.next() && archived.value(0).toInt() > 0)
            return Outcome::Refused;
        archived.finish();
        QStringList columns;
        // The column list comes from the row and serves both halves of the insert, so values are
        // matched by name even if the two tables order their columns differently. The id is left
        // out because it could collide with one already used in ARCHIV.
        for (int i = 0; i < record.count(); ++i) {
            const QString name = record.fieldName(i);
            if (name.compare(u"id"_s, Qt::CaseInsensitive) != 0)
                columns.append(m_orders.sqlName(u'[' + name + u']'));
        }
        const QString list = columns.join(u',');
        // The list has already been through sqlName name by name, so only the where part passes
        // through it here.
        m_orders.exec(u"insert into "_s + Schema::ArchiveTable + u" ("_s + list + u") select "_s + list + u" from "_s
                          + Schema::OrdersTable + m_orders.sqlName(u" where [AUFTNR] = ? and [ISDELETED] = 0"_s),
                      {auftnr});
        m_orders.exec(m_orders.sqlName(u"update [AUFTRAEGE] set [ISDELETED] = 1 where [AUFTNR] = ?"_s), {auftnr});
        transaction.commit();
        return Outcome::Done;
    }();
    // NotApplicable falls through without a message. The log line stands here so that it is
    // written only after the commit.
    if (outcome == Outcome::Gone)
        showGone(auftnr);
    else if (outcome == Outcome::Refused)
        MessageBox::warning(QString(), tr(u"ORDERACT_MSG_ARCHIVED"_s).arg(auftnr));
    else if (outcome == Outcome::Done)
        WriteLogAlways(kArchiveTag, u"Deleting order from order table because it has been archived : "_s
                                        + QString::number(auftnr) + u" (Set isdeleted=1)"_s);
    return outcome;
}

// Builds the new row column by column, replacing the values that belong to the source order alone,
// and leaves the number to InsertOrderWithNextNumber. The source record is not changed, so
// multiCopy can pass the same one again and again.
int OrderActions::insertCopy(const QString &logTag, int auftnr, const QSqlRecord &source)
{
    QVariantMap values;
    // Only a draft keeps its status: D stays D, while S, P or O gives O.
    const bool draft = text(source, u"STATUS"_s).trimmed() == u"D"_s;
    for (int i = 0; i < source.count(); ++i) {
        const QString name = source.fieldName(i);
        // The row id and the order number identify the source, so neither may be carried over to
        // the copy.
        if (name.compare(u"id"_s, Qt::CaseInsensitive) == 0 || name == u"AUFTNR"_s)
            continue;
        if (name == u"STATUS"_s)
            values.insert(name, draft ? u"D"_s : u"O"_s);
        else if (name == u"DATUM"_s)
            values.insert(name, Clock::now().date().toString(u"dd.MM.yyyy"_s));
        else if (name == u"LIEFSTATUS"_s || name == u"SENDEDATUM"_s || name == u"SENDEDATEI"_s)
            values.insert(name, QVariant());
        else
            values.insert(name, source.value(i));
    }
    const int number = InsertOrderWithNextNumber(m_orders, values);
    WriteLogAlways(logTag, u"New Order, number from database :"_s + QString::number(number)
                                 + u" for Copy of Order "_s + QString::number(auftnr));
    return number;
}

std::optional<QSqlRecord> OrderActions::readRow(bool archiveView, int auftnr)
{
    QSqlQuery query = m_orders.exec(
        m_orders.sqlName(u"select * from [%1] where [AUFTNR] = ? and [ISDELETED] = 0"_s.arg(tableOf(archiveView))),
        {auftnr});
    if (!query.next()) {
        showGone(auftnr);
        return std::nullopt;
    }
    QSqlRecord record = query.record();
    // a read still open would hold SQLite's shared lock while a copy waits
    // for the write lock: two workstations would block each other
    query.finish();
    return record;
}

std::optional<int> OrderActions::copy(bool archiveView, int auftnr)
{
    const std::optional<QSqlRecord> source = readRow(archiveView, auftnr);
    if (!source)
        return std::nullopt;
    return insertCopy(kCopyTag, auftnr, *source);
}

std::optional<int> OrderActions::multiCopy(bool archiveView, int auftnr)
{
    // A missing hook counts as a cancelled box.
    const std::optional<QString> answer = m_hooks.askCopyCount ? m_hooks.askCopyCount() : std::nullopt;
    if (!answer)
        return std::nullopt;
    // An answer of 150 is cut to 99 and 3 stays 3, whereas 0 or -2 ends below without a copy. The
    // order is read only afterwards, so a cancelled box brings no message about a missing order.
    const int count = std::min(StrToIntSafe(answer->trimmed()), kMaxCopies);
    if (count < 1)
        return std::nullopt;
    const std::optional<QSqlRecord> source = readRow(archiveView, auftnr);
    if (!source)
        return std::nullopt;
    // The source was read once, so the copies are alike even if the order is changed meanwhile;
    // each call gets a number of its own.
    for (int i = 0; i < count; ++i)
        insertCopy(kMultiCopyTag, auftnr, *source);
    return count;
}

OrderActions::Outcome OrderActions::exportShape(bool archiveView, int auftnr, const QString &folderSetting)
{
    if (folderSetting.trimmed().isEmpty())
        return Outcome::NotApplicable;
    const std::optional<QSqlRecord> found = readRow(archiveView, auftnr);
    if (!found)
        return Outcome::Gone;
    const QSqlRecord &row = *found;
    const QByteArray stored = text(row, u"TRACERBIN"_s).trimmed().toLatin1();
    if (stored.isEmpty())
        return Outcome::NotApplicable;
    // The right side is the one written, so if it decodes to 0 points the export stops before the
    // folder is looked at.
    if (DecodeTracerSide(stored, 'R').points == 0) {
        MessageBox::warning(QString(), tr(u"ORDERACT_MSG_NOSHAPE"_s).arg(auftnr));
        return Outcome::Refused;
    }
    const QString folder = LocalPath(folderSetting.trimmed());
    if (!QFileInfo(folder).isDir()) {
        MessageBox::warning(QString(), tr(u"ORDERACT_MSG_NOFOLDER"_s).arg(folder));
        return Outcome::Refused;
    }

    // Column names count from 1 and the table from 0: DP1_R_X goes to holes[0].X and DP5_R_X to
    // holes[4].X.
    DrillHoleTable holes{};
    for (int n = 1; n <= 5; ++n) {
        const QString prefix = u"DP%1_R_"_s.arg(n);
        DrillHoleRecord &hole = holes[size_t(n - 1)];
        hole.X = StrToFloatSafe(text(row, prefix + u"X"_s));
        hole.Y = StrToFloatSafe(text(row, prefix + u"Y"_s));
        hole.Diameter = StrToFloatSafe(text(row, prefix + u"DM"_s));
        hole.X1 = StrToFloatSafe(text(row, prefix + u"X1"_s));
        hole.Y1 = StrToFloatSafe(text(row, prefix + u"Y1"_s));
    }
    // Read from the inside out: the stored hex is unscrambled, the record is resampled with 1024,
    // and then the left side is dropped.
    const QByteArray record = DropTraceSide(ResampleTracerRecord(UnscrambleHex(stored), 1024), 'L');
    const QByteArray oma = BuildOmaFrameFile(record, StrToFloatSafe(text(row, u"BOX_STEG"_s)), holes);

    // written beside and renamed into place: the edger's program never
    // reads half a file, and a failure leaves the earlier one
    QSaveFile file(QDir(folder).filePath(exportFileName()));
    // The 2 stands for the closing CR LF, so a short write is caught too. The conditions run in
    // order, hence commit is reached only after a complete write.
    if (!file.open(QIODevice::WriteOnly) || file.write(oma + "\r\n") != oma.size() + 2 || !file.commit()) {
        // Fetched before cancelWriting, so that the message reports the step that stopped the
        // export.
        const QString error = file.errorString();
        file.cancelWriting();
        MessageBox::warning(QString(), tr(u"ORDERACT_MSG_WRITE"_s).arg(file.fileName(), error));
        return Outcome::Refused;
    }
    return Outcome::Done;
}
