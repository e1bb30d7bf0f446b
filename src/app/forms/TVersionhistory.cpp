#include "TVersionhistory.h"

#include "Init.h"
#include "ui_TVersionhistory.h"

#include <QGuiApplication>
#include <QScreen>

using namespace Qt::StringLiterals;

TVersionhistory::TVersionhistory(QWidget *parent)
    : QDialog(parent), ui(std::make_unique<Ui::TVersionhistory>())
{
    ui->setupUi(this);
    Memo1 = ui->Memo1;
    resize(418, 282);
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

TVersionhistory::~TVersionhistory() = default;

void TVersionhistory::showEvent(QShowEvent *event)
{
    Memo1->clear();
    QString text = Init::VersionHistory;
    text.replace(u"\r\n"_s, u"\n"_s);
    Memo1->setPlainText(text);
    QDialog::showEvent(event);
}
