#pragma once

#include <QString>
#include <QStringList>

#include <memory>

class DbConnection;
class TIniFile;

// The settings module: the program-wide values derived from ZK4.INI, read by
// every subsystem under these names. They are set once by the start-up and
// changed afterwards only where their comment says.
namespace Init {

extern std::unique_ptr<TIniFile> IniFile; // the one object on ZK4.INI
extern QString ProgramDir;                // program folder, no trailing separator
extern QString LogFileName;               // "/ZK4.LOG"; the log is ProgramDir + LogFileName
extern QString ComputerName;              // names the workstation section
extern QString ConfigName;                // MAIN/Config: brand section and catalogue sub-folder
extern QString ActiveSupplier;            // supplier of new orders, per-supplier data folder
extern QString SubConfigName;             // MAIN/SubConfig
extern bool DebugMode;                    // MAIN/Debug = "JA"
extern QString LanguageId;                // MAIN/Language; also set by the configuration dialog
extern QString ExportMaster;              // MAIN/Exportmaster
extern QString DbProvider;                // MAIN/DBPROVIDER as written in the file
extern std::unique_ptr<DbConnection> LanguageConnection; // the translation database
extern int NewThickness;                  // 1, or 0 when MAIN/NEWTHICK is "0"
extern bool UseOrderOptionsTable;
extern bool ArchiveMode;                  // the main window shows ARCHIV instead of AUFTRAEGE
extern QString BuildDate;                 // dd.mm.yyyy
extern QString VersionHistory;
extern quint16 StartYear;
extern quint16 StartMonth;
extern quint16 StartDay;
extern double DptWarning;
extern int ServiceTimeout;                // ms; 0 until the TAN list has been loaded once
extern QStringList WebLinks;              // 100 entries, index from 0

// Calculation-service addresses (index 1 to 10; entry 0 unused) and
// update-server access.
extern QStringList CalcServiceUrls;
extern int CalcServiceIndex;
extern QString FtpHost;
extern QString FtpUser;
extern QString FtpPassword;

// The program's log file.
QString LogPath();

} // namespace Init

// Writes a line to the program's log when debug logging is on.
void WriteLog(const QString &moduleTag, const QString &message);
// Writes a line to the program's log whatever the debug setting (order
// actions, imports, saving, the structure check).
void WriteLogAlways(const QString &moduleTag, const QString &message);
