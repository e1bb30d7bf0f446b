#pragma once

#include "MakeCF.h"

#include <QDialog>

#include <memory>

class QTreeWidget;
class WidgetsWhenShown;
namespace Ui {
class TMakeCF;
}

// The dialog that turns a stored lens order into a complete-spectacles
// order: the frame catalogue, the chosen frame's data and picture, the
// glazing offers for the order's lens code. Its steps and public fields are
// those of MakeCF (logic()); the caller sets LensCode, shows the dialog and
// reads the results only when CFSF6id is not empty afterwards. Its designer
// form is set up when it is first shown.
class TMakeCF : public QDialog
{
    Q_OBJECT

public:
    explicit TMakeCF(CompleteFrameCatalogue catalogue, QWidget *parent = nullptr);
    ~TMakeCF() override;

    MakeCF &logic() { return m_logic; }

    void GetTranslations();
    void LoadCFList();

    void setVisible(bool visible) override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void FormShow();
    void BitBtn1Click();
    void CBQuickSelectExit();
    void TreeView1Change();
    void TreeView2Change();
    void BTFrameAvailClick();
    void BTContinueCFClick();

    void fillTree(QTreeWidget *tree, const CatalogueNodes &nodes);
    void showFrame();
    static int selectedNode(QTreeWidget *tree);

    std::unique_ptr<Ui::TMakeCF> ui;
    MakeCF m_logic;
    bool m_filling = false;
    WidgetsWhenShown *m_widgets;
};
