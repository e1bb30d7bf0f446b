#pragma once

#include "BuiltTranslations.h"
#include "Cp1252.h"
#include "DbConnection.h"
#include "DbTestSupport.h"
#include "FakeDialHelper.h"
#include "FixedClock.h"
#include "Init.h"
#include "OrderTransfer.h"
#include "Schema.h"
#include "SchemaStatements.h"
#include "ServiceAccess.h"
#include "ServiceTestSupport.h"
#include "SupplierSim.h"
#include "TIniFile.h"
#include "TestSupport.h"
#include "Translations.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>
#include <QStringList>
#include <QThread>

#include <memory>

// What the sending form was shown.
struct RecordingTransferView final : OrderTransferView
{
    QStringList memo;
    QList<int> progress;
    int okEnabled = 0;
    int refreshed = 0;
    int orderProgressCalls = 0;

    void setProgress(int position) override { progress.append(position); }
    void setOrderProgress(int, int) override { ++orderProgressCalls; }
    void addMemoLine(const QString &text) override { memo.append(text); }
    void enableOk() override { ++okEnabled; }
    void refreshOrderList() override { ++refreshed; }
};

// Waits until the condition holds (a peer's log line arrives after its
// answer), at most the ceiling; the condition's last value.
template <typename Condition>
bool waitUntil(Condition condition)
{
    QDeadlineTimer deadline(waitCeilingMs());
    while (!condition() && !deadline.hasExpired())
        QThread::msleep(20);
    return condition();
}

// The text of a translation key, as the memo shows it.
inline QString T(const char *key)
{
    return GetTranslation(QString::fromLatin1(key));
}

// A program folder with the stand-in as the calculation service (and, when
// asked, as the partner's FTP inbox), the brand NORVA with customer number
// 4711 and password "geheim", an order table on the engine, the texts in
// English, and a clock standing at 18.12.2026 09:05:07.
class TransferFixture
{
public:
    explicit TransferFixture(DbEngine engine, bool withFtpInbox = false)
        : sim(withFtpInbox)
        , scratch(engine)
    {
        Init::ConfigName = QStringLiteral("NORVA");
        Init::ActiveSupplier = QStringLiteral("NORVA");
        Init::DebugMode = true;
        Init::ExportMaster.clear();
        Init::ServiceTimeout = 0;
        setIni(QStringLiteral("NORVA"), QStringLiteral("Kundennr"), QStringLiteral("4711"));
        setIni(QStringLiteral("NORVA"), QStringLiteral("KundenID"), QStringLiteral("geheim"));
        FillCalcServiceUrls();
        QDir().mkpath(supplierFolder());

        orders = openOrdersWithShortLockWaits(scratch);
    }
    ~TransferFixture()
    {
        Init::ConfigName.clear();
        Init::ActiveSupplier.clear();
        Init::ExportMaster.clear();
    }

    void setIni(const QString &section, const QString &key, const QString &value)
    {
        Init::IniFile->WriteString(section, key, value);
    }
    // install.ini: the stand-in's service hosts and the extra lines.
    void setInstall(const QByteArray &extra)
    {
        writeFileBytes(folder.path() + QStringLiteral("/install.ini"), "[Install]\r\n" + sim.installIniEntries() + extra);
    }
    void usePartnerInbox(const QString &hostPort, const QString &password = SupplierSim::FtpPassword)
    {
        setInstall("PartnerFtpHost=" + hostPort.toUtf8() + "\r\nPartnerFtpPassword=" + password.toUtf8() + "\r\n");
    }

    QString supplierFolder() const { return folder.path() + QStringLiteral("/NORVA"); }
    QString documentPath() const { return supplierFolder() + QStringLiteral("/b2boptic.xml"); }
    // The name of the copy at the fixture's clock.
    QString copyPath(const QString &stamp = QStringLiteral("20261218090507")) const
    {
        return supplierFolder() + QStringLiteral("/b2boptic_0004711_") + stamp + QStringLiteral(".xml");
    }
    QStringList supplierFiles() const
    {
        return QDir(supplierFolder()).entryList(QDir::Files, QDir::Name);
    }

    QByteArray writeDocument(const QByteArray &body = {})
    {
        const QByteArray bytes = body.isEmpty()
            ? QByteArray("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<b2bRezod><header/><items><item><referenceNo>101"
                         "</referenceNo><remark>Brille für Frau Müller</remark></item></items></b2bRezod>\n")
            : body;
        writeFileBytes(documentPath(), bytes);
        return bytes;
    }

    void addOrder(qint64 number, const QString &status = QStringLiteral("O"),
        const QString &supplier = QStringLiteral("NORVA"), const QString &type = QString(),
        const QString &goodsParts = QString())
    {
        orders->exec(orders->sqlName(QStringLiteral(
                         "insert into [AUFTRAEGE] ([AUFTNR], [LIEFERANT], [STATUS], [ORDERTYP], [KOMMNR], [BEMERKUNG], "
                         "[GOODSPARTS], [ISDELETED]) values (?, ?, ?, ?, ?, ?, ?, 0)")),
            {number, supplier, status, type, QStringLiteral(" K-%1 ").arg(number),
                QStringLiteral(" Bemerkung %1 ").arg(number), goodsParts});
    }

    // STATUS|SENDEDATEI|SENDEDATUM of an order.
    QString marks(qint64 number)
    {
        QSqlQuery q = orders->exec(orders->sqlName(QStringLiteral(
                                       "select [STATUS], [SENDEDATEI], [SENDEDATUM] from [AUFTRAEGE] where [AUFTNR] = ?")),
            {number});
        if (!q.next())
            return QStringLiteral("<no row>");
        return q.value(0).toString() + u'|' + q.value(1).toString() + u'|' + q.value(2).toString();
    }

    OrderTransferResult transfer(const QString &sentList)
    {
        OrderTransferContext context{*orders, view, dialUp, [this] { ++finished; }};
        context.ftpRetryPauseMs = 20;
        return TransferOrderFile(sentList, context);
    }

    QString logText() const { return Cp1252::decode(readFileBytes(Init::LogPath())); }

    FixedClock clock{QDateTime(QDate(2026, 12, 18), QTime(9, 5, 7))};
    SupplierSim sim;
    ProgramFolder folder{sim};
    BuiltTranslations texts{QStringLiteral("EN")};
    ScratchDatabases scratch;
    std::unique_ptr<DbConnection> orders;
    RecordingTransferView view;
    DialUpSession dialUp;
    int finished = 0;
};
