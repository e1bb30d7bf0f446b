/*
 * Runs a lens-catalogue update: find or choose the archive, confirm it, download it, import it and
 * bring the data that depends on it up to date. ImportIt resets the shared state, and runSteps
 * goes from step to step while m_status is Success; a step reports trouble through fail, which
 * keeps the first status. Finding the archive leaves m_archiveName, and over FTP
 * m_serverDirectory, for the download; the download or the file choice leaves m_archivePath for
 * the import, and the download fills m_staging for installExtraFiles. finish closes the line and
 * reloads the lists, also after a failed run.
 */
#include "CatalogueUpdate.h"

#include "CFCacheClearing.h"
#include "CalcServiceFailover.h"
#include "Cp1252.h"
#include "DataHelpers.h"
#include "DbConnection.h"
#include "DbError.h"
#include "DialUp.h"
#include "Helpers.h"
#include "Init.h"
#include "IoError.h"
#include "LensDataImport.h"
#include "MessageBox.h"
#include "Paths.h"
#include "Schema.h"
#include "ServiceAccess.h"
#include "StartupLists.h"
#include "TIniFile.h"
#include "Translations.h"
#include "UpdateHelpers.h"
#include "UpdateServer.h"
#include "ZipArchive.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <filesystem>

using namespace Qt::StringLiterals;

namespace {

const QString kLogModule = u"Import"_s;
constexpr int kConnectAttempts = 8;
constexpr int kProgressMaximum = 33;

// The answer counts twice: a .ZI2 file may be missing after the download without failing the run,
// and once installed it is unpacked. Upper and lower case are the same here.
bool isZi2(const QString &name)
{
    return name.toUpper().endsWith(u".ZI2"_s);
}

// An additional file is fetched unless it is a table file (".DAT") other
// than one of the older "GL" tables.
bool fetchExtraFile(const QString &name)
{
    const QString upper = name.toUpper();
    // "GLTAB.DAT" and "NOTES.TXT" are fetched, "LENS.DAT" is not.
    return !upper.endsWith(u".DAT"_s) || upper.startsWith(u"GL"_s);
}

// SQLite files shrink after the tables were replaced; a failure costs only
// space.
void compact(DbConnection &connection)
{
    if (connection.engine() != DbEngine::SQLite)
        return;
    try {
        // SQLite refuses VACUUM inside an open transaction, so this may be called only after the
        // work on the connection has been committed.
        connection.exec(u"VACUUM"_s);
    } catch (const DbError &error) {
        WriteLog(kLogModule, u"Compaction skipped: "_s + error.message());
    }
}

// Replaces target by source (same file system) in one step.
bool moveReplacing(const QString &source, const QString &target, QString *error)
{
    std::error_code code;
    // This rename replaces an existing target, which QFile::rename would refuse to do. With the
    // error_code form a failed rename comes back as a value and not as an exception.
    std::filesystem::rename(QFile::encodeName(source).toStdString(), QFile::encodeName(target).toStdString(), code);
    if (code && error)
        *error = u"%1 cannot be moved to %2: %3"_s.arg(source, target, QString::fromLocal8Bit(code.message()));
    return !code;
}

// Unpacks a ".ZI2" archive into the folder, replacing files of the same
// names; nothing is replaced when the archive cannot be read.
bool unpackInto(const QString &archive, const QString &folder, QString *error)
{
    // The extraction folder lies inside the destination folder, so that both are on the same file
    // system, as moveReplacing needs it. Its destructor removes whatever was not moved out.
    QTemporaryDir extraction(QDir(folder).filePath(u"UNPACK-XXXXXX"_s));
    if (!extraction.isValid()) {
        *error = u"No extraction folder in %1: %2"_s.arg(folder, extraction.errorString());
        return false;
    }
    QStringList entries;
    if (!ExtractZipArchive(archive, extraction.path(), &entries, error))
        return false;
    for (const QString &entry : std::as_const(entries)) {
        if (!moveReplacing(QDir(extraction.path()).filePath(entry), QDir(folder).filePath(entry), error))
            return false;
    }
    return true;
}

} // namespace

CatalogueUpdate::CatalogueUpdate(
    DbConnection &orders, DbConnection &lensCatalogue, DbConnection &completeFrame, CatalogueUpdateView &view)
    : m_orders(orders)
    , m_lensCatalogue(lensCatalogue)
    , m_completeFrame(completeFrame)
    , m_view(view)
{
}

CatalogueUpdate::~CatalogueUpdate() = default;

QString CatalogueUpdate::StatusText(int status)
{
    // The status number is part of the translation key, with two digits: status 4 asks for
    // IMPORT_ERR04. A new status therefore needs a text under its own key.
    return GetTranslation(u"IMPORT_ERR"_s + IntToStrZero(status, 2));
}

void CatalogueUpdate::fail(int status)
{
    // The first failure wins, so the result names the cause and not what followed from it. Only
    // ImportIt sets m_status back to Success; runSteps relies on that to skip all later steps.
    if (m_status == Success)
        m_status = status;
}

void CatalogueUpdate::log(const QString &text) const
{
    WriteLog(kLogModule, text);
}

QString CatalogueUpdate::brandFolder() const
{
    return QDir(Init::ProgramDir).filePath(Init::ConfigName);
}

// The operator chose the brand's general catalogue: the customer group
// code is emptied, so the next run asks no more.
void CatalogueUpdate::clearCustomerGroupCode()
{
    try {
        Init::IniFile->WriteString(Init::ConfigName, u"Kundengruppencode"_s, QString());
    } catch (const IoError &e) {
        WriteLogAlways(kLogModule, e.message());
    }
}

// Clears what an earlier run may have left, since the same object can run again: a stale
// m_archivePath or m_staging could otherwise reach the import or installExtraFiles. A run from a
// chosen file relies on m_staging being null, because it has no extra files to install.
int CatalogueUpdate::ImportIt(Kind kind)
{
    m_view.setRunning(true);
    m_view.clearLines();
    m_status = Success;
    m_archiveName.clear();
    m_archivePath.clear();
    m_dialled = false;
    m_serverDirectory.clear();
    m_staging.reset();
    m_customerNumber = StrToIntSafe(IntToStrZero(StrToIntSafe(BrandSetting(u"Kundennr"_s, u"9999999"_s)), 7));
    m_password = BrandSetting(u"KundenID"_s, QString());
    m_manufacturer = GetSupplierShortCode(Init::ActiveSupplier);

    bool refused = false;
    try {
        // Asked before the first step, so a refusal comes before any dialling or download. The
        // operator has then already been told why, and the result box below is left out.
        refused = openOrdersRefuse();
        if (!refused)
            runSteps(kind);
    } catch (const std::exception &e) {
        // nothing below is meant to throw; should it, the run ends as failed
        const QString why = QString::fromUtf8(e.what());
        WriteLogAlways(kLogModule, why);
        m_view.addLine(why);
        fail(ImportFailed);
    }
    if (!refused) {
        const QString result = StatusText(m_status);
        m_view.addLine(result);
        MessageBox::show(MessageBox::Icon::Information, GetTranslation(u"IMPORT_MSG14"_s), result, MessageBox::Ok);
    }
    finish();
    return m_status;
}

void CatalogueUpdate::runSteps(Kind kind)
{
    // "SOAP" means findArchiveByService and later downloadByService; any other text means
    // findArchiveOnServer and downloadFromServer. The setting is read once, so both halves go the
    // same way: downloadFromServer needs the m_serverDirectory that only findArchiveOnServer
    // fills.
    const bool byService = MainSetting(u"SWUPDATEMODE"_s, u"FTP"_s) == u"SOAP"_s;
    if (kind == StandardOnline) {
        dialUp();
        if (m_status == Success) {
            if (byService)
                findArchiveByService();
            else
                findArchiveOnServer();
        }
    } else {
        chooseArchiveFile();
    }
    if (m_status == Success)
        showAndConfirm();
    if (m_status == Success && kind == StandardOnline) {
        if (byService)
            downloadByService();
        else
            downloadFromServer();
    }
    // the line is not needed for the rest
    hangUp();

    // The import comes first because the steps after it all go by the new tables. A failure in one
    // of them skips the rest but does not bring the old catalogue back: the import has been
    // committed by then.
    if (m_status == Success)
        importArchive();
    if (m_status == Success)
        installExtraFiles();
    if (m_status == Success)
        clearCompleteFrameCache();
    if (m_status == Success)
        removeNotOrderableOnline();
    // Comes after removeNotOrderableOnline because favourites are looked up in LENSTYPE: the other
    // way round, a favourite whose type is deleted afterwards would stay in the list.
    if (m_status == Success)
        updateFavourites();
}

// Open orders would refer to the catalogue they were entered with; the
// operator sends them first. The update check runs the update anyway.
bool CatalogueUpdate::openOrdersRefuse()
{
    bool open = false;
    try {
        // An order counts as open with status "O" and ISDELETED 0. One such row is enough, so only
        // the first is asked for.
        QSqlQuery query = m_orders.exec(u"SELECT %1 FROM %2 WHERE %3 = ? AND %4 = 0"_s.arg(
                                            m_orders.sqlName(u"[AUFTNR]"_s), m_orders.sqlName(u"[AUFTRAEGE]"_s),
                                            m_orders.sqlName(u"[STATUS]"_s), m_orders.sqlName(u"[ISDELETED]"_s)),
            { u"O"_s });
        open = query.next();
    } catch (const DbError &e) {
        // without the test nobody knows whether orders are open
        WriteLogAlways(kLogModule, e.message());
        m_view.addLine(e.message());
        MessageBox::show(MessageBox::Icon::Warning, GetTranslation(u"IMPORT_MSG14"_s), e.message(), MessageBox::Ok);
        // Refuses in every Modus, also where open orders themselves would be let through below.
        return true;
    }
    if (!open || Modus != 0)
        return false;
    MessageBox::show(MessageBox::Icon::Information, GetTranslation(u"IMPORT_MSG14"_s),
        GetTranslation(u"IMPORT_MSG32"_s), MessageBox::Ok);
    return true;
}

void CatalogueUpdate::dialUp()
{
    if (MainSetting(u"WebDial"_s, u"DIRECT"_s) == u"DIRECT"_s) {
        log(u"Using Direct internet connection..."_s);
        return;
    }
    log(u"Using dial-in connection to internet..."_s);
    m_dialEntry = MainSetting(u"WebDialin"_s, QString());
    // Set before dialling, so that hangUp also does its work after a Dial that failed or broke
    // off.
    m_dialled = true;
    QString why;
    if (!DialUp::Dial(m_dialEntry, &why, timeouts.dialMs)) {
        m_view.addLine(why);
        fail(DialFailed);
    }
}

void CatalogueUpdate::hangUp()
{
    if (!m_dialled)
        return;
    // Cleared before the call, so the second hangUp, made by finish, does nothing when runSteps
    // has already hung up. The one in finish matters when an exception has cut runSteps short.
    m_dialled = false;
    DialUp::HangUp(m_dialEntry);
}

// A name from the server, the service or a file becomes the archive only
// when it is a bare file name: it names a file in the brand folder.
void CatalogueUpdate::acceptArchiveName(const QString &name)
{
    if (name.isEmpty()) {
        m_view.addLine(GetTranslation(u"IMPORT_MSG40"_s));
        fail(NoArchiveName);
    } else if (!IsBareFileName(name)) {
        const QString text = ReplaceAll(GetTranslation(u"IMPORT_MSG41"_s), u"[NAME]"_s, name);
        WriteLogAlways(kLogModule, u"Refused archive name \"%1\""_s.arg(name));
        m_view.addLine(text);
        fail(NoArchiveName);
    } else {
        m_archiveName = name;
    }
}

void CatalogueUpdate::findArchiveOnServer()
{
    // Renews the FTP values in Init before the access is put together. When it gives false they
    // stay as they were, and the connection is tried all the same.
    LoadFtpAccess();
    UpdateServer::Access access = UpdateServer::configuredAccess(u"Active"_s);
    access.connectTimeoutMs = timeouts.ftpConnectMs;
    access.receiveTimeoutMs = timeouts.ftpReceiveMs;
    log(access.passive ? u"Using ftp passive mode"_s : u"Using ftp active mode"_s);
    UpdateServer server(access);

    const bool connected = server.connect(kConnectAttempts, [this](int) { log(u"Trying to connect to server..."_s); });
    if (!connected) {
        fail(NoConnection);
        return;
    }
    log(u"Server connected."_s);

    // Each sub-step runs even when an earlier one failed; the operator's
    // Yes below goes on from the directory reached so far.
    int status = Success;
    QStringList directory;
    // list with nullptr only tests whether a directory can be listed. directory grows by the parts
    // that passed: with brand "NORVA" and group code "K12" it ends as NORVA, K12, or as NORVA
    // alone when K12 cannot be listed.
    if (server.list({ Init::ConfigName }, nullptr)) {
        directory = { Init::ConfigName };
    } else {
        log(u"Error while changing supplier directory on server"_s);
        status = NoArchiveName;
    }

    const QString groupCode = CustomerGroupCode();
    if (Init::ExportMaster.isEmpty() && groupCode != NoCustomerGroupCode && !groupCode.isEmpty()) {
        if (server.list(directory + QStringList { groupCode }, nullptr)) {
            directory.append(groupCode);
        } else {
            log(u"Error while changing to customers directory on server"_s);
            status = NoArchiveName;
            if (MessageBox::show(MessageBox::Icon::Question, GetTranslation(u"IMPORT_MSG14"_s),
                    GetTranslation(u"IMPORT_MSG34"_s), MessageBox::Yes | MessageBox::No, MessageBox::Yes)
                == MessageBox::Yes) {
                clearCustomerGroupCode();
                status = Success;
            }
        }
    } else if (!Init::ExportMaster.isEmpty() && Init::ConfigName == u"NORVA"_s) {
        if (server.list(directory + QStringList { PartnerDirectory }, nullptr)) {
            directory.append(PartnerDirectory);
        } else {
            log(u"Error while changing to customers directory on server"_s);
            status = NoArchiveName;
        }
    }

    log(u"Starting download of ZIP File"_s);
    QStringList names;
    const TransferResult listing = server.list(directory, &names);
    if (!listing) {
        log(u"Error downloading ZIP file"_s);
        status = NoArchiveName;
    }
    if (status != Success) {
        fail(status);
        return;
    }
    QString refused;
    const QString name = ArchiveNameFromListing(names, &refused);
    // A refused name is handed on as well: it fails the bare-name test there and is logged and
    // shown in the same way as a bad name from the service.
    acceptArchiveName(refused.isEmpty() ? name : refused);
    m_serverDirectory = directory;
}

void CatalogueUpdate::findArchiveByService()
{
    QString answer;
    try {
        // Catalogue calls get ten times the usual time-out, here and in writeServiceFile: a
        // ServiceTimeout of 30000 becomes 300000.
        const std::shared_ptr<ITQCalcService> service = GetCalcService(10 * Init::ServiceTimeout);
        if (!service) {
            m_view.addLine(GetTranslation(u"IMPORT_MSG42"_s));
            fail(NoArchiveName);
            return;
        }
        const QString groupCode = CustomerGroupCode();
        answer = service->GetConnectUpdates(
            m_manufacturer, m_customerNumber, m_password, u"INFO_SF6"_s, CatalogueServicePrefix());
        // ERROR_CD is the one error that leads to the question, and only with a group code in use.
        // After Yes the request is repeated with an empty last argument, and the stored code is
        // emptied only if that answer is no error; findArchiveOnServer empties it right after Yes.
        // After No the answer is still ERROR_CD and ends the run below.
        if (Init::ExportMaster.isEmpty() && answer == u"ERROR_CD"_s && groupCode != NoCustomerGroupCode
            && !groupCode.isEmpty()) {
            if (MessageBox::show(MessageBox::Icon::Question, GetTranslation(u"IMPORT_MSG14"_s),
                    GetTranslation(u"IMPORT_MSG34"_s), MessageBox::Yes | MessageBox::No, MessageBox::Yes)
                == MessageBox::Yes) {
                answer = service->GetConnectUpdates(
                    m_manufacturer, m_customerNumber, m_password, u"INFO_SF6"_s, QString());
                if (!answer.startsWith(u"ERROR"_s))
                    clearCustomerGroupCode();
            }
        }
    } catch (const std::exception &e) {
        const QString why = QString::fromUtf8(e.what());
        WriteLogAlways(kLogModule, u"INFO_SF6: "_s + why);
        m_view.addLine(why);
        fail(NoArchiveName);
        return;
    }
    if (answer.startsWith(u"ERROR"_s)) {
        m_view.addLine(answer);
        fail(NoArchiveName);
        return;
    }
    acceptArchiveName(answer.trimmed());
}

void CatalogueUpdate::chooseArchiveFile()
{
    const QString chosen = m_view.chooseArchiveFile();
    if (chosen.isEmpty()) {
        fail(NoFileChosen);
        return;
    }
    const QFileInfo file(chosen);
    if (!file.fileName().endsWith(u".ZIP"_s)) {
        fail(NotZipName);
        return;
    }
    m_archiveName = file.fileName();
    const QString target = QDir(brandFolder()).filePath(m_archiveName);
    // When the chosen file already lies in the brand folder, source and target are one file:
    // without this test the remove below would delete the archive itself.
    if (file.absoluteFilePath() != QFileInfo(target).absoluteFilePath()) {
        QDir().mkpath(brandFolder());
        QFile::remove(target);
        if (!CopyFileKeepDate(file.absoluteFilePath(), target))
            WriteLogAlways(kLogModule, u"%1 cannot be copied to %2"_s.arg(file.absoluteFilePath(), target));
    }
    m_archivePath = target;
}

CatalogueInfo CatalogueUpdate::currentCatalogue()
{
    CatalogueInfo info;
    // HEAD holds pairs of field name and value. A missing row gives an empty text, which
    // showAndConfirm turns into the placeholder.
    const auto head = [this](const QString &field) {
        QSqlQuery query
            = m_lensCatalogue.exec(u"SELECT %1 FROM %2 WHERE %3 = ?"_s.arg(m_lensCatalogue.sqlName(u"[FELDWERT]"_s),
                                       m_lensCatalogue.sqlName(u"[HEAD]"_s), m_lensCatalogue.sqlName(u"[FELDNAME]"_s)),
                { field });
        return query.next() ? query.value(0).toString().trimmed() : QString();
    };
    try {
        info.validFrom = FormatCatalogueDate(head(u"Valid-from"_s));
        info.code = head(u"manufacturer-code"_s);
        info.name = head(u"manufacturer-name"_s);
    } catch (const DbError &e) {
        WriteLogAlways(kLogModule, e.message());
    }
    ApplyCatalogueDisplayTable(Init::SubConfigName, &info);
    return info;
}

void CatalogueUpdate::showAndConfirm()
{
    const QString placeholder = GetTranslation(u"IMPORT_LBL009"_s);
    // Each field starts as the placeholder because ParseCatalogueName leaves next untouched for a
    // name of four parts or fewer. The question then shows placeholders, and the view is not told
    // of a new catalogue.
    CatalogueInfo next { placeholder, placeholder, placeholder, placeholder, placeholder };
    // what is missing or not in its form shows as unknown
    const auto shown = [&placeholder](QString &text) {
        if (text.trimmed().isEmpty())
            text = placeholder;
    };
    if (ParseCatalogueName(m_archiveName, Init::ConfigName, &next)) {
        ApplyCatalogueDisplayTable(Init::SubConfigName, &next);
        shown(next.validFrom);
        m_view.showNewCatalogue(next);
    }
    CatalogueInfo current = currentCatalogue();
    for (QString *text : { &current.code, &current.name, &current.validFrom })
        shown(*text);
    if (Modus == 1)
        return;
    const QString text = GetTranslation(u"IMPORT_MSG15"_s) + u" \n"_s + next.code + u" / "_s + next.name + u'\n'
        + GetTranslation(u"IMPORT_MSG17"_s) + u' ' + next.validFrom + u"\n\n"_s + GetTranslation(u"IMPORT_MSG18"_s)
        + u" \n"_s + current.code + u" / "_s + current.name + u'\n' + GetTranslation(u"IMPORT_MSG17"_s) + u' '
        + current.validFrom + u"\n\n"_s + GetTranslation(u"IMPORT_MSG19"_s);
    if (MessageBox::show(MessageBox::Icon::Question, GetTranslation(u"IMPORT_MSG14"_s), text,
            MessageBox::Yes | MessageBox::No, MessageBox::Yes)
        != MessageBox::Yes)
        fail(Declined);
}

void CatalogueUpdate::downloadFromServer()
{
    // The access is built anew but LoadFtpAccess is not called again: findArchiveOnServer has done
    // so earlier in the same run, so this step depends on it.
    UpdateServer::Access access = UpdateServer::configuredAccess(u"Active"_s);
    access.connectTimeoutMs = timeouts.ftpConnectMs;
    access.receiveTimeoutMs = timeouts.ftpReceiveMs;
    UpdateServer server(access);
    const auto progress = [this](qint64 done, qint64 total) { m_view.setProgress(done, total); };
    downloadFiles([&](const QString &name, const QString &target, bool isArchive) {
        // Only the archive is looked for in the group or partner directory; the extra files come
        // from the brand directory whatever m_serverDirectory holds.
        const QStringList directory = isArchive ? m_serverDirectory : QStringList { Init::ConfigName };
        const TransferResult result = server.download(directory, name, target, progress);
        if (!result) {
            WriteLogAlways(kLogModule, u"Download of %1: %2"_s.arg(name, result.error));
            if (isArchive)
                m_view.addLine(result.error);
        }
        return bool(result);
    });
}

// The archive into the brand folder, then the extra files the server
// offers into a staging folder (installed only after the refill
// succeeded), each through fetch. A missing archive or extra file fails
// the run; a missing .ZI2 file does not.
void CatalogueUpdate::downloadFiles(const FileFetch &fetch)
{
    QDir().mkpath(brandFolder());
    m_view.addLine(GetTranslation(u"IMPORT_MSG07"_s) + u' ' + m_archiveName);
    const QString target = QDir(brandFolder()).filePath(m_archiveName);
    if (!fetch(m_archiveName, target, true)) {
        fail(DownloadFailed);
        return;
    }
    m_archivePath = target;

    // Lies inside the brand folder so that installExtraFiles can rename the files into place on
    // the same file system. As a member it outlives this method; if the run stops before the
    // installation, finish removes it with its content.
    m_staging = std::make_unique<QTemporaryDir>(QDir(brandFolder()).filePath(u"UPDATE-XXXXXX"_s));
    for (const QString &name : Schema::CatalogueExtraFiles()) {
        if (!fetchExtraFile(name))
            continue;
        m_view.addLine(GetTranslation(u"IMPORT_MSG07"_s) + u' ' + name);
        // A failed file does not end the loop, so the operator sees each one that is missing.
        // ExtraFileFailed then keeps runSteps from importing, although the archive itself has
        // arrived.
        if (!fetch(name, m_staging->filePath(name), false)) {
            m_view.addLine(u"Error while downloading the file "_s + name);
            if (!isZi2(name))
                fail(ExtraFileFailed);
        }
    }
}

// The service's answer for one file, Base64-decoded into the target; false
// for an empty or "ERROR" answer, a failed call or undecodable text.
bool CatalogueUpdate::writeServiceFile(const QString &name, const QString &target)
{
    try {
        const std::shared_ptr<ITQCalcService> service = GetCalcService(10 * Init::ServiceTimeout);
        if (!service) {
            m_view.addLine(GetTranslation(u"IMPORT_MSG42"_s));
            return false;
        }
        const QString answer = service->GetConnectUpdates(
            m_manufacturer, m_customerNumber, m_password, u"DOWN_SF6"_s, CatalogueServicePrefix() + u',' + name);
        if (answer.isEmpty() || answer.startsWith(u"ERROR"_s)) {
            WriteLogAlways(kLogModule, u"DOWN_SF6 %1: %2"_s.arg(name, answer.left(200)));
            return false;
        }
        const QByteArray bytes = Base64DecodeText(answer.toLatin1());
        QSaveFile file(target);
        // QSaveFile puts the target in place only at commit, which is not reached after a failed
        // open or a short write. A former file of that name therefore survives a failure whole.
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
            m_view.addLine(u"%1: %2"_s.arg(target, file.errorString()));
            return false;
        }
        return true;
    } catch (const std::exception &e) {
        WriteLogAlways(kLogModule, u"DOWN_SF6 %1: %2"_s.arg(name, QString::fromUtf8(e.what())));
        m_view.addLine(QString::fromUtf8(e.what()));
        return false;
    }
}

// The service sends whole files: the bar only shows that work goes on.
void CatalogueUpdate::downloadByService()
{
    m_view.setProgress(0, 0);
    downloadFiles([this](const QString &name, const QString &target, bool) { return writeServiceFile(name, target); });
    m_view.setProgress(0, kProgressMaximum);
}

// The seventeen tables are replaced in one transaction; a failure rolls it
// back and the old catalogue stays.
void CatalogueUpdate::importArchive()
{
    m_view.setProgress(1, kProgressMaximum);
    LensDataImportOptions options;
    options.exportMaster = Init::ExportMaster;
    options.headValuesAsTheyStand = true;
    options.tableStarted = [this](int index, const QString &table) {
        m_view.setProgress(2 * (index + 1) + 1, kProgressMaximum);
        m_view.setTableProgress(0, 1);
        m_view.addLine(GetTranslation(u"IMPORT_MSG22"_s) + u' ' + table + u".."_s);
    };
    options.lineRead = [this](qint64 done, qint64 size) { m_view.setTableProgress(done, size); };
    options.tableFinished = [this](int index, const QString &table) {
        m_view.setProgress(2 * (index + 1) + 2, kProgressMaximum);
        m_view.addLine(GetTranslation(u"IMPORT_MSG23"_s) + u' ' + table + u'.');
    };
    QString error;
    QString missingTable;
    if (!ImportLensDataZip(m_archivePath, m_lensCatalogue, options, &error, &missingTable)) {
        m_view.addLine(error);
        // When the import names a missing table, the operator gets the text for that case; any
        // other failure ends as ImportFailed.
        fail(missingTable.isEmpty() ? ImportFailed : TableFileMissing);
        return;
    }
    compact(m_lensCatalogue);
}

// The additional files of this run replace the old ones only now that the
// catalogue they belong to is in place.
void CatalogueUpdate::installExtraFiles()
{
    if (!m_staging)
        return;
    for (const QString &name : Schema::CatalogueExtraFiles()) {
        const QString staged = m_staging->filePath(name);
        // A .ZI2 file whose download failed has no staged copy here: the old one stays in the
        // brand folder.
        if (!QFile::exists(staged))
            continue;
        const QString target = QDir(brandFolder()).filePath(name);
        QString why;
        // The order of the tests matters: the archive is unpacked from target, so it must have
        // been moved there first. A failure is logged and shown but leaves the status alone, and
        // the next file is still handled.
        if (!moveReplacing(staged, target, &why) || (isZi2(name) && !unpackInto(target, brandFolder(), &why))) {
            WriteLogAlways(kLogModule, why);
            m_view.addLine(why);
        }
    }
    m_staging.reset();
}

// The complete-frame data sets were made from the old catalogue: they are
// fetched again when next needed.
void CatalogueUpdate::clearCompleteFrameCache()
{
    // The two named brands count as using complete frames whatever CF says. NOCF set to "1"
    // overrides both and leaves the cache as it is.
    const bool completeFrames
        = BrandSetting(u"CF"_s, u"0"_s) == u"1"_s || Init::ConfigName == u"BRAVIK"_s || Init::ConfigName == u"NORVA"_s;
    if (!completeFrames || MainSetting(u"NOCF"_s, u"0"_s) == u"1"_s)
        return;
    CFCacheClearOptions options;
    options.glazing = true;
    options.lensData = true;
    options.allLensDataTables = true;
    try {
        ClearCFCache(options, m_completeFrame);
    } catch (const DbError &e) {
        WriteLogAlways(kLogModule, e.message());
        m_view.addLine(e.message());
        fail(CleanUpFailed);
        return;
    }
    compact(m_completeFrame);
}

void CatalogueUpdate::removeNotOrderableOnline()
{
    DbConnection &db = m_lensCatalogue;
    const QString lensType = db.sqlName(u"[LENSTYPE]"_s);
    const QString lensRange = db.sqlName(u"[LENSRANGE]"_s);
    const QString code = db.sqlName(u"[CODEGRUNDGLAS]"_s);
    const QString online = db.sqlName(u"[ONLINEBESTELLUNG]"_s);
    try {
        DbTransaction transaction(db);
        // The types go first because the subselect reads the LENSRANGE rows that the second
        // statement deletes; the other way round it would find none. One range row with 0 is
        // enough for its code to lose the type, and a NULL matches neither statement. The commit
        // is reached only when both have passed.
        db.exec(
            u"DELETE FROM %1 WHERE %2 IN (SELECT %2 FROM %3 WHERE %4 = 0)"_s.arg(lensType, code, lensRange, online));
        db.exec(u"DELETE FROM %1 WHERE %2 = 0"_s.arg(lensRange, online));
        transaction.commit();
    } catch (const DbError &e) {
        WriteLogAlways(kLogModule, e.message());
        m_view.addLine(e.message());
        fail(CleanUpFailed);
    }
}

void CatalogueUpdate::updateFavourites()
{
    int updates = 0;
    int deletions = 0;
    try {
        // Changes Init::FavList itself. A code no longer in LENSTYPE empties its entry but does
        // not remove it, so the list keeps its length while the loop runs; a text that differs is
        // taken over. Two renamed lenses and one that is gone give updates 2 and deletions 1.
        for (TFavRecord &favourite : Init::FavList) {
            QSqlQuery query = m_lensCatalogue.exec(
                u"SELECT %1 FROM %2 WHERE %3 = ?"_s.arg(m_lensCatalogue.sqlName(u"[BEZEICHNUNG]"_s),
                    m_lensCatalogue.sqlName(u"[LENSTYPE]"_s), m_lensCatalogue.sqlName(u"[CODEGRUNDGLAS]"_s)),
                { favourite.Glascode });
            if (!query.next()) {
                favourite.Glascode.clear();
                favourite.Bezeichnung.clear();
                ++deletions;
            } else if (query.value(0).toString() != favourite.Bezeichnung) {
                favourite.Bezeichnung = query.value(0).toString();
                ++updates;
            }
        }
    } catch (const DbError &e) {
        WriteLogAlways(kLogModule, e.message());
        m_view.addLine(e.message());
        fail(CleanUpFailed);
        return;
    }
    if (updates == 0 && deletions == 0)
        return;

    const QString folder = QDir(Init::ProgramDir).filePath(Init::ActiveSupplier);
    QDir().mkpath(folder);
    QSaveFile file(QDir(folder).filePath(u"FAVLIST.TXT"_s));
    QByteArray text;
    for (const TFavRecord &favourite : std::as_const(Init::FavList)) {
        // Leaving out the emptied entries is what takes them off the saved list. A line is the
        // code directly followed by the text, without a separator, in code page 1252 and ended by
        // CR LF.
        if (!favourite.Glascode.isEmpty())
            text += Cp1252::encode(favourite.Glascode + favourite.Bezeichnung) + "\r\n";
    }
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size() || !file.commit()) {
        const QString why = u"%1: %2"_s.arg(file.fileName(), file.errorString());
        WriteLogAlways(kLogModule, why);
        m_view.addLine(why);
        fail(CleanUpFailed);
        return;
    }
    QString message = ReplaceAll(GetTranslation(u"IMPORT_MSG33"_s), u"[FAVUPD]"_s, QString::number(updates));
    message = ReplaceAll(message, u"[FAVDEL]"_s, QString::number(deletions));
    MessageBox::show(MessageBox::Icon::Information, GetTranslation(u"IMPORT_ERR11"_s), message, MessageBox::Ok);
}

void CatalogueUpdate::finish()
{
    hangUp();
    m_staging.reset();
    // a full bar says the catalogue was imported; a run that stopped (a
    // cancelled file choice among them) leaves it empty
    m_view.setProgress(m_status == Success ? kProgressMaximum : 0, kProgressMaximum);
    try {
        // Runs after a failed or refused update too. An error here is only logged: the result has
        // already been shown, and m_status no longer changes.
        LoadStartupLists();
    } catch (const std::exception &e) {
        WriteLogAlways(kLogModule, QString::fromUtf8(e.what()));
    }
    // loadDecDB may be unset, and calling an empty function object would throw. It has a try of
    // its own, so that a failure of LoadStartupLists does not skip it and setRunning(false) is
    // still reached after either error.
    if (loadDecDB) {
        try {
            loadDecDB();
        } catch (const std::exception &e) {
            WriteLogAlways(kLogModule, QString::fromUtf8(e.what()));
        }
    }
    m_view.setRunning(false);
}
