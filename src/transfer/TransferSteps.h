#pragma once

#include "OrderTransfer.h"

#include <QDate>
#include <QList>
#include <QString>

// The pieces that the lens transfer, the goods orders and the marks share.
namespace TransferSteps {

inline const QString ExportModule = QStringLiteral("Export");
inline const QString GoodsModule = QStringLiteral("Export BIRV");
// Suffix of the acceptance record beside a transfer copy.
inline const QString AcceptedSuffix = QStringLiteral(".accepted");

// ProgramDir/ActiveSupplier; empty when the supplier is not a plain
// folder name.
QString SupplierFolder();

// The login of a configuration section: Kundennr (default "9999999") as
// the customer id and written with 7 digits, KundenID (default: the
// installation's default customer password).
struct Login
{
    qint32 customerId = 0;
    QString customerNumber; // 7 digits
    QString password;
};
Login ReadLogin(const QString &section);

// folder/prefix_<customerNumber>_<yyyymmddhhnnss>.xml for the installed
// clock's time; when a file of that name (or its acceptance record)
// exists, the next second is awaited, so no earlier copy is overwritten.
QString UniqueCopyPath(const QString &folder, const QString &prefix, const QString &customerNumber);

// The acceptance record of a copy: the kind ("lens" or "goods") and the
// sent list, written through a temporary file that is flushed to the disc
// and renamed. False (with error) when it could not be written.
bool WriteAcceptanceRecord(const QString &copyPath, const QString &kind, const QString &sentList, QString *error);
void RemoveAcceptanceRecord(const QString &copyPath);

// The entries of a sent list that name an order (numbers), in order.
QList<qint64> SentOrders(const QString &sentList);
QString OrderNumbersText(const QList<qint64> &orders);

// The stored date of sending: dd.MM.yyyy; today when no date is given.
QString SendDateText(const QDate &date);

// Uploads a document by the calculation service (SendXMLOrder, or
// SendBIRVXMLOrder for goods): copies source to copyPath, sends the copy's
// text, reads the answer's result and tells 401 and 404 in the memo
// (deleting the copy). The outcome is Accepted, Rejected, NoAnswer,
// OtherCode, NoService or NoDocument.
struct SoapSend
{
    QString source;
    QString copyPath;
    QString manufacturer;
    Login login;
    bool goods = false;
};
struct SoapOutcome
{
    TransferOutcome outcome = TransferOutcome::NoService;
    int code = 0;
    QString error; // for the memo: why no answer was had
};
SoapOutcome SendBySoap(const SoapSend &send, OrderTransferView &view);

// The dial-up of a step when the section's Modus is "1": true when no
// dial-up is needed or the line is up; otherwise the memo and log lines of
// a failed dial-up have been given.
bool DialIfNeeded(const QString &section, OrderTransferContext &context);

} // namespace TransferSteps
