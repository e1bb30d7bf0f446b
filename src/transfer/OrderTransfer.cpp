/*
 * Sends the order document of the active supplier by SOAP or FTP and turns the result into an
 * outcome. TransferOrderFile dials up where the settings ask for it, picks the route, and on
 * acceptance writes the acceptance record, deletes the document and has the orders marked, in that
 * order. Both routes first make a time-stamped copy. It stays after acceptance, and over SOAP also
 * when the answer leaves open whether the document arrived; a rejection or a failed upload deletes
 * it. The shared steps also serve the code that marks orders and completes earlier markings.
 */
#include "OrderTransfer.h"

#include "CalcServiceFailover.h"
#include "Clock.h"
#include "DialUp.h"
#include "Helpers.h"
#include "Init.h"
#include "InstallSettings.h"
#include "NetTransfer.h"
#include "Paths.h"
#include "SafeXml.h"
#include "ServiceAccess.h"
#include "SoapError.h"
#include "TIniFile.h"
#include "TransferSteps.h"
#include "Translations.h"

#include <QCoreApplication>
#include <QDir>
#include <QDomDocument>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QThread>

#include <curl/curl.h>
#include <unistd.h>

using namespace Qt::StringLiterals;
using namespace TransferSteps;

namespace {

const QString kPartnerDirectory = u"Volume_1/ftpvurma"_s;
constexpr int kFtpAttempts = 8;

void log(const QString &message)
{
    WriteLog(ExportModule, message);
}

QString iniValue(const QString &section, const QString &key, const QString &defaultValue)
{
    return Init::IniFile ? Init::IniFile->ReadString(section, key, defaultValue) : defaultValue;
}

// Returns the trimmed text of the result element. Callers must look at readable as well, because
// an answer that is not XML and an empty result element both give an empty text.
QString readAnswerResult(const QString &answer, bool *readable)
{
    // The answer is already text: a declared encoding no longer applies.
    static const QRegularExpression declaration(u"^\\s*<\\?xml[^>]*\\?>"_s);
    QString text = answer;
    text.remove(declaration);
    QDomDocument document;
    *readable = ParseXmlSafely(text.toUtf8(), document, nullptr);
    return *readable ? GetNodeText(FindNodeByName(document, u"result"_s)).trimmed() : QString();
}

// The partner's order inbox, reached by FTP.
struct PartnerFtp
{
    QString host;
    QString user;
    QString password;
};

PartnerFtp partnerFtp()
{
    PartnerFtp ftp{InstallSettings::value(u"PartnerFtpHost"_s).trimmed(), InstallSettings::value(u"PartnerFtpUser"_s),
        InstallSettings::value(u"PartnerFtpPassword"_s)};
    if (ftp.user.isEmpty())
        ftp.user = u"vurma"_s;
    return ftp;
}

struct RouteOutcome
{
    TransferOutcome outcome = TransferOutcome::NoRoute;
    int code = 0;
    QString error;
    QString copyPath; // the copy that remains
};

// Sends the document through the web service, to the partner or to the configured supplier. The
// password is checked before a copy is made or the service is asked for, so a missing one leaves
// nothing behind.
RouteOutcome soapRoute(bool partner, const QString &document, const QString &folder, OrderTransferView &view)
{
    RouteOutcome route;
    log(partner ? u"Transfer Method : SOAP VURMA"_s : u"Transfer Method : SOAP"_s);
    const Login login = ReadLogin(Init::ConfigName);
    if (login.password.isEmpty()) {
        WriteLogAlways(ExportModule, u"No customer password is set (KundenID, or DefaultCustomerPassword of "
                                     u"install.ini); nothing is sent."_s);
        view.addMemoLine(GetTranslation(u"EXPORT_NOTCONFIGURED"_s));
        route.outcome = TransferOutcome::NotConfigured;
        return route;
    }
    SoapSend send;
    send.source = document;
    send.copyPath = UniqueCopyPath(folder, u"b2boptic"_s, login.customerNumber);
    send.manufacturer = partner ? u"VURMA"_s : GetSupplierShortCode(Init::ConfigName);
    send.login = login;
    const SoapOutcome outcome = SendBySoap(send, view);
    route.outcome = outcome.outcome;
    route.code = outcome.code;
    route.error = outcome.error;
    // SendBySoap may have deleted the copy or never made it, so the file itself decides whether a
    // path is passed on.
    if (QFileInfo::exists(send.copyPath))
        route.copyPath = send.copyPath;
    return route;
}

// Used twice with the byte count of the latest attempt: to decide whether to try again, and after
// the loop to tell a missing connection from a failed upload.
bool connectionFailure(const TransferResult &result, qint64 bytesSent)
{
    // Nothing of the document left: the login, the inbox directory or the
    // connection itself failed, which another attempt may mend. A refused
    // rename comes after a whole upload.
    return !result.ok && bytesSent <= 0 && result.curlCode != CURLE_OK && result.curlCode != CURLE_QUOTE_ERROR;
}

RouteOutcome ftpRoute(const QString &document, const QString &folder, OrderTransferContext &context)
{
    RouteOutcome route;
    OrderTransferView &view = context.view;
    const PartnerFtp ftp = partnerFtp();
    if (ftp.host.isEmpty() || ftp.password.isEmpty()) {
        WriteLogAlways(ExportModule, u"The partner's order inbox is not configured (PartnerFtpHost, PartnerFtpPassword "
                                     u"of install.ini); nothing is sent."_s);
        view.addMemoLine(GetTranslation(u"EXPORT_FTPNOTCONFIGURED"_s));
        route.outcome = TransferOutcome::NotConfigured;
        return route;
    }
    TransferOptions options;
    options.user = ftp.user;
    options.password = ftp.password;
    options.ftpPassive = iniValue(u"MAIN"_s, u"FTPMode"_s, u"Active"_s) == u"Passive"_s;
    // At least one minute. A service timeout of 15000 gives 75000 ms, and a negative one adds
    // nothing.
    options.receiveTimeoutMs = 60000 + qMax(0, Init::ServiceTimeout);
    log(options.ftpPassive ? u"Using ftp passive mode"_s : u"Using ftp active mode"_s);

    const Login login = ReadLogin(Init::ConfigName);
    QFile source(document);
    if (!source.open(QIODevice::ReadOnly)) {
        WriteLogAlways(ExportModule, u"The order file "_s + document + u" cannot be read: "_s + source.errorString());
        view.addMemoLine(GetTranslation(u"EXPORT_NODOCUMENT"_s));
        route.outcome = TransferOutcome::NoDocument;
        return route;
    }
    // Read once, so that repeated attempts send the same bytes even if the file changes meanwhile.
    const QByteArray bytes = source.readAll();
    source.close();

    const QString dirUrl = u"ftp://"_s + ftp.host + u'/' + kPartnerDirectory + u'/';
    qint64 bytesSent = 0;
    // Keeps the highest byte count reported, which connectionFailure needs later, and maps the
    // upload to 55 to 90 percent: 500 of 1000 bytes give 55 + 17 = 72. A total of 0 must not reach
    // the division.
    options.progress = [&bytesSent, &view](qint64 done, qint64 total) {
        bytesSent = qMax(bytesSent, done);
        if (total > 0)
            view.setProgress(55 + int(35 * done / total));
        return true;
    };
    view.setProgress(55);
    log(u"Copy file for transfer..."_s);
    const QString copyPath = UniqueCopyPath(folder, u"b2boptic"_s, login.customerNumber);
    if (!CopyFileKeepDate(document, copyPath)) {
        WriteLogAlways(ExportModule, u"The transfer copy "_s + copyPath + u" cannot be written."_s);
        view.addMemoLine(GetTranslation(u"EXPORT_NODOCUMENT"_s));
        route.outcome = TransferOutcome::NoDocument;
        return route;
    }
    const QString name = QFileInfo(copyPath).fileName();
    TransferResult result;
    for (int attempt = 1; attempt <= kFtpAttempts; ++attempt) {
        // Starts again for each attempt; a count left from an earlier one would make a failed
        // login look like a broken upload and end the retries.
        bytesSent = 0;
        result = NetTransfer::uploadRenamed(dirUrl, name + u".part"_s, name, bytes, options);
        if (result.ok || !connectionFailure(result, bytesSent))
            break;
        log(u"FTP attempt "_s + QString::number(attempt) + u" failed: "_s + result.error);
        // No pause after the last attempt, so eight failures wait seven times.
        if (attempt < kFtpAttempts)
            DelayWithMessages(unsigned(qMax(0, context.ftpRetryPauseMs)));
    }
    if (result.ok) {
        route.outcome = TransferOutcome::Accepted;
        route.copyPath = copyPath;
        return route;
    }
    // The upload did not succeed, so the copy must not stay as evidence of a sent document, and
    // the route returns no path.
    DeleteFileSafe(copyPath);
    route.error = result.error;
    route.outcome = connectionFailure(result, bytesSent) ? TransferOutcome::FtpNoConnection
                                                         : TransferOutcome::FtpUploadFailed;
    WriteLogAlways(ExportModule, u"FTP transfer to the partner failed: "_s + result.error);
    return route;
}

QString failureLine(const RouteOutcome &route)
{
    QString line = GetTranslation(u"EXPORT_MSG09"_s);
    if (!route.error.isEmpty())
        line += u" ("_s + route.error + u')';
    return line;
}

} // namespace

// --- shared steps ------------------------------------------------------------

namespace TransferSteps {

// Gives an empty text when the supplier's name is not a bare file name. Callers must test for that
// before they build a path from it.
QString SupplierFolder()
{
    if (!IsBareFileName(Init::ActiveSupplier))
        return {};
    return Init::ProgramDir + u'/' + Init::ActiveSupplier;
}

// The customer number is kept in two forms: as a number for the service call and padded to seven
// digits for file names, so 1234 becomes 0001234.
Login ReadLogin(const QString &section)
{
    Login login;
    const qint32 number = StrToIntSafe(iniValue(section, u"Kundennr"_s, u"9999999"_s));
    login.customerId = number;
    login.customerNumber = IntToStrZero(number, 7);
    login.password = iniValue(section, u"KundenID"_s, InstallSettings::value(u"DefaultCustomerPassword"_s));
    return login;
}

QString UniqueCopyPath(const QString &folder, const QString &prefix, const QString &customerNumber)
{
    const auto pathAt = [&](const QDateTime &when) {
        return folder + u'/' + prefix + u'_' + customerNumber + u'_' + when.toString(u"yyyyMMddHHmmss"_s) + u".xml"_s;
    };
    // A name also counts as taken when just its acceptance record is left. Using it again would
    // replace a record whose orders still wait to be marked.
    const auto taken = [](const QString &path) {
        return QFileInfo::exists(path) || QFileInfo::exists(path + AcceptedSuffix);
    };
    QDateTime when = Clock::now();
    QString path = pathAt(when);
    if (!taken(path))
        return path;
    // Wait for the clock's next second; a clock that stands still (or is
    // set back) gives the following seconds' names instead.
    QElapsedTimer waited;
    waited.start();
    const QString first = path;
    while (waited.elapsed() < 1500) {
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        QThread::msleep(20);
        path = pathAt(Clock::now());
        // The paths differ only in the time stamp, whose digits have a fixed width, so comparing
        // the texts compares the times. A clock that was set back fails this test.
        if (path > first && !taken(path))
            return path;
    }
    // Counts on from the time of the first try, not from the clock, so the search ends at the
    // first free second even if the clock does not move.
    do {
        when = when.addSecs(1);
        path = pathAt(when);
    } while (taken(path));
    return path;
}

// Stores what CompletePendingMarks needs to mark the orders after a stop of the program. The text
// goes to a temporary file, is forced to disk and then renamed, so a half-written record does not
// appear under the real name. The .tmp ending also keeps the temporary file out of the search for
// records.
bool WriteAcceptanceRecord(const QString &copyPath, const QString &kind, const QString &sentList, QString *error)
{
    const QString target = copyPath + AcceptedSuffix;
    const QString temporary = target + u".tmp"_s;
    QFile file(temporary);
    bool ok = file.open(QIODevice::WriteOnly | QIODevice::Truncate);
    if (ok) {
        const QByteArray text = "kind=" + kind.toUtf8() + "\nsupplier=" + Init::ConfigName.toUtf8() + "\norders="
            + sentList.toUtf8() + "\n";
        ok = file.write(text) == text.size() && file.flush() && ::fsync(file.handle()) == 0;
        file.close();
    }
    if (ok) {
        // QFile::rename does not overwrite, so an existing record has to go first.
        QFile::remove(target);
        ok = QFile::rename(temporary, target);
    }
    if (!ok) {
        if (error)
            *error = file.errorString();
        QFile::remove(temporary);
    }
    return ok;
}

// A missing record is no error, which matters when it could not be written after the acceptance
// and the orders were marked all the same.
void RemoveAcceptanceRecord(const QString &copyPath)
{
    QFile::remove(copyPath + AcceptedSuffix);
}

// Entries that are not numbers are skipped. The list is built by adding a comma before each
// number, so ",  123,  124" has an empty first entry and gives 123 and 124.
QList<qint64> SentOrders(const QString &sentList)
{
    QList<qint64> orders;
    for (const QString &entry : sentList.split(u',')) {
        bool ok = false;
        const qint64 number = entry.trimmed().toLongLong(&ok);
        if (ok)
            orders.append(number);
    }
    return orders;
}

QString OrderNumbersText(const QList<qint64> &orders)
{
    QStringList texts;
    for (const qint64 number : orders)
        texts.append(QString::number(number));
    return texts.join(u", "_s);
}

QString SendDateText(const QDate &date)
{
    return (date.isValid() ? date : Clock::now().date()).toString(u"dd.MM.yyyy"_s);
}

// Makes the copy, sends its text and sorts the answer into an outcome. The service is obtained
// first, so when there is none no copy is made. Once the call has been started, only a definite
// rejection deletes the copy.
SoapOutcome SendBySoap(const SoapSend &send, OrderTransferView &view)
{
    SoapOutcome result;
    log(u"Connect to Webservice..."_s);
    const std::shared_ptr<ITQCalcService> service = GetCalcService(Init::ServiceTimeout);
    if (!service) {
        log(u"Error connecting to the Webservice..."_s);
        result.outcome = TransferOutcome::NoService;
        return result;
    }
    log(u"Creating transfer file as "_s + send.copyPath);
    if (!CopyFileKeepDate(send.source, send.copyPath)) {
        WriteLogAlways(ExportModule, u"The transfer copy "_s + send.copyPath + u" of "_s + send.source
                                     + u" cannot be written."_s);
        view.addMemoLine(GetTranslation(u"EXPORT_NODOCUMENT"_s));
        result.outcome = TransferOutcome::NoDocument;
        return result;
    }
    // The text is read from the copy and not from the source, so the file that is kept holds what
    // was sent.
    QFile copy(send.copyPath);
    if (!copy.open(QIODevice::ReadOnly)) {
        view.addMemoLine(GetTranslation(u"EXPORT_NODOCUMENT"_s));
        result.outcome = TransferOutcome::NoDocument;
        return result;
    }
    const QString document = QString::fromUtf8(copy.readAll());
    copy.close();

    log(u"Transfer via Webservice... "_s);
    QString answer;
    try {
        answer = send.goods
            ? service->SendBIRVXMLOrder(send.manufacturer, send.login.customerId, send.login.password, document)
            : service->SendXMLOrder(send.manufacturer, send.login.customerId, send.login.password, document);
    } catch (const std::exception &error) {
        // No answer is no rejection: the supplier may have the document,
        // so the copy stays as the record of what was sent. The texts of
        // the service layer name no secret.
        const auto *soap = dynamic_cast<const SoapError *>(&error);
        const QString message = soap ? soap->message() : QString::fromUtf8(error.what());
        log(u"Transfer failed with Exception message "_s + message + (soap ? u" (SoapError)"_s : u" (exception)"_s));
        WriteLogAlways(ExportModule, u"No answer to the transfer of "_s + send.copyPath + u": "_s + message);
        result.outcome = TransferOutcome::NoAnswer;
        result.error = message;
        return result;
    }
    log(u"Transfer done, got result... "_s);
    bool readable = false;
    const QString codeText = readAnswerResult(answer, &readable);
    if (!readable) {
        WriteLogAlways(ExportModule, u"The answer to the transfer of "_s + send.copyPath
                                     + u" is not XML; the document may have arrived."_s);
        result.outcome = TransferOutcome::NoAnswer;
        result.error = GetTranslation(u"EXPORT_BADANSWER"_s);
        return result;
    }
    result.code = StrToIntSafe(codeText);
    log(u"SOAPResult : "_s + QString::number(result.code));
    switch (result.code) {
    case 200:
        log(u"Transfer confirmed with 200 : OK"_s);
        result.outcome = TransferOutcome::Accepted;
        break;
    // Both codes are clear rejections, so the copy is deleted and its name does not suggest a sent
    // document.
    case 401:
    case 404:
        view.addMemoLine(GetTranslation(result.code == 401 ? u"EXPORT_MSG06"_s : u"EXPORT_MSG07"_s));
        log(u"Transfer confirmed with "_s + QString::number(result.code) + u" : ERROR"_s);
        DeleteFileSafe(send.copyPath);
        result.outcome = TransferOutcome::Rejected;
        break;
    // Any other code, including a text that is no number, neither confirms nor rejects the
    // document, so the copy stays. The log takes at most 40 characters of the answer's text.
    default:
        WriteLogAlways(ExportModule, u"The answer to the transfer of "_s + send.copyPath + u" has the result \""_s
                                     + codeText.left(40) + u"\"; the copy is kept."_s);
        result.outcome = TransferOutcome::OtherCode;
        break;
    }
    return result;
}

// Dials when Modus is 1; without that setting nothing is dialled and the result is true. On
// failure it also ends the progress display and enables the OK button, so the caller just has to
// return.
bool DialIfNeeded(const QString &section, OrderTransferContext &context)
{
    if (iniValue(section, u"Modus"_s, u"2"_s) != u"1"_s)
        return true;
    QString error;
    if (context.dialUp.connect(iniValue(section, u"Modem"_s, QString()), &error)) {
        context.view.setProgress(35);
        log(u"RASDial connection is OK"_s);
        context.view.addMemoLine(GetTranslation(u"EXPORT_MSG02"_s));
        return true;
    }
    log(u"Problems dialing up network."_s);
    if (!error.isEmpty())
        WriteLogAlways(ExportModule, u"Dial-up failed: "_s + error);
    context.view.addMemoLine(GetTranslation(u"EXPORT_MSG03"_s));
    context.view.setProgress(100);
    context.view.enableOk();
    return false;
}

} // namespace TransferSteps

// --- dial-up session ---------------------------------------------------------------

DialUpSession::~DialUpSession()
{
    hangUp();
}

// An open connection to the same entry is used again, and one to another entry is hung up first.
// If dialling fails the session counts as not dialled, and hangUp then does nothing.
bool DialUpSession::connect(const QString &entry, QString *error)
{
    if (m_dialled && entry == m_entry)
        return true;
    if (m_dialled)
        hangUp();
    if (!DialUp::Dial(entry, error))
        return false;
    m_entry = entry;
    m_dialled = true;
    return true;
}

void DialUpSession::hangUp()
{
    if (!m_dialled)
        return;
    // Cleared first, so that a later call, such as the one from the destructor, does not hang up a
    // second time.
    m_dialled = false;
    DialUp::HangUp(m_entry);
}

// --- lens transfer -----------------------------------------------------------------

OrderTransferResult TransferOrderFile(const QString &sentList, OrderTransferContext &context)
{
    OrderTransferView &view = context.view;
    OrderTransferResult result;
    view.setProgress(26);
    log(u"Reading all data needed for sending process..."_s);
    const QString section = Init::ConfigName;
    if (!DialIfNeeded(section, context)) {
        result.outcome = TransferOutcome::DialUpFailed;
        return result;
    }

    const QString folder = SupplierFolder();
    const QString document = folder + u"/b2boptic.xml"_s;
    RouteOutcome route;
    // Must be tested before a route is chosen, because with an empty folder the document path
    // above would point to the root directory.
    if (folder.isEmpty()) {
        WriteLogAlways(ExportModule, u"The supplier \""_s + Init::ActiveSupplier + u"\" names no folder."_s);
        route.outcome = TransferOutcome::NoDocument;
    } else if (!Init::ExportMaster.isEmpty()) {
        // A set ExportMaster takes precedence over the supplier's own TransferMode. FTP is the
        // default here, and a mode other than SOAP also leads to FTP.
        if (iniValue(u"MAIN"_s, u"ExportMasterMode"_s, u"FTP"_s) == u"SOAP"_s)
            route = soapRoute(true, document, folder, view);
        else
            route = ftpRoute(document, folder, context);
    } else if (iniValue(section, u"TransferMode"_s, u"SOAP"_s) == u"SOAP"_s) {
        route = soapRoute(false, document, folder, view);
    } else {
        log(u"No transfer method for TransferMode "_s + iniValue(section, u"TransferMode"_s, QString()));
        route.outcome = TransferOutcome::NoRoute;
    }
    result.outcome = route.outcome;
    result.resultCode = route.code;
    result.copyPath = route.copyPath;

    view.setProgress(95);
    if (result.accepted()) {
        view.setProgress(100);
        view.addMemoLine(GetTranslation(u"EXPORT_MSG08"_s));
        QString error;
        // Written before the document is deleted and the orders are marked: if the program stops
        // after this point, a later run can still complete the marks. If the record cannot be
        // written, the log keeps the order numbers and the marking goes ahead.
        if (!WriteAcceptanceRecord(route.copyPath, u"lens"_s, sentList, &error))
            WriteLogAlways(ExportModule, u"The acceptance record of "_s + route.copyPath + u" cannot be written: "_s
                                         + error + u"; orders accepted: "_s + OrderNumbersText(SentOrders(sentList)));
        DeleteFileSafe(document);
        // The outcome stays accepted even if this fails, since the supplier has the orders;
        // result.marked tells the caller separately whether the database was updated.
        result.marked = MarkOrdersSent(context.orders, route.copyPath, sentList, view);
    } else {
        view.addMemoLine(failureLine(route));
    }
    // Runs after an accepted and after a failed transfer alike, once the marking is over.
    if (context.finish)
        context.finish();
    return result;
}
