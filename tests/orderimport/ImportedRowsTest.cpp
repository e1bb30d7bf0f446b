/*
 * Imports whole documents and checks what reaches the orders table, once per database engine.
 * Cases() pairs document fragments with the columns they should produce; the first test wraps each
 * in a document, imports it and compares the row found by its returned order number. The other
 * tests check order numbering with its INI, memo and log traces, and read a stored row back
 * through the engine's command line client. Each test builds its own ImportCatalogue, but the
 * cases of the first test share one, so their orders pile up in the same table.
 */
#include "EnginesParam.h"
#include "ImportFixture.h"
#include "Init.h"
#include "TestSupport.h"

#include <QProcess>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// A lens element of that side with the given inside.
QString Lens(const QString &side, const QString &inside)
{
    return u"<lens side=\""_s + side + u"\">"_s + inside + u"</lens>"_s;
}

// The fixed reference is why cases can expect K-1 in KOMMNR and Text 1 in KOMMTEXT. The inside may
// hold more than lenses, such as a patient or a frame. Cases that need another reference write the
// pair element themselves.
QString Pair(const QString &inside)
{
    return u"<referenceNo>K-1</referenceNo><referenceText>Text 1</referenceText><pair>"_s + inside + u"</pair>"_s;
}

// The members are filled by position in Cases(), so their order is part of the table's format. The
// row index counts through the orders of the whole document: with two items of one pair each, 1 is
// the second item's order.
struct RowCase
{
    const char *what;
    QString header; // inside <header>
    QStringList items; // the insides of the items
    int row; // which stored order (0 the first)
    QVariantMap expected; // its columns
    // It stands last with a default so that a case can leave it out; only the two name order cases
    // set it.
    QString nameOrder = u"0"_s;
};

// This is a valid QVariant holding a typed null, so ColumnDifferences insists on NULL. An expected
// empty text is weaker, as it accepts both NULL and an empty string.
const QVariant kNull(QMetaType::fromType<double>());

// The expectations lean on the fixture's catalogue rows, so changing those changes results here.
// Lens code 1234 is padded to 001234, and AB999001 is cut to 999001 and substituted to 100002. In
// the seven-coatings case OLD1 becomes ET01 and is stored as 1T01, the first character giving way
// to the material digit. NOPE is unknown and takes no slot, so HC01, UV01, CL01 and MDM1 fill
// places two to five and FAX1 finds none left. UV01 is stored as 1V01, which has no catalogue
// name, hence the empty RZU3BEZ.
QList<RowCase> Cases()
{
    // The smallest right lens with a prescription, for cases whose point lies outside the lens,
    // such as names, references or delivery customers.
    const QString plainRight
        = Lens(u"RIGHT"_s, u"<commercialCode>100002</commercialCode><rxData><sphere>-1.25</sphere></rxData>"_s);
    // The diameter cases can be traced by hand. Lens 710001 comes in 65 and 75; an ordered 70
    // matches the start of neither, so the next greater, 75, goes to RDURCHM and 70 to RDURCHM2.
    // For the sender kavu the end of the value counts instead: 75 picks 7075 from 6570 and 7075,
    // while 80 fits neither and stays as written. That sender's edge thickness 0,60 also becomes
    // 0, whereas 0.6 from Shop7 is kept. The stock lens case compares only the first order.
    return {
        { "lens codes padded, cut and substituted; the catalogue's name", SoftwareHeader(u"Shop7"_s),
            { Pair(Lens(u"RIGHT"_s, u"<commercialCode> 1234 </commercialCode>"_s)
                + Lens(u"LEFT"_s, u"<commercialCode>AB999001</commercialCode>"_s)) },
            0,
            { { u"RGLASCODE"_s, u"001234"_s }, { u"RGLASBEZ"_s, u""_s }, { u"LGLASCODE"_s, u"100002"_s },
                { u"LGLASBEZ"_s, u"Einstärken 1.6 Mineral"_s }, { u"IMPORTEDFROM"_s, u"Shop7"_s },
                { u"STATUS"_s, u"O"_s }, { u"SENDEDATEI"_s, u"IMPORTED"_s }, { u"ISDELETED"_s, 0 },
                { u"LIEFERANT"_s, u"NORVA"_s }, { u"DATUM"_s, u"27.12.2026"_s }, { u"KOMMNR"_s, u"K-1"_s },
                { u"KOMMTEXT"_s, u"Text 1"_s } } },
        { "an empty code gives 000000", SoftwareHeader(u"Shop7"_s),
            { Pair(Lens(u"RIGHT"_s, u"<commercialCode></commercialCode>"_s)) }, 0,
            { { u"RGLASCODE"_s, u"000000"_s }, { u"LGLASCODE"_s, kNull } } },
        { "diameter: none begins with 70, the first greater is 75, the ordered one goes second",
            SoftwareHeader(u"Shop7"_s),
            { Pair(Lens(u"RIGHT"_s,
                u"<commercialCode>710001</commercialCode><geometry><diameter><physical>70</physical></diameter></geometry>"_s)) },
            0, { { u"RDURCHM"_s, u"75"_s }, { u"RDURCHM2"_s, u"70"_s } } },
        { "diameter: the first beginning with 7 in the catalogue's delivery order", SoftwareHeader(u"Shop7"_s),
            { Pair(Lens(u"RIGHT"_s,
                u"<commercialCode>720001</commercialCode><geometry><diameter><physical>7</physical></diameter></geometry>"_s)) },
            0, { { u"RDURCHM"_s, u"75"_s }, { u"RDURCHM2"_s, u""_s } } },
        { "diameter: encoded is ordered, the physical one goes second", SoftwareHeader(u"Shop7"_s),
            { Pair(Lens(u"RIGHT"_s,
                u"<commercialCode>100002</commercialCode><geometry><diameter><physical>65</physical><encoded>70</encoded></diameter></geometry>"_s)) },
            0, { { u"RDURCHM"_s, u"70"_s }, { u"RDURCHM2"_s, u"65"_s } } },
        { "diameter kavu: the catalogue value that ends with it", SoftwareHeader(u"kavu"_s),
            { Pair(
                Lens(u"RIGHT"_s,
                    u"<commercialCode>730001</commercialCode><geometry><diameter><physical>75</physical></diameter></geometry>"_s)
                + Lens(u"LEFT"_s,
                    u"<commercialCode>730001</commercialCode><geometry><diameter><physical>80</physical></diameter></geometry>"_s)) },
            0, { { u"RDURCHM"_s, u"7075"_s }, { u"LDURCHM"_s, u"80"_s }, { u"LDURCHM2"_s, u""_s } } },
        { "prescription, prisms (base, else axis; a third ignored), curve", SoftwareHeader(u"Shop7"_s),
            { Pair(Lens(u"RIGHT"_s,
                u"<commercialCode>100002</commercialCode><rxData><sphere>-1,25</sphere>"
                u"<cylinder><power>-0.5</power><base>0</base><axis>95</axis></cylinder><addition>2.25</addition>"
                u"<prism><power>1.5</power><base>270</base></prism><prism><power>0,75</power><axis>90</axis></prism>"
                u"<prism><power>3</power><base>10</base></prism></rxData><curve><baseCurve>4.5</baseCurve></curve>"_s)) },
            0,
            { { u"RSPHAERE"_s, -1.25 }, { u"RZYLINDER"_s, -0.5 }, { u"RACHSE"_s, 95 }, { u"RADDITION"_s, 2.25 },
                { u"RP1_CODE"_s, u"P"_s }, { u"RP1_WERT"_s, 1.5 }, { u"RP1_ACHSE"_s, 270 }, { u"RP2_CODE"_s, u"P"_s },
                { u"RP2_WERT"_s, 0.75 }, { u"RP2_ACHSE"_s, 90 }, { u"RKURVE"_s, 4.5 } } },
        { "edge thickness 0,60 from kavu is 0", SoftwareHeader(u"kavu"_s),
            { Pair(Lens(u"RIGHT"_s,
                u"<commercialCode>100002</commercialCode><geometry><thickness reference=\"EDGE\">0,60</thickness>"
                u"<thickness reference=\"CENTER\">2.4</thickness></geometry>"_s)) },
            0, { { u"RRANDDICKE"_s, 0.0 }, { u"RMITTENDIC"_s, 2.4 } } },
        { "edge thickness 0.6 from another sender stays", SoftwareHeader(u"Shop7"_s),
            { Pair(Lens(u"RIGHT"_s,
                u"<commercialCode>100002</commercialCode><geometry><thickness reference=\"EDGE\">0.6</thickness></geometry>"_s)) },
            0, { { u"RRANDDICKE"_s, 0.6 } } },
        { "name order 2: last, comma, first", SoftwareHeader(u"Shop7"_s),
            { Pair(u"<patient><lastName>Muster</lastName><firstName>Eva</firstName><name>ignored</name></patient>"_s
                + plainRight) },
            0, { { u"KOMMTEXT2"_s, u"Muster, Eva"_s } }, u"2"_s },
        { "name order 1 and the default", SoftwareHeader(u"Shop7"_s),
            { Pair(u"<patient><lastName>Muster</lastName><firstName>Eva</firstName></patient>"_s + plainRight) }, 0,
            { { u"KOMMTEXT2"_s, u"Muster Eva"_s } }, u"1"_s },
        { "both names empty: the patient's name", SoftwareHeader(u"Shop7"_s),
            { Pair(u"<patient><name>Frau Meier</name></patient>"_s + plainRight) }, 0,
            { { u"KOMMTEXT2"_s, u"Frau Meier"_s } } },
        { "reference empty: the remark is the reference, no remark", SoftwareHeader(u"Shop7"_s),
            { u"<remark>R1</remark><referenceNo></referenceNo><pair>"_s + plainRight + u"</pair>"_s }, 0,
            { { u"KOMMNR"_s, u"R1"_s }, { u"BEMERKUNG"_s, u""_s } } },
        { "PD 0 takes the centration distance; no near distance and no inset give -1", SoftwareHeader(u"Shop7"_s),
            { Pair(u"<patient><interpupillaryDistanceRight>0</interpupillaryDistanceRight></patient>"_s
                + Lens(u"RIGHT"_s,
                    u"<commercialCode>100002</commercialCode><centration><monocularCentrationDistance>32.5</"
                    u"monocularCentrationDistance>"
                    u"<height>21</height><backVertexDistance>13.5</backVertexDistance></centration>"
                    u"<geometry><progressionLength>18</progressionLength></geometry><engraving>HM</engraving>"_s)
                + Lens(u"LEFT"_s, u"<commercialCode>100002</commercialCode><geometry><inset>2.5</inset></geometry>"_s)
                + u"<frame><pantoscopicAngle>8</pantoscopicAngle><frameBowAngle>5</frameBowAngle></frame>"_s) },
            0,
            { { u"PD_R"_s, 32.5 }, { u"RINDPD"_s, 32.5 }, { u"H_R"_s, 21.0 }, { u"RHSA"_s, 13.5 },
                { u"RPROGLEN"_s, 18.0 }, { u"RINAEHE"_s, -1.0 }, { u"LINAEHE"_s, -1.0 }, { u"RIMITTE"_s, -1.0 },
                { u"LIMITTE"_s, 2.5 }, { u"RINKLINATION"_s, 8.0 }, { u"LWRAP"_s, 5.0 }, { u"INITIALEN"_s, u""_s } } },
        { "near distance given", SoftwareHeader(u"Shop7"_s),
            { Pair(u"<patient><nearObjectDistance>400</nearObjectDistance></patient>"_s + plainRight) }, 0,
            { { u"RINAEHE"_s, 400.0 } } },
        { "seven option coatings: the first five the catalogue knows, in material form", SoftwareHeader(u"Shop7"_s),
            { Pair(Lens(u"RIGHT"_s,
                u"<commercialCode>100002</commercialCode><rxData><sphere>1</sphere></rxData>"
                u"<coating coatingType=\"OTHER\"><commercialCode>OLD1</commercialCode></coating>"
                u"<coating><commercialCode>NOPE</commercialCode></coating>"
                u"<coating><commercialCode>HC01</commercialCode></coating>"
                u"<coating><commercialCode>UV01</commercialCode></coating>"
                u"<coating><commercialCode>CL01</commercialCode></coating>"
                u"<coating><commercialCode>MDM1</commercialCode></coating>"
                u"<coating><commercialCode>FAX1</commercialCode></coating>"_s)) },
            0,
            { { u"RZU1"_s, u"1T01"_s }, { u"RZU1BEZ"_s, u"Entspiegelung mineralisch"_s }, { u"RZU2"_s, u"1C01"_s },
                { u"RZU2BEZ"_s, u"Hart mineralisch"_s }, { u"RZU3"_s, u"1V01"_s }, { u"RZU3BEZ"_s, u""_s },
                { u"RZU4"_s, u"1L01"_s }, { u"RZU5"_s, u"1DM1"_s }, { u"RZU6"_s, kNull } } },
        { "a coating known as a colour replaces the colour; coatings after a gap are no options",
            SoftwareHeader(u"Shop7"_s),
            { Pair(Lens(u"RIGHT"_s,
                       u"<commercialCode>100001</commercialCode><rxData><sphere>1</sphere></rxData>"
                       u"<coating coatingType=\"COLOR\"><commercialCode>G15</commercialCode></coating>"
                       u"<coating coatingType=\"OTHER\"><commercialCode>B25</commercialCode></coating>"
                       u"<centration/><coating><commercialCode>HC01</commercialCode></coating>"_s)
                + Lens(u"LEFT"_s,
                    u"<commercialCode>100001</commercialCode><rxData/>"
                    u"<coating coatingType=\"COLOR\"><commercialCode>G15</commercialCode></coating>"
                    u"<coating><commercialCode>HC01</commercialCode></coating>"_s)) },
            0,
            { { u"RFARBCODE"_s, u"B25"_s }, { u"RZU6BEZ"_s, u"Braun 25 [B25]"_s }, { u"RZU1"_s, kNull },
                { u"LFARBCODE"_s, u"G15"_s }, { u"LZU6BEZ"_s, u"Grau 15 [G15]"_s }, { u"LZU1"_s, u"2C01"_s },
                { u"LZU1BEZ"_s, u"Hart organisch"_s } } },
        { "a lens without rxData has no options", SoftwareHeader(u"Shop7"_s),
            { Pair(Lens(u"RIGHT"_s,
                u"<commercialCode>100002</commercialCode>"
                u"<coating><commercialCode>HC01</commercialCode></coating>"_s)) },
            0, { { u"RZU1"_s, kNull }, { u"RSPHAERE"_s, 0.0 } } },
        { "stock lens with quantity 3", SoftwareHeader(u"Shop7"_s, u"555"_s),
            { u"<referenceNo>L-1</referenceNo><referenceText>Lager</referenceText>"
              u"<stockLens quantity=\"3\"><commercialCode>100001</commercialCode><rxData><sphere>-2</sphere>"
              u"<cylinder><power>-0.25</power><axis>10</axis></cylinder></rxData><diameter><physical>65</physical></"
              u"diameter>"
              u"<coating coatingType=\"COLOR\"><commercialCode>G15</commercialCode></coating></stockLens>"_s },
            0,
            { { u"RGLASCODE"_s, u"100001"_s }, { u"RGLASBEZ"_s, u"Einstärken 1.5"_s }, { u"RDURCHM"_s, u"65"_s },
                { u"RSPHAERE"_s, -2.0 }, { u"RZYLINDER"_s, -0.25 }, { u"RACHSE"_s, 10 }, { u"RFARBCODE"_s, u"G15"_s },
                { u"RZU6BEZ"_s, u"Grau 15 [G15]"_s }, { u"RRANDDICKE"_s, 99.99 }, { u"RMITTENDIC"_s, 3.0 },
                { u"KOMMTEXT"_s, u"Lager"_s }, { u"LIEFERKUNDE"_s, kNull }, { u"IMPORTEDFROM"_s, kNull },
                { u"KOMMTEXT2"_s, kNull }, { u"STATUS"_s, u"O"_s }, { u"SENDEDATEI"_s, u"IMPORTED"_s } } },
        { "the first item's own delivery customer is not the second's", SoftwareHeader(u"Shop7"_s),
            { u"<parties role=\"SHIPTO\"><id>777</id></parties>"_s + Pair(plainRight), Pair(plainRight) }, 1,
            { { u"LIEFERKUNDE"_s, kNull } } },
        { "the header's delivery customer for an item without one", SoftwareHeader(u"Shop7"_s, u"555"_s),
            { u"<parties role=\"SHIPTO\"><id>777</id></parties>"_s + Pair(plainRight), Pair(plainRight) }, 1,
            { { u"LIEFERKUNDE"_s, u"555"_s } } },
        { "the sender's name when the originator has none",
            u"<software typeOf=\"ORIGINATOR\"><name></name></software><software typeOf=\"SENDER\"><name>Relay</name></software>"_s,
            { Pair(plainRight) }, 0, { { u"IMPORTEDFROM"_s, u"Relay"_s } } },
        { "a name held twice: the direct child, not the nested one", SoftwareHeader(u"Shop7"_s),
            { Pair(Lens(u"RIGHT"_s,
                u"<experimental><commercialCode>300001</commercialCode></experimental>"
                u"<commercialCode>100002</commercialCode>"_s)) },
            0, { { u"RGLASCODE"_s, u"100002"_s } } },
        { "a name held twice below: the first depth-first", SoftwareHeader(u"Shop7"_s),
            { Pair(Lens(u"RIGHT"_s,
                u"<commercialCode>100002</commercialCode><x><rxData><sphere>2</sphere></rxData></x>"
                u"<y><rxData><sphere>3</sphere></rxData></y>"_s)) },
            0, { { u"RSPHAERE"_s, 2.0 } } },
    };
}

// The class adds nothing to the GoogleTest base; it only carries the engine parameter. Each test
// creates its catalogue itself, so no orders are left over from another test.
class ImportedRows : public ::testing::TestWithParam<DbEngine>
{
};

// Filling the catalogue once and reusing it for every case works because rows are looked up by the
// numbers the import returned, not by fixed ones.
TEST_P(ImportedRows, EdgeCasesGiveTheirColumns)
{
    ImportCatalogue fixture(GetParam());
    for (const RowCase &tc : Cases()) {
        SCOPED_TRACE(tc.what);
        // This is set on every round, so the order 2 of one case does not carry over into the
        // next.
        fixture.settings.nameOrder = tc.nameOrder;
        const ImportCatalogue::Imported imported = fixture.importDocument(ImportDocument(tc.header, tc.items));
        // This guards the index below: row 1 needs at least two stored orders. A failure here ends
        // the whole test, so later cases do not run, while a column mismatch only marks the test
        // as failed and goes on.
        ASSERT_GT(int(imported.numbers.size()), tc.row);
        const QVariantMap row = fixture.stored(imported.numbers[tc.row]);
        // Comparing the joined text with an empty string makes a failure print each differing
        // column with its stored and expected value.
        EXPECT_EQ(ColumnDifferences(row, tc.expected).join(u'\n').toStdString(), "");
    }
}

// Order numbers, the settings written after each row and the memo.
TEST_P(ImportedRows, StoringWritesNumberSoftwareAndMemo)
{
    ImportCatalogue fixture(GetParam());
    // ProgramDir is global to the test program. It points to the temporary directory during this
    // test, so its former value has to be kept.
    const QString programDir = Init::ProgramDir;
    Init::ProgramDir = fixture.dir.path();
    // The destructor puts the directory back on any way out, also when an ASSERT returns early.
    // Being declared after the fixture, it runs before the fixture removes its temporary
    // directory.
    struct Restore
    {
        QString dir;
        ~Restore() { Init::ProgramDir = dir; }
    } restore { programDir };
    // With order 41 in the table, the next number must be 42. The import stores two orders, 42 and
    // 43, and leaves 44 in the INI as the number that follows.
    fixture.catalogue.addOrder({ { u"AUFTNR"_s, 41 }, { u"STATUS"_s, u"O"_s } });
    // Sixty characters are ten more than KOMMNR holds, which forces the cut that the log checks
    // look for. Pair and stock lens share the item's reference, so the cut is logged for both
    // orders.
    const QString pair = u"<referenceNo>"_s + QString(60, u'k') + u"</referenceNo><pair>"_s
        + Lens(u"RIGHT"_s, u"<commercialCode>100002</commercialCode>"_s) + u"</pair>"_s;
    // A quantity of 2 still gives one row: the test expects one order for the pair and one for the
    // stock lens.
    const QString stock = u"<stockLens quantity=\"2\"><commercialCode>100001</commercialCode></stockLens>"_s;
    const auto imported = fixture.importDocument(ImportDocument(SoftwareHeader(u"Shop7"_s), { pair + stock }));
    EXPECT_EQ(imported.numbers, (std::vector<int> { 42, 43 }));
    ASSERT_EQ(imported.items.size(), 1u);
    EXPECT_EQ(
        imported.items[0].kinds, (std::vector<ImportedRowKind> { ImportedRowKind::Pair, ImportedRowKind::StockLens }));
    // The defaults 0 and empty text differ from the expected values, so a missing INI entry fails
    // the test.
    EXPECT_EQ(fixture.ini->ReadInteger(u"MAIN"_s, u"AUFTRAGSNR"_s, 0), 44);
    EXPECT_EQ(fixture.ini->ReadString(u"MAIN"_s, u"LastImportSoftware"_s, QString()), u"Shop7"_s);
    EXPECT_EQ(fixture.memo, (QStringList { u"Create order 42"_s, u"Create order 43"_s }));
    // always logged: each new order, and each text cut, by file, item, order and column
    const QString log = QString::fromLatin1(readFileBytes(Init::LogPath()));
    EXPECT_TRUE(log.contains(u"[ImportOrder] New Order, number from database :42 for Import of Order"_s))
        << log.toStdString();
    EXPECT_TRUE(log.contains(u"[ImportOrder] Import test.xml, item 1, order 42: KOMMNR cut to 50 characters"_s));
    EXPECT_TRUE(log.contains(u"[ImportOrder] Import test.xml, item 1, order 43: KOMMNR cut to 50 characters"_s));
}

// The stored row as the engine's own client reads it: the sqlite3 tool, or
// the mariadb client on the test server.
QString ReadWithClient(DbConnection &orders, const QString &sql)
{
    // The client is a separate process with its own connection, so it sees only committed data.
    // ImportInto has committed by the time it returns.
    QProcess tool;
    // The sqlite3 tool is told to separate columns with a bar. The mariadb client with -N and -B
    // prints no column names and separates with tabs, which the last line turns into bars, so one
    // expected text serves both engines.
    if (orders.engine() == DbEngine::SQLite)
        tool.start(u"sqlite3"_s, { u"-batch"_s, u"-separator"_s, u"|"_s, orders.settings().fileName, sql });
    else
        tool.start(u"mariadb"_s,
            { u"--no-defaults"_s, u"-uroot"_s, u"-N"_s, u"-B"_s, orders.settings().databaseName, u"-e"_s, sql });
    // A client that does not start, runs past the ceiling or exits with an error gives a text that
    // cannot equal a row. The test then fails and shows the client's own error output.
    if (!tool.waitForFinished(waitCeilingMs()) || tool.exitCode() != 0)
        return u"client failed: "_s + QString::fromUtf8(tool.readAllStandardError());
    return QString::fromUtf8(tool.readAllStandardOutput()).trimmed().replace(u'\t', u'|');
}

TEST_P(ImportedRows, TheEnginesOwnClientReadsTheStoredRow)
{
    ImportCatalogue fixture(GetParam());
    // The values show the conversions from outside: 1234 must arrive as 001234 and the decimal
    // comma in -1,25 as a point. The diameter 70 is expected unchanged.
    const QString item = Pair(Lens(u"RIGHT"_s,
        u"<commercialCode>1234</commercialCode><rxData><sphere>-1,25</sphere></rxData>"
        u"<geometry><diameter><physical>70</physical></diameter></geometry>"_s));
    const auto imported = fixture.importDocument(ImportDocument(SoftwareHeader(u"Shop7"_s, u"555"_s), { item }));
    ASSERT_EQ(imported.numbers.size(), 1u);
    // The column order here fixes the order of the fields in the expected line below; both must
    // change together.
    const QString sql = u"SELECT RGLASCODE, RDURCHM, RSPHAERE, KOMMNR, LIEFERKUNDE, STATUS, SENDEDATEI, DATUM "
                        u"FROM AUFTRAEGE WHERE AUFTNR = %1"_s.arg(imported.numbers[0]);
    // -1.25 is exact in binary, even in single precision, so comparing it as text does not depend
    // on how an engine rounds.
    EXPECT_EQ(
        ReadWithClient(*fixture.catalogue.orders, sql).toStdString(), "001234|70|-1.25|K-1|555|O|IMPORTED|27.12.2026");
}

ZK_ON_BOTH_ENGINES(ImportedRows);

} // namespace
