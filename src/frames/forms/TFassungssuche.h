#pragma once

#include "DrillFrameTable.h"

#include <QDialog>

#include <memory>

class QComboBox;
class WidgetsWhenShown;
namespace Ui {
class TFassungssuche;
}

// The search of a drilled frame in the drill-hole frame database by frame
// supplier, model, size and additional information. The file is read on
// the first show that finds it; later shows keep its table, the filters and
// the results.
class TFassungssuche : public QDialog
{
    Q_OBJECT

public:
    explicit TFassungssuche(QWidget *parent = nullptr);
    ~TFassungssuche() override;

    // The chosen frame name after OK or a double click, "CANCEL" after the
    // cancel button; otherwise what the caller put there.
    QString Selected;

    void GetTranslations();
    void Fassungssuche();
    void FassungslieferantCBChange();
    void FassungsmodellCBChange();
    void FassungsgroesseCBChange();
    void OKClick();
    void ErgebnisseDblClick();
    void AbbruchClick();

    const DrillFrameTable &table() const { return m_table; }

    void setVisible(bool visible) override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void FormShow();
    std::array<QComboBox *, 4> filterBoxes() const;

    std::unique_ptr<Ui::TFassungssuche> ui;
    DrillFrameTable m_table;
    bool m_loaded = false;
    WidgetsWhenShown *m_widgets;
};
