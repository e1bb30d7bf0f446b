/*
 * Builds the controls of a one-sentence dialog and returns pointers to them, leaving the texts,
 * the choices and the OK button's action to the caller.
 */
#include "ChoiceSentence.h"

#include "LazyComboBox.h"

#include <QComboBox>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

ChoiceSentence MakeChoiceSentence(QDialog *dialog, bool editable)
{
    ChoiceSentence c;
    c.Label1 = new QLabel;
    c.Label1->setObjectName(u"Label1"_s);
    c.ComboBox1 = editable ? new LazyComboBox : new QComboBox;
    c.ComboBox1->setObjectName(u"ComboBox1"_s);
    c.ComboBox1->setMinimumContentsLength(16);
    c.Label2 = new QLabel;
    c.Label2->setObjectName(u"Label2"_s);
    c.OK = new QPushButton;
    c.OK->setObjectName(u"OK"_s);
    c.OK->setDefault(true);
    c.Abbruch = new QPushButton;
    c.Abbruch->setObjectName(u"Abbruch"_s);
    auto *sentence = new QHBoxLayout;
    sentence->addWidget(c.Label1);
    sentence->addWidget(c.ComboBox1, 1);
    sentence->addWidget(c.Label2);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(c.OK);
    buttons->addWidget(c.Abbruch);
    // The controls were made without a parent; adding both rows to the dialog's layout makes the
    // dialog their parent, so it deletes them and the caller must not.
    auto *layout = new QVBoxLayout(dialog);
    layout->addLayout(sentence);
    layout->addLayout(buttons);
    // Only Abbruch is connected here.
    QObject::connect(c.Abbruch, &QPushButton::clicked, dialog, &QDialog::reject);
    return c;
}
