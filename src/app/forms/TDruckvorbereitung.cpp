/*
 * Lets the operator choose which orders to print, then reads them, previews them and may mark them
 * as printed. The combo box index carries the choice: GetTranslations fills the items in the order
 * in which choice decodes them. The database connection and the list painter are held by reference
 * and must outlive the dialog.
 */
#include "TDruckvorbereitung.h"

#include "ChoiceSentence.h"
#include "DbError.h"
#include "Init.h"
#include "MessageBox.h"
#include "Schema.h"
#include "TAuftragsliste.h"
#include "Translations.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>

using namespace Qt::StringLiterals;

TDruckvorbereitung::TDruckvorbereitung(DbConnection &orders, TAuftragsliste &list, std::function<void()> reCalc,
                                       QWidget *parent)
    : QDialog(parent)
    , m_orders(orders)
    , m_list(list)
    , m_reCalc(std::move(reCalc))
{
    setObjectName(u"TDruckvorbereitung"_s);
    setWindowTitle(u"Druckvorbereitung"_s);
    const ChoiceSentence controls = MakeChoiceSentence(this);
    Label1 = controls.Label1;
    ComboBox1 = controls.ComboBox1;
    Label2 = controls.Label2;
    OK = controls.OK;
    Abbruch = controls.Abbruch;
    connect(OK, &QPushButton::clicked, this, &TDruckvorbereitung::BitBtn1Click);
}

void TDruckvorbereitung::GetTranslations()
{
    setWindowTitle(GetTranslation(u"PRINT_CAPTION"_s));
    Label1->setText(GetTranslation(u"PRINT_LABEL1"_s));
    Label2->setText(GetTranslation(u"PRINT_LABEL2"_s));
    OK->setText(GetTranslation(u"PRINT_BT01"_s));
    Abbruch->setText(GetTranslation(u"PRINT_BT02"_s));
    // Clearing also loses the selection, so showEvent has to choose its item after this call.
    ComboBox1->clear();
    ComboBox1->addItems({GetTranslation(u"PRINT_CB01"_s), GetTranslation(u"PRINT_CB02"_s),
                         GetTranslation(u"PRINT_CB03"_s), QString()});
}

void TDruckvorbereitung::showEvent(QShowEvent *event)
{
    GetTranslations();
    // the empty item: no list chosen
    ComboBox1->setCurrentIndex(3);
    QDialog::showEvent(event);
}

OrderListReport::Choice TDruckvorbereitung::choice() const
{
    using OrderListReport::Choice;
    switch (ComboBox1->currentIndex()) {
    case 0:
        return Choice::All;
    case 1:
        return Choice::Open;
    case 2:
        return Choice::Sent;
    // Index 3, the empty item, and -1, no selection, both end here.
    default:
        return Choice::None;
    }
}

void TDruckvorbereitung::BitBtn1Click()
{
    const OrderListReport::Choice chosen = choice();
    const QString table = Init::ArchiveMode ? Schema::ArchiveTable : Schema::OrdersTable;
    try {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        // The rows are read once and kept: MarkPrinted later gets exactly the rows that were
        // previewed, not orders added while the preview was open.
        const QList<OrderListReport::Row> rows = OrderListReport::ReadRows(m_orders, table, chosen);
        QApplication::restoreOverrideCursor();
        m_list.Preview(rows, this);
        // The question comes only after the preview is closed, and only where AsksToMarkPrinted
        // allows it for this table and choice.
        if (OrderListReport::AsksToMarkPrinted(table, chosen)
            && MessageBox::question(GetTranslation(u"MAIN_MSGCAP"_s), GetTranslation(u"PRINT_MSGPRINTOK"_s))) {
            OrderListReport::MarkPrinted(m_orders, rows);
            if (m_reCalc)
                m_reCalc();
        }
    } catch (const DbError &error) {
        // An error from ReadRows skips the restore above, so the wait cursor is taken off here,
        // before the message box shows.
        while (QApplication::overrideCursor())
            QApplication::restoreOverrideCursor();
        MessageBox::error(GetTranslation(u"MAIN_MSGCAP"_s), error.message());
    }
}
