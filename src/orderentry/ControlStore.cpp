/*
 * Holds each control as an entry in a vector, with a hash from its name to its place there.
 * Setters look the entry up, store the value and, for nearly all of them, tell the observer
 * afterwards. A changed check box or radio choice then goes on through runClick and runFor to run,
 * which calls the function registered under the handler's name. A control must be added before on
 * can bind an event to it, while the handler itself may be defined later. The sender and the key
 * are shared state, set only while a handler runs.
 */
#include "ControlStore.h"

#include <algorithm>
#include <stdexcept>
#include <string>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

// The kinds whose text and index are kept in step. For other kinds the setters leave the two
// independent.
bool isList(ControlKind kind)
{
    return kind == ControlKind::ComboBox || kind == ControlKind::RadioGroup;
}

// Sets a value for a scope and puts the old one back.
template <typename T>
class Restore
{
public:
    Restore(T &value, T now)
        : m_value(value)
        , m_before(std::exchange(value, std::move(now)))
    {
    }
    // Runs during exception unwinding too, and nested scopes unwind in reverse, so each one puts
    // back what it found.
    ~Restore() { m_value = std::move(m_before); }
    Restore(const Restore &) = delete;
    Restore &operator=(const Restore &) = delete;

private:
    T &m_value;
    T m_before;
};

// The key of a control's event handler: the control's entry and the event.
quint64 eventKey(qsizetype entry, ControlStore::Event event)
{
    // The low three bits hold the event, the rest the entry's place: place 5 with KeyPress (5)
    // gives 5 * 8 + 5 = 45, and place 6 starts at 48, so keys cannot collide.
    return quint64(entry) << 3 | quint64(event);
}
// KeyPress is the last event, so this bound covers the others; a value of 8 or more would spill
// into the place bits.
static_assert(int(ControlStore::Event::KeyPress) < 8);

} // namespace

void ControlStore::add(const QString &name, ControlKind kind, const QString &parent, const QString &designText)
{
    // The lookup below inserts a missing name, so an unchanged size means the name was already
    // there. The throw comes before its place is overwritten.
    const qsizetype before = m_index.size();
    qsizetype &index = m_index[name];
    if (m_index.size() == before)
        throw std::logic_error("control added twice: " + name.toStdString());
    // The place is the size before the entry is appended. Entries are never removed or reordered,
    // so places stay valid in m_index and in the event keys.
    index = qsizetype(m_entries.size());
    ControlEntry &entry = m_entries.emplace_back();
    entry.kind = kind;
    entry.parent = parent;
    entry.text = designText;
    m_names.append(name);
}

void ControlStore::reserve(qsizetype controls)
{
    m_entries.reserve(size_t(controls));
    m_index.reserve(controls);
    m_names.reserve(controls);
    m_handlers.reserve(controls);
    m_eventHandlers.reserve(controls);
}

qsizetype ControlStore::indexOf(const QString &name) const
{
    const auto it = m_index.constFind(name);
    if (it == m_index.constEnd())
        throw std::out_of_range("no control named " + name.toStdString());
    return *it;
}

const ControlEntry &ControlStore::entry(const QString &name) const
{
    return m_entries[size_t(indexOf(name))];
}

// The reference holds only until the next add, which may move the entries when the vector grows.
ControlEntry &ControlStore::mutableEntry(const QString &name)
{
    return m_entries[size_t(indexOf(name))];
}

void ControlStore::changed(const QString &name, Aspect aspect)
{
    if (m_observer)
        m_observer(name, aspect);
}

// With items A and B, the text "B" gives index 1; "C" gives -1 but stays as the text. No click
// handler runs, even for a radio group.
void ControlStore::setText(const QString &name, const QString &text)
{
    ControlEntry &e = mutableEntry(name);
    e.text = text;
    if (isList(e.kind))
        e.index = e.items.indexOf(text);
    changed(name, Aspect::Value);
}

namespace {

CatalogueNodes flatNodes(const QStringList &items)
{
    CatalogueNodes nodes;
    for (const QString &item : items)
        nodes.append(CatalogueNode{item, -1, {}, false});
    return nodes;
}

} // namespace

// Here the text leads and the position is searched anew: with "B" at index 1, the new items B, C
// move the index to 0. replaceItems works the other way round.
void ControlStore::setItems(const QString &name, const QStringList &items)
{
    ControlEntry &e = mutableEntry(name);
    e.items = items;
    if (e.kind == ControlKind::Tree)
        e.nodes = flatNodes(items);
    if (isList(e.kind))
        e.index = items.indexOf(e.text);
    changed(name, Aspect::Items);
}

// The position leads: at index 1, the new items X, Y make the text "Y", while X alone gives index
// -1 and an empty text.
void ControlStore::replaceItems(const QString &name, const QStringList &items)
{
    ControlEntry &e = mutableEntry(name);
    e.items = items;
    if (e.index >= items.size())
        e.index = -1;
    if (isList(e.kind))
        e.text = e.index >= 0 ? items.at(e.index) : QString();
    changed(name, Aspect::Items);
    changed(name, Aspect::Value);
}

void ControlStore::clearItems(const QString &name)
{
    setItems(name, {});
}

void ControlStore::addItem(const QString &name, const QString &item)
{
    ControlEntry &e = mutableEntry(name);
    e.items.append(item);
    if (e.kind == ControlKind::Tree)
        e.nodes.append(CatalogueNode{item, -1, {}, false});
    changed(name, Aspect::Items);
}

void ControlStore::setTreeNodes(const QString &name, CatalogueNodes nodes)
{
    ControlEntry &e = mutableEntry(name);
    e.items.clear();
    // The texts are copied before the nodes are moved away below; items and nodes must stay
    // parallel because one index serves both.
    for (const CatalogueNode &node : nodes)
        e.items.append(node.text);
    e.nodes = std::move(nodes);
    e.index = -1;
    changed(name, Aspect::Items);
    changed(name, Aspect::Value);
}

const CatalogueNode *ControlStore::selectedNode(const QString &name) const
{
    const ControlEntry &e = entry(name);
    return e.index >= 0 && e.index < e.nodes.size() ? &e.nodes[e.index] : nullptr;
}

// For a list, any position outside the items becomes -1 before the comparison, so index 7 of three
// items is no change when nothing was chosen. Other kinds, such as a track bar, keep the number as
// given.
void ControlStore::setIndex(const QString &name, int index)
{
    ControlEntry &e = mutableEntry(name);
    if (isList(e.kind) && (index < 0 || index >= e.items.size()))
        index = -1;
    const bool differs = e.index != index;
    e.index = index;
    if (isList(e.kind))
        e.text = index >= 0 ? e.items.at(index) : QString();
    changed(name, Aspect::Value);
    if (differs && e.kind == ControlKind::RadioGroup)
        runClick(name);
}

// The new state is stored before the handler runs, so two boxes whose handlers set each other to
// the same state stop at the comparison instead of recursing.
void ControlStore::setChecked(const QString &name, bool checked)
{
    if (mutableEntry(name).checked == checked)
        return;
    setCheckedQuietly(name, checked);
    runClick(name);
}

void ControlStore::setCheckedQuietly(const QString &name, bool checked)
{
    ControlEntry &e = mutableEntry(name);
    if (e.checked == checked)
        return;
    e.checked = checked;
    changed(name, Aspect::Value);
}

void ControlStore::setVisible(const QString &name, bool visible)
{
    mutableEntry(name).visible = visible;
    changed(name, Aspect::State);
}

void ControlStore::setEnabled(const QString &name, bool enabled)
{
    mutableEntry(name).enabled = enabled;
    changed(name, Aspect::State);
}

namespace {

// Cells lie row by row: with 4 columns, row 2, column 3 is 2 * 4 + 3 = 11. Both bounds are
// checked, since a column too large would otherwise land in the next row.
qsizetype cellIndex(const ControlEntry &e, int row, int column)
{
    if (row < 0 || column < 0 || row >= e.rowCount || column >= e.columnCount)
        throw std::out_of_range("no grid cell " + std::to_string(row) + "," + std::to_string(column));
    return qsizetype(row) * e.columnCount + column;
}

} // namespace

void ControlStore::setGridSize(const QString &name, int rows, int columns)
{
    ControlEntry &e = mutableEntry(name);
    // Negative sizes count as 0. The cell list is built anew, so its length is always rows times
    // columns, which cellIndex and setCells rely on.
    e.rowCount = std::max(0, rows);
    e.columnCount = std::max(0, columns);
    e.cells = QList<GridCell>(qsizetype(e.rowCount) * e.columnCount);
    changed(name, Aspect::Cells);
}

const GridCell &ControlStore::cell(const QString &name, int row, int column) const
{
    const ControlEntry &e = entry(name);
    return e.cells[cellIndex(e, row, column)];
}

void ControlStore::setCell(const QString &name, int row, int column, const GridCell &cell)
{
    ControlEntry &e = mutableEntry(name);
    GridCell &target = e.cells[cellIndex(e, row, column)];
    if (target == cell)
        return;
    target = cell;
    changed(name, Aspect::Cells);
}

void ControlStore::setCellText(const QString &name, int row, int column, const QString &text)
{
    // Works on a copy, which keeps colour and editability and lets setCell still see a difference;
    // a text written in place would compare equal and the observer would not be told.
    GridCell changedCell = cell(name, row, column);
    changedCell.text = text;
    setCell(name, row, column, changedCell);
}

void ControlStore::setCells(const QString &name, QList<GridCell> cells)
{
    ControlEntry &e = mutableEntry(name);
    // The size must have been set first: a 3 by 4 grid takes exactly 12 cells.
    if (cells.size() != e.cells.size())
        throw std::out_of_range("grid cells of the wrong count for " + name.toStdString());
    e.cells = std::move(cells);
    changed(name, Aspect::Cells);
}

void ControlStore::setColumnWidths(const QString &name, const QList<int> &widths)
{
    mutableEntry(name).columnWidths = widths;
    changed(name, Aspect::Cells);
}

// Only remembers the position: the observer is not told and the range is not checked, so -1 can
// stand for none.
void ControlStore::setCurrentCell(const QString &name, int row, int column)
{
    ControlEntry &e = mutableEntry(name);
    e.cellRow = row;
    e.cellColumn = column;
}

void ControlStore::setTag(const QString &name, const QVariant &tag)
{
    mutableEntry(name).tag = tag;
}

void ControlStore::setHint(const QString &name, const QString &hint)
{
    mutableEntry(name).hint = hint;
    changed(name, Aspect::State);
}

void ControlStore::setColour(const QString &name, const QString &colour)
{
    mutableEntry(name).colour = colour;
    changed(name, Aspect::State);
}

void ControlStore::setPlaceholder(const QString &name, const QString &placeholder)
{
    mutableEntry(name).placeholder = placeholder;
    changed(name, Aspect::State);
}

void ControlStore::setCaption(const QString &name, const QString &caption)
{
    mutableEntry(name).caption = caption;
    changed(name, Aspect::State);
}

void ControlStore::setLeft(const QString &name, int left)
{
    mutableEntry(name).left = left;
    changed(name, Aspect::State);
}

void ControlStore::setAlignment(const QString &name, Qt::Alignment alignment)
{
    mutableEntry(name).alignment = alignment;
    changed(name, Aspect::State);
}

void ControlStore::setCursor(const QString &name, Qt::CursorShape cursor)
{
    mutableEntry(name).cursor = cursor;
    changed(name, Aspect::State);
}

void ControlStore::setActivePage(const QString &pageControl, const QString &page)
{
    // An empty page name is accepted and leaves no page active; any other must be a known control
    // lying directly on this page control.
    if (!page.isEmpty() && entry(page).parent != pageControl)
        throw std::out_of_range(page.toStdString() + " is no page of " + pageControl.toStdString());
    mutableEntry(pageControl).activePage = page;
    changed(pageControl, Aspect::Page);
}

void ControlStore::requestFocus(const QString &name)
{
    // Called only for its throw, so that an unknown name leaves the earlier focus request as it
    // was.
    entry(name);
    m_focus = name;
    changed(name, Aspect::Focus);
}

void ControlStore::define(const QString &handler, std::function<void()> fn)
{
    // moved in: insert would copy the function and what it holds
    m_handlers[handler] = std::move(fn);
}

void ControlStore::run(const QString &handler)
{
    // Recorded before the lookup, so names without a definition appear in ran() as well.
    if (m_recording)
        m_ran.append(handler);
    const auto it = m_handlers.constFind(handler);
    if (it == m_handlers.constEnd())
        return;
    // a copy: the handler may define handlers itself
    const std::function<void()> fn = *it;
    fn();
}

void ControlStore::on(Event event, const QString &control, const QString &handler)
{
    // Throws for an unknown control; a second registration for the same control and event replaces
    // the first.
    m_eventHandlers.insert(eventKey(indexOf(control), event), handler);
}

// Unlike entry, an unknown control gives an empty name here, the same as a control without a
// handler for the event.
QString ControlStore::handlerOf(Event event, const QString &control) const
{
    const auto it = m_index.constFind(control);
    return it == m_index.constEnd() ? QString() : m_eventHandlers.value(eventKey(*it, event));
}

void ControlStore::operatorEvent(Event event, const QString &control)
{
    const QString handler = handlerOf(event, control);
    if (!handler.isEmpty())
        runFor(handler, control);
}

void ControlStore::keyPress(const QString &control, QChar key)
{
    const QString handler = handlerOf(Event::KeyPress, control);
    if (handler.isEmpty())
        return;
    // Lives until the handler has returned, so key() gives this character to every handler called
    // from it as well.
    const Restore<QChar> restore(m_key, key);
    runFor(handler, control);
}

// Senders nest: when a handler run for A changes check box B, B is the sender during B's click
// handler and A is again afterwards. A plain run leaves the sender unchanged.
void ControlStore::runFor(const QString &handler, const QString &sender)
{
    // put back even when the handler throws, so no later handler sees a stale sender
    const Restore<QString> restore(m_sender, sender);
    run(handler);
}

void ControlStore::runClick(const QString &name)
{
    const QString handler = handlerOf(Event::Click, name);
    if (!handler.isEmpty())
        runFor(handler, name);
}
