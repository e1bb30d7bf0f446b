#include "CFCacheClearing.h"
#include "CompleteFrameList.h"
#include "DataHelpers.h"
#include "EnginesParam.h"
#include "FixedClock.h"
#include "FramePageOps.h"
#include "Helpers.h"
#include "Init.h"
#include "OrderEntryHarness.h"
#include "SupplierSim.h"
#include "TestPeers.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>

using namespace Qt::StringLiterals;

namespace {

// A ZIP archive of the entries (name, text) as Python's zipfile writes it.
QByteArray zipOf(const QList<std::pair<QString, QString>> &entries)
{
    // The folder and the archive in it vanish on return, so the caller gets the bytes and not a
    // path.
    QTemporaryDir dir;
    const QString path = dir.filePath(u"a.zip"_s);
    // With -c, sys.argv[0] is "-c" itself, argv[1] the archive path, and the entries follow as
    // pairs from argv[2]. One entry gives four arguments, so range(2, 4, 2) runs once with i = 2.
    // The name goes into the archive as given, which lets a test store "../STRUCT.XML".
    QStringList args{u"-c"_s, uR"(
import sys, zipfile
with zipfile.ZipFile(sys.argv[1], "w", zipfile.ZIP_DEFLATED) as z:
    for i in range(2, len(sys.argv), 2):
        z.writestr(sys.argv[i], sys.argv[i + 1].encode("utf-8"))
)"_s, path};
    for (const auto &[name, text] : entries)
        args << name << text;
    QProcess python;
    python.start(u"python3"_s, args);
    // A missing python3, a time-out or a script error throws, which googletest reports as a
    // failure of the test instead of letting it go on with an empty archive.
    if (!python.waitForFinished(waitCeilingMs()) || python.exitCode() != 0)
        throw std::runtime_error("python3 failed: " + python.readAllStandardError().toStdString());
    QFile in(path);
    in.open(QIODevice::ReadOnly);
    return in.readAll();
}

// The file name is independent of the names inside the archive, so a test can let the two
// disagree. Base64 is plain ASCII, so fromLatin1 loses nothing.
QString zippedAnswer(const QByteArray &archive, const QString &fileName)
{
    return u"<GetCFStructureZIPPED><B64Content>"_s + QString::fromLatin1(archive.toBase64()) +
           u"</B64Content><Filename>"_s + fileName + u"</Filename></GetCFStructureZIPPED>"_s;
}

// The texts go in unescaped, so they must not contain markup characters such as < or &. In the
// tree the frame appears as name and colour, for example "Bella rot".
QString frame(const QString &code, const QString &name, const QString &colour)
{
    return u"<frame><framecode>"_s + code + u"</framecode><framename>"_s + name + u"</framename><color>"_s + colour +
           u"</color></frame>"_s;
}

// Two brands, the first with two lines; three frames B2, A1, C3 in this
// document order, and a frame without code.
QString structureXml(const QString &stamp = u"20240301120000"_s)
{
    // Gives nine tree nodes: the root, Alpha, Classic with two frames, Sport with one, Beta and
    // its empty line Leer. Tests rely on that count and on the positions, and one replaces the
    // text between the two brands, line break included.
    return uR"(<?xml version="1.0"?><GetCFStructure TimeStamp=")"_s + stamp + uR"(">
<brand name="Alpha"><line name="Classic">)"_s + frame(u"B2"_s, u"Bella"_s, u"rot"_s) +
           frame(u"A1"_s, u"Anna"_s, u"blau"_s) + uR"(</line><line name="Sport">)"_s +
           frame(u"C3"_s, u"Carla"_s, u"grün"_s) + uR"(</line></brand>
<brand name="Beta"><line name="Leer"/></brand></GetCFStructure>)"_s;
}

// The root element and its TimeStamp are those of a real structure, so a cached error answer
// passes the same age rule. The default date is five days before the fixture's clock, young enough
// to be used without a fetch.
QString errorXml(const QString &code, const QString &stamp = u"20240301"_s)
{
    return u"<GetCFStructure TimeStamp=\""_s + stamp + u"\"><errorcode>"_s + code +
           u"</errorcode></GetCFStructure>"_s;
}

// An order entry whose program folder is the harness's, the supplier
// stand-in answering for the calculation service and a fixed clock on
// 6 March 2024.
class CompleteFrameListTest : public ::testing::Test
{
protected:
    // The engine has to be known when the harness is built, so the derived fixture hands it in
    // here; plain tests run on SQLite.
    explicit CompleteFrameListTest(DbEngine engine = DbEngine::SQLite)
        : h(engine)
    {
    }

    SupplierSim sim;
    OrderEntryHarness h;
    FixedClock clock{QDateTime(QDate(2024, 3, 6), QTime(9, 30))};
    // Each showing of the wait window is logged as "line1 / line2" and each hiding as "hidden", so
    // a test can check their order too.
    QStringList waitLog;
    QString savedProgramDir;

    void SetUp() override
    {
        ASSERT_TRUE(sim.isRunning());
        savedProgramDir = Init::ProgramDir;
        // Puts the cache and the other program files into the harness's own folder, away from any
        // real program folder.
        Init::ProgramDir = h.dir.path();
        Init::CalcServiceUrls = QStringList(11);
        Init::CalcServiceUrls[1] = sim.wsdlUrl();
        Init::ServiceTimeout = 150;
        sim.setAnswer(u"CheckStatus"_s, u"OK"_s);
        setZippedStructure(structureXml());
        // The leading zeros are there on purpose: the request must carry 4711.
        h.setIni(u"NORVA"_s, u"Kundennr"_s, u"0004711"_s);
        h.setIni(u"NORVA"_s, u"KundenID"_s, u"geheim"_s);
        // The hooks replace those of the harness's context before the order entry is constructed
        // from it, so the entry must be created last.
        OrderEntryContext context = h.makeContext();
        context.showWait = [this](const QString &line1, const QString &line2) {
            waitLog.append(line1 + u" / "_s + line2);
        };
        context.hideWait = [this] { waitLog.append(u"hidden"_s); };
        // Reading the cursor gives a constant arrow and setting it is dropped, so the loading
        // needs no real cursor.
        context.cursor = [] { return Qt::ArrowCursor; };
        context.setCursor = [](Qt::CursorShape) {};
        h.entry = std::make_unique<OrderEntry>(context);
    }
    // Init's settings outlive the fixture object; left as they are, the next test would see this
    // one's service address, time-out and program folder.
    void TearDown() override
    {
        Init::CalcServiceUrls.clear();
        Init::ServiceTimeout = 0;
        Init::ProgramDir = savedProgramDir;
    }

    // Uses one name for both the archive entry and the Filename element, so the answer is
    // consistent. Tests that need a mismatch call zippedAnswer themselves.
    void setZippedStructure(const QString &xml, const QString &name = u"STRUCT.XML"_s)
    {
        sim.setAnswer(u"GetCFStructureZIPPED"_s, zippedAnswer(zipOf({{name, xml}}), name));
    }
    CompleteFrameList &list() { return h.entry->completeFrameList(); }
    // Without a name this is the folder with its trailing slash. The path is built from
    // Init::ProgramDir at each call, so it is right only after SetUp.
    QString cache(const QString &name = {}) const { return Init::ProgramDir + u"/CFCache/"_s + name; }
    // Creates the folder first, as a test may place a file before any loading has made it; mkpath
    // also succeeds when the folder exists.
    void cacheFile(const QString &name, const QByteArray &bytes)
    {
        QDir().mkpath(cache());
        writeFileBytes(cache(name), bytes);
    }
    QStringList programFiles() const { return ProgramFilesButIniAndLog(); }
    // Texts of the boxes shown since the last h.box.clear(), questions as well as messages.
    QStringList told() const
    {
        QStringList out;
        for (const FakeMessageBox::Shown &box : h.box.shown())
            out.append(box.text);
        return out;
    }
    // The tree as a flat list, a parent before its children; the levels are visible only through
    // treeNodes.
    QStringList treeTexts() const { return h.entry->controls().items(u"TreeView1"_s); }
    // Counts since the last clearRequests, so a test with several rounds clears before each one.
    int fetches() const { return int(sim.soapRequests(u"GetCFStructureZIPPED"_s).size()); }
};

class CompleteFrameListOnEngines : public CompleteFrameListTest, public ::testing::WithParamInterface<DbEngine>
{
protected:
    // GetParam is a static function of the parameter interface, so it can be used here although
    // that base is constructed after CompleteFrameListTest.
    CompleteFrameListOnEngines()
        : CompleteFrameListTest(GetParam())
    {
    }
    // Rows of a statement read back by the engine's own client.
    QStringList cliRows(const QString &sql) const
    {
        // A separate client process has its own connection, so it sees what is really stored and
        // not what the program's connection holds uncommitted.
        const ScratchDatabases &scratch = h.catalogue.scratch;
        QProcess client;
        // SQLite is addressed by its file, MariaDB by socket and prefixed database name. The
        // switches suppress column headings in both, so the first line is already data.
        if (scratch.engine() == DbEngine::SQLite)
            client.start(u"sqlite3"_s, {u"-batch"_s, u"-noheader"_s, scratch.folder() + u"/LENSDATAKB6.SQB"_s, sql});
        else
            client.start(u"mariadb"_s, {u"--no-defaults"_s, u"--socket="_s + TestPeers::mysqlSocket(), u"-uroot"_s,
                                         u"-N"_s, u"-B"_s, u"-e"_s, sql, scratch.prefix() + u"LENSDATAKB6"_s});
        // A client that fails must not pass for a statement without rows, hence the exception.
        if (!client.waitForFinished(waitCeilingMs()) || client.exitCode() != 0)
            throw std::runtime_error("client failed: " + client.readAllStandardError().toStdString());
        return QString::fromUtf8(client.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    }
    // The number of rows of each table the refresh empties, and of the
    // data-set tables it leaves.
    QStringList tableCounts() const
    {
        QStringList counts;
        // The order matters to the callers: first the tables in the order of
        // ClearedCompleteFrameTables, then the two that keep their rows. An entry reads like
        // "LENSTYPE=0".
        QStringList tables = ClearedCompleteFrameTables();
        tables << u"ORDEROPTIONSRANGE"_s << u"ORDEROPTIONSNAMES"_s;
        for (const QString &table : tables)
            counts.append(table + u'=' + cliRows(u"SELECT COUNT(*) FROM "_s + table).value(0));
        return counts;
    }
};

} // namespace

// The age rule of the cached structure on the dates around a structure of
// 1 March 2024, with the update warning on and off, and for the import.
TEST_F(CompleteFrameListTest, TheCachedStructureIsUsedAskedAboutOrFetchedByItsAge)
{
    // At 9:30 the structure of 1 March is over five days old on the 6th and is used. On the 10th,
    // at over nine days, the operator is asked, unless the warning is off or an import runs. On
    // the 16th, at over fifteen days, it is fetched in each of the three cases without a question.
    const struct
    {
        QDate today;
        QString warning; // "" leaves CFUPDATEWARNING unset
        bool import;
        // 0 means that no answer is queued, because no question is expected.
        int answer; // the operator's answer to the question
        bool asked;
        bool fetched;
    } cases[] = {
        {QDate(2024, 3, 6), u""_s, false, 0, false, false},
        {QDate(2024, 3, 10), u""_s, false, MessageBox::No, true, false},
        {QDate(2024, 3, 10), u"JA"_s, false, MessageBox::Yes, true, true},
        {QDate(2024, 3, 10), u"NEIN"_s, false, 0, false, false},
        {QDate(2024, 3, 10), u""_s, true, 0, false, false},
        {QDate(2024, 3, 16), u""_s, false, 0, false, true},
        {QDate(2024, 3, 16), u"NEIN"_s, false, 0, false, true},
        {QDate(2024, 3, 16), u""_s, true, 0, false, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE((c.today.toString(Qt::ISODate) + u" "_s + c.warning + (c.import ? u" import"_s : u""_s)).toStdString());
        // Every round starts again from the old structure, since a round that fetched has replaced
        // it.
        cacheFile(u"CFStructure.XML"_s, structureXml(u"20240301"_s).toUtf8());
        // Written in each round because the settings live as long as the test, and a NEIN would
        // carry over to the next case. An empty warning is stored as JA.
        h.setIni(u"MAIN"_s, u"CFUPDATEWARNING"_s, c.warning.isEmpty() ? u"JA"_s : c.warning);
        clock.set(QDateTime(c.today, QTime(9, 30)));
        h.box.clear();
        sim.clearRequests();
        if (c.answer)
            h.box.queueAnswer(c.answer);
        // The service offers a later stamp than the cache holds, so the stamp found in the cache
        // afterwards tells whether the fetched structure was stored.
        setZippedStructure(structureXml(u"20240305"_s));
        c.import ? list().LoadCFListUnattended() : list().LoadCFList();
        EXPECT_EQ(told(), c.asked ? QStringList{h.tr(u"INPUT_MSG41"_s)} : QStringList{});
        EXPECT_EQ(fetches(), c.fetched ? 1 : 0);
        const QString cached = QString::fromUtf8(readFileBytes(cache(u"CFStructure.XML"_s)));
        EXPECT_TRUE(cached.contains(c.fetched ? u"20240305"_s : u"20240301"_s));
        EXPECT_EQ(treeTexts().size(), 9) << "root, four headings, three frames, one more heading";
    }
    // The age counts from midnight of the structure's day. Exactly seven days is still Use, one
    // minute more is Ask, and fourteen days and one minute is Refetch.
    const QDate day(2024, 3, 1);
    EXPECT_EQ(CompleteFrameList::StructureAge(day, QDateTime(QDate(2024, 3, 8), QTime(0, 0)), true),
              CompleteFrameList::Age::Use)
        << "seven days to the minute";
    EXPECT_EQ(CompleteFrameList::StructureAge(day, QDateTime(QDate(2024, 3, 8), QTime(0, 1)), true),
              CompleteFrameList::Age::Ask);
    EXPECT_EQ(CompleteFrameList::StructureAge(day, QDateTime(QDate(2024, 3, 15), QTime(0, 1)), true),
              CompleteFrameList::Age::Refetch);
}

// A cached structure that cannot be used is deleted and fetched again,
// with a log line; one without TimeStamp counts as old.
TEST_F(CompleteFrameListTest, AnUnreadableCachedStructureIsFetchedAgain)
{
    // In turn: XML cut off in the middle, a foreign root element, letters in the date, a month 13,
    // no TimeStamp, and bytes that are no XML.
    const QByteArray cases[] = {
        "<GetCFStructure TimeStamp=\"2024030", "<Other TimeStamp=\"20240305\"/>",
        "<GetCFStructure TimeStamp=\"2024AB05\"/>", "<GetCFStructure TimeStamp=\"20241305\"/>",
        "<GetCFStructure/>", "\x01\x02 garbage"};
    for (const QByteArray &bytes : cases) {
        SCOPED_TRACE(bytes.toStdString());
        // The round before left a good structure in the cache, so the bad one has to be put back
        // each time.
        cacheFile(u"CFStructure.XML"_s, bytes);
        sim.clearRequests();
        list().LoadCFList();
        EXPECT_EQ(fetches(), 1);
        // None of the bad inputs contains B2, so finding it proves that the fetched structure took
        // their place.
        EXPECT_TRUE(readFileBytes(cache(u"CFStructure.XML"_s)).contains("B2"));
        EXPECT_TRUE(told().isEmpty());
    }
}

// The fetched structure in the tree: document order, frames with their
// elements, the quick-select list sorted; the service asked with the
// supplier's code, the customer number as a number and the password.
TEST_F(CompleteFrameListTest, AFetchedStructureFillsTheTreeAndTheQuickSelectList)
{
    // Left-over content, so that the empty TreeView2 checked below shows that loading clears it.
    h.c().setItems(u"TreeView2"_s, {u"old glazing"_s});
    list().LoadCFList();
    EXPECT_EQ(treeTexts(), (QStringList{h.tr(u"INPUT_CFTREENODENAME"_s), u"Alpha"_s, u"Classic"_s, u"Bella rot"_s,
                                        u"Anna blau"_s, u"Sport"_s, u"Carla grün"_s, u"Beta"_s, u"Leer"_s}));
    const CatalogueNodes &nodes = h.c().treeNodes(u"TreeView1"_s);
    QList<int> parents;
    for (const CatalogueNode &node : nodes)
        parents.append(node.parent);
    // Each number is the position of the node's parent, -1 for the root. Carla at 6 hangs under
    // Sport at 5, and Leer at 8 under Beta at 7.
    EXPECT_EQ(parents, (QList<int>{-1, 0, 1, 2, 2, 1, 5, 0, 7}));
    EXPECT_TRUE(nodes[0].expanded);
    EXPECT_FALSE(nodes[1].expanded);
    // Node 2 is the heading Classic; it carries no element, while the frame nodes do.
    EXPECT_TRUE(nodes[2].element.isNull());
    EXPECT_EQ(GetNodeText(FindNodeByName(nodes[4].element, u"framecode"_s)), u"A1"_s);
    // Comparing DOM nodes compares identity and not content, so a reparsed copy of the document
    // would fail here.
    EXPECT_EQ(nodes[4].element.ownerDocument(), h.state().CFStructure) << "the state's document stays loaded";
    EXPECT_EQ(h.c().items(u"CBQuickSelect"_s), (QStringList{u"A1"_s, u"B2"_s, u"C3"_s}));
    EXPECT_TRUE(h.c().items(u"TreeView2"_s).isEmpty());
    EXPECT_TRUE(h.c().visible(u"TreeView1"_s));

    const QList<SimRequest> asked = sim.soapRequests(u"GetCFStructureZIPPED"_s);
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked[0].param(u"manufacturer"_s), u"VEJK"_s);
    EXPECT_EQ(asked[0].param(u"customerid"_s), u"4711"_s);
    EXPECT_EQ(asked[0].param(u"password"_s), u"geheim"_s);
    EXPECT_EQ(programFiles(), QStringList{u"CFCache/CFStructure.XML"_s}) << "archive and unpacked folder gone";
    // The second step changes the text without hiding the window in between, so there are two
    // showings and one hiding.
    EXPECT_EQ(waitLog, (QStringList{h.tr(u"INPUT_KBMSG01"_s) + u" (FrameList) / "_s + h.tr(u"INPUT_KBMSG02"_s),
                                    h.tr(u"INPUT_KBMSG01"_s) + u" (FrameList) / "_s + h.tr(u"INPUT_KBMSG06"_s),
                                    u"hidden"_s}));

    // another supplier passes no manufacturer code
    const QString supplier = Init::ActiveSupplier;
    Init::ActiveSupplier = u"OTHER"_s;
    // The cached structure is young enough to be used, so without deleting it there would be no
    // second request.
    DeleteFileSafe(cache(u"CFStructure.XML"_s));
    sim.clearRequests();
    list().LoadCFList();
    // Restored before the ASSERT, which leaves the test on failure and would otherwise pass the
    // changed supplier on to later tests.
    Init::ActiveSupplier = supplier;
    ASSERT_EQ(fetches(), 1);
    // QString() also equals an empty string, so a parameter sent empty passes.
    EXPECT_EQ(sim.soapRequests(u"GetCFStructureZIPPED"_s)[0].param(u"manufacturer"_s), QString());
}

// Error answers: one stored in the cache shows its message node (3, 4) or
// none; one fetched stores nothing and empties the trees without a message.
TEST_F(CompleteFrameListTest, ErrorAnswersShowTheirNodeOrNothing)
{
    const struct
    {
        QString code;
        QStringList children;
    } cases[] = {{u"3"_s, {h.tr(u"INPUT_KBMSG07"_s)}}, {u"4"_s, {h.tr(u"INPUT_KBMSG08"_s)}}, {u"5"_s, {}}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.code.toStdString());
        cacheFile(u"CFStructure.XML"_s, errorXml(c.code).toUtf8());
        list().LoadCFList();
        EXPECT_EQ(treeTexts(), QStringList{h.tr(u"INPUT_CFTREENODENAME"_s)} + c.children);
        EXPECT_TRUE(h.c().items(u"CBQuickSelect"_s).isEmpty());
    }
    // The cached error answers are five days old and count as usable, so the service is not asked.
    EXPECT_EQ(fetches(), 0);

    // Gives the list an item to keep: a cached error answer empties the list, a fetched one leaves
    // it alone.
    h.c().setItems(u"CBQuickSelect"_s, {u"A1"_s});
    DeleteFileSafe(cache(u"CFStructure.XML"_s));
    // The error comes as bare XML, without the ZIP wrapping of a structure.
    sim.setAnswer(u"GetCFStructureZIPPED"_s, errorXml(u"3"_s));
    list().LoadCFList();
    EXPECT_EQ(fetches(), 1);
    EXPECT_TRUE(treeTexts().isEmpty());
    EXPECT_TRUE(h.c().items(u"TreeView2"_s).isEmpty());
    EXPECT_EQ(h.c().items(u"CBQuickSelect"_s), QStringList{u"A1"_s}) << "the list keeps its items";
    EXPECT_TRUE(told().isEmpty());
    EXPECT_TRUE(programFiles().isEmpty());
}

// Answers from outside that cannot be stored: the message, nothing written
// outside the cache, nothing kept, the cursor and the wait window restored.
TEST_F(CompleteFrameListTest, BadAnswersStoreNothingAndTellTheOperator)
{
    // A valid structure, so that the cases using it fail by their file names alone.
    const QString good = structureXml();
    const struct
    {
        const char *what;
        std::function<void()> answer;
        bool cacheAsked = true;
    } cases[] = {
        {"an entry with a path", [&] { sim.setAnswer(u"GetCFStructureZIPPED"_s,
                                          zippedAnswer(zipOf({{u"../STRUCT.XML"_s, good}}), u"STRUCT.XML"_s)); }},
        {"a Filename with a path", [&] { sim.setAnswer(u"GetCFStructureZIPPED"_s,
                                            zippedAnswer(zipOf({{u"STRUCT.XML"_s, good}}), u"../STRUCT.XML"_s)); }},
        {"a Filename with a drive", [&] { sim.setAnswer(u"GetCFStructureZIPPED"_s,
                                             zippedAnswer(zipOf({{u"STRUCT.XML"_s, good}}), u"C:STRUCT.XML"_s)); }},
        {"a Filename not in the archive", [&] { sim.setAnswer(u"GetCFStructureZIPPED"_s,
                                                   zippedAnswer(zipOf({{u"STRUCT.XML"_s, good}}), u"OTHER.XML"_s)); }},
        {"a structure that is no XML", [&] { setZippedStructure(u"<GetCFStructure"_s); }},
        {"a ZIP that is none", [&] { sim.setAnswer(u"GetCFStructureZIPPED"_s,
                                        zippedAnswer("not a zip archive at all", u"STRUCT.XML"_s)); }},
        {"Base64 that is not", [&] { sim.setAnswer(u"GetCFStructureZIPPED"_s,
                                        u"<r><B64Content>abc</B64Content><Filename>S.XML</Filename></r>"_s); }},
        {"an answer that is no XML", [&] { sim.setAnswer(u"GetCFStructureZIPPED"_s, u"<<garbage"_s); }},
        {"a huge answer", [&] { sim.setBehaviour(u"ITQCalcService.GetCFStructureZIPPED"_s, u"huge"_s); }},
        {"a SOAP fault", [&] { sim.setBehaviour(u"ITQCalcService.GetCFStructureZIPPED"_s, u"fault broken"_s); }},
        {"no service", [&] { Init::CalcServiceUrls[1] = SupplierSim::refusingUrl(u"/wsdl"_s); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        h.box.clear();
        waitLog.clear();
        // Behaviour and address outlast a round, so both are reset before the case applies its
        // own; otherwise "huge" would still act in the cases after it.
        sim.setBehaviour(u"ITQCalcService.GetCFStructureZIPPED"_s, {});
        Init::CalcServiceUrls[1] = sim.wsdlUrl();
        c.answer();
        list().LoadCFList();
        EXPECT_EQ(told(), QStringList{h.tr(u"INPUT_KBMSG09"_s)});
        // As nothing is kept, the next round again finds no cached structure and has to ask the
        // service.
        EXPECT_TRUE(programFiles().isEmpty()) << programFiles().join(u' ').toStdString();
        // This is where "../STRUCT.XML" leads when seen from the cache folder.
        EXPECT_FALSE(QFile::exists(h.dir.filePath(u"STRUCT.XML"_s)));
        EXPECT_TRUE(treeTexts().isEmpty());
        // value() yields an empty string for an empty log, so a missing wait window fails the
        // check instead of reading out of range.
        EXPECT_EQ(waitLog.value(waitLog.size() - 1), u"hidden"_s);
    }
}

// A service that stalls ends with the call's time-out (thirty times the
// service time-out) and the message.
TEST_F(CompleteFrameListTest, AStallingServiceEndsWithTheMessage)
{
    // Keeps the wait short: thirty times 20 is 600, against 4500 with the fixture's 150.
    Init::ServiceTimeout = 20;
    sim.setBehaviour(u"ITQCalcService.GetCFStructureZIPPED"_s, u"stall"_s);
    list().LoadCFList();
    EXPECT_EQ(told(), QStringList{h.tr(u"INPUT_KBMSG09"_s)});
    EXPECT_TRUE(programFiles().isEmpty());
}

// The quick select: the exact code selects its frame (the last of equal
// codes), on leaving the field or on Enter; other texts select nothing.
TEST_F(CompleteFrameListTest, TheQuickSelectFindsTheFrameByItsExactCode)
{
    QString xml = structureXml();
    // Inserts a brand Gamma with a second A1 between Alpha and Beta. The pattern includes the line
    // break between the brands in structureXml; if that changes, nothing is replaced and the
    // ASSERT on the four codes stops the test.
    xml.replace(u"</brand>\n<brand"_s, u"</brand><brand name=\"Gamma\"><line name=\"X\">"_s +
                                           frame(u"A1"_s, u"Anna"_s, u"gelb"_s) + u"</line></brand><brand"_s);
    setZippedStructure(xml);
    list().LoadCFList();
    ASSERT_EQ(h.c().items(u"CBQuickSelect"_s), (QStringList{u"A1"_s, u"A1"_s, u"B2"_s, u"C3"_s}));
    const struct
    {
        QString typed;
        bool enter;
        QString selected; // "" for none
    } cases[] = {{u"C3"_s, false, u"Carla grün"_s}, {u"A1"_s, true, u"Anna gelb"_s}, {u"a1"_s, false, {}},
                 {u"B"_s, true, {}}, {u""_s, false, {}}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        // Selection and recorded calls are cleared, so a text that selects nothing cannot pass or
        // fail through the case before it.
        h.c().setIndex(u"TreeView1"_s, -1);
        h.frame().clearCalls();
        h.c().setText(u"CBQuickSelect"_s, c.typed);
        if (c.enter)
            h.c().keyPress(u"CBQuickSelect"_s, QChar(13));
        else
            h.c().operatorEvent(ControlStore::Event::Exit, u"CBQuickSelect"_s);
        const CatalogueNode *node = h.c().selectedNode(u"TreeView1"_s);
        EXPECT_EQ(node ? node->text : QString(), c.selected);
        // The change handler must run exactly when a frame was selected: for C3 and A1, but not
        // for the wrong case "a1", the beginning "B" or the empty text.
        EXPECT_EQ(h.frame().calls().contains(u"TreeView1Change"_s), !c.selected.isEmpty());
    }
    // a key other than Enter selects nothing
    h.c().setIndex(u"TreeView1"_s, -1);
    // The field holds a complete, valid code, so the pressed key is the only reason that nothing
    // is selected.
    h.c().setText(u"CBQuickSelect"_s, u"C3"_s);
    h.c().keyPress(u"CBQuickSelect"_s, u'3');
    EXPECT_EQ(h.c().selectedNode(u"TreeView1"_s), nullptr);

    // the stored order's frame is selected by its element
    const QDomElement b2 = h.c().treeNodes(u"TreeView1"_s)[3].element;
    h.entry->frame().SelectTreeNode(u"TreeView1"_s, b2);
    // Position 3 is Bella, after the root, Alpha and Classic. Nothing was selected before, so the
    // index comes from SelectTreeNode.
    EXPECT_EQ(h.c().index(u"TreeView1"_s), 3);
}

// The refresh: the new structure in the tree, the cached configurations and
// pictures gone, the data-set archives kept, the catalogue tables emptied.
TEST_P(CompleteFrameListOnEngines, ARefreshClearsTheCachedFrameDataAndTheCatalogue)
{
    // The first loading gives the refresh a tree and a cached structure to replace.
    list().LoadCFList();
    cacheFile(u"KB-1.XML"_s, "<GetCFConfiguration/>");
    cacheFile(u"kb1.PNG"_s, "picture");
    cacheFile(u"CF1.ZIP"_s, "archive");
    const QStringList before = tableCounts();
    // The catalogue must hold lens types beforehand, or the zero counts below would prove nothing.
    // Index 8 has to follow the place of LENSTYPE in ClearedCompleteFrameTables.
    ASSERT_NE(before.value(8), u"LENSTYPE=0"_s);
    setZippedStructure(structureXml(u"20240306"_s).replace(u"Bella"_s, u"Bianca"_s));
    sim.clearRequests();
    // The cached structure is five days old and would be used by an ordinary loading; the refresh
    // fetches regardless of age.
    h.c().operatorEvent(ControlStore::Event::Click, u"BitBtn1"_s);
    EXPECT_TRUE(told().isEmpty()) << told().join(u'|').toStdString();
    EXPECT_EQ(fetches(), 1);
    EXPECT_TRUE(treeTexts().contains(u"Bianca rot"_s));
    EXPECT_EQ(programFiles(), (QStringList{u"CFCache/CF1.ZIP"_s, u"CFCache/CFStructure.XML"_s}));
    QStringList expected;
    for (const QString &table : ClearedCompleteFrameTables())
        expected.append(table + u"=0"_s);
    // Entries 15 and 16 are the two tables that keep their rows, which presumes fifteen cleared
    // tables before them. A table added to that list shifts both indexes.
    expected << before.value(15) << before.value(16);
    EXPECT_EQ(tableCounts(), expected);
}

// A refresh that gets an error answer stores it as the structure and shows
// its node; one with a broken archive changes nothing. Neither touches the
// catalogue or the cached frame data.
TEST_P(CompleteFrameListOnEngines, AFailedRefreshChangesNothingElse)
{
    list().LoadCFList();
    cacheFile(u"kb1.PNG"_s, "picture");
    const QStringList tables = tableCounts();
    const QByteArray structure = readFileBytes(cache(u"CFStructure.XML"_s));

    // Starts with the ZIP signature, so a look at the first bytes alone would take it for an
    // archive.
    sim.setAnswer(u"GetCFStructureZIPPED"_s, zippedAnswer("PK\x03\x04 broken", u"STRUCT.XML"_s));
    h.c().operatorEvent(ControlStore::Event::Click, u"BitBtn1"_s);
    EXPECT_EQ(told(), QStringList{h.tr(u"INPUT_KBMSG09"_s)});
    EXPECT_EQ(readFileBytes(cache(u"CFStructure.XML"_s)), structure);
    EXPECT_EQ(treeTexts().size(), 9);

    // Drops the message of the broken archive, so the check below covers the second click alone.
    h.box.clear();
    sim.setAnswer(u"GetCFStructureZIPPED"_s, errorXml(u"4"_s, u"20240306"_s));
    h.c().operatorEvent(ControlStore::Event::Click, u"BitBtn1"_s);
    EXPECT_TRUE(told().isEmpty());
    EXPECT_EQ(treeTexts(), (QStringList{h.tr(u"INPUT_CFTREENODENAME"_s), h.tr(u"INPUT_KBMSG08"_s)}));
    // The answer itself ends without a line break, so the CR LF is added on storing. An ordinary
    // loading does not store a fetched error answer at all.
    EXPECT_TRUE(readFileBytes(cache(u"CFStructure.XML"_s)).endsWith("</GetCFStructure>\r\n"));
    // The picture stays, although a successful refresh deletes it.
    EXPECT_EQ(programFiles(), (QStringList{u"CFCache/CFStructure.XML"_s, u"CFCache/kb1.PNG"_s}));
    EXPECT_EQ(tableCounts(), tables);
}

// TEST_P tests run only for the parameters a suite is instantiated with; without this line the two
// refresh tests would have no engine to run on.
ZK_ON_BOTH_ENGINES(CompleteFrameListOnEngines);
