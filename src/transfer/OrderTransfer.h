#pragma once

#include <QDate>
#include <QString>

#include <functional>

class DbConnection;

// The steps of the sending run that carry saved documents to the supplier
// and mark what the supplier accepted: the lens order document
// (b2boptic.xml) by one of three routes, the goods orders one document each,
// and the marks of the accepted orders.
//
// Files are found below the program folder (Init::ProgramDir): the
// supplier folder is ProgramDir/ActiveSupplier. The current folder is never
// changed. Customer passwords and FTP access never reach the log or the
// memo.

// What the sending form shows while the transfer runs. The default does
// nothing.
class OrderTransferView
{
public:
    virtual ~OrderTransferView() = default;
    // The form's main bar (ProgressBar), 0 to 100.
    virtual void setProgress(int position) { (void)position; }
    // The bar of the orders being marked (ProgressBar1).
    virtual void setOrderProgress(int position, int maximum)
    {
        (void)position;
        (void)maximum;
    }
    // One memo line; the view adds the time stamp.
    virtual void addMemoLine(const QString &text) { (void)text; }
    // The transfer ended without Finish (a failed dial-up): normal cursor,
    // OK enabled.
    virtual void enableOk() { }
    // The order table changed: the main window's order list is read again.
    virtual void refreshOrderList() { }
};

// The dial-up line of one sending run. The run owns it: the first step that
// needs the line dials (MAIN's configuration section, Modus "1"), later
// steps use the line this session brought up, a failed dial is tried again
// by the next step, and the line is hung up when the run calls hangUp() or
// the session ends.
class DialUpSession
{
public:
    DialUpSession() = default;
    ~DialUpSession();
    DialUpSession(const DialUpSession &) = delete;
    DialUpSession &operator=(const DialUpSession &) = delete;

    // True when the line for the entry is up: dialled now or earlier by
    // this session. error (when given) says why not.
    bool connect(const QString &entry, QString *error = nullptr);
    bool isDialled() const { return m_dialled; }
    // Hangs up a line this session dialled; nothing otherwise.
    void hangUp();

private:
    QString m_entry;
    bool m_dialled = false;
};

// What a transfer step works with. The connection stays the caller's and
// must be open.
struct OrderTransferContext
{
    DbConnection &orders;
    OrderTransferView &view;
    DialUpSession &dialUp;
    // The sending form's Finish: called at the end of every route of the
    // lens transfer (not after a failed dial-up, not by the goods orders).
    std::function<void()> finish;
    // The pause between two failed FTP attempts (connect, login, inbox).
    int ftpRetryPauseMs = 3000;
};

// How a transfer ended.
enum class TransferOutcome {
    DialUpFailed,    // memo EXPORT_MSG03; nothing sent
    NotConfigured,   // no customer password, or the partner's FTP access is missing: nothing sent
    NoDocument,      // the document to send is missing or unreadable
    NoRoute,         // a normal installation whose TransferMode is not "SOAP"
    NoService,       // no calculation-service address answered
    Accepted,        // result 200, or the FTP upload completed and was renamed
    Rejected,        // result 401 or 404: the copy is deleted
    NoAnswer,        // the call failed (time-out, lost connection, fault, unreadable answer): the copy stays
    OtherCode,       // another result code (a missing or non-numeric result is 0): the copy stays
    FtpNoConnection, // no FTP login after the attempts: no copy
    FtpUploadFailed, // the upload or its rename failed: copy deleted
};

struct OrderTransferResult
{
    TransferOutcome outcome = TransferOutcome::NoDocument;
    int resultCode = 0;  // the answer's result (SOAP routes)
    QString copyPath;    // the transfer copy, when it was made
    bool marked = false; // accepted, and the orders are marked sent

    bool accepted() const { return outcome == TransferOutcome::Accepted; }
};

// Sends ProgramDir/ActiveSupplier/b2boptic.xml: the optional dial-up, the
// route (standard SOAP, partner SOAP with code "VURMA", or partner FTP into
// Volume_1/ftpvurma), the transfer copy "b2boptic_<7-digit customer
// number>_<yyyymmddhhnnss>.xml" beside it (a name that exists waits for the
// next second), and for an accepted document the acceptance record, the
// deletion of b2boptic.xml and MarkOrdersSent. sentList: order numbers each
// preceded by ",". Ends with context.finish except after a failed dial-up.
OrderTransferResult TransferOrderFile(const QString &sentList, OrderTransferContext &context);

// After an accepted lens transfer: the export copy into MAIN/EXPORTB2B
// when that is set (a copy that cannot be written is told in the memo and
// does not stop the marks), then STATUS "S", SENDEDATEI copyPath and
// SENDEDATUM (dd.MM.yyyy) for each order of the list that is still "O" and
// of the configuration's supplier, all in one transaction, and the removal
// of the copy's acceptance record. False when the marks could not be
// stored: rolled back, the orders named in the memo and an always-written
// log line, the record kept for CompletePendingMarks.
bool MarkOrdersSent(DbConnection &orders, const QString &copyPath, const QString &sentList, OrderTransferView &view,
    const QDate &sendDate = QDate());

// Called first by the sending run: marks the orders of every acceptance
// record left in the supplier folder (a run that ended between the
// supplier's acceptance and the marks), with the copy's path and the date
// of its name, only rows still "O", and removes each record whose marks
// were stored. Nothing is sent. The number of records completed.
int CompletePendingMarks(DbConnection &orders, OrderTransferView &view);

// --- goods orders --------------------------------------------------------

// One goods-order row as the goods-order document needs it.
struct GoodsOrderRow
{
    qint64 orderNumber = 0; // AUFTNR
    QString commission;     // KOMMNR
    QString remark;         // BEMERKUNG
    QString goodsParts;     // GOODSPARTS: the XML of a GoodsList
};

// The goods-order document (root BIRVOrder, XML declaration with UTF-8):
// attributes Cnumber, CnumberSupp (the customer number, trimmed),
// OrderNumber, OrderDate (dd.MM.yyyy), AddressLine01 to AddressLine05 in
// that order, and one OrderItem per entry of the goods list. A goods list
// without GoodsList gives no OrderItem. False, with the reason in error,
// when GOODSPARTS is not XML or holds a document type.
bool BuildBIRVOrder(const GoodsOrderRow &row, const QString &customerNumber, const QDate &orderDate,
    QByteArray &document, QString *error = nullptr);

// Reads the row by AUFTNR and writes ProgramDir/ActiveSupplier/birv.xml
// (customer number Kundennr of the ActiveSupplier section, order date
// today). False, with a memo line, when the row is missing or its goods
// list cannot be read; nothing is written then.
bool SaveGoodsOrderDocument(DbConnection &orders, qint64 orderNumber, OrderTransferView &view);

// Sends birv.xml of the order by SendBIRVXMLOrder (only TransferMode
// "SOAP"), after the dial-up of the session when Modus is "1". The copy is
// "birv_<customer number>_<time stamp>.xml" (unique per second). Accepted
// (200): acceptance record, birv.xml deleted, SetGoodsSendInfo; true. Any
// other ending: memo EXPORT_MSG09 (and EXPORT_MSG06 or EXPORT_MSG07 for
// 401 or 404), false; the order stays open. Finish is not called.
bool SendGoodsOrder(qint64 orderNumber, OrderTransferContext &context);

// Marks the accepted goods orders of orderText (numbers separated by ","):
// STATUS "S" (only while "O"), SENDEDATEI copyPath and SENDEDATUM
// (dd.MM.yyyy) in one transaction, then removes the copy's acceptance
// record. False when they could not be stored (rolled back, named in memo
// and log, the record kept).
bool SetGoodsSendInfo(DbConnection &orders, const QString &copyPath, const QString &orderText,
    OrderTransferView &view, const QDate &sendDate = QDate());

// The end of the goods pass: the goods orders are already marked by
// SetGoodsSendInfo; with a non-empty list the order list is read again.
void MarkGoodsOrdersSent(const QString &goodsSentList, OrderTransferView &view);
