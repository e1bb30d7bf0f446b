/*
 * Turns the quantities typed into the stock grid into order rows. SaveStockGrid first collects and
 * checks the whole grid without touching the database, then calls SaveorderStock for each
 * collected cell inside one transaction, and after the commit empties those cells and, for new
 * orders, shows and logs the numbers. SaveorderStock builds the column values from the controls of
 * the page and either inserts a row or rewrites the open one, depending on Modus. Modus is read
 * again after the commit, so it must not change while the rows are being written.
 */
#include "StockGrid.h"

#include "CatalogueSql.h"
#include "Clock.h"
#include "ControlStore.h"
#include "DbConnection.h"
#include "DbError.h"
#include "FieldReaders.h"
#include "Helpers.h"
#include "Init.h"
#include "MessageBox.h"
#include "OrderEntry.h"
#include "OrderNumbers.h"
#include "OrderSaving.h"
#include "TIniFile.h"

#include <QSqlQuery>

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

const QString kGrid = u"AdvStringGrid1"_s;
const QString kLog = u"Eingabemaske"_s;

// Rounds to two decimals, so that small floating-point errors of a parsed cell text do not reach
// the row: -1.2499 becomes -124.99, then -125, then -1.25.
double hundredths(double value)
{
    return std::round(value * 100) / 100;
}

// One collected cell. Row and column are kept because the edge texts give its sphere and cylinder
// later and because the cell is emptied through them after the commit; pieces is above 0 by then.
struct Quantity
{
    int row, column, pieces;
};

} // namespace

int StockGrid::SaveorderStock(double Sph, double Cyl, int pcs)
{
    const QString name = m_c.text(u"SGlascode"_s);
    if (m_c.text(u"SGlasC"_s).isEmpty() || m_c.text(u"SDurchm"_s).isEmpty())
        return 0;
    const Hourglass hourglass(m_entry);
    DbConnection &lenses = catalogue();
    QSqlQuery type = lenses.exec(u"SELECT CODEGRUNDGLAS FROM LENSTYPE WHERE "_s + SameText(lenses, u"BEZEICHNUNG"_s)
                                     + DeliveryOrder(lenses, u"LENSTYPE"_s),
                                 {name});
    // RGLASCODE comes from the catalogue row found by the lens name, not from the SGlasC control.
    // The first row of the result counts, and a name without a row gives an empty code.
    const QString code = type.next() ? FieldAsTextAt(type, 0) : QString();
    // Used for the insert and the rewrite alike. StoredOrderLoader::thickness reads RMITTENDIC of
    // such a row back as the number of pieces, so the two places must keep the same meaning.
    const QVariantMap values {
        {u"LIEFERANT"_s, m_c.text(u"Lieferant"_s)},
        {u"KOMMNR"_s, m_c.text(u"kommtext"_s)},
        {u"KOMMTEXT"_s, QString()},
        {u"KOMMTEXT2"_s, QString()},
        {u"LIEFERKUNDE"_s, DeliveryCustomerOf(m_c.text(u"AbwLieferung"_s))},
        {u"RGLASCODE"_s, code},
        {u"RGLASBEZ"_s, name},
        {u"RDURCHM"_s, m_c.text(u"SDurchm"_s)},
        {u"RSPHAERE"_s, hundredths(Sph)},
        {u"RZYLINDER"_s, hundredths(Cyl)},
        {u"RACHSE"_s, 0},
        {u"RADDITION"_s, 0.0},
        {u"RFARBCODE"_s, ColourCodeOf(m_c.text(u"SFarbcode"_s))},
        {u"RFARBZUSAT"_s, QString()},
        {u"RDURCHM2"_s, QString()},
        {u"RP1_CODE"_s, QString()},
        {u"RP1_WERT"_s, 0.0},
        {u"RP1_ACHSE"_s, 0},
        {u"RP2_CODE"_s, QString()},
        {u"RP2_WERT"_s, 0.0},
        {u"RP2_ACHSE"_s, 0},
        {u"RKURVE"_s, 0.0},
        // the mark of a piece-count order: the centre thickness holds the pieces
        {u"RRANDDICKE"_s, 99.99},
        {u"RMITTENDIC"_s, pcs},
        {u"RZU1BEZ"_s, QString()}, {u"RZU2BEZ"_s, QString()}, {u"RZU3BEZ"_s, QString()},
        {u"RZU4BEZ"_s, QString()}, {u"RZU5BEZ"_s, QString()}, {u"RZU6BEZ"_s, QString()},
        {u"RZU1"_s, QString()}, {u"RZU2"_s, QString()}, {u"RZU3"_s, QString()},
        {u"RZU4"_s, QString()}, {u"RZU5"_s, QString()},
        {u"TANCODE"_s, QString()},
        {u"STATUS"_s, u"O"_s},
        {u"DATUM"_s, Clock::now().date().toString(u"dd.MM.yyyy"_s)},
        {u"BEMERKUNG"_s, m_c.text(u"Bemerkung"_s)},
    };
    DbConnection &orders = *m_entry.context().orders;
    if (m_state.Modus == 0 || m_state.Modus == 3)
        return InsertOrderWithNextNumber(orders, values);
    // any other mode rewrites the open row
    QStringList assignments;
    // Column and value are appended in the same pass, so placeholders and parameters stay in step;
    // the order number for the WHERE clause therefore has to be appended last.
    QVariantList params;
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        assignments << u'[' + it.key() + u"] = ?"_s;
        params << it.value();
    }
    const int number = StrToIntSafe(m_c.text(u"Auftnr"_s));
    params << number;
    orders.exec(orders.sqlName(u"UPDATE ["_s + m_state.QAuftrag.table + u"] SET "_s + assignments.join(u", "_s)
                               + u" WHERE [AUFTNR] = ?"_s),
                params);
    return number;
}

StockGrid::SaveResult StockGrid::SaveStockGrid()
{
    using namespace StockGridShape;
    // Filled completely before the first write, so a negative quantity in the last cell still
    // stops the save before a row is stored.
    QList<Quantity> quantities;
    for (int row = 1; row < Rows; ++row) {
        for (int column = 1; column < Columns; ++column) {
            bool number = false;
            // toInt takes whole numbers only: "2" gives 2, while "2.5" and an empty cell leave
            // number false and are skipped.
            const int pieces = m_c.cell(kGrid, row, column).text.trimmed().toInt(&number);
            if (!number || pieces == 0)
                continue;
            if (pieces < 0) {
                MessageBox::show(MessageBox::Icon::None, m_entry.tr(u"INPUT_ERR20"_s),
                                 m_entry.tr(u"INPUT_STOCKQTY"_s)
                                     .arg(m_c.cell(kGrid, row, 0).text.trimmed(),
                                          m_c.cell(kGrid, 0, column).text.trimmed()));
                return SaveResult::Refused;
            }
            quantities.append({row, column, pieces});
        }
    }
    if (quantities.isEmpty())
        return SaveResult::NothingToSave;
    QList<int> numbers;
    try {
        // Declared inside the try block: when a row fails, the transaction object is destroyed
        // before the handler logs and shows the error.
        DbTransaction work(*m_entry.context().orders);
        // Sphere comes from column 0 and cylinder from row 0. In minus notation row 5, column 3
        // stands for 1400 - 4 * 25 = 1300 and -(2 * 25) = -50 hundredths, so 13.00 and -0.50.
        for (const Quantity &q : std::as_const(quantities))
            numbers << SaveorderStock(StrToFloatSafe(m_c.cell(kGrid, q.row, 0).text),
                                      StrToFloatSafe(m_c.cell(kGrid, 0, q.column).text), q.pieces);
        work.commit();
    } catch (const DbError &error) {
        WriteLogAlways(kLog, u"The stock order was not stored: "_s + QString::fromUtf8(error.what()));
        MessageBox::error(m_entry.tr(u"INPUT_CAPTION"_s), QString::fromUtf8(error.what()));
        return SaveResult::Failed;
    }
    // Emptying the cells keeps a second save from ordering the same pieces again.
    for (const Quantity &q : std::as_const(quantities))
        m_c.setCellText(kGrid, q.row, q.column, QString());
    const bool isNew = m_state.Modus == 0 || m_state.Modus == 3;
    if (isNew && !numbers.isEmpty()) {
        // The control shows the last number given, the ini file gets the one after it: rows 501 to
        // 503 leave 503 in Auftnr and 504 in AUFTRAGSNR.
        m_c.setText(u"Auftnr"_s, QString::number(numbers.last()));
        TIniFile *ini = m_entry.context().ini ? m_entry.context().ini : Init::IniFile.get();
        if (ini)
            ini->WriteInteger(u"MAIN"_s, u"AUFTRAGSNR"_s, numbers.last() + 1);
        for (int number : std::as_const(numbers))
            WriteLogAlways(kLog, u"New Order, number from database :"_s + QString::number(number)
                                     + u" for Order Commission "_s + m_c.text(u"kommtext"_s) + u" / "_s
                                     + m_c.text(u"EndKundenName"_s));
    }
    if (m_entry.context().ReCalc)
        m_entry.context().ReCalc(true);
    return SaveResult::Saved;
}
