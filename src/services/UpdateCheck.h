#pragma once

#include "UpdateBanners.h"

#include <QDate>
#include <QString>

#include <functional>

class DbConnection;
class ITQCalcService;

// The two rows of the update check: the installed software and the
// installed lens catalogue, each compared with what the supplier offers.
struct UpdateRow
{
    enum State {
        Open, // not compared (yet)
        UpToDate,
        Outdated, // the update button of the row is offered
        Unknown, // a date is not a date: nothing can be said
        NotReached, // no online date could be fetched: nothing was compared
    };

    QString yourDate;
    QString onlineDate;
    State state = Open;
    QString verdict;
};

// What the update check shows; its window implements it.
class UpdateCheckView
{
public:
    enum Row { Software, Catalogue };

    virtual ~UpdateCheckView() = default;

    // The OK button is disabled while a check runs.
    virtual void setChecking(bool checking) = 0;
    virtual void setStatus(const QString &text) = 0;
    virtual void addLine(const QString &text) = 0;
    virtual void showRow(Row row, const UpdateRow &state) = 0;
    virtual void showBanner(const TDisplayList &banner) = 0;
    // From now on the banners follow one another.
    virtual void startBannerRotation() = 0;
};

// The daily update check: compares the installed software (BuildDate) and
// the installed lens catalogue (HEAD "Valid-from") with what the supplier
// offers (the update server's UPDATE.TXT and catalogue listing, or the
// calculation service), reports the workstation's set-up to the supplier,
// loads the supplier's banners, and enforces the grace period: an offered
// update older than MAIN/UpdateGracePeriod days (default 14) that is still
// not installed locks the main window's order buttons.
//
// Nothing of the check is fatal: a service or server that does not answer,
// or a date that is not a date, leaves its row unmarked or unknown.
class UpdateCheck
{
public:
    struct Timeouts
    {
        int ftpConnectMs = 15000;
        int ftpReceiveMs = 60000;
        int dialMs = 120000;
        // pauses after the connection and after each directory change
        unsigned connectPauseMs = 2000;
        unsigned directoryPauseMs = 1000;
    };

    // lensCatalogue: the main window's lens-data connection (LENSDATA6).
    UpdateCheck(DbConnection &lensCatalogue, UpdateCheckView &view);

    Timeouts timeouts;
    // Disables the main window's order buttons (new lens order, complete
    // spectacles, stock-lens grid order, trade goods, archive view, order
    // import); nothing here enables them again.
    std::function<void()> lockOrderButtons;

    // One check.
    void run();

    // The check asked for the window to close at its end (a failed dial-up).
    bool closeRequested() const { return m_closeRequested; }
    const UpdateRow &row(UpdateCheckView::Row which) const
    {
        return which == UpdateCheckView::Software ? m_software : m_catalogue;
    }
    // A row was found outdated.
    bool outdated() const;
    // The OK button: with no row outdated and the catalogue compared with
    // an online date, MAIN/LastUpdateCheck := today's day number, so the
    // check does not come again today. A check that reached nothing (or has
    // not run yet) comes again at the next start.
    void acknowledge();

    UpdateBanners &banners() { return m_banners; }
    // ProgramDir/UpdateInfo<MAIN/Language>.PDF
    static QString InformationPdfPath();
    // The workstation's set-up as reported to the supplier (PUT_INFO).
    static QString WorkstationReport();

private:
    void reset();
    QDate installedCatalogueDate();
    void reportWorkstation(ITQCalcService *service);
    void loadBanners(ITQCalcService *service, bool tanListLoaded);
    bool dialUp();
    QString onlineInfoFromServer();
    QString onlineInfoFromService(ITQCalcService *service);
    void compareSoftware();
    void compareCatalogue(const QString &onlineCatalogueName);
    void judge(UpdateCheckView::Row which, UpdateRow &row, const QDate &installed, const QDate &offered,
        const char *outdatedKey, const char *upToDateKey, const char *lockKey);
    void status(const QString &key);
    // A memo line and an always-written log line naming the host (never
    // an access) that did not answer, or saying that none is configured
    // (noneKey) when the host is empty; once per host and check.
    void reportUnreachable(const char *memoKey, const char *noneKey, const QString &what, const QString &host);
    void show(UpdateCheckView::Row which);
    void log(const QString &text) const;

    DbConnection &m_lensCatalogue;
    UpdateCheckView &m_view;
    UpdateBanners m_banners;
    UpdateRow m_software;
    UpdateRow m_catalogue;
    bool m_closeRequested = false;
    bool m_dialled = false;
    QStringList m_unreachable;
    QString m_dialEntry;
    // the service login
    qint32 m_customerNumber = 0;
    QString m_password;
    QString m_manufacturer;
};
