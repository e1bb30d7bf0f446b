#pragma once

#include <QDialog>

#include <memory>

class WidgetsWhenShown;

namespace Ui {
class TGlasfilter;
}

// The lens filter: four materials and five lens types to keep in the
// order entry's lens lists. The caller ticks the boxes, shows it modally
// and on OK takes the nine states back. Its widgets are made when it is
// first shown or first needed.
class TGlasfilter : public QDialog
{
    Q_OBJECT

public:
    explicit TGlasfilter(QWidget *parent = nullptr);
    ~TGlasfilter() override;

    // Makes the widgets unless made; true when they are there.
    bool ensureWidgets();
    void setVisible(bool visible) override;

    bool Organisch = true, Mineralisch = true, Polycarbonat = true, Trivex = true;
    bool Einstaerken = true, Bifo = true, Trifo = true, Gleitsicht = true, Office = true;

    // Ticks the nine boxes, in the order of the fields above.
    void setBoxes(const QList<bool> &states);

    void GetTranslations();
    void SetzenClick();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void makeWidgets();

    std::unique_ptr<Ui::TGlasfilter> ui;
    WidgetsWhenShown *m_widgets;
};
