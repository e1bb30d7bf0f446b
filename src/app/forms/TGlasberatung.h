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

// The lens advisor: the products of the catalogue whose standard ranges
// cover a prescription, their diameters and properties, and the prices of
// a diameter. Opened from the tool bar (Modus 0, fields reset) and from the
// order entry (Modus 1, with the order's prescription); a double click on a
// diameter line hands that product and diameter back and closes.
class TGlasberatung : public QDialog
{
    Q_OBJECT

public:
    explicit TGlasberatung(DbConnection &lensCatalogue, QWidget *parent = nullptr);

    int Modus = 0;
    QString SelectedProdukt;
    QString SelectedDurchmesser;

    QCheckBox *CheckBox1, *CheckBox2;
    QLineEdit *RSphaere, *RZylinder, *RAddition, *LSphaere, *LZylinder, *LAddition, *Durchmesser;
    QComboBox *Material, *Glastyp, *Glasindex;
    QPushButton *BitBtn1;
    QListWidget *ListBox1, *ListBox2;
    QLabel *IGlastyp, *IMaterial, *IBrechungsindex, *IspezGewicht, *IOberflaeche, *IFarbe;
    QLabel *REK, *LEK, *RVK, *LVK, *LabelEKR, *LabelEKL, *LabelVKR, *LabelVKL;

    void GetTranslations();
    void MaterialChange();
    void BitBtn1Click();
    void ListBox1Click();
    void ListBox2Click();
    void ListBox2DblClick();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void fitToLines(QListWidget *list);
    LensAdvisor::Eye eye(bool right) const;
    void showError(const QString &message);

    DbConnection &m_catalogue;
    QList<LensAdvisor::Range> RangeList;
    QList<QLabel *> m_labels; // Label001R .. Label015 and the notice, by name
};
