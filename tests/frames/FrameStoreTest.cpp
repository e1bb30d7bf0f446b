/*
 * Writes, reads and edits the two frame database files in a temporary folder and compares both the
 * items and the raw bytes on disk. FrameStore works on positions: append() and remove() change the
 * customer file, and load() brings the present state of the files into the lists that the tests
 * then query. For that reason the tests load again after a change before they count or read items.
 * Supplier files and damaged customer files are written directly as bytes by items() and named(),
 * which also lets the tests prove that a file was left untouched.
 */
#include "FrameStore.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

class FrameStoreTest : public ::testing::Test
{
protected:
    QTemporaryDir dir;
    QString kd() const { return dir.filePath(u"FrameDB_KD.xml"_s); }
    QString sup() const { return dir.filePath(u"NORVA/FrameDB_SUP.xml"_s); }
    // Each call makes a separate store on the same two paths with no load() done, so a test has to
    // call it itself before reading.
    FrameStore store() const { return FrameStore(kd(), sup()); }

    void SetUp() override { QDir(dir.path()).mkpath(u"NORVA"_s); }

    static FrameItem frame(const QString &name, const QString &model = {}, const QString &size = {})
    {
        FrameItem item;
        item.framename = name;
        item.framemodel = model;
        item.size = size;
        item.binaries = u"5253"_s;
        item.framematerial = u"Metall"_s;
        // The boxing values are text six characters wide with a leading blank, and must come back
        // just so.
        item.boxingA = u" 52.00"_s;
        item.boxingB = u" 40.50"_s;
        item.steg = u" 18.00"_s;
        return item;
    }

    // xmllint's verdict on a written file against the layout
    static QString validate(const QString &path)
    {
        QProcess p;
        p.start(u"xmllint"_s, {u"--noout"_s, u"--schema"_s, QStringLiteral(ZK_FRAMEDB_XSD), path});
        // This is also false if xmllint cannot be started, so a missing program fails the test
        // instead of passing as valid.
        if (!p.waitForFinished(waitCeilingMs()))
            return u"xmllint did not end"_s;
        // An empty string means valid; otherwise the caller's EXPECT_EQ prints xmllint's own
        // messages.
        return p.exitCode() == 0 ? QString() : QString::fromUtf8(p.readAllStandardError());
    }
};

QByteArray items(const QList<QByteArray> &inner)
{
    QByteArray xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<FrameDB>";
    for (const QByteArray &i : inner)
        xml += "<item>" + i + "</item>\n";
    return xml + "</FrameDB>\n";
}

// The name is not escaped. A material of exactly "CALC" turns the item into a pure shape.
QByteArray named(const char *name, const char *material = "Metall")
{
    return QByteArray("<framename>") + name + "</framename><framematerial>" + material + "</framematerial>";
}

} // namespace

TEST_F(FrameStoreTest, FirstAppendCreatesTheFileWithItsRootAndTheWholeItemReadsBack)
{
    FrameItem item = frame(u"Alpha"_s, u"A1"_s, u"52"_s);
    // Markup characters and an umlaut, so both the escaping and the UTF-8 encoding are put to the
    // test.
    item.comment = u"Kunde <Huber> & Söhne"_s;
    // A head of 12 characters and 128 groups of four blanks: text ending in blanks must come back
    // at full length.
    item.shape128 = u"520040501800"_s + QString(512, u' ');
    // The first and the last of six places are filled and those between left alone. Holes must
    // return at their own index, not moved together, and the last one carries a second point with
    // its milled flag.
    item.right[0] = {u"-12.5"_s, u"3.0"_s, u"1.4"_s, u"0.0"_s, u"0.0"_s, false};
    item.right[5] = {u"10.0"_s, u"-2.5"_s, u"1.2"_s, u"12.0"_s, u"-2.5"_s, true};
    item.left[2] = {u"8.0"_s, u"1.0"_s, u"1.0"_s, u"0.0"_s, u"0.0"_s, false};
    FrameStore s = store();
    ASSERT_TRUE(s.append(item)) << s.lastError().toStdString();

    const QByteArray bytes = readFileBytes(kd());
    EXPECT_TRUE(bytes.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>")) << bytes.left(60).constData();
    EXPECT_EQ(validate(kd()), QString());
    // QDir::Hidden makes dot files count too; the NORVA folder does not, since only files are
    // listed.
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size() == 1) << "no temporary file left";

    s.load();
    ASSERT_EQ(s.customerCount(), 1);
    const FrameItem back = s.customerItem(0);
    EXPECT_EQ(back.framename, item.framename);
    EXPECT_EQ(back.comment, item.comment);
    EXPECT_EQ(back.shape128, item.shape128);
    EXPECT_EQ(back.boxingA, item.boxingA) << "the leading blank is kept";
    EXPECT_EQ(back.steg, item.steg);
    EXPECT_TRUE(back.hasRight && back.hasLeft);
    EXPECT_EQ(back.right, item.right);
    EXPECT_EQ(back.left, item.left);
}

TEST_F(FrameStoreTest, AppendAndDeleteWorkOnPositionsAndNeverTouchTheSupplierFile)
{
    // "Sup" is an ordinary frame at position 0 and "Rund" a pure shape at position 1, so the two
    // supplier lists must each pick one of them.
    const QByteArray supplier = items({named("Sup", "Optyl"), named("Rund", "CALC")});
    writeFileBytes(sup(), supplier);
    FrameStore s = store();
    for (const QString &name : {u"One"_s, u"Two"_s, u"Three"_s, u"Three"_s})
        ASSERT_TRUE(s.append(frame(name)));
    s.load();
    ASSERT_EQ(s.customerCount(), 4) << "the same name stored twice is two items";
    ASSERT_TRUE(s.remove(1));
    s.load();
    ASSERT_EQ(s.customerCount(), 3);
    EXPECT_EQ(s.customerItem(1).framename, u"Three"_s) << "later items move forward";
    EXPECT_EQ(s.customerItem(0).framename, u"One"_s);
    // Three items are left, so 3 is the first position past the end.
    EXPECT_FALSE(s.remove(3));
    EXPECT_FALSE(s.remove(-1));
    EXPECT_EQ(validate(kd()), QString());
    EXPECT_EQ(readFileBytes(sup()), supplier);
    // The two items named "Three" give one entry, and "Sup" is sorted in between the customer
    // names.
    EXPECT_EQ(s.frameNames(), (QStringList{u"One"_s, u"Sup"_s, u"Three"_s}));
    EXPECT_EQ(s.supplierShapes(), QList<int>{1}) << "the shape list takes exactly the pure shapes";
}

struct NameCase
{
    const char *what;
    QByteArray customer;
    QByteArray supplier;
    QStringList names;
    QStringList models;
};

TEST_F(FrameStoreTest, NameListsAreDistinctWithoutRegardToCaseSortedAndWithoutPureShapes)
{
    // An empty file text means that file does not exist for the case. In the sorted case "alpha"
    // comes before "Beta", whereas plain code unit order would put the capital first. Where
    // "alpha", "ALPHA" and the supplier's "Alpha" meet, the customer's first spelling is kept.
    const NameCase cases[] = {
        {"pure shapes of the supplier stay out", {}, items({named("Rund", "CALC"), named("Echt", "Metall")}),
         {u"Echt"_s}, {}},
        {"only exactly CALC is a shape", {}, items({named("Klein", "calc")}), {u"Klein"_s}, {}},
        {"case differs: one entry, the first one", items({named("alpha"), named("ALPHA")}),
         items({named("Alpha")}), {u"alpha"_s}, {}},
        {"sorted over both files", items({named("zeta"), named("Beta")}), items({named("alpha")}),
         {u"alpha"_s, u"Beta"_s, u"zeta"_s}, {}},
        {"models and sizes; empty texts skipped",
         items({"<framename>X</framename><framemodel>m2</framemodel><size></size>",
                "<framemodel>M1</framemodel>"}),
         {}, {u"X"_s}, {u"M1"_s, u"m2"_s}},
        {"element order does not matter to readers",
         items({"<size>50</size><comment/><framemodel>Q</framemodel><framename>Y</framename>"}), {}, {u"Y"_s},
         {u"Q"_s}},
    };
    for (const NameCase &c : cases) {
        SCOPED_TRACE(c.what);
        // All cases share one folder, so without this a case that writes only one file would still
        // see the other from the case before.
        QFile::remove(kd());
        QFile::remove(sup());
        if (!c.customer.isEmpty())
            writeFileBytes(kd(), c.customer);
        if (!c.supplier.isEmpty())
            writeFileBytes(sup(), c.supplier);
        FrameStore s = store();
        s.load();
        EXPECT_EQ(s.frameNames(), c.names);
        EXPECT_EQ(s.models(), c.models);
    }
}

TEST_F(FrameStoreTest, ReadersTakeSixHolesTwoPointsAndOnlyTheSidesPresent)
{
    QByteArray right = "<drillHoles side=\"RIGHT\">";
    // Hole h lands at index h - 1, with h as its x value. The second hole gets three points: the
    // second one makes it a milled slot with its end at 9.0 / 8.0, and 77.0 must not show up
    // anywhere.
    for (int h = 1; h <= 7; ++h)
        right += "<cDrillHole><point><x>" + QByteArray::number(h) + ".0</x><y>1.0</y><z>1.2</z></point>"
                 + (h == 2 ? QByteArray("<point><x>9.0</x><y>8.0</y><z>1.2</z></point>"
                                        "<point><x>77.0</x><y>77.0</y><z>1.2</z></point>")
                           : QByteArray())
                 + "</cDrillHole>";
    right += "</drillHoles>";
    writeFileBytes(kd(), items({"<framename>H</framename>" + right}));
    FrameStore s = store();
    s.load();
    const FrameItem item = s.customerItem(0);
    EXPECT_TRUE(item.hasRight);
    EXPECT_FALSE(item.hasLeft) << "a missing side brings no holes";
    EXPECT_EQ(item.left, FrameDrillSide{});
    EXPECT_EQ(item.right[5].x, u"6.0"_s) << "the seventh hole is ignored";
    EXPECT_TRUE(item.right[1].milled);
    EXPECT_EQ(item.right[1].x1, u"9.0"_s) << "points after the second are ignored";
    EXPECT_EQ(item.right[1].y1, u"8.0"_s);
    EXPECT_FALSE(item.right[0].milled);
    EXPECT_EQ(s.customerItem(1).framename, QString()) << "out of range reads empty";
}

TEST_F(FrameStoreTest, SupplierFileAsDeliveredInUtf8AndInLatin1)
{
    // The literals are split before the "e" because a hex escape takes in every hex digit that
    // follows it. The bytes f6 and df are ö and ß in ISO-8859-1 but do not form valid UTF-8, so
    // the reader has to follow the encoding named in the declaration.
    const struct
    {
        const char *what;
        QByteArray bytes;
    } cases[] = {
        {"UTF-8", items({named("Gr\xc3\xb6\xc3\x9f" "e")})},
        {"ISO-8859-1", QByteArray("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<FrameDB><item>") +
                           named("Gr\xf6\xdf" "e") + "</item></FrameDB>"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        writeFileBytes(sup(), c.bytes);
        FrameStore s = store();
        s.load();
        EXPECT_EQ(s.frameNames(), QStringList{u"Größe"_s});
        // The captions are given in the fixed order of the materials; "Metall" is the second one.
        EXPECT_EQ(FrameMaterialCaption(s.supplierItem(0).framematerial,
                                       {u"drilled"_s, u"metal"_s, u"nylor"_s, u"optyl"_s, u"plastic"_s}),
                  u"metal"_s);
    }
}

TEST_F(FrameStoreTest, SaveModeKeepsTheSupplierFileReadBefore)
{
    writeFileBytes(sup(), items({named("First")}));
    FrameStore s = store();
    s.load();
    // Changes the file behind the store's back, so the name that comes out tells whether it was
    // read again.
    writeFileBytes(sup(), items({named("Second")}));
    s.load(true);
    EXPECT_EQ(s.frameNames(), QStringList{u"First"_s});
    s.load(false);
    EXPECT_EQ(s.frameNames(), QStringList{u"Second"_s});
}

TEST_F(FrameStoreTest, BadCustomerFilesAreReadAsEmptyAndNeverOverwritten)
{
    // An existing file of zero bytes counts as unreadable, whereas a missing one is simply created
    // by append(). The last case is well-formed XML with senseless values; these are kept as text
    // and do not stop the file from being read or extended.
    const struct
    {
        const char *what;
        QByteArray bytes;
        bool readable;
    } cases[] = {
        {"not XML", "this is no xml <", false},
        {"empty file", "", false},
        {"no FrameDB root", "<Frames><item><framename>A</framename></item></Frames>", false},
        {"a document type", "<!DOCTYPE x [<!ENTITY e \"boom\">]><FrameDB><item/></FrameDB>", false},
        {"non-hex binaries and numbers that are none",
         items({"<framename>Odd</framename><binaries>XYZ!</binaries><Boxing_A>abc</Boxing_A><Steg>1e999</Steg>"}),
         true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        writeFileBytes(kd(), c.bytes);
        FrameStore s = store();
        s.load();
        EXPECT_EQ(s.customerReadable(), c.readable);
        if (!c.readable) {
            EXPECT_EQ(s.customerCount(), 0);
            EXPECT_TRUE(s.frameNames().isEmpty());
            // Appending to a file that could not be read would replace its content with the new
            // item alone, so the store must refuse, name the path and leave the bytes as they are.
            EXPECT_FALSE(s.append(frame(u"New"_s)));
            EXPECT_TRUE(s.lastError().contains(kd())) << s.lastError().toStdString();
            EXPECT_FALSE(s.remove(0));
            EXPECT_EQ(readFileBytes(kd()), c.bytes) << "the file is left as it was";
        } else {
            EXPECT_EQ(s.customerItem(0).binaries, u"XYZ!"_s);
            EXPECT_TRUE(s.append(frame(u"New"_s)));
        }
    }
}

TEST_F(FrameStoreTest, ThirtyThousandItemsAreReadWhole)
{
    QByteArray xml = "<FrameDB>";
    // An item takes fewer than 80 bytes, so the text grows without being copied again.
    xml.reserve(30000 * 80);
    for (int i = 0; i < 30000; ++i)
        xml += "<item><framename>F" + QByteArray::number(i) + "</framename><size>" + QByteArray::number(i % 7) +
               "</size></item>";
    writeFileBytes(kd(), xml + "</FrameDB>");
    FrameStore s = store();
    s.load();
    EXPECT_EQ(s.customerCount(), 30000);
    EXPECT_EQ(s.frameNames().size(), 30000);
    // i % 7 gives the sizes 0 to 6, so 30000 items must shrink to seven list entries.
    EXPECT_EQ(s.sizes().size(), 7);
    EXPECT_EQ(s.customerItem(29999).framename, u"F29999"_s);
}

TEST_F(FrameStoreTest, AppendIntoAReadOnlyFolderFailsNamingTheFileAndLosesNothing)
{
    FrameStore s = store();
    ASSERT_TRUE(s.append(frame(u"Kept"_s)));
    const QByteArray before = readFileBytes(kd());
    // Without write permission no file can be created or renamed in the folder; the execute bit
    // stays so that paths inside it can still be resolved. The customer file keeps its own
    // permissions.
    QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    bool immutable = false;
    // Root passes over permission bits, so the folder still reads as writable here. The immutable
    // flag binds root too, but not every file system or container allows setting it.
    if (QFileInfo(dir.path()).isWritable()) { // as root: make the folder immutable instead
        immutable = QProcess::execute(u"chattr"_s, {u"+i"_s, dir.path()}) == 0;
        if (!immutable) {
            // GTEST_SKIP returns at once, so the permissions have to be restored before it.
            QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
            GTEST_SKIP() << "the folder cannot be made read-only here";
        }
    }
    // The results are only stored for now, and the folder is made writable again before anything
    // is checked, so that QTemporaryDir can delete it whatever the outcome.
    const bool appended = s.append(frame(u"Lost"_s));
    const QString error = s.lastError();
    // The flag has to go first, because the permissions of an immutable folder cannot be changed.
    if (immutable)
        QProcess::execute(u"chattr"_s, {u"-i"_s, dir.path()});
    QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    EXPECT_FALSE(appended);
    EXPECT_TRUE(error.contains(kd())) << error.toStdString();
    EXPECT_EQ(readFileBytes(kd()), before);
}
