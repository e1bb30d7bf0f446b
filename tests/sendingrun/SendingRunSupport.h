#pragma once

#include "BuiltTranslations.h"
#include "Cp1252.h"
#include "FakeMessageBox.h"
#include "Init.h"
#include "OrderEntryCatalogue.h"
#include "SendingRun.h"
#include "ServiceAccess.h"
#include "ServiceTestSupport.h"
#include "SupplierSim.h"
#include "TIniFile.h"

#include <QFile>
#include <QSqlQuery>
#include <QStringList>

// What the transmission form showed of a run.
struct RecordingRunView final : SendingRunView
{
    QStringList memo;   // plain lines as they stand, time-stamped ones with "[t] "
    // Every state in turn, so a test can check the order of changes and not just the last one.
    QList<bool> okStates;
    QList<int> progress;
    int orderMaximum = -1; // of the check pass
    int orderSteps = 0;
    QList<std::pair<int, int>> orderBars; // every setting, the check pass's first
    int refreshed = 0;
    int labelResets = 0;

    void setProgress(int position) override { progress.append(position); }
    // The first call belongs to the check pass and sets its counters; later ones are only listed.
    // After (0, 3) and three steps, orderSteps and orderMaximum are both 3; a following (0, 2)
    // leaves them so.
    void setOrderProgress(int position, int maximum) override
    {
        if (orderBars.isEmpty()) {
            orderSteps = position;
            orderMaximum = maximum;
        }
        orderBars.append({position, maximum});
    }
    void stepOrderProgress() override
    {
        // One bar means that the check pass is still under way; steps under later bars are not
        // counted.
        if (orderBars.size() == 1)
            ++orderSteps;
    }
    void addMemoLine(const QString &text) override { memo.append(QStringLiteral("[t] ") + text); }
    void addMemoText(const QString &text) override { memo.append(text); }
    // Lines written before a clear are lost to the test.
    void clearMemo() override { memo.clear(); }
    void refreshOrderList() override { ++refreshed; }
    void setOkEnabled(bool enabled) override { okStates.append(enabled); }
    void resetFileLabels() override { ++labelResets; }
};

// The main window as the run sees it: the list's order sequence, the grid
// and the refresh timer.
struct RecordingHost final : SendingRunHost
{
    // The run asks for this through orderSequence(); the test fills it, mostly by way of add().
    QList<qint64> sequence;
    bool timerEnabled = true;
    bool gridDetached = false;
    bool timerHeldInCheckPass = false;
    int reCalcs = 0;

    QList<qint64> orderSequence() const override { return sequence; }
    void detachGrid(bool detached) override { gridDetached = detached; }
    bool refreshTimerEnabled() const override { return timerEnabled; }
    void setRefreshTimerEnabled(bool enabled) override { timerEnabled = enabled; }
    void reCalc() override { ++reCalcs; }
};

// A program folder on the supplier stand-in, the brand NORVA with a
// customer login, the order-entry test catalogue and the orders database on
// the engine, German texts.
class SendingRunFixture
{
public:
    explicit SendingRunFixture(DbEngine engine)
        : catalogue(engine, OrderEntryCatalogue::Kind::QXD)
    {
        // Members are built before this body runs, and setIni relies on that: it writes through
        // Init::IniFile, which has to exist by now.
        Init::ConfigName = QStringLiteral("NORVA");
        Init::ActiveSupplier = QStringLiteral("NORVA");
        Init::DebugMode = true;
        setIni(QStringLiteral("NORVA"), QStringLiteral("Kundennr"), QStringLiteral("1234567"));
        setIni(QStringLiteral("NORVA"), QStringLiteral("KundenID"), QStringLiteral("geheim"));
        setIni(QStringLiteral("NORVA"), QStringLiteral("TransferMode"), QStringLiteral("SOAP"));
        // Keeps the status import out of the runs; a test of the import sets it back to 0.
        setIni(QStringLiteral("MAIN"), QStringLiteral("NOSTATIMP"), QStringLiteral("1"));
        FillCalcServiceUrls();
        QDir(folder.path()).mkpath(QStringLiteral("NORVA"));
        // Removes the catalogue's own orders, so statuses() lists only what the test adds.
        catalogue.orders->exec(QStringLiteral("DELETE FROM AUFTRAEGE"));
    }
    // The names are globals and would otherwise carry over into the next test of the process.
    ~SendingRunFixture()
    {
        Init::ConfigName.clear();
        Init::ActiveSupplier.clear();
    }

    static void setIni(const QString &section, const QString &key, const QString &value)
    {
        Init::IniFile->WriteString(section, key, value);
    }

    // An open lens order of both eyes that passes the checks.
    static QVariantMap cleanOrder(qint64 number)
    {
        // KOMMNR is built from the number, K-7 for order 7, so a test can find an order in a sent
        // document. Columns beginning with R and L describe the right and the left lens, which
        // makes two items per order.
        return {
            {QStringLiteral("AUFTNR"), number}, {QStringLiteral("STATUS"), QStringLiteral("O")},
            {QStringLiteral("LIEFERANT"), QStringLiteral("NORVA")}, {QStringLiteral("ISDELETED"), 0},
            {QStringLiteral("KOMMNR"), QStringLiteral("K-") + QString::number(number)},
            {QStringLiteral("RGLASCODE"), QStringLiteral("100001")}, {QStringLiteral("LGLASCODE"), QStringLiteral("100001")},
            {QStringLiteral("RDURCHM"), QStringLiteral("65")}, {QStringLiteral("LDURCHM"), QStringLiteral("65")},
            {QStringLiteral("RSPHAERE"), -1.25}, {QStringLiteral("LSPHAERE"), -1.0},
            {QStringLiteral("RZYLINDER"), -0.5}, {QStringLiteral("RACHSE"), 90}, {QStringLiteral("LZYLINDER"), -0.5},
            {QStringLiteral("LACHSE"), 90}, {QStringLiteral("PD_R"), 32.0}, {QStringLiteral("PD_L"), 31.5},
            {QStringLiteral("H_R"), 20.0}, {QStringLiteral("H_L"), 21.0}, {QStringLiteral("RINKLINATION"), -1.0},
            {QStringLiteral("RWRAP"), -1.0}, {QStringLiteral("LINKLINATION"), -1.0}, {QStringLiteral("LWRAP"), -1.0},
            {QStringLiteral("RRANDDICKE"), 0.0}, {QStringLiteral("LRANDDICKE"), 0.0},
        };
    }
    // Works on a copy of row. A key already present is replaced: cleanOrder(5) with STATUS S gives
    // the same order as already sent.
    static QVariantMap with(QVariantMap row, const QVariantMap &changes)
    {
        for (auto it = changes.cbegin(); it != changes.cend(); ++it)
            row.insert(it.key(), it.value());
        return row;
    }

    // With listed false the order is in the table but not in the host's list.
    void add(const QVariantMap &row, bool listed = true)
    {
        catalogue.addOrder(row);
        if (listed)
            host.sequence.append(row.value(QStringLiteral("AUFTNR")).toLongLong());
    }

    SendingRun::Result run(const QString &oneSpecific = {})
    {
        view = {};
        sim.clearRequests();
        SendingRun sending({*catalogue.orders, *catalogue.lens, *catalogue.frame}, view, host);
        sending.setOneSpecific(oneSpecific);
        return sending.Run();
    }

    // STATUS of every order, "number:status" in order-number order.
    QStringList statuses()
    {
        QStringList list;
        QSqlQuery q = catalogue.orders->exec(QStringLiteral("SELECT AUFTNR, STATUS FROM AUFTRAEGE ORDER BY AUFTNR"));
        while (q.next())
            list.append(q.value(0).toString() + u':' + q.value(1).toString());
        return list;
    }

    QStringList checkLogLines() const
    {
        // No log counts as a log without lines.
        if (!QFile::exists(SendingRun::checkLogPath()))
            return {};
        const QString text = Cp1252::decode(readFileBytes(SendingRun::checkLogPath()));
        // The stamp takes 10 + 1 + 12 characters and a blank, 24 in all. A line that is no longer
        // than this, or has no dot as its third character, is kept whole; the length test also
        // guards at(2).
        QStringList lines;
        // each line starts with its time stamp "dd.mm.yyyy hh:nn:ss.zzz "
        for (const QString &line : text.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts))
            lines.append(line.size() > 24 && line.at(2) == u'.' ? line.mid(24) : line);
        return lines;
    }

    // Members are built from top to bottom and destroyed in reverse: folder takes sim, so sim has
    // to come first and outlives it.
    SupplierSim sim;
    ProgramFolder folder {sim};
    BuiltTranslations texts;
    OrderEntryCatalogue catalogue;
    FakeMessageBox boxes;
    RecordingRunView view;
    RecordingHost host;
};
