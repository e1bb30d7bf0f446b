/*
 * Runs the closing actions of the order form: save, save and continue, validate, delete, archive
 * and copy. The constructor binds each button to its handler by name. Both save paths first rerun
 * the field handlers, then ask the plano questions, run the checks and store the order, and each
 * step can end the click with the form still open. Delete and archive work on the stored row
 * inside a write transaction and refresh and close afterwards. Copy stores nothing: it changes the
 * shared order state and shows the form again as a new order.
 */
#include "OrderButtons.h"

#include "CompleteFrameDataCheck.h"
#include "ControlStore.h"
#include "DbConnection.h"
#include "DbError.h"
#include "FieldReset.h"
#include "FormInventory.h"
#include "FormSetup.h"
#include "FramePageOps.h"
#include "Helpers.h"
#include "Init.h"
#include "MessageBox.h"
#include "OrderChecks.h"
#include "OrderEntry.h"
#include "OrderEntryDialogs.h"
#include "OrderSaving.h"
#include "Schema.h"
#include "StockGrid.h"
#include "TIniFile.h"
#include "ValidationRequest.h"

#include <QSqlQuery>
#include <QSqlRecord>

using namespace Qt::StringLiterals;

namespace {

const QString kLog = u"Eingabemaske"_s;
const QString kHinweis = u"Hinweis"_s;

// Restores the cursor shown before the click on every way out.
struct CursorGuard
{
    // Remembers the cursor at construction, or the arrow when the context cannot tell it. The
    // context is held by reference and must outlive the guard.
    explicit CursorGuard(const OrderEntryContext &context)
        : context(context)
        , remembered(context.cursor ? context.cursor() : Qt::ArrowCursor)
    {
    }
    ~CursorGuard() { SetOrderEntryCursor(context, remembered); }
    void wait() const { SetOrderEntryCursor(context, Qt::WaitCursor); }
    void restore() const { SetOrderEntryCursor(context, remembered); }
    const OrderEntryContext &context;
    Qt::CursorShape remembered;
};

} // namespace

OrderButtons::OrderButtons(OrderEntry &entry)
    : m_entry(entry)
    , m_state(entry.state())
    , m_c(entry.controls())
{
    const std::pair<const char16_t *, void (OrderButtons::*)()> buttons[] = {
        {u"OK", &OrderButtons::OKClick},
        {u"OKWeiter", &OrderButtons::OKWeiterClick},
        {u"BTOnlineVali", &OrderButtons::BTOnlineValiClick},
        {u"Loeschen", &OrderButtons::LoeschenClick},
        {u"Archivieren", &OrderButtons::ArchivierenClick},
        {u"CopyOrder", &OrderButtons::CopyOrderClick},
    };
    // Each handler is registered under the button's name plus "Click" and then attached to the
    // click event by that name. The closure holds this, so the object must still exist whenever a
    // handler runs.
    for (const auto &[button, handler] : buttons) {
        const QString name = QString::fromUtf16(button);
        m_c.define(name + u"Click"_s, [this, handler = handler] { (this->*handler)(); });
        m_c.on(ControlStore::Event::Click, name, name + u"Click"_s);
    }
}

// Reruns the change and exit handlers as if the operator had just left the fields, so that the
// values derived from them are current before they are checked, saved or sent.
void OrderButtons::refreshFields(bool nameAlways, bool optimisationSlot)
{
    for (Side side : {Side::R, Side::L}) {
        const QString s(sideLetter(side));
        if (nameAlways || !m_c.text(s + u"Glascode"_s).trimmed().isEmpty())
            m_c.run(s + u"GlascodeChange"_s);
        m_c.run(s + u"DurchmChange"_s);
        // This comes before the slot handlers so that a code put into a free slot still passes
        // through that slot's change handler.
        if (optimisationSlot)
            m_entry.saving().thicknessOptimisation(side);
        for (int slot = 1; slot <= 6; ++slot)
            m_c.run(s + u"Zu%1Change"_s.arg(slot));
        for (const QString &handler : {u"FarbcodeExit"_s, u"SphaereExit"_s, u"ZylinderExit"_s})
            m_c.run(s + handler);
    }
}

bool OrderButtons::planoQuestions()
{
    TIniFile *ini = m_entry.context().ini ? m_entry.context().ini : Init::IniFile.get();
    // A setting other than "0" turns both questions off and counts as agreement.
    if (ini && ini->ReadString(u"MAIN"_s, u"NOPLANMSG"_s, u"0"_s) != u"0"_s)
        return true;
    bool goOn = true;
    // both questions are asked where they apply, also after a No
    for (const auto &[side, key] : {std::pair{u"R"_s, u"INPUT_MSG42"_s}, {u"L"_s, u"INPUT_MSG43"_s}}) {
        // A side is asked about when it has a lens code and both sphere and cylinder read as 0.
        // With sphere 0 and cylinder -0.50 there is no question.
        if (m_c.text(side + u"GlasC"_s).isEmpty() || StrToFloatSafe(m_c.text(side + u"Sphaere"_s)) != 0
            || StrToFloatSafe(m_c.text(side + u"Zylinder"_s)) != 0)
            continue;
        if (MessageBox::show(MessageBox::Icon::Question, kHinweis, m_entry.tr(key), MessageBox::Yes | MessageBox::No,
                             MessageBox::Yes)
            != MessageBox::Yes)
            goOn = false;
    }
    return goOn;
}

// Warnings are put as a question first, then errors are shown. Answering Yes to the warnings does
// not override errors: with one of each, the operator sees both boxes and the order is still
// refused.
bool OrderButtons::checksAllowSave(bool framePageOnErrors)
{
    const QString number = m_c.text(u"Auftnr"_s);
    // In modes 0 and 3 the order has no final number yet, so the log marks the one shown as
    // temporary.
    WriteLog(kLog, m_state.Modus == 0 || m_state.Modus == 3
                       ? u"Check Order Before Save (TEMPORARY order nr : "_s + number + u")..."_s
                       : u"Check Order Before Save ("_s + number + u")..."_s);
    OrderCheckLists lists;
    try {
        lists = m_entry.checks().CheckOrderBeforeSave();
    } catch (const DbError &error) {
        // The callers switched to the wait cursor, so the arrow has to come back before a box
        // waits for an answer. They set the wait cursor again once the checks have passed.
        SetOrderEntryCursor(m_entry.context(), Qt::ArrowCursor);
        MessageBox::error(m_entry.tr(u"INPUT_CAPTION"_s), error.message());
        return false;
    }
    WriteLog(kLog, u"Check Order Before Save : DONE"_s);
    SetOrderEntryCursor(m_entry.context(), Qt::ArrowCursor);
    if (!lists.rightWarnings.isEmpty() || !lists.leftWarnings.isEmpty()) {
        const QString text = lists.rightWarnings + u"\r\n"_s + lists.leftWarnings + u"\r\nTrotzdem bestellen ?"_s;
        if (MessageBox::show(MessageBox::Icon::Question, kHinweis, text, MessageBox::Yes | MessageBox::No,
                             MessageBox::Yes)
            != MessageBox::Yes)
            return false;
    }
    if (lists.rightErrors.isEmpty() && lists.leftErrors.isEmpty())
        return true;
    if (!lists.rightErrors.isEmpty())
        MessageBox::show(MessageBox::Icon::None, m_entry.tr(u"INPUT_ERR31"_s), lists.rightErrors);
    if (!lists.leftErrors.isEmpty())
        MessageBox::show(MessageBox::Icon::None, m_entry.tr(u"INPUT_ERR32"_s), lists.leftErrors);
    // (only where the page is shown: a lens order's form has none)
    if (framePageOnErrors && m_c.visible(FormInventory::PGKBFrame))
        m_c.setActivePage(FormInventory::Pager, FormInventory::PGKBFrame);
    // Reached after errors alone; a No to the warnings leaves the focus where it was.
    m_c.requestFocus(u"kommtext"_s);
    return false;
}

// Informs without stopping the save. Nothing is shown for an empty remark, when the setting is
// exactly 1, or when the remark equals one of the EasyRekla entries.
void OrderButtons::remarkWarning()
{
    const QString remark = m_c.text(u"Bemerkung"_s);
    if (remark.isEmpty())
        return;
    TIniFile *ini = m_entry.context().ini ? m_entry.context().ini : Init::IniFile.get();
    if (ini && ini->ReadInteger(u"MAIN"_s, u"NOWARNEDI"_s, 0) == 1)
        return;
    if (m_entry.dialogs().EasyReklaEntries().contains(remark))
        return;
    MessageBox::show(MessageBox::Icon::None, kHinweis,
                     u"Achtung : Bei Eingabe eines Bemerkungstextes verfällt evtl. der DFÜ Rabatt !"_s);
}

void OrderButtons::OKClick()
{
    const OrderEntryContext &context = m_entry.context();
    CursorGuard cursor(context);
    cursor.wait();
    // Stock orders take their own path before the side handlers, plano questions and lens checks,
    // none of which apply to the grid.
    if (m_state.IsStock) {
        stockBranch();
        return;
    }
    // Must precede the checks, since they read the control texts these handlers bring up to date.
    refreshFields(false, true);
    if (!planoQuestions() || !checksAllowSave(false))
        return;
    cursor.wait();
    WriteLog(kLog, u"Save Order..."_s);
    remarkWarning();
    // a new order or a copy always goes to the order table, also from the
    // archive view; an edited order is written back into the row it came from
    if (m_entry.saving().SaveOrder(false) != OrderSaving::Result::Saved)
        return;
    WriteLog(kLog, u"Save Order : DONE"_s);
    // The guard would restore the cursor only after closeForm has returned, so it is done by hand
    // first.
    cursor.restore();
    if (context.closeForm)
        context.closeForm();
}

// Saves the stock grid in three stages: a commission number or text must be present, the stock
// check must return no message, and the grid must store. Failing at one of them returns before the
// form is closed.
void OrderButtons::stockBranch()
{
    const OrderEntryContext &context = m_entry.context();
    // One of the two fields is enough; the refusal comes when both are empty.
    if (m_c.text(u"Kommnr"_s).isEmpty() && m_c.text(u"kommtext"_s).isEmpty()) {
        SetOrderEntryCursor(context, Qt::ArrowCursor);
        MessageBox::show(MessageBox::Icon::None, m_entry.tr(u"INPUT_ERR20"_s), m_entry.tr(u"INPUT_ERR41"_s));
        return;
    }
    QString message;
    try {
        message = m_entry.checks().CheckStockOrderbeforeSave();
    } catch (const DbError &error) {
        SetOrderEntryCursor(context, Qt::ArrowCursor);
        MessageBox::error(m_entry.tr(u"INPUT_CAPTION"_s), error.message());
        return;
    }
    if (!message.isEmpty()) {
        SetOrderEntryCursor(context, Qt::ArrowCursor);
        MessageBox::show(MessageBox::Icon::None, m_entry.tr(u"INPUT_ERR31"_s), message);
        return;
    }
    // a negative quantity refuses the whole grid, a failure stores nothing:
    // the form stays open with its quantities
    switch (m_entry.stockGrid().SaveStockGrid()) {
    case StockGrid::SaveResult::Refused:
    case StockGrid::SaveResult::Failed:
        return;
    // An empty grid is no error: the form closes as after a save, but the recalculation is
    // requested here first.
    case StockGrid::SaveResult::NothingToSave:
        if (context.ReCalc)
            context.ReCalc(true);
        break;
    case StockGrid::SaveResult::Saved:
        break;
    }
    if (context.closeForm)
        context.closeForm();
}

// Differs from OKClick in that the product-name handlers run even for blank names, no thickness
// optimisation code is placed, and the frame page may be shown after errors. After a successful
// save the form stays open for the next order.
void OrderButtons::OKWeiterClick()
{
    const OrderEntryContext &context = m_entry.context();
    CursorGuard cursor(context);
    cursor.wait();
    refreshFields(true, false);
    if (!planoQuestions() || !checksAllowSave(true))
        return;
    cursor.wait();
    remarkWarning();
    if (m_entry.saving().SaveOrder(false) != OrderSaving::Result::Saved)
        return;
    // Emptied before Rechnen so that the calculation works on the cleared form and not on the
    // order just stored.
    m_entry.reset().ResetFields();
    m_entry.frame().Rechnen();
    cursor.restore();
    // Without mode 0 the next save could still be taken for an edit or copy of the previous order.
    m_state.Modus = 0;
    m_c.requestFocus(u"kommtext"_s);
    if (m_state.IsKomplettbrille)
        resetCompleteFrame();
}

// Returns the form to choosing a frame: the stored choice is dropped, the frame page is brought
// forward and the other pages are disabled. The trees are emptied before the list is loaded, so no
// entry of the previous order remains in them.
void OrderButtons::resetCompleteFrame()
{
    using namespace FormInventory;
    m_state.CFSF6id.clear();
    m_state.CFFrameCode.clear();
    m_state.CFGlasingCode.clear();
    m_state.CFGlasingNode = QDomElement();
    m_state.CFFrameNode = QDomElement();
    m_c.setVisible(PGKBFrame, true);
    m_c.setActivePage(Pager, PGKBFrame);
    for (const QString &page : {PGLens, PGCalculation, PGTracing})
        m_c.setEnabled(page, false);
    m_c.clearItems(u"TreeView1"_s);
    m_c.clearItems(u"TreeView2"_s);
    m_entry.frame().LoadCFList();
    m_state.queries = OrderEntryState::Catalogue::CompleteFrame;
    // Page and focus are set after loading, so the operator ends up in the tree whatever the
    // loading did to them.
    m_c.setActivePage(Pager, PGKBFrame);
    m_c.requestFocus(u"TreeView2"_s);
}

void OrderButtons::BTOnlineValiClick()
{
    // The derived fields are refreshed first; the request itself is built from the form when the
    // dialog calls the function it is given.
    refreshFields(false, false);
    m_entry.dialogs().OnlineVali([this] { return ValidationRequest(m_entry).build(); });
}

// The number in the loaded row wins over the separately kept one. A negative kept number gives 0,
// and so does a row value that cannot be read as an integer.
int OrderButtons::shownNumber() const
{
    const QVariant number = m_state.QAuftrag.row.value(u"AUFTNR"_s);
    if (number.isValid())
        return number.toInt();
    return m_state.QAuftrag.auftnr > 0 ? m_state.QAuftrag.auftnr : 0;
}

// Marks the row as deleted instead of removing it. On failure the message is shown and the form
// stays open without a recalculation.
void OrderButtons::LoeschenClick()
{
    const OrderEntryContext &context = m_entry.context();
    DbConnection &orders = *context.orders;
    const int number = shownNumber();
    // the table the order was opened from: the archive's row in the archive view
    const QString table = Schema::TableName(SchemaDatabase::Orders, m_state.QAuftrag.table);
    try {
        if (table.isEmpty())
            throw DbError(u"%1 is not an order table"_s.arg(m_state.QAuftrag.table));
        DbTransaction transaction(orders, DbConnection::Transaction::Write);
        // An update that matches no row raises no error in SQL, so the row is looked up first.
        // Otherwise an order that had vanished would be reported as deleted.
        QSqlQuery present =
            orders.exec(orders.sqlName(u"select [AUFTNR] from ["_s + table + u"] where [AUFTNR] = ?"_s), {number});
        if (!present.next())
            throw DbError(m_entry.tr(u"INPUT_GONE"_s).arg(number));
        // Ends the read so that the select is no longer active when the update and commit run.
        present.finish();
        orders.exec(orders.sqlName(u"update ["_s + table + u"] set [ISDELETED] = 1 where [AUFTNR] = ?"_s), {number});
        transaction.commit();
    } catch (const DbError &error) {
        MessageBox::error(m_entry.tr(u"INPUT_CAPTION"_s), m_entry.tr(u"INPUT_DELFAIL"_s) + u"\n"_s + error.message());
        return;
    }
    if (context.ReCalc)
        context.ReCalc(true);
    if (context.closeForm)
        context.closeForm();
}

// Moves an order by copying its row into the archive table and marking the original deleted. In
// the archive view, or when the status is O, the click does nothing and gives no message.
void OrderButtons::ArchivierenClick()
{
    const OrderEntryContext &context = m_entry.context();
    if (context.archiveMode())
        return;
    if (m_state.QAuftrag.row.value(u"STATUS"_s).toString().trimmed() == u"O"_s)
        return;
    DbConnection &orders = *context.orders;
    const int number = shownNumber();
    QString refusal;
    try {
        // the copy and the mark together, and never a second copy of a number
        DbTransaction transaction(orders, DbConnection::Transaction::Write);
        // The row is read afresh inside the transaction, because the one loaded into the form may
        // have been deleted since.
        QSqlQuery source = orders.exec(
            orders.sqlName(u"select * from [AUFTRAEGE] where [AUFTNR] = ? and [ISDELETED] = 0"_s), {number});
        if (!source.next()) {
            refusal = m_entry.tr(u"INPUT_GONE"_s).arg(number);
        } else {
            // The record is kept for its column names before finish ends the query.
            const QSqlRecord record = source.record();
            source.finish();
            QSqlQuery archived =
                orders.exec(orders.sqlName(u"select count(*) from [ARCHIV] where [AUFTNR] = ?"_s), {number});
            if (archived.next() && archived.value(0).toInt() > 0) {
                refusal = m_entry.tr(u"INPUT_ARCHIVED"_s).arg(number);
            } else {
                archived.finish();
                QStringList columns;
                // The same list serves insert and select, so columns are matched by name and not
                // by position. For id, AUFTNR and STATUS it holds the last two; leaving out id
                // keeps the order table's row id out of the archive.
                for (int i = 0; i < record.count(); ++i) {
                    if (record.fieldName(i).compare(u"id"_s, Qt::CaseInsensitive) != 0)
                        columns.append(orders.sqlName(u'[' + record.fieldName(i) + u']'));
                }
                const QString list = columns.join(u',');
                orders.exec(u"insert into "_s + Schema::ArchiveTable + u" ("_s + list + u") select "_s + list
                                + u" from "_s + Schema::OrdersTable
                                + orders.sqlName(u" where [AUFTNR] = ? and [ISDELETED] = 0"_s),
                            {number});
                // Comes after the insert, whose select still requires ISDELETED = 0; in the other
                // order nothing would be copied.
                orders.exec(orders.sqlName(u"update [AUFTRAEGE] set [ISDELETED] = 1 where [AUFTNR] = ?"_s), {number});
                transaction.commit();
            }
        }
    } catch (const DbError &error) {
        refusal = m_entry.tr(u"INPUT_ARCHFAIL"_s) + u"\n"_s + error.message();
    }
    // the box after the transaction: one left open must not hold the lock
    if (!refusal.isEmpty()) {
        MessageBox::error(m_entry.tr(u"INPUT_CAPTION"_s), refusal);
        return;
    }
    if (context.ReCalc)
        context.ReCalc(true);
    if (context.closeForm)
        context.closeForm();
}

// Settles whether the frame shape goes along, then switches to copy mode and shows the form again.
// Nothing is written to the database until the copy is saved.
void OrderButtons::CopyOrderClick()
{
    // The edging box is enabled and the state set before its click handler runs, so the handler
    // works with the copy's values.
    auto shapeGoesAlong = [this] {
        m_state.ShapeCopy = true;
        m_c.setEnabled(u"CBEdging"_s, true);
        m_state.DigiShape = false;
        m_entry.frame().CBEdgingClick();
    };
    if (!m_state.hasShape()) {
        // no shape to take along: an earlier copy's choice does not carry over
        m_state.ShapeCopy = false;
    } else if (m_state.IsKomplettbrille) {
        switch (m_entry.dialogs().CopyKBMB()) {
        case CopyKBMBAnswer::CompleteSpectacles:
            m_state.KBtoLensCopy = false;
            shapeGoesAlong();
            break;
        // Turns complete spectacles into a plain lens order: the catalogue is switched and the
        // frame codes are dropped, while the shape is kept.
        case CopyKBMBAnswer::LensesOnly:
            m_state.IsKomplettbrille = false;
            m_state.queries = OrderEntryState::Catalogue::Lens;
            m_state.CFSF6id.clear();
            m_state.CFFrameCode.clear();
            m_state.CFGlasingCode.clear();
            // Set before the edging handler and FormShow run, and taken back at the end so that it
            // covers just this one copy.
            m_state.KBtoLensCopy = true;
            shapeGoesAlong();
            m_c.setText(u"EdgingType"_s, QString());
            break;
        // Leaves before anything has been changed, so the order shown stays as it was.
        case CopyKBMBAnswer::Cancel:
            return;
        }
    } else {
        if (MessageBox::show(MessageBox::Icon::Question, m_entry.tr(u"INPUT_MSG11"_s), m_entry.tr(u"INPUT_MSG21"_s),
                             MessageBox::Yes | MessageBox::No, MessageBox::Yes)
            == MessageBox::Yes)
            shapeGoesAlong();
        else
            m_state.ShapeCopy = false;
    }
    // Mode 3 and the empty number must be in place before FormShow, which then sets the form up
    // for a copy.
    m_state.Modus = 3;
    m_c.setText(u"Auftnr"_s, QString());
    m_entry.setup().FormShow();
    m_state.KBtoLensCopy = false;
}
