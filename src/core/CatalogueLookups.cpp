/*
 * Answers single questions about lenses, options, colours and frame materials from the catalogue
 * databases. Most lookups build a SELECT whose data set condition is added only when an SF6ID is
 * given, and they return an empty text or false when nothing fits. Thin public functions choose
 * the table, product type or database and leave the work to the shared helpers above them. One
 * lookup also writes: asking for an order option may first insert a missing name row. Errors of
 * the database layer are not caught here.
 */
#include "CatalogueLookups.h"

#include "CatalogueSql.h"
#include "DbConnection.h"
#include "DbError.h"
#include "DeliveryRanges.h"
#include "FieldReaders.h"
#include "Helpers.h"
#include "Schema.h"
#include "Translations.h"

#include <QSqlQuery>


using namespace Qt::StringLiterals;

namespace {

// " AND <alias>SF6ID = ?" with the id added to the values, when there is an id.
QString dataSetCondition(const QString &sf6Id, QVariantList &values, const QString &alias = QString())
{
    // Without an id neither the text nor the values change, so the statement and its bound values
    // stay in step.
    if (sf6Id.isEmpty())
        return {};
    // The id goes to the end of the list, so the returned text must follow the placeholders of all
    // values already there.
    values.append(sf6Id);
    return u" AND "_s + alias + u"SF6ID = ?"_s;
}

// The same, comparing the id exactly on both engines.
QString exactDataSetCondition(const DbConnection &connection, const QString &sf6Id, QVariantList &values)
{
    if (sf6Id.isEmpty())
        return {};
    values.append(sf6Id);
    return u" AND "_s + SameText(connection, u"SF6ID"_s);
}

// A code without a substitute comes back unchanged, so callers need not tell the two cases apart.
// A blank code gives an empty text without a query.
QString substituteCode(DbConnection &connection, int productType, const QString &code)
{
    if (code.trimmed().isEmpty())
        return {};
    // an import asks for every lens and option code: the statement is kept
    return connection.execKept(u"SELECT CODE2 FROM CODESUBSTITUTION WHERE PRODUKTTYP = ? AND CODE1 = ?"_s,
                               {productType, code},
                               [&code](QSqlQuery &query) {
                                   return query.next() ? FieldAsText(query, u"CODE2"_s) : code;
                               });
}

struct OptionName
{
    int feldtyp;
    const char16_t *shortName;
    const char16_t *longName;
};

// The names written for an option type that the catalogue does not name.
const OptionName kOptionNames[] = {
    {10, u"HSA", u"HSA"},
    {22, u"PD", u"Einzel PD"},
    {31, u"INKL", u"Inklination"},
    {40, u"FSW", u"Fassungsscheibenwinkel"},
    {65, u"INS", u"Inset"},
    {110, u"PL", u"Progressionslänge"},
    {212, u"OBJ", u"Objektabstand"},
};

// Makes sure the option type has a name row, because the inner join in GetOrderOptionInfo() would
// otherwise drop the option. Type 65 gets "INS" and "Inset"; a type missing from kOptionNames,
// such as 66, gets a row with NULL names. An existing row is never changed.
void ensureOptionName(DbConnection &connection, int feldtyp, const QString &sf6Id)
{
    QVariantList values{feldtyp};
    const QString condition = dataSetCondition(sf6Id, values);
    if (connection.exec(u"SELECT FELDTYP FROM ORDEROPTIONSNAMES WHERE FELDTYP = ?"_s + condition, values).next())
        return;
    QVariant shortName;
    QVariant longName;
    for (const OptionName &name : kOptionNames) {
        if (name.feldtyp == feldtyp) {
            shortName = QString::fromUtf16(name.shortName);
            longName = QString::fromUtf16(name.longName);
        }
    }
    if (sf6Id.isEmpty())
        connection.exec(u"INSERT INTO ORDEROPTIONSNAMES (FELDTYP, BEZKURZ, BEZLANG) VALUES (?, ?, ?)"_s,
                        {feldtyp, shortName, longName});
    else
        connection.exec(u"INSERT INTO ORDEROPTIONSNAMES (FELDTYP, BEZKURZ, BEZLANG, SF6ID) VALUES (?, ?, ?, ?)"_s,
                        {feldtyp, shortName, longName, sf6Id});
}

// Only the exact value "QXD-TQV" gives QXD. A missing row or any other value counts as ZK4.
QString lensDataKind(DbConnection &connection, const QString &sf6Id)
{
    // The field name is bound first and the id second, the order in which their conditions stand
    // in the statement.
    QVariantList values{u"Software-id"_s};
    const QString condition = exactDataSetCondition(connection, sf6Id, values);
    // asked at every check of an order line: the statement is kept
    const bool qxd = connection.execKept(u"SELECT FELDWERT FROM HEAD WHERE "_s + SameText(connection, u"FELDNAME"_s)
                                             + condition,
                                         values, [](QSqlQuery &query) {
                                             return query.next() && FieldAsTextAt(query, 0) == u"QXD-TQV"_s;
                                         });
    return qxd ? u"QXD"_s : u"ZK4"_s;
}

// Reads one column of the first row whose key matches the code. An empty code returns before the
// column is checked, so a wrong column name shows up only with a real code.
QString columnValue(DbConnection &connection, const QString &table, const QString &keyColumn, const QString &code,
                    const QString &column, const QString &sf6Id)
{
    if (code.isEmpty())
        return {};
    // A column name cannot be bound as a value and is put into the SQL text, so it has to be one
    // the schema knows; otherwise DbError is thrown. The lens catalogue's schema is used for this
    // whichever connection is passed.
    const TStrucDBRecord *field = Schema::FindColumn(Schema::Columns(SchemaDatabase::LensCatalogue, table), column);
    if (!field)
        throw DbError(u"The table %1 has no column %2"_s.arg(table, column));
    const QString name = StripBrackets(field->Feldname);
    QVariantList values{code};
    const QString condition = dataSetCondition(sf6Id, values);
    QSqlQuery query = connection.exec(
        u"SELECT %1 FROM %2 WHERE %3 = ?"_s.arg(name, table, keyColumn) + condition, values);
    return query.next() ? FieldAsText(query, name) : QString();
}

// The LENSRANGE diameters of the lens whose power range holds the
// prescription, in the order of their diameter text. The order entry's
// marks of plano and balancing lenses fit no range.
QStringList fittingDiameters(DbConnection &connection, const QString &lensCode, const QString &sf6Id, double sphere,
                             double cylinder, double addition)
{
    if (lensCode.isEmpty())
        return {};
    const RangePower power = RangePowerOf(sphere, cylinder, addition);
    if (IsPlanoOrBalancingMark(power))
        return {};
    QStringList diameters;
    // Both callers rely on this order: one takes the last entry, the other the first that is large
    // enough.
    const QList<DeliveryRange> ranges = SortedByDiameter(ReadDeliveryRanges(connection, lensCode, sf6Id));
    for (const DeliveryRange &range : FittingRanges(ranges, power, RangeTest{}))
        diameters.append(range.diameter.trimmed());
    return diameters;
}

} // namespace

QString SubstituteCodeType0(DbConnection &connection, const QString &code)
{
    return substituteCode(connection, 0, code);
}

QString SubstituteCodeType1(DbConnection &connection, const QString &code)
{
    return substituteCode(connection, 1, code);
}

QString SubstituteCodeType2(DbConnection &connection, const QString &code)
{
    return substituteCode(connection, 2, code);
}

// Only asks whether a row exists for the lens itself (product type 0); the data set plays no part.
bool HasOrderOptions(DbConnection &connection, const QString &lensCode)
{
    return connection.execKept(
        u"SELECT FELDTYP FROM ORDEROPTIONS WHERE PRODUKTTYP = 0 AND "_s + SameText(connection, u"CODEGRUNDGLAS"_s),
        {lensCode}, [](QSqlQuery &query) { return query.next(); });
}

// Returns six fields joined by semicolons, in the order of the list below, so GetListItem() with
// index 1 gives BEZLANG and with index 3 MINVAL. A trimmed id that is not empty selects the
// complete-frame database, otherwise the main catalogue is asked. The result is empty if the
// option or its range row is missing.
QString GetOrderOptionInfo(DbConnection &mainCatalogue, DbConnection &completeFrame, const QString &lensCode,
                           int feldtyp, const QString &sf6Id)
{
    const QString id = sf6Id.trimmed();
    DbConnection &connection = id.isEmpty() ? mainCatalogue : completeFrame;
    // Has to come before the SELECT, which finds the option only if its name row exists. This
    // means the call may write to the database.
    ensureOptionName(connection, feldtyp, id);

    QString sql = u"SELECT OO.FELDTYP, OON.BEZLANG, OO.PRIORITAET, OOR.MIN AS MINVAL, OOR.MAX AS MAXVAL, OOR.STUFE "
                  u"FROM ORDEROPTIONS OO "
                  u"JOIN ORDEROPTIONSNAMES OON ON OON.FELDTYP = OO.FELDTYP%1 "
                  u"JOIN ORDEROPTIONSRANGE OOR ON OOR.FELDTYP = OO.FELDTYP AND OOR.PRODUKTTYP = OO.PRODUKTTYP "
                  u"AND OOR.CODEGRUNDGLAS = OO.CODEGRUNDGLAS%2 "
                  u"WHERE OO.CODEGRUNDGLAS = ? AND OO.FELDTYP = ?"_s;
    // With an id, names and ranges must come from the option's own data set; otherwise rows of
    // other data sets with the same type would join in as well.
    const bool withId = !id.isEmpty();
    sql = sql.arg(withId ? u" AND OON.SF6ID = OO.SF6ID"_s : QString(), withId ? u" AND OOR.SF6ID = OO.SF6ID"_s : QString());
    // Bound in the order of the placeholders: lens code, option type, then the id if there is one.
    QVariantList values{lensCode, feldtyp};
    sql += dataSetCondition(id, values, u"OO."_s);
    QSqlQuery query = connection.exec(sql, values);
    if (!query.next())
        return {};
    QStringList fields;
    for (const QString &name : {u"FELDTYP"_s, u"BEZLANG"_s, u"PRIORITAET"_s, u"MINVAL"_s, u"MAXVAL"_s, u"STUFE"_s})
        fields.append(FieldAsText(query, name));
    return fields.join(u';');
}

// The index counts from 0; one outside the list gives an empty text.
QString GetListItem(const QString &text, int index)
{
    return SplitString(text, u";"_s).value(index);
}

// Asks without a data set id, so the first matching HEAD row decides.
QString GetLensDataKind(DbConnection &catalogue)
{
    return lensDataKind(catalogue, QString());
}

QString GetSupplierLensDataKind(DbConnection &completeFrame, const QString &sf6Id)
{
    return lensDataKind(completeFrame, sf6Id);
}

QString GetOptionsValue(DbConnection &connection, const QString &coatingCode, const QString &column,
                        const QString &sf6Id)
{
    return columnValue(connection, u"OPTIONS"_s, u"CODESCHICHT"_s, coatingCode, column, sf6Id);
}

QString GetOptionsColorValue(DbConnection &connection, const QString &colourCode, const QString &column,
                             const QString &sf6Id)
{
    return columnValue(connection, u"OPTIONSCOLOR"_s, u"CODEFARBE"_s, colourCode, column, sf6Id);
}

// Takes the last of the sorted diameters. An empty result means that no range fits, that the lens
// code is empty, or that the power is a plano or balancing mark.
QString GetMaxLensDiameter(DbConnection &connection, const QString &lensCode, const QString &sf6Id, double sphere,
                           double cylinder, double addition)
{
    const QStringList diameters = fittingDiameters(connection, lensCode, sf6Id, sphere, cylinder, addition);
    return diameters.isEmpty() ? QString() : diameters.last();
}

// Gives the first fitting diameter strictly above the wanted one. With 60, 65 and 70 on offer, a
// wanted 65 gives 70; a wanted 75 also gives 70, because the last entry is the fallback when none
// is above. Callers therefore cannot take the result as proof that the lens is large enough.
QString GetLensDiameterAbove(DbConnection &connection, const QString &lensCode, const QString &sf6Id,
                             double sphere, double cylinder, double addition, double wantedDiameter)
{
    const QStringList diameters = fittingDiameters(connection, lensCode, sf6Id, sphere, cylinder, addition);
    for (const QString &diameter : diameters) {
        // Only the first two characters are compared as a number, but the whole diameter text is
        // returned.
        if (StrToFloatSafe(diameter.left(2)) > wantedDiameter)
            return diameter;
    }
    return diameters.isEmpty() ? QString() : diameters.last();
}

// A lens counts as a sport lens by its name or by an INFORMATION row of type 82; either is enough.
// The name test is case-sensitive, and a lens without a LENSTYPE row has an empty name and can
// still qualify by the mark.
bool IsSportLensType(DbConnection &connection, const QString &lensCode, const QString &sf6Id)
{
    if (lensCode.isEmpty())
        return false;
    QVariantList values{lensCode};
    QString condition = exactDataSetCondition(connection, sf6Id, values);
    // asked at every check of an order line: the statements are kept
    const QString name = connection.execKept(
        u"SELECT BEZEICHNUNG FROM LENSTYPE WHERE "_s + SameText(connection, u"CODEGRUNDGLAS"_s) + condition, values,
        [](QSqlQuery &lens) { return lens.next() ? FieldAsTextAt(lens, 0) : QString(); });

    // Started afresh because the helper appended the id to the list; reusing it would bind one
    // value too many.
    values = {lensCode};
    condition = exactDataSetCondition(connection, sf6Id, values);
    const bool marked = connection.execKept(
        u"SELECT INFOTYP FROM INFORMATION WHERE INFOTYP = 82 AND PRODUKTTYP = 0 AND "_s
            + SameText(connection, u"CODEGRUNDGLAS"_s) + condition,
        values, [](QSqlQuery &query) { return query.next(); });
    return name.contains(u"Sport"_s) || name.contains(u"Veroska"_s) || marked;
}

// Turns a caption shown in the given language back into its language-independent code. A caption
// that matches nothing gives an empty text.
QString GetFrameMaterialCode(const QString &caption, DbConnection &translations, const QString &languageId)
{
    // The position is the link to the translation key: index 0 belongs to INPUT_CB0101 and index 4
    // to INPUT_CB0105. Reordering the codes would assign them to the wrong captions.
    static const QString kCodes[] = {u"DRILLED"_s, u"METAL"_s, u"NYLOR"_s, u"OPTYL"_s, u"PLASTIC"_s};
    for (int i = 0; i < 5; ++i) {
        if (caption == GetTranslation(translations, u"INPUT_CB010%1"_s.arg(i + 1), languageId))
            return kCodes[i];
    }
    // This caption is compared as it stands, without a translation, whatever the language.
    return caption == u"Spezial"_s ? u"SPECIAL"_s : QString();
}
