#pragma once

#include "ImportedOrderItem.h"

#include <QString>
#include <QStringList>

#include <functional>

class DbConnection;
class QDomElement;
class TIniFile;

// The b2bRezod order import run: the masks of the mode, the file search,
// each file read and its items turned into order rows, the file renamed.
//
// Each file is one unit: its items' rows are built first (catalogue
// look-ups, the complete-frame step), then stored in one transaction that
// is committed before the file is renamed. A file that cannot be read or
// parsed, has no header or no items, or whose rows cannot be stored, is
// renamed ".error" and sets the failure mark; the run goes on with the next.
class B2bImportRun
{
public:
    struct Context
    {
        DbConnection *orders = nullptr;
        DbConnection *lensCatalogue = nullptr;
        DbConnection *completeFrameCatalogue = nullptr;
        TIniFile *ini = nullptr;
        ImportedItemSettings itemSettings;
        // 0 button, 1 command line, 2 timer
        int modus = 0;
        // the masks of mode 1 (the program's arguments)
        QStringList arguments;
        // the log: ProgramDir + LogFileName, written when enabled (DebugMode)
        QString logPath;
        bool logEnabled = false;
        // one progress line of the dialog's memo
        std::function<void(const QString &)> memoLine;
        // The complete-frame step of an item (look-ups and downloads), run
        // before the file's transaction opens; unset: no item is a complete frame.
        std::function<CompleteFrameResult(const QDomElement &item, int position)> completeFrame;
        // lets the window repaint between files
        std::function<void()> keepAlive;
    };

    struct Result
    {
        int filesFound = 0;   // matches that were files and were opened
        bool failureMark = false;
        int rowsStored = 0;
    };

    explicit B2bImportRun(Context context);

    // The masks of the mode: mode 1 the arguments, modes 0 and 2
    // MAIN/AUTOXMLDIR (one mask, empty when the key is missing).
    QStringList masks() const;

    Result run();

private:
    void memoAndLog(const QString &text);
    void log(const QString &text);
    void importFile(const QString &path, Result &result);
    void noOrders(const QString &path, int number, Result &result);
    // a file whose rows could not be built or stored (none of them is kept)
    void notStored(const QString &path, const QString &reason, Result &result);

    Context m_context;
    // The lens catalogue's answers, kept for the whole run: nothing writes
    // to that catalogue while a run imports.
    std::shared_ptr<ImportedLookupCache> m_lensLookups = std::make_shared<ImportedLookupCache>();
};

// The files and folders a mask names: the folder part of the mask (the
// current folder when it has none) searched for the names that match its
// last element, wildcards * and ? matched without regard to letter case,
// in name order. Names that an earlier run gave handled files (".done",
// ".error") are left out.
QStringList SearchOrderFileMask(const QString &mask);

// What the dialog does once the run is over.
struct B2bRunEnd
{
    enum class Action { WaitForClose, Close, EndProgram };
    Action action = Action::WaitForClose;
    int exitCode = 0; // EndProgram: 404 when the failure mark is set, else 0
};
// importMode is MAIN/B2BIMPORTMODE: "KAVU" (exactly) is the integration
// mode of a command-line run.
B2bRunEnd EndOfB2bRun(int modus, const QString &importMode, const B2bImportRun::Result &result);

// The integration mode of the command line: a start with masks, while
// MAIN/AUTOXMLDIR is empty and MAIN/B2BIMPORTMODE is "KAVU".
bool IsIntegrationStart(const TIniFile &ini, const QStringList &arguments);

// The result file the calling program reads: ClientSend.Res in the
// process's working folder, replaced by one line, the code right-aligned
// in three characters ("404" or "  0"). False when it cannot be written.
QString IntegrationResultPath();
bool WriteIntegrationResult(int code);
void RemoveIntegrationResult();
