/*
 * Defines the storage behind the program-wide settings and the two log entry points. The values
 * given here hold until the start-up assigns others. Both log functions build the path anew on
 * each call, and WriteLogAlways differs from WriteLog only by passing true in place of DebugMode.
 */
#include "Init.h"

#include "DbConnection.h"
#include "Log.h"
#include "TIniFile.h"

using namespace Qt::StringLiterals;

namespace Init {

std::unique_ptr<TIniFile> IniFile;
QString ProgramDir;
QString LogFileName = u"/ZK4.LOG"_s;
QString ComputerName;
QString ConfigName;
QString ActiveSupplier;
QString SubConfigName;
bool DebugMode = false;
QString LanguageId;
QString ExportMaster;
QString DbProvider;
std::unique_ptr<DbConnection> LanguageConnection;
int NewThickness = 1;
bool UseOrderOptionsTable = true;
bool ArchiveMode = false;
QString BuildDate;
QString VersionHistory;
quint16 StartYear = 0;
quint16 StartMonth = 0;
quint16 StartDay = 0;
double DptWarning = 99.0;
int ServiceTimeout = 0;
QStringList WebLinks = QStringList(100);

QStringList CalcServiceUrls;
int CalcServiceIndex = 0;
QString FtpHost;
QString FtpUser;
QString FtpPassword;

QString LogPath()
{
    // Empty until the start-up has set ProgramDir, which keeps the bare "/ZK4.LOG" from pointing
    // at the file system's root.
    return ProgramDir.isEmpty() ? QString() : ProgramDir + LogFileName;
}

} // namespace Init

void WriteLog(const QString &moduleTag, const QString &message)
{
    WriteLogLine(Init::LogPath(), message, Init::DebugMode, moduleTag);
}

void WriteLogAlways(const QString &moduleTag, const QString &message)
{
    WriteLogLine(Init::LogPath(), message, true, moduleTag);
}
