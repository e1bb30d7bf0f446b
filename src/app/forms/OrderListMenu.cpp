/*
 * Carries out the order list's popup entries on the current row. Each entry runs through guarded,
 * takes the order number from currentOrder and gives up when it is 0. The work itself is done by
 * m_actions, with the archive flag telling it which view the number comes from; the list is
 * reloaded only after success. Opening an order for editing is left to the two callbacks in
 * m_modules.
 */
#include "OrderListMenu.h"

#include "DbError.h"
#include "Init.h"
#include "IoError.h"
#include "MessageBox.h"
#include "THauptform.h"
#include "TIniFile.h"
#include "Translations.h"

#include <QInputDialog>

using namespace Qt::StringLiterals;

OrderListMenu::OrderListMenu(THauptform &main, OrderListMenuModules modules)
    : QObject(&main)
    , m_main(main)
    , m_modules(std::move(modules))
    , m_actions(main.ASQLite3DB1(),
                {[this]() -> std::optional<QString> {
                     // its label and line edit are made when it is first asked
                     m_multiCopyBox->setLabelText(u"Wie viele Kopien wollen Sie erstellen ?"_s);
                     m_multiCopyBox->setInputMode(QInputDialog::TextInput);
                     m_multiCopyBox->setTextValue(u"1"_s);
                     // Cancelling gives no value, which differs from an accepted but empty text.
                     // The text is returned unchecked.
                     if (m_multiCopyBox->exec() != QDialog::Accepted)
                         return std::nullopt;
                     return m_multiCopyBox->textValue();
                 },
                 [](const QString &key) { return GetTranslation(key); }})
{
    // Made after m_actions, whose callback uses it. That is in order because the callback runs
    // only when a multiple copy is asked for, after the constructor has finished.
    m_multiCopyBox = new QInputDialog(&main);
    m_multiCopyBox->setObjectName(u"MultiCopyBox"_s);
    m_multiCopyBox->setWindowTitle(u"Multi Copy"_s);

    const std::pair<QString, void (OrderListMenu::*)()> handlers[] = {
        {u"PopupEdit"_s, &OrderListMenu::PopupEditClick},
        {u"PopupDelete"_s, &OrderListMenu::PopupDeleteClick},
        {u"PopupParking"_s, &OrderListMenu::PopupParkingClick},
        {u"PopupArchive"_s, &OrderListMenu::PopupArchiveClick},
        {u"PopupCopy"_s, &OrderListMenu::PopupCopyClick},
        {u"PopupMultiCopy"_s, &OrderListMenu::PopupMultiCopyClick},
        {u"PopupOMAExport"_s, &OrderListMenu::PopupOMAExportClick},
    };
    // The method pointer is copied into the handler, as the table is gone once the constructor
    // returns.
    for (const auto &[name, handler] : handlers)
        main.setPopupHandler(name, [this, handler] { guarded([this, handler] { (this->*handler)(); }); });
}

int OrderListMenu::currentOrder() const
{
    const OrderListRow *row = m_main.QOrderlist().isOpen() ? m_main.QOrderlist().currentRow() : nullptr;
    return row ? row->orderNumber : 0;
}

// Database and file errors end in a message box here; other exceptions pass through. The rest of
// the action is skipped, so a failed delete does not reload the list.
void OrderListMenu::guarded(const std::function<void()> &action)
{
    try {
        action();
    } catch (const DbError &error) {
        MessageBox::error(QString(), error.message());
    } catch (const IoError &error) {
        MessageBox::error(QString(), error.message());
    }
}

void OrderListMenu::leaveArchiveView()
{
    // The button's click is used only in archive mode, so calling this from the orders view
    // changes nothing.
    if (Init::ArchiveMode)
        m_main.AdvGlowButton051Click();
}

void OrderListMenu::PopupEditClick()
{
    const int auftnr = currentOrder();
    if (auftnr <= 0)
        return;
    const auto target = m_actions.editTarget(Init::ArchiveMode, auftnr);
    if (!target)
        return;
    if (target->goods) {
        // Set only for goods orders; lens orders go on with the supplier as it stands.
        Init::ActiveSupplier = Init::ConfigName;
        if (m_modules.editGoodsOrder)
            m_modules.editGoodsOrder(target->table, target->auftnr);
    } else if (m_modules.editLensOrder) {
        m_modules.editLensOrder(target->table, target->auftnr);
    }
}

void OrderListMenu::PopupDeleteClick()
{
    const int auftnr = currentOrder();
    if (auftnr > 0 && m_actions.deleteOrder(Init::ArchiveMode, auftnr) == OrderActions::Outcome::Done)
        m_main.ordersChanged();
}

void OrderListMenu::PopupParkingClick()
{
    const int auftnr = currentOrder();
    if (auftnr > 0 && m_actions.toggleParking(Init::ArchiveMode, auftnr) == OrderActions::Outcome::Done)
        m_main.ordersChanged();
}

void OrderListMenu::PopupArchiveClick()
{
    const int auftnr = currentOrder();
    if (auftnr > 0 && m_actions.archive(Init::ArchiveMode, auftnr) == OrderActions::Outcome::Done)
        m_main.ordersChanged();
}

void OrderListMenu::PopupCopyClick()
{
    const int auftnr = currentOrder();
    if (auftnr <= 0)
        return;
    const std::optional<int> copy = m_actions.copy(Init::ArchiveMode, auftnr);
    if (!copy)
        return;
    // The order of steps matters: reload so that the list knows the copy, leave the archive, then
    // select the copy. PopupEditClick edits whatever row is current, so it runs only if the
    // selection succeeded; otherwise the original could be opened.
    m_main.ordersChanged();
    // the copy is an order of the orders view: it is shown there and opened
    leaveArchiveView();
    if (m_main.selectOrder(*copy))
        PopupEditClick();
}

void OrderListMenu::PopupMultiCopyClick()
{
    const int auftnr = currentOrder();
    if (auftnr <= 0)
        return;
    if (!m_actions.multiCopy(Init::ArchiveMode, auftnr))
        return;
    m_main.ordersChanged();
    leaveArchiveView();
}

void OrderListMenu::PopupOMAExportClick()
{
    const int auftnr = currentOrder();
    // The target comes from the WECOOUT setting, read at each export, and is empty when the
    // setting is missing.
    if (auftnr > 0)
        m_actions.exportShape(Init::ArchiveMode, auftnr, Init::IniFile->ReadString(u"MAIN"_s, u"WECOOUT"_s, QString()));
}
