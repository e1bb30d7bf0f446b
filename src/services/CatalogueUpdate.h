#pragma once

#include "CatalogueArchiveName.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class DbConnection;
class QTemporaryDir;

// What the catalogue update shows while it runs; its window implements it.
class CatalogueUpdateView
{
public:
    virtual ~CatalogueUpdateView() = default;

    // The window's buttons are disabled while a run is under way.
    virtual void setRunning(bool running) = 0;
    virtual void clearLines() = 0;
    virtual void addLine(const QString &text) = 0;
    // The overall progress, or the bytes of a download (maximum 0: busy).
    virtual void setProgress(qint64 position, qint64 maximum) = 0;
    // The lines of the table being filled.
    virtual void setTableProgress(qint64 position, qint64 maximum) = 0;
    virtual void showNewCatalogue(const CatalogueInfo &info) = 0;
    // The archive the operator picks; the empty text when cancelled.
    virtual QString chooseArchiveFile() = 0;
};

// The update of the lens catalogue: the supplier's current catalogue archive
// is fetched from the update server by FTP, through the calculation service,
// or taken from a file; the seventeen catalogue tables are replaced by it in
// one transaction, the complete-frame cache is cleared, the favourites are
// brought in line and the lists that depend on the catalogue are reloaded.
//
// A run that fails keeps the old catalogue and its additional files (edging
// locks, drill holes, supplier frames) as they were; a dial-up line that the
// run dialled is hung up once the network is no longer needed, whatever the
// outcome. Names that come from the server, the service or a file are used
// only when they are bare file names.
class CatalogueUpdate
{
public:
    // The result codes; the text of each is the translation of "IMPORT_ERR"
    // followed by the code as two digits.
    enum Status {
        Success = 0,
        DialFailed = 1,
        NoConnection = 2,
        NoArchiveName = 3, // directory, listing or service answer
        NotZipName = 5,
        NoFileChosen = 6,
        Declined = 7,
        DownloadFailed = 8,
        ExtraFileFailed = 9,
        TableFileMissing = 10,
        ImportFailed = 12, // the archive could not be imported; the old catalogue stays
        CleanUpFailed = 13, // the catalogue was replaced, the clean-up after it failed
    };

    enum Kind { StandardOnline = 1, FromFile = 3 };

    struct Timeouts
    {
        int ftpConnectMs = 15000;
        int ftpReceiveMs = 60000;
        int dialMs = 120000;
    };

    // orders: the main window's orders connection (the open-orders test);
    // lensCatalogue: LENSDATA6, the catalogue replaced; completeFrame:
    // LENSDATAKB6, whose catalogue tables are emptied.
    CatalogueUpdate(
        DbConnection &orders, DbConnection &lensCatalogue, DbConnection &completeFrame, CatalogueUpdateView &view);
    ~CatalogueUpdate();

    // 0: started by the operator (asks before anything is replaced and
    // refuses while open orders exist); 1: started by the daily update check.
    int Modus = 0;
    Timeouts timeouts;
    // The main window's reload of the decentration table, after every run.
    std::function<void()> loadDecDB;

    // One run; returns ImportStatus.
    int ImportIt(Kind kind);

    int ImportStatus() const { return m_status; }
    // The text of a result code.
    static QString StatusText(int status);

private:
    void runSteps(Kind kind);
    bool openOrdersRefuse();
    void dialUp();
    void hangUp();
    void findArchiveOnServer();
    void findArchiveByService();
    void chooseArchiveFile();
    void acceptArchiveName(const QString &name);
    CatalogueInfo currentCatalogue();
    void showAndConfirm();
    void downloadFromServer();
    void downloadByService();
    // Writes one named file to a target path; false when it could not.
    using FileFetch = std::function<bool(const QString &name, const QString &target, bool isArchive)>;
    void downloadFiles(const FileFetch &fetch);
    bool writeServiceFile(const QString &name, const QString &target);
    void importArchive();
    void installExtraFiles();
    void clearCompleteFrameCache();
    void removeNotOrderableOnline();
    void updateFavourites();
    void finish();

    void fail(int status);
    void log(const QString &text) const;
    QString brandFolder() const;
    void clearCustomerGroupCode();

    DbConnection &m_orders;
    DbConnection &m_lensCatalogue;
    DbConnection &m_completeFrame;
    CatalogueUpdateView &m_view;

    int m_status = Success;
    QString m_archiveName;
    QString m_archivePath;
    QString m_dialEntry;
    bool m_dialled = false;
    QStringList m_serverDirectory;
    // the additional files of this run until the catalogue is in place
    std::unique_ptr<QTemporaryDir> m_staging;
    // the service login
    qint32 m_customerNumber = 0;
    QString m_password;
    QString m_manufacturer;
};
