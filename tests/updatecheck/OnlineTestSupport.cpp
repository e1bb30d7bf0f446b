#include "OnlineTestSupport.h"

#include "Init.h"
#include "ServiceAccess.h"
#include "TestPeers.h"
#include "TracerModels.h"

#include <QBuffer>
#include <QDeadlineTimer>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QThread>

using namespace Qt::StringLiterals;

namespace {

bool runOpenssl(const QStringList &arguments)
{
    QProcess process;
    process.start(u"openssl"_s, arguments);
    return process.waitForFinished(60000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

} // namespace

SigningKey::SigningKey(Kind kind)
    : m_kind(kind)
{
    const QString privateKey = m_dir.filePath(u"private.pem"_s);
    const QStringList generate = kind == Ed25519
        ? QStringList { u"genpkey"_s, u"-algorithm"_s, u"ed25519"_s, u"-out"_s, privateKey }
        : QStringList { u"genpkey"_s, u"-algorithm"_s, u"RSA"_s, u"-pkeyopt"_s, u"rsa_keygen_bits:2048"_s, u"-out"_s,
              privateKey };
    m_valid = runOpenssl(generate)
        && runOpenssl({ u"pkey"_s, u"-in"_s, privateKey, u"-pubout"_s, u"-out"_s, m_dir.filePath(u"public.pem"_s) });
}

QByteArray SigningKey::publicPem() const
{
    return readFileBytes(m_dir.filePath(u"public.pem"_s));
}

QByteArray SigningKey::sign(const QByteArray &data) const
{
    const QString input = m_dir.filePath(u"data.bin"_s);
    const QString output = m_dir.filePath(u"data.sig"_s);
    writeFileBytes(input, data);
    QFile::remove(output);
    const QString privateKey = m_dir.filePath(u"private.pem"_s);
    const bool signedIt = m_kind == Ed25519
        ? runOpenssl(
            { u"pkeyutl"_s, u"-sign"_s, u"-rawin"_s, u"-inkey"_s, privateKey, u"-in"_s, input, u"-out"_s, output })
        : runOpenssl({ u"dgst"_s, u"-sha256"_s, u"-sign"_s, privateKey, u"-out"_s, output, input });
    return signedIt ? readFileBytes(output) : QByteArray();
}

RecordingUpdater::RecordingUpdater()
{
    const QByteArray record = m_dir.filePath(u"started.txt"_s).toUtf8();
    m_script = "#!/bin/sh\n"
               "{ printf 'cwd=%s\\n' \"$(pwd)\"; printf 'self=%s\\n' \"$0\";"
               " for a in \"$@\"; do printf 'arg=%s\\n' \"$a\"; done; } > '"
        + record + ".tmp' && mv '" + record + ".tmp' '" + record + "'\n";
}

bool RecordingUpdater::started() const
{
    return QFile::exists(recordPath());
}

QStringList RecordingUpdater::waitForRecord(int timeoutMs) const
{
    QDeadlineTimer deadline(timeoutMs);
    while (!started() && !deadline.hasExpired())
        QThread::msleep(20);
    if (!started())
        return {};
    return QString::fromUtf8(readFileBytes(recordPath())).split(u'\n', Qt::SkipEmptyParts);
}

OnlineFixture::OnlineFixture(const QString &brand)
    : base(DbEngine::SQLite, brand)
    , clock(QDateTime(QDate(2026, 3, 20), QTime(9, 30)))
{
    Init::ComputerName = u"KASSE1"_s;
    Init::BuildDate = u"01.03.2026"_s;
    FillTracerTable();
    writeInstallIni(sim.installIniEntries());
    FillCalcServiceUrls();
}

OnlineFixture::~OnlineFixture()
{
    Init::ComputerName.clear();
    Init::BuildDate.clear();
    Init::TracerTable.clear();
    Init::LanguageId = u"DE"_s;
}

void OnlineFixture::writeInstallIni(const QByteArray &serviceEntries)
{
    writeFileBytes(
        programFile(u"install.ini"_s), "[Install]\r\n" + serviceEntries + "UpdaterPublicKey=keys/updater.pem\r\n");
}

void OnlineFixture::useUnreachableService()
{
    const QByteArray host = SupplierSim::refusingUrl(QString()).mid(7).toUtf8();
    writeInstallIni("CalcServiceHost1=" + host + "\r\nCalcServiceHost2=" + host + "\r\n");
    FillCalcServiceUrls();
}

void OnlineFixture::useNoServiceAddress()
{
    writeInstallIni({});
    FillCalcServiceUrls();
}

void OnlineFixture::useOwnFtpServer()
{
    ftp = std::make_unique<OwnFtpServer>();
    base.useFtpServer(ftp->hostPort(), TestPeers::ftpUser(), TestPeers::ftpPassword());
}

void OnlineFixture::putOnServer(const QString &relative, const QByteArray &bytes)
{
    writeFileBytes(QDir(ftp->root()).filePath(relative), bytes);
}

void OnlineFixture::setUpdaterKey(const QByteArray &pem)
{
    writeFileBytes(programFile(u"keys/updater.pem"_s), pem);
}

QByteArray jpegPicture(int width, int height, Qt::GlobalColor colour)
{
    QImage picture(width, height, QImage::Format_RGB32);
    picture.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "JPEG");
    return bytes;
}

QString marketingAnswer(const QList<QStringList> &banners)
{
    QString files;
    for (const QStringList &banner : banners)
        files += u"<file><filename>%1</filename><content>%2</content><URL>%3</URL></file>"_s.arg(
            banner.value(0).toHtmlEscaped(), banner.value(1), banner.value(2).toHtmlEscaped());
    return u"<?xml version=\"1.0\" encoding=\"UTF-8\"?><GetSupplierMarketing><files>%1</files></GetSupplierMarketing>"_s
        .arg(files);
}
