/*
 * Keeps the form's widgets and the entries of the control store in step, in both directions. A
 * change in the store reaches apply() through the observer and is written to the widget. An
 * operator's action is written to the store first and then reported through operatorDone(), whose
 * handlers may change further entries that come back the same way. Signal blockers and the flags
 * m_applying, m_fromTabs and m_typingIn keep one direction from setting off the other. Widgets
 * bound before the first applyAll() are only connected and wait for it to be filled; later ones
 * are filled at once.
 */
#include "ControlBinder.h"

#include "GridCells.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFileInfo>
#include <QGroupBox>
#include <QImage>
#include <QImageReader>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QSlider>
#include <QTabWidget>
#include <QTimer>
#include <QTableWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// The page control a page lies in, and its index there.
std::pair<QTabWidget *, int> tabOf(QWidget *page)
{
    // The search goes up the whole parent chain, because a QTabWidget keeps its pages in an inner
    // stack and is not their direct parent.
    for (QWidget *w = page ? page->parentWidget() : nullptr; w; w = w->parentWidget()) {
        if (auto *tabs = qobject_cast<QTabWidget *>(w))
            return {tabs, tabs->indexOf(page)};
    }
    return {nullptr, -1};
}

// A picture control shows the image file its text names, scaled into its
// size, and nothing for any other text ("about:blank"). The file is read
// as an image only, within the image reader's allocation limit.
void ShowPictureFile(QLabel *label, const QString &path)
{
    QImage image;
    if (!path.isEmpty() && QFileInfo(path).isFile()) {
        QImageReader reader(path);
        reader.setAutoTransform(true);
        image = reader.read();
    }
    // A file that cannot be read as an image also ends here and empties the label.
    if (image.isNull()) {
        label->clear();
        return;
    }
    // The picture is scaled to the label's size at this moment and does not follow a later resize
    // by itself.
    label->setPixmap(QPixmap::fromImage(image).scaled(label->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

// The next control in tab order, as the Tab key moves there.
void focusNextControl(QWidget *from)
{
    // The event carries no text, so eventFilter() lets it pass without running a key-press
    // handler.
    QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
    QApplication::sendEvent(from, &tab);
}

// A list's text that is longer than the list shows whole in its tool tip,
// below the list's own hint.
void showWholeTextAsHint(QComboBox *combo, const QString &hint)
{
    QStyleOptionComboBox option;
    option.initFrom(combo);
    option.editable = combo->isEditable();
    // Only the edit field's width counts, without the arrow and the frame, since that is the room
    // the text really has.
    const QRect field =
        combo->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, combo);
    const QString text = combo->currentText();
    const bool cut = combo->fontMetrics().horizontalAdvance(text) > field.width();
    combo->setToolTip(!cut ? hint : hint.isEmpty() ? text : hint + u'\n' + text);
}

QList<QRadioButton *> radios(QWidget *group)
{
    // Only direct children are taken, in the order they were created, so a button's position
    // equals the index of its item.
    return group->findChildren<QRadioButton *>(QString(), Qt::FindDirectChildrenOnly);
}

} // namespace

ControlBinder::ControlBinder(ControlStore &store, QObject *parent)
    : QObject(parent)
    , m_store(store)
{
    m_store.setObserver([this](const QString &name, ControlStore::Aspect aspect) { apply(name, aspect); });
}

ControlBinder::~ControlBinder()
{
    // The observer holds a pointer to this binder; without clearing it, the store's next change
    // would call into a destroyed object.
    m_store.setObserver({});
}

void ControlBinder::bind(const QString &name, QWidget *widget)
{
    join(name, widget);
    // a widget made after the form was first filled shows what its entry
    // holds: no rule waits for a widget, so the entry may have changed long before
    if (m_filled)
        fill(name, widget);
}

void ControlBinder::bind(const QList<std::pair<QString, QWidget *>> &widgets)
{
    // All names are joined before the first widget is filled, because filling a tab control looks
    // up its active page by name and that page may stand later in the list.
    for (const auto &[name, widget] : widgets)
        join(name, widget);
    if (!m_filled)
        return;
    for (const auto &[name, widget] : widgets)
        fill(name, widget);
    applyFocus();
}

void ControlBinder::join(const QString &name, QWidget *widget)
{
    m_store.entry(name); // only names of the state
    m_widgets.insert(name, widget);
    m_names.insert(widget, name);
    // Bind a widget once only: a second call would connect its signals again and each action would
    // be reported twice.
    widget->installEventFilter(this);
    // An event that arrives at the inner line edit of an editable list counts under the list's
    // name. The list must be editable before it is bound, since a line edit made later would be
    // neither watched nor connected.
    if (auto *combo = qobject_cast<QComboBox *>(widget); combo && combo->lineEdit())
        combo->lineEdit()->installEventFilter(this), m_names.insert(combo->lineEdit(), name);
    connectOperator(name, widget);
}

void ControlBinder::bindAction(const QString &name, QAction *action)
{
    const ControlEntry &e = m_store.entry(name); // only names of the state
    m_actions.insert(name, action);
    // An action takes its state at once and does not wait for applyAll().
    action->setEnabled(e.enabled);
    action->setVisible(e.visible);
    connect(action, &QAction::triggered, this, [this, name] { operatorDone(ControlStore::Event::Click, name); });
}

void ControlBinder::applyAll()
{
    // From here on bind() fills a widget as soon as it is joined.
    m_filled = true;
    for (auto it = m_widgets.cbegin(); it != m_widgets.cend(); ++it) {
        if (it.value())
            fill(it.key(), it.value());
    }
    applyFocus();
}

void ControlBinder::fill(const QString &name, QWidget *widget)
{
    // The items come before the value, because an index can only be chosen once its items exist.
    applyItems(name, widget);
    applyValue(name, widget);
    applyState(name, widget);
    if (qobject_cast<QTabWidget *>(widget))
        apply(name, ControlStore::Aspect::Page);
    if (qobject_cast<QTableWidget *>(widget))
        apply(name, ControlStore::Aspect::Cells);
}

void ControlBinder::apply(const QString &name, ControlStore::Aspect aspect)
{
    // A name bound to an action ends here for every aspect; only enabled and visible are carried
    // over.
    if (QAction *action = m_actions.value(name)) {
        const ControlEntry &e = m_store.entry(name);
        action->setEnabled(e.enabled);
        action->setVisible(e.visible);
        return;
    }
    QWidget *widget = m_widgets.value(name);
    if (!widget)
        return;
    // The memo's textChanged handler returns while this is set, and the grid's connections are
    // handed the same flag, so that a program's write is not taken for the operator's.
    m_applying = true;
    switch (aspect) {
    case ControlStore::Aspect::Value:
        applyValue(name, widget);
        break;
    case ControlStore::Aspect::Items:
        // Refilling a list loses its selection, so the value is written again afterwards.
        applyItems(name, widget);
        applyValue(name, widget);
        break;
    case ControlStore::Aspect::State:
        applyState(name, widget);
        break;
    case ControlStore::Aspect::Focus:
        applyFocus();
        break;
    case ControlStore::Aspect::Cells:
        if (auto *table = qobject_cast<QTableWidget *>(widget))
            ApplyGridCells(table, m_store.entry(name));
        break;
    case ControlStore::Aspect::Page:
        if (auto *tabs = qobject_cast<QTabWidget *>(widget)) {
            // Without the blocker the switch would report currentChanged and set the active page
            // in the store again.
            const QSignalBlocker block(tabs);
            const QString pageName = m_store.activePage(name);
            if (QWidget *page = m_widgets.value(pageName)) {
                tabs->setCurrentWidget(page);
                // The operator's own switch is already under way in the tab control and needs no
                // second attempt.
                if (m_fromTabs)
                    break;
                // A handler that runs while the operator switches pages (a
                // field losing its focus as its page hides) is overrun by
                // the switch still under way; the request wins once the
                // switch is over, and the focus it asked for follows.
                const int request = ++m_pageRequests[name];
                // Only the last request for a tab control acts: when requests 1 and 2 are both
                // waiting, the first finds the counter at 2 and returns. The page is looked up
                // again by name because its widget may have gone in the meantime.
                QTimer::singleShot(0, tabs, [this, name, pageName, tabs, request] {
                    QWidget *page = m_widgets.value(pageName);
                    if (m_pageRequests.value(name) != request || !page || tabs->currentWidget() == page)
                        return;
                    tabs->setCurrentWidget(page);
                    applyFocus();
                });
            }
        }
        break;
    }
    m_applying = false;
}

void ControlBinder::applyValue(const QString &name, QWidget *widget)
{
    const ControlEntry &e = m_store.entry(name);
    // The program's value must not come back as a change made by the operator.
    const QSignalBlocker block(widget);
    if (auto *edit = qobject_cast<QLineEdit *>(widget)) {
        // the typing limit does not cut a program's text (a complaint text
        // may be longer than the remark the operator can type)
        if (edit->text() != e.text) {
            // The limit is set before the text, because setText() cuts to the limit in force. With
            // a limit of 40, a text of 12 characters keeps 40, while one of 60 raises it to 32767,
            // Qt's default. A widget without the property reads as 0 and gets the default too.
            const int limit = edit->property("zkTypingLimit").toInt();
            edit->setMaxLength(limit > 0 && e.text.size() <= limit ? limit : 32767);
            edit->setText(e.text);
        }
    } else if (auto *memo = qobject_cast<QPlainTextEdit *>(widget)) {
        // An equal text is left alone, since setPlainText() would move the cursor to the start and
        // drop the undo history while the operator types.
        if (memo->toPlainText() != e.text)
            memo->setPlainText(e.text);
    } else if (auto *combo = qobject_cast<QComboBox *>(widget)) {
        // If a handler turned the typed text into another one, the two texts differ and the list
        // is written in full.
        if (widget == m_typingIn && e.text == m_typed)
            return; // the operator's own typing, the cursor where it is
        // Choosing the index also puts that item's text into the line edit; a free text that
        // matches no item is written over it below.
        combo->setCurrentIndex(e.index);
        if (combo->isEditable()) {
            // The line edit is an object of its own, which the blocker on the list does not cover.
            const QSignalBlocker blockEdit(combo->lineEdit());
            if (combo->currentText() != e.text) {
                combo->setEditText(e.text);
                // a name longer than the list shows its start, not its end
                combo->lineEdit()->setCursorPosition(0);
            }
        }
        showWholeTextAsHint(combo, e.hint);
    } else if (auto *box = qobject_cast<QCheckBox *>(widget)) {
        box->setChecked(e.checked);
        // An empty text leaves the caption the box was made with.
        if (!e.text.isEmpty())
            box->setText(e.text);
    } else if (auto *slider = qobject_cast<QSlider *>(widget)) {
        // An index of -1, nothing chosen, shows as 0.
        slider->setValue(qMax(0, e.index));
    } else if (auto *bar = qobject_cast<QProgressBar *>(widget)) {
        bar->setValue(qMax(0, e.index));
    } else if (auto *tree = qobject_cast<QTreeWidget *>(widget)) {
        // Tree items are found by the node number that applyItems() stored in them. With a
        // negative index the loop does not run and the selection is cleared.
        QTreeWidgetItem *selected = nullptr;
        for (QTreeWidgetItemIterator it(tree); *it && e.index >= 0; ++it)
            if ((*it)->data(0, Qt::UserRole).toInt() == e.index)
                selected = *it;
        tree->setCurrentItem(selected);
    } else if (auto *button = qobject_cast<QPushButton *>(widget)) {
        button->setText(e.text);
    } else if (auto *label = qobject_cast<QLabel *>(widget); label && label->property("zkPicture").toBool()) {
        // Picture labels are QLabels too, so they are tested before the ordinary ones, which would
        // show the file's path as text.
        ShowPictureFile(label, e.text);
    } else if (auto *label = qobject_cast<QLabel *>(widget)) {
        label->setText(e.text);
    } else if (e.kind == ControlKind::RadioGroup) {
        // A radio group may be a QGroupBox, so its kind is tested before the group box branch; its
        // title comes from the caption in applyState().
        const QList<QRadioButton *> buttons = radios(widget);
        for (int i = 0; i < buttons.size(); ++i) {
            // The blocker on the group does not reach its children, so each button gets its own.
            const QSignalBlocker blockButton(buttons[i]);
            buttons[i]->setChecked(i == e.index);
        }
    } else if (auto *group = qobject_cast<QGroupBox *>(widget)) {
        group->setTitle(e.text);
    } else if (e.kind == ControlKind::Page) {
        // A page has no text of its own to show; it goes to the page's tab.
        const auto [tabs, index] = tabOf(widget);
        if (tabs && index >= 0)
            tabs->setTabText(index, e.text);
    } else if (e.kind == ControlKind::Panel && name == u"Eingabemaske") {
        widget->setWindowTitle(e.text);
    }
}

void ControlBinder::applyItems(const QString &name, QWidget *widget)
{
    const ControlEntry &e = m_store.entry(name);
    const QSignalBlocker block(widget);
    if (auto *combo = qobject_cast<QComboBox *>(widget)) {
        combo->clear();
        combo->addItems(e.items);
    } else if (auto *tree = qobject_cast<QTreeWidget *>(widget)) {
        tree->clear();
        QList<QTreeWidgetItem *> items;
        for (int i = 0; i < e.nodes.size(); ++i) {
            const CatalogueNode &node = e.nodes[i];
            // A parent must stand before its children in the list: node 3 with parent 1 is put
            // under items[1]. A node whose parent is negative or not earlier than itself becomes a
            // top-level item.
            auto *item = node.parent >= 0 && node.parent < i ? new QTreeWidgetItem(items[node.parent])
                                                             : new QTreeWidgetItem(tree);
            item->setText(0, node.text);
            // The node's list position travels with the item, so that a selection can be turned
            // into the entry's index and back.
            item->setData(0, Qt::UserRole, i);
            items.append(item);
        }
        // Nodes are expanded in a second pass, when each parent already has its children.
        for (int i = 0; i < e.nodes.size(); ++i)
            items[i]->setExpanded(e.nodes[i].expanded);
    } else if (e.kind == ControlKind::RadioGroup) {
        // The old buttons are deleted at once rather than later, so that radios() finds just the
        // new ones and positions match the items again.
        qDeleteAll(radios(widget));
        for (int i = 0; i < e.items.size(); ++i) {
            auto *button = new QRadioButton(e.items[i], widget);
            widget->layout()->addWidget(button);
            // The connection is made here and not in connectOperator(), because the buttons are
            // made anew with each list. clicked is not emitted by setChecked(), so applyValue()
            // does not set it off.
            connect(button, &QRadioButton::clicked, this, [this, name, i] {
                m_store.setIndex(name, i);
                operatorDone(ControlStore::Event::Change, name);
            });
        }
    }
}

void ControlBinder::applyState(const QString &name, QWidget *widget)
{
    const ControlEntry &e = m_store.entry(name);
    if (e.kind == ControlKind::Page) {
        const auto [tabs, index] = tabOf(widget);
        if (tabs && index >= 0) {
            // The tab is shown or hidden, not the page widget, whose visibility the tab control
            // manages itself as pages are switched.
            tabs->setTabVisible(index, e.visible);
            tabs->setTabEnabled(index, e.enabled);
        }
    } else if (name != u"Eingabemaske") {
        // Eingabemaske is left out, so its entry neither shows nor hides nor disables the window.
        widget->setVisible(e.visible);
        widget->setEnabled(e.enabled);
    }
    widget->setToolTip(e.hint);
    // The line above has just replaced the tip of a list whose text is cut, so it is worked out
    // again.
    if (auto *combo = qobject_cast<QComboBox *>(widget))
        showWholeTextAsHint(combo, e.hint);
    // An empty placeholder leaves the one the widget was made with.
    if (auto *edit = qobject_cast<QLineEdit *>(widget); edit && !e.placeholder.isEmpty())
        edit->setPlaceholderText(e.placeholder);
    // An entry without an alignment leaves the label's own; otherwise vertical centring is added,
    // as setAlignment() replaces both directions.
    if (auto *label = qobject_cast<QLabel *>(widget); label && e.alignment)
        label->setAlignment(e.alignment | Qt::AlignVCenter);
    if (auto *group = qobject_cast<QGroupBox *>(widget); group && e.kind == ControlKind::RadioGroup
                                                          && !e.caption.isEmpty())
        group->setTitle(e.caption);
    // a cursor set by the rules (the drawing's cross), else the widget's own
    if (e.cursor != Qt::ArrowCursor)
        widget->setCursor(e.cursor);
    else if (widget->testAttribute(Qt::WA_SetCursor))
        widget->unsetCursor();
    if (!e.colour.isEmpty()) {
        // The window colour shows only when the widget fills its own background. An empty colour
        // leaves the background as it is.
        widget->setAutoFillBackground(true);
        QPalette palette = widget->palette();
        palette.setColor(QPalette::Window, QColor(e.colour));
        widget->setPalette(palette);
    }
}

void ControlBinder::applyFocus()
{
    const QString name = m_store.focusRequest();
    // A request for a widget that is not bound or not visible yet stays in the store, and a later
    // call can still meet it.
    if (name.isEmpty())
        return;
    if (QWidget *widget = m_widgets.value(name)) {
        if (widget->isVisible()) {
            widget->setFocus(Qt::OtherFocusReason);
            m_store.clearFocusRequest();
        }
    }
}

void ControlBinder::connectOperator(const QString &name, QWidget *widget)
{
    using E = ControlStore::Event;
    if (auto *edit = qobject_cast<QLineEdit *>(widget)) {
        // textEdited, like activated and clicked below, comes from the operator and not from a
        // program's write. The store is set before the event is reported, so the handler reads the
        // new value.
        connect(edit, &QLineEdit::textEdited, this, [this, name](const QString &text) {
            m_store.setText(name, text);
            operatorDone(E::Change, name);
        });
    } else if (auto *memo = qobject_cast<QPlainTextEdit *>(widget)) {
        connect(memo, &QPlainTextEdit::textChanged, this, [this, name, memo] {
            // textChanged also comes for a program's write, so the flag has to tell the two apart.
            if (m_applying)
                return;
            m_store.setText(name, memo->toPlainText());
            operatorDone(E::Change, name);
        });
    } else if (auto *combo = qobject_cast<QComboBox *>(widget)) {
        // activated comes even when the same item is chosen again, so the handler runs then too.
        connect(combo, &QComboBox::activated, this, [this, name](int index) {
            m_store.setIndex(name, index);
            operatorDone(E::Change, name);
        });
        if (combo->lineEdit()) {
            connect(combo->lineEdit(), &QLineEdit::textEdited, this, [this, name, combo](const QString &text) {
                // These are set before setText(), because the store's observer may lead to
                // applyValue() within that call. They are cleared only after the handler has run,
                // so that its changes are compared with the typed text as well.
                m_typingIn = combo;
                m_typed = text;
                m_store.setText(name, text);
                operatorDone(E::Change, name);
                m_typingIn = nullptr;
            });
        }
    } else if (auto *box = qobject_cast<QCheckBox *>(widget)) {
        connect(box, &QCheckBox::clicked, this, [this, name](bool checked) {
            m_store.setChecked(name, checked); // runs the click handler when it changed
            operatorDone(E::Change, name);
        });
    } else if (auto *button = qobject_cast<QPushButton *>(widget)) {
        connect(button, &QPushButton::clicked, this, [this, name] { operatorDone(E::Click, name); });
    } else if (auto *slider = qobject_cast<QSlider *>(widget)) {
        // sliderMoved comes only while the handle is dragged, so setValue() does not set it off.
        connect(slider, &QSlider::sliderMoved, this, [this, name](int value) {
            m_store.setIndex(name, value);
            operatorDone(E::Change, name);
        });
    } else if (auto *tabs = qobject_cast<QTabWidget *>(widget)) {
        connect(tabs, &QTabWidget::currentChanged, this, [this, name, tabs](int index) {
            // A page that is not bound has no name here, and the store keeps its active page.
            const QString page = m_names.value(tabs->widget(index));
            if (!page.isEmpty()) {
                // The flag tells apply() that the tabs have already moved, so it queues no further
                // switch.
                m_fromTabs = true;
                m_store.setActivePage(name, page);
                m_fromTabs = false;
            }
        });
    } else if (auto *table = qobject_cast<QTableWidget *>(widget)) {
        ConnectGridCells(table, m_store, name, [this, name](E event) { operatorDone(event, name); }, m_applying);
    } else if (auto *tree = qobject_cast<QTreeWidget *>(widget)) {
        // a selection by mouse or keys; the program's selections come with signals blocked
        connect(tree, &QTreeWidget::currentItemChanged, this, [this, name](QTreeWidgetItem *item) {
            // A selection that goes away is stored as -1.
            m_store.setIndex(name, item ? item->data(0, Qt::UserRole).toInt() : -1);
            operatorDone(E::Change, name);
        });
    }
}

void ControlBinder::operatorDone(ControlStore::Event event, const QString &name)
{
    // A change is reported only when it has a handler, since its value is in the store already;
    // other events are passed on in either case.
    if (event != ControlStore::Event::Change || !m_store.handlerOf(event, name).isEmpty())
        m_store.operatorEvent(event, name);
    // The handler may have asked for the focus, and an earlier request may have become possible
    // now that its widget is visible.
    applyFocus();
}

bool ControlBinder::eventFilter(QObject *watched, QEvent *event)
{
    const QString name = m_names.value(watched);
    if (name.isEmpty())
        return QObject::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::FocusIn:
        // Opening a drop-down or menu takes the focus away and gives it back without the operator
        // leaving the field, so popup changes run neither Enter nor Exit.
        if (static_cast<QFocusEvent *>(event)->reason() != Qt::PopupFocusReason)
            operatorDone(ControlStore::Event::Enter, name);
        break;
    case QEvent::FocusOut:
        if (static_cast<QFocusEvent *>(event)->reason() != Qt::PopupFocusReason)
            operatorDone(ControlStore::Event::Exit, name);
        break;
    case QEvent::MouseButtonDblClick:
        operatorDone(ControlStore::Event::DblClick, name);
        break;
    case QEvent::MouseButtonRelease:
        // a label takes a click too (the name labels of the free sheet)
        if (qobject_cast<QLabel *>(watched) && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton)
            operatorDone(ControlStore::Event::Click, name);
        break;
    case QEvent::KeyPress: {
        const int key = static_cast<QKeyEvent *>(event)->key();
        // the form's key-press handlers see the character before it lands
        if (const QString typed = static_cast<QKeyEvent *>(event)->text();
            !typed.isEmpty() && !m_store.handlerOf(ControlStore::Event::KeyPress, name).isEmpty())
            m_store.keyPress(name, typed.at(0));
        // Handlers in m_keys run for the Delete key only.
        if (const auto handler = m_keys.value(name); handler && key == Qt::Key_Delete)
            handler(46);
        const ControlKind kind = m_store.entry(name).kind;
        const bool movesOn = kind == ControlKind::Edit || kind == ControlKind::ComboBox || kind == ControlKind::CheckBox;
        // Other kinds keep Enter to themselves; in a memo it starts a new line.
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && movesOn) {
            // Enter moves on in tab order; the key goes on to the control too
            QWidget *from = static_cast<QWidget *>(watched);
            // From the inner line edit the step starts at its list, which is the control in the
            // tab order.
            if (from->parentWidget() && qobject_cast<QComboBox *>(from->parentWidget()))
                from = from->parentWidget();
            // The move is queued so that the control handles the key first. What runs in between
            // may delete the widget, and the guard is then null.
            QPointer<QWidget> guard(from);
            QMetaObject::invokeMethod(this, [guard] {
                if (guard)
                    focusNextControl(guard);
            }, Qt::QueuedConnection);
        }
        break;
    }
    default:
        break;
    }
    // The base class returns false, so the watched widget still gets each event that was looked at
    // here.
    return QObject::eventFilter(watched, event);
}
