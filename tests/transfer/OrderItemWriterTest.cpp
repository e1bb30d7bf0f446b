/*
 * Checks how a stored order row becomes an item of the order document. A row is put together from
 * a base map and a few changes, inserted into a test catalogue, read back as OrderRowTerms and
 * passed to WriteOrderItem, which adds to a document, a lens counter and a list of sent order
 * numbers. The tests look for fragments in the unindented XML and validate the whole document
 * against the schema. They also cover awkward texts and broken shapes, compare the bytes both
 * database engines lead to, and set the two output profiles side by side.
 */
#include "EnginesParam.h"
#include "FixedClock.h"
#include "OmaBuilders.h"
#include "OrderDocumentHeader.h"
#include "OrderEntryCatalogue.h"
#include "OrderItemWriter.h"
#include "SchemaCheck.h"
#include "ShapeStorage.h"

#include <QHash>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// The captions the order entry stores for its choice lists.
const QHash<QString, QString> kCaptions = {
    {u"INPUT_CB0101"_s, u"Bohrbrille"_s},        {u"INPUT_CB0102"_s, u"Metall"_s},
    {u"INPUT_CB0103"_s, u"Nylor"_s},             {u"INPUT_CB0104"_s, u"Optyl"_s},
    {u"INPUT_CB0105"_s, u"Kunststoff"_s},        {u"INPUT_CB0201"_s, u"Kein Randen"_s},
    {u"INPUT_CB0202"_s, u"Nach Form"_s},         {u"INPUT_CB0301"_s, u"Keine Fase"_s},
    {u"INPUT_CB0302"_s, u"Fase vorne"_s},        {u"INPUT_CB0303"_s, u"Fase hinten"_s},
    {u"INPUT_CB0304"_s, u"Fase beidseitig"_s},   {u"INPUT_CB0402"_s, u"Flach"_s},
    {u"INPUT_CB0403"_s, u"Nut"_s},               {u"INPUT_CB0501"_s, u"Automatisch"_s},
    {u"INPUT_CB0601"_s, u"Vorne"_s},             {u"INPUT_CB0602"_s, u"Hinten"_s},
    {u"INPUT_CB0603"_s, u"30 %"_s},              {u"INPUT_CB0604"_s, u"40 %"_s},
    {u"INPUT_CB0605"_s, u"50 %"_s},              {u"INPUT_CB0606"_s, u"60 %"_s},
    {u"INPUT_CB0607"_s, u"70 %"_s},
};

QString StoredShape()
{
    // Both sides have 360 points whose second value runs from 0 to 359. The first value is 25.0 on
    // the right and 24.0 on the left, so the two halves of the record differ.
    ShapeTable right = MakeShapeTable(360), left = MakeShapeTable(360);
    for (int i = 0; i < 360; ++i) {
        right[i] = {25.0, i * 1.0};
        left[i] = {24.0, i * 1.0};
    }
    return QString::fromLatin1(ScrambleToHex(BuildOmaRecord(right, left).record));
}

// A lens order of both eyes without a frame; lens 100002 offers all seven
// order options in the lens catalogue (none in the complete-frame one).
QVariantMap BaseRow(int auftnr)
{
    // A null that still has the type double, so the column holds NULL and not 0.0.
    const QVariant none(QMetaType::fromType<double>());
    // An inclination or wrap of -1.0 means none given: the angle elements are then left out, while
    // 0.0 is written as 0.0. KOMMTEXT2 ends with the order's KOMMNR, and the patient's name is
    // expected without it: Meier K-17 gives Meier.
    return {
        {u"AUFTNR"_s, auftnr}, {u"STATUS"_s, u"O"_s}, {u"KOMMNR"_s, u"K-17"_s}, {u"KOMMTEXT"_s, u"Müller"_s},
        {u"KOMMTEXT2"_s, u"Meier K-17"_s}, {u"RGLASCODE"_s, u"100002"_s}, {u"LGLASCODE"_s, u"100002"_s},
        {u"RDURCHM"_s, u"65"_s}, {u"LDURCHM"_s, u"65"_s}, {u"RSPHAERE"_s, -1.25}, {u"LSPHAERE"_s, 2.25},
        {u"RZYLINDER"_s, -0.5}, {u"RACHSE"_s, 90}, {u"LZYLINDER"_s, 0.0}, {u"PD_R"_s, 32.3}, {u"PD_L"_s, 31.7},
        {u"H_R"_s, 20.0}, {u"H_L"_s, 21.0}, {u"RINKLINATION"_s, -1.0}, {u"RWRAP"_s, -1.0},
        {u"RRANDDICKE"_s, 0.0}, {u"LRANDDICKE"_s, 0.0}, {u"RIMITTE"_s, none}, {u"LIMITTE"_s, none},
    };
}

// The row is taken by value, so the caller's map stays as it is. A key already present is
// replaced, so the changes win over the row.
QVariantMap With(QVariantMap row, const QVariantMap &changes)
{
    for (auto it = changes.cbegin(); it != changes.cend(); ++it)
        row.insert(it.key(), it.value());
    return row;
}

QVariantMap ShapeRow(int auftnr, const QVariantMap &changes)
{
    // Built in two layers: the frame and edging values go over the base row, then the changes of
    // the case over both. A case can thus turn Metall into Bohrbrille without repeating the other
    // columns.
    return With(With(BaseRow(auftnr), {{u"TRACERBIN"_s, StoredShape()}, {u"FASSUNGSNAME"_s, u"Brille 7"_s},
                                       {u"BOX_A"_s, 52.0}, {u"BOX_B"_s, 38.4}, {u"BOX_STEG"_s, 18.0},
                                       {u"SIZECORR"_s, 0.5}, {u"FRAMEMATERIAL"_s, u"Metall"_s},
                                       {u"EDGINGPOLISH"_s, 1}, {u"EDGINGCHAMFER"_s, u"Keine Fase"_s}}),
                changes);
}

// One stored row with what its item must and must not contain. A fragment may span several
// elements, so it fixes their order and nesting as well as their values.
struct ItemCase
{
    const char *what;
    QVariantMap row;
    QString supplier;
    QStringList present; // fragments of the unindented item
    QStringList absent;
    // By how much the counter must grow. It counts lens entries and not pieces: the stock line has
    // a quantity of 4 and still counts 1.
    int lenses;
};

OrderItemContext ContextOn(OrderEntryCatalogue &catalogue, const QString &supplier)
{
    OrderItemContext c;
    c.supplier = supplier;
    c.tracerType = u"TRC-7"_s;
    // Both catalogues are needed because an order with a complete frame is judged by the other
    // one. That one has no options here, so the complete-frame case gets no backVertexDistance
    // although RHSA is 14.0, while the plain order with 13.94 does.
    c.hasOption = CatalogueOrderOptions(*catalogue.lens, *catalogue.frame);
    // A key without a caption gives a question mark and the key, which is neither empty nor equal
    // to a text the rows store.
    c.tr = [](const QString &key) { return kCaptions.value(key, u"?"_s + key); };
    return c;
}

// The document unindented, for fragment checks.
QString Compact(const B2bRezod::Document &d)
{
    B2bRezodProfile p = SendingRunProfile();
    // Line breaks and indentation between the elements would split the fragments, which are
    // written as one run of text.
    p.indented = false;
    return WriteB2bRezod(d, p);
}

// The whole document with a fixed header and environment.
QByteArray Whole(B2bRezod::Document d)
{
    // Works on its own copy, so the caller's document keeps just what WriteOrderItem put there.
    // The date and names are constants, which lets two documents be compared byte for byte.
    d.header.customerNumber = u"4711"_s;
    d.header.created = QDateTime(QDate(2026, 12, 18), QTime(9, 5, 7));
    d.header.softwareName = u"ZK4Connect"_s;
    d.header.softwareVersion = u"01.12.2026"_s;
    d.header.catalogueName = u"sf6"_s;
    d.header.catalogueRelease = u"20261201"_s;
    d.environment = B2bRezod::Environment{u"KASSE1"_s, QString(), u"optik"_s};
    return WriteB2bRezod(d, SendingRunProfile()).toUtf8();
}

// The test catalogue with lens 100002 offering all seven order options in
// the lens catalogue (none in the complete-frame one).
struct WriterCatalogue
{
    explicit WriterCatalogue(DbEngine engine)
        : catalogue(engine, OrderEntryCatalogue::Kind::QXD)
    {
        // Only this lens code gets options. A row with 300001 on the right therefore loses its
        // pantoscopic angle, although RINKLINATION is 5.0.
        catalogue.addOrderOptions(u"100002"_s, OrderEntryCatalogue::sevenOrderOptions());
    }
    // Inserts the row and reads it back by its AUFTNR, so the terms carry the values as the engine
    // returns them. The number must be new in this catalogue, as it is the only key used for
    // reading.
    OrderRowTerms stored(const QVariantMap &row)
    {
        catalogue.addOrder(row);
        std::optional<OrderRowTerms> terms = OrderRowTerms::Read(*catalogue.orders, row.value(u"AUFTNR"_s).toInt());
        // Throws because the fatal GoogleTest checks work only in functions that return void.
        if (!terms)
            throw std::runtime_error("the stored row was not read back");
        return std::move(*terms);
    }
    OrderEntryCatalogue catalogue;
};

class OrderItemWriterTest : public ::testing::TestWithParam<DbEngine>
{
protected:
    OrderItemWriterTest()
        : w(GetParam())
        , catalogue(w.catalogue)
    {
    }
    OrderItemContext context(const QString &supplier) { return ContextOn(catalogue, supplier); }
    static QString compact(const B2bRezod::Document &d) { return Compact(d); }
    static QByteArray whole(const B2bRezod::Document &d) { return Whole(d); }

    // Must stay above the reference: members are initialised in the order of their declaration,
    // and catalogue binds to a part of w.
    WriterCatalogue w;
    OrderEntryCatalogue &catalogue;
};

// The fixture rows: every edge case of the filling rules.
QList<ItemCase> ItemCases()
{
    // Used for LACHSE in the case of a cylinder without an axis: a power of -0.5 is still written
    // with an axis, which is then 0.
    const QVariant none(QMetaType::fromType<double>());
    // Each case takes the next number, beginning with 801. The entries of a braced list are
    // evaluated from left to right, so every call gives the same rows the same numbers, which the
    // comparison of the two engines needs.
    int n = 800;
    // A diameter column can hold two values: 6570 beside an empty second column gives physical 65
    // and optical 70, and after opt the pair comes from the second column, so 6065 gives 60 and
    // 65. Two single numbers, 70 and 65, give physical 65 and encoded 70. The supplier changes
    // values as well: NORVA gets the drill hole's x negated, 12.5 as -12.50, and 40 % as 40, while
    // LUMA keeps 12.50 and gets 70 % as 0.7.
    return {
        {"stock line", With(BaseRow(++n), {{u"RRANDDICKE"_s, 99.99}, {u"RMITTENDIC"_s, 4.0}, {u"GOODSPARTS"_s, u"4711"_s}}),
         u"NORVA"_s,
         {u"<manufacturer>ZD</manufacturer><stockLens quantity=\"4\" side=\"UNDEFINED\"><commercialCode>100002</commercialCode>"
          u"<rxData><sphere>-1.25</sphere><cylinder><power>-0.5</power><axis>90</axis></cylinder></rxData>"
          u"<diameter><physical>65</physical></diameter></stockLens></item>"_s},
         {u"<pair>"_s, u"<frame"_s, u"multiplePair"_s},
         1},
        {"right-only order, near distance from the right", With(BaseRow(++n), {{u"LGLASCODE"_s, u""_s}, {u"RINAEHE"_s, 40.0}, {u"LINAEHE"_s, 33.0}}),
         u"LUMA"_s,
         {u"<referenceNo>K-17</referenceNo><referenceText>Müller</referenceText><pair><patient><id></id><name>Meier</name>"
          u"<nearObjectDistance>40</nearObjectDistance></patient><lens side=\"RIGHT\""_s,
          u"<thicknessMatching>false</thicknessMatching><weightMatching>false</weightMatching>"
          u"<prismMatching>false</prismMatching><baseMatching>false</baseMatching></pair></item>"_s},
         {u"side=\"LEFT\""_s, u"<manufacturer"_s, u"<frame"_s},
         1},
        {"balancing lens", With(BaseRow(++n), {{u"RSPHAERE"_s, 93.0}}), u"NORVA"_s,
         {u"<lens side=\"RIGHT\" balancingLens=\"true\" virtualLens=\"false\" quantity=\"1\"><commercialCode>100002</commercialCode>"
          u"<rxData><sphere>0</sphere></rxData>"_s},
         {}, 2},
        {"sphere without cylinder, cylinder without axis", With(BaseRow(++n), {{u"LZYLINDER"_s, -0.5}, {u"RZYLINDER"_s, 0.0}, {u"LACHSE"_s, none}}), u"NORVA"_s,
         {u"<rxData><sphere>-1.25</sphere></rxData>"_s,
          u"<rxData><sphere>2.25</sphere><cylinder><power>-0.5</power><axis>0</axis></cylinder></rxData>"_s},
         {}, 2},
        {"the three diameter forms",
         With(BaseRow(++n), {{u"RDURCHM"_s, u"6570"_s}, {u"RDURCHM2"_s, u""_s}, {u"LDURCHM"_s, u"opt"_s}, {u"LDURCHM2"_s, u"6065"_s}}),
         u"NORVA"_s,
         {u"<diameter><physical>65</physical><optical>70</optical></diameter>"_s,
          u"<diameter><physical>60</physical><optical>65</optical></diameter>"_s},
         {u"<encoded>"_s}, 2},
        {"encoded diameter", With(BaseRow(++n), {{u"RDURCHM"_s, u"70"_s}, {u"RDURCHM2"_s, u"65"_s}}), u"NORVA"_s,
         {u"<diameter><physical>65</physical><encoded>70</encoded></diameter>"_s}, {}, 2},
        {"frame without shape, inclination 0", With(BaseRow(++n), {{u"RINKLINATION"_s, 0.0}}), u"NORVA"_s,
         {u"<frame quantity=\"0\"><material>SPECIAL</material><pantoscopicAngle>0.0</pantoscopicAngle></frame>"
          u"<thicknessMatching>"_s},
         {u"<edging"_s, u"frameBowAngle"_s}, 2},
        // the right lens decides for the right columns' values
        {"frame without shape, right lens without the options",
         With(BaseRow(++n), {{u"RGLASCODE"_s, u"300001"_s}, {u"RINKLINATION"_s, 5.0}, {u"RWRAP"_s, 4.0}}), u"NORVA"_s,
         {u"<frame quantity=\"0\"><material>SPECIAL</material></frame>"_s}, {u"pantoscopicAngle"_s}, 2},
        {"frame without shape, left lens only", With(BaseRow(++n), {{u"RGLASCODE"_s, u""_s}, {u"RINKLINATION"_s, 5.0}, {u"RWRAP"_s, 4.0}}),
         u"NORVA"_s,
         {u"<material>SPECIAL</material><pantoscopicAngle>5.0</pantoscopicAngle><frameBowAngle>4.0</frameBowAngle></frame>"_s},
         {}, 1},
        {"drilled frame for a configuration that negates x, with a slot",
         ShapeRow(++n, {{u"FRAMEMATERIAL"_s, u"Bohrbrille"_s}, {u"DP1_R_X"_s, 12.5}, {u"DP1_R_Y"_s, 3.5}, {u"DP1_R_DM"_s, 1.4},
                        {u"DP2_L_X"_s, -10.0}, {u"DP2_L_Y"_s, 2.0}, {u"DP2_L_X1"_s, -13.0}, {u"DP2_L_Y1"_s, 2.5}, {u"DP2_L_DM"_s, 1.2}}),
         u"NORVA"_s,
         {u"<material>DRILLED</material><shape><tracerData><tracerType>TRC-7</tracerType><tracerVersion>?</tracerVersion>"
          u"<binaries format=\"OMA3.02\">"_s,
          u"<adjustion>0.50</adjustion></tracerData></shape><boxWidth>52</boxWidth><boxHeight>38.4</boxHeight>"
          u"<distanceBetweenLenses>18</distanceBetweenLenses><drillHoles side=\"RIGHT\"><cDrillHole><point><x>-12.50</x><y>3.5</y></point>"
          u"<diameterHole>1.4</diameterHole></cDrillHole></drillHoles><drillHoles side=\"LEFT\"><cDrillHole>"
          u"<point><x>10.00</x><y>2</y></point><point><x>13.00</x><y>2.5</y></point><diameterHole>1.2</diameterHole>"_s,
          u"<ShapeDataSource>Brille 7</ShapeDataSource>"_s},
         {u"<model>"_s, u"<pantoscopicAngle>"_s}, 2},
        {"drilled frame elsewhere keeps x and names the model",
         ShapeRow(++n, {{u"FRAMEMATERIAL"_s, u"Bohrbrille"_s}, {u"DP1_R_X"_s, 12.5}, {u"DP1_R_Y"_s, 3.5}, {u"DP1_R_DM"_s, 1.4}}),
         u"LUMA"_s, {u"<material>DRILLED</material><model>Brille 7</model><shape>"_s, u"<x>12.50</x>"_s}, {}, 2},
        {"complete-frame order",
         ShapeRow(++n, {{u"KBNUMMER"_s, u"KB-1"_s}, {u"KBFASSUNG"_s, u"FR-42"_s}, {u"SF6ID"_s, u"CF1"_s}, {u"RHSA"_s, 14.0},
                        {u"EDGINGTYPE"_s, u"Nach Form"_s}}),
         u"LUMA"_s,
         {u"<material>METAL</material><commercialCode>FR-42</commercialCode><shape>"_s,
          u"<edging edgingType=\"ORDEREDFRAME\"><bevel><type>BEVEL</type></bevel><polish>true</polish></edging>"_s},
         {u"<model>"_s, u"backVertexDistance"_s, u"<chamfer"_s}, 2},
        {"vertex distance from the lens catalogue", With(BaseRow(++n), {{u"RHSA"_s, 13.94}}), u"NORVA"_s,
         {u"<backVertexDistance rxDataNeedRecalculation=\"false\">13.9</backVertexDistance>"_s}, {}, 2},
        {"nylor with groove values, grooved, automatic and back",
         ShapeRow(++n, {{u"FRAMEMATERIAL"_s, u"Nylor"_s}, {u"BEVELTYPE"_s, u"Nut"_s}, {u"EDGINGPOSTYPE"_s, u"Automatisch"_s},
                        {u"EDGINGPOSTYPEVALUE"_s, u"Hinten"_s}, {u"GROOVEDEPTH"_s, 0.6}, {u"GROOVEWIDTH"_s, 0.8},
                        {u"EDGINGTYPE"_s, u"Kein Randen"_s}, {u"EDGINGCHAMFER"_s, u"Fase vorne"_s}, {u"EDGINGPOLISH"_s, 0}}),
         u"NORVA"_s,
         {u"<edging edgingType=\"NONE\"><bevel><type>GROOVED</type><position posType=\"AUTO\">0</position>"
          u"<position posType=\"BACK\">0</position><grooveDepth>0.6</grooveDepth><grooveWidth>0.8</grooveWidth></bevel>"
          u"<polish>false</polish><chamfer position=\"FRONT\">MEDIUM</chamfer></edging>"_s},
         {}, 2},
        {"front position with angle, flat, chamfer back",
         ShapeRow(++n, {{u"BEVELTYPE"_s, u"Flach"_s}, {u"EDGINGPOSTYPEVALUE"_s, u"Vorne"_s}, {u"RGRAVANG"_s, 1.5},
                        {u"EDGINGCHAMFER"_s, u"Fase hinten"_s}, {u"GROOVEDEPTH"_s, 0.6}}),
         u"NORVA"_s,
         {u"<bevel><type>FLAT</type><position posType=\"FRONT\">1.50</position></bevel><polish>true</polish>"
          u"<chamfer position=\"BACK\">MEDIUM</chamfer>"_s},
         {u"grooveDepth"_s}, 2},
        {"front position without angle, chamfer both",
         ShapeRow(++n, {{u"EDGINGPOSTYPEVALUE"_s, u"Vorne"_s}, {u"EDGINGCHAMFER"_s, u"Fase beidseitig"_s}}), u"NORVA"_s,
         {u"<position posType=\"FRONT\">0</position>"_s, u"<chamfer position=\"BOTH\">MEDIUM</chamfer>"_s}, {}, 2},
        {"relation for NORVA, thin chamfer", ShapeRow(++n, {{u"EDGINGPOSTYPEVALUE"_s, u"40 %"_s}, {u"EDGINGCHAMFER"_s, u"fein"_s}}),
         u"NORVA"_s, {u"<position posType=\"RELATION\">40</position>"_s, u"<chamfer>THIN</chamfer>"_s}, {}, 2},
        {"relation elsewhere", ShapeRow(++n, {{u"EDGINGPOSTYPEVALUE"_s, u"70 %"_s}, {u"FRAMEMATERIAL"_s, u"Kunststoff"_s}}),
         u"LUMA"_s, {u"<material>PLASTIC</material>"_s, u"<position posType=\"RELATION\">0.7</position>"_s}, {}, 2},
        {"goods parts, remark with TAN, ship-to, colour and options",
         With(BaseRow(++n), {{u"GOODSPARTS"_s, u"4711"_s}, {u"TANCODE"_s, u"T9"_s}, {u"BEMERKUNG"_s, u"eilig"_s},
                             {u"LIEFERKUNDE"_s, u"777"_s}, {u"RFARBCODE"_s, u"FA01"_s}, {u"RFARBZUSAT"_s, u"70%"_s},
                             {u"RZU1"_s, u"ET01"_s}, {u"RZU6"_s, u"HC01"_s}, {u"INITIALEN"_s, u"HM"_s},
                             {u"RP1_CODE"_s, u"P"_s}, {u"RP1_WERT"_s, 1.5}, {u"RP1_ACHSE"_s, 270},
                             {u"LP1_CODE"_s, u"D"_s}, {u"LP1_WERT"_s, 2.0}, {u"LP1_ACHSE"_s, 12}}),
         u"NORVA"_s,
         {u"<item><remark>TAN=T9;eilig</remark><parties role=\"SHIPTO\"><id>777</id></parties>"_s,
          u"<prism><power>1.5</power><base>270</base></prism>"_s,
          u"<coating coatingType=\"COLOR\"><commercialCode>FA0</commercialCode><colorName>70%</colorName></coating>"
          u"<coating coatingType=\"OTHER\"><commercialCode>ET01  </commercialCode></coating>"
          u"<coating coatingType=\"OTHER\"><commercialCode>HC01  </commercialCode></coating>"_s,
          u"<decentration><length>2</length><direction>12</direction></decentration>"_s,
          u"<engraving>HM</engraving><experimental><remarkProduction>70%</remarkProduction>"_s,
          u"</pair><multiplePair><referenceNo>4711"_s},
         {}, 2},
    };
}

TEST_P(OrderItemWriterTest, EachRowGivesItsItem)
{
    const QList<ItemCase> cases = ItemCases();
    // The list and the counter live outside the loop and run on over all rows, whereas each row
    // gets a document of its own. This shows that WriteOrderItem adds to the totals and does not
    // start them anew.
    QString sent;
    int counter = 0;
    int expectedCount = 0;
    QString expectedSent;
    for (const ItemCase &c : cases) {
        catalogue.addOrder(c.row);
        const int auftnr = c.row.value(u"AUFTNR"_s).toInt();
        const std::optional<OrderRowTerms> row = OrderRowTerms::Read(*catalogue.orders, auftnr);
        // Has to end the test, because the optional is dereferenced below.
        ASSERT_TRUE(row.has_value()) << c.what;
        B2bRezod::Document document;
        WriteOrderItem(*row, context(c.supplier), document, counter, sent);
        expectedCount += c.lenses;
        // Each number is preceded by a comma, the first one too, so the list begins with ,801,802.
        expectedSent += u",%1"_s.arg(auftnr);
        const QString xml = compact(document);
        for (const QString &f : c.present)
            EXPECT_TRUE(xml.contains(f)) << c.what << "\n  lacks " << f.toStdString() << "\n  in " << xml.toStdString();
        for (const QString &f : c.absent)
            EXPECT_FALSE(xml.contains(f)) << c.what << "\n  has " << f.toStdString();
        // Validated as a whole document, since the fragment text above has no header values or
        // environment filled in.
        const SchemaVerdict verdict = CheckAgainstSchema(whole(document));
        EXPECT_TRUE(verdict.valid) << c.what << ": " << verdict.errors.toStdString();
    }
    EXPECT_EQ(counter, expectedCount);
    EXPECT_EQ(sent, expectedSent);
}

// Texts the XML must escape or leave out, and the longest texts the columns
// hold: the document stays well-formed and valid. A shape that is not one
// is reported with the order's number and changes nothing.
TEST_P(OrderItemWriterTest, BadInputGivesAValidDocumentOrAClearError)
{
    // Combines markup, both kinds of quotes, a line break, a character beyond the basic plane and
    // control characters. It has 45 UTF-16 units, so left(50) keeps all of it, while left(15) ends
    // inside &amp; and leaves &am, which must be escaped like any other text.
    const QString awkward = u"<a href=\"x\">&amp; 'q'\r\nline; two \u03A9\u2713\U0001F600 \u0001\u000B\u001F end"_s;
    // The first row has nothing but its number, so all its other columns are read as not set.
    const QVariantMap rows[] = {
        {{u"AUFTNR"_s, 901}},
        With(BaseRow(902), {{u"KOMMTEXT"_s, awkward.left(50)}, {u"KOMMTEXT2"_s, QString(240, u'x') + awkward.left(15)},
                            {u"BEMERKUNG"_s, (awkward + QString(80, u'r')).left(80)}, {u"KOMMNR"_s, u"<&>"_s},
                            {u"RFARBZUSAT"_s, awkward.left(14)}, {u"FASSUNGSNAME"_s, awkward.left(50)},
                            {u"INITIALEN"_s, u"<&\u0002"_s}, {u"LIEFERKUNDE"_s, u"a;b\r\n"_s}}),
        ShapeRow(903, {{u"FASSUNGSNAME"_s, awkward.left(50)}, {u"EDGINGCHAMFER"_s, u"\u0003<"_s}}),
    };
    int counter = 0;
    QString sent;
    for (const QVariantMap &values : rows) {
        const OrderRowTerms row = w.stored(values);
        B2bRezod::Document document;
        WriteOrderItem(row, context(u"LUMA"_s), document, counter, sent);
        const QByteArray xml = whole(document);
        const SchemaVerdict verdict = CheckAgainstSchema(xml);
        EXPECT_TRUE(verdict.valid) << values.value(u"AUFTNR"_s).toInt() << ": " << verdict.errors.toStdString();
        // XML 1.0 allows these characters neither directly nor as references, so they have to be
        // dropped; escaping them would not help.
        EXPECT_FALSE(xml.contains('\x01') || xml.contains('\x0B') || xml.contains('\x02') || xml.contains('\x03'));
    }
    // the row of NULLs has no lens: the counter counts the lenses of the others
    EXPECT_EQ(counter, 4);
    // The order without a lens is listed too: being sent does not depend on the number of lenses.
    EXPECT_EQ(sent, u",901,902,903"_s);

    // One text is not hexadecimal at all; the other begins with valid digits and fails only at its
    // last character.
    for (const QString &shape : {u"ZZ-not-hex"_s, u"4142\u00e4"_s}) {
        // The length of the shape text keeps the order numbers apart: 10 characters give 914, 5
        // give 909. Each round thus reads back its own row.
        const OrderRowTerms row = w.stored(ShapeRow(904 + int(shape.size()), {{u"TRACERBIN"_s, shape}}));
        B2bRezod::Document document;
        // Counter and list still hold the totals of the three orders above, so a reset to zero or
        // empty would be noticed as well as an addition.
        const int before = counter;
        const QString sentBefore = sent;
        try {
            WriteOrderItem(row, context(u"LUMA"_s), document, counter, sent);
            ADD_FAILURE() << "no error for the shape " << shape.toStdString();
        } catch (const OrderItemError &e) {
            EXPECT_TRUE(e.message().contains(row.trimmed(u"AUFTNR"_s))) << e.message().toStdString();
        }
        // No half-built item may remain: after the error, the document, the counter and the list
        // still describe only orders that were written.
        EXPECT_TRUE(document.items.isEmpty());
        EXPECT_EQ(counter, before);
        EXPECT_EQ(sent, sentBefore);
    }
}

ZK_ON_BOTH_ENGINES(OrderItemWriterTest);

// The same rows on both engines give the same bytes (fixed clock and
// environment): no float noise, no engine's text forms.
TEST(OrderItemWriterEnginesTest, BothEnginesGiveByteEqualDocuments)
{
    QByteArray documents[2];
    int index = 0;
    // Each engine gets its own catalogue, counter and list, and all rows go into one document, so
    // an influence of one row on the next would show up as well.
    for (const DbEngine engine : {DbEngine::SQLite, DbEngine::MySQL}) {
        WriterCatalogue w(engine);
        B2bRezod::Document document;
        int counter = 0;
        QString sent;
        for (const ItemCase &c : ItemCases())
            WriteOrderItem(w.stored(c.row), ContextOn(w.catalogue, c.supplier), document, counter, sent);
        documents[index++] = Whole(document);
    }
    // Two empty results would be equal too, so this is checked before the comparison.
    EXPECT_FALSE(documents[0].isEmpty());
    EXPECT_EQ(documents[0].toStdString(), documents[1].toStdString());
    const SchemaVerdict verdict = CheckAgainstSchema(documents[0]);
    EXPECT_TRUE(verdict.valid) << verdict.errors.toStdString();
    writeFileBytes(qEnvironmentVariable("ZK_TEST_ARTIFACT_DIR") + u"/transfer-fixture-rows.xml"_s, documents[0]);
}

// One stored order written with the one-order document's profile and with
// the sending run's: the shape of the tree differs where the two formats do.
TEST(OrderItemWriterProfilesTest, OneOrderWithBothProfiles)
{
    WriterCatalogue w(DbEngine::SQLite);
    // The row is chosen to reach the places where the formats part: a drill hole, a vertex
    // distance, a right cylinder with an axis and a shape with its size correction.
    const OrderRowTerms row = w.stored(ShapeRow(
        950, {{u"FRAMEMATERIAL"_s, u"Bohrbrille"_s}, {u"DP1_R_X"_s, 12.5}, {u"DP1_R_Y"_s, 3.5}, {u"DP1_R_DM"_s, 1.4},
              {u"RHSA"_s, 13.94}, {u"EDGINGCHAMFER"_s, u"Fase vorne"_s}}));
    B2bRezod::Document document;
    int counter = 0;
    QString sent;
    // The item is written into the document once and turned into text twice, so each difference
    // between the two texts comes from the profile alone.
    WriteOrderItem(row, ContextOn(w.catalogue, u"LUMA"_s), document, counter, sent);

    B2bRezodProfile oneOrder;
    oneOrder.indented = false;
    B2bRezodProfile sending = SendingRunProfile();
    sending.indented = false;
    const QString a = WriteB2bRezod(document, oneOrder);
    const QString b = WriteB2bRezod(document, sending);
    // The one-order form calls the cylinder's axis base, gives the hole's diameter as z and puts
    // the matching flags into attributes of pair. It also writes the empty deliveryMethod and
    // manufacturer, which the sending run leaves out.
    const struct
    {
        const char16_t *oneOrder;
        const char16_t *sendingRun;
    } differences[] = {
        {u"<referenceText>Müller</referenceText><deliveryMethod></deliveryMethod><manufacturer></manufacturer><pair "
         u"thicknessMatching=\"0\" weightMatching=\"false\" prismMatching=\"false\" baseMatching=\"false\"><patient>",
         u"<referenceText>Müller</referenceText><pair><patient>"},
        {u"<cylinder><power>-0.5</power><base>90</base></cylinder>", u"<cylinder><power>-0.5</power><axis>90</axis></cylinder>"},
        {u"<backVertexDistance>13.9</backVertexDistance>",
         u"<backVertexDistance rxDataNeedRecalculation=\"false\">13.9</backVertexDistance>"},
        {u"</binaries></tracerData><adjustion>0.50</adjustion></shape>",
         u"</binaries><adjustion>0.50</adjustion></tracerData></shape>"},
        {u"<point><x>12.50</x><y>3.5</y><z>1.4</z></point></cDrillHole>",
         u"<point><x>12.50</x><y>3.5</y></point><diameterHole>1.4</diameterHole></cDrillHole>"},
        {u"</edging></pair></item>",
         u"</edging><thicknessMatching>false</thicknessMatching><weightMatching>false</weightMatching>"
         u"<prismMatching>false</prismMatching><baseMatching>false</baseMatching></pair></item>"},
    };
    // Each form is looked for in both texts, as a profile that wrote both forms side by side would
    // pass a search for its own form only.
    for (const auto &d : differences) {
        const QString one = QString::fromUtf16(d.oneOrder), run = QString::fromUtf16(d.sendingRun);
        EXPECT_TRUE(a.contains(one)) << one.toStdString() << "\n  in " << a.toStdString();
        EXPECT_FALSE(a.contains(run)) << run.toStdString();
        EXPECT_TRUE(b.contains(run)) << run.toStdString() << "\n  in " << b.toStdString();
        EXPECT_FALSE(b.contains(one)) << one.toStdString();
    }
    // the schema is the sending run's: the one-order form does not pass it
    EXPECT_TRUE(CheckAgainstSchema(Whole(document)).valid);
    B2bRezod::Document withHeader = document;
    withHeader.environment = B2bRezod::Environment{};
    EXPECT_FALSE(CheckAgainstSchema(WriteB2bRezod(withHeader, B2bRezodProfile{}).toUtf8()).valid);
}

} // namespace
