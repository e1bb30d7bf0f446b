/*
 * The pair check receives two lens lists and a frame list as semicolon-separated text and returns
 * its findings as one string, which these tests compare with the translated items they expect.
 * Small helpers build the lists with unremarkable defaults, so that a case states only what
 * differs. Separate tests cover the rules and their order, the diameter margins, the lists made
 * from a stored order row and the debug log. The whole suite runs once per database engine. The
 * fixture sets the shared warning limit and ini file before a test, and what the rules find
 * depends on both.
 */
#include "CheckPair.h"
#include "EnginesParam.h"
#include "FrameTestShapes.h"
#include "Init.h"
#include "OmaExports.h"
#include "OrderEntryHarness.h"
#include "ShapeGeometry.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QSqlQuery>

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// A lens list: code, colour, option 1, sphere, cylinder, addition, "opt"
// flag, diameter, elliptical flag, PD, height, options 2 to 6.
QString lens(const QString &code, const QString &diameter = u"65"_s, const QString &colour = {},
             const QString &option1 = {}, const QString &sphere = u"-2"_s, const QString &cylinder = u"0"_s,
             const QString &addition = u"0"_s, const QString &pd = u"32"_s, const QString &height = u"20"_s,
             const QString &option2 = {})
{
    // An "opt" diameter appears twice, as flag 1 and as the diameter text: lens("100002", "opt")
    // gives "100002;;;-2;0;0;1;opt;0;32;20;". The list ends after option 2, so the check also has
    // to cope with lists that lack the later options.
    return QStringList{code,     colour, option1, sphere, cylinder, addition, diameter == u"opt"_s ? u"1"_s : u"0"_s,
                       diameter, u"0"_s, pd,      height, option2}
        .join(u';');
}

// Turns a stored circle record into the form the frame list carries: unscrambled, wrapped as an
// upload with the given DBL, then written as upper-case hex.
QString circleShape(double dbl)
{
    return QString::fromLatin1(BuildOmaUpload(UnscrambleHex(CircleRecordStorage(25).toLatin1()), dbl).toHex().toUpper());
}

QString frame(const QString &shape, const QString &dbl = u"18"_s, const QString &edging = u"NONE"_s,
              const QString &material = u"METAL"_s)
{
    // Order of the fields: shape, box width, box height, DBL, edging, material. The DBL here is
    // separate from the one inside the shape, so a case can set this field to 0 and leave the
    // shape at 18.
    return QStringList{shape, u"50"_s, u"50"_s, dbl, edging, material}.join(u';');
}

class CheckPairOnEngines : public ::testing::TestWithParam<DbEngine>
{
protected:
    OrderEntryHarness h{GetParam()};
    // Read while the fixture is constructed, which is before SetUp overwrites the global, so
    // TearDown can put the old limit back.
    double dptWarning = Init::DptWarning;

    void SetUp() override
    {
        // The cases around the prescription limit are built on exactly this value and would change
        // their outcome with another.
        Init::DptWarning = 0.75;
        // The file starts without the keys that make the diameter rule stricter, so the tests see
        // the plain behaviour until they write one.
        Init::IniFile = std::make_unique<TIniFile>(h.dir.filePath(u"PAIR.INI"_s));
        // a remote-edging option in both catalogues
        OrderEntryCatalogue::insert(*h.catalogue.lens, u"OPTIONS"_s,
                                    {{u"CODESCHICHT"_s, u"FR01"_s}, {u"ET"_s, 0}, {u"ENDRANDUNG"_s, 2}});
        OrderEntryCatalogue::insert(*h.catalogue.frame, u"OPTIONS"_s,
                                    {{u"CODESCHICHT"_s, u"FR01"_s}, {u"ET"_s, 0}, {u"ENDRANDUNG"_s, 2},
                                     {u"SF6ID"_s, u"CF1"_s}});
    }
    void TearDown() override
    {
        Init::DptWarning = dptWarning;
        Init::IniFile.reset();
    }

    QString check(const QString &right, const QString &left, const QString &frameList, const QString &sf6Id = {})
    {
        // Both catalogues are passed every time; a test turns to a complete-frame data set only by
        // giving its id.
        return CheckPair({*h.catalogue.lens, *h.catalogue.frame}, right, left, frameList, sf6Id);
    }
    // "E INPUT_MSG09" and the like as the check writes them
    QString items(const QStringList &keys)
    {
        QStringList out;
        for (const QString &item : keys) {
            const QString prefix = item.left(2);
            QString rest = item.mid(2);
            QString tag;
            // The tags with a blank must be tried first. "R:" also matches the start of "R:
            // INPUT_MSG09" and would leave a blank in front of the key, which would then not be
            // found.
            for (const QString &t : {u"R: "_s, u"L: "_s, u"R:"_s, u"L:"_s}) {
                if (rest.startsWith(t)) {
                    tag = t;
                    rest = rest.mid(t.size());
                    break;
                }
            }
            out.append(prefix + tag + h.tr(rest));
        }
        // No keys give an empty string, which is also what the check returns when it finds
        // nothing.
        return out.join(u'|');
    }
};

// One call of the check with the items it should return. Their order counts, as they are compared
// as one joined string.
struct PairCase
{
    const char *name;
    QString right, left, frame, sf6Id;
    QStringList expected;
};

} // namespace

TEST_P(CheckPairOnEngines, RulesGiveTheirItemsInOrder)
{
    const QString p = u"100002"_s;
    // The shape cases mostly use a diameter of 99, large enough to keep the diameter rule silent,
    // so that only the item under test remains.
    const QString shape = circleShape(18);
    // A prescription difference has to exceed the limit: cylinder 0 against -0.75 is exactly 0.75
    // and passes, 0 against -1 warns. A sphere of 90 is left out of that comparison, so 90 against
    // -8 gives nothing. One cause can yield two items, as a colour on one side gives a warning and
    // then an error, and differing additions are reported after both.
    const QList<PairCase> cases = {
        {"nothing to find", lens(p), lens(p), frame({}), {}, {}},
        {"different lenses", lens(p), lens(u"100001"_s), frame({}), {}, {u"E INPUT_MSG59"_s}},
        {"colour on the right only", lens(p, u"65"_s, u"B25"_s), lens(p), frame({}), {},
         {u"W INPUT_MSG24"_s, u"E INPUT_MSG50"_s}},
        {"anti-reflective right, none left", lens(p, u"65"_s, {}, u"ET01"_s), lens(p), frame({}), {},
         {u"E INPUT_MSG51"_s}},
        {"two options, neither anti-reflective", lens(p, u"65"_s, {}, u"HC01"_s), lens(p, u"65"_s, {}, u"FA01"_s),
         frame({}), {}, {}},
        {"prescriptions far apart", lens(p), lens(p, u"65"_s, {}, {}, u"-2"_s, u"-1"_s), frame({}), {},
         {u"W INPUT_MSG08"_s}},
        {"difference equal to the limit", lens(p), lens(p, u"65"_s, {}, {}, u"-2"_s, u"-0.75"_s), frame({}), {}, {}},
        {"plano right", lens(p, u"65"_s, {}, {}, u"90"_s), lens(p, u"65"_s, {}, {}, u"-8"_s), frame({}), {}, {}},
        {"cylinder signs differ, one lens only", lens(p, u"65"_s, {}, {}, u"-2"_s, u"0.5"_s),
         lens({}, u"65"_s, {}, {}, u"-2"_s, u"-0.5"_s), frame({}), {}, {u"W INPUT_MSG48"_s}},
        {"thickness optimisation on both, no shape", lens(p, u"opt"_s), lens(p, u"opt"_s), frame({}), {},
         {u"E R:INPUT_MSG34"_s, u"E L:INPUT_MSG34"_s}},
        {"thickness optimisation on one side", lens(p, u"opt"_s), lens(p), frame({}), {},
         {u"E R:INPUT_MSG34"_s, u"W INPUT_MSG58"_s}},
        {"sport lens without shape", lens(u"400001"_s), lens(u"400001"_s), frame({}), {}, {u"E INPUT_MSG60"_s}},
        {"sport lens of a data set", lens(u"400001"_s), lens(u"400001"_s), frame({}), u"CF1"_s,
         {u"E INPUT_MSG60"_s}},
        {"additions differ, last", lens(p, u"65"_s, u"B25"_s, {}, u"-2"_s, u"0"_s, u"2.00"_s),
         lens(p, u"65"_s, {}, {}, u"-2"_s, u"0"_s, u"2.25"_s), frame({}), {},
         {u"W INPUT_MSG24"_s, u"E INPUT_MSG50"_s, u"W INPUT_MSG63"_s}},
        // without a height the lens centre lies far from the shape's: no
        // diameter reaches it
        {"shape, right height missing", lens(p, u"99"_s, {}, {}, u"-2"_s, u"0"_s, u"0"_s, u"32"_s, u"0"_s),
         lens(p, u"99"_s, {}, {}, u"-2"_s, u"0"_s, u"0"_s, u"0"_s, u"0"_s), frame(shape), {},
         {u"E INPUT_MSG32"_s, u"E R: INPUT_MSG09"_s, u"E L: INPUT_MSG09"_s}},
        {"shape, no material", lens(p, u"99"_s), lens(p, u"99"_s), frame(shape, u"18"_s, u"NONE"_s, {}), {},
         {u"E INPUT_ERR22"_s, u"E INPUT_ERR23"_s}},
        {"shape, OPTYL", lens(p, u"99"_s), lens(p, u"99"_s), frame(shape, u"18"_s, u"NONE"_s, u"OPTYL"_s), {},
         {u"E INPUT_ERR23"_s}},
        {"shape, DBL 0", lens(p, u"99"_s), lens(p, u"99"_s), frame(shape, u"0"_s), {}, {u"E INPUT_ERR30"_s}},
        {"remote edging on the shape", lens(p, u"99"_s),
         lens(p, u"99"_s, {}, {}, u"-2"_s, u"0"_s, u"0"_s, u"32"_s, u"20"_s, u"FR01"_s),
         frame(shape, u"18"_s, u"ONSHAPE"_s), {}, {u"E INPUT_ERR47"_s}},
        {"remote edging without edging", lens(p, u"99"_s),
         lens(p, u"99"_s, {}, {}, u"-2"_s, u"0"_s, u"0"_s, u"32"_s, u"20"_s, u"FR01"_s), frame(shape), {}, {}},
        {"no lens codes, shape", lens({}, u"70"_s, {}, {}, u"-2"_s, u"0.5"_s), lens({}, u"opt"_s),
         frame(shape, u"0"_s, u"NONE"_s, u"OPTYL"_s), {}, {u"E INPUT_ERR23"_s, u"E INPUT_ERR30"_s}},
        {"short lists", u"100002;;"_s, u"100002"_s, u";"_s, {}, {}},
        // a side the shape text does not hold is one no diameter reaches:
        // the order is not sent with it
        {"a shape that is no hex", lens(p), lens(p), frame(u"zz-no-hex"_s), {},
         {u"E R: INPUT_MSG09"_s, u"E L: INPUT_MSG09"_s}},
        {"a cut shape record, its left side lost", lens(p, u"99"_s), lens(p, u"99"_s),
         frame(shape.left(shape.size() / 3)), {}, {u"E L: INPUT_MSG09"_s}},
    };
    for (const PairCase &c : cases) {
        SCOPED_TRACE(c.name);
        // Compared as standard strings so that a failure prints readable text.
        EXPECT_EQ(check(c.right, c.left, c.frame, c.sf6Id).toStdString(), items(c.expected).toStdString());
    }
}

// The ordered diameter against the one the shape needs, with the margin of
// the order: 3 mm, 2 mm with a stock lens, 3.5 mm with a data set.
TEST_P(CheckPairOnEngines, DiameterAgainstTheShape)
{
    const QString shape = circleShape(18);
    // The needed diameter is computed, not written down, so the test follows the geometry code.
    // The arguments repeat the defaults of frame() and lens() (box 50 by 50, DBL 18, PD 32, height
    // 20); whoever changes those defaults has to change them here too.
    const double needed
        = MinimumDiametersFromRecord(shape, false, true, 50, 50, 18, 32, 32, 20, 20, 0, 0, true).right;
    // A shape that could not be read would give a uselessly small value and make the steps below
    // pointless.
    ASSERT_GT(needed, 40);
    const auto d = [](double mm) { return QString::number(int(std::floor(mm))); };
    const QString p = u"100002"_s;
    // the largest whole diameter not above the needed one, then one within
    // each margin
    const QString below = d(needed);
    const QString withinThree = d(needed + 3.0);
    // The first whole millimetre past the margin. If 56.4 mm were needed, the three values would
    // be 56 (too small), 59 (within 3 mm, up to 59.4) and 60 (beyond it).
    const QString beyondThree = QString::number(int(std::floor(needed + 3.0)) + 1);
    // Below the need is an error, within the margin a warning, beyond it nothing. The other lens
    // stays at 70 throughout, so that only one side reports.
    EXPECT_EQ(check(lens(p, below), lens(p, u"70"_s), frame(shape)), items({u"E R: INPUT_MSG09"_s}));
    EXPECT_EQ(check(lens(p, withinThree), lens(p, u"70"_s), frame(shape)), items({u"W R: INPUT_MSG33"_s}));
    EXPECT_EQ(check(lens(p, beyondThree), lens(p, u"70"_s), frame(shape)), QString());
    EXPECT_EQ(check(lens(p, u"opt"_s), lens(p, u"70"_s), frame(shape)), items({u"W INPUT_MSG58"_s}))
        << "an opt diameter skips the rule";
    // The value worked out for the right serves the left as well, because the shape is a circle
    // and both sides have the same PD and height.
    EXPECT_EQ(check(lens(p, u"70"_s), lens(p, below), frame(shape)), items({u"E L: INPUT_MSG09"_s}));

    // the strict customer groups and NOSECEDGE make it an error; another
    // spelling does not
    for (const auto &[section, key, value, prefix] :
         {std::tuple{u"NORVA"_s, u"Kundengruppencode"_s, u"BrellinoKV"_s, u"E "_s},
          std::tuple{u"NORVA"_s, u"Kundengruppencode"_s, u"brellinokv"_s, u"W "_s},
          std::tuple{u"MAIN"_s, u"NOSECEDGE"_s, u"JA"_s, u"E "_s}}) {
        Init::IniFile->WriteString(section, key, value);
        EXPECT_EQ(check(lens(p, withinThree), lens(p, u"70"_s), frame(shape)),
                  items({prefix + u"R: INPUT_MSG33"_s}))
            << value.toStdString();
        Init::IniFile->WriteString(section, key, QString());
    }

    // a stock lens on either side: 2 mm
    const QString beyondTwo = QString::number(int(std::floor(needed + 2.0)) + 1);
    // For a need of 56.4 mm this is 59: inside a margin of 3 mm, outside one of 2 mm. The stock
    // lens is on the left, yet it narrows the margin for the right lens too. The one item left
    // comes from the two different lens codes.
    EXPECT_EQ(check(lens(p, beyondTwo), lens(u"100001"_s, u"70"_s), frame(shape)), items({u"E INPUT_MSG59"_s}))
        << "within 3 mm, beyond 2 mm";
    // a data set: 3.5 mm
    const QString withinThreeAndHalf = d(needed + 3.5);
    EXPECT_EQ(check(lens(p, withinThreeAndHalf), lens(p, u"70"_s), frame(shape), u"CF1"_s),
              items({u"W R: INPUT_MSG33"_s}));
}

// The lists of a stored row, alike on both engines; checked as the sending
// run checks it.
TEST_P(CheckPairOnEngines, ListsFromAStoredRow)
{
    const QString storage = CircleRecordStorage(25);
    // The left side is given only code, diameter and sphere on purpose: its other columns stay
    // unset, to show how they come out in the list.
    h.catalogue.addOrder({{u"AUFTNR"_s, 4},
                          {u"RGLASCODE"_s, u"100002"_s},
                          {u"RFARBCODE"_s, u"B25"_s},
                          {u"RZU1"_s, u"ET01"_s},
                          {u"RZU2"_s, u"HC01"_s},
                          {u"RSPHAERE"_s, -2.25},
                          {u"RZYLINDER"_s, -0.5},
                          {u"RADDITION"_s, 0},
                          {u"RDURCHM"_s, u"opt"_s},
                          {u"PD_R"_s, 32.5},
                          {u"H_R"_s, 20},
                          {u"LGLASCODE"_s, u"100002"_s},
                          {u"LDURCHM"_s, u"70"_s},
                          {u"LSPHAERE"_s, 1.0},
                          {u"TRACERBIN"_s, storage},
                          {u"BOX_A"_s, 50},
                          {u"BOX_B"_s, 45.5},
                          {u"BOX_STEG"_s, 18},
                          {u"EDGINGTYPE"_s, h.tr(u"INPUT_CB0202"_s)},
                          {u"FRAMEMATERIAL"_s, h.tr(u"INPUT_CB0102"_s)}});
    QSqlQuery row = h.catalogue.orders->exec(u"SELECT * FROM AUFTRAEGE WHERE AUFTNR = ?"_s, {4});
    // The lists are read from the row the query stands on, so it has to be moved to the first row
    // beforehand.
    ASSERT_TRUE(row.next());
    const PairCheckLists lists = PairListsFromStoredColumns(row);
    // RZU1 lands in the third field, while RZU2 follows only after the height. The empty fields at
    // the end are options 3 to 6.
    EXPECT_EQ(lists.right, u"100002;B25;ET01;-2.25;-0.5;0;1;opt;0;32.5;20;HC01;;;;"_s);
    // Unset columns become empty fields and not 0, apart from the two flags, which are written as
    // 0.
    EXPECT_EQ(lists.left, u"100002;;;1;;;0;70;0;;;;;;;"_s);
    const QString upload
        = QString::fromLatin1(BuildOmaUpload(UnscrambleHex(storage.toLatin1()), 18).toHex().toUpper());
    // The row holds edging and material as the translated texts of the selection boxes; the list
    // carries the fixed words ONSHAPE and METAL, whatever the language.
    EXPECT_EQ(lists.frame, upload + u";50;45.5;18;ONSHAPE;METAL"_s);
    // Colour and coating exist on the right only, which accounts for the first three items.
    // Spheres of -2.25 and 1 are 3.25 apart and exceed 0.75. The left height is missing, which
    // gives INPUT_MSG32 and makes 70 mm too small on the left. The right diameter is "opt", so it
    // escapes the diameter rule but brings the warning about optimisation on one side.
    EXPECT_EQ(check(lists.right, lists.left, lists.frame).toStdString(),
              items({u"W INPUT_MSG24"_s, u"E INPUT_MSG50"_s, u"E INPUT_MSG51"_s, u"W INPUT_MSG08"_s,
                     u"E INPUT_MSG32"_s, u"W INPUT_MSG58"_s, u"E L: INPUT_MSG09"_s})
                  .toStdString());
}

// With debug logging on a line before each rule, the shape's rules only
// with a shape; two lines carry other module tags.
TEST_P(CheckPairOnEngines, LogLinesInOrderWithDebugOnly)
{
    // Both settings are global, so they are kept here and put back at the end; the log meanwhile
    // goes to the harness's own directory.
    const QString programDir = Init::ProgramDir;
    const bool debug = Init::DebugMode;
    Init::ProgramDir = h.dir.path();
    // Cuts away what stands before the module tag, such as the time, so that lines of different
    // runs can be compared. A log file that does not exist counts as no lines, as expected while
    // debug is off.
    const auto lines = [] {
        QFile file(Init::LogPath());
        QStringList out;
        if (!file.open(QIODevice::ReadOnly))
            return out;
        for (const QString &line : QString::fromLatin1(file.readAll()).split(u"\r\n"_s, Qt::SkipEmptyParts))
            out.append(line.mid(line.indexOf(u'[', line.indexOf(u')'))));
        return out;
    };
    const QString p = u"100002"_s;
    Init::DebugMode = false;
    check(lens(p), lens(p), frame(circleShape(18)));
    EXPECT_TRUE(lines().isEmpty());

    Init::DebugMode = true;
    check(lens(p), lens(p), frame({}));
    const QStringList withoutShape = lines();
    ASSERT_EQ(withoutShape.size(), 11);
    EXPECT_EQ(withoutShape.at(2), u"[CheckPsir] Validation : Different color codes in pair (Error)..."_s);
    EXPECT_EQ(withoutShape.last(), u"[CheckPair] Validation : Different Additions (Warning) ..."_s);

    check(lens(p), lens(p), frame(circleShape(18)));
    // The log file is appended to, so the 11 lines of the run without a shape are skipped.
    const QStringList withShape = lines().mid(11);
    ASSERT_EQ(withShape.size(), 17);
    // The 17 lines are the 10 common ones, then 6 for the shape's rules at positions 10 to 15,
    // then the line for the additions, which stays last in both runs.
    EXPECT_EQ(withShape.mid(0, 10), withoutShape.mid(0, 10));
    EXPECT_EQ(withShape.at(12),
              u"[CheckOrderBeforsSave] Validation : Edging & Mounting / Option available ? (Error)..."_s);
    EXPECT_EQ(withShape.at(15), u"[CheckPair] Validation : Edging & Mounting / DBL Usage (Error)..."_s);
    EXPECT_EQ(withShape.last(), withoutShape.last());

    Init::DebugMode = debug;
    Init::ProgramDir = programDir;
}

// Creates the suite's instances for the two engines; tests written with TEST_P do not run without
// one.
ZK_ON_BOTH_ENGINES(CheckPairOnEngines);
