/*
 * Drives the complete-frame page of an order entry from frame choice to the continue step and
 * checks controls, state, cache files and service requests. The first fixture wires a simulated
 * supplier, a local file server and a fixed clock into one OrderEntry; the second adds data-set
 * archives and the continue step. Control runs in a fixed order: setFrame() fills TreeView1,
 * choose() loads picture, stock and glazing tree, chooseOffer() picks a glazing, and
 * continueStep() brings its lens data set into the order. The Init settings are shared by the
 * whole process, so tests set them and put them back or clear them.
 */
#include "CatalogueFixtures.h"
#include "DrillHoles.h"
#include "FixedClock.h"
#include "FrameChoice.h"
#include "FrameTestShapes.h"
#include "HttpTestServer.h"
#include "Helpers.h"
#include "OmaNormalize.h"
#include "ShapeStorage.h"
#include "Init.h"
#include "OrderEntryHarness.h"
#include "StartupLists.h"
#include "SupplierSim.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;

namespace {

// %1 is the time stamp and %2 the base address of the data sets. The glazing tree built from it
// has five nodes, and the tests address them by index: 0 the root, 1 the first group, 2 the offer
// with CF1, 3 the offer with CF9, 4 the empty second group.
const QString kGroups = uR"(<GetCFConfiguration TimeStamp="%1">
  <group name="Einstärken">
    <offer><productname>Einstärken 1.5 entspiegelt</productname><SF6id>CF1</SF6id>
      <SF6URL>%2</SF6URL><frameid>F-1</frameid><id>G-11</id></offer>
    <offer><productname>Einstärken 1.6</productname><SF6id>CF9</SF6id>
      <SF6URL>%2</SF6URL><frameid>F-1</frameid><id>G-12</id></offer>
  </group>
  <group name="Gleitsicht"/>
</GetCFConfiguration>)"_s;

// The complete-frame page of an order entry whose program folder is the
// harness's folder, with the supplier stand-in as the calculation service,
// the test server serving pictures and data-set archives, a fixed clock and
// a frame "KB-314" in TreeView1 (below a heading).
class CompleteFrameChoiceTest : public ::testing::Test
{
protected:
    SupplierSim sim;
    QTemporaryDir files;
    // Must stay declared after files, because members are initialised in declaration order and
    // this one takes the folder's path.
    HttpTestServer server{files.path()};
    OrderEntryHarness h;
    FixedClock clock{QDateTime(QDate(2026, 3, 20), QTime(10, 0))};
    // First lines of the wait messages, in order of appearance. They tell which slow steps ran, so
    // an empty log means that nothing was fetched or imported.
    QStringList waitLog;
    QString savedProgramDir;
    // Holds the frame element that the TreeView1 node refers to; tests compare the chosen node
    // with its first child.
    QDomDocument structure;

    void SetUp() override
    {
        ASSERT_TRUE(sim.isRunning());
        ASSERT_TRUE(server.isRunning());
        // Kept for TearDown(), since the program folder is redirected to the harness's folder for
        // the whole process.
        savedProgramDir = Init::ProgramDir;
        Init::ProgramDir = h.dir.path();
        // Eleven empty addresses, of which only index 1 is filled, with the simulated supplier.
        Init::CalcServiceUrls = QStringList(11);
        Init::CalcServiceUrls[1] = sim.wsdlUrl();
        // The stalled-service case waits for a time-out that grows with this value, so raising it
        // makes that test slower.
        Init::ServiceTimeout = 150;
        sim.setAnswer(u"CheckStatus"_s, u"OK"_s);
        sim.setAnswer(u"GetFrameStockValue"_s, u"<Stock><value>3</value></Stock>"_s);
        // Stamped one day before the fixed clock's date, so a configuration fetched here counts as
        // fresh.
        sim.setAnswer(u"GetCFConfiguration"_s, configuration(u"20260319"_s));
        // The leading zeros are deliberate input: the request is expected to carry the customer
        // number as 4711.
        h.setIni(u"NORVA"_s, u"Kundennr"_s, u"0004711"_s);
        h.setIni(u"NORVA"_s, u"KundenID"_s, u"geheim"_s);
        OrderEntryContext context = h.makeContext();
        context.showWait = [this](const QString &line1, const QString &) { waitLog.append(line1); };
        context.hideWait = [] {};
        context.cursor = [] { return Qt::ArrowCursor; };
        context.setCursor = [](Qt::CursorShape) {};
        h.entry = std::make_unique<OrderEntry>(context);
        writeFileBytes(files.filePath(u"kb314.png"_s), "picture bytes");
        setFrame(frameXml());
    }
    // Only the program folder gets its earlier value back; the service addresses end empty and the
    // time-out at 0, so a later test has to set its own.
    void TearDown() override
    {
        Init::CalcServiceUrls.clear();
        Init::ServiceTimeout = 0;
        Init::ProgramDir = savedProgramDir;
    }

    QString configuration(const QString &stamp) const
    {
        // Passing both values in one arg() call fills the places in a single pass, so a percent
        // sign inside the address is not taken for another placeholder. Both occurrences of %2 are
        // replaced.
        return kGroups.arg(stamp, server.url(u"/files/"_s));
    }
    // Builds one frame element. The arguments go in as raw XML, so a code or picture name must not
    // contain "<" or "&"; more is placed just before the closing tag and may hold further
    // elements, such as a shape and drill holes.
    QString frameXml(const QString &code = u"KB-314"_s, const QString &picture = u"kb314.png"_s,
                     const QString &more = {}) const
    {
        return u"<frame><framecode>"_s + code + u"</framecode><framename>Alpha</framename><color>havanna</color>"
               "<pictureurl>"_s + server.url(u"/files/"_s) + picture + u"</pictureurl>"
               "<framematerial>PLASTIC</framematerial><gender>2</gender><boxwidth>52.5</boxwidth>"
               "<boxheight>38</boxheight><dbl>18</dbl><depth>140</depth>"_s + more + u"</frame>"_s;
    }
    // TreeView1 with a heading and the frame, the frame selected.
    void setFrame(const QString &xml)
    {
        // Replaces the whole document, so elements taken from an earlier frame no longer match.
        // Node 0 is the heading without parent, node 1 the frame below it. Tests call choose()
        // afterwards to run the page's reaction.
        structure.setContent(u"<CFStructure>"_s + xml + u"</CFStructure>"_s);
        h.c().setTreeNodes(u"TreeView1"_s,
                           {CatalogueNode{u"Fassungen"_s, -1, {}, true},
                            CatalogueNode{u"Alpha havanna"_s, 0, structure.documentElement().firstChildElement(), false}});
        h.c().setIndex(u"TreeView1"_s, 1);
    }
    // Without a name this gives the cache folder itself, with a trailing slash.
    QString cache(const QString &name = {}) const { return Init::ProgramDir + u"/CFCache/"_s + name; }
    QStringList programFiles() const { return ProgramFilesButIniAndLog(); }
    QStringList glazingTexts() const { return h.entry->controls().items(u"TreeView2"_s); }
    // Texts of the message boxes shown so far, in order. A test that loops over cases has to clear
    // h.box between them, or earlier messages are counted again.
    QStringList told() const
    {
        QStringList out;
        for (const FakeMessageBox::Shown &box : h.box.shown())
            out.append(box.text);
        return out;
    }
    // Calls the handler directly, so the selected node of TreeView1 must be set beforehand.
    void choose() { h.entry->frameChoice().TreeView1Change(); }
    void chooseOffer(int node)
    {
        // The index is set before the event because the handler works on the current selection; -1
        // stands for no node.
        h.c().setIndex(u"TreeView2"_s, node);
        h.c().operatorEvent(ControlStore::Event::Change, u"TreeView2"_s);
    }
};

} // namespace

// A chosen frame: its labels, its picture fetched into the cache and shown,
// the stock's colour, the configuration fetched with the fixed language,
// and the glazing tree with its groups and offers.
TEST_F(CompleteFrameChoiceTest, AFrameShowsItsDataPictureStockAndGlazings)
{
    // Enabled first, so that the check after the choice proves the button was switched off and not
    // merely off from the start.
    h.c().setEnabled(u"BTContinueCF"_s, true);
    choose();
    EXPECT_FALSE(h.c().enabled(u"BTContinueCF"_s));
    // Equality of DOM nodes means the same node, not equal content, so this shows that the state
    // refers to the element in the tree and not to a lookalike.
    EXPECT_EQ(h.state().CFFrameNode, structure.documentElement().firstChildElement());
    const QStringList labels = {u"LBKB_Name"_s,  u"LBKB_Material"_s, u"LBKB_Gender"_s, u"LBKB_Color"_s,
                                u"LBKB_Width"_s, u"LBKB_Height"_s,   u"LBKB_dbl"_s,    u"LBKB_depth"_s,
                                u"LBFrameCode"_s};
    QStringList shown;
    for (const QString &label : labels)
        shown.append(h.c().text(label));
    EXPECT_EQ(shown, (QStringList{u"Alpha"_s, u"Kunststoff"_s, u"Damen"_s, u"havanna"_s, u"52.5 mm"_s, u"38 mm"_s,
                                  u"18 mm"_s, u"140 mm"_s, u"KB-314"_s}));
    EXPECT_EQ(h.c().text(u"ImageFrame"_s), cache(u"kb314.png"_s));
    EXPECT_EQ(readFileBytes(cache(u"kb314.png"_s)), "picture bytes");
    // The simulated stock is 3, which gives green; the test without a password expects the other
    // colour.
    EXPECT_EQ(h.c().entry(u"BTFrameAvail"_s).colour, u"#00ff00"_s);
    // The order matters here: the picture is fetched before the configuration.
    EXPECT_EQ(waitLog, (QStringList{h.tr(u"INPUT_KBMSG01"_s) + u" (FramePic)"_s,
                                    h.tr(u"INPUT_KBMSG01"_s) + u" (CFConfig)"_s}));

    const QList<SimRequest> asked = sim.soapRequests(u"GetCFConfiguration"_s);
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked[0].paramNames(), (QStringList{u"manufacturer"_s, u"customerid"_s, u"password"_s,
                                                  u"framecode"_s, u"languageid"_s}));
    EXPECT_EQ(asked[0].param(u"framecode"_s), u"KB-314"_s);
    EXPECT_EQ(asked[0].param(u"languageid"_s), u"DE"_s);
    EXPECT_EQ(asked[0].param(u"customerid"_s), u"4711"_s);
    EXPECT_EQ(programFiles(), (QStringList{u"CFCache/KB-314.XML"_s, u"CFCache/kb314.png"_s}));

    const CatalogueNodes nodes = h.c().treeNodes(u"TreeView2"_s);
    EXPECT_EQ(glazingTexts(), (QStringList{u"Verglasungsauswahl"_s, u"Einstärken"_s, u"Einstärken 1.5 entspiegelt"_s,
                                           u"Einstärken 1.6"_s, u"Gleitsicht"_s}));
    ASSERT_EQ(nodes.size(), 5);
    // A parent is an index into the same list: both offers (2 and 3) point to group 1, and both
    // groups (1 and 4) point to root 0.
    EXPECT_EQ((QList<int>{nodes[0].parent, nodes[1].parent, nodes[2].parent, nodes[3].parent, nodes[4].parent}),
              (QList<int>{-1, 0, 1, 1, 0}));
    EXPECT_TRUE(nodes[0].expanded);
    // Group nodes carry no element while offers carry theirs; that difference lets a chosen node
    // be told apart as an offer or a heading.
    EXPECT_TRUE(nodes[1].element.isNull());
    EXPECT_EQ(GetNodeText(FindNodeByName(nodes[2].element, u"id"_s)), u"G-11"_s);

    // a second choice reads the cache and fetches nothing
    sim.clearRequests();
    waitLog.clear();
    // The clock still says 20 March 10:00 and the cached stamp counts from 19 March 00:00, so the
    // file is 34 hours old and is used as it is.
    choose();
    EXPECT_TRUE(sim.soapRequests(u"GetCFConfiguration"_s).isEmpty());
    EXPECT_TRUE(waitLog.isEmpty());
    EXPECT_EQ(glazingTexts().size(), 5);
}

// The glazing tree: an offer enables the continue button, a heading or no
// node disables it; a heading of TreeView1 clears the chosen frame.
TEST_F(CompleteFrameChoiceTest, AnOfferEnablesTheContinueButtonAndAHeadingClearsTheChoice)
{
    choose();
    // Nodes 1 and 0 each come directly after an offer, so their checks prove that a heading
    // switches an enabled button off again.
    const struct
    {
        int node;
        bool offer;
    } cases[] = {{2, true}, {1, false}, {3, true}, {0, false}, {-1, false}, {4, false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.node);
        chooseOffer(c.node);
        EXPECT_EQ(h.c().enabled(u"BTContinueCF"_s), c.offer);
        EXPECT_EQ(!h.state().CFGlasingNode.isNull(), c.offer);
    }
    // An offer is chosen first, so the button is enabled when the heading of TreeView1 is selected
    // and the last check has something to disprove.
    chooseOffer(2);
    h.c().setIndex(u"TreeView1"_s, 0);
    choose();
    EXPECT_TRUE(h.state().CFFrameNode.isNull());
    EXPECT_FALSE(h.c().enabled(u"BTContinueCF"_s));
}

// The cached configuration's age counts from 00:00 of its date; without a
// time stamp it counts as made on 1 January 2015. An outdated one is
// fetched again together with the picture.
TEST_F(CompleteFrameChoiceTest, TheCacheAgeDecidesOverRefetching)
{
    // The limit is exactly 14 days and is itself still accepted: from 6 March 00:00 to 20 March
    // 00:00 the file is kept, one minute later it is fetched again. A missing or unreadable stamp
    // and a foreign root element lead to a fetch as well.
    const struct
    {
        const char *name;
        QString cached;
        QDateTime now;
        bool refetched;
    } cases[] = {
        {"13 days old", configuration(u"20260307"_s), QDateTime(QDate(2026, 3, 20), QTime(23, 59)), false},
        {"14 days old at midnight", configuration(u"20260306"_s), QDateTime(QDate(2026, 3, 20), QTime(0, 0)), false},
        {"14 days old", configuration(u"20260306"_s), QDateTime(QDate(2026, 3, 20), QTime(0, 1)), true},
        {"a time stamp with time", configuration(u"20260310143000"_s), QDateTime(QDate(2026, 3, 20), QTime(9, 0)),
         false},
        {"no time stamp", QString(configuration(u"x"_s)).replace(u" TimeStamp=\"x\""_s, QString()),
         QDateTime(QDate(2026, 3, 20), QTime(9, 0)), true},
        {"an unreadable time stamp", configuration(u"2026-3-1"_s), QDateTime(QDate(2026, 3, 20), QTime(9, 0)), true},
        {"no configuration element", u"<Other><group name=\"G\"><offer/></group></Other>"_s,
         QDateTime(QDate(2026, 3, 20), QTime(9, 0)), true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Cache files are written here before the page has had a chance to create the folder;
        // mkpath() does no harm when it exists already.
        QDir().mkpath(cache());
        writeFileBytes(cache(u"KB-314.XML"_s), c.cached.toUtf8());
        // Both files are rewritten for each case, so the outcome of the case before cannot leak
        // in. The differing picture bytes show whether the picture was replaced along with the
        // configuration.
        writeFileBytes(cache(u"kb314.png"_s), "old picture");
        clock.set(c.now);
        sim.clearRequests();
        choose();
        EXPECT_EQ(sim.soapRequests(u"GetCFConfiguration"_s).size(), c.refetched ? 1 : 0);
        EXPECT_EQ(readFileBytes(cache(u"kb314.png"_s)), c.refetched ? "picture bytes" : "old picture");
        // Trimmed so that white space around the stored document does not matter; the content
        // itself has to match byte for byte.
        EXPECT_EQ(readFileBytes(cache(u"KB-314.XML"_s)).trimmed(),
                  (c.refetched ? configuration(u"20260319"_s) : c.cached).toUtf8());
        EXPECT_EQ(glazingTexts().size(), 5);
    }
}

// A configuration without groups is fetched once more; when the service
// keeps answering one, the tree holds the root alone and the next choice
// asks again.
TEST_F(CompleteFrameChoiceTest, AConfigurationWithoutGroupsIsFetchedAgain)
{
    QDir().mkpath(cache());
    // The stamp is fresh, so only the lack of groups can cause the fetch expected below.
    writeFileBytes(cache(u"KB-314.XML"_s), "<GetCFConfiguration TimeStamp=\"20260319\"/>");
    choose();
    EXPECT_EQ(sim.soapRequests(u"GetCFConfiguration"_s).size(), 1);
    EXPECT_EQ(glazingTexts().size(), 5);

    sim.clearRequests();
    // With no file in the cache the first request is the ordinary fetch. Its answer has no groups,
    // which causes the second; a third would mean an endless retry.
    DeleteFileSafe(cache(u"KB-314.XML"_s));
    sim.setAnswer(u"GetCFConfiguration"_s, u"<GetCFConfiguration TimeStamp=\"20260319\"/>"_s);
    choose();
    EXPECT_EQ(sim.soapRequests(u"GetCFConfiguration"_s).size(), 2) << "the fetch and one more";
    // A readable configuration without groups still gives the root node, unlike the unusable
    // answers in the next test, which leave the tree with no node at all.
    EXPECT_EQ(glazingTexts(), QStringList{u"Verglasungsauswahl"_s});
}

// Answers that cannot be a configuration, and a service that refuses or
// stalls (ended by the transport's receive time-out, its base plus ten
// service time-outs): no file in the cache, an empty glazing tree, nothing
// else written, and the frame can be chosen again to retry.
TEST_F(CompleteFrameChoiceTest, BadConfigurationAnswersLeaveNoFile)
{
    // A case either changes how the service behaves or, with an empty behaviour, lets it answer
    // normally with unusable content. The document type case is well-formed XML, but is expected
    // to be refused as a whole.
    const struct
    {
        const char *name;
        const char *behaviour;
        QString answer;
    } cases[] = {
        {"garbage", "garbage", {}},
        {"huge", "huge", {}},
        {"refused", "refuse", {}},
        {"a service fault", "fault no frame", {}},
        {"a document type", "",
         u"<!DOCTYPE GetCFConfiguration [<!ENTITY x SYSTEM \"file:///etc/passwd\">]>"
         "<GetCFConfiguration TimeStamp=\"20260319\"><group name=\"&x;\"/></GetCFConfiguration>"_s},
        {"no XML", "", u"Fehler: unbekannte Fassung"_s},
        {"cut XML", "", u"<GetCFConfiguration><group name=\"G\">"_s},
        {"stalled", "stall", {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        sim.setBehaviour(u"ITQCalcService.GetCFConfiguration"_s, QString::fromLatin1(c.behaviour));
        // An empty answer leaves the one set earlier in place; those cases rest on the behaviour
        // alone.
        if (!c.answer.isEmpty())
            sim.setAnswer(u"GetCFConfiguration"_s, c.answer);
        choose();
        // The picture is fetched independently of the configuration, so it is there even though
        // the configuration fails.
        EXPECT_EQ(programFiles(), QStringList{u"CFCache/kb314.png"_s});
        EXPECT_TRUE(glazingTexts().isEmpty());
        EXPECT_TRUE(h.state().CFGlasingNode.isNull());
    }
    // Both have to be reset, because the last cases leave a stalling service and a cut answer
    // behind.
    sim.setBehaviour(u"ITQCalcService.GetCFConfiguration"_s, {});
    sim.setAnswer(u"GetCFConfiguration"_s, configuration(u"20260319"_s));
    choose();
    EXPECT_EQ(glazingTexts().size(), 5) << "a later choice retries";
}

// Codes and picture names name files in the cache only as bare names; a
// picture the server lacks shows an empty page.
TEST_F(CompleteFrameChoiceTest, OutsideNamesStayInsideTheCache)
{
    // The two names fail separately. A refused code only costs the configuration file, and the
    // picture is still cached and shown; a refused or missing picture only costs the picture, and
    // the configuration is still stored.
    const struct
    {
        const char *name;
        QString code, picture;
        QStringList files;
        QString shown;
    } cases[] = {
        {"a code with a slash", u"../KB"_s, u"kb314.png"_s, {u"CFCache/kb314.png"_s}, u"CFCache/kb314.png"_s},
        {"a code with a backslash", u"a\\b"_s, u"kb314.png"_s, {u"CFCache/kb314.png"_s}, u"CFCache/kb314.png"_s},
        {"a code of two dots", u".."_s, u"kb314.png"_s, {u"CFCache/kb314.png"_s}, u"CFCache/kb314.png"_s},
        {"a picture of two dots", u"KB-314"_s, u".."_s, {u"CFCache/KB-314.XML"_s}, {}},
        {"a picture with a backslash", u"KB-314"_s, u"..\\..\\x.png"_s, {u"CFCache/KB-314.XML"_s}, {}},
        {"a picture the server lacks", u"KB-314"_s, u"none.png"_s, {u"CFCache/KB-314.XML"_s}, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Starts from an empty cache, so the files found afterwards were written by this case.
        QDir(cache()).removeRecursively();
        setFrame(frameXml(c.code, c.picture));
        choose();
        EXPECT_EQ(programFiles(), c.files);
        EXPECT_EQ(h.c().text(u"ImageFrame"_s),
                  c.shown.isEmpty() ? u"about:blank"_s : Init::ProgramDir + u'/' + c.shown);
        // The frame's data is shown even when one of its names is refused.
        EXPECT_EQ(h.c().text(u"LBKB_Name"_s), u"Alpha"_s);
    }
}

// Without the customer password nothing is asked: the operator is told
// once, the frame counts as out of stock and has no glazings.
TEST_F(CompleteFrameChoiceTest, WithoutThePasswordTheServiceIsNotAsked)
{
    h.setIni(u"NORVA"_s, u"KundenID"_s, QString());
    // The simulated stock of 3 lies above this limit, so the message about critical stock cannot
    // come from a real answer; it comes from the stock counting as none when the service is not
    // asked.
    h.setIni(u"MAIN"_s, u"CFLOWLIMIT"_s, u"2"_s);
    choose();
    EXPECT_TRUE(sim.soapRequests().isEmpty());
    // Stock and configuration both need the password, yet the message about the missing setup may
    // appear only once.
    EXPECT_EQ(told(), (QStringList{h.tr(u"INPUT_KBNOTCONFIGURED"_s), u"Bestand der gewählten Fassung kritisch."_s}));
    EXPECT_EQ(h.c().entry(u"BTFrameAvail"_s).colour, u"#ff7f80"_s);
    EXPECT_TRUE(glazingTexts().isEmpty());
    EXPECT_FALSE(QFile::exists(cache(u"KB-314.XML"_s)));
}

namespace {

// A data-set archive holding one lens.
ZipEntries dataSet(const QByteArray &lensName)
{
    // A fixed-width record: the six-character lens code starts at column 1 and the name at column
    // 7. The name tells a test which archive the lens lists were filled from.
    return withFile(fixtureCatalogue(), "LENSTYPE.DAT", fixedLine({{1, "100002"}, {7, lensName}}) + "\r\n");
}

// The continue step after choosing the frame and an offer.
class CompleteFrameContinueTest : public CompleteFrameChoiceTest
{
protected:
    // The base set-up must run first, as it builds the order entry and the first configuration.
    // The archives are named after the data set's id plus ".ZIP", the name under which they are
    // requested.
    void SetUp() override
    {
        CompleteFrameChoiceTest::SetUp();
        writeZip(files.filePath(u"CF9.ZIP"_s), dataSet("Neu aus CF9"));
        writeFileBytes(files.filePath(u"BAD.ZIP"_s), "not a zip archive");
        h.state().Modus = 0;
        h.state().IsKomplettbrille = true;
    }
    // The frame and the offer of that data set (at the SF6URL) chosen.
    void chooseSet(const QString &sf6Id, const QString &sf6Url = {})
    {
        // Puts the given id into the second offer, which is node 3, so the glazing code is G-12
        // whatever the data set. An empty id makes an offer without data set.
        QString config = configuration(u"20260319"_s).replace(u"<SF6id>CF9</SF6id>"_s, u"<SF6id>"_s + sf6Id + u"</SF6id>"_s);
        if (!sf6Url.isEmpty())
            config.replace(server.url(u"/files/"_s), sf6Url);
        sim.setAnswer(u"GetCFConfiguration"_s, config);
        // The cached configuration must go, or choose() would use it and never see the changed
        // answer.
        QDir(cache()).removeRecursively();
        choose();
        chooseOffer(3);
        // Drops the messages of the frame choice, so the log holds only those of the continue
        // step.
        waitLog.clear();
    }
    int rows(const QString &table, const QString &sf6Id) const
    {
        // The table name cannot be bound as a parameter and is joined in, while the id is bound. A
        // failed query gives -1, which cannot be mistaken for an empty result of 0.
        QSqlQuery q = h.catalogue.frame->exec(u"SELECT COUNT(*) FROM "_s + table + u" WHERE SF6ID = ?"_s, {sf6Id});
        return q.next() ? q.value(0).toInt() : -1;
    }
    // Goes through the button's click event, so the handler's connection is tested too.
    void continueStep() { h.c().operatorEvent(ControlStore::Event::Click, u"BTContinueCF"_s); }
    QString step(const char *name) const { return h.tr(u"INPUT_KBMSG01"_s) + u" ("_s + QString::fromLatin1(name) + u')'; }
};

} // namespace

// A data set the catalogue holds is neither fetched nor imported; its lens
// types fill both lens lists and the order carries the offer's codes.
TEST_F(CompleteFrameContinueTest, ADataSetPresentIsUsedAsItIs)
{
    chooseSet(u"CF1"_s);
    continueStep();
    // No message means neither the fetch nor the import was started.
    EXPECT_TRUE(waitLog.isEmpty());
    EXPECT_FALSE(QFile::exists(cache(u"CF1.ZIP"_s)));
    EXPECT_EQ(h.state().CFSF6id, u"CF1"_s);
    EXPECT_EQ(h.state().CFFrameCode, u"F-1"_s);
    // G-12 and not G-11, because chooseSet() changes the second offer.
    EXPECT_EQ(h.state().CFGlasingCode, u"G-12"_s);
    EXPECT_EQ(h.state().SF6Type, u"ZK4"_s);
    EXPECT_FALSE(Init::UseOrderOptionsTable);
    EXPECT_EQ(h.state().queries, OrderEntryState::Catalogue::CompleteFrame);
    EXPECT_EQ(h.c().items(u"RGlascode"_s), OrderEntryCatalogue::namesByName());
    EXPECT_EQ(h.c().items(u"LGlascode"_s), OrderEntryCatalogue::namesByName());
    for (const QString &page : {u"PGLens"_s, u"PGCalculation"_s, u"PGTracing"_s, u"OK"_s, u"OKWeiter"_s,
                                u"BTSaveAsDraft"_s})
        EXPECT_TRUE(h.c().enabled(page)) << page.toStdString();
    EXPECT_EQ(h.c().activePage(u"AdvOfficePager1"_s), u"PGLens"_s);
}

// An archive left in the cache is imported first, even for a data set the
// catalogue holds; a missing data set is fetched from SF6URL joined with one
// "/" and imported; the archives go with their import.
TEST_F(CompleteFrameContinueTest, ArchivesInTheCacheAndMissingDataSetsAreImported)
{
    chooseSet(u"CF1"_s);
    // Has to come after chooseSet(), which empties the cache.
    writeZip(cache(u"CF1.ZIP"_s), dataSet("Neu im Cache"));
    continueStep();
    EXPECT_EQ(waitLog, QStringList{step("ImpSF6")});
    // One name alone shows that the import replaces the lens types the data set had, instead of
    // adding to them.
    EXPECT_EQ(h.c().items(u"RGlascode"_s), QStringList{u"Neu im Cache"_s});
    EXPECT_FALSE(QFile::exists(cache(u"CF1.ZIP"_s)));

    // The base address ends without a slash, with one, or with a backslash; all three must lead to
    // the same archive.
    for (const QString &base : {server.url(u"/files"_s), server.url(u"/files/"_s), server.url(u"/files\\"_s)}) {
        SCOPED_TRACE(base.toStdString());
        // The previous round imported CF9, and without its HEAD row the data set counts as missing
        // again, so it is fetched anew.
        h.catalogue.frame->exec(u"DELETE FROM HEAD WHERE SF6ID = ?"_s, {u"CF9"_s});
        chooseSet(u"CF9"_s, base);
        continueStep();
        EXPECT_EQ(waitLog, (QStringList{step("CFSF6"), step("ImpSF6")}));
        EXPECT_EQ(h.c().items(u"RGlascode"_s), QStringList{u"Neu aus CF9"_s});
        EXPECT_EQ(h.state().CFSF6id, u"CF9"_s);
        EXPECT_EQ(programFiles(), (QStringList{u"CFCache/KB-314.XML"_s, u"CFCache/kb314.png"_s}));
    }
}

// Data sets that cannot be had: the lists hold what the catalogue had for
// the set (nothing), the catalogue is unchanged, no file stays behind but
// the cache's own, and a refused name fails the step with a message.
TEST_F(CompleteFrameContinueTest, DataSetsThatCannotBeHadChangeNothing)
{
    // Taken before the first case, so a failed import that touched the rows of another data set
    // would show up.
    const int before = rows(u"LENSTYPE"_s, u"CF1"_s);
    // The wait messages tell how far the step got. BAD arrives and fails only in the import, so it
    // has both; the archives that cannot be fetched stop after the first; a refused name is
    // rejected before either step starts.
    const struct
    {
        const char *name;
        QString sf6Id, sf6Url;
        QStringList waits;
        bool refused;
    } cases[] = {
        {"an archive that is no ZIP", u"BAD"_s, {}, {step("CFSF6"), step("ImpSF6")}, false},
        {"an archive the server lacks", u"CF7"_s, {}, {step("CFSF6")}, false},
        {"an address that is not http", u"CF9"_s, u"file:///etc/"_s, {step("CFSF6")}, false},
        {"a server that refuses", u"CF9"_s, SupplierSim::refusingUrl(u"/files/"_s), {step("CFSF6")}, false},
        {"a data set with a slash", u"../CF9"_s, {}, {}, true},
        {"a data set with a backslash", u"CF\\9"_s, {}, {}, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        chooseSet(c.sf6Id, c.sf6Url);
        h.box.clear();
        h.state().CFSF6id.clear();
        // A marker: if it survives, the step stopped before filling the lists; if the list is
        // empty, it was refilled with nothing.
        h.c().setItems(u"RGlascode"_s, {u"vorher"_s});
        continueStep();
        EXPECT_EQ(waitLog, c.waits);
        EXPECT_EQ(rows(u"HEAD"_s, c.sf6Id), 0);
        EXPECT_EQ(rows(u"LENSTYPE"_s, u"CF1"_s), before);
        EXPECT_EQ(programFiles(), (QStringList{u"CFCache/KB-314.XML"_s, u"CFCache/kb314.png"_s}));
        if (c.refused) {
            EXPECT_EQ(told(), QStringList{h.tr(u"INPUT_KBBADNAME"_s)});
            EXPECT_TRUE(h.state().CFSF6id.isEmpty());
            EXPECT_EQ(h.c().items(u"RGlascode"_s), QStringList{u"vorher"_s});
        } else {
            EXPECT_TRUE(told().isEmpty());
            EXPECT_EQ(h.state().CFSF6id, c.sf6Id);
            EXPECT_TRUE(h.c().items(u"RGlascode"_s).isEmpty());
        }
    }
    // an offer without data set does nothing
    chooseSet(QString());
    // Cleared so that an empty id afterwards proves the step did not set one.
    h.state().CFSF6id.clear();
    continueStep();
    EXPECT_TRUE(waitLog.isEmpty());
    EXPECT_TRUE(h.state().CFSF6id.isEmpty());
}

// Favourites of the data set come first, followed by "--"; the data set's
// lens types follow in the order Sortierung names.
TEST_F(CompleteFrameContinueTest, LensListsWithFavouritesPerSortOrder)
{
    // Matches neither of the two named sort orders, so the lenses are expected in catalogue order.
    const QString other = u"frei"_s;
    const struct
    {
        bool favourites;
        QString sort;
        QStringList names;
    } cases[] = {
        {false, {}, OrderEntryCatalogue::namesByName()},
        {false, u"CONFIG_CB0203"_s, OrderEntryCatalogue::namesByCode()},
        {false, other, OrderEntryCatalogue::namesInCatalogueOrder()},
        {true, u"CONFIG_CB0202"_s, OrderEntryCatalogue::namesByName()},
        {true, u"CONFIG_CB0203"_s, OrderEntryCatalogue::namesByCode()},
    };
    // Chosen once for all cases: repeating the continue step must rebuild both lists, not append
    // to them.
    chooseSet(u"CF1"_s);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.sort.toStdString() + (c.favourites ? " with favourites" : ""));
        Init::FavList.clear();
        // The favourites keep the order of this list and show their own names, even where the lens
        // types are sorted differently. 999999 is not in the data set, so "Fehlt" must not appear.
        if (c.favourites)
            Init::FavList = {TFavRecord{u"200001"_s, u"Mein Gleitsicht"_s}, TFavRecord{u"999999"_s, u"Fehlt"_s},
                             TFavRecord{u"100001"_s, u"Mein Einstärken"_s}};
        // The setting holds the translated text of a sort order, not its key, so the named ones go
        // through tr() while the free text is stored as it is.
        h.setIni(u"NORVA"_s, u"Sortierung"_s, c.sort == other || c.sort.isEmpty() ? c.sort : h.tr(c.sort));
        // Removes the key, because the default order is to be tested with the setting absent and
        // not just empty.
        if (c.sort.isEmpty())
            h.ini->DeleteKey(u"NORVA"_s, u"Sortierung"_s);
        continueStep();
        const QStringList expected =
            (c.favourites ? QStringList{u"Mein Gleitsicht"_s, u"Mein Einstärken"_s, u"--"_s} : QStringList{})
            + c.names;
        EXPECT_EQ(h.c().items(u"RGlascode"_s), expected);
        EXPECT_EQ(h.c().items(u"LGlascode"_s), expected);
    }
    // The favourites are process-wide and would otherwise turn up in the lens lists of later
    // tests.
    Init::FavList.clear();
}

// A new order takes the frame's shape, box, holes (mirrored to the left)
// and material; an edited order keeps its own. Both end with no edging,
// the edging switch on and a new trace.
TEST_F(CompleteFrameContinueTest, TheFrameIsTakenOverForANewOrderOnly)
{
    const QString record = CircleRecordStorage(24.0);
    // The first hole has 0 as its second point and counts as round. The second runs from x -8 to x
    // -6 at the same height, so it is a slot.
    const QString holes = u"<DrillHoles><hole><x>10.5</x><y>2</y><dm>1.4</dm><tox>0</tox><toy>0</toy></hole>"
                          "<hole><x>-8</x><y>-3.25</y><dm>1.2</dm><tox>-6</tox><toy>-3.25</toy></hole></DrillHoles>"_s;
    // A shape without mark is taken over unchanged, one marked "true" is decoded from hex and
    // normalised, and an unknown mark gives an empty record. Even then the order's former shape
    // does not stay, as the order is new.
    const struct
    {
        const char *name;
        quint8 mode;
        QString shapeData;
        QString expectedRecord;
        bool takenOver;
    } cases[] = {
        {"a new order, shape in storage form", 0, u"<shapedata>"_s + record + u"</shapedata>"_s, record, true},
        {"a new order, hex shape", 0,
         u"<shapedata HEXShape=\"true\">"_s + QString::fromLatin1(UnscrambleHex(record.toLatin1()).toHex()) +
             u"</shapedata>"_s,
         QString::fromLatin1(NormalizeTracerRecord(UnscrambleHex(record.toLatin1()))), true},
        {"a new order, an unknown shape mark", 0, u"<shapedata HEXShape=\"yes\">00</shapedata>"_s, {}, true},
        {"an edited order", 1, u"<shapedata>"_s + record + u"</shapedata>"_s, u"OWN"_s, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // a drilled frame: the material rules keep the holes of no other
        setFrame(frameXml(u"KB-314"_s, u"kb314.png"_s, c.shapeData + holes).replace(u"PLASTIC"_s, u"DRILLED"_s));
        chooseSet(u"CF1"_s);
        // From here on the order gets values that differ from the frame's, so the checks can tell
        // a value taken over from one kept. The edging switch and the trace flag start opposite to
        // their expected end.
        h.state().Modus = c.mode;
        h.state().CurrentOmaRecord = u"OWN"_s;
        h.c().setText(u"Edit1"_s, u"50.00"_s);
        h.c().setText(DrillHoles::Field(3, Side::R, u"X"_s), u"4.00"_s);
        h.c().setText(u"FrameMaterial"_s, h.tr(u"INPUT_CB0102"_s));
        h.c().setChecked(u"CBEdging"_s, false);
        h.state().NewTrace = false;
        continueStep();

        EXPECT_EQ(h.state().CurrentOmaRecord, c.expectedRecord);
        if (c.takenOver) {
            EXPECT_EQ((QStringList{h.c().text(u"Edit1"_s).trimmed(), h.c().text(u"Edit2"_s).trimmed(),
                                   h.c().text(u"Edit3"_s).trimmed()}),
                      (QStringList{u"52.50"_s, u"38.00"_s, u"18.00"_s}));
            EXPECT_EQ(h.state().Boxing_A, 52.5);
            EXPECT_EQ(h.state().Boxing_B, 38.0);
            EXPECT_EQ(h.c().text(u"FrameMaterial"_s), h.tr(u"INPUT_CB0101"_s));
            // Reads one hole as five numbers and its slot switch. Comparing numbers leaves out the
            // formatting of the fields, and an empty field is expected to count as 0.
            const auto row = [&](int hole, Side side) {
                QStringList values;
                for (const QString &axis : {u"X"_s, u"Y"_s, u"DM"_s, u"X1"_s, u"Y1"_s})
                    values.append(QString::number(StrToFloatSafe(h.c().text(DrillHoles::Field(hole, side, axis)))));
                values.append(h.c().checked(DrillHoles::SlotSwitch(side, hole)) ? u"slot"_s : u"-"_s);
                return values;
            };
            EXPECT_EQ(row(1, Side::R), (QStringList{u"10.5"_s, u"2"_s, u"1.4"_s, u"0"_s, u"0"_s, u"-"_s}));
            EXPECT_EQ(row(2, Side::R), (QStringList{u"-8"_s, u"-3.25"_s, u"1.2"_s, u"-6"_s, u"-3.25"_s, u"slot"_s}));
            // Mirroring turns the sign of both x values and leaves y and the diameter alone: 10.5
            // becomes -10.5, and the slot from -8 to -6 becomes one from 8 to 6.
            EXPECT_EQ(row(1, Side::L), (QStringList{u"-10.5"_s, u"2"_s, u"1.4"_s, u"0"_s, u"0"_s, u"-"_s}));
            EXPECT_EQ(row(2, Side::L), (QStringList{u"8"_s, u"-3.25"_s, u"1.2"_s, u"6"_s, u"-3.25"_s, u"slot"_s}));
            EXPECT_EQ(row(3, Side::L), (QStringList{u"0"_s, u"0"_s, u"0"_s, u"0"_s, u"0"_s, u"-"_s}));
            // Hole 3 was set to 4.00 above and the frame has only two holes, so the rows beyond
            // them must be emptied too.
            EXPECT_EQ(StrToFloatSafe(h.c().text(DrillHoles::Field(3, Side::R, u"X"_s))), 0)
                << "no hole of an earlier frame stays";
        } else {
            // An edited order keeps the box, hole and material set above, although the frame
            // offers others.
            EXPECT_EQ(StrToFloatSafe(h.c().text(u"Edit1"_s)), 50.0);
            EXPECT_EQ(StrToFloatSafe(h.c().text(DrillHoles::Field(3, Side::R, u"X"_s))), 4.0);
            EXPECT_EQ(h.c().text(u"FrameMaterial"_s), h.tr(u"INPUT_CB0102"_s));
        }
        // These checks stand outside the branch on purpose: the edging settings and the flags for
        // a new, digital shape end the same for new and edited orders.
        EXPECT_EQ(h.c().text(u"EdgingType"_s), h.tr(u"INPUT_CB0201"_s));
        EXPECT_TRUE(h.c().checked(u"CBEdging"_s));
        EXPECT_TRUE(h.c().enabled(u"CBEdging"_s));
        EXPECT_TRUE(h.state().NewTrace);
        EXPECT_TRUE(h.state().DigiShape);
    }
}
