#include "TImportOrder.h"

#include "Init.h"
#include "MemoLog.h"
#include "MessageBox.h"
#include "TextOrderImport.h"
#include "Translations.h"
#include "WaitCursor.h"
#include "ui_TImportOrder.h"

#include <QApplication>
#include <QDate>
#include <QFileDialog>
#include <QFileInfo>

using namespace Qt::StringLiterals;

TImportOrder::TImportOrder(DbConnection &orders, DbConnection &lensCatalogue, TIniFile *ini, QWidget *parent)
    : QDialog(parent),
      ui(std::make_unique<Ui::TImportOrder>()),
      m_orders(orders),
      m_lensCatalogue(lensCatalogue),
      m_ini(ini)
{
    ui->setupUi(this);
    chooseFile = [](QWidget *parent) {
        return QFileDialog::getOpenFileName(parent, QString(), QString(), u"*.txt"_s);
    };
    connect(ui->BTOpenFile, &QPushButton::clicked, this, &TImportOrder::BTOpenFileClick);
}

TImportOrder::~TImportOrder() = default;

void TImportOrder::showEvent(QShowEvent *event)
{
    GetTranslations();
    ui->Memo1->clear();
    QDialog::showEvent(event);
}

void TImportOrder::GetTranslations()
{
    setWindowTitle(GetTranslation(u"IMPORD_CAPTION"_s));
    ui->LBFilename->setText(GetTranslation(u"IMPORD_LB01"_s));
    ui->BTStartImport->setText(GetTranslation(u"IMPORD_BT01"_s));
}

void TImportOrder::BTOpenFileClick()
{
    const QString chosen = chooseFile ? chooseFile(this) : QString();
    if (chosen.isEmpty())
        return;
    ui->EdFilename->setText(chosen);
    if (QFileInfo(chosen).isFile()) {
        TextOrderImport::Context context;
        context.orders = &m_orders;
        context.lensCatalogue = &m_lensCatalogue;
        context.ini = m_ini;
        context.supplier = Init::ConfigName;
        context.today = QDate::currentDate();
        context.memoLine = [this](const QString &text) {
            AddTimestampedMemoLine(text, ui->Memo1);
            QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        };
        ui->BTOpenFile->setEnabled(false);
        TextOrderImport::Result result;
        {
            WaitCursor wait;
            result = TextOrderImport(context).run(chosen);
        }
        ui->BTOpenFile->setEnabled(true);
        if (!result.error.isEmpty())
            MessageBox::error(windowTitle(), result.error);
    }
    if (refreshOrderList)
        refreshOrderList();
}
