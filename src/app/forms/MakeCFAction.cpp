/*
 * Turns the current order into a complete-spectacles order and sets up the catalogues this needs.
 * The two factory functions fill a catalogue context with callbacks, one for the import and one
 * for the dialog. The popup action reads the order, lets the dialog run, writes the chosen data
 * set into the row and reloads the list.
 */
#include "MakeCFAction.h"

#include "CompleteFrameDataCheck.h"
#include "DbConnection.h"
#include "DbError.h"
#include "Helpers.h"
#include "Init.h"
#include "MessageBox.h"
#include "THauptform.h"
#include "TMakeCF.h"
#include "TWaitSplash.h"
#include "Translations.h"

#include <QApplication>
#include <QLabel>

using namespace Qt::StringLiterals;

CompleteFrameCatalogue ImportCFCatalogue(DbConnection &completeFrame)
{
    CompleteFrameCatalogue::Context c;
    c.ini = Init::IniFile.get();
    c.completeFrame = &completeFrame;
    c.logTag = u"b2bImport"_s;
    c.translate = [](const QString &key) { return GetTranslation(key); };
    c.login = [] { return CompleteFrameLogin(Init::IniFile.get()); };
    return CompleteFrameCatalogue(std::move(c));
}

TMakeCF *CreateMakeCF(THauptform &main, TWaitSplash &wait)
{
    CompleteFrameCatalogue::Context c;
    c.ini = Init::IniFile.get();
    c.completeFrame = &main.ASQLite3DB4();
    c.logTag = u"MakeCF"_s;
    c.translate = [](const QString &key) { return GetTranslation(key); };
    c.login = [] { return CompleteFrameLogin(Init::IniFile.get()); };
    // The wait window is captured by reference and must outlive the dialog.
    c.showWait = [&wait](const QString &line1, const QString &line2) {
        wait.Panel1->setText(line1);
        wait.Panel2->setText(line2);
        wait.show();
    };
    c.hideWait = [&wait] { wait.hide(); };
    c.cursor = [] {
        const QCursor *cursor = QApplication::overrideCursor();
        return cursor ? cursor->shape() : Qt::ArrowCursor;
    };
    // Keeps this hook to one override cursor: the present one is taken off before a new one is
    // set. Wait followed by busy leaves only busy, and the arrow leaves none.
    c.setCursor = [](Qt::CursorShape shape) {
        if (QApplication::overrideCursor())
            QApplication::restoreOverrideCursor();
        if (shape != Qt::ArrowCursor)
            QApplication::setOverrideCursor(QCursor(shape));
    };
    return new TMakeCF(CompleteFrameCatalogue(std::move(c)), &main);
}

void PopupMakeCFClick(THauptform &main, TMakeCF &dialog)
{
    // A closed list or no current row gives number 0, which ends the action below.
    const OrderListRow *current = main.QOrderlist().isOpen() ? main.QOrderlist().currentRow() : nullptr;
    const int auftnr = current ? current->orderNumber : 0;
    if (auftnr <= 0)
        return;
    DbConnection &orders = main.ASQLite3DB1();
    const auto gone = [auftnr] { MessageBox::warning(QString(), GetTranslation(u"ORDERACT_MSG_GONE"_s).arg(auftnr)); };
    try {
        QSqlQuery row = orders.exec(
            orders.sqlName(u"select [RGLASCODE] from [AUFTRAEGE] where [AUFTNR] = ? and [ISDELETED] = 0"_s), {auftnr});
        if (!row.next()) {
            gone();
            return;
        }
        MakeCF &logic = dialog.logic();
        logic.LensCode = row.value(0).toString().trimmed();
        dialog.exec();
        // An empty id means that no offer was chosen, so the order stays as it is.
        if (logic.CFSF6id.isEmpty())
            return;
        // The row can also vanish while the dialog is open; a failed write gives the same message
        // as the failed read.
        if (!WriteCompleteFrameColumns(orders, auftnr, logic.orderColumns())) {
            gone();
            return;
        }
        WriteLogAlways(u"MakeCF"_s, u"Order %1 becomes a complete-spectacles order (data set %2)."_s.arg(auftnr).arg(
                                        logic.CFSF6id));
    } catch (const DbError &error) {
        MessageBox::error(QString(), error.message());
        return;
    }
    main.ordersChanged();
}
