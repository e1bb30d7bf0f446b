/*
 * Lets the operator pick a text file and imports it at once, within the click on BTOpenFile.
 * BTOpenFileClick fills a TextOrderImport context with the caller's connections and ini, runs it
 * synchronously and receives its lines through a callback into the memo. An error text from the
 * result ends in a message box, after which the owner's refresh callback is called.
 */
#include "TImportOrder.h"

#include "Init.h"
#include "MemoLog.h"
#include "MessageBox.h"
#include "TextOrderImport.h"
#include "Translations.h"
#include "WaitCursor.h"
#include "WidgetsWhenShown.h"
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
    setObjectName(u"TImportOrder"_s);
    chooseFile = [](QWidget *parent) {
        return QFileDialog::getOpenFileName(parent, QString(), QString(), u"*.txt"_s);
    };
    // The connections are kept as references and the ini as a plain pointer, so they must outlive
    // the dialog.
    m_widgets = new WidgetsWhenShown(this, [this] { makeWidgets(); });
}

bool TImportOrder::ensureWidgets()
{
    return m_widgets->ensure();
}

void TImportOrder::setVisible(bool visible)
{
    // before Qt's first showing, which then lays the widgets out
    if (visible)
        m_widgets->ensure();
    QDialog::setVisible(visible);
}

void TImportOrder::makeWidgets()
{
    ui->setupUi(this);
    connect(ui->BTOpenFile, &QPushButton::clicked, this, &TImportOrder::BTOpenFileClick);
}

TImportOrder::~TImportOrder() = default;

void TImportOrder::showEvent(QShowEvent *event)
{
    GetTranslations();
    if (!m_widgets->ensure()) {
        QDialog::showEvent(event);
        return;
    }
    // A dialog shown again starts with an empty memo, without the lines of an earlier import.
    ui->Memo1->clear();
    QDialog::showEvent(event);
}

void TImportOrder::GetTranslations()
{
    setWindowTitle(GetTranslation(u"IMPORD_CAPTION"_s));
    if (!m_widgets->ensure())
        return;
    ui->LBFilename->setText(GetTranslation(u"IMPORD_LB01"_s));
    ui->BTStartImport->setText(GetTranslation(u"IMPORD_BT01"_s));
}

void TImportOrder::BTOpenFileClick()
{
    if (!m_widgets->ensure())
        return;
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
            // Lets the memo repaint during the import, while clicks and keys are held back so that
            // they cannot interfere with it.
            QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        };
        ui->BTOpenFile->setEnabled(false);
        TextOrderImport::Result result;
        {
            // The block ends the life of WaitCursor before an error box can open.
            WaitCursor wait;
            result = TextOrderImport(context).run(chosen);
        }
        ui->BTOpenFile->setEnabled(true);
        if (!result.error.isEmpty())
            MessageBox::error(windowTitle(), result.error);
    }
    // Reached after any non-empty choice, also when the name is not an existing file and no import
    // ran; a cancelled dialog has returned above.
    if (refreshOrderList)
        refreshOrderList();
}
