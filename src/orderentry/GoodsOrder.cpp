/*
 * Holds the state of a goods order and stores its rows as XML in a database row. The order rows
 * lead: selectNode works out the catalogue ticks from them, and a tick changed in either grid is
 * carried to the other by article code. An existing order has to be read with openStored before
 * show, because show keeps the rows in every mode but 0. save checks the rows and hands them to
 * store, which inserts a new record or updates the one openStored found.
 */
#include "GoodsOrder.h"

#include "Clock.h"
#include "DbConnection.h"
#include "DbError.h"
#include "Helpers.h"
#include "Init.h"
#include "MessageBox.h"
#include "OrderNumbers.h"
#include "SafeXml.h"
#include "TIniFile.h"

#include <QDomDocument>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QUrl>
#include <QXmlStreamWriter>

using namespace Qt::StringLiterals;

namespace {

const QString kLog = u"EingabemaskeHW"_s;

void message(const QString &text)
{
    MessageBox::show(MessageBox::Icon::None, QString(), text);
}

} // namespace

QString GoodsPartsXml(const QList<GoodsOrderLine> &lines)
{
    QString text;
    QXmlStreamWriter writer(&text);
    writer.writeStartDocument();
    writer.writeStartElement(u"GoodsList"_s);
    for (const GoodsOrderLine &line : lines) {
        writer.writeStartElement(u"item"_s);
        writer.writeTextElement(u"commercialcode"_s, line.code);
        writer.writeTextElement(u"description"_s, line.description);
        writer.writeTextElement(u"pieces"_s, line.pieces);
        writer.writeEndElement();
    }
    writer.writeEndElement();
    writer.writeEndDocument();
    return text;
}

// An empty list and nullopt differ: a GoodsList without children gives an empty list. Children are
// taken in document order, whatever their own element name is.
std::optional<QList<GoodsOrderLine>> ParseGoodsParts(const QString &text)
{
    QDomDocument document;
    if (!ParseXmlSafely(text.toUtf8(), document, nullptr))
        return std::nullopt;
    const QDomElement list = FindNodeByName(document, u"GoodsList"_s);
    if (list.isNull())
        return std::nullopt;
    QList<GoodsOrderLine> lines;
    for (QDomElement item = list.firstChildElement(); !item.isNull(); item = item.nextSiblingElement())
        lines.append({GetNodeText(item.firstChildElement(u"commercialcode"_s)),
                      GetNodeText(item.firstChildElement(u"description"_s)),
                      GetNodeText(item.firstChildElement(u"pieces"_s))});
    return lines;
}

// Six digits at most keep toInt inside the int range, and the comparison then drops zero: 007
// passes as 7, while 0 and 1.5 are refused. Blanks around the number are tolerated, so save stores
// the trimmed text.
bool IsValidPieceCount(const QString &pieces)
{
    static const QRegularExpression digits(u"^[0-9]{1,6}$"_s);
    return digits.match(pieces.trimmed()).hasMatch() && pieces.trimmed().toInt() >= 1;
}

bool IsOpenableLink(const QString &url)
{
    const QUrl parsed(url, QUrl::StrictMode);
    const QString scheme = parsed.scheme().toLower();
    return parsed.isValid() && !parsed.host().isEmpty() && (scheme == u"http"_s || scheme == u"https"_s);
}

QString GoodsLinkHtml(const GoodsItem &item)
{
    if (!IsOpenableLink(item.url))
        return item.description.toHtmlEscaped();
    // One arg call replaces both markers in a single pass. With chained calls, an encoded slash
    // %2F inside the address would be taken for the second marker.
    return u"<a href=\"%1\">%2</a>"_s.arg(item.url.toHtmlEscaped(), item.description.toHtmlEscaped());
}

GoodsOrder::GoodsOrder(Context context) : m_ctx(std::move(context)) { }

// Mode 0 starts with a blank order. The other modes keep the rows, commission and remark already
// set, so openStored or copyOrder must have prepared them.
void GoodsOrder::show()
{
    m_tree = {};
    m_selected = -1;
    m_catalogue.clear();
    m_catalogueVisible = false;
    if (Modus == 0) {
        Kommnr.clear();
        Bemerkung.clear();
        m_order = {OrderRow{}};
        m_orderVisible = false;
    } else {
        if (m_order.isEmpty())
            m_order = {OrderRow{}};
        m_orderVisible = true;
    }
    loadCatalogue();
}

void GoodsOrder::loadCatalogue(bool reload)
{
    GoodsCatalogueCache cache(m_ctx.programDir, *m_ctx.service, m_ctx.hooks);
    m_tree = cache.load(reload);
    m_selected = -1;
}

// An index out of range, the root or a message node leaves the grid empty and hidden. The grid can
// be visible without rows, when gridItems is empty but allItems is not.
void GoodsOrder::selectNode(int node)
{
    m_selected = node;
    m_catalogue.clear();
    m_catalogueVisible = false;
    if (node < 0 || node >= m_tree.nodes.size())
        return;
    const GoodsNode &n = m_tree.nodes[node];
    if (n.kind != GoodsNode::Kind::Category && n.kind != GoodsNode::Kind::Group)
        return;
    if (n.gridItems.isEmpty() && n.allItems.isEmpty())
        return;
    m_catalogueVisible = true;
    for (const GoodsItem &item : n.gridItems) {
        CatalogueRow row;
        row.item = item;
        row.hasCheckBox = !item.isDownload();
        // The tick is worked out from the order rows each time, so it survives moving to another
        // node and back.
        if (row.hasCheckBox)
            for (const OrderRow &ordered : std::as_const(m_order))
                if (ordered.code == item.code)
                    row.checked = true;
        if (item.isDownload())
            row.item.code.clear();
        m_catalogue.append(row);
    }
}

// The last row is reused while its pieces are empty, as in the placeholder; otherwise a row is
// appended. The first article thus replaces the placeholder, and the second finds pieces 0 in the
// last row and becomes row two.
void GoodsOrder::addToOrder(const CatalogueRow &row)
{
    m_orderVisible = true;
    if (m_order.isEmpty() || !m_order.last().pieces.isEmpty())
        m_order.append(OrderRow{});
    OrderRow &target = m_order.last();
    // IsValidPieceCount refuses the count 0, so the order cannot be saved until a real number is
    // entered.
    target = {true, true, u"0"_s, row.item.description, row.item.code};
    checkLowStock(row.item.code);
}

// A limit of 0 switches the query off. With a limit of 5, a stock of 4 gives the notice and 5 does
// not. A failed query is logged and counts as stock 0.
void GoodsOrder::checkLowStock(const QString &code)
{
    const int limit = m_ctx.ini ? m_ctx.ini->ReadInteger(u"MAIN"_s, u"GOODSLOWLIMIT"_s, 0) : 0;
    if (limit == 0)
        return;
    int stock = 0;
    try {
        stock = StrToIntSafe(m_ctx.service->stockValue(code));
    } catch (const std::exception &error) {
        WriteLog(kLog, u"Stock query for %1 failed: %2"_s.arg(code, QString::fromUtf8(error.what())));
    }
    if (stock < limit)
        message(tr(u"INPUTHW_MSG01"_s));
}

void GoodsOrder::hideOrderWhenEmpty()
{
    if (m_order.isEmpty())
        m_order = {OrderRow{}};
    if (m_order.first().code.isEmpty())
        m_orderVisible = false;
}

// A call that does not change the tick is ignored, so a repeated event cannot add the article
// twice. Clearing the tick removes one order row, the last with that code.
void GoodsOrder::setCatalogueChecked(int row, bool checked)
{
    if (!gridsEnabled() || row < 0 || row >= m_catalogue.size() || !m_catalogue[row].hasCheckBox
        || m_catalogue[row].checked == checked)
        return;
    m_catalogue[row].checked = checked;
    if (checked) {
        addToOrder(m_catalogue[row]);
        return;
    }
    const QString code = m_catalogue[row].item.code;
    for (int i = int(m_order.size()) - 1; i >= 0; --i)
        if (m_order[i].code == code) {
            m_order.removeAt(i);
            break;
        }
    hideOrderWhenEmpty();
}

void GoodsOrder::setOrderChecked(int row, bool checked)
{
    if (!gridsEnabled() || checked || row < 0 || row >= m_order.size() || !m_order[row].hasCheckBox)
        return;
    const QString code = m_order[row].code;
    m_order.removeAt(row);
    // The ticks are cleared directly, because setCatalogueChecked would look for another order row
    // with this code and remove that too.
    for (CatalogueRow &c : m_catalogue)
        if (c.hasCheckBox && c.item.code == code)
            c.checked = false;
    hideOrderWhenEmpty();
}

std::optional<QString> GoodsOrder::stockMessage(const QString &code)
{
    if (code.isEmpty())
        return std::nullopt;
    try {
        const QString value = m_ctx.service->stockValue(code);
        return tr(u"INPUTHW_MSG03"_s) + u" : "_s + value + u' ' + tr(u"INPUTHW_MSG04"_s);
    } catch (const std::exception &error) {
        WriteLog(kLog, u"Stock query for %1 failed: %2"_s.arg(code, QString::fromUtf8(error.what())));
        return std::nullopt;
    }
}

void GoodsOrder::showStock(const QString &code)
{
    if (const auto text = stockMessage(code))
        message(*text);
}

// Each category and group holding the code is selected in turn, so the last one stays selected.
// The article is still added once: after the first node has added it, selectNode shows it as
// ticked in the next. A code found in allItems but not in gridItems selects the node without
// ticking anything.
void GoodsOrder::quickSelect(const QString &code)
{
    if (code.isEmpty())
        return;
    for (int node = 0; node < m_tree.nodes.size(); ++node) {
        const GoodsNode &n = m_tree.nodes[node];
        if (n.kind != GoodsNode::Kind::Category && n.kind != GoodsNode::Kind::Group)
            continue;
        bool found = false;
        for (const GoodsItem &item : n.allItems)
            found = found || item.code == code;
        if (!found)
            continue;
        selectNode(node);
        for (int row = 0; row < m_catalogue.size(); ++row)
            if (m_catalogue[row].item.code == code && m_catalogue[row].hasCheckBox && !m_catalogue[row].checked) {
                setCatalogueChecked(row, true);
                break;
            }
    }
}

// The mode has to be set before show, which would clear the rows in mode 0. With mode 3, store
// later inserts a new record.
void GoodsOrder::copyOrder()
{
    Modus = 3;
    Auftnr.clear();
    show();
}

bool GoodsOrder::openStored(const QString &table, int auftnr)
{
    // The table name becomes part of the SQL text and cannot be bound like the number, so it is
    // mapped to one of two constants.
    const QString name = table.compare(u"ARCHIV"_s, Qt::CaseInsensitive) == 0 ? u"ARCHIV"_s : u"AUFTRAEGE"_s;
    QSqlQuery query = m_ctx.orders->exec(
        m_ctx.orders->sqlName(u"SELECT [AUFTNR], [KOMMNR], [BEMERKUNG], [STATUS], [GOODSPARTS] FROM [%1] "
                              u"WHERE [AUFTNR] = ? AND [ISDELETED] = 0"_s.arg(name)),
        {auftnr});
    if (!query.next())
        return false;
    // A row that was not found leaves the order as it was. store updates the table remembered
    // here.
    m_table = name;
    Auftnr = query.value(0).toString();
    Kommnr = query.value(1).toString();
    Bemerkung = query.value(2).toString();
    const QString status = query.value(3).toString();
    Modus = (status == u"O"_s || status == u"P"_s) ? 1 : 2;
    fillOrderGrid(query.value(4).toString());
    return true;
}

void GoodsOrder::fillOrderGrid(const QString &goodsParts)
{
    m_order.clear();
    for (const GoodsOrderLine &line : ParseGoodsParts(goodsParts).value_or(QList<GoodsOrderLine>{}))
        m_order.append({true, true, line.pieces, line.description, line.code});
    if (m_order.isEmpty())
        m_order = {OrderRow{}};
}

// Every row with a code is checked before anything is written, so one bad count refuses the whole
// order. An order of placeholder rows alone gives NothingToSave, even in mode 2.
GoodsOrder::SaveResult GoodsOrder::save()
{
    QList<GoodsOrderLine> lines;
    for (const OrderRow &row : std::as_const(m_order)) {
        if (row.code.isEmpty())
            continue;
        if (!IsValidPieceCount(row.pieces)) {
            message(tr(u"INPUTHW_MSG02"_s));
            return SaveResult::Refused;
        }
        lines.append({row.code, row.description, row.pieces.trimmed()});
    }
    if (lines.isEmpty())
        return SaveResult::NothingToSave;
    if (Modus == 2)
        return SaveResult::ShownOnly;
    return store(GoodsPartsXml(lines)) ? SaveResult::Saved : SaveResult::Failed;
}

// Kommnr, Auftnr and the next number in the ini file change after the write has succeeded, so a
// failed attempt leaves them as they were.
bool GoodsOrder::store(const QString &goodsParts)
{
    QString commission = Kommnr;
    if (commission.size() > kCommissionWidth) {
        WriteLogAlways(kLog, u"KOMMNR of the goods order is cut to %1 characters."_s.arg(kCommissionWidth));
        commission.truncate(kCommissionWidth);
    }
    const QString remark = Bemerkung.left(kRemarkLength);
    const QString date = Clock::now().date().toString(u"dd.MM.yyyy"_s);
    const bool isNew = Modus == 0 || Modus == 3;
    int number = 0;
    try {
        if (isNew) {
            number = InsertOrderWithNextNumber(*m_ctx.orders, {{u"ORDERTYP"_s, u"GOODS"_s},
                                                               {u"GOODSPARTS"_s, goodsParts},
                                                               {u"KOMMNR"_s, commission},
                                                               {u"STATUS"_s, u"O"_s},
                                                               {u"DATUM"_s, date},
                                                               {u"BEMERKUNG"_s, remark}});
        } else {
            // An order opened from the archive view is updated where it is.
            DbConnection &db = *m_ctx.orders;
            // The inner handler rolls back on any exception and passes it on. The outer one turns
            // a DbError into a message and false; other exceptions reach the caller.
            db.beginTransaction();
            try {
                db.exec(db.sqlName(u"UPDATE [%1] SET [ORDERTYP] = ?, [GOODSPARTS] = ?, [KOMMNR] = ?, [STATUS] = ?, "
                                   u"[DATUM] = ?, [BEMERKUNG] = ? WHERE [AUFTNR] = ?"_s.arg(m_table)),
                        {u"GOODS"_s, goodsParts, commission, u"O"_s, date, remark, StrToIntSafe(Auftnr)});
                db.commit();
            } catch (...) {
                db.rollback();
                throw;
            }
        }
    } catch (const DbError &error) {
        WriteLogAlways(kLog, u"The goods order was not stored: "_s + QString::fromUtf8(error.what()));
        message(QString::fromUtf8(error.what()));
        return false;
    }
    if (isNew) {
        // A number of 1041 from the database leaves 1042 in AUFTRAGSNR.
        Auftnr = QString::number(number);
        if (m_ctx.ini)
            m_ctx.ini->WriteInteger(u"MAIN"_s, u"AUFTRAGSNR"_s, number + 1);
        WriteLogAlways(kLog, u"New Order, number from database :%1 for Order Commission %2 / %3"_s.arg(number).arg(
                                 commission, remark));
    }
    Kommnr = commission;
    if (m_ctx.reCalc)
        m_ctx.reCalc(true);
    return true;
}
