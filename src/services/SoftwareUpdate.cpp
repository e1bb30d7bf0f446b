/*
 * Runs one software update from start to finish: run() wraps runSteps(), which reads the settings,
 * dials up when so set, obtains UPDATE.TXT, asks the operator and then installs over FTP or
 * through the calculation service. Both routes put the updater and its ".sig" file into the
 * private folder and meet in startUpdater(), which verifies, hangs up and starts. The FTP
 * connection opened for the information line stays in m_server and also serves the later
 * downloads. When a step gives up, the line is hung up and the run returns Ended.
 */
#include "SoftwareUpdate.h"

#include "CalcServiceFailover.h"
#include "DialUp.h"
#include "Helpers.h"
#include "Init.h"
#include "InstallSettings.h"
#include "IoError.h"
#include "MessageBox.h"
#include "ServiceAccess.h"
#include "Translations.h"
#include "UpdateHelpers.h"
#include "UpdateServer.h"
#include "UpdaterSignature.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSaveFile>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;

namespace {

const QString kLogModule = u"SWUpdate"_s;
const QString kClassicUpdater = u"UPDATE.EXE"_s;
const QString kInLineUpdater = u"InLineUpdate.exe"_s;
constexpr int kConnectAttempts = 8;

// Sets error only when the file cannot be opened and leaves it untouched otherwise, so the caller
// must pass in an empty text and test that, not the returned bytes.
QByteArray readAll(const QString &path, QString *error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = u"%1: %2"_s.arg(path, file.errorString());
        return {};
    }
    return file.readAll();
}

} // namespace

SoftwareUpdate::SoftwareUpdate(SoftwareUpdateView &view)
    : m_view(view)
{
}

// Defined here because the header only forward-declares QTemporaryDir and UpdateServer; the
// unique_ptr members need the complete types to delete them.
SoftwareUpdate::~SoftwareUpdate() = default;

void SoftwareUpdate::log(const QString &line) const
{
    WriteLog(kLogModule, line);
}

void SoftwareUpdate::box(const QString &captionKey, const QString &message)
{
    MessageBox::show(MessageBox::Icon::Information, GetTranslation(captionKey), message, MessageBox::Ok);
}

// A line that this run dialled is hung up before the run ends.
void SoftwareUpdate::hangUp()
{
    // Several paths can reach this twice in one run: startUpdater() hangs up before the start and
    // fail() does so again when the start fails. The flag makes the second call do nothing.
    if (!m_dialled)
        return;
    m_dialled = false;
    DialUp::HangUp(m_dialEntry);
}

// The updater cannot be fetched or started: the program keeps running.
SoftwareUpdate::Result SoftwareUpdate::fail(const QString &reason)
{
    // An empty reason means that the caller has already logged its own; only the general closing
    // line is then shown.
    if (!reason.isEmpty()) {
        WriteLogAlways(kLogModule, reason);
        m_view.addLine(reason);
    }
    m_view.addLine(TranslatedText("UPDATE_MSG20"));
    hangUp();
    return Ended;
}

// The updater is not signed by the supplier's key.
SoftwareUpdate::Result SoftwareUpdate::refuse(const QString &reason)
{
    WriteLogAlways(kLogModule, reason);
    m_view.addLine(TranslatedText("UPDATE_MSG21"));
    // The reason is already in the log, so fail() gets an empty one and only adds the closing
    // line, hangs up and returns Ended.
    return fail(QString());
}

// Sets answered only after the call has returned, which lets the caller tell an empty answer from
// a service that was not asked, was not available or threw. Exceptions end here as a log line.
QString SoftwareUpdate::askInformation(bool *answered)
{
    *answered = false;
    if (m_password.isEmpty())
        return {};
    try {
        // These calls get ten times the usual service timeout, as do the downloads in
        // installFromService().
        const std::shared_ptr<ITQCalcService> service = GetCalcService(10 * Init::ServiceTimeout);
        if (!service)
            return {};
        const QString answer
            = service->GetConnectUpdates(m_manufacturer, m_customerNumber, m_password, u"INFO_SWZK4C"_s, QString());
        *answered = true;
        return answer;
    } catch (const std::exception &e) {
        log(u"INFO_SWZK4C: "_s + QString::fromUtf8(e.what()));
        return {};
    }
}

SoftwareUpdate::Result SoftwareUpdate::run()
{
    // All ways out of runSteps() by return pass through here, so the steps themselves need not
    // clean up the folder or the server connection. Resetting m_folder deletes the directory with
    // whatever was downloaded into it.
    const Result result = runSteps();
    // the private folder stays only for an updater that runs
    if (result != UpdaterStarted)
        m_folder.reset();
    m_server.reset();
    return result;
}

SoftwareUpdate::Result SoftwareUpdate::runSteps()
{
    // The object can be run again: whatever an earlier run left in these members is dropped before
    // the first step.
    m_started.clear();
    m_folder.reset();
    m_server.reset();
    m_dialled = false;
    m_customerNumber = StrToIntSafe(BrandSetting(u"Kundennr"_s, u"9999999"_s));
    // Without a KundenID in the brand's settings the default password of the installation is
    // taken; only when both are empty does the service route stop with UPDATE_NOTCONFIGURED.
    m_password = BrandSetting(u"KundenID"_s, InstallSettings::value(u"DefaultCustomerPassword"_s));
    m_manufacturer = GetSupplierShortCode(Init::ActiveSupplier);
    const bool byService = MainSetting(u"SWUPDATEMODE"_s, u"FTP"_s) == u"SOAP"_s;

    m_view.clearLines();
    // Must happen before the information is fetched: the service route appends to UPDATE.TXT and
    // the first line is read back later, so an old file would supply an outdated line.
    DeleteFileSafe(ProgramFile(u"UPDATE.TXT"_s));
    DeleteFileSafe(ProgramFile(kClassicUpdater));
    m_view.addLine(TranslatedText("UPDATE_MSG01"));
    ServeEvents();

    if (MainSetting(u"WebDial"_s, u"DIRECT"_s) != u"DIRECT"_s) {
        m_dialEntry = MainSetting(u"WebDialin"_s, QString());
        // Set before dialling, so that hangUp() also acts after a failed attempt.
        m_dialled = true;
        QString why;
        if (!DialUp::Dial(m_dialEntry, &why, timeouts.dialMs)) {
            WriteLogAlways(kLogModule, why);
            box(u"UPDATE_MSG03"_s, TranslatedText("UPDATE_MSG02"));
            hangUp();
            return Ended;
        }
    }

    // the information line of the offered version
    m_view.addLine(TranslatedText("UPDATE_MSG04"));
    bool answered = false;
    askInformation(&answered);
    if (byService) {
        if (m_password.isEmpty()) {
            WriteLogAlways(kLogModule,
                u"No customer password is set (KundenID, or DefaultCustomerPassword of "
                u"install.ini); the service is not asked."_s);
            box(u"UPDATE_MSG03"_s, TranslatedText("UPDATE_NOTCONFIGURED"));
            hangUp();
            return Ended;
        }
        const QString information = askInformation(&answered);
        // An answer beginning with "ERROR" is not written to UPDATE.TXT. The run is not ended
        // here; it goes on to the reading below, which has its own way out.
        if (answered && !information.startsWith(u"ERROR"_s)) {
            try {
                AppendTextLine(ProgramFile(u"UPDATE.TXT"_s), information);
            } catch (const IoError &e) {
                WriteLogAlways(kLogModule, e.message());
            }
        }
    } else if (!fetchInformationFromServer()) {
        hangUp();
        return Ended;
    }

    QString information;
    try {
        information = ReadFirstLine(ProgramFile(u"UPDATE.TXT"_s));
    } catch (const IoError &e) {
        log(e.message());
        box(u"UPDATE_MSG03"_s, TranslatedText("UPDATE_MSG10"));
        hangUp();
        return Ended;
    }

    // the question; from the update check the server's route asks none
    if (byService || Modus != 1) {
        // The first ten characters of the line are shown as the offered version beside the build
        // date of the running program. They are not parsed here.
        const QString question = TranslatedText("UPDATE_MSG11") + u' ' + information.left(10) + u'\n'
            + TranslatedText("UPDATE_MSG12") + u' ' + Init::BuildDate + u'\n' + TranslatedText("UPDATE_MSG13");
        if (MessageBox::show(MessageBox::Icon::Question, TranslatedText("UPDATE_MSG14"), question,
                MessageBox::Yes | MessageBox::No, MessageBox::Yes)
            != MessageBox::Yes) {
            hangUp();
            return Ended;
        }
    }

    // the updater
    m_view.addLine(TranslatedText("UPDATE_MSG15"));
    try {
        // prepareFolder() has already reported its failure and hung up through fail(), so nothing
        // is left to do but end.
        if (!prepareFolder())
            return Ended;
        return byService ? installFromService(information) : installFromServer(information);
    } catch (const std::exception &e) {
        return fail(QString::fromUtf8(e.what()));
    }
}

// Opens the FTP connection and keeps it in m_server, which installFromServer() dereferences
// without a check; this must therefore have succeeded first. On failure the operator has been
// told, but hanging up is left to runSteps().
bool SoftwareUpdate::fetchInformationFromServer()
{
    LoadFtpAccess();
    UpdateServer::Access access = UpdateServer::configuredAccess(u"Active"_s);
    access.connectTimeoutMs = timeouts.ftpConnectMs;
    access.receiveTimeoutMs = timeouts.ftpReceiveMs;
    m_server = std::make_unique<UpdateServer>(access);
    UpdateServer &server = *m_server;
    log(access.passive ? u"Using ftp passive mode"_s : u"Using ftp active mode"_s);
    if (!server.connect(kConnectAttempts, [this](int) { log(u"Trying to connect to server..."_s); })) {
        box(u"UPDATE_MSG03"_s, TranslatedText("UPDATE_MSG09"));
        return false;
    }
    DelayWithMessages(timeouts.connectPauseMs);
    m_view.addLine(TranslatedText("UPDATE_MSG05"));
    m_view.addLine(TranslatedText("UPDATE_MSG06"));
    const TransferResult information = server.download({}, u"UPDATE.TXT"_s, ProgramFile(u"UPDATE.TXT"_s));
    m_view.addLine(TranslatedText("UPDATE_MSG08"));
    if (!information) {
        WriteLogAlways(kLogModule, u"UPDATE.TXT: "_s + information.error);
        box(u"UPDATE_MSG03"_s, TranslatedText("UPDATE_MSG07"));
        return false;
    }
    return true;
}

// A folder that only this user may enter, for the updater and its
// signature: what is checked there is what is started.
bool SoftwareUpdate::prepareFolder()
{
    QString why;
    m_keyPath = UpdaterSignature::PublicKeyPath();
    // Checked before anything is downloaded: without a usable public key the signature could not
    // be judged at the end, and the whole transfer would be wasted.
    if (!UpdaterSignature::CanVerify(m_keyPath, &why)) {
        WriteLogAlways(kLogModule, why);
        m_view.addLine(TranslatedText("UPDATE_MSG22"));
        fail(QString());
        return false;
    }
    const QString base = privateFolderBase.isEmpty() ? QDir::tempPath() : privateFolderBase;
    // QTemporaryDir replaces the six X with random characters, so each run gets a new directory,
    // and deletes it with the object until setAutoRemove(false) is called.
    m_folder = std::make_unique<QTemporaryDir>(QDir(base).filePath(u"zk4update-XXXXXX"_s));
    if (!m_folder->isValid()
        || !QFile::setPermissions(
            m_folder->path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner)) {
        fail(u"No private folder for the update in %1: %2"_s.arg(base, m_folder->errorString()));
        return false;
    }
    return true;
}

SoftwareUpdate::Result SoftwareUpdate::installFromServer(const QString &information)
{
    UpdateServer &server = *m_server;
    // "JA" selects InLineUpdate.exe; any other value selects UPDATE.EXE, which also gets a notice
    // naming the program folder before it starts.
    const bool inLine = MainSetting(u"USEINLINEUPDATE"_s, u"NEIN"_s) == u"JA"_s;
    const QString name = inLine ? kInLineUpdater : kClassicUpdater;
    const QString target = m_folder->filePath(name);
    const auto progress = [this](qint64 done, qint64 total) { m_view.setProgress(done, total); };
    if (inLine)
        log(u"Start ftp.get"_s);
    const TransferResult updater = server.download({}, name, target, progress);
    if (!updater) {
        log(u"Exception ftp.get "_s + updater.error);
        return fail(updater.error);
    }
    // The name on the server comes from SignatureName(), but the local file is always the
    // updater's path plus ".sig", for example UPDATE.EXE.sig, because startUpdater() looks for it
    // there. A missing signature counts as a refusal, not as a plain failed download.
    const TransferResult signature = server.download({}, UpdaterSignature::SignatureName(name), target + u".sig"_s);
    if (!signature)
        return refuse(
            u"The signature %1 cannot be downloaded: %2"_s.arg(UpdaterSignature::SignatureName(name), signature.error));
    m_view.addLine(TranslatedText("UPDATE_MSG16"));
    const QString notice
        = inLine ? QString() : TranslatedText("UPDATE_MSG17") + TranslatedText("UPDATE_MSG18") + Init::ProgramDir;
    return startUpdater(target, { Init::ProgramDir }, information, notice);
}

SoftwareUpdate::Result SoftwareUpdate::installFromService(const QString &information)
{
    const std::shared_ptr<ITQCalcService> service = GetCalcService(10 * Init::ServiceTimeout);
    if (!service)
        return fail(u"The calculation service does not answer."_s);
    // Fetches one file by name and decodes it into bytes. It logs its own failures, with at most
    // 200 characters of the answer, so the callers need not repeat them.
    const auto fetch = [&](const QString &name, QByteArray *bytes) {
        const QString answer
            = service->GetConnectUpdates(m_manufacturer, m_customerNumber, m_password, u"DOWN_SWZK4C"_s, name);
        if (answer.isEmpty() || answer.startsWith(u"ERROR"_s)) {
            WriteLogAlways(kLogModule, u"DOWN_SWZK4C %1: %2"_s.arg(name, answer.left(200)));
            return false;
        }
        if (!DecodeBase64Strictly(answer, bytes)) {
            WriteLogAlways(kLogModule, u"DOWN_SWZK4C %1: the answer is not Base64"_s.arg(name));
            return false;
        }
        return true;
    };
    QByteArray updater;
    QByteArray signature;
    if (!fetch(kInLineUpdater, &updater))
        return fail(QString());
    if (!fetch(UpdaterSignature::SignatureName(kInLineUpdater), &signature))
        return refuse(u"The service gives no signature of the update."_s);
    const QString target = m_folder->filePath(kInLineUpdater);
    // QSaveFile puts the file in place only at commit(), so a failed write leaves no half-written
    // updater or signature under these names.
    for (const auto &[path, bytes] : { std::pair { target, &updater }, std::pair { target + u".sig"_s, &signature } }) {
        QSaveFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(*bytes) != bytes->size() || !file.commit())
            return fail(u"%1: %2"_s.arg(path, file.errorString()));
    }
    // This route passes "/SOAP" as a second argument after the program folder; the FTP route
    // passes the folder alone.
    return startUpdater(target, { Init::ProgramDir, u"/SOAP"_s }, information, QString());
}

SoftwareUpdate::Result SoftwareUpdate::startUpdater(
    const QString &path, const QStringList &arguments, const QString &information, const QString &notice)
{
    // Stays empty as long as both reads succeed. The signature is read only when the updater could
    // be, so the first reason is the one reported.
    QString why;
    const QByteArray updater = readAll(path, &why);
    const QByteArray signature = why.isEmpty() ? readAll(path + u".sig"_s, &why) : QByteArray();
    if (!why.isEmpty())
        return fail(why);
    // Judges the bytes read back from path, the same path that is started below. Everything with
    // an effect outside, from hanging up to quitting, comes after this check.
    if (!UpdaterSignature::Verify(updater, signature, m_keyPath, &why))
        return refuse(u"%1 is not started: %2"_s.arg(path, why));
    hangUp();
    if (!notice.isEmpty())
        box(u"UPDATE_MSG14"_s, notice);
    // Index 10 is the character right after the ten shown in the question, so a line needs at
    // least eleven characters to carry the "Y" that brings up this extra message.
    if (information.size() > 10 && information.at(10) == u'Y')
        box(u"UPDATE_MSG14"_s, TranslatedText("UPDATE_MSG19"));
    // Downloaded files are not executable by themselves on Unix systems, hence the permission
    // before the start. If either step fails, auto-removal is still on and run() deletes the
    // folder.
    if (!QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner)
        || !QProcess::startDetached(path, arguments, m_folder->path()))
        return fail(u"%1 cannot be started."_s.arg(path));
    // Only after a successful start: the updater runs from this folder, which would otherwise be
    // deleted together with this object.
    m_folder->setAutoRemove(false);
    m_started = (QStringList { path } + arguments).join(u' ');
    WriteLogAlways(kLogModule, u"Updater started: "_s + m_started);
    if (quit)
        quit();
    return UpdaterStarted;
}
