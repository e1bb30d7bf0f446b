/*
 * Lets the operator pick one of two ways to save an order and keeps the answer in Selection. The
 * constructor builds the widgets once with fixed German texts; each showEvent clears the previous
 * answer and replaces those texts with translations. OK turns the checked button into Selection,
 * shows a message for it and closes the dialog, so a caller reads Selection once the dialog has
 * closed.
 */
#include "TKBOutOfStock.h"

#include "MessageBox.h"
#include "Translations.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

TKBOutOfStock::TKBOutOfStock(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(u"TKBOutOfStock"_s);
    setWindowTitle(u"Komplettbrille zu ESV"_s);
    setMinimumWidth(340);
    Label1 = new QLabel(u"Der Lagerbestand dieser Fassung ist 0."_s);
    Label1->setObjectName(u"Label1"_s);
    Label1->setWordWrap(true);
    RadioGroup1 = new QGroupBox(u"Auftrag speichern als"_s);
    RadioGroup1->setObjectName(u"RadioGroup1"_s);
    RB1 = new QRadioButton(u"Einschleifauftrag"_s);
    RB1->setObjectName(u"RB1"_s);
    RB2 = new QRadioButton(u"Fernrandungsauftrag"_s);
    RB2->setObjectName(u"RB2"_s);
    // exclusive, yet both can be cleared for the next showing
    auto *choices = new QButtonGroup(this);
    choices->addButton(RB1, 0);
    choices->addButton(RB2, 1);
    auto *group = new QVBoxLayout(RadioGroup1);
    group->addWidget(RB1);
    group->addWidget(RB2);
    AdvGlowButton1 = new QPushButton(u"OK"_s);
    AdvGlowButton1->setObjectName(u"AdvGlowButton1"_s);
    // Keeps Enter from pressing OK, which a dialog's push buttons otherwise allow by default.
    AdvGlowButton1->setAutoDefault(false);
    connect(AdvGlowButton1, &QPushButton::clicked, this, [this] { AdvGlowButton1Click(); });
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(AdvGlowButton1);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(Label1);
    layout->addWidget(RadioGroup1);
    layout->addLayout(buttons);
}

void TKBOutOfStock::showEvent(QShowEvent *event)
{
    // a choice of an earlier order is never taken for this one
    Selection = 0;
    auto *choices = RB1->group();
    // An exclusive group refuses to uncheck its checked button, so exclusivity is lifted for these
    // two calls and restored before the operator can click.
    choices->setExclusive(false);
    RB1->setChecked(false);
    RB2->setChecked(false);
    choices->setExclusive(true);
    setWindowTitle(GetTranslation(u"CFOUTOFSTOCK_CAPTION"_s));
    Label1->setText(GetTranslation(u"CFOUTOFSTOCK_LBL001"_s));
    RadioGroup1->setTitle(GetTranslation(u"CFOUTOFSTOCK_GB01"_s));
    RB1->setText(GetTranslation(u"CFOUTOFSTOCK_RB01"_s));
    RB2->setText(GetTranslation(u"CFOUTOFSTOCK_RB02"_s));
    QDialog::showEvent(event);
}

void TKBOutOfStock::AdvGlowButton1Click()
{
    // With neither button checked this gives 0: no message appears, yet the dialog is still
    // accepted, so the result code alone does not tell that a choice was made.
    Selection = RB1->isChecked() ? 1 : RB2->isChecked() ? 2 : 0;
    if (Selection != 0)
        MessageBox::show(MessageBox::Icon::None, QString(),
                         GetTranslation(Selection == 1 ? u"CFOUTOFSTOCK_MSG01"_s : u"CFOUTOFSTOCK_MSG02"_s),
                         MessageBox::Ok);
    accept();
}
