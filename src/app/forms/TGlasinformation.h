#pragma once

#include "LensInformation.h"

#include <QDialog>

class DbConnection;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

// The catalogue data of one lens product: master data, power ranges per
// diameter, prices per group for a diameter, and the coatings that can or
// cannot be combined with it. It reads the lens catalogue only.
class TGlasinformation : public QDialog
{
    Q_OBJECT

public:
    explicit TGlasinformation(DbConnection &lensCatalogue, QWidget *parent = nullptr);

    QLabel *Label001, *Label002, *Label003, *Label004, *Label005, *Label006, *Label007, *Label008, *Label009,
        *Label010, *Label011, *Label012, *Label013, *Label014, *Label015;
    QComboBox *ComboBox1, *ComboBox2, *ComboBox3;
    QPushButton *BitBtn1, *BitBtn2;
    QGroupBox *GroupBox1;
    QLineEdit *Code1, *Code2, *Bezeichnun, *Typ1, *Typ2, *Material, *Index, *Gewicht, *Asph, *Faerbig;
    QPlainTextEdit *Memo1, *Memo2, *Memo3;

    void GetTranslations();
    void ComboBox1Change();
    void BitBtn1Click();
    void BitBtn2Click();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void showBeginning();

    LensInformation m_information;
};
