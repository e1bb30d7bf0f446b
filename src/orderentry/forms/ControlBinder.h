#pragma once

#include "ControlStore.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>

#include <functional>
#include <utility>

class QAction;
class QWidget;

// Joins the widgets of the order-entry form to its state, both ways:
//   state -> widget: every change of an entry is shown with the widget's
//     signals blocked, so a program's assignment never looks like the
//     operator's;
//   operator -> state -> handler: typing or choosing puts the value into the
//     state and runs the entry's Change handler; a click on a check box or
//     radio button runs through the state's own click rule; leaving a field
//     runs its Exit, entering it its Enter, a double click its DblClick;
//     Enter moves the focus to the next control.
// Focus requests and active pages are entries too; the binder applies them.
class ControlBinder : public QObject
{
    Q_OBJECT

public:
    explicit ControlBinder(ControlStore &store, QObject *parent = nullptr);
    ~ControlBinder() override;

    // Joins a widget to the entry of the same name; once the form has been
    // filled (applyAll), the widget is filled from its entry at once.
    void bind(const QString &name, QWidget *widget);
    // Joins widgets made together (a page's controls), then fills them once
    // all are joined: a page control shows its active page, which is made
    // with it; a focus request waiting for one of them is applied.
    void bind(const QList<std::pair<QString, QWidget *>> &widgets);
    // Joins an action of the form's action list: it is enabled and shown as
    // its entry says, and triggering it (its shortcut) runs its Click.
    void bindAction(const QString &name, QAction *action);
    QAction *action(const QString &name) const { return m_actions.value(name); }
    QWidget *widget(const QString &name) const { return m_widgets.value(name); }
    const QHash<QString, QPointer<QWidget>> &widgets() const { return m_widgets; }

    // Shows every entry as it stands.
    void applyAll();
    // A key the form's own handlers want (Delete on the delivery list).
    void onKey(const QString &name, std::function<void(int key)> handler) { m_keys.insert(name, std::move(handler)); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void join(const QString &name, QWidget *widget);
    void apply(const QString &name, ControlStore::Aspect aspect);
    void fill(const QString &name, QWidget *widget);
    void applyValue(const QString &name, QWidget *widget);
    void applyItems(const QString &name, QWidget *widget);
    void applyState(const QString &name, QWidget *widget);
    void applyFocus();
    void connectOperator(const QString &name, QWidget *widget);
    void operatorDone(ControlStore::Event event, const QString &name);

    ControlStore &m_store;
    QHash<QString, QPointer<QWidget>> m_widgets;
    QHash<QString, QPointer<QAction>> m_actions;
    QHash<QObject *, QString> m_names;
    QHash<QString, std::function<void(int)>> m_keys;
    bool m_applying = false;
    bool m_filled = false;               // applyAll has run
    bool m_fromTabs = false;             // the operator switched a page control
    // the list the operator is typing into, and what its line shows: the
    // typed text goes to the state and is not written back over the typing
    QWidget *m_typingIn = nullptr;
    QString m_typed;
    QHash<QString, int> m_pageRequests; // page requests by page control
};
