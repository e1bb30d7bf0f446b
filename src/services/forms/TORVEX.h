#pragma once

#include "OrvexMeasurements.h"
#include "WaitCursor.h"

#include <QDialog>
#include <QHash>

#include <optional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;
class TWaitSplash;
class WidgetsWhenShown;

// The measuring sessions of recent days: the operator lists them, picks one
// and looks at its values; opened from the order entry, the chosen values
// are taken over ("Messdaten übernehmen" closes with 1, "Abbruch" with 2).
// With IndivTyp -1 it is only for looking.
class TORVEX : public QDialog
{
    Q_OBJECT

public:
    // The wait window is the program's; without one none is shown.
    explicit TORVEX(TWaitSplash *waitSplash = nullptr, QWidget *parent = nullptr);

    static constexpr int TakeOver = 1;
    static constexpr int Cancelled = 2;

    // The values and settings behind the window (IndivTyp and the tab-99
    // flags are set here by the opener).
    Orvex::Dialog values;

    // made when the window is first shown
    QPushButton *BT_GetMeasurements = nullptr, *BT_TakeData = nullptr, *BT_Cancel = nullptr;
    QTreeWidget *ColumnListBox1 = nullptr;
    QCheckBox *CBUseName = nullptr, *CBUseRX = nullptr, *CBUseCustomerId = nullptr, *CBUseShape = nullptr;
    QLabel *Image1 = nullptr;
    QHash<QString, QLineEdit *> edits;
    QHash<QString, QLabel *> labels;

    QString text(const QString &edit) const;

public slots:
    void BT_GetMeasurementsClick();
    // A click or double click on the list: the selected row's measurement.
    void loadSelected();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void makeWidgets();
    QLineEdit *addEdit(const QString &name);
    QLabel *addLabel(const QString &name);
    void setWaiting(bool waiting);
    void showValues();
    void showSessions();

    TWaitSplash *m_waitSplash;
    WidgetsWhenShown *m_widgets;
    std::optional<WaitCursor> m_cursor;
};
