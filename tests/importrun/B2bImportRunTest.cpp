/*
 * Runs the b2b order import on files in temporary folders and checks what it leaves behind:
 * renamed files, memo and log lines, stored rows and ini keys. The first fixture works on SQLite
 * and looks at masks, malformed documents and renaming. The second repeats its tests on both
 * database engines and looks at rows, rollback and order numbers. Between them stand tests of how
 * a run ends and of the result file for the calling program.
 */
#include "B2bImportRun.h"
#include "Cp1252.h"
#include "EnginesParam.h"
#include "ImportRunDatabases.h"
#include "TIniFile.h"
#include "TestSupport.h"
#include "XmlLimits.h"

#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QTemporaryDir>

#include <unistd.h>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// A document in the form this program's writer gives it: one item with a pair.
const QByteArray kGoodDocument =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<b2bRezod>\r\n <header>\r\n  <orderParties role=\"SHIPTO\">"
    "<id>4711</id></orderParties>\r\n </header>\r\n <items>\r\n  <item>\r\n   <pair><lens side=\"RIGHT\"/></pair>\r\n"
    "  </item>\r\n </items>\r\n</b2bRezod>\r\n";

// Keeps databases, ini file, log and memo for the length of one test, so a second run within a
// test sees what the first one left.
class B2bImportRunTest : public ::testing::Test
{
protected:
    ImportRunDatabases db{DbEngine::SQLite};
    QTemporaryDir dir;
    // Ini file and log live in a folder of their own, so they do not turn up in files(). The
    // folder is declared before ini and logPath because their initializers ask it for paths.
    QTemporaryDir program;
    TIniFile ini{program.filePath(u"ZK4.INI"_s)};
    QStringList memo;
    QString logPath = program.filePath(u"ZK4.LOG"_s);
    std::function<void()> keepAlive;

    QString file(const QString &name, const QByteArray &bytes)
    {
        const QString path = dir.filePath(name);
        writeFileBytes(path, bytes);
        return path;
    }

    // The context holds pointers to members of the fixture and lambdas that capture it, so it must
    // not outlive the test.
    B2bImportRun::Context context(int modus, const QStringList &arguments = {})
    {
        B2bImportRun::Context c;
        c.orders = db.orders.get();
        c.lensCatalogue = db.lens.get();
        c.ini = &ini;
        c.modus = modus;
        c.arguments = arguments;
        c.logPath = logPath;
        c.logEnabled = true;
        c.itemSettings.configName = u"NORVA"_s;
        c.itemSettings.today = u"27.12.2026"_s;
        c.memoLine = [this](const QString &text) { memo.append(text); };
        // The member is looked up at the time of the call, and the test for empty is needed
        // because calling an empty std::function throws.
        c.keepAlive = [this] {
            if (keepAlive)
                keepAlive();
        };
        return c;
    }

    B2bImportRun::Result run(int modus, const QStringList &arguments = {})
    {
        return B2bImportRun(context(modus, arguments)).run();
    }

    // The messages of the log's b2bimport lines, without time stamp and computer.
    QStringList logMessages() const
    {
        // The log is in code page 1252, so it is decoded before it is compared with QString texts.
        QStringList messages;
        const QString text = Cp1252::decode(readFileBytes(logPath));
        for (const QString &line : text.split(u"\r\n"_s, Qt::SkipEmptyParts)) {
            // The tag with its closing blank is 12 characters long, which is the offset used below
            // to cut it off; lines without the tag are skipped.
            const qsizetype tag = line.indexOf(u"[b2bimport] "_s);
            if (tag >= 0)
                messages.append(line.mid(tag + 12));
        }
        return messages;
    }

    // Folders are listed too, so a test can see that a matching folder kept its name.
    QStringList files() const { return QDir(dir.path()).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot); }
};

TEST_F(B2bImportRunTest, MasksOfTheModes)
{
    ini.WriteString(u"MAIN"_s, u"AUTOXMLDIR"_s, u"C:\\Import\\*.xml"_s);
    EXPECT_EQ(B2bImportRun(context(0)).masks(), QStringList{u"/Import/*.xml"_s});
    EXPECT_EQ(B2bImportRun(context(2)).masks(), QStringList{u"/Import/*.xml"_s});
    QStringList many;
    for (int i = 0; i < 250; ++i)
        many.append(u"C:\\In\\f%1.xml"_s.arg(i));
    const QStringList masks = B2bImportRun(context(1, many)).masks();
    ASSERT_EQ(masks.size(), 250); // beyond 200: every mask is used
    EXPECT_EQ(masks.last(), u"/In/f249.xml"_s);
    ini.DeleteKey(u"MAIN"_s, u"AUTOXMLDIR"_s);
    // Without the key there is still one mask, an empty one, not an empty list.
    EXPECT_EQ(B2bImportRun(context(0)).masks(), QStringList{QString()});
}

// Wildcards match without regard to case, in name order; handled files
// and names of other patterns are left out; a folder matches as well.
TEST_F(B2bImportRunTest, MaskSearchIgnoresCaseAndKeepsNameOrder)
{
    for (const QString &name : {u"b.XML"_s, u"A.xml"_s, u"c.xml.done"_s, u"d.xml.error"_s, u"e.txt"_s,
                                u"Kunde Müller.xml"_s})
        file(name, "x");
    QDir(dir.path()).mkdir(u"folder.xml"_s);
    const QStringList found = SearchOrderFileMask(dir.filePath(u"*.xml"_s));
    QStringList names;
    for (const QString &path : found)
        names.append(QFileInfo(path).fileName());
    // Sorted without regard to case: folder.xml comes before Kunde, which plain character order
    // would put first.
    EXPECT_EQ(names, (QStringList{u"A.xml"_s, u"b.XML"_s, u"folder.xml"_s, u"Kunde Müller.xml"_s}));
    // The question mark stands for exactly one character, so A.xml and b.XML match and folder.xml
    // does not.
    EXPECT_EQ(SearchOrderFileMask(dir.filePath(u"?.XmL"_s)).size(), 2);
    EXPECT_TRUE(SearchOrderFileMask(dir.filePath(u"nothing*"_s)).isEmpty());
    // A mask that ends in a slash names a folder but no file pattern, and finds nothing.
    EXPECT_TRUE(SearchOrderFileMask(dir.path() + u'/').isEmpty());

    // without a folder the mask means the current folder
    const QString before = QDir::currentPath();
    // The current folder belongs to the whole process. It is set back before the next ASSERT,
    // because a failing ASSERT leaves the test at once and later tests would run in the wrong
    // folder.
    ASSERT_TRUE(QDir::setCurrent(dir.path()));
    const QStringList here = SearchOrderFileMask(u"a.XML"_s);
    QDir::setCurrent(before);
    ASSERT_EQ(here.size(), 1);
    // Canonical paths are compared because the search may answer with a path relative to the
    // current folder.
    EXPECT_EQ(QFileInfo(here.first()).canonicalFilePath(), QFileInfo(dir.filePath(u"A.xml"_s)).canonicalFilePath());
}

TEST_F(B2bImportRunTest, NoMatchWritesTheStartAndOneLinePerMask)
{
    // Finding nothing is no failure: the run still reports each mask and its end. Memo and log
    // differ in the first line, import in one and Import in the other.
    const B2bImportRun::Result result = run(1, {dir.filePath(u"*.xml"_s), dir.filePath(u"*.b2b"_s)});
    EXPECT_EQ(result.filesFound, 0);
    EXPECT_FALSE(result.failureMark);
    EXPECT_EQ(memo, (QStringList{u"Starting import (Command Line)."_s, u"Checking for files in "_s + dir.filePath(u"*.xml"_s),
                                 u"Checking for files in "_s + dir.filePath(u"*.b2b"_s), u"Import done."_s}));
    EXPECT_EQ(logMessages(), (QStringList{u"Starting Import (Command Line)."_s,
                                          u"Checking for files in "_s + dir.filePath(u"*.xml"_s),
                                          u"Checking for files in "_s + dir.filePath(u"*.b2b"_s), u"Import done."_s}));
}

// Every malformed document is an error file with its memo and log lines,
// sets the failure mark, and the files after it are still imported.
TEST_F(B2bImportRunTest, MalformedDocumentsBecomeErrorFilesAndTheRunGoesOn)
{
    struct Bad
    {
        const char *name;
        QByteArray bytes;
        // The number in brackets after "no orders" in the log. In the table below 3 stands for a
        // document that cannot be parsed, 4 for a wrong root or a missing header, and 2 for
        // missing items.
        int logNumber;
    };
    // 100000 elements are opened and none is closed, so a parser that recurses without a limit
    // would run out of stack.
    QByteArray deep;
    for (int i = 0; i < 100000; ++i)
        deep += "<a>";
    // The numbers in front of the names fix the order in which the files are handled and listed.
    // The cut document ends after 60 bytes, within the header tag, just before its closing
    // bracket.
    const Bad bad[] = {
        {"01 empty.xml", "", 3},
        {"02 not xml.xml", "Auftrag 4711", 3},
        {"03 cut.xml", kGoodDocument.left(60), 3},
        {"04 bom contradicts.xml", "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><b2bRezod/>", 3},
        {"05 invalid utf8.xml", "<?xml version=\"1.0\" encoding=\"UTF-8\"?><b2bRezod><header>\xFC</header></b2bRezod>", 3},
        {"06 nested entities.xml",
         "<?xml version=\"1.0\"?><!DOCTYPE b [<!ENTITY a \"aaaa\"><!ENTITY b \"&a;&a;&a;&a;\">]>"
         "<b2bRezod><header>&b;</header><items/></b2bRezod>", 3},
        {"07 external entity.xml",
         "<?xml version=\"1.0\"?><!DOCTYPE b [<!ENTITY x SYSTEM \"file:///etc/passwd\">]>"
         "<b2bRezod><header>&x;</header><items/></b2bRezod>", 3},
        {"08 deep.xml", deep, 3},
        {"09 other root.xml", "<order><header/><items/></order>", 4},
        {"10 prefixed root.xml", "<x:b2bRezod xmlns:x=\"urn:b2b\"><x:header/><x:items/></x:b2bRezod>", 4},
        {"11 no header.xml", "<b2bRezod><items><item><pair/></item></items></b2bRezod>", 4},
        {"12 no items.xml", "<b2bRezod><header/></b2bRezod>", 2},
    };
    for (const Bad &b : bad)
        file(QString::fromUtf8(b.name), b.bytes);
    file(u"13 good.xml"_s, kGoodDocument);
    // the root in the default namespace is still the order document
    file(u"14 default namespace.xml"_s,
         "<b2bRezod xmlns=\"urn:b2b\"><header/><items><item><pair/></item></items></b2bRezod>");
    {
        // Resizing extends the file to 50 MiB without building the content in memory. The block
        // closes the file before the import opens it.
        QFile big(dir.filePath(u"00 big.xml"_s));
        ASSERT_TRUE(big.open(QIODevice::WriteOnly));
        big.write("<b2bRezod><header/><items>");
        ASSERT_TRUE(big.resize(50 * 1024 * 1024));
    }

    // no mask set: nothing is looked at
    EXPECT_EQ(run(0).filesFound, 0);
    ini.WriteString(u"MAIN"_s, u"AUTOXMLDIR"_s, dir.filePath(u"*.xml"_s));
    // The run without a mask has written memo lines as well; they are removed so that the counts
    // below belong to the second run.
    memo.clear();
    const B2bImportRun::Result second = run(0);
    // Twelve bad documents, two good ones and the big file.
    EXPECT_EQ(second.filesFound, 15);
    EXPECT_TRUE(second.failureMark);

    QStringList expectedFiles = {u"00 big.xml.error"_s};
    for (const Bad &b : bad)
        expectedFiles.append(QString::fromUtf8(b.name) + u".error"_s);
    expectedFiles += {u"13 good.xml.done"_s, u"14 default namespace.xml.done"_s};
    EXPECT_EQ(files(), expectedFiles);

    // memo: per file the import line; per bad file its reason (unparsable) and "no orders"
    EXPECT_EQ(memo.count(u"Error : no orders"_s), 13);
    EXPECT_EQ(memo.last(), u"Import done."_s);
    const QStringList log = logMessages();
    for (const Bad &b : bad) {
        const QString path = dir.filePath(QString::fromUtf8(b.name));
        const qsizetype at = log.indexOf(u"File "_s + path + u" will be imported."_s);
        ASSERT_GE(at, 0) << b.name;
        // Looks at the import line and the three after it, so the number is found with its own
        // file and not with a later one.
        EXPECT_TRUE(log.mid(at, 4).contains(u"Error : no orders (%1)"_s.arg(b.logNumber))) << b.name;
        if (b.logNumber == 3) {
            // A parser error is reported directly after the import line, before the "no orders"
            // line.
            EXPECT_TRUE(log.at(at + 1).startsWith(u"Error : File "_s + path + u" is no readable order document: "_s))
                << b.name;
        }
    }
    // The log uses the same words whether a file ends in .done or .error, so the count covers all
    // 15 files.
    EXPECT_EQ(log.count(u"Renaming to done"_s), 15);
}

// Comments and text among the items are items without an order: the other
// items are still imported and the file becomes an error file.
TEST_F(B2bImportRunTest, NodesWithoutOrderAmongTheItems)
{
    // Five nodes stand among the items. The comment, the loose text and the item with an unknown
    // element have no order, which gives the three errors expected below.
    file(u"mixed.xml"_s, "<b2bRezod><header/><items><item><pair/></item><!-- a note -->loose text"
                         "<item><nothing/></item><item><stockLens/></item></items></b2bRezod>");
    // An empty items element is no error: there is nothing to store, and the file is done.
    file(u"empty items.xml"_s, "<b2bRezod><header/><items/></b2bRezod>");
    const B2bImportRun::Result result = run(1, {dir.filePath(u"*.xml"_s)});
    EXPECT_TRUE(result.failureMark);
    EXPECT_EQ(files(), (QStringList{u"empty items.xml.done"_s, u"mixed.xml.error"_s}));
    EXPECT_EQ(memo.count(u"Error : no orders"_s), 3);
    EXPECT_EQ(logMessages().count(u"Error : no orders (1)"_s), 3);
}

// Older handled files of the same name are replaced; a folder that
// matches, and a file removed between search and load, are reported and
// keep their names; neither sets the failure mark.
TEST_F(B2bImportRunTest, RenamesAndMatchesThatAreNoFiles)
{
    file(u"a.xml"_s, kGoodDocument);
    // The old content differs from the new, so the comparison of bytes below shows that the file
    // was replaced and not kept.
    file(u"a.xml.done"_s, "older");
    file(u"b.xml"_s, "<b2bRezod><items/></b2bRezod>");
    file(u"b.xml.error"_s, "older");
    file(u"c.xml"_s, kGoodDocument);
    QDir(dir.path()).mkdir(u"d.xml"_s);
    // no mask set: nothing is looked at
    EXPECT_EQ(run(2).filesFound, 0);
    ini.WriteString(u"MAIN"_s, u"AUTOXMLDIR"_s, dir.filePath(u"*.xml"_s));
    memo.clear();
    // after the first file the third disappears, before it is loaded
    keepAlive = [this] { QFile::remove(dir.filePath(u"c.xml"_s)); };
    const B2bImportRun::Result second = run(2);
    // Four names match, but the count takes in just a.xml and b.xml, not the missing file or the
    // folder.
    EXPECT_EQ(second.filesFound, 2);
    EXPECT_TRUE(second.failureMark); // b.xml has no header
    EXPECT_EQ(files(), (QStringList{u"a.xml.done"_s, u"b.xml.error"_s, u"d.xml"_s}));
    EXPECT_EQ(readFileBytes(dir.filePath(u"a.xml.done"_s)), kGoodDocument);
    EXPECT_TRUE(memo.contains(u"Error : File "_s + dir.filePath(u"c.xml"_s) + u" not found"_s));
    EXPECT_TRUE(memo.contains(u"Error : File "_s + dir.filePath(u"d.xml"_s) + u" not found"_s));
}

TEST_F(B2bImportRunTest, AnUnreadableFileIsAnErrorFile)
{
    // File permissions do not stop root from reading, so the file would be imported and the test
    // would fail.
    if (::geteuid() == 0)
        GTEST_SKIP() << "root reads every file";
    const QString path = file(u"locked.xml"_s, kGoodDocument);
    // With no permission left the file cannot be opened, but it can still be renamed, because
    // renaming depends on the rights of the folder.
    QFile::setPermissions(path, QFileDevice::Permissions());
    file(u"next.xml"_s, kGoodDocument);
    const B2bImportRun::Result result = run(1, {dir.filePath(u"*.xml"_s)});
    EXPECT_TRUE(result.failureMark);
    EXPECT_EQ(files(), (QStringList{u"locked.xml.error"_s, u"next.xml.done"_s}));
}

// The end of each mode, with and without files and failure mark.
TEST(B2bRunEnd, EndOfEachMode)
{
    using Action = B2bRunEnd::Action;
    // One row per situation: the mode of the start, the import mode as text, the number of files,
    // the failure mark, and the expected action with its exit code.
    struct Case
    {
        int modus;
        const char *importMode;
        int files;
        bool failure;
        Action action;
        int exitCode;
    };
    // The import mode is compared with its case: with mode 1 and no files KAVU ends the program,
    // while kavu just closes the window. Exit code 404 needs KAVU, mode 1 and the failure mark
    // together. In the last row the failure mark has no effect, since no file was found.
    const Case cases[] = {
        {0, "UNKNOWN", 0, false, Action::WaitForClose, 0}, {0, "KAVU", 3, true, Action::WaitForClose, 0},
        {1, "UNKNOWN", 0, false, Action::Close, 0},        {1, "UNKNOWN", 2, false, Action::WaitForClose, 0},
        {1, "UNKNOWN", 1, true, Action::WaitForClose, 0},  {1, "kavu", 0, false, Action::Close, 0},
        {1, "KAVU", 0, false, Action::EndProgram, 0},      {1, "KAVU", 2, false, Action::EndProgram, 0},
        {1, "KAVU", 2, true, Action::EndProgram, 404},     {2, "UNKNOWN", 0, false, Action::Close, 0},
        {2, "UNKNOWN", 3, false, Action::Close, 0},        {2, "UNKNOWN", 3, true, Action::WaitForClose, 0},
        {2, "KAVU", 0, true, Action::Close, 0},
    };
    for (const Case &c : cases) {
        B2bImportRun::Result result;
        result.filesFound = c.files;
        result.failureMark = c.failure;
        const B2bRunEnd end = EndOfB2bRun(c.modus, QString::fromLatin1(c.importMode), result);
        EXPECT_EQ(end.action, c.action) << c.modus << ' ' << c.importMode << ' ' << c.files << ' ' << c.failure;
        EXPECT_EQ(end.exitCode, c.exitCode) << c.modus << ' ' << c.importMode;
    }
}

TEST(B2bIntegration, ResultFileInTheWorkingFolderAndTheStartCondition)
{
    QTemporaryDir dir;
    const QString before = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(dir.path()));
    // Two old lines are put in first, so the next check shows that the result replaces the file
    // instead of being appended.
    writeFileBytes(dir.filePath(u"ClientSend.Res"_s), "stale\r\nlines\r\n");
    EXPECT_TRUE(WriteIntegrationResult(404));
    EXPECT_EQ(readFileBytes(dir.filePath(u"ClientSend.Res"_s)), QByteArray("404\r\n"));
    EXPECT_TRUE(WriteIntegrationResult(0));
    // The number is padded with blanks to three characters.
    EXPECT_EQ(readFileBytes(dir.filePath(u"ClientSend.Res"_s)), QByteArray("  0\r\n"));
    RemoveIntegrationResult();
    EXPECT_FALSE(QFile::exists(dir.filePath(u"ClientSend.Res"_s)));
    // Back to the former folder before the temporary one is deleted at the end of the test.
    QDir::setCurrent(before);

    TIniFile ini(dir.filePath(u"ZK4.INI"_s));
    // The start condition is built up step by step: it needs the mode KAVU and at least one
    // argument, and an import folder set in the ini file turns it off again.
    EXPECT_FALSE(IsIntegrationStart(ini, {u"*.xml"_s}));
    ini.WriteString(u"MAIN"_s, u"B2BIMPORTMODE"_s, u"KAVU"_s);
    EXPECT_TRUE(IsIntegrationStart(ini, {u"*.xml"_s}));
    EXPECT_FALSE(IsIntegrationStart(ini, {}));
    ini.WriteString(u"MAIN"_s, u"AUTOXMLDIR"_s, u"C:\\in\\*.xml"_s);
    EXPECT_FALSE(IsIntegrationStart(ini, {u"*.xml"_s}));
    ini.WriteString(u"MAIN"_s, u"AUTOXMLDIR"_s, QString());
    ini.WriteString(u"MAIN"_s, u"B2BIMPORTMODE"_s, u"kavu"_s);
    // The mode has to match in case as well; KAVU was accepted above, kavu is not.
    EXPECT_FALSE(IsIntegrationStart(ini, {u"*.xml"_s}));
}

} // namespace

namespace {

// Wraps the items in a complete document whose header names Kasse 3 as the sending software. The
// items are inserted as they are, so a test can pass broken XML or markup on purpose.
QByteArray Document(const QStringList &items)
{
    QString xml = u"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<b2bRezod><header><software typeOf=\"ORIGINATOR\">"
                  u"<name>Kasse 3</name></software></header><items>"_s;
    for (const QString &item : items)
        xml += u"<item>"_s + item + u"</item>"_s;
    return (xml + u"</items></b2bRezod>"_s).toUtf8();
}

// An item that gives one order row. The reference goes in unescaped and comes first, and a test
// below relies on that position when it cuts the element off.
QString PairItem(const QString &reference)
{
    return u"<referenceNo>"_s + reference
        + u"</referenceNo><pair><lens side=\"RIGHT\"><commercialCode>123456</commercialCode><rxData>"
          u"<sphere>-1.25</sphere></rxData></lens></pair>"_s;
}

// The rows of the files, on both engines: one transaction per file.
class B2bImportRows : public ::testing::TestWithParam<DbEngine>
{
protected:
    ImportRunDatabases db{GetParam()};
    QTemporaryDir dir;
    QTemporaryDir program;
    TIniFile ini{program.filePath(u"ZK4.INI"_s)};
    QStringList memo;

    B2bImportRun::Result run()
    {
        // Mode 1 with a mask on the temporary folder. No log path is set, so these tests read the
        // memo instead of the log.
        B2bImportRun::Context c;
        c.orders = db.orders.get();
        c.lensCatalogue = db.lens.get();
        c.ini = &ini;
        c.modus = 1;
        c.arguments = {dir.filePath(u"*.xml"_s)};
        c.itemSettings.configName = u"NORVA"_s;
        c.itemSettings.today = u"27.12.2026"_s;
        // Gives the key back in place of a translation, so the item texts do not depend on loaded
        // language tables.
        c.itemSettings.tr = [](const QString &key) { return key; };
        c.memoLine = [this](const QString &text) { memo.append(text); };
        return B2bImportRun(c).run();
    }

    // The orders database refuses a row whose KOMMNR is FAIL.
    void refuseReferenceFail()
    {
        // The engines refuse a row in different ways: SQLite raises an abort within the trigger,
        // the other engine signals SQLSTATE 45000.
        if (GetParam() == DbEngine::SQLite)
            db.orders->exec(u"CREATE TRIGGER refuse BEFORE INSERT ON AUFTRAEGE WHEN NEW.KOMMNR = 'FAIL' "
                            u"BEGIN SELECT RAISE(ABORT, 'refused'); END"_s);
        else
            db.orders->exec(u"CREATE TRIGGER refuse BEFORE INSERT ON AUFTRAEGE FOR EACH ROW BEGIN "
                            u"IF NEW.KOMMNR = 'FAIL' THEN SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'refused'; "
                            u"END IF; END"_s);
    }

    QStringList storedReferences()
    {
        QStringList references;
        for (const QVariantMap &row : db.orderRows())
            references.append(row.value(u"KOMMNR"_s).toString());
        return references;
    }
};

// Three items of which the second has neither pair nor stock lens: two
// rows, and the file becomes an error file.
TEST_P(B2bImportRows, AnItemWithoutOrderKeepsTheOthers)
{
    writeFileBytes(dir.filePath(u"a.xml"_s),
                   Document({PairItem(u"K-1"_s), u"<referenceNo>K-2</referenceNo><remark/>"_s, PairItem(u"K-3"_s)}));
    writeFileBytes(dir.filePath(u"b.xml"_s), Document({PairItem(u"K-4"_s)}));
    const B2bImportRun::Result result = run();
    EXPECT_TRUE(result.failureMark);
    // K-1 and K-3 from the first file and K-4 from the second; the item without an order does not
    // hold back its neighbours.
    EXPECT_EQ(result.rowsStored, 3);
    EXPECT_EQ(storedReferences(), (QStringList{u"K-1"_s, u"K-3"_s, u"K-4"_s}));
    EXPECT_TRUE(QFile::exists(dir.filePath(u"a.xml.error"_s)));
    EXPECT_TRUE(QFile::exists(dir.filePath(u"b.xml.done"_s)));
    EXPECT_EQ(memo.count(u"Error : no orders"_s), 1);
    EXPECT_TRUE(memo.contains(u"Create order 1"_s));
    // The key holds the number for the next order: numbering starts at 1, three rows were stored,
    // so it stands at 4.
    EXPECT_EQ(ini.ReadString(u"MAIN"_s, u"AUFTRAGSNR"_s, QString()), u"4"_s);
}

// A fault of form or nesting after good items refuses the whole file before
// any of its items is stored, with the reason the parser gives; a header
// after the items, CDATA and entities are read as anywhere else.
TEST_P(B2bImportRows, AFaultLateInTheFileStoresNoneOfItsItems)
{
    // 300 levels, opened and closed in balance, so the document is well formed and it is the depth
    // alone that gets it refused.
    QString deep;
    for (int i = 0; i < 300; ++i)
        deep += u"<n>"_s;
    for (int i = 0; i < 300; ++i)
        deep += u"</n>"_s;
    // The third item leaves its pair open, so the fault shows after two good items have gone by.
    const QByteArray lateFault = Document({PairItem(u"K-1"_s), PairItem(u"K-2"_s), u"<pair>"_s});
    const QByteArray lateDeep = Document({PairItem(u"K-3"_s), u"<referenceNo>K-4</referenceNo><pair>"_s + deep
                                                                  + u"</pair>"_s});
    writeFileBytes(dir.filePath(u"a.xml"_s), lateFault);
    writeFileBytes(dir.filePath(u"b.xml"_s), lateDeep);
    // The header stands after the items and names another software than Document() does, so the
    // ini key checked below can only come from this file.
    writeFileBytes(dir.filePath(u"e.xml"_s),
        (u"<b2bRezod><items><item>"_s + PairItem(u"K-5"_s) + u"</item></items><header>"
         u"<software typeOf=\"ORIGINATOR\"><name>Kasse 9</name></software></header></b2bRezod>"_s).toUtf8());
    // The first 27 characters of PairItem with an empty reference are the empty referenceNo
    // element. They are cut off and replaced by one made of CDATA and an entity, which reads as
    // "K-7 & 8".
    writeFileBytes(dir.filePath(u"d.xml"_s),
        Document({u"<referenceNo><![CDATA[K-]]>7 &amp; 8</referenceNo>"_s + PairItem(u""_s).mid(27)}));
    const B2bImportRun::Result result = run();
    EXPECT_TRUE(result.failureMark);
    // Files are handled by name and not in the order they were written, so the row of d.xml comes
    // before that of e.xml.
    EXPECT_EQ(storedReferences(), (QStringList{u"K-7 & 8"_s, u"K-5"_s}));
    // the refused files took no order number
    EXPECT_EQ(ini.ReadString(u"MAIN"_s, u"AUFTRAGSNR"_s, QString()), u"3"_s);
    // the header that follows the items
    EXPECT_EQ(ini.ReadString(u"MAIN"_s, u"LastImportSoftware"_s, QString()), u"Kasse 9"_s);
    for (const auto &[name, bytes] : {std::pair{u"a.xml"_s, lateFault}, std::pair{u"b.xml"_s, lateDeep}}) {
        QDomDocument whole;
        QString reason;
        // The parser is asked directly for its reason, so the test follows its wording instead of
        // repeating it.
        ASSERT_FALSE(ParseXmlLimited(QString::fromUtf8(bytes), whole, XmlNamespaces::Ignored, &reason));
        const QString path = dir.filePath(name);
        // the refusal is all the memo says of the file: none of its items was looked at
        const qsizetype at = memo.indexOf(u"File "_s + path + u" will be imported."_s);
        ASSERT_GE(at, 0);
        // The third line compared is the start of the next file, b.xml after a.xml and d.xml after
        // b.xml. This proves that nothing else was reported in between.
        EXPECT_EQ(memo.mid(at + 1, 3),
            (QStringList{u"Error : File "_s + path + u" is no readable order document: "_s + reason,
                u"Error : no orders"_s, u"File "_s + dir.filePath(name == u"a.xml"_s ? u"b.xml"_s : u"d.xml"_s)
                    + u" will be imported."_s}));
        EXPECT_TRUE(QFile::exists(path + u".error"_s));
    }
    EXPECT_TRUE(QFile::exists(dir.filePath(u"d.xml.done"_s)));
    EXPECT_TRUE(QFile::exists(dir.filePath(u"e.xml.done"_s)));
}

// A database failure on the second row of a file stores none of its rows,
// makes it an error file, and the next file is stored.
TEST_P(B2bImportRows, ADatabaseFailureRollsTheWholeFileBack)
{
    // The trigger has to be in place before the run. K-1 is accepted by it and goes first, so
    // there is a row to roll back when FAIL is refused.
    refuseReferenceFail();
    writeFileBytes(dir.filePath(u"a.xml"_s), Document({PairItem(u"K-1"_s), PairItem(u"FAIL"_s)}));
    writeFileBytes(dir.filePath(u"b.xml"_s), Document({PairItem(u"K-2"_s)}));
    const B2bImportRun::Result result = run();
    EXPECT_TRUE(result.failureMark);
    // K-1 is missing although its own insert was not refused, because the file's rows share one
    // transaction.
    EXPECT_EQ(storedReferences(), QStringList{u"K-2"_s});
    EXPECT_TRUE(QFile::exists(dir.filePath(u"a.xml.error"_s)));
    EXPECT_TRUE(QFile::exists(dir.filePath(u"b.xml.done"_s)));
    EXPECT_TRUE(memo.contains(u"No order of "_s + dir.filePath(u"a.xml"_s) + u" was stored."_s));
}

// The settings follow committed rows only: a file rolled back leaves the
// order number and the sending software as they were.
TEST_P(B2bImportRows, ARolledBackFileWritesNoSettings)
{
    refuseReferenceFail();
    // There is no second file here: a good one would write both keys and hide what the rolled back
    // file did.
    writeFileBytes(dir.filePath(u"a.xml"_s), Document({PairItem(u"K-1"_s), PairItem(u"FAIL"_s)}));
    const B2bImportRun::Result result = run();
    EXPECT_TRUE(result.failureMark);
    EXPECT_TRUE(storedReferences().isEmpty());
    EXPECT_TRUE(ini.ReadString(u"MAIN"_s, u"AUFTRAGSNR"_s, QString()).isEmpty());
    EXPECT_TRUE(ini.ReadString(u"MAIN"_s, u"LastImportSoftware"_s, QString()).isEmpty());
}

// Creates the tests of the fixture for both engines; GetParam() tells a test which one it runs on.
ZK_ON_BOTH_ENGINES(B2bImportRows);

} // namespace
