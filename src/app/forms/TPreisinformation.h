#pragma once

#include <QDialog>
#include <QHash>

class QLabel;
class QPushButton;
class QWidget;
class WidgetsWhenShown;

// The price display of the order: the caller writes lens, surcharge,
// colour and total values (and the currency) into the named labels and
// shows it modally; the window only sets its own texts. Its widgets are made
// when it is first shown or first asked for; until then Panel3, Panel4 and
// OK are null.
class TPreisinformation : public QDialog
{
    Q_OBJECT

public:
    explicit TPreisinformation(QWidget *parent = nullptr);

    QLabel *label(const QString &name) const;
    QWidget *Panel3 = nullptr; // complete spectacles, shown by the caller
    QWidget *Panel4 = nullptr;
    QPushButton *OK = nullptr;

    // Makes the widgets unless made; true when they are there.
    bool ensureWidgets();
    void setVisible(bool visible) override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void makeWidgets();
    QLabel *add(const QString &name);

    QHash<QString, QLabel *> m_labels;
    WidgetsWhenShown *m_widgets;
};
