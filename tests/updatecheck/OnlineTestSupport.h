#pragma once

#include "FixedClock.h"
#include "SupplierSim.h"
#include "UpdateTestSupport.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

// A key pair for signing updaters, made with the openssl command line as
// the supplier would make it: Ed25519 signs the bytes, RSA their SHA-256
// digest.
class SigningKey
{
public:
    enum Kind { Ed25519, Rsa };

    explicit SigningKey(Kind kind);

    bool isValid() const { return m_valid; }
    QByteArray publicPem() const;
    // The detached signature of the bytes (empty when openssl failed).
    QByteArray sign(const QByteArray &data) const;

private:
    QTemporaryDir m_dir;
    Kind m_kind;
    bool m_valid = false;
};

// A stand-in for the supplier's updater: a shell script that writes how it
// was started (its working folder, its path and each argument, one a line)
// into a record file outside the folder it runs in.
class RecordingUpdater
{
public:
    RecordingUpdater();

    QByteArray script() const { return m_script; }
    QString recordPath() const { return m_dir.filePath(QStringLiteral("started.txt")); }
    // Waits (bounded) for the record; empty when the updater did not run.
    QStringList waitForRecord(int timeoutMs = 10000) const;
    bool started() const;

private:
    QTemporaryDir m_dir;
    QByteArray m_script;
};

// A program folder of the brand NORVA (service code VEJK) whose
// calculation service is the supplier stand-in and whose install.ini names
// the updater key keys/updater.pem; the update server is an FTP server of
// the test's own once useOwnFtpServer() ran. The workstation is "KASSE1",
// the program's release date 01.03.2026, and the clock stands at the date
// given (changed with clock.set).
class OnlineFixture
{
public:
    explicit OnlineFixture(const QString &brand = QStringLiteral("NORVA"));
    ~OnlineFixture();

    void setIni(const QString &section, const QString &key, const QString &value) { base.setIni(section, key, value); }
    void useOwnFtpServer();
    // A file in the login directory of the own FTP server.
    void putOnServer(const QString &relative, const QByteArray &bytes);
    void setUpdaterKey(const QByteArray &pem);
    // install.ini without a service host that answers.
    void useUnreachableService();
    // install.ini without any service host.
    void useNoServiceAddress();
    QString programFile(const QString &relative) const { return base.programFile(relative); }

    UpdateFixture base;
    SupplierSim sim;
    std::unique_ptr<OwnFtpServer> ftp;
    FixedClock clock;
    // where the software update makes its private folders
    QTemporaryDir privateBase;

private:
    void writeInstallIni(const QByteArray &serviceEntries);
};

// A JPEG picture of the given size and colour, and its Base64.
QByteArray jpegPicture(int width, int height, Qt::GlobalColor colour);
// The supplier's marketing answer for (filename, Base64 content, URL) triples.
QString marketingAnswer(const QList<QStringList> &banners);
