/*
 * Builds the main window, runs the program's start-up and keeps the order list on the screen up to
 * date. The constructor only makes widgets and timers; FormShow then runs startUp, which opens the
 * databases and creates m_orderList, so the slots that can run earlier test that pointer. Slots
 * change the order list first (table, filter, sort, current row) and then have m_grid draw it
 * again. Buttons and popup actions are known by name and do their work through handlers registered
 * for that name, while larger tasks run through the callbacks in modules. Timers drive the delayed
 * search, the stepwise reading, the periodic refresh and the import and status countdowns. On
 * MySQL and SQLite the list is reread and sized in different ways, which m_mysql decides.
 */
#include "THauptform.h"

#include "CatalogueLookups.h"
#include "Clock.h"
#include "DbConnection.h"
#include "DbError.h"
#include "DbProvider.h"
#include "EventLoopInput.h"
#include "FlatScrollBarStyle.h"
#include "Decentration.h"
#include "Forms.h"
#include "Init.h"
#include "Initialization.h"
#include "IoError.h"
#include "MainDatabases.h"
#include "MainWindowRules.h"
#include "MessageBox.h"
#include "OrderAgeing.h"
#include "OrderNumbers.h"
#include "OrderRowDisplay.h"
#include "Schema.h"
#include "StartupChecks.h"
#include "StartupLists.h"
#include "TIniFile.h"
#include "TConvert.h"
#include "TOrderGrid.h"
#include "ZkApplication.h"
#include "TSplashNorva.h"
#include "TWaitSplash.h"
#include "WhenPainted.h"
#include "Helpers.h"
#include "TranslationMerge.h"
#include "QtTranslations.h"
#include "Translations.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QScrollArea>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>

using namespace Qt::StringLiterals;

namespace {

const QString kMain = u"MAIN"_s;
const QString kLog = u"Hauptmaske"_s;

// Holds the base title until the constructor puts in the one found through the ini file;
// updateCaption adds the archive mark to it without changing it.
QString s_applicationTitle = BaseProgramTitle;

// The numbers form both object names and translation keys: group "01" is AdvToolBar01 with the key
// MAIN_TB01CAP, and button "011" is AdvGlowButton011 with MAIN_BT011CAP. The captions here show
// until a translation replaces them.
struct GroupDef
{
    int page;
    const char16_t *number; // two digits
    const char16_t *caption;
    QList<std::pair<const char16_t *, const char16_t *>> buttons; // number (three digits), design caption
};

// The tool bar: four pages of button groups, in the order shown.
const QList<GroupDef> &toolBarGroups()
{
    // Built once, at the first call. The groups must stay sorted by page: makeToolBarPage takes
    // the last matching group of an earlier page as its neighbour in the tab order.
    static const QList<GroupDef> groups = {
        {0, u"01", u"Erfassen",
         {{u"011", u"Gläser"}, {u"012", u"Komplettbrille"}, {u"013", u"Rasterbestellung"}, {u"014", u"Handelswaren"}}},
        {0, u"02", u"Senden", {{u"021", u"Senden"}}},
        {0, u"03", u"Auftragsverwaltung", {{u"032", u"Drucken"}, {u"031", u"Löschen"}}},
        {0, u"04", u"Module", {{u"041", u"Glasberater"}, {u"042", u"Formdatenbank"}}},
        {0, u"05", u"Archiv", {{u"051", u"Archiv anzeigen"}}},
        {0, u"12", u"Datenimport", {{u"121", u"Datenimport"}}},
        {0, u"15", u"Retouren Portal", {{u"151", u"Retouren"}}},
        {0, u"11", u"Informationen", {{u"112", u"Messungen"}, {u"111", u"Auftragsinfos"}}},
        {1, u"06", u"Gläserlisten", {{u"061", u"Aktualisieren"}, {u"062", u"Information"}}},
        {1, u"07", u"Softwareupdates", {{u"071", u"Aktualisieren"}}},
        {1, u"13", u"TAN Informationen", {{u"131", u"TAN Liste"}}},
        {2, u"14", u"Favoriten", {{u"141", u"Favoriten"}}},
        {2, u"08", u"Software", {{u"082", u"WebUpdate Zugang"}, {u"081", u"Programm"}}},
        {2, u"09", u"Peripherie", {{u"091", u"Tracer"}}},
        {3, u"10", u"Informationen",
         {{u"101", u"Über..."}, {u"104", u"Fernwartung"}, {u"102", u"Online Infos"}, {u"103", u"Online Handbuch"},
          {u"105", u"Versionshistory"}, {u"106", u"Update Check"}}},
    };
    return groups;
}

// Indexed by the page number of GroupDef; page 0 gets its translation from MAIN_PAGE1CAP, page 3
// from MAIN_PAGE4CAP.
const char16_t *const kPageCaptions[] = {u"Aufträge", u"Wartung", u"Einstellungen", u"Hilfe"};

// Buttons whose caption has no translation key.
const QStringList kUntranslatedButtons = {u"106"_s, u"151"_s};

// The popup actions with their design captions, in menu order.
const std::pair<const char16_t *, const char16_t *> kPopupActions[] = {
    {u"PopupEdit", u"Bearbeiten"},
    {u"PopupDelete", u"Löschen"},
    {u"PopupParking", u"Parken / Aktivieren"},
    {u"PopupOneSpecific", u"Diesen Auftrag jetzt senden"},
    {u"PopupArchive", u"Archivieren"},
    {u"PopupMakeCF", u"Zu Komplettbrille konvertieren"},
    {u"PopupCopy", u"Kopieren"},
    {u"PopupOMAExport", u"Formdaten in OMA Format exportieren"},
    {u"PopupMultiCopy", u"Mehrfachkopie"},
};

// All five are on page 0, which is made with the window. LockOrderButtons and orderingBlocked
// depend on that, because they use the buttons without testing for null.
const QStringList kOrderingButtons = {u"AdvGlowButton011"_s, u"AdvGlowButton012"_s, u"AdvGlowButton013"_s,
                                      u"AdvGlowButton014"_s, u"AdvGlowButton051"_s};

// Every mouse-wheel step in any window of the program becomes an arrow
// key for the focused control: down when the wheel turns toward the user,
// up otherwise, so the order list moves by one row per step.
class WheelToArrowKeys : public QObject
{
public:
    using QObject::QObject;

protected:
    // Installed on the application, so it sees the events of every widget. Returning true swallows
    // the wheel event, and the widget under the mouse does not scroll as well.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::Wheel || !watched->isWidgetType())
            return false;
        auto *wheel = static_cast<QWheelEvent *>(event);
        const int delta = wheel->angleDelta().y();
        if (delta == 0)
            return false; // a sideways wheel keeps its own meaning
        // Fine-grained wheels send parts of a step, which add up here: three events of 40 give 40,
        // 80 and 120, so the third makes one step and leaves 0. A single -300 makes two steps down
        // and leaves -60. As the rest stays below 120 in size, a whole step can only be reached in
        // the direction of the current event, whose sign is therefore enough.
        m_pending += delta;
        const bool towardUser = delta < 0;
        const int steps = std::abs(m_pending) / QWheelEvent::DefaultDeltasPerStep;
        m_pending %= QWheelEvent::DefaultDeltasPerStep;
        // Without a focused control the steps are dropped, yet the wheel event is still swallowed.
        QWidget *target = QApplication::focusWidget();
        if (!target)
            return true;
        for (int i = 0; i < steps; ++i) {
            // sendEvent delivers at once and does not take ownership, so the event may live on the
            // stack.
            QKeyEvent press(QEvent::KeyPress, towardUser ? Qt::Key_Down : Qt::Key_Up, Qt::NoModifier);
            QApplication::sendEvent(target, &press);
        }
        return true;
    }

private:
    int m_pending = 0;
};

// A tool-bar page: it scrolls sideways when wider than the window. A page
// whose buttons are not put in yet asks for no room, so that the tool bar
// is as high as the page shown.
class ToolBarPage : public QScrollArea
{
public:
    using QScrollArea::QScrollArea;

    QSize sizeHint() const override { return widget() ? QScrollArea::sizeHint() : QSize(0, 0); }
};

// The page of a tool-bar button or group by its name, -1 for none.
int toolBarPageOf(const QString &name)
{
    // Names are compared whole: AdvToolBar12 gives page 0 and AdvGlowButton061 page 1. No button
    // has to exist for this, as only the table is searched.
    for (const GroupDef &group : toolBarGroups()) {
        if (name == u"AdvToolBar"_s + QString::fromUtf16(group.number))
            return group.page;
        for (const auto &[number, caption] : group.buttons) {
            if (name == u"AdvGlowButton"_s + QString::fromUtf16(number))
                return group.page;
        }
    }
    return -1;
}

} // namespace

QString THauptform::applicationTitle()
{
    return s_applicationTitle;
}

// Needs Init::IniFile to be there already. No database is touched: m_orderList and m_databases
// stay null until openDatabases.
THauptform::THauptform(const MainWindowOptions &options, QWidget *parent)
    : QMainWindow(parent), m_options(options)
{
    setObjectName(u"Hauptform"_s);
    // creation: configuration, title and icon
    Init::ConfigName = Init::IniFile->ReadString(kMain, u"Config"_s, u"NORVA"_s);
    const ProgramTitle title = ProgramTitleAndIcon(*Init::IniFile, Init::ProgramDir);
    s_applicationTitle = title.title;
    if (!title.iconFile.isEmpty())
        QApplication::setWindowIcon(QIcon(title.iconFile));
    setWindowTitle(s_applicationTitle);

    auto *central = new QWidget(this);
    auto *layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    setCentralWidget(central);
    // the tool bar's first text waits for the start-up thread to have read
    // fontconfig's configuration
    buildToolBar();
    layout->addWidget(m_pager);
    auto *panel1 = new QWidget(central);
    panel1->setObjectName(u"Panel1"_s);
    buildFilterBar(panel1);
    layout->addWidget(panel1);
    m_panel0 = new QWidget(central);
    m_panel0->setObjectName(u"Panel0"_s);
    auto *panel0Layout = new QVBoxLayout(m_panel0);
    panel0Layout->setContentsMargins(0, 0, 0, 0);
    m_grid = new TOrderGrid(m_panel0);
    panel0Layout->addWidget(m_grid);
    layout->addWidget(m_panel0, 1);
    buildPopup();

    // The timers are only set up here. startUp starts the ones the settings ask for and replaces
    // the intervals of the search and refresh timers; typing in the search field starts the search
    // timer.
    m_seekTimer = addTimer(u"SeekTimer"_s, 1000);
    m_refreshTimer = addTimer(u"OrderListRefresh"_s, 30000);
    m_xmlImportTimer = addTimer(u"XMLImportTimer"_s, 1000);
    m_statusTimer = addTimer(u"StatusUpdateTimer"_s, 1000);
    m_timer2 = addTimer(u"Timer2"_s, 1000);
    // Single shot and started again by each resize, so it fires once, 150 ms after the last one.
    m_resizeTimer = addTimer(u"ResizeTimer"_s, 150);
    m_resizeTimer->setSingleShot(true);
    connect(m_seekTimer, &QTimer::timeout, this, &THauptform::SeekTimerTimer);
    connect(m_refreshTimer, &QTimer::timeout, this, &THauptform::OrderListRefreshTimer);
    connect(m_xmlImportTimer, &QTimer::timeout, this, &THauptform::XMLImportTimerTimer);
    connect(m_statusTimer, &QTimer::timeout, this, &THauptform::StatusUpdateTimerTimer);
    connect(m_timer2, &QTimer::timeout, this, &THauptform::Timer2Timer);
    connect(m_resizeTimer, &QTimer::timeout, this, [this] { showRowsAgain(); });
    // the rest of the order list after its first screen, two milliseconds
    // at a time, so that the window answers meanwhile: a step ends early
    // when an event comes during it (the window manager's ping, a key)
    m_listReadTimer = addTimer(u"OrderListReadTimer"_s, 0);
    connect(m_listReadTimer, &QTimer::timeout, this, [this] {
        // The timer has no interval and would keep the event loop busy, so it ends itself when
        // there is no list or readMore returns false.
        if (!m_orderList || !m_orderList->readMore(std::chrono::milliseconds(2), EventLoopInputWaiting))
            m_listReadTimer->stop();
    });

    // The grid can report a row before openDatabases has made the list.
    connect(m_grid, &TOrderGrid::rowChosen, this, [this](int row) {
        if (!m_orderList)
            return;
        m_orderList->setCurrent(row);
        m_grid->refresh();
    });
    connect(m_grid, &TOrderGrid::rowDoubleClicked, this, &THauptform::DBCtrlGrid1DblClick);
    connect(m_grid, &TOrderGrid::infoClicked, this, &THauptform::Image1Click);

    // The archive button is served by the window itself. A button without a registered handler
    // stays disabled, see applyButtonState.
    setButtonHandler(u"AdvGlowButton051"_s, [this] { AdvGlowButton051Click(); });
    m_buttons.value(u"AdvGlowButton011"_s)->setVisible(true);
    m_buttons.value(u"AdvGlowButton021"_s)->setVisible(true);

    m_wheelFilter = new WheelToArrowKeys(this);
    qApp->installEventFilter(m_wheelFilter);
}

THauptform::~THauptform()
{
    // The filter is a child of the window and is deleted only after this body; taking it off first
    // keeps events from reaching it while the window comes down.
    qApp->removeEventFilter(m_wheelFilter);
    // Closed in the body, while the databases it was built on still exist.
    if (m_orderList)
        m_orderList->close();
}

QTimer *THauptform::addTimer(const QString &name, int interval)
{
    auto *timer = new QTimer(this);
    timer->setObjectName(name);
    timer->setInterval(interval);
    return timer;
}

void THauptform::buildToolBar()
{
    // the tabs measure their captions at once: the window's first text
    ZkApplication::waitForFontConfiguration();
    // Makes the four tabs, but fills only the first. Each page's widget and its empty layout exist
    // from now on in m_pages, so makeToolBarPage can fill a page before it is ever shown.
    m_pager = new QTabWidget(this);
    m_pager->setObjectName(u"AdvToolBarPager1"_s);
    m_pager->setDocumentMode(true);
    for (int page = 0; page < 4; ++page) {
        // a page wider than the window scrolls sideways
        auto *scroll = new ToolBarPage(m_pager);
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setWidgetResizable(true);
        scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        FlatScrollBarStyle::apply(scroll->horizontalScrollBar());
        auto *widget = new QWidget(scroll);
        widget->setObjectName(u"AdvPage%1"_s.arg(page + 1));
        auto *pageLayout = new QHBoxLayout(widget);
        // tight, so that the "Aufträge" page fits a screen 1280 pixels wide
        pageLayout->setContentsMargins(2, 2, 2, 2);
        pageLayout->setSpacing(2);
        m_pages[page] = widget;
        // The first page is shown at once. The others are put in their
        // scroll areas when first shown: until then Qt neither lays them
        // out nor measures their captions for the window's first showing
        // (the pages are equally high). Their groups and buttons are made
        // then too, or when the program first asks for one of them.
        if (page == 0)
            scroll->setWidget(widget);
        else
            widget->hide();
        m_pager->addTab(scroll, QString::fromUtf16(kPageCaptions[page]));
    }
    // Connected after the tabs are added, as adding the first one already changes the current
    // index; page 0 is made by the direct call below.
    connect(m_pager, &QTabWidget::currentChanged, this, [this](int index) {
        auto *scroll = qobject_cast<QScrollArea *>(m_pager->widget(index));
        // A scroll area that has its widget was shown before, so each page is put in only once.
        if (!scroll || scroll->widget())
            return;
        // Returns at once when button() or toolBarGroup() had the page made earlier; the page
        // still has to go into its scroll area.
        makeToolBarPage(index);
        scroll->setWidget(m_pages[index]);
    });
    makeToolBarPage(0);
}

// The groups and buttons of one tool-bar page, with what was set on them
// before. Their place in the keyboard's tab order is the one they would
// have had if made with the window: after the buttons of the pages before.
void THauptform::makeToolBarPage(int page)
{
    // Each page is made once; a second set of widgets would replace the first in m_buttons and
    // m_groups.
    if (m_pageMade[page])
        return;
    m_pageMade[page] = true;
    QWidget *previous = nullptr;
    // Finds the last button of the nearest earlier page already made. If page 3 is made while only
    // 0 and 1 exist, its first button follows AdvGlowButton131. When page 2 comes later, its
    // buttons are also set behind 131 and so slip in before those of page 3.
    for (const GroupDef &group : toolBarGroups()) {
        if (group.page < page && m_pageMade[group.page])
            previous = m_buttons.value(u"AdvGlowButton"_s + QString::fromUtf16(group.buttons.last().first));
    }
    // The cast holds because buildToolBar gives each page a QHBoxLayout.
    auto *pageLayout = static_cast<QHBoxLayout *>(m_pages[page]->layout());
    for (const GroupDef &group : toolBarGroups()) {
        if (group.page != page)
            continue;
        const QString boxName = u"AdvToolBar"_s + QString::fromUtf16(group.number);
        // A text set by setButtonText before the page was made wins over the design caption. It is
        // removed from the map only after the box has taken it, since the iterator points into
        // that map.
        const auto title = m_pendingTexts.constFind(boxName);
        auto *box = new QGroupBox(title != m_pendingTexts.constEnd() ? *title : QString::fromUtf16(group.caption),
                                  m_pages[page]);
        m_pendingTexts.remove(boxName);
        box->setObjectName(boxName);
        box->setAlignment(Qt::AlignHCenter);
        auto *boxLayout = new QHBoxLayout(box);
        boxLayout->setContentsMargins(1, 3, 1, 3);
        boxLayout->setSpacing(0);
        for (const auto &[number, caption] : group.buttons) {
            auto *button = new QToolButton(box);
            const QString name = u"AdvGlowButton"_s + QString::fromUtf16(number);
            button->setObjectName(name);
            const auto text = m_pendingTexts.constFind(name);
            button->setText(text != m_pendingTexts.constEnd() ? *text : QString::fromUtf16(caption));
            m_pendingTexts.remove(name);
            button->setToolButtonStyle(Qt::ToolButtonTextOnly);
            button->setMinimumHeight(40);
            button->setAutoRaise(true);
            // The rule is kept on the button as a property, apart from its enabled state, because
            // the lock and the missing handler count too. A button without a waiting rule starts
            // as allowed.
            button->setProperty("ruleEnabled", m_pendingRules.value(name, true));
            m_pendingRules.remove(name);
            // The handler is looked up by name at each click, so it can be registered or replaced
            // after the button was made.
            connect(button, &QToolButton::clicked, this, [this, name] {
                const auto handler = m_buttonHandlers.value(name);
                if (handler)
                    handler();
            });
            boxLayout->addWidget(button);
            m_buttons.insert(name, button);
            applyButtonState(button);
            // On page 0 the order of creation already gives the tab order; later pages have to be
            // linked in.
            if (page > 0 && previous)
                QWidget::setTabOrder(previous, button);
            previous = button;
        }
        m_groups.insert(boxName, box);
        pageLayout->addWidget(box);
    }
    // Takes the spare width, which keeps the groups together at the left.
    pageLayout->addStretch(1);
}

// The page of that button or group made, when it is on one.
void THauptform::makeToolBarPageOf(const QString &name)
{
    const int page = toolBarPageOf(name);
    if (page >= 0)
        makeToolBarPage(page);
}

// Asking for a button makes its page, even when that page was never shown. A name that is on no
// page gives null.
QToolButton *THauptform::button(const QString &name)
{
    if (!m_buttons.contains(name))
        makeToolBarPageOf(name);
    return m_buttons.value(name);
}

QGroupBox *THauptform::toolBarGroup(const QString &name)
{
    if (!m_groups.contains(name))
        makeToolBarPageOf(name);
    return m_groups.value(name);
}

// A button's or group's caption, kept for its page's making when that page
// is not made yet.
void THauptform::setButtonText(const QString &name, const QString &text)
{
    // Looks in the maps instead of calling button(), so that translating all captions does not
    // make the pages that are still waiting.
    if (QToolButton *made = m_buttons.value(name))
        made->setText(text);
    else if (QGroupBox *box = m_groups.value(name))
        box->setTitle(text);
    else
        m_pendingTexts.insert(name, text);
}

void THauptform::buildFilterBar(QWidget *panel)
{
    auto *bar = new QHBoxLayout(panel);
    bar->setContentsMargins(6, 3, 6, 3);
    m_seekLabel = new QLabel(u"Suchen"_s, panel);
    m_seekLabel->setObjectName(u"SeekBarLB"_s);
    QFont bold = m_seekLabel->font();
    bold.setBold(true);
    m_seekLabel->setFont(bold);
    m_seekLabelKomm = new QLabel(u"Kommission / Name / Bemerkung"_s, panel);
    m_seekLabelKomm->setObjectName(u"SeekBarLBKomm"_s);
    m_seekEdit = new QLineEdit(panel);
    m_seekEdit->setObjectName(u"SeekBarEditKomm"_s);
    m_seekEdit->setMinimumWidth(200);
    auto toolButton = [panel](const QString &name, const QString &text) {
        auto *button = new QToolButton(panel);
        button->setObjectName(name);
        button->setText(text);
        return button;
    };
    m_refresh = toolButton(u"BitBtn1"_s, u"⟳"_s);
    // The arrow shows the resulting order, not the name: SortListUp carries ▼ and sorts
    // descending, SortListDown carries ▲ and sorts ascending.
    m_sortUp = toolButton(u"SortListUp"_s, u"▼"_s);
    m_sortDown = toolButton(u"SortListDown"_s, u"▲"_s);
    m_xmlImport = new QPushButton(u"Aufträge importieren"_s, panel);
    m_xmlImport->setObjectName(u"BTXMLImport"_s);
    // Stays hidden until setupImportAndStatus knows whether the import is configured.
    m_xmlImport->hide();
    bar->addWidget(m_seekLabel);
    bar->addWidget(m_seekLabelKomm);
    bar->addWidget(m_seekEdit);
    bar->addWidget(m_refresh);
    bar->addWidget(m_sortUp);
    bar->addWidget(m_sortDown);
    bar->addStretch(1);
    bar->addWidget(m_xmlImport);
    connect(m_seekEdit, &QLineEdit::textChanged, this, &THauptform::SeekBarEditKommChange);
    connect(m_refresh, &QToolButton::clicked, this, &THauptform::BitBtn1Click);
    connect(m_sortUp, &QToolButton::clicked, this, &THauptform::SortListUpClick);
    connect(m_sortDown, &QToolButton::clicked, this, &THauptform::SortListDownClick);
    connect(m_xmlImport, &QPushButton::clicked, this, &THauptform::BTXMLImportClick);
}

// Makes the menu once; DBCtrlGrid1DblClick only changes the states of its actions. Each action
// looks its handler up by name when triggered, as the tool-bar buttons do, so handlers can come
// later.
void THauptform::buildPopup()
{
    m_popup = new QMenu(this);
    m_popup->setObjectName(u"PopupMenu1"_s);
    for (const auto &[name, caption] : kPopupActions) {
        QAction *action = m_popup->addAction(QString::fromUtf16(caption));
        action->setObjectName(QString::fromUtf16(name));
        const QString actionName = action->objectName();
        connect(action, &QAction::triggered, this, [this, actionName] {
            const auto handler = m_popupHandlers.value(actionName);
            if (handler)
                handler();
        });
    }
    m_popup->findChild<QAction *>(u"PopupOMAExport"_s)->setVisible(false);
    m_popup->findChild<QAction *>(u"PopupMultiCopy"_s)->setVisible(false);
    applyPopupStates();
}

void THauptform::setButtonHandler(const QString &name, const std::function<void()> &handler)
{
    // Works for a button not made yet as well: the handler waits in the map, and makeToolBarPage
    // sets the button's state when it makes it.
    m_buttonHandlers.insert(name, handler);
    if (QToolButton *button = m_buttons.value(name))
        applyButtonState(button);
}

// For a button on a page not made yet the rule is kept until the page is made. Names that are on
// no page are ignored.
void THauptform::setRuleEnabled(const QString &name, bool enabled)
{
    QToolButton *button = m_buttons.value(name);
    if (!button) {
        if (toolBarPageOf(name) >= 0)
            m_pendingRules.insert(name, enabled);
        return;
    }
    button->setProperty("ruleEnabled", enabled);
    applyButtonState(button);
}

// A button can be used only if three things hold: it is not held by the order lock, its rule
// allows it, and a handler is registered. A button with a true rule but no handler therefore stays
// grey. The state is worked out afresh each time, so the callers may change the three in any
// order.
void THauptform::applyButtonState(QToolButton *button)
{
    const bool locked = m_orderingLocked && kOrderingButtons.contains(button->objectName());
    button->setEnabled(!locked && button->property("ruleEnabled").toBool()
                       && m_buttonHandlers.contains(button->objectName()));
}

// The lock does not change the rules; it overrides them. A later setRuleEnabled with true leaves
// these buttons disabled, because applyButtonState looks at the lock each time.
void THauptform::LockOrderButtons()
{
    m_orderingLocked = true;
    for (const QString &name : kOrderingButtons)
        applyButtonState(m_buttons.value(name));
    m_xmlImport->setEnabled(false);
}

void THauptform::setXmlImportEnabled(bool enabled)
{
    // The lock wins over the caller. A disabled import button also holds the import countdown, see
    // XMLImportTimerTimer.
    m_xmlImport->setEnabled(enabled && !m_orderingLocked);
}

void THauptform::setPopupHandler(const QString &name, const std::function<void()> &handler)
{
    m_popupHandlers.insert(name, handler);
    applyPopupStates();
}

// Brings the menu in line with m_popupState. An action needs its rule and a registered handler to
// be enabled; for two of them the state also decides whether they are shown at all. Each name here
// must be one from kPopupActions, as the result of findChild is used without a test.
void THauptform::applyPopupStates()
{
    const std::pair<const char16_t *, bool> states[] = {
        {u"PopupEdit", m_popupState.PopupEdit},         {u"PopupDelete", m_popupState.PopupDelete},
        {u"PopupParking", m_popupState.PopupParking},   {u"PopupOneSpecific", m_popupState.PopupOneSpecific},
        {u"PopupArchive", m_popupState.PopupArchive},   {u"PopupMakeCF", m_popupState.PopupMakeCF},
        {u"PopupCopy", m_popupState.PopupCopy},         {u"PopupOMAExport", true},
        {u"PopupMultiCopy", m_popupState.PopupMultiCopy},
    };
    // PopupOMAExport has no rule of its own: with a handler it is enabled whenever it is shown.
    for (const auto &[name, rule] : states) {
        QAction *action = m_popup->findChild<QAction *>(QString::fromUtf16(name));
        action->setProperty("ruleEnabled", rule);
        action->setEnabled(rule && m_popupHandlers.contains(action->objectName()));
    }
    m_popup->findChild<QAction *>(u"PopupOMAExport"_s)->setVisible(m_popupState.PopupOMAExportVisible);
    m_popup->findChild<QAction *>(u"PopupMultiCopy"_s)->setVisible(m_popupState.PopupMultiCopyVisible);
}

// Hides QObject::tr within this class, so tr() here takes a key of the program's own translations
// and not a source text.
QString THauptform::tr(const QString &key) const
{
    return GetTranslation(key);
}

// Can run again at any time, and mergeTranslations does so once the texts have changed. Captions
// for pages not made yet are kept by setButtonText, while the buttons used directly here are on
// page 0 and exist.
void THauptform::GetTranslations()
{
    // the standard dialogs and buttons speak the program's language
    InstallQtTranslations(Init::LanguageId);
    const TranslationBatch texts;
    for (int page = 0; page < 4; ++page) {
        // a tab's new text lays out the whole tab bar again
        const QString caption = tr(u"MAIN_PAGE%1CAP"_s.arg(page + 1));
        if (m_pager->tabText(page) != caption)
            m_pager->setTabText(page, caption);
    }
    for (const GroupDef &group : toolBarGroups()) {
        const QString number = QString::fromUtf16(group.number);
        setButtonText(u"AdvToolBar"_s + number, tr(u"MAIN_TB%1CAP"_s.arg(number)));
        for (const auto &[buttonNumber, caption] : group.buttons) {
            const QString n = QString::fromUtf16(buttonNumber);
            if (!kUntranslatedButtons.contains(n))
                setButtonText(u"AdvGlowButton"_s + n, tr(u"MAIN_BT%1CAP"_s.arg(n)));
        }
    }
    // Comes after the loop, which has just given the archive button its caption for the normal
    // view.
    if (Init::ArchiveMode)
        m_buttons.value(u"AdvGlowButton051"_s)->setText(tr(u"MAIN_BT051CAP1"_s));
    m_seekLabel->setText(tr(u"MAIN_LB01"_s));
    m_seekLabelKomm->setText(tr(u"MAIN_LB02"_s));
    m_grid->setToolTip(tr(u"MAIN_HINT01"_s));
    m_seekEdit->setToolTip(tr(u"MAIN_HINT02"_s));
    m_refresh->setToolTip(tr(u"MAIN_HINT03"_s));
    m_sortUp->setToolTip(tr(u"MAIN_SORTUP"_s));
    m_sortDown->setToolTip(tr(u"MAIN_SORTDOWN"_s));
    // The keys are numbered by menu order, from 1 for PopupEdit to 8 for PopupOMAExport.
    // PopupMultiCopy is skipped without using up a number, so moving or inserting an entry shifts
    // the keys of those after it.
    int index = 1;
    for (const auto &[name, caption] : kPopupActions) {
        if (QString::fromUtf16(name) == u"PopupMultiCopy"_s)
            continue;
        m_popup->findChild<QAction *>(QString::fromUtf16(name))->setText(tr(u"MAIN_POP"_s + IntToStrZero(index++, 2)));
    }
    m_xmlImport->setText(tr(u"MAIN_XMLIMPORT"_s));

    // Each of these two groups holds a single button, so box and button are shown or hidden
    // together.
    const bool portal = ReturnsPortalShown(Init::ConfigName);
    m_groups.value(u"AdvToolBar15"_s)->setVisible(portal);
    m_buttons.value(u"AdvGlowButton151"_s)->setVisible(portal);
    const bool dataImport = DataImportShown(*Init::IniFile, Init::ConfigName);
    m_groups.value(u"AdvToolBar12"_s)->setVisible(dataImport);
    m_buttons.value(u"AdvGlowButton121"_s)->setVisible(dataImport);
}

QString THauptform::ShowStat(const QString &StatusCode) const
{
    // The leading colons are needed: without them the call would find this method and not the free
    // function of the same name.
    return ::ShowStat(StatusCode, [](const QString &key) { return GetTranslation(key); });
}

void THauptform::updateCaption()
{
    setWindowTitle(Init::ArchiveMode ? s_applicationTitle + u" - ARCHIV"_s : s_applicationTitle);
}

// resize() counts without the frame, so the frame's size is taken off the screen's free area: with
// 1920 by 1040 free and a frame adding 2 by 32, the contents may take 1918 by 1008. Before the
// first showing the frame is not known and nothing is taken off, which is why startUp fits the
// window a second time.
QRect THauptform::fittedGeometry(const WindowGeometry &geometry) const
{
    // the window's frame stays on the screen
    const QSize frame = frameGeometry().size() - size();
    QRect available = screen() ? screen()->availableGeometry() : QRect();
    available.setSize(available.size() - frame);
    return FitWindowGeometry(geometry, available, minimumSizeHint().expandedTo(QSize(400, 300)));
}

// Places the window before it is shown, so that it does not appear elsewhere first and then jump.
void THauptform::showAtStoredGeometry()
{
    const QRect fitted = fittedGeometry(ReadWindowGeometry(*Init::IniFile));
    move(fitted.topLeft());
    resize(fitted.size());
    show();
}

// Runs the start-up and turns its database and file errors into a StartupError, whose text is
// ready to be shown. Errors of other kinds pass through unchanged.
void THauptform::FormShow()
{
    try {
        startUp();
    } catch (const DbError &error) {
        // the lead line in the operator's language when the translations
        // can be read, without waiting for a server that did not answer
        QString lead = u"The databases cannot be opened. The program ends."_s;
        // Reading the text is itself a database access. It is tried only on an open connection,
        // and if it fails the English line stays and the first error is still the one reported.
        if (Init::LanguageConnection && Init::LanguageConnection->isOpen()) {
            try {
                // a new shop's server may have no texts yet
                const QString text = tr(u"MAIN_MSGDBOPEN"_s);
                if (text != NoTranslation)
                    lead = text;
            } catch (const DbError &) {
            }
        }
        throw StartupError(lead + u"\n\n"_s + error.message());
    } catch (const IoError &error) {
        throw StartupError(error.message());
    }
}

// The order of the steps counts. Captions and splash come first, then the window's place, the
// choice of database engine, the conversion of old files and the opening of the databases. Only
// after that can translations be merged, old orders be aged and the list be read. An exception
// from any step leaves the rest undone and ends in FormShow.
void THauptform::startUp()
{
    TIniFile &ini = *Init::IniFile;
    WriteLog(kLog, u"Trying to get translations..."_s);
    GetTranslations();
    // a splash without a wait would not be seen
    if (m_options.splashMilliseconds > 0) {
        TSplashNorva splash(this);
        splash.Timer1->setInterval(m_options.splashMilliseconds);
        splash.Timer1->start();
        // the start waits for the splash's time: once the splash is on the
        // screen, the list's glyphs are made meanwhile and the databases'
        // files opened, unless the conversion is to make them first
        RunWhenPainted(&splash, [this] {
            m_grid->prepareGlyphs();
            if (MissingDatabaseFiles().isEmpty())
                PrepareMainDatabases();
        });
        // exec() runs an event loop of its own, so painting and the work queued above go on while
        // the start waits here.
        splash.exec();
    }
    const WindowGeometry geometry = ReadWindowGeometry(ini);
    // the window's frame is known now; the window stays where it was shown
    // unless the frame no longer fits
    const QRect fitted = fittedGeometry(geometry);
    // Compared with the stored values and not with the window's present place, so the log tells
    // only when the ini file's position did not fit.
    if (fitted != QRect(geometry.left, geometry.top, geometry.width, geometry.height))
        WriteLog(kLog, u"Window position of ZK4.INI adjusted to the screen"_s);
    move(fitted.topLeft());
    resize(fitted.size());
    updateCaption();
    Init::DbProvider = ini.ReadString(kMain, u"DBPROVIDER"_s, u"SQLITE"_s);
    // Taken once and kept: resizing, rereading and the periodic refresh all branch on it later.
    m_mysql = ConfiguredDbEngine() == DbEngine::MySQL;
    const OrderListSettings settings = ReadOrderListSettings(ini);
    m_seekTimer->setInterval(settings.seekInterval);
    // older installations: the databases are made and the old files converted first
    if (!MissingDatabaseFiles().isEmpty()) {
        // convert.exec() holds the start until the conversion dialog closes, so openDatabases
        // comes after it.
        WriteLog(kLog, u"Conversion of files necessary..."_s);
        TConvert convert(this);
        convert.Timer1->start();
        convert.exec();
    }
    openDatabases();
    // a first start: the lists could not be read before the check made the tables
    if (CatalogueListsPending())
        LoadCatalogueLists(ASQLite3DB3());
    if (m_mysql
        && (TranslationMergeNeeded(Init::ProgramDir) || TranslationTablesMissing(*Init::LanguageConnection)))
        mergeTranslations();
    // Runs before the list is read, so that its first reading already shows the result.
    RunAgeingAndArchiving(ASQLite3DB1(), ReadAgeingRules(ini), Clock::now().date());
    // The list is set up while closed: table and sort first, then a single opening in
    // openListInSteps.
    m_orderList->close();
    m_orderList->setTable(Schema::OrdersTable);
    m_orderList->setSort(settings.ascending ? OrderList::Sort::Ascending : OrderList::Sort::Descending);
    openListInSteps();
    const bool kolbrant = IsKolbrantGroup(ini, Init::ConfigName);
    ApplyCustomerGroupPresets(ini, kolbrant);
    // the presets may have set it just now
    m_blockImportedLens = ReadBlockImportedLens(ini);
    // Reads the ini file as well and so has to come after the presets.
    applyOrderButtons();
    m_refreshTimer->setInterval(settings.refreshInterval);
    if (settings.refreshOn)
        m_refreshTimer->start();
    m_popupState.PopupOMAExportVisible = settings.omaExportVisible;
    m_popupState.PopupMultiCopyVisible = settings.multiCopyVisible;
    applyPopupStates();
    m_buttons.value(u"AdvGlowButton112"_s)->setVisible(true);
    LoadDecDB();
    WriteLog(kLog, u"Application OPEN : The last used order nr : AUFTRAEGE : %1 / ARCHIV : %2"_s
                       .arg(GetMaxOrderNumber(ASQLite3DB1(), Schema::OrdersTable))
                       .arg(GetMaxOrderNumber(ASQLite3DB1(), Schema::ArchiveTable)));
    // With program arguments the update check or TAN list does not start here; XMLImportTimerTimer
    // can start this timer after the import has run.
    if (m_options.arguments.isEmpty())
        m_timer2->start();
    setupImportAndStatus();
    m_grid->setFocus();
    // Until now resizeEvent did nothing more than the base class, so resizing during the start
    // could not set rows or start the resize timer.
    m_started = true;
}

// Creates the connections and the order list on top of them; the accessors below are usable from
// here on. openAndCheck may throw, and FormShow reports the error.
void THauptform::openDatabases()
{
    WriteLog(kLog, u"Opening databases..."_s);
    if (!m_mysql)
        WriteLog(kLog, u"Mode : SQLITE."_s);
    m_databases = std::make_unique<MainDatabases>();
    m_orderList = std::make_unique<OrderList>(m_databases->orders);
    m_databases->openAndCheck();
    if (!m_mysql)
        WriteLog(kLog, u"AutoCommit : YES"_s);
    if (GetLensDataKind(ASQLite3DB3()) == u"QXD"_s)
        Init::UseOrderOptionsTable = true;
    // The callback is set before any reading, so the end of the first one is not missed.
    m_orderList->setReadingEnded([this] { listReadingEnded(); });
    // The grid gets a plain pointer; m_orderList keeps the ownership.
    m_grid->setList(m_orderList.get());
    OrderRowContext context;
    context.translate = [](const QString &key) { return GetTranslation(key); };
    context.kolbrant = IsKolbrantGroup(*Init::IniFile, Init::ConfigName);
    m_grid->setContext(context);
}

// Merges the texts behind a wait window and then shows them. The progress callbacks refer to that
// window by reference, so it has to outlive RunTranslationMerge.
void THauptform::mergeTranslations()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    TWaitSplash wait;
    wait.Panel1->setText(u"Checking new translations to be imported after software update..."_s);
    wait.Panel2->setText(u"...Please wait..."_s);
    wait.show();
    TranslationMergeProgress progress;
    progress.translationsStarted = [&wait] {
        wait.hide();
        wait.show();
    };
    progress.translationRow = [&wait](int row, int count) {
        wait.Panel2->setText(u"Please wait ( %1 / %2 )"_s.arg(row).arg(count));
    };
    // Lets the wait window repaint during the merge; other waiting events of the program are
    // handled then too.
    progress.keepAlive = [] { QCoreApplication::processEvents(); };
    try {
        RunTranslationMerge(Init::ProgramDir, *Init::LanguageConnection, progress);
    } catch (const DbError &) {
        // Override cursors are stacked, so the one set above must be taken off on this way out
        // too, or the wait cursor would stay.
        QApplication::restoreOverrideCursor();
        throw;
    }
    wait.hide();
    QApplication::restoreOverrideCursor();
    // Emptied before the captions are set again, so that they are not taken from texts read before
    // the merge.
    ClearTranslationCache();
    GetTranslations();
}

void THauptform::applyOrderButtons()
{
    const OrderButtonStates s = StartOrderButtons(*Init::IniFile, IsKolbrantGroup(*Init::IniFile, Init::ConfigName));
    const std::tuple<const char16_t *, bool, bool> buttons[] = {
        {u"AdvGlowButton011", s.lensVisible, s.lensEnabled},
        {u"AdvGlowButton012", s.cfVisible, s.cfEnabled},
        {u"AdvGlowButton013", s.gridVisible, s.gridEnabled},
        {u"AdvGlowButton014", s.goodsVisible, s.goodsEnabled},
    };
    // Visibility is set directly, but the enabled state goes through the rule, so that the order
    // lock and a missing handler still count.
    for (const auto &[name, shown, enabled] : buttons) {
        m_buttons.value(QString::fromUtf16(name))->setVisible(shown);
        setRuleEnabled(QString::fromUtf16(name), enabled);
    }
}

// Sets up the two countdowns from the ini file. Their states live in m_import and m_status, and
// the timers' slots count them down.
void THauptform::setupImportAndStatus()
{
    TIniFile &ini = *Init::IniFile;
    const QString autoXmlDir = ini.ReadString(kMain, u"AUTOXMLDIR"_s, QString());
    const QString autoXmlSec = ini.ReadString(kMain, u"AUTOXMLSEC"_s, u"0"_s);
    bool filesFound = false;
    // With no folder configured nothing is checked, and the countdown is set up as if no files
    // were found.
    if (!autoXmlDir.isEmpty()) {
        const ImportFolderCheck check = CheckImportFolder(autoXmlDir);
        for (const QString &line : check.logLines)
            WriteLog(kLog, line);
        filesFound = check.filesFound;
    }
    m_import = StartImportCountdown(autoXmlDir, autoXmlSec, filesFound, !m_options.arguments.isEmpty());
    m_xmlImport->setVisible(m_import.buttonVisible);
    if (m_import.modus == 1)
        WriteLog(u"b2bimport"_s, u"Opening Import Dialog for file import (Modus 1)"_s);
    if (m_import.timerOn)
        m_xmlImportTimer->start();
    else
        m_xmlImportTimer->stop();

    m_status = StartStatusCountdown(ini.ReadString(kMain, u"STATUSUPDATE"_s, QString()));
    if (m_status.timerOn)
        m_statusTimer->start();
    else
        m_statusTimer->stop();
}

// These connection accessors, databases() and QOrderlist() follow pointers that openDatabases
// fills, so they must not be called before it.
DbConnection &THauptform::ASQLite3DB1()
{
    return m_databases->orders;
}

DbConnection &THauptform::ASQLite3DB2()
{
    return m_databases->lensData;
}

DbConnection &THauptform::ASQLite3DB3()
{
    return m_databases->lensData6;
}

DbConnection &THauptform::ASQLite3DB4()
{
    return m_databases->completeFrame;
}

MainDatabases &THauptform::databases()
{
    return *m_databases;
}

OrderList &THauptform::QOrderlist()
{
    return *m_orderList;
}

void THauptform::StartEdit()
{
    if (modules.startEdit)
        modules.startEdit();
}

void THauptform::LoadDecDB()
{
    LoadDecentrationTable(ASQLite3DB3());
}

// The list is sorted by order number, so the newest order is the last row when ascending and the
// first when descending.
void THauptform::moveToNewest()
{
    if (m_orderList->sort() == OrderList::Sort::Ascending)
        m_orderList->last();
    else
        m_orderList->first();
}

void THauptform::showListChanged()
{
    m_grid->refresh();
}

// Rereads the orders and selects the newest, so the operator's selection is lost. On MySQL it
// returns at once; callers that need a reread there do it themselves, as ordersChanged does. The
// parameter has no effect.
void THauptform::ReCalc(bool TheEnd)
{
    Q_UNUSED(TheEnd);
    if (m_mysql)
        return;
    // A row takes 55 pixels and only whole rows count: a panel 600 pixels high gets 10.
    m_grid->setRowCount(m_panel0->height() / 55);
    if (m_orderList && m_orderList->isOpen()) {
        m_orderList->reopen();
        moveToNewest();
    }
    showListChanged();
}

void THauptform::ordersChanged()
{
    // Needed because ReCalc does nothing on MySQL; on SQLite the reread is left to ReCalc, so
    // neither engine reads twice.
    if (m_mysql && m_orderList && m_orderList->isOpen()) {
        m_orderList->reopen();
        showListChanged();
    }
    ReCalc(false);
}

bool THauptform::selectOrder(int auftnr)
{
    if (!m_orderList || !m_orderList->isOpen())
        return false;
    // Searches the rows by number. When the order is not among them the selection stays and the
    // caller gets false.
    for (int i = 0; i < m_orderList->count(); ++i) {
        if (m_orderList->orderNumber(i) == auftnr) {
            m_orderList->setCurrent(i);
            showListChanged();
            return true;
        }
    }
    return false;
}

// What ReCalc does, on the rows already read: the filter, the sorting, the
// resizing and a list opened just now need no second read of the table.
void THauptform::showRowsAgain()
{
    if (!m_mysql) {
        m_grid->setRowCount(m_panel0->height() / 55);
        if (m_orderList && m_orderList->isOpen())
            moveToNewest();
    }
    showListChanged();
}

// The list's first screen at once, the rest on the event loop: the window
// is usable before a large table is read whole. On MySQL the grid keeps its
// rows (ReCalc leaves it alone there) and the first row is current, as
// after reading the list whole.
void THauptform::openListInSteps()
{
    if (!m_mysql)
        m_grid->setRowCount(m_panel0->height() / 55);
    else if (m_grid->rowCount() == 0)
        m_grid->refresh(); // makes the grid's rows
    // The grid's row count is the size of the first portion, so it has to be set before this call.
    m_orderList->openInSteps(m_grid->rowCount(), m_mysql ? OrderList::Start::FirstRow : OrderList::Start::Newest);
    showListChanged();
    // the first screen is painted before the reading goes on: the timer is
    // started by an event queued behind the window's first paint
    if (m_orderList->isReading())
        QMetaObject::invokeMethod(m_listReadTimer, qOverload<>(&QTimer::start), Qt::QueuedConnection);
}

void THauptform::listReadingEnded()
{
    // The reading can also end outside the timer, inside another use of the list, so the timer is
    // stopped here as well.
    m_listReadTimer->stop();
    showListChanged();
    const QString error = m_orderList->readError();
    if (error.isEmpty())
        return;
    WriteLogAlways(kLog, u"The order list could not be read: "_s + error);
    // shown from the event loop: the reading may have ended inside any use
    // of the list
    QTimer::singleShot(0, this, [this, error] {
        MessageBox::error(windowTitle(), tr(u"MAIN_MSGLISTREAD"_s) + u"\n\n"_s + error);
    });
}

// Each change starts the wait again, so the list is filtered once typing pauses. With an interval
// of 1000 ms, letters typed at 0, 400 and 800 ms cause a single search at 1800 ms.
void THauptform::SeekBarEditKommChange()
{
    m_seekTimer->stop();
    m_seekTimer->start();
}

void THauptform::SeekTimerTimer()
{
    // The timer repeats by itself; without this stop the filter would be set again after every
    // interval.
    m_seekTimer->stop();
    if (!m_orderList)
        return;
    m_orderList->setFilter(m_seekEdit->text());
    if (!m_orderList->isOpen())
        m_orderList->open();
    showRowsAgain();
}

// On MySQL the list is read again at once. On both engines the search timer then starts, which
// applies the field's text and, on SQLite, goes back to the newest order.
void THauptform::BitBtn1Click()
{
    if (m_mysql && m_orderList) {
        m_orderList->reopen();
        showListChanged();
    }
    SeekBarEditKommChange();
}

void THauptform::SortListDownClick()
{
    sortList(OrderList::Sort::Ascending);
}

void THauptform::SortListUpClick()
{
    sortList(OrderList::Sort::Descending);
}

// Sorts by AUFTNR (SQLite reads the list again first) and selects the
// newest order.
void THauptform::sortList(OrderList::Sort sort)
{
    if (!m_orderList)
        return;
    m_orderList->setSort(sort);
    moveToNewest();
    // Stored so that the choice outlasts the program.
    Init::IniFile->WriteString(kMain, u"ListSort"_s, sort == OrderList::Sort::Ascending ? u"ASC"_s : u"DESC"_s);
    showListChanged();
}

// Switches the same list object between the orders table and the archive. The list is closed first
// and opened again only after table, rules and captions have changed.
void THauptform::AdvGlowButton051Click()
{
    if (!m_orderList)
        return;
    m_orderList->close();
    QToolButton *archive = m_buttons.value(u"AdvGlowButton051"_s);
    if (Init::ArchiveMode) {
        m_orderList->setTable(Schema::OrdersTable);
        Init::ArchiveMode = false;
        // Emptying a filled field emits textChanged, so the search timer starts and takes the
        // filter off the list when it fires.
        m_seekEdit->clear();
        setRuleEnabled(u"AdvGlowButton021"_s, true);
        updateCaption();
        archive->setText(tr(u"MAIN_BT051CAP"_s));
        // Leaving the archive does not simply allow these two again: the ini file decides, as it
        // may forbid them in the normal view too.
        setRuleEnabled(u"AdvGlowButton011"_s, LensOrdersAllowed(*Init::IniFile));
        setRuleEnabled(u"AdvGlowButton012"_s, CompleteSpectaclesAllowed(*Init::IniFile));
    } else {
        m_orderList->setTable(Schema::ArchiveTable);
        Init::ArchiveMode = true;
        m_seekEdit->clear();
        setRuleEnabled(u"AdvGlowButton011"_s, false);
        setRuleEnabled(u"AdvGlowButton012"_s, false);
        setRuleEnabled(u"AdvGlowButton021"_s, false);
        updateCaption();
        archive->setText(tr(u"MAIN_BT051CAP1"_s));
    }
    // Told before the list is opened again, when Init::ArchiveMode already has its new value.
    if (modules.archiveModeChanged)
        modules.archiveModeChanged(Init::ArchiveMode);
    m_orderList->open();
    showRowsAgain();
}

// Rereads only on MySQL and only in the normal view. The timer rests during the work and starts
// again at the end, so a slow reading does not pile up ticks.
void THauptform::OrderListRefreshTimer()
{
    m_refreshTimer->stop();
    if (m_mysql && m_orderList && m_orderList->isOpen() && !Init::ArchiveMode) {
        // the operator's row stays selected when it is still listed
        const OrderListRow *current = m_orderList->currentRow();
        // The number is copied before reopen() and looked up afterwards, since the row's index may
        // have changed. -1 stands for no selection.
        const int orderNumber = current ? current->orderNumber : -1;
        m_orderList->reopen();
        for (int i = 0; i < m_orderList->count(); ++i) {
            if (m_orderList->orderNumber(i) == orderNumber) {
                m_orderList->setCurrent(i);
                break;
            }
        }
        showListChanged();
    }
    m_refreshTimer->start();
}

// True only when the rules forbid all five buttons; a single allowed one is enough for false. It
// looks at the rules and not at the enabled state, so a missing handler does not count as blocked.
bool THauptform::orderingBlocked() const
{
    for (const QString &name : kOrderingButtons) {
        if (m_buttons.value(name)->property("ruleEnabled").toBool())
            return false;
    }
    return true;
}

void THauptform::DBCtrlGrid1DblClick(const QPoint &globalPos)
{
    const OrderListRow *row = m_orderList ? m_orderList->currentRow() : nullptr;
    if (!row)
        return;
    OrderPopupInput input;
    input.archiveView = Init::ArchiveMode;
    input.status = (*row)[OrderListColumn::STATUS].trimmed();
    input.blockImportedLens = m_blockImportedLens;
    input.orderingBlocked = orderingBlocked();
    // The former state goes in as well, because it carries the two visibility settings that
    // startUp took from the ini file.
    m_popupState = OrderPopupRules(input, m_popupState);
    applyPopupStates();
    m_popup->popup(globalPos);
}

void THauptform::Image1Click()
{
    if (modules.showOrderInfo && m_orderList && m_orderList->currentRow())
        modules.showOrderInfo();
}

// Can be called while the window is still being built, before the grid exists; m_started keeps it
// out until startUp has finished. The number of rows follows the size at once, while the selection
// is set by the resize timer.
void THauptform::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    if (!m_started)
        return;
    if (m_mysql)
        return;
    m_grid->setRowCount(m_panel0->height() / 55);
    // rereading the list waits until the size settles
    m_resizeTimer->start();
}

// A callback that is not set counts as a window that is not visible.
bool THauptform::visible(const std::function<bool()> &check) const
{
    return check && check();
}

bool THauptform::runModule(const std::function<void()> &module)
{
    if (!module)
        return false;
    module();
    return true;
}

// Runs once per start: after the order list is complete it runs either the update check, if one is
// due, or the TAN list, but not both.
void THauptform::Timer2Timer()
{
    m_timer2->stop();
    // The check comes after the whole order list, as when the list was read
    // at once: while the rest is still read after its first screen, it
    // looks again a tenth of a second later, on its own timer (so that
    // stopping the timer still holds the check).
    if (m_orderList && m_orderList->isReading()) {
        m_timer2->start(100);
        return;
    }
    // start(100) above also changes the stored interval. It is set back, because
    // XMLImportTimerTimer may start this timer again with a plain start().
    m_timer2->setInterval(1000);
    if (UpdateCheckDue(*Init::IniFile, Clock::now().date()))
        runModule(modules.runUpdateCheck);
    else
        runModule(modules.loadTanList);
}

// The timer is off while the import runs, so no further tick can come in if the module keeps an
// event loop going. The pause goes into StatusCountdownTick, and the timer starts again in any
// case.
void THauptform::StatusUpdateTimerTimer()
{
    m_statusTimer->stop();
    const bool paused = visible(modules.orderEntryVisible) || visible(modules.updateCheckVisible)
        || visible(modules.statusImportVisible);
    if (StatusCountdownTick(m_status, paused))
        runModule(modules.runStatusImport);
    m_statusTimer->start();
}

void THauptform::XMLImportTimerTimer()
{
    m_xmlImportTimer->stop();
    const bool paused = visible(modules.orderEntryVisible) || visible(modules.updateCheckVisible)
        || !m_xmlImport->isEnabled();
    // While paused the countdown is not ticked at all and the seconds on the button stand still;
    // the next look comes one interval later.
    if (paused) {
        m_xmlImportTimer->start();
        return;
    }
    const bool due = ImportCountdownTick(m_import, false);
    m_xmlImport->setText(tr(u"MAIN_XMLIMPORT"_s) + u" ("_s + QString::number(m_import.seconds) + u')');
    if (!due) {
        m_xmlImportTimer->start();
        return;
    }
    // Goes the same way as a click on the button, so in the archive view no import runs.
    BTXMLImportClick();
    const QString autoXmlDir = Init::IniFile->ReadString(kMain, u"AUTOXMLDIR"_s, QString());
    // Remembered because ImportCountdownAfterRun can change the modus. When it goes from 1 to 0
    // and the button stays visible, the button gets its caption back without the seconds.
    const int modusBefore = m_import.modus;
    if (ImportCountdownAfterRun(m_import, autoXmlDir, Init::IniFile->ReadString(kMain, u"AUTOXMLSEC"_s, u"0"_s)))
        m_timer2->start();
    m_xmlImport->setVisible(m_import.buttonVisible);
    if (modusBefore == 1 && m_import.modus == 0 && m_import.buttonVisible)
        m_xmlImport->setText(tr(u"MAIN_XMLIMPORT"_s));
    if (m_import.timerOn)
        m_xmlImportTimer->start();
}

// The modus tells the module how the import was begun. Afterwards ReCalc rereads the list, so that
// on SQLite new orders appear with the newest one selected.
void THauptform::BTXMLImportClick()
{
    if (Init::ArchiveMode || !modules.runXmlImport)
        return;
    modules.runXmlImport(m_import.modus);
    ReCalc(true);
}

void THauptform::closeEvent(QCloseEvent *event)
{
    if (SplashNorva)
        SplashNorva->close();
    if (Init::IniFile) {
        // x() and y() count with the frame, width() and height() without it, which is how move()
        // and resize() take them at the next start.
        WindowGeometry g;
        g.top = y();
        g.width = width();
        g.left = x();
        g.height = height();
        WriteWindowGeometry(*Init::IniFile, g);
    }
    // Without databases, as when the window is closed before openDatabases ran, there are no order
    // numbers to log.
    if (m_databases) {
        WriteLog(kLog, u"Application CLOSE : The last used order nr : AUFTRAEGE : %1 / ARCHIV : %2"_s
                           .arg(GetMaxOrderNumber(ASQLite3DB1(), Schema::OrdersTable))
                           .arg(GetMaxOrderNumber(ASQLite3DB1(), Schema::ArchiveTable)));
    }
    event->accept();
}
