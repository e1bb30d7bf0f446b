/*
 * Turns one order item into rows for the orders table and stores such rows. ItemReader takes the
 * values from the document through a NameIndex built once per item, and completes codes, names and
 * diameters through Catalogue, whose answers go into a cache that several items can share. Reading
 * touches no order row: it gives rows, their kinds and notes that refer to a row by its index.
 * StoreImportedOrderRows then inserts the rows in order, logs each row's notes under its new
 * number and collects the settings to be written afterwards.
 */
#include "ImportedOrderItem.h"

#include "CatalogueLookups.h"
#include "CatalogueSql.h"
#include "Clock.h"
#include "DbConnection.h"
#include "Helpers.h"
#include "ImportedShape.h"
#include "Init.h"
#include "OrderNumbers.h"
#include "Schema.h"
#include "TIniFile.h"

#include <QSqlQuery>

#include <algorithm>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

const QString kLogModule = u"ImportOrder"_s;

// --- reading the document -----------------------------------------------------

// a/b/c below the element, each step a name lookup.
QDomElement Path(const QDomNode &node, std::initializer_list<const char16_t *> names)
{
    // A step that finds nothing ends the walk with a null element, so a later name is not searched
    // from a higher level by mistake.
    QDomElement current = node.toElement();
    for (const char16_t *name : names) {
        current = FindNodeByName(current, QString::fromUtf16(name));
        if (current.isNull())
            break;
    }
    return current;
}

QString Text(const QDomNode &node, std::initializer_list<const char16_t *> names)
{
    return GetNodeText(Path(node, names));
}

// The answers of FindNodeByName and FindNodeByAttribute below one element
// for a few names, found in one walk instead of one walk per name (a name
// the element lacks is otherwise looked for through its whole subtree).
// The searches enter the elements depth-first and look at each entered
// element's children before going deeper; the walk enters them in the same
// order and keeps, per name, every entered element that has a child of that
// name.
class NameIndex
{
public:
    // Fills, per name, the list of parents in the order the walk enters them. Both lookups depend
    // on that order: the first fitting parent in a list is the one the full search would have
    // reached first.
    NameIndex(const QDomElement &root, std::initializer_list<const char16_t *> names)
    {
        // a few names: compared in turn, without a copy of each child's name
        for (const char16_t *name : names)
            m_parents.insert(QString::fromUtf16(name), {});
        // (the table is complete: no insertion moves its lists any more)
        std::vector<std::pair<QStringView, QList<QDomElement> *>> lists;
        for (const char16_t *name : names)
            lists.emplace_back(QStringView(name), &m_parents[QString::fromUtf16(name)]);
        if (root.isNull())
            return;
        std::vector<QDomElement> stack { root };
        std::vector<QDomElement> children;
        while (!stack.empty()) {
            const QDomElement parent = stack.back();
            stack.pop_back();
            children.clear();
            for (QDomElement child = parent.firstChildElement(); !child.isNull(); child = child.nextSiblingElement()) {
                const QString full = child.nodeName();
                // Drops a namespace prefix: in "ns:lens" the colon is at 2 and the name starts at
                // 3. Without a colon indexOf gives -1 and the slice starts at 0.
                const QStringView local = QStringView(full).sliced(full.indexOf(u':') + 1);
                for (const auto &[name, list] : lists) {
                    if (local == name) {
                        // A parent's children are handled in one go, so comparing with the last
                        // entry is enough to list a parent once however many children of the name
                        // it has.
                        if (list->isEmpty() || list->last() != parent)
                            list->append(parent);
                        break;
                    }
                }
                // An element without child nodes can be no parent of a searched name and is not
                // entered.
                if (child.hasChildNodes())
                    children.push_back(child);
            }
            // Pushed in reverse, so that the first child is on top of the stack and its subtree is
            // finished before the next sibling is entered.
            stack.insert(stack.end(), children.rbegin(), children.rend());
        }
    }

    // FindNodeByName(below, name) for a name given to the constructor;
    // below is the root or an element under it.
    QDomElement byName(const QDomElement &below, const QString &name) const
    {
        // A name that was not given to the constructor has no list and finds nothing, even if the
        // document holds it. A new search through the index needs its name added to the list in
        // ItemReader's constructor.
        for (const QDomElement &parent : m_parents[name]) {
            if (within(parent, below))
                return childNamed(parent, name);
        }
        return {};
    }

    // FindNodeByAttribute(below, name, attributeName, value): the first
    // entered element with a child of that name answers for its subtree.
    QDomElement byAttribute(
        const QDomElement &below, const QString &name, const QString &attributeName, const QString &value) const
    {
        // Parents that had children of the name but none with the wanted value. Their subtrees are
        // closed: if a pair has a direct lens child for RIGHT only, a LEFT lens deeper in that
        // pair is not returned.
        QList<QDomElement> answered;
        for (const QDomElement &parent : m_parents[name]) {
            if (!within(parent, below)
                || std::any_of(answered.cbegin(), answered.cend(),
                    [&parent](const QDomElement &a) { return within(parent, a); }))
                continue;
            for (QDomElement c = parent.firstChildElement(); !c.isNull(); c = c.nextSiblingElement()) {
                if (c.hasAttribute(attributeName) && c.attribute(attributeName) == value)
                    return c;
            }
            answered.append(parent);
        }
        return {};
    }

private:
    static QDomElement childNamed(const QDomElement &parent, const QString &name)
    {
        for (QDomElement child = parent.firstChildElement(); !child.isNull(); child = child.nextSiblingElement()) {
            const QString full = child.nodeName();
            if (QStringView(full).sliced(full.indexOf(u':') + 1) == name)
                return child;
        }
        return {};
    }

    // node is ancestor or lies below it
    static bool within(const QDomNode &node, const QDomNode &ancestor)
    {
        // A null start element finds nothing. Searches below a frame that the pair does not have
        // therefore end in null elements instead of matching elsewhere in the item.
        if (ancestor.isNull())
            return false;
        for (QDomNode n = node; !n.isNull(); n = n.parentNode()) {
            if (n == ancestor)
                return true;
        }
        return false;
    }

    QHash<QString, QList<QDomElement>> m_parents;
};

// The conversions of the import: D(w,d,s), F and I.
double D(const QString &text, int width, int decimals, bool withSign)
{
    // The number is read back from the formatted text, so width and decimals act on the value that
    // is stored and not just on its display.
    return StrToFloatSafe(CommaToPoint(FormatSignedDecimal(text, width, decimals, withSign)));
}
double F(const QString &text)
{
    return StrToFloatSafe(text);
}
int I(const QString &text)
{
    return StrToIntSafe(text);
}

// The result has exactly six characters, whatever the input: " 42 " gives "000042", "12345678"
// gives "345678" and an empty code "000000". Callers therefore cannot recognise a missing code by
// an empty text.
QString LastSix(const QString &code)
{
    return (u"000000"_s + code.trimmed()).right(6);
}

// --- the catalogue ------------------------------------------------------------

class Catalogue
{
public:
    // Without a cache from the caller the object makes its own, so m_cache is never null and the
    // lookups need no check. The data set id is trimmed because an empty one switches off the
    // SF6ID condition in first().
    Catalogue(DbConnection &db, const QString &sf6Id, std::shared_ptr<ImportedLookupCache> cache)
        : m_db(db)
        , m_sf6Id(sf6Id.trimmed())
        , m_cache(cache ? std::move(cache) : std::make_shared<ImportedLookupCache>())
        , m_keyPrefix(db.database().connectionName() + u'\x1f')
    {
    }

    // Type 0 is asked for lens codes and type 1 for options; the type is part of the key, so equal
    // codes of the two do not mix. A code without an answer is cached as such and comes back as an
    // empty string.
    QString substitute(int productType, const QString &code)
    {
        const QString key = m_keyPrefix + u"substitute\x1f"_s + QString::number(productType) + u'\x1f' + code;
        auto found = m_cache->answers.constFind(key);
        if (found == m_cache->answers.constEnd())
            found = m_cache->answers.insert(
                key, productType == 0 ? SubstituteCodeType0(m_db, code) : SubstituteCodeType1(m_db, code));
        return found.value().value_or(QString());
    }

    // The column of the first row (in delivery order) where the condition
    // holds; none when there is no row.
    std::optional<QString> first(
        const QString &table, const QString &column, const QString &condition, QVariantList values)
    {
        // Table, column and condition become part of the SQL text, so callers pass fixed names;
        // document values go through the bound list. The condition's placeholders come first and
        // the data set id last, and the values have to keep that order.
        QString sql = u"SELECT "_s + column + u" FROM "_s + table + u" WHERE "_s + condition;
        if (!m_sf6Id.isEmpty()) {
            sql += u" AND "_s + SameText(m_db, u"SF6ID"_s);
            values.append(m_sf6Id);
        }
        sql += DeliveryOrder(m_db, table) + u" LIMIT 1"_s;
        QString key = m_keyPrefix + sql;
        // The separator keeps value lists apart that would join to the same text, such as "1",
        // "23" and "12", "3".
        for (const QVariant &v : std::as_const(values))
            key += u'\x1f' + v.toString();
        auto found = m_cache->answers.constFind(key);
        // A stored "no row" counts as an answer too, so a code the catalogue lacks is queried once
        // per cache.
        if (found != m_cache->answers.constEnd())
            return found.value();
        const std::optional<QString> answer = m_db.execKept(sql, values, [](QSqlQuery &q) -> std::optional<QString> {
            if (!q.next())
                return std::nullopt;
            // A row whose column is NULL gives an empty string, which callers can tell from the
            // nullopt of a missing row.
            return q.value(0).toString();
        });
        m_cache->answers.insert(key, answer);
        return answer;
    }

    std::optional<QString> byCode(
        const QString &table, const QString &codeColumn, const QString &code, const QString &column)
    {
        return first(table, column, SameText(m_db, codeColumn), { code });
    }

    QString lensName(const QString &code)
    {
        return byCode(u"LENSTYPE"_s, u"CODEGRUNDGLAS"_s, code, u"BEZEICHNUNG"_s).value_or(QString());
    }
    QString lensMaterial(const QString &code)
    {
        return byCode(u"LENSTYPE"_s, u"CODEGRUNDGLAS"_s, code, u"MATERIAL"_s).value_or(QString());
    }
    // Keeps the difference between an unknown code and an unnamed one, because colourAndOptions
    // uses the answer as a test of whether the option exists.
    std::optional<QString> optionName(const QString &code)
    {
        return byCode(u"OPTIONS"_s, u"CODESCHICHT"_s, code, u"BEZEICHNUNG"_s);
    }
    std::optional<QString> colourName(const QString &code)
    {
        return byCode(u"OPTIONSCOLOR"_s, u"CODEFARBE"_s, code, u"BEZEICHNUNG"_s);
    }
    std::optional<QString> colourCode(const QString &code)
    {
        return byCode(u"OPTIONSCOLOR"_s, u"CODEFARBE"_s, code, u"CODEFARBE"_s);
    }

    // The first diameter of the lens matching the LIKE pattern made of the
    // text with a percent sign before (atEnd) or after it; the text's own
    // wildcard characters count as themselves.
    std::optional<QString> diameterLike(const QString &code, const QString &diameter, bool atEnd)
    {
        // The escape character has to be doubled first; done later, it would also double the marks
        // just added for the wildcards. "6_5" becomes "6!_5", and with atEnd the pattern is
        // "%6!_5".
        QString escaped = diameter;
        escaped.replace(u"!"_s, u"!!"_s).replace(u"%"_s, u"!%"_s).replace(u"_"_s, u"!_"_s);
        const QString pattern = atEnd ? u'%' + escaped : escaped + u'%';
        return first(u"LENSRANGE"_s, u"DURCHMESSER"_s,
            SameText(m_db, u"CODEGRUNDGLAS"_s) + u" AND DURCHMESSER LIKE ? ESCAPE '!'"_s, { code, pattern });
    }
    // The first diameter of the lens that compares as text greater than the
    // diameter followed by a percent sign.
    std::optional<QString> diameterAbove(const QString &code, const QString &diameter)
    {
        // The comparison is one of text, not of numbers: for "65" the bound value is "65%", which
        // "70" exceeds but "100" does not. On MySQL, BINARY makes it go by bytes instead of by the
        // column's collation. Which of several greater diameters is returned depends on the
        // delivery order, not on their size.
        const QString above
            = m_db.engine() == DbEngine::MySQL ? u" AND DURCHMESSER > BINARY ?"_s : u" AND DURCHMESSER > ?"_s;
        return first(
            u"LENSRANGE"_s, u"DURCHMESSER"_s, SameText(m_db, u"CODEGRUNDGLAS"_s) + above, { code, diameter + u'%' });
    }

private:
    DbConnection &m_db;
    QString m_sf6Id;
    std::shared_ptr<ImportedLookupCache> m_cache;
    QString m_keyPrefix; // the connection: a cache may serve items on either catalogue
};

// --- the rows -----------------------------------------------------------------

class ItemReader
{
public:
    // The names listed here are the ones m_index can answer for. The item, header, complete-frame
    // result and settings are kept as references and have to outlive the reader.
    ItemReader(const QDomElement &item, int position, const ImportedDocumentHeader &header, DbConnection &catalogue,
        const CompleteFrameResult &completeFrame, const ImportedItemSettings &settings)
        : m_item(item)
        , m_index(item,
              { u"parties", u"remark", u"referenceNo", u"referenceText", u"pair", u"stockLens", u"patient",
                  u"frame", u"lens", u"edging", u"pantoscopicAngle", u"frameBowAngle", u"drillHoles", u"tracerData" })
        , m_position(position)
        , m_header(header)
        , m_catalogue(catalogue, completeFrame.sf6Id, settings.lookups)
        , m_completeFrame(completeFrame)
        , m_settings(settings)
    {
    }

    // May be called once per reader, since the result is moved out at the end. The item's own
    // values are read first because the rows copy them from the members. An item with both a pair
    // and a stock lens gives two rows, the pair at index 0.
    ImportedItemRows read()
    {
        readItemValues();
        const QDomElement pair = m_index.byName(m_item, u"pair"_s);
        const QDomElement stock = m_index.byName(m_item, u"stockLens"_s);
        if (!pair.isNull())
            add(pairRow(pair), ImportedRowKind::Pair);
        if (!stock.isNull())
            add(stockRow(stock), ImportedRowKind::StockLens);
        if (m_result.rows.empty()) {
            m_result.ok = false;
            // Row -1 ties the note to the item as a whole. StoreImportedOrderRows logs notes by
            // row index and does not pick this one up, so it reaches the user only through the
            // caller.
            note(-1, QString(), u"the item holds neither a pair nor a stock lens"_s);
        }
        return std::move(m_result);
    }

private:
    void note(int row, const QString &column, const QString &message)
    {
        m_result.notes.push_back({ m_position, row, column, message });
    }

    // The row's future index is the current size, so texts are fitted before the row is appended.
    // Rows and kinds grow together and share their index.
    void add(QVariantMap row, ImportedRowKind kind)
    {
        fitTexts(row, int(m_result.rows.size()));
        m_result.rows.push_back(std::move(row));
        m_result.kinds.push_back(kind);
    }

    // The declared width of each text column of the orders table, by
    // column name, read once from the schema.
    static const QHash<QString, int> &textWidths()
    {
        static const QHash<QString, int> widths = [] {
            QHash<QString, int> w;
            for (const TStrucDBRecord &column : Schema::OrderColumns()) {
                if (!column.Feldtyp.startsWith(u"VARCHAR("_s, Qt::CaseInsensitive))
                    continue;
                // From "VARCHAR(30)" the first section leaves "30)" and the second "30".
                const int width = column.Feldtyp.section(u'(', 1).section(u')', 0, 0).toInt();
                QString name = column.Feldname.toUpper();
                // The schema may write a name in brackets, while the row keys have none.
                if (name.startsWith(u'[') && name.endsWith(u']'))
                    name = name.mid(1, name.size() - 2);
                if (width > 0)
                    w.insert(name, width);
            }
            return w;
        }();
        return widths;
    }

    // Texts longer than their column are cut, so that both engines store
    // the same row (a strict server would refuse it).
    void fitTexts(QVariantMap &row, int index)
    {
        // Values that are not strings, and columns without a declared text width, pass unchanged.
        // The key is tried as it stands before its upper-case form, since the table holds
        // upper-case names.
        const QHash<QString, int> &widths = textWidths();
        for (auto it = row.begin(); it != row.end(); ++it) {
            if (it.value().typeId() != QMetaType::QString)
                continue;
            // Refers to the string inside the map's value, so it must not be used after the
            // assignment further down.
            const QString &text = *static_cast<const QString *>(it.value().constData());
            auto found = widths.constFind(it.key());
            if (found == widths.constEnd())
                found = widths.constFind(it.key().toUpper());
            if (found == widths.constEnd())
                continue;
            const int width = found.value();
            if (text.size() <= width)
                continue;
            // A cut between the two halves of a surrogate pair would leave a broken character.
            // With width 10 and a high surrogate at position 9, nine units are kept.
            int size = width;
            if (text.at(size - 1).isHighSurrogate())
                --size;
            it.value() = text.left(size);
            note(index, it.key(), u"%1 cut to %2 characters"_s.arg(it.key()).arg(width));
        }
    }

    void readItemValues()
    {
        // An SHIPTO party of the item takes precedence over the one in the document header.
        const QString own = Text(m_index.byAttribute(m_item, u"parties"_s, u"role"_s, u"SHIPTO"_s), { u"id" });
        m_deliveryCustomer = own.isEmpty() ? m_header.deliveryCustomer : own;
        const QString remark = GetNodeText(m_index.byName(m_item, u"remark"_s));
        m_kommnr = GetNodeText(m_index.byName(m_item, u"referenceNo"_s));
        // Without a reference number the remark becomes KOMMNR, and BEMERKUNG is then left empty
        // so that the same text is not stored twice. Reference "A17" with remark "urgent" keeps
        // both; "urgent" alone moves to KOMMNR.
        if (m_kommnr.isEmpty())
            m_kommnr = remark;
        m_kommtext = GetNodeText(m_index.byName(m_item, u"referenceText"_s));
        m_bemerkung = remark == m_kommnr ? QString() : remark;
    }

    void common(QVariantMap &row) const
    {
        row.insert(u"ISDELETED"_s, 0);
        row.insert(u"LIEFERANT"_s, m_settings.configName);
        row.insert(u"KOMMNR"_s, m_kommnr);
        row.insert(u"KOMMTEXT"_s, m_kommtext);
        row.insert(u"BEMERKUNG"_s, m_bemerkung);
    }

    void finish(QVariantMap &row) const
    {
        // A date in the settings replaces the clock's and is stored as given, so it has to be in
        // the same dd.MM.yyyy form.
        const QString today
            = m_settings.today.isEmpty() ? Clock::now().date().toString(u"dd.MM.yyyy"_s) : m_settings.today;
        row.insert(u"DATUM"_s, today);
        row.insert(u"STATUS"_s, u"O"_s);
        row.insert(u"SENDEDATEI"_s, u"IMPORTED"_s);
    }

    // An exact, case-sensitive match on the sending software. It switches the diameter search to
    // endings and the treatment of an edge thickness of 0.6.
    bool isKavu() const { return m_header.sendingSoftware == u"kavu"_s; }

    QString patientName(const QDomElement &patient) const
    {
        const QString last = Text(patient, { u"lastName" });
        const QString first = Text(patient, { u"firstName" });
        QString name;
        if (m_settings.nameOrder == u"1"_s)
            name = last + u' ' + first;
        else if (m_settings.nameOrder == u"2"_s)
            name = last + u", "_s + first;
        else
            name = first + u' ' + last;
        // With order "1" and no first name this removes the space left at the end. The single name
        // element is used only when the assembled name is empty.
        name = name.trimmed();
        return name.isEmpty() ? Text(patient, { u"name" }) : name;
    }

    QVariantMap pairRow(const QDomElement &pair)
    {
        QVariantMap row;
        const int index = int(m_result.rows.size());
        common(row);
        const QDomElement patient = m_index.byName(pair, u"patient"_s);
        const QDomElement frame = m_index.byName(pair, u"frame"_s);
        const QDomElement right = m_index.byAttribute(pair, u"lens"_s, u"side"_s, u"RIGHT"_s);
        const QDomElement left = m_index.byAttribute(pair, u"lens"_s, u"side"_s, u"LEFT"_s);
        // The row is still built and stored in this case, without lens columns; the note is the
        // only sign of it.
        if (right.isNull() && left.isNull())
            note(index, QString(), u"the pair has no lens of side RIGHT or LEFT"_s);

        // the frame's angles are the same for both sides
        m_inclination = D(GetNodeText(m_index.byName(frame, u"pantoscopicAngle"_s)), 5, 2, true);
        m_wrap = D(GetNodeText(m_index.byName(frame, u"frameBowAngle"_s)), 5, 2, true);
        ImportedFrame shape;
        // The complete frame's contour is put in before the shape is built, so that
        // BuildImportedShape starts from it. Its lookups run through the index and find only names
        // listed in the constructor.
        shape.shapeText = m_completeFrame.shapeText;
        BuildImportedShape(frame, shape,
            [this](const QDomElement &below, const QString &name) { return m_index.byName(below, name); });
        for (const QString &text : std::as_const(shape.notes))
            note(index, QString(), text);

        for (const auto &[s, lens] : { std::pair<QString, const QDomElement &> { u"R"_s, right }, { u"L"_s, left } }) {
            // A side without a lens writes no columns, so a one-lens order has only the keys of
            // its own side.
            if (lens.isNull())
                continue;
            side(row, s, lens, patient);
            frameColumns(row, shape, pair);
            // Drill holes depend on a contour, like the material and edging columns in
            // frameColumns.
            if (!shape.shapeText.isEmpty())
                drillHoles(row, s, frame, s == u"R"_s ? shape.right : shape.left, index);
        }
        row.insert(u"KOMMTEXT2"_s, patientName(patient));
        row.insert(u"IMPORTEDFROM"_s, m_header.sendingSoftware);
        if (!m_deliveryCustomer.isEmpty())
            row.insert(u"LIEFERKUNDE"_s, m_deliveryCustomer);
        if (m_completeFrame.isCompleteFrame) {
            // Has to follow the side loop: the catalogue's box sizes, material and holes then
            // replace those read from the order. Keys the complete frame does not supply, such as
            // a fourth hole when it has three, keep what the sides wrote.
            for (auto it = m_completeFrame.columns.cbegin(); it != m_completeFrame.columns.cend(); ++it)
                row.insert(it.key(), it.value());
        }
        finish(row);
        return row;
    }

    // Writes the columns of one lens; s is the "R" or "L" that most column names start with, while
    // PD_ and H_ carry it at the end. The frame's angles are taken from members that pairRow sets
    // beforehand.
    void side(QVariantMap &row, const QString &s, const QDomElement &lens, const QDomElement &patient)
    {
        // 1. lens code
        const QString code = m_catalogue.substitute(0, LastSix(Text(lens, { u"commercialCode" }))).left(6);
        // The code after substitution, which may be empty. Name, diameter and material are looked
        // up under this code and not under the one in the document.
        row.insert(s + u"GLASCODE"_s, code);
        row.insert(s + u"GLASBEZ"_s, m_catalogue.lensName(code));
        // 2. diameter
        diameter(row, s, lens, code);
        // 3. prescription
        const QDomElement rx = FindNodeByName(lens, u"rxData"_s);
        row.insert(s + u"SPHAERE"_s, D(Text(rx, { u"sphere" }), 5, 2, true));
        row.insert(s + u"ZYLINDER"_s, D(Text(rx, { u"cylinder", u"power" }), 5, 2, true));
        row.insert(s + u"ADDITION"_s, D(Text(rx, { u"addition" }), 4, 2, false));
        int axis = I(Text(rx, { u"cylinder", u"base" }));
        // A base of 0 and a missing base look the same here, so axis is read in both cases; if it
        // gives 0 too, the axis stays 0.
        if (axis == 0)
            axis = I(Text(rx, { u"cylinder", u"axis" }));
        row.insert(s + u"ACHSE"_s, axis);
        // 4. prisms
        int k = 0;
        // Takes the first two prisms among the direct children of rxData. The counter moves for
        // prisms only, so other elements in between leave no gap in the P1_ and P2_ columns.
        for (QDomElement child = rx.firstChildElement(); !child.isNull() && k < 2; child = child.nextSiblingElement()) {
            if (child.tagName() != u"prism"_s)
                continue;
            ++k;
            int base = I(Text(child, { u"base" }));
            if (base == 0)
                base = I(Text(child, { u"axis" }));
            const QString stem = s + u"P%1_"_s.arg(k);
            row.insert(stem + u"CODE"_s, u"P"_s);
            row.insert(stem + u"WERT"_s, D(Text(child, { u"power" }), 4, 2, false));
            row.insert(stem + u"ACHSE"_s, base);
        }
        row.insert(s + u"KURVE"_s, D(Text(lens, { u"curve", u"baseCurve" }), 5, 2, true));
        // 5. to 7. colour and options
        colourAndOptions(row, s, lens, rx, code);
        // 8. thicknesses, centration, individual values
        const QDomElement geometry = FindNodeByName(lens, u"geometry"_s);
        const QString edgeText = CommaToPoint(FormatSignedDecimal(
            GetNodeText(FindNodeByAttribute(geometry, u"thickness"_s, u"reference"_s, u"EDGE"_s)), 3, 1, false));
        double edge = StrToFloatSafe(edgeText);
        // Compared as text with one decimal, which avoids testing a floating-point value for
        // equality with 0.6. For this software such an edge is stored as 0.
        if (isKavu() && edgeText == u"0.6"_s)
            edge = 0;
        row.insert(s + u"RANDDICKE"_s, edge);
        row.insert(s + u"MITTENDIC"_s,
            D(GetNodeText(FindNodeByAttribute(geometry, u"thickness"_s, u"reference"_s, u"CENTER"_s)), 3, 1, false));
        const QDomElement centration = FindNodeByName(lens, u"centration"_s);
        double pd = D(Text(patient, { s == u"R"_s ? u"interpupillaryDistanceRight" : u"interpupillaryDistanceLeft" }),
            5, 2, true);
        // The patient's distance for this side comes first; the lens's monocular distance fills in
        // when it is 0. Both PD_ and INDPD get the same value.
        if (pd == 0)
            pd = D(Text(centration, { u"monocularCentrationDistance" }), 5, 2, true);
        row.insert(u"PD_"_s + s, pd);
        row.insert(s + u"INDPD"_s, pd);
        row.insert(u"H_"_s + s, D(Text(centration, { u"height" }), 5, 2, true));
        const QDomElement near = FindNodeByName(patient, u"nearObjectDistance"_s);
        // -1 marks a missing element, so that a distance given as 0 remains distinct. IMITTE below
        // follows the same rule.
        row.insert(s + u"INAEHE"_s, near.isNull() ? -1.0 : F(GetNodeText(near)));
        const QDomElement inset = FindNodeByName(geometry, u"inset"_s);
        row.insert(s + u"IMITTE"_s, inset.isNull() ? -1.0 : D(GetNodeText(inset), 5, 2, true));
        row.insert(s + u"HSA"_s, D(Text(centration, { u"backVertexDistance" }), 5, 2, true));
        row.insert(s + u"PROGLEN"_s, D(Text(geometry, { u"progressionLength" }), 5, 2, false));
        row.insert(s + u"INKLINATION"_s, m_inclination);
        row.insert(s + u"WRAP"_s, m_wrap);
        row.insert(u"INITIALEN"_s, Text(lens, { u"engraving" }));
    }

    // Finds the diameter to order and keeps another one beside it in DURCHM2. With encoded "70"
    // and physical "65" the search uses 70, and 65 goes to DURCHM2. If the catalogue has no
    // diameter starting with the ordered one, the next one above as text takes its place and the
    // ordered one moves to DURCHM2: a physical 68 with 65 and 70 on offer is stored as 70 and 68.
    void diameter(QVariantMap &row, const QString &s, const QDomElement &lens, const QString &code)
    {
        const QDomElement diameter = Path(lens, { u"geometry", u"diameter" });
        const QString physical = Text(diameter, { u"physical" });
        const QString encoded = Text(diameter, { u"encoded" });
        QString ordered = physical;
        QString second;
        if (!encoded.isEmpty()) {
            ordered = encoded;
            second = physical;
        }
        if (isKavu()) {
            // a diameter that no catalogue diameter ends with stays as ordered
            if (const auto found = m_catalogue.diameterLike(code, ordered, true))
                ordered = *found;
        } else if (const auto found = m_catalogue.diameterLike(code, ordered, false)) {
            ordered = *found;
        } else if (const auto above = m_catalogue.diameterAbove(code, ordered); above && *above != ordered) {
            second = ordered;
            ordered = *above;
        }
        row.insert(s + u"DURCHM"_s, ordered);
        row.insert(s + u"DURCHM2"_s, second);
    }

    void colourAndOptions(
        QVariantMap &row, const QString &s, const QDomElement &lens, const QDomElement &rx, const QString &code)
    {
        QString colourCode
            = Text(FindNodeByAttribute(lens, u"coating"_s, u"coatingType"_s, u"COLOR"_s), { u"commercialCode" });
        QString colourText;
        if (!colourCode.isEmpty()) {
            // A colour code the catalogue does not know is still stored, but without a text.
            if (const auto name = m_catalogue.colourName(colourCode))
                colourText = *name + u" ["_s + colourCode + u']';
        }
        QStringList options;
        // only coatings that follow rxData directly, one after another; a
        // lens without rxData has none
        QDomElement current = rx;
        if (!current.isNull() && current.tagName() != u"coating"_s)
            current = current.nextSiblingElement();
        // The run ends at the first sibling that is not a coating, or after five options, the
        // number of ZU columns filled below. Coatings that are skipped or turn out to be colours
        // do not count.
        for (; !current.isNull() && current.tagName() == u"coating"_s && options.size() < 5;
             current = current.nextSiblingElement()) {
            if (current.attribute(u"coatingType"_s) == u"COLOR"_s)
                continue;
            const QString option = m_catalogue.substitute(1, Text(current, { u"commercialCode" }).trimmed());
            if (option.isEmpty())
                continue;
            // A code is tried as an option first and then as a colour. A colour found this way
            // replaces the one read from the COLOR coating; a code in neither table is left out.
            if (m_catalogue.optionName(option)) {
                options.append(option);
            } else if (const auto colour = m_catalogue.colourCode(option)) {
                colourCode = *colour;
                colourText = m_catalogue.colourName(option).value_or(QString()) + u" ["_s + option + u']';
            }
        }
        row.insert(s + u"FARBCODE"_s, colourCode);
        row.insert(s + u"ZU6BEZ"_s, colourText);
        // Anything but "1", including a lens the catalogue does not have, counts as "2".
        const QString material = m_catalogue.lensMaterial(code).trimmed() == u"1"_s ? u"1"_s : u"2"_s;
        for (int k = 0; k < options.size(); ++k) {
            // The first character is replaced by the material digit and the next five are kept:
            // "105123" for material 2 is stored as "205123". The name is looked up for this stored
            // code, so it can be empty although the option itself was found.
            const QString stored = material + options.at(k).mid(1, 5);
            row.insert(s + u"ZU%1"_s.arg(k + 1), stored);
            row.insert(s + u"ZU%1BEZ"_s.arg(k + 1), m_catalogue.optionName(stored).value_or(QString()));
        }
    }

    QString tr(const char16_t *key) const
    {
        const QString k = QString::fromUtf16(key);
        // Without a translation function the key itself is stored as the caption.
        return m_settings.tr ? m_settings.tr(k) : k;
    }

    // The box sizes are written in any case; material, edging and tracer columns need a contour.
    // An unknown material leaves materialKey null and adds no FRAMEMATERIAL.
    void frameColumns(QVariantMap &row, const ImportedFrame &shape, const QDomElement &pair) const
    {
        row.insert(u"BOX_A"_s, F(shape.boxWidth));
        row.insert(u"BOX_B"_s, F(shape.boxHeight));
        row.insert(u"BOX_STEG"_s, F(shape.bridge));
        if (shape.shapeText.isEmpty())
            return;
        row.insert(u"TRACERBIN"_s, shape.shapeText);
        const QString material = shape.material.toUpper();
        const char16_t *materialKey = nullptr;
        const char16_t *bevelKey = u"INPUT_CB0401";
        if (material == u"METAL"_s) {
            materialKey = u"INPUT_CB0102";
        } else if (material == u"PLASTIC"_s) {
            materialKey = u"INPUT_CB0105";
        } else if (material == u"DRILLED"_s) {
            materialKey = u"INPUT_CB0101";
            bevelKey = u"INPUT_CB0402";
        } else if (material == u"NYLOR"_s) {
            materialKey = u"INPUT_CB0103";
            bevelKey = u"INPUT_CB0403";
        }
        if (materialKey) {
            row.insert(u"FRAMEMATERIAL"_s, tr(materialKey));
            row.insert(u"BEVELTYPE"_s, tr(bevelKey));
        }
        const QDomElement edging = m_index.byName(pair, u"edging"_s);
        if (edging.isNull()) {
            row.insert(u"EDGINGTYPE"_s, tr(u"INPUT_CB0201"));
            row.insert(u"EDGINGPOLISH"_s, u"0"_s);
            // Replaces the bevel chosen by material above: a NYLOR frame without an edging element
            // ends with INPUT_CB0401, not INPUT_CB0403. The order of the two inserts matters.
            row.insert(u"BEVELTYPE"_s, tr(u"INPUT_CB0401"));
        } else {
            row.insert(u"EDGINGTYPE"_s,
                tr(edging.attribute(u"edgingType"_s) == u"ONSHAPE"_s ? u"INPUT_CB0202" : u"INPUT_CB0201"));
            row.insert(u"EDGINGPOLISH"_s, Text(edging, { u"polish" }).toUpper() == u"TRUE"_s ? u"1"_s : u"0"_s);
        }
        row.insert(u"EDGINGPOSTYPE"_s, tr(u"INPUT_CB0501"));
        row.insert(u"EDGINGPOSTYPEVALUE"_s, u"0"_s);
        row.insert(u"EDGINGCHAMFER"_s, tr(u"INPUT_CB0301"));
    }

    // The order's own drillHoles element for the side is preferred; the table that came with the
    // shape is used only when there is none. An element that is present but empty gives no holes
    // and does not fall back to the table.
    void drillHoles(
        QVariantMap &row, const QString &s, const QDomElement &frame, const DrillHoleTable &table, int index)
    {
        const QDomElement holes
            = m_index.byAttribute(frame, u"drillHoles"_s, u"side"_s, s == u"R"_s ? u"RIGHT"_s : u"LEFT"_s);
        auto put = [&row, &s](int n, double x, double y, double x1, double y1, double dm) {
            const QString stem = u"DP%1_%2_"_s.arg(n).arg(s);
            row.insert(stem + u"X"_s, x);
            row.insert(stem + u"Y"_s, y);
            row.insert(stem + u"X1"_s, x1);
            row.insert(stem + u"Y1"_s, y1);
            row.insert(stem + u"DM"_s, dm);
        };
        if (holes.isNull()) {
            for (int n = 0; n < 6; ++n) {
                const DrillHoleRecord &h = table[n];
                // A diameter of 0 marks an unused slot. Slot n goes to column n + 1 and gaps
                // remain: with slots 0 and 2 filled, DP1 and DP3 are written.
                if (h.Diameter != 0)
                    put(n + 1, h.X, h.Y, h.X1, h.Y1, h.Diameter);
            }
            return;
        }
        // For two suppliers the x values of the element's holes change sign, the same way on both
        // sides; y values and the holes from the table are left as they are.
        const double sign
            = m_settings.activeSupplier == u"NORVA"_s || m_settings.activeSupplier == u"BRAVIK"_s ? -1.0 : 1.0;
        int n = 0;
        int beyond = 0;
        for (QDomElement hole = holes.firstChildElement(); !hole.isNull(); hole = hole.nextSiblingElement()) {
            if (n == 6) {
                ++beyond;
                continue;
            }
            ++n;
            // The points are taken by position, not by name: the first child gives X and Y, the
            // second X1 and Y1. Without a second child X1 and Y1 are 0.
            const QDomElement first = hole.firstChildElement();
            const QDomElement second = first.nextSiblingElement();
            double x1 = 0, y1 = 0;
            if (!second.isNull()) {
                x1 = sign * F(Text(second, { u"x" }));
                y1 = F(Text(second, { u"y" }));
            }
            double dm = F(Text(hole, { u"dm" }));
            if (dm == 0)
                dm = F(Text(hole, { u"diameterHole" }));
            put(n, sign * F(Text(first, { u"x" })), F(Text(first, { u"y" })), x1, y1, dm);
        }
        if (beyond > 0)
            note(index, QString(), u"drill holes of side %1: %2 holes beyond the sixth ignored"_s.arg(s).arg(beyond));
    }

    // A stock lens fills the R columns only, whatever eye it is for. Unlike in a pair row, its
    // code is not substituted and its diameter is not matched with the catalogue.
    QVariantMap stockRow(const QDomElement &stock)
    {
        QVariantMap row;
        common(row);
        const QString code = LastSix(Text(stock, { u"commercialCode" }));
        row.insert(u"RGLASCODE"_s, code);
        row.insert(u"RGLASBEZ"_s, m_catalogue.lensName(code.left(6)));
        row.insert(u"RDURCHM"_s, Text(stock, { u"diameter", u"physical" }));
        const QDomElement rx = FindNodeByName(stock, u"rxData"_s);
        row.insert(u"RSPHAERE"_s, D(Text(rx, { u"sphere" }), 5, 2, true));
        row.insert(u"RZYLINDER"_s, D(Text(rx, { u"cylinder", u"power" }), 5, 2, true));
        int axis = I(Text(rx, { u"cylinder", u"base" }));
        if (axis == 0)
            axis = I(Text(rx, { u"cylinder", u"axis" }));
        row.insert(u"RACHSE"_s, axis);
        const QString colourCode
            = Text(FindNodeByAttribute(stock, u"coating"_s, u"coatingType"_s, u"COLOR"_s), { u"commercialCode" });
        QString colourText;
        if (!colourCode.isEmpty()) {
            if (const auto name = m_catalogue.colourName(colourCode))
                colourText = *name + u" ["_s + colourCode + u']';
        }
        row.insert(u"RFARBCODE"_s, colourCode);
        row.insert(u"RZU6BEZ"_s, colourText);
        row.insert(u"RRANDDICKE"_s, 99.99);
        // The ordered quantity travels in RMITTENDIC, where a pair row holds the centre thickness,
        // so the meaning of the column depends on the kind of row.
        row.insert(u"RMITTENDIC"_s, F(stock.attribute(u"quantity"_s)));
        finish(row);
        return row;
    }

    const QDomElement &m_item;
    // Holds elements of m_item's tree and answers only for elements of that tree, such as the pair
    // and its frame.
    NameIndex m_index; // the item's searches for these names
    int m_position;
    const ImportedDocumentHeader &m_header;
    Catalogue m_catalogue;
    const CompleteFrameResult &m_completeFrame;
    const ImportedItemSettings &m_settings;
    ImportedItemRows m_result;
    QString m_deliveryCustomer, m_kommnr, m_kommtext, m_bemerkung;
    double m_inclination = 0, m_wrap = 0;
};

} // namespace

ImportedDocumentHeader ReadImportedDocumentHeader(const QDomElement &header)
{
    ImportedDocumentHeader h;
    h.deliveryCustomer = Text(FindNodeByAttribute(header, u"orderParties"_s, u"role"_s, u"SHIPTO"_s), { u"id" });
    h.sendingSoftware = Text(FindNodeByAttribute(header, u"software"_s, u"typeOf"_s, u"ORIGINATOR"_s), { u"name" });
    // The sender's name stands in only when the originator has none. The result goes to
    // IMPORTEDFROM and decides the special cases of isKavu.
    if (h.sendingSoftware.isEmpty())
        h.sendingSoftware = Text(FindNodeByAttribute(header, u"software"_s, u"typeOf"_s, u"SENDER"_s), { u"name" });
    return h;
}

ImportedItemRows ImportOrderItemRows(const QDomElement &item, int position, const ImportedDocumentHeader &header,
    DbConnection &catalogue, const CompleteFrameResult &completeFrame, const ImportedItemSettings &settings)
{
    return ItemReader(item, position, header, catalogue, completeFrame, settings).read();
}

// Writes only what was set: an order number of 0 and an absent software name leave the entries in
// the file as they are.
void ImportedSettingsWrites::writeTo(TIniFile &ini) const
{
    if (nextOrderNumber > 0)
        ini.WriteInteger(u"MAIN"_s, u"AUFTRAGSNR"_s, nextOrderNumber);
    if (lastImportSoftware)
        ini.WriteString(u"MAIN"_s, u"LastImportSoftware"_s, *lastImportSoftware);
}

// Inserts row by row and returns the numbers in the order of the rows. The settings are only
// collected here, so the caller chooses when they reach the ini file.
std::vector<int> StoreImportedOrderRows(DbConnection &orders, const ImportedItemRows &rows,
    ImportedSettingsWrites &settings, const ImportedItemSink &sink)
{
    std::vector<int> numbers;
    for (std::size_t i = 0; i < rows.rows.size(); ++i) {
        const int number = InsertOrderWithNextNumber(orders, rows.rows[i]);
        numbers.push_back(number);
        WriteLogAlways(
            kLogModule, u"New Order, number from database :"_s + QString::number(number) + u" for Import of Order"_s);
        // Overwritten with each row, so the last one counts: rows stored as 501 and 502 leave 503.
        settings.nextOrderNumber = number + 1;
        // A stock-lens row has no IMPORTEDFROM, so it leaves the last software name untouched.
        if (i < rows.kinds.size() && rows.kinds[i] == ImportedRowKind::Pair)
            settings.lastImportSoftware = rows.rows[i].value(u"IMPORTEDFROM"_s).toString();
        for (const ImportedItemNote &n : rows.notes) {
            if (n.row != int(i))
                continue;
            QString line = u"Import "_s + sink.fileName + u", item "_s + QString::number(n.position) + u", order "_s
                + QString::number(number) + u": "_s + n.message;
            WriteLogAlways(kLogModule, line);
        }
        if (sink.memoLine)
            sink.memoLine(u"Create order "_s + QString::number(number));
    }
    return numbers;
}

std::vector<int> StoreImportedOrderRows(
    DbConnection &orders, const ImportedItemRows &rows, TIniFile &ini, const ImportedItemSink &sink)
{
    ImportedSettingsWrites settings;
    // The ini file is written after all rows are in; if an insert throws, it keeps its old values.
    std::vector<int> numbers = StoreImportedOrderRows(orders, rows, settings, sink);
    settings.writeTo(ini);
    return numbers;
}
