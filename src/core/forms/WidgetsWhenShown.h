#pragma once

#include <QObject>
#include <QString>

#include <functional>

class QWidget;

// A form's widgets made when the form is first shown, or when the form's
// code first needs them, instead of with the form: a form made at the
// program's start that the operator may never open then costs little. Qt
// polishes every new widget on the event loop's next pass; the form's
// polishing waits for its first showing, where the widgets are made. The
// maker fills them from the form's own values, so a widget made late shows
// what the form held before it existed.
//
// A maker that sizes the form (a designer form's setupUi): the form calls
// ensure() from its setVisible(true), before Qt's first showing, which would
// otherwise size the form anew after polishing it. A size the form's caller
// gave it before the widgets were made holds over the maker's.
//
// When the widgets cannot be made (the maker throws), the operator is told
// once, the form shows that message in their place, and the form and the
// program go on; ensure() then answers false.
class WidgetsWhenShown : public QObject
{
public:
    // make builds the widgets into form; form owns this object.
    WidgetsWhenShown(QWidget *form, std::function<void()> make);

    // Makes the widgets unless made; true when they are there.
    bool ensure();
    bool made() const { return m_state == State::Made; }
    bool failed() const { return m_state == State::Failed; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    enum class State { Waiting, Making, Made, Failed };

    void fail(const QString &detail);

    QWidget *m_form;
    std::function<void()> m_make;
    State m_state = State::Waiting;
};
