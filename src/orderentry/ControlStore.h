#pragma once

#include "CompleteFrameNodes.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <vector>

// What a named control of the order-entry form is. The kind decides which
// assignments run a handler (see ControlStore).
enum class ControlKind {
    Edit,
    Memo,
    ComboBox,   // a list with a text; program assignments run nothing
    CheckBox,   // a changed state runs the click handler
    RadioGroup, // a changed choice runs the click handler
    Button,
    Label,
    Panel,      // also group boxes and scroll boxes
    PageControl,
    Page,       // a page or sheet of a page control: visible = its tab shown
    TrackBar,
    ProgressBar,
    Grid,
    Tree,
    Picture,
    Other,      // a hosted control (tracer, calculation, drawing)
    Action,     // an action of the form's action list (a shortcut), no widget
};

// One cell of a grid: its text, its background colour name ("" for the
// default) and whether the operator may type into it.
struct GridCell
{
    QString text;
    QString colour;
    bool editable = false;
    bool operator==(const GridCell &) const = default;
};

// The value of one named control.
struct ControlEntry
{
    ControlKind kind = ControlKind::Edit;
    QString parent;     // the control it lies on ("" for the window)
    QString text;       // edit text, list text, caption
    QStringList items;  // list items
    int index = -1;     // list position, radio choice, track-bar position
    bool checked = false;
    bool visible = true;
    bool enabled = true;
    QVariant tag;
    QString hint;
    QString colour;     // background colour name, "" for the default
    QString activePage; // page control: the name of its active page
    QString placeholder; // grey text an empty edit shows, "" for none
    QString caption;     // a radio group's own caption (its text is the chosen item)
    int left = -1;       // left edge in pixels within the parent, -1 for the layout's place
    Qt::Alignment alignment = {}; // text alignment of a label, none for the default
    Qt::CursorShape cursor = Qt::ArrowCursor; // the mouse cursor over the control
    // A grid: its size, its cells row by row, the widths of its columns in
    // pixels and the cell the operator acted on last.
    int rowCount = 0, columnCount = 0;
    QList<GridCell> cells;
    QList<int> columnWidths;
    int cellRow = -1, cellColumn = -1;
    // A tree: its nodes (items holds their texts, index the selected one).
    CatalogueNodes nodes;
};

// The named controls of the order-entry form as plain values, so that every
// rule of the form runs and is tested without widgets.
//
// Program assignments follow the form's conventions: a check box whose state
// changes, or a radio group whose choice changes, runs the click handler
// registered for that control, as an operator's click would; assigning a
// text, the items or a list position runs nothing. A chain of handlers
// therefore ends where a value does not change.
//
// Handlers are registered by name ("RGlascodeChange"); a handler that is
// run before anything registered it does nothing, so a concern that comes
// later plugs in under the same name and runs from every caller.
//
// Asking for a name the form does not have throws std::out_of_range: a
// misspelt name is a fault of the code, never of the operator.
class ControlStore
{
public:
    enum class Event { Click, Change, Exit, Enter, DblClick, KeyPress };

    // What changed, for the one observer (the form's binder).
    enum class Aspect { Value, Items, State, Focus, Page, Cells };

    void add(const QString &name, ControlKind kind, const QString &parent = {}, const QString &designText = {});
    // Room for this many controls, and for as many handlers and events, so
    // that a store filled from the form's inventory grows once.
    void reserve(qsizetype controls);
    bool has(const QString &name) const { return m_index.contains(name); }
    const ControlEntry &operator[](const QString &name) const { return entry(name); }
    const ControlEntry &entry(const QString &name) const;
    // Names in the order they were added.
    const QStringList &names() const { return m_names; }

    QString text(const QString &name) const { return entry(name).text; }
    bool checked(const QString &name) const { return entry(name).checked; }
    bool visible(const QString &name) const { return entry(name).visible; }
    bool enabled(const QString &name) const { return entry(name).enabled; }
    int index(const QString &name) const { return entry(name).index; }
    const QStringList &items(const QString &name) const { return entry(name).items; }

    // A list's text follows its position and the position its text (-1 for
    // a text that is no item).
    void setText(const QString &name, const QString &text);
    void setItems(const QString &name, const QStringList &items);
    void clearItems(const QString &name);
    // New items at the same position (a radio group's choice stays, even
    // where items read alike); the text follows the position; runs nothing.
    void replaceItems(const QString &name, const QStringList &items);
    void addItem(const QString &name, const QString &item);
    void setIndex(const QString &name, int index);
    // A tree's nodes at once, none selected; runs nothing. Items of a tree
    // set as a list are nodes without parent and element.
    void setTreeNodes(const QString &name, CatalogueNodes nodes);
    const CatalogueNodes &treeNodes(const QString &name) const { return entry(name).nodes; }
    // The selected node of a tree, none for an index outside its nodes.
    const CatalogueNode *selectedNode(const QString &name) const;
    void setChecked(const QString &name, bool checked);
    // The state set without running the click handler: a stored order's
    // own state where the handler would carry it to another control.
    void setCheckedQuietly(const QString &name, bool checked);
    void setVisible(const QString &name, bool visible);
    void setEnabled(const QString &name, bool enabled);
    void setTag(const QString &name, const QVariant &tag);
    void setHint(const QString &name, const QString &hint);
    void setColour(const QString &name, const QString &colour);
    void setPlaceholder(const QString &name, const QString &placeholder);
    void setCaption(const QString &name, const QString &caption);
    void setLeft(const QString &name, int left);
    void setAlignment(const QString &name, Qt::Alignment alignment);
    void setCursor(const QString &name, Qt::CursorShape cursor);
    // A grid's cells: a new size empties every cell. A cell outside the
    // grid throws std::out_of_range. setCells replaces every cell at once
    // (row by row) and tells the observer once.
    void setGridSize(const QString &name, int rows, int columns);
    const GridCell &cell(const QString &name, int row, int column) const;
    void setCell(const QString &name, int row, int column, const GridCell &cell);
    void setCellText(const QString &name, int row, int column, const QString &text);
    void setCells(const QString &name, QList<GridCell> cells);
    void setColumnWidths(const QString &name, const QList<int> &widths);
    // The cell of the operator's last act (a double click runs the grid's
    // DblClick handler with it set); -1 for none.
    void setCurrentCell(const QString &name, int row, int column);

    // The page control shows that page.
    void setActivePage(const QString &pageControl, const QString &page);
    QString activePage(const QString &pageControl) const { return entry(pageControl).activePage; }

    // The control that should get the focus next; the binder moves it and
    // clears the request.
    void requestFocus(const QString &name);
    QString focusRequest() const { return m_focus; }
    void clearFocusRequest() { m_focus.clear(); }

    // Handlers by name, and the handler of a control's event.
    void define(const QString &handler, std::function<void()> fn);
    bool defined(const QString &handler) const { return m_handlers.contains(handler); }
    void run(const QString &handler);
    void on(Event event, const QString &control, const QString &handler);
    QString handlerOf(Event event, const QString &control) const;
    // The operator did something to the control (the binder has put the new
    // value in already): runs its handler for that event. A click on a check
    // box or radio group runs through setChecked/setIndex instead.
    void operatorEvent(Event event, const QString &control);
    // The operator typed a character into the control: runs its KeyPress
    // handler before the character reaches the control's text.
    void keyPress(const QString &control, QChar key);
    // Runs a handler as the event of that control would (several controls
    // may share one handler).
    void runFor(const QString &handler, const QString &sender);
    // The control whose event runs the handler now ("" for a program's
    // call), and the character of a KeyPress.
    QString sender() const { return m_sender; }
    QChar key() const { return m_key; }

    // Every handler run, in order, while recording is on (for tests and the
    // log of a session).
    void setRecording(bool on) { m_recording = on; }
    const QStringList &ran() const { return m_ran; }
    void clearRan() { m_ran.clear(); }

    void setObserver(std::function<void(const QString &name, Aspect aspect)> observer)
    {
        m_observer = std::move(observer);
    }

private:
    ControlEntry &mutableEntry(const QString &name);
    // The entry's place in m_entries; throws std::out_of_range for a name
    // the form does not have.
    qsizetype indexOf(const QString &name) const;
    void changed(const QString &name, Aspect aspect);
    void runClick(const QString &name);

    // The entries in the order they were added, found by name through the
    // index: a form's thousand entries are added without moving any.
    std::vector<ControlEntry> m_entries;
    QHash<QString, qsizetype> m_index;
    QStringList m_names;
    QHash<QString, std::function<void()>> m_handlers;
    // (entry's place, event) -> handler
    QHash<quint64, QString> m_eventHandlers;
    QString m_focus;
    QString m_sender;
    QChar m_key;
    bool m_recording = false;
    QStringList m_ran;
    std::function<void(const QString &, Aspect)> m_observer;
};
