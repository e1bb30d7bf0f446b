#pragma once

#include <QComboBox>

class QCompleter;

// An editable combo box that is cheap to make: Qt makes for every editable
// combo box, when it is made editable, a completer with its proxy model and
// the drop-down's list view; the forms have dozens of them and the operator
// uses a few. This one is editable from the start, with its line edit (it
// looks and sizes as any editable combo box), and makes its completer when
// it is first focused or typed into, its drop-down when it first drops
// down. Until then its line edit holds a shared stand-in completer, which
// has no model, so that Qt does not make one of its own. A designer form
// gets it by promoting an editable QComboBox to this class: the form's
// setEditable(true) then finds it editable already and does nothing.
class LazyComboBox : public QComboBox
{
    Q_OBJECT

public:
    // standIn: a completer without a model, shared by the form's lists
    explicit LazyComboBox(QCompleter *standIn, QWidget *parent = nullptr);
    // with the application's shared stand-in
    explicit LazyComboBox(QWidget *parent = nullptr);

    // The drop-down's least width, set when it is made.
    void setPopupMinimumWidth(int width) { m_popupMinimumWidth = width; }
    // Whether the completer or the drop-down has been made yet.
    bool hasOwnCompleter() const { return m_ownCompleter; }
    bool hasPopup() const { return m_popupMade; }

    void showPopup() override;

protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void makeCompleter();

    bool m_ownCompleter = false;
    bool m_popupMade = false;
    int m_popupMinimumWidth = 0;
};
