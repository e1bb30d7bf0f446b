#pragma once

#include <QDialog>

class QTableWidget;
class WidgetsWhenShown;

// The axis picker (TAxeEntry) and the dioptre picker (TDptEntry): a grid of
// values; a click hands the cell's text back in SelectedValue and closes,
// Escape and the close box hand back nothing.
class TValuePicker : public QDialog
{
    Q_OBJECT

public:
    enum class Kind { Axis, Dioptre };
    explicit TValuePicker(Kind kind, QWidget *parent = nullptr);

    double FromValue = 8.0; // the dioptre picker's range, highest first
    double ToValue = -8.0;
    QString SelectedValue;

    // made with the picker's first showing
    QTableWidget *AdvStringGrid1 = nullptr;

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void makeGrid();

    Kind m_kind;
    WidgetsWhenShown *m_widgets;
};
