#pragma once

#include "ImportOrderStatus.h"
#include "OrderDocumentHeader.h"
#include "OrderTransfer.h"

#include <QList>
#include <QString>

#include <functional>

class DbConnection;
class OrderRowTerms;

// --- the rules of a run ---------------------------------------------------

// Whether the document of a run may go out, decided once for the whole
// document after the check pass.
enum class SendDecision {
    Refuse, // errors that may not be sent: nothing goes out, goods orders included
    Ask,    // errors that may be sent, or warnings only: the operator decides
    Send,   // nothing found
};
struct CheckOutcome
{
    bool runError = false;  // some order has an error
    bool warning = false;   // some order has a pair warning
    bool pdMissing = false; // a lens lacks PD or fitting height
};
// A PD missing, the customer group KOLBRANT or ALLOWDIRTYSENDING other than
// "JA" refuse a run with errors.
SendDecision DecideSending(const CheckOutcome &outcome, bool kolbrantGroup, bool allowDirtySending);

// What a row must be to be checked and sent as a lens order.
struct SelectionRule
{
    QString supplier;      // the active supplier, upper case
    bool kolbrantGroup = false; // only orders taken over from another program ("IMPORTED")
    QString oneSpecific;   // one order number, or empty for all
};
// The columns the rules read.
struct OrderKeyColumns
{
    qint64 orderNumber = 0;
    QString supplier;   // LIEFERANT
    QString status;     // STATUS
    QString orderType;  // ORDERTYP
    QString sentFile;   // SENDEDATEI
};
bool QualifiesForCheck(const OrderKeyColumns &row, const SelectionRule &rule);
// An open goods order, whatever its supplier; only that one when an order is chosen.
bool QualifiesForGoods(const OrderKeyColumns &row, const QString &oneSpecific);
OrderKeyColumns KeyColumnsOf(const OrderRowTerms &row);

// One finding of the pair check.
struct PairFinding
{
    bool error = false; // else a warning
    QString text;       // at most 255 characters
};
// The findings of a pair-check answer: its "|"-separated entries, trimmed;
// "E" starts an error, "W" a warning, any other entry is left out. Every
// entry is read, however many there are.
QList<PairFinding> PairFindings(const QString &answer);

// Whether a lens message holds the finding of a missing PD or fitting
// height: the translated text of INPUT_MSG32 in the language in use, or
// the German words of older catalogues' messages.
bool ReportsMissingPd(const QString &message);

// --- the run ---------------------------------------------------------------

// What the transmission form shows: its memo, its step bar (ProgressBar),
// the order bar of the check pass (ProgressBar1), the file labels and OK.
class SendingRunView : public OrderDocumentView, public OrderTransferView, public StatusAfterSendingView
{
public:
    // one override for the same request of the three steps
    void setProgress(int position) override = 0;
    void addMemoLine(const QString &text) override = 0; // with a time stamp
    void refreshOrderList() override = 0;
    void enableOk() override { setOkEnabled(true); }

    void addMemoText(const QString &text) override = 0; // as it stands
    void clearMemo() override = 0;
    virtual void stepOrderProgress() = 0;
    // Dateiname, Transferred and Remaining back to their empty text.
    virtual void resetFileLabels() { }
    virtual void setWaitCursor(bool wait) { (void)wait; }
    // Lets pending window messages run.
    virtual void serveEvents();
};

// What the run needs of the main window.
class SendingRunHost
{
public:
    virtual ~SendingRunHost() = default;
    // The order numbers of the order list as it is shown (filter and sort
    // included), top to bottom.
    virtual QList<qint64> orderSequence() const = 0;
    // The order grid detached from (true) or attached to its list.
    virtual void detachGrid(bool detached) { (void)detached; }
    // The list-refresh timer's state, and setting it.
    virtual bool refreshTimerEnabled() const { return false; }
    virtual void setRefreshTimerEnabled(bool enabled) { (void)enabled; }
    // ReCalc(false) at the end of a run.
    virtual void reCalc() { }
    // Order rows changed (marks, delivery states): the list is read again.
    virtual void ordersChanged() { reCalc(); }
};

// The connections the run works on; they stay the caller's and are open.
struct SendingRunConnections
{
    DbConnection &orders;
    DbConnection &lensCatalogue;
    DbConnection &completeFrame;
};

// The sending run of the transmission form: checks the open lens orders of
// the active supplier (or the one chosen order) in the order list's
// sequence, each row read fresh by its number, writes them into one order
// document, decides once whether it may go out, transfers it (the transfer
// marks what the supplier accepted), sends the open goods orders one by one
// and imports the order-status changes. Findings go to the memo and to
// Export.log in the program folder.
class SendingRun
{
public:
    SendingRun(const SendingRunConnections &connections, SendingRunView &view, SendingRunHost &host);

    // The order to send alone; empty for all.
    void setOneSpecific(const QString &orderNumber) { m_oneSpecific = orderNumber; }
    const QString &oneSpecific() const { return m_oneSpecific; }

    // How the last run ended.
    enum class Ending {
        NoCustomerNumber,
        NoCustomerPassword,
        Refused,   // check errors that may not be sent
        Cancelled, // the operator did not confirm
        Failed,    // an unexpected error stopped the run
        Completed, // through the transfer, the goods pass and the status import
    };
    struct Result
    {
        Ending ending = Ending::Failed;
        int checked = 0;       // orders checked
        int items = 0;         // lens items written
        QString sentList;      // of the document
        QString goodsSentList; // goods orders accepted
        bool transferred = false; // the document was handed to the transfer
        OrderTransferResult transfer;
        bool statusImported = false;
    };

    Result Run();
    // The end of every path: step bar 100, labels, OK, the list refreshed.
    void Finish();

    static QString checkLogPath();

private:
    void log(const QString &text);
    void checkLog(const QString &text);
    void checkOrder(const OrderRowTerms &row, bool pairCheck, CheckOutcome &outcome);
    Result runSteps();

    SendingRunConnections m_db;
    SendingRunView &m_view;
    SendingRunHost &m_host;
    QString m_oneSpecific;
};
