#pragma once

#include <QString>

#include <functional>
#include <memory>

class QTemporaryDir;
class UpdateServer;

// What the software update shows while it runs; its window implements it.
class SoftwareUpdateView
{
public:
    virtual ~SoftwareUpdateView() = default;
    virtual void clearLines() = 0;
    virtual void addLine(const QString &text) = 0;
    // The bytes of the running download (total 0: not known).
    virtual void setProgress(qint64 done, qint64 total) = 0;
};

// The software update: fetches the information line of the offered version
// (UPDATE.TXT) from the update server or the calculation service, asks the
// operator, downloads the updater with its detached signature into a
// private folder of its own, checks the signature against the public key of
// the installation, starts that file with the program folder as its
// argument and ends the program, so that the updater can replace the
// program's files. An updater that is not signed by the supplier's key is
// never started; nothing else that lies around is ever started either.
class SoftwareUpdate
{
public:
    enum Result {
        Ended, // the window closes, the program keeps running
        UpdaterStarted, // the program ends
    };

    struct Timeouts
    {
        int ftpConnectMs = 15000;
        int ftpReceiveMs = 60000;
        int dialMs = 120000;
        unsigned connectPauseMs = 2000; // after the connection
    };

    explicit SoftwareUpdate(SoftwareUpdateView &view);
    ~SoftwareUpdate();

    // 1: started from the update check; the FTP route installs without
    // asking. 0: the operator is asked first.
    int Modus = 0;
    Timeouts timeouts;
    // Where the updater's private folder is made; the system's folder for
    // temporary files when empty.
    QString privateFolderBase;
    // Ends the program once the updater runs.
    std::function<void()> quit;

    Result run();

    // The updater this run started and its arguments (empty when none).
    QString startedUpdater() const { return m_started; }

private:
    Result runSteps();
    bool fetchInformationFromServer();
    Result installFromServer(const QString &information);
    Result installFromService(const QString &information);
    Result startUpdater(
        const QString &path, const QStringList &arguments, const QString &information, const QString &notice);
    bool prepareFolder();
    QString askInformation(bool *answered);
    void hangUp();
    Result fail(const QString &reason);
    Result refuse(const QString &reason);
    void box(const QString &captionKey, const QString &text);
    void log(const QString &text) const;

    SoftwareUpdateView &m_view;
    std::unique_ptr<UpdateServer> m_server;
    std::unique_ptr<QTemporaryDir> m_folder;
    QString m_keyPath;
    QString m_started;
    bool m_dialled = false;
    QString m_dialEntry;
    // the service login
    qint32 m_customerNumber = 0;
    QString m_password;
    QString m_manufacturer;
};
