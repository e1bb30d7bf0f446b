#pragma once

#include "OrderList.h"
#include "OrderPopupRules.h"
#include "TimerModes.h"

#include <QHash>
#include <QMainWindow>
#include <QStringList>

#include <functional>
#include <memory>

class DbConnection;
class MainDatabases;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QTabWidget;
class QTimer;
class QToolButton;
class TOrderGrid;
struct WindowGeometry;

// How the main window is started.
struct MainWindowOptions
{
    // How long the start-up splash stays (its close timer).
    int splashMilliseconds = 4000;
    // The program's command-line arguments (without the program itself).
    QStringList arguments;
};

// The windows of other parts of the program that the main window's timers
// and buttons open. Each is set when its window exists; an unset one is
// not run (and its button stays disabled).
struct MainWindowModules
{
    std::function<bool()> orderEntryVisible;
    std::function<bool()> updateCheckVisible;
    std::function<bool()> statusImportVisible;
    std::function<void()> runUpdateCheck;
    std::function<void()> loadTanList;
    std::function<void()> runStatusImport;
    std::function<void(int modus)> runXmlImport;
    // The archive view was switched on or off.
    std::function<void(bool archive)> archiveModeChanged;
    // Loads the order opened in the order entry's row source and shows it.
    std::function<void()> startEdit;
    // The quick view of the list's current order, shown modally.
    std::function<void()> showOrderInfo;
};

// The main window: the tool bar that opens every module, the filter bar
// and the list of orders. Its constructor is the form's creation (title,
// icon); FormShow is the program's start-up, run once while the window is
// shown and before the other windows exist.
class THauptform : public QMainWindow
{
    Q_OBJECT

public:
    explicit THauptform(const MainWindowOptions &options = {}, QWidget *parent = nullptr);
    ~THauptform() override;

    // The start-up: texts, splash, geometry, conversion, the four
    // databases and their check, the translation merge, ageing and
    // archiving, the order list, tool bar and timers. A database that
    // cannot be opened (or another database or file error) throws
    // StartupError, its message without the password; the program then
    // ends.
    void FormShow();
    // Shows the window where and as large as ZK4.INI keeps it, fitted to
    // the screen, so that it does not first show at the form's own size
    // and jump once the start-up has run (which fits it again, the
    // window's frame known by then).
    void showAtStoredGeometry();

    // Sets every text of the window from the translation lookup and the
    // tool-bar groups that depend on the brand section.
    void GetTranslations();
    // Refreshes the order list after order rows changed (does nothing with
    // MySQL, where the refresh timer rereads the list).
    void ReCalc(bool TheEnd = false);
    // The list read again after an action changed order rows (on both
    // engines), then ReCalc.
    void ordersChanged();
    // Makes the order of that number the list's current row; false when the
    // list does not show it.
    bool selectOrder(int auftnr);
    QString ShowStat(const QString &StatusCode) const;
    // Refills the decentration table from the lens catalogue.
    void LoadDecDB();
    // The stored lens order opened in the order entry's row source into the
    // order entry, which is then shown modally; returns when it is closed.
    void StartEdit();

    // The connections, open from the start-up to the end of the program.
    DbConnection &ASQLite3DB1();
    DbConnection &ASQLite3DB2();
    DbConnection &ASQLite3DB3();
    DbConnection &ASQLite3DB4();
    MainDatabases &databases();
    // The order list; its current row is the selected order.
    OrderList &QOrderlist();

    const ImportCountdown &importCountdown() const { return m_import; }
    const StatusCountdown &statusCountdown() const { return m_status; }

    MainWindowModules modules;

    // A button of a tool-bar page not shown yet is made with its page here.
    QToolButton *button(const QString &name);
    // What a tool-bar button or a popup action does. A button or action is
    // enabled only when it has its handler and its rule (the order list's
    // rules, the start-up settings, the update check's lock) allows it; the
    // rule's answer is kept in its property "ruleEnabled".
    void setButtonHandler(const QString &name, const std::function<void()> &handler);
    void setRuleEnabled(const QString &name, bool enabled);
    void setPopupHandler(const QString &name, const std::function<void()> &handler);
    // The update check's lock after the grace period: the order buttons
    // and the order import stay disabled until the program ends.
    void LockOrderButtons();
    bool orderButtonsLocked() const { return m_orderingLocked; }
    // Enables or disables the order import's button (never while locked).
    void setXmlImportEnabled(bool enabled);
    QGroupBox *toolBarGroup(const QString &name);
    QMenu *popupMenu() const { return m_popup; }
    TOrderGrid *grid() const { return m_grid; }

    // The application title (the caption outside the archive view).
    static QString applicationTitle();

public slots:
    void SeekBarEditKommChange();
    void SeekTimerTimer();
    void BitBtn1Click();
    void SortListUpClick();
    void SortListDownClick();
    void AdvGlowButton051Click();
    void OrderListRefreshTimer();
    void DBCtrlGrid1DblClick(const QPoint &globalPos);
    void Image1Click();
    void StatusUpdateTimerTimer();
    void XMLImportTimerTimer();
    void Timer2Timer();
    void BTXMLImportClick();

protected:
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void startUp();
    QRect fittedGeometry(const WindowGeometry &geometry) const;
    void buildToolBar();
    void makeToolBarPage(int page);
    void makeToolBarPageOf(const QString &name);
    void setButtonText(const QString &name, const QString &text);
    void buildFilterBar(QWidget *parent);
    void buildPopup();
    QTimer *addTimer(const QString &name, int interval);
    void applyOrderButtons();
    void applyButtonState(QToolButton *button);
    void applyPopupStates();
    void updateCaption();
    void openDatabases();
    void mergeTranslations();
    void setupImportAndStatus();
    void showListChanged();
    void showRowsAgain();
    void openListInSteps();
    void listReadingEnded();
    void moveToNewest();
    void sortList(OrderList::Sort sort);
    bool orderingBlocked() const;
    bool runModule(const std::function<void()> &module);
    bool visible(const std::function<bool()> &check) const;
    QString tr(const QString &key) const;

    MainWindowOptions m_options;
    std::unique_ptr<MainDatabases> m_databases;
    std::unique_ptr<OrderList> m_orderList;
    bool m_mysql = false;
    bool m_orderingLocked = false;

    QTabWidget *m_pager = nullptr;
    QHash<QString, QToolButton *> m_buttons;
    QHash<QString, std::function<void()>> m_buttonHandlers;
    QHash<QString, std::function<void()>> m_popupHandlers;
    QHash<QString, QGroupBox *> m_groups;
    // The tool bar's pages (their widgets in the scroll areas) and whether
    // their groups and buttons are made. What is set on a button or group
    // before its page is made is kept here and shown when it is made.
    QWidget *m_pages[4] = {};
    bool m_pageMade[4] = {};
    QHash<QString, QString> m_pendingTexts;
    QHash<QString, bool> m_pendingRules;
    QWidget *m_panel0 = nullptr;
    QLabel *m_seekLabel = nullptr;
    QLabel *m_seekLabelKomm = nullptr;
    QLineEdit *m_seekEdit = nullptr;
    QToolButton *m_refresh = nullptr;
    QToolButton *m_sortUp = nullptr;
    QToolButton *m_sortDown = nullptr;
    QPushButton *m_xmlImport = nullptr;
    TOrderGrid *m_grid = nullptr;
    QMenu *m_popup = nullptr;

    QTimer *m_seekTimer = nullptr;
    QTimer *m_refreshTimer = nullptr;
    QTimer *m_xmlImportTimer = nullptr;
    QTimer *m_statusTimer = nullptr;
    QTimer *m_timer2 = nullptr;
    QTimer *m_resizeTimer = nullptr;
    QTimer *m_listReadTimer = nullptr;

    ImportCountdown m_import;
    StatusCountdown m_status;
    OrderPopupState m_popupState;
    bool m_blockImportedLens = false;
    bool m_started = false;
    QObject *m_wheelFilter = nullptr;
};
