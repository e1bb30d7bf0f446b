/*
 * Marks orders as sent once the supplier has accepted their document, and writes a changed copy of
 * a lens document to the configured export folder. The changes are worked out on the parsed tree
 * and then applied while the same bytes are streamed through, so both passes must number the
 * elements alike. The orders are updated in one transaction, and the acceptance record beside the
 * copy is removed after the commit. When marking fails the record stays, and a later run repeats
 * the marking from it without sending again.
 */
#include "OrderTransfer.h"

#include "DbConnection.h"
#include "DbError.h"
#include "Helpers.h"
#include "Init.h"
#include "OrderDocumentHeader.h"
#include "Paths.h"
#include "SafeXml.h"
#include "TIniFile.h"
#include "TransferSteps.h"
#include "Translations.h"

#include <QCoreApplication>
#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <functional>
#include <map>

using namespace Qt::StringLiterals;
using namespace TransferSteps;

namespace {

QDomElement childElement(const QDomElement &parent, const QString &name)
{
    return parent.firstChildElement(name);
}

// What the export form changes at one element of the document.
struct Change
{
    QString replaceFrom, replaceTo;   // in the element's text
    QList<std::pair<QString, QString>> append; // elements (name, text) added at its end
    bool drop = false;                // the element is left out
};

// The form of the document that the export folder keeps: each drill hole
// with a further diameterHole (the text of its first z), no empty TAN in
// the remark, "Unknown" for an internal tracer type, a cylinder's base as
// its axis. The changes are found in the document tree and keyed by the
// element's place in document order.
std::map<int, Change> exportChanges(const QDomDocument &document)
{
    // Parents come before their children, which is the order in which a stream reader meets the
    // start tags, so the position in this list is the index applyChanges counts to. An element a
    // with children b and d, and c inside b, gives a 0, b 1, c 2, d 3.
    QList<QDomElement> order;
    const std::function<void(const QDomNode &)> collect = [&](const QDomNode &node) {
        for (QDomElement e = node.firstChildElement(); !e.isNull(); e = e.nextSiblingElement()) {
            order.append(e);
            collect(e);
        }
    };
    collect(document);
    const auto indexOf = [&order](const QDomElement &element) { return int(order.indexOf(element)); };

    std::map<int, Change> changes;
    // Leaves out elements that have children: applyChanges reads the text of a replaced element in
    // one go, and child elements passed over that way would not be counted, which would shift the
    // indexes after them.
    const auto replace = [&](const QDomElement &element, const QString &from, const QString &to) {
        if (element.isNull() || !element.firstChildElement().isNull() || !element.text().contains(from))
            return;
        Change &change = changes[indexOf(element)];
        change.replaceFrom = from;
        change.replaceTo = to;
    };
    const QDomElement items = FindNodeByName(document, u"items"_s);
    for (QDomElement item = items.firstChildElement(); !item.isNull(); item = item.nextSiblingElement()) {
        for (const QString &side : {u"RIGHT"_s, u"LEFT"_s}) {
            const QDomElement holes = FindNodeByAttribute(item, u"drillHoles"_s, u"side"_s, side);
            for (QDomElement hole = holes.firstChildElement(); !hole.isNull(); hole = hole.nextSiblingElement())
                changes[indexOf(hole)].append.append({u"diameterHole"_s, GetNodeText(FindNodeByName(hole, u"z"_s))});
        }
        replace(FindNodeByName(item, u"remark"_s), u"TAN=;"_s, QString());
        replace(FindNodeByName(item, u"tracerType"_s), u"intern"_s, u"Unknown"_s);
        for (const QString &side : {u"RIGHT"_s, u"LEFT"_s}) {
            const QDomElement lens = FindNodeByAttribute(item, u"lens"_s, u"side"_s, side);
            const QDomElement cylinder = childElement(childElement(lens, u"rxData"_s), u"cylinder"_s);
            const QDomElement base = childElement(cylinder, u"base"_s);
            if (base.isNull())
                continue;
            // The axis goes to the end of the cylinder and the base itself is dropped, so a base
            // of 90 comes out as an axis of 90 behind the cylinder's other children.
            changes[indexOf(cylinder)].append.append({u"axis"_s, base.text()});
            changes[indexOf(base)].drop = true;
        }
    }
    // An element that is not in the list has the index -1. The reader counts from 0, so a change
    // under that key belongs to no element.
    changes.erase(-1);
    return changes;
}

// The document written again element by element with the changes: names,
// attributes in their order and the layout stay as they were.
QByteArray applyChanges(const QByteArray &source, const std::map<int, Change> &changes)
{
    QByteArray out;
    QXmlStreamReader reader(source);
    // Prefixed names and xmlns declarations are then read as plain names and attributes and can be
    // written back unresolved.
    reader.setNamespaceProcessing(false);
    QXmlStreamWriter writer(&out);
    int index = -1;
    QList<int> open;        // the indexes of the open elements
    QStringList indents;    // the blanks before the first child of each open element
    // Held back because the blanks before a dropped element must go, and an appended element must
    // come before the blanks that lead to the end tag.
    QString pending;        // blanks not yet written
    int skipDepth = 0;      // inside a dropped element
    const auto flush = [&] {
        writer.writeCharacters(pending);
        pending.clear();
    };
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::StartDocument:
            writer.writeStartDocument(reader.documentVersion().isEmpty() ? u"1.0"_s : reader.documentVersion().toString());
            writer.writeCharacters(u"\n"_s);
            break;
        case QXmlStreamReader::StartElement: {
            // Counted before the skip test, so that dropped elements and what they contain keep
            // the numbering in step with exportChanges.
            ++index;
            const auto change = changes.find(index);
            if (skipDepth > 0 || (change != changes.end() && change->second.drop)) {
                // Start tags inside the dropped element add one and end tags take one away, so
                // writing resumes after the dropped element's own end tag.
                ++skipDepth;
                pending.clear();
                break;
            }
            if (!indents.isEmpty() && indents.last().isNull())
                indents.last() = pending;
            flush();
            writer.writeStartElement(reader.qualifiedName().toString());
            for (const QXmlStreamNamespaceDeclaration &ns : reader.namespaceDeclarations())
                writer.writeNamespace(ns.namespaceUri().toString(), ns.prefix().toString());
            writer.writeAttributes(reader.attributes());
            open.append(index);
            indents.append(QString());
            if (change != changes.end() && !change->second.replaceFrom.isEmpty()) {
                // This call also consumes the end tag. No EndElement event follows, so the end is
                // written and both stacks are popped here.
                QString text = reader.readElementText(QXmlStreamReader::IncludeChildElements);
                writer.writeCharacters(text.replace(change->second.replaceFrom, change->second.replaceTo));
                writer.writeEndElement();
                open.removeLast();
                indents.removeLast();
            }
            break;
        }
        case QXmlStreamReader::EndElement: {
            if (skipDepth > 0) {
                --skipDepth;
                break;
            }
            const auto change = changes.find(open.last());
            if (change != changes.end()) {
                for (const auto &[name, text] : change->second.append) {
                    // With children indented by four blanks and the end tag by two, the appended
                    // element gets the line break and four, and the flush below puts the end tag
                    // on its own line with two. Without a recorded indent the pending blanks serve
                    // instead.
                    writer.writeCharacters(indents.last().isNull() ? pending : indents.last());
                    writer.writeTextElement(name, text);
                }
            }
            flush();
            writer.writeEndElement();
            open.removeLast();
            indents.removeLast();
            break;
        }
        case QXmlStreamReader::Characters:
            if (skipDepth > 0)
                break;
            if (reader.isWhitespace()) {
                pending += reader.text();
            } else {
                flush();
                writer.writeCharacters(reader.text().toString());
            }
            break;
        case QXmlStreamReader::Comment:
            if (skipDepth == 0) {
                flush();
                writer.writeComment(reader.text().toString());
            }
            break;
        case QXmlStreamReader::EndDocument:
            flush();
            writer.writeEndDocument();
            break;
        default:
            break;
        }
    }
    return out;
}

// The export copy of the sent document; false with the reason when it
// cannot be written.
bool writeExportCopy(const QString &copyPath, QString *error)
{
    const QString setting = Init::IniFile ? Init::IniFile->ReadString(u"MAIN"_s, u"EXPORTB2B"_s, QString()) : QString();
    if (setting.trimmed().isEmpty())
        return true;
    const QString folder = LocalPath(setting.trimmed());
    if (!QDir().mkpath(folder) || !QFileInfo(folder).isDir()) {
        *error = u"the folder "_s + folder + u" cannot be created"_s;
        return false;
    }
    QFile copy(copyPath);
    if (!copy.open(QIODevice::ReadOnly)) {
        *error = u"the transfer copy "_s + copyPath + u" cannot be read"_s;
        return false;
    }
    const QByteArray source = copy.readAll();
    QDomDocument document;
    QString parseError;
    if (!ParseXmlSafely(source, document, &parseError)) {
        *error = u"the transfer copy "_s + copyPath + u" is not XML: "_s + parseError;
        return false;
    }
    const QByteArray adapted = applyChanges(source, exportChanges(document));
    const QString target = folder + u'/' + QFileInfo(copyPath).fileName();
    try {
        SaveFileWhole(target, [&adapted](QIODevice &device) { device.write(adapted); });
    } catch (const std::exception &e) {
        *error = QString::fromStdString(e.what());
        return false;
    }
    return true;
}

// Reports a marking that failed after the supplier had accepted the document. Its callers return
// without removing the acceptance record, and CompletePendingMarks works from that record later.
void notMarked(const QString &module, const QList<qint64> &orders, const QString &copyPath, const QString &reason,
    OrderTransferView &view)
{
    const QString numbers = OrderNumbersText(orders);
    WriteLogAlways(module, u"The supplier accepted "_s + QFileInfo(copyPath).fileName() + u", but orders "_s + numbers
                               + u" could not be marked sent ("_s + reason
                               + u"); the next sending run marks them before it sends."_s);
    view.addMemoLine(GetTranslation(u"EXPORT_NOTMARKED"_s) + u' ' + numbers);
}

struct PendingRecord
{
    QString kind;
    QString supplier;
    QString orders;
};

// Splits a line at its first equals sign, so a value may contain more of them; unknown keys are
// passed over and a repeated key keeps its last value. The kind must be known because it picks the
// marking method, while a missing supplier or order list is accepted.
bool readRecord(const QString &path, PendingRecord &record)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    for (const QByteArray &line : file.readAll().split('\n')) {
        const QString text = QString::fromUtf8(line).trimmed();
        const QString key = text.section(u'=', 0, 0);
        const QString value = text.section(u'=', 1);
        if (key == u"kind"_s)
            record.kind = value;
        else if (key == u"supplier"_s)
            record.supplier = value;
        else if (key == u"orders"_s)
            record.orders = value;
    }
    return record.kind == u"lens"_s || record.kind == u"goods"_s;
}

// Takes the first eight of the fourteen digits before .xml, so that a late marking stores the day
// in the copy's name and not its own. A name of another form gives an invalid date, which
// SendDateText replaces by today.
QDate dateOfCopyName(const QString &copyPath)
{
    static const QRegularExpression stamp(u"_(\\d{8})\\d{6}\\.xml$"_s);
    const QRegularExpressionMatch match = stamp.match(copyPath);
    return match.hasMatch() ? QDate::fromString(match.captured(1), u"yyyyMMdd"_s) : QDate();
}

} // namespace

// Marks the lens orders of an accepted document and returns false on a database error. It can be
// repeated for the same copy: the update asks for status O and sets S, so an order marked before
// no longer matches and keeps its values.
bool MarkOrdersSent(DbConnection &orders, const QString &copyPath, const QString &sentList, OrderTransferView &view,
    const QDate &sendDate)
{
    QString exportError;
    // A failed export copy is reported but does not stop the marking, because the supplier already
    // has the orders.
    if (!writeExportCopy(copyPath, &exportError)) {
        WriteLogAlways(ExportModule, u"No export copy of "_s + QFileInfo(copyPath).fileName() + u": "_s + exportError);
        view.addMemoLine(GetTranslation(u"EXPORT_NOEXPORTCOPY"_s) + u' ' + exportError);
    }

    WriteLog(ExportModule, u"Closing procedures, Status change on orders..."_s);
    const QList<qint64> numbers = SentOrders(sentList);
    const QString date = SendDateText(sendDate);
    const QString supplier = Init::ConfigName.toUpper();
    try {
        DbTransaction transaction(orders);
        const int count = int(numbers.size());
        view.setOrderProgress(0, qMax(0, count - 1));
        for (int i = 0; i < count; ++i) {
            view.setOrderProgress(i, qMax(0, count - 1));
            // Lets the window repaint while user input stays queued, so that no click is handled
            // in the middle of the open transaction.
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
            WriteLog(ExportModule, u"Updating order nr "_s + QString::number(numbers[i]));
            orders.exec(orders.sqlName(u"UPDATE [AUFTRAEGE] SET [STATUS] = ?, [SENDEDATEI] = ?, [SENDEDATUM] = ? "
                                       u"WHERE UPPER([LIEFERANT]) = ? AND [STATUS] = ? AND [AUFTNR] = ?"_s),
                {u"S"_s, copyPath, date, supplier, u"O"_s, numbers[i]});
        }
        transaction.commit();
    } catch (const DbError &error) {
        notMarked(ExportModule, numbers, copyPath, error.message(), view);
        return false;
    }
    // Comes after the commit: if the program stops between the two, the record is still found and
    // the repeated updates match no open order.
    RemoveAcceptanceRecord(copyPath);
    view.refreshOrderList();
    return true;
}

// Unlike MarkOrdersSent this picks the orders by number and open status alone, whatever their
// supplier, and leaves refreshing the order list to MarkGoodsOrdersSent or CompletePendingMarks.
bool SetGoodsSendInfo(DbConnection &orders, const QString &copyPath, const QString &orderText, OrderTransferView &view,
    const QDate &sendDate)
{
    const QList<qint64> numbers = SentOrders(orderText);
    if (numbers.isEmpty())
        return true;
    WriteLog(GoodsModule, u"Updating procedures : Set date and filename on order..."_s);
    const QString date = SendDateText(sendDate);
    try {
        DbTransaction transaction(orders);
        for (const qint64 number : numbers) {
            WriteLog(GoodsModule, u"Updating order nr "_s + QString::number(number));
            orders.exec(orders.sqlName(u"UPDATE [AUFTRAEGE] SET [STATUS] = ?, [SENDEDATEI] = ?, [SENDEDATUM] = ? "
                                       u"WHERE [AUFTNR] = ? AND [STATUS] = ?"_s),
                {u"S"_s, copyPath, date, number, u"O"_s});
        }
        transaction.commit();
    } catch (const DbError &error) {
        notMarked(GoodsModule, numbers, copyPath, error.message(), view);
        return false;
    }
    RemoveAcceptanceRecord(copyPath);
    return true;
}

// Changes no order itself. SetGoodsSendInfo stores the status; this refreshes the shown list when
// the sent list holds at least one number.
void MarkGoodsOrdersSent(const QString &goodsSentList, OrderTransferView &view)
{
    if (SentOrders(goodsSentList).isEmpty())
        return;
    WriteLog(GoodsModule, u"Closing procedures, Status change on orders..."_s);
    view.refreshOrderList();
}

// Repeats the marking for the acceptance records in the supplier folder and returns how many
// succeeded. A record whose marking fails again stays for the next call, and the loop goes on with
// the following one.
int CompletePendingMarks(DbConnection &orders, OrderTransferView &view)
{
    const QString folder = SupplierFolder();
    if (folder.isEmpty())
        return 0;
    const QStringList records
        = QDir(folder).entryList({u"*"_s + AcceptedSuffix}, QDir::Files | QDir::NoDotAndDotDot, QDir::Name);
    int completed = 0;
    for (const QString &name : records) {
        const QString recordPath = folder + u'/' + name;
        const QString copyPath = recordPath.chopped(AcceptedSuffix.size());
        PendingRecord record;
        if (!readRecord(recordPath, record)) {
            WriteLogAlways(ExportModule, u"The acceptance record "_s + recordPath + u" cannot be read; it is left."_s);
            continue;
        }
        // A record without a supplier counts as this configuration's. One of another configuration
        // must be left alone: MarkOrdersSent filters by Init::ConfigName, so it would match no
        // order and still remove the record.
        if (!record.supplier.isEmpty() && record.supplier.toUpper() != Init::ConfigName.toUpper())
            continue; // marks of another configuration's run
        const QDate date = dateOfCopyName(copyPath);
        WriteLogAlways(ExportModule, u"Completing the marks of "_s + QFileInfo(copyPath).fileName() + u" (orders "_s
                                         + OrderNumbersText(SentOrders(record.orders)) + u") left by an earlier run."_s);
        const bool done = record.kind == u"lens"_s ? MarkOrdersSent(orders, copyPath, record.orders, view, date)
                                                   : SetGoodsSendInfo(orders, copyPath, record.orders, view, date);
        if (done) {
            ++completed;
            view.addMemoLine(GetTranslation(u"EXPORT_PENDINGDONE"_s) + u' ' + QFileInfo(copyPath).fileName());
        }
    }
    if (completed > 0)
        view.refreshOrderList();
    return completed;
}
