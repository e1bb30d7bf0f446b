/*
 * Checks how ORVEX session lists and measurements become dialog contents, first on fixed XML, then
 * through calls to a simulated supplier. A measurement arrives in two answers: the first fills the
 * field texts, shape name and boxing values, and the second may replace the shape with a traced
 * OMA record. That order matters, because the first answer's shape has to remain when the second
 * fails. The service tests also depend on process-wide Init settings, which their set-up writes
 * before each test.
 */
#include "DataHelpers.h"
#include "OrvexMeasurements.h"
#include "ServiceTestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

using namespace Qt::StringLiterals;

namespace {

// Names are relative to the orvex test data folder, so one starting with ../ reaches a sibling
// folder, as in measuredHex().
QByteArray fixture(const QString &name)
{
    return readFileBytes(testDataPath(u"orvex/"_s + name));
}

// Row order is kept, so comparing the result checks the sorting as well as the content.
QStringList ids(const QList<Orvex::Session> &rows)
{
    QStringList list;
    for (const Orvex::Session &row : rows)
        list.append(row.id);
    return list;
}

// The OMA answer of a record, as the service sends it.
QString omaAnswer(const QString &hex, const QString &a = u"50"_s, const QString &b = u"40"_s)
{
    // The boxing values 50, 40 and 18 differ from the 52.5, 38 and 17 of the standard-shape
    // fixture, so a test can tell which answer a value came from. An empty hex text gives an empty
    // OMAData element.
    return u"<?xml version=\"1.0\"?><ORVEXGetMeasurementOMA><OMAData>"_s + hex + u"</OMAData><AValue>"_s + a
        + u"</AValue><BValue>"_s + b + u"</BValue><DBLValue>18</DBLValue></ORVEXGetMeasurementOMA>"_s;
}

// Latin-1 maps each byte of the file to one character, so no byte is lost before the hex
// conversion.
QString measuredHex()
{
    return TextToHex(QString::fromLatin1(fixture(u"../formats/ascii400_right.oma"_s)));
}

// EnabledGroups() turns a tab number into five switches. The numbers -1, 0 and 2 enable nothing.
// For 99 the flags decide: PL_99 alone gives the fifth switch, and the other four flags together
// give the first four.
TEST(OrvexGroups, EachTabEnablesItsValueGroups)
{
    using G = Orvex::Groups;
    Orvex::Flags99 none;
    Orvex::Flags99 onlyLength;
    onlyLength.PL_99 = true;
    Orvex::Flags99 fitting;
    fitting.HSA_99 = fitting.VNW_99 = fitting.FSW_99 = fitting.OBJ_99 = true;
    const struct
    {
        int indivTyp;
        Orvex::Flags99 flags;
        G expected;
    } cases[] = {
        {-1, none, {}},
        {0, fitting, {}},
        {1, none, {true, true, false, true, false}},
        {3, none, {true, true, true, false, true}},
        {14, none, {false, false, false, true, false}},
        {19, none, {false, false, false, true, true}},
        {28, none, {true, true, true, true, true}},
        {2, none, {}},
        {99, none, {}},
        {99, onlyLength, {false, false, false, false, true}},
        {99, fitting, {true, true, true, true, false}},
        {3, onlyLength, {true, true, true, false, true}}, // the flags count only for the free tab
    };
    for (const auto &c : cases) {
        const G g = Orvex::EnabledGroups(c.indivTyp, c.flags);
        EXPECT_EQ(g, c.expected) << "IndivTyp " << c.indivTyp << ": " << g.vertexDistance << g.tilt << g.wrap
                                 << g.readingDistance << g.progressionLength;
    }
}

TEST(OrvexSessions, TheDateIsReadByPosition)
{
    // Characters are taken from fixed positions: 2026-1-1 fails because the missing zeros shift
    // what follows. The numbers must also form a possible moment, so month 13, hour 24 and 29
    // February 2025 are turned down, as is a date without a time.
    const struct
    {
        QString date;
        QString shown; // empty: no possible date
        // Days since 30 December 1899, with the time as a fraction in eight decimals. In the first
        // row 09:05:00 is 32700 of 86400 seconds, which gives .37847222 after day 46374.
        QString key;
    } cases[] = {
        {u"2026-12-18 09:05:00"_s, u"18.12.2026 09:05:00"_s, u"46374.37847222"_s},
        {u"1899-12-30 12:00:00"_s, u"30.12.1899 12:00:00"_s, u"0.50000000"_s},
        {u"2024-02-29T23:59:59Z"_s, u"29.02.2024 23:59:59"_s, u"45351.99998843"_s}, // other separators are not read
        {u"2026-13-01 10:00:00"_s, {}, {}},
        {u"2025-02-29 10:00:00"_s, {}, {}},
        {u"2026-12-01 24:00:00"_s, {}, {}},
        {u"2026-1-1 10:00:00"_s, {}, {}},
        {u"2026-12-01"_s, {}, {}},
        {u""_s, {}, {}},
        {u"abcd-ef-gh ij:kl:mn"_s, {}, {}},
    };
    for (const auto &c : cases) {
        const auto result = Orvex::SessionDate(c.date);
        if (c.shown.isEmpty()) {
            EXPECT_FALSE(result) << c.date.toStdString();
            continue;
        }
        // The lines below dereference the result, so an empty one has to end the test here.
        ASSERT_TRUE(result) << c.date.toStdString();
        EXPECT_EQ(result->first, c.shown) << c.date.toStdString();
        EXPECT_EQ(result->second, c.key) << c.date.toStdString();
    }
}

TEST(OrvexSessions, SessionsOfSeveralDaysAreOrderedByDateAndTime)
{
    const Orvex::SessionList list = Orvex::ParseSessions(fixture(u"sessions.xml"_s));
    EXPECT_TRUE(list.complete);
    EXPECT_EQ(ids(list.rows), (QStringList{u"S-050"_s, u"S-100"_s, u"S-200"_s, u"S-300"_s}));
    // Index 1 is S-100. With a list that is too short, value() gives a default Session, so the
    // comparisons fail without an out-of-range access.
    const Orvex::Session &first = list.rows.value(1);
    EXPECT_EQ(first.firstName, u"Anna"_s);
    EXPECT_EQ(first.lastName, u"Berg"_s);
    EXPECT_EQ(first.shownDate, u"01.12.2026 16:30:15"_s);
    EXPECT_EQ(first.lensType, u"Einstärken"_s);
}

// A date that cannot be read ends the parsing. The rows before it are kept, and complete turns
// false so that a caller can tell a shortened list from a whole one.
TEST(OrvexSessions, AnImpossibleDateEndsTheListThere)
{
    const Orvex::SessionList list = Orvex::ParseSessions(fixture(u"sessions-bad-date.xml"_s));
    EXPECT_FALSE(list.complete);
    EXPECT_EQ(ids(list.rows), QStringList{u"S-1"_s});
}

TEST(OrvexSessions, BadAnswersGiveNoRows)
{
    // The third answer lacks its last end tag. It holds a full session with a good date and still
    // gives no rows, unlike an impossible date, which keeps the rows before it.
    const QByteArray cases[] = {
        "no xml at all",
        "<?xml version=\"1.0\"?><!DOCTYPE a [<!ENTITY x \"y\">]><a><sessions><s><id>&x;</id></s></sessions></a>",
        "<a><sessions><s><id>1</id><date>2026-12-01 10:00:00</date></s>",
        "<a><nothing/></a>",
        "",
    };
    for (const QByteArray &answer : cases) {
        const Orvex::SessionList list = Orvex::ParseSessions(answer);
        EXPECT_FALSE(list.complete) << answer.constData();
        EXPECT_TRUE(list.rows.isEmpty()) << answer.constData();
    }
}

// The second argument is the code in use so far. A known supplier replaces it, and an unknown one
// hands it back. Upper and lower case count, so the last name is unknown and the empty code comes
// back.
TEST(OrvexManufacturer, TheCodeFollowsTheSupplier)
{
    EXPECT_EQ(Orvex::ManufacturerCode(u"NORVA"_s, {}), u"VEJK"_s);
    EXPECT_EQ(Orvex::ManufacturerCode(u"BRAVIK"_s, u"VEJK"_s), u"VKQ"_s);
    EXPECT_EQ(Orvex::ManufacturerCode(u"TOLMIK"_s, {}), u"KWJ"_s);
    EXPECT_EQ(Orvex::ManufacturerCode(u"OTHER"_s, u"VKQ"_s), u"VKQ"_s) << "another supplier keeps the code";
    EXPECT_EQ(Orvex::ManufacturerCode(u"norva"_s, {}), QString());
}

TEST(OrvexMeasurement, FieldsTakeTheirNumberForms)
{
    Orvex::Dialog d;
    d.reset();
    ASSERT_TRUE(d.applyMeasurement(fixture(u"measurement-standard-shape.xml"_s)));
    // Numbers are stored as display texts with two decimals, except for the reading distance and
    // the axes, which are whole numbers. The left near PD of 0 counts as not measured; subtracting
    // it would give an inset of 31.50 where the field has to stay empty.
    const std::pair<QString, QString> expected[] = {
        {u"EDFirstname"_s, u"Anna"_s},  {u"EDLastname"_s, u"Berg"_s},    {u"EDCustomerId"_s, u"12345"_s},
        {u"EDFrametype"_s, u"Vollrand"_s},
        {u"EDFarPDR"_s, u"32.00"_s},    {u"EDFarPDL"_s, u"31.50"_s},     {u"EDNearPDR"_s, u"29.50"_s},
        {u"EDNearPDL"_s, u"0.00"_s},    {u"EDHeightR"_s, u"22.35"_s},    {u"EDHeightL"_s, u"21.00"_s},
        {u"EDPanto"_s, u"7.46"_s},      {u"EDWrap"_s, u"5.00"_s},        {u"EDRVD"_s, u"12.50"_s},
        {u"EDReading"_s, u"381"_s},     {u"EDRXSphR"_s, u"-2.25"_s},     {u"EDRXSphL"_s, u"1.50"_s},
        {u"EDRXCylR"_s, u"-0.75"_s},    {u"EDRXCylL"_s, u"0.00"_s},      {u"EDRXAxeR"_s, u"175"_s},
        {u"EDRXAxeL"_s, u"5"_s},        {u"EDRXAddR"_s, u"2.25"_s},      {u"EDRXAddL"_s, u"2.25"_s},
        // far PD 32.0, near PD 29.5: the inset after one blank; no near PD: none
        {u"EDInsetR"_s, u" 2.50"_s},    {u"EDInsetL"_s, u""_s},
        // corridor 0 on the right takes the left's 12
        {u"EDCorrR"_s, u"12.00"_s},     {u"EDCorrL"_s, u"12.00"_s},
    };
    for (const auto &[field, text] : expected)
        EXPECT_EQ(d.fields.value(field), text) << field.toStdString();

    EXPECT_EQ(d.ShapeName, u"Form 4"_s);
    EXPECT_DOUBLE_EQ(d.BoxingA, 52.5);
    EXPECT_DOUBLE_EQ(d.BoxingB, 38);
    EXPECT_DOUBLE_EQ(d.BoxingDBL, 17);
    EXPECT_TRUE(d.shapeBoxVisible);
    // Each measure takes six characters, so 52.50 gets one blank in front, in addition to any
    // separating blank.
    EXPECT_EQ(d.shapeCaption, u"Form 2 verwenden ( 52.50mm x  38.00mm, Steg  17.00mm)"_s);
    EXPECT_FALSE(d.imageVisible);
}

// A length in the lens model wins over the corridor values and goes into both fields without
// decimals, as 14 and not 14.00.
TEST(OrvexMeasurement, TheLensModelsLengthReplacesTheCorridors)
{
    Orvex::Dialog d;
    d.reset();
    ASSERT_TRUE(d.applyMeasurement(fixture(u"measurement-lens-model.xml"_s)));
    EXPECT_EQ(d.fields.value(u"EDCorrR"_s), u"14"_s);
    EXPECT_EQ(d.fields.value(u"EDCorrL"_s), u"14"_s);
    EXPECT_EQ(d.fields.value(u"EDInsetR"_s), u" 2.00"_s);
    EXPECT_EQ(d.fields.value(u"EDRXAxeR"_s), u"0"_s) << "a missing element reads as 0";
    EXPECT_EQ(d.fields.value(u"EDCustomerId"_s), QString());
    EXPECT_FALSE(d.shapeBoxVisible);
}

TEST(OrvexMeasurement, CorridorAndLensModelRules)
{
    // Without a length in the model both fields get the mean of the two sides, (16 + 18) / 2 =
    // 17.00. A side of 0 counts as missing, so 0 and 12 give 12.00 and not 6.00. Text after the
    // model's number is dropped, as in PL 16 PL.
    const struct
    {
        QString right, left, model, expected;
    } cases[] = {
        {u"16"_s, u"18"_s, {}, u"17.00"_s},
        {u"0"_s, u"12"_s, {}, u"12.00"_s},
        {u"15.5"_s, u"0"_s, {}, u"15.50"_s},
        {u"0"_s, u"0"_s, {}, u"0.00"_s},
        {u"16"_s, u"18"_s, u"Comfort PL 14"_s, u"14"_s},
        {u"16"_s, u"18"_s, u"PL 16 PL"_s, u"16"_s},
        {u"16"_s, u"18"_s, u"Comfort PL14"_s, u"17.00"_s}, // no blank after PL
        {u"16"_s, u"18"_s, u"Comfort pl 14"_s, u"17.00"_s}, // only capitals
    };
    for (const auto &c : cases) {
        Orvex::Dialog d;
        d.reset();
        const QString answer = u"<a><measurements><CorridorR>"_s + c.right + u"</CorridorR><CorridorL>"_s + c.left
            + u"</CorridorL><LensModel>"_s + c.model + u"</LensModel></measurements></a>"_s;
        ASSERT_TRUE(d.applyMeasurement(answer.toUtf8()));
        EXPECT_EQ(d.fields.value(u"EDCorrR"_s), c.expected) << c.right.toStdString() << "/" << c.left.toStdString()
                                                            << " " << c.model.toStdString();
        EXPECT_EQ(d.fields.value(u"EDCorrL"_s), c.expected);
    }
}

// Code 1 is Form 3 and code 6 is Form 8, the code plus 2, while 7 to 9 have names of their own.
// The codes 10 and 0 clear the name but still show the shape box, because a LensShape element is
// there.
TEST(OrvexMeasurement, StandardShapeNamesByCode)
{
    const std::pair<QString, QString> cases[] = {
        {u"1"_s, u"Form 3"_s}, {u"6"_s, u"Form 8"_s}, {u"7"_s, u"Panto"_s}, {u"8"_s, u"Quadrat eckig"_s},
        {u"9"_s, u"Quadrat rund"_s}, {u"10"_s, {}}, {u"0"_s, {}},
    };
    for (const auto &[code, name] : cases) {
        Orvex::Dialog d;
        // A name from before shows whether the measurement clears it or leaves it alone; an empty
        // start could not tell the two apart.
        d.ShapeName = u"earlier"_s;
        ASSERT_TRUE(d.applyMeasurement((u"<a><measurements><LensShape>"_s + code + u"</LensShape></measurements></a>"_s)
                                           .toUtf8()));
        EXPECT_EQ(d.ShapeName, name) << code.toStdString();
        EXPECT_TRUE(d.shapeBoxVisible);
    }
    Orvex::Dialog d;
    d.ShapeName = u"earlier"_s;
    ASSERT_TRUE(d.applyMeasurement("<a><measurements><FarPDR>30</FarPDR></measurements></a>"));
    EXPECT_EQ(d.ShapeName, u"earlier"_s) << "a measurement without a shape keeps the name";
    EXPECT_FALSE(d.shapeBoxVisible);
}

// The second answer replaces the name and caption of the standard shape, and the picture appears
// for both tab numbers. Only the box that offers the shape depends on IndivTyp: it is hidden at
// -1.
TEST(OrvexMeasurement, TheMeasuredShapeIsDrawnAndOfferedOnlyForTakingOver)
{
    for (const int indivTyp : {-1, 11}) {
        Orvex::Dialog d;
        d.IndivTyp = indivTyp;
        d.reset();
        ASSERT_TRUE(d.applyMeasurement(fixture(u"measurement-standard-shape.xml"_s)));
        ASSERT_TRUE(d.applyMeasurementOma(omaAnswer(measuredHex()).toUtf8()));
        EXPECT_EQ(d.ShapeName, u"OMA"_s);
        EXPECT_EQ(d.OMADATA, measuredHex());
        EXPECT_EQ(d.shapeCaption, u"Fassungsform aus der Messung verwenden"_s);
        EXPECT_EQ(d.shapeBoxVisible, indivTyp != -1) << indivTyp;
        EXPECT_TRUE(d.imageVisible);
        // The drawn record separates its lines with a bare carriage return, while OMADATA keeps
        // the hex text as received.
        EXPECT_FALSE(d.drawn.record.contains('\n'));
        EXPECT_TRUE(d.drawn.record.startsWith("OMAV=3.06\rJOB=4711\r"));
        EXPECT_DOUBLE_EQ(d.drawn.A, 50);
        EXPECT_DOUBLE_EQ(d.drawn.B, 40);
        EXPECT_DOUBLE_EQ(d.drawn.DBL, 18);
    }
}

TEST(OrvexMeasurement, BadShapeAnswersKeepTheFirstAnswersValues)
{
    const QString cases[] = {
        omaAnswer(u"4F4D4"_s),          // odd length
        omaAnswer(u"4F4DXX"_s),         // not hex
        u"not xml"_s,
        u"<!DOCTYPE a [<!ENTITY x \"4F\">]><a><OMAData>&x;</OMAData></a>"_s,
    };
    for (const QString &answer : cases) {
        Orvex::Dialog d;
        d.IndivTyp = 3;
        d.reset();
        ASSERT_TRUE(d.applyMeasurement(fixture(u"measurement-standard-shape.xml"_s)));
        // A broken record must be turned down as a whole: half of a decoded shape beside the first
        // answer's name would be a mixed state.
        EXPECT_FALSE(d.applyMeasurementOma(answer.toUtf8())) << answer.toStdString();
        EXPECT_EQ(d.ShapeName, u"Form 4"_s);
        EXPECT_TRUE(d.OMADATA.isEmpty());
        EXPECT_TRUE(d.shapeBoxVisible);
        EXPECT_FALSE(d.imageVisible);
    }
    // no shape in the answer: the standard shape stays offered
    Orvex::Dialog d;
    d.reset();
    ASSERT_TRUE(d.applyMeasurement(fixture(u"measurement-standard-shape.xml"_s)));
    // An empty OMAData is a valid answer and returns true, unlike the broken ones above, yet it
    // changes neither the name nor the picture.
    EXPECT_TRUE(d.applyMeasurementOma(omaAnswer({}).toUtf8()));
    EXPECT_EQ(d.ShapeName, u"Form 4"_s);
    EXPECT_FALSE(d.imageVisible);
}

TEST(OrvexMeasurement, HugeAndBrokenValuesStayTexts)
{
    Orvex::Dialog d;
    d.reset();
    // The inset is 1e300 minus -1e300 = 2e300, still a finite double, and the reading distance is
    // beyond a 64-bit integer. For the two PD values only a text that is not empty is required;
    // abc reads as 0.
    ASSERT_TRUE(d.applyMeasurement("<a><measurements><FarPDR>1e300</FarPDR><NearPDR>-1e300</NearPDR>"
                                   "<RVD>abc</RVD><ReadingDistance>99999999999999999999</ReadingDistance>"
                                   "</measurements></a>"));
    EXPECT_FALSE(d.fields.value(u"EDFarPDR"_s).isEmpty());
    EXPECT_FALSE(d.fields.value(u"EDInsetR"_s).isEmpty());
    EXPECT_EQ(d.fields.value(u"EDRVD"_s), u"0.00"_s);
    EXPECT_FALSE(d.applyMeasurement("<a><other/></a>")) << "no measurements element";
    EXPECT_FALSE(d.applyMeasurement("<a><measurements>"));
}

// reset() empties the text fields, sets the reading distance and the axes to 0 and the rest to
// 0.0. That last form differs from the 0.00 of a measured zero, so it shows that no measurement
// was applied.
TEST(OrvexDialog, ShowingResetsTheFields)
{
    Orvex::Dialog d;
    d.fields[u"EDFarPDR"_s] = u"31.00"_s;
    d.OMADATA = u"4F"_s;
    d.ShapeName = u"Form 3"_s;
    d.shapeBoxVisible = d.imageVisible = true;
    d.sessions.append(Orvex::Session{});
    d.reset();
    for (const QString &name : Orvex::Dialog::FieldNames()) {
        QString expected = u"0.0"_s;
        if (name == u"EDFirstname" || name == u"EDLastname" || name == u"EDCustomerId" || name == u"EDFrametype")
            expected.clear();
        if (name == u"EDReading" || name == u"EDRXAxeR" || name == u"EDRXAxeL")
            expected = u"0"_s;
        EXPECT_EQ(d.fields.value(name), expected) << name.toStdString();
    }
    EXPECT_TRUE(d.OMADATA.isEmpty());
    EXPECT_EQ(d.ShapeName, u"Form 3"_s) << "only a measurement replaces the shape name";
    EXPECT_FALSE(d.shapeBoxVisible);
    EXPECT_FALSE(d.imageVisible);
    EXPECT_TRUE(d.sessions.isEmpty());
}

// The dialog's calls on the supplier stand-in.
class OrvexService : public ::testing::Test
{
protected:
    SupplierSim sim;
    std::unique_ptr<ProgramFolder> folder;
    BaseReceiveTimeout timeout{2000};
    // Counts how often the wait window is switched on, once per service call; switching it off is
    // not counted.
    int waits = 0;
    QString previousSupplier = Init::ActiveSupplier;
    QString previousConfig = Init::ConfigName;

    void SetUp() override
    {
        ASSERT_TRUE(sim.isRunning());
        folder = std::make_unique<ProgramFolder>(sim);
        // ConfigName is the ini section the customer number, password and day count are read from,
        // and ActiveSupplier decides the manufacturer code. The two can differ, which the session
        // list test uses.
        Init::ConfigName = u"NORVA"_s;
        Init::ActiveSupplier = u"NORVA"_s;
        Init::IniFile->WriteString(u"NORVA"_s, u"Kundennr"_s, u"4711"_s);
        Init::IniFile->WriteString(u"NORVA"_s, u"KundenID"_s, u"secret"_s);
        Init::CalcServiceUrls = QStringList(11);
        Init::CalcServiceUrls[1] = sim.wsdlUrl();
        Init::ServiceTimeout = 150;
        dialog.waiting = [this](bool on) { waits += on ? 1 : 0; };
    }
    void TearDown() override
    {
        folder.reset();
        Init::ActiveSupplier = previousSupplier;
        Init::ConfigName = previousConfig;
    }

    QString orvexFile() const { return QDir(folder->path()).filePath(u"ORVEX_1.XML"_s); }

    Orvex::Dialog dialog;
};

TEST_F(OrvexService, TheSessionListAsTheServiceWasAsked)
{
    sim.setAnswer(u"ORVEXGetSessions"_s, QString::fromUtf8(fixture(u"sessions.xml"_s)));
    ASSERT_TRUE(dialog.fetchSessions());
    EXPECT_EQ(ids(dialog.sessions), (QStringList{u"S-050"_s, u"S-100"_s, u"S-200"_s, u"S-300"_s}));
    EXPECT_EQ(waits, 1);

    const QList<SimRequest> requests = sim.soapRequests(u"ORVEXGetSessions"_s);
    ASSERT_EQ(requests.size(), 1);
    const SimRequest &r = requests.first();
    EXPECT_TRUE(r.error.isEmpty()) << r.error.toStdString();
    EXPECT_EQ(r.paramNames(), (QStringList{u"manufacturer"_s, u"customerid"_s, u"password"_s, u"Filters"_s}));
    EXPECT_EQ(r.param(u"manufacturer"_s), u"VEJK"_s);
    EXPECT_EQ(r.param(u"customerid"_s), u"4711"_s);
    EXPECT_EQ(r.param(u"password"_s), u"secret"_s);
    EXPECT_EQ(r.param(u"Filters"_s), u"Days=90"_s);
    // the last list beside the program
    EXPECT_EQ(readFileBytes(orvexFile()), fixture(u"sessions.xml"_s));

    // The second round changes three settings: a day count replaces the default of 90, a missing
    // customer number is sent as 9999999, and a supplier without a code of its own leaves the
    // earlier code in place.
    Init::IniFile->WriteString(u"NORVA"_s, u"ORVEXDays"_s, u"14"_s);
    Init::IniFile->DeleteKey(u"NORVA"_s, u"Kundennr"_s);
    Init::ActiveSupplier = u"ELSEWHERE"_s;
    sim.setAnswer(u"ORVEXGetSessions"_s, QString::fromUtf8(fixture(u"sessions-bad-date.xml"_s)));
    EXPECT_FALSE(dialog.fetchSessions());
    EXPECT_EQ(ids(dialog.sessions), QStringList{u"S-1"_s}) << "rows before the failing session stay";
    const SimRequest second = sim.soapRequests(u"ORVEXGetSessions"_s).value(1);
    EXPECT_EQ(second.param(u"Filters"_s), u"Days=14"_s);
    EXPECT_EQ(second.param(u"manufacturer"_s), u"VEJK"_s) << "another supplier keeps the code";
    EXPECT_EQ(second.param(u"customerid"_s), u"9999999"_s);
    // A list cut short by a bad date is written to the file as well, although the fetch returned
    // false.
    EXPECT_EQ(readFileBytes(orvexFile()), fixture(u"sessions-bad-date.xml"_s));
}

TEST_F(OrvexService, FailuresAreSwallowed)
{
    sim.setAnswer(u"ORVEXGetSessions"_s, QString::fromUtf8(fixture(u"sessions.xml"_s)));
    ASSERT_TRUE(dialog.fetchSessions());
    const QByteArray kept = readFileBytes(orvexFile());
    // Each mode makes the simulated service misbehave in its own way. The call has to return
    // false, let no exception out and leave the four rows of the first fetch.
    for (const QString &mode : {u"refuse"_s, u"fault Nope"_s, u"garbage"_s, u"cut"_s, u"status 500"_s, u"empty"_s,
                                u"huge"_s, u"huge-garbage"_s}) {
        sim.setBehaviour(u"ITQCalcService.ORVEXGetSessions"_s, mode);
        EXPECT_FALSE(dialog.fetchSessions()) << mode.toStdString();
        EXPECT_EQ(dialog.sessions.size(), 4) << mode.toStdString() << ": a failed fetch changes nothing";
    }
    // Back to normal service, so that the next answers arrive intact and only their content is
    // unusable.
    sim.setBehaviour(u"ITQCalcService.ORVEXGetSessions"_s, {});
    for (const QString &answer : {u"not xml"_s, u"<!DOCTYPE a SYSTEM \"http://127.0.0.1:1/x.dtd\"><a><sessions/></a>"_s}) {
        sim.setAnswer(u"ORVEXGetSessions"_s, answer);
        EXPECT_FALSE(dialog.fetchSessions()) << answer.toStdString();
    }
    EXPECT_EQ(readFileBytes(orvexFile()), kept) << "an answer that is not read is not kept";
    // 1 good fetch + 8 modes + 2 unusable answers = 11.
    EXPECT_EQ(waits, 11) << "every fetch showed the wait window";
}

TEST_F(OrvexService, AMeasurementAndItsShape)
{
    sim.setAnswerFor(u"ORVEXGetMeasurement"_s, u"id"_s, u"S-100"_s,
                     QString::fromUtf8(fixture(u"measurement-standard-shape.xml"_s)));
    sim.setAnswerFor(u"ORVEXGetMeasurementOMA"_s, u"id"_s, u"S-100"_s, omaAnswer(measuredHex()));
    dialog.IndivTyp = 11;
    dialog.reset();
    ASSERT_TRUE(dialog.loadMeasurement(u"S-100"_s));
    EXPECT_EQ(dialog.fields.value(u"EDFarPDR"_s), u"32.00"_s);
    EXPECT_EQ(dialog.ShapeName, u"OMA"_s);
    EXPECT_EQ(waits, 2);
    QList<SimRequest> requests;
    for (const SimRequest &r : sim.soapRequests()) {
        if (r.operation.startsWith(u"ORVEX"_s))
            requests.append(r);
    }
    ASSERT_EQ(requests.size(), 2);
    EXPECT_EQ(requests[0].operation, u"ORVEXGetMeasurement"_s);
    EXPECT_EQ(requests[1].operation, u"ORVEXGetMeasurementOMA"_s);
    for (const SimRequest &r : requests) {
        EXPECT_TRUE(r.error.isEmpty()) << r.error.toStdString();
        EXPECT_EQ(r.param(u"id"_s), u"S-100"_s);
        EXPECT_EQ(r.param(u"manufacturer"_s), u"VEJK"_s);
        EXPECT_EQ(r.param(u"password"_s), u"secret"_s);
    }

    // the shape call fails: the values of the first answer stay
    Orvex::Dialog second;
    second.IndivTyp = 11;
    second.reset();
    sim.setBehaviour(u"ITQCalcService.ORVEXGetMeasurementOMA"_s, u"fault down"_s);
    // Still true, because a measurement is usable without its traced shape; the standard shape of
    // the first answer stands in.
    EXPECT_TRUE(second.loadMeasurement(u"S-100"_s));
    EXPECT_EQ(second.fields.value(u"EDFarPDR"_s), u"32.00"_s);
    EXPECT_EQ(second.ShapeName, u"Form 4"_s);

    // the measurement call fails: nothing is asked further
    sim.clearRequests();
    sim.setBehaviour(u"ITQCalcService.ORVEXGetMeasurement"_s, u"refuse"_s);
    Orvex::Dialog third;
    third.reset();
    EXPECT_FALSE(third.loadMeasurement(u"S-100"_s));
    EXPECT_EQ(third.fields.value(u"EDFarPDR"_s), u"0.0"_s);
    // The log was cleared above, so the shape calls of the two earlier dialogs cannot show up
    // here.
    EXPECT_TRUE(sim.soapRequests(u"ORVEXGetMeasurementOMA"_s).isEmpty());
}

TEST_F(OrvexService, NoPasswordNoCall)
{
    Init::IniFile->DeleteKey(u"NORVA"_s, u"KundenID"_s);
    sim.setAnswer(u"ORVEXGetSessions"_s, QString::fromUtf8(fixture(u"sessions.xml"_s)));
    // Without a password both calls give up before any traffic, wait window or file, and each
    // leaves one line in the log, hence the 2 below.
    EXPECT_FALSE(dialog.fetchSessions());
    EXPECT_FALSE(dialog.loadMeasurement(u"S-100"_s));
    EXPECT_TRUE(sim.requests().isEmpty()) << "not even the service description is fetched";
    EXPECT_TRUE(dialog.sessions.isEmpty());
    EXPECT_EQ(waits, 0);
    EXPECT_FALSE(QFile::exists(orvexFile()));
    const QString log = QString::fromLatin1(readFileBytes(Init::LogPath()));
    EXPECT_EQ(log.count(u"No customer password is set"_s), 2) << log.toStdString();

    // the installation's default password serves instead
    writeFileBytes(QDir(folder->path()).filePath(u"install.ini"_s),
                   "[Install]\r\nDefaultCustomerPassword=fromsetup\r\n" + sim.installIniEntries());
    // Writing install.ini replaces it as a whole, so the simulated supplier's entries had to be
    // put back with the password. KundenID is still missing, and the same dialog picks up the
    // default at its next call.
    EXPECT_TRUE(dialog.fetchSessions());
    EXPECT_EQ(sim.soapRequests(u"ORVEXGetSessions"_s).value(0).param(u"password"_s), u"fromsetup"_s);
}

} // namespace

namespace {

// What the stand-in answers for the demo when a test sets nothing.
TEST_F(OrvexService, TheStandInsDemoSessions)
{
    ASSERT_TRUE(dialog.fetchSessions());
    EXPECT_EQ(ids(dialog.sessions), (QStringList{u"DEMO-2"_s, u"DEMO-1"_s}));
    dialog.IndivTyp = 3;
    dialog.reset();
    ASSERT_TRUE(dialog.loadMeasurement(u"DEMO-1"_s));
    EXPECT_EQ(dialog.ShapeName, u"Form 4"_s);
    EXPECT_EQ(dialog.fields.value(u"EDInsetL"_s), u" 2.25"_s);
    // There is no reset in between, so the traced record has to replace the shape left by the
    // first measurement.
    ASSERT_TRUE(dialog.loadMeasurement(u"DEMO-2"_s));
    EXPECT_EQ(dialog.ShapeName, u"OMA"_s);
    EXPECT_TRUE(dialog.imageVisible);
    EXPECT_TRUE(dialog.drawn.record.contains("TRCFMT=1;400;E;R;F"));
}

} // namespace
