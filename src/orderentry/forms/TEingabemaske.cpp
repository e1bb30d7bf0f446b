#include "TEingabemaske.h"
#include "ui_TEingabemaske.h"

#include "CalculationPage.h"
#include "CompleteFrameDataCheck.h"
#include "ContentsLengthComboBox.h"
#include "ControlBinder.h"
#include "DrillHoles.h"
#include "ElidingLabel.h"
#include "FormInventory.h"
#include "FormSetup.h"
#include "FramePaintBox.h"
#include "HeaderLists.h"
#include "MessageBox.h"
#include "NewOrder.h"
#include "LazyComboBox.h"
#include "OrderEntryLayout.h"
#include "SiteCalcControls.h"
#include "SiteTracerControl.h"
#include "StoredOrderLoader.h"
#include "WaitCursor.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QAbstractItemView>
#include <QComboBox>
#include <QCompleter>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHash>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QRegularExpression>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStyle>
#include <QSet>
#include <QSlider>
#include <QTabWidget>
#include <QTableWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// The pages of the form and the scroll box place their controls by area.
bool placesByArea(const QString &parent)
{
    return parent == u"ScrollBox1" || parent.startsWith(u"PG");
}

// Lists the operator can only choose from.
bool isFixedList(const QString &name)
{
    return name == u"TANCode" || name == u"AbwLieferung" || name == u"CBDarstellung" || name == u"FrameMaterial";
}

int columnsOf(const QString &container)
{
    if (container.startsWith(u"area_PGLens"))
        return 4;
    if (container.startsWith(u"PA_"))
        return 5;
    if (container.startsWith(u"IndPC"))
        return 3;
    return 6;
}

// The fonts the widgets set themselves and the least sizes, by the factor.
void scaleWidgets(const QList<QWidget *> &widgets, double factor)
{
    for (QWidget *child : widgets) {
        if (child->testAttribute(Qt::WA_SetFont)) {
            QFont own = child->font();
            own.setPointSizeF(qMax(1.0, own.pointSizeF() * factor));
            child->setFont(own);
        }
        if (child->minimumWidth() > 0)
            child->setMinimumWidth(qMax(1, int(child->minimumWidth() * factor)));
        if (child->minimumHeight() > 0)
            child->setMinimumHeight(qMax(1, int(child->minimumHeight() * factor)));
    }
}

} // namespace

TEingabemaske::TEingabemaske(OrderEntryContext context, QWidget *parent)
    : QDialog(parent)
    , ui(std::make_unique<Ui::TEingabemaske>())
{
    ui->setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    ui->ScrollBox1->setFocusPolicy(Qt::NoFocus);
    // the pages fill the window's width: no sideways scroll at 902 pixels
    ui->area_scrollLayout->setContentsMargins(4, 4, 4, 4);
    context.closeForm = [this] {
        if (m_entry && m_entry->calculation().calculating())
            return;
        m_closing = true;
        done(QDialog::Rejected);
        m_closing = false;
    };
    if (!context.calc) {
        m_calcControls = std::make_unique<SiteCalcControls>();
        context.calc = m_calcControls.get();
    }
    if (!context.tracer) {
        m_tracer = std::make_unique<SiteTracerControl>();
        context.tracer = m_tracer.get();
    }
    m_entry = std::make_unique<OrderEntry>(std::move(context));
    m_binder = std::make_unique<ControlBinder>(m_entry->controls());
    buildControls();
    m_binder->onKey(u"AbwLieferung"_s, [this](int key) { m_entry->header().AbwLieferungKeyDown(key); });
    connect(qobject_cast<QPushButton *>(control(u"Button1"_s)), &QPushButton::clicked, this,
            &TEingabemaske::Button1Click);
    connect(qobject_cast<QPushButton *>(control(u"Button2"_s)), &QPushButton::clicked, this,
            &TEingabemaske::Button2Click);
    m_binder->applyAll();
}

namespace {

// The shortcut keys of the form's action list.
QKeySequence actionKey(const QString &action)
{
    static const QHash<QString, int> keys = {{u"UpDrill"_s, Qt::Key_Up},         {u"DownDrill"_s, Qt::Key_Down},
                                             {u"LeftDrill"_s, Qt::Key_Left},     {u"RightDrill"_s, Qt::Key_Right},
                                             {u"DrillBigger"_s, Qt::Key_Home},   {u"DrillSmaller"_s, Qt::Key_End}};
    return QKeySequence(keys.value(action));
}

bool isDrillEdit(const QString &name)
{
    static const QRegularExpression drill(u"^DP[1-6]_[RL]_(X|Y|DM|X1|Y1)$"_s);
    return drill.match(name).hasMatch();
}

} // namespace

TEingabemaske::~TEingabemaske()
{
    m_binder.reset();
}

QWidget *TEingabemaske::control(const QString &name)
{
    if (QWidget *widget = m_binder->widget(name))
        return widget;
    // a control not made yet waits in the nearest page around it
    const ControlStore &store = m_entry->controls();
    for (QString parent = store.has(name) ? store.entry(name).parent : QString(); store.has(parent);
         parent = store.entry(parent).parent) {
        if (m_pending.contains(parent)) {
            control(parent); // a sheet lies in a page of its own
            makePage(parent);
            break;
        }
    }
    return m_binder->widget(name);
}

void TEingabemaske::buildControls()
{
    // the designer file's controls by name, collected once: searching the
    // whole form for each of its thousand controls took longer than making
    // them (the form is made at every start of the program)
    QHash<QString, QWidget *> named;
    for (QWidget *child : findChildren<QWidget *>()) {
        if (!child->objectName().isEmpty() && !named.contains(child->objectName()))
            named.insert(child->objectName(), child);
    }
    // the pages of a page control (the form's pages, the sheets) make their
    // controls when first shown: the operator sees a few of them at a time
    QSet<QString> pageControls, pages;
    // the page a control not made yet waits in: the nearest page around it,
    // unless a control between them is the designer file's
    const ControlStore &store = m_entry->controls();
    const QString formName = objectName();
    const auto waitingPage = [&](const QString &parent) {
        for (QString around = parent; !around.isEmpty(); around = store.entry(around).parent) {
            if (pages.contains(around))
                return around;
            if (around == formName || named.contains(around) || !store.has(around))
                break;
        }
        return QString();
    };
    // (most controls lie on the same parent as the one before)
    QString lastParent, lastPage;
    // the controls waiting in one page follow each other in the inventory:
    // they join the page's list a run at a time
    QString runPage;
    QList<const ControlSpec *> run;
    const auto endRun = [&] {
        if (!run.isEmpty())
            m_pending[runPage].append(run);
        run.clear();
    };
    for (const ControlSpec &spec : FormInventory::Controls()) {
        if (spec.kind == ControlKind::PageControl)
            pageControls.insert(spec.name);
        if (spec.kind == ControlKind::Page && pageControls.contains(spec.parent))
            pages.insert(spec.name);
        if (spec.kind == ControlKind::Action) {
            // form-wide, as the window's action list holds them
            auto *action = new QAction(this);
            action->setObjectName(spec.name);
            action->setShortcut(actionKey(spec.name));
            action->setShortcutContext(Qt::WindowShortcut);
            addAction(action);
            m_binder->bindAction(spec.name, action);
            continue;
        }
        QWidget *widget = spec.name == formName ? this : named.value(spec.name);
        if (!widget) {
            if (spec.parent != lastParent || lastParent.isEmpty()) {
                lastParent = spec.parent;
                lastPage = waitingPage(spec.parent);
            }
            const QString &page = lastPage;
            if (!page.isEmpty()) {
                if (page != runPage) {
                    endRun();
                    runPage = page;
                }
                run.append(&spec);
                continue;
            }
            widget = makeWidget(spec);
            place(spec, widget);
        }
        m_binder->bind(spec.name, widget);
    }
    endRun();
    for (auto it = m_pending.cbegin(); it != m_pending.cend(); ++it)
        watchPage(it.key(), m_binder->widget(it.key()));
    finishLayouts(this);
    for (QWidget *row : {ui->area_header, ui->area_bottom}) {
        if (auto *box = qobject_cast<QHBoxLayout *>(row->layout()))
            box->addStretch(1);
    }
}

void TEingabemaske::makePage(const QString &page)
{
    const QList<const ControlSpec *> specs = m_pending.take(page);
    QWidget *pageWidget = m_binder->widget(page);
    if (!pageWidget)
        return;
    pageWidget->removeEventFilter(this);
    m_waitingPages.remove(pageWidget);
    QList<std::pair<QString, QWidget *>> made;
    made.reserve(specs.size());
    for (const ControlSpec *spec : specs) {
        QWidget *widget = makeWidget(*spec);
        place(*spec, widget);
        // the drill edits let the step actions have their keys
        if (isDrillEdit(spec->name))
            widget->installEventFilter(this);
        made.append({spec->name, widget});
        m_unbound.insert(spec->name, widget);
    }
    m_unbound.clear();
    // as the scale buttons left the controls made before
    if (m_scale != 1.0)
        scaleWidgets(pageWidget->findChildren<QWidget *>(), m_scale);
    for (const auto &[name, widget] : made)
        watchPage(name, widget);
    m_binder->bind(made);
    finishLayouts(pageWidget);
    placeSides();
    // the page made while it is shown asks for its size anew, and so does
    // each widget around it up to the scroll box, which then scrolls it
    for (QWidget *widget = pageWidget; widget && widget != this; widget = widget->parentWidget())
        widget->updateGeometry();
}

QWidget *TEingabemaske::widgetOf(const QString &name) const
{
    QWidget *widget = m_binder->widget(name);
    return widget ? widget : m_unbound.value(name);
}

void TEingabemaske::watchPage(const QString &name, QWidget *widget)
{
    if (!widget || !m_pending.contains(name))
        return;
    widget->installEventFilter(this);
    m_waitingPages.insert(widget, name);
}

bool TEingabemaske::eventFilter(QObject *watched, QEvent *event)
{
    // A line edit keeps the arrows, Home and End for itself; while a drill
    // hole is marked these keys step the marked holes, as everywhere else
    // on the form.
    if (event->type() == QEvent::ShortcutOverride && isDrillEdit(watched->objectName())
        && m_entry->drillHoles().anyMarked()) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->modifiers() == Qt::NoModifier
            && QSet<int>{Qt::Key_Up, Qt::Key_Down, Qt::Key_Left, Qt::Key_Right, Qt::Key_Home, Qt::Key_End}.contains(
                key->key())) {
            event->ignore();
            return true;
        }
    }
    if (event->type() == QEvent::Show) {
        if (const QString page = m_waitingPages.value(watched); !page.isEmpty())
            makePage(page);
    }
    return QDialog::eventFilter(watched, event);
}

bool TEingabemaske::inWaitingPage(QWidget *widget) const
{
    for (; widget && widget != this; widget = widget->parentWidget()) {
        if (m_waitingPages.contains(widget))
            return true;
    }
    return false;
}

void TEingabemaske::finishLayouts(QWidget *within)
{
    // controls keep their height and sit at the top left of their area; a
    // grid is ended once all its controls are in it
    for (QGridLayout *grid : within->findChildren<QGridLayout *>()) {
        if (grid->property("zkEnded").toBool() || inWaitingPage(grid->parentWidget()))
            continue;
        grid->setProperty("zkEnded", true);
        grid->setRowStretch(grid->rowCount(), 1);
        grid->setColumnStretch(grid->columnCount(), 1);
    }
    // what a layout of a shown page is given shows now, not after the next
    // events as Qt would show it (the page is being shown)
    if (!within->isVisible())
        return;
    for (QWidget *child : within->findChildren<QWidget *>()) {
        QLayout *layout = child->parentWidget() ? child->parentWidget()->layout() : nullptr;
        if (child->isHidden() && !child->testAttribute(Qt::WA_WState_ExplicitShowHide) && layout
            && layout->indexOf(child) >= 0)
            child->show();
    }
}

QWidget *TEingabemaske::makeWidget(const ControlSpec &spec)
{
    QWidget *widget = nullptr;
    switch (spec.kind) {
    case ControlKind::Edit: {
        auto *edit = new QLineEdit;
        edit->setMinimumWidth(50);
        if (spec.name == u"Auftnr")
            edit->setFocusPolicy(Qt::NoFocus);
        if (spec.name == u"Stueckzahl") {
            // in the place of the side letter "R"
            edit->setMinimumWidth(0);
            edit->setMaximumWidth(edit->fontMetrics().horizontalAdvance(u"0000"_s) + 16);
        }
        if (spec.maxLength > 0) {
            edit->setMaxLength(spec.maxLength);
            edit->setProperty("zkTypingLimit", spec.maxLength);
        }
        widget = edit;
        break;
    }
    case ControlKind::Memo:
        widget = new QPlainTextEdit;
        break;
    case ControlKind::ComboBox: {
        // an editable list makes its completer and drop-down when first used;
        // the items never widen the page, a longer text shows whole as tool tip
        LazyComboBox *editable = nullptr;
        if (!isFixedList(spec.name)) {
            if (!m_completerStandIn)
                m_completerStandIn = new QCompleter(this);
            editable = new ContentsLengthComboBox<LazyComboBox>(m_completerStandIn);
        }
        QComboBox *combo = editable;
        if (!combo)
            combo = new ContentsLengthComboBox<QComboBox>;
        combo->setMinimumContentsLength(4);
        combo->setMinimumWidth(70);
        if (spec.parent == u"GBEdgingInfo")
            combo->setMinimumWidth(170); // the edging choices are long words
        if (spec.name == u"RGlascode" || spec.name == u"LGlascode") {
            combo->setMinimumWidth(180);
            // the names are longer than the box
            if (editable)
                editable->setPopupMinimumWidth(300);
            else
                combo->view()->setMinimumWidth(300);
        }
        if (spec.name == u"CB_R_PROD") {
            // the alternative products' names and codes drop down whole
            if (editable)
                editable->setPopupMinimumWidth(320);
            else
                combo->view()->setMinimumWidth(320);
        }
        if (spec.name == u"SGlascode") {
            // the stock lens's name; its list drops down 250 pixels wide
            combo->setMinimumWidth(180);
            if (editable)
                editable->setPopupMinimumWidth(250);
            else
                combo->view()->setMinimumWidth(250);
        }
        widget = combo;
        break;
    }
    case ControlKind::CheckBox:
        widget = new QCheckBox(spec.designText);
        break;
    case ControlKind::RadioGroup: {
        auto *group = new QGroupBox(spec.designText);
        // the prism-or-decentration choice stands beside two rows of prisms
        if (spec.name.endsWith(u"P1_Code"))
            new QVBoxLayout(group);
        else
            new QHBoxLayout(group);
        widget = group;
        break;
    }
    case ControlKind::Button: {
        auto *button = new QPushButton(spec.designText);
        button->setAutoDefault(false);
        if (spec.name == u"Button1" || spec.name == u"Button2") // "-" and "+" on the tab row
            button->setMaximumWidth(button->fontMetrics().horizontalAdvance(u"+"_s) * 4 + 16);
        if (spec.name == u"BitBtn1") // the frame catalogue's refresh: a picture, its hint says what it does
            button->setIcon(style()->standardIcon(QStyle::SP_BrowserReload));
        widget = button;
        break;
    }
    case ControlKind::Label: {
        auto *label = new ElidingLabel(spec.designText);
        if (spec.name == u"Label1" || spec.name == u"Label2") {
            // the side letters in large type at their side's row start
            QFont font = label->font();
            font.setPointSizeF(font.pointSizeF() * 2.5);
            font.setBold(true);
            label->setFont(font);
        }
        widget = label;
        break;
    }
    case ControlKind::Panel:
        if (spec.name.startsWith(u"PA")) {
            auto *frame = new QFrame;
            frame->setFrameShape(QFrame::NoFrame);
            widget = frame;
        } else {
            widget = new QGroupBox(spec.designText);
        }
        break;
    case ControlKind::PageControl:
        widget = new QTabWidget;
        break;
    case ControlKind::Page:
        widget = new QWidget;
        break;
    case ControlKind::TrackBar: {
        auto *slider = new QSlider(Qt::Horizontal);
        slider->setRange(1, 48);
        if (spec.name == u"TrackBar1") // the frame drawing's zoom: 1 to 9 pixels per millimetre
            slider->setRange(12, 108);
        if (spec.name == u"TrackBar2") // the calculation drawings' zoom: 1 to 9 in thirds
            slider->setRange(3, 27);
        widget = slider;
        break;
    }
    case ControlKind::ProgressBar:
        widget = new QProgressBar;
        break;
    case ControlKind::Grid: {
        auto *grid = new QTableWidget(8, 6);
        grid->horizontalHeader()->setStretchLastSection(true);
        widget = grid;
        break;
    }
    case ControlKind::Tree: {
        auto *tree = new QTreeWidget;
        tree->setHeaderHidden(true);
        widget = tree;
        break;
    }
    case ControlKind::Action: // made in buildControls, no widget
    case ControlKind::Picture:
        if (spec.name == u"PaintBox1") {
            widget = new FramePaintBox(m_entry->framePage());
            break;
        }
        if (spec.name == u"ImageFrame") {
            // the complete frame's picture: an image file, never a page
            auto *picture = new QLabel;
            picture->setProperty("zkPicture", true);
            picture->setAlignment(Qt::AlignCenter);
            picture->setMinimumSize(240, 160);
            picture->setFrameShape(QFrame::Box);
            widget = picture;
            break;
        }
        [[fallthrough]];
    case ControlKind::Other: {
        // hosted controls and drawings: a frame the control or drawing fills
        auto *frame = new QFrame;
        frame->setFrameShape(QFrame::Box);
        frame->setMinimumSize(160, 100);
        if (spec.name.startsWith(u"TQVCalc") && m_calcControls) {
            // TQVCalc1 to TQVCalc3: the control fills its frame
            frame->setMinimumSize(420, 320);
            m_calcControls->placeInto(spec.name.mid(7).toInt() - 1, frame);
        }
        if (spec.name == u"TqvQintra1" && m_tracer)
            m_tracer->placeInto(frame);
        widget = frame;
        break;
    }
    }
    widget->setObjectName(spec.name);
    return widget;
}

QWidget *TEingabemaske::areaOf(const QString &parent, const QString &area)
{
    if (parent == u"ScrollBox1" && area == u"header")
        return ui->area_header;
    if (parent == u"ScrollBox1" && area == u"bottom")
        return ui->area_bottom;
    const QString key = u"area_"_s + parent + u'_' + (area.isEmpty() ? u"main"_s : area);
    if (QWidget *existing = m_areas.value(key))
        return existing;
    QWidget *page = widgetOf(parent);
    auto *widget = new QWidget(page);
    widget->setObjectName(key);
    new QGridLayout(widget);
    if (parent == FormInventory::PGTracing) {
        // the shape and its tools at the left, the frame and edging groups
        // at the right, the drill holes and the shape buttons below both
        auto *grid = qobject_cast<QGridLayout *>(page->layout());
        if (!grid) {
            delete page->layout();
            grid = new QGridLayout(page);
        }
        if (area == u"left")
            grid->addWidget(widget, 0, 0, Qt::AlignTop);
        else if (area == u"right")
            grid->addWidget(widget, 0, 1, Qt::AlignTop);
        else
            grid->addWidget(widget, grid->rowCount(), 0, 1, 2);
    } else {
        if (!page->layout()) {
            auto *box = new QVBoxLayout(page);
            box->setContentsMargins(4, 4, 4, 4);
        }
        page->layout()->addWidget(widget);
    }
    m_areas.insert(key, widget);
    return widget;
}

void TEingabemaske::place(const ControlSpec &spec, QWidget *widget)
{
    const ControlEntry &parentEntry = m_entry->controls().entry(spec.parent);
    QWidget *parent = widgetOf(spec.parent);
    if (spec.kind == ControlKind::Page && parentEntry.kind == ControlKind::PageControl) {
        qobject_cast<QTabWidget *>(parent)->addTab(widget, spec.designText);
        new QGridLayout(widget);
        return;
    }
    if (spec.parent == u"ScrollBox1" && spec.area == u"pages") {
        // the scale buttons on the page control's tab row
        QWidget *corner = ui->AdvOfficePager1->cornerWidget();
        if (!corner) {
            corner = new QWidget;
            corner->setObjectName(u"area_scaleButtons"_s);
            new QHBoxLayout(corner);
            corner->layout()->setContentsMargins(0, 0, 0, 0);
            ui->AdvOfficePager1->setCornerWidget(corner);
        }
        corner->layout()->addWidget(widget);
        return;
    }
    // the scroll box's rows hold no planned cells: the table of cells is
    // read once a page is made
    const auto cell = spec.parent == u"ScrollBox1" ? std::nullopt : OrderEntryLayout::CellOf(spec.name);
    if (cell) {
        QWidget *container = cell->area.isEmpty() ? parent : areaOf(spec.parent, cell->area);
        if (!container->layout())
            new QGridLayout(container);
        auto *grid = qobject_cast<QGridLayout *>(container->layout());
        grid->addWidget(widget, cell->row, cell->column, cell->rowSpan, cell->columnSpan, cell->alignment);
        container->setProperty("zkPlanned", true);
        return;
    }
    QWidget *container = placesByArea(spec.parent) ? areaOf(spec.parent, spec.area) : parent;
    if (container == ui->area_header || container == ui->area_bottom) {
        if (!container->layout())
            new QHBoxLayout(container);
        container->layout()->addWidget(widget);
        return;
    }
    if (!container->layout())
        new QGridLayout(container);
    auto *grid = qobject_cast<QGridLayout *>(container->layout());
    const bool wide = spec.kind == ControlKind::PageControl || spec.kind == ControlKind::Grid
                      || spec.kind == ControlKind::Tree || spec.kind == ControlKind::Memo
                      || spec.kind == ControlKind::Other || spec.kind == ControlKind::Picture
                      || spec.kind == ControlKind::Panel;
    const int count = container->property("zkPlaced").toInt();
    if (container->property("zkPlanned").toBool()) {
        // a control without a fixed place in a planned grid: a row of its own below
        grid->addWidget(widget, grid->rowCount(), 0, 1, -1);
        return;
    }
    if (wide) {
        const int row = grid->rowCount();
        grid->addWidget(widget, row, 0, 1, -1);
        container->setProperty("zkPlaced", (row + 1) * 100);
    } else {
        const int perRow = columnsOf(container->objectName());
        const int row = count / perRow;
        grid->addWidget(widget, row, count % perRow);
        container->setProperty("zkPlaced", count + 1);
        if (spec.kind == ControlKind::Edit && !spec.rangeText.isEmpty()) {
            // the range beside an individual-parameter field
            grid->addWidget(new QLabel(spec.rangeText), row, count % perRow + 1);
            container->setProperty("zkPlaced", count + 2);
        }
    }
}

void TEingabemaske::NeuEingabemaske(bool KBModus, bool StockModus)
{
    {
        const WaitCursor wait;
        m_entry->newOrder().prepare(KBModus, StockModus);
    }
    exec();
}

bool TEingabemaske::StartEdit()
{
    try {
        StoredOrderLoader(*m_entry).load();
    } catch (const StoredOrderLoadError &error) {
        SetOrderEntryCursor(m_entry->context(), Qt::ArrowCursor);
        MessageBox::error(m_entry->tr(u"INPUT_CAPTION"_s), error.message());
        return false;
    }
    exec();
    return true;
}

void TEingabemaske::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (QWidget *main = parentWidget() ? parentWidget()->window() : nullptr)
        move(main->geometry().center() - rect().center());
    m_entry->setup().FormShow();
    m_binder->applyAll();
    placeSides();
    // a page not shown yet keeps the minimum size of its first texts and
    // controls until asked again: the page control then asks too wide
    for (int index = 0; index < ui->AdvOfficePager1->count(); ++index) {
        QWidget *page = ui->AdvOfficePager1->widget(index);
        for (QWidget *area : page->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly))
            area->updateGeometry();
        page->updateGeometry();
    }
}

void TEingabemaske::placeSides()
{
    const ControlStore &store = m_entry->controls();
    for (const auto &[leftLens, rightLens] : OrderEntryLayout::SidePairs()) {
        // (the calculation page's controls are made with the page)
        QWidget *left = m_binder->widget(leftLens);
        QWidget *right = m_binder->widget(rightLens);
        if (!left || !right)
            continue;
        auto *grid = qobject_cast<QGridLayout *>(left->parentWidget()->layout());
        if (!grid || right->parentWidget() != left->parentWidget())
            continue;
        int leftRow, leftColumn, rightRow, rightColumn, rowSpan, columnSpan;
        grid->getItemPosition(grid->indexOf(left), &leftRow, &leftColumn, &rowSpan, &columnSpan);
        grid->getItemPosition(grid->indexOf(right), &rightRow, &rightColumn, &rowSpan, &columnSpan);
        const int leftEdge = store.entry(leftLens).left;
        const int rightEdge = store.entry(rightLens).left;
        const bool rightFirst = leftEdge >= 0 && rightEdge >= 0 && rightEdge < leftEdge;
        if (rightFirst == (rightColumn < leftColumn))
            continue;
        grid->removeWidget(left);
        grid->removeWidget(right);
        grid->addWidget(left, rightRow, rightColumn);
        grid->addWidget(right, leftRow, leftColumn);
    }
}

void TEingabemaske::closeEvent(QCloseEvent *event)
{
    // the calculation controls are in the middle of a call
    if (m_entry->calculation().calculating()) {
        event->ignore();
        return;
    }
    m_entry->setup().FormClose();
    QDialog::closeEvent(event);
}

void TEingabemaske::reject()
{
    if (m_entry->calculation().calculating())
        return;
    if (m_closing) {
        QDialog::reject();
        return;
    }
    m_entry->setup().AbbruchClick();
}

void TEingabemaske::Button1Click()
{
    rescale(90.0 / 100.0);
}

void TEingabemaske::Button2Click()
{
    rescale(110.0 / 100.0);
}

void TEingabemaske::rescale(double factor)
{
    m_scale *= factor;
    for (QWidget *part : {ui->area_scrollContent, ui->area_bottom}) {
        QFont font = part->font();
        font.setPointSizeF(qMax(1.0, font.pointSizeF() * factor));
        part->setFont(font);
    }
    QList<QWidget *> children = ui->area_scrollContent->findChildren<QWidget *>();
    children += ui->area_bottom->findChildren<QWidget *>();
    scaleWidgets(children, factor);
}
