/*
 * Tests the registry as a text format, as a file and as the place where control libraries
 * register. RegistryData holds the keys and converts them to and from text, RegistryFile reads,
 * caches and updates the file, and the libraries reach that file through registerServer and
 * unregisterServer. A rule runs through the failure tests: a file that cannot be parsed, or a
 * change that could not be read back, leaves the bytes on disk as they were. Several tests
 * therefore compare raw file content and not just result codes.
 */
#include "ComTestSupport.h"

#include "ErrorInfo.h"
#include "Module.h"
#include "TestControls.h"
#include "TestSupport.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <functional>

using namespace com;
using namespace Qt::StringLiterals;

namespace {

QString clsidKey(const char *clsid)
{
    return u"CLSID\\"_s + QString::fromLatin1(clsid);
}

} // namespace

using Registry = ScratchRegistry;

TEST_F(Registry, BothLibrariesWriteTheirKeysAndUnregisteringOneLeavesTheOther)
{
    registerBoth();
    const RegistryData data = readRegistry();
    // The libraries register their resolved path. A configured path that is relative or runs
    // through a symbolic link would not compare equal without this.
    const QString dual = QFileInfo(QString::fromLocal8Bit(ZK_TEST_DUAL_LIBRARY)).canonicalFilePath();
    const QString disp = QFileInfo(QString::fromLocal8Bit(ZK_TEST_DISP_LIBRARY)).canonicalFilePath();
    const QString dualKey = clsidKey(testcontrols::dualClassText);
    const QString dispKey = clsidKey(testcontrols::dispClassText);
    const QString pageKey = clsidKey(testcontrols::pageClassText);
    const QString dualLib = u"TypeLib\\"_s + QString::fromLatin1(testcontrols::libraryIdText);
    const QString dispLib = u"TypeLib\\"_s + QString::fromLatin1(testcontrols::dispLibraryIdText);

    // One expected value; the name "@" stands for the key's default value.
    struct Entry
    {
        QString key;
        QString name;
        QString value;
    };
    const QList<Entry> dualEntries = {
        {dualKey, u"@"_s, u"DualControl Element"_s},
        {dualKey + u"\\InprocServer32"_s, u"@"_s, dual},
        {dualKey + u"\\InprocServer32"_s, u"ThreadingModel"_s, u"Apartment"_s},
        {dualKey + u"\\MiscStatus\\1"_s, u"@"_s, u"73728"_s},
        {dualKey + u"\\ToolboxBitmap32"_s, u"@"_s, dual + u", 2"_s},
        {dualKey + u"\\TypeLib"_s, u"@"_s, QString::fromLatin1(testcontrols::libraryIdText)},
        {dualKey + u"\\Version"_s, u"@"_s, u"1.0"_s},
        {dualKey + u"\\ProgID"_s, u"@"_s, u"TestDual.DualControl"_s},
        {u"TestDual.DualControl\\CLSID"_s, u"@"_s, QString::fromLatin1(testcontrols::dualClassText)},
        {dualLib + u"\\1.0"_s, u"@"_s, u"TestDual"_s},
        {dualLib + u"\\1.0\\409\\linux"_s, u"@"_s, dual},
    };
    const QList<Entry> dispEntries = {
        {dispKey + u"\\InprocServer32"_s, u"@"_s, disp},
        {dispKey + u"\\MiscStatus\\1"_s, u"@"_s, u"131473"_s},
        {dispKey + u"\\Version"_s, u"@"_s, u"4.42"_s},
        {dispKey + u"\\ProgID"_s, u"@"_s, u"TestDisp.DispControl.1"_s},
        {pageKey + u"\\InprocServer32"_s, u"@"_s, disp},
        {pageKey + u"\\ProgID"_s, u"@"_s, u"TestDisp.PropPage.1"_s},
        {u"TestDisp.PropPage.1\\CLSID"_s, u"@"_s, QString::fromLatin1(testcontrols::pageClassText)},
        {dispLib + u"\\4.42"_s, u"@"_s, u"Test dispatch control module"_s},
        {dispLib + u"\\4.42\\0\\linux"_s, u"@"_s, disp},
    };
    // Looks at found first, because an absent entry and an empty value could both give an empty
    // string. Values are compared only for entries that should exist.
    auto expectEntries = [](const RegistryData &d, const QList<Entry> &entries, bool present) {
        for (const Entry &e : entries) {
            bool found = false;
            const QString v = d.value(e.key, e.name, &found);
            EXPECT_EQ(found, present) << e.key.toStdString() << " " << e.name.toStdString();
            if (present) {
                EXPECT_EQ(v, e.value) << e.key.toStdString();
            }
        }
    };
    expectEntries(data, dualEntries, true);
    expectEntries(data, dispEntries, true);
    // These keys are markers: being there is the information, so they are tested as keys and not
    // through an entry list.
    EXPECT_TRUE(data.hasKey(dualKey + u"\\Control"_s));
    EXPECT_FALSE(data.hasKey(dualKey + u"\\Insertable"_s));
    EXPECT_TRUE(data.hasKey(dispKey + u"\\Insertable"_s));
    EXPECT_FALSE(data.hasKey(pageKey + u"\\Control"_s)) << "the property page is no control";
    // key names compare without case, as in the registry
    EXPECT_EQ(data.value(dualKey.toLower() + u"\\inprocserver32"_s), dual);

    // registering again changes no entry
    auto entries = [](const RegistryData &d) {
        QStringList lines;
        for (const RegistryData::Key &k : d.keys()) {
            lines << k.path;
            for (const auto &[n, v] : k.values)
                lines << k.path + u'|' + n + u'=' + v;
        }
        lines.sort();
        return lines;
    };
    const QStringList before = entries(data);
    ASSERT_EQ(library(ZK_TEST_DUAL_LIBRARY).registerServer(), S_OK);
    EXPECT_EQ(entries(readRegistry()), before);

    ASSERT_EQ(library(ZK_TEST_DUAL_LIBRARY).unregisterServer(), S_OK);
    const RegistryData after = readRegistry();
    expectEntries(after, dualEntries, false);
    expectEntries(after, dispEntries, true);
    // The entry list names only the expected keys. This looks through the paths of all that
    // remain, so a key the list does not mention is caught as well.
    for (const RegistryData::Key &k : after.keys()) {
        EXPECT_FALSE(k.path.contains(QString::fromLatin1(testcontrols::dualClassText), Qt::CaseInsensitive));
        EXPECT_FALSE(k.path.contains(QString::fromLatin1(testcontrols::libraryIdText), Qt::CaseInsensitive));
    }
    ASSERT_EQ(library(ZK_TEST_DISP_LIBRARY).unregisterServer(), S_OK);
    // With both libraries gone even the parent keys must be gone, not merely emptied.
    EXPECT_TRUE(readRegistry().keys().isEmpty());
}

TEST_F(Registry, AFailedWriteReturnsAnErrorAndLeavesNoFileBehind)
{
    // provoked by paths, not by file modes, so it holds when run as root
    const QString asFolder = m_dir.filePath(u"folder.ini"_s);
    // A folder standing where the file should be cannot be replaced by a file, and the second path
    // has no parent folder to write into.
    ASSERT_TRUE(QDir().mkpath(asFolder));
    const QString inMissingFolder = m_dir.filePath(u"missing/com-registry.ini"_s);
    for (const QString &path : {asFolder, inMissingFolder}) {
        // The libraries take the registry path from this variable, so setting it sends the next
        // calls to the bad path.
        qputenv("ZK4_COM_REGISTRY", path.toLocal8Bit());
        const HRESULT h = library(ZK_TEST_DISP_LIBRARY).registerServer();
        EXPECT_EQ(h, SELFREG_E_TYPELIB) << path.toStdString();
        // Taken before unregisterServer runs, so the text can only be from the registration.
        EXPECT_TRUE(takeErrorInfo().contains(path)) << "the message names the file";
        EXPECT_EQ(library(ZK_TEST_DISP_LIBRARY).unregisterServer(), SELFREG_E_TYPELIB);
        takeErrorInfo();
    }
    // The failed calls must neither replace the folder nor create the missing one. The listing
    // below counts files alone, so the folder made here does not disturb it, while a leftover
    // temporary file would show.
    EXPECT_TRUE(QFileInfo(asFolder).isDir());
    EXPECT_FALSE(QFileInfo::exists(m_dir.filePath(u"missing"_s)));
    const QStringList left = QDir(m_dir.path()).entryList(QDir::Files);
    EXPECT_TRUE(left.isEmpty()) << left.join(u' ').toStdString();
}

TEST_F(Registry, AGarbledFileIsRefusedWithItsLineAndNotOverwritten)
{
    // The first two lines are well formed, so the reader has already accepted a key and a value
    // when it meets the third. That partial result must not be written back.
    const QByteArray garbled = "[CLSID\\{X}]\n@=a\nthis line has no equals sign\n";
    writeFileBytes(registryPath(), garbled);
    const HRESULT h = library(ZK_TEST_DUAL_LIBRARY).registerServer();
    EXPECT_EQ(h, SELFREG_E_TYPELIB);
    EXPECT_TRUE(takeErrorInfo().contains(u"line 3"_s));
    EXPECT_EQ(readFileBytes(registryPath()), garbled);
}

TEST(RegistryData, ParsesWhatItWritesAndNamesTheBadLine)
{
    RegistryData d;
    d.setDefault(u"A\\B"_s, u"path with = sign"_s);
    d.setValue(u"A\\B"_s, u"ThreadingModel"_s, u"Apartment"_s);
    // A key without values has to survive the round trip too.
    d.ensureKey(u"A\\B\\Control"_s);
    d.setDefault(u"A\\C"_s, u"line\nbreak"_s);
    RegistryData back;
    QString error;
    ASSERT_TRUE(back.parse(d.serialize(), &error)) << error.toStdString();
    // Set as "A\B" and asked for as "a\b": lookups ignore case for key paths, and the next line
    // shows the same for value names.
    EXPECT_EQ(back.value(u"a\\b"_s), u"path with = sign"_s);
    EXPECT_EQ(back.value(u"A\\B"_s, u"threadingmodel"_s), u"Apartment"_s);
    EXPECT_TRUE(back.hasKey(u"A\\B\\Control"_s));
    EXPECT_EQ(back.value(u"A\\C"_s), u"line\nbreak"_s) << "a value keeps its line break";
    // Gives full paths of direct children: "A\B\Control" lies one level deeper and is not listed.
    // "A" itself was never set, yet its children are found.
    EXPECT_EQ(back.subKeys(u"A"_s), (QStringList{u"A\\B"_s, u"A\\C"_s}));
    // Removes the key with everything below it, again without regard to case, and leaves the
    // sibling alone.
    back.removeTree(u"a\\b"_s);
    EXPECT_FALSE(back.hasKey(u"A\\B\\Control"_s));
    EXPECT_TRUE(back.hasKey(u"A\\C"_s));

    const struct
    {
        const char *text;
        const char *line;
    } bad[] = {{"@=value before any key\n", "line 1"}, {"[A]\n\n[B\n", "line 3"}, {"[A]\n=x\n", "line 2"}};
    for (const auto &b : bad) {
        RegistryData r;
        EXPECT_FALSE(r.parse(QString::fromLatin1(b.text), &error)) << b.text;
        EXPECT_TRUE(error.contains(QString::fromLatin1(b.line))) << error.toStdString();
    }
}

// Whatever the writer writes, the reader reads back as it was set.
TEST(RegistryData, OddPathsNamesAndValuesReadBackAsTheyWereSet)
{
    // Texts that clash with the format or are easily lost: blanks at either end, the characters
    // that mark keys, values and defaults, line breaks, a NUL and non-ASCII letters. "%41" must
    // come back as these three characters and not be taken for an encoded letter.
    const QString odd[] = {
        u" "_s, u" lead"_s, u"trail\t"_s, u"[bracketed]"_s, u"a]b[c"_s, u"a=b"_s, u"="_s, u";comment"_s,
        u"line\nbreak"_s, u"cr\rlf\r\n"_s, u"50%"_s, u"%41"_s, u"Käse €"_s, u"\u00A0nbsp\u2003"_s,
        u"nul\0"_s, u"CLSID\\{0A1B2C3D-0000-0000-0000-000000000001}\\InprocServer32"_s, u"@"_s,
    };
    RegistryData d;
    // Each text is used in all three places: as a key path, as a value, and as a value name under
    // the shared key K.
    for (const QString &text : odd) {
        d.setDefault(text, text);
        d.setValue(u"K"_s, text, text);
    }
    // An empty answer from check() means that the data can be written so that the reader takes it
    // back.
    ASSERT_TRUE(d.check().isEmpty()) << d.check().toStdString();
    const QString written = d.serialize();
    RegistryData back;
    QString error;
    ASSERT_TRUE(back.parse(written, &error)) << error.toStdString();
    // Must hold before the loop, which uses one index for both lists. Comparing by index also
    // makes the order of the keys part of the promise.
    ASSERT_EQ(back.keys().size(), d.keys().size());
    for (qsizetype i = 0; i < d.keys().size(); ++i) {
        SCOPED_TRACE(d.keys()[i].path.toStdString());
        EXPECT_EQ(back.keys()[i].path, d.keys()[i].path);
        EXPECT_EQ(back.keys()[i].values, d.keys()[i].values);
    }
    EXPECT_EQ(back.serialize(), written);
    // one line per key, value and gap: nothing written adds a line
    qsizetype lines = 0;
    // A key with one value adds 3 lines: its header, the value and the gap. A line break written
    // raw would push the count above this sum.
    for (const auto &k : d.keys())
        lines += 2 + k.values.size();
    EXPECT_EQ(written.count(u'\n'), lines);
}

// A key line "[ ]" names no key: the reader refuses the file with the line,
// and the next update leaves it as it is (it once turned into "[]", which no
// reader takes, and every registration of the file was lost).
TEST_F(Registry, ALineTheReaderCannotTakeIsRefusedAndNeverWrittenBack)
{
    const struct
    {
        const char *name;
        QByteArray text;
        const char *line;
    } files[] = {
        {"blank key", "[CLSID\\{0A1B2C3D-0000-0000-0000-000000000001}\\InprocServer32]\n@=/opt/zk4/libTQVCalcAndTrace.so\n[ ]\n",
         "line 3: a key line must name a path"},
        {"empty key", "[A]\n@=x\n\n[]\n", "line 4"},
        {"not UTF-8", "[A]\n@=x\n[B]\n@=\xFF\xFE\n", "line 4: the text is not UTF-8"},
    };
    for (const auto &f : files) {
        SCOPED_TRACE(f.name);
        writeFileBytes(registryPath(), f.text);
        RegistryData data;
        QString error;
        // Asked directly first, then through a library: both ways must name the same line, and the
        // library must pass the reader's text on to its caller.
        EXPECT_EQ(RegistryFile(registryPath()).read(&data, &error), REGDB_E_READREGDB);
        EXPECT_TRUE(error.contains(QString::fromLatin1(f.line))) << error.toStdString();
        EXPECT_EQ(library(ZK_TEST_DUAL_LIBRARY).registerServer(), SELFREG_E_TYPELIB);
        EXPECT_TRUE(takeErrorInfo().contains(QString::fromLatin1(f.line)));
        EXPECT_EQ(readFileBytes(registryPath()), f.text);
    }

    // a change that leaves what no reader takes is not written either
    QFile::remove(registryPath());
    // Starts again from a good file, since update could not get past the refused one. Its bytes
    // are the reference for both changes below.
    ASSERT_EQ(library(ZK_TEST_DUAL_LIBRARY).registerServer(), S_OK);
    const QByteArray registered = readFileBytes(registryPath());
    const RegistryFile file(registryPath());
    // The first change adds a key with an empty path, the second a value with an empty name. Both
    // can be made in memory, so the refusal has to come when update is about to write.
    for (const auto &change : std::initializer_list<std::function<void(RegistryData &)>>{
             [](RegistryData &d) { d.ensureKey(QString()); },
             [](RegistryData &d) { d.setValue(u"A"_s, QString(), u"x"_s); },
         }) {
        QString error;
        EXPECT_EQ(file.update(change, &error), REGDB_E_WRITEREGDB);
        EXPECT_TRUE(error.contains(u"cannot be written"_s)) << error.toStdString();
        EXPECT_EQ(readFileBytes(registryPath()), registered);
    }
}

// The loader keeps the file's content between creations and reads it again
// only when the file changed: rewritten in place (even to the same size with
// its old modification time put back), replaced by a rename, or removed.
TEST_F(Registry, TheKeptContentServesUntilTheFileChanges)
{
    const RegistryFile file(registryPath());
    // Reads through the cache and reports in reused whether the kept content was served. The
    // shared pointer keeps a result valid after the file object has moved on to newer content.
    auto sharedRead = [&](bool *reused) {
        std::shared_ptr<const RegistryData> data;
        QString error;
        EXPECT_EQ(file.readShared(&data, &error, false, reused), S_OK) << error.toStdString();
        return data;
    };
    writeFileBytes(registryPath(), "[A]\n@=one\n");
    // Starts as true, so the false expected below must have been set by the call.
    bool reused = true;
    const auto first = sharedRead(&reused);
    EXPECT_FALSE(reused);
    EXPECT_EQ(first->value(u"A"_s), u"one"_s);
    const auto again = sharedRead(&reused);
    EXPECT_TRUE(reused);
    EXPECT_EQ(again.get(), first.get()) << "an unchanged file is not parsed again";

    struct Change
    {
        const char *name;
        std::function<void()> change;
        QString expected; // the value of A@ afterwards
    };
    // Run in this order, each on the file the one before left behind. A removed file is not an
    // error: the read succeeds with empty data, hence the empty expected value.
    const Change changes[] = {
        {"rewritten in place, same size, old modification time",
         [&] {
             const QDateTime modified = QFileInfo(registryPath()).lastModified();
             // Opened without truncation and overwritten from the start. Both texts are 10 bytes
             // long, so the size cannot reveal the change.
             QFile f(registryPath());
             ASSERT_TRUE(f.open(QIODevice::ReadWrite));
             f.write("[A]\n@=two\n");
             f.setFileTime(modified, QFileDevice::FileModificationTime);
             f.close();
         },
         u"two"_s},
        {"a change that lands by a rename",
         [&] {
             // Goes through the same file object that holds the kept content, so its own update
             // must not leave it serving "two".
             ASSERT_EQ(file.update([](RegistryData &d) { d.setDefault(u"A"_s, u"three"_s); }, nullptr), S_OK);
         },
         u"three"_s},
        {"removed", [&] { ASSERT_TRUE(QFile::remove(registryPath())); }, QString()},
        {"made again", [&] { writeFileBytes(registryPath(), "[A]\n@=four\n"); }, u"four"_s},
    };
    for (const Change &c : changes) {
        SCOPED_TRACE(c.name);
        c.change();
        const auto changed = sharedRead(&reused);
        EXPECT_FALSE(reused);
        EXPECT_EQ(changed->value(u"A"_s), c.expected);
        // The read on the left of && runs first and sets reused before the right side looks at it;
        // swapping the two would test the previous read.
        EXPECT_TRUE(sharedRead(&reused).get() == changed.get() && reused) << "kept again until the next change";
    }

    // a file the reader refuses is refused at every read, never kept
    writeFileBytes(registryPath(), "[A\n");
    // The second pass is the real test: the first refusal must not leave content that the next
    // read would serve as good. A null error pointer is allowed here.
    for (int i = 0; i < 2; ++i) {
        std::shared_ptr<const RegistryData> data;
        EXPECT_EQ(file.readShared(&data, nullptr), REGDB_E_READREGDB);
        EXPECT_FALSE(data);
    }
}
