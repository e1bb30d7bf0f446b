/*
 * Feeds malformed items to the order import and checks that each one either gives a row with the
 * expected values or is reported without a row. Cases() lists the bad items with their expected
 * columns, notes and shapes, and small builders wrap the odd part in otherwise well-formed XML.
 * The test imports each bad item behind a good one, so one bad item must not cost the order its
 * neighbour. It runs once for each database engine, with one catalogue shared by the cases of that
 * run.
 */
#include "DataHelpers.h"
#include "EnginesParam.h"
#include "ImportFixture.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// A null of type double, to tell a column without a value from one that holds 0.0.
const QVariant kNull(QMetaType::fromType<double>());

// The inner text is inserted as it is, so it must be well-formed XML; only its content may be odd.
QString RightLens(const QString &inside)
{
    return u"<referenceNo>B-1</referenceNo><pair><lens side=\"RIGHT\"><commercialCode>100002</commercialCode>"_s
        + inside + u"</lens></pair>"_s;
}

// Writes the points in the order given, without sorting them or removing duplicates, since these
// are the very things under test. arg() writes a decimal point whatever the locale.
QString ExplicitShape(const QList<std::pair<double, double>> &points)
{
    QString xml
        = u"<referenceNo>B-2</referenceNo><pair><lens side=\"RIGHT\"><commercialCode>100002</commercialCode></lens>"
          u"<frame><shape><explicit side=\"RIGHT\"><points>"_s;
    for (const auto &[angle, radius] : points)
        xml += u"<point><angle>%1</angle><radius>%2</radius></point>"_s.arg(angle).arg(radius);
    return xml + u"</points></explicit></shape></frame></pair>"_s;
}

// The text is not escaped here, so a caller with markup characters must do it, as the case with
// ZZ<>QQ does.
QString Tracer(const QString &format, const QString &text)
{
    return u"<referenceNo>B-3</referenceNo><pair><lens side=\"RIGHT\"><commercialCode>100002</commercialCode></lens>"
           u"<frame><boxWidth>50</boxWidth><shape><tracerData><binaries format=\""_s
        + format + u"\">"_s + text + u"</binaries></tracerData></shape></frame></pair>"_s;
}

struct BadCase
{
    const char *what;
    QString item;
    // With no columns here and shape left false, the test expects that no row is stored. A case
    // that does give a row must therefore set at least one of the two.
    QVariantMap expected; // columns of the stored row; empty when the item gives no row
    QString note = {}; // a text the item's notes must hold, when not empty
    bool shape = false; // a stored shape is expected
};

// The cases show where the import draws its lines. A number is read up to the first character that
// does not fit, with a decimal comma allowed, so "-0,5x" gives -0.5. For NIDEK data the length
// matters: 4000 characters that are not hex still give a shape, while 600 zeros are too short and
// give a note.
QList<BadCase> Cases()
{
    const QString huge(1024 * 1024, u'x');
    return {
        { "numbers with trailing garbage",
            RightLens(
                u"<rxData><sphere>-1.25dpt</sphere><cylinder><power>-0,5x</power><axis>90°</axis></cylinder></rxData>"
                u"<geometry><diameter><physical>65mm</physical></diameter></geometry>"_s),
            // "65mm" begins no catalogue diameter: the first one greater, the ordered text second
            { { u"RSPHAERE"_s, -1.25 }, { u"RZYLINDER"_s, -0.5 }, { u"RACHSE"_s, 90 }, { u"RDURCHM"_s, u"70"_s },
                { u"RDURCHM2"_s, u"65mm"_s } } },
        { "empty and repeated elements",
            RightLens(u"<rxData><sphere/><sphere>3</sphere><cylinder><power></power></cylinder><addition/></rxData>"_s),
            { { u"RSPHAERE"_s, 0.0 }, { u"RZYLINDER"_s, 0.0 }, { u"RADDITION"_s, 0.0 } } },
        { "a side other than RIGHT and LEFT",
            u"<referenceNo>B-4</referenceNo><pair><lens side=\"MIDDLE\"><commercialCode>100002</commercialCode></lens></pair>"_s,
            { { u"RGLASCODE"_s, kNull }, { u"LGLASCODE"_s, kNull }, { u"KOMMNR"_s, u"B-4"_s }, { u"STATUS"_s, u"O"_s },
                { u"SENDEDATEI"_s, u"IMPORTED"_s } },
            u"no lens of side RIGHT or LEFT"_s },
        { "a lens without rxData", RightLens(u"<coating><commercialCode>ET01</commercialCode></coating>"_s),
            { { u"RGLASCODE"_s, u"100002"_s }, { u"RSPHAERE"_s, 0.0 }, { u"RZU1"_s, kNull } } },
        { "an item without pair or stock lens", u"<referenceNo>B-5</referenceNo>"_s, {}, u"neither a pair"_s },
        { "a reference of 1 MB",
            u"<referenceNo>"_s + huge + u"</referenceNo><remark>"_s + huge + u"</remark>"_s
                + u"<stockLens quantity=\"1\"><commercialCode>100001</commercialCode></stockLens>"_s,
            { { u"KOMMNR"_s, QString(50, u'x') }, { u"BEMERKUNG"_s, u""_s } }, u"KOMMNR cut to 50 characters"_s },
        { "a diameter longer than its column",
            RightLens(u"<geometry><diameter><physical>123456789</physical></diameter></geometry>"_s),
            { { u"RDURCHM"_s, u"65"_s }, { u"RDURCHM2"_s, u"1234"_s } }, u"RDURCHM2 cut to 4 characters"_s },
        { "duplicate angles",
            ExplicitShape({ { 0, 25 }, { 0, 26 }, { 90, 25 }, { 90, 25 }, { 180, 25 }, { 270, 25 }, { 270, 24 } }), {},
            {}, true },
        { "three points on one line",
            ExplicitShape({ { 0, 20 }, { 45, 20 / std::cos(45 * 3.14159265358979 / 180) }, { 90, 20 }, { 180, 20 },
                { 270, 20 } }),
            {}, {}, true },
        { "angles outside 0 to 360", ExplicitShape({ { -90, 20 }, { 0, 25 }, { 90, 20 }, { 400, 22 }, { 720, 21 } }),
            {}, {}, true },
        { "points all at one angle", ExplicitShape({ { 45, 20 }, { 45, 21 }, { 45, 22 } }), {}, {}, true },
        { "odd hex digits in OMA3.02", Tracer(u"OMA3.02"_s, u"5452434"_s), { { u"TRACERBIN"_s, kNull } },
            u"no shape"_s },
        { "no hex digits at all in OMA3.02", Tracer(u"OMA3.02"_s, u"ZZ<>QQ"_s.toHtmlEscaped()),
            { { u"TRACERBIN"_s, kNull }, { u"BOX_A"_s, 50.0 } }, u"no shape"_s },
        { "non-hex NIDEK data", Tracer(u"NIDEK"_s, u"GG"_s.repeated(2000)), {}, {}, true },
        { "a cut NIDEK record", Tracer(u"NIDEK"_s, u"00"_s.repeated(300)), { { u"TRACERBIN"_s, kNull } },
            u"too short"_s },
        { "an unknown format", Tracer(u"XYZ"_s, u"hello"_s), { { u"TRACERBIN"_s, u"hello"_s } } },
    };
}

class BadInput : public ::testing::TestWithParam<DbEngine>
{
};

TEST_P(BadInput, MalformedItemsGiveTheirRowOrAReportedItem)
{
    // One fixture serves all cases, so rows pile up in the database; each row is looked up by the
    // number its own import returned.
    ImportCatalogue fixture(GetParam());
    for (const BadCase &tc : Cases()) {
        SCOPED_TRACE(tc.what);
        // the bad item is the second of the document
        const QString good
            = u"<referenceNo>G-1</referenceNo><stockLens quantity=\"1\"><commercialCode>100001</commercialCode></stockLens>"_s;
        const auto imported = fixture.importDocument(ImportDocument(SoftwareHeader(u"Shop7"_s), { good, tc.item }));
        ASSERT_EQ(imported.items.size(), 2u);
        const ImportedItemRows &rows = imported.items[1];
        if (!tc.note.isEmpty()) {
            bool found = false;
            for (const ImportedItemNote &n : rows.notes) {
                // Positions in notes count from 1, so the second item is 2 here but index 1 in the
                // list.
                EXPECT_EQ(n.position, 2);
                found = found || n.message.contains(tc.note);
            }
            EXPECT_TRUE(found) << tc.note.toStdString();
        }
        const bool rowExpected = !tc.expected.isEmpty() || tc.shape;
        ASSERT_EQ(rows.ok, rowExpected);
        // Only stored items get a number. Without a row the list holds just the good item's
        // number, and numbers[1] below would be out of range.
        ASSERT_EQ(imported.numbers.size(), rowExpected ? 2u : 1u);
        if (!rowExpected)
            continue;
        const QVariantMap row = fixture.stored(imported.numbers[1]);
        // The differences are joined into one text, so a failure prints every column that
        // deviates; with no expected columns there is nothing to compare.
        EXPECT_EQ(ColumnDifferences(row, tc.expected).join(u'\n').toStdString(), "");
        // Goes through all columns and not just the expected ones, because a degenerate shape
        // could leave NaN or infinity in any computed value. A null converts to 0 and passes.
        for (auto it = row.cbegin(); it != row.cend(); ++it) {
            if (it.value().typeId() == QMetaType::Double) {
                EXPECT_TRUE(std::isfinite(it.value().toDouble())) << it.key().toStdString();
            }
        }
        if (tc.shape) {
            EXPECT_FALSE(row.value(u"TRACERBIN"_s).toString().isEmpty());
            // Checked by conversion, as the loop above looks only at columns that arrive as
            // double.
            EXPECT_TRUE(std::isfinite(row.value(u"BOX_A"_s).toDouble()));
        }
    }
}

ZK_ON_BOTH_ENGINES(BadInput);

} // namespace
