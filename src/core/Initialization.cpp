/*
 * Brings the settings globals to life in a fixed order and takes them down again at the end. The
 * start-up opens the settings file first, because nearly all later steps read through it or
 * through globals filled from it. File and database errors raised on the way leave as
 * StartupError, so the caller has one type to handle. Finalization empties the texts and tables
 * before it releases the translation connection and, last, the settings file.
 */
#include "Initialization.h"

#include "BuildDate.h"
#include "Clock.h"
#include "DbConnection.h"
#include "DbError.h"
#include "Helpers.h"
#include "Init.h"
#include "InstallSettings.h"
#include "IoError.h"
#include "MainDatabases.h"
#include "MessageBox.h"
#include "Paths.h"
#include "ServiceAccess.h"
#include "StartupLists.h"
#include "TIniFile.h"
#include "TracerModels.h"
#include "Translations.h"

#include <QSysInfo>

using namespace Qt::StringLiterals;

namespace {

const QString kMain = u"MAIN"_s;

QString mainString(const QString &key, const QString &defaultValue)
{
    // Dereferences IniFile, so it may be called only between its creation in runStartup and its
    // release in InitFinalization.
    return Init::IniFile->ReadString(kMain, key, defaultValue);
}

// The workstation's name; a system without COMPUTERNAME takes its host name
// and puts it into the environment, where the log writer reads it.
QString workstationName()
{
    QString name = GetEnvVar(u"COMPUTERNAME"_s);
    if (name.isEmpty()) {
        name = QSysInfo::machineHostName();
        if (!name.isEmpty())
            qputenv("COMPUTERNAME", name.toLocal8Bit());
    }
    return name;
}

void createLanguageConnection()
{
    DbSettings settings = ConfiguredDbSettings(Init::ProgramDir + u"/LANGUAGE.SQB"_s, u"LANGUAGE"_s);
    // Keeps a missing translation database from being created as an empty one.
    settings.createIfMissing = false;
    Init::LanguageConnection = std::make_unique<DbConnection>(settings);
    // MySQL connects on the first lookup
    if (settings.engine == DbEngine::SQLite)
        Init::LanguageConnection->open();
}

void setWebLinks()
{
    Init::WebLinks = QStringList(100);
    // Index 1 is left out and stays an empty string, as do 5 to 99; index 2, for example, reads
    // the value "WebLink2".
    for (int index : {0, 2, 3, 4})
        Init::WebLinks[index] = InstallSettings::value(u"WebLink%1"_s.arg(index));
}

void runStartup()
{
    // 1-3
    Init::ArchiveMode = false;
    const QString programDir = DetermineProgramDir();
    Init::IniFile = std::make_unique<TIniFile>(programDir + u"/ZK4.INI"_s);
    Init::LogFileName = u"/ZK4.LOG"_s;
    // 4-5
    Init::ComputerName = workstationName();
    Init::ConfigName = mainString(u"Config"_s, u"NORVA"_s);
    Init::SubConfigName = mainString(u"SubConfig"_s, u"NONE"_s);
    // The comparison is exact: "ja" or "Ja" leaves debug logging off.
    Init::DebugMode = mainString(u"Debug"_s, u"NEIN"_s) == u"JA"_s;
    Init::LanguageId = mainString(u"Language"_s, u"AT"_s);
    // 6
    Init::ProgramDir = programDir;
    Init::IniFile->WriteString(kMain, u"MainDir"_s, Init::ProgramDir);
    // 7
    Init::ActiveSupplier = mainString(u"CONFIG"_s, u"NORVA"_s);
    Init::ExportMaster = mainString(u"Exportmaster"_s, QString());
    Init::DbProvider = mainString(u"DBPROVIDER"_s, u"SQLITE"_s);
    // 8-10
    SetBuiltInFtpAccess();
    Init::UseOrderOptionsTable = true;
    Init::NewThickness = mainString(u"NEWTHICK"_s, u"1"_s) == u"0"_s ? 0 : 1;
    FillCalcServiceUrls();
    // 11
    createLanguageConnection();
    // 12-13
    Init::BuildDate = ProgramBuildDate();
    Init::VersionHistory = ProgramReleaseNotes();
    // One clock reading serves all three fields, so they cannot straddle midnight.
    const QDate today = Clock::now().date();
    Init::StartYear = quint16(today.year());
    Init::StartMonth = quint16(today.month());
    Init::StartDay = quint16(today.day());
    // 14-17
    ShowUpdateReminderIfDue();
    FillTracerTable();
    LoadStartupLists(StartupCatalogue::Keep);
    CopyTracerSettingsToWorkstation();
    // 18
    Init::DptWarning = StrToFloatSafe(Init::IniFile->ReadString(Init::ConfigName, u"dptWarnung"_s, u"99"_s));
    // An entry of "0" also ends up as 99, so the threshold is never zero.
    if (Init::DptWarning == 0.0)
        Init::DptWarning = 99.0;
    // 19-20
    LoadDeliveryCustomerList();
    setWebLinks();
}

} // namespace

QString ProgramBuildDate()
{
    return QString::fromLatin1(ZK_BUILD_DATE);
}

QString ProgramReleaseNotes()
{
    const QStringList changes = {
        ProgramBuildDate() + u" : "_s,
        u"Erste Ausgabe für Linux"_s,
        u"Aufträge in SQLite oder gemeinsam in MySQL/MariaDB, Auftragsnummern ohne Doppelvergabe"_s,
        u"Datenbankstruktur wird bei jedem Start geprüft und ergänzt"_s,
        u"Programmtexte in Deutsch und Englisch"_s,
    };
    // join puts CR LF only between the lines; the last one gets its own here.
    return changes.join(u"\r\n"_s) + u"\r\n"_s;
}

bool UpdateReminderDue(const QString &buildDate, const QDateTime &now)
{
    // For "01.01.2023" the pieces are year 2023, month 01 and day 01. Text that is empty or not
    // numeric gives zeros and thus an invalid date, which counts as not due.
    const QDate built(buildDate.mid(6, 4).toInt(), buildDate.mid(3, 2).toInt(), buildDate.left(2).toInt());
    if (!built.isValid())
        return false;
    // Built on 01.01.2023, the limit is 28.09.2023 00:00; that exact moment is not yet due, a
    // millisecond later is.
    return now > QDateTime(built.addDays(270), QTime(0, 0));
}

void ShowUpdateReminderIfDue()
{
    if (!UpdateReminderDue(Init::BuildDate, Clock::now()))
        return;
    MessageBox::information(GetTranslation(u"LABEL_TIP"_s), GetTranslation(u"MSG_UPDATESW"_s));
}

void InitInitialization()
{
    try {
        runStartup();
    } catch (const IoError &error) {
        throw StartupError(error.message());
    } catch (const DbError &error) {
        throw StartupError(error.message());
    }
}

void InitFinalization()
{
    Init::TracerTable.clear();
    // Replaced by 100 empty entries, not cleared, so indexes 0 to 99 stay valid.
    Init::WebLinks = QStringList(100);
    Init::VersionHistory.clear();
    Init::CalcServiceUrls.clear();
    Init::FtpHost.clear();
    Init::FtpUser.clear();
    Init::FtpPassword.clear();
    ClearTranslationCache();
    DropStartupCatalogue();
    Init::LanguageConnection.reset();
    Init::IniFile.reset();
}
