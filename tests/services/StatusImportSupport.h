/*
 * Lets a test run the order status import end to end against a simulated service and a scratch
 * database, with a recording object in place of the window. A test adds orders, gives the
 * simulator an answer built by statusAnswer, calls runImport and then looks at the order rows, the
 * view, the log and the confirmations sent back. The fixture works through the global Init
 * settings, so only one may be alive at a time.
 */
#pragma once

#include "Cp1252.h"
#include "BuiltTranslations.h"
#include "DbConnection.h"
#include "DbTestSupport.h"
#include "Init.h"
#include "OrderStatusImport.h"
#include "Schema.h"
#include "SchemaStatements.h"
#include "ServiceAccess.h"
#include "ServiceTestSupport.h"
#include "Translations.h"

#include <gtest/gtest.h>

#include <QSqlQuery>
#include <QStringList>

#include <memory>


// What the import showed.
struct RecordingView final : OrderStatusImportView
{
    QStringList memo;
    // Stays -1 until the import sets a maximum, which keeps "never set" apart from a maximum of 0.
    int maximum = -1;
    int steps = 0;
    int changed = 0;

    void clearMemo() override { memo.clear(); }
    // The mark keeps both kinds of memo output apart in one list: "A" is recorded as "[t] A" here
    // and as "A" by addMemoText.
    void addMemoLine(const QString &text) override { memo.append(QStringLiteral("[t] ") + text); }
    void addMemoText(const QString &text) override { memo.append(text); }
    void setProgressMaximum(int value) override { maximum = value; }
    void stepProgress() override { ++steps; }
    void refreshOrderList() override { ++changed; }
};

// One status entry of an answer.
struct StatusEntry
{
    QString referenceNo;
    QString orderStatus;
    QString confirmedOrderId;
    QString estimatedDeliveryDate;
    // Null leaves the element out of the answer; an empty but non-null text writes an empty
    // element.
    QString referenceNo2;
};

inline QString xmlEscaped(const QString &text)
{
    // The HTML escapes for <, >, & and the double quote are valid in XML too: "A&B" becomes
    // "A&amp;B".
    return text.toHtmlEscaped();
}

// An answer of GetOrderStatusIncrementalWithConfirmation.
inline QString statusAnswer(const QString &confirmationId, const QList<StatusEntry> &entries)
{
    QString xml = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><OrderStatus><ConfirmationId>")
        + xmlEscaped(confirmationId) + QStringLiteral("</ConfirmationId><items>");
    // Entries keep their order and duplicates. An empty list still gives an empty items element.
    for (const StatusEntry &e : entries) {
        xml += QStringLiteral("<item><referenceNo>") + xmlEscaped(e.referenceNo) + QStringLiteral("</referenceNo>");
        if (!e.referenceNo2.isNull())
            xml += QStringLiteral("<referenceNo2>") + xmlEscaped(e.referenceNo2) + QStringLiteral("</referenceNo2>");
        xml += QStringLiteral("<orderStatus>") + xmlEscaped(e.orderStatus) + QStringLiteral("</orderStatus>")
            + QStringLiteral("<confirmedOrderId>") + xmlEscaped(e.confirmedOrderId)
            + QStringLiteral("</confirmedOrderId><estimatedDeliveryDate>") + xmlEscaped(e.estimatedDeliveryDate)
            + QStringLiteral("</estimatedDeliveryDate></item>");
    }
    return xml + QStringLiteral("</items></OrderStatus>");
}

// A program folder with the stand-in as the calculation service, the brand
// NORVA with a customer login, an order table on the engine and the texts
// in German.
class StatusImportFixture
{
public:
    // The members are built before this body runs, so the program folder is in place when the
    // settings are written through Init::IniFile.
    explicit StatusImportFixture(DbEngine engine)
        : scratch(engine)
    {
        Init::ConfigName = QStringLiteral("NORVA");
        Init::ActiveSupplier = QStringLiteral("NORVA");
        Init::DebugMode = true;
        Init::IniFile->WriteString(QStringLiteral("NORVA"), QStringLiteral("Kundennr"), QStringLiteral("1234567"));
        Init::IniFile->WriteString(QStringLiteral("NORVA"), QStringLiteral("KundenID"), QStringLiteral("geheim"));
        FillCalcServiceUrls();

        orders = openOrdersWithShortLockWaits(scratch);
    }
    ~StatusImportFixture()
    {
        // Init outlives the fixture, so these names would otherwise carry over into the next test
        // of the process.
        Init::ConfigName.clear();
        Init::ActiveSupplier.clear();
    }

    void addOrder(qint64 number, const QString &status, const QString &kommnr = {}, const QString &kommtext = {},
        const QString &supplier = QStringLiteral("NORVA"))
    {
        // The values are bound in column order, so supplier comes second although it is the last
        // parameter. The bracketed names go through sqlName to suit the engine in use.
        orders->exec(orders->sqlName(QStringLiteral(
                         "insert into [AUFTRAEGE] ([AUFTNR], [LIEFERANT], [STATUS], [KOMMNR], [KOMMTEXT], [ISDELETED]) "
                         "values (?, ?, ?, ?, ?, 0)")),
            {number, supplier, status, kommnr, kommtext});
    }

    // LIEFERDATUM and LIEFSTATUS of an order, "|" between them.
    QString delivery(qint64 number)
    {
        QSqlQuery q = orders->exec(
            orders->sqlName(QStringLiteral("select [LIEFERDATUM], [LIEFSTATUS], [STATUS] from [AUFTRAEGE] where [AUFTNR] = ?")),
            {number});
        // Cannot be mistaken for a row, whose text contains "|"; a row with both columns empty
        // gives just "|".
        if (!q.next())
            return QStringLiteral("<no row>");
        // Guards against an import that writes some other STATUS. The check is not fatal, so the
        // text is still returned.
        EXPECT_TRUE(q.value(2).toString() == QStringLiteral("O") || q.value(2).toString() == QStringLiteral("S")
            || q.value(2).toString() == QStringLiteral("X"));
        return q.value(0).toString() + u'|' + q.value(1).toString();
    }

    OrderStatusImport::Result runImport()
    {
        // Each run has a new import object but the same view, so steps and changed add up over
        // several runs in one test.
        OrderStatusImport import(*orders, view);
        return import.run();
    }

    // The log is written in code page 1252; decoding it lets tests compare umlauts as text.
    QString logText() const { return Cp1252::decode(readFileBytes(Init::LogPath())); }

    QList<SimRequest> confirmations() const
    {
        return sim.soapRequests(QStringLiteral("ConfirmOrderStatusIncremental"));
    }

    // The order matters: folder needs sim, and orders comes after scratch so that the connection
    // is closed before the scratch databases go away.
    SupplierSim sim;
    ProgramFolder folder {sim};
    BuiltTranslations texts;
    ScratchDatabases scratch;
    std::unique_ptr<DbConnection> orders;
    RecordingView view;
};
