#pragma once

#include "GoodsOrder.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;
class QTreeWidget;
class WidgetsWhenShown;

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

    // made when the form is first shown or prepared
    QTreeWidget *TreeView1 = nullptr;
    QComboBox *CBQuickSelect = nullptr;
    QLabel *Label95 = nullptr;
    QPushButton *BitBtn1 = nullptr;
    QTableWidget *AdvStringGrid1 = nullptr;
    QTableWidget *AdvStringGrid2 = nullptr;
    QLabel *LabelAuftnr = nullptr, *LabelKommnr = nullptr, *LabelBemerkung = nullptr;
    QLineEdit *Auftnr = nullptr, *Kommnr = nullptr, *Bemerkung = nullptr;
    QPushButton *OK = nullptr, *Abbruch = nullptr, *CopyOrder = nullptr;

private:
    void makeWidgets();
    QString tr(const QString &key) const;
    void showTree();
    void showGrids();
    void OKClick();
    void CBQuickSelectExit();

    GoodsOrder m_order;
    bool m_filling = false;
    WidgetsWhenShown *m_widgets;
};
