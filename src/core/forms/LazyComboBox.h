#pragma once

#include <QComboBox>

class QCompleter;

// An editable list of the forms that is cheap to make: Qt makes
// for every editable combo box, when it is made editable, a completer with
// its proxy model and the drop-down's list view; the form has dozens of them
// and the operator uses a few. This one has its line edit from the start
// (it looks and sizes as any editable combo box) and makes its completer
// when it is first focused or typed into, its drop-down when it first
// drops down. Until then its line edit holds the form's shared stand-in
// completer, which has no model, so that Qt does not make one of its own.
// A designer form gets it by promoting an editable QComboBox to this class:
// the form's setEditable(true) then finds it editable and does nothing.
class LazyComboBox : public QComboBox
{
    Q_OBJECT

public:
    // standIn: the form's completer without a model, shared by its lists
    explicit LazyComboBox(QCompleter *standIn, QWidget *parent = nullptr);
    // with one stand-in that the application's lists share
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
