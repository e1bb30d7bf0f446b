#pragma once

#include <QDomElement>
#include <QString>
#include <QStringList>
#include <QHash>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class DbConnection;

// One order item of an imported b2bRezod document turned into order rows
// of AUFTRAEGE: one row for a lens pair ("pair"), one for a stock lens
// ("stockLens"). The rows come out as column maps for
// InsertOrderWithNextNumber; the caller stores them (inside the file's
// transaction), so nothing here writes to the orders database.

// What the import reads once per document from its header.
struct ImportedDocumentHeader
{
    QString deliveryCustomer; // header/orderParties[role=SHIPTO]/id
    QString sendingSoftware; // software ORIGINATOR name, else SENDER name
};
ImportedDocumentHeader ReadImportedDocumentHeader(const QDomElement &header);

// Whether the item is a complete-frame order and with which catalogue data
// set. The complete-frame step fills it before the item's rows are built;
// without it the item is no complete-frame order.
struct CompleteFrameResult
{
    bool isCompleteFrame = false;
    QString sf6Id; // data-set id: every catalogue look-up adds SF6ID = id when not empty
    QString shapeText; // stored shape of the catalogue's frame (storage form), empty for none
    QVariantMap columns; // columns written over the row after the frame columns (KBNUMMER, ...)
};

// Answers of the catalogue kept for the items of one document (the
// catalogue does not change while a file is imported): make one per file
// and hand it to each item through the settings.
struct ImportedLookupCache
{
    QHash<QString, std::optional<QString>> answers; // by statement and values
};

// The settings and the environment that the rows depend on.
struct ImportedItemSettings
{
    QString configName; // LIEFERANT
    QString activeSupplier; // drill-hole x sign ("NORVA", "BRAVIK" negate)
    QString nameOrder; // MAIN/B2BIMP_NAME ("0" by default)
    QString today; // DATUM (dd.MM.yyyy); empty: the installed clock's date
    // The caption of a translation key (frame material, edging).
    std::function<QString(const QString &key)> tr;
    // Catalogue answers shared by the items of a document; without one each
    // item keeps its own.
    std::shared_ptr<ImportedLookupCache> lookups;
};

// A finding about one item: its position among the document's items
// (counted from 1) and what happened. Findings do not stop the item.
struct ImportedItemNote
{
    int position = 0;
    int row = -1; // index into ImportedItemRows::rows, -1 for the item as a whole
    QString column; // the column a text was cut for, else empty
    QString message;
};

enum class ImportedRowKind { Pair, StockLens };

struct ImportedItemRows
{
    // One entry per pair and per stock lens found below the item, in that
    // order; each holds every column the item sets (AUFTNR excluded).
    std::vector<QVariantMap> rows;
    std::vector<ImportedRowKind> kinds; // one per row
    // Findings: texts cut to their column, points or holes beyond the
    // limits, data that could not be read.
    std::vector<ImportedItemNote> notes;
    // When false the item gave no row that can be stored (position and
    // reason in notes).
    bool ok = true;
};

// Builds the rows of one order item. position is the item's place among
// the document's items (from 1), used in the notes. The catalogue is the
// lens catalogue, or the complete-frame catalogue when the complete-frame
// result names a data set. A database failure throws DbError.
ImportedItemRows ImportOrderItemRows(const QDomElement &item, int position, const ImportedDocumentHeader &header,
    DbConnection &catalogue, const CompleteFrameResult &completeFrame, const ImportedItemSettings &settings);

class TIniFile;

// Where a stored item reports: the import dialog's memo (a line with a time
// stamp) and the program's log file.
struct ImportedItemSink
{
    std::function<void(const QString &text)> memoLine; // "Create order <n>"; may be empty
    QString fileName; // the imported file, named in the log lines of cut texts
};

// The settings that follow stored rows: MAIN/AUFTRAGSNR (the last order
// number + 1) and, once a pair row was stored, MAIN/LastImportSoftware.
// Storing collects them; the caller writes them once its rows are
// committed, so the settings file is rewritten once per file, never for
// rows that were rolled back.
struct ImportedSettingsWrites
{
    int nextOrderNumber = 0; // 0: no row stored
    std::optional<QString> lastImportSoftware;
    // Throws IoError when the settings file cannot be written.
    void writeTo(TIniFile &ini) const;
};

// Stores the item's rows one after another with InsertOrderWithNextNumber
// on the orders connection (inside the caller's transaction when it opened
// one) and, after each stored row, notes MAIN/AUFTRAGSNR (number + 1) and,
// for a pair row, MAIN/LastImportSoftware in settings, writes the log line
// "New Order, number from database :<n> for Import of Order" (always) and
// the memo line; a note of a row (a text cut to its column, points or holes
// beyond the limits) becomes a log line naming file, order and column.
// Returns the order numbers in the order of the rows. A
// database failure throws DbError; the rows stored before it belong to the
// caller's transaction.
std::vector<int> StoreImportedOrderRows(DbConnection &orders, const ImportedItemRows &rows,
    ImportedSettingsWrites &settings, const ImportedItemSink &sink);
// The same, writing the settings into ini once the item's rows are stored.
std::vector<int> StoreImportedOrderRows(
    DbConnection &orders, const ImportedItemRows &rows, TIniFile &ini, const ImportedItemSink &sink);
