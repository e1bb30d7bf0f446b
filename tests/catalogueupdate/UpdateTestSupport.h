#pragma once

#include "CatalogueFixtures.h"
#include "CatalogueUpdate.h"
#include "DbConnection.h"
#include "DbTestSupport.h"
#include "FakeDialHelper.h"
#include "BuiltTranslations.h"
#include "OwnFtpServer.h"
#include "TestSupport.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QList>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>
#include <memory>

// What the update showed.
struct RecordingView final : CatalogueUpdateView
{
    QStringList lines;
    QList<std::pair<qint64, qint64>> progress;
    qint64 tableProgressCalls = 0;
    QList<bool> running;
    QList<CatalogueInfo> shown;
    QString chosenFile;
    int choices = 0;
    std::function<void(qint64, qint64)> onProgress;

    void setRunning(bool value) override { running.append(value); }
    void clearLines() override { lines.clear(); }
    void addLine(const QString &text) override { lines.append(text); }
    void setProgress(qint64 position, qint64 maximum) override
    {
        progress.append({ position, maximum });
        if (onProgress)
            onProgress(position, maximum);
    }
    void setTableProgress(qint64, qint64) override { ++tableProgressCalls; }
    void showNewCatalogue(const CatalogueInfo &info) override { shown.append(info); }
    QString chooseArchiveFile() override
    {
        ++choices;
        return chosenFile;
    }
};


// A program folder on one engine for the update: ZK4.INI with a brand
// section, the orders database, the lens catalogue with an old catalogue in
// it and the complete-frame catalogue with a data set, all where the main
// window has them (with MySQL on the MariaDB test server, under a prefix of
// this test's own); the settings globals are put back afterwards.
class UpdateFixture
{
public:
    UpdateFixture(DbEngine engine, const QString &brand);
    ~UpdateFixture();

    QString programDir() const { return scratch.folder(); }
    QString brandDir() const { return QDir(programDir()).filePath(brand); }
    QString programFile(const QString &relative) const { return QDir(programDir()).filePath(relative); }
    QString brandFile(const QString &name) const { return QDir(brandDir()).filePath(name); }

    void setIni(const QString &section, const QString &key, const QString &value);
    // The update server is the FTP test server (or another at host:port).
    void useFtpServer(const QString &hostPort, const QString &user, const QString &password);
    void addOrder(int number, const QString &status, int deleted);

    // The lens codes of LENSTYPE, sorted; a HEAD value; the rows of a table.
    QStringList lensCodes();
    QString head(const QString &field);
    int rows(DbConnection &connection, const QString &table);
    int completeFrameRows();
    // Names in the brand folder that the update leaves only while it runs.
    QStringList leftovers() const;

    std::unique_ptr<CatalogueUpdate> makeUpdate(CatalogueUpdateView &view);

    ScratchDatabases scratch;
    const QString brand;
    std::unique_ptr<DbConnection> orders;
    std::unique_ptr<DbConnection> lens;
    std::unique_ptr<DbConnection> frame;
    int decentrationReloads = 0;

private:
    BuiltTranslations m_translations;
};

// The new catalogue: the fixture delivery of the import tests with its HEAD
// naming the manufacturer and the date, and optionally an entry of random
// bytes that makes the archive that large.
QByteArray newCatalogueArchive(int paddingBytes = 0);
ZipEntries newCatalogueEntries(int paddingBytes = 0);
QByteArray zipBytes(const ZipEntries &entries);

// The brand directory of the update server on the FTP test server (removed
// afterwards): the archive, the edging-lock list and the drill-hole archive.
class FtpBrandTree
{
public:
    FtpBrandTree(const QString &root, const QString &brand);
    ~FtpBrandTree();
    void put(const QString &relative, const QByteArray &bytes);
    QString path(const QString &relative) const { return QDir(m_dir).filePath(relative); }

private:
    QString m_dir;
};

inline const QString kOldArchive = QStringLiteral("VEJK-SF6-STD-DE-20250101.ZIP");
inline const QString kNewArchive = QStringLiteral("VEJK-SF6-STD-DE-20260301.ZIP");
inline const QByteArray kNewEdgingLocks = "000123000\r\n000457111\r\n";
inline const QByteArray kDrillHoles = "<drillholes version=\"2026\"/>";

// Fills the tree as the supplier does: an older archive listed before the
// current one, the additional files beside them (FRAMEDB_SUP.ZI2 missing).
void fillUpdateServer(FtpBrandTree &tree, const QByteArray &archive = newCatalogueArchive());

