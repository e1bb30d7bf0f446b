/*
 * Sets up the catalogue, INI and settings an import needs, runs XML text through the import and
 * compares stored rows with expected columns. SoftwareHeader and ImportDocument compose the text,
 * importDocument hands it with the fixture's members to ImportInto, and ImportInto stores the rows
 * and returns their order numbers. Those numbers are the key for stored, whose map
 * ColumnDifferences then checks. Lens lookups and orders use two separate connections, and only
 * the orders connection gets the transaction.
 */
#include "ImportFixture.h"

#include "DbConnection.h"
#include "Helpers.h"
#include "Init.h"

#include <QDomDocument>
#include <QSqlQuery>
#include <QSqlRecord>

#include <cmath>

using namespace Qt::StringLiterals;

const QHash<QString, QString> &ImportCaptions()
{
    // The table is a function-local static, so the returned reference stays valid for later calls,
    // including those made through settings.tr.
    static const QHash<QString, QString> captions = {
        { u"INPUT_CB0101"_s, u"Bohrbrille"_s },
        { u"INPUT_CB0102"_s, u"Metall"_s },
        { u"INPUT_CB0103"_s, u"Nylor"_s },
        { u"INPUT_CB0104"_s, u"Optyl"_s },
        { u"INPUT_CB0105"_s, u"Kunststoff"_s },
        { u"INPUT_CB0201"_s, u"Kein Randen"_s },
        { u"INPUT_CB0202"_s, u"Nach Form"_s },
        { u"INPUT_CB0301"_s, u"Keine Fase"_s },
        { u"INPUT_CB0302"_s, u"Fase vorne"_s },
        { u"INPUT_CB0303"_s, u"Fase hinten"_s },
        { u"INPUT_CB0304"_s, u"Fase beidseitig"_s },
        { u"INPUT_CB0401"_s, u"Spitzfacette"_s },
        { u"INPUT_CB0402"_s, u"Flach"_s },
        { u"INPUT_CB0403"_s, u"Nut"_s },
        { u"INPUT_CB0501"_s, u"Automatisch"_s },
        { u"INPUT_CB0601"_s, u"Vorne"_s },
        { u"INPUT_CB0602"_s, u"Hinten"_s },
    };
    return captions;
}

ImportCatalogue::ImportCatalogue(DbEngine engine)
    : catalogue(engine, OrderEntryCatalogue::Kind::QXD)
{
    DbConnection &lens = *catalogue.lens;
    auto insert = [&lens](const QString &table, const QVariantMap &values) {
        OrderEntryCatalogue::insert(lens, table, values);
    };
    // The literals are char16_t pointers, so each use converts them with fromUtf16, which reads up
    // to the terminating zero.
    const struct
    {
        const char16_t *code, *name;
        int material;
        QStringList diameters;
    } lenses[] = {
        { u"710001", u"Diameter order", 1, { u"65"_s, u"75"_s } },
        { u"720001", u"Delivery order", 2, { u"75"_s, u"70"_s } },
        { u"730001", u"Ends with", 2, { u"6570"_s, u"7075"_s } },
    };
    for (const auto &l : lenses) {
        insert(u"LENSTYPE"_s,
            { { u"CODEGRUNDGLAS"_s, QString::fromUtf16(l.code) }, { u"BEZEICHNUNG"_s, QString::fromUtf16(l.name) },
                { u"MATERIAL"_s, l.material } });
        // Insertion order matters here: 720001 gets 75 before 70, and the row case that orders
        // diameter 7 expects 75.
        for (const QString &d : l.diameters)
            insert(u"LENSRANGE"_s, { { u"CODEGRUNDGLAS"_s, QString::fromUtf16(l.code) }, { u"DURCHMESSER"_s, d } });
    }
    insert(u"CODESUBSTITUTION"_s, { { u"PRODUKTTYP"_s, 0 }, { u"CODE1"_s, u"999001"_s }, { u"CODE2"_s, u"100002"_s } });
    insert(u"CODESUBSTITUTION"_s, { { u"PRODUKTTYP"_s, 1 }, { u"CODE1"_s, u"OLD1"_s }, { u"CODE2"_s, u"ET01"_s } });
    // Only the first entry spells out std::pair. The element type of the list is deduced from it,
    // and the other braced entries convert to that type.
    for (const auto &[code, name] :
        { std::pair { u"UV01", u"UV-Schutz" }, { u"CL01", u"Clean" }, { u"1T01", u"Entspiegelung mineralisch" },
            { u"2T01", u"Entspiegelung organisch" }, { u"1C01", u"Hart mineralisch" }, { u"2C01", u"Hart organisch" } })
        insert(u"OPTIONS"_s,
            { { u"CODESCHICHT"_s, QString::fromUtf16(code) }, { u"BEZEICHNUNG"_s, QString::fromUtf16(name) } });

    // The INI lives in the temporary directory. ini is declared after dir, so it is destroyed
    // before the directory is removed.
    ini = std::make_unique<TIniFile>(dir.filePath(u"ZK4.INI"_s));
    settings.configName = u"NORVA"_s;
    settings.activeSupplier = u"LUMA"_s;
    settings.nameOrder = u"0"_s;
    settings.today = u"27.12.2026"_s;
    // A key without a caption comes back with a question mark in front, such as ?INPUT_CB0199, so
    // a missing caption shows up in a column comparison instead of passing as empty text.
    settings.tr = [](const QString &key) { return ImportCaptions().value(key, u"?"_s + key); };
}

ImportCatalogue::~ImportCatalogue() = default;

ImportCatalogue::Imported ImportCatalogue::importDocument(const QString &xml)
{
    // The fixture's memo list is handed over without being cleared, so lines from several imports
    // on one fixture add up.
    return ImportInto(*catalogue.orders, *catalogue.lens, *ini, settings, xml, &memo);
}

ImportCatalogue::Imported ImportInto(DbConnection &orders, DbConnection &lens, TIniFile &ini,
    const ImportedItemSettings &settings, const QString &xml, QStringList *memo)
{
    // Parsing comes first, so text that is not well-formed throws before a transaction is opened.
    QDomDocument document;
    if (!document.setContent(xml))
        throw std::runtime_error("the test document is not well-formed");
    const QDomElement root = document.documentElement();
    const ImportedDocumentHeader header = ReadImportedDocumentHeader(FindNodeByName(root, u"header"_s));
    ImportCatalogue::Imported result;
    DbTransaction transaction(orders);
    int position = 0;
    const QDomElement items = FindNodeByName(root, u"items"_s);
    for (QDomElement item = items.firstChildElement(); !item.isNull(); item = item.nextSiblingElement()) {
        // The position is raised before use, so the first item counts as 1, the number the log
        // lines show.
        ImportedItemRows rows = ImportOrderItemRows(item, ++position, header, lens, CompleteFrameResult {}, settings);
        ImportedItemSink sink;
        sink.fileName = u"test.xml"_s;
        if (memo)
            sink.memoLine = [memo](const QString &text) { memo->append(text); };
        // One item can yield several orders: a pair and a stock lens in one item give 42 and 43.
        // An index into numbers is therefore not an index into items.
        for (int n : StoreImportedOrderRows(orders, rows, ini, sink))
            result.numbers.push_back(n);
        // The rows are moved away only after they have been stored, because storing still reads
        // them.
        result.items.push_back(std::move(rows));
    }
    transaction.commit();
    return result;
}

QVariantMap ImportCatalogue::stored(int auftnr)
{
    QSqlQuery q = catalogue.orders->exec(u"SELECT * FROM AUFTRAEGE WHERE AUFTNR = ?"_s, { auftnr });
    QVariantMap row;
    // An unknown order number gives an empty map, which ColumnDifferences reports as a missing
    // column for each expected one.
    if (!q.next())
        return row;
    const QSqlRecord record = q.record();
    for (int i = 0; i < record.count(); ++i)
        row.insert(record.fieldName(i).toUpper(), q.value(i));
    return row;
}

QString ImportDocument(const QString &header, const QStringList &items)
{
    // Header and items are inserted without escaping, so callers must pass well-formed XML
    // fragments.
    QString xml = u"<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<b2bRezod><header>"_s + header + u"</header><items>"_s;
    for (const QString &item : items)
        xml += u"<item>"_s + item + u"</item>"_s;
    return xml + u"</items></b2bRezod>"_s;
}

QString SoftwareHeader(const QString &name, const QString &shipTo)
{
    QString header = u"<software typeOf=\"ORIGINATOR\"><name>"_s + name + u"</name></software>"_s;
    // Without a delivery customer the whole orderParties element is left out, not written with an
    // empty id.
    if (!shipTo.isEmpty())
        header += u"<orderParties role=\"SHIPTO\"><id>"_s + shipTo + u"</id></orderParties>"_s;
    return header;
}

QStringList ColumnDifferences(const QVariantMap &stored, const QVariantMap &expected)
{
    QStringList out;
    for (auto it = expected.cbegin(); it != expected.cend(); ++it) {
        const QString column = it.key().toUpper();
        if (!stored.contains(column)) {
            out.append(column + u": no such column"_s);
            continue;
        }
        const QVariant got = stored.value(column);
        const QVariant want = it.value();
        // The null test must come first: a typed null such as a null double would otherwise be
        // compared as the number 0. Numbers are compared with a tolerance, so a stored 0.60000002
        // matches 0.6.
        bool same;
        if (!want.isValid() || want.isNull())
            same = got.isNull();
        else if (want.typeId() == QMetaType::QString && want.toString().isEmpty())
            same = got.isNull() || got.toString().isEmpty();
        else if (want.typeId() == QMetaType::Double || want.typeId() == QMetaType::Int)
            same = !got.isNull() && std::abs(got.toDouble() - want.toDouble()) < 0.0005;
        else
            same = !got.isNull() && got.toString() == want.toString();
        if (!same)
            out.append(column + u": stored «"_s + (got.isNull() ? u"NULL"_s : got.toString()) + u"» expected «"_s
                + (want.isNull() ? u"NULL"_s : want.toString()) + u"»"_s);
    }
    return out;
}
