/*
 * Builds a three-button question dialog in code; each button ends it through done with its own
 * number, which exec then returns. The texts are fetched when the dialog is shown, not when it is
 * built.
 */
#include "TCopyKBMB.h"

#include "Translations.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

TCopyKBMB::TCopyKBMB(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(u"TCopyKBMB"_s);
    // CustomizeWindowHint with only the title hint leaves the close button out of the title bar.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    resize(472, 140);
    Label1 = new QLabel;
    Label1->setObjectName(u"Label1"_s);
    Label1->setWordWrap(true);
    AdvGlowButton1 = new QPushButton;
    AdvGlowButton2 = new QPushButton;
    AdvGlowButton3 = new QPushButton;
    auto *buttons = new QHBoxLayout;
    const std::pair<QPushButton *, int> results[] = {{AdvGlowButton1, Yes}, {AdvGlowButton2, No},
                                                     {AdvGlowButton3, Cancel}};
    int n = 1;
    for (const auto &[button, result] : results) {
        button->setObjectName(u"AdvGlowButton"_s + QString::number(n++));
        // Push buttons in a dialog are auto-default unless told otherwise, and Enter could then
        // press one of them.
        button->setAutoDefault(false);
        buttons->addWidget(button);
        // The init-capture copies the structured binding, which a C++17 lambda cannot capture by
        // its name alone.
        connect(button, &QPushButton::clicked, this, [this, result = result] { done(result); });
    }
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(Label1, 1);
    layout->addLayout(buttons);
}

void TCopyKBMB::showEvent(QShowEvent *event)
{
    setWindowTitle(GetTranslation(u"COPYKBMB_CAPTION"_s));
    Label1->setText(GetTranslation(u"COPYKBMB_LBL001"_s));
    AdvGlowButton1->setText(GetTranslation(u"COPYKBMB_BT01"_s));
    AdvGlowButton2->setText(GetTranslation(u"COPYKBMB_BT02"_s));
    AdvGlowButton3->setText(GetTranslation(u"COPYKBMB_BT03"_s));
    QDialog::showEvent(event);
}
