#pragma once

#include "LensAdvisor.h"

#include <QDialog>

class DbConnection;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class WidgetsWhenShown;

// The lens advisor: the products of the catalogue whose standard ranges
// cover a prescription, their diameters and properties, and the prices of
// a diameter. Opened from the tool bar (Modus 0, fields reset) and from the
// order entry (Modus 1, with the order's prescription); a double click on a
// diameter line hands that product and diameter back and closes. Its
// widgets are made when it is first shown or its fields are first needed
// (ensureWidgets()); until then its widget fields are null.
class TGlasberatung : public QDialog
{
    Q_OBJECT

public:
    explicit TGlasberatung(DbConnection &lensCatalogue, QWidget *parent = nullptr);

    int Modus = 0;
    QString SelectedProdukt;
    QString SelectedDurchmesser;

    QCheckBox *CheckBox1 = nullptr, *CheckBox2 = nullptr;
    QLineEdit *RSphaere = nullptr, *RZylinder = nullptr, *RAddition = nullptr, *LSphaere = nullptr,
              *LZylinder = nullptr, *LAddition = nullptr, *Durchmesser = nullptr;
    QComboBox *Material = nullptr, *Glastyp = nullptr, *Glasindex = nullptr;
    QPushButton *BitBtn1 = nullptr;
    QListWidget *ListBox1 = nullptr, *ListBox2 = nullptr;
    QLabel *IGlastyp = nullptr, *IMaterial = nullptr, *IBrechungsindex = nullptr, *IspezGewicht = nullptr,
           *IOberflaeche = nullptr, *IFarbe = nullptr;
    QLabel *REK = nullptr, *LEK = nullptr, *RVK = nullptr, *LVK = nullptr, *LabelEKR = nullptr, *LabelEKL = nullptr,
           *LabelVKR = nullptr, *LabelVKL = nullptr;

    // Makes the widgets unless made; true when they are there.
    bool ensureWidgets();
    void setVisible(bool visible) override;

    void GetTranslations();
    void MaterialChange();
    void BitBtn1Click();
    void ListBox1Click();
    void ListBox2Click();
    void ListBox2DblClick();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void makeWidgets();
    void fitToLines(QListWidget *list);
    LensAdvisor::Eye eye(bool right) const;
    void showError(const QString &message);

    DbConnection &m_catalogue;
    QList<LensAdvisor::Range> RangeList;
    QList<QLabel *> m_labels; // Label001R .. Label015 and the notice, by name
    WidgetsWhenShown *m_widgets;
};
