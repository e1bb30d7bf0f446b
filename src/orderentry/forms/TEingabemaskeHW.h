#pragma once

#include "GoodsOrder.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;
class QTreeWidget;

// The trade-goods order form: the goods catalogue as a tree, the articles
// of the chosen node, the order's articles with their piece counts. The
// rules are GoodsOrder's; the form shows its state and passes the
// operator's actions on.
class TEingabemaskeHW : public QDialog
{
public:
    TEingabemaskeHW(GoodsOrder::Context context, QWidget *parent = nullptr);

    GoodsOrder &order() { return m_order; }

    // The main window's new goods order: mode 0, shown modally.
    void NeuHWEingabemaske();
    // The main window's stored goods order (table and AUFTNR), shown modally.
    void StartEditHW(const QString &table, int auftnr);
    void GetTranslations();
    // FormShow's steps without showing the window.
    void prepare();

    QTreeWidget *TreeView1;
    QComboBox *CBQuickSelect;
    QLabel *Label95;
    QPushButton *BitBtn1;
    QTableWidget *AdvStringGrid1;
    QTableWidget *AdvStringGrid2;
    QLabel *LabelAuftnr, *LabelKommnr, *LabelBemerkung;
    QLineEdit *Auftnr, *Kommnr, *Bemerkung;
    QPushButton *OK, *Abbruch, *CopyOrder;

private:
    QString tr(const QString &key) const;
    void showTree();
    void showGrids();
    void OKClick();
    void CBQuickSelectExit();

    GoodsOrder m_order;
    bool m_filling = false;
};
