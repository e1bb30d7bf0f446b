/*
 * Keeps a grid of piece counts for stock lenses, one cell for each pair of sphere and cylinder.
 * Leaving the lens name or lens code field looks the lens up in the catalogue, stores its material
 * and index in the shared order state, and fills the diameter and colour lists. Lens code,
 * diameter and cylinder sign then decide which ranges are read and which cells open for input.
 * Powers are whole numbers in hundredths of a dioptre throughout, and are turned into text just
 * for the headers. The material must be stored before colours are listed or checked, because it
 * selects the column that the colour queries test.
 */
#include "StockGrid.h"

#include "CatalogueSql.h"
#include "CompleteFrameDataCheck.h"
#include "ControlStore.h"
#include "DataHelpers.h"
#include "DbConnection.h"
#include "DbError.h"
#include "FieldReaders.h"
#include "Helpers.h"
#include "MessageBox.h"
#include "OrderEntry.h"
#include "StartupLists.h"

#include <QSqlQuery>

#include <algorithm>
#include <cstdlib>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

const QString kGrid = u"AdvStringGrid1"_s;
// Silver marks a cell outside the stock ranges, lime one that lies inside and can be edited.
const QString kSilver = u"silver"_s;
const QString kLime = u"lime"_s;

// "+1.25", " 0.00", "-14.00": the sign (a space for none), the whole
// dioptres, two decimals. Written at once: the grid's headers are 130 of
// them, made with the form.
QString hundredthsText(int value)
{
    const int magnitude = std::abs(value);
    char16_t text[16];
    int length = 0;
    // The space for zero keeps the text as long as that of a signed value.
    text[length++] = value > 0 ? u'+' : value < 0 ? u'-' : u' ';
    char16_t whole[10];
    int digits = 0;
    // Digits come out last first and are written back in reverse below. The test on digits makes
    // the loop run at least once, so 25 gives "+0.25" and not "+.25".
    for (int rest = magnitude / 100; digits == 0 || rest > 0; rest /= 10)
        whole[digits++] = char16_t(u'0' + rest % 10);
    while (digits > 0)
        text[length++] = whole[--digits];
    text[length++] = u'.';
    // Tens and units are taken separately so that a leading zero survives: 1405 ends in ".05".
    text[length++] = char16_t(u'0' + magnitude % 100 / 10);
    text[length++] = char16_t(u'0' + magnitude % 10);
    return QString(reinterpret_cast<const QChar *>(text), length);
}

// The flag column of a material in OPTIONS, from a fixed list: none for a
// code outside it.
QString materialColumn(int material)
{
    const QString name = MaterialCodeToName(material);
    // The name is joined into the SQL text as a column name, which cannot be bound as a parameter,
    // so nothing but these four may pass. Callers must treat an empty result as "no query
    // possible".
    static const QStringList known = {u"SILIKAT"_s, u"KUNSTSTOFF"_s, u"POLYCARBONAT"_s, u"TRIVEX"_s};
    return known.contains(name) ? name : QString();
}

} // namespace

QString StockGridShape::sphereText(int row)
{
    return hundredthsText(sphereOf(row));
}

QString StockGridShape::cylinderText(int column, bool plus)
{
    return hundredthsText(cylinderOf(column, plus));
}

// Reads at most MaxRanges rows for one lens and diameter, in delivery order; later rows are
// ignored. An empty sf6Id leaves out the data set condition. The parameters are bound by position,
// so each one must be appended in the order of its question mark.
QList<StockRange> ReadStockRanges(DbConnection &catalogue, const QString &code, const QString &diameter,
                                  const QString &sf6Id)
{
    QString sql = u"SELECT STHS_VON, STHS_BIS, ZYL_VON, ZYL_BIS, ZYLWIRK_VON, ZYLWIRK_BIS FROM LENSRANGE WHERE "_s
                  + SameText(catalogue, u"CODEGRUNDGLAS"_s) + u" AND DURCHMESSER=?"_s;
    QVariantList params {code, diameter};
    if (!sf6Id.isEmpty()) {
        sql += u" AND SF6ID=?"_s;
        params << sf6Id;
    }
    QSqlQuery query = catalogue.exec(sql + DeliveryOrder(catalogue, u"LENSRANGE"_s), params);
    QList<StockRange> ranges;
    while (ranges.size() < StockGridShape::MaxRanges && query.next()) {
        const int from = FieldAsIntAt(query, 0), to = FieldAsIntAt(query, 1);
        const int fromFactor = FieldAsIntAt(query, 4), toFactor = FieldAsIntAt(query, 5);
        // The greater limit always goes into the first pair, together with its own factor. A row
        // running from 200 to -600 is therefore stored just like one running from -600 to 200, and
        // the range test need not care about the direction.
        StockRange r;
        // limits given the wrong way round swap together with their factors
        if (to < from)
            r = {from, fromFactor, to, toFactor};
        else
            r = {to, toFactor, from, fromFactor};
        r.cylinderFrom = FieldAsIntAt(query, 2);
        r.cylinderTo = FieldAsIntAt(query, 3);
        ranges.append(r);
    }
    return ranges;
}

// True as soon as one range holds the lens; an empty list gives false. All limits are inclusive.
bool InStockRange(const QList<StockRange> &ranges, int sphere, int cylinder)
{
    // The ranges are compared in plus cylinder form, so a minus cylinder is transposed first:
    // sphere 200 with cylinder -100 becomes sphere 100 with cylinder 100.
    if (cylinder < 0) {
        sphere += cylinder;
        cylinder = -cylinder;
    }
    for (const StockRange &r : ranges) {
        if (cylinder < r.cylinderFrom || cylinder > r.cylinderTo)
            continue;
        // Both sphere limits move with the cylinder, by factor hundredths for each unit above
        // cylinderFrom. With cylinderFrom 0, upper 600 and upperFactor 100, a cylinder of 200
        // lowers the upper limit to 400; a factor of 0 keeps the limit fixed. The double keeps the
        // division by 100 from cutting off fractions.
        const double above = cylinder - r.cylinderFrom;
        if (r.lower - above * r.lowerFactor / 100 <= sphere && sphere <= r.upper - above * r.upperFactor / 100)
            return true;
    }
    return false;
}

StockGrid::StockGrid(OrderEntry &entry)
    : m_entry(entry)
    , m_state(entry.state())
    , m_c(entry.controls())
{
    using E = ControlStore::Event;
    // Defines a handler under its name and ties it to one control. Further controls can then share
    // the handler by name alone, as DrawStockGrid does below.
    const auto on = [this](E event, const QString &control, const QString &handler, std::function<void()> fn) {
        m_c.define(handler, std::move(fn));
        m_c.on(event, control, handler);
    };
    on(E::Exit, u"SGlascode"_s, u"SGlascodeExit"_s, [this] { SGlascodeExit(); });
    on(E::Exit, u"SGlasC"_s, u"SGlasCExit"_s, [this] { SGlasCExit(); });
    on(E::Enter, u"SFarbcode"_s, u"SFarbcodeEnter"_s, [this] { SFarbcodeEnter(); });
    on(E::Exit, u"SFarbcode"_s, u"SFarbcodeExit"_s, [this] { SFarbcodeExit(); });
    on(E::Change, u"SGlasC"_s, u"DrawStockGrid"_s, [this] { DrawStockGrid(); });
    for (const QString &control : {u"SDurchm"_s, u"SGlascode"_s})
        m_c.on(E::Change, control, u"DrawStockGrid"_s);
    m_c.on(E::Click, u"RadioGroup1"_s, u"DrawStockGrid"_s);
    on(E::DblClick, kGrid, u"AdvStringGrid1DblClickCell"_s, [this] { AdvStringGrid1DblClickCell(); });
    on(E::Click, u"BTShowStockPieces"_s, u"BTShowStockPiecesClick"_s, [this] { BTShowStockPiecesClick(); });

    // The handlers above must be in place by now, because choosing the first sign below relies on
    // DrawStockGrid being attached to RadioGroup1.
    m_c.setGridSize(kGrid, StockGridShape::Rows, StockGridShape::Columns);
    m_c.replaceItems(u"RadioGroup1"_s, {u"+"_s, u"-"_s});
    // the first choice's click handler draws the grid; else it is drawn below
    const bool drawn = m_c.index(u"RadioGroup1"_s) < 0;
    if (drawn)
        m_c.setIndex(u"RadioGroup1"_s, 0);
    QList<int> widths(StockGridShape::Columns, 40);
    widths[0] = 50;
    m_c.setColumnWidths(kGrid, widths);
    m_c.setEnabled(kGrid, false);
    if (!drawn)
        DrawStockGrid();
}

// Shows the wait cursor for as long as the object lives. The destructor resets it, so the cursor
// also comes back when a database call throws. It sets the arrow, not whatever cursor was shown
// before.
StockGrid::Hourglass::Hourglass(const OrderEntry &entry)
    : entry(entry)
{
    SetOrderEntryCursor(entry.context(), Qt::WaitCursor);
}

StockGrid::Hourglass::~Hourglass()
{
    SetOrderEntryCursor(entry.context(), Qt::ArrowCursor);
}

// The order entry must have its catalogue connection before any look-up here runs.
DbConnection &StockGrid::catalogue() const
{
    return *m_entry.catalogue();
}

// Returns the condition with an open placeholder, so whoever adds it must also append CFSF6id to
// the parameters at the matching place, under the same test for an empty id. The table name goes
// into the SQL as it is and must be a literal.
QString StockGrid::dataSetFilter(const QString &table) const
{
    return m_state.CFSF6id.isEmpty() ? QString() : u" AND "_s + table + u".SF6ID=?"_s;
}

// Finds the lens by its name, ignoring case, and takes over code, stored spelling, material,
// index, diameters and colours from the first row in delivery order. An emptied name clears the
// dependent fields instead. SGlasCExit also ends here, so both ways of entering a lens share this
// path.
void StockGrid::SGlascodeExit()
{
    std::optional<Hourglass> hourglass(std::in_place, m_entry);
    DbConnection &db = catalogue();
    QVariantList params {m_c.text(u"SGlascode"_s)};
    QString sql = u"SELECT CODEGRUNDGLAS, BEZEICHNUNG, MATERIAL, BRECHUNGSINDEX FROM LENSTYPE"
                  u" WHERE UPPER(BEZEICHNUNG)=UPPER(?)"_s
                  + dataSetFilter(u"LENSTYPE"_s);
    if (!m_state.CFSF6id.isEmpty())
        params << m_state.CFSF6id;
    QSqlQuery type = db.exec(sql + DeliveryOrder(db, u"LENSTYPE"_s), params);
    if (type.next()) {
        const QString code = FieldAsText(type, u"CODEGRUNDGLAS"_s).trimmed();
        m_c.setText(u"SGlasC"_s, code);
        m_c.setText(u"SGlascode"_s, FieldAsText(type, u"BEZEICHNUNG"_s).trimmed());
        m_state.MaterialR = quint8(FieldAsInt(type, u"MATERIAL"_s));
        m_state.MaterialFeldNameR = materialColumn(m_state.MaterialR);
        m_state.IndexR = FieldAsInt(type, u"BRECHUNGSINDEX"_s);

        QVariantList rangeParams {code};
        if (!m_state.CFSF6id.isEmpty())
            rangeParams << m_state.CFSF6id;
        QSqlQuery diameters = db.exec(u"SELECT DURCHMESSER FROM LENSRANGE WHERE "_s
                                          + SameText(db, u"CODEGRUNDGLAS"_s) + dataSetFilter(u"LENSRANGE"_s)
                                          + u" GROUP BY DURCHMESSER ORDER BY DURCHMESSER"_s,
                                      rangeParams);
        QStringList list;
        while (diameters.next())
            list << FieldAsTextAt(diameters, 0);
        m_c.setItems(u"SDurchm"_s, list);
        // Needs MaterialR from above. The list made here still includes colours that cannot be
        // combined with the lens; SFarbcodeEnter narrows it later.
        fillColours(false);
    }
    // Ends the wait cursor before the fields are cleared and the grid is redrawn.
    hourglass.reset();
    if (m_c.text(u"SGlascode"_s).isEmpty()) {
        m_c.setText(u"SGlasC"_s, QString());
        m_c.clearItems(u"SDurchm"_s);
        m_c.setText(u"SDurchm"_s, QString());
        m_c.clearItems(u"SFarbcode"_s);
        m_c.setText(u"SFarbcode"_s, QString());
    }
    DrawStockGrid();
}

// Lists the colours whose coating is flagged for the current material. With withCombinations set,
// coatings that COMBINATION marks with LIEFERBARKEIT 0 for the lens in SGlasC are left out as
// well.
void StockGrid::fillColours(bool withCombinations)
{
    m_c.clearItems(u"SFarbcode"_s);
    // a material outside the known four has no flag column to ask
    const QString flag = materialColumn(m_state.MaterialR);
    if (flag.isEmpty())
        return;
    DbConnection &db = catalogue();
    QString sql = u"SELECT C.BEZEICHNUNG, C.CODEFARBE FROM OPTIONSCOLOR C JOIN OPTIONS O ON O.CODESCHICHT=C.CODESCHICHT"
                  u" WHERE O."_s
                  + flag + u"=1"_s;
    QVariantList params;
    if (!m_state.CFSF6id.isEmpty()) {
        sql += u" AND C.SF6ID=? AND O.SF6ID=?"_s;
        params << m_state.CFSF6id << m_state.CFSF6id;
    }
    if (withCombinations) {
        sql += u" AND C.CODESCHICHT NOT IN (SELECT CODESCH1 FROM COMBINATION WHERE "_s
               + SameText(db, u"CODEGRUNDGLAS"_s) + u" AND LIEFERBARKEIT=0"_s
               + (m_state.CFSF6id.isEmpty() ? QString() : u" AND SF6ID=?"_s) + u')';
        // The lens code is bound after the two data set ids and before the one of the subquery,
        // following the order of the placeholders in the text.
        params << m_c.text(u"SGlasC"_s).left(6);
        if (!m_state.CFSF6id.isEmpty())
            params << m_state.CFSF6id;
    }
    QSqlQuery colours = db.exec(sql + u" ORDER BY C.BEZEICHNUNG"_s, params);
    QStringList list;
    // SFarbcodeExit cuts the name off at the bracket, so this "name [code]" form must stay in step
    // with it.
    while (colours.next())
        list << FieldAsTextAt(colours, 0) + u" ["_s + FieldAsTextAt(colours, 1) + u']';
    if (withCombinations)
        list.sort(); // the box sorts its list
    m_c.setItems(u"SFarbcode"_s, list);
}

// Turns an entered code into the lens name and lets SGlascodeExit do the rest. An unknown code
// gives an empty name, which clears the lens fields.
void StockGrid::SGlasCExit()
{
    const auto nameOf = [this](const QString &code) {
        try {
            DbConnection &db = catalogue();
            QVariantList params {code};
            if (!m_state.CFSF6id.isEmpty())
                params << m_state.CFSF6id;
            QSqlQuery type = db.exec(u"SELECT BEZEICHNUNG FROM LENSTYPE WHERE "_s + SameText(db, u"CODEGRUNDGLAS"_s)
                                         + dataSetFilter(u"LENSTYPE"_s) + DeliveryOrder(db, u"LENSTYPE"_s),
                                     params);
            if (type.next())
                return std::optional<QString>(FieldAsTextAt(type, 0));
        } catch (const DbError &) {
            // a failing look-up counts as no row
        }
        return std::optional<QString>();
    };
    const QString entered = m_c.text(u"SGlasC"_s);
    std::optional<QString> name = nameOf(entered.left(6));
    // The second attempt pads short codes with zeros: "123" is looked up as "000123". For an entry
    // longer than six characters it tries the last six instead of the first.
    if (!name)
        name = nameOf((u"000000"_s + entered).right(6));
    m_c.setText(u"SGlascode"_s, name.value_or(QString()));
    SGlascodeExit();
    // Can be tested only now, since SGlascodeExit has just written SGlasC. A lens that is not a
    // stock lens is removed again by running the same path with an empty name.
    if (!IsStockLens(m_c.text(u"SGlasC"_s))) {
        m_c.setText(u"SGlascode"_s, QString());
        SGlascodeExit();
    }
}

void StockGrid::SFarbcodeEnter()
{
    m_c.clearItems(u"SFarbcode"_s);
    if (m_c.text(u"SGlasC"_s).isEmpty())
        return;
    fillColours(true);
}

// Checks the colour by the name before the bracket, so "Grau [12]" is looked up as "Grau". Text
// without a bracket, or a material without a flag column, counts as not found. Blank text is
// accepted without a message.
void StockGrid::SFarbcodeExit()
{
    if (m_c.text(u"SGlasC"_s).isEmpty())
        return;
    const QString text = m_c.text(u"SFarbcode"_s);
    const qsizetype open = text.indexOf(u'[');
    const QString name = open < 0 ? QString() : text.left(open).trimmed();
    bool found = false;
    if (const QString flag = materialColumn(m_state.MaterialR); !flag.isEmpty() && !name.isEmpty()) {
        QString sql = u"SELECT C.CODEFARBE FROM OPTIONSCOLOR C JOIN OPTIONS O ON O.CODESCHICHT=C.CODESCHICHT"
                      u" WHERE UPPER(C.BEZEICHNUNG)=UPPER(?) AND O."_s
                      + flag + u"=1"_s;
        QVariantList params {name};
        if (!m_state.CFSF6id.isEmpty()) {
            sql += u" AND C.SF6ID=? AND O.SF6ID=?"_s;
            params << m_state.CFSF6id << m_state.CFSF6id;
        }
        found = catalogue().exec(sql, params).next();
    }
    if (!found && !text.trimmed().isEmpty()) {
        MessageBox::show(MessageBox::Icon::None, m_entry.tr(u"INPUT_ERR20"_s), m_entry.tr(u"INPUT_ERR33"_s));
        m_c.setText(u"SFarbcode"_s, QString());
    }
}

// Builds the whole grid anew, with cylinders in row 0 and spheres in column 0. No piece counts are
// carried over, so any change of lens, diameter or sign starts from empty cells.
void StockGrid::DrawStockGrid()
{
    using namespace StockGridShape;
    // Anything but the second choice counts as plus, including no choice at all.
    const bool plus = m_c.index(u"RadioGroup1"_s) != 1;
    QList<GridCell> cells(qsizetype(Rows) * Columns);
    // The cells lie row after row in one flat list, the form in which setCells receives them.
    const auto at = [&cells](int row, int column) -> GridCell & { return cells[qsizetype(row) * Columns + column]; };
    for (int column = 1; column < Columns; ++column)
        at(0, column).text = cylinderText(column, plus);
    for (int row = 1; row < Rows; ++row) {
        at(row, 0).text = sphereText(row);
        for (int column = 1; column < Columns; ++column)
            at(row, column).colour = kSilver;
    }
    const QString code = m_c.text(u"SGlasC"_s);
    const QString diameter = m_c.text(u"SDurchm"_s);
    // Without both lens and diameter there is no range to ask for: the headers stay visible, but
    // the grid is locked.
    if (code.isEmpty() || diameter.isEmpty()) {
        m_c.setCells(kGrid, std::move(cells));
        m_c.setEnabled(kGrid, false);
        return;
    }
    const QList<StockRange> ranges = ReadStockRanges(catalogue(), code.left(6), diameter, m_state.CFSF6id);
    for (int row = 1; row < Rows; ++row) {
        for (int column = 1; column < Columns; ++column) {
            if (InStockRange(ranges, sphereOf(row), cylinderOf(column, plus))) {
                GridCell &cell = at(row, column);
                cell.colour = kLime;
                cell.editable = true;
            }
        }
    }
    m_c.setCells(kGrid, std::move(cells));
    m_c.setEnabled(kGrid, true);
}

// Each double click adds one piece to the cell, so "4" becomes "5". A negative entry counts as 0
// and becomes "1", while "999" stays as it is.
void StockGrid::AdvStringGrid1DblClickCell()
{
    const ControlEntry &grid = m_c.entry(kGrid);
    const int row = grid.cellRow, column = grid.cellColumn;
    // only a cell the operator may type into: the header texts are the
    // orders' sphere and cylinder
    if (row < 1 || column < 1 || row >= grid.rowCount || column >= grid.columnCount)
        return;
    const GridCell &cell = m_c.cell(kGrid, row, column);
    if (!cell.editable)
        return;
    // the cell's editor takes three digits
    const int pieces = std::min(999, std::max(0, StrToIntSafe(cell.text)) + 1);
    m_c.setCellText(kGrid, row, column, QString::number(pieces));
}

// Starts at row and column 1, because the header texts are numbers too and would otherwise be
// added to the pieces.
int StockGrid::totalPieces() const
{
    int total = 0;
    for (int row = 1; row < StockGridShape::Rows; ++row)
        for (int column = 1; column < StockGridShape::Columns; ++column)
            total += StrToIntSafe(m_c.cell(kGrid, row, column).text);
    return total;
}

void StockGrid::BTShowStockPiecesClick()
{
    MessageBox::show(MessageBox::Icon::None, QString(),
                     m_entry.tr(u"INPUT_MSG37"_s) + u' ' + QString::number(totalPieces()) + u' '
                         + m_entry.tr(u"INPUT_MSG38"_s));
}
