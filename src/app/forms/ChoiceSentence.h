#pragma once

class QComboBox;
class QDialog;
class QLabel;
class QPushButton;

// The controls of a small dialog that reads as one sentence: a label, the
// choice and a second label in one row, and below it the buttons OK and
// Abbruch (which rejects the dialog).
struct ChoiceSentence
{
    QLabel *Label1;
    QComboBox *ComboBox1;
    QLabel *Label2;
    QPushButton *OK;
    QPushButton *Abbruch;
};

// Makes the controls, named as above, and lays them out on the dialog; an
// editable choice lets the operator type as well.
ChoiceSentence MakeChoiceSentence(QDialog *dialog, bool editable = false);
