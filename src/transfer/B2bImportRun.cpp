/*
 * Imports order documents from files and decides how the program goes on afterwards.
 * B2bImportRun::run turns the arguments or the ini folder into masks, searches each mask and
 * passes every regular file to importFile, which first builds the rows of all items from the
 * catalogues and then stores them in one transaction. Failures gather in Result, from which
 * EndOfB2bRun derives whether to close, wait or end the program with an exit code. The functions
 * at the end recognise an integration start and keep its result file.
 */
#include "B2bImportRun.h"

#include "DbConnection.h"
#include "DbError.h"
#include "HandledFiles.h"
#include "Helpers.h"
#include "IoError.h"
#include "Log.h"
#include "OrderDocumentFile.h"
#include "Paths.h"
#include "TIniFile.h"

#include <QDir>
#include <QDomDocument>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

const QString kLogTag = u"b2bimport"_s;

QString modeName(int modus)
{
    switch (modus) {
    case 1:
        return u"Command Line"_s;
    case 2:
        return u"Timer"_s;
    default:
        return u"Manuell / Klick Button"_s;
    }
}

// A Windows search pattern: * any characters, ? one, nothing else special.
QRegularExpression wildcardPattern(const QString &pattern)
{
    // "order?.xml" becomes "order.\.xml", anchored at both ends and blind to case: it matches
    // "ORDER1.XML" but not "order12.xml". Escaping keeps the dot of the file name from matching
    // any character.
    QString expression;
    for (const QChar ch : pattern) {
        if (ch == u'*')
            expression += u".*"_s;
        else if (ch == u'?')
            expression += u'.';
        else
            expression += QRegularExpression::escape(QString(ch));
    }
    return QRegularExpression(QRegularExpression::anchoredPattern(expression),
                              QRegularExpression::CaseInsensitiveOption);
}

// One item's finished rows, held back until all items are read, so that no order is written while
// a catalogue query can still fail.
struct ItemWork
{
    int position = 0;
    ImportedItemRows rows;
};

} // namespace

QStringList SearchOrderFileMask(const QString &mask)
{
    const int slash = mask.lastIndexOf(u'/');
    const QString folder = slash < 0 ? QDir::currentPath() : (slash == 0 ? u"/"_s : mask.left(slash));
    const QString pattern = mask.mid(slash + 1);
    // An empty mask or one that ends in a slash finds nothing.
    if (pattern.isEmpty())
        return {};
    const QRegularExpression match = wildcardPattern(pattern);
    QStringList names;
    const QDir dir(folder);
    const QStringList entries =
        dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Unsorted);
    for (const QString &name : entries) {
        if (match.match(name).hasMatch() && !IsHandledFileName(name))
            names.append(name);
    }
    // The folder is read unsorted, so the order is fixed here: "a.xml" before "B.xml". Names that
    // differ only in case are compared exactly, which keeps the result the same on each run.
    std::sort(names.begin(), names.end(), [](const QString &a, const QString &b) {
        const int folded = a.compare(b, Qt::CaseInsensitive);
        return folded != 0 ? folded < 0 : a < b;
    });
    QStringList paths;
    // The root folder already ends in a slash and must not get a second one.
    const QString prefix = folder.endsWith(u'/') ? folder : folder + u'/';
    for (const QString &name : names)
        paths.append(prefix + name);
    return paths;
}

B2bImportRun::B2bImportRun(Context context)
    : m_context(std::move(context))
{
}

// With modus 1 each argument is a mask of its own; any other modus uses the single AUTOXMLDIR
// entry, which is empty when there is no ini.
QStringList B2bImportRun::masks() const
{
    QStringList masks;
    if (m_context.modus == 1) {
        for (const QString &argument : m_context.arguments)
            masks.append(LocalPath(argument));
    } else {
        const QString autoXmlDir =
            m_context.ini ? m_context.ini->ReadString(u"MAIN"_s, u"AUTOXMLDIR"_s, QString()) : QString();
        masks.append(LocalPath(autoXmlDir));
    }
    return masks;
}

// An empty logPath turns the run's own log lines off.
void B2bImportRun::log(const QString &text)
{
    if (!m_context.logPath.isEmpty())
        WriteLogLine(m_context.logPath, text, m_context.logEnabled, kLogTag);
}

void B2bImportRun::memoAndLog(const QString &text)
{
    if (m_context.memoLine)
        m_context.memoLine(text);
    log(text);
}

// Marks a whole file as failed. The memo shows the same text for each cause; the number in the log
// tells them apart: 2 no items, 3 unreadable document, 4 no header, 5 database error. Number 1,
// for a single item, is logged in importFile without coming here.
void B2bImportRun::noOrders(const QString &path, int number, Result &result)
{
    if (m_context.memoLine)
        m_context.memoLine(u"Error : no orders"_s);
    log(u"Error : no orders (%1)"_s.arg(number));
    RenameHandledFile(path, u".error"_s);
    result.failureMark = true;
}

void B2bImportRun::notStored(const QString &path, const QString &reason, Result &result)
{
    memoAndLog(u"Error : "_s + reason);
    memoAndLog(u"No order of "_s + path + u" was stored."_s);
    noOrders(path, 5, result);
}

B2bImportRun::Result B2bImportRun::run()
{
    Result result;
    if (m_context.memoLine)
        m_context.memoLine(u"Starting import ("_s + modeName(m_context.modus) + u")."_s);
    log(u"Starting Import ("_s + modeName(m_context.modus) + u")."_s);
    for (const QString &mask : masks()) {
        memoAndLog(u"Checking for files in "_s + mask);
        // The list is complete before the first file is renamed, so the renaming cannot disturb
        // the search.
        for (const QString &path : SearchOrderFileMask(mask)) {
            if (QFileInfo(path).isFile()) {
                ++result.filesFound;
                memoAndLog(u"File "_s + path + u" will be imported."_s);
                importFile(path, result);
            } else {
                // a folder, or a file gone since the search: only regular
                // files are ever renamed
                memoAndLog(u"Error : File "_s + path + u" not found"_s);
            }
            log(u"Renaming to done"_s);
            RenameHandledFile(path, u".done"_s);
            if (m_context.keepAlive)
                m_context.keepAlive();
        }
    }
    memoAndLog(u"Import done."_s);
    return result;
}

// A failed item does not hold back the others: if the second of three lacks both pair and
// stockLens, items 1 and 3 are still stored, and the file is marked ".error". A DbError, in
// contrast, gives up the whole file. lensCatalogue and orders in the context are used without a
// test and must be set.
void B2bImportRun::importFile(const QString &path, Result &result)
{
    // the whole text is checked before any item is looked at; the items'
    // trees are then built one at a time
    OrderDocumentItems document;
    QString reason;
    if (!ReadOrderDocument(path, document, &reason)) {
        memoAndLog(u"Error : File "_s + path + u" is no readable order document: "_s + reason);
        noOrders(path, 3, result);
        return;
    }
    const QDomElement header = document.header();
    if (header.isNull()) {
        noOrders(path, 4, result);
        return;
    }
    const ImportedDocumentHeader headerValues = ReadImportedDocumentHeader(header);
    if (!document.hasItems()) {
        noOrders(path, 2, result);
        return;
    }

    bool itemFailed = false;
    std::vector<ItemWork> work;
    // the catalogues do not change while a file is read: their answers are
    // kept, one store per catalogue; the complete-frame catalogue's for the
    // file's items (its items' data sets are fetched before them), the lens
    // catalogue's for the run
    ImportedItemSettings lensSettings = m_context.itemSettings;
    lensSettings.lookups = m_lensLookups;
    ImportedItemSettings frameSettings = m_context.itemSettings;
    frameSettings.lookups = std::make_shared<ImportedLookupCache>();
    try {
        const int count = document.itemCount();
        for (int i = 0; i < count; ++i) {
            // the item's tree lives as long as this step of the loop
            const OrderDocumentItems::Item taken = document.item(i);
            const QDomNode &child = taken.node;
            // Counted over all items, failed ones included, so the numbers in messages match the
            // document.
            const int position = i + 1;
            if (FindNodeByName(child, u"pair"_s).isNull() && FindNodeByName(child, u"stockLens"_s).isNull()) {
                itemFailed = true;
                if (m_context.memoLine)
                    m_context.memoLine(u"Error : no orders"_s);
                log(u"Error : no orders (1)"_s);
                continue;
            }
            const QDomElement item = child.toElement();
            const CompleteFrameResult frame =
                m_context.completeFrame ? m_context.completeFrame(item, position) : CompleteFrameResult();
            // The complete-frame catalogue is used only when the item has an sf6Id and that
            // connection exists; the lens catalogue serves all other items. The lookup store is
            // chosen by the same flag, so answers of the two catalogues do not mix.
            const bool lensCatalogue = frame.sf6Id.isEmpty() || !m_context.completeFrameCatalogue;
            DbConnection &catalogue = lensCatalogue ? *m_context.lensCatalogue : *m_context.completeFrameCatalogue;
            ItemWork one{position, ImportOrderItemRows(item, position, headerValues, catalogue, frame,
                                                       lensCatalogue ? lensSettings : frameSettings)};
            // the storing logs the notes of its rows with file, order and column
            for (const ImportedItemNote &note : one.rows.notes) {
                const QString text = u"Item %1: "_s.arg(note.position) + note.message;
                if (note.row < 0)
                    memoAndLog(text);
                else if (m_context.memoLine)
                    m_context.memoLine(text);
            }
            if (!one.rows.ok) {
                itemFailed = true;
                if (m_context.memoLine)
                    m_context.memoLine(u"Error : no orders"_s);
                log(u"Error : no orders (1)"_s);
                continue;
            }
            work.push_back(std::move(one));
        }
    } catch (const DbError &error) {
        notStored(path, error.message(), result);
        return;
    }

    int stored = 0;
    ImportedSettingsWrites settings;
    try {
        DbConnection &orders = *m_context.orders;
        // One transaction covers the file: commit is reached only after the rows of all items are
        // stored, and a DbError leaves the block before it.
        DbTransaction transaction(orders);
        ImportedItemSink sink;
        sink.memoLine = m_context.memoLine;
        sink.fileName = path;
        for (const ItemWork &one : work) {
            const std::vector<int> numbers = StoreImportedOrderRows(orders, one.rows, settings, sink);
            for (const int number : numbers)
                log(u"Order "_s + QString::number(number) + u" is saved into database (POST)"_s);
            stored += static_cast<int>(numbers.size());
        }
        const bool sqlite = orders.engine() == DbEngine::SQLite;
        if (sqlite)
            log(u"Running COMMIT to ZK4CONNECT.SQB..."_s);
        transaction.commit();
        if (sqlite)
            log(u"Running COMMIT to ZK4CONNECT.SQB : Done"_s);
    } catch (const DbError &error) {
        notStored(path, error.message(), result);
        return;
    }
    // Added only after the commit, so a file that failed on the way does not count.
    result.rowsStored += stored;
    // the settings follow the committed rows, written once for the file
    try {
        // The orders are already committed here, so a failed write of the settings is reported but
        // does not mark the file as failed.
        if (m_context.ini)
            settings.writeTo(*m_context.ini);
    } catch (const IoError &error) {
        memoAndLog(u"Error : "_s + error.message());
    }
    if (itemFailed) {
        RenameHandledFile(path, u".error"_s);
        result.failureMark = true;
    }
}

// A timer run (2) keeps the window open only after a failure, so three good files let it close. A
// command-line run (1) also waits when files were found, so the same three files keep it open;
// with importMode "KAVU" it ends the program instead, with 404 after a failure and 0 otherwise.
// Any other modus waits for the user.
B2bRunEnd EndOfB2bRun(int modus, const QString &importMode, const B2bImportRun::Result &result)
{
    B2bRunEnd end;
    switch (modus) {
    case 1:
        if (importMode == u"KAVU"_s) {
            end.action = B2bRunEnd::Action::EndProgram;
            end.exitCode = result.failureMark ? 404 : 0;
        } else {
            end.action = result.failureMark || result.filesFound > 0 ? B2bRunEnd::Action::WaitForClose
                                                                     : B2bRunEnd::Action::Close;
        }
        break;
    case 2:
        end.action = result.filesFound > 0 && result.failureMark ? B2bRunEnd::Action::WaitForClose
                                                                 : B2bRunEnd::Action::Close;
        break;
    default:
        end.action = B2bRunEnd::Action::WaitForClose;
        break;
    }
    return end;
}

// All three conditions are needed: arguments are given, AUTOXMLDIR is empty and the import mode is
// "KAVU". A missing mode entry reads as "UNKNOWN" and so does not count.
bool IsIntegrationStart(const TIniFile &ini, const QStringList &arguments)
{
    return !arguments.isEmpty() && ini.ReadString(u"MAIN"_s, u"AUTOXMLDIR"_s, QString()).isEmpty()
        && ini.ReadString(u"MAIN"_s, u"B2BIMPORTMODE"_s, u"UNKNOWN"_s) == u"KAVU"_s;
}

// Depends on the current folder at the time of the call; writing and removing meet the same file
// only if that folder has not changed in between.
QString IntegrationResultPath()
{
    return QDir::current().filePath(u"ClientSend.Res"_s);
}

bool WriteIntegrationResult(int code)
{
    const QString path = IntegrationResultPath();
    // The line is appended, so an earlier result has to go first or the file would hold two codes.
    DeleteFileSafe(path);
    try {
        AppendTextLine(path, IntToStrWidth(code, 3));
    } catch (const IoError &) {
        return false;
    }
    return true;
}

void RemoveIntegrationResult()
{
    DeleteFileSafe(IntegrationResultPath());
}
