#pragma once

#include <QDialog>
#include <QHash>

class QLabel;
class QPushButton;
class QWidget;

// The price display of the order: the caller writes lens, surcharge,
// colour and total values (and the currency) into the named labels and
// shows it modally; the window only sets its own texts.
class TPreisinformation : public QDialog
{
    Q_OBJECT

public:
    explicit TPreisinformation(QWidget *parent = nullptr);

    QLabel *label(const QString &name) const { return m_labels.value(name); }
    QWidget *Panel3 = nullptr; // complete spectacles, shown by the caller
    QWidget *Panel4 = nullptr;
    QPushButton *OK = nullptr;

protected:
    void showEvent(QShowEvent *event) override;

private:
    QLabel *add(const QString &name);

    QHash<QString, QLabel *> m_labels;
};
