/*
 * Compares the installed program and lens catalogue with what the supplier offers and shows a
 * verdict for each. run() leads through the steps in a fixed order: reset, service and TAN list,
 * workstation report, banners, dial-up, online information, comparison. The online step leaves the
 * software's line in UPDATE.TXT and returns the catalogue archive's name; compareSoftware() and
 * compareCatalogue() turn these into dates and hand them to judge(), which sets the row and may
 * lock ordering. Failures along the way are reported or logged, and the check goes on with less
 * information.
 */
#include "UpdateCheck.h"

#include "CalcServiceFailover.h"
#include "CatalogueArchiveName.h"
#include "Clock.h"
#include "DbConnection.h"
#include "DbError.h"
#include "DialUp.h"
#include "Helpers.h"
#include "Init.h"
#include "IoError.h"
#include "MessageBox.h"
#include "ServiceAccess.h"
#include "TIniFile.h"
#include "TanList.h"
#include "TracerModels.h"
#include "Translations.h"
#include "UpdateHelpers.h"
#include "UpdateServer.h"

#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <QUrl>

using namespace Qt::StringLiterals;

namespace {

const QString kLogModule = u"UpdateCheck"_s;
constexpr int kConnectAttempts = 3;

// Reads from the ini section named after this computer; empty when there is no ini file or no such
// key.
QString workstationSetting(const QString &key)
{
    return Init::IniFile ? Init::IniFile->ReadString(Init::ComputerName, key, QString()) : QString();
}

// The valid-from date in a catalogue name; invalid when it has none.
QDate catalogueDateOfName(const QString &name, bool *isCatalogueName)
{
    // Two outcomes must be kept apart: a name that does not parse clears the flag, while a
    // catalogue name with an unreadable date keeps it set and returns an invalid date.
    // compareCatalogue() shows the first as not reached and the second as unknown.
    CatalogueInfo info;
    *isCatalogueName = ParseCatalogueName(name, Init::ConfigName, &info);
    return *isCatalogueName ? DateFromDisplayText(info.validFrom) : QDate();
}

// The hosts of the calculation-service addresses, without any access.
QString serviceHosts()
{
    QStringList hosts;
    for (const QString &address : std::as_const(Init::CalcServiceUrls)) {
        const QUrl url(address);
        // Only host and port reach the text, so user, password and path of an address are left
        // out. Two addresses that differ in the path alone appear once.
        if (address.isEmpty() || url.host().isEmpty())
            continue;
        const QString host = url.port() > 0 ? url.host() + u':' + QString::number(url.port()) : url.host();
        if (!hosts.contains(host))
            hosts.append(host);
    }
    return hosts.join(u", "_s);
}

// The update server's host without user or password.
QString hostOnly(const QString &host)
{
    // Without an "@" lastIndexOf() gives -1, and mid(0) returns the whole text. The last "@"
    // counts, so one inside a password is cut off as well.
    return host.mid(host.lastIndexOf(u'@') + 1);
}

} // namespace

UpdateCheck::UpdateCheck(DbConnection &lensCatalogue, UpdateCheckView &view)
    : m_lensCatalogue(lensCatalogue)
    , m_view(view)
{
}

void UpdateCheck::log(const QString &line) const
{
    WriteLog(kLogModule, line);
}

void UpdateCheck::status(const QString &key)
{
    m_view.setStatus(key.isEmpty() ? QString() : GetTranslation(key));
}

void UpdateCheck::reportUnreachable(const char *memoKey, const char *noneKey, const QString &what,
                                    const QString &host)
{
    // Each pair of service and host is reported once per check, although several steps may fail on
    // the same one; reset() empties the list.
    if (m_unreachable.contains(what + u'\n' + host))
        return;
    m_unreachable.append(what + u'\n' + host);
    if (host.isEmpty()) {
        m_view.addLine(TranslatedText(noneKey));
        WriteLogAlways(kLogModule, u"The %1 could not be reached: no address is configured"_s.arg(what));
        return;
    }
    m_view.addLine(TranslatedText(memoKey).replace(u"[HOST]"_s, host));
    WriteLogAlways(kLogModule, u"The %1 %2 could not be reached"_s.arg(what, host));
}

void UpdateCheck::show(UpdateCheckView::Row which)
{
    m_view.showRow(which, row(which));
}

bool UpdateCheck::outdated() const
{
    // Only a proven newer offer counts; rows that are open, unknown or not reached do not make the
    // installation outdated.
    return m_software.state == UpdateRow::Outdated || m_catalogue.state == UpdateRow::Outdated;
}

void UpdateCheck::acknowledge()
{
    // nothing to acknowledge before the catalogue row was compared
    const bool compared = m_catalogue.state != UpdateRow::Open && m_catalogue.state != UpdateRow::NotReached;
    // The day is stored only when nothing is outdated. An Unknown catalogue row passes, since only
    // Open and NotReached count as not compared.
    if (outdated() || !compared || !Init::IniFile)
        return;
    try {
        Init::IniFile->WriteInteger(u"MAIN"_s, u"LastUpdateCheck"_s, DayNumberOf(Clock::now().date()));
    } catch (const IoError &e) {
        WriteLogAlways(kLogModule, e.message());
    }
}

QString UpdateCheck::InformationPdfPath()
{
    return ProgramFile(u"UpdateInfo"_s + MainSetting(u"Language"_s, u"XX"_s) + u".PDF"_s);
}

QString UpdateCheck::WorkstationReport()
{
    const int model = Init::IniFile ? Init::IniFile->ReadInteger(Init::ComputerName, u"TracerModell"_s, 0) : 0;
    QString tracerName;
    for (const TracerRecord &tracer : std::as_const(Init::TracerTable)) {
        // Table rows numbered -1 are skipped, so a setting of -1 matches no tracer. If several
        // rows carry the number, the last one gives the name.
        if (tracer.TracerNr != -1 && tracer.TracerNr == model)
            tracerName = tracer.TracerNameQintra;
    }
    QString connection;
    // The connection is reported only for a known tracer, and the first three letters of the port
    // choose which settings belong to it. For "COM1" six values follow, joined by commas; for a
    // port of any other kind than COM, TCP or USB the text stays empty.
    if (!tracerName.isEmpty()) {
        const QString port = workstationSetting(u"TracerPort"_s);
        QStringList keys;
        if (port.left(3) == u"COM"_s)
            keys = { u"TracerPort"_s, u"TracerDataRate"_s, u"TracerCharLength"_s, u"TracerStopBits"_s,
                u"TracerFlowControl"_s, u"TracerParity"_s };
        else if (port.left(3) == u"TCP"_s)
            keys = { u"TracerPort"_s, u"TracerIPAddress"_s, u"TracerIPPort"_s };
        else if (port.left(3) == u"USB"_s)
            keys = { u"TracerPort"_s };
        // Missing settings stay in the list as empty texts, so each value keeps its place between
        // the commas.
        QStringList values;
        for (const QString &key : std::as_const(keys))
            values.append(workstationSetting(key));
        connection = values.join(u',');
    }
    // Eight fields joined by semicolons, told apart by position alone: an empty one must stay, and
    // a new one in the middle would shift the rest. The seventh is only a flag for whether
    // AUTOXMLDIR is set.
    return QStringList { Init::ComputerName, BrandSetting(u"Kundengruppencode"_s, QString()), Init::BuildDate,
        Init::ConfigName, tracerName, connection, MainSetting(u"AUTOXMLDIR"_s, QString()).isEmpty() ? u"0"_s : u"1"_s,
        MainSetting(u"LastImportSoftware"_s, QString()) }
        .join(u';');
}

// Puts both rows back to their placeholders and reads the login afresh, so settings changed since
// the last check take effect.
void UpdateCheck::reset()
{
    const QString placeholder = TranslatedText("UPDCHK_LB005");
    m_software = { Init::BuildDate, placeholder, UpdateRow::Open, QString() };
    m_catalogue = { placeholder, placeholder, UpdateRow::Open, QString() };
    m_closeRequested = false;
    m_dialled = false;
    m_unreachable.clear();
    m_customerNumber = StrToIntSafe(IntToStrZero(StrToIntSafe(BrandSetting(u"Kundennr"_s, u"9999999"_s)), 7));
    // No default password is used here, unlike in SoftwareUpdate: without a KundenID the service
    // is not asked for information, reports or banners.
    m_password = BrandSetting(u"KundenID"_s, QString());
    m_manufacturer = GetSupplierShortCode(Init::ActiveSupplier);
}

void UpdateCheck::run()
{
    // every check starts from the placeholders
    m_view.setChecking(true);
    reset();
    show(UpdateCheckView::Software);
    show(UpdateCheckView::Catalogue);
    status(u"UPDCHK_MSG11"_s);
    ServeEvents();

    // the installed catalogue
    const QDate installed = installedCatalogueDate();
    if (installed.isValid())
        m_catalogue.yourDate = DisplayDate(installed);
    show(UpdateCheckView::Catalogue);

    // the service; the TAN list tells whether it answers
    status(u"UPDCHK_MSG12"_s);
    // Held for the whole check and handed to the later steps as a plain pointer. It stays null
    // when no password is set or the service cannot be had, and those steps must accept that.
    std::shared_ptr<ITQCalcService> service;
    if (m_password.isEmpty()) {
        // without the customer's password the service is not asked
        WriteLogAlways(kLogModule, u"No customer password (KundenID) is set; the service is not asked."_s);
        m_view.addLine(TranslatedText("UPDCHK_NOTCONFIGURED"));
    } else {
        try {
            service = GetCalcService(Init::ServiceTimeout);
        } catch (const std::exception &e) {
            log(QString::fromUtf8(e.what()));
        }
        // Reached both after an exception and when GetCalcService() returns null, so the two cases
        // are reported alike.
        if (!service)
            reportUnreachable("UPDCHK_MSG22", "UPDCHK_MSG24", u"web service"_s, serviceHosts());
    }
    // Runs even without a service, because it also empties the TAN tables and sets the service
    // timeout. Its result only decides about the banners.
    const bool tanListLoaded = LoadTanList();

    // the workstation's report and the banners
    reportWorkstation(service.get());
    loadBanners(service.get(), tanListLoaded);

    // what the supplier offers, dialled up when so set; a failed dial-up
    // closes the window once the check has run
    if (!dialUp())
        m_closeRequested = true;
    m_view.addLine(TranslatedText("UPDCHK_MSG01"));
    // Must come before the online step: the existence of UPDATE.TXT afterwards is what tells
    // whether this check obtained a software line.
    DeleteFileSafe(ProgramFile(u"UPDATE.TXT"_s));
    DeleteFileSafe(ProgramFile(u"GLHEAD.TMP"_s));
    status(u"UPDCHK_MSG14"_s);
    const QString onlineCatalogue = MainSetting(u"SWUPDATEMODE"_s, u"FTP"_s) == u"SOAP"_s
        ? onlineInfoFromService(service.get())
        : onlineInfoFromServer();
    // The line is needed only for the online step. The flag is also set after a failed attempt, so
    // that is hung up too.
    if (m_dialled) {
        m_dialled = false;
        DialUp::HangUp(m_dialEntry);
    }

    // the two rows
    if (MainSetting(u"NOEXECHECK"_s, u"NEIN"_s) != u"JA"_s && QFile::exists(ProgramFile(u"UPDATE.TXT"_s)))
        compareSoftware();
    // Runs in every check, also with an empty name, so the catalogue row does not stay open.
    compareCatalogue(onlineCatalogue);

    status(QString());
    m_view.setChecking(false);
}

// HEAD holds names and values in rows; the date is the FELDWERT of the row named "Valid-from". A
// missing row or a database error gives an invalid date, which the callers show as the
// placeholder.
QDate UpdateCheck::installedCatalogueDate()
{
    try {
        QSqlQuery query
            = m_lensCatalogue.exec(u"SELECT %1 FROM %2 WHERE %3 = ?"_s.arg(m_lensCatalogue.sqlName(u"[FELDWERT]"_s),
                                       m_lensCatalogue.sqlName(u"[HEAD]"_s), m_lensCatalogue.sqlName(u"[FELDNAME]"_s)),
                { u"Valid-from"_s });
        if (!query.next())
            return {};
        return DateFromCompactText(query.value(0).toString().trimmed());
    } catch (const DbError &e) {
        WriteLogAlways(kLogModule, e.message());
        return {};
    }
}

void UpdateCheck::reportWorkstation(ITQCalcService *service)
{
    if (!service)
        return;
    try {
        // The answer is not looked at, and an exception is only logged: the report must not hold
        // up the check.
        service->GetConnectUpdates(m_manufacturer, m_customerNumber, m_password, u"PUT_INFO"_s, WorkstationReport());
    } catch (const std::exception &e) {
        log(u"PUT_INFO: "_s + QString::fromUtf8(e.what()));
    }
}

void UpdateCheck::loadBanners(ITQCalcService *service, bool tanListLoaded)
{
    // When the TAN list call has failed, the service is not asked for banners either, and the ones
    // already loaded stay.
    if (!tanListLoaded)
        return;
    status(u"UPDCHK_MSG13"_s);
    QString answer;
    try {
        // Without a service the answer stays empty; load() then returns false, adds no problem and
        // keeps the old list.
        if (service)
            answer = service->GetSupplierMarketing(m_manufacturer, m_customerNumber, m_password);
    } catch (const std::exception &e) {
        log(u"GetSupplierMarketing: "_s + QString::fromUtf8(e.what()));
    }
    QStringList problems;
    if (m_banners.load(answer, QDir(Init::ProgramDir).filePath(Init::ConfigName), &problems)) {
        // current() shows the first banner without moving the position. The rotation is started
        // even if the new list is empty.
        if (const TDisplayList *first = m_banners.current())
            m_view.showBanner(*first);
        m_view.startBannerRotation();
    }
    // Logged whatever load() returned, since single banners may be refused in an answer that is
    // otherwise accepted.
    for (const QString &problem : std::as_const(problems))
        WriteLogAlways(kLogModule, problem);
}

bool UpdateCheck::dialUp()
{
    m_dialEntry = MainSetting(u"WebDialin"_s, QString());
    // A direct connection and a missing dial-up entry both count as success, with m_dialled left
    // false so that nothing is hung up later.
    if (MainSetting(u"WebDial"_s, u"DIRECT"_s) == u"DIRECT"_s || m_dialEntry.isEmpty())
        return true;
    // Set before the attempt, so that run() also hangs up after a failed one.
    m_dialled = true;
    QString why;
    if (DialUp::Dial(m_dialEntry, &why, timeouts.dialMs))
        return true;
    m_view.addLine(why);
    return false;
}

// UPDATE.TXT and the name of the current catalogue archive from the update
// server; failures leave them out.
QString UpdateCheck::onlineInfoFromServer()
{
    LoadFtpAccess();
    UpdateServer::Access access = UpdateServer::configuredAccess(u"Passive"_s);
    access.connectTimeoutMs = timeouts.ftpConnectMs;
    access.receiveTimeoutMs = timeouts.ftpReceiveMs;
    UpdateServer server(access);
    // The empty name returned here makes compareCatalogue() mark its row as not reached, while the
    // software row loses its online date.
    if (!server.connect(kConnectAttempts)) {
        reportUnreachable("UPDCHK_MSG21", "UPDCHK_MSG23", u"update server"_s, hostOnly(access.host));
        m_software.onlineDate.clear();
        show(UpdateCheckView::Software);
        return {};
    }
    DelayWithMessages(timeouts.connectPauseMs);
    m_view.addLine(TranslatedText("UPDCHK_MSG02"));
    m_view.addLine(TranslatedText("UPDCHK_MSG03"));
    // A failed download is only logged and the search for the catalogue goes on; without the file,
    // run() skips the software comparison.
    const TransferResult information = server.download({}, u"UPDATE.TXT"_s, ProgramFile(u"UPDATE.TXT"_s));
    if (!information)
        log(u"UPDATE.TXT: "_s + information.error);

    QStringList directory;
    // Tries a directory by listing it and adds it to the path only when that works, so a refused
    // one leaves the search where it was.
    const auto enter = [&](const QString &name) {
        if (!server.list(directory + QStringList { name }, nullptr))
            return false;
        directory.append(name);
        DelayWithMessages(timeouts.directoryPauseMs);
        return true;
    };
    enter(Init::ConfigName);
    const QString groupCode = CustomerGroupCode();
    const QString brand = Init::ConfigName;
    // The brand decides about a second directory level. With ExportMaster set, NORVA uses the
    // partner directory, and TOLMIK and BRAVIK the customer's group code; without it, all three
    // use the group code if there is a real one. So TOLMIK with group code 12 searches TOLMIK/12,
    // or TOLMIK alone when the server does not list the deeper directory.
    if (!Init::ExportMaster.isEmpty()) {
        QString customerDirectory;
        if (brand == u"NORVA"_s)
            customerDirectory = PartnerDirectory;
        else if (brand == u"TOLMIK"_s || brand == u"BRAVIK"_s)
            customerDirectory = groupCode;
        if (!customerDirectory.isEmpty() && !enter(customerDirectory))
            WriteLogAlways(kLogModule, u"Error while changing customer directory on the server"_s);
    } else if ((brand == u"NORVA"_s || brand == u"TOLMIK"_s || brand == u"BRAVIK"_s)
        && groupCode != NoCustomerGroupCode && !groupCode.isEmpty()) {
        enter(groupCode);
    }

    status(u"UPDCHK_MSG15"_s);
    QStringList names;
    const TransferResult listing = server.list(directory, &names);
    if (!listing) {
        log(u"Listing: "_s + listing.error);
        return {};
    }
    QString refused;
    const QString archive = ArchiveNameFromListing(names, &refused);
    if (!refused.isEmpty())
        WriteLogAlways(kLogModule, u"Refused catalogue name \"%1\" in the server listing"_s.arg(refused));
    return archive;
}

// UPDATE.TXT and the name of the current catalogue archive from the
// calculation service; failures leave them out.
QString UpdateCheck::onlineInfoFromService(ITQCalcService *service)
{
    if (!service)
        return {};
    try {
        const QString information
            = service->GetConnectUpdates(m_manufacturer, m_customerNumber, m_password, u"INFO_SWZK4C"_s, QString());
        // An empty answer is written as well; compareSoftware() takes an empty first line to mean
        // that nothing newer is offered.
        if (!information.startsWith(u"ERROR"_s))
            AppendTextLine(ProgramFile(u"UPDATE.TXT"_s), information);
    } catch (const std::exception &e) {
        log(u"INFO_SWZK4C: "_s + QString::fromUtf8(e.what()));
        // The catalogue is still asked for after this. If that call fails too, reportUnreachable()
        // does not repeat the message for the same hosts.
        reportUnreachable("UPDCHK_MSG22", "UPDCHK_MSG24", u"web service"_s, serviceHosts());
    }
    QString catalogue;
    try {
        catalogue = service->GetConnectUpdates(
            m_manufacturer, m_customerNumber, m_password, u"INFO_SF6"_s, CatalogueServicePrefix());
        // Only the exact answer "ERROR_CD" leads to a second request without the prefix, and only
        // when no ExportMaster is set.
        if (Init::ExportMaster.isEmpty() && catalogue == u"ERROR_CD"_s)
            catalogue
                = service->GetConnectUpdates(m_manufacturer, m_customerNumber, m_password, u"INFO_SF6"_s, QString());
    } catch (const std::exception &e) {
        log(u"INFO_SF6: "_s + QString::fromUtf8(e.what()));
        reportUnreachable("UPDCHK_MSG22", "UPDCHK_MSG24", u"web service"_s, serviceHosts());
    }
    status(u"UPDCHK_MSG15"_s);
    // Other answers beginning with "ERROR" become the empty name, which compareCatalogue() shows
    // as not reached.
    return catalogue.startsWith(u"ERROR"_s) ? QString() : catalogue.trimmed();
}

// Called only when UPDATE.TXT exists and NOEXECHECK is not "JA"; otherwise the software row keeps
// its open state.
void UpdateCheck::compareSoftware()
{
    status(u"UPDCHK_MSG16"_s);
    QString line;
    bool readable = true;
    try {
        line = ReadFirstLine(ProgramFile(u"UPDATE.TXT"_s));
    } catch (const IoError &e) {
        WriteLogAlways(kLogModule, e.message());
        readable = false;
    }
    const QDate installed = DateFromDisplayText(Init::BuildDate);
    // An empty line is replaced by the program's own build date, so both dates are equal and
    // judge() reports up to date. A file that could not be read gives an invalid date instead, and
    // with it the verdict unknown.
    const QString offeredText = line.isEmpty() ? Init::BuildDate : line.left(10);
    const QDate offered = readable ? DateFromDisplayText(offeredText) : QDate();
    m_software.onlineDate = offered.isValid() ? offeredText : TranslatedText("UPDCHK_LB005");
    m_view.addLine(QString());
    judge(UpdateCheckView::Software, m_software, installed, offered, "UPDCHK_MSG05", "UPDCHK_MSG06", "UPDCHK_MSG10");
}

void UpdateCheck::compareCatalogue(const QString &onlineCatalogueName)
{
    status(u"UPDCHK_MSG17"_s);
    // Read again for the comparison rather than taken from the row, which holds only display text.
    const QDate installed = installedCatalogueDate();
    bool named = false;
    const QDate online = catalogueDateOfName(onlineCatalogueName, &named);
    const QString placeholder = TranslatedText("UPDCHK_LB005");
    m_catalogue.yourDate = installed.isValid() ? DisplayDate(installed) : placeholder;
    m_view.addLine(QString());
    if (!named) {
        // nothing to compare with: the installed date against itself
        // would say "up to date" without having asked anyone
        WriteLogAlways(kLogModule, u"No online catalogue date was found; the catalogue row stays unknown"_s);
        m_catalogue.onlineDate = placeholder;
        m_catalogue.state = UpdateRow::NotReached;
        m_catalogue.verdict = TranslatedText("UPDCHK_MSG20");
        show(UpdateCheckView::Catalogue);
        return;
    }
    m_catalogue.onlineDate = online.isValid() ? DisplayDate(online) : placeholder;
    judge(UpdateCheckView::Catalogue, m_catalogue, installed, online, "UPDCHK_MSG08", "UPDCHK_MSG09", "UPDCHK_MSG18");
}

// Later is strictly later, in whole days; the lock comes on the first day
// after the offered date plus the grace period.
void UpdateCheck::judge(UpdateCheckView::Row which, UpdateRow &row, const QDate &installed, const QDate &offered,
    const char *outdatedKey, const char *upToDateKey, const char *lockKey)
{
    // If either date is missing no order can be told, so the row becomes Unknown and ordering is
    // not locked.
    if (!installed.isValid() || !offered.isValid()) {
        row.state = UpdateRow::Unknown;
        row.verdict = TranslatedText("UPDCHK_MSG19");
        show(which);
        return;
    }
    // Equal dates count as up to date.
    if (offered <= installed) {
        row.state = UpdateRow::UpToDate;
        row.verdict = TranslatedText(upToDateKey);
        show(which);
        return;
    }
    row.state = UpdateRow::Outdated;
    row.verdict = TranslatedText(outdatedKey);
    // Shown before the lock is checked, so the verdict is already visible while the message box
    // waits.
    show(which);
    const int grace = Init::IniFile ? Init::IniFile->ReadInteger(u"MAIN"_s, u"UpdateGracePeriod"_s, 14) : 14;
    // With an offer dated 1 March and 14 days of grace the limit is 15 March: that day still
    // passes, and 16 March locks.
    if (Clock::now().date() > offered.addDays(grace)) {
        WriteLogAlways(kLogModule,
            u"Order buttons locked: the update of %1 is older than %2 days"_s.arg(
                DisplayDate(offered), QString::number(grace)));
        // The callback is optional; the warning appears with or without it.
        if (lockOrderButtons)
            lockOrderButtons();
        MessageBox::show(MessageBox::Icon::Warning, QString(), TranslatedText(lockKey), MessageBox::Ok);
    }
}
