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
class WidgetsWhenShown;

// The catalogue data of one lens product: master data, power ranges per
// diameter, prices per group for a diameter, and the coatings that can or
// cannot be combined with it. It reads the lens catalogue only. Its widgets
// are made when it is first shown; until then its widget fields are null.
class TGlasinformation : public QDialog
{
    Q_OBJECT

public:
    explicit TGlasinformation(DbConnection &lensCatalogue, QWidget *parent = nullptr);

    QLabel *Label001 = nullptr, *Label002 = nullptr, *Label003 = nullptr, *Label004 = nullptr, *Label005 = nullptr,
           *Label006 = nullptr, *Label007 = nullptr, *Label008 = nullptr, *Label009 = nullptr, *Label010 = nullptr,
           *Label011 = nullptr, *Label012 = nullptr, *Label013 = nullptr, *Label014 = nullptr, *Label015 = nullptr;
    QComboBox *ComboBox1 = nullptr, *ComboBox2 = nullptr, *ComboBox3 = nullptr;
    QPushButton *BitBtn1 = nullptr, *BitBtn2 = nullptr;
    QGroupBox *GroupBox1 = nullptr;
    QLineEdit *Code1 = nullptr, *Code2 = nullptr, *Bezeichnun = nullptr, *Typ1 = nullptr, *Typ2 = nullptr,
              *Material = nullptr, *Index = nullptr, *Gewicht = nullptr, *Asph = nullptr, *Faerbig = nullptr;
    QPlainTextEdit *Memo1 = nullptr, *Memo2 = nullptr, *Memo3 = nullptr;

    void setVisible(bool visible) override;

    void GetTranslations();
    void ComboBox1Change();
    void BitBtn1Click();
    void BitBtn2Click();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void makeWidgets();
    void showBeginning();

    LensInformation m_information;
    WidgetsWhenShown *m_widgets;
};
