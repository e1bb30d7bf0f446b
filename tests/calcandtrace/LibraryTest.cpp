/*
 * Checks the control library from outside: its exported symbols, its registry entries, its class
 * lookup and what tqvhost, run as a separate process, reports about it. The fixture has registered
 * the library before each of its tests, so these start from a filled registry file. A table holds
 * the expected ids, bitmap numbers and member counts of the controls, and several tests loop over
 * it. The scripted tests write their input into the fixture's folder, run tqvhost there and
 * compare printed lines, so the order of the commands decides the order of the results.
 */
#include "CalcAndTraceFixture.h"

#include "ErrorInfo.h"
#include "TQVCalcAndTraceInterfaces.h"
#include "TQVCalcAndTraceLibrary.h"
#include "DataHelpers.h"
#include "OmaBuilders.h"
#include "ShapeStorage.h"
#include "SupplierSim.h"
#include "TestSupport.h"

#include <QDir>
#include <QImage>
#include <QProcess>

using namespace com;
using namespace Qt::StringLiterals;

namespace {

// What the tests expect of one control. The bitmap number is the one written after the library
// path in the registry, and the member count is the one tqvhost prints on its last line.
struct ControlRow
{
    const char *name;
    const char *clsid;
    const char *iid;
    const char *events;
    int bitmap;
    int members;
};

// The describe test pairs these rows by index with its own list of type descriptions, so both have
// to keep the same order.
const ControlRow controls[] = {
    {"TQVTrace", calcandtrace::TQVTraceClassId, calcandtrace::ITQVTraceId, calcandtrace::ITQVTraceEventsId, 1, 102},
    {"TQVCalc", calcandtrace::TQVCalcClassId, calcandtrace::ITQVCalcId, calcandtrace::ITQVCalcEventsId, 2, 296},
    {"TQVScreenShape", calcandtrace::TQVScreenShapeClassId, calcandtrace::ITQVScreenShapeId,
     calcandtrace::ITQVScreenShapeEventsId, 4, 64},
    {"TQVShapeSizer", calcandtrace::TQVShapeSizerClassId, calcandtrace::ITQVShapeSizerId,
     calcandtrace::ITQVShapeSizerEventsId, 7, 70},
};

using Library = CalcAndTraceFixture;

} // namespace

TEST(CalcAndTraceModule, ExportsTheFourEntryPointsAndNothingElse)
{
    QProcess nm;
    // -D reads the dynamic symbol table, which is what a loader sees, and --defined-only leaves
    // out symbols the library merely imports.
    nm.start(u"nm"_s, {u"-D"_s, u"--defined-only"_s, QString::fromLocal8Bit(ZK_CALCANDTRACE_LIBRARY)});
    ASSERT_TRUE(nm.waitForFinished(30000));
    ASSERT_EQ(nm.exitCode(), 0) << nm.readAllStandardError().toStdString();
    QStringList names;
    for (const QString &line : QString::fromUtf8(nm.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts))
        names << line.section(u' ', -1);
    names.sort();
    EXPECT_EQ(names, (QStringList{u"DllCanUnloadNow"_s, u"DllGetClassObject"_s, u"DllRegisterServer"_s,
                                  u"DllUnregisterServer"_s}));
}

TEST_F(Library, RegisteringWritesEveryClassAndTheTypeLibraryUnregisteringRemovesAll)
{
    // Registration has already happened in SetUp, so the entries can be read straight away.
    const RegistryData data = readRegistry();
    const QString lib = libraryPath();
    const QString libId = QString::fromLatin1(calcandtrace::LibraryId);
    for (const ControlRow &c : controls) {
        SCOPED_TRACE(c.name);
        const QString key = u"CLSID\\"_s + QString::fromLatin1(c.clsid);
        const QString progId = u"TQVCalcAndTrace."_s + QString::fromLatin1(c.name);
        EXPECT_EQ(data.value(key), QString::fromLatin1(c.name) + u" Element"_s);
        EXPECT_EQ(data.value(key + u"\\InprocServer32"_s), lib);
        EXPECT_EQ(data.value(key + u"\\InprocServer32"_s, u"ThreadingModel"_s), u"Apartment"_s);
        EXPECT_TRUE(data.hasKey(key + u"\\Control"_s));
        // The registry holds the flags as decimal text, so 0x12000 is expected as 73728.
        EXPECT_EQ(data.value(key + u"\\MiscStatus\\1"_s), QString::number(0x12000));
        // Path and number are joined by a comma and a blank, so the entry for TQVTrace ends in ",
        // 1".
        EXPECT_EQ(data.value(key + u"\\ToolboxBitmap32"_s), lib + u", "_s + QString::number(c.bitmap));
        EXPECT_EQ(data.value(key + u"\\TypeLib"_s), libId);
        EXPECT_EQ(data.value(key + u"\\Version"_s), u"1.0"_s);
        EXPECT_EQ(data.value(key + u"\\ProgID"_s), progId);
        EXPECT_EQ(data.value(progId + u"\\CLSID"_s), QString::fromLatin1(c.clsid));
        for (const char *iid : {c.iid, c.events})
            EXPECT_EQ(data.value(u"Interface\\"_s + QString::fromLatin1(iid) + u"\\TypeLib"_s), libId);
    }
    EXPECT_EQ(data.value(u"TypeLib\\"_s + libId + u"\\1.0"_s), u"TQVCalcAndTrace"_s);
    EXPECT_EQ(data.value(u"TypeLib\\"_s + libId + u"\\1.0\\409\\linux"_s), lib);

    // The registry file belongs to this test and held nothing else, so not a single key may
    // remain, parent keys included.
    ASSERT_EQ(library().unregisterServer(), S_OK);
    EXPECT_TRUE(readRegistry().keys().isEmpty());
}

TEST_F(Library, ARegistryThatCannotBeWrittenFailsRegistrationAndWritesNothing)
{
    // A folder in place of the file cannot be opened for writing whatever the user's rights,
    // whereas root could still write to a read-only file.
    const QString folder = m_dir.filePath(u"as-folder.ini"_s);
    ASSERT_TRUE(QDir().mkpath(folder));
    qputenv("ZK4_COM_REGISTRY", folder.toLocal8Bit());
    EXPECT_TRUE(FAILED(library().registerServer()));
    EXPECT_TRUE(takeErrorInfo().contains(u"it is a folder"_s));
    EXPECT_TRUE(QDir(folder).isEmpty());
    qputenv("ZK4_COM_REGISTRY", registryPath().toLocal8Bit());
}

TEST_F(Library, AnUnknownClassIdGetsNoFactory)
{
    const Guid unknown = Guid::literal("{5E2B7C40-91A3-4F6D-B8E2-3C7A1D9F0B99}");
    const Guid factoryIid = IClassFactory::iid();
    // Starts as a non-null value, so the check below proves that the failed call cleared the
    // pointer itself.
    void *factory = reinterpret_cast<void *>(1);
    EXPECT_EQ(library().getClassObject(&unknown, &factoryIid, &factory), CLASS_E_CLASSNOTAVAILABLE);
    EXPECT_EQ(factory, nullptr);
    EXPECT_TRUE(takeErrorInfo().contains(unknown.toString()));
}

// tqvhost describes what the loaded library holds; the program's copy of
// the contract must list the same members in the same slots.
TEST_F(Library, DescribeListsEachControlAsTheProgramsContractDoes)
{
    const QStringList types = {u"interface ITQVTrace"_s,       u"dispinterface ITQVTraceEvents"_s,
                               u"coclass TQVTrace"_s,          u"interface ITQVCalc"_s,
                               u"dispinterface ITQVCalcEvents"_s, u"coclass TQVCalc"_s,
                               u"interface ITQVScreenShape"_s, u"dispinterface ITQVScreenShapeEvents"_s,
                               u"coclass TQVScreenShape"_s,    u"interface ITQVShapeSizer"_s,
                               u"dispinterface ITQVShapeSizerEvents"_s, u"coclass TQVShapeSizer"_s,
                               u"enum TxActiveFormBorderStyle"_s, u"enum TxPrintScale"_s,
                               u"enum TxMouseButton"_s,        u"enum TxPopupMode"_s};
    // Same order as the controls table, as the loop uses one index for both.
    const TypeDesc *hostTypes[] = {&ITQVTrace::typeDesc(), &ITQVCalc::typeDesc(), &ITQVScreenShape::typeDesc(),
                                   &ITQVShapeSizer::typeDesc()};
    for (int i = 0; i < 4; ++i) {
        const ControlRow &c = controls[i];
        SCOPED_TRACE(c.name);
        const auto d = tqvhost({u"describe"_s, u"TQVCalcAndTrace."_s + QString::fromLatin1(c.name)});
        ASSERT_EQ(d.exitCode, 0) << d.err.toStdString();
        EXPECT_EQ(d.out[0], u"library TQVCalcAndTrace "_s + QString::fromLatin1(calcandtrace::LibraryId) +
                                u" - version 1.0 lcid 0x409"_s);
        EXPECT_EQ(d.out[1], u"version block file 1.1.0.0 product 1.0.0.0 OleSelfRegister"_s);
        QStringList listedTypes;
        QStringList members;
        for (const QString &line : d.out) {
            if (line.startsWith(u"type "_s))
                listedTypes << line.section(u' ', 2, 3);
            if (line.startsWith(u"member "_s))
                members << line;
        }
        EXPECT_EQ(listedTypes, types);
        EXPECT_EQ(d.out.last(), u"members: %1"_s.arg(c.members));
        QStringList expected;
        for (const MemberDesc &m : hostTypes[i]->members)
            expected << u"member %1 #%2 %3%4"_s.arg(m.slot + 1).arg(m.id).arg(m.signature(),
                                                                                m.hidden() ? u" hidden"_s : QString());
        EXPECT_EQ(members, expected);
        EXPECT_TRUE(d.out.contains(u"interface I%1 interface \"Dispatch-Interface für %1-Element\""_s.arg(
            QString::fromLatin1(c.name))));
    }
    // spot checks of the calculation control's order: the own members follow
    // the 55 common ones, CalcUser stands after Calculate, PDFCalc before DigiShapeXML
    const QList<MemberDesc> &calc = ITQVCalc::typeDesc().members;
    EXPECT_EQ(calc[54].name, u"ParentCustomHint"_s);
    EXPECT_EQ(calc[55].signature(), u"get CalcURL(): BSTR"_s);
    // Stays at -1 when the member is missing, and the assertion after the loop then ends the test
    // before the index is used.
    int calculate = -1;
    for (int i = 0; i < calc.size(); ++i) {
        if (calc[i].name == u"Calculate"_s)
            calculate = i;
    }
    ASSERT_GT(calculate, 0);
    EXPECT_EQ(calc[calculate].id, 325);
    EXPECT_EQ(calc[calculate + 1].signature(), u"get CalcUser(): I4"_s);
    EXPECT_EQ(calc[calculate + 1].id, 230);
    EXPECT_EQ(calc.last().signature(), u"put L_Option6(BSTR)"_s);
    EXPECT_EQ(calc.last().id, 391);
    EXPECT_EQ(ITQVTrace::typeDesc().members.last().id, 257);
}

TEST_F(Library, EachControlRendersEmptyThroughTqvhost)
{
    for (const ControlRow &c : controls) {
        SCOPED_TRACE(c.name);
        const QString png = artifactPath(u"tqvhost-"_s + QString::fromLatin1(c.name) + u".png"_s);
        // The commands are passed as arguments here, and the child process writes the picture that
        // is read back below.
        const auto r = tqvhost({u"run"_s, u"TQVCalcAndTrace."_s + QString::fromLatin1(c.name), u"render "_s + png});
        ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
        const QImage image(png);
        EXPECT_FALSE(image.isNull());
        EXPECT_GT(image.width(), 700);
    }
}

TEST_F(Library, ATqvhostScriptCalculatesAgainstTheStandIn)
{
    SupplierSim sim;
    ASSERT_TRUE(sim.isRunning());
    // The answer has to be in place before the script runs, since Calculate fetches it while
    // tqvhost is running. Its centre thickness 2.35 and edge minimum 1.05 come back as R_CT and
    // R_ETMinValue.
    sim.setAnswer(u"GetCalculation2"_s,
                  u"<TQCalcResult><SessionId>42</SessionId><status>0</status><lens side=\"RIGHT\"><thickness>"
                  "<center><value>2.35</value></center><edgeshape><min><value>1.05</value><axis>180</axis>"
                  "<radius>30</radius></min><max><value>4.75</value><axis>0</axis><radius>31</radius></max>"
                  "</edgeshape></thickness></lens></TQCalcResult>"_s);
    QString shape = u"<DigiShape><items>"_s;
    // One point per degree at radius 24 makes a circle 48 wide, which is the BoxingA expected
    // below. With BoxingDBL at 18, the expected R_PD is (48 + 18) / 2 = 33.
    for (int a = 0; a < 360; ++a)
        shape += u"<item><radius>24</radius><angle>%1</angle></item>"_s.arg(a);
    shape += u"</items></DigiShape>"_s;
    writeFileBytes(m_dir.filePath(u"shape.xml"_s), shape.toUtf8());
    const QString script = m_dir.filePath(u"calc.txt"_s);
    // @shape.xml is a bare file name and is found because the fixture starts tqvhost in the folder
    // that the shape was written to.
    writeFileBytes(script, (u"set CalcURL=\"%1\"\nset CalcSupplier=\"VKQ\"\nset CalcUser=4711\nset CalcPassword=\"pw\"\n"
                            "set R_commercialcode=\"A12345\"\nset R_diameter=\"70\"\nset R_Sphere=-2.25\n"
                            "set BoxingDBL=18\nset R_DigiShape=@shape.xml\ncall Calculate\nget R_CT\n"
                            "get R_ETMinValue\nget R_Errorcode\nget R_ErrorMessage\nget BoxingA\nget R_PD\n"
                            "get NeedToRecalc\n"_s)
                               .arg(sim.wsdlUrl())
                               .toUtf8());
    const auto r = tqvhost({u"run"_s, QString::fromLatin1(calcandtrace::TQVCalcProgId), u"--script"_s, script});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    // The last eight lines belong to the one call and the seven get commands, in script order;
    // whatever was printed before them is not checked.
    const QStringList tail = r.out.mid(r.out.size() - 8);
    EXPECT_EQ(tail, (QStringList{u"Calculate = empty"_s, u"R_CT = 2.35"_s, u"R_ETMinValue = 1.05"_s,
                                 u"R_Errorcode = 0"_s, u"R_ErrorMessage = \"kein Fehler\""_s, u"BoxingA = 48"_s,
                                 u"R_PD = 33"_s, u"NeedToRecalc = 0"_s}));
    const QList<SimRequest> calls = sim.soapRequests(u"GetCalculation2"_s);
    ASSERT_EQ(calls.size(), 1);
    // The request travels as hex text. The radius went in as 24 and has to go out as 24.00, so a
    // match shows that the shape was written anew and not passed through as it came.
    EXPECT_TRUE(HexToText(calls[0].param(u"XMLRequest"_s)).contains(u"<radius>24.00</radius>"_s));
}

TEST_F(Library, ATqvhostStrokeOnTheShapeCaptureControlGivesARecord)
{
    // Draws a closed rectangle in steps of 2 pixels, from (100, 100) to (300, 200) and back to the
    // start. It is 200 by 100 pixels, the same two to one as the sizes 50 and 25 set afterwards.
    QStringList lines{u"mouse down 100 100"_s};
    for (int x = 100; x < 300; x += 2)
        lines << u"mouse move %1 100"_s.arg(x);
    for (int y = 100; y < 200; y += 2)
        lines << u"mouse move 300 %1"_s.arg(y);
    for (int x = 300; x > 100; x -= 2)
        lines << u"mouse move %1 200"_s.arg(x);
    for (int y = 200; y > 100; y -= 2)
        lines << u"mouse move 100 %1"_s.arg(y);
    lines << u"mouse up 100 100"_s << u"set BoxingA=50"_s << u"set BoxingB=25"_s << u"set BoxingDBL=18"_s
          << u"call CreateTracerBinary"_s << u"get BoxingA"_s << u"get BoxingB"_s
          << u"render "_s + artifactPath(u"tqvhost-capture-stroke.png"_s);
    // The stroke has 300 moves, so the commands go through a script file instead of the command
    // line.
    const QString script = m_dir.filePath(u"stroke.txt"_s);
    writeFileBytes(script, lines.join(u'\n').toUtf8());
    const auto r = tqvhost({u"run"_s, QString::fromLatin1(calcandtrace::TQVScreenShapeProgId), u"--script"_s, script});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_FALSE(r.out.join(u'\n').contains(u"message box"_s));
    // Counted from the end, where the last line belongs to the render command and the two before
    // it to the get commands.
    const QString a = r.out[r.out.size() - 3];
    const QString b = r.out[r.out.size() - 2];
    ASSERT_TRUE(a.startsWith(u"BoxingA = "_s));
    // "BoxingA = " is 10 characters long, so the number starts at position 10. With 50 spread over
    // 200 pixels, one step of 2 pixels is worth 0.5, so the tolerance of 0.6 is about one step.
    EXPECT_NEAR(a.mid(10).toDouble(), 50, 0.6);
    EXPECT_NEAR(b.mid(10).toDouble(), 25, 0.6);
}

TEST_F(Library, TheShapeModificationSequenceOfTheProgramThroughTqvhost)
{
    // A circle of radius 20 is 40 wide and 40 high, which agrees with the BoxingA and BoxingB set
    // below, so the new sizes are expected to come out unchanged.
    ShapeTable circle;
    for (int a = 0; a < 360; ++a)
        circle.push_back({20.0, double(a)});
    // The same circle serves for both sides. The record is stored as scrambled hex, the form in
    // which TracerBinary is handed over through @record.txt.
    const QByteArray record = ScrambleToHex(BuildOmaRecord(circle, circle).record);
    writeFileBytes(m_dir.filePath(u"record.txt"_s), record);
    const auto r = tqvhost({u"run"_s, QString::fromLatin1(calcandtrace::TQVShapeSizerProgId), u"set LanguageId=\"DE\""_s,
                            u"set FlipSides=0"_s, u"set BoxingA=40"_s, u"set BoxingB=40"_s,
                            u"set TracerBinary=@record.txt"_s, u"get SizingMode"_s, u"get BoxingANew"_s,
                            u"get BoxingBNew"_s, u"get NewSizeUpper"_s,
                            u"render "_s + artifactPath(u"tqvhost-shapesizer.png"_s)});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    // Looked up anywhere in the output, so lines printed by the other commands do not matter here.
    EXPECT_TRUE(r.out.contains(u"SizingMode = 0"_s));
    EXPECT_TRUE(r.out.contains(u"BoxingANew = 40"_s));
    EXPECT_TRUE(r.out.contains(u"BoxingBNew = 40"_s));
    EXPECT_TRUE(r.out.contains(u"NewSizeUpper = 0"_s));
}
