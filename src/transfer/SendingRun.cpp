/*
 * Drives a complete sending run, from the customer data in the ini file to the import of order
 * states. Run wraps runSteps, so an exception ends in a logged Failed result and still passes
 * through Finish. Inside runSteps one snapshot of the list sequence feeds a counting pass, a check
 * pass and a goods pass. The check pass gathers its findings in a single CheckOutcome while
 * WriteOrderItem fills the document, and DecideSending turns that outcome into one answer before
 * anything is transferred. The small rule functions at the top touch no view or host.
 */
#include "SendingRun.h"

#include "CheckOrder.h"
#include "CheckPair.h"
#include "DbConnection.h"
#include "DbError.h"
#include "Init.h"
#include "Log.h"
#include "MessageBox.h"
#include "OrderItemWriter.h"
#include "OrderRowTerms.h"
#include "TIniFile.h"
#include "Translations.h"

#include <QCoreApplication>
#include <QFile>
#include <QHash>
#include <QSet>
#include <QSqlQuery>

using namespace Qt::StringLiterals;

namespace {

const QString kModule = u"Export"_s;
const QString kMain = u"MAIN"_s;

QString T(const QString &key)
{
    return GetTranslation(key);
}

QString ini(const QString &section, const QString &key, const QString &fallback = {})
{
    // Without a loaded ini file every read gives the fallback, so callers need no null test of
    // their own.
    return Init::IniFile ? Init::IniFile->ReadString(section, key, fallback) : fallback;
}

bool iniYes(const QString &key)
{
    // Blanks and case are ignored, so " ja" counts as yes; a missing key reads as "NEIN" and gives
    // false.
    return ini(kMain, key, u"NEIN"_s).trimmed().compare(u"JA"_s, Qt::CaseInsensitive) == 0;
}

// The key columns of the rows of the order table, by order number: one
// statement for the counting pass.
QHash<qint64, OrderKeyColumns> keyColumns(DbConnection &orders)
{
    // The value indexes below follow the column order of the SELECT, so both must change together.
    // Should a number occur twice, the later row replaces the earlier one.
    QHash<qint64, OrderKeyColumns> rows;
    QSqlQuery query = orders.exec(orders.sqlName(
        u"SELECT [AUFTNR], [LIEFERANT], [STATUS], [ORDERTYP], [SENDEDATEI] FROM [AUFTRAEGE]"_s));
    while (query.next()) {
        OrderKeyColumns row;
        row.orderNumber = query.value(0).toLongLong();
        row.supplier = query.value(1).toString().trimmed();
        row.status = query.value(2).toString().trimmed();
        row.orderType = query.value(3).toString().trimmed();
        row.sentFile = query.value(4).toString().trimmed();
        rows.insert(row.orderNumber, row);
    }
    return rows;
}

// Puts back the grid and the refresh timer on every way out of a pass.
class ListHold
{
public:
    ListHold(SendingRunHost &host, bool holdTimer)
        : m_host(host)
        , m_holdTimer(holdTimer)
    {
        // Detaching comes first and the timer state is read before it is switched off, so that
        // release can restore what was there rather than simply turn the timer on.
        m_host.detachGrid(true);
        if (m_holdTimer) {
            m_timerWasEnabled = m_host.refreshTimerEnabled();
            m_host.setRefreshTimerEnabled(false);
        }
    }
    ~ListHold() { release(); }
    void release()
    {
        // The check pass calls this by hand and the destructor calls it again; the flag keeps the
        // second call from attaching the grid or setting the timer once more.
        if (m_released)
            return;
        m_released = true;
        m_host.detachGrid(false);
        if (m_holdTimer)
            m_host.setRefreshTimerEnabled(m_timerWasEnabled);
    }

private:
    SendingRunHost &m_host;
    bool m_holdTimer;
    bool m_timerWasEnabled = false;
    bool m_released = false;
};

} // namespace

// The order of the tests matters: the refusal must come before the question, because both apply to
// a run with errors. An error with ALLOWDIRTYSENDING on, no missing PD and another customer group
// gives Ask; add pdMissing and it gives Refuse. A warning alone gives Ask even for KOLBRANT, since
// the first test needs runError.
SendDecision DecideSending(const CheckOutcome &outcome, bool kolbrantGroup, bool allowDirtySending)
{
    if (outcome.runError && (outcome.pdMissing || kolbrantGroup || !allowDirtySending))
        return SendDecision::Refuse;
    if (outcome.runError || outcome.warning)
        return SendDecision::Ask;
    return SendDecision::Send;
}

// Used by the counting pass and the check pass alike, so that the bar's total fits its steps. Only
// the supplier is compared without regard to case; status, type and "IMPORTED" must match exactly.
// The chosen order is compared as text, so 123 matches "123" but not "0123".
bool QualifiesForCheck(const OrderKeyColumns &row, const SelectionRule &rule)
{
    if (row.supplier.toUpper() != rule.supplier.toUpper())
        return false;
    if (row.status != u"O"_s || row.orderType == u"GOODS"_s)
        return false;
    if (rule.kolbrantGroup && row.sentFile != u"IMPORTED"_s)
        return false;
    return rule.oneSpecific.isEmpty() || QString::number(row.orderNumber) == rule.oneSpecific;
}

bool QualifiesForGoods(const OrderKeyColumns &row, const QString &oneSpecific)
{
    return row.status == u"O"_s && row.orderType == u"GOODS"_s
        && (oneSpecific.isEmpty() || QString::number(row.orderNumber) == oneSpecific);
}

// Trims the same columns as keyColumns does; a difference between the two would let the counting
// pass and the check pass judge one row differently.
OrderKeyColumns KeyColumnsOf(const OrderRowTerms &row)
{
    OrderKeyColumns key;
    key.orderNumber = qint64(row.value(u"AUFTNR"_s));
    key.supplier = row.trimmed(u"LIEFERANT"_s);
    key.status = row.trimmed(u"STATUS"_s);
    key.orderType = row.trimmed(u"ORDERTYP"_s);
    key.sentFile = row.trimmed(u"SENDEDATEI"_s);
    return key;
}

// The text starts at the third character, so the letter and the one character after it are
// dropped. For example, "E:too wide| W:thin|X:note" gives the error "too wide" and the warning
// "thin", and the third entry is skipped. A bare "E" still counts as an error, with empty text.
QList<PairFinding> PairFindings(const QString &answer)
{
    QList<PairFinding> findings;
    const QString text = answer.trimmed();
    if (text.isEmpty())
        return findings;
    for (const QString &piece : text.split(u'|')) {
        const QString entry = piece.trimmed();
        if (entry.isEmpty() || (entry.at(0) != u'E' && entry.at(0) != u'W'))
            continue;
        findings.append({entry.at(0) == u'E', entry.mid(2, 255)});
    }
    return findings;
}

bool ReportsMissingPd(const QString &message)
{
    if (message.contains(u"PD und/oder Höhe fehlt"_s))
        return true;
    const QString translated = T(u"INPUT_MSG32"_s).trimmed();
    // A string contains the empty string, so without the first test an empty translation would
    // turn every lens message into a missing PD. The placeholder for an untranslated key is ruled
    // out in the same way.
    return !translated.isEmpty() && translated != NoTranslation && message.contains(translated);
}

void SendingRunView::serveEvents()
{
    // This can dispatch operator input in the middle of a run, so code after a call must not
    // assume that the list or the form is as it was.
    QCoreApplication::processEvents();
}

// Connections, view and host are held by reference and must outlive this object.
SendingRun::SendingRun(const SendingRunConnections &connections, SendingRunView &view, SendingRunHost &host)
    : m_db(connections)
    , m_view(view)
    , m_host(host)
{
}

QString SendingRun::checkLogPath()
{
    return Init::ProgramDir + u"/Export.log"_s;
}

void SendingRun::log(const QString &text)
{
    WriteLog(kModule, text);
}

void SendingRun::checkLog(const QString &text)
{
    // runSteps deletes this file before its check pass, so it holds one run's findings. A run that
    // stops at the customer data leaves the earlier file in place.
    AppendTimestampedLine(checkLogPath(), text);
}

// May run more than once in a run, for example after an empty lens document and again after the
// goods pass. Keep each step repeatable: it sets a fixed end state, and a second call only adds
// another recalculation and log line.
void SendingRun::Finish()
{
    m_view.setWaitCursor(false);
    m_view.setProgress(100);
    m_view.resetFileLabels();
    m_view.setOkEnabled(true);
    m_host.reCalc();
    log(u"Sending process finished..."_s);
}

SendingRun::Result SendingRun::Run()
{
    try {
        return runSteps();
    } catch (const std::exception &error) {
        // A DbError carries its own message text; for other exceptions the bytes of what() are
        // read in the local encoding. By now unwinding has destroyed any ListHold, so Finish works
        // with the grid attached. The result is a new one, so counts and lists gathered before the
        // error are not reported.
        const QString message = dynamic_cast<const DbError *>(&error)
            ? static_cast<const DbError &>(error).message()
            : QString::fromLocal8Bit(error.what());
        WriteLogAlways(kModule, u"The sending run was stopped by an error: "_s + message);
        m_view.addMemoText(T(u"EXPORT_RUNERROR"_s) + u' ' + message);
        Finish();
        Result result;
        result.ending = Ending::Failed;
        return result;
    }
}

// Only ever sets flags in the outcome and never clears them, so one bad order marks the whole run.
// A lens message is always an error, while a pair finding is an error or a warning according to
// its letter.
void SendingRun::checkOrder(const OrderRowTerms &row, bool pairCheck, CheckOutcome &outcome)
{
    const QString number = QString::number(qint64(row.value(u"AUFTNR"_s)));
    const OrderCheckCatalogues catalogues {m_db.lensCatalogue, m_db.completeFrame};

    OrderLineInput right = OrderLineFromStoredColumns(row.fields(), OrderSide::Right);
    right.quiet = true;
    const QString rightMessage = CheckOrder(right, catalogues).messages.trimmed();
    // The matching line for the right lens is written by runSteps just before this method is
    // called.
    log(u"Checking order "_s + number + u" Left lens"_s);
    OrderLineInput left = OrderLineFromStoredColumns(row.fields(), OrderSide::Left);
    left.quiet = true;
    const QString leftMessage = CheckOrder(left, catalogues).messages.trimmed();

    if (pairCheck) {
        const PairCheckLists lists = PairListsFromStoredColumns(row.fields());
        const QString answer = CheckPair(catalogues, lists.right, lists.left, lists.frame, row.trimmed(u"SF6ID"_s));
        for (const PairFinding &finding : PairFindings(answer)) {
            const QString word = finding.error ? u" : FEHLER : "_s : u" : WARNUNG : "_s;
            m_view.addMemoText(u' ' + number + word + finding.text);
            checkLog(T(u"EXPORT_MSG19"_s) + u' ' + number + word + finding.text);
            (finding.error ? outcome.runError : outcome.warning) = true;
        }
    }

    if (!rightMessage.isEmpty()) {
        outcome.runError = true;
        m_view.addMemoText(u' ' + number + u"/R :"_s + rightMessage);
        checkLog(T(u"EXPORT_MSG19"_s) + u' ' + number + u'/' + T(u"EXPORT_MSG20"_s) + u":\r\n"_s + rightMessage);
    }
    if (!leftMessage.isEmpty()) {
        outcome.runError = true;
        m_view.addMemoText(u' ' + number + u"/L :"_s + leftMessage);
        checkLog(T(u"EXPORT_MSG19"_s) + u' ' + number + u'/' + T(u"EXPORT_MSG21"_s) + u":\r\n"_s + leftMessage);
    }
    // Needs a non-empty lens message, so pdMissing never stands without runError. Pair findings
    // are not searched for it.
    if (ReportsMissingPd(rightMessage) || ReportsMissingPd(leftMessage))
        outcome.pdMissing = true;
}

SendingRun::Result SendingRun::runSteps()
{
    Result result;
    const QString supplier = Init::ActiveSupplier;

    // step 1: the customer data
    if (ini(supplier, u"Kundennr"_s).trimmed().isEmpty()) {
        MessageBox::show(MessageBox::Icon::Critical, T(u"EXPORT_MSG12"_s), T(u"EXPORT_MSG10"_s));
        Finish();
        result.ending = Ending::NoCustomerNumber;
        return result;
    }
    if (ini(supplier, u"KundenID"_s).trimmed().isEmpty()) {
        MessageBox::show(MessageBox::Icon::Critical, T(u"EXPORT_MSG12"_s), T(u"EXPORT_MSG11"_s));
        Finish();
        result.ending = Ending::NoCustomerPassword;
        return result;
    }

    // step 2
    m_view.setOkEnabled(false);
    log(u"Starting up..."_s);
    m_view.setProgress(1);
    m_view.clearMemo();
    m_view.addMemoText(T(u"EXPORT_MSG13"_s));
    // a run that ended between the supplier's acceptance and the marks
    CompletePendingMarks(m_db.orders, m_view);
    int counter = 1;
    B2bRezod::Document document;
    log(u"Start creating XML order file..."_s);

    // step 3
    QFile::remove(checkLogPath());
    QString sentList;
    const bool kolbrant = ini(Init::ConfigName, u"Kundengruppencode"_s).trimmed().toUpper() == u"KOLBRANT"_s;
    const SelectionRule rule {supplier.toUpper(), kolbrant, m_oneSpecific};
    // Taken once, so all passes walk the same numbers in the same order even if the operator
    // filters or sorts the list while events are served.
    const QList<qint64> sequence = m_host.orderSequence();
    CheckOutcome outcome;
    {
        ListHold hold(m_host, true);
        log(u"Counting..."_s);

        // step 4: counting pass
        const QHash<qint64, OrderKeyColumns> keys = keyColumns(m_db.orders);
        int count = 0;
        for (const qint64 number : sequence) {
            const auto key = keys.constFind(number);
            if (key != keys.constEnd() && QualifiesForCheck(*key, rule))
                ++count;
        }
        log(u"Counting : "_s + QString::number(count) + u" orders"_s);
        m_view.setOrderProgress(0, count);
        m_view.serveEvents();

        // step 5: check pass, each row read fresh
        const OrderItemContext context {supplier, WorkstationTracerType(*Init::IniFile, Init::ComputerName),
            CatalogueOrderOptions(m_db.lensCatalogue, m_db.completeFrame),
            [](const QString &key) { return GetTranslation(key); }};
        // read once for the run, not from the file for every order
        const bool pairCheck = iniYes(u"EXPORTPAIRCHECK"_s);
        QSet<qint64> checked;
        for (const qint64 number : sequence) {
            // The row may have changed or gone since the counting pass, so the rule is applied
            // again to what the table holds now.
            const std::optional<OrderRowTerms> row = OrderRowTerms::Read(m_db.orders, number);
            if (!row || !QualifiesForCheck(KeyColumnsOf(*row), rule))
                continue;
            // The bar moves before the duplicate test because the counting pass counts duplicates
            // too. With the sequence 5, 7, 5 and both orders qualifying, the total is 3, the bar
            // takes 3 steps and 2 orders are checked.
            m_view.stepOrderProgress();
            m_view.serveEvents();
            if (checked.contains(number))
                continue;
            checked.insert(number);
            log(u"Checking order "_s + QString::number(number) + u" Right lens"_s);
            checkOrder(*row, pairCheck, outcome);
            ++result.checked;

            m_view.setWaitCursor(true);
            // Orders with findings are written as well, since the operator may still agree to send
            // them. A failure here concerns one order only: it is recorded as an error and the
            // loop goes on, so that all findings are shown in one run.
            try {
                WriteOrderItem(*row, context, document, counter, sentList);
            } catch (const OrderItemError &error) {
                // the order is not in the document and stays open
                outcome.runError = true;
                m_view.addMemoText(u' ' + QString::number(number) + u" : FEHLER : "_s + error.message());
                checkLog(T(u"EXPORT_MSG19"_s) + u' ' + QString::number(number) + u" : FEHLER : "_s + error.message());
            }
            m_view.setWaitCursor(false);
        }
        // step 6
        hold.release();
    }
    // The counter starts at 1 and stands for the next item, so a final value of 4 means 3 items.
    result.items = counter - 1;

    // step 7: the decision, once for the whole document
    switch (DecideSending(outcome, kolbrant, iniYes(u"ALLOWDIRTYSENDING"_s))) {
    case SendDecision::Refuse:
        Finish();
        MessageBox::show(MessageBox::Icon::Critical, u"Fehler"_s,
            u"Es sind Fehler in mind. einem Auftrag aufgetreten, bitte korrigieren Sie den oder die Aufträge. "
            u"Versendung wird nicht durchgeführt !"_s);
        m_view.addMemoText(u"FEHLER : Versendung wird abgebrochen."_s);
        result.ending = Ending::Refused;
        return result;
    case SendDecision::Ask:
        // "No" is the default button. Declining returns before the goods pass and the status
        // import, just as a refusal does.
        if (MessageBox::show(MessageBox::Icon::Critical, T(u"EXPORT_MSG12"_s), T(u"EXPORT_MSG16"_s),
                MessageBox::Yes | MessageBox::No, MessageBox::No)
            != MessageBox::Yes) {
            Finish();
            m_view.addMemoText(u"Versendung wird abgebrochen."_s);
            result.ending = Ending::Cancelled;
            return result;
        }
        break;
    case SendDecision::Send:
        break;
    }

    // step 8: the lens transfer
    DialUpSession dialUp;
    OrderTransferContext transfer {m_db.orders, m_view, dialUp, [this] { Finish(); }};
    result.sentList = sentList;
    // An untouched counter means no lens item was written. That is not the end of the run: goods
    // orders and the status import still follow.
    if (counter == 1) {
        m_view.addMemoText(T(u"EXPORT_MSG17"_s));
        m_view.addMemoText(T(u"EXPORT_MSG18"_s));
        Finish();
    } else {
        m_view.setWaitCursor(true);
        const OrderHeaderSettings settings
            = ReadOrderHeaderSettings(*Init::IniFile, Init::ConfigName, Init::BuildDate);
        OrderHeaderInput header {settings, CatalogueRelease(m_db.lensCatalogue, settings.customerGroup),
            CurrentEnvironment(), OrderDocumentPath(Init::ProgramDir, supplier), T(u"EXPORT_MSG01"_s)};
        WriteOrderHeader(document, header, m_view);
        result.transferred = true;
        result.transfer = TransferOrderFile(sentList, transfer);
        m_view.setWaitCursor(false);
    }

    // step 9: the goods pass
    {
        ListHold hold(m_host, false);
        QSet<qint64> handled;
        for (const qint64 number : sequence) {
            const std::optional<OrderRowTerms> row = OrderRowTerms::Read(m_db.orders, number);
            if (!row || !QualifiesForGoods(KeyColumnsOf(*row), m_oneSpecific))
                continue;
            if (handled.contains(number))
                continue; // the same order twice in the list
            handled.insert(number);
            m_view.setWaitCursor(true);
            // The order is sent only if its document was saved, and listed only if sending
            // succeeded; otherwise the loop moves on. Each number is added with a comma in front,
            // so orders 12 and 15 give ",12,15".
            if (SaveGoodsOrderDocument(m_db.orders, number, m_view) && SendGoodsOrder(number, transfer))
                result.goodsSentList += u',' + QString::number(number);
            m_view.setWaitCursor(false);
            m_view.serveEvents();
        }
        // step 10
        MarkGoodsOrdersSent(result.goodsSentList, m_view);
        Finish();
    }
    // The import is on unless switched off: a missing NOSTATIMP reads as "0". A non-empty
    // ExportMaster suppresses it whatever the key says.
    if (ini(kMain, u"NOSTATIMP"_s, u"0"_s).trimmed() != u"1"_s && Init::ExportMaster.isEmpty()) {
        ImportOrderStatus(m_db.orders, m_view);
        result.statusImported = true;
    }
    dialUp.hangUp();
    result.ending = Ending::Completed;
    return result;
}
